// Focus, activation, mouse capture and cursors.
#include <QCursor>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/window/window_internal.h"

using namespace kp;

namespace {

HWND TopOf(HWND h) {
  WndRecord* w = WndFind(h);
  while (w && w->parent) w = WndFind(w->parent);
  return w ? w->handle : nullptr;
}

struct CursorObject {
  QCursor cursor;
};

HCURSOR g_current = nullptr;
int g_showCount = 0;

HCURSOR SystemCursor(std::uintptr_t id) {
  static std::map<std::uintptr_t, HCURSOR> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (id) {
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32516: shape = Qt::UpArrowCursor; break;
    case 32640:
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    case 32650: shape = Qt::BusyCursor; break;
    case 32651: shape = Qt::WhatsThisCursor; break;
    default: break;
  }
  HCURSOR h = WndMakeCursor(QCursor(shape));
  cache[id] = h;
  return h;
}

bool IsSystemId(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return false;
  auto id = reinterpret_cast<std::uintptr_t>(name);
  return id >= 32512 && id <= 32700;
}

// The window whose widget shows the cursor: the capture, else the one under the mouse.
QWidget* CursorWidget() {
  POINT p;
  GetCursorPos(&p);
  HWND h = Wnd().capture ? Wnd().capture : WndHit(p);
  return WndClientWidget(h);
}

}  // namespace

HCURSOR kp::WndMakeCursor(const QCursor& cursor) {
  // Cursors live as long as the program: the list is never destroyed, so they stay reachable
  // after the caches that hand them out are gone at exit.
  static auto* all = new std::vector<std::unique_ptr<CursorObject>>;
  all->push_back(std::make_unique<CursorObject>(CursorObject{cursor}));
  return reinterpret_cast<HCURSOR>(all->back().get());
}

const QCursor* kp::WndCursorOf(HCURSOR cursor) {
  return cursor ? &reinterpret_cast<CursorObject*>(cursor)->cursor : nullptr;
}

void kp::WndSetResourceCursorLoader(WndResourceCursorLoader loader) {
  Wnd().cursorLoader = std::move(loader);
}

// There is one module: a resource id is looked up whatever instance comes with it (the
// program may well pass none), and system ids never clash with the program's.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (IsSystemId(name)) return SystemCursor(reinterpret_cast<std::uintptr_t>(name));
  return Wnd().cursorLoader ? Wnd().cursorLoader(instance, name, false) : nullptr;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (IsSystemId(name)) {
    static std::map<std::uintptr_t, HICON> icons;
    auto id = reinterpret_cast<std::uintptr_t>(name);
    if (!icons.count(id)) icons[id] = WndMakeCursor(QCursor(Qt::ArrowCursor));
    return icons[id];
  }
  return Wnd().cursorLoader ? Wnd().cursorLoader(instance, name, true) : nullptr;
}

BOOL DestroyCursor(HCURSOR) { return TRUE; }  // shared, kept for the program's life
BOOL DestroyIcon(HICON) { return TRUE; }

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_current;
  g_current = cursor;
  if (QWidget* w = CursorWidget()) {
    if (!cursor || g_showCount < 0)
      w->setCursor(Qt::BlankCursor);
    else
      w->setCursor(*WndCursorOf(cursor));
  }
  return old;
}

HCURSOR GetCursor() { return g_current; }

int ShowCursor(BOOL show) {
  g_showCount += show ? 1 : -1;
  SetCursor(g_current);
  return g_showCount;
}

UINT GetDoubleClickTime() { return 500; }

HWND GetFocus() { return Wnd().focus; }
HWND GetActiveWindow() { return Wnd().active; }
HWND GetForegroundWindow() { return Wnd().active; }
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || Wnd().active == TopOf(hwnd); }

HWND SetActiveWindow(HWND hwnd) {
  HWND top = TopOf(hwnd);
  if (hwnd && !top) return nullptr;
  HWND old = Wnd().active;
  if (old == top) return old;
  Wnd().active = top;
  if (old && WndFind(old)) {
    WndSend(old, WM_NCACTIVATE, FALSE, 0);
    WndSend(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)),
            reinterpret_cast<LPARAM>(top));
  }
  if (top && WndFind(top) && Wnd().active == top) {
    WndSend(top, WM_NCACTIVATE, TRUE, 0);
    WndSend(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(top)), reinterpret_cast<LPARAM>(old));
  }
  // Qt is not asked to activate in turn: its activation arrives later as an event, and
  // following both ways would make two windows take the activation from each other for ever.
  return old && WndFind(old) ? old : nullptr;
}

HWND SetFocus(HWND hwnd) {
  HWND old = Wnd().focus;
  if (hwnd == old) return old;
  if (hwnd && !WndFind(hwnd)) return nullptr;
  if (hwnd && Wnd().active != TopOf(hwnd)) {
    SetActiveWindow(hwnd);
    if (Wnd().focus == hwnd) return old;  // activation already moved it here
    old = Wnd().focus;
  }
  Wnd().focus = hwnd;
  if (old && WndFind(old)) WndSend(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && WndFind(hwnd) && Wnd().focus == hwnd) {
    WndSend(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old && WndFind(old) ? old : nullptr), 0);
    if (QWidget* w = WndClientWidget(hwnd)) w->setFocus(Qt::OtherFocusReason);
  }
  return old && WndFind(old) ? old : nullptr;
}

void kp::WndFocusChanged(HWND newFocus) {
  if (newFocus != Wnd().focus && (!newFocus || WndFind(newFocus))) SetFocus(newFocus);
}

HWND SetCapture(HWND hwnd) {
  HWND old = Wnd().capture;
  if (hwnd && !WndFind(hwnd)) return old;
  Wnd().capture = hwnd;
  return old;
}

BOOL ReleaseCapture() {
  Wnd().capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return Wnd().capture; }
