// The fuzz targets' start-up: offscreen platform, a fresh configuration folder, boxes and
// dialogs answered silently by the test driver (they go on with Cancel).
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/app.h"
#include "platform/resource.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "resources/resource_tables.h"

namespace {

// Empty until LLVMFuzzerInitialize sets it, and every scratch path is built from it.
std::string g_folder;

void RemoveFolder() {
  std::error_code error;
  // The error_code overload reports a failed removal through its argument, since an exception at
  // exit would terminate the process.
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Set before PlatformInit, because Qt reads this variable when its application object is
  // created.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char dir[] = "/tmp/kestrov_fuzz_XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  g_folder = dir;
  // FuzzCheck's abort skips atexit handlers, so a failing input's files stay on disk.
  std::atexit(RemoveFolder);
  std::filesystem::create_directories(g_folder + "/config");
  setenv("XDG_CONFIG_HOME", (g_folder + "/config").c_str(), 1);
  PlatformInit(*argc, *argv);
  TestInstallDriver();
  ResourceRegisterTable(ProgramResourceTable());
  // A box nobody scripted answers Cancel and the reader goes on, as after a click.
  TestSetFailureHandler([](const std::string&) {});
  TestSetDialogFailureHandler([](const std::string&) {});
  return 0;
}

void FuzzNewInput() { TestClearAnswers(); }

const std::string& FuzzFolder() { return g_folder; }

std::string FuzzWrite(const std::string& name, std::string_view bytes) {
  std::string path = g_folder + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // reader opens the path.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

// The parts are views into data, valid only while that buffer lives, and there is always at least
// one.
std::vector<std::string_view> FuzzSplit(const std::uint8_t* data, std::size_t size,
                                        std::size_t most) {
  constexpr std::string_view kCut = "\n=====\n";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  // The +1 reserves a place for the rest: with most = 2, a second separator stays inside part two.
  while (parts.size() + 1 < most) {
    std::size_t at = rest.find(kCut);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    // For "a\n=====\nb", at is 1 and 8 bytes go, leaving "b"; the newline before the separator
    // belongs to neither part.
    rest.remove_prefix(at + kCut.size());
  }
  parts.push_back(rest);
  return parts;
}

void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
