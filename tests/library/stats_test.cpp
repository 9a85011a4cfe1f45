// Statistics, quantiles, normal approximations, up-sampling and the least-squares fit,
// checked against figures from numpy and scipy (tests/data/stats/make_expected.py).
#include "library/stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/lsq.h"

namespace {

// Compares the statistics, up-sampling and least-squares code with reference figures and small
// cases worked by hand. Table parses the reference file into this structure on first use, and the
// tests look their rows up by set name. A loop over an empty table would pass without checking
// anything, so one test first checks the number of sets and quantile rows. The fit tests add
// points to an LsqTransform, solve it and compare the coefficients, and the last test calls the LU
// routines directly.
struct Expected {
  std::map<std::string, std::vector<float>> sets;
  // A stats row holds count, minimum, maximum, mean, the deviation expected from StatFinish and
  // the one expected from StatGetArrayStats. An lsq row holds points as groups of four numbers,
  // and a coef row the six coefficients.
  std::map<std::string, std::vector<double>> stats, lsq, coef;
  std::vector<std::vector<double>> quantiles;  // {set index by name order, q, value}
  // Entry i names the set that row i of quantiles belongs to, so both vectors must grow together.
  // The row itself holds q and then the wanted value.
  std::vector<std::string> quantileSets;
  std::vector<std::pair<double, double>> ppf, cdf;
  // The first number of upsample is the factor; the samples follow it.
  std::vector<double> upsample, upsampled;
};

// Reads to the first thing that is not a number or to the end of the line, so the caller must
// already have taken the leading words.
std::vector<double> Numbers(std::istringstream& in) {
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  return v;
}

// The static is filled once, so references into it stay good for the whole run. A file that cannot
// be opened leaves the table empty without an error here.
const Expected& Table() {
  static Expected e = [] {
    Expected t;
    std::ifstream file(KESTROV_TEST_DATA "/stats/expected.txt");
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream in(line);
      std::string kind, name;
      in >> kind;
      if (kind == "set") {
        in >> name;
        for (double d : Numbers(in)) t.sets[name].push_back(float(d));
      } else if (kind == "stats" || kind == "lsq" || kind == "coef") {
        in >> name;
        // The three maps have the same type, so the choice yields a reference to the map itself
        // and the assignment below reaches the table, not a copy.
        auto& target = kind == "stats" ? t.stats : kind == "lsq" ? t.lsq : t.coef;
        target[name] = Numbers(in);
      } else if (kind == "quantile") {
        in >> name;
        t.quantileSets.push_back(name);
        t.quantiles.push_back(Numbers(in));
      } else if (kind == "ppf" || kind == "cdf") {
        std::vector<double> v = Numbers(in);
        (kind == "ppf" ? t.ppf : t.cdf).push_back({v[0], v[1]});
      } else if (kind == "upsample") {
        t.upsample = Numbers(in);
      } else if (kind == "upsampled") {
        t.upsampled = Numbers(in);
      }
    }
    return t;
  }();
  return e;
}

TEST(StatsTest, TableIsThere) {
  ASSERT_EQ(Table().sets.size(), 4u);
  // One row for each set and class level: 4 sets at 20 levels make 80.
  ASSERT_EQ(Table().quantiles.size(), 4u * kStatClassCount);
}

TEST(StatsTest, SummaryMatchesNumpy) {
  for (const auto& [name, values] : Table().sets) {
    SCOPED_TRACE(name);
    const std::vector<double>& want = Table().stats.at(name);
    StatSummary s;
    StatSums sums;
    // The order matters: reset, add the values, then finish. The running sums stay in StatSums,
    // and StatFinish turns them into the mean, variance and deviation.
    StatReset(&s, &sums);
    for (float v : values) StatAddValue(&s, &sums, v);
    StatFinish(&s, &sums);
    EXPECT_EQ(s.count, want[0]);
    // The extremes are picked from the values without arithmetic, so they must match exactly once
    // the reference is narrowed to float.
    EXPECT_EQ(s.range.min, float(want[1]));
    EXPECT_EQ(s.range.max, float(want[2]));
    EXPECT_NEAR(s.mean, want[3], std::fabs(want[3]) * 1e-7);
    EXPECT_FALSE(std::isnan(s.deviation));
    EXPECT_NEAR(s.deviation, want[4], want[4] * 1e-5 + 1e-9);
    // Squaring doubles a relative error, hence 2e-5 here against 1e-5 for the deviation.
    EXPECT_NEAR(s.variance, want[4] * want[4], want[4] * want[4] * 2e-5 + 1e-9);

    float lo, hi, mean, sd;
    StatGetArrayStats(std::int32_t(values.size()), values.data(), &lo, &hi, &mean, &sd);
    EXPECT_EQ(lo, float(want[1]));
    EXPECT_EQ(hi, float(want[2]));
    EXPECT_NEAR(mean, want[3], std::fabs(want[3]) * 1e-7);
    EXPECT_NEAR(sd, want[5], want[5] * 1e-5 + 1e-9);
  }
}

TEST(StatsTest, SmallCounts) {
  StatSummary s;
  StatSums sums;
  StatReset(&s, &sums);
  // The empty range is inside out, so that the first value added replaces both ends.
  EXPECT_EQ(s.range.min, FLT_MAX);
  EXPECT_EQ(s.range.max, -FLT_MAX);
  StatFinish(&s, &sums);
  EXPECT_EQ(s.mean, 0);
  EXPECT_EQ(s.deviation, 0);
  EXPECT_EQ(s.variance, 0);

  // Adding goes on after StatFinish with the same sums; finishing does not close them.
  StatAddValue(&s, &sums, 7.5f);
  StatFinish(&s, &sums);
  EXPECT_EQ(s.mean, 7.5f);
  EXPECT_EQ(s.deviation, 0);

  // Starting from 1 shows that the empty case really writes zeros to the outputs.
  float lo = 1, hi = 1, mean = 1, sd = 1;
  StatGetArrayStats(0, nullptr, &lo, &hi, &mean, &sd);
  EXPECT_EQ(lo + hi + mean + sd, 0);
  StatGetArrayStats(0, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(StatsTest, PercentilesMatchNumpy) {
  const Expected& t = Table();
  for (size_t i = 0; i < t.quantiles.size(); ++i) {
    const std::vector<float>& values = t.sets.at(t.quantileSets[i]);
    float q = float(t.quantiles[i][0]);
    double want = t.quantiles[i][1];
    EXPECT_NEAR(StatQuantile(std::int32_t(values.size()), values.data(), q), want,
                std::fabs(want) * 2e-7 + 1e-6)
        << t.quantileSets[i] << " at " << q;
  }
  const std::vector<float>& mixed = t.sets.at("mixed");
  StatSummary s;
  StatSetPercentiles(std::int32_t(mixed.size()), mixed.data(), &s);
  ASSERT_EQ(s.classCount, kStatClassCount);
  // Levels run downwards from 1, so class 0 holds the largest value and class 19 the smallest.
  EXPECT_EQ(s.classes[0].level, 1.0f);
  EXPECT_EQ(s.classes[0].value, mixed.front());
  EXPECT_EQ(s.classes[10].level, 0.5f);
  EXPECT_EQ(s.classes[19].value, mixed.back());
}

TEST(StatsTest, QuantileEnds) {
  // The array must be sorted from high to low: q = 1 is the first element and q = 0 the last. With
  // three values, 0.5 falls on index 1 and gives 5.
  const float v[] = {9, 5, 1};
  EXPECT_EQ(StatQuantile(3, v, 0.5f), 5);
  EXPECT_EQ(StatQuantile(3, v, 1.0f), 9);
  EXPECT_EQ(StatQuantile(3, v, 0.0f), 1);
  EXPECT_EQ(StatQuantile(3, v, -2.0f), 1);  // held to the array
  EXPECT_EQ(StatQuantile(3, v, 7.0f), 9);
  EXPECT_EQ(StatQuantile(0, v, 0.5f), 0);
  StatSummary s;
  StatSetPercentiles(0, v, &s);
  EXPECT_EQ(s.classCount, 0);
}

TEST(StatsTest, NormalApproximationsMatchScipy) {
  // the published error bound of this rational approximation is 3e-3
  for (auto [p, z] : Table().ppf) EXPECT_NEAR(StatInverseNormal(p), z, 3e-3) << p;
  for (auto [x, cdf] : Table().cdf) EXPECT_NEAR(StatNormalCdf(x), cdf, 7.5e-8) << x;
  // The true result is infinite at 0 and 1 and undefined outside them; the function answers 0
  // instead.
  EXPECT_EQ(StatInverseNormal(0), 0);
  EXPECT_EQ(StatInverseNormal(1), 0);
  EXPECT_EQ(StatInverseNormal(-0.5), 0);
  // The position is (n - i - 0.5) / n with the highest value first: 3.5 / 4 = 0.875 for index 0
  // and 0.5 / 4 = 0.125 for index 3.
  EXPECT_DOUBLE_EQ(StatPlotPosition(0, 4), 0.875);
  EXPECT_DOUBLE_EQ(StatPlotPosition(3, 4), 0.125);
}

TEST(StatsTest, SummaryBytesRoundTrip) {
  const std::vector<float>& mixed = Table().sets.at("mixed");
  StatSummary s;
  StatSums sums;
  StatReset(&s, &sums);
  for (float v : mixed) StatAddValue(&s, &sums, v);
  StatFinish(&s, &sums);
  StatSetPercentiles(std::int32_t(mixed.size()), mixed.data(), &s);
  std::uint8_t bytes[kStatSummaryBytes + 1];
  // The extra byte is a guard that shows whether the writer runs past kStatSummaryBytes.
  bytes[kStatSummaryBytes] = 0xA5;
  StatSummaryWrite(s, bytes);
  EXPECT_EQ(bytes[kStatSummaryBytes], 0xA5);
  EXPECT_EQ(bytes[0], 37);   // count first, little-endian
  // Four bytes of count and five floats of four bytes put this field at offset 24.
  EXPECT_EQ(bytes[24], 20);  // class count after five floats
  StatSummary back;
  StatSummaryRead(bytes, &back);
  EXPECT_EQ(back.count, s.count);
  EXPECT_EQ(back.mean, s.mean);
  EXPECT_EQ(back.deviation, s.deviation);
  EXPECT_EQ(back.classCount, 20);
  EXPECT_EQ(back.classes[19].value, s.classes[19].value);
  bytes[24] = 0xFF;  // a damaged class count
  StatSummaryRead(bytes, &back);
  // The count is held to the number of classes; otherwise a loop up to classCount would run past
  // the stored entries.
  EXPECT_EQ(back.classCount, kStatClassCount);
}

TEST(StatsTest, UpsampleMatchesInterpolation) {
  const Expected& t = Table();
  int factor = int(t.upsample[0]);
  std::vector<float> series(t.upsample.begin() + 1, t.upsample.end());
  std::vector<float> out(series.size() * factor);
  int n = int(series.size());
  EXPECT_EQ(UpsampleSeries(n, series.data(), -99999, factor, out.data()), out.data());
  ASSERT_EQ(out.size(), t.upsampled.size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], t.upsampled[i], 1e-6) << i;

  // in place, from the same array
  std::vector<float> inPlace(series.size() * factor);
  // The samples lie at the front of the array that receives the result. With factor 2, output for
  // sample 1 starts at index 2, where sample 2 still waits to be read, so the order of work
  // matters.
  std::copy(series.begin(), series.end(), inPlace.begin());
  UpsampleSeries(n, inPlace.data(), -99999, factor, inPlace.data());
  EXPECT_EQ(inPlace, out);
}

TEST(StatsTest, UpsampleDummiesAndShortSeries) {
  const float dummy = -99999;
  // With factor 2, a sample is followed by the point halfway to the next. The last one continues
  // the slope before it, so {1, 2} ends in 2.5. A sample next to a dummy can lose its slope: in
  // {1, 2, dummy} the 2 becomes dummy as well.
  struct Case {
    std::vector<float> in;
    std::vector<float> want;
  } cases[] = {
      {{1, 2}, {1, 1.5f, 2, 2.5f}},
      {{1, dummy}, {dummy, dummy, dummy, dummy}},
      {{dummy, 2}, {dummy, dummy, dummy, dummy}},
      {{1, 2, dummy}, {1, 1.5f, dummy, dummy, dummy, dummy}},
      {{dummy, 2, 3}, {dummy, dummy, 2, 2.5f, 3, 3.5f}},
      {{5}, {5, 5}},  // one sample repeats
      {{dummy}, {dummy, dummy}},
  };
  for (const Case& c : cases) {
    // The odd filler exposes any output cell that was not written.
    std::vector<float> out(c.in.size() * 2, 12345);
    UpsampleSeries(int(c.in.size()), c.in.data(), dummy, 2, out.data());
    EXPECT_EQ(out, c.want);
  }
  float one = 3;
  // Factor 1 leaves nothing to compute, so the input itself is returned and no output array is
  // needed.
  EXPECT_EQ(UpsampleSeries(1, &one, dummy, 1, nullptr), &one);
}

// Each group of four is a source pair and its target pair; an incomplete group at the end is
// ignored. EXPECT is used because ASSERT cannot return from a function that has a result.
LsqTransform Fill(const std::vector<double>& points) {
  LsqTransform lsq;
  LsqNew(&lsq);
  for (size_t i = 0; i + 3 < points.size(); i += 4)
    EXPECT_TRUE(LsqAddPoint(&lsq, points[i], points[i + 1], points[i + 2], points[i + 3]));
  return lsq;
}

TEST(LsqTest, CoefficientsMatchNumpy) {
  for (const char* name : {"cells", "utm"}) {
    SCOPED_TRACE(name);
    LsqTransform lsq = Fill(Table().lsq.at(name));
    ASSERT_TRUE(LsqSolve(&lsq, FALSE));
    const std::vector<double>& want = Table().coef.at(name);
    // The second index picks the output, E or N; the first picks the X factor, the Y factor or the
    // constant.
    double got[6] = {lsq.coef[0][0], lsq.coef[1][0], lsq.coef[2][0],
                     lsq.coef[0][1], lsq.coef[1][1], lsq.coef[2][1]};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], std::fabs(want[i]) * 1e-7 + 1e-7);
  }
}

TEST(LsqTest, ShiftCollinearAndLimits) {
  LsqTransform* lsq = LsqNew(nullptr);
  EXPECT_EQ(LsqGetMinPoints(lsq), 4);
  EXPECT_EQ(LsqGetMaxPoints(lsq), 20);
  double e, n;
  EXPECT_EQ(LsqApply(lsq, 0, 0, &e, &n), 0);
  // Four points reach the minimum count, but on one line they cannot fix the slope across it, so
  // solving must fail.
  for (int i = 0; i < 4; ++i) LsqAddPoint(lsq, i, 2 * i, 10 * i, 3);  // one straight line
  EXPECT_TRUE(LsqHasEnoughPoints(lsq));
  EXPECT_FALSE(LsqSolve(lsq, FALSE));

  LsqClear(lsq);
  const double square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (auto& p : square) LsqAddPoint(lsq, p[0], p[1], p[0] + 500, p[1] - 70);
  ASSERT_EQ(LsqApply(lsq, 3, 4, &e, &n), 1);  // solves on first use
  // The points are shifted by +500 and -70, so (3, 4) goes to (503, -66).
  EXPECT_NEAR(e, 503, 1e-9);
  EXPECT_NEAR(n, -66, 1e-9);
  EXPECT_NEAR(lsq->coef[0][0], 1, 1e-12);
  EXPECT_NEAR(lsq->coef[1][0], 0, 1e-12);
  EXPECT_NEAR(lsq->coef[0][1], 0, 1e-12);
  EXPECT_NEAR(lsq->coef[1][1], 1, 1e-12);

  // a changed point set is solved again, never applied with the old coefficients
  LsqRemoveLastPoint(lsq);
  LsqAddPoint(lsq, 0, 10, 1000, 1000);
  ASSERT_EQ(LsqApply(lsq, 0, 10, &e, &n), 1);
  // The old coefficients would give 500 here. Fitting the changed corner pulls the value to about
  // 875, so 600 tells the two apart.
  EXPECT_GT(e, 600);

  while (LsqGetPointCount(lsq) < 20) LsqAddPoint(lsq, 1, 1, 1, 1);
  EXPECT_EQ(LsqAddPoint(lsq, 1, 1, 1, 1), 0);
  EXPECT_EQ(LsqGetPointCount(lsq), 20);
  LsqDelete(lsq, 1);
}

TEST(LsqTest, ReportGoesToStandardOutput) {
  // These points follow E = 2X + 5 and N = 3Y + 6 exactly.
  LsqTransform lsq = Fill({0, 0, 5, 6, 1, 0, 7, 6, 0, 1, 5, 9, 1, 1, 7, 9});
  testing::internal::CaptureStdout();
  ASSERT_TRUE(LsqSolve(&lsq, TRUE));
  std::string text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text.rfind("Transform Matrix for 4 points:\n\tE =", 0), 0u) << text;
  EXPECT_NE(text.find(" * Y "), std::string::npos) << text;
  EXPECT_NE(text.find("\n\tN ="), std::string::npos) << text;
}

TEST(LsqTest, LuSolvesAGeneralSystem) {
  // 4 x 4 with a zero leading pivot, so that rows must be exchanged
  double cells[5][5] = {{0}, {0, 0, 2, 1, 3}, {0, 4, 1, 0, 2}, {0, 1, 3, 5, 1}, {0, 2, 0, 1, 4}};
  double* rows[5] = {cells[0], cells[1], cells[2], cells[3], cells[4]};
  const double x[5] = {0, 1, -2, 3, 0.5};
  double b[5] = {0};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) b[i] += cells[i][j] * x[j];
  int index[5];
  double sign;
  // The matrix is replaced by its factors, so b had to be built from the cells first. index
  // carries the row exchanges to the back substitution, which overwrites b with the solution.
  ASSERT_EQ(LuDecompose(rows, 4, index, &sign), 1);
  LuBackSubstitute(rows, 4, index, b);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b[i], x[i], 1e-12);

  // The second row is all zeros, so the matrix is singular and the result must be 0.
  double zero[3][3] = {{0}, {0, 1, 2}, {0, 0, 0}};
  double* zrows[3] = {zero[0], zero[1], zero[2]};
  EXPECT_EQ(LuDecompose(zrows, 2, index, &sign), 0);
}

}  // namespace
