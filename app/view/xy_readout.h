// The cursor read-out window (class kXyClass) and measuring distances with the left button.
#pragma once

#include <string>

#include "platform/types.h"

LRESULT WNDPROCMAPXY(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void MapToggleCursorReadout();  // command IDM_XY_CURSOR: show or hide the read-out
void MapXyUpdate(HWND window, POINT point);
BOOL MapXyIsVisible();
void MapXyDestroyWindow();
void MapMeasureBegin(HWND window, POINT point);
void MapMeasureTrack(HWND window, POINT point);
void MapMeasureEnd(HWND window, POINT point);

// The read-out's format: one of the system-menu ids IDM_XY_* of resources/grids_ids.h.
int MapXyGetFormat();
void MapXySetFormat(int format);

// What the read-out shows for one pointer position.
struct XyReadoutPoint {
  double easting = 0;
  double northing = 0;
  bool geographic = false;  // the longitude and latitude below are known
  double longitude = 0;     // degrees, east positive
  double latitude = 0;
};
struct XyGridProbe {
  bool listed = false;  // a single-band grid is listed
  long column = -1;     // -1 outside the grid
  long row = -1;
  bool defined = false;
  double value = 0;
  std::string units;
};
// The map point with its longitude and latitude through the program's projection.
XyReadoutPoint MapXyPointOf(double easting, double northing);
// The text of the format; false when it leaves the text as it was (a grid format with no grid
// listed).
bool MapXyFormat(int format, const XyReadoutPoint& point, const XyGridProbe& grid,
                 std::string* text);
