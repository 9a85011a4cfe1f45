// A view message to another copy and back (WM_COPYDATA through the copies' sockets, decoded by
// the receiver), against a raw Unix-socket ping-pong of the same 16 bytes between two
// processes. The other copy is this executable again, started with KESTROV_BENCH_PEER set.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/view/copies.h"
#include "library/wndutil.h"
#include "platform/app.h"
#include "platform/copies.h"
#include "platform/messages.h"
#include "platform/user.h"

// One executable plays both ends of the exchange, and main picks the role from KESTROV_BENCH_PEER.
// Without the variable it creates a temporary socket directory, opens its own window, starts
// itself again as the peer and polls for the peer's window before any benchmark runs. With it, the
// process only dispatches messages until its window is destroyed. The window handles and the
// peer's pid are kept in globals, set once in main and then read by the benchmark and the shutdown
// steps.
extern char** environ;

namespace {

constexpr const char* kClass = "KBenchCopy";
constexpr const char* kPeerRole = "KESTROV_BENCH_PEER";

// Serves the windows of both processes. The reply to WM_COPYDATA is 1 only if the payload decodes
// as a view, and the round-trip benchmark checks for exactly that value.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    WorldRect view;
    return CopiesDecodeView(cds->lpData, cds->cbData, &view) ? 1 : 0;
  }
  if (m == WM_CLOSE) {
    DestroyWindow(h);
    return 0;
  }
  if (m == WM_DESTROY) {
    // Only the peer sits in a GetMessage loop that needs a quit message to end; the measuring
    // process destroys its window on the way out of main.
    if (std::getenv(kPeerRole)) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeWindow(const char* caption) {
  WNDCLASS wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = PlatformGetInstance();
  wc.lpszClassName = kClass;
  RegisterClass(&wc);
  return CreateWindow(kClass, caption, WS_OVERLAPPEDWINDOW, 10, 20, 200, 100, nullptr, nullptr,
                      PlatformGetInstance(), nullptr);
}

HWND g_own = nullptr;
HWND g_peer = nullptr;
pid_t g_peerPid = 0;

// Polls for up to ten seconds and matches on both pid and class name, so windows of other running
// copies are passed over. Null makes the round-trip benchmark report an error and makes main skip
// the WM_CLOSE.
HWND FindPeer() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char name[64];
  while (std::chrono::steady_clock::now() < end) {
    CopiesForgetSnapshot();
    for (HWND h : CopiesWindows())
      if (CopiesProcessOf(h) == g_peerPid && CopiesGetClassName(h, name, sizeof name) > 0 &&
          std::strcmp(name, kClass) == 0)
        return h;
    // Messages waiting for this process are dispatched between rounds, so its own window stays
    // responsive during the wait.
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

void BM_ViewMessageRoundTrip(benchmark::State& state) {
  if (!g_peer) {
    state.SkipWithError("the other copy did not start");
    return;
  }
  const auto bytes = CopiesEncodeView(WorldRect{546000, 566000, 5478000, 5488000});
  for (auto _ : state) {
    LRESULT r = WndSendCopyData(g_peer, g_own, kCopyView, bytes.data(), DWORD(bytes.size()));
    benchmark::DoNotOptimize(r);
    if (r != 1) state.SkipWithError("the other copy did not take the view");
  }
}
BENCHMARK(BM_ViewMessageRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RawSocketPingPong(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    // The child must drop its copy of the parent's end, or its read would never see end of file
    // once the parent closes that end.
    close(fds[0]);
    char buffer[16];
    while (read(fds[1], buffer, 16) == 16)
      if (write(fds[1], buffer, 16) != 16) break;
    // Leaves without running the exit handlers or flushing the stdio buffers inherited from the
    // parent.
    _exit(0);
  }
  close(fds[1]);
  const auto bytes = CopiesEncodeView(WorldRect{546000, 566000, 5478000, 5488000});
  char back[16];
  for (auto _ : state) {
    if (write(fds[0], bytes.data(), 16) != 16 || read(fds[0], back, 16) != 16)
      state.SkipWithError("the ping-pong broke");
    benchmark::DoNotOptimize(back);
  }
  // Closing comes before waiting: the child's read then returns 0, its loop ends and waitpid can
  // return.
  close(fds[0]);
  waitpid(child, nullptr, 0);
}
BENCHMARK(BM_RawSocketPingPong)->Unit(benchmark::kMicrosecond);

int ServeAsPeer() {
  if (!CopiesStart()) return 1;
  MakeWindow("Bench peer");
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  CopiesStop();
  return 0;
}

void StartPeer() {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string role = std::string(kPeerRole) + "=1";
  // The array borrows the strings of environ and role, which must stay alive until execve. It is
  // built before the fork, so the child has no need to allocate.
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(role.data());
  envp.push_back(nullptr);
  char* argv[] = {self.data(), nullptr};
  const pid_t parent = getpid();
  g_peerPid = fork();
  if (g_peerPid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; a changed parent
    // pid reveals that case.
    if (getppid() != parent) _exit(1);
    execve(self.c_str(), argv, envp.data());
    _exit(127);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  // The peer branches off before a directory is made, because it uses the KESTROV_COPIES_DIR
  // inherited from its parent.
  if (std::getenv(kPeerRole)) return ServeAsPeer();
  char base[] = "/tmp/kestrov-copies-bench-XXXXXX";
  if (!mkdtemp(base)) return 1;
  setenv("KESTROV_COPIES_DIR", (std::string(base) + "/sockets").c_str(), 1);
  if (!CopiesStart()) return 1;
  g_own = MakeWindow("Bench");
  StartPeer();
  g_peer = FindPeer();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_peer) CopiesPostMessage(g_peer, WM_CLOSE, 0, 0);
  // Gives the peer about 3 seconds (300 waits of 10 ms) to leave by itself. If this loop reaps it,
  // the next waitpid returns -1 rather than 0 and the kill is skipped.
  for (int i = 0; i < 300 && waitpid(g_peerPid, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(g_peerPid, nullptr, WNOHANG) == 0) {
    kill(g_peerPid, SIGKILL);
    waitpid(g_peerPid, nullptr, 0);
  }
  DestroyWindow(g_own);
  CopiesStop();
  std::filesystem::remove_all(base);
  return 0;
}
