// NTS map sheets: known sheets of real places, the numbering in each latitude band, the
// extents computed back from the numbers, and numbers that name no sheet.
#include "library/nts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// Checks the sheet grid from both directions: NtsFindSheet turns a longitude and latitude into
// numbers and an extent, and NtsComputeSheetExtent turns numbers back into an extent. Longitudes
// are degrees west written as positive numbers, so xmin is the eastern edge. The first tests pin
// down hand-picked places, later ones the band edges and refusals, and the last compares both
// directions at random points. The containment helper counts points on an edge as inside, because
// a grid line belongs to the boxes on both sides of it.
bool Holds(const WorldRect& r, float lon, float lat) {
  return r.xmin <= lon && lon <= r.xmax && r.ymin <= lat && lat <= r.ymax;
}

// Sets the numbers alone, so an extent seen afterwards comes from NtsComputeSheetExtent. Passing
// -1 for the sheet, or for both area and sheet, asks for the larger box.
NtsSheet Numbers(int series, int area, int sheet) {
  NtsSheet s;
  s.series = std::int16_t(series);
  s.area = std::int16_t(area);
  s.sheet = std::int16_t(sheet);
  return s;
}

TEST(NtsTest, KnownSheets) {
  std::ifstream file(KESTROV_TEST_DATA "/nts/known_sheets.txt");
  ASSERT_TRUE(file);
  int count = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string place, want;
    float lon, lat;
    in >> place >> lon >> lat >> std::ws;
    // The rest of the line is the expected name, which may contain spaces, as in "31 G /5". The
    // std::ws before it removes the leading blanks that would spoil the comparison.
    std::getline(in, want);
    NtsSheet s;
    ASSERT_EQ(NtsFindSheet(lon, lat, &s), 1) << place;
    std::string name = NtsFormatSheet(s);
    // Only as many characters as the file gives are compared, so an entry may stop at the series
    // or area: "31 G" accepts "31 G /5".
    EXPECT_EQ(name.substr(0, want.size()), want) << place;
    EXPECT_TRUE(Holds(s.extent, lon, lat)) << place;
    ++count;
  }
  // Keeps the test from passing on a file that has lost its entries.
  EXPECT_GE(count, 15);
}

TEST(NtsTest, OttawaBoxes) {
  NtsSheet s;
  ASSERT_EQ(NtsFindSheet(75.7f, 45.4f, &s), 1);
  EXPECT_EQ(s.series, 31);
  EXPECT_EQ(s.area, 7);
  EXPECT_EQ(s.sheet, 5);
  EXPECT_STREQ(NtsFormatSheet(s), "31 G /5");
  // Exact comparison of floats works here because multiples of a quarter degree have exact binary
  // forms.
  EXPECT_EQ(s.extent.xmin, 75.5f);
  EXPECT_EQ(s.extent.xmax, 76.0f);
  EXPECT_EQ(s.extent.ymin, 45.25f);
  EXPECT_EQ(s.extent.ymax, 45.5f);

  // Area 7 is the seventh letter, G. The second row of areas runs eastward from 5 at 78 to 80
  // west, so 7 covers 74 to 76.
  NtsSheet area = Numbers(31, 7, -1);
  ASSERT_EQ(NtsComputeSheetExtent(&area), 1);
  EXPECT_STREQ(NtsFormatSheet(area), "31 G");
  EXPECT_EQ(area.extent.xmin, 74);
  EXPECT_EQ(area.extent.xmax, 76);
  EXPECT_EQ(area.extent.ymin, 45);
  EXPECT_EQ(area.extent.ymax, 46);
  NtsSheet series = Numbers(31, -1, -1);
  ASSERT_EQ(NtsComputeSheetExtent(&series), 1);
  EXPECT_STREQ(NtsFormatSheet(series), "31");
  EXPECT_EQ(series.extent.xmin, 72);
  EXPECT_EQ(series.extent.xmax, 80);
  EXPECT_EQ(series.extent.ymin, 44);
  EXPECT_EQ(series.extent.ymax, 48);
}

// Areas of a southern series: A south-east, D south-west, E above D, H above A, M north-west,
// P north-east.
TEST(NtsTest, SnakeNumberingOfAreas) {
  struct Case {
    float lon, lat;
    int area;
  } cases[] = {
      {72.5f, 44.5f, 1}, {79.5f, 44.5f, 4},  {79.5f, 45.5f, 5},
      {72.5f, 45.5f, 8}, {79.5f, 47.5f, 13}, {72.5f, 47.5f, 16},
  };
  for (const Case& c : cases) {
    NtsSheet s;
    ASSERT_EQ(NtsFindSheet(c.lon, c.lat, &s), 1);
    EXPECT_EQ(s.series, 31);
    EXPECT_EQ(s.area, c.area) << c.lon << " " << c.lat;
  }
}

TEST(NtsTest, BandsAtTheirEdges) {
  NtsSheet s;
  ASSERT_EQ(NtsFindSheet(49, 67.99f, &s), 1);
  EXPECT_EQ(s.extent.xmax - s.extent.xmin, 0.5f);
  EXPECT_EQ(s.series, 6);
  ASSERT_EQ(NtsFindSheet(49, 68, &s), 1);  // 8 areas of 4 degrees, sheets of 1
  EXPECT_EQ(s.series, 7);
  EXPECT_EQ(s.extent.xmax - s.extent.xmin, 1);
  ASSERT_EQ(NtsFindSheet(55, 79.9f, &s), 1);
  EXPECT_EQ(s.series, 9);
  EXPECT_LE(s.area, 8);

  // from 80 degrees the grid starts at 56 west, in columns of 16 degrees
  const int series[] = {120, 340, 560};
  for (int c = 0; c < 3; ++c) {
    // The points are at 57, 73 and 89 west, each one degree inside its column.
    ASSERT_EQ(NtsFindSheet(57 + 16.0f * c, 80.5f, &s), 1);
    EXPECT_EQ(s.series, series[c]);
    EXPECT_EQ(s.extent.xmax - s.extent.xmin, 2);
    EXPECT_EQ(s.extent.ymax - s.extent.ymin, 0.25f);
  }
  ASSERT_EQ(NtsFindSheet(60, 89.9f, &s), 1);
  EXPECT_EQ(s.series, 122);
  EXPECT_TRUE(Holds(s.extent, 60, 89.9f));
}

TEST(NtsTest, OutsideTheGrid) {
  const float points[][2] = {{47.9f, 50}, {60, 39.9f}, {142.1f, 60}, {60, 90.1f},
                             {50, 82},    {55.9f, 80}};  // east of 56 west from 80 north
  for (const auto& p : points) {
    // Starting from valid numbers shows that a failed search overwrites them with -1.
    NtsSheet s = Numbers(1, 1, 1);
    EXPECT_EQ(NtsFindSheet(p[0], p[1], &s), 0) << p[0] << " " << p[1];
    EXPECT_EQ(s.series, -1);
    EXPECT_EQ(s.area, -1);
    EXPECT_EQ(s.sheet, -1);
    EXPECT_STREQ(NtsFormatSheet(s), "");
  }
  NtsSheet s;
  // The outer limits themselves belong to the grid, here its south-east and north-west corners.
  EXPECT_EQ(NtsFindSheet(48, 40, &s), 1);
  EXPECT_EQ(NtsFindSheet(142, 90, &s), 1);
}

TEST(NtsTest, NumbersThatNameNoSheet) {
  struct Case {
    int series, area, sheet;
  } cases[] = {
      {-1, -1, -1},   {-1, 7, 5},  {31, -1, 5},  // a sheet without an area
      {31, 17, -1},   {31, 0, -1}, {31, 7, 17},
      {31, 7, 0},     {27, 9, -1},  // 68 to 80 degrees has 8 areas
      {130, -1, -1},                // would lie north of the pole
      {1440, -1, -1},               // a column west of the grid
      {125, 1, 1},
  };
  for (const Case& c : cases) {
    NtsSheet s = Numbers(c.series, c.area, c.sheet);
    EXPECT_EQ(NtsComputeSheetExtent(&s), 0) << c.series << " " << c.area << " " << c.sheet;
  }
}

TEST(NtsTest, ExtentsFromNumbersMatchFoundSheets) {
  // The fixed seed repeats the same points on every run, so a failure can be reproduced.
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> lon(48, 142), lat(40, 90);
  for (int i = 0; i < 5000; ++i) {
    float x = lon(rng), y = lat(rng);
    NtsSheet found;
    if (!NtsFindSheet(x, y, &found)) {
      // The only gap allowed inside the sampled range is the strip east of 56 west from 80 degrees
      // north.
      ASSERT_TRUE(y >= 80 && x < 56);
      continue;
    }
    NtsSheet s = Numbers(found.series, found.area, found.sheet);
    ASSERT_EQ(NtsComputeSheetExtent(&s), 1) << NtsFormatSheet(found);
    ASSERT_EQ(s.extent.xmin, found.extent.xmin) << NtsFormatSheet(found);
    ASSERT_EQ(s.extent.xmax, found.extent.xmax);
    ASSERT_EQ(s.extent.ymin, found.extent.ymin);
    ASSERT_EQ(s.extent.ymax, found.extent.ymax);
    for (int level = 0; level < 2; ++level) {
      // Level 0 asks for the whole series and level 1 for the area, and both must still contain
      // the point.
      NtsSheet up = Numbers(found.series, level ? found.area : -1, -1);
      ASSERT_EQ(NtsComputeSheetExtent(&up), 1);
      ASSERT_TRUE(Holds(up.extent, x, y)) << NtsFormatSheet(up) << " " << x << " " << y;
    }
  }
}

}  // namespace
