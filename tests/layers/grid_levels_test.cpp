// Data levels: the three level-text modes, equal-area levels over uniform and spiked
// histograms, the class fractions of the bars and the class geometry.
#include "layers/grid_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

// A count line covers several colours, and the same levels can be written as end values or as
// steps: "5 50" after a start of 0 means 50 / 5 = 10 per colour, the same as "5 10" by interval.
// The start value plus 5 + 10 levels makes the 16 that 17 colours need.
TEST(GridLevelText, RangeAndIntervalGroups) {
  // 17 colours: start 0, 5 colours up to 50, 10 more up to 150.
  const char* range = "!groups by RANGE\r\n0\t!min/start value\r\n\r\n5 50\r\n10 150\r\n";
  float levels[16] = {};
  GrxLevelError error;
  // With null for the levels the text is only checked; the next call stores the values.
  ASSERT_TRUE(GrxParseGroups(range, 17, nullptr, true, &error)) << error.text;
  ASSERT_TRUE(GrxParseGroups(range, 17, levels, true, &error));
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(levels[i], 10.0f * i) << i;
  float byInterval[16] = {};
  ASSERT_TRUE(GrxParseGroups("0\n5 10\n10 10\n", 17, byInterval, false, &error));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(byInterval[i], levels[i]) << i;

  struct Bad {
    const char* text;
    bool range;
    const char* caption;
    const char* detail;
  };
  // The counts must add up to two less than the colours, here 15: 5 + 9 gives the message about
  // 14, 5 + 11 the one about 16. The huge count in the last row must be refused too, but its
  // wording is left open by the null detail.
  const Bad bad[] = {
      {"0\n5 50\n10 40\n", true, "Levels not monotonically increasing", "40  <=  50"},
      {"0\n5 0\n10 40\n", true, "Levels not monotonically increasing", "0  <=  0"},
      {"0\n5 -10\n10 10\n", false, "Levels not monotonically increasing", "-10  <=  0"},
      {"0\n5 0\n10 10\n", false, "Levels not monotonically increasing", "0  <=  0"},
      {"0\n5\n10 10\n", false, "Invalid value(s)", "5"},
      {"0\n0 10\n15 10\n", false, "Invalid value(s)", "0 10"},
      {"??\t!min/start value\n", false, "Invalid value(s)", "??\t!min/start value"},
      {"0\n5 10\n9 10\n", false, "Incorrect no. of colours",
       "14 colours defined, but values for a total of\n15 colours are required"},
      {"0\n5 10\n11 10\n", false, "Incorrect no. of colours",
       "16 colours defined, but values for a total of\n15 colours are required"},
      {"0\n2000000000 1\n", false, "Incorrect no. of colours", nullptr},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    float untouched[16] = {};
    EXPECT_FALSE(GrxParseGroups(b.text, 17, untouched, b.range, &error));
    EXPECT_EQ(error.caption, b.caption);
    if (b.detail) {
      EXPECT_EQ(error.text, b.detail);
    }
  }
}

// The writer is given the number of levels and the parser the number of colours, one more: 5
// levels go with 6 colours. The "!1" after each value is a remark the parser skips, which lets the
// written text be read back.
TEST(GridLevelText, IndividualRoundTripAndErrors) {
  float levels[5] = {1, 2.5f, 1e6f, 1234567, 2e7f};
  std::string text = GrxIndividualText(levels, 5);
  EXPECT_EQ(text.substr(0, 12), "1   \t!1\r\n2.5");
  float back[5] = {};
  GrxLevelError error;
  ASSERT_TRUE(GrxParseIndividual(text.c_str(), 6, back, &error)) << error.text;
  EXPECT_EQ(back[1], 2.5f);
  // Ten levels or more: an empty line before the eleventh.
  float many[12];
  for (int i = 0; i < 12; ++i) many[i] = float(i);
  EXPECT_NE(GrxIndividualText(many, 12).find("9   \t!10\r\n\r\n10   \t!11"), std::string::npos);

  struct Bad {
    const char* text;
    const char* caption;
    const char* detail;
  };
  // Level numbers in the messages count from 1. The last row is also two levels short, yet "inf"
  // is what gets reported, so a bad value is found before the levels are counted.
  const Bad bad[] = {
      {"1\n2\nabc\n4\n5\n", "Invalid value(s)", "abc"},
      {"1\n2\n2\n4\n5\n", "Levels not monotonically increasing", "2 (#3)  <=  2 (#2)"},
      {"1\n3\n2\n4\n5\n", "Levels not monotonically increasing", "2 (#3)  <=  3 (#2)"},
      {"1\n2\n3\n4\n", "Incorrect no. of colours", "4 levels read (require 5 for 6 colours)"},
      {"1\n2\n3\n4\n5\n6\n", "Incorrect no. of colours", "6 levels read (require 5 for 6 colours)"},
      {"1\n2\ninf\n", "Invalid value(s)", "inf"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_FALSE(GrxParseIndividual(b.text, 6, nullptr, &error));
    EXPECT_EQ(error.caption, b.caption);
    EXPECT_EQ(error.text, b.detail);
  }
  // The templates are refused until filled in.
  EXPECT_FALSE(GrxParseGroups(GrxGroupTemplate(true).c_str(), 17, nullptr, true, &error));
  EXPECT_EQ(error.caption, "Invalid value(s)");
  EXPECT_EQ(GrxGroupTemplate(false).substr(0, 21), "!groups by INTERVAL\r\n");
}

// Owns the bins and lends them out: a view holds a bare pointer, so it is good only while this
// object lives and its vector isn't resized.
struct Histogram {
  std::vector<std::int32_t> bins = std::vector<std::int32_t>(kGrxHistogramBins, 0);
  GrxHistogramView View(double low, double high) {
    GrxHistogramView v;
    v.bins = bins.data();
    v.low = low;
    v.high = high;
    return v;
  }
  // Sums the bins alone; cells below or above the range aren't included. The 0.0 makes the sum run
  // in double rather than in 32-bit integers.
  double Total() const { return std::accumulate(bins.begin(), bins.end(), 0.0); }
};

TEST(GridEqualArea, UniformSpikeAndDegenerate) {
  Histogram uniform;
  for (auto& b : uniform.bins) b = 7;
  float levels[15];
  ASSERT_TRUE(GrxEqualAreaLevels(16, levels, uniform.View(0, 2000), uniform.Total()));
  // 16 classes share the range 0 to 2000 equally, so the levels lie 125 apart, from 125 up to
  // 1875.
  for (int j = 0; j < 15; ++j) EXPECT_NEAR(levels[j], 125.0 * (j + 1), 1.0) << j;

  // A flat background: nearly everything in one bin. The levels must still climb.
  Histogram spike;
  // One class's share is about 1000000 / 32 = 31250 cells, so nearly all the levels fall due
  // inside this single bin. Placed by count alone they would coincide, and the levels have to be
  // strictly increasing.
  spike.bins[100] = 1000000;
  for (int b = 0; b < kGrxHistogramBins; b += 50) spike.bins[b] += 1;
  float spiked[31];
  ASSERT_TRUE(GrxEqualAreaLevels(32, spiked, spike.View(-50, 150), spike.Total()));
  for (int j = 1; j < 31; ++j) EXPECT_GT(spiked[j], spiked[j - 1]) << j;
  EXPECT_LT(spiked[30], 150.0f);

  // A range of no width and a total of zero leave nothing to divide, so both are refused.
  EXPECT_FALSE(GrxEqualAreaLevels(16, levels, uniform.View(5, 5), uniform.Total()));
  EXPECT_FALSE(GrxEqualAreaLevels(16, levels, uniform.View(0, 1), 0));
}

// Each bar is a fraction of the fullest class, not of all cells. The classes hold 10 + 5 = 15, 30
// and 20 + 15 = 35 cells, so 35 is the divisor and the last bar is full, although 80 cells are
// passed in.
TEST(GridClassFractions, SumsBelowAboveAndEmpty) {
  Histogram h;
  h.bins[0] = 10;     // class 0 (with the 5 below)
  h.bins[999] = 30;   // class 1: after level 0's bin (500) up to level 1's (1000)
  h.bins[1999] = 20;  // class 2 (with the 15 above)
  GrxHistogramView v = h.View(0, 2000);
  v.below = 5;
  v.above = 15;
  const float levels[2] = {500, 1000};
  double f[3];
  GrxClassFractions(3, levels, v, 80, f);
  EXPECT_DOUBLE_EQ(f[0], 15.0 / 35);
  EXPECT_DOUBLE_EQ(f[1], 30.0 / 35);
  EXPECT_DOUBLE_EQ(f[2], 1.0);
  // No defined cell: nothing divides by zero.
  GrxClassFractions(3, levels, v, 0, f);
  for (double x : f) EXPECT_EQ(x, 0.0);
  // No valid histogram (a constant grid): every bar full.
  GrxClassFractions(3, levels, h.View(4, 4), 80, f);
  for (double x : f) EXPECT_EQ(x, 1.0);
}

TEST(GridClassGeometry, EdgesAndZeroSpan) {
  const float levels[3] = {0, 10, 40};  // four classes
  struct Case {
    int i, left, width;
  };
  // W = 400: outer classes 100 wide from 2; inner 200 shared 10 : 30 by level spans.
  for (const Case& c : {Case{0, 2, 101}, Case{1, 102, 51}, Case{2, 152, 151}, Case{3, 302, 100}}) {
    int left, width;
    GrxClassGeometry(4, levels, 400, c.i, &left, &width);
    EXPECT_EQ(left, c.left) << c.i;
    EXPECT_EQ(width, c.width) << c.i;
  }
  // Equal levels have a total span of 0, which can't be divided by. The two inner classes then get
  // 100 each, so class 2 starts at 2 + 100 + 100 = 202.
  const float flat[3] = {5, 5, 5};
  int left, width;
  GrxClassGeometry(4, flat, 400, 2, &left, &width);
  EXPECT_EQ(left, 202);
  EXPECT_EQ(width, 101);
}

}  // namespace
