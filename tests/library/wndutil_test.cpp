// Window utilities: pumps, key peeks, tiling arithmetic, list matching, rotation and levels.
#include "library/wndutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/testing/commdlg.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// Checks window helpers one at a time: tile rectangles, message pumping, list box matching and tab
// stops, point rotation, classifying by levels, and the colour dialog. The arithmetic ones are
// called directly with small inputs. The message tests post to the queue first and then look at
// what the helper took and what it left. Tests that make windows or post messages reset the window
// state before and after, so that nothing queued reaches the next one.
TEST(WndUtilTest, TilesFollowMulDivRounding) {
  // Three windows side by side on a 640 x 480 screen.
  const LONG lefts[] = {0, 213, 427};
  // The left edges are rounded, 640 * 2 / 3 = 426.67 to 427, but the width is cut to 213. The
  // second window therefore ends at 426, one pixel short of the third.
  for (int k = 0; k < 3; ++k) {
    RECT r = WndTileRect(k, 3, 640, 480, TRUE);
    EXPECT_EQ(r.left, lefts[k]);
    EXPECT_EQ(r.right - r.left, 213);
    EXPECT_EQ(r.bottom, 480);
  }
  // FALSE stacks the windows: the second of two starts at 480 / 2 = 240 and has the full width.
  RECT below = WndTileRect(1, 2, 640, 480, FALSE);
  EXPECT_EQ(below.top, 240);
  EXPECT_EQ(below.right, 640);
}

TEST(WndUtilTest, PumpsLeaveTheQuitQueued) {
  TestResetWindows();
  PostMessage(nullptr, WM_USER + 3, 0, 0);
  PostQuitMessage(7);
  // The pump handles the WM_USER message, returns FALSE on the quit and leaves it for the outer
  // message loop, which still needs its exit code.
  EXPECT_FALSE(WndPumpMessages(nullptr, nullptr));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  TestResetWindows();
}

TEST(WndUtilTest, KeyPeekTakesOneKeyboardMessage) {
  TestResetWindows();
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "TestKeyPeek";
  RegisterClass(&wc);
  HWND w = CreateWindow("TestKeyPeek", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                        nullptr, nullptr);
  PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessage(w, WM_KEYDOWN, 'A', 0);
  EXPECT_TRUE(WndPeekKeyDown(w, VK_ESCAPE));
  // A peek removes the key message it finds even when it is a different key, so 'A' is lost to
  // later readers.
  EXPECT_FALSE(WndPeekKeyDown(w, VK_ESCAPE));  // 'A' was taken
  EXPECT_FALSE(WndPeekKeyDown(w, VK_ESCAPE));  // nothing left
  TestResetWindows();
}

// The fitted tab stop lies past the widest name in the list's own font, however small that
// font is beside the system font: every value starts in one column.
TEST(WndUtilTest, FittedTabStopClearsTheWidestNameInTheListsFont) {
  TestResetWindows();
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "TestFitTabs";
  RegisterClass(&wc);
  HWND top = CreateWindow("TestFitTabs", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 200,
                          nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS, 0, 0, 480, 150,
                           top, reinterpret_cast<HMENU>(5), nullptr, nullptr);
  // A negative height asks for a character height of 10 pixels without the internal leading.
  HFONT small = CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(small), TRUE);
  for (const char* line : {"WWWWWWWWWWWWWWWWWWWW:\tX", "i:\tX", "MMMMMMMMMMMMMMM:\tX"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  LbFitTabsAndExtent(list);
  TestPumpMessages();
  TestImage img = TestCaptureWindow(list);
  std::vector<int> lastInk;
  for (int i = 0; i < 3; ++i) {
    RECT r;
    ASSERT_EQ(SendMessage(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    // Stays at -1 for a row without ink. Otherwise it ends as the right edge of the X, the last
    // character on the line, so equal values mean that the X starts in the same column.
    int last = -1;
    for (int y = r.top; y < r.bottom && y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (GetRValue(img.ColourAt(x, y)) < 128) last = std::max(last, x);
    lastInk.push_back(last);
  }
  EXPECT_GT(lastInk[0], 0);
  EXPECT_NEAR(lastInk[1], lastInk[0], 1);
  EXPECT_NEAR(lastInk[2], lastInk[0], 1);
  DeleteObject(small);
  TestResetWindows();
}

TEST(WndUtilTest, MatchingModes) {
  struct Case {
    const char* item;
    const char* text;
    // 0 finds the text anywhere, 1 at the start and 2 at the end.
    int mode;
    BOOL caseSensitive;
    BOOL matches;
  } cases[] = {
      {"Line 100.sld", "100", 0, TRUE, TRUE},   {"Line 100.sld", "line", 1, FALSE, TRUE},
      {"Line 100.sld", "line", 1, TRUE, FALSE}, {"Line 100.sld", ".SLD", 2, FALSE, TRUE},
      {"abcabc", "abc", 2, TRUE, FALSE},  // the first occurrence must reach the end
      {"xabc", "abc", 2, TRUE, TRUE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LbItemMatches(c.item, c.text, c.mode, c.caseSensitive), c.matches)
        << c.item << " " << c.text;
}

TEST(WndUtilTest, RotationAndLevels) {
  POINT p[] = {{10, 0}, {-10, 0}};
  // A positive angle turns x towards y, so (10, 0) goes to (0, 10).
  GeoRotatePoints(2, p, POINT{0, 0}, 90.0f);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 10);
  EXPECT_EQ(p[1].y, -10);

  const float t[] = {10, 20, 30};
  float v[] = {5, 10, 15, 30, 35, -9999};
  EXPECT_EQ(ClassifyValuesByLevels(6, v, -9999, 3, t), -9999.0f);
  // The class is the number of levels at or below the value: 10 reaches the first level and gives
  // 1, and 30 gives 3. The missing value passes through and is also what the call returns.
  const float expected[] = {0, 1, 1, 3, 3, -9999};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], expected[i]) << i;
  float w[] = {2, 12};
  // Here the missing value 2 could be mistaken for class 2 in the output, so missing entries get
  // the lowest float instead, and the call returns that as the new marker.
  EXPECT_EQ(ClassifyValuesByLevels(2, w, 2, 3, t), -3.4028235e38f);
  EXPECT_EQ(w[0], -3.4028235e38f);
  EXPECT_EQ(w[1], 1.0f);
}

TEST(WndUtilTest, ColourDialogWritesBackOnlyOnOk) {
  TestClearCommonDialogAnswers();
  COLORREF colour = RGB(1, 2, 3);
  // The false makes the dialog end as if cancelled, so the colour it offers must not reach the
  // caller.
  TestAnswerColourDialog(RGB(9, 8, 7), false);
  EXPECT_FALSE(ClrChooseColour(nullptr, &colour));
  EXPECT_EQ(colour, RGB(1, 2, 3));
  TestAnswerColourDialog(RGB(9, 8, 7));
  EXPECT_TRUE(ClrChooseColour(nullptr, &colour));
  EXPECT_EQ(colour, RGB(9, 8, 7));
}

}  // namespace
