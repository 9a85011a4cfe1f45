// Object layers drawn on a recorded memory DC, and the primitives other layers share: the
// size curve, ground sizes, symbol-text escapes, arcs, named symbols with deferred colours,
// the fast point path, damaged records and the arc arrow.
#include "layers/bob_draw.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "layers/asx.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/msgbox.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kData = std::string(KESTROV_TEST_DATA) + "/bob/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

long Rgb(long colour) { return colour & 0xFFFFFF; }

class BobDrawTest : public TempTreeTest {
 protected:
  BobDrawTest() : TempTreeTest("bobdraw") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    savedPatterns_ = Program().patterns;
    Program().patterns = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateBitmap(600, 600, 1, 32, nullptr);
    old_ = SelectObject(dc_, bm_);
    SetMapMode(dc_, MM_LOMETRIC);
    rec_ = std::make_unique<GdiRecorder>(dc_);
    View(0, 5000, 0, 5000);
  }
  void TearDown() override {
    rec_.reset();
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
    if (entry_.state) BobFreeEntry(&entry_);
    Program().patterns = savedPatterns_;
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  // 1:100000 (1 km is 100 logical units) over the view.
  void View(float x0, float x1, float y0, float y1) {
    MapScale s;
    s.scale = 100000;
    s.worldX = x0, s.worldY = y0;
    s.clipXmin = x0, s.clipXmax = x1, s.clipYmin = y0, s.clipYmax = y1;
    MapSetScale(&s);
    if (rec_) rec_->Clear();
  }
  FdlEntry* Load(const std::string& name) {
    const std::string path = Write(name, ReadAll(kData + name));
    Write("sym.bsy", ReadAll(kData + "sym.bsy"));
    entry_.type = kFileBob;
    entry_.path = path;
    EXPECT_TRUE(BobOpenHeader(nullptr, &entry_, FALSE));
    return &entry_;
  }
  // The names of the shape and text calls in order.
  std::vector<std::string> Shapes() const {
    std::vector<std::string> out;
    for (const GdiCall& c : rec_->Calls())
      for (const char* n : {"Polygon", "Polyline", "PolyPolygon", "Ellipse", "Pie", "Arc"})
        if (c.name == n) out.push_back(c.name);
    for (const GdiCall& c : rec_->Calls())
      if (c.name == "TextOut") out.push_back("T:" + c.text);
    return out;
  }

  Projection* saved_ = nullptr;
  PatternTable* savedPatterns_ = nullptr;
  FdlEntry entry_;
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::unique_ptr<GdiRecorder> rec_;
};

TEST_F(BobDrawTest, SymbolSizesByTheCurveAndTheRangeModes) {
  const float z[2] = {10, 20}, s[2] = {2, 6};
  const float neg[2] = {-100, -300};  // ground metres: 1 and 3 mm at 1:100000
  struct Row {
    float v, e;
    int below, above;
    const float* sizes;
    float want;
  } rows[] = {
      {15, 1, 1, 1, s, 4},   {15, 2, 1, 1, s, 3},  {15, 0, -1, -1, s, 6},  // E 0: Smax
      {5, 1, 0, 1, s, 2},    {5, 1, -1, 1, s, 0},  {0, 1, 1, 1, s, 0},     // curve: -2 mm
      {25, 1, 1, 0, s, 6},   {25, 1, 1, -1, s, 0}, {25, 1, 1, 1, s, 8},
      {5, 0.5f, 1, 1, s, 0},  // a fractional power below Zmin: no size, not NaN
      {10, -1, 1, 1, s, 0},   // a negative power at Zmin: no size, not infinity
      {15, 1, 1, 1, neg, 2},  // ground metres through the map scale
      {30, 1, 1, 1, neg, 5},  // beyond Zmax on the curve
      {0, 1, 1, 1, neg, 0},   // the curve turns ground metres into mm: no size
  };
  for (const Row& r : rows) {
    const float got = BobSymbolSize(r.v, z, r.sizes, r.e, r.below, r.above);
    EXPECT_NEAR(got, r.want, 1e-5) << r.v << " E " << r.e << " modes " << r.below << r.above;
  }
  const float flat[2] = {10, 10};
  EXPECT_EQ(BobSymbolSize(10, flat, s, 1, 1, 1), 0.0f);  // Zmin = Zmax
  EXPECT_EQ(BobGroundSizeToPaper(3.5f), 3.5f);
  EXPECT_FLOAT_EQ(BobGroundSizeToPaper(-250), 2.5f);
  View(0, 5000, 0, 5000);
  MapScale bigger;
  MapGetScale(&bigger);
  bigger.scale = 50000;
  MapSetScale(&bigger);
  EXPECT_FLOAT_EQ(BobGroundSizeToPaper(-250), 5.0f);  // grows as the map zooms in
}

TEST_F(BobDrawTest, SymbolTextEscapes) {
  BobPointRecord own, plain;
  own.value = 12.5f;
  own.angleWord = kBobOwnAngle | 120;
  plain.value = 3;
  struct Row {
    const char* text;
    const BobPointRecord* point;
    const char* want;
  } rows[] = {
      {"\\v", &own, "12.5"},        {"\\a", &own, "120"},        {"\\z", &own, "330"},
      {"\\A \\Z", &own, "120 330"}, {"\\a", &plain, ""},         {"\\z|", &plain, "|"},
      {"\\x\\", &own, "\\x\\"},     {"v=\\v", nullptr, "v=\\v"}, {"no escape", &own, "no escape"},
  };
  for (const Row& r : rows) EXPECT_EQ(BobExpandSymbolText(r.text, r.point), r.want) << r.text;
  // Many escapes in a short text: the result grows as it needs to.
  own.value = -1.234567e-12f;
  std::string many;
  for (int i = 0; i < 50; ++i) many += "\\v";
  EXPECT_EQ(BobExpandSymbolText(many, &own).size(), 50 * std::string("-1.23457e-12").size());
  BobPointRecord a30;
  a30.angleWord = kBobOwnAngle | 30;
  EXPECT_EQ(BobExpandSymbolText("\\z", &a30), "60");
}

// Every record kind in file order, a named symbol from the symbol file beside the layer in the
// referring style's colours with its value label, a semicircle, a rotated rectangle.
TEST_F(BobDrawTest, RecordsInFileOrderWithNamedSymbolsInDeferredColours) {
  FdlEntry* e = Load("objects.bob");
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(Shapes(),
            (std::vector<std::string>{"Polygon", "Polyline", "Ellipse", "Ellipse", "Ellipse",
                                      "Ellipse", "Pie", "Polyline", "T:Alpha", "T:Beta", "T:10"}));
  std::vector<GdiCall> ellipses = rec_->Named("Ellipse");
  ASSERT_EQ(ellipses.size(), 4u);
  // The hole of value 50: 3 mm across at (15 mm, 15 mm).
  EXPECT_EQ(ellipses[0].args[2] - ellipses[0].args[0], 30);
  EXPECT_EQ((ellipses[0].args[2] + ellipses[0].args[0]) / 2, 150);
  // The ring of value 10 (1.4 mm) and its inner circle, centred on the mark at (35, 15).
  EXPECT_EQ(ellipses[1].args[2] - ellipses[1].args[0], 14);
  EXPECT_EQ(ellipses[2].args[2] - ellipses[2].args[0], 7);
  EXPECT_EQ((ellipses[1].args[2] + ellipses[1].args[0]) / 2, 350);
  // Above Zmax with the loader's mode 1: the curve, 9 mm.
  EXPECT_EQ(ellipses[3].args[2] - ellipses[3].args[0], 90);

  // Deferred colours of the ring: the referring style's line and fill colours.
  long pen = -1, brush = -1;
  for (const GdiCall& c : rec_->Calls()) {
    if (c.name == "SelectObject.Pen") pen = c.args[2];
    if (c.name == "SelectObject.Brush") brush = c.args[1];
    if (&c == &rec_->Calls()[0]) continue;
    if (c.name == "Ellipse" && c.args[2] - c.args[0] == 14) break;
  }
  EXPECT_EQ(Rgb(pen), 0x112233);
  EXPECT_EQ(Rgb(brush), 0x445566);

  // The semicircle from 0 to 180 degrees: its ends share a y and it is drawn.
  std::vector<GdiCall> pies = rec_->Named("Pie");
  ASSERT_EQ(pies.size(), 1u);
  EXPECT_EQ(pies[0].args[5], pies[0].args[7]);
  EXPECT_EQ(pies[0].args[4] - pies[0].args[6], 120);  // 0.6 x 10 mm each way
  // The rectangle of the line style: an outline of 5 corners turned by 30 degrees.
  std::vector<GdiCall> lines = rec_->Named("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[1].points.size(), 5u);
  EXPECT_EQ(lines[1].points[0].x, lines[1].points[4].x);
  const double dx = lines[1].points[1].x - lines[1].points[0].x;
  const double dy = lines[1].points[1].y - lines[1].points[0].y;
  EXPECT_NEAR(std::atan2(dy, dx) * 180 / M_PI, 30, 1);
  EXPECT_NEAR(std::hypot(dx, dy), 200, 1.5);
  // The text with its own height in ground metres: 100 m is 1 mm at 1:100000.
  bool beta = false;
  for (const GdiCall& c : rec_->Named("SelectObject.Font"))  // escapement of 30 degrees, as
    beta |= c.args[0] == -13 && (c.args[2] == 300 || c.args[2] == 3300);  // the y-up mode keeps it
  EXPECT_TRUE(beta);
}

TEST_F(BobDrawTest, ArcsAreSkippedOnlyWhenBothEndsAreClose) {
  struct Row {
    POINT a, b;
    BOOL drawn;
  } rows[] = {{{0, 0}, {0, 0}, FALSE},
              {{60, 0}, {-60, 0}, TRUE},
              {{0, 60}, {0, -60}, TRUE},
              {{10, 10}, {11, 11}, FALSE},
              {{10, 10}, {12, 10}, TRUE}};
  for (const Row& r : rows) EXPECT_EQ(BobArcIsDrawn(r.a, r.b), r.drawn);
  PolyStyle line;
  std::snprintf(line.name, sizeof line.name, "l");
  BobEllipseRecord arc;
  arc.x = 20, arc.y = 20, arc.width = 10, arc.height = 10, arc.start = 90, arc.end = 270;
  BobDrawEllipse(dc_, arc, line, nullptr);
  arc.start = 10, arc.end = 10.01f;  // ends on one device unit: not the whole ellipse
  BobDrawEllipse(dc_, arc, line, nullptr);
  arc.start = arc.end = 370;  // equal angles: the whole ellipse, as an arc of a line style
  BobDrawEllipse(dc_, arc, line, nullptr);
  std::vector<GdiCall> arcs = rec_->Named("Arc");
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0].args[4], arcs[0].args[6]);  // the vertical semicircle's ends share an x
}

// Symbol polygons are turned with their symbol; the break between rings stays a break.
TEST_F(BobDrawTest, RotatedTwoRingSymbolHasNoSpike) {
  FdlEntry* e = Load("objects.bob");
  PointStyle& marks = BobPointStyles(e)[1];
  std::snprintf(marks.symbolRef, sizeof marks.symbolRef, "sym:tri");
  marks.sizeMin = marks.sizeMax = 10;  // 10 mm across
  for (int i = 0; i < BobHeaderOf(e)->polyStyles; ++i) BobPolyStyles(e)[i].shown = 0;
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  std::vector<GdiCall> rings = rec_->Named("PolyPolygon");
  ASSERT_EQ(rings.size(), 1u);
  ASSERT_EQ(rings[0].points.size(), 8u);
  // Turned by the point's own 45 degrees about (35 mm, 15 mm): the apex (0, 0.5) goes to the
  // upper left.
  for (const POINT& p : rings[0].points) EXPECT_LE(std::hypot(p.x - 350.0, p.y - 150.0), 72);
  EXPECT_NEAR(rings[0].points[0].x, 350 - 50 * std::sqrt(0.5), 1.5);
  EXPECT_NEAR(rings[0].points[0].y, 150 + 50 * std::sqrt(0.5), 1.5);
}

TEST_F(BobDrawTest, AMissingSymbolIsACircleWithItsReference) {
  FdlEntry* e = Load("objects.bob");
  std::snprintf(BobPointStyles(e)[1].symbolRef, kBobSymbolRefSize, "nofile:ring");
  BobPointStyles(e)[0].shown = 0;
  for (int i = 0; i < BobHeaderOf(e)->polyStyles; ++i) BobPolyStyles(e)[i].shown = 0;
  BobTextStyles(e)[0].shown = 0;
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(Shapes(), (std::vector<std::string>{"Ellipse", "T:nofile:ring"}));
  // A reference to a file without the symbol: the same.
  std::snprintf(BobPointStyles(e)[1].symbolRef, kBobSymbolRefSize, "sym:nosuch");
  rec_->Clear();
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(Shapes(), (std::vector<std::string>{"Ellipse", "T:sym:nosuch"}));
}

// With only some point styles shown and nothing else, each shown style's points are read from
// its first point on: the debug ordinals run style by style.
TEST_F(BobDrawTest, FastPointPathReadsOnlyTheShownStyles) {
  FdlEntry* e = Load("objects.bob");
  e->debug = 1;
  for (int i = 0; i < BobHeaderOf(e)->polyStyles; ++i) BobPolyStyles(e)[i].shown = 0;
  BobTextStyles(e)[0].shown = 0;
  BOOL fast = FALSE;
  EXPECT_TRUE(BobCheckVisibleStyles(e, &fast));
  EXPECT_FALSE(fast);  // every named point style shown: the file in order
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  std::vector<std::string> all = Shapes();
  EXPECT_EQ(all.back(), "T:#3 holes");
  BobPointStyles(e)[1].shown = 0;
  EXPECT_TRUE(BobCheckVisibleStyles(e, &fast));
  EXPECT_TRUE(fast);
  rec_->Clear();
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(Shapes(), (std::vector<std::string>{"Ellipse", "Ellipse", "T:#1 holes", "T:#2 holes"}));
  BobPointStyles(e)[0].shown = 0;
  EXPECT_FALSE(BobCheckVisibleStyles(e, &fast));
}

// A symbol centred just outside the window is drawn where it reaches in; one farther out is not.
TEST_F(BobDrawTest, SymbolsReachingIntoTheWindowAreDrawn) {
  FdlEntry* e = Load("objects.bob");
  for (int i = 0; i < BobHeaderOf(e)->polyStyles; ++i) BobPolyStyles(e)[i].shown = 0;
  BobTextStyles(e)[0].shown = 0;
  BobPointStyles(e)[1].shown = 0;
  // The holes at (1500, 1500), 3 mm (300 m) across, and (4000, 4000), 9 mm.
  View(1600, 3000, 1000, 3000);  // 100 m east of the first, within its radius
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(rec_->Count("Ellipse"), 1);
  View(1900, 3000, 1000, 3000);  // 400 m east: beyond it
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(rec_->Count("Ellipse"), 0);
}

// A damaged record ends the drawing there, with one box for the layer, not one per repaint.
TEST_F(BobDrawTest, DamagedRecordsAreDrawnUpToTheBadOneAndReportedOnce) {
  for (const char* name : {"unknown_tag.bob", "polygon_overrun.bob", "unterminated_string.bob",
                           "negative_string.bob", "negative_points.bob"}) {
    SCOPED_TRACE(name);
    FdlEntry* e = Load(name);
    rec_->Clear();
    TestAnswerMessageBox(IDOK, std::string(name) + ": ");
    EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
    EXPECT_EQ(rec_->Count("Polyline"), 1);  // the good polygon before it
    EXPECT_EQ(TestLastMessageBoxes().back().caption, "BOB File Error");
    rec_->Clear();
    EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
    EXPECT_EQ(rec_->Count("Polyline"), 1);
    BobFreeEntry(e);
  }
  EXPECT_NE(TestLastMessageBoxes()[0].text.find("Unknown record type"), std::string::npos);
  EXPECT_EQ(TestLastMessageBoxes().size(), 5u);
}

TEST_F(BobDrawTest, SymbolWhoseDirectoryOffsetHoldsNoSymbolIsNotFound) {
  Write("directory_no_y.bsy", ReadAll(kData + "directory_no_y.bsy"));
  FdlEntry* e = Load("objects.bob");
  SymbolFileCache cache;
  std::snprintf(BobPointStyles(e)[1].symbolRef, kBobSymbolRefSize, "directory_no_y:tri");
  ASSERT_EQ(SymCacheOpenFiles(&cache, e), 1);
  const float at[2] = {10, 10};
  EXPECT_FALSE(BobDrawFileSymbol(dc_, &cache, "directory_no_y:tri", at, 2, 0, 0, 0, nullptr));
  EXPECT_TRUE(BobDrawFileSymbol(dc_, &cache, "directory_no_y:ring", at, 2, 0, 0, 0, nullptr));
  EXPECT_TRUE(BobDrawFileSymbol(dc_, &cache, "DIRECTORY_NO_Y:RING", at, 0, 0, 0, 0, nullptr));
  SymCacheClear(&cache);
}

// The arc arrow: its tip on the chosen point, pointing away from its neighbour; an arc due
// south points south.
TEST_F(BobDrawTest, ArcArrowsPointAlongTheArc) {
  const FloatPoint pts[6] = {{1000, 4000}, {1000, 3500}, {1000, 2600},
                             {1000, 2400}, {1000, 1500}, {1000, 1000}};
  struct Row {
    int position, reversed;
    FloatPoint tip;
    double angle;  // of the shaft from the tip back, degrees
  } rows[] = {{1, 0, pts[5], 90}, {1, 1, pts[0], -90}, {2, 0, pts[3], 90}, {2, 1, pts[2], -90}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.position * 10 + r.reversed);
    ArrowSpec spec;
    spec.position = std::int16_t(r.position);
    spec.reversed = std::int16_t(r.reversed);
    spec.headHalfAngle = 20;
    spec.backAngle = 90;
    spec.penColour = 0;
    spec.fillColour = 0x0000FF;
    spec.headLength = -200;  // 2 mm
    rec_->Clear();
    AsxDrawArcArrow(dc_, spec, pts);
    std::vector<GdiCall> heads = rec_->Named("Polygon");
    ASSERT_EQ(heads.size(), 1u);
    const POINT tipDevice{LONG(r.tip.x / 10), LONG(r.tip.y / 10)};
    double sx = 0, sy = 0;
    bool hasTip = false;
    for (const POINT& p : heads[0].points) {
      hasTip |= p.x == tipDevice.x && p.y == tipDevice.y;
      sx += p.x - tipDevice.x, sy += p.y - tipDevice.y;
    }
    EXPECT_TRUE(hasTip);
    EXPECT_NEAR(std::atan2(sy, sx) * 180 / M_PI, r.angle, 1);
  }
  ArrowSpec none;
  rec_->Clear();
  AsxDrawArcArrow(dc_, none, pts);
  EXPECT_EQ(rec_->Calls().size(), 0u);
}

// ESC stops the layer where it is: looked for every few records, not only at the end.
TEST_F(BobDrawTest, EscapeEndsTheLayerWithinAFewRecords) {
  const std::string path = Write("many.bob", "");
  FILE* f = std::fopen(path.c_str(), "wb");
  BobHeader h;
  h.polyStyles = 1;
  h.polygons = 100;
  h.longestPolygon = 2;
  h.extent = {0, 5000, 0, 5000};
  PolyStyle line;
  std::snprintf(line.name, sizeof line.name, "l");
  ASSERT_TRUE(BobWriteVersion(f) && BobWriteHeader(f, h) && BobWritePolyStyles(f, 1, &line));
  for (int i = 0; i < 100; ++i) {
    const FloatPoint pts[2] = {{100.0f + 40 * i, 100}, {100.0f + 40 * i, 4000}};
    BobPolygonHeader ph;
    ph.n = 2;
    ph.extent = {pts[0].x, pts[0].x, 100, 4000};
    ASSERT_TRUE(BobWritePolygon(f, ph, nullptr, pts));
  }
  std::fclose(f);
  entry_.type = kFileBob;
  entry_.path = path;
  ASSERT_TRUE(BobOpenHeader(nullptr, &entry_, FALSE));
  HWND window =
      CreateWindow("STATIC", "map", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  int drawn = 0;
  GdiSetCallSink(dc_, [&](const GdiCall& c) {
    if (c.name == "Polyline" && ++drawn == 1) PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(BobDrawLayer(dc_, window, &entry_), 1);
  GdiSetCallSink(dc_, {});
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, 16);
  DestroyWindow(window);
}

// A geographic file is projected: a two-point line is drawn whatever its stored extent, and a
// line with an interpolation step is densified before it is projected.
TEST_F(BobDrawTest, GeographicLinesAreDensifiedAndProjected) {
  char utm[] = "proj=utm,ellps=clrk66,zone=15";
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  Program().projection->automatic = 0;
  ASSERT_TRUE(StartProjection(Program().projection));
  FdlEntry* e = Load("geographic.bob");
  WorldRect extent;
  ASSERT_TRUE(BobGetExtent(e, &extent));
  View(extent.xmin, extent.xmax, extent.ymin, extent.ymax);
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  std::vector<GdiCall> lines = rec_->Named("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points.size(), 2u);
  EXPECT_GE(lines[1].points.size(), 8u);  // 0.7 degrees in steps of 0.1
  // The first line runs from its south-east corner (93 W, 45 N), east of the second.
  EXPECT_GT(lines[0].points[0].x, lines[1].points[0].x);
}

// A damaged interpolation step that would make more points than a polygon can draw: the
// points as stored are drawn, and no memory is spent on the others.
TEST_F(BobDrawTest, AStepTooSmallDrawsThePointsAsStored) {
  const std::string path = Write("tiny_step.bob", "");
  FILE* f = std::fopen(path.c_str(), "wb");
  BobHeader h;
  h.polyStyles = 1;
  h.polygons = 1;
  h.longestPolygon = 3;
  h.extent = {0, 5000, 0, 5000};
  PolyStyle line;
  std::snprintf(line.name, sizeof line.name, "l");
  const FloatPoint pts[3] = {{100, 100}, {4000, 100}, {4000, 4000}};
  BobPolygonHeader ph;
  ph.n = 3;
  ph.step = 1e-30f;
  ph.extent = {100, 4000, 100, 4000};
  ASSERT_TRUE(BobWriteVersion(f) && BobWriteHeader(f, h) && BobWritePolyStyles(f, 1, &line) &&
              BobWritePolygon(f, ph, nullptr, pts));
  std::fclose(f);
  entry_.type = kFileBob;
  entry_.path = path;
  ASSERT_TRUE(BobOpenHeader(nullptr, &entry_, FALSE));
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, &entry_), 0);
  std::vector<GdiCall> lines = rec_->Named("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points.size(), 3u);
}

// Version 1's 22-byte polygon headers are drawn like the current ones.
TEST_F(BobDrawTest, VersionOneFileIsDrawn) {
  FdlEntry* e = Load("v1.bob");
  View(0, 1000, 0, 1000);
  EXPECT_EQ(BobDrawLayer(dc_, nullptr, e), 0);
  std::vector<GdiCall> lines = rec_->Named("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].points.size(), 4u);
  EXPECT_EQ(lines[0].points[1].x, 20);  // 200 m at 1:100000
  EXPECT_EQ(lines[0].points[2].y, 40);
}

// Every byte of the objects fixture set to 0x00, 0x7F and 0xFF, and every truncation, drawn
// with its symbol file: refused or drawn up to the damage, never a crash or a wild size.
TEST_F(BobDrawTest, ByteMutationsAreDrawnSafely) {
  const std::string good = ReadAll(kData + "objects.bob");
  Write("sym.bsy", ReadAll(kData + "sym.bsy"));
  int complaints = 0;
  TestSetFailureHandler([&](const std::string&) { ++complaints; });  // the boxes are expected
  auto draw = [&](const std::string& bytes) {
    FdlEntry e;
    e.type = kFileBob;
    e.path = Write("m.bob", bytes);
    if (!BobOpenHeader(nullptr, &e, FALSE)) return;
    e.debug = 1;
    BobDrawLayer(dc_, nullptr, &e);
    BobFreeEntry(&e);
    rec_->Clear();
  };
  for (std::size_t i = 0; i < good.size(); ++i)
    for (char v : {'\x00', '\x7F', '\xFF'}) {
      std::string bytes = good;
      bytes[i] = v;
      draw(bytes);
    }
  for (std::size_t n = 0; n < good.size(); n += 3) draw(good.substr(0, n));
  TestSetFailureHandler(nullptr);
  TestClearAnswers();
  EXPECT_GT(complaints, 0);
}

}  // namespace
