// Ranges, rectangles, index windows, point in polygon with rings and break markers, segment
// crossings, feet, rotation, clamping and the polyline simplifiers.
#include "library/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

TEST(RangeTest, EmptyClearedAndUnset) {
  FloatRange r;
  RangeSetEmpty(&r);
  EXPECT_TRUE(RangeIsUnset(r));
  RangeInclude(&r, 5);
  EXPECT_EQ(r.min, 5);
  EXPECT_EQ(r.max, 5);
  RangeIncludeRange(&r, {-1, 2});
  EXPECT_EQ(r.min, -1);
  EXPECT_EQ(r.max, 5);
  EXPECT_TRUE(RangeContains(5, r));
  EXPECT_FALSE(RangeContains(5.001f, r));
  RangeClear(&r);
  EXPECT_TRUE(RangeIsUnset(r));
  // A pair a hair off zero still reads as unset, while 0 to 0.001 already counts as a range.
  // FLT_MAX at both ends is a set range too, so unset cannot be judged from one huge end alone.
  EXPECT_TRUE(RangeIsUnset({1e-8f, -1e-8f}));
  EXPECT_FALSE(RangeIsUnset({0, 1e-3f}));
  EXPECT_FALSE(RangeIsUnset({FLT_MAX, FLT_MAX}));

  // Ordering comes before expanding: {3, 1} becomes 1..3, and half a unit on each side then gives
  // 0.5..3.5.
  FloatRange swapped = {3, 1};
  RangeOrder(&swapped);
  RangeExpand(&swapped, 0.5f);
  EXPECT_TRUE(RangeEquals(swapped, {0.5f, 3.5f}));
}

TEST(WorldRectTest, IncludeAndUnset) {
  WorldRect r;
  EXPECT_TRUE(WorldRectIsUnset(r));
  WorldRectSetEmpty(&r);
  EXPECT_TRUE(WorldRectIsUnset(r));
  // The fields run xmin, xmax, ymin, ymax. The point gives {3, 3, -2, -2}, the rectangle widens
  // that to {-1, 3, -2, 9}, x = 7 moves xmax and y = -5 moves ymin, ending at {-1, 7, -5, 9}.
  WorldRectIncludePoint(&r, 3, -2);
  WorldRectIncludeRect(&r, {-1, 0, 4, 9});
  WorldRectIncludeX(&r, 7);
  WorldRectIncludeY(&r, -5);
  EXPECT_TRUE(WorldRectEquals(r, {-1, 7, -5, 9}));
  EXPECT_FALSE(WorldRectIsUnset({0, 1e-3f, 0, 0}));
  EXPECT_TRUE(WorldRectContainsPoint(7, 9, r));
  EXPECT_FALSE(WorldRectContainsPoint(7.5f, 0, r));
  EXPECT_EQ(WorldRectXRange(r).max, 7);
  EXPECT_EQ(WorldRectFromRanges({1, 2}, {3, 4}).ymin, 3);
}

// The result tells whether the rectangles meet. The output holds their common part if they do and
// the rectangle bounding both if they do not, so a caller must look at the result before reading
// it as an intersection.
TEST(WorldRectTest, IntersectOrBound) {
  WorldRect a = {0, 10, 0, 10}, out;
  EXPECT_EQ(WorldRectIntersect(&out, a, {10, 20, 5, 15}), 1);  // shares an edge
  EXPECT_TRUE(WorldRectEquals(out, {10, 10, 5, 10}));
  EXPECT_EQ(WorldRectIntersect(&out, a, {2, 3, 4, 5}), 1);
  EXPECT_TRUE(WorldRectEquals(out, {2, 3, 4, 5}));
  // The x ranges 0..10 and 11..20 miss each other, so the output is the bound of both: x 0..20, y
  // -5..10.
  EXPECT_EQ(WorldRectIntersect(&out, a, {11, 20, -5, 5}), 0);
  EXPECT_TRUE(WorldRectEquals(out, {0, 20, -5, 10}));
  // A null output asks only for the yes or no; here the y ranges 0..10 and 10.5..11 do not meet.
  EXPECT_EQ(WorldRectIntersect(nullptr, a, {0, 10, 10.5f, 11}), 0);
}

// A window is a count, a first and a last index, the count already being on the finer scale. With
// factor 4, indices 2..3 become 2*4 = 8 to 3*4+3 = 15, so the last coarse cell is covered whole.
// Indices 20..24 would reach 99 and are cut to 89 by the count of 90, and a count of zero gives
// 0..0. In the last case 1000000000 * 30000 does not fit 32 bits, yet both ends must still land on
// count - 1.
TEST(IndexWindowTest, ScaledAndClamped) {
  struct Case {
    IndexWindow in;
    int factor;
    int first, last;
  } cases[] = {
      {{100, 2, 3}, 4, 8, 15},
      {{90, 20, 24}, 4, 80, 89},
      {{10, 0, 0}, 1, 0, 0},
      {{0, 0, 4}, 3, 0, 0},
      {{2000000000, 1000000000, 2000000000}, 30000, 1999999999, 1999999999},
  };
  for (const Case& c : cases) {
    IndexWindow w = c.in;
    ScaleIndexWindow(&w, std::int16_t(c.factor));
    EXPECT_EQ(w.first, c.first);
    EXPECT_EQ(w.last, c.last);
  }
}

// Both coordinates must be huge for a marker: 0.2 and 0.11 of FLT_MAX pass, 0.2 of it beside a
// zero does not. FLT_MIN is the smallest positive normal float, not a large negative number, so
// beside a zero it is an ordinary point.
TEST(BreakTest, AllMarkerForms) {
  EXPECT_TRUE(GeoIsBreak(kGeoBreakMin));
  EXPECT_TRUE(GeoIsBreak(kGeoBreakMax));
  EXPECT_TRUE(GeoIsBreak(0.2f * FLT_MAX, 0.11f * FLT_MAX));
  EXPECT_FALSE(GeoIsBreak(0.2f * FLT_MAX, 0));
  EXPECT_FALSE(GeoIsBreak(FLT_MIN, 0));
  EXPECT_FALSE(GeoIsBreak(0, 0));
}

// A marker well short of FLT_MAX, so that code comparing with one exact value would miss it.
const FloatPoint kBreakMid = {0.5f * FLT_MAX, 0.2f * FLT_MAX};

// A square 0..10 with a hole 4..6, the rings parted by each form of marker.
std::vector<FloatPoint> SquareWithHole(FloatPoint marker) {
  // The marker sits at index 4, which a later test relies on when it inserts a second one there.
  // Neither ring repeats its first vertex, so the closing edges are implied.
  return {{0, 0}, {10, 0}, {10, 10}, {0, 10}, marker, {4, 4}, {6, 4}, {6, 6}, {4, 6}};
}

// The outer ring decides between inside, outside, vertex and edge. A hole turns only its interior
// into outside: (5, 5) is out, while (4, 5) and (6, 6) on the hole's outline stay plain inside and
// are not reported as edge or vertex.
TEST(PointInPolygonTest, RingsAndMarkers) {
  struct Case {
    FloatPoint p;
    int want;
  } cases[] = {
      {{2, 2}, kGeoInside},   {{12, 5}, kGeoOutside},   {{5, -1}, kGeoOutside},
      {{0, 0}, kGeoOnVertex}, {{10, 10}, kGeoOnVertex}, {{5, 0}, kGeoOnEdge},
      {{0, 5}, kGeoOnEdge},   {{10, 3}, kGeoOnEdge},    {{5, 10}, kGeoOnEdge},
      {{5, 5}, kGeoOutside},  // in the hole
      {{4, 5}, kGeoInside},   // on the hole's edge
      {{6, 6}, kGeoInside},   // on the hole's vertex
      {{5, 8}, kGeoInside},   // the ray goes past the hole
  };
  for (FloatPoint marker : {kGeoBreakMin, kGeoBreakMax, kBreakMid}) {
    std::vector<FloatPoint> poly = SquareWithHole(marker);
    for (const Case& c : cases)
      EXPECT_EQ(GeoPointInPolygon(c.p, std::int32_t(poly.size()), poly.data()), c.want)
          << c.p.x << "," << c.p.y;
  }
}

TEST(PointInPolygonTest, RayThroughVertices) {
  // a diamond: the upward ray from these points runs through its top and bottom vertices
  std::vector<FloatPoint> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  // The ray from (5, 2) leaves through the top vertex, where two edges meet; counting it once per
  // edge would give two crossings and a wrong outside. From (5, -2) it passes both vertices, an
  // even number.
  EXPECT_EQ(GeoPointInRing({5, 2}, 4, diamond.data()), kGeoInside);
  EXPECT_EQ(GeoPointInRing({5, -2}, 4, diamond.data()), kGeoOutside);
  EXPECT_EQ(GeoPointInRing({5, 12}, 4, diamond.data()), kGeoOutside);
  EXPECT_EQ(GeoPointInRing({2.5f, 2.5f}, 4, diamond.data()), kGeoOnEdge);
  // a notch whose vertex the ray only touches
  std::vector<FloatPoint> notched = {{0, 0}, {10, 0}, {10, 10}, {5, 6}, {0, 10}};
  // The edges at (5, 6) lie on either side of x = 5 and must count as one crossing together; both
  // or neither would put (5, 3) outside. The point (5, 8) lies in the notch with nothing above it.
  EXPECT_EQ(GeoPointInRing({5, 3}, 5, notched.data()), kGeoInside);
  EXPECT_EQ(GeoPointInRing({5, 8}, 5, notched.data()), kGeoOutside);
  // a closing vertex that repeats the first changes nothing
  notched.push_back(notched.front());
  // The count goes up to 6, so the ring now has an edge of zero length from (0, 0) to itself,
  // which must add neither a crossing nor a false edge hit.
  EXPECT_EQ(GeoPointInRing({5, 3}, 6, notched.data()), kGeoInside);
  EXPECT_EQ(GeoPointInRing({5, 8}, 6, notched.data()), kGeoOutside);
}

// A leading marker leaves the first ring empty, which has its own code, distinct from outside.
// GeoInsideOrOn must still turn that code into false. A null array is accepted with a count of
// zero.
TEST(PointInPolygonTest, NoRingIsNotInside) {
  std::vector<FloatPoint> leading = {kGeoBreakMax, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int r = GeoPointInPolygon({5, 5}, std::int32_t(leading.size()), leading.data());
  EXPECT_EQ(r, kGeoNoRing);
  EXPECT_FALSE(GeoInsideOrOn(r));
  EXPECT_EQ(GeoPointInPolygon({5, 5}, 0, nullptr), kGeoNoRing);
  EXPECT_TRUE(GeoInsideOrOn(kGeoOnEdge));
  EXPECT_FALSE(GeoInsideOrOn(kGeoOutside));

  // two markers in a row end the walk: the hole after them is not seen
  std::vector<FloatPoint> poly = SquareWithHole(kGeoBreakMin);
  poly.insert(poly.begin() + 4, kGeoBreakMin);
  EXPECT_EQ(GeoPointInPolygon({5, 5}, std::int32_t(poly.size()), poly.data()), kGeoInside);
  // a trailing marker is harmless
  poly = SquareWithHole(kGeoBreakMin);
  poly.push_back(kGeoBreakMax);
  EXPECT_EQ(GeoPointInPolygon({5, 5}, std::int32_t(poly.size()), poly.data()), kGeoOutside);
}

// Winding number: an independent test for points well away from the outline.
int Winding(const FloatPoint& p, const std::vector<FloatPoint>& ring) {
  // Adds up the signed angles under which each edge is seen from p. They come to a full turn
  // either way when the ring goes round p once, and to zero when p is outside.
  double total = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const FloatPoint& a = ring[i];
    const FloatPoint& b = ring[(i + 1) % ring.size()];
    // The cross product over the dot product gives the signed turn from a to b, between -pi and
    // pi. Close to an edge the turn nears pi and its sign becomes uncertain, so callers must keep
    // away from the outline.
    total += std::atan2(double(a.x - p.x) * (b.y - p.y) - double(a.y - p.y) * (b.x - p.x),
                        double(a.x - p.x) * (b.x - p.x) + double(a.y - p.y) * (b.y - p.y));
  }
  // Rounding is needed because the sum carries floating-point error: 0.9999999 turns must give 1,
  // where truncation would give 0.
  return int(std::lround(total / (2 * std::numbers::pi)));
}

double DistanceToRing(const FloatPoint& p, const std::vector<FloatPoint>& ring) {
  double best = 1e300;
  for (size_t i = 0; i < ring.size(); ++i) {
    const FloatPoint& a = ring[i];
    const FloatPoint& b = ring[(i + 1) % ring.size()];
    double dx = b.x - a.x, dy = b.y - a.y;
    // The foot on the edge's line is clamped to the edge, so beyond an end the distance is taken
    // to that vertex. Neighbouring vertices must differ, or the division is zero by zero.
    double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

TEST(PointInPolygonTest, AgreesWithWindingNumberOnStarShapes) {
  // A fixed seed repeats the same shapes and points on each run with the same standard library, so
  // a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> radius(1, 10), coord(-11, 11);
  for (int shape = 0; shape < 20; ++shape) {
    std::vector<FloatPoint> ring;
    int n = 5 + shape;
    for (int i = 0; i < n; ++i) {
      double a = 2 * std::numbers::pi * i / n;
      float r = radius(rng);
      // snap some vertices to whole numbers so that rays run through them
      ring.push_back({std::round(float(r * std::cos(a))), float(r * std::sin(a))});
    }
    for (int k = 0; k < 400; ++k) {
      // Points get whole x values like the vertices, so that many upward rays run exactly through
      // a vertex. The range of 11 exceeds the largest radius of 10, which gives some points
      // outside as well.
      FloatPoint p = {std::round(coord(rng)), coord(rng)};
      // Within 0.001 of the outline the function may rightly answer edge or vertex, and the
      // winding sum is not dependable there.
      if (DistanceToRing(p, ring) < 1e-3) continue;
      int want = Winding(p, ring) != 0 ? kGeoInside : kGeoOutside;
      ASSERT_EQ(GeoPointInRing(p, n, ring.data()), want) << shape << ": " << p.x << "," << p.y;
    }
  }
}

// The eight numbers are x, y of both ends of one segment, then of the other. For collinear
// overlaps the point is the mean of the mid-points: the verticals have theirs at y = 1 and y = 3,
// giving 2.
TEST(SegmentTest, Intersections) {
  struct Case {
    double s[8];
    int want;
    double x, y;
  } cases[] = {
      {{0, 0, 1, 1, 0, 1, 1, 0}, 1, 0.5, 0.5},  // diagonals of the unit square
      {{0, 0, 1, 1, 0, 1, 1, 2}, 0, 0, 0},      // parallel
      {{0, 0, 2, 2, 2, 2, 3, 0}, 1, 2, 2},      // touching at an end
      {{0, 0, 1, 1, 3, 0, 2, 1}, 0, 1.5, 1.5},  // lines meet beyond the segments
      {{1, -1, 1, 3, -2, 2, 5, 2}, 1, 1, 2},    // vertical and horizontal
      {{2, 0, 2, 4, 0, 0, 4, 2}, 1, 2, 1},      // vertical and oblique
      {{0, 3, 6, 3, 0, 0, 4, 4}, 1, 3, 3},      // horizontal and oblique
      {{1, 0, 1, 2, 1, 1, 1, 5}, 1, 1, 2},      // collinear verticals: mean of mid-points
      {{1, 0, 1, 2, 1.5, 1, 1.5, 5}, 0, 0, 0},  // verticals apart
      {{0, 1, 2, 1, 1, 1, 5, 1}, 1, 2, 1},      // collinear horizontals
  };
  for (const Case& c : cases) {
    const double* s = c.s;
    double x = 0, y = 0;
    EXPECT_EQ(GeoIntersectSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &x, &y), c.want)
        << s[0] << "," << s[1] << " " << s[4] << "," << s[5];
    // Lines that meet beyond the segments return 0 but still deliver the meeting point, (1.5, 1.5)
    // in the table. A miss with x = 0 in the table has no point to compare.
    if (c.want || c.x) {
      EXPECT_DOUBLE_EQ(x, c.x);
      EXPECT_DOUBLE_EQ(y, c.y);
    }
  }
}

// The first segment drifts 0.000002 in x over a rise of 20, so halfway up x is 500000.000001.
// Treating it as vertical would be off by 1e-6, a hundred times the tolerance.
TEST(SegmentTest, NearVerticalAtSurveyCoordinates) {
  double x, y;
  ASSERT_EQ(GeoIntersectSegments(500000, 4999990, 500000.000002, 5000010, 499990, 4999990, 500010,
                                 5000010, &x, &y),
            1);
  EXPECT_NEAR(x, 500000.000001, 1e-8);
  EXPECT_NEAR(y, 5000000.000001, 1e-8);
}

// Sums the hits of each piece of the line with each edge of the ring, the closing edge included.
// The flag picks the rule under test: alternating crossings, or the test that includes both ends.
int CountCrossings(const std::vector<FloatPoint>& line, const std::vector<FloatPoint>& ring,
                   bool alternating) {
  int count = 0;
  for (size_t k = 0; k + 1 < line.size(); ++k)
    for (size_t j = 0; j < ring.size(); ++j) {
      const FloatPoint &a = line[k], &b = line[k + 1];
      const FloatPoint &p = ring[j], &q = ring[(j + 1) % ring.size()];
      double x, y;
      count += alternating ? GeoSegmentCrossesEdge(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, &x, &y)
                           : GeoIntersectSegments(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, &x, &y);
    }
  return count;
}

// A point shared by two pieces or two edges must not be counted twice, or in and out would lose
// step. The line that stops on the outline at (5, 0) and goes on counts 1; the one that turns back
// there counts 2.
TEST(SegmentTest, CrossingsThroughVerticesAlternate) {
  std::vector<FloatPoint> diamond = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  std::vector<FloatPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    std::vector<FloatPoint> line;
    const std::vector<FloatPoint>* ring;
    int want;
  } cases[] = {
      {{{-1, 5}, {11, 5}}, &diamond, 2},         // through two vertices: in and out
      {{{-1, 10}, {11, 10}}, &diamond, 2},       // touches the top vertex: in, out at once
      {{{5, -5}, {5, 0}, {5, 5}}, &square, 1},   // a record exactly on the outline
      {{{5, -5}, {5, 0}, {6, -5}}, &square, 2},  // ... and back out
      {{{-2, 0}, {12, 0}}, &square, 0},          // along an edge
      {{{2, 2}, {3, 3}}, &square, 0},           {{{-1, 1}, {11, 9}}, &square, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountCrossings(c.line, *c.ring, true), c.want) << c.line[0].x << "," << c.line[0].y;
  // the end-inclusive test meets both edges at a vertex
  EXPECT_EQ(CountCrossings({{-1, 5}, {11, 5}}, diamond, false), 4);

  double x, y;
  // The lines y = x/2 and y = 5 - 2x meet at (2, 1).
  ASSERT_EQ(GeoSegmentCrossesEdge(0, 0, 4, 2, 1, 3, 3, -1, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 1);
}

TEST(FootTest, ObliqueHorizontalVertical) {
  FloatPoint f;
  // The foot lies at (2*4 + 3*4) / 32 = 0.625 of the segment, which is (2.5, 2.5). The result is 1
  // because that lies between the ends.
  EXPECT_EQ(GeoPerpendicularFoot({2, 3}, {0, 0}, {4, 4}, &f), 1);
  EXPECT_FLOAT_EQ(f.x, 2.5f);
  EXPECT_FLOAT_EQ(f.y, 2.5f);
  // Here the fraction is 40 / 32 = 1.25, past the end: the result is 0, but the foot on the
  // extended line is still stored.
  EXPECT_EQ(GeoPerpendicularFoot({10, 0}, {0, 0}, {4, 4}, &f), 0);
  EXPECT_FLOAT_EQ(f.x, 5);
  EXPECT_EQ(GeoPerpendicularFoot({3, 7}, {0, 1}, {5, 1}, &f), 1);
  EXPECT_EQ(f.x, 3);
  EXPECT_EQ(f.y, 1);
  EXPECT_EQ(GeoPerpendicularFoot({3, 7}, {2, 0}, {2, 5}, &f), 0);
  EXPECT_EQ(f.x, 2);
  EXPECT_EQ(f.y, 7);
}

TEST(RotateTest, PairsAndArrays) {
  std::vector<FloatPoint> pts = {{1, 0}, {0.1f, 0.7f}};
  std::vector<FloatPoint> same = pts;
  // A zero angle must leave the values bit for bit the same; moving 0.1 to the centre and back in
  // floats could change it.
  GeoRotatePairs(2, pts.data(), 3, 4, 0);
  EXPECT_EQ(pts[1].x, same[1].x);
  EXPECT_EQ(pts[1].y, same[1].y);
  GeoRotatePairs(1, pts.data(), 0, 0, 90);
  EXPECT_NEAR(pts[0].x, 0, 1e-7);
  EXPECT_NEAR(pts[0].y, 1, 1e-7);
  float x[] = {3, 2}, y[] = {1, 1};
  // The first point is (1, 0) from the centre; a quarter turn clockwise makes that (0, -1), hence
  // (2, 0). The centre itself must come back exact.
  GeoRotateXY(2, x, y, 2, 1, -90);  // about the second point, clockwise
  EXPECT_NEAR(x[0], 2, 1e-6);
  EXPECT_NEAR(y[0], 0, 1e-6);
  EXPECT_EQ(x[1], 2);
  EXPECT_EQ(y[1], 1);
}

TEST(ClampTest, BoundsAndUndefined) {
  const float u = -99999;
  float v[] = {u, -5, 0, 5, 20};
  // The undefined value lies below the lower bound of -1 and must still pass untouched, so it has
  // to be tested before the bounds.
  StatClampValues(5, v, u, -1, 10);
  EXPECT_EQ(std::vector<float>(v, v + 5), (std::vector<float>{u, -1, 0, 5, 10}));
  float w[] = {u, -5, 20};
  StatClampValues(3, w, u, u, 10);  // no lower bound
  EXPECT_EQ(std::vector<float>(w, w + 3), (std::vector<float>{u, -5, 10}));
  // Taken as a number, an undefined upper bound would pull everything down to -99999; it has to
  // switch the bound off instead. The array still holds the previous call's result, so 20 is
  // already 10.
  StatClampValues(3, w, u, 0, u);  // no upper bound
  EXPECT_EQ(std::vector<float>(w, w + 3), (std::vector<float>{u, 0, 10}));
}

TEST(SimplifyTest, ThinKeepsCornersEndsAndRings) {
  std::vector<FloatPoint> p = {{0, 0}, {1, 0.001f},  {2, 0}, {3, 3}, {4, 0}, {5, 0.002f},
                               {6, 0}, kGeoBreakMax, {0, 5}, {1, 5}, {2, 5}, {3, 5}};
  EXPECT_EQ(GeoThinPolyline(std::int32_t(p.size()), p.data(), 0), std::int32_t(p.size()));
  // Thinning works in place and returns the new count, so only the first n entries are meaningful.
  // The call before it, with tolerance 0, must have left the points alone for this one to start
  // from all 12.
  std::int32_t n = GeoThinPolyline(std::int32_t(p.size()), p.data(), 1);
  std::vector<FloatPoint> kept(p.begin(), p.begin() + n);
  std::vector<float> xs;
  for (const FloatPoint& q : kept) xs.push_back(q.x);
  // (1, .001) and (5, .002) go; the peak, the points beside the marker and the last two stay
  EXPECT_EQ(xs, (std::vector<float>{0, 2, 3, 4, 6, FLT_MAX, 0, 2, 3}));
}

TEST(SimplifyTest, StraightRunsOfAnL) {
  std::vector<FloatPoint> p;
  // The wobble of 0.02 is well within the tolerance of 0.1, so each arm must collapse to one
  // straight run: start, corner and end remain of 11 points.
  for (int i = 0; i <= 5; ++i) p.push_back({float(i), i % 2 ? 0.02f : 0.0f});
  for (int i = 1; i <= 5; ++i) p.push_back({5 + (i % 2 ? 0.02f : 0.0f), float(i)});
  std::vector<FloatPoint> out(p.size());
  std::int32_t n = GeoFitStraightRuns(std::int32_t(p.size()), p.data(), 0.1f, out.data());
  ASSERT_EQ(n, 3);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_NEAR(out[1].x, 5, 0.1);
  EXPECT_NEAR(out[1].y, 0, 0.1);
  // The last point must be the input's own, bit for bit, while the corner between the runs is only
  // held to within 0.1.
  EXPECT_EQ(out[2].x, p.back().x);
  EXPECT_EQ(out[2].y, p.back().y);

  std::vector<FloatPoint> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(GeoFitStraightRuns(4, line.data(), 0.1f, out.data()), 2);
  EXPECT_EQ(GeoFitStraightRuns(4, line.data(), 0, out.data()), 0);

  // every point a corner: the output never outgrows the input
  std::vector<FloatPoint> zigzag;
  for (int i = 0; i < 12; ++i) zigzag.push_back({float(i), float((i * 7) % 5) * 3});
  // The output has room for just as many points as the input, so one point more would be written
  // past its end.
  std::vector<FloatPoint> big(zigzag.size());
  EXPECT_LE(GeoFitStraightRuns(12, zigzag.data(), 0.01f, big.data()), 12);
}

}  // namespace
