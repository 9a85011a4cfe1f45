// Picking on the map: flight lines, points, polygons and polylines, and the pick options.
#pragma once

#include <cstdint>
#include <string>

#include "library/geometry.h"
#include "platform/dialog.h"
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

// The program-wide pick options besides those of the command line (mode "-rmb=", fraction
// "-ptf=", "-pp" live in Options()) and the tolerances the view keeps (MapView()).
struct PickOptions {
  BOOL stopOnFirstPolygon = TRUE;  // 108 "stop on first polygon found", 109 "check all polygons"
};
PickOptions& PickOpts();
// Stop on first, tolerances of 100 m.
void PickOptionsSetDefaults();
// Command 601, dialog 220: 1 when the pick mode changed.
int MapPickOptions(HWND window);
INT_PTR CALLBACK DLGPROCPICKCONFIG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void MapPickFlightLine(HWND window, POINT point);
void MapPickPoint(HWND window, POINT point);
void MapPickPolygon(HWND window, POINT point);
void MapPickPolyline(HWND window, POINT point);

// ---- Point, polygon and line picking.

constexpr int kPickPointSlots = 20;

struct PointPickCandidate {
  SHORT layer = -1;     // display-list index; -1 empty
  FloatPoint location;  // long/lat degrees (west positive) for a geographic layer, else map
                        // metres; map metres once chosen
  float value = 0;
  float size = 0;  // symbol size, mm (negative: ground metres)
  std::string styleName;
  COLORREF colour1 = 0, colour2 = 0;
  std::string id;
  SHORT geographic = 0;
  double distance = 3.4028234663852886e38;  // squared; FLT_MAX when empty
};

struct FeaturePickCandidate {
  SHORT layer = -1;
  std::string styleName;  // shape layers: empty
  std::string text;       // id (object files) or action text (shape layers)
  COLORREF colour1 = 0, colour2 = 0;
  SHORT geographic = 0;
  WorldRect extent;  // long/lat degrees east positive for geographic layers, else map metres
  SHORT filled = 0;
  SHORT ellipse[4] = {};  // highlight rectangle in logical units while drawn
};

// 1 when a feature was chosen and handled.
int PickPoint(HWND window, POINT point);
int PickFeature(HWND window, POINT point, BOOL polygons);

int PickLongestIdLength();
// Adds a candidate; with every slot full, the farthest is replaced when the new one is nearer.
// Returns the new count.
int PickAddPointCandidate(int count, int capacity, PointPickCandidate* array, int layer,
                          float value, float size, const FloatPoint& location, BOOL geographic,
                          LPCSTR styleName, COLORREF colour1, COLORREF colour2, LPCSTR id,
                          double distance);
bool PickCompareDistance(const PointPickCandidate& a, const PointPickCandidate& b);
int PickChoosePoint(HWND window, int count, PointPickCandidate* array);
int PickChooseFeature(HWND window, int count, FeaturePickCandidate* array);
void PickXorCandidatesEllipse(HWND window, int count, const PointPickCandidate* array);
void PickXorFeatureExtents(HWND window, int count, FeaturePickCandidate* array);
void PickMarkPoint(HWND window, const PointPickCandidate& candidate);
// The chosen feature handed to its actions ("Point", "Polygon" or "Line"); 1 when one ran.
int PickRunPointActions(HWND window, LPCSTR id, const FdlEntry* entry, LPCSTR style, float value,
                        POINT click, const FloatPoint& longLat, const FloatPoint& map);
// texts: default file, catalogue folder and link folder of the candidate's layer.
int PickRunFeatureActions(HWND window, POINT click, const FeaturePickCandidate& candidate,
                          const std::string texts[3]);

struct ShapeLayer;
struct DbfFile;
// "[d]#n" for record n counted from 1.
void PickShapeRecordAction(long record, std::string* text);
// The action text of the record at hand (record counted from 0) and its line colour and fill
// (or pattern) colour; FALSE when it has none.
BOOL PickShapeActionText(ShapeLayer* layer, DbfFile* table, long record, COLORREF colours[2],
                         std::string* text);

// Geometry.
BOOL PickPointInRect(const FloatPoint& p, const WorldRect& rect);
BOOL PickPointNearRect(const FloatPoint& p, const WorldRect& rect, double tolerance2);
// 1 when a vertex, or the perpendicular foot on a segment, lies within the tolerance.
BOOL PickPolylineNear(const FloatPoint& p, std::int32_t n, const FloatPoint* points,
                      double tolerance2);
void PickRectToLongLat(WorldRect* rect, BOOL radians);
float PickToleranceFromExtent(const WorldRect& rect);

// The choice menu: the index of the chosen item counted from the first command (the menu's
// first item id plus offset), or -1; *focusLost tells whether the window lost the focus.
int PickTrackMenu(HWND window, int x, int y, HMENU menu, int offset, BOOL* focusLost);
// The window's procedure while its menu is up: takes the choice or the close, beeps at the
// right and middle buttons, notes a lost focus.
LRESULT CALLBACK SUBCLASSWNDPROCPICKITEM(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PickMenuDone();  // TRUE once the menu being tracked has a result
