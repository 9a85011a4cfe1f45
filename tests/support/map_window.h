// The map window as the program makes it, for tests that drive it: the window classes
// registered once per test executable, the program initialised, the main window created.
#pragma once

#include "app/startup/program.h"

// The new map window, or null when it could not be made.
inline HWND TestMakeMapWindow() {
  static bool registered = false;
  if (!registered && !RegisterWindowClasses(nullptr)) return nullptr;
  registered = true;
  InitProgram(nullptr, TRUE);
  if (!CreateMainWindow(nullptr)) return nullptr;
  return Program().mapWindow;
}
