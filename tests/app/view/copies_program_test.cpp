// Real copies of the program started by the test (offscreen, a private socket folder): a size
// sent to all copies reaches the one that accepts sizes and not the "-ns" one, and closing all
// copies ends both without a question. The test ends only the processes it started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/view/copies.h"
#include "platform/copies.h"
#include "platform/messages.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/map_window.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_CLOSE) DispatchMessage(&m);  // this copy's own close stays undone
  usleep(10000);
}

template <typename Done>
bool PumpUntil(Done done, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    Pump();
  }
  return true;
}

HWND WindowOf(pid_t pid) {
  CopiesForgetSnapshot();
  for (HWND h : CopiesWindows())
    if (CopiesProcessOf(h) == pid) return h;
  return nullptr;
}

struct Copy {
  pid_t pid = 0;
  HWND window = nullptr;
};

Copy Start(const fs::path& root, const std::vector<std::string>& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{KESTROV_PROGRAM};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log =
      (root / ("output" + std::string(options.empty() ? "" : options[0]) + ".txt")).string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  Copy c;
  if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  if (c.pid) PumpUntil([&] { return (c.window = WindowOf(c.pid)) != nullptr; }, 20);
  return c;
}

SIZE OuterSize(HWND w) {
  RECT r{};
  CopiesForgetSnapshot();  // the size as it is now
  CopiesWindows();
  CopiesGetWindowRect(w, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

bool Ended(pid_t pid, int seconds, int* status) {
  return PumpUntil([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds);
}

TEST(CopiesProgram, SizesReachTheCopiesThatTakeThemAndCloseAllEndsThem) {
  char base[] = "/tmp/kestrov-copies-program-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const fs::path root = base;
  fs::create_directories(root / "config");
  setenv("KESTROV_COPIES_DIR", (root / "sockets").c_str(), 1);
  ASSERT_TRUE(CopiesStart());
  HWND own = TestMakeMapWindow();
  ASSERT_NE(own, nullptr);
  Copy plain = Start(root, {"-id=x"});
  Copy fixed = Start(root, {"-ns"});
  ASSERT_TRUE(plain.window && fixed.window) << "a copy's window never appeared";
  const SIZE fixedBefore = OuterSize(fixed.window);

  MapResizeWindows(own, WindowSizeRequest{333, 244, 0, 1});
  EXPECT_TRUE(PumpUntil(
      [&] {
        const SIZE s = OuterSize(plain.window);
        return s.cx == 333 && s.cy == 244;
      },
      5))
      << OuterSize(plain.window).cx << " x " << OuterSize(plain.window).cy;
  const SIZE fixedAfter = OuterSize(fixed.window);
  EXPECT_EQ(fixedAfter.cx, fixedBefore.cx);
  EXPECT_EQ(fixedAfter.cy, fixedBefore.cy);

  MapCloseAllCopies(own);
  for (Copy* c : {&plain, &fixed}) {
    int status = 0;
    const bool ended = Ended(c->pid, 10, &status);
    if (!ended) {
      kill(c->pid, SIGKILL);
      waitpid(c->pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "a copy still ran 10 s after the close";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  Program().quitWithoutAsking = FALSE;
  DestroyWindow(own);
  CopiesStop();
  fs::remove_all(root);
}

}  // namespace
