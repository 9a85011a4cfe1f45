// The cursor read-out: its formats (the projection's inverse checked against cs2cs), its
// system menu, and measuring with the rubber-band line.
#include "app/view/xy_readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "app/view/xy_readout_grid.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/grids_ids.h"
#include "resources/map_ids.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"

namespace {

// The easting and northing stay the same whatever the degrees are, so a point need not be one real
// place. The cases that vary the degrees use formats that print no metres.
XyReadoutPoint At(double lon, double lat) {
  XyReadoutPoint p;
  p.easting = 460762.94;
  p.northing = 5010627.02;
  p.geographic = true;
  p.longitude = lon;
  p.latitude = lat;
  return p;
}

TEST(XyReadoutFormat, EveryFormat) {
  // Left at its defaults, a probe reports that no grid is listed.
  XyGridProbe none;
  XyGridProbe cell;
  cell.listed = true;
  cell.column = 12;
  cell.row = 7;
  cell.defined = true;
  cell.value = 57123.5;
  cell.units = "nT";
  XyGridProbe undefinedCell = cell;
  undefinedCell.defined = false;
  // The copy keeps its value and its defined flag, so "n/a" can only come from the indexes of -1.
  XyGridProbe outside = cell;
  outside.column = -1;
  outside.row = -1;
  struct Case {
    int format;
    XyReadoutPoint point;
    const XyGridProbe* grid;
    const char* text;
  };
  // Metres are cut, not rounded: 460762.94 shows as 460762. Seconds are rounded with a carry:
  // 75.999999 degrees is 75 59 59.996, which must become 76 0 0 and not 75 59 60. A UTM zone is 6
  // degrees wide, counted from 180 west: for -75.5, 104.5 / 6 gives 17 full zones, hence zone 18
  // with its central meridian at 18 * 6 - 183 = -75. South Atlantic degrees lie outside the NTS
  // sheets, so that case gives "n/a".
  const Case cases[] = {
      {IDM_XY_EN, At(-75.5, 45.25), &none, "(E,N)=(460762,5010627) m"},
      {IDM_XY_LONLAT_SIGNED, At(-75.5, 45.25), &none, "( -75.5000 ,  45.2500) deg"},
      {IDM_XY_LONLAT_NEWS, At(-75.5, 45.25), &none, "( 75.5000 W , 45.2500 N) deg"},
      {IDM_XY_LONLAT_NEWS, At(12.25, -33.5), &none, "( 12.2500 E , 33.5000 S) deg"},
      {IDM_XY_LONLAT_DMS, At(-75.5, 45.25), &none, "( 75 30  0 W, 45 15  0 N) deg"},
      {IDM_XY_LONLAT_DMS, At(-75.999999, 45.0001), &none, "( 76  0  0 W, 45  0  0 N) deg"},
      {IDM_XY_NTS, At(-75.5, 45.25), &none, "31 G/5"},
      {IDM_XY_NTS, At(12.25, -33.5), &none, "n/a"},
      {IDM_XY_UTM, At(-75.5, 45.25), &none, "UTM Zone 18 (CM=-75)"},
      {IDM_XY_UTM, At(3.5, 45.25), &none, "UTM Zone 31 (CM=3)"},
      {IDM_XY_GRID_CELL, At(-75.5, 45.25), &cell, "(c,r)=(12,7) (57123.5 nT)"},
      {IDM_XY_GRID_CELL, At(-75.5, 45.25), &undefinedCell, "(c,r)=(12,7) <undefined>"},
      {IDM_XY_GRID_CELL, At(-75.5, 45.25), &outside, "n/a"},
      {IDM_XY_EN_GRID, At(-75.5, 45.25), &cell, "(E,N)=(460762,5010627) m (57123.5 nT)"},
      {IDM_XY_EN_GRID, At(-75.5, 45.25), &outside, "n/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The old text makes a format that returns true without writing anything fail the comparison.
    std::string text = "old";
    EXPECT_TRUE(MapXyFormat(c.format, c.point, *c.grid, &text));
    EXPECT_EQ(text, c.text);
  }
  // No grid listed: the grid formats leave the text alone; no projection: "n/a".
  std::string text = "old";
  EXPECT_FALSE(MapXyFormat(IDM_XY_GRID_CELL, At(0, 0), none, &text));
  EXPECT_FALSE(MapXyFormat(IDM_XY_EN_GRID, At(0, 0), none, &text));
  EXPECT_EQ(text, "old");
  XyReadoutPoint flat;
  // The cut goes towards zero, so -12.7 becomes -12 and not -13. The northing keeps its default of
  // 0, and the numbers are padded to six and seven places.
  flat.easting = -12.7;
  ASSERT_TRUE(MapXyFormat(IDM_XY_LONLAT_SIGNED, flat, none, &text));
  EXPECT_EQ(text, "n/a");
  ASSERT_TRUE(MapXyFormat(IDM_XY_EN, flat, none, &text));
  EXPECT_EQ(text, "(E,N)=(   -12,      0) m");
}

// Each test gets a map window of its own, but the read-out's format and the program's projection
// are shared between tests, so TearDown puts them back.
class XyReadoutWindow : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    ShowWindow(map_, SW_SHOW);
    // The messages that creating and showing the window left in the queue are handled here, before
    // a test looks at the window.
    TestPumpMessages();
  }
  // This also runs after a skipped test or a failed ASSERT, so the tests need no cleaning up of
  // their own for the read-out, the format or the projection.
  void TearDown() override {
    MapXyDestroyWindow();
    MapXySetFormat(IDM_XY_EN);
    ProjClearCurrent(Program().projection);
    TestResetWindows();
    EXPECT_EQ(TestPendingAnswers(), 0);
  }
  // The search is repeated on each call, so comparing its result with an earlier handle shows
  // whether the window is still the same one.
  HWND Readout() { return FindChild(); }
  HWND FindChild() {
    for (HWND w = GetWindow(map_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      // GetClassName cuts a longer name to 15 characters and the NUL, so a class name that
      // outgrows this buffer would never match.
      char name[16];
      if (GetClassName(w, name, sizeof name) && std::string(name) == kXyClass) return w;
    }
    return nullptr;
  }
  HWND map_ = nullptr;
};

TEST_F(XyReadoutWindow, InverseMatchesCs2cs) {
  char text[] = "proj=utm,ellps=clrk66,zone=18";
  // MapXyPointOf takes no projection argument, so the projection has to be set and started in
  // Program() before the points are converted.
  ASSERT_EQ(ProjSetCurrent(Program().projection, text), 1);
  ASSERT_TRUE(StartProjection(Program().projection));
  // The first point is the place at 75.5 west and 45.25 north, which the last check of this test
  // reads back as text.
  const double points[][2] = {{460762.94, 5010627.02}, {500000, 4982950}, {312345, 5402010}};
  std::string input;
  for (auto& p : points) input += std::to_string(p[0]) + " " + std::to_string(p[1]) + "\n";
  std::string file = testing::TempDir() + "xy_cs2cs.txt";
  {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(input.c_str(), f);
    // The file must be closed before the tool runs, or the points could still sit in the stream's
    // buffer.
    std::fclose(f);
  }
  ToolRun run = RunOutsideTool({"cs2cs", "-f", "%.7f", "+proj=utm", "+zone=18", "+ellps=clrk66",
                                "+to", "+proj=longlat", "+ellps=clrk66"},
                               file);
  if (!run.ok) GTEST_SKIP() << "cs2cs is not available";
  std::istringstream lines(run.out);
  for (auto& p : points) {
    // z takes the height column, which keeps the stream in step with the points.
    double lon, lat, z;
    ASSERT_TRUE(lines >> lon >> lat >> z);
    XyReadoutPoint got = MapXyPointOf(p[0], p[1]);
    // Without this flag the longitude and latitude carry no result, so comparing them would mean
    // nothing.
    ASSERT_TRUE(got.geographic);
    // The map's co-ordinates are floats: half a metre is about 5e-6 degrees.
    EXPECT_NEAR(got.longitude, lon, 2e-5) << p[0];
    EXPECT_NEAR(got.latitude, lat, 2e-5) << p[1];
  }
  std::string shown;
  MapXyFormat(IDM_XY_LONLAT_NEWS, MapXyPointOf(460762.94, 5010627.02), XyGridProbe(), &shown);
  EXPECT_EQ(shown, "( 75.5000 W , 45.2500 N) deg");
}

TEST_F(XyReadoutWindow, SystemMenuFormatsCloseAndShowAgain) {
  MapToggleCursorReadout();
  HWND readout = Readout();
  ASSERT_NE(readout, nullptr);
  RECT client, r;
  GetClientRect(map_, &client);
  GetWindowRect(readout, &r);
  // GetWindowRect answers in screen co-ordinates, while the expected place, the map's upper right
  // corner, is in client co-ordinates.
  POINT topLeft{r.left, r.top};
  ScreenToClient(map_, &topLeft);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(topLeft.x, client.right - 300);
  EXPECT_EQ(topLeft.y, 0);
  EXPECT_EQ(GetMenuState(GetMenu(map_), IDM_XY_CURSOR, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);

  // FALSE fetches the window's own menu; TRUE would reset it to the standard one and lose the
  // added formats.
  HMENU menu = GetSystemMenu(readout, FALSE);
  // GetMenuState answers -1 for an item that does not exist, so these commands must be removed and
  // not just greyed.
  for (WPARAM gone : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_TASKLIST})
    EXPECT_EQ(GetMenuState(menu, UINT(gone), MF_BYCOMMAND), UINT(-1)) << gone;
  char item[80];
  ASSERT_GT(GetMenuString(menu, UINT(IDM_XY_LONLAT_SIGNED), item, sizeof item, MF_BYCOMMAND), 0);
  EXPECT_STREQ(item, "(&Longitude,Latitude) signed degrees");
  // No grid listed: the grid formats are grey.
  EXPECT_TRUE(GetMenuState(menu, IDM_XY_GRID_CELL, MF_BYCOMMAND) & MF_GRAYED);

  // -1003 is an id of 32 bits, not a system code.
  SendMessage(readout, WM_SYSCOMMAND, WPARAM(UINT(IDM_XY_LONLAT_SIGNED)), 0);
  EXPECT_EQ(MapXyGetFormat(), IDM_XY_LONLAT_SIGNED);
  EXPECT_EQ(GetMenuState(menu, UINT(IDM_XY_LONLAT_SIGNED), MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  // The tick must move: choosing one format clears the mark from the one before.
  EXPECT_EQ(GetMenuState(menu, IDM_XY_EN, MF_BYCOMMAND) & MF_CHECKED, 0u);
  ASSERT_TRUE(TestChooseSystemMenuItem(readout, IDM_XY_UTM));
  TestPumpMessages();
  EXPECT_EQ(MapXyGetFormat(), IDM_XY_UTM);

  // Closing hides it through command 313; 313 shows it again in the same place.
  SendMessage(readout, WM_SYSCOMMAND, SC_CLOSE, 0);
  TestPumpMessages();
  // The window is hidden but not destroyed, which is why its handle can still be used here and is
  // found again below.
  EXPECT_FALSE(IsWindowVisible(readout));
  EXPECT_EQ(GetMenuState(GetMenu(map_), IDM_XY_CURSOR, MF_BYCOMMAND) & MF_CHECKED, 0u);
  MapToggleCursorReadout();
  EXPECT_EQ(Readout(), readout);
  EXPECT_TRUE(IsWindowVisible(readout));
  RECT again;
  GetWindowRect(readout, &again);
  EXPECT_EQ(again.left, r.left);
  EXPECT_EQ(again.top, r.top);
}

TEST_F(XyReadoutWindow, MeasuringShowsDistanceAndRestoresCaptionAndPixels) {
  MapScale scale;
  // The scale and origin are fixed so that the measured distance does not depend on what an
  // earlier test left behind.
  scale.scale = 25000;
  scale.worldX = 460000;
  scale.worldY = 5010000;
  MapSetScale(&scale);
  // Measuring writes over the caption, so a known text is set first to compare with afterwards.
  SetWindowText(map_, "Kestrov - survey.fdl");
  // Pending painting is finished before the picture is taken; otherwise a late repaint would count
  // as a difference at the end.
  UpdateWindow(map_);
  TestImage before = TestCaptureWindow(map_);
  POINT a{40, 50}, b{200, 170};
  MapMeasureBegin(map_, a);
  // The stop on the way means that a first line has to be erased before the second is drawn; any
  // remains would show in the final picture.
  MapMeasureTrack(map_, POINT{100, 60});
  MapMeasureTrack(map_, b);
  // The conversion gets pointers, so it works on copies and b stays in device pixels for ending
  // the measurement.
  POINT la = a, lb = b;
  FloatPoint wa, wb;
  MapDeviceToWorld(map_, &la, &wa);
  MapDeviceToWorld(map_, &lb, &wb);
  char expected[64];
  // A distance near zero would let a wrong caption match too easily, so the points must be clearly
  // apart.
  ASSERT_GT(std::hypot(double(wb.x) - wa.x, double(wb.y) - wa.y), 100.0);
  // The cast to long drops the fraction, so the caption is expected to show whole metres, cut and
  // not rounded.
  std::snprintf(expected, sizeof expected, "Map Distance: %ld m",
                long(std::hypot(double(wb.x) - wa.x, double(wb.y) - wa.y)));
  char caption[128];
  GetWindowText(map_, caption, sizeof caption);
  EXPECT_STREQ(caption, expected);
  TestImage during = TestCaptureWindow(map_);
  EXPECT_NE(during.pixels, before.pixels);  // a line is drawn
  // A second start that took effect would save the distance text as the caption to restore, and
  // the check after the end would fail.
  MapMeasureBegin(map_, POINT{5, 5});       // ignored while one runs
  MapMeasureEnd(map_, b);
  GetWindowText(map_, caption, sizeof caption);
  EXPECT_STREQ(caption, "Kestrov - survey.fdl");
  TestImage after = TestCaptureWindow(map_);
  EXPECT_EQ(after.pixels, before.pixels);  // the line is gone, nothing else touched
  MapMeasureTrack(map_, b);                // no measurement: nothing
  GetWindowText(map_, caption, sizeof caption);
  EXPECT_STREQ(caption, "Kestrov - survey.fdl");
}

TEST_F(XyReadoutWindow, GridFormatsOverAListedGridMatchGdal) {
  // Stored from the upper left, so that rows run against the map's northing.
  const std::string grx = std::string(KESTROV_TEST_DATA) + "/grx/ul_row_lsb.grx";
  // Grids left in the list by earlier tests could answer the probe in place of this one.
  FdlRemoveAll();
  GrxRegisterLayerType();
  ASSERT_TRUE(FdlAddFile(map_, grx.c_str(), "", FALSE, 0));
  TestPumpMessages();
  std::vector<std::pair<double, double>> points;
  // These are the centres of 5 x 3 cells, each 100 m wide and 50 m high, from (500050, 5000025) in
  // the south-west to (500450, 5000125) in the north-east.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) points.emplace_back(500000 + 100 * c + 50, 5000000 + 50 * r + 25);
  std::string input = testing::TempDir() + "xy_gdal_points.txt";
  {
    FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_TRUE(f);
    for (auto [x, y] : points) std::fprintf(f, "%.3f %.3f\n", x, y);
    std::fclose(f);
  }
  // The tool prints bare values in the order of the input, so they can be paired with the points
  // by position.
  ToolRun run = RunOutsideTool({"gdallocationinfo", "-valonly", "-geoloc",
                                std::string(KESTROV_TEST_DATA) + "/grx/ul_row_lsb.vrt"},
                               input);
  if (!run.ok) GTEST_SKIP() << "gdallocationinfo is not available";
  std::istringstream values(run.out);
  for (size_t i = 0; i < points.size(); ++i) {
    double expected;
    ASSERT_TRUE(values >> expected);
    XyGridProbe probe = MapXyProbeGrid(points[i].first, points[i].second);
    ASSERT_TRUE(probe.listed);
    std::string text;
    ASSERT_TRUE(MapXyFormat(IDM_XY_GRID_CELL, XyReadoutPoint(), probe, &text));
    char want[80];
    // The points run along each row from the south: i = 7 is column 2, row 1. This grid has no
    // units, which leaves the space before the bracket.
    std::snprintf(want, sizeof want, "(c,r)=(%d,%d) (%g )", int(i % 5), int(i / 5), expected);
    EXPECT_EQ(text, want) << i;
  }
  // The east and north edges lie outside: cells are half-open.
  for (auto [x, y] : {std::pair{500500.0, 5000025.0}, std::pair{500050.0, 5000150.0},
                      std::pair{499999.0, 5000025.0}}) {
    std::string text;
    // The last point is only 1 m west of the grid: -1 / 100 cut towards zero would give column 0,
    // so the index has to be rounded down. This format needs no projection, so "n/a" comes from
    // the probe.
    ASSERT_TRUE(MapXyFormat(IDM_XY_EN_GRID, XyReadoutPoint(), MapXyProbeGrid(x, y), &text));
    EXPECT_EQ(text, "n/a") << x << " " << y;
  }
  // The flag is set only around the removal and then put back, because Program() is shared with
  // the tests that follow.
  Program().quitWithoutAsking = TRUE;
  FdlRemoveAll();
  Program().quitWithoutAsking = FALSE;
}

}  // namespace
