// Summaries of value sets (count, range, mean, deviation, percentile classes), the normal
// distribution helpers of probability plots, and the up-sampling of profile series.
#pragma once

#include <cstdint>

#include "library/geometry.h"

constexpr int kStatClassCount = 20;
// The size of a summary as stored inside point-style records.
constexpr int kStatSummaryBytes = 186;

struct StatClass {
  float value = 0;
  float level = 0;
};

struct StatSummary {
  std::int32_t count = 0;
  FloatRange range;
  float mean = 0;
  float deviation = 0;  // sample deviation (divisor n - 1)
  float variance = 0;   // its square; 0 when the count is 0
  std::int16_t classCount = 0;
  StatClass classes[kStatClassCount];
};

// The running sums that go with a summary while it is filled. They are taken about the first
// value, so that values far from 0 with little spread keep their deviation.
struct StatSums {
  double sum = 0;
  double squares = 0;
  double shift = 0;
};

// The percentile levels of the classes, from 1.0 down to 0.
extern const float kStatLevels[kStatClassCount];

void StatReset(StatSummary* summary, StatSums* sums);
void StatAddValue(StatSummary* summary, StatSums* sums, float value);
void StatFinish(StatSummary* summary, const StatSums* sums);

// Plotting position (n - i - 0.5) / n of rank i among n.
double StatPlotPosition(std::int32_t i, std::int32_t n);
// The standard normal quantile of p (0 outside (0, 1)), and the cumulative probability of x.
double StatInverseNormal(double p);
double StatNormalCdf(double x);

// The value at position (n - 1)(1 - q) of values, interpolated between neighbours. Level 1.0
// takes the first element: the array is expected in decreasing order and is not sorted here.
float StatQuantile(std::int32_t n, const float* values, float q);
void StatSetPercentiles(std::int32_t n, const float* values, StatSummary* summary);

// Little-endian field by field, kStatSummaryBytes bytes.
void StatSummaryWrite(const StatSummary& summary, std::uint8_t* out);
void StatSummaryRead(const std::uint8_t* in, StatSummary* summary);

// Stretches n samples by factor into out (n x factor values; out may be in), interpolating
// linearly and keeping dummies. Returns out, or in unchanged when factor is below 2.
float* UpsampleSeries(std::int32_t n, const float* in, float dummy, int factor, float* out);
