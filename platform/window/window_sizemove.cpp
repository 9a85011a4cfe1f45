// Moving and sizing a window from the keyboard, as the system menu's Move and Size do: the
// arrows move the window (or, for Size, the edges the first arrows chose), the mouse moves
// it too, Enter or a click keeps the new place and Esc puts the window back.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>

#include "platform/rect.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

constexpr int kStep = 8;

struct Track {
  HWND hwnd;
  bool sizing;
  RECT rect;
  int edgeX = 0;  // -1 the left edge, 1 the right one, 0 none chosen yet
  int edgeY = 0;
  QPoint cursor;
};

// Moves the window, or the chosen edges, by (dx, dy).
void Shift(Track& t, int dx, int dy) {
  RECT& r = t.rect;
  if (!t.sizing) {
    OffsetRect(&r, dx, dy);
  } else {
    int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
    if (t.edgeX < 0) r.left = std::min<LONG>(r.left + dx, r.right - minW);
    if (t.edgeX > 0) r.right = std::max<LONG>(r.right + dx, r.left + minW);
    if (t.edgeY < 0) r.top = std::min<LONG>(r.top + dy, r.bottom - minH);
    if (t.edgeY > 0) r.bottom = std::max<LONG>(r.bottom + dy, r.top + minH);
  }
  SetWindowPos(t.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// An arrow: when sizing, the first one of each direction picks the edge it will move.
void Arrow(Track& t, int vk) {
  int dx = vk == VK_LEFT ? -kStep : vk == VK_RIGHT ? kStep : 0;
  int dy = vk == VK_UP ? -kStep : vk == VK_DOWN ? kStep : 0;
  if (t.sizing && dx && !t.edgeX) {
    t.edgeX = dx < 0 ? -1 : 1;
    return;
  }
  if (t.sizing && dy && !t.edgeY) {
    t.edgeY = dy < 0 ? -1 : 1;
    return;
  }
  Shift(t, dx, dy);
}

// One message of the loop; false when the loop is over (`keep`: the new place stays).
bool Handle(Track& t, const MSG& m, bool& keep) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (m.wParam) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: Arrow(t, int(m.wParam)); return true;
        case VK_RETURN: keep = true; return false;
        case VK_ESCAPE: keep = false; return false;
        default: return true;
      }
    case WM_MOUSEMOVE: {
      QPoint now = QCursor::pos();
      QPoint d = now - t.cursor;
      t.cursor = now;
      if (!d.isNull()) Shift(t, d.x(), d.y());
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: keep = true; return false;
    default:
      if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) return true;
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) return true;
      DispatchMessage(&m);
      return true;
  }
}

}  // namespace

void kp::WndTrackMoveSize(HWND hwnd, bool sizing) {
  WndRecord* w = WndFind(hwnd);
  if (!w || w->maximized || w->minimized || !(w->style & WS_VISIBLE)) return;
  if (sizing && !(w->style & WS_THICKFRAME)) return;
  Track t{hwnd, sizing, w->rect, 0, 0, QCursor::pos()};
  RECT start = w->rect;
  QPointer<QWidget> grab = w->clientWidget;
  bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  if (grab && !offscreen) {
    grab->grabKeyboard();
    grab->grabMouse();
  }
  QApplication::setOverrideCursor(sizing ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
  WndSend(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  bool keep = true;
  MSG m;
  for (;;) {
    // Nobody can press a key offscreen: the loop ends with the input already queued.
    if (offscreen && !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (!IsWindow(hwnd) || !Handle(t, m, keep)) break;
    if (!IsWindow(hwnd)) break;
  }
  QApplication::restoreOverrideCursor();
  if (grab) {
    grab->releaseKeyboard();
    grab->releaseMouse();
  }
  if (!IsWindow(hwnd)) return;
  if (!keep)
    SetWindowPos(hwnd, nullptr, start.left, start.top, start.right - start.left,
                 start.bottom - start.top, SWP_NOZORDER | SWP_NOACTIVATE);
  WndSend(hwnd, WM_EXITSIZEMOVE, 0, 0);
}
