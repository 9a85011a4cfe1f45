// The program's entry: starts the platform and runs WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup/program.h"
#include "platform/app.h"
#include "platform/copies.h"
#include "platform/resource.h"
#include "resources/resource_tables.h"

namespace {

// Without a display Qt aborts with advice to reinstall it; say what is missing instead.
bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  bool windowSystem = !set("QT_QPA_PLATFORM") || !std::strncmp(platform, "xcb", 3) ||
                      !std::strncmp(platform, "wayland", 7);
  return !windowSystem || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fputs(
        "Kestrov needs a graphical display, but neither DISPLAY nor WAYLAND_DISPLAY is set.\n",
        stderr);
    return 1;
  }
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  CopiesStart();  // without it this copy neither sees the others nor is seen
  ProgramSetArguments(argc, argv);
  // Classes belong to each process here, so every copy registers its own (no previous
  // instance); another copy's windows carry an instance of their own.
  return WinMain(PlatformGetInstance(), nullptr, nullptr, 0);
}
