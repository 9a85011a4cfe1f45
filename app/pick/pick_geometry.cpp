// The pick's geometry (points near rectangles and lines, extents to long/lat, the tolerance of
// a view) and the point candidates' table of twenty.
#include <algorithm>
#include <cmath>

#include "app/pick/pick.h"
#include "app/startup/options.h"

namespace {

double DistSq(const FloatPoint& a, const FloatPoint& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

BOOL PickPointInRect(const FloatPoint& p, const WorldRect& r) {
  return p.x >= std::min(r.xmin, r.xmax) && p.x <= std::max(r.xmin, r.xmax) &&
         p.y >= std::min(r.ymin, r.ymax) && p.y <= std::max(r.ymin, r.ymax);
}

BOOL PickPolylineNear(const FloatPoint& p, std::int32_t n, const FloatPoint* points,
                      double tolerance2) {
  for (std::int32_t i = 0; i < n; ++i)
    if (!GeoIsBreak(points[i]) && DistSq(p, points[i]) <= tolerance2) return TRUE;
  // Each segment on its own: a short segment elsewhere does not switch the test off.
  for (std::int32_t i = 1; i < n; ++i) {
    const FloatPoint& a = points[i - 1];
    const FloatPoint& b = points[i];
    if (GeoIsBreak(a) || GeoIsBreak(b)) continue;
    FloatPoint foot;
    if (GeoPerpendicularFoot(p, a, b, &foot) && DistSq(p, foot) <= tolerance2) return TRUE;
  }
  return FALSE;
}

BOOL PickPointNearRect(const FloatPoint& p, const WorldRect& r, double tolerance2) {
  if (PickPointInRect(p, r)) return TRUE;
  const FloatPoint ring[5] = {
      {r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
  return PickPolylineNear(p, 5, ring, tolerance2);
}

void PickRectToLongLat(WorldRect* r, BOOL radians) {
  if (radians) {
    constexpr double k = 57.29577951308232;
    r->xmin = float(r->xmin * k);
    r->xmax = float(r->xmax * k);
    r->ymin = float(r->ymin * k);
    r->ymax = float(r->ymax * k);
  }
  r->xmin = -r->xmin;
  r->xmax = -r->xmax;
  if (r->xmin > r->xmax) std::swap(r->xmin, r->xmax);
}

float PickToleranceFromExtent(const WorldRect& r) {
  const double side =
      std::min(std::fabs(double(r.ymax) - r.ymin), std::fabs(double(r.xmax) - r.xmin));
  // The fraction is kept as a float: 0.01f of 20 km is 199.99999 m. Nine decimals give the
  // percentage the user typed back before the product is truncated.
  const double fraction = std::round(double(Options().pickTolerance) * 1e9) / 1e9;
  const double t = std::trunc(side * fraction);
  return float(std::isfinite(t) && t > 10 ? std::min(t, 1e30) : 10);
}

bool PickCompareDistance(const PointPickCandidate& a, const PointPickCandidate& b) {
  return a.distance < b.distance;
}

int PickAddPointCandidate(int count, int capacity, PointPickCandidate* array, int layer,
                          float value, float size, const FloatPoint& location, BOOL geographic,
                          LPCSTR styleName, COLORREF colour1, COLORREF colour2, LPCSTR id,
                          double distance) {
  int slot = count;
  if (count >= capacity) {
    std::sort(array, array + capacity, PickCompareDistance);
    // The twenty nearest are kept: a farther point does not push out a nearer one.
    if (!(distance < array[capacity - 1].distance)) return capacity;
    slot = capacity - 1;
  }
  PointPickCandidate& c = array[slot];
  c.layer = SHORT(layer);
  c.location = location;
  c.value = value;
  c.size = size;
  c.styleName = styleName ? styleName : "";
  c.colour1 = colour1;
  c.colour2 = colour2;
  c.id = id ? id : "";
  c.geographic = geographic ? 1 : 0;
  c.distance = distance;
  return std::min(count + 1, capacity);
}
