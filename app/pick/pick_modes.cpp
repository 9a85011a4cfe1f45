/*
 * Turns a window's device point into world co-ordinates, leaving the caller's point in logical
 * units, so a caller that still needs the click copies it first.
 */
#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/view/mapview.h"
#include "platform/gdi.h"
#include "platform/user.h"

void MapDeviceToWorld(HWND window, POINT* point, FloatPoint* world) {
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  DPtoLP(dc, point, 1);
  ReleaseDC(window, dc);
  world->x = float(point->x);
  world->y = float(point->y);
  MapLogicalToWorld(1, &world->x, &world->y);
}
