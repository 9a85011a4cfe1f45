// The program as started from a desktop: without a display it says so and ends with 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

// Runs the built program as a child process under a chosen environment, collects what it writes to
// standard error, and compares that text and the exit code for several display settings.
extern char** environ;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string errors;
};

// Runs the program with this environment's variables less the display ones, plus extra.
ProgramRun RunProgram(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  // The names include the equals sign, so only these exact variables are dropped, not longer names
  // that merely start alike.
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool display = false;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
      display |= entry.rfind(name, 0) == 0;
    if (!display) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  // These pointers refer into env's strings, so env must not change before execve.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    char program[] = KESTROV_PROGRAM;
    char* argv[] = {program, nullptr};
    execve(program, argv, envp.data());
    // Reached only if execve fails; 127 cannot be mistaken for the expected 1.
    _exit(127);
  }
  // While the parent held its write end open, read would never report end of file.
  close(pipeFds[1]);
  ProgramRun run;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    run.errors.append(buffer, size_t(n));
  close(pipeFds[0]);
  // Waiting comes after draining the pipe, so a child with much output cannot block forever.
  int status = 0;
  waitpid(child, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ProgramStart, WithoutADisplayItSaysSoAndEndsWithOne) {
  for (const auto& extra : std::vector<std::vector<std::string>>{{},
                                                                 {"DISPLAY=", "WAYLAND_DISPLAY="},
                                                                 {"QT_QPA_PLATFORM=xcb"},
                                                                 {"QT_QPA_PLATFORM=wayland"}}) {
    ProgramRun run = RunProgram(extra);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(
        run.errors,
        "Kestrov needs a graphical display, but neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
  }
}

}  // namespace
