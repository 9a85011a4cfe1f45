// Starting other programs: always from an argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

// Result of a launch: the program could not be started, it started (and is still running or
// ended well), or it ended at once with a non-zero code (kept in exitCode).
struct LaunchResult {
  enum Kind { kNotStarted, kStarted, kFailed } kind = kNotStarted;
  int exitCode = 0;
};

// Starts argv[0] (looked up on PATH) with the given arguments in the working directory (empty:
// the current one), detached from this process. A program that ends within settleMs is judged
// by its exit code; one still running then counts as started.
LaunchResult PlatformLaunch(const std::vector<std::string>& argv, const std::string& workingDir,
                            int settleMs = 1500);

// True when a program of that name is found on PATH (or the name is a path to an executable).
bool PlatformProgramExists(const std::string& name);

// The full path of this executable.
std::string PlatformExecutablePath();

// Test hook: while set, launches are recorded here and not run; each answers `answer`.
struct LaunchRecord {
  std::vector<std::string> argv;
  std::string workingDir;
};
void PlatformRecordLaunches(std::vector<LaunchRecord>* sink,
                            LaunchResult answer = {LaunchResult::kStarted, 0});
