// The program as a user ends it (its window closed, or the session ending it): the process
// ends soon, and its socket for the other copies goes with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/copies.h"
#include "platform/user.h"

// Starts the real program as a child process twice, ends it once by a close message and once by
// SIGTERM, and checks how it died and that its socket file is gone. The test process joins the
// same socket folder itself, which lets it find the child's window and post to it. The folder
// variable must therefore be set before CopiesStart and before the child copies the environment.
// Both waits handle messages between polls and give up at a deadline.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  usleep(10000);
}

HWND WindowOf(pid_t pid) {
  CopiesForgetSnapshot();
  for (HWND h : CopiesWindows())
    if (CopiesProcessOf(h) == pid) return h;
  return nullptr;
}

// Waits for the child's end; false when it is still running at the deadline.
bool AwaitExit(pid_t pid, int seconds, int* status) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  // With WNOHANG, waitpid gives 0 while the child runs; the call that ends the loop also reaps the
  // child and fills status.
  while (waitpid(pid, status, WNOHANG) == 0) {
    if (Clock::now() > end) return false;
    Pump();
  }
  return true;
}

// The program, started offscreen with its own settings and socket folders; its window.
struct Started {
  pid_t pid = 0;
  HWND window = nullptr;
};

Started StartProgram(const fs::path& root) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  // Pointers are taken only once env is complete, since a later push_back could move the strings.
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = KESTROV_PROGRAM, log = (root / "output.txt").string();
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open: descriptor 2 copies whatever 1 is by then, so both streams reach
  // output.txt.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  Started s;
  if (posix_spawn(&s.pid, argv[0], &fa, nullptr, argv, envp.data()) != 0) s.pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  auto end = Clock::now() + std::chrono::seconds(20);
  // A child that dies early ends the wait at once instead of after 20 s.
  while (s.pid && !(s.window = WindowOf(s.pid)) && Clock::now() < end &&
         waitpid(s.pid, nullptr, WNOHANG) == 0)
    Pump();
  return s;
}

TEST(ProgramExit, TheProcessEndsSoonAndTakesItsSocketAlong) {
  struct Case {
    const char* how;
    bool closeWindow;  // else the desktop's session asks it to end (SIGTERM)
  };
  const Case cases[] = {{"window closed", true}, {"terminated", false}};
  char base[] = "/tmp/kestrov-exit-test-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const fs::path root = base;
  fs::create_directories(root / "config");
  setenv("KESTROV_COPIES_DIR", (root / "sockets").c_str(), 1);
  ASSERT_TRUE(CopiesStart());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Started s = StartProgram(root);
    ASSERT_NE(s.pid, 0);
    const fs::path socket = root / "sockets" / ("copy-" + std::to_string(s.pid));
    EXPECT_TRUE(s.window) << "the program's window never appeared";
    EXPECT_TRUE(fs::exists(socket));
    if (c.closeWindow && s.window) CopiesPostMessage(s.window, WM_CLOSE, 0, 0);
    if (!c.closeWindow) kill(s.pid, SIGTERM);
    int status = 0;
    bool ended = AwaitExit(s.pid, 10, &status);
    if (!ended) {
      kill(s.pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait returns; ended stays false and fails the
      // test below.
      waitpid(s.pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "still running 10 s later";
    // After SIGTERM the process must die of the signal itself; a handler that exits with 0 would
    // not pass.
    bool asExpected = c.closeWindow ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                                    : WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    EXPECT_TRUE(asExpected) << "status " << status;
    EXPECT_FALSE(fs::exists(socket));
  }
  CopiesStop();
  fs::remove_all(root);
}

}  // namespace
