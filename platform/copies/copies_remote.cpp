// Remote windows as this copy sees them: stable handles, the snapshot of every copy's
// top-level windows, and the requests that act on them.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/copies.h"
#include "platform/copies/copies_internal.h"
#include "platform/user.h"

using namespace kp;

namespace {

// Local handles count up from a small number; these ranges are never reached by them.
constexpr std::uintptr_t kRemoteBase = std::uintptr_t(0x7E) << 40;
constexpr std::uintptr_t kRemoteEnd = kRemoteBase + (std::uintptr_t(1) << 40);
// Base for the made-up instance values of other copies; CopiesInstanceOfProcess adds the process
// number above the low 16 bits.
constexpr std::uintptr_t kInstanceBase = std::uintptr_t(0x7D) << 40;
// A snapshot up to this old is reused, so a run of calls does not ask every copy each time.
constexpr auto kFresh = std::chrono::milliseconds(300);
// ReadList refuses an answer that claims more windows than this before it reads any of them.
constexpr std::uint32_t kMaxWindows = 4096;

// What is known of one remote window. An entry stays after its window drops out of the snapshot,
// with `present` false, so its handle still leads to the right copy and the right window there.
struct Remote {
  int pid = 0;
  CopiesWindowInfo info;
  bool present = false;
};

// Keyed by process and that copy's own handle. Entries are not removed, not even by CopiesStop, so
// the same pair gets the same local handle for as long as this process runs.
std::map<std::pair<int, std::uint64_t>, HWND> g_handles;
std::map<HWND, Remote> g_remote;
// The windows of the last snapshot: copies by rising process number, and within a copy the order
// in which it listed them.
std::vector<HWND> g_order;
std::uintptr_t g_next = kRemoteBase;
std::chrono::steady_clock::time_point g_taken;
bool g_haveSnapshot = false;
bool g_started = false;
// Milliseconds. It limits both the wait for an answer and the writing of our own replies.
DWORD g_timeout = 3000;

// Also finds windows missing from the last snapshot. The pointer stays valid while entries are
// added, because map nodes do not move.
Remote* Find(HWND hwnd) {
  auto it = g_remote.find(hwnd);
  return it == g_remote.end() ? nullptr : &it->second;
}

Remote* FindPresent(HWND hwnd) {
  Remote* r = Find(hwnd);
  return r && r->present ? r : nullptr;
}

// Reads the whole answer before it marks anything present, so a cut or malformed list adds no
// window to `order`.
bool ReadList(int pid, const std::string& answer, std::vector<HWND>& order) {
  CopiesReader r(answer);
  std::uint32_t n = r.U32();
  if (!r.Ok() || n > kMaxWindows) return false;
  std::vector<std::pair<HWND, CopiesWindowInfo>> got;
  for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
    CopiesWindowInfo info = CopiesReadWindow(r);
    got.emplace_back(CopiesHandleFor(pid, info.handle), info);
  }
  if (!r.AtEnd()) return false;
  for (auto& [h, info] : got) {
    Remote& rem = g_remote[h];
    rem.info = info;
    rem.present = true;
    order.push_back(h);
  }
  return true;
}

// Marks every window absent, then asks the copies in turn and marks what they report. With A and B
// in copy 120 and C in copy 340, the order is A, B, C. If 340 times out, C is kept as last seen;
// if its link breaks, C stays absent.
void Refresh() {
  // Copied because requests served during the exchanges below can run window code that changes the
  // order.
  std::vector<HWND> before = g_order;
  for (auto& [h, r] : g_remote) r.present = false;
  std::vector<HWND> order;
  for (int pid : CopiesPeerProcesses()) {
    CopiesWriter w;
    w.U8(std::uint8_t(CopiesKind::List));
    if (auto answer = CopiesExchange(pid, w.Data())) {
      ReadList(pid, *answer, order);
    } else if (CopiesPeerIsSilent(pid)) {
      // A copy that hangs still has its windows; they stay as they were last seen.
      for (HWND h : before) {
        Remote& r = g_remote[h];
        if (r.pid != pid) continue;
        r.present = true;
        order.push_back(h);
      }
    }
  }
  g_order = order;
  // Taken after the last answer, so time spent waiting for slow copies does not age the snapshot.
  g_taken = std::chrono::steady_clock::now();
  g_haveSnapshot = true;
}

void RefreshIfOld() {
  if (!g_haveSnapshot || std::chrono::steady_clock::now() - g_taken > kFresh) Refresh();
}

// The answer to a change: a success flag, the result, the window's new state.
BOOL ChangeRequest(HWND hwnd, const CopiesWriter& w) {
  Remote* r = Find(hwnd);
  if (!r) return FALSE;
  int pid = r->pid;
  std::optional<std::string> answer = CopiesExchange(pid, w.Data());
  if (!answer) return FALSE;
  CopiesReader rd(*answer);
  std::uint8_t ok = rd.U8();
  std::int64_t result = rd.I64();
  // A zero flag means the request was refused or the window no longer exists; no window state
  // follows it then.
  if (!rd.Ok() || !ok) return FALSE;
  CopiesWindowInfo info = CopiesReadWindow(rd);
  // Storing the new state lets a CopiesGetWindowRect right after a move see the new place without
  // another snapshot. The entry is looked up again because other requests may have been served
  // during the exchange.
  if (rd.AtEnd() && (r = Find(hwnd)) != nullptr) r->info = info;
  return result ? TRUE : FALSE;
}

// Gives the place in the order in a form the other copy understands: the special values as they
// are, a window of that same copy by its own handle there, anything else as 0. InsertAfter on the
// serving side reads it back.
std::int64_t InsertAfterCode(HWND hwnd, HWND after) {
  if (after == HWND_BOTTOM || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
    return std::int64_t(reinterpret_cast<std::intptr_t>(after));
  Remote* a = Find(after);
  Remote* r = Find(hwnd);
  if (a && r && a->pid == r->pid) return std::int64_t(a->info.handle);
  return 0;  // HWND_TOP; a window of another process has no place in that copy's order
}

// `size` counts the closing zero: "hello" with size 4 gives "hel" and returns 3. A null buffer or
// a size below 1 writes nothing.
int CopyText(const std::string& s, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t n = std::min(s.size(), size_t(size - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return int(n);
}

}  // namespace

// Gives the existing handle for a known pair, else the next one, four higher than the last. A new
// entry is not yet present, so a window known only as the sender of a message fails CopiesIsWindow
// until a snapshot lists it.
HWND kp::CopiesHandleFor(int pid, std::uint64_t remote) {
  auto key = std::make_pair(pid, remote);
  if (auto it = g_handles.find(key); it != g_handles.end()) return it->second;
  HWND h = reinterpret_cast<HWND>(g_next);
  g_next += 4;
  g_handles[key] = h;
  Remote& r = g_remote[h];
  r.pid = pid;
  r.info.handle = remote;
  return h;
}

// After a failure the flag stays false, so a later call tries to listen again.
BOOL CopiesStart() {
  if (g_started) return TRUE;
  g_started = CopiesListen();
  return g_started ? TRUE : FALSE;
}

// Handles are kept, so those the program still holds mean the same windows after a restart.
void CopiesStop() {
  CopiesCloseAll();
  g_started = false;
  for (auto& [h, r] : g_remote) r.present = false;
  g_order.clear();
  g_haveSnapshot = false;
}

void CopiesSetTimeout(DWORD ms) { g_timeout = ms; }
DWORD CopiesGetTimeout() { return g_timeout; }

// Tests the range only; a handle in it need not belong to a known window.
BOOL CopiesIsRemote(HWND hwnd) {
  auto v = reinterpret_cast<std::uintptr_t>(hwnd);
  return v >= kRemoteBase && v < kRemoteEnd ? TRUE : FALSE;
}

HINSTANCE CopiesInstanceOfProcess(int pid) {
  // Process 1234 is 0x4D2, which gives 0x7D0004D20000.
  return reinterpret_cast<HINSTANCE>(kInstanceBase + (std::uintptr_t(std::uint32_t(pid)) << 16));
}

int CopiesProcessOf(HWND hwnd) {
  Remote* r = Find(hwnd);
  return r ? r->pid : 0;
}

// Returns nothing while this copy is listing its own windows for another one; otherwise two copies
// could keep asking each other for lists.
HWND CopiesFirstWindow() {
  if (!g_started || g_copiesListing > 0) return nullptr;
  RefreshIfOld();
  return g_order.empty() ? nullptr : g_order.front();
}

// Works on the order as it stands and asks no copy, so stepping does not itself renew the list in
// the middle of a walk. A window that has left the order ends the walk with null.
HWND CopiesGetWindow(HWND remote, UINT cmd) {
  if (g_order.empty()) return nullptr;
  auto it = std::find(g_order.begin(), g_order.end(), remote);
  if (it == g_order.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return g_order.front();
    case GW_HWNDLAST: return g_order.back();
    case GW_HWNDNEXT: return it + 1 == g_order.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == g_order.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

std::vector<HWND> CopiesWindows() {
  if (!g_started || g_copiesListing > 0) return {};
  RefreshIfOld();
  return g_order;
}

// Only makes the next CopiesFirstWindow or CopiesWindows ask again; until then the queries below
// still answer from the old state.
void CopiesForgetSnapshot() { g_haveSnapshot = false; }

BOOL CopiesIsWindow(HWND hwnd) { return FindPresent(hwnd) ? TRUE : FALSE; }

int CopiesGetClassName(HWND hwnd, LPSTR buffer, int size) {
  Remote* r = FindPresent(hwnd);
  // An absent window gives an empty string, so a usable buffer is always terminated.
  return CopyText(r ? r->info.className : std::string(), buffer, size);
}

int CopiesGetWindowText(HWND hwnd, LPSTR buffer, int size) {
  Remote* r = FindPresent(hwnd);
  return CopyText(r ? r->info.text : std::string(), buffer, size);
}

int CopiesGetWindowTextLength(HWND hwnd) {
  Remote* r = FindPresent(hwnd);
  return r ? int(r->info.text.size()) : 0;
}

BOOL CopiesGetWindowRect(HWND hwnd, LPRECT rect) {
  Remote* r = FindPresent(hwnd);
  if (!r || !rect) return FALSE;
  *rect = r->info.rect;
  return TRUE;
}

BOOL CopiesIsWindowVisible(HWND hwnd) {
  Remote* r = FindPresent(hwnd);
  return r && (r->info.state & kCopiesVisible) ? TRUE : FALSE;
}

BOOL CopiesIsIconic(HWND hwnd) {
  Remote* r = FindPresent(hwnd);
  return r && (r->info.state & kCopiesIconic) ? TRUE : FALSE;
}

BOOL CopiesIsZoomed(HWND hwnd) {
  Remote* r = FindPresent(hwnd);
  return r && (r->info.state & kCopiesZoomed) ? TRUE : FALSE;
}

LONG_PTR CopiesGetWindowLongPtr(HWND hwnd, int index) {
  Remote* r = FindPresent(hwnd);
  if (!r) return 0;
  // The instance is derived from the process number here and is not a value the other copy sent.
  if (index == GWL_HINSTANCE) return reinterpret_cast<LONG_PTR>(CopiesInstanceOfProcess(r->pid));
  if (index == GWL_STYLE) return LONG_PTR(r->info.style);
  return 0;
}

// Uses Find, so a window missing from the last snapshot can still be addressed; its own copy
// decides whether it exists. The fields must be written in the order in which ServeSetPos reads
// them.
BOOL CopiesSetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Remote* r = Find(hwnd);
  if (!r) return FALSE;
  CopiesWriter w;
  w.U8(std::uint8_t(CopiesKind::SetPos));
  w.U64(r->info.handle);
  w.I64(InsertAfterCode(hwnd, insertAfter));
  w.I32(x);
  w.I32(y);
  w.I32(cx);
  w.I32(cy);
  w.U32(flags);
  return ChangeRequest(hwnd, w);
}

BOOL CopiesMoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER makes the null `insertAfter` below meaningless, so the window keeps its place in
  // the order.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
  return CopiesSetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

BOOL CopiesBringWindowToTop(HWND hwnd) {
  return CopiesSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// As with ShowWindow, the result tells whether the window was visible before, so FALSE can also
// follow a successful call.
BOOL CopiesShowWindow(HWND hwnd, int cmd) {
  Remote* r = Find(hwnd);
  if (!r) return FALSE;
  CopiesWriter w;
  w.U8(std::uint8_t(CopiesKind::Show));
  w.U64(r->info.handle);
  w.I32(cmd);
  return ChangeRequest(hwnd, w);
}

namespace {

// The request for a message, or empty when the message cannot travel.
std::string MessageRequest(CopiesKind kind, const Remote& r, UINT msg, WPARAM wParam,
                           LPARAM lParam) {
  CopiesWriter w;
  w.U8(std::uint8_t(kind));
  w.U64(r.info.handle);
  w.U32(msg);
  if (msg == WM_COPYDATA && kind == CopiesKind::Send) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The 64 bytes leave room for what goes with the data in a frame: request number 4, kind 1,
    // window 8, message 4, sender 8, dwData 8 and length 4, 37 in all.
    if (!cds || cds->cbData > kCopiesMaxFrame - 64 || (cds->cbData && !cds->lpData)) return {};
    HWND sender = reinterpret_cast<HWND>(wParam);
    // The receiver takes a sender to be a window of this process, so a handle standing for a third
    // copy's window is sent as 0.
    w.U64(CopiesIsRemote(sender) ? 0 : std::uint64_t(reinterpret_cast<std::uintptr_t>(sender)));
    w.U64(std::uint64_t(cds->dwData));
    w.Bytes(cds->lpData, cds->cbData);
    return w.Data();
  }
  // A command from a control names that control by a handle of this process.
  if (msg == WM_CLOSE || (msg == WM_COMMAND && lParam == 0)) {
    w.U64(msg == WM_CLOSE ? 0 : std::uint64_t(wParam));
    return w.Data();
  }
  // MessageAnswer takes the empty request as a failure and contacts nobody. A posted WM_COPYDATA
  // ends here too.
  return {};
}

std::optional<std::int64_t> MessageAnswer(HWND hwnd, const std::string& request) {
  Remote* r = Find(hwnd);
  if (!r || request.empty()) return std::nullopt;
  std::optional<std::string> answer = CopiesExchange(r->pid, request);
  if (!answer) return std::nullopt;
  CopiesReader rd(*answer);
  std::uint8_t ok = rd.U8();
  std::int64_t result = rd.I64();
  if (!rd.AtEnd() || !ok) return std::nullopt;
  return result;
}

}  // namespace

// Waits for the other copy's result or the time-out. A refusal, a time-out and a true result of 0
// all return 0.
LRESULT CopiesSendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Remote* r = Find(hwnd);
  if (!r) return 0;
  return LRESULT(
      MessageAnswer(hwnd, MessageRequest(CopiesKind::Send, *r, msg, wParam, lParam)).value_or(0));
}

// Also waits for an answer, but that answer only says whether the message was queued there, not
// that it was handled.
BOOL CopiesPostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Remote* r = Find(hwnd);
  if (!r) return FALSE;
  return MessageAnswer(hwnd, MessageRequest(CopiesKind::Post, *r, msg, wParam, lParam)).value_or(0)
             ? TRUE
             : FALSE;
}
