// Runs the tests offscreen, with the platform started once for the whole executable, the test
// driver and the resource tables in place, and the user's configuration folder replaced by a
// fresh one, so that no test reads or writes the real settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/app.h"
#include "platform/resource.h"
#include "platform/testing/driver.h"
#include "resources/resource_tables.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char dir[] = "/tmp/kestrov_test_home_XXXXXX";
  if (mkdtemp(dir)) setenv("XDG_CONFIG_HOME", dir, 1);
  testing::InitGoogleTest(&argc, argv);
  PlatformInit(argc, argv);
  TestInstallDriver();
#ifdef KESTROV_TEST_PROGRAM
  ResourceRegisterTable(ProgramResourceTable());
#endif
  ResourceRegisterTable(TestResourceTable());
  int result = RUN_ALL_TESTS();
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  return result;
}
