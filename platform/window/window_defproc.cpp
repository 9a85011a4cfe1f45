// The default window procedure, and input handed in by control widgets.
#include <algorithm>
#include <cstring>

#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/menu/menu_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// The delivery under way through WndDeliverInput: reaching the class procedure through
// CallWindowProc means nothing swallowed the input, and the widget acts on it itself.
struct Delivery {
  // The pair identifies the delivery; other messages sent while it is under way take the normal
  // path.
  HWND hwnd = nullptr;
  UINT msg = 0;
  // Set by CallWindowProc and read back by WndDeliverInput.
  bool reached = false;
};
// Points to a local of the WndDeliverInput call now running, and is null outside of one.
Delivery* g_delivery = nullptr;

LRESULT OnEraseBackground(WndRecord* w, HDC dc) {
  HBRUSH brush = w->cls->background;
  // Zero tells the sender that nothing was erased, 1 that the background is done.
  if (!brush || !dc) return 0;
  RECT r;
  GetClientRect(w->handle, &r);
  FillRect(dc, &r, brush);
  return 1;
}

LRESULT OnGetText(WndRecord* w, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  // A size of 0 must stop here, because size - 1 would wrap to a huge count.
  if (!out || size == 0) return 0;
  // The size includes the terminator: "Hello" with size 4 gives "Hel" and returns 3.
  size_t n = std::min(w->text.size(), size_t(size) - 1);
  std::memcpy(out, w->text.data(), n);
  out[n] = '\0';
  return LRESULT(n);
}

LRESULT OnSetCursor(WndRecord* w, WPARAM wParam, LPARAM lParam) {
  if (w->parent && WndSend(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // The low word is the hit-test code. Outside the client area it picks the sizing arrow that fits
  // the edge or corner, or the plain arrow.
  if (LOWORD(lParam) != HTCLIENT) {
    LPCSTR shape = IDC_ARROW;
    switch (SHORT(LOWORD(lParam))) {
      case HTLEFT:
      case HTRIGHT: shape = IDC_SIZEWE; break;
      case HTTOP:
      case HTBOTTOM: shape = IDC_SIZENS; break;
      case HTTOPLEFT:
      case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
      case HTTOPRIGHT:
      case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
      default: break;
    }
    SetCursor(LoadCursor(nullptr, shape));
    // FALSE although a cursor was set: if a child passed the message up, it goes on and picks the
    // shape itself from the same code.
    return FALSE;
  }
  if (w->cls->cursor) {
    SetCursor(w->cls->cursor);
    return TRUE;
  }
  return FALSE;
}

// The system menu drops down from the window's top-left corner; its choice comes back as
// WM_SYSCOMMAND with the item's id as given.
void ShowSystemMenu(HWND h) {
  WndRecord* w = WndFind(h);
  if (!w || !(w->style & WS_SYSMENU)) return;
  // FALSE asks for the window's own menu and not for a reset to the default one.
  HMENU menu = GetSystemMenu(h, FALSE);
  if (!menu) return;
  // The items are updated before the init messages, so a handler of those has the last word on
  // their state.
  MenuUpdateSystemMenu(h);
  WndSend(h, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  if (!WndFind(h)) return;
  WndSend(h, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
  if (!WndFind(h)) return;
  RECT r;
  GetWindowRect(h, &r);
  if (!w->parent) {
    // The desktop draws the frame: the menu drops from the top-left of what is ours.
    r.left = w->client.left;
    r.top = w->client.top - WndMenuBarHeight(w);
  }
  // With TPM_RETURNCMD the choice is the return value, 0 if the menu was dismissed. It is posted,
  // not sent, so the command runs after this call chain has unwound, and only if the window
  // outlived the menu.
  UINT id = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.top, 0, h, nullptr));
  if (id && WndFind(h)) PostMessage(h, WM_SYSCOMMAND, id, 0);
}

// Alt+Space in a control is the system menu of the window that holds it.
HWND TopLevelOf(HWND h) {
  for (WndRecord* w = WndFind(h); w && w->parent; w = WndFind(w->parent)) h = w->parent;
  return h;
}

LRESULT OnSysCommand(HWND h, WPARAM cmd) {
  // The low four bits are not part of the command: 0xF012 becomes 0xF010, which is SC_MOVE.
  switch (cmd & 0xFFF0) {
    case SC_KEYMENU:
    case SC_MOUSEMENU: ShowSystemMenu(h); return 0;
    case SC_CLOSE:
      // Sends WM_CLOSE and does not destroy directly, so the window procedure can ask the user or
      // refuse.
      if (!(WndFind(h)->cls->style & CS_NOCLOSE)) WndSend(h, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(h, SW_SHOWMAXIMIZED); return 0;
    case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
    case SC_MOVE: WndTrackMoveSize(h, false); return 0;
    case SC_SIZE: WndTrackMoveSize(h, true); return 0;
    default: return 0;
  }
}

LRESULT OnHitTest(WndRecord* w, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT wr;
  GetWindowRect(w->handle, &wr);
  // The right and bottom edges are exclusive: a window from 0 to 100 contains x = 99 but not 100.
  if (p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom) return HTNOWHERE;
  POINT org = WndClientOrigin(w);
  int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
  // Tested before the frame, so the edge strips below cannot take points of the client area.
  if (p.x >= org.x && p.x < org.x + cw && p.y >= org.y && p.y < org.y + ch) return HTCLIENT;
  if (w->style & WS_THICKFRAME) {
    // The strips are as thick as the frame, but the corners reach a caption height along them.
    // With 4 and 20, a point 2 from the top and 15 from the left is HTTOPLEFT, though it is
    // outside the left strip.
    int f = GetSystemMetrics(SM_CXFRAME), corner = GetSystemMetrics(SM_CYCAPTION);
    bool left = p.x < wr.left + f, right = p.x >= wr.right - f;
    bool top = p.y < wr.top + f, bottom = p.y >= wr.bottom - f;
    bool nearLeft = p.x < wr.left + corner, nearRight = p.x >= wr.right - corner;
    bool nearTop = p.y < wr.top + corner, nearBottom = p.y >= wr.bottom - corner;
    // Corners go before plain edges, because a point in a corner also lies in an edge strip and
    // would be taken for that.
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  int captionHeight = GetSystemMetrics(SM_CYCAPTION);
  // The caption is the strip right above the client area. WS_CAPTION is made of two bits, so both
  // are compared; a window with only a border has no caption.
  if (p.y < org.y && p.y >= org.y - captionHeight && (w->style & WS_CAPTION) == WS_CAPTION) {
    // A child draws its own caption, with the system-menu box at the left and the minimise box
    // at the right.
    if (w->parent) {
      RECT in = WndNcInsets(w);
      if ((w->style & WS_SYSMENU) && p.x < wr.left + in.left + captionHeight) return HTSYSMENU;
      if ((w->style & WS_MINIMIZEBOX) && p.x >= wr.right - in.right - captionHeight)
        return HTMINBUTTON;
    }
    return HTCAPTION;
  }
  return HTBORDER;
}

// Sets the text and background colours in the control's DC and returns the matching brush for the
// rest of its background. Edit fields and list boxes get the window colour, the others the button
// face.
LRESULT OnCtlColor(UINT msg, HDC dc) {
  bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return 0;
  switch (msg) {
    // CreateWindowEx gives up on a zero answer here, so a procedure that handles WM_NCCREATE
    // itself must return nonzero too.
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: return 0;
    // w is gone after this call, so nothing may follow that uses it.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_ERASEBKGND: return OnEraseBackground(w, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Draws nothing, but in Win32 the pair marks the area as painted, without which WM_PAINT
      // would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT:
      // The text is stored first, since the caption is then set from the record.
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      WndSetCaption(w);
      return TRUE;
    case WM_GETTEXT: return OnGetText(w, wParam, lParam);
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETCURSOR: return OnSetCursor(w, wParam, lParam);
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, wParam);
    case WM_SYSKEYDOWN:
      // Bit 29 says that Alt is held. Alt+F4 closes only a window without a parent; for a child it
      // does nothing.
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)) && !w->parent)
        WndSend(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_SPACE && (lParam & (LPARAM(1) << 29)))
        WndSend(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_NCHITTEST: return OnHitTest(w, lParam);
    case WM_ACTIVATE:
      // Takes the focus only when activated and not minimised, and leaves it alone if it is
      // already on this window or a descendant, so a control keeps it.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && Wnd().focus != hwnd &&
          !IsChild(hwnd, Wnd().focus))
        SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE: return TRUE;
    case WM_MOUSEACTIVATE: return 1;  // activate
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      // Only what was invalidated meanwhile is due now; waking the loop costs a system call.
      if (w->redraw && !w->update.isEmpty()) QueueWake();
      return 0;
    case WM_SETFONT: w->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    // WndEndSession takes zero as a refusal, so windows that do not handle this agree.
    case WM_QUERYENDSESSION: return TRUE;
    case WM_QUERYNEWPALETTE: return FALSE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return OnCtlColor(msg, reinterpret_cast<HDC>(wParam));
    default: return 0;
  }
}

bool kp::WndDeliverInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WndRecord* w = WndFind(hwnd);
  // Without subclassing there is nobody to ask: no message is sent, and false lets the widget act
  // on the input.
  if (!w || w->proc == w->cls->proc) return false;
  Delivery d{hwnd, msg, false};
  // Deliveries can nest when a handler causes further input, so the outer one is put back
  // afterwards.
  Delivery* outer = g_delivery;
  g_delivery = &d;
  WndSend(hwnd, msg, wParam, lParam);
  g_delivery = outer;
  // True means a subclass procedure kept the input and the widget must not act. Only the local is
  // read here, as the window may have been destroyed during the message.
  return !d.reached;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  if (g_delivery && g_delivery->hwnd == hwnd && g_delivery->msg == msg) {
    WndRecord* w = WndFind(hwnd);
    // Only the class procedure ends the chain. With two subclass layers, the inner one still runs
    // normally, and its own call to the class procedure is the one caught here.
    if (w && proc == w->cls->proc) {
      g_delivery->reached = true;
      // The class procedure is not run, because the widget does the work once WndDeliverInput
      // returns false; running both would handle the input twice.
      return 0;
    }
  }
  return proc(hwnd, msg, wParam, lParam);
}
