// Whole picks in the map window over a tiny object file and a tiny shape theme: points within
// the tolerance offered nearest first, polygons with ids (holes, stop on first, line styles
// only in line mode), shape records with their pick actions, ESC, a damaged file, and the
// pick options dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/startup/options.h"
#include "app/view/mapview.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/pick_ids.h"
#include "resources/viewer_ids.h"
#include "tests/layers/asx_fixtures.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

const char kUtm[] = "proj=utm,ellps=clrk66,zone=15";

struct Feature {
  int style;
  const char* id;
  std::vector<FloatPoint> points;
};

// Points DH3, DH5 and DH11 at 3, 5 and 11 m from (1000, 1000); polygons and lines to the
// north-east.
bool WriteObjects(const std::string& path) {
  const FloatPoint br = kGeoBreakMax;
  const std::vector<Feature> features = {
      {0, "A1", {{2000, 2000}, {2000, 2100}, {2100, 2100}, {2100, 2000}, {2000, 2000}}},
      {0, "A2", {{2050, 2050}, {2050, 2150}, {2150, 2150}, {2150, 2050}, {2050, 2050}}},
      {0, "", {{2200, 2000}, {2200, 2100}, {2300, 2100}, {2300, 2000}, {2200, 2000}}},
      {1, "R1", {{2000, 2300}, {3000, 2300}, {3000, 2300.5f}}},
      {0,
       "H1",
       {{2400, 2400},
        {2400, 2600},
        {2600, 2600},
        {2600, 2400},
        {2400, 2400},
        br,
        {2450, 2450},
        {2550, 2450},
        {2550, 2550},
        {2450, 2550},
        {2450, 2450}}},
      {1, "R2", {{2000, 2050}, {2100, 2050}}},
  };
  BobHeader h;
  std::snprintf(h.projection, sizeof h.projection, "%s", kUtm);
  h.polyStyles = 2;
  h.polygons = std::int16_t(features.size());
  h.polygonsWithId = 5;
  h.longestPolygon = 11;
  h.longestString = 5;
  h.extent = {990, 3000, 990, 2600};
  h.pointStyles = 1;
  h.points = 3;
  PolyStyle styles[2];
  styles[0].filled = 1;
  styles[0].fillColour = RGB(255, 0, 0);
  std::snprintf(styles[0].name, sizeof styles[0].name, "area");
  styles[1].lineColour = RGB(0, 0, 255);
  std::snprintf(styles[1].name, sizeof styles[1].name, "road");
  PointStyle holes;
  holes.filled = 1;
  holes.sizeMin = holes.sizeMax = 2;
  holes.valueMax = 1;
  holes.stats.count = 3;
  std::snprintf(holes.name, sizeof holes.name, "holes");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = BobWriteVersion(f) && BobWriteHeader(f, h) && BobWritePolyStyles(f, 2, styles);
  const long stylesAt = std::ftell(f);
  ok = ok && BobWritePointStyles(f, 1, &holes);
  holes.firstPoint = std::int32_t(std::ftell(f));
  const struct {
    float x, y;
    const char* id;
  } points[] = {{1011, 1000, "DH11"}, {1000, 995, "DH5"}, {1003, 1000, "DH3"}};
  for (const auto& p : points) {
    BobPointRecord r;
    r.x = p.x, r.y = p.y, r.value = 1;
    ok = ok && BobWritePoint(f, r, p.id);
  }
  for (const Feature& ft : features) {
    BobPolygonHeader ph;
    ph.style = std::int16_t(ft.style);
    ph.n = std::int32_t(ft.points.size());
    WorldRectSetEmpty(&ph.extent);
    for (const FloatPoint& q : ft.points)
      if (!GeoIsBreak(q)) WorldRectIncludePoint(&ph.extent, q.x, q.y);
    BobPolygonId id;
    std::snprintf(id.text, sizeof id.text, "%s", ft.id);
    ok = ok && BobWritePolygon(f, ph, &id, ft.points.data());
  }
  ok = ok && std::fseek(f, stylesAt, SEEK_SET) == 0 && BobWritePointStyles(f, 1, &holes);
  return std::fclose(f) == 0 && ok;
}

class PickObjectsTest : public TempTreeTest {
 protected:
  PickObjectsTest() : TempTreeTest("pickobjects") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    MapState() = MapWindowState{};
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
  }
  void TearDown() override {
    FdlRemoveAll();
    TestResetWindows();
    TempTreeTest::TearDown();
  }
  void LoadObjects() {
    const std::string path = (root_ / "drill.bob").string();
    ASSERT_TRUE(WriteObjects(path));
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  }
  // units.shp (four squares) or arcs.shp (two arcs) with the pick action.
  void LoadShapes(const char* name, const std::string& pickAction) {
    asxfix::WritePolygons(root_.string());
    asxfix::WriteArcs(root_.string());
    {
      const std::string asx =
          Write(std::string(name) + ".asx",
                std::string("[ShapeFile]\nFileName=") + name + ".shp\nProjection=" + kUtm +
                    "\n[Display]\n" + (name[0] == 'u' ? "Fill=red\n" : "Line=black Solid\n") +
                    "Attributes=" + name + ".dbf\n[Auxiliary]\nPickAction=" + pickAction + "\n");
      ASSERT_TRUE(FdlAddFile(nullptr, asx.c_str(), "", FALSE, 0));
    }
  }
  // 1:100 from (x0, y0) by default: a pixel is a few centimetres (logical units are 16-bit).
  void View(float x0, float y0, float scale = 100) { TestSetPickView(x0, y0, scale); }
  POINT Client(float x, float y) { return TestMapClientPoint(map_, x, y); }
  // The box the picked feature's actions showed.
  std::string Shown() const {
    return TestLastMessageBoxes().empty() ? "" : TestLastMessageBoxes().back().text;
  }
  HWND map_ = nullptr;
};

TEST_F(PickObjectsTest, PointsWithinTheToleranceNearestFirst) {
  LoadObjects();
  View(950, 950);
  TestAnswerPopupMenu(1002);
  TestAnswerMessageBox(IDOK, "id=\"DH3\"");
  const TestImage before = TestCaptureWindow(map_);
  EXPECT_EQ(PickPoint(map_, Client(1000, 1000)), 1);
  EXPECT_EQ(TestCaptureWindow(map_).pixels, before.pixels);  // ellipse and mark gone
  ASSERT_EQ(TestLastPopupMenus().size(), 1u);
  const std::vector<std::string>& items = TestLastPopupMenus()[0].items;
  ASSERT_EQ(items.size(), 4u);  // title, separator, DH3, DH5; DH11 is beyond 10 m
  EXPECT_EQ(items[0], "Choices (increasing distance from pick point) are:");
  EXPECT_EQ(items[2].rfind("  1: id=DH3 (holes)", 0), 0u) << items[2];
  EXPECT_EQ(items[3].rfind("  2: id=DH5 (holes)", 0), 0u) << items[3];
  EXPECT_NE(Shown().find("(x,y):\t(1003,1000) m"), std::string::npos) << Shown();
  EXPECT_EQ(TestLastMessageBoxes().back().caption, (root_ / "drill.bob").string());

  // The menu closed without a choice: nothing runs, nothing is left drawn.
  TestAnswerPopupMenu(0);
  EXPECT_EQ(PickPoint(map_, Client(1000, 1000)), 0);
  EXPECT_EQ(TestCaptureWindow(map_).pixels, before.pixels);
  // Nothing near: one beep.
  const int beeps = MessageBeepCount();
  EXPECT_EQ(PickPoint(map_, Client(1030, 1030)), 0);
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
}

TEST_F(PickObjectsTest, PolygonsAndLinesOfTheObjectFile) {
  LoadObjects();
  View(1990, 1990, 1000);
  struct Case {
    const char* what;
    FloatPoint at;
    BOOL polygons, stopOnFirst;
    std::vector<std::string> offered;  // one: no menu
  } cases[] = {
      {"the overlap, stop on first", {2075, 2075}, TRUE, TRUE, {"A1"}},
      {"the overlap, all", {2075, 2075}, TRUE, FALSE, {"A1", "A2"}},
      {"no id: nothing", {2250, 2050}, TRUE, FALSE, {}},
      {"in the hole: nothing", {2500, 2500}, TRUE, FALSE, {}},
      {"in the ring", {2420, 2500}, TRUE, FALSE, {"H1"}},
      {"a road over a polygon, polygon mode", {2020, 2052}, TRUE, FALSE, {"A1"}},
      {"the same in line mode", {2020, 2052}, FALSE, FALSE, {"R2"}},
      {"beside a long segment ending in a short one", {2500, 2306}, FALSE, FALSE, {"R1"}},
  };
  for (const Case& c : cases) {
    PickOpts().stopOnFirstPolygon = c.stopOnFirst;
    TestClearAnswers();
    if (c.offered.size() > 1) TestAnswerPopupMenu(1003);
    if (!c.offered.empty()) TestAnswerMessageBox(IDOK, "Id: " + c.offered.back());
    const int beeps = MessageBeepCount();
    EXPECT_EQ(PickFeature(map_, Client(c.at.x, c.at.y), c.polygons), c.offered.empty() ? 0 : 1)
        << c.what;
    EXPECT_EQ(MessageBeepCount(), beeps + (c.offered.empty() ? 1 : 0)) << c.what;
    if (c.offered.size() > 1) {
      ASSERT_EQ(TestLastPopupMenus().size(), 1u) << c.what;
      EXPECT_EQ(TestLastPopupMenus()[0].items[0], "Choices are:");
      EXPECT_EQ(TestLastPopupMenus()[0].items.size(), c.offered.size() + 2) << c.what;
    } else {
      EXPECT_TRUE(TestLastPopupMenus().empty()) << c.what;
    }
    EXPECT_EQ(TestPendingAnswers(), 0) << c.what;
  }
  PickOpts().stopOnFirstPolygon = TRUE;
}

TEST_F(PickObjectsTest, ShapeRecordsWithTheirPickActions) {
  LoadShapes("units", "@NAME");
  View(-10, -10);
  TestAnswerMessageBox(IDOK, "Id: first\n");
  EXPECT_EQ(PickFeature(map_, Client(5, 5), TRUE), 1);
  // A record whose action field is blank is no candidate.
  TestAnswerMessageBox(IDOK, "Id: blank\n");
  EXPECT_EQ(PickFeature(map_, Client(65, 5), TRUE), 1);
  const int beeps = MessageBeepCount();
  EXPECT_EQ(PickFeature(map_, Client(15, 5), TRUE), 0);  // between the squares
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  // The first record's part count damaged: one box naming the file, nothing chosen.
  const std::string shp = (root_ / "units.shp").string();
  std::string bytes = Read(shp);
  bytes.replace(144, 4, std::string("\xff\xff\xff\x7f", 4));
  Write("units.shp", bytes);
  TestClearAnswers();
  TestAnswerMessageBox(IDOK, "units.shp");
  EXPECT_EQ(PickFeature(map_, Client(25, 5), TRUE), 0);
  EXPECT_EQ(TestLastMessageBoxes().size(), 1u);
}

TEST_F(PickObjectsTest, ShapeArcsByRecordNumber) {
  LoadShapes("arcs", "#");
  View(-10, -10);
  MapView().linePickTolerance = 12;
  TestAnswerPopupMenu(1003);
  std::string record;
  TestDialogScript viewer;
  viewer.Call([&](HWND dlg) {
    char text[100] = {};
    GetDlgItemText(dlg, IDC_RV_RECORD, text, sizeof text);
    record = text;
  });
  viewer.Press(IDOK);
  TestScriptDialog(IDD_RECORD_VIEWER, viewer);
  EXPECT_EQ(PickFeature(map_, Client(50, 15), FALSE), 1);
  EXPECT_EQ(record, "Record 2 of 2");  // the record viewer on the second arc's record
  ASSERT_EQ(TestLastPopupMenus().size(), 1u);
  EXPECT_EQ(TestLastPopupMenus()[0].items[2].rfind("  1: id=[d]#1", 0), 0u);
}

TEST_F(PickObjectsTest, EscapeAndADamagedFileEndThePick) {
  LoadObjects();
  View(950, 950);
  const int beeps = MessageBeepCount();
  PostMessage(map_, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(PickPoint(map_, Client(1000, 1000)), 0);
  EXPECT_EQ(MessageBeepCount(), beeps);  // ended, not "nothing found"
  EXPECT_TRUE(TestLastPopupMenus().empty());
  // The file cut inside its point records after it was listed: one box naming it.
  const std::string path = (root_ / "drill.bob").string();
  const auto size = std::filesystem::file_size(path);
  const FdlEntry* e = FdlGetEntry(FdlFindType(kFileBob));
  const auto firstPoint = std::uintmax_t(BobPointStyles(e)[0].firstPoint);
  std::filesystem::resize_file(path, firstPoint + 40);
  ASSERT_LT(firstPoint + 40, size);
  const TestImage before = TestCaptureWindow(map_);
  TestAnswerMessageBox(IDOK, path);
  EXPECT_EQ(PickPoint(map_, Client(1000, 1000)), 0);
  EXPECT_EQ(TestLastMessageBoxes().size(), 1u);
  EXPECT_EQ(TestCaptureWindow(map_).pixels, before.pixels);
}

TEST_F(PickObjectsTest, OptionsDialogKeepsNoPickAndReadsTheFraction) {
  LoadObjects();
  Options().rightButtonPickMode = kPickNone;
  const float saved = Options().pickTolerance;
  TestScriptDialog(IDD_PICK_OPTIONS,
                   TestDialogScript()
                       .Call([](HWND dlg) {
                         // Only an object file: no flight lines to pick.
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_PICK_FLIGHT)));
                         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_PICK_POINT)));
                       })
                       .SetText(IDC_PICK_FRACTION, "2.5")
                       .Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, IDC_PICK_FRACTION)); })
                       // Enter moves on to the next field; it does not close the dialog.
                       .Key(VK_RETURN)
                       .Call([](HWND dlg) {
                         EXPECT_TRUE(IsWindowVisible(dlg));
                         EXPECT_NE(GetFocus(), GetDlgItem(dlg, IDC_PICK_FRACTION));
                       })
                       .Press(IDOK));
  EXPECT_EQ(MapPickOptions(map_), 0);
  EXPECT_EQ(Options().rightButtonPickMode, kPickNone);
  EXPECT_FLOAT_EQ(Options().pickTolerance, 0.025f);
  // Bad fractions beep and keep the value; Esc keeps the mode and search chosen.
  for (const char* bad : {"0", "101", "abc"}) {
    const int beeps = MessageBeepCount();
    TestScriptDialog(IDD_PICK_OPTIONS, TestDialogScript()
                                           .SetText(IDC_PICK_FRACTION, bad)
                                           .Press(IDC_PICK_POLYGON)
                                           .Press(IDC_PICK_CHECK_ALL)
                                           .Key(VK_ESCAPE));
    EXPECT_EQ(MapPickOptions(map_), Options().rightButtonPickMode == kPickPolygon ? 0 : 1) << bad;
    EXPECT_GT(MessageBeepCount(), beeps) << bad;
    EXPECT_FLOAT_EQ(Options().pickTolerance, 0.025f) << bad;
    EXPECT_EQ(Options().rightButtonPickMode, kPickPolygon);
    EXPECT_FALSE(PickOpts().stopOnFirstPolygon);
  }
  Options().pickTolerance = saved;
  Options().rightButtonPickMode = kPickNone;
  PickOptionsSetDefaults();
}

}  // namespace

namespace {

// Two geographic arcs 0.002 degrees of latitude apart (about 220 m): clicks placed by cs2cs
// pick the nearer alone, so the 100 m tolerance was taken in degrees, and the arcs in long/lat.
TEST_F(PickObjectsTest, GeographicArcsAreSearchedInDegrees) {
  std::vector<asxfix::Record> arcs(2);
  arcs[0].parts.push_back({{-93.5, 45.0}, {-93.4, 45.0}});
  arcs[1].parts.push_back({{-93.5, 45.002}, {-93.4, 45.002}});
  ASSERT_TRUE(shapewrite::Write((root_ / "geo.shp").string(), 3, arcs));
  ASSERT_TRUE(
      asxfix::WriteDbf((root_ / "geo.dbf").string(), {{'C', "NAME", 8}}, {{"south"}, {"north"}}));
  const std::string asx = Write("geo.asx",
                                "[ShapeFile]\nFileName=geo.shp\nProjection=#LongLatDegrees\n"
                                "[Display]\nLine=black Solid\nAttributes=geo.dbf\n"
                                "[Auxiliary]\nPickAction=@NAME\n");
  char utm[] = "proj=utm,ellps=clrk66,zone=15";
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  Program().projection->automatic = 0;
  ASSERT_TRUE(StartProjection(Program().projection));
  ASSERT_TRUE(FdlAddFile(nullptr, asx.c_str(), "", FALSE, 0));
  ToolRun run = RunOutsideTool({"cs2cs", "-f", "%.3f", "+proj=longlat", "+ellps=clrk66", "+to",
                                "+proj=utm", "+zone=15", "+ellps=clrk66"},
                               Write("clicks.txt", "-93.45 45.0005\n-93.45 45.0013\n"));
  ASSERT_TRUE(run.ok);
  std::istringstream out(run.out);
  double x0, y0, x1, y1, z;
  ASSERT_TRUE(out >> x0 >> y0 >> z >> x1 >> y1 >> z);
  View(float(x0) - 50, float(y0) - 50, 1000);
  MapView().linePickTolerance = 100;
  TestAnswerMessageBox(IDOK, "Id: south\n");
  EXPECT_EQ(PickFeature(map_, Client(float(x0), float(y0)), FALSE), 1);
  TestAnswerMessageBox(IDOK, "Id: north\n");
  EXPECT_EQ(PickFeature(map_, Client(float(x1), float(y1)), FALSE), 1);
  EXPECT_TRUE(TestLastPopupMenus().empty());
  // The extent handed on holds long/lat degrees east positive.
  EXPECT_NE(Shown().find("X Extent: [-93.5,-93.4] deg"), std::string::npos) << Shown();
}

}  // namespace

namespace {

// While the choice menu is up, the map window hears no command and no pick button: a right
// click beeps, and a stray command is swallowed instead of reaching the map's dispatcher.
TEST_F(PickObjectsTest, TheChoiceMenuHoldsTheWindowUntilItCloses) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 1000, "Choices are:");
  AppendMenu(menu, MF_SEPARATOR, 1001, nullptr);
  AppendMenu(menu, MF_STRING, 1002, "  1: id=a");
  AppendMenu(menu, MF_STRING, 1003, "  2: id=b");
  const WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLongPtr(map_, GWLP_WNDPROC));
  PostMessage(map_, WM_RBUTTONDOWN, 0, 0);
  PostMessage(map_, WM_COMMAND, 555, 0);  // "Unknown menu item!" if it got through
  const int beeps = MessageBeepCount();
  TestAnswerPopupMenu(1003);
  BOOL lost = TRUE;
  EXPECT_EQ(PickTrackMenu(map_, 0, 0, menu, 2, &lost), 1);
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  EXPECT_FALSE(lost);
  // Closed without a choice: -1, and the window's own procedure is back.
  TestAnswerPopupMenu(0);
  EXPECT_EQ(PickTrackMenu(map_, 0, 0, menu, 2, nullptr), -1);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(map_, GWLP_WNDPROC)), before);
  DestroyMenu(menu);
}

}  // namespace
