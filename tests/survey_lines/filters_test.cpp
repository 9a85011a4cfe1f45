// The profile filter: its kernels and series against scipy and numpy (tests/data/filters,
// written by make_expected.py there), the edge rules, and the rows of the filter dialog.
#include "survey_lines/filters.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the smoothing of profile values against numbers computed elsewhere, and the texts that
// describe a filter. The expected file is parsed into kernels and cases, a case's input is
// filtered in a copy, and the result is compared with the expected output bit by bit. Small
// hand-made runs then cover what the file does not: short runs, bad codes, values close to the
// dummy and degenerate calls. The remaining tests fix the words for the codes and the column
// layout of a dialog row.
struct OracleCase {
  std::string name;
  float dummy = 0;
  int passes = 0;
  int type = 0;
  std::vector<float> in, out;
};

struct Oracle {
  std::vector<std::vector<float>> kernels;  // 5, 7, 9
  std::vector<OracleCase> cases;
};

// Reads on from where the caller stopped, so the key, and for a kernel its width, must have been
// taken from the line first. A word that is not a number makes std::stod throw.
std::vector<float> Floats(std::istringstream& line) {
  std::vector<float> values;
  std::string word;
  while (line >> word) values.push_back(float(std::stod(word)));  // exact: each is a float32
  return values;
}

// Uses EXPECT because a function that returns a value cannot use ASSERT. With no file the loop
// does not run and the oracle comes back empty, which the callers' size checks then stop on.
Oracle ReadOracle() {
  Oracle oracle;
  std::ifstream file(KESTROV_TEST_DATA "/filters/expected.txt");
  EXPECT_TRUE(file.is_open());
  std::string text;
  while (std::getline(file, text)) {
    std::istringstream line(text);
    std::string key;
    line >> key;
    if (key == "kernel") {
      int width = 0;
      line >> width;
      oracle.kernels.push_back(Floats(line));
      EXPECT_EQ(int(oracle.kernels.back().size()), width);
    } else if (key == "case") {
      OracleCase c;
      std::string rest;
      std::getline(line, rest);
      size_t bar = rest.find('|');
      // The rest of the line starts with the blank after the key and has a blank before the bar.
      // For " spike | 0 1 0" the bar is at 7, so substr(1, 5) gives "spike".
      c.name = rest.substr(1, bar - 2);
      std::istringstream numbers(rest.substr(bar + 1));
      double dummy = 0;
      numbers >> dummy >> c.passes >> c.type;
      c.dummy = float(dummy);
      // The case is stored before its series are known. The "in" and "out" lines that follow fill
      // the last case, so their order in the file matters.
      oracle.cases.push_back(c);
    } else if (key == "in" && !oracle.cases.empty()) {
      oracle.cases.back().in = Floats(line);
    } else if (key == "out" && !oracle.cases.empty()) {
      oracle.cases.back().out = Floats(line);
    }
  }
  return oracle;
}

// Takes the values by copy because the filter works in place. The caller's series stays as it was
// for the comparison.
std::vector<float> Filtered(std::vector<float> values, float dummy, int passes, int type) {
  SldFilterValues(long(values.size()), values.data(), dummy, passes, type);
  return values;
}

TEST(ProfileFilter, KernelsAreScipysSavitzkyGolayCoefficientsInFloat32) {
  Oracle oracle = ReadOracle();
  ASSERT_EQ(oracle.kernels.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    int width = 5 + 2 * i;
    SCOPED_TRACE(width);
    EXPECT_EQ(SldFilterWidth(i), width);
    const float* kernel = SldFilterKernel(width);
    ASSERT_NE(kernel, nullptr);
    // Compared exactly, with no tolerance, since both sides are float32 values of the same
    // coefficients.
    for (int j = 0; j < width; ++j) EXPECT_EQ(kernel[j], oracle.kernels[size_t(i)][size_t(j)]) << j;
  }
  for (int type : {-1, 3, 100}) EXPECT_EQ(SldFilterWidth(type), 0) << type;
  for (int width : {0, 3, 6, 11}) EXPECT_EQ(SldFilterKernel(width), nullptr) << width;
}

// Interiors are numpy.convolve(run, coeffs, 'valid') in float32, value for value: the sums run
// in the same order, in float32, with nothing fused.
TEST(ProfileFilter, SeriesMatchNumpysConvolutionWithTheEdgeRule) {
  Oracle oracle = ReadOracle();
  ASSERT_GE(oracle.cases.size(), 10u);
  for (const OracleCase& c : oracle.cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.in.size(), c.out.size());
    ASSERT_FALSE(c.in.empty());
    std::vector<float> got = Filtered(c.in, c.dummy, c.passes, c.type);
    int wrong = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (std::memcmp(&got[i], &c.out[i], sizeof(float)) != 0 && ++wrong <= 5)
        ADD_FAILURE() << "value " << i << ": " << got[i] << ", numpy " << c.out[i];
    EXPECT_EQ(wrong, 0);
    // Guards against a case that passes because the filter did nothing and the expected output
    // equals the input.
    EXPECT_NE(got, c.in) << "the case should change something";
  }
}

TEST(ProfileFilter, EdgeCases) {
  const float D = -99999.99f;
  struct Case {
    const char* what;
    std::vector<float> in;
    int passes, type;
    std::vector<float> out;  // empty: unchanged
  };
  std::vector<float> five{D, 1, 9, 2, 8, 3, D};
  std::vector<float> six{D, 0, 0, 35, 0, 0, 0, D};
  // Points 2 and 3 of the run of 6 (0 0 35 0 0 0) become 17 and 12 (x35/35).
  float p2 = 17.0f / 35 * 35, p3 = 12.0f / 35 * 35;
  // A flat 4 with a spike 35 higher in the middle. Smoothing leaves a flat stretch at 4, so the
  // points that move are those the spike has reached.
  std::vector<float> impulse(21, 4.0f);
  impulse[10] = 39.0f;
  const Case cases[] = {
      {"a run of 5 is not smoothed by 5 points", five, 1, 0, {}},
      {"nor by 7 or 9", five, 3, 2, {}},
      {"no passes", six, 0, 0, {}},
      {"negative passes", six, -1, 0, {}},
      {"type 3", six, 1, 3, {}},
      {"type -1", six, 1, -1, {}},
      {"a run of 6: the first two and last two take points 2 and 3",
       six,
       1,
       0,
       {D, p2, p2, p2, p3, p3, p3, D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> got = Filtered(c.in, D, c.passes, c.type);
    std::vector<float> want = c.out.empty() ? c.in : c.out;
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-5) << i;
  }
  // A spike spreads over 5 points after one pass of 5 points, over 9 after two.
  for (int passes : {1, 2}) {
    SCOPED_TRACE(passes);
    std::vector<float> got = Filtered(impulse, D, passes, 0);
    int changed = 0;
    // The threshold passes over rounding in the flat part. One pass reaches indexes 8 to 12, which
    // is 5 points; the second reaches two further on either side, 6 to 14, which is 9.
    for (float v : got) changed += std::fabs(v - 4.0f) > 1e-4f;
    EXPECT_EQ(changed, passes == 1 ? 5 : 9);
  }
  // A value within FLT_EPSILON of the dummy is undefined (and kept); one just beyond is not.
  std::vector<float> near{1, 2, 3, 4, 5, 6, 7, 8};
  near[3] = 0.5f * FLT_EPSILON;
  EXPECT_EQ(Filtered(near, 0.0f, 1, 0), near) << "runs of 3 and 4 are too short";
  // Now the value counts as defined, so the eight values form one run, long enough for 5 points.
  near[3] = 2.0f * FLT_EPSILON;
  EXPECT_NE(Filtered(near, 0.0f, 1, 0), near);
  // Degenerate calls change nothing.
  SldFilterValues(0, nullptr, D, 2, 0);
  std::vector<float> run{1, 5, 2, 7, 3, 9, 4, 8};
  std::vector<float> copy = run;
  SldSmoothRun(long(run.size()), run.data(), 6, SldFilterKernel(5));
  EXPECT_EQ(run, copy) << "an even width does nothing";
  SldSmoothRun(4, run.data(), 5, SldFilterKernel(5));
  EXPECT_EQ(run, copy) << "a run shorter than the width";
}

TEST(ProfileFilter, CodesHaveTheDialogsWords) {
  EXPECT_STREQ(SldFilterTypeText(0), "5 S-G");
  EXPECT_STREQ(SldFilterTypeText(1), "7 S-G");
  EXPECT_STREQ(SldFilterTypeText(2), "9 S-G");
  EXPECT_STREQ(SldPlotModeText(0), "point");
  EXPECT_STREQ(SldPlotModeText(1), "step");
  const char* clips[] = {"none", "wrap", "clip min", "clip max", "clip both"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(SldClipModeText(i), clips[i]);
  // 5 is the first code past the longest list, the five clip modes.
  for (int bad : {-1, 5, 99}) {
    EXPECT_STREQ(SldFilterTypeText(bad), "");
    EXPECT_STREQ(SldPlotModeText(bad), "");
    EXPECT_STREQ(SldClipModeText(bad), "");
  }
}

TEST(ProfileFilter, RowsPadNamesToACommonWidthAndShowModesOnlyForStackedProfiles) {
  SldFilterEntry shortNames[] = {
      {"MAG", "nT", {2, 1, 1, 4}},
      {"ALT", "  ", {0, 0, 0, 0}},      // blank units are not shown
      {"CNT", nullptr, {-3, 7, 9, 9}},  // codes no list has: blank words
  };
  struct Case {
    const SldFilterEntry* entries;
    int count, index;
    BOOL profileMaps;
    const char* row;
  };
  // With short names the number of passes ends at column 20. Here the name column grows to 19, and
  // the number, right-aligned in 3, ends at column 22 in both rows.
  SldFilterEntry longName[] = {{"MAG", "nT", {12, 2, 0, 1}},
                               {"RESISTIVITY", "ohm-m", {1, 0, 0, 0}}};
  const Case cases[] = {
      {shortNames, 3, 0, FALSE, "MAG (nT)           2  (7 S-G)    [step ]   [clip both]"},
      {shortNames, 3, 1, FALSE, "ALT                0  (5 S-G)    [point]   [none     ]"},
      {shortNames, 3, 2, FALSE, "CNT               -3  (     )    [     ]   [         ]"},
      {shortNames, 3, 0, TRUE, "MAG (nT)           2  (7 S-G)"},
      // the longest name and units plus 3: 11 + 5 + 3
      {longName, 2, 0, TRUE, "MAG (nT)            12  (9 S-G)"},
      {longName, 2, 1, FALSE, "RESISTIVITY (ohm-m)  1  (5 S-G)    [point]   [none     ]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SldFilterRowText(c.entries, c.count, c.index, c.profileMaps), c.row);
  // An index equal to the count is already out of range and gives an empty row.
  EXPECT_EQ(SldFilterRowText(shortNames, 3, 3, FALSE), "");
}

}  // namespace
