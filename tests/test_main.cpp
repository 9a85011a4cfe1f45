// Runs the tests offscreen, with the platform started once for the whole executable and the
// user's configuration folder replaced by a fresh one, so that no test reads or writes the
// real settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/app.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char dir[] = "/tmp/kestrov_test_home_XXXXXX";
  if (mkdtemp(dir)) setenv("XDG_CONFIG_HOME", dir, 1);
  testing::InitGoogleTest(&argc, argv);
  PlatformInit(argc, argv);
  int result = RUN_ALL_TESTS();
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  return result;
}
