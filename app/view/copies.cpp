// The copy messages: their payloads, the receiver, and the senders of views, sizes and closes.
// Views, sizes and closes that arrive while a modal loop runs (the band, a dialog, a print job,
// a progress box, a drawing that pumps) wait for its end: acting inside would change the view a
// running operation uses, or release the list under it.
#include "app/view/copies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/map/mapwnd.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "app/view/view_zoom.h"
#include "layers/fdl.h"
#include "library/strings.h"
#include "library/wndutil.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

// Encodes, sends, receives and applies the messages by which running copies follow each other. An
// incoming message passes from MapOnCopyData to Receive, which decodes it and either acts at once
// or, while Busy, stores a view, size or close in g_pending and starts a timer. RetryPending
// empties that store when the window is free again. Identifiers are handled without waiting.
// Numbers are written byte by byte, low byte first, so the payload does not depend on the
// machine's byte order, and each decoder must read the offsets its encoder wrote.
void PutF32(BYTE* p, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  for (int i = 0; i < 4; ++i) p[i] = BYTE(bits >> (8 * i));
}
// The bits are rebuilt as an integer and then copied, so p needs no alignment. The bytes 00 00 80
// 3F give 0x3F800000, which is 1.0.
float GetF32(const BYTE* p) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t(p[i]) << (8 * i);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
// Going through the unsigned type keeps the sign bits intact: -1 is written as FF FF, and GetI16
// reads it back as -1.
void PutI16(BYTE* p, std::int16_t v) {
  p[0] = BYTE(std::uint16_t(v));
  p[1] = BYTE(std::uint16_t(v) >> 8);
}
std::int16_t GetI16(const BYTE* p) { return std::int16_t(std::uint16_t(p[0] | (p[1] << 8))); }

// What waits for the modal loop to end: the last view and size, and a close.
struct Pending {
  BOOL view = FALSE;
  WorldRect viewRect;
  BOOL size = FALSE;
  WindowSizeRequest sizeRequest;
  BOOL close = FALSE;
};
Pending g_pending;
constexpr UINT_PTR kPendingTimer = 0x4350;

// Depth of nested holds; 0 means none is on.
int g_holds = 0;

// Any one of these delays a message: a hold, a captured mouse, a disabled window (a modal dialog
// disables its owner), or suspended painting.
BOOL Busy(HWND window) {
  return g_holds > 0 || GetCapture() != nullptr || !IsWindowEnabled(window) ||
         MapState().paintingSuspended;
}

// When the fitted view is refused, the pick tolerances stay as they were and the caller gets
// FALSE, so it does not redraw.
BOOL ApplyView(HWND window, const WorldRect& view) {
  if (!MapSetViewFitted(window, view)) return FALSE;
  MapResetPickTolerances();
  CopiesProbeApplied(window);
  return TRUE;
}

void ApplySize(HWND window, const WindowSizeRequest& r) {
  MapSetWindowSize(window, r.width, r.height);
  CopiesProbeApplied(window);
}

// The flag is set before the close is handled. WM_CLOSE is posted, not sent, so the handler of the
// incoming message can return to its sender first.
void ApplyClose(HWND window) {
  Program().quitWithoutAsking = TRUE;
  PostMessage(window, WM_CLOSE, 0, 0);
}

void CALLBACK RetryPending(HWND window, UINT, UINT_PTR id, DWORD) {
  // The timer is left running, so the next try follows on its next tick.
  if (Busy(window)) return;
  KillTimer(window, id);
  // Copied and cleared before anything is applied, so that a message deferred in the meantime is
  // kept for the next round and not wiped.
  Pending p = g_pending;
  g_pending = Pending{};
  BOOL redraw = FALSE;
  if (p.view) redraw |= ApplyView(window, p.viewRect);
  if (p.size) {
    ApplySize(window, p.sizeRequest);
    redraw = TRUE;
  }
  // One redraw serves both the view and the size.
  if (redraw) {
    MapState().topmostWhileDrawing = FALSE;
    MapRedraw(window);
  }
  if (p.close) ApplyClose(window);
}

// Setting a timer with the same window and id restarts it and adds no second one. Messages that
// keep arriving less than 200 ms apart therefore push the retry back.
void Defer(HWND window) { SetTimer(window, kPendingTimer, 200, RetryPending); }

}  // namespace

// Two holds and one release leave the count at 1, so messages still wait. A release without a hold
// stays at 0 and cannot cancel a later hold.
void CopiesHold(BOOL on) { g_holds = on ? g_holds + 1 : std::max(0, g_holds - 1); }

std::array<BYTE, 16> CopiesEncodeView(const WorldRect& view) {
  std::array<BYTE, 16> out{};
  PutF32(&out[0], view.xmin);
  PutF32(&out[4], view.xmax);
  PutF32(&out[8], view.ymin);
  PutF32(&out[12], view.ymax);
  return out;
}

std::array<BYTE, 8> CopiesEncodeSize(const WindowSizeRequest& r) {
  std::array<BYTE, 8> out{};
  PutI16(&out[0], r.width);
  PutI16(&out[2], r.height);
  PutI16(&out[4], r.tile);
  PutI16(&out[6], r.resizeAll);
  return out;
}

// The size must match exactly, and a NaN or infinity in any field refuses the whole view. *view is
// written only on success.
BOOL CopiesDecodeView(const void* data, DWORD size, WorldRect* view) {
  if (size != 16 || !data) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(data);
  WorldRect v{GetF32(p), GetF32(p + 4), GetF32(p + 8), GetF32(p + 12)};
  if (!std::isfinite(v.xmin) || !std::isfinite(v.xmax) || !std::isfinite(v.ymin) ||
      !std::isfinite(v.ymax))
    return FALSE;
  *view = v;
  return TRUE;
}

// Negative numbers are accepted, as MapSetWindowSize takes zero or less for "keep this side".
BOOL CopiesDecodeSize(const void* data, DWORD size, WindowSizeRequest* request) {
  if (size != 8 || !data) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(data);
  *request = WindowSizeRequest{GetI16(p), GetI16(p + 2), GetI16(p + 4), GetI16(p + 6)};
  return TRUE;
}

BOOL CopiesDecodeIdentifier(const void* data, DWORD size, std::string* text) {
  if (!data || size < 1 || size > DWORD(kCopyIdentifierMax + 1)) return FALSE;
  const char* p = static_cast<const char*>(data);
  // The search stays within size bytes, so text without a NUL is never read past its end. Bytes
  // after the first NUL are ignored.
  const void* nul = std::memchr(p, 0, size);
  if (!nul) return FALSE;
  text->assign(p, static_cast<const char*>(nul));
  return TRUE;
}

namespace {

// TRUE also covers a message that was only stored. *redraw is set only for one applied now, since
// RetryPending redraws for the stored ones.
BOOL Receive(HWND window, const COPYDATASTRUCT* data, BOOL* redraw) {
  switch (data->dwData) {
    case kCopyView: {
      WorldRect view;
      if (Options().ignoreViewsFromCopies || FdlGetCount() == 0) return FALSE;
      if (!CopiesDecodeView(data->lpData, data->cbData, &view)) return FALSE;
      if (Busy(window)) {
        g_pending.view = TRUE;
        // A newer view replaces one still waiting; only the last is applied.
        g_pending.viewRect = view;
        Defer(window);
        return TRUE;
      }
      *redraw = ApplyView(window, view);
      return *redraw;
    }
    case kCopySize: {
      WindowSizeRequest r;
      if (Options().ignoreSizesFromCopies) return FALSE;
      if (!CopiesDecodeSize(data->lpData, data->cbData, &r)) return FALSE;
      if (Busy(window)) {
        g_pending.size = TRUE;
        g_pending.sizeRequest = r;
        Defer(window);
        return TRUE;
      }
      ApplySize(window, r);
      *redraw = TRUE;
      return TRUE;
    }
    case kCopyIdentifier: {
      std::string text;
      // Empty text is refused first, because it would match any copy whose copyId is empty.
      if (!CopiesDecodeIdentifier(data->lpData, data->cbData, &text) || text.empty()) return FALSE;
      if (CopiesProbeRequest(window, text)) return TRUE;
      if (StrCompareNoCase(text.c_str(), Program().copyId) != 0) return FALSE;
      MapActivateCopy(window);
      return TRUE;
    }
    case kCopyClose:
      if (data->cbData != 0) return FALSE;
      if (Busy(window)) {
        g_pending.close = TRUE;
        Defer(window);
        return TRUE;
      }
      ApplyClose(window);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

BOOL MapOnCopyData(HWND window, HWND sender, const COPYDATASTRUCT* data, BOOL* redraw) {
  *redraw = FALSE;
  if (!data || sender == window) return FALSE;
  const BOOL acted = Receive(window, data, redraw);
  // Runs for refused messages too, so the probe counts what arrived and not only what was acted
  // on.
  CopiesProbeReceived(window);
  return acted;
}

BOOL CopiesReceive(HWND window, HWND sender, const COPYDATASTRUCT* data) {
  BOOL redraw = FALSE;
  MapOnCopyData(window, sender, data, &redraw);
  return redraw;
}

void MapSendViewToCopies(HWND window, BOOL on) {
  if (!on) return;
  const std::array<BYTE, 16> bytes = CopiesEncodeView(MapView().currentView);
  WndBroadcastCopyData(window, kCopyView, bytes.data(), DWORD(bytes.size()));
  SetFocus(window);
}

// The size is read before a maximised window is restored, so a side that is kept keeps its
// maximised length: 1920 by 1080 with width 800 and height -1 becomes 800 by 1080.
void MapSetWindowSize(HWND window, int width, int height) {
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (width > 0) w = width;
  if (height > 0) h = height;
  if (IsZoomed(window)) ShowWindow(window, SW_SHOWNORMAL);
  SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void MapResizeWindows(HWND window, const WindowSizeRequest& request) {
  MapSetWindowSize(window, request.width, request.height);
  // Nothing is sent when both sides are kept. Receivers go through ApplySize, which does not
  // broadcast, so a size is not passed round in circles.
  if (request.resizeAll && (request.width > 0 || request.height > 0)) {
    WindowSizeRequest sent = request;
    sent.tile = 0;
    sent.resizeAll = 1;
    const std::array<BYTE, 8> bytes = CopiesEncodeSize(sent);
    WndBroadcastCopyData(window, kCopySize, bytes.data(), DWORD(bytes.size()));
  }
}

void MapCloseAllCopies(HWND window) {
  WndBroadcastCopyData(window, kCopyClose, nullptr, 0);
  ApplyClose(window);
}

// The question is asked once, here; each copy that takes the close message sets its own
// quitWithoutAsking.
void CopiesCloseAll(HWND window) {
  if (MapConfirmCloseAll(window)) MapCloseAllCopies(window);
}
