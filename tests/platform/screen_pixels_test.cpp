// What reaches the screen: marks drawn over a window (through the screen DC or a window DC,
// the way rubber bands and measuring lines draw) must show in the pixels the desktop gets,
// read here from the window's backing store, not only in the window's own buffer.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/gdi.h"
#include "platform/window/window_internal.h"
#include "tests/support/window_log.h"

namespace {

class ScreenPixels : public WindowTest {
 protected:
  // The pixel at a client point of hwnd as the desktop shows it (from its top-level window's
  // backing store), red in the low byte.
  static COLORREF Shown(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    HWND top = hwnd;
    while (GetParent(top)) top = GetParent(top);
    QWidget* frame = kp::WndFind(top)->peer;
    QWindow* window = frame ? frame->windowHandle() : nullptr;
    if (!window) return CLR_INVALID;
    QPoint at = window->mapFromGlobal(QPoint(client.x, client.y));
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    if (!shot.rect().contains(at)) return CLR_INVALID;
    QRgb p = shot.pixel(at);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
  // Lets the loop run as a modal loop waiting on input does: the band's loop only peeks.
  static void Peek() {
    MSG m;
    for (int i = 0; i < 5; ++i) PeekMessage(&m, nullptr, WM_KEYFIRST, WM_MOUSELAST, PM_NOREMOVE);
  }
};

using DrawMark = void (*)(HWND hwnd, const RECT& client);

// The screen DC over the window's place on the screen (the zoom/pan band).
void InvertThroughScreen(HWND hwnd, const RECT& client) {
  RECT r = client;
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<LPPOINT>(&r), 2);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  InvertRect(dc, &r);
  DeleteDC(dc);
}

// A screen DC from GetDC(nullptr), released rather than deleted.
void InvertThroughDesktopDc(HWND hwnd, const RECT& client) {
  RECT r = client;
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<LPPOINT>(&r), 2);
  HDC dc = GetDC(nullptr);
  InvertRect(dc, &r);
  ReleaseDC(nullptr, dc);
}

// A window DC outside painting (the measuring line, the pick candidates' ellipse).
void InvertThroughWindowDc(HWND hwnd, const RECT& client) {
  HDC dc = GetDC(hwnd);
  int old = SetROP2(dc, R2_NOT);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  SetROP2(dc, old);
  ReleaseDC(hwnd, dc);
}

TEST_F(ScreenPixels, MarksDrawnOverAWindowReachTheScreenAndComeOffAgain) {
  struct Case {
    const char* how;
    DrawMark draw;
    bool child;
  };
  const Case cases[] = {
      {"screen DC", InvertThroughScreen, false},
      {"screen DC over a child window", InvertThroughScreen, true},
      {"desktop DC", InvertThroughDesktopDc, false},
      {"window DC", InvertThroughWindowDc, false},
      {"window DC of a child window", InvertThroughWindowDc, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    HWND top = TopLevel(40, 60, 300, 200);
    HWND target = c.child ? Child(top, 1, 30, 20, 120, 90, WS_BORDER) : top;
    TestPumpMessages();
    const POINT inside{25, 25}, outside{5, 5};
    const RECT mark{10, 10, 60, 50};
    const COLORREF paper = GetSysColor(COLOR_WINDOW), inverse = paper ^ 0xFFFFFF;
    ASSERT_EQ(Shown(target, inside), paper);

    c.draw(target, mark);
    Peek();
    EXPECT_EQ(Shown(target, inside), inverse);
    EXPECT_EQ(Shown(target, outside), paper);

    c.draw(target, mark);  // the same mark again is its own eraser
    Peek();
    EXPECT_EQ(Shown(target, inside), paper);
    TestResetWindows();
  }
}

}  // namespace
