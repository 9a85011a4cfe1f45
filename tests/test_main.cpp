// Runs the tests offscreen, with the platform started once for the whole executable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  PlatformInit(argc, argv);
  return RUN_ALL_TESTS();
}
