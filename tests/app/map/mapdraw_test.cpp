// Map-space drawing: culling against the view, gap runs, rings and break markers, the even-odd
// fill of holes, densifying, language texts, texts at world points and output sizes.
#include "app/map/mapdraw.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "library/msg.h"
#include "platform/gdi.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"

namespace {

// Draws lines, polygons and texts into a memory bitmap and checks the recorded GDI calls, reading
// pixels back where the fill matters. The fixture installs the map scale and the mapping mode, so
// an expected logical co-ordinate is the world metre times 10. The recorder accumulates calls,
// which is why tests that draw several cases clear it before each one. Point buffer and language
// text tests need no device context and run outside the fixture.
constexpr FloatPoint kBreak = kGeoBreakMin;

// 1:1000, world origin on the paper origin: a world metre is 10 logical units. The view is
// 0-100 m both ways.
class MapDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    MapScale s;
    s.scale = 1000;
    s.clipXmin = s.clipYmin = 0;
    s.clipXmax = s.clipYmax = 100;
    MapSetScale(&s);
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateBitmap(200, 200, 1, 32, nullptr);
    SelectObject(dc_, bm_);
    // The bitmap is whitened while the mapping mode is still the default, so 200 by 200 means
    // pixels. After the next call the same numbers would be tenths of a millimetre, with y
    // pointing up.
    PatBlt(dc_, 0, 0, 200, 200, WHITENESS);
    SetMapMode(dc_, MM_LOMETRIC);
    // MM_LOMETRIC has y growing upwards, so the origin moves to the bottom edge of the bitmap. At
    // 96 dpi the 200 pixels cover about 52 mm, so a probe at logical (500, 500), about 189 pixels
    // in, still lands on the bitmap.
    SetViewportOrgEx(dc_, 0, 200, nullptr);
    rec_ = std::make_unique<GdiRecorder>(dc_);
  }
  void TearDown() override {
    // The recorder was built on this device context and goes first. The bitmap goes last because
    // GDI does not delete a bitmap that is still selected into a device context.
    rec_.reset();
    DeleteDC(dc_);
    DeleteObject(bm_);
  }
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  std::unique_ptr<GdiRecorder> rec_;
};

std::vector<POINT> Pts(std::initializer_list<std::pair<long, long>> v) {
  std::vector<POINT> out;
  for (auto [x, y] : v) out.push_back({LONG(x), LONG(y)});
  return out;
}
bool Same(const std::vector<POINT>& a, const std::vector<POINT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// A vertex far outside the view lies beyond the 16-bit logical range: the segment to it is
// cut in world co-ordinates, so the part that shows keeps its direction.
TEST_F(MapDraw, FarVerticesAreCutBeforeTheTransform) {
  // With a point buffer the line arrives as one Polyline; without one it arrives as MoveToEx
  // followed by LineTo. Both routes have to cut the segment in the same way.
  for (bool withBuffer : {false, true}) {
    rec_->Clear();
    // The arrays are set up anew on each pass because the draw call transforms them in place.
    float x[2] = {50, 50 + 1e6f}, y[2] = {50, 50 + 2e6f};
    POINT buffer[4];
    MapDrawPolyline(dc_, 2, x, y, withBuffer ? buffer : nullptr, 4);
    std::vector<POINT> drawn;
    if (withBuffer) {
      ASSERT_EQ(rec_->Count("Polyline"), 1);
      drawn = rec_->Named("Polyline")[0].points;
    } else {
      ASSERT_EQ(rec_->Count("LineTo"), 1);
      auto from = rec_->Named("MoveToEx")[0].args, to = rec_->Named("LineTo")[0].args;
      drawn = {{LONG(from[0]), LONG(from[1])}, {LONG(to[0]), LONG(to[1])}};
    }
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].x, 500);
    EXPECT_EQ(drawn[0].y, 500);
    EXPECT_LT(drawn[1].y, 32767);  // cut, not held at the limit
    // The world segment rises 2e6 m over 1e6 m, a slope of 2. Holding both co-ordinates at 32767
    // instead would give 32267 / 32267, a slope of 1.
    EXPECT_NEAR(double(drawn[1].y - 500) / (drawn[1].x - 500), 2.0, 0.01);
  }
  // A segment crossing the view between two far vertices is still drawn, and straight.
  rec_->Clear();
  float x[2] = {-1e6f, 1e6f}, y[2] = {-1e6f + 50, 1e6f + 50};
  MapDrawPolyline(dc_, 2, x, y, nullptr, 0);
  ASSERT_EQ(rec_->Count("LineTo"), 1);
  auto from = rec_->Named("MoveToEx")[0].args, to = rec_->Named("LineTo")[0].args;
  EXPECT_NEAR(double(to[1] - from[1]) / (to[0] - from[0]), 1.0, 0.01);
  // The line y = x + 50 m keeps y - x at 500 logical units at each of its points, so this checks
  // its position and not only its slope. Two units are left for rounding.
  EXPECT_NEAR(from[1] - from[0], 500, 2);  // on y = x + 50 m
}

TEST_F(MapDraw, FarPolygonEdgesStayInPlace) {
  for (BOOL filled : {TRUE, FALSE}) {
    rec_->Clear();
    std::vector<FloatPoint> tri = {{10, 10}, {90, 10}, {50, 1e6f}, {10, 10}};
    MapDrawPolygon(dc_, std::int32_t(tri.size()), tri.data(), filled);
    std::vector<POINT> all;
    // The test does not prescribe which call draws the shape; it gathers the points of whichever
    // polygon or polyline calls were made.
    for (const GdiCall& c : rec_->Calls())
      if (c.name == "Polygon" || c.name == "Polyline" || c.name == "PolyPolygon")
        all.insert(all.end(), c.points.begin(), c.points.end());
    ASSERT_FALSE(all.empty()) << filled;
    // The two long edges cross y = 110 m (the view plus its margin) at x = 10.004 and 89.996:
    // held at the logical limit they would cross it near 11.1 and 88.9.
    int atTop = 0;
    for (const POINT& p : all) {
      EXPECT_LE(p.y, 1100) << filled;
      if (p.y == 1100) {
        EXPECT_TRUE(p.x == 100 || p.x == 900) << p.x << " " << filled;
        ++atTop;
      }
    }
    // One cut point is expected on each long edge. At y = 110 m the left edge is at 10 + 40 * 100
    // / 999990 = 10.004 m, which rounds to 100 logical units.
    EXPECT_EQ(atTop, 2) << filled;
  }
  // A ring with a hole, far larger than the view, still fills around the hole.
  rec_->Clear();
  std::vector<FloatPoint> rings = {{-1e6f, -1e6f}, {1e6f, -1e6f}, {1e6f, 1e6f}, {-1e6f, 1e6f},
                                   {-1e6f, -1e6f}, kBreak,        {40, 40},     {60, 40},
                                   {60, 60},       {40, 60},      {40, 40}};
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  MapDrawPolygon(dc_, std::int32_t(rings.size()), rings.data(), TRUE);
  ASSERT_EQ(rec_->Count("PolyPolygon"), 1);
  // The mask leaves only the three colour bytes for the comparison with white.
  EXPECT_EQ(GetPixel(dc_, 500, 500) & 0xFFFFFF, 0xFFFFFFu);  // the hole
  EXPECT_NE(GetPixel(dc_, 200, 200) & 0xFFFFFF, 0xFFFFFFu);
}

// A negative point count asks for drawing even when the extent misses the view. Cutting still
// applies: points at 102 to 108 m lie inside the 110 m margin and are drawn, while those from 150
// m on are cut away.
TEST_F(MapDraw, PolylineIsCulledOnlyWhenItsExtentMissesTheView) {
  struct Case {
    std::vector<float> x, y;
    bool negative;
    bool drawn;
  } cases[] = {
      {{102, 105, 108}, {102, 105, 101}, false, false},  // wholly outside
      {{102, 105, 108}, {102, 105, 101}, true, true},    // the same, asked for anyway
      {{150, 160, 170}, {150, 160, 120}, true, false},   // far outside: cut away before drawing
      {{-50, 150}, {50, 50}, false, true},               // crosses the view, no vertex in it
      {{10, 20}, {10, 90}, false, true},
  };
  for (const Case& c : cases) {
    for (bool withBuffer : {false, true}) {
      rec_->Clear();
      // Each pass draws from fresh copies, since the call overwrites the co-ordinates with logical
      // units.
      auto x = c.x, y = c.y;
      POINT buffer[8];
      auto n = std::int32_t(x.size());
      MapDrawPolyline(dc_, c.negative ? -n : n, x.data(), y.data(), withBuffer ? buffer : nullptr,
                      8);
      EXPECT_EQ(rec_->Count(withBuffer ? "Polyline" : "LineTo"),
                c.drawn ? (withBuffer ? 1 : n - 1) : 0)
          << c.x[0] << " " << withBuffer;
      // The transform happens even for a culled line, so a caller must not pass the same arrays
      // again as world co-ordinates.
      EXPECT_FLOAT_EQ(x.back(), c.x.back() * 10);  // transformed in place either way
    }
  }
  float x[2] = {10, 20}, y[2] = {30, 40};
  rec_->Clear();
  POINT buffer[1];
  // Two points do not fit a buffer of one, so drawing falls back to MoveToEx and LineTo and the
  // line still appears.
  MapDrawPolyline(dc_, 2, x, y, buffer, 1);  // too small a buffer is not written past
  EXPECT_EQ(rec_->Count("Polyline"), 0);
  ASSERT_EQ(rec_->Count("LineTo"), 1);
  EXPECT_EQ(rec_->Named("MoveToEx")[0].args, (std::vector<long>{100, 300}));
  EXPECT_EQ(rec_->Named("LineTo")[0].args, (std::vector<long>{200, 400}));
}

TEST_F(MapDraw, GapsSplitTheProfileIntoRunsOfTwoOrMore) {
  struct Case {
    std::vector<int> dummies;
    std::vector<int> runs;  // first index, count
  } cases[] = {
      {{3, 4}, {0, 3, 5, 5}},
      {{1, 7}, {2, 5, 8, 2}},  // index 0 alone is not drawn
      {{}, {0, 10}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
  };
  for (const Case& c : cases) {
    std::vector<float> x(10), y(10), v(10, 5.0f);
    for (int i = 0; i < 10; ++i) x[size_t(i)] = float(i), y[size_t(i)] = 50;
    // A point counts as a gap through its value in v; its x and y remain ordinary co-ordinates.
    for (int d : c.dummies) v[size_t(d)] = -99.0f + FLT_EPSILON / 2;
    POINT buffer[10];
    rec_->Clear();
    MapDrawPolylineGaps(dc_, 10, x.data(), y.data(), -99.0f, v.data(), buffer, 10);
    auto lines = rec_->Named("Polyline");
    ASSERT_EQ(lines.size() * 2, c.runs.size());
    for (size_t r = 0; r < lines.size(); ++r) {
      ASSERT_EQ(lines[r].points.size(), size_t(c.runs[2 * r + 1]));
      // Since x[i] is i metres, the first logical x divided by 10 gives the index at which the run
      // starts.
      EXPECT_EQ(lines[r].points[0].x, c.runs[2 * r] * 10);
    }
  }
}

// Markers and rings of fewer than two points leave no trace in the output, and a last point that
// repeats the very first one after a marker is dropped too. A list without a marker is returned
// whole, including its closing point.
TEST_F(MapDraw, RingsAreSplitAtBreakMarkers) {
  const FloatPoint a{10, 10}, b{50, 10}, c{50, 50}, d{20, 60}, e{30, 20}, f{40, 20}, g{35, 30};
  struct Case {
    const char* name;
    std::vector<FloatPoint> points;
    std::vector<INT> counts;  // empty: one ring of all points, no count array
  } cases[] = {
      {"one ring", {a, b, c, a}, {}},
      {"two rings", {a, b, c, kBreak, e, f, g}, {3, 3}},
      {"closed list", {a, b, c, kBreak, e, f, g, a}, {3, 3}},
      {"leading marker", {kBreak, a, b, c}, {3}},
      {"trailing marker", {a, b, c, kBreak}, {3}},
      {"doubled marker", {a, b, c, kBreak, kGeoBreakMax, e, f, g}, {3, 3}},
      {"markers at both ends", {kBreak, a, b, c, d, kBreak}, {4}},
      {"one-point ring", {a, b, c, kBreak, d, kBreak, e, f, g}, {3, 3}},
  };
  for (const Case& k : cases) {
    auto pts = k.points;
    std::vector<POINT> out(pts.size());
    INT* counts = nullptr;
    auto rings = MapPointsToRings(std::int32_t(pts.size()), pts.data(), out.data(), &counts);
    // Without a marker the count array stays null, so callers have to handle one ring without
    // counts. A list with markers gets an array even if just one ring remains, as in the leading
    // marker case.
    if (k.counts.empty()) {
      EXPECT_EQ(rings, 1) << k.name;
      EXPECT_EQ(counts, nullptr) << k.name;
      continue;
    }
    ASSERT_EQ(rings, std::int32_t(k.counts.size())) << k.name;
    ASSERT_NE(counts, nullptr) << k.name;
    EXPECT_EQ(std::vector<INT>(counts, counts + rings), k.counts) << k.name;
    EXPECT_EQ(out[0].x, a.x * 10) << k.name;
    if (rings > 1) {
      // Rings are packed without space between them, so the second starts at index counts[0]. In
      // the one-point case d is skipped and e lands at index 3.
      EXPECT_EQ(out[size_t(counts[0])].x, e.x * 10) << k.name;
      EXPECT_EQ(out[size_t(counts[0])].y, e.y * 10) << k.name;
    }
    // The count array belongs to the caller, who releases it with MemFree.
    MemFree(counts);
  }
}

TEST_F(MapDraw, PolygonDrawsRingsAsThePolygonCallsExpect) {
  std::vector<FloatPoint> two = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, kBreak,
                                 {30, 30}, {70, 30}, {70, 70}, {30, 70}};
  // Both rings run in the same direction, so winding fill would paint the hole as well. Starting
  // from WINDING shows that the polygon call uses even-odd fill for itself and then restores the
  // caller's mode.
  SetPolyFillMode(dc_, WINDING);
  SelectObject(dc_, GetStockObject(BLACK_BRUSH));
  auto pts = two;
  MapDrawPolygon(dc_, std::int32_t(pts.size()), pts.data(), TRUE);
  auto poly = rec_->Named("PolyPolygon");
  ASSERT_EQ(poly.size(), 1u);
  // The recorded arguments are the number of rings followed by the point count of each.
  EXPECT_EQ(poly[0].args, (std::vector<long>{2, 4, 4}));
  EXPECT_EQ(GetPolyFillMode(dc_), WINDING);
  // The hole stays empty: even-odd fill.
  EXPECT_EQ(GetPixel(dc_, 500, 500) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(GetPixel(dc_, 200, 200) & 0xFFFFFF, 0xFFFFFFu);

  rec_->Clear();
  pts = two;
  MapDrawPolygon(dc_, std::int32_t(pts.size()), pts.data(), FALSE);
  auto lines = rec_->Named("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  // An outline is drawn as given: four points in, four points out, with no closing segment added
  // to an open ring.
  EXPECT_TRUE(Same(lines[1].points, Pts({{300, 300}, {700, 300}, {700, 700}, {300, 700}})));

  for (BOOL filled : {TRUE, FALSE}) {
    rec_->Clear();
    std::vector<FloatPoint> one = {{10, 10}, {90, 10}, {50, 90}, {10, 10}};
    MapDrawPolygon(dc_, 4, one.data(), filled);
    auto calls = rec_->Named(filled ? "Polygon" : "Polyline");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].points.size(), 4u);
  }

  rec_->Clear();
  std::vector<FloatPoint> big(size_t(kMapPolygonPointLimit) + 1, FloatPoint{50, 50});
  // One point over the limit draws nothing at all rather than a shortened shape. Exactly at the
  // limit the polygon is still drawn, so the limit is inclusive.
  MapDrawPolygon(dc_, std::int32_t(big.size()), big.data(), TRUE);
  EXPECT_TRUE(rec_->Calls().empty());
  big.pop_back();
  big[1] = {60, 60};
  MapDrawPolygon(dc_, std::int32_t(big.size()), big.data(), TRUE);
  EXPECT_EQ(rec_->Count("Polygon"), 1);
}

TEST_F(MapDraw, LineToPointMovesOrDraws) {
  // A last argument of 0 only moves the pen; 1 draws from there to the new point.
  MapLineToPoint(dc_, 1, 2, 0);
  MapLineToPoint(dc_, 3, 4, 1);
  ASSERT_EQ(rec_->Calls().size(), 2u);
  EXPECT_EQ(rec_->Calls()[0].name, "MoveToEx");
  EXPECT_EQ(rec_->Calls()[0].args, (std::vector<long>{10, 20}));
  EXPECT_EQ(rec_->Calls()[1].name, "LineTo");
  EXPECT_EQ(rec_->Calls()[1].args, (std::vector<long>{30, 40}));
}

TEST(PointBuffer, DensifySteps) {
  struct Case {
    std::vector<FloatPoint> in;
    float step;
    std::vector<FloatPoint> out;
  } cases[] = {
      {{{0, 0}, {10, 0}}, 3, {{0, 0}, {3.3333333f, 0}, {6.6666667f, 0}, {10, 0}, {10, 0}}},
      {{{0, 0}, {10, 0}}, 20, {{0, 0}, {10, 0}, {10, 0}}},
      {{{0, 0}, {0, -4}, kBreak, {5, 5}, {7, 5}},
       2,
       {{0, 0}, {0, -2}, {0, -4}, {0, -4}, kBreak, {5, 5}, {7, 5}, {7, 5}}},
      {{{0, 0}, {1e30f, 0}}, 1e-30f, {}},  // far too many steps: held to a limit
  };
  PointBuffer* buffer = PointBufferCreate(nullptr);
  // All cases share one buffer, so each call has to replace the earlier result rather than append
  // to it.
  for (const Case& c : cases) {
    auto n = PointBufferDensify(buffer, std::int32_t(c.in.size()), c.in.data(), c.step);
    ASSERT_EQ(n, buffer->count);
    ASSERT_LE(n, buffer->capacity);
    if (c.out.empty()) {
      // A segment of n parts yields n + 2 points, as 3 parts give 5 above. The ratio here is 1e60,
      // beyond the range of a float, and the parts are held to a million.
      EXPECT_EQ(n, 1000000 + 2);
      continue;
    }
    ASSERT_EQ(n, std::int32_t(c.out.size()));
    for (size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_NEAR(PointBufferPoints(buffer)[i].x, c.out[i].x, 1e-5) << i;
      EXPECT_EQ(PointBufferPoints(buffer)[i].y, c.out[i].y) << i;
    }
  }
  FloatPoint keep = buffer->points[0];
  std::int32_t count = buffer->count;
  FloatPoint two[2] = {{1, 1}, {2, 2}};
  // A zero step or an empty input returns 0 and leaves the previous contents alone. The new points
  // start at x = 1 and the kept ones at 0, so an overwrite would show.
  EXPECT_EQ(PointBufferDensify(buffer, 2, two, 0), 0);
  EXPECT_EQ(PointBufferDensify(buffer, 0, two, 1), 0);
  EXPECT_EQ(buffer->count, count);
  EXPECT_EQ(buffer->points[0].x, keep.x);
  // The flag is 1 for a buffer that PointBufferCreate supplied itself, and 0 below for a struct on
  // the stack, whose fields are still read after the call.
  PointBufferDelete(buffer, 1);
}

TEST(PointBuffer, GrowthEstimatesTheFinalSize) {
  PointBuffer b;
  PointBufferCreate(&b);
  // The second argument is the index of the input item being handled and the third is their total.
  // The estimate scales the points needed so far to the whole input and adds a tenth: 1 * 100 *
  // 1.1 / 1 = 110.
  EXPECT_EQ(PointBufferGrow(&b, 0, 100), 1);
  EXPECT_EQ(b.capacity, 110);
  b.count = 50;
  EXPECT_EQ(PointBufferGrow(&b, 10, 100), 1);  // not full: unchanged
  EXPECT_EQ(b.capacity, 110);
  b.count = 110;
  EXPECT_EQ(PointBufferGrow(&b, 49, 100), 1);
  // The buffer is full at 110, so 111 points are needed with 50 of 100 items reached: 111 * 100 *
  // 1.1 / 50 = 244.2, cut to 244.
  EXPECT_EQ(b.capacity, std::int32_t(111 * 100 * 1.1 / 50));
  // Reserve counts room beyond the points already stored: 110 + 10 fits in 244 and changes
  // nothing, while 110 + 300 needs 410.
  EXPECT_EQ(PointBufferReserve(&b, 10), 1);
  EXPECT_EQ(b.capacity, 244);
  EXPECT_EQ(PointBufferReserve(&b, 300), 1);
  EXPECT_EQ(b.capacity, 410);
  PointBufferDelete(&b, 0);
  EXPECT_EQ(b.points, nullptr);
  EXPECT_EQ(b.capacity, 0);
}

TEST(LanguageText, AlternateOnlyWhenOnAndNotBlank) {
  struct Case {
    BOOL on;
    const char* primary;
    const char* alternate;
    const char* want;
  } cases[] = {
      {TRUE, "Lake", "Lac", "Lac"},   {FALSE, "Lake", "Lac", "Lake"},
      {TRUE, "Lake", "  \t", "Lake"}, {TRUE, "Lake", nullptr, "Lake"},
      {TRUE, "Lake", "", "Lake"},     {TRUE, nullptr, nullptr, ""},
      {FALSE, nullptr, "Lac", ""},
  };
  // The option is shared by the whole process, so it is put back for tests that run later.
  BOOL saved = Options().altLanguage;
  for (const Case& c : cases) {
    Options().altLanguage = c.on;
    EXPECT_STREQ(ViewChooseLanguageText(c.primary, c.alternate), c.want);
  }
  Options().altLanguage = saved;
}

TEST_F(MapDraw, TextsAreDrawnAtTheTransformedPoint) {
  ViewDrawMapText(dc_, 12.5f, 40, "A", 0);
  ViewDrawRotatedMapText(dc_, 30, 20, "B", 40, 700, 30, 0);
  auto outs = rec_->Named("TextOut");
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0].args, (std::vector<long>{125, 400}));
  EXPECT_EQ(outs[0].text, "A");
  EXPECT_EQ(outs[1].args, (std::vector<long>{300, 200}));
  auto fonts = rec_->Named("SelectObject.Font");
  ASSERT_FALSE(fonts.empty());
  // The 30 degrees are turned the other way and given in tenths of a degree: 3600 - 300 = 3300.
  EXPECT_EQ(fonts[0].args[2], 3300);  // escapement in a y-up mapping
  EXPECT_EQ(fonts[0].args[4], 700);
  EXPECT_EQ(fonts[0].args[9], CLIP_LH_ANGLES);
  EXPECT_EQ(fonts[0].text, "Arial");
}

TEST_F(MapDraw, OutputSizes) {
  int w = 0, h = 0;
  // Either output pointer may be null when only one dimension is wanted.
  PrintGetPageSizeMm(dc_, &w, nullptr);
  PrintGetPageSizeMm(dc_, nullptr, &h);
  EXPECT_EQ(w, GetDeviceCaps(dc_, HORZSIZE));
  EXPECT_EQ(h, GetDeviceCaps(dc_, VERTSIZE));
  PrintGetPageSizePixels(dc_, &w, &h);
  EXPECT_EQ(w, GetDeviceCaps(dc_, HORZRES));
  EXPECT_EQ(h, GetDeviceCaps(dc_, VERTRES));

  ConfigBlock config;
  config.monitorScaleX = 1.0f;
  config.monitorScaleY = 2.0f;
  float size[2];
  // Without a window the result is the size of the device itself.
  ViewGetOutputSizeMm(nullptr, dc_, config, size);
  EXPECT_EQ(size[0], float(GetDeviceCaps(dc_, HORZSIZE)));
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "KMapDrawOut";
  RegisterClass(&wc);
  HWND wnd =
      CreateWindow("KMapDrawOut", "", WS_POPUP, 0, 0, 378, 189, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  RECT rc;
  GetClientRect(wnd, &rc);
  ViewGetOutputSizeMm(wnd, dc_, config, size);
  double perMm = double(GetDeviceCaps(dc_, HORZRES)) / GetDeviceCaps(dc_, HORZSIZE);
  EXPECT_NEAR(size[0], rc.right / perMm, 1e-3);
  EXPECT_NEAR(size[0], rc.right * 25.4 / 96, 0.2);  // 96 dpi, whole millimetres of page
  // The vertical monitor scale of 2 doubles the height to about 100 mm, and the tolerance is
  // doubled with it.
  EXPECT_NEAR(size[1], 2 * rc.bottom * 25.4 / 96, 0.4);
  DestroyWindow(wnd);
}

}  // namespace
