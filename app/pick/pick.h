// Picking on the map: flight lines, points, polygons and polylines, and the pick options.
#pragma once

#include "platform/types.h"

void PickOptionsSetDefaults();
void MapPickFlightLine(HWND window, POINT point);
void MapPickPoint(HWND window, POINT point);
void MapPickPolygon(HWND window, POINT point);
void MapPickPolyline(HWND window, POINT point);
