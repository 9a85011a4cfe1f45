// Shape layers drawn into a memory bitmap, one world metre to a pixel: fills without outline,
// holes, hatches and table patterns, the polygon point limit, a geographic layer placed by
// cs2cs, colours in step after a null record, the lookup-failure mode, and gdal_rasterize's
// picture of the same polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "layers/asx.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "tests/layers/asx_fixtures.h"
#include "tests/support/memory_dc.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Draws small shape layers into a 200 by 100 pixel memory bitmap and checks the result pixel by
// pixel. The fixture writes the shared shape files and tables into a temporary folder and puts its
// own projection into the program-wide state. A test sets the window on the world with View, then
// Draw writes a description, loads it into the fixture's entry and paints it. Tests that must
// change the layer between loading and drawing, or stop the drawing, make those calls themselves.
// The pictures are judged by exact colours, by recorded GDI calls, or against cs2cs and
// gdal_rasterize.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The closing newline matters: Draw puts the [Display] heading straight after this text.
const char* const kUtm = "Projection=proj=utm,ellps=clrk66,zone=15\n";

// Holds one layer at a time in entry_. The program's projection is shared state, so it is swapped
// for a fresh one in SetUp and put back in TearDown, whatever the test did with it.
class AsxDrawTest : public TempTreeTest {
 protected:
  AsxDrawTest() : TempTreeTest("asxdraw") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    asxfix::WritePolygons(root_.string());
    asxfix::WriteArcs(root_.string());
    asxfix::WriteThemes((root_ / "themes.dbf").string());
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    View(0, 0, 1);
  }
  void TearDown() override {
    // A state is there only when a load succeeded. The layer is released while the test's
    // projection is still the program's current one.
    if (entry_.state) AsxUnloadLayer(nullptr, &entry_);
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  // The bitmap's pixel (col, row) shows world (x0 + col * m, y0 + row * m): rows go north.
  void View(double x0, double y0, double metresPerPixel) {
    // Scale 10000 makes a pixel 0.1 mm on paper: 0.1 mm times 10000 is 1 m. The clip box is
    // exactly the bitmap, so View(15, 0, 1) shows x 15 to 215 and y 0 to 100.
    MapScale s;
    s.scale = float(10000 * metresPerPixel);
    s.worldX = float(x0), s.worldY = float(y0);
    s.clipXmin = float(x0), s.clipXmax = float(x0 + dc_.w * metresPerPixel);
    s.clipYmin = float(y0), s.clipYmax = float(y0 + dc_.h * metresPerPixel);
    MapSetScale(&s);
  }
  // Loads the description (its [ShapeFile] and [Display] lines) and draws it.
  void Draw(const std::string& shapeFile, const std::string& display,
            const std::string& projection = kUtm) {
    // The projection text sits inside [ShapeFile], so a caller can add further keys of that
    // section to it, each ended by a newline.
    Write("layer.asx",
          "[ShapeFile]\nFileName=" + shapeFile + "\n" + projection + "[Display]\n" + display);
    // A fresh entry forgets the layer the old one held without unloading it, so call Draw once in
    // a test. A failed load leaves Draw at the ASSERT, but the calling test goes on.
    entry_ = FdlEntry();
    entry_.type = kFileAsx;
    entry_.path = (root_ / "layer.asx").string();
    ASSERT_TRUE(AsxLoadLayer(nullptr, &entry_, "", FALSE));
    // A result of 0 means the drawing ran to its end; the Escape test gets 1.
    EXPECT_EQ(AsxDrawLayer(dc_.dc, nullptr, &entry_), 0);
  }
  // Counts exact matches only, so a blended or nearly equal colour is not counted.
  int Count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : dc_.Pixels()) n += p == c;
    return n;
  }

  MemoryDc dc_{200, 100};
  FdlEntry entry_;
  Projection* saved_ = nullptr;
};

TEST_F(AsxDrawTest, FillThemeWithoutLineDrawsNoOutline) {
  Draw("units.shp", "Fill=@UNIT,themes.dbf\nAttributes=units.dbf\n");
  EXPECT_EQ(dc_.At(5, 5), kRed);
  EXPECT_EQ(dc_.At(25, 5), kGreen);
  EXPECT_EQ(dc_.At(45, 5), kWhite);  // Qx has no item
  EXPECT_EQ(dc_.At(65, 5), kWhite);  // a blank key
  EXPECT_EQ(Count(kBlack), 0);
  // The tolerance takes in either treatment of the edges: 9 by 9 pixels give 81, 11 by 11 give
  // 121, and both lie within 75 to 125.
  EXPECT_NEAR(Count(kRed), 100, 25);
}

TEST_F(AsxDrawTest, HoleStaysEmptyAndBothRingsAreOutlined) {
  // The outer ring runs clockwise and the hole the other way round, from x and y 20 to 40. Pixel
  // (50, 30) lies beyond the hole on the same row, so the fill has to start again after it.
  asxfix::Record ring{
      {asxfix::Square(0, 0, 60), {{20, 20}, {40, 20}, {40, 40}, {20, 40}, {20, 20}}}};
  ASSERT_TRUE(shapewrite::Write((root_ / "hole.shp").string(), 5, {ring}));
  Draw("hole.shp", "Line=black Solid\nFill=red\n");
  EXPECT_EQ(dc_.At(10, 10), kRed);
  EXPECT_EQ(dc_.At(30, 30), kWhite);
  EXPECT_EQ(dc_.At(50, 30), kRed);
  EXPECT_EQ(dc_.At(20, 30), kBlack);  // the hole's edge
  EXPECT_EQ(dc_.At(0, 30), kBlack);
}

TEST_F(AsxDrawTest, HorizontalHatchRulesWholeRows) {
  asxfix::Record big{{asxfix::Square(0, 0, 60)}};
  ASSERT_TRUE(shapewrite::Write((root_ / "big.shp").string(), 5, {big}));
  Draw("big.shp", "Pattern=blue #-\n");
  // Each row across the inside of the square must be wholly blue or wholly clear, which a slanted,
  // vertical or broken hatch would fail. The five pixels left out at each side keep the edges out
  // of the comparison.
  int ruled = 0, clear = 0;
  for (int row = 5; row < 55; ++row) {
    std::string s = dc_.Row(row, kBlue, 5, 50);
    if (s == std::string(50, '#'))
      ++ruled;
    else if (s == std::string(50, '.'))
      ++clear;
    else
      ADD_FAILURE() << "row " << row << ": " << s;
  }
  EXPECT_GT(ruled, 3);
  EXPECT_GT(clear, ruled);
}

TEST_F(AsxDrawTest, TablePatternOfAPatternTheme) {
  Write("checks.pat",
        "#BeginPattern checks\nX.X.X.X.\n.X.X.X.X\nX.X.X.X.\n.X.X.X.X\n"
        "X.X.X.X.\n.X.X.X.X\nX.X.X.X.\n.X.X.X.X\n#EndPattern\n");
  std::vector<DbfFieldSpec> fields = {{'C', "KEY", 12},
                                      {'C', "ITEM", 12},
                                      {'C', "DESC", 20},
                                      {'C', "COLOUR", 22},
                                      {'C', "STYLE", 20}};
  // Qa uses the pattern as the table has it and Qb the same one with "!" before its name, so the
  // first two squares can be compared directly.
  ASSERT_TRUE(asxfix::WriteDbf((root_ / "patterns.dbf").string(), fields,
                               {{"UNIT", "Type", "Pattern"},
                                {"UNIT", "Title", "Checks", "black"},
                                {"UNIT", "PatternTable", "checks.pat"},
                                {"UNIT", "Qa", "Checked", "blue", "checks"},
                                {"UNIT", "Qb", "Inverted", "blue", "!checks"}}));
  Draw("units.shp", "Pattern=@UNIT,patterns.dbf\nAttributes=units.dbf\n");
  // Half of every 8 x 8 block in the pattern colour, the rest in the fill's white.
  int blue = 0, white = 0;
  // Any 8 by 8 window of the checkerboard holds 4 set cells in each of 8 rows, 32 in all, so the
  // count does not depend on where the brush starts. The window begins at 1 to stay off the edge.
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 9; ++x) (dc_.At(x, y) == kBlue ? blue : white) += 1;
  EXPECT_EQ(blue, 32);
  EXPECT_EQ(white, 32);
  // The inverted pattern swaps the two colours pixel for pixel.
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 9; ++x)
      EXPECT_NE(dc_.At(x, y) == kBlue, dc_.At(x + 20, y) == kBlue) << x << "," << y;
}

// Both circles are valid files of the same size on the map and differ only in their number of
// points, one on each side of the limit.
TEST_F(AsxDrawTest, PolygonOfMoreThan16383PointsIsNotDrawn) {
  auto circle = [](double cx, int n) {
    asxfix::Part p;
    for (int i = 0; i < n; ++i) {
      // The negative angle runs the ring clockwise, as an outer ring has to.
      const double a = -2 * 3.14159265358979 * i / n;
      p.push_back({cx + 20 * std::cos(a), 50 + 20 * std::sin(a)});
    }
    // Closing the ring adds a point: 19999 becomes 20000, above 16383. The second circle's 16000
    // becomes 16001, which is still below it.
    p.push_back(p.front());
    return asxfix::Record{{p}};
  };
  ASSERT_TRUE(shapewrite::Write((root_ / "circles.shp").string(), 5,
                                {circle(50, 19999), circle(150, 16000)}));
  Draw("circles.shp", "Fill=red\n");
  EXPECT_EQ(dc_.At(50, 50), kWhite);  // 20000 points
  EXPECT_EQ(dc_.At(150, 50), kRed);
}

// The empty record in the middle owns the second table row. If it did not use that row up, the
// third shape would take the second "Qa" and come out red instead of green.
TEST_F(AsxDrawTest, ColoursStayInStepAfterANullRecord) {
  ASSERT_TRUE(shapewrite::Write((root_ / "nulls.shp").string(), 5,
                                {{{asxfix::Square(0, 0, 10)}}, {}, {{asxfix::Square(40, 0, 10)}}}));
  ASSERT_TRUE(asxfix::WriteDbf((root_ / "nulls.dbf").string(), {{'C', "UNIT", 8}},
                               {{"Qa"}, {"Qa"}, {"Qb"}}));
  Draw("nulls.shp", "Fill=@UNIT,themes.dbf\nAttributes=nulls.dbf\n");
  EXPECT_EQ(dc_.At(5, 5), kRed);
  EXPECT_EQ(dc_.At(45, 5), kGreen);
}

TEST_F(AsxDrawTest, LookupFailureModeDrawsOnlyTheRecordsWithoutStyleAndCountsThem) {
  Write("layer.asx", std::string("[ShapeFile]\nFileName=units.shp\n") + kUtm +
                         "[Display]\nFill=@UNIT,themes.dbf\nAttributes=units.dbf\n");
  // Loaded here and not through Draw, because the flag has to be set between loading and drawing.
  entry_.type = kFileAsx;
  entry_.path = (root_ / "layer.asx").string();
  ASSERT_TRUE(AsxLoadLayer(nullptr, &entry_, "", FALSE));
  AsxLayerOf(&entry_)->fillTheme.showLookupFailures = 1;
  // The answer is queued first because the box comes up inside the draw call. The two failures are
  // Qx, which has no item, and the blank key. In this mode they are painted red, while the two
  // polygons that were found stay undrawn.
  TestAnswerMessageBox(IDOK, "2 polygons had lookup failures");
  EXPECT_EQ(AsxDrawLayer(dc_.dc, nullptr, &entry_), 0);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Lookup Failures");
  EXPECT_EQ(dc_.At(5, 5), kWhite);
  EXPECT_EQ(dc_.At(25, 5), kWhite);
  EXPECT_EQ(dc_.At(45, 5), kRed);
  EXPECT_EQ(dc_.At(65, 5), kRed);
}

TEST_F(AsxDrawTest, GeographicLayerLandsWhereCs2csPutsItsCorners) {
  asxfix::Record r{
      {{{-93.90, 49.40}, {-93.90, 49.45}, {-93.84, 49.45}, {-93.84, 49.40}, {-93.90, 49.40}}}};
  ASSERT_TRUE(shapewrite::Write((root_ / "geo.shp").string(), 5, {r}));
  // Only the south-west and north-east corners are converted, in that order. cs2cs prints x, y and
  // z for each point, and z is read past.
  ToolRun run = RunOutsideTool({"cs2cs", "-f", "%.2f", "+proj=lonlat", "+ellps=clrk66", "+to",
                                "+proj=utm", "+zone=15", "+ellps=clrk66"},
                               Write("corners.txt", "-93.90 49.40\n-93.84 49.45\n"));
  ASSERT_TRUE(run.ok);
  std::istringstream out(run.out);
  double x0, y0, z, x1, y1;
  ASSERT_TRUE(out >> x0 >> y0 >> z >> x1 >> y1 >> z);
  char utm[] = "proj=utm,ellps=clrk66,zone=15";
  // The map's projection has to be running before the geographic layer is drawn, since the layer's
  // own coordinates are only degrees.
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  ASSERT_TRUE(StartProjection(Program().projection));
  // Rounding down to 100 m and stepping back 1000 m leaves a margin of 10 to 11 pixels at the west
  // and south, so those edges of the polygon are inside the bitmap.
  View(std::floor(x0 / 100) * 100 - 1000, std::floor(y0 / 100) * 100 - 1000, 100);
  Draw("geo.shp", "Fill=red\n", "Projection=#LongLatDegrees\n");
  // The map scale is read back because it holds the origin as floats, the values the drawing
  // really used. The tolerance of 1.5 pixels is 150 m here.
  MemoryDc::Box ink = dc_.Ink();
  MapScale s;
  MapGetScale(&s);
  // Rows go north from the world origin: pixel (col, row) covers [x, x + 100) metres.
  EXPECT_NEAR(ink.left, (x0 - s.worldX) / 100, 1.5);
  EXPECT_NEAR(ink.right, (x1 - s.worldX) / 100, 1.5);
  EXPECT_NEAR(ink.top, (y0 - s.worldY) / 100, 1.5);
  EXPECT_NEAR(ink.bottom, (y1 - s.worldY) / 100, 1.5);
}

TEST_F(AsxDrawTest, PolygonsAgreeWithGdalRasterize) {
  asxfix::Part triangle = {{100, 10}, {130, 90}, {190, 20}, {100, 10}};
  asxfix::Record twoParts{{asxfix::Square(10, 60, 30), triangle}};
  asxfix::Record holed{
      {asxfix::Square(10, 5, 45), {{20, 15}, {40, 15}, {40, 40}, {20, 40}, {20, 15}}}};
  ASSERT_TRUE(shapewrite::Write((root_ / "mix.shp").string(), 5, {twoParts, holed}));
  Draw("mix.shp", "Fill=red\n");
  const std::string raw = (root_ / "mix.raw").string();
  // The -te box and -ts size give gdal_rasterize the same 200 by 100 grid of one-metre cells as
  // View(0, 0, 1). The ENVI output is bare pixels, one byte each, hence the 20000 bytes checked
  // below.
  ASSERT_TRUE(
      RunOutsideTool({"gdal_rasterize", "-q", "-burn", "255", "-ot", "Byte", "-te", "0", "0", "200",
                      "100", "-ts", "200", "100", "-of", "ENVI", (root_ / "mix.shp").string(), raw})
          .ok);
  const std::string burnt = Read(raw);
  ASSERT_EQ(burnt.size(), 200u * 100u);
  int differ = 0, inside = 0;
  for (int row = 0; row < 100; ++row)
    for (int col = 0; col < 200; ++col) {
      // The raster starts at the north and the bitmap at the south, so bitmap row 0 is raster row
      // 99, which begins at byte 19800.
      const bool theirs = burnt[std::size_t((99 - row) * 200 + col)] != 0;  // north-up rows
      const bool ours = dc_.At(col, row) == kRed;
      inside += theirs;
      differ += theirs != ours;
    }
  // The shapes cover 900 + 3450 + 1525 = 5875 square metres, so an almost empty raster cannot
  // pass. One pixel in twenty, about 290, may differ, which leaves room for another rule at the
  // edges.
  EXPECT_GT(inside, 4000);
  EXPECT_LT(differ, inside / 20) << "pixels that differ from gdal_rasterize";
}

TEST_F(AsxDrawTest, MidArrowPointsWithTheArcAndNeverAtABreakOrOnOnePoint) {
  asxfix::Record east{{{{0, 50}, {60, 50}, {120, 50}, {180, 50}}}};
  // Two parts: the middle of the joined list is the break between them.
  asxfix::Record parted{{{{0, 85}, {40, 85}}, {{150, 85}, {190, 85}}}};
  asxfix::Record single{{{{50, 20}}}};
  ASSERT_TRUE(shapewrite::Write((root_ / "flow.shp").string(), 3, {east, parted, single}));
  // At this scale 2 mm is 20 m. The east arc has four points, its middle is the third at x 120,
  // and the head reaches back to about x 100. With 30 degrees to each side it is about 23 pixels
  // high, inside the band of rows tested.
  Draw("flow.shp", "Line=black Solid\nArrow=mid black red 30 90 2\n");
  // The head (2 mm: 20 pixels) has its tip at the third point, behind it to the west.
  int behind = 0, ahead = 0, elsewhere = 0;
  for (const POINT& p : dc_.InkPoints()) {
    if (dc_.At(p.x, p.y) != kRed) continue;
    if (p.y > 35 && p.y < 65 && p.x >= 95 && p.x < 120)
      ++behind;
    else if (p.y > 35 && p.y < 65 && p.x > 121)
      ++ahead;
    else if (!(p.y > 70 && p.x >= 15 && p.x <= 41))
      ++elsewhere;
  }
  EXPECT_GT(behind, 20);
  EXPECT_EQ(ahead, 0);
  EXPECT_EQ(elsewhere, 0);  // the parted arc's arrow ends its first part; none on the point
  // The arc itself runs through this pixel in black, so red shows that the head is painted over
  // the line.
  EXPECT_EQ(dc_.At(30, 85), kRed);
}

// Four polygons share two table rows. The last two have no row to take a colour from, and the
// final count shows that no pixel has any colour but red, green and white.
TEST_F(AsxDrawTest, AShortAttributeTableStopsTheDrawingAtItsEnd) {
  ASSERT_TRUE(
      asxfix::WriteDbf((root_ / "short.dbf").string(), {{'C', "UNIT", 8}}, {{"Qa"}, {"Qb"}}));
  std::filesystem::copy_file(root_ / "units.shp", root_ / "short.shp");
  Draw("short.shp", "Fill=@UNIT,themes.dbf\nAttributes=short.dbf\n");
  EXPECT_EQ(dc_.At(5, 5), kRed);
  EXPECT_EQ(dc_.At(25, 5), kGreen);
  EXPECT_EQ(Count(kRed) + Count(kGreen) + Count(kWhite), dc_.w * dc_.h);
}

TEST_F(AsxDrawTest, InterpolationStepsTheOutlineAtMostThatFarApart) {
  GdiRecorder rec(dc_.dc);
  // Interpolate is appended to the projection line so that it lands in [ShapeFile].
  Draw("units.shp", "Fill=red\n", std::string(kUtm) + "Interpolate=2\n");
  std::vector<GdiCall> polygons = rec.Named("Polygon");
  ASSERT_EQ(polygons.size(), 4u);
  // A 10 m square in steps of 2 m: at least 5 points a side.
  for (const GdiCall& p : polygons) EXPECT_GE(p.points.size(), 20u);
  EXPECT_EQ(dc_.At(5, 5), kRed);
}

TEST_F(AsxDrawTest, DamagedRecordIsNamedOnceAndTheOthersAreDrawn) {
  // Its parts point past its points: only reading its data finds that.
  std::filesystem::copy_file(KESTROV_TEST_DATA "/shape/part_index_past_points.shp",
                             root_ / "damaged.shp");
  View(0, 0, 2);
  // One answer for one box: the second draw below has none waiting and must not ask.
  TestAnswerMessageBox(IDOK, "damaged records are not drawn");
  Draw("damaged.shp", "Fill=red\n");
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, (root_ / "damaged.shp").string());
  EXPECT_NE(TestLastMessageBoxes()[0].text.find("record 1"), std::string::npos)
      << TestLastMessageBoxes()[0].text;
  EXPECT_GT(Count(kRed), 0);
  // Drawn again: nothing more is said.
  EXPECT_EQ(AsxDrawLayer(dc_.dc, nullptr, &entry_), 0);
  EXPECT_EQ(TestLastMessageBoxes().size(), 1u);
}

TEST_F(AsxDrawTest, RecordsOutsideTheViewAreNotDrawnAndTheirRowsStayInStep) {
  GdiRecorder rec(dc_.dc);
  View(15, 0, 1);  // from x 15: the first square is out, the second (Qb) and the rest are in
  // The skipped first square still has to use up its table row. Otherwise the second would be
  // looked up as Qa and drawn red.
  Draw("units.shp", "Fill=@UNIT,themes.dbf\nAttributes=units.dbf\n");
  EXPECT_EQ(rec.Named("Polygon").size(), 1u);  // Qb; Qx and the blank key have no item
  EXPECT_EQ(dc_.At(10, 5), kGreen);            // world x 25
  // A view that misses the layer's box draws nothing at all.
  rec.Clear();
  View(500, 500, 1);
  EXPECT_EQ(AsxDrawLayer(dc_.dc, nullptr, &entry_), 0);
  EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(AsxDrawTest, EscapeAfterTheSecondPolygonEndsTheLayer) {
  HWND window =
      CreateWindow("STATIC", "map", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Write("layer.asx",
        std::string("[ShapeFile]\nFileName=units.shp\n") + kUtm + "[Display]\nFill=red\n");
  entry_.type = kFileAsx;
  entry_.path = (root_ / "layer.asx").string();
  ASSERT_TRUE(AsxLoadLayer(nullptr, &entry_, "", FALSE));
  int drawn = 0;
  // The key press is posted from inside the second Polygon call, so it is waiting in the window's
  // queue when the drawing next looks. The fixed fill would otherwise draw all four squares.
  GdiSetCallSink(dc_.dc, [&](const GdiCall& c) {
    if (c.name == "Polygon" && ++drawn == 2) PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(AsxDrawLayer(dc_.dc, window, &entry_), 1);
  // The sink refers to locals of this test, while the bitmap lives on in the fixture, so it is
  // removed before they go.
  GdiSetCallSink(dc_.dc, {});
  EXPECT_EQ(drawn, 2);
  DestroyWindow(window);
}

}  // namespace
