// Grid registration's fit: exact corners for every "GridStore" corner, noisy points against
// numpy's least squares, and the fits that must be refused.
#include "layers/grid_registration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "layers/grx.h"
#include "library/lsq.h"
#include "tests/support/run_tool.h"

namespace {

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
      double col = (corner & 1) ? g.columns : 0, row = (corner & 2) ? g.rows : 0;
      ASSERT_TRUE(
          LsqAddPoint(&lsq, col, row, g.lowerLeft[0] + col * 50.0, g.lowerLeft[1] + row * 50.0));
    }
    float origin[2], cell[2];
    ASSERT_TRUE(GrxRegNewPlacement(&lsq, g, origin, cell));
    // Float text of a UTM northing: an ulp is half a metre, anything more is a fault.
    EXPECT_NEAR(origin[0], g.origin[0], 0.07);
    EXPECT_NEAR(origin[1], g.origin[1], 0.5);
    EXPECT_NEAR(cell[0], 50.0, 1e-4);
    EXPECT_NEAR(cell[1], 50.0, 1e-4);
  }
}

TEST(GridRegistrationFit, NoisyPointsMatchNumpyLeastSquares) {
  GridLayer g = Grid(-1, 1);  // stored from the lower right
  std::mt19937 random(7);
  std::uniform_real_distribution<double> cell(0, 250), noise(-3, 3);
  LsqTransform lsq;
  LsqNew(&lsq);
  std::ostringstream rows;
  rows.precision(17);
  for (int i = 0; i < 12; ++i) {
    double c = cell(random) * 1.2, r = cell(random);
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
  for (int i = 0; i < 4; ++i) LsqAddPoint(&line, i * 10.0, i * 10.0, 1000.0 + i, 2000.0 + i);
  EXPECT_FALSE(GrxRegNewPlacement(&line, g, origin, cell));

  LsqTransform flipped;  // east decreasing with the column: a cell width below zero
  LsqNew(&flipped);
  for (int corner = 0; corner < 4; ++corner) {
    double col = (corner & 1) ? 300 : 0, row = (corner & 2) ? 250 : 0;
    LsqAddPoint(&flipped, col, row, 1000 - col * 50, 2000 + row * 50);
  }
  EXPECT_FALSE(GrxRegNewPlacement(&flipped, g, origin, cell));
}

}  // namespace
