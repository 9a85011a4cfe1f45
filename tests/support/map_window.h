// The map window as the program makes it, for tests that drive it: the window classes
// registered once per test executable, the program initialised, the main window created.
#pragma once

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "platform/gdi.h"
#include "platform/user.h"

// The new map window, or null when it could not be made.
inline HWND TestMakeMapWindow() {
  static bool registered = false;
  if (!registered && !RegisterWindowClasses(nullptr)) return nullptr;
  registered = true;
  InitProgram(nullptr, TRUE);
  if (!CreateMainWindow(nullptr)) return nullptr;
  return Program().mapWindow;
}

// The client point of the map window over a world point (truncated to whole pixels).
inline POINT TestMapClientPoint(HWND map, float x, float y) {
  MapWorldToLogical(1, &x, &y);
  POINT p{LONG(x), LONG(y)};
  HDC dc = GetDC(map);
  MapSetMapMode(map, dc);
  LPtoDP(dc, &p, 1);
  ReleaseDC(map, dc);
  return p;
}

// A view at 1:scale from (x0, y0) over 100 m each way, with pick tolerances of 10 m: at 1:100
// a pixel is a few centimetres (logical units are 16-bit).
inline void TestSetPickView(float x0, float y0, float scale = 100) {
  MapScale s;
  s.scale = scale;
  s.worldX = x0, s.worldY = y0;
  s.clipXmin = x0, s.clipXmax = x0 + 100, s.clipYmin = y0, s.clipYmax = y0 + 100;
  MapSetScale(&s);
  MapView().pointPickTolerance = MapView().linePickTolerance = 10;
}
