// The other copy of the copies tests: its window class and procedure, and starting, finding
// and ending it. The copies test executable plays that copy under KESTROV_COPIES_PEER.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/copies.h"
#include "platform/user.h"

// Gives the copies tests a second process to talk to and the procedure that both processes run.
// TwoCopiesTest sets a shared socket folder, starts this copy, opens its window, spawns the peer
// and waits for the peer's window. Messages then go out through SendCopy and come in through
// CopyProc, which records them in g_received and answers with a Digest that the sender can compute
// for itself. The peer is told its caption, and that it is the peer, by an environment variable.
extern char** environ;

namespace copies_test {

constexpr const char* kClass = "KTestCopy";
constexpr const char* kPeerRole = "KESTROV_COPIES_PEER";
// The WM_COMMAND id that makes CopyProc send "hello" to the other copies' windows.
constexpr WORD kCmdHello = 700;
using Clock = std::chrono::steady_clock;

struct Received {
  HWND sender;
  UINT_PTR kind;
  // A copy of the bytes, so a test can read them after the message has been answered.
  std::string bytes;
};
// Each process has its own list. OnCopyData appends to it and SetUp empties it before each test.
inline std::vector<Received> g_received;
inline bool g_ackAnswered = false;

// What a receiving procedure answers: proof that it saw exactly these bytes of this kind.
inline LRESULT Digest(UINT_PTR kind, const std::string& bytes) {
  // An FNV-1a hash with the kind mixed into the start value, so equal bytes of two kinds give
  // different starts.
  std::uint32_t h = 2166136261u ^ std::uint32_t(kind);
  for (char c : bytes) h = (h ^ std::uint8_t(c)) * 16777619u;
  // The last bit is always set, so a digest is never 0, which is what a failed send returns.
  // Digest(4, "") is 0x811C9DC5 ^ 4 = 0x811C9DC1, cut to 31 bits: 0x011C9DC1.
  return LRESULT((h ^ std::uint32_t(bytes.size())) & 0x7FFFFFFF) | 1;
}

inline LRESULT SendCopy(HWND to, HWND from, DWORD kind, const void* data, DWORD size) {
  // The struct lives on this stack frame, which is enough because the call returns only with the
  // receiver's answer or a failure.
  COPYDATASTRUCT cds;
  cds.dwData = kind;
  cds.cbData = size;
  cds.lpData = const_cast<void*>(data);
  return CopiesSendMessage(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                           reinterpret_cast<LPARAM>(&cds));
}

// Every other copy's window of our class.
inline std::vector<HWND> OtherCopiesWindows() {
  std::vector<HWND> found;
  char name[64];
  for (HWND h : CopiesWindows())
    if (CopiesGetClassName(h, name, sizeof name) > 0 && std::strcmp(name, kClass) == 0)
      found.push_back(h);
  return found;
}

// Kind 3 is acknowledged with an empty kind 4 sent back while the sender still waits.
inline LRESULT OnCopyData(HWND self, HWND sender, const COPYDATASTRUCT* cds) {
  std::string bytes(static_cast<const char*>(cds->lpData), cds->cbData);
  // Recorded before any acknowledgement goes out, so the entry is there even when that fails.
  g_received.push_back({sender, cds->dwData, bytes});
  if (cds->dwData == 3) {
    // This send is nested: the first sender is still waiting for our return value and has to serve
    // this request meanwhile, or both sides wait until the timeout.
    LRESULT ack = SendCopy(sender, self, 4, nullptr, 0);
    g_ackAnswered = ack == Digest(4, "");
    // A lost acknowledgement turns into the answer 0, so the first sender sees the failure as
    // well.
    if (!g_ackAnswered) return 0;
  }
  return Digest(cds->dwData, bytes);
}

inline LRESULT CALLBACK CopyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COPYDATA:
      return OnCopyData(h, reinterpret_cast<HWND>(w), reinterpret_cast<COPYDATASTRUCT*>(l));
    case WM_COMMAND:
      if (LOWORD(w) == kCmdHello) {
        usleep(150000);  // the other copy's own request arrives meanwhile
        LRESULT sent = 0;
        // Counts the windows that answered. The 6 bytes are "hello" with its terminator.
        for (HWND other : OtherCopiesWindows()) sent += SendCopy(other, h, 3, "hello", 6) != 0;
        return sent;
      }
      break;
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_DESTROY:
      // Only the peer leaves its message loop when its window goes. In the test process a quit
      // message would stay in the queue after own_ or a test's own window is destroyed.
      if (std::getenv(kPeerRole)) PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

inline HWND MakeWindow(const char* caption) {
  WNDCLASS wc;
  wc.lpfnWndProc = CopyProc;
  wc.hInstance = PlatformGetInstance();
  wc.lpszClassName = kClass;
  // Runs again for each further window, and the result is not looked at because the class may
  // already be there.
  RegisterClass(&wc);
  HWND h = CreateWindow(kClass, caption, WS_OVERLAPPEDWINDOW, 10, 20, 200, 100, nullptr, nullptr,
                        PlatformGetInstance(), nullptr);
  ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

// Dispatches messages for at least `ms`, so this copy keeps working while a test waits.
inline void Pump(int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  MSG m;
  while (Clock::now() < end) {
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    usleep(2000);
  }
}

template <typename Done>
bool PumpUntil(Done done, int ms = 5000) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  MSG m;
  // The condition is tested before the deadline, so it is tried at least once and a success found
  // late still counts.
  while (!done()) {
    if (Clock::now() > end) return false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    usleep(2000);
  }
  return true;
}

inline HWND WindowOfProcess(pid_t pid) {
  // Without this a window opened since the last listing could be missed, and AwaitWindowOf would
  // keep polling an old list.
  CopiesForgetSnapshot();
  for (HWND h : CopiesWindows())
    if (CopiesProcessOf(h) == pid) return h;
  return nullptr;
}

// `program` is this executable when empty.
inline pid_t SpawnPeer(const std::string& caption, std::string program = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  // The caption doubles as the mark of the peer role, read back by CopiesPeer.Serve.
  env.push_back(std::string(kPeerRole) + "=" + caption);
  std::vector<char*> envp;
  // envp points into the strings of env, so env must not change from here until execve.
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string self =
      program.empty() ? std::filesystem::read_symlink("/proc/self/exe").string() : program;
  // Runs only the serving test in the new process.
  std::string filter = "--gtest_filter=CopiesPeer.Serve";
  char* argv[] = {self.data(), filter.data(), nullptr};
  // Taken before the fork. If the parent dies before prctl takes effect, no signal comes, but the
  // child then has another parent and leaves by the getppid check.
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    int null = open("/dev/null", O_WRONLY);
    // Keeps the child's test report out of this one's output. Its error stream stays connected.
    dup2(null, 1);
    execve(self.c_str(), argv, envp.data());
    // Reached only if execve fails. _exit skips the exit handlers inherited from the parent.
    _exit(127);
  }
  return pid;
}

inline HWND AwaitWindowOf(pid_t pid) {
  HWND found = nullptr;
  // Gives up after PumpUntil's default 5 seconds and then returns null.
  PumpUntil([&] { return (found = WindowOfProcess(pid)) != nullptr; });
  return found;
}

inline void EndPeer(pid_t pid, HWND window) {
  // WM_CLOSE destroys the peer's window, its WM_DESTROY posts the quit message, and the loop in
  // CopiesPeer.Serve ends.
  if (window) CopiesPostMessage(window, WM_CLOSE, 0, 0);
  auto end = Clock::now() + std::chrono::seconds(3);
  int status = 0;
  // With WNOHANG, 0 means the child is still running. After 3 seconds it is killed and then waited
  // for, so no zombie is left.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    Pump(10);
  }
}

// This copy ("Copy A", with its own socket folder) and another ("Copy B") run by `program`.
class TwoCopiesTest : public ::testing::Test {
 protected:
  static void StartCopies(const std::string& program) {
    char base[] = "/tmp/kestrov-copies-test-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    root_ = base;
    // Must come before CopiesStart and SpawnPeer: this copy and the peer, which inherits the
    // variable, have to use the same folder.
    setenv("KESTROV_COPIES_DIR", (root_ + "/sockets").c_str(), 1);
    // A failed assertion only leaves this function. peerWindow_ then stays null, and SetUp fails
    // each test instead.
    ASSERT_TRUE(CopiesStart());
    own_ = MakeWindow("Copy A");
    peer_ = SpawnPeer("Copy B", program);
    peerWindow_ = AwaitWindowOf(peer_);
  }
  static void TearDownTestSuite() {
    // The peer goes first, while this copy can still post to it, and the folder goes last, after
    // CopiesStop.
    EndPeer(peer_, peerWindow_);
    DestroyWindow(own_);
    CopiesStop();
    std::filesystem::remove_all(root_);
  }
  void SetUp() override {
    ASSERT_NE(peerWindow_, nullptr) << "the other copy's window never appeared";
    // Undoes a shorter timeout set by an earlier test.
    CopiesSetTimeout(3000);
    g_received.clear();
    g_ackAnswered = false;
  }

  static inline std::string root_;
  static inline HWND own_ = nullptr;
  static inline pid_t peer_ = 0;
  static inline HWND peerWindow_ = nullptr;
};

}  // namespace copies_test
