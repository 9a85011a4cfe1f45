// Window rectangles, showing, moving and stacking windows, and co-ordinate mapping.
#include <algorithm>

#include "platform/copies.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Keeps every window's outer rectangle, client area and shown state, and tells window procedures
// when they change. Both rectangles are relative to the parent's client area, or to the screen for
// a top-level window. Calls from the program and reports from the desktop meet in ChangeRect,
// which stores the outer rectangle, has WndLayout derive the client area from it, and then sends
// the messages. A handler may destroy its window during a send, so a handle is looked up again
// before its record is used. Hit testing relies on child and top-level lists being ordered from
// the top of the stack down.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// The first matching style sets the border width on all four sides. WS_CAPTION contains the
// WS_DLGFRAME bit, so a captioned window without a thick frame gets the dialog frame width.
RECT Insets(DWORD style, DWORD exStyle) {
  int b = 0;
  if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  // The caption needs both bits of WS_CAPTION, as WS_BORDER or WS_DLGFRAME alone gives no title
  // bar; it adds to the top inset only.
  int top = b + (HasCaption(style) ? GetSystemMetrics(SM_CYCAPTION) : 0);
  return {b, top, b, b};
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Where a maximised window goes: the work area or the parent's client area.
RECT MaximisedRect(WndRecord* w) {
  RECT area;
  if (w->parent) {
    GetClientRect(w->parent, &area);
  } else {
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT in = WndNcInsets(w);
  if (!w->parent) {
    // The desktop's frame, title bar and all, goes inside the work area, and the menu bar
    // below it: what the desktop then reports replaces this estimate.
    RECT f = WndDesktopFrame(w);
    // WndLayout adds the insets back, so the client area starts at the desktop frame's inner edge.
    // With area.top 0, f.top 30 and in.top 23 the window's top is 7, and its client, before any
    // menu bar, starts at 30.
    return {area.left + f.left - in.left, area.top + f.top - in.top,
            area.right - f.right + in.right, area.bottom - f.bottom + in.bottom};
  }
  // A child's frame hangs outside the parent's client area so that its own client fills it. An
  // area of 0,0,800,600 with insets 4,23,4,4 gives -4,-23,804,604.
  return {area.left - in.left, area.top - in.top, area.right + in.right, area.bottom + in.bottom};
}

WPARAM SizeKind(const WndRecord* w) {
  return w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void NotifySize(WndRecord* w) {
  HWND h = w->handle;
  // A minimised window reports a size of 0 by 0, the same as GetClientRect gives, though w->client
  // keeps its old values.
  int cw = w->minimized ? 0 : Width(w->client), ch = w->minimized ? 0 : Height(w->client);
  WndSend(h, WM_SIZE, SizeKind(w), MAKELPARAM(WORD(cw), WORD(ch)));
}

void NotifyMove(WndRecord* w) {
  // The position is that of the client area, not of the frame. Each co-ordinate is cut to 16 bits,
  // so -4 travels as 0xFFFC and the receiver must sign-extend it.
  WndSend(w->handle, WM_MOVE, 0, MAKELPARAM(WORD(w->client.left), WORD(w->client.top)));
}

// Gives a window a new rectangle, repaints what needs it and tells the procedure.
void ChangeRect(WndRecord* w, const RECT& r, bool repaint) {
  // Both old rectangles are copied first, because WndLayout overwrites the client area that they
  // are compared with.
  RECT old = w->rect, oldClient = w->client;
  w->rect = r;
  WndLayout(w);
  bool sized = Width(oldClient) != Width(w->client) || Height(oldClient) != Height(w->client);
  bool moved = oldClient.left != w->client.left || oldClient.top != w->client.top;
  if (sized) {
    // Either redraw style repaints the whole window, whichever dimension changed. The repaint
    // argument counts only when the client size changes; a pure move invalidates nothing here.
    bool all = (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) || repaint;
    if (all) {
      PaintInvalidateAll(w, true);
    } else {
      // Only newly uncovered client area needs painting: growing from 100x50 to 120x50 adds the
      // strip from x 100 to 119. Shrinking leaves the region empty and asks for no erase.
      QRegion fresh(0, 0, Width(w->client), Height(w->client));
      fresh -= QRegion(0, 0, Width(oldClient), Height(oldClient));
      w->update += fresh;
      if (!fresh.isEmpty()) w->erasePending = true;
    }
  }
  // The handle is kept apart from the record because any of the sends below may destroy the
  // window, after which w must not be touched.
  HWND h = w->handle;
  if (Width(old) != Width(r) || Height(old) != Height(r) || old.left != r.left ||
      old.top != r.top) {
    WINDOWPOS wp{h, nullptr, r.left, r.top, Width(r), Height(r), 0};
    WndSend(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
  if (WndFind(h) && moved) NotifyMove(w);
  // WM_SIZE comes last, after WM_WINDOWPOSCHANGED and WM_MOVE, and reads the client size as the
  // earlier handlers left it.
  if (WndFind(h) && sized) NotifySize(w);
}

void Restack(WndRecord* w, HWND after) {
  std::vector<HWND>& list = w->parent ? WndFind(w->parent)->children : Wnd().topLevel;
  // The window is taken out before a position is sought, since erasing later would invalidate the
  // iterator and could leave the handle in the list twice.
  list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
  auto topmost = [](HWND h) { return (WndFind(h)->exStyle & WS_EX_TOPMOST) != 0; };
  auto pos = list.begin();
  if (after == HWND_BOTTOM) {
    pos = list.end();
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // An ordinary top-level window goes below the topmost ones: with T1, T2, A, B, raising B gives
    // T1, T2, B, A. Children and topmost windows go straight to the front.
    if (!w->parent && !(w->exStyle & WS_EX_TOPMOST))
      while (pos != list.end() && topmost(*pos)) ++pos;
  } else {
    // The window goes directly beneath the given one. A handle that is not in this list leaves pos
    // at the end, which puts the window at the bottom.
    pos = std::find(list.begin(), list.end(), after);
    if (pos != list.end()) ++pos;
  }
  list.insert(pos, w->handle);
  WndRaisePeer(w);
}

}  // namespace

RECT kp::WndNcInsets(const WndRecord* w) { return Insets(w->style, w->exStyle); }

void kp::WndSetRectFromPeer(WndRecord* w, const RECT& r) {
  // Geometry reported while minimised is ignored, so the stored rectangle survives for restoring.
  if (w->minimized) return;
  // A report equal to the stored rectangle ends here, so a desktop echoing a change made by the
  // program does not cause a second round of messages.
  if (r.left == w->rect.left && r.top == w->rect.top && r.right == w->rect.right &&
      r.bottom == w->rect.bottom)
    return;
  ChangeRect(w, r, false);
}

void kp::WndSetStateFromPeer(WndRecord* w, bool minimized, bool maximized) {
  if (minimized == w->minimized && maximized == w->maximized) return;
  // The normal rectangle is saved only when leaving the normal state. Going from maximised to
  // minimised must not replace it with the maximised one.
  if ((minimized || maximized) && !w->minimized && !w->maximized) w->normalRect = w->rect;
  w->minimized = minimized;
  // Minimised wins when both are reported, so at most one of the two style bits is set below.
  w->maximized = maximized && !minimized;
  w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (w->minimized) w->style |= WS_MINIMIZE;
  if (w->maximized) w->style |= WS_MAXIMIZE;
  NotifySize(w);
}

void kp::WndLayout(WndRecord* w) {
  RECT in = WndNcInsets(w);
  int menu = WndMenuBarHeight(w);
  w->client = {w->rect.left + in.left, w->rect.top + in.top + menu, w->rect.right - in.right,
               w->rect.bottom - in.bottom};
  // A window smaller than its frame gets an empty client area, not a negative one: width 5 with
  // borders of 4 gives left 4 and right 1, and right becomes 4.
  if (w->client.right < w->client.left) w->client.right = w->client.left;
  if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
  // The buffer and the widget geometry follow only once the client rectangle is final.
  WndResizeBuffer(w);
  WndApplyGeometry(w);
}

POINT kp::WndClientOrigin(const WndRecord* w) {
  POINT p{w->client.left, w->client.top};
  // Each client rectangle is relative to the parent's client area, so adding up the chain gives
  // screen co-ordinates. A child client at 10,20 in a top-level client at 104,123 starts at
  // 114,143.
  for (const WndRecord* p2 = WndFind(w->parent); p2; p2 = WndFind(p2->parent)) {
    p.x += p2->client.left;
    p.y += p2->client.top;
  }
  return p;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  WndRecord* w = WndFind(hwnd);
  if (!rect) return FALSE;
  if (hwnd == WndDesktopHandle()) {
    *rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  if (!w) return FALSE;
  if (w->minimized)
    *rect = {0, 0, 0, 0};
  else
    *rect = {0, 0, Width(w->client), Height(w->client)};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (CopiesIsRemote(hwnd)) return CopiesGetWindowRect(hwnd, rect);
  if (hwnd == WndDesktopHandle()) return GetClientRect(hwnd, rect);
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  // Only a child needs an offset; a top-level rectangle is already in screen co-ordinates.
  POINT org = w->parent ? WndClientOrigin(WndFind(w->parent)) : POINT{0, 0};
  *rect = {w->rect.left + org.x, w->rect.top + org.y, w->rect.right + org.x,
           w->rect.bottom + org.y};
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // This is WndLayout backwards: it grows a wanted client rectangle to the outer one, counting a
  // single menu row when menu is set.
  RECT in = Insets(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (CopiesIsRemote(hwnd)) return CopiesMoveWindow(hwnd, x, y, width, height, repaint);
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (CopiesIsRemote(hwnd)) return CopiesSetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    // The topmost bit has to change before Restack, which reads it to choose the position.
    // Children never get the bit here.
    if (insertAfter == HWND_TOPMOST && !w->parent) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST && !w->parent) w->exStyle &= ~WS_EX_TOPMOST;
    Restack(w, insertAfter);
  }
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    // The far edges shift by the distance moved before left and top are overwritten, which keeps
    // the size: 10 to 110 moved to x 30 becomes 30 to 130.
    r.right += x - r.left;
    r.bottom += y - r.top;
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // The size is measured from the position already moved, and negative sizes count as zero.
    r.right = r.left + std::max(0, cx);
    r.bottom = r.top + std::max(0, cy);
  }
  // After a style change the insets may differ although the outer rectangle does not, so the
  // client area and caption are worked out again.
  if (flags & SWP_FRAMECHANGED) {
    WndLayout(w);
    WndSetCaption(w);
  }
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    // For a maximised or minimised window the new rectangle is also what a later restore returns
    // to. A maximised window takes it at once as well, while a minimised one waits.
    if (w->maximized || w->minimized) w->normalRect = r;
    if (!w->minimized) ChangeRect(w, r, false);
  }
  if (!WndFind(hwnd)) return TRUE;
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!(flags & (SWP_NOACTIVATE | SWP_NOZORDER)) && !w->parent && WndFind(hwnd) &&
      (w->style & WS_VISIBLE))
    SetActiveWindow(hwnd);
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (CopiesIsRemote(hwnd)) return CopiesBringWindowToTop(hwnd);
  // SWP_NOACTIVATE is left out on purpose of the effect: SetWindowPos also activates the window if
  // it is top-level and visible.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  if (CopiesIsRemote(hwnd)) return CopiesShowWindow(hwnd, cmd);
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (cmd == SW_HIDE) {
    if (!wasVisible) return FALSE;
    WndSend(hwnd, WM_SHOWWINDOW, FALSE, 0);
    w->style &= ~WS_VISIBLE;
    WndApplyVisibility(w);
    // Focus must not stay inside a hidden window, so it passes to the parent, else the owner, else
    // nowhere.
    if (Wnd().focus && (Wnd().focus == hwnd || IsChild(hwnd, Wnd().focus))) {
      HWND next = w->parent ? w->parent : w->owner;
      SetFocus(next && WndFind(next) ? next : nullptr);
    }
    if (Wnd().active == hwnd && w->owner && WndFind(w->owner)) SetActiveWindow(w->owner);
    return TRUE;
  }
  bool minimise = cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE;
  bool maximise = cmd == SW_SHOWMAXIMIZED;
  // SW_SHOW, SW_SHOWNA and SW_SHOWNOACTIVATE match none of these three groups and leave the
  // minimised or maximised state as it is.
  bool restore = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT;
  if (!wasVisible) WndSend(hwnd, WM_SHOWWINDOW, TRUE, 0);
  if (!WndFind(hwnd)) return FALSE;
  if ((minimise || maximise) && !w->minimized && !w->maximized) w->normalRect = w->rect;
  if (minimise && !w->minimized) {
    w->minimized = true;
    w->style |= WS_MINIMIZE;
    w->style &= ~WS_MAXIMIZE;
    if (w->parent && (w->style & WS_CAPTION) == WS_CAPTION) {
      // An iconic child keeps its caption bar only, where it was.
      RECT in = WndNcInsets(w);
      // Top plus bottom inset leaves no client height, so only the caption and border remain; the
      // width is at most 160.
      int height = in.top + in.bottom;
      int width = std::min<int>(Width(w->rect), 160);
      ChangeRect(w, RECT{w->rect.left, w->rect.top, w->rect.left + width, w->rect.top + height},
                 true);
    }
    // A top-level window keeps its rectangle when minimised, so ChangeRect is not involved and
    // WM_SIZE has to be sent from here.
    NotifySize(w);
  } else if (maximise && !w->maximized) {
    w->minimized = w->maximized = false;
    w->maximized = true;
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    ChangeRect(w, MaximisedRect(w), true);
  } else if (restore && (w->minimized || w->maximized)) {
    bool wasMin = w->minimized;
    w->minimized = w->maximized = false;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    // If the window was minimised straight from normal, its rectangle never changed. ChangeRect
    // would see no new size and send no WM_SIZE, so it is sent directly.
    if (wasMin && w->rect.left == w->normalRect.left && w->rect.right == w->normalRect.right &&
        w->rect.top == w->normalRect.top && w->rect.bottom == w->normalRect.bottom)
      NotifySize(w);
    else
      ChangeRect(w, w->normalRect, true);
  }
  if (!WndFind(hwnd)) return FALSE;
  w->style |= WS_VISIBLE;
  // A hidden window was not painted, and what lies beneath a transparent one may have
  // changed meanwhile: shown again, it paints anew.
  if (!wasVisible) PaintInvalidateAll(w, true);
  WndApplyVisibility(w);
  // Children are never activated here, nor are windows shown by the commands that promise not to.
  // SW_SHOWMINIMIZED activates, SW_MINIMIZE does not.
  bool activate = !w->parent && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE &&
                  cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE;
  if (activate) {
    Restack(w, HWND_TOP);
    SetActiveWindow(hwnd);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  if (CopiesIsRemote(hwnd)) return CopiesIsWindowVisible(hwnd);
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  // One hidden ancestor is enough to make a window count as invisible, even if its own bit is set.
  for (; w; w = WndFind(w->parent))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  if (CopiesIsRemote(hwnd)) return CopiesIsIconic(hwnd);
  WndRecord* w = WndFind(hwnd);
  return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd) {
  if (CopiesIsRemote(hwnd)) return CopiesIsZoomed(hwnd);
  WndRecord* w = WndFind(hwnd);
  return w && w->maximized;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Nothing changes when the window is already in the wanted state, so no WM_ENABLE is sent. The
  // result is the earlier disabled state, not success.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  WndApplyEnabled(w);
  // A disabled window may not keep the keyboard, whether it holds the focus itself or a descendant
  // does.
  if (!enable && Wnd().focus && (Wnd().focus == hwnd || IsChild(hwnd, Wnd().focus)))
    SetFocus(nullptr);
  if (!enable && Wnd().capture == hwnd) ReleaseCapture();
  WndSend(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !p) return FALSE;
  p->flags = 0;
  p->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  // While minimised or maximised, the current rectangle is not the one to restore, so the saved
  // one is given.
  p->rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !p) return FALSE;
  const RECT& r = p->rcNormalPosition;
  // In the normal state the rectangle is applied before ShowWindow, which then saves it as the
  // normal one if the command minimises or maximises. Otherwise it is stored for the next restore.
  if (w->minimized || w->maximized)
    w->normalRect = r;
  else
    ChangeRect(w, r, false);
  if (WndFind(hwnd)) ShowWindow(hwnd, int(p->showCmd));
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  WndRecord* w = WndFind(hwnd);
  if (!point || (!w && hwnd != WndDesktopHandle())) return FALSE;
  // The desktop's client area is the screen, so its points need no change.
  if (!w) return TRUE;
  POINT org = WndClientOrigin(w);
  point->x += org.x;
  point->y += org.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  WndRecord* w = WndFind(hwnd);
  if (!point || (!w && hwnd != WndDesktopHandle())) return FALSE;
  if (!w) return TRUE;
  POINT org = WndClientOrigin(w);
  point->x -= org.x;
  point->y -= org.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from && from != WndDesktopHandle()) ClientToScreen(from, &a);
  if (to && to != WndDesktopHandle()) ClientToScreen(to, &b);
  // A null or desktop handle keeps the origin 0,0. From a client at 100,50 to one at 30,20, every
  // point moves by 70,30.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(WORD(SHORT(dx)), WORD(SHORT(dy)));
}

namespace {

bool Contains(const RECT& r, POINT p) {
  // Right and bottom edges are outside, so two windows side by side never both claim a point on
  // the shared edge.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

HWND DeepestChild(WndRecord* w, POINT screen) {
  POINT org = WndClientOrigin(w);
  // Children's rectangles are relative to this client area, so the point is converted afresh at
  // each level.
  POINT local{screen.x - org.x, screen.y - org.y};
  for (HWND k : w->children) {
    WndRecord* c = WndFind(k);
    if (!(c->style & WS_VISIBLE) || !Contains(c->rect, local)) continue;
    if (c->style & WS_DISABLED) return w->handle;  // a disabled child lets its parent answer
    return DeepestChild(c, screen);
  }
  return w->handle;
}

}  // namespace

HWND kp::WndHit(POINT screen) {
  for (HWND h : Wnd().topLevel) {
    WndRecord* w = WndFind(h);
    // A minimised top-level window still holds its old rectangle and would catch the mouse there
    // if it were not skipped.
    if (!(w->style & WS_VISIBLE) || w->minimized) continue;
    if (Contains(w->rect, screen)) return DeepestChild(w, screen);
  }
  return nullptr;
}

HWND WindowFromPoint(POINT screen) { return WndHit(screen); }

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
  WndRecord* w = WndFind(parent);
  if (!w) return nullptr;
  if (clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= Width(w->client) ||
      clientPoint.y >= Height(w->client))
    return nullptr;
  // Unlike DeepestChild, this looks at direct children only and counts hidden and disabled ones
  // too.
  for (HWND k : w->children) {
    WndRecord* c = WndFind(k);
    if (Contains(c->rect, clientPoint)) return k;
  }
  return parent;
}
