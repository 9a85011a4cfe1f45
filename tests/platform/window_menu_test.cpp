// Menu bars and system menus of windows.
#include "platform/menu.h"
#include "platform/rect.h"
#include "platform/testing/answers.h"
#include "tests/support/window_log.h"

namespace {

using WindowMenuTest = WindowTest;

// Both rectangles are taken before and after SetMenu: the outer one must stay fixed while the
// client area loses height, not width, to the bar.
TEST_F(WindowMenuTest, AMenuBarTakesItsHeightFromTheClientArea) {
  HWND h = TopLevel(10, 20, 300, 200);
  RECT before, after, outer1, outer2;
  GetClientRect(h, &before);
  GetWindowRect(h, &outer1);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 101, "&File");
  // Messages from the window's creation are dropped, so any WM_SIZE found below comes from
  // SetMenu.
  WindowLog::Seen().clear();
  ASSERT_TRUE(SetMenu(h, bar));
  EXPECT_EQ(GetMenu(h), bar);
  GetClientRect(h, &after);
  GetWindowRect(h, &outer2);
  EXPECT_TRUE(EqualRect(&outer1, &outer2));
  EXPECT_LT(after.bottom, before.bottom);
  EXPECT_EQ(after.right, before.right);
  auto sizes = WindowLog::Only(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // WM_SIZE carries the client height in the high word of lParam; the last message counts, since
  // it holds the final size.
  EXPECT_EQ(HIWORD(sizes.back().lParam), after.bottom);
  SetMenu(h, nullptr);
  GetClientRect(h, &after);
  EXPECT_EQ(after.bottom, before.bottom);
  // Once detached, the bar is no longer destroyed along with the window, so the test has to free
  // it.
  DestroyMenu(bar);
}

TEST_F(WindowMenuTest, AClassMenuIsLoadedByIdForEachWindow) {
  WNDCLASS wc;
  wc.lpfnWndProc = WindowLog::Proc;
  wc.lpszMenuName = MAKEINTRESOURCE(30000);
  wc.lpszClassName = "KTestWithMenu";
  RegisterClass(&wc);
  HWND a = CreateWindow("KTestWithMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  HWND b = CreateWindow("KTestWithMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  // Same outer size without a menu, as the yardstick for the height the bar takes.
  HWND plain = TopLevel(0, 0, 300, 200);
  ASSERT_NE(GetMenu(a), nullptr);
  EXPECT_NE(GetMenu(a), GetMenu(b));
  EXPECT_GT(GetMenuItemCount(GetMenu(a)), 0);
  RECT ra, rp;
  GetClientRect(a, &ra);
  GetClientRect(plain, &rp);
  EXPECT_LT(ra.bottom, rp.bottom);
  // WM_CREATE already sees the client area under the bar.
  for (const SeenMessage& s : WindowLog::Only(WM_SIZE)) {
    // The log holds messages of all windows, so only those of a are compared with its height.
    if (s.hwnd == a) {
      EXPECT_EQ(HIWORD(s.lParam), ra.bottom);
    }
  }
}

TEST_F(WindowMenuTest, AltSpaceOpensTheSystemMenuWhoseIdsArriveUnmasked) {
  HWND h = TopLevel();
  AppendMenu(GetSystemMenu(h, FALSE), MF_STRING, 9007, "Tile");
  TestPumpMessages();
  WindowLog::Seen().clear();
  // The answer must be queued before the keys are pumped, as the menu opens during the pump.
  TestAnswerPopupMenu(9007);
  TestInjectKey(h, VK_MENU, true);
  TestInjectKey(h, VK_SPACE, true);
  TestInjectKey(h, VK_SPACE, false);
  TestInjectKey(h, VK_MENU, false);
  TestPumpMessages();
  EXPECT_EQ(TestPendingAnswers(), 0);
  std::vector<WPARAM> cmds;
  for (const SeenMessage& s : WindowLog::Only(WM_SYSCOMMAND)) cmds.push_back(s.wParam);
  // 9007 is 0x232F, so masking with 0xFFF0 would turn it into 8992; the whole id must arrive,
  // after the SC_KEYMENU that opened the menu.
  EXPECT_EQ(cmds, (std::vector<WPARAM>{SC_KEYMENU, 9007}));
  auto init = WindowLog::Only(WM_INITMENUPOPUP);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(HIWORD(init[0].lParam), TRUE);  // the system menu
  EXPECT_TRUE(IsWindow(h));
}

}  // namespace
