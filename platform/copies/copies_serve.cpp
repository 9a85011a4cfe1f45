// Answering the other copies: their requests run here through the public window calls, on
// our top-level windows only.
#include <algorithm>
#include <vector>

#include "platform/copies.h"
#include "platform/copies/copies_internal.h"
#include "platform/user.h"

using namespace kp;

// Turns one request from another copy into window calls in this process and returns the answer as
// bytes. CopiesServe picks a handler by the first byte; the handlers read all their fields and
// check the handle through OurWindow before they touch a window. A refused request still gets an
// answer with a zero flag, while an empty string makes the caller close the connection. The
// counter here is above zero while a list is collected, and CopiesFirstWindow and CopiesWindows
// then return nothing, so serving a list does not ask other copies in turn.
int kp::g_copiesListing = 0;

namespace {

struct ListingScope {
  ListingScope() { ++g_copiesListing; }
  ~ListingScope() { --g_copiesListing; }
};

BOOL CALLBACK CollectLocal(HWND hwnd, LPARAM lParam) {
  // Another copy's window must not be passed on as ours.
  if (!CopiesIsRemote(hwnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> LocalTopLevel() {
  std::vector<HWND> list;
  EnumWindows(CollectLocal, reinterpret_cast<LPARAM>(&list));
  return list;
}

// A handle from the wire names one of our top-level windows, or nothing.
HWND OurWindow(std::uint64_t value) {
  HWND h = reinterpret_cast<HWND>(std::uintptr_t(value));
  if (!value || CopiesIsRemote(h) || !IsWindow(h) || h == GetDesktopWindow()) return nullptr;
  // Child windows are refused, so a peer cannot reach the controls inside a window directly.
  if (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) return nullptr;
  return h;
}

CopiesWindowInfo Describe(HWND h) {
  CopiesWindowInfo info;
  info.handle = std::uint64_t(reinterpret_cast<std::uintptr_t>(h));
  // One byte more than the longest text sent, for the closing zero.
  char text[kCopiesMaxText + 1];
  if (GetClassName(h, text, sizeof text) > 0) info.className = text;
  if (GetWindowText(h, text, sizeof text) > 0) info.text = text;
  GetWindowRect(h, &info.rect);
  if (IsWindowVisible(h)) info.state |= kCopiesVisible;
  if (IsIconic(h)) info.state |= kCopiesIconic;
  if (IsZoomed(h)) info.state |= kCopiesZoomed;
  info.style = std::uint32_t(GetWindowLongPtr(h, GWL_STYLE));
  return info;
}

std::string ServeList() {
  ListingScope scope;
  std::vector<HWND> list = LocalTopLevel();
  CopiesWriter w;
  w.U32(std::uint32_t(list.size()));
  for (HWND h : list) CopiesWriteWindow(w, Describe(h));
  return w.Data();
}

// The window is checked after the call, since the change may have destroyed it. Its state follows
// only when the flag is 1, as ChangeRequest expects.
std::string ChangeAnswer(HWND h, BOOL result) {
  CopiesWriter w;
  w.U8(IsWindow(h) ? 1 : 0);
  w.I64(result);
  if (IsWindow(h)) CopiesWriteWindow(w, Describe(h));
  return w.Data();
}

std::string Refused() {
  CopiesWriter w;
  w.U8(0);
  w.I64(0);
  return w.Data();
}

HWND InsertAfter(std::int64_t code) {
  // These are HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST; 0 or a handle that is not ours ends as
  // HWND_TOP.
  if (code == 1 || code == -1 || code == -2) return reinterpret_cast<HWND>(std::intptr_t(code));
  HWND h = OurWindow(std::uint64_t(code));
  return h ? h : HWND_TOP;
}

std::string ServeSetPos(CopiesReader& r) {
  HWND h = OurWindow(r.U64());
  HWND after = InsertAfter(r.I64());
  // Declarators are evaluated from left to right, so the reads keep the wire order; as arguments
  // of one call their order would not be fixed.
  int x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
  UINT flags = r.U32();
  if (!r.AtEnd() || !h) return Refused();
  // A peer places windows on the screen, no further: a size beyond the largest a user can
  // drag would need a back buffer of gigabytes.
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  // On a screen 1920 wide, 5000 becomes 1936 and a negative width becomes 0.
  cx = std::clamp(cx, 0, GetSystemMetrics(SM_CXSCREEN) + 16);
  cy = std::clamp(cy, 0, GetSystemMetrics(SM_CYSCREEN) + 16);
  // Flag bits outside this set are dropped, not refused.
  constexpr UINT known = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE |
                         SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOCOPYBITS |
                         SWP_NOOWNERZORDER;
  return ChangeAnswer(h, SetWindowPos(h, after, x, y, cx, cy, flags & known));
}

std::string ServeShow(CopiesReader& r) {
  HWND h = OurWindow(r.U64());
  int cmd = r.I32();
  if (!r.AtEnd() || !h || cmd < SW_HIDE || cmd > SW_SHOWDEFAULT) return Refused();
  return ChangeAnswer(h, ShowWindow(h, cmd));
}

std::string Result(LRESULT result) {
  CopiesWriter w;
  w.U8(1);
  w.I64(result);
  return w.Data();
}

std::string ServeMessage(int pid, CopiesReader& r, bool send) {
  HWND h = OurWindow(r.U64());
  UINT msg = r.U32();
  if (send && msg == WM_COPYDATA) {
    std::uint64_t sender = r.U64();
    std::uint64_t kind = r.U64();
    std::string bytes = r.Bytes(kCopiesMaxFrame);
    if (!r.AtEnd() || !h) return Refused();
    COPYDATASTRUCT cds;
    cds.dwData = UINT_PTR(kind);
    cds.cbData = DWORD(bytes.size());
    // Points into `bytes`, which lives only until this call returns; SendMessage is done with it
    // by then, a posted message would not be.
    cds.lpData = bytes.empty() ? nullptr : bytes.data();
    // The receiving window gets a handle of this process for the sender, which it can use to
    // reply.
    WPARAM from = sender ? reinterpret_cast<WPARAM>(CopiesHandleFor(pid, sender)) : 0;
    return Result(SendMessage(h, WM_COPYDATA, from, reinterpret_cast<LPARAM>(&cds)));
  }
  WPARAM wParam = WPARAM(r.U64());
  // Other messages are refused, and those let through get an lParam of 0, so no pointer from a
  // peer reaches a window.
  if (!r.AtEnd() || !h || (msg != WM_CLOSE && msg != WM_COMMAND)) return Refused();
  if (send) return Result(SendMessage(h, msg, wParam, 0));
  return Result(PostMessage(h, msg, wParam, 0));
}

}  // namespace

std::string kp::CopiesServe(int pid, const std::string& request) {
  CopiesReader r(request);
  switch (CopiesKind(r.U8())) {
    case CopiesKind::List: return r.AtEnd() ? ServeList() : std::string();
    case CopiesKind::SetPos: return ServeSetPos(r);
    case CopiesKind::Show: return ServeShow(r);
    case CopiesKind::Send: return ServeMessage(pid, r, true);
    case CopiesKind::Post: return ServeMessage(pid, r, false);
  }
  return {};  // not a request of ours: the link is dropped
}
