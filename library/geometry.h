// Float ranges and world rectangles, index windows, break markers and plane geometry on
// float point lists: the value types every extent, view and data range is made of.
#pragma once

#include <cfloat>
#include <cstdint>

// A float range; the empty form (FLT_MAX, -FLT_MAX) lets the first included value set both ends.
struct FloatRange {
  float min = 0;
  float max = 0;
};

// A float rectangle in world co-ordinates; stored as two ranges, x first.
struct WorldRect {
  float xmin = 0;
  float xmax = 0;
  float ymin = 0;
  float ymax = 0;
};

// A window of sample indices into a series: count samples, first..last inclusive.
struct IndexWindow {
  std::int32_t count = 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// One vertex of an interleaved point list.
struct FloatPoint {
  float x = 0;
  float y = 0;
};

// Break markers separate the rings of a polygon and are never transformed or tested:
// (FLT_MIN, FLT_MIN), (FLT_MAX, FLT_MAX), or any point whose two co-ordinates both exceed
// a tenth of FLT_MAX.
constexpr float kGeoBreakLimit = 0.1f * FLT_MAX;
constexpr FloatPoint kGeoBreakMin = {FLT_MIN, FLT_MIN};
constexpr FloatPoint kGeoBreakMax = {FLT_MAX, FLT_MAX};

constexpr bool GeoIsBreak(float x, float y) {
  return (x == FLT_MIN && y == FLT_MIN) || (x > kGeoBreakLimit && y > kGeoBreakLimit);
}
constexpr bool GeoIsBreak(const FloatPoint& p) { return GeoIsBreak(p.x, p.y); }

// Ranges.
void RangeClear(FloatRange* range);
void RangeSetEmpty(FloatRange* range);
void RangeInclude(FloatRange* range, float value);
void RangeIncludeRange(FloatRange* range, const FloatRange& other);
void RangeOrder(FloatRange* range);
void RangeExpand(FloatRange* range, float d);
bool RangeContains(float value, const FloatRange& range);
bool RangeEquals(const FloatRange& a, const FloatRange& b);
// Unset: both ends within FLT_EPSILON of 0, or exactly the empty form.
bool RangeIsUnset(const FloatRange& range);

// Rectangles.
FloatRange WorldRectXRange(const WorldRect& rect);
FloatRange WorldRectYRange(const WorldRect& rect);
WorldRect WorldRectFromRanges(const FloatRange& x, const FloatRange& y);
void WorldRectClear(WorldRect* rect);
void WorldRectSetEmpty(WorldRect* rect);
void WorldRectIncludePoint(WorldRect* rect, float x, float y);
void WorldRectIncludeX(WorldRect* rect, float value);
void WorldRectIncludeY(WorldRect* rect, float value);
void WorldRectIncludeRect(WorldRect* rect, const WorldRect& other);
void WorldRectExpand(WorldRect* rect, float dx, float dy);
void WorldRectOrder(WorldRect* rect);
bool WorldRectContainsPoint(float x, float y, const WorldRect& rect);
bool WorldRectEquals(const WorldRect& a, const WorldRect& b);
// 1 when a and b overlap (touching counts); out, when given, gets the intersection, or the
// bounding rectangle of both when they do not overlap (result 0).
int WorldRectIntersect(WorldRect* out, const WorldRect& a, const WorldRect& b);
bool WorldRectIsUnset(const WorldRect& rect);

// After a series was up-sampled by factor (window->count already holds the new count).
void ScaleIndexWindow(IndexWindow* window, std::int16_t factor);

// Results of the point-in-polygon tests.
enum : int {
  kGeoNoRing = -1,
  kGeoOutside = 0,
  kGeoInside = 1,
  kGeoOnVertex = 2,
  kGeoOnEdge = 3,
};
// Inside, or on the outline: the test callers want. "No ring" is not inside.
constexpr bool GeoInsideOrOn(int pointInPolygonResult) { return pointInPolygonResult > 0; }

// The first ring is the outline, every later ring a hole; a point on a hole's outline is inside.
int GeoPointInPolygon(const FloatPoint& point, std::int32_t n, const FloatPoint* vertices);
int GeoPointInRing(const FloatPoint& point, std::int32_t n, const FloatPoint* vertices);

// 1 when the two segments meet (ends included), with the meeting point.
int GeoIntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double* x, double* y);
// 1 when segment (x1,y1)-(x2,y2) crosses edge (x3,y3)-(x4,y4) from one side to the other,
// with the crossing point. A point lying exactly on the other's line counts as being on its
// left, so a line through a polygon vertex crosses exactly one of the two edges there (or
// neither or both when it only touches), and walking a line across a polygon's edges gives
// crossings that alternate in and out.
int GeoSegmentCrossesEdge(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4, double* x, double* y);
// The foot of the perpendicular from point to the line of start-end; 1 when it lies within
// the segment's box.
int GeoPerpendicularFoot(const FloatPoint& point, const FloatPoint& start, const FloatPoint& end,
                         FloatPoint* foot);

// Rotate about (x0, y0) by angle degrees, counter-clockwise, in place.
void GeoRotateXY(std::int32_t n, float* x, float* y, float x0, float y0, float angle);
void GeoRotatePairs(std::int32_t n, FloatPoint* points, float x0, float y0, float angle);

// Clamp values to [lo, hi]; values equal to undefined stay, a bound equal to it is not applied.
void StatClampValues(std::int32_t n, float* values, float undefined, float lo, float hi);
// Minimum, maximum, mean and population deviation (divisor n); each output may be null.
void StatGetArrayStats(std::int32_t n, const float* values, float* min, float* max, float* mean,
                       float* deviation);

// Polyline simplifiers.
std::int32_t GeoThinPolyline(std::int32_t n, FloatPoint* points, float percent);
std::int32_t GeoFitStraightRuns(std::int32_t n, const FloatPoint* points, float tolerance,
                                FloatPoint* out);
