// Registering a grid or image on the map by pairs of points: the map window hands it the
// cursor, keys and right-button clicks while a registration runs.
#pragma once

#include "library/lsq.h"
#include "platform/types.h"

struct GridLayer;

BOOL GridRegistrationIsActive();
HCURSOR GridRegistrationCursor();
BOOL GridRegistrationKey(HWND window, WPARAM key);  // TRUE when taken
void GridRegistrationAddPoint(HWND window, POINT point);
// Menu item 807: starts a registration, or stops the one running (asking to confirm the fit).
// TRUE when a new registration was written into the grid (the map is then redrawn).
BOOL GridRegistrationCommand(HWND window);

// A clicked point for dialog 244: its map and geographic co-ordinates (longitude east
// positive); on OK the easting and northing hold what was typed (a longitude and latitude
// typed are projected).
struct GrxRegPoint {
  double easting = 0, northing = 0;
  double longitude = 0, latitude = 0;
  bool geographic = false;  // the longitude and latitude are known
  int number = 0;
  bool geographicMode = false;
};
// Dialog 244; TRUE on OK.
BOOL GrxRegAskPoint(HWND window, GrxRegPoint* point);

// The origin (the corner "GridStore" names) and cell size the fit gives the grid; FALSE when the
// points fix no transform or it gives cell sizes that are not positive and finite.
BOOL GrxRegNewPlacement(LsqTransform* lsq, const GridLayer& grid, float origin[2],
                        float cellSize[2]);
// The confirmation's corner label: "Origin (lower left)" and the like.
const char* GrxRegCornerLabel(const GridLayer& grid);
