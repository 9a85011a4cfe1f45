// The range scan and the histogram over band files of several blocks, against a value-by-value
// count of the same file: storage forms, interleaved bands, stored types and byte orders, the
// transform, values at and beside the undefined value, NaN and infinities, and files that end
// inside a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "layers/grx.h"
#include "tests/support/temp_tree.h"

namespace {

// Inside the data, and small enough that floats beside it lie within the tolerance (2^-23):
// four steps below and two above it are undefined, the next ones not.
constexpr float kUndefined = 0.5f;

float Steps(float v, int n) {
  for (int i = 0; i < std::abs(n); ++i) v = std::nextafter(v, n < 0 ? -INFINITY : INFINITY);
  return v;
}

// Values of every kind a scan must sort: defined ones, the undefined value and its neighbours
// at and just past the tolerance, NaN, infinities, the histogram's edges.
float Value(long i) {
  const float special[] = {kUndefined,
                           Steps(kUndefined, -4),
                           Steps(kUndefined, -5),
                           Steps(kUndefined, 2),
                           Steps(kUndefined, 3),
                           std::numeric_limits<float>::quiet_NaN(),
                           INFINITY,
                           -INFINITY,
                           100,
                           0};
  if (i % 97 == 13) return special[(i / 97) % 10];
  return float((i * 7919) % 20011) * 0.01f - 50;  // -50 ... 150
}

struct Layout {
  const char* name;
  long columns, rows;
  bool columnStored;
  int bands, band;  // interleaved: lines of `bands` bands in turn, the grid's one `band`
};

// What the Part's rules give, value by value.
struct Expected {
  float undefinedValue = kUndefined;
  float low = FLT_MAX, high = -FLT_MAX;
  std::vector<std::int32_t> bins = std::vector<std::int32_t>(kGrxHistogramBins);
  std::int32_t undefined = 0, below = 0, above = 0;
  void Add(float v, float lowEdge, float highEdge) {
    if (GrxIsUndefined(v, undefinedValue) || std::isnan(v)) {
      ++undefined;
    } else if (v < lowEdge) {
      ++below;
    } else if (v > highEdge) {
      ++above;
    } else {
      const double width = double(highEdge) - double(lowEdge);
      const double bin = std::trunc((double(v) - lowEdge) * (kGrxHistogramBins / width));
      ++bins[std::size_t(std::min(bin, double(kGrxHistogramBins - 1)))];
    }
    if (!GrxIsUndefined(v, undefinedValue) && std::isfinite(v))
      low = std::min(low, v), high = std::max(high, v);
  }
};

class GrxScanTest : public TempTreeTest {
 protected:
  GrxScanTest() : TempTreeTest("grxscan") {}

  // A float band file of the layout (every band filled, the grid's band from Value()), with a
  // header; cut when asked after that many lines and a part of the next. The grid over it, and
  // in *e what its whole lines of the grid's band hold.
  GridLayer Grid(const Layout& l, Expected* e, long keepLines = -1, long extraBytes = 0) {
    GridLayer g;
    g.columns = std::int16_t(l.columns), g.rows = std::int16_t(l.rows);
    g.columnStored = l.columnStored, g.valueBytes = 4, g.valueType = kGrxFloat;
    g.undefined = kUndefined, g.headerBytes = 12;
    g.bandCount[0] = std::int16_t(l.bands), g.band[0] = std::int16_t(l.band);
    const long length = l.columnStored ? l.rows : l.columns;
    const long lines = l.columnStored ? l.columns : l.rows;
    std::string bytes(12, 'h');
    long i = 0;
    for (long k = 0; k < lines; ++k)
      for (int b = 1; b <= l.bands; ++b)
        for (long j = 0; j < length; ++j) {
          const float v = b == l.band ? Value(i++) : 1e6f + float(b);
          bytes.append(reinterpret_cast<const char*>(&v), 4);
          if (b == l.band && (keepLines < 0 || k < keepLines)) e->Add(v, 0, 100);
        }
    if (keepLines >= 0)
      bytes.resize(std::size_t(12 + (keepLines * l.bands * length) * 4 + extraBytes));
    std::snprintf(g.bandFiles[0], kGrxPathSize, "%s", Write("band.bin", bytes).c_str());
    return g;
  }
  static void ExpectHistogram(const GridLayer& g, const Expected& e) {
    EXPECT_EQ(g.histogramValid, 1);
    EXPECT_EQ(g.undefinedCount, e.undefined);
    EXPECT_EQ(g.belowCount, e.below);
    EXPECT_EQ(g.aboveCount, e.above);
    for (int i = 0; i < kGrxHistogramBins; ++i)
      ASSERT_EQ(g.histogram[i], e.bins[std::size_t(i)]) << "bin " << i;
  }
};

// Lines of 300 and 301 floats (blocks of whole lines end at odd places, lanes of four leave a
// tail), columns as lines, interleaved bands, a grid of one value per line.
TEST_F(GrxScanTest, ScansOfManyBlocksCountEveryValueAsOneByOne) {
  const Layout layouts[] = {
      {"rows", 300, 2000, false, 1, 1},   {"odd rows", 301, 1999, false, 1, 1},
      {"columns", 1500, 301, true, 1, 1}, {"interleaved", 257, 1200, false, 3, 2},
      {"last band", 64, 100, true, 4, 4}, {"one a line", 1, 5000, false, 1, 1},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    Expected e;
    GridLayer g = Grid(l, &e);
    BOOL complete = FALSE;
    ASSERT_TRUE(GrxScanRange(&g, &complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(g.range[0], e.low);
    EXPECT_EQ(g.range[1], e.high);
    ASSERT_TRUE(GrxBuildHistogram(nullptr, &g, 0, 100));
    ExpectHistogram(g, e);
  }
}

// A file that ends inside a line, in the first block or a later one: the scan fails with the
// range of the whole lines before it, and the histogram fails leaving the last one valid.
TEST_F(GrxScanTest, AFileEndingInsideALineStopsAfterTheWholeLines) {
  const Layout rows{"rows", 300, 2000, false, 1, 1};
  const Layout interleaved{"interleaved", 300, 2000, false, 2, 1};
  const struct {
    const Layout* layout;
    long keepLines, extraBytes;
  } cases[] = {{&rows, 10, 600}, {&rows, 1500, 4}, {&rows, 0, 3}, {&interleaved, 900, 1100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout->name) + " cut after line " + std::to_string(c.keepLines));
    Expected e;
    GridLayer g = Grid(*c.layout, &e, c.keepLines, c.extraBytes);
    BOOL complete = TRUE;
    EXPECT_FALSE(GrxScanRange(&g, &complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(g.range[0], e.low);
    EXPECT_EQ(g.range[1], e.high);
    g.histogramValid = 1, g.histogramLow = 5, g.histogramHigh = 6, g.histogram[0] = 77;
    EXPECT_FALSE(GrxBuildHistogram(nullptr, &g, 0, 100));
    EXPECT_EQ(g.histogramLow, 5);
    EXPECT_EQ(g.histogram[0], 77);
  }
}

// Stored integers (both byte orders) and the transform reach the scans converted: the stored
// undefined value stays undefined, the others are scaled.
TEST_F(GrxScanTest, StoredIntegersAreConvertedAndTransformed) {
  const long columns = 1000, rows = 700;  // 1.4 MB of 16-bit values: blocks end mid-file
  for (const bool motorola : {false, true}) {
    SCOPED_TRACE(motorola ? "msb" : "lsb");
    std::string bytes;
    Expected e;
    e.undefinedValue = -9999;
    for (long i = 0; i < columns * rows; ++i) {
      const std::int16_t v = i % 50 == 7 ? std::int16_t(-9999) : std::int16_t(i % 30011 - 15000);
      const auto u = std::uint16_t(v);
      const char lsb[2] = {char(u & 0xFF), char(u >> 8)}, msb[2] = {lsb[1], lsb[0]};
      bytes.append(motorola ? msb : lsb, 2);
      e.Add(v == -9999 ? -9999.0f : 0.5f + 0.01f * float(v), 0, 100);
    }
    GridLayer g;
    g.columns = std::int16_t(columns), g.rows = std::int16_t(rows);
    g.valueBytes = 2, g.valueType = kGrxS16;
    g.motorola = motorola, g.undefined = -9999;
    g.transformScale = 0.01f, g.transformOffset = 0.5f;
    std::snprintf(g.bandFiles[0], kGrxPathSize, "%s", Write("ints.bin", bytes).c_str());
    ASSERT_TRUE(GrxScanRange(&g));
    EXPECT_EQ(g.range[0], e.low);
    EXPECT_EQ(g.range[1], e.high);
    ASSERT_TRUE(GrxBuildHistogram(nullptr, &g, 0, 100));
    ExpectHistogram(g, e);
  }
}

// A band of nothing but undefined values, NaN and infinities leaves the range empty.
TEST_F(GrxScanTest, ABandWithoutADefinedValueHasAnEmptyRange) {
  std::string bytes;
  const float none[] = {kUndefined, std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY,
                        Steps(kUndefined, 2)};
  for (long i = 0; i < 40 * 30; ++i) {
    const float v = none[i % 5];
    bytes.append(reinterpret_cast<const char*>(&v), 4);
  }
  GridLayer g;
  g.columns = 40, g.rows = 30, g.valueBytes = 4, g.valueType = kGrxFloat, g.undefined = kUndefined;
  std::snprintf(g.bandFiles[0], kGrxPathSize, "%s", Write("none.bin", bytes).c_str());
  BOOL complete = FALSE;
  ASSERT_TRUE(GrxScanRange(&g, &complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(g.range[0], FLT_MAX);
  EXPECT_EQ(g.range[1], -FLT_MAX);
  ASSERT_TRUE(GrxBuildHistogram(nullptr, &g, 0, 100));
  EXPECT_EQ(g.undefinedCount, 720);
  EXPECT_EQ(g.belowCount, 240);
  EXPECT_EQ(g.aboveCount, 240);
}

// Floats just past the tolerance are defined and bound the range; those at it are not, in the
// vector lanes and in a line's tail alike.
TEST_F(GrxScanTest, ValuesJustPastTheToleranceBoundTheRange) {
  const float values[] = {kUndefined, Steps(kUndefined, -4), Steps(kUndefined, 2),
                          Steps(kUndefined, -5), Steps(kUndefined, 3)};
  for (const long columns : {40L, 43L}) {
    for (const int defined : {3, 4}) {
      SCOPED_TRACE(std::to_string(columns) + " columns, neighbour " + std::to_string(defined));
      std::string bytes;
      for (long i = 0; i < columns * 20; ++i) {
        const float v = i == columns * 20 - 1 || i == 37 ? values[defined] : values[i % 3];
        bytes.append(reinterpret_cast<const char*>(&v), 4);
      }
      GridLayer g;
      g.columns = std::int16_t(columns), g.rows = 20, g.valueBytes = 4;
      g.valueType = kGrxFloat, g.undefined = kUndefined;
      std::snprintf(g.bandFiles[0], kGrxPathSize, "%s", Write("edge.bin", bytes).c_str());
      ASSERT_TRUE(GrxScanRange(&g));
      EXPECT_EQ(g.range[0], values[defined]);
      EXPECT_EQ(g.range[1], values[defined]);
    }
  }
}

}  // namespace
