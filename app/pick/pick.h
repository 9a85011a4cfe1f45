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

// Squared distance from p to the segment a-b.
float PickSegmentDistSq(const FloatPoint& p, const FloatPoint& a, const FloatPoint& b);
// The index of the displayed flight line whose chord (first to last point) passes nearest to
// the client point, after its information box was confirmed; -1 otherwise.
int PickFlightLine(HWND window, POINT point);
struct FdlEntry;
struct SldLine;
struct PenRecord;
// The walk behind it: the displayed line of the survey entry whose chord passes nearest to the
// world point, with its record; -1 when none is displayed or the file cannot be read.
int PickNearestFlightLine(FdlEntry* entry, const FloatPoint& click, BOOL geographic,
                          SldLine* picked);
// Draws the line over the map with XOR, broken at undefined positions; twice restores.
void PickHighlightLine(HWND window, FdlEntry* entry, BOOL geographic, const SldLine& line,
                       const PenRecord& pen);
// Map commands 701 (flag 0: the line chosen by name, or -1) and 702 (flag 1: the box about
// picking with the mouse; -1).
int PickFlightLineCommand(HWND window, int flag);

void PickOptionsSetDefaults();
void MapPickFlightLine(HWND window, POINT point);
void MapPickPoint(HWND window, POINT point);
void MapPickPolygon(HWND window, POINT point);
void MapPickPolyline(HWND window, POINT point);
