// Picking on the map: flight lines, points, polygons and polylines, and the pick options.
#pragma once

#include "library/geometry.h"
#include "platform/types.h"

// Right-button pick modes, as "-rmb=" and the pick options give them.
constexpr int kPickNone = 0;
constexpr int kPickFlightLine = 1;
constexpr int kPickPoint = 2;
constexpr int kPickPolygon = 3;
constexpr int kPickPolyline = 4;

// A client point of the map window to the map's logical units (in place) and to world
// co-ordinates.
void MapDeviceToWorld(HWND window, POINT* point, FloatPoint* world);

void PickOptionsSetDefaults();
void MapPickFlightLine(HWND window, POINT point);
void MapPickPoint(HWND window, POINT point);
void MapPickPolygon(HWND window, POINT point);
void MapPickPolyline(HWND window, POINT point);
