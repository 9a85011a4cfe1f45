// Starting programs: fork twice so that the started program is detached, and report a program
// that ends at once with an error.
#include "platform/launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

// Starts programs detached from the caller and tells whether they came up. PlatformLaunch forks an
// intermediate child, which forks the program, watches it for about settleMs and hands the outcome
// back as its own exit code, so the caller waits that long at most for a program that keeps
// running. While PlatformRecordLaunches has set a sink, nothing is started: each request is
// appended there and the prepared answer returned.
std::vector<LaunchRecord>* g_sink = nullptr;
LaunchResult g_answer;

// Exit codes of the intermediate child.
constexpr int kStillRunning = 0;
constexpr int kExecFailed = 127;

void SleepMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

}  // namespace

bool PlatformProgramExists(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing colon count as an empty entry: for "/bin:" the second round starts at
  // 5, the size, and stands for the current folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // An empty entry is the current folder (push_back: GCC 12 warns falsely on `= "."`).
    if (dir.empty()) dir.push_back('.');
    std::string candidate = dir + "/" + name;
    struct stat info;
    // Folders usually pass the X_OK test too, so only regular files count.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

std::string PlatformExecutablePath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

void PlatformRecordLaunches(std::vector<LaunchRecord>* sink, LaunchResult answer) {
  g_sink = sink;
  g_answer = answer;
}

LaunchResult PlatformLaunch(const std::vector<std::string>& argv, const std::string& workingDir,
                            int settleMs) {
  if (g_sink) {
    g_sink->push_back({argv, workingDir});
    return g_answer;
  }
  if (argv.empty() || !PlatformProgramExists(argv[0])) return {};
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipeFds[2];
  // A successful exec closes the write end by itself, so a byte in the pipe can only mean that
  // exec failed.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return {};
  }
  if (child == 0) {
    // Intermediate child: only async-signal-safe calls until _exit.
    pid_t program = fork();
    if (program == 0) {
      setsid();
      if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(kExecFailed);
      int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
      }
      execvp(args[0], args.data());
      char failed = 1;
      (void)!write(pipeFds[1], &failed, 1);  // the close-on-exec pipe tells exec from exit
      _exit(kExecFailed);
    }
    if (program < 0) _exit(kExecFailed);
    // While this process held the write end open, the read below would wait for ever when no byte
    // was sent.
    close(pipeFds[1]);
    // With settleMs 50 the program is checked at 0, 20 and 40; with 0 it is reported as started
    // without a check.
    for (long waited = 0; waited < settleMs; waited += 20) {
      int status = 0;
      pid_t done = waitpid(program, &status, WNOHANG);
      if (done == program) {
        char failed = 0;
        if (read(pipeFds[0], &failed, 1) == 1) _exit(kExecFailed);
        // A non-zero exit code is folded into 100 to 126 to stay clear of kExecFailed: 3 travels
        // as 103 and PlatformLaunch returns 3. Codes above 26 wrap, so 30 also arrives as 3.
        if (WIFEXITED(status))
          _exit(WEXITSTATUS(status) == 0 ? kStillRunning : 100 + (WEXITSTATUS(status) % 27));
        _exit(126);
      }
      SleepMs(20);
    }
    _exit(kStillRunning);
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return {LaunchResult::kFailed, -1};
  int code = WEXITSTATUS(status);
  if (code == kStillRunning) return {LaunchResult::kStarted, 0};
  if (code == kExecFailed) return {};
  if (code >= 100 && code < 127) return {LaunchResult::kFailed, code - 100};
  return {LaunchResult::kFailed, code};
}
