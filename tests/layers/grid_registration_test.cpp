// Grid registration's fit: exact corners for every "GridStore" corner, noisy points against
// numpy's least squares, and the fits that must be refused.
#include "layers/grid_registration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "library/lsq.h"
#include "library/projection.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/grids_ids.h"
#include "resources/map_ids.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Checks that a grid's corner and cell size can be refitted from points pairing a column and row
// with a world position. The fit tests build a GridLayer in memory, feed points to an LsqTransform
// and hand both to GrxRegNewPlacement. The run tests drive the command on a map window with a
// listed copy of a sample grid, then look at the description file, the layer or the menu. Answers
// and dialog scripts have to be queued before the call that uses them. Columns and rows count from
// the lower left, whatever corner the grid is stored from.
GridLayer Grid(int dirX, int dirY) {
  GridLayer g;
  g.columns = 300;
  g.rows = 250;
  g.cellSize[0] = g.cellSize[1] = 50;
  g.directionX = std::int16_t(dirX);
  g.directionY = std::int16_t(dirY);
  g.mirroredX = dirX < 0;
  g.mirroredY = dirY < 0;
  g.lowerLeft[0] = 612345.5f;
  g.lowerLeft[1] = 5012345.25f;
  g.origin[0] = g.lowerLeft[0] + (dirX < 0 ? g.columns * g.cellSize[0] : 0);
  g.origin[1] = g.lowerLeft[1] + (dirY < 0 ? g.rows * g.cellSize[1] : 0);
  return g;
}

// Four exact corner pairs leave the fit no residual, so the new placement must equal the old one
// for each storage corner. With directionX -1, for example, the expected easting is 612345.5 + 300
// * 50 = 627345.5, while the points still start at the lower left.
TEST(GridRegistrationFit, ExactCornersGiveBackEveryOrigin) {
  struct Case {
    int dirX, dirY;
    const char* label;
  };
  for (const Case& c : {Case{1, 1, "Origin (lower left)"}, Case{-1, 1, "Origin (lower right)"},
                        Case{-1, -1, "Origin (upper right)"}, Case{1, -1, "Origin (upper left)"}}) {
    SCOPED_TRACE(c.label);
    GridLayer g = Grid(c.dirX, c.dirY);
    EXPECT_STREQ(GrxRegCornerLabel(g), c.label);
    LsqTransform lsq;
    LsqNew(&lsq);
    for (int corner = 0; corner < 4; ++corner) {
      // Bit 0 of the corner number picks the right edge and bit 1 the top, so corner 2 is column
      // 0, row 250 and corner 3 is column 300, row 250.
      double col = (corner & 1) ? g.columns : 0, row = (corner & 2) ? g.rows : 0;
      ASSERT_TRUE(
          LsqAddPoint(&lsq, col, row, g.lowerLeft[0] + col * 50.0, g.lowerLeft[1] + row * 50.0));
    }
    // The placement comes back in floats. Eastings of this size step by 1/16 m, which is why 0.07
    // is enough for them while the northing needs 0.5.
    float origin[2], cell[2];
    ASSERT_TRUE(GrxRegNewPlacement(&lsq, g, origin, cell));
    // Float text of a UTM northing: an ulp is half a metre, anything more is a fault.
    EXPECT_NEAR(origin[0], g.origin[0], 0.07);
    EXPECT_NEAR(origin[1], g.origin[1], 0.5);
    EXPECT_NEAR(cell[0], 50.0, 1e-4);
    EXPECT_NEAR(cell[1], 50.0, 1e-4);
  }
}

// Fits the same twelve points here and in numpy, then compares the placements. The points are
// written out for the script, so the result does not hang on which numbers the random distribution
// yields.
TEST(GridRegistrationFit, NoisyPointsMatchNumpyLeastSquares) {
  GridLayer g = Grid(-1, 1);  // stored from the lower right
  std::mt19937 random(7);
  std::uniform_real_distribution<double> cell(0, 250), noise(-3, 3);
  LsqTransform lsq;
  LsqNew(&lsq);
  std::ostringstream rows;
  // Seventeen significant digits bring a double back unchanged from text, so both fits start from
  // identical input.
  rows.precision(17);
  for (int i = 0; i < 12; ++i) {
    double c = cell(random) * 1.2, r = cell(random);
    // The cross terms 0.8 and -0.3 give the fit a skew that one origin and two cell sizes cannot
    // express. The placement has to absorb it, which is what the comparison exercises.
    double e = 600000 + 49.5 * c + 0.8 * r + noise(random);
    double n = 5000000 - 0.3 * c + 50.5 * r + noise(random);
    ASSERT_TRUE(LsqAddPoint(&lsq, c, r, e, n));
    rows << c << ' ' << r << ' ' << e << ' ' << n << '\n';
  }
  float origin[2], size[2];
  ASSERT_TRUE(GrxRegNewPlacement(&lsq, g, origin, size));

  std::string input = testing::TempDir() + "grid_registration_points.txt";
  FILE* f = std::fopen(input.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs(rows.str().c_str(), f);
  std::fclose(f);
  // The script solves for the transform and evaluates it at cell corners (0, 0) and (300, 250);
  // the differences over 300 and 250 are the cell sizes. Without noise the width is 49.5 + 0.8 *
  // 250 / 300, about 50.167, and the height 50.5 - 0.3 * 300 / 250 = 50.14. Adding c * w to e0
  // moves the easting to the lower right, where this grid is stored.
  const char* script =
      "import sys, numpy as np\n"
      "d = np.loadtxt(sys.stdin)\n"
      "a = np.column_stack([d[:, 0], d[:, 1], np.ones(len(d))])\n"
      "k, *_ = np.linalg.lstsq(a, d[:, 2:4], rcond=None)\n"
      "c, r = 300.0, 250.0\n"
      "e0, n0 = k[2]\n"
      "e1, n1 = np.array([c, r, 1.0]) @ k\n"
      "w, h = (e1 - e0) / c, (n1 - n0) / r\n"
      "print('%.10f %.10f %.10f %.10f' % (e0 + c * w, n0, w, h))\n";
  // Debian's python3, which has numpy.
  ToolRun run = RunOutsideTool({"/usr/bin/python3", "-c", script}, input);
  ;
  if (!run.ok) GTEST_SKIP() << "python3 with numpy is not available";
  std::istringstream out(run.out);
  double ox, oy, w, h;
  ASSERT_TRUE(out >> ox >> oy >> w >> h) << run.out;
  EXPECT_NEAR(origin[0], ox, 0.07);
  EXPECT_NEAR(origin[1], oy, 0.5);
  EXPECT_NEAR(size[0], w, 1e-4);
  EXPECT_NEAR(size[1], h, 1e-4);
}

TEST(GridRegistrationFit, SingularOrFlippedFitsAreRefused) {
  GridLayer g = Grid(1, 1);
  float origin[2], cell[2];
  LsqTransform line;  // four points on one line fix no transform
  LsqNew(&line);
  // Column equals row in each point, so the two unknowns cannot be told apart and the equations
  // are singular.
  for (int i = 0; i < 4; ++i) LsqAddPoint(&line, i * 10.0, i * 10.0, 1000.0 + i, 2000.0 + i);
  EXPECT_FALSE(GrxRegNewPlacement(&line, g, origin, cell));

  LsqTransform flipped;  // east decreasing with the column: a cell width below zero
  LsqNew(&flipped);
  for (int corner = 0; corner < 4; ++corner) {
    double col = (corner & 1) ? 300 : 0, row = (corner & 2) ? 250 : 0;
    // Rows still run north at 50 m, so the width of -50 is the one thing wrong with an otherwise
    // exact fit.
    LsqAddPoint(&flipped, col, row, 1000 - col * 50, 2000 + row * 50);
  }
  EXPECT_FALSE(GrxRegNewPlacement(&flipped, g, origin, cell));
}

// Gives each test a shown map window and one listed grid. The grid is a copy in the temporary tree
// because a finished registration rewrites the description file.
class GridRegistrationRun : public TempTreeTest {
 protected:
  GridRegistrationRun() : TempTreeTest("gridreg") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    TestClearDialogScripts();
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    ShowWindow(map_, SW_SHOW);
    TestPumpMessages();
    const std::string data = std::string(KESTROV_TEST_DATA) + "/grx/";
    Write("ll_row_lsb.bin", Read(data + "ll_row_lsb.bin"));
    Write("sixteen.rgb", Read(data + "sixteen.rgb"));
    grx_ = Write("g.grx", Read(data + "ll_row_lsb.grx"));
    FdlRemoveAll();
    GrxRegisterLayerType();
    ASSERT_TRUE(FdlAddFile(map_, grx_.c_str(), "", FALSE, 0));
    // Puts the view's corner 100 m west and south of the grid's origin at (500000, 5000000), so
    // points near the grid's corners have client positions.
    MapScale scale;
    scale.scale = 2000;
    scale.worldX = 499900;
    scale.worldY = 4999900;
    MapSetScale(&scale);
  }
  void TearDown() override {
    // Program() outlives the test, so the flag is raised just for the removal and lowered again
    // before the next test can see it.
    Program().quitWithoutAsking = TRUE;
    FdlRemoveAll();
    Program().quitWithoutAsking = FALSE;
    // A script left over means that a dialog the test expected did not open.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestResetWindows();
    TempTreeTest::TearDown();
  }
  // The client point of the map over a world point.
  POINT ClientOf(double e, double n) {
    float x = float(e), y = float(n);
    MapWorldToLogical(1, &x, &y);
    POINT p{int(std::lround(x)), int(std::lround(y))};
    HDC dc = GetDC(map_);
    // LPtoDP converts by the mapping mode of the DC it is given, so the map's mode has to be set
    // first.
    MapSetMapMode(map_, dc);
    LPtoDP(dc, &p, 1);
    ReleaseDC(map_, dc);
    return p;
  }
  HWND map_ = nullptr;
  std::string grx_;
};

// The first command call starts the mode and returns FALSE; the second, with enough points, asks
// for confirmation, writes the file and returns TRUE.
TEST_F(GridRegistrationRun, FourPointsMoveTheGridAndWriteItsDescription) {
  TestAnswerMessageBox(IDOK, std::string("Use the right button to click on [4,20]"));
  EXPECT_FALSE(GridRegistrationCommand(map_));
  ASSERT_TRUE(GridRegistrationIsActive());
  EXPECT_TRUE(GridRegistrationKey(map_, VK_DELETE));  // no point yet: a beep
  // Clicks near the grid's corners; each typed 1000 m east and 2000 m north of where it lies.
  const double at[4][2] = {
      {500020, 5000010}, {500480, 5000010}, {500020, 5000140}, {500470, 5000135}};
  for (auto& p : at) {
    POINT client = ClientOf(p[0], p[1]);
    // ClientOf rounds to whole units, so the world position is read back from the client point and
    // the shift added to that. MapDeviceToWorld works on a copy, which leaves client intact for
    // GridRegistrationAddPoint.
    POINT logical = client;
    FloatPoint world;
    MapDeviceToWorld(map_, &logical, &world);
    char e[40], n[40];
    std::snprintf(e, sizeof e, "%.3f", double(world.x) + 1000);
    std::snprintf(n, sizeof n, "%.3f", double(world.y) + 2000);
    TestScriptDialog(IDD_REGISTER_POINT,
                     TestDialogScript().SetText(IDC_REG_X, e).SetText(IDC_REG_Y, n).Press(IDOK));
    GridRegistrationAddPoint(map_, client);
  }
  // A click outside the grid beeps and asks nothing.
  GridRegistrationAddPoint(map_, ClientOf(499000, 4990000));
  TestScriptDialog(IDD_REGISTER_CONFIRM, TestDialogScript()
                                             .Call([](HWND dlg) {
                                               char text[60];
                                               GetDlgItemText(dlg, IDC_REGC_CORNER, text, 60);
                                               EXPECT_STREQ(text, "Origin (lower left)");
                                             })
                                             .Press(IDOK));
  TestAnswerMessageBox(IDOK, std::string("Updated"));
  EXPECT_TRUE(GridRegistrationCommand(map_));
  EXPECT_FALSE(GridRegistrationIsActive());
  float origin[2], cell[2];
  ASSERT_TRUE(GrxOriginKeys(grx_.c_str(), origin, cell, TRUE));
  // All four points move by the same 1000 m and 2000 m, so the origin goes from (500000, 5000000)
  // to (501000, 5002000) and the cells stay 100 by 50.
  EXPECT_NEAR(origin[0], 501000, 0.5);
  EXPECT_NEAR(origin[1], 5002000, 0.5);
  EXPECT_NEAR(cell[0], 100, 1e-3);
  EXPECT_NEAR(cell[1], 50, 1e-3);
  // The listed layer must have moved as well as the file.
  GridLayer* grid = GrxListedLayer();
  ASSERT_NE(grid, nullptr);
  EXPECT_NEAR(grid->lowerLeft[1], 5002000, 0.5);
}

// The dialog opens on the projected pair although the point also carries longitude and latitude.
// Switching to geographic shows the stored degrees, and on OK the typed ones are projected into
// easting and northing.
TEST_F(GridRegistrationRun, APointTypedAsLongitudeAndLatitudeIsProjected) {
  char utm[] = "proj=utm,ellps=clrk66,zone=18";
  ASSERT_EQ(ProjSetCurrent(Program().projection, utm), 1);
  ASSERT_TRUE(StartProjection(Program().projection));
  GrxRegPoint point;
  point.easting = 460000;
  point.northing = 5010000;
  point.geographic = true;
  point.longitude = -75.51;  // east positive, as the read-out shows it
  point.latitude = 45.24;
  point.number = 3;
  TestScriptDialog(IDD_REGISTER_POINT,
                   TestDialogScript()
                       .Call([](HWND dlg) {
                         char text[80];
                         GetWindowText(dlg, text, sizeof text);
                         EXPECT_STREQ(text, "Grid Registration Point #3");
                         GetDlgItemText(dlg, IDC_REG_PROJECTION_TEXT, text, sizeof text);
                         EXPECT_STREQ(text, "proj=utm ellps=clrk66 zone=18");
                         GetDlgItemText(dlg, IDC_REG_X, text, sizeof text);
                         EXPECT_STREQ(text, "460000");
                       })
                       .Check(IDC_REG_PROJECTION, BST_UNCHECKED)
                       .Check(IDC_REG_GEOGRAPHIC, BST_CHECKED)
                       .Press(IDC_REG_GEOGRAPHIC)
                       .Call([](HWND dlg) {
                         char text[80];
                         GetDlgItemText(dlg, IDC_REG_LABEL_X, text, sizeof text);
                         EXPECT_STREQ(text, "Longitude (east +)");
                         GetDlgItemText(dlg, IDC_REG_X, text, sizeof text);
                         EXPECT_STREQ(text,
                                      "-75.5100021");  // the record's value, as a float reads back
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_REG_PROJECTION_TEXT)));
                       })
                       .SetText(IDC_REG_X, "-75.5")
                       .SetText(IDC_REG_Y, "45.25")
                       .Press(IDOK));
  ASSERT_TRUE(GrxRegAskPoint(map_, &point));
  // cs2cs: UTM 18 on Clarke 1866 puts 75.5 W 45.25 N at 460762.94, 5010627.02.
  EXPECT_NEAR(point.easting, 460762.94, 0.5);
  EXPECT_NEAR(point.northing, 5010627.02, 0.5);

  TestScriptDialog(IDD_REGISTER_POINT,
                   TestDialogScript().SetText(IDC_REG_X, "east").Press(IDOK).Press(IDCANCEL));
  EXPECT_FALSE(GrxRegAskPoint(map_, &point));  // a bad number keeps it open; Cancel ends it
  // Clears the projection set above, since the object belongs to Program() and would carry it into
  // later tests.
  ProjClearCurrent(Program().projection);
}

// With no points placed, the command asks whether to go on: Yes keeps the mode, No ends it and
// leaves the file alone.
TEST_F(GridRegistrationRun, TooFewPointsAskAndARemovedGridEndsIt) {
  TestAnswerMessageBox(IDOK);
  GridRegistrationCommand(map_);
  TestAnswerMessageBox(IDYES, std::string("keep going?"));
  GridRegistrationCommand(map_);
  EXPECT_TRUE(GridRegistrationIsActive());
  TestAnswerMessageBox(IDNO, std::string("keep going?"));
  GridRegistrationCommand(map_);
  EXPECT_FALSE(GridRegistrationIsActive());
  float origin[2], cell[2];
  ASSERT_TRUE(GrxOriginKeys(grx_.c_str(), origin, cell, TRUE));
  EXPECT_EQ(origin[0], 500000.0f);  // nothing written

  TestAnswerMessageBox(IDOK);
  GridRegistrationCommand(map_);
  ASSERT_TRUE(GridRegistrationIsActive());
  FdlRemoveAll();
  // The answer is queued after the removal because the loss of the grid is noticed when
  // GridRegistrationIsActive is next asked.
  TestAnswerMessageBox(IDOK, std::string("no longer listed"));
  EXPECT_FALSE(GridRegistrationIsActive());
  // Starts empty so that a failed menu lookup cannot pass for the restored caption.
  char text[80] = "";
  GetMenuString(GetMenu(map_), IDM_REGISTER_GRID, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "[Re-]&Register grid/image");
}

}  // namespace
