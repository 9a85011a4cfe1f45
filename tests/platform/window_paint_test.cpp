// Painting: update regions, one WM_PAINT per window, erasing, and the back buffer's pixels.
#include <algorithm>

#include "platform/gdi.h"
#include "tests/support/window_log.h"

namespace {

using PaintTest = WindowTest;

// The parts of a PAINTSTRUCT that tests check, copied because the structure itself ends with
// OnPaint.
struct PaintSeen {
  RECT rcPaint;
  BOOL fErase;
};

// One entry for each run of OnPaint, whichever window it painted. SetUp empties it, and tests
// clear it again to count from a later point.
std::vector<PaintSeen> g_paints;
// SetUp does not reset this, so a test that checks the colour sets it before the paint happens.
COLORREF g_fill = RGB(0, 0, 0);

LRESULT OnPaint(HWND h, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
  HDC dc = BeginPaint(h, &ps);
  g_paints.push_back({ps.rcPaint, ps.fErase});
  HBRUSH brush = CreateSolidBrush(g_fill);
  // Right and bottom are exclusive: this covers x 2 to 5 and y 3 to 4, eight pixels.
  RECT r{2, 3, 6, 5};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  EndPaint(h, &ps);
  return 0;
}

class PaintFixture : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    WNDCLASS wc;
    wc.lpfnWndProc = WindowLog::Proc;
    wc.lpszClassName = "KTestNoErase";
    RegisterClass(&wc);
    g_paints.clear();
    // Installed before a test creates its window, so that the first paint is recorded too.
    WindowLog::Handlers()[WM_PAINT] = OnPaint;
  }
};

TEST_F(PaintFixture, InvalidationsGatherIntoOnePaint) {
  HWND h = TopLevel();
  TestPumpMessages();
  ASSERT_EQ(g_paints.size(), 1u);    // the first showing
  EXPECT_FALSE(g_paints[0].fErase);  // DefWindowProc erased with the class brush
  g_paints.clear();
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  RECT upd;
  EXPECT_TRUE(GetUpdateRect(h, &upd, FALSE));
  TestPumpMessages();
  ASSERT_EQ(g_paints.size(), 1u);
  // The bounding box of a and b: left min(10, 30), top min(10, 5), right max(20, 40), bottom
  // max(20, 15). It includes corners that neither rectangle touched.
  RECT want{10, 5, 40, 20};
  EXPECT_TRUE(EqualRect(&g_paints[0].rcPaint, &want));
  EXPECT_FALSE(GetUpdateRect(h, &upd, FALSE));
  // With the update region empty, another pump must not add a paint.
  TestPumpMessages();
  EXPECT_EQ(g_paints.size(), 1u);
}

TEST_F(PaintFixture, EraseIsReportedWhenNobodyErased) {
  HWND h = TopLevel();
  TestPumpMessages();
  g_paints.clear();
  // Returning 0 says that the background was not erased, so BeginPaint leaves fErase set. The TRUE
  // passed to InvalidateRect is needed too, as it asks for the erase.
  WindowLog::Handlers()[WM_ERASEBKGND] = [](HWND, WPARAM, LPARAM) { return LRESULT(0); };
  InvalidateRect(h, nullptr, TRUE);
  TestPumpMessages();
  ASSERT_EQ(g_paints.size(), 1u);
  EXPECT_TRUE(g_paints[0].fErase);
  RECT client;
  GetClientRect(h, &client);
  EXPECT_TRUE(EqualRect(&g_paints[0].rcPaint, &client));
}

TEST_F(PaintFixture, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded) {
  HWND h = TopLevel();
  // No messages are pumped here: UpdateWindow has to deliver WM_PAINT itself before it returns.
  UpdateWindow(h);
  EXPECT_EQ(g_paints.size(), 1u);
  UpdateWindow(h);
  EXPECT_EQ(g_paints.size(), 1u);
  RECT r{0, 0, 5, 5};
  InvalidateRect(h, &r, FALSE);
  // A null rectangle validates the whole client area, which cancels the 5 by 5 update before the
  // pump can paint it.
  ValidateRect(h, nullptr);
  TestPumpMessages();
  EXPECT_EQ(g_paints.size(), 1u);
  ShowWindow(h, SW_HIDE);
  InvalidateRect(h, nullptr, TRUE);
  TestPumpMessages();
  EXPECT_EQ(g_paints.size(), 1u);  // hidden windows are not painted
  ShowWindow(h, SW_SHOW);
  TestPumpMessages();
  EXPECT_EQ(g_paints.size(), 2u);
}

TEST_F(PaintFixture, PixelsDrawnInPaintAreCaptured) {
  g_fill = RGB(200, 10, 20);
  HWND h = TopLevel();
  TestPumpMessages();
  TestImage img = TestCaptureWindow(h);
  RECT client;
  GetClientRect(h, &client);
  // The captured image covers the client area only, so its coordinates are client coordinates.
  ASSERT_EQ(img.width, client.right);
  ASSERT_EQ(img.height, client.bottom);
  EXPECT_EQ(img.ColourAt(2, 3), RGB(200, 10, 20));
  EXPECT_EQ(img.ColourAt(5, 4), RGB(200, 10, 20));
  EXPECT_EQ(img.ColourAt(6, 4), GetSysColor(COLOR_WINDOW));  // right edge excluded
  EXPECT_EQ(img.ColourAt(2, 5), GetSysColor(COLOR_WINDOW));
  // Drawing through GetDC outside painting lands in the same buffer.
  HDC dc = GetDC(h);
  SetPixel(dc, 40, 30, RGB(1, 2, 3));
  ReleaseDC(h, dc);
  EXPECT_EQ(TestCaptureWindow(h).ColourAt(40, 30), RGB(1, 2, 3));
}

TEST_F(PaintFixture, ResizingKeepsPixelsAndPaintsOnlyNewAreaWithoutRedrawStyles) {
  HWND h = CreateWindow("KTestNoErase", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, nullptr, nullptr,
                        nullptr, nullptr);
  // Painting waits for the pump, so the colour can still be chosen after the window is created.
  g_fill = RGB(0, 0, 255);
  TestPumpMessages();
  g_paints.clear();
  MoveWindow(h, 0, 0, 80, 40, TRUE);
  TestPumpMessages();
  ASSERT_EQ(g_paints.size(), 1u);
  // Growing from 50 to 80 wide exposes only the strip from x 50 to 80, over the full height of 40.
  RECT fresh{50, 0, 80, 40};
  EXPECT_TRUE(EqualRect(&g_paints[0].rcPaint, &fresh));
  // This point lies in the rectangle of the first paint and outside the new strip, so its blue
  // must have survived the resize.
  EXPECT_EQ(TestCaptureWindow(h).ColourAt(3, 4), RGB(0, 0, 255));
}

}  // namespace

namespace {

TEST_F(PaintFixture, PaintingCanBeRecordedCallByCall) {
  HWND h = TopLevel();
  std::vector<GdiCall> calls;
  // Recording starts between creation and the first pump, so the whole first paint is caught.
  TestRecordWindow(h, &calls);
  TestPumpMessages();
  TestStopRecordingWindow(h);
  int fills = 0;
  for (const GdiCall& c : calls) fills += c.name == "FillRect";
  EXPECT_EQ(fills, 2);  // the class brush's erase, then the procedure's rectangle
  size_t before = calls.size();
  InvalidateRect(h, nullptr, FALSE);
  TestPumpMessages();
  // The window has been painted again, but after the stop nothing more may be added to the list.
  EXPECT_EQ(calls.size(), before);
}

// A window is not painted while hidden: shown again (SW_SHOWNA too), it paints anew, whatever
// its styles.
TEST_F(PaintFixture, AWindowShownAgainPaintsAgain) {
  HWND top = TopLevel();
  HWND child = Child(top, 3, 0, 0, 30, 30);
  TestPumpMessages();
  for (int show : {SW_SHOWNA, SW_SHOWNORMAL}) {
    ShowWindow(child, SW_HIDE);
    TestPumpMessages();
    g_paints.clear();
    ShowWindow(child, show);
    TestPumpMessages();
    // The parent's paints land in g_paints too; the right edge of 30 picks out those of the child.
    EXPECT_EQ(std::count_if(g_paints.begin(), g_paints.end(),
                            [](const PaintSeen& p) { return p.rcPaint.right == 30; }),
              1)
        << show;
  }
  // Shown while visible already, it is not painted again.
  g_paints.clear();
  ShowWindow(child, SW_SHOWNA);
  TestPumpMessages();
  EXPECT_TRUE(g_paints.empty());
}

TEST_F(PaintFixture, TransparentChildPaintsOverItsParentsPixels) {
  g_fill = RGB(0, 160, 0);
  HWND top = TopLevel();
  // The parent must paint first, so that its green rectangle is there for the child to leave
  // showing.
  TestPumpMessages();
  HWND legend = CreateWindowEx(WS_EX_TRANSPARENT, "KTestNoErase", "", WS_CHILD | WS_VISIBLE, 0, 0,
                               20, 20, top, nullptr, nullptr, nullptr);
  ASSERT_NE(legend, nullptr);
  // Replaced only after the parent has painted: the child sets a single pixel and leaves the rest
  // alone.
  WindowLog::Handlers()[WM_PAINT] = [](HWND h, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    SetPixel(dc, 10, 10, RGB(9, 9, 9));
    EndPaint(h, &ps);
    return LRESULT(0);
  };
  TestPumpMessages();
  TestImage img = TestCaptureWindow(legend);
  EXPECT_EQ(img.ColourAt(3, 3), RGB(0, 160, 0));  // the parent's rectangle shows through
  EXPECT_EQ(img.ColourAt(10, 10), RGB(9, 9, 9));
  // The child sits at the parent's origin, so both share coordinates; this point is outside the
  // green rectangle and shows the parent's background.
  EXPECT_EQ(img.ColourAt(15, 15), GetSysColor(COLOR_WINDOW));
}

}  // namespace
