// Painting: back buffers, update regions, BeginPaint/EndPaint and window DCs.
#include <algorithm>

#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Right and bottom are exclusive here, while QRect::right() is the last column inside, so they are
// built from the width and height: QRect(2, 3, 10, 5) gives {2, 3, 12, 8}. An empty rectangle
// becomes all zeros.
RECT ToRect(const QRect& q) {
  if (q.isEmpty()) return {0, 0, 0, 0};
  return {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
}

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// `client` is in the parent's co-ordinates, so only its size is used: update regions and the
// buffer start at 0, 0.
QRect ClientQRect(const WndRecord* w) {
  return QRect(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
}

// The widget update that shows new pixels of the buffer.
void ShowPixels(WndRecord* w, const QRect& r) {
  if (!w->clientWidget) return;
  QPoint off(0, 0);
  // A child's standard peer covers the whole window rectangle, frame included, so buffer pixels
  // sit further in by the frame: rect.left 10 and client.left 13 shift the update by 3.
  if (w->parent && w->ownPeer)
    off = QPoint(w->client.left - w->rect.left, w->client.top - w->rect.top);
  w->clientWidget->update(r.translated(off));
}

std::function<void(HWND, HDC)> g_dcHook;

HDC NewWindowDc(WndRecord* w) {
  // The DC draws straight into the back buffer. It is listed in `dcs` so that WndResizeBuffer can
  // point it at the new pixels while it is still in use.
  HDC dc = DcCreateForImage(&w->buffer, w->handle);
  if (dc) w->dcs.push_back(dc);
  if (dc && g_dcHook) g_dcHook(w->handle, dc);
  return dc;
}

// A transparent child shows its parent's pixels beneath it, so it is painted over a copy.
void CopyParentPixels(WndRecord* w, const RECT& area) {
  WndRecord* p = WndFind(w->parent);
  if (!p) return;
  // A child's client origin is in its parent's client co-ordinates, which are also the parent's
  // buffer co-ordinates: with client.left 20, column 5 of the child is column 25 of the parent.
  int dx = w->client.left, dy = w->client.top;
  for (int y = std::max<int>(area.top, 0); y < area.bottom && y < w->buffer.height(); ++y) {
    int py = y + dy;
    if (py < 0 || py >= p->buffer.height()) continue;
    auto* dst = reinterpret_cast<quint32*>(w->buffer.scanLine(y));
    auto* src = reinterpret_cast<const quint32*>(p->buffer.constScanLine(py));
    for (int x = std::max<int>(area.left, 0); x < area.right && x < w->buffer.width(); ++x) {
      int px = x + dx;
      if (px >= 0 && px < p->buffer.width()) dst[x] = src[px];
    }
  }
}

void DropWindowDc(WndRecord* w, HDC dc) {
  // Taken off the list first, so that a later resize does not retarget a destroyed DC.
  w->dcs.erase(std::remove(w->dcs.begin(), w->dcs.end(), dc), w->dcs.end());
  DcDestroyInternal(dc);
}

HWND g_locked = nullptr;

}  // namespace

void kp::WndResizeBuffer(WndRecord* w) {
  int cw = std::max(0, int(w->client.right - w->client.left));
  int ch = std::max(0, int(w->client.bottom - w->client.top));
  if (w->buffer.width() == cw && w->buffer.height() == ch && !w->buffer.isNull()) return;
  // At least 1 by 1, because a QImage without area is null, and null on the next line has to mean
  // that the allocation failed.
  QImage next(std::max(cw, 1), std::max(ch, 1), QImage::Format_RGB32);
  if (next.isNull()) return;  // too large to allocate: the old buffer stays, clipped as it is
  next.fill(Qt::white);
  if (!w->buffer.isNull()) {
    // The part common to both sizes is kept: going from 100x50 to 80x60 copies 50 rows of 80
    // pixels and leaves the lowest 10 rows white.
    for (int y = 0; y < std::min(ch, w->buffer.height()); ++y)
      std::copy_n(reinterpret_cast<const quint32*>(w->buffer.constScanLine(y)),
                  std::min(cw, w->buffer.width()), reinterpret_cast<quint32*>(next.scanLine(y)));
  }
  w->buffer = next;
  // The image object stays at the same address but its pixels are now others, so each live DC has
  // to be set up on them again.
  for (HDC dc : w->dcs) DcRetarget(dc, &w->buffer);
  // The region is only cut down to the new client area. Pixels gained by growing are not added, so
  // a caller that wants them painted must invalidate.
  w->update &= QRegion(ClientQRect(w));
}

void kp::PaintInvalidateAll(WndRecord* w, bool erase) {
  w->update = QRegion(ClientQRect(w));
  if (erase) w->erasePending = true;
  // No WM_PAINT is posted. The window is marked by its update region, by which PaintFindDirty
  // finds it, and the queue is woken.
  QueueWake();
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  if (!hwnd) {
    for (WndRecord* w : WndAll()) PaintInvalidateAll(w, erase);
    return TRUE;
  }
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  QRect r = rect ? ToQRect(*rect).intersected(ClientQRect(w)) : ClientQRect(w);
  if (r.isEmpty()) return TRUE;
  w->update += r;
  // An erase request stays until the window is painted or validated; a later call with erase FALSE
  // does not withdraw it.
  if (erase) w->erasePending = true;
  QueueWake();
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  RECT box;
  // Only the bounding box of the region is used, so an L-shaped region also marks the corner it
  // leaves out.
  if (GetRgnBox(region, &box) == 0) return FALSE;
  return InvalidateRect(hwnd, &box, erase);
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    w->update = QRegion();
    w->erasePending = false;
  } else {
    w->update -= ToQRect(*rect);
    // The pending erase is dropped only once nothing is left to paint; a partly validated window
    // still needs it.
    if (w->update.isEmpty()) w->erasePending = false;
  }
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  if (!region) return ValidateRect(hwnd, nullptr);
  RECT box;
  if (GetRgnBox(region, &box) == 0) return FALSE;
  return ValidateRect(hwnd, &box);
}

BOOL UpdateWindow(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  // The message goes directly to the procedure, not through the queue, so the window has been
  // painted when this returns.
  if (!w->update.isEmpty() && IsWindowVisible(hwnd) && w->redraw) WndSend(hwnd, WM_PAINT, 0, 0);
  std::vector<HWND> kids = w->children;
  // A child's procedure may create or destroy windows, so the walk uses a copy of the list. A
  // handle that has gone by its turn fails WndFind in the nested call.
  for (HWND k : kids) UpdateWindow(k);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags) {
  if (flags & RDW_INVALIDATE) {
    if (region)
      InvalidateRgn(hwnd, region, (flags & RDW_ERASE) != 0);
    else
      InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
    // Children are invalidated whole. RDW_UPDATENOW is taken out for them because the UpdateWindow
    // at the end walks the children itself.
    if (flags & RDW_ALLCHILDREN)
      if (WndRecord* w = WndFind(hwnd))
        for (HWND k : w->children) RedrawWindow(k, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  }
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = ToRect(w->update.boundingRect());
  return w->update.isEmpty() ? FALSE : TRUE;
}

HWND kp::PaintFindDirty(HWND filter) {
  for (WndRecord* w : WndAll()) {
    if (w->update.isEmpty() || !w->redraw || w->minimized || w->handle == g_locked) continue;
    // With a filter, the filter window and its descendants qualify.
    if (filter && w->handle != filter && !IsChild(filter, w->handle)) continue;
    if (IsWindowVisible(w->handle)) return w->handle;
  }
  return nullptr;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT();
  ps->rcPaint = ToRect(w->update.boundingRect());
  bool erase = w->erasePending;
  // Cleared before any drawing, so that an invalidation made while painting is kept and leads to
  // another paint.
  w->update = QRegion();
  w->erasePending = false;
  HDC dc = NewWindowDc(w);
  if (!dc) return nullptr;
  DcSetBaseClip(dc, &ps->rcPaint);
  ps->hdc = dc;
  w->inPaint = true;
  if ((w->exStyle & WS_EX_TRANSPARENT) && w->parent) CopyParentPixels(w, ps->rcPaint);
  // A nonzero answer means that the background was erased; fErase then tells the program that it
  // has nothing left to erase.
  if (erase)
    ps->fErase = WndSend(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  WndRecord* w = WndFind(hwnd);
  if (!ps || !ps->hdc) return FALSE;
  // The window was destroyed between BeginPaint and EndPaint: its record is gone, but the DC still
  // has to be freed.
  if (!w) {
    DcDestroyInternal(ps->hdc);
    return FALSE;
  }
  DropWindowDc(w, ps->hdc);
  w->inPaint = false;
  ShowPixels(w, ToQRect(ps->rcPaint));
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  WndRecord* w = WndFind(hwnd);
  return w ? NewWindowDc(w) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return GetDC(hwnd);
  // The origin set below is negative: with a frame of 3 and a caption of 20 it is -3, -23, so
  // window point 3, 23 falls on buffer pixel 0, 0.
  HDC dc = NewWindowDc(w);
  // Window co-ordinates start at the frame; only the client part has pixels of its own.
  if (dc) DcSetDeviceOrigin(dc, w->rect.left - w->client.left, w->rect.top - w->client.top);
  return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
  if (!dc) return 0;
  HWND owner = DcGetOwner(dc);
  WndRecord* w = WndFind(owner);
  // A DC without an owner is a screen DC, which may have drawn over several windows, so every
  // client widget is refreshed.
  if (!owner) {
    DeleteDC(dc);
    for (WndRecord* v : WndAll())
      if (v->clientWidget) v->clientWidget->update();
    return 1;
  }
  if (!w) {
    DcDestroyInternal(dc);
    return 1;
  }
  DropWindowDc(w, dc);
  w->drawnThroughDc = true;
  ShowPixels(w, ClientQRect(w));
  return 1;
}

HWND WindowFromDC(HDC dc) { return DcGetOwner(dc); }

BOOL LockWindowUpdate(HWND hwnd) {
  // One window can be locked at a time. Null unlocks, and the wake below lets the held-back
  // painting go on.
  if (hwnd && g_locked && g_locked != hwnd) return FALSE;
  g_locked = hwnd;
  QueueWake();
  return TRUE;
}

void kp::PaintReset() { g_locked = nullptr; }

void kp::WndSetDcHook(std::function<void(HWND, HDC)> hook) { g_dcHook = std::move(hook); }

// The screen DC reads the visible windows' buffers, topmost first.
void kp::WndProvideScreenWindows(const std::function<void(const DcScreenWindow&)>& visit) {
  std::function<void(WndRecord*)> walk = [&](WndRecord* w) {
    // Children are visited before their parent, and the list is top first, so the visitor meets
    // the topmost pixels first.
    for (HWND k : w->children) {
      WndRecord* c = WndFind(k);
      if (c && (c->style & WS_VISIBLE)) walk(c);
    }
    POINT org = WndClientOrigin(w);
    DcScreenWindow s;
    s.image = &w->buffer;
    s.hwnd = w->handle;
    s.screenRect = {org.x, org.y, org.x + (w->client.right - w->client.left),
                    org.y + (w->client.bottom - w->client.top)};
    // The peer shows the buffer only when asked to repaint: XOR marks would stay unseen.
    s.drawn = [h = w->handle] {
      if (WndRecord* r = WndFind(h)) ShowPixels(r, ClientQRect(r));
    };
    visit(s);
  };
  for (HWND h : Wnd().topLevel) {
    WndRecord* w = WndFind(h);
    if (w && (w->style & WS_VISIBLE) && !w->minimized) walk(w);
  }
}
