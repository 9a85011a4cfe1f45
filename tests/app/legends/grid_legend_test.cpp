// The grid legend: default layouts and band labels, the labelled thresholds, the ternary
// colours at the corners, the colour bar probed by pixels (vertical and horizontal), and the
// recorded place of the window over the map.
#include "app/legends/grid_legend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/messages.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/map_window.h"
#include "tests/support/memory_dc.h"

namespace {

TEST(GridLegendLayout, DefaultsForOneBandAndComposite) {
  GridLayer one;
  std::snprintf(one.title, kGrxTextSize, "Total field");
  std::snprintf(one.variable, kGrxTextSize, "Magnetic field");
  std::snprintf(one.units, kGrxTextSize, "nT");
  LegendInitGridLayout(&one);
  const GridLegendLayout& l = one.legendLayout;
  EXPECT_EQ(l.leftMargin, 1.0f);
  EXPECT_EQ(l.spaceBelowTopTitle, 0.5f);
  EXPECT_EQ(l.barWidth, 3.0f);
  EXPECT_EQ(l.tickLength, 0.3f);
  EXPECT_EQ(l.decimalPlaces, 1);
  EXPECT_EQ(l.tickLabelInterval, 3);
  EXPECT_STREQ(l.topTitle, "Total field");
  EXPECT_STREQ(l.bottomTitle, "Magnetic field (nT)");
  EXPECT_EQ(l.background, std::int32_t(RGB(255, 255, 255)));
  EXPECT_STREQ(l.bandLabels[0], "");

  GridLayer image;
  image.fileCount = 3;
  std::snprintf(image.bandFiles[0], kGrxPathSize, "C:\\img\\red.byt");
  std::snprintf(image.bandFiles[1], kGrxPathSize, "NONE");
  std::snprintf(image.bandFiles[2], kGrxPathSize, "/data/all.bil");
  image.band[2] = 3;
  image.bandCount[2] = 4;
  std::snprintf(image.compositeLabels[1], kGrxTextSize, "Green");  // a band not given: empty
  std::snprintf(image.variable, kGrxTextSize, "Radiometrics");
  std::string long80(120, 'x');
  std::snprintf(image.title, kGrxTextSize, "%s", long80.c_str());
  LegendInitGridLayout(&image);
  const GridLegendLayout& c = image.legendLayout;
  EXPECT_EQ(c.leftMargin, 0.05f);
  EXPECT_EQ(c.labelHeight, 0.04f);
  EXPECT_EQ(c.barWidth, 0.0f);
  EXPECT_STREQ(c.bandLabels[0], "red");
  EXPECT_STREQ(c.bandLabels[1], "");
  EXPECT_STREQ(c.bandLabels[2], "all (band 3 of 4)");
  EXPECT_STREQ(c.bottomTitle, "Radiometrics");
  EXPECT_EQ(std::string(c.topTitle).size(), 80u);
}

TEST(GridLegendFigures, LabelledThresholdsAndTernaryCorners) {
  std::vector<int> majors;
  for (int j = 0; j < 15; ++j)
    if (LegendIsMajorThreshold(j, 16, 3)) majors.push_back(j);
  EXPECT_EQ(majors, (std::vector<int>{0, 3, 6, 9, 12, 14}));
  EXPECT_TRUE(LegendIsMajorThreshold(5, 16, 0) == false);  // an interval of 0 labels the ends

  double u = 100, s = 2 * u / std::sqrt(3.0);
  struct Case {
    double x, y;
    int model;
    const char* title;
    COLORREF colour;
  };
  const Case cases[] = {
      {0, 0, 0, "", RGB(255, 0, 0)},
      {s, 0, 0, "", RGB(0, 255, 0)},
      {s / 2, u, 0, "", RGB(0, 0, 255)},
      {0, 0, 1, "", RGB(0, 255, 255)},
      {s, 0, 1, "", RGB(255, 0, 255)},
      {s / 2, u, 1, "", RGB(255, 255, 0)},
      {s, 0, 0, "magenta", RGB(0, 255, 0)},
      {0, 0, 0, "magenta", RGB(0, 0, 0)},
      {s / 2, u, 1, "yellow", RGB(255, 255, 0)},
      {0, 0, 1, "yellow", RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + c.title);
    // Channels are truncated: a corner computed through sqrt(3) may land on 254.
    COLORREF got = LegendTernaryColour(c.x, c.y, s, u, c.model, c.title);
    EXPECT_NEAR(GetRValue(got), GetRValue(c.colour), 1);
    EXPECT_NEAR(GetGValue(got), GetGValue(c.colour), 1);
    EXPECT_NEAR(GetBValue(got), GetBValue(c.colour), 1);
  }
}

// A y-up DC over a memory bitmap of w x h: logical (x, y) is device (x, h - y).
void YUp(const MemoryDc& m) {
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExtEx(m.dc, 1, 1, nullptr);
  SetViewportExtEx(m.dc, 1, -1, nullptr);
  SetViewportOrgEx(m.dc, 0, m.h, nullptr);
}

GridLayer FourColours() {
  GridLayer g;
  g.colourCount = 4;
  g.colours[0] = std::int32_t(RGB(255, 0, 0));
  g.colours[1] = std::int32_t(RGB(0, 255, 0));
  g.colours[2] = std::int32_t(RGB(0, 0, 255));
  g.colours[3] = std::int32_t(RGB(255, 255, 0));
  g.levels[0] = 1, g.levels[1] = 2, g.levels[2] = 3;
  LegendInitGridLayout(&g);
  // No titles or labels: every unit is bar or margin.
  GridLegendLayout& l = g.legendLayout;
  l.topTitleHeight = l.bottomTitleHeight = l.spaceBelowTopTitle = l.spaceAboveBottomTitle = 0;
  l.labelHeight = 0;
  l.topMargin = l.bottomMargin = l.leftMargin = 1;
  return g;
}

TEST(GridLegendFigures, ColourBarProbedByPixels) {
  GridLayer g = FourColours();
  {
    // Vertical: 6 units of 20 over 120; cells from y = 20, colour 0 at the bottom.
    MemoryDc m(100, 120);
    YUp(m);
    LegendDrawGridLayer(nullptr, m.dc, RECT{0, 120, 100, 0}, &g);
    EXPECT_EQ(m.DevicePixel(50, 120 - 30), RGB(255, 0, 0));
    EXPECT_EQ(m.DevicePixel(50, 120 - 50), RGB(0, 255, 0));
    EXPECT_EQ(m.DevicePixel(50, 120 - 70), RGB(0, 0, 255));
    EXPECT_EQ(m.DevicePixel(50, 120 - 90), RGB(255, 255, 0));
    EXPECT_EQ(m.DevicePixel(10, 60), RGB(255, 255, 255));  // left margin, background
  }
  {
    // Horizontal: right margin made the left one; 6 units of 20 over 120.
    g.legendLayout.rightMargin = 3;
    MemoryDc m(120, 100);
    YUp(m);
    LegendDrawGridLayer(nullptr, m.dc, RECT{0, 100, 120, 0}, &g);
    EXPECT_EQ(g.legendLayout.rightMargin, g.legendLayout.leftMargin);
    EXPECT_EQ(m.DevicePixel(30, 100 - 40), RGB(255, 0, 0));
    EXPECT_EQ(m.DevicePixel(90, 100 - 40), RGB(255, 255, 0));
  }
  {
    // No background: what lay beneath the legend stays beside the bar.
    g.legendLayout.background = -1;
    MemoryDc m(100, 120);
    m.Fill(RGB(1, 2, 3));
    YUp(m);
    LegendDrawGridLayer(nullptr, m.dc, RECT{0, 120, 100, 0}, &g);
    EXPECT_EQ(m.DevicePixel(10, 60), RGB(1, 2, 3));
  }
}

// ESC over the map window while the ternary triangle fills ends the filling after the row
// it was pressed in, and the map's title comes back; on paper the rows are not polled. Quick
// draw fills 10 rows on the screen, 50 on paper.
TEST(GridLegendFigures, EscapeEndsTheTernaryTriangleAfterItsRow) {
  TestResetWindows();
  HWND map = TestMakeMapWindow();
  ASSERT_NE(map, nullptr);
  SetWindowText(map, "the map");
  GridLayer g;
  g.fileCount = 3;
  for (int i = 0; i < 3; ++i) std::snprintf(g.bandFiles[i], kGrxPathSize, "band%d.byt", i);
  LegendInitGridLayout(&g);
  ASSERT_TRUE(GrxHasThreeBands(g));
  // The small triangles filled, with ESC pressed over the map at the first when asked.
  auto triangles = [&](HWND window, bool escape) {
    MemoryDc m(200, 200);
    YUp(m);
    long filled = 0;
    GdiSetCallSink(m.dc, [&](const GdiCall& c) {
      if (c.name != "Polygon") return;
      if (filled++ == 0 && escape) PostMessage(map, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    LegendDrawGridLayer(window, m.dc, RECT{0, 200, 200, 0}, &g);
    GdiSetCallSink(m.dc, nullptr);
    TestPumpMessages();
    return filled;
  };
  EXPECT_EQ(triangles(map, false), 50 * 50);
  EXPECT_EQ(triangles(map, true), 50 + 49);  // the bottom row: 50 up, 49 down
  char title[40];
  GetWindowText(map, title, sizeof title);
  EXPECT_STREQ(title, "the map");
  EXPECT_EQ(triangles(nullptr, true), 50 * 50);
  g.legendLayout.quickDraw = 1;
  EXPECT_EQ(triangles(map, false), 10 * 10);
  EXPECT_EQ(triangles(nullptr, false), 50 * 50);
  TestResetWindows();
}

TEST(GridLegendPlace, RecordedAsTheWorldRectangleOfTheClientArea) {
  TestResetWindows();
  HWND map = TestMakeMapWindow();
  ASSERT_NE(map, nullptr);
  ShowWindow(map, SW_SHOW);
  MapScale scale;
  scale.scale = 50000;
  scale.worldX = 600000;
  scale.worldY = 5000000;
  MapSetScale(&scale);
  WorldRect place;
  place.xmin = 5;
  EXPECT_FALSE(LegendRecordPlace(map, nullptr, &place));
  EXPECT_EQ(place.xmin, WorldRect().xmin);  // made empty first

  HWND legend = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 30, 40, 120, 200, map, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(legend, nullptr);
  ASSERT_TRUE(LegendRecordPlace(map, legend, &place));
  POINT topLeft{30, 40}, bottomRight{150, 240};
  FloatPoint a, b;
  MapDeviceToWorld(map, &topLeft, &a);
  MapDeviceToWorld(map, &bottomRight, &b);
  EXPECT_FLOAT_EQ(place.xmin, a.x);
  EXPECT_FLOAT_EQ(place.xmax, b.x);
  EXPECT_FLOAT_EQ(place.ymin, b.y);
  EXPECT_FLOAT_EQ(place.ymax, a.y);
  EXPECT_LT(place.ymin, place.ymax);
  EXPECT_LT(place.xmin, place.xmax);
  TestResetWindows();
}

TEST(GridLegendWindow, ShownSizedHiddenByItsCloseAndPainted) {
  TestResetWindows();
  HWND map = TestMakeMapWindow();
  ASSERT_NE(map, nullptr);
  ShowWindow(map, SW_SHOW);
  TestPumpMessages();
  // A fixture grid of 16 colours, with its legend shown.
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kestrov-gridlegend-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path data = fs::path(KESTROV_TEST_DATA) / "grx";
  fs::copy_file(data / "ll_row_lsb.bin", dir / "ll_row_lsb.bin");
  fs::copy_file(data / "sixteen.rgb", dir / "sixteen.rgb");
  std::ifstream in(data / "ll_row_lsb.grx");
  std::stringstream text;
  text << in.rdbuf();
  std::string grx = text.str();
  grx.replace(grx.find("Legend=none"), 11, "Legend=show");
  std::ofstream(dir / "g.grx") << grx;
  FdlRemoveAll();
  GrxRegisterLayerType();
  ASSERT_TRUE(FdlAddFile(map, (dir / "g.grx").c_str(), "", FALSE, 0));
  GridLayer* grid = GrxListedLayer();
  ASSERT_NE(grid, nullptr);
  if (grid->legendWindow) DestroyWindow(grid->legendWindow);

  ASSERT_TRUE(GridLegendShow(TRUE));
  HWND legend = grid->legendWindow;
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(GetParent(legend), map);
  EXPECT_EQ(GetDlgCtrlID(legend), 2);
  RECT mapClient, client;
  GetClientRect(map, &mapClient);
  GetClientRect(legend, &client);
  EXPECT_EQ(client.bottom, mapClient.bottom);
  EXPECT_EQ(client.right, int(mapClient.bottom * (3.0 + 2.0) / 16));
  EXPECT_TRUE(GetWindowLongPtr(legend, GWL_STYLE) & WS_MINIMIZEBOX);
  TestPumpMessages();  // the first paint only asks for a refresh
  InvalidateRect(legend, nullptr, TRUE);
  UpdateWindow(legend);
  TestImage image = TestCaptureWindow(legend);
  // Colour 0 (0, 255, 0) lies under colour 1 (16, 239, 8): the bar runs upward.
  auto meanRow = [&](COLORREF colour) {
    double sum = 0;
    long n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.ColourAt(x, y) == colour) sum += y, ++n;
    return n ? sum / n : -1.0;
  };
  double row0 = meanRow(RGB(0, 255, 0)), row1 = meanRow(RGB(16, 239, 8));
  ASSERT_GT(row0, 0);
  ASSERT_GT(row1, 0);
  EXPECT_GT(row0, row1);
  EXPECT_NEAR(row0 - row1, client.bottom / 21.0, 1.0);  // a cell: 16 of 21 units are cells

  SendMessage(legend, WM_SYSCOMMAND, SC_CLOSE, 0);
  TestPumpMessages();
  EXPECT_FALSE(IsWindowVisible(legend));
  EXPECT_EQ(grid->legendMode, 0);
  EXPECT_TRUE(GridLegendShow(TRUE));
  EXPECT_EQ(grid->legendWindow, legend);  // shown again, not made anew
  Program().quitWithoutAsking = TRUE;
  FdlRemoveAll();
  Program().quitWithoutAsking = FALSE;
  TestResetWindows();
  fs::remove_all(dir);
}

}  // namespace
