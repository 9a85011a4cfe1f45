// Plane geometry on float point lists: point in polygon, segment crossings, perpendicular
// feet, rotation, clamping and array statistics.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/geometry.h"

namespace {

// Locates points against rings, intersects segments, drops perpendiculars, and rotates, clamps or
// summarises arrays, treating differences up to kEps as zero in most tests. For point location,
// GeoPointInPolygon cuts the list into rings at break markers, GeoPointInRing walks one ring, and
// RayEdge judges one edge; an odd number of crossings means inside. Rotation computes sine and
// cosine once and applies them to the array in place. The functions share no changing state, so
// their call order is free.
constexpr double kEps = FLT_EPSILON;

bool Near(double a, double b) { return std::fabs(a - b) <= kEps; }

bool Within(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// What one edge P -> Q does to the upward ray from the point: -1 nothing, 0 a crossing, or a
// final result (on a vertex, on an edge).
int RayEdge(const FloatPoint& pt, const FloatPoint& p, const FloatPoint& q) {
  double dx1 = double(p.x) - pt.x, dy1 = double(p.y) - pt.y;
  double dx2 = double(q.x) - pt.x, dy2 = double(q.y) - pt.y;
  // Vertices are tested first, so a point on a corner gives kGeoOnVertex rather than kGeoOnEdge.
  if ((std::fabs(dx1) <= kEps && std::fabs(dy1) <= kEps) ||
      (std::fabs(dx2) <= kEps && std::fabs(dy2) <= kEps))
    return kGeoOnVertex;
  if (Near(p.x, q.x) && Near(p.y, q.y)) return -1;
  if (std::fabs(dx1) <= kEps && std::fabs(dx2) <= kEps && ((dy1 > kEps) != (dy2 > kEps)))
    return kGeoOnEdge;
  if (std::fabs(dy1) <= kEps && std::fabs(dy2) <= kEps && ((dx1 > kEps) != (dx2 > kEps)))
    return kGeoOnEdge;
  if (dy1 <= kEps && dy2 <= kEps) return -1;
  // An end with dx up to kEps counts as left. Where the ray passes through a vertex between a left
  // and a right neighbour, one of the two edges therefore counts and the other does not; counting
  // both would cancel the crossing.
  if ((dx1 <= kEps) == (dx2 <= kEps)) return -1;
  // With both ends above the point the crossing is certain; otherwise the edge's height over the
  // point decides. Relative to the point, (-1, -1) to (1, 3) has slope 2 and height -1 + 2 * 1 =
  // 1, a crossing. The side test above ensures that the x values differ, so the division is
  // defined.
  if (dy1 <= kEps || dy2 <= kEps) {
    double slope = (double(q.y) - p.y) / (double(q.x) - p.x);
    double height = dy1 + slope * -dx1;
    if (std::fabs(height) <= kEps) return kGeoOnEdge;
    if (height < 0) return -1;
  }
  return 0;
}

// Sign of (b - a) x (p - a), with a point on the line counted on the left.
bool LeftOf(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax) >= 0;
}

// The value LeftOf tests, kept with its size: it grows in proportion to the distance from the
// line, which lets GeoSegmentCrossesEdge interpolate with it.
double Side(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

int GeoPointInRing(const FloatPoint& point, std::int32_t n, const FloatPoint* vertices) {
  int result = kGeoOutside;
  const FloatPoint* first = nullptr;
  const FloatPoint* prev = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    const FloatPoint* v = &vertices[i];
    if (GeoIsBreak(*v)) continue;
    if (!first) first = v;
    if (prev) {
      int edge = RayEdge(point, *prev, *v);
      if (edge > 0) return edge;
      // The toggle relies on kGeoOutside and kGeoInside differing in the lowest bit alone.
      if (edge == 0) result ^= 1;
    }
    prev = v;
  }
  // Closes the ring. If the list already repeats its first vertex, this edge has no length and
  // RayEdge answers -1, so nothing is counted twice.
  if (first && prev) {
    int edge = RayEdge(point, *prev, *first);
    if (edge > 0) return edge;
    if (edge == 0) result ^= 1;
  }
  return result;
}

int GeoPointInPolygon(const FloatPoint& point, std::int32_t n, const FloatPoint* vertices) {
  bool outlineHeld = false;
  std::int32_t i = 0;
  // The inner loop stops on a break and ++i steps over it: with a break at index 4, the next ring
  // starts at 5.
  for (int ring = 0; i < n; ++ring, ++i) {
    std::int32_t start = i;
    while (i < n && !GeoIsBreak(vertices[i])) ++i;
    if (i == start) break;  // an empty ring ends the walk
    int r = GeoPointInRing(point, i - start, vertices + start);
    // The first ring is the outline and its result is final unless the point is inside. Later
    // rings are holes; a point on a hole's border is not kGeoInside there, so it still belongs to
    // the polygon.
    if (ring == 0) {
      if (r != kGeoInside) return r;
      outlineHeld = true;
    } else if (r == kGeoInside) {
      return kGeoOutside;
    }
  }
  return outlineHeld ? kGeoInside : kGeoNoRing;
}

int GeoIntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double* x, double* y) {
  // These flags steer vertical and horizontal segments away from the formulas that would divide by
  // their zero extent.
  bool v1 = Near(x1, x2), h1 = Near(y1, y2), v2 = Near(x3, x4), h2 = Near(y3, y4);
  double px, py;
  if (v1 && v2) {
    if (!Near(x1, x3)) return 0;
    px = x1;
    py = ((y1 + y2) / 2 + (y3 + y4) / 2) / 2;
  } else if (h1 && h2) {
    if (!Near(y1, y3)) return 0;
    py = y1;
    px = ((x1 + x2) / 2 + (x3 + x4) / 2) / 2;
  } else if (v1 && h2) {
    px = x1, py = y3;
  } else if (h1 && v2) {
    px = x3, py = y1;
  } else if (v1 || v2) {
    // x of the vertical one, y from the other line
    px = v1 ? x1 : x3;
    double ax = v1 ? x3 : x1, ay = v1 ? y3 : y1, bx = v1 ? x4 : x2, by = v1 ? y4 : y2;
    py = ay + (by - ay) * (px - ax) / (bx - ax);
  } else if (h1 || h2) {
    py = h1 ? y1 : y3;
    double ax = h1 ? x3 : x1, ay = h1 ? y3 : y1, bx = h1 ? x4 : x2, by = h1 ? y4 : y2;
    px = ax + (bx - ax) * (py - ay) / (by - ay);
  } else {
    double m1 = (y2 - y1) / (x2 - x1), m2 = (y4 - y3) / (x4 - x3);
    if (std::fabs(m2 - m1) <= kEps) return 0;
    // The point on both lines, by the parametric form.
    double d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    // For (0,0)-(4,4) and (0,4)-(4,0), d is -32 and t is -16 / -32 = 0.5, giving (2, 2).
    double t = ((x3 - x1) * (y4 - y3) - (y3 - y1) * (x4 - x3)) / d;
    px = x1 + t * (x2 - x1);
    py = y1 + t * (y2 - y1);
  }
  *x = px;
  *y = py;
  // The point is already stored here, so a 0 from this test leaves the meeting point of the
  // extended lines in x and y; the parallel returns leave them untouched.
  return Within(px, x1, x2) && Within(py, y1, y2) && Within(px, x3, x4) && Within(py, y3, y4);
}

int GeoSegmentCrossesEdge(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4, double* x, double* y) {
  if (LeftOf(x1, y1, x2, y2, x3, y3) == LeftOf(x1, y1, x2, y2, x4, y4)) return 0;
  double s1 = Side(x3, y3, x4, y4, x1, y1), s2 = Side(x3, y3, x4, y4, x2, y2);
  if ((s1 >= 0) == (s2 >= 0)) return 0;
  // The signs differ, so the divisor is not zero and t stays within 0 to 1: s1 = 6 and s2 = -2
  // give 0.75.
  double t = s1 / (s1 - s2);
  *x = x1 + t * (x2 - x1);
  *y = y1 + t * (y2 - y1);
  return 1;
}

// Projects onto the infinite line and stores the foot even when it returns 0 for a foot beyond the
// segment. GeoThinPolyline needs both answers.
int GeoPerpendicularFoot(const FloatPoint& point, const FloatPoint& start, const FloatPoint& end,
                         FloatPoint* foot) {
  double sx = start.x, sy = start.y, ex = end.x, ey = end.y;
  double fx, fy;
  if (Near(sy, ey)) {
    fx = point.x, fy = sy;
  } else if (Near(sx, ex)) {
    fx = sx, fy = point.y;
  } else {
    double m = (ey - sy) / (ex - sx);
    // With start (0,0), slope 1 and point (0,2), fx is (0 + 2 + 0) / 2 = 1 and fy is 1.
    fx = (m * m * sx + m * (point.y - sy) + point.x) / (m * m + 1);
    fy = sy + m * (fx - sx);
  }
  foot->x = float(fx);
  foot->y = float(fy);
  return Within(foot->x, start.x, end.x) && Within(foot->y, start.y, end.y);
}

namespace {

struct Rotation {
  double x0, y0, sn, cs;
  // The cosine test is needed too: 180 degrees also has a sine near zero.
  bool Identity() const { return std::fabs(sn) <= kEps && std::fabs(cs - 1) <= kEps; }
  void Apply(float* x, float* y) const {
    // Both offsets are taken before either coordinate is overwritten, since the new y depends on
    // the old x.
    double dx = double(*x) - x0, dy = double(*y) - y0;
    *x = float(x0 + cs * dx - sn * dy);
    *y = float(y0 + sn * dx + cs * dy);
  }
};

Rotation MakeRotation(float x0, float y0, float angle) {
  double a = angle * std::numbers::pi / 180;
  return {x0, y0, std::sin(a), std::cos(a)};
}

}  // namespace

void GeoRotateXY(std::int32_t n, float* x, float* y, float x0, float y0, float angle) {
  Rotation r = MakeRotation(x0, y0, angle);
  if (r.Identity()) return;
  for (std::int32_t i = 0; i < n; ++i) r.Apply(&x[i], &y[i]);
}

void GeoRotatePairs(std::int32_t n, FloatPoint* points, float x0, float y0, float angle) {
  Rotation r = MakeRotation(x0, y0, angle);
  if (r.Identity()) return;
  for (std::int32_t i = 0; i < n; ++i) r.Apply(&points[i].x, &points[i].y);
}

void StatClampValues(std::int32_t n, float* values, float undefined, float lo, float hi) {
  // A limit equal to the undefined marker is switched off.
  bool useLo = !Near(lo, undefined), useHi = !Near(hi, undefined);
  for (std::int32_t i = 0; i < n; ++i) {
    float& v = values[i];
    if (Near(v, undefined)) continue;
    if (useLo && v < lo) v = lo;
    // The upper limit is applied last, so it wins if lo exceeds hi.
    if (useHi && v > hi) v = hi;
  }
}

// Two passes: the deviation from the mean cannot go negative from rounding.
void StatGetArrayStats(std::int32_t n, const float* values, float* min, float* max, float* mean,
                       float* deviation) {
  double lo = 0, hi = 0, avg = 0, sd = 0;
  if (n > 0) {
    lo = hi = values[0];
    double sum = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      lo = std::min(lo, double(values[i]));
      hi = std::max(hi, double(values[i]));
      sum += values[i];
    }
    avg = sum / n;
    double squares = 0;
    for (std::int32_t i = 0; i < n; ++i) squares += (values[i] - avg) * (values[i] - avg);
    // Divides by n, not n - 1: the values 1 and 3 give mean 2 and deviation 1.
    sd = std::sqrt(squares / n);
  }
  if (min) *min = float(lo);
  if (max) *max = float(hi);
  if (mean) *mean = float(avg);
  if (deviation) *deviation = float(sd);
}
