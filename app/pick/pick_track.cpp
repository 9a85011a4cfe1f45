// The pick's choice menus: a popup tracked with the window subclassed, so that the choice (or
// the menu closing without one) arrives as a message the pick waits for in its own loop.
#include "app/pick/pick.h"
#include "app/view/copies.h"
#include "library/msg.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

constexpr int kPending = -2;

struct Tracking {
  WNDPROC previous = nullptr;
  UINT firstId = 0;
  int result = kPending;
  BOOL focusLost = FALSE;
};
Tracking* g_tracking = nullptr;

bool QuitIsNext() {
  MSG msg;
  return PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT;
}

}  // namespace

LRESULT CALLBACK SUBCLASSWNDPROCPICKITEM(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Tracking* t = g_tracking;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) >= t->firstId) t->result = int(LOWORD(wParam) - t->firstId);
      return 0;  // no command reaches the window while its menu is up
    case WM_MENUSELECT:
      if (HIWORD(wParam) == 0xFFFF && lParam == 0 && t->result == kPending) t->result = -1;
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: MsgBeep(); return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return 0;
    case WM_KILLFOCUS: t->focusLost = TRUE; break;
    default: break;
  }
  return CallWindowProc(t->previous, window, message, wParam, lParam);
}

BOOL PickMenuDone() { return !g_tracking || g_tracking->result != kPending; }

int PickTrackMenu(HWND window, int x, int y, HMENU menu, int offset, BOOL* focusLost) {
  Tracking t;
  t.firstId = GetMenuItemID(menu, 0) + UINT(offset);
  Tracking* outer = g_tracking;
  g_tracking = &t;
  t.previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SUBCLASSWNDPROCPICKITEM)));
  POINT at{x, y};
  ClientToScreen(window, &at);
  // The pick's layers and view stay as they are until the choice is made: what other copies
  // send meanwhile waits.
  CopiesHold(TRUE);
  TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, window, nullptr);
  while (!PickMenuDone()) {
    MSG msg;
    if (QuitIsNext() || !IsWindow(window)) {  // WM_QUIT stays queued for the main loop
      t.result = -1;
      break;
    }
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      WaitMessage();
    }
  }
  CopiesHold(FALSE);
  if (IsWindow(window))
    SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t.previous));
  g_tracking = outer;
  if (focusLost) *focusLost = t.focusLost;
  return t.result;
}
