// The map scale transform: world to paper to logical units and back, rounding and clamping,
// break markers, clip counts, the view scale, and the fatal exit without a scale.
#include "app/map/mapscale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/answers.h"

namespace {

// Checks the map scale transform by installing a MapScale with MapSetScale and comparing converted
// numbers with values worked out by hand. The installed scale is shared state that later
// conversions read, so a test installs its own before it calls a conversion that depends on one.
// This helper opens the clip window to plus and minus 1e30, so ordinary points count as inside
// until a test narrows it. Conversions overwrite the arrays they are given, so inputs are
// refilled, copied or deliberately fed on to the inverse.
MapScale Scale(float n, float paperX = 0, float paperY = 0, float worldX = 0, float worldY = 0) {
  MapScale s;
  s.scale = n;
  s.paperX = paperX;
  s.paperY = paperY;
  s.worldX = worldX;
  s.worldY = worldY;
  s.clipXmin = -1e30f;
  s.clipXmax = 1e30f;
  s.clipYmin = -1e30f;
  s.clipYmax = 1e30f;
  return s;
}

TEST(MapScaleTest, WorldPaperLogical) {
  // At 1:100, 2 world metres are 20 mm on paper and 200 logical units, because a logical unit is a
  // tenth of a millimetre.
  MapScale s = Scale(100);
  MapSetScale(&s);
  float x[] = {2}, y[] = {1};
  EXPECT_EQ(MapWorldToPaper(1, x, y), 1);
  EXPECT_FLOAT_EQ(x[0], 20);
  EXPECT_FLOAT_EQ(y[0], 10);
  x[0] = 2, y[0] = 1;
  MapWorldToLogical(1, x, y);
  EXPECT_EQ(x[0], 200);
  EXPECT_EQ(y[0], 100);
  MapLogicalToWorld(1, x, y);
  EXPECT_FLOAT_EQ(x[0], 2);
  EXPECT_FLOAT_EQ(y[0], 1);

  // With origins the world offset is scaled first and the paper origin added after: (432000 -
  // 431000) * 1000 / 50000 + 15 = 35. A point west of the world origin may come out negative, as
  // -20 + 15 = -5 does.
  s = Scale(50000, 15, 25, 431000, 5012000);
  MapSetScale(&s);
  float ux[] = {432000, 430000}, uy[] = {5013000, 5012000};
  MapWorldToPaper(2, ux, uy);
  EXPECT_FLOAT_EQ(ux[0], 35);
  EXPECT_FLOAT_EQ(uy[0], 45);
  EXPECT_FLOAT_EQ(ux[1], -5);
  EXPECT_FLOAT_EQ(uy[1], 25);
  MapPaperToWorld(2, ux, uy);
  EXPECT_FLOAT_EQ(ux[0], 432000);
  EXPECT_FLOAT_EQ(uy[1], 5012000);
}

TEST(MapScaleTest, LogicalRoundingAndClamp) {
  // The negative rows fix the rounding as adding a half and cutting toward zero: -0.06 mm is -0.6
  // units, then -0.1, then 0, while -0.16 mm gives -1.1 and so -1. The clamp is symmetric at
  // 32767, and NaN becomes 0.
  struct Case {
    float mm, want;
  } cases[] = {
      {0.06f, 1},       {0.04f, 0},    {-0.06f, 0},     {-0.16f, -1},   {1234.56f, 12346},
      {3276.7f, 32767}, {5000, 32767}, {-5000, -32767}, {1e30f, 32767}, {NAN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MapPaperToLogical(c.mm), c.want) << c.mm;

  // At 1:1000 one metre is one millimetre, so 4000 gives 40000 units, past the clamp.
  MapScale s = Scale(1000);
  MapSetScale(&s);
  float x[] = {4000, -4000}, y[] = {0, 0};  // 4000 mm either side of the origin
  MapWorldToLogical(2, x, y);
  EXPECT_EQ(x[0], 32767);
  EXPECT_EQ(x[1], -32767);
}

// The array transform, whatever its length, gives each point what the one-point steps give,
// NaN, the clamps and the halves included, and counts the points in the clip window.
TEST(MapScaleTest, ArraysOfAnyLengthMatchThePointSteps) {
  MapScale s = Scale(1000);
  s.clipXmin = -1000, s.clipXmax = 1000, s.clipYmin = -1000, s.clipYmax = 1000;
  MapSetScale(&s);
  // At this scale the values are also paper millimetres. 3276.65 lies at about 32766.5 units, a
  // half just under the clamp, and -3276.8 would be -32768, one beyond the lower limit.
  const float values[] = {0.005f,   -0.005f,  0.015f,   -0.015f, 3276.65f, -3276.65f,
                          -3276.7f, -3276.8f, 4000,     -4000,   1e30f,    -1e30f,
                          NAN,      -0.0f,    123.456f, 999.99f, -999.99f};
  const int count = int(std::size(values));
  // Running all lengths from 1 to 17 covers both whole groups and leftovers, should the transform
  // handle points in groups.
  for (int n = 1; n <= count; ++n) {
    std::vector<float> x(values, values + n), y(x.rbegin(), x.rend());
    int inside = 0;
    // The expected values are built from copies, since the array call below overwrites x and y.
    std::vector<float> wantX(x), wantY(y);
    for (int i = 0; i < n; ++i) {
      // A one-point call returns 1 or 0, so the sum is the clip count that the array call must
      // return.
      inside += MapWorldToPaper(1, &wantX[i], &wantY[i]);
      wantX[i] = MapPaperToLogical(wantX[i]);
      wantY[i] = MapPaperToLogical(wantY[i]);
    }
    EXPECT_EQ(MapWorldToLogical(n, x.data(), y.data()), inside) << n;
    for (int i = 0; i < n; ++i) {
      // Exact equality works even for the NaN input, because the logical step has already turned
      // it into 0.
      EXPECT_EQ(x[i], wantX[i]) << n << " " << values[i];
      EXPECT_EQ(y[i], wantY[i]) << n << " " << i;
    }
  }
}

TEST(MapScaleTest, PairsSkipAndCountBreaks) {
  MapScale s = Scale(100);
  // The window is in world units: (2, 1) counts as inside although its paper position is 20 mm,
  // and (10, 10) counts because the bounds belong to the window.
  s.clipXmin = 0, s.clipXmax = 10, s.clipYmin = 0, s.clipYmax = 10;
  MapSetScale(&s);
  // Neither break constant, yet large enough to be taken as a break and left as it is.
  const FloatPoint mid = {0.2f * FLT_MAX, 0.3f * FLT_MAX};
  std::vector<FloatPoint> p = {{2, 1}, kGeoBreakMax, {10, 10}, kGeoBreakMin, {11, 5}, mid};
  // Starting from -1 shows that the count is assigned; adding three breaks to it would give 2.
  std::int32_t breaks = -1;
  EXPECT_EQ(MapPairsToLogical(std::int32_t(p.size()), p.data(), &breaks), 2);
  EXPECT_EQ(breaks, 3);
  EXPECT_EQ(p[0].x, 200);
  EXPECT_EQ(p[0].y, 100);
  EXPECT_EQ(p[1].x, FLT_MAX);
  EXPECT_EQ(p[3].x, FLT_MIN);
  EXPECT_EQ(p[3].y, FLT_MIN);
  // Being outside the window affects the count alone: the point is still converted, 11 * 100 =
  // 1100.
  EXPECT_EQ(p[4].x, 1100);
  EXPECT_EQ(p[5].y, mid.y);
}

TEST(MapScaleTest, ClipCountsAndRectangles) {
  MapScale s = Scale(2000, 0, 0, 100, 200);
  s.clipXmin = 100, s.clipXmax = 300, s.clipYmin = 200, s.clipYmax = 400;
  MapSetScale(&s);
  // The first two points lie on corners of the window; the third fails in x by 1 and the fourth in
  // y by 0.1.
  float x[] = {100, 300, 301, 200}, y[] = {400, 200, 300, 199.9f};
  EXPECT_EQ(MapWorldToPaper(4, x, y), 2);  // bounds included
  EXPECT_EQ(MapPointInClip(300, 400), 1);
  EXPECT_EQ(MapPointInClip(300, 400.5f), 0);
  EXPECT_EQ(MapRectInClip({300, 500, 400, 600}), 1);  // touching
  EXPECT_EQ(MapRectInClip({300.5f, 500, 0, 600}), 0);

  WorldRect r = {100, 300, 200, 210};
  MapRectToPaper(&r);
  EXPECT_FLOAT_EQ(r.xmin, 0);
  EXPECT_FLOAT_EQ(r.xmax, 100);
  EXPECT_FLOAT_EQ(r.ymax, 5);
  float w, h;
  // The x bounds are given in reverse, and the paper width still comes out positive.
  MapRectPaperSize({300, 100, 200, 210}, &w, &h);
  EXPECT_FLOAT_EQ(w, 100);
  EXPECT_FLOAT_EQ(h, 5);

  // Lengths use the scale without the origins: 10 * 1000 / 2000 = 5.
  EXPECT_FLOAT_EQ(MapWorldToPaperLength(10), 5);
  EXPECT_FLOAT_EQ(MapPaperToWorldLength(5), 10);
  MapScale none;
  MapSetScale(&none);
  EXPECT_EQ(MapWorldToPaperLength(10), 0);  // no scale: no infinity
  EXPECT_EQ(MapPaperToWorldLength(10), 0);
}

TEST(MapScaleTest, GetAndSetCopyWhole) {
  MapScale s = Scale(12345, 1, 2, 3, 4), got;
  MapSetScale(&s);
  // Changing the caller's struct after the call must not reach the installed scale.
  s.scale = 1;
  EXPECT_EQ(MapGetScale(&got), &got);
  EXPECT_EQ(got.scale, 12345);
  EXPECT_EQ(got.worldY, 4);
  EXPECT_EQ(got.clipXmax, 1e30f);
}

TEST(MapScaleTest, ViewScale) {
  // The larger of the two ratios wins, so the whole view fits: 1000 m over 200 mm needs 5000, 500
  // m over 200 mm just 2500. With 50 mm of height the second ratio rises to 10000 and decides.
  EXPECT_FLOAT_EQ(MapViewScaleFor({0, 1000, 0, 500}, 200, 200), 5000);
  EXPECT_FLOAT_EQ(MapViewScaleFor({0, 1000, 0, 500}, 200, 50), 10000);
  EXPECT_FLOAT_EQ(MapViewScaleFor({7, 7, 0, 500}, 200, 50), 10000);  // no width: height decides
  WorldRect empty;
  WorldRectSetEmpty(&empty);
  const float far = 5000000.25f;  // a float co-ordinate of UTM size: the view has collapsed
  struct {
    WorldRect view;
    float w, h;
  } none[] = {
      {empty, 200, 200},        {{far, far, far, far}, 200, 200}, {{}, 200, 200},
      {{0, 10, 0, 10}, 0, 100}, {{0, 10, 0, 10}, 100, -1},        {{10, 0, 0, 10}, 100, 100}};
  for (const auto& c : none) EXPECT_EQ(MapViewScaleFor(c.view, c.w, c.h), 0);

  MapScale s = Scale(777, 5, 6, 7, 8);
  s.clipXmin = 1;
  MapSetScale(&s);
  EXPECT_FALSE(MapSetViewScaleFor({far, far, far, far}, 200, 200));
  MapScale got;
  EXPECT_EQ(MapGetScale(&got)->scale, 777);  // a view too small leaves the scale alone
  // The width decides here: 10000 * 1000 / 250 = 40000 against 25000 for the height. The view's
  // lower left corner moves to paper (0, 0), while the clip window stays as it was.
  ASSERT_TRUE(MapSetViewScaleFor({431000, 441000, 5012000, 5017000}, 250, 200));
  MapGetScale(&got);
  EXPECT_FLOAT_EQ(got.scale, 40000);
  EXPECT_EQ(got.worldX, 431000);
  EXPECT_EQ(got.worldY, 5012000);
  EXPECT_EQ(got.paperX, 0);
  EXPECT_EQ(got.paperY, 0);
  EXPECT_EQ(got.clipXmin, 1);
  float x[] = {441000}, y[] = {5017000};
  MapWorldToPaper(1, x, y);
  EXPECT_FLOAT_EQ(x[0], 250);
  EXPECT_FLOAT_EQ(y[0], 125);
}

// Each point transform refuses to run without a scale; the unanswered fatal box shows its
// caption and text.
TEST(MapScaleTest, PointTransformsWithoutScaleAreFatal) {
  // The lambdas capture nothing, so they convert to plain function pointers.
  struct {
    const char* text;
    void (*call)();
  } cases[] = {
      {"undefined 1",
       [] {
         float x = 1, y = 1;
         MapWorldToPaper(1, &x, &y);
       }},
      {"undefined 2",
       [] {
         FloatPoint p{1, 1};
         MapPairsToLogical(1, &p, nullptr);
       }},
      {"undefined 3",
       [] {
         float x = 1, y = 1;
         MapPaperToWorld(1, &x, &y);
       }},
  };
  for (const auto& c : cases) {
    // The call ends its process, so it runs in a child, and the handler prints the box text to
    // stderr where the parent can search it.
    TestChildResult r = TestRunInChild([&] {
      TestSetFailureHandler(
          [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
      MapScale none;
      MapSetScale(&none);
      c.call();
      // Reached just when the transform returns, which the last check below rules out.
      std::fprintf(stderr, "went on\n");
    });
    EXPECT_NE(r.exitCode, 0) << c.text;
    EXPECT_NE(r.stderrText.find(c.text), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("\"mapscale\""), std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("went on"), std::string::npos) << r.stderrText;
  }
}

}  // namespace
