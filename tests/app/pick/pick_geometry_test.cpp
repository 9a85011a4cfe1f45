// The pick's geometry and candidate table: points near lines and rectangles (checked against
// python3-shapely), extents to long/lat, the view's tolerance, the twenty nearest points, and
// the choice lines of the menus.
#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include "app/pick/pick.h"
#include "app/pick/pick_menu.h"
#include "app/startup/options.h"
#include "library/colour.h"
#include "tests/support/run_tool.h"

namespace {

// t is a plain distance, not squared, and kGeoBreakMax inside line separates its parts. near is
// the table's own answer, which the test also holds against shapely.
struct LineCase {
  const char* what;
  FloatPoint p;
  std::vector<FloatPoint> line;
  double t;
  bool near;
};

// A long segment with a short one at its end: the long one is still tested along its length.
const std::vector<LineCase>& LineCases() {
  // In the first case the point is 7 from the segment but about 500 from the nearest vertex, so
  // checking vertices alone would miss it. (1006, 6) is sqrt(72), about 8.5, from the end point,
  // and (0, 10) is 10/sqrt(2), about 7.07, from the diagonal. In the gap the nearest end is 100
  // away; joining the parts would give 0.
  static const std::vector<LineCase> cases = {
      {"beside a long segment, a short one after it",
       {500, 7},
       {{0, 0}, {1000, 0}, {1000, 1}},
       10,
       true},
      {"beside the middle, too far", {500, 11}, {{0, 0}, {1000, 0}}, 10, false},
      {"near a vertex only", {1006, 6}, {{0, 0}, {1000, 0}}, 10, true},
      {"beyond the end, outside", {1011, 0}, {{0, 0}, {1000, 0}}, 10, false},
      {"a slanting segment", {0, 10}, {{-100, -100}, {100, 100}}, 7.5, true},
      {"two parts, the gap between them",
       {500, 0},
       {{0, 0}, {400, 0}, kGeoBreakMax, {600, 0}, {1000, 0}},
       10,
       false},
      {"two parts, beside the second",
       {700, -4},
       {{0, 0}, {400, 0}, kGeoBreakMax, {600, 0}, {1000, 0}},
       10,
       true},
  };
  return cases;
}

// shapely's answer for each case: distance to the line (parts as a multi-line) <= t.
std::vector<bool> ShapelyNear(const std::vector<LineCase>& cases) {
  // The stream prints six significant digits by default, so a coordinate needing more would reach
  // Python rounded.
  std::ostringstream script;
  script << "from shapely.geometry import Point, MultiLineString\n"
         << "cases = [\n";
  for (const LineCase& c : cases) {
    script << "  ((" << c.p.x << "," << c.p.y << "), [[";
    bool first = true;
    for (const FloatPoint& q : c.line) {
      // A break closes one list and opens the next, so {a, break, b} is written [[a],[b]];
      // resetting first avoids a comma at the start of the new list.
      if (GeoIsBreak(q)) {
        script << "],[";
        first = true;
        continue;
      }
      script << (first ? "" : ",") << "(" << q.x << "," << q.y << ")";
      first = false;
    }
    script << "]], " << c.t << "),\n";
  }
  script << "]\nfor p, parts, t in cases:\n"
         << "  print(1 if MultiLineString(parts).distance(Point(p)) <= t else 0)\n";
  ToolRun run = RunOutsideTool({"/usr/bin/python3", "-c", script.str()});
  std::vector<bool> out;
  // An empty result does not mean "not near": the test's size check turns it into a failure.
  if (!run.ok) return out;
  std::istringstream in(run.out);
  for (int v; in >> v;) out.push_back(v != 0);
  return out;
}

TEST(PickGeometry, PointsNearLinesAsShapelyMeasures) {
  const std::vector<LineCase>& cases = LineCases();
  const std::vector<bool> oracle = ShapelyNear(cases);
  ASSERT_EQ(oracle.size(), cases.size()) << "python3-shapely did not answer";
  for (size_t i = 0; i < cases.size(); ++i) {
    const LineCase& c = cases[i];
    // Two comparisons tell the causes apart: this one fails when the table disagrees with shapely,
    // the next when PickPolylineNear does. The function takes a squared distance, so a t of 10 is
    // passed as 100.
    EXPECT_EQ(oracle[i], c.near) << c.what;
    EXPECT_EQ(PickPolylineNear(c.p, std::int32_t(c.line.size()), c.line.data(), c.t * c.t) != 0,
              oracle[i])
        << c.what;
  }
}

TEST(PickGeometry, RectanglesInsideAndNearTheirOutline) {
  struct Case {
    const char* what;
    FloatPoint p;
    WorldRect r;
    bool inside, near;
  } cases[] = {
      {"inside, bounds inclusive", {0, 5}, {0, 100, 0, 10}, true, true},
      {"just left of a thin box, away from its corners", {-4, 50}, {0, 0.5f, 0, 100}, false, true},
      {"above a thin box, beyond the tolerance", {0.25f, 112}, {0, 0.5f, 0, 100}, false, false},
      {"near a corner only", {-3, -4}, {0, 100, 0, 100}, false, true},
      {"a box given upside down", {50, 50}, {100, 0, 100, 0}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickPointInRect(c.p, c.r) != 0, c.inside) << c.what;
    // 25.0 is the square of a tolerance of 5. (-3, -4) lies exactly 5 from the corner, since 9 +
    // 16 = 25, and still counts as near. A point inside counts as near however far it is from the
    // outline, as (50, 50) does.
    EXPECT_EQ(PickPointNearRect(c.p, c.r, 25.0) != 0, c.near) << c.what;
  }
}

TEST(PickGeometry, ExtentsToLongLatAndTheViewTolerance) {
  // 93 to 95 degrees west become -95 to -93: changing the sign also swaps the ends, so xmin comes
  // from the old xmax. Latitudes keep their sign.
  WorldRect west{93, 95, 44, 46};  // degrees west positive
  PickRectToLongLat(&west, FALSE);
  EXPECT_FLOAT_EQ(west.xmin, -95);
  EXPECT_FLOAT_EQ(west.xmax, -93);
  EXPECT_FLOAT_EQ(west.ymin, 44);
  WorldRect radians{1.0f, 1.5f, 0.5f, 0.75f};
  PickRectToLongLat(&radians, TRUE);
  EXPECT_NEAR(radians.xmin, -1.5 * 57.29577951308232, 1e-4);
  EXPECT_NEAR(radians.ymax, 0.75 * 57.29577951308232, 1e-4);

  // Options() outlives this test, so the value is put back at the end; the checks between are
  // EXPECTs, which do not leave the test early.
  const float saved = Options().pickTolerance;
  // One hundredth of the smaller side: 20000 gives 200, while 500 gives 5 and is raised to 10.
  Options().pickTolerance = 0.01f;
  struct Case {
    WorldRect view;
    float t;
  } cases[] = {
      {{0, 50000, 0, 20000}, 200},  // the smaller side
      {{0, 500, 0, 500}, 10},       // never below 10 m
      {{50000, 0, 0, 30000}, 300},  // sides taken as lengths
      {{0, 0, 0, 0}, 10},           // an empty view
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(PickToleranceFromExtent(c.view), c.t);
  Options().pickTolerance = saved;
}

int Add(int count, std::vector<PointPickCandidate>& slots, double d, const char* id) {
  return PickAddPointCandidate(count, kPickPointSlots, slots.data(), 1, 0, 1, {0, 0}, FALSE, "s", 0,
                               0, id, d);
}

TEST(PickCandidates, TheTwentyNearestAreKept) {
  std::vector<PointPickCandidate> slots(kPickPointSlots);
  int n = 0;
  // Farthest first, so the entry to be replaced, 20, is the first one added and not the last.
  for (int i = 20; i >= 1; --i) n = Add(n, slots, i, std::to_string(i).c_str());
  ASSERT_EQ(n, 20);
  // A 21st nearer than the farthest replaces it; one farther than all changes nothing.
  n = Add(n, slots, 0.5, "new");
  n = Add(n, slots, 99, "far");
  EXPECT_EQ(n, 20);
  std::vector<std::string> ids;
  for (const PointPickCandidate& c : slots) ids.push_back(c.id);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "new"), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "20"), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "far"), 0);
  // No slot order is assumed before this sort, which is why the ids above are only counted.
  // Afterwards 0.5 comes first and 19 last.
  std::sort(slots.begin(), slots.end(), PickCompareDistance);
  EXPECT_EQ(slots.front().id, "new");
  EXPECT_EQ(slots.back().id, "19");
}

TEST(PickMenus, ChoiceLines) {
  // Red has a name to print; the other has none, so its three parts are shown as numbers. An empty
  // id, an empty style or two absent colours drop their part of the line.
  const COLORREF red = RGB(255, 0, 0), odd = RGB(1, 2, 3);
  struct Case {
    int n;
    const char* id;
    const char* style;
    COLORREF c1, c2;
    const char* line;
  } cases[] = {
      {1, "DH3", "holes", red, kClrNone, "  1: id=DH3 (holes) [Red]"},
      {2, "", "holes", odd, red, "  2: (holes) [RGB(1,2,3) && Red]"},
      {3, "A1", "", kClrNone, kClrNone, "  3: id=A1"},
      {12, "[d]#4", "", kClrNone, red, "  12: id=[d]#4 [ && Red]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickFormatChoiceLine(c.n, c.id, c.style, c.c1, c.c2), c.line);
}

}  // namespace
