// Value summaries, normal distribution approximations, quantiles and series up-sampling.
#include "library/stats.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/bytes.h"

const float kStatLevels[kStatClassCount] = {1.0f,  0.999f, 0.99f, 0.98f, 0.95f, 0.9f, 0.8f,
                                            0.75f, 0.7f,   0.6f,  0.5f,  0.4f,  0.3f, 0.25f,
                                            0.2f,  0.1f,   0.05f, 0.02f, 0.01f, 0.0f};

void StatReset(StatSummary* summary, StatSums* sums) {
  *summary = StatSummary{};
  RangeSetEmpty(&summary->range);
  *sums = StatSums{};
}

void StatAddValue(StatSummary* summary, StatSums* sums, float value) {
  if (summary->count++ == 0) sums->shift = value;
  RangeInclude(&summary->range, value);
  double d = double(value) - sums->shift;
  sums->sum += d;
  sums->squares += d * d;
}

// Rounding can make the radicand slightly negative for values with little spread; a
// deviation of NaN would be stored in files, so it is clamped at 0.
void StatFinish(StatSummary* summary, const StatSums* sums) {
  double n = summary->count;
  if (summary->count <= 0) {
    summary->mean = summary->deviation = summary->variance = 0;
    return;
  }
  double divisor = summary->count == 1 ? 1 : n * (n - 1);
  double variance = std::max(0.0, (n * sums->squares - sums->sum * sums->sum) / divisor);
  summary->mean = float(sums->shift + sums->sum / n);
  summary->variance = float(variance);
  summary->deviation = float(std::sqrt(variance));
}

double StatPlotPosition(std::int32_t i, std::int32_t n) { return (double(n) - i - 0.5) / n; }

double StatInverseNormal(double p) {
  if (!(p > 0 && p < 1)) return 0;
  double q = p <= 0.5 ? p : 1 - p;
  double t = std::sqrt(-std::log(q * q));
  double w = t - (2.30753 + 0.27061 * t) / (1 + 0.99229 * t + 0.04481 * t * t);
  return p <= 0.5 ? -w : w;
}

double StatNormalCdf(double x) {
  double y = std::fabs(x);
  double t = 1 / (1 + 0.2316419 * y);
  double z = std::exp(-y * y / 2) / std::sqrt(2 * std::numbers::pi);
  double poly = t * (0.31938153 +
                     t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
  double r = z * poly;
  return x >= 0 ? 1 - r : r;
}

// Levels outside [0, 1] are held to the ends of the array.
float StatQuantile(std::int32_t n, const float* values, float q) {
  if (n <= 0) return 0;
  double pos = std::clamp((n - 1) * (1 - double(q)), 0.0, double(n - 1));
  std::int32_t i = std::int32_t(pos);
  double frac = pos - i;
  if (frac > FLT_EPSILON && i + 1 < n)
    return float(values[i] + frac * (double(values[i + 1]) - values[i]));
  return values[i];
}

void StatSetPercentiles(std::int32_t n, const float* values, StatSummary* summary) {
  if (n <= 0) return;
  for (int k = 0; k < kStatClassCount; ++k) {
    summary->classes[k].level = kStatLevels[k];
    summary->classes[k].value = StatQuantile(n, values, kStatLevels[k]);
  }
  summary->classCount = kStatClassCount;
}

void StatSummaryWrite(const StatSummary& s, std::uint8_t* out) {
  ByteWriter w(out, kStatSummaryBytes);
  w.I32(s.count).F32(s.range.min).F32(s.range.max).F32(s.mean).F32(s.deviation).F32(s.variance);
  w.I16(s.classCount);
  for (const StatClass& c : s.classes) w.F32(c.value).F32(c.level);
}

// A class count out of 0..20 from a damaged record is held to that range.
void StatSummaryRead(const std::uint8_t* in, StatSummary* s) {
  ByteReader r(in, kStatSummaryBytes);
  s->count = r.I32();
  s->range.min = r.F32();
  s->range.max = r.F32();
  s->mean = r.F32();
  s->deviation = r.F32();
  s->variance = r.F32();
  s->classCount = std::int16_t(std::clamp<int>(r.I16(), 0, kStatClassCount));
  for (StatClass& c : s->classes) {
    c.value = r.F32();
    c.level = r.F32();
  }
}

namespace {

bool IsDummy(float v, float dummy) { return std::fabs(double(v) - dummy) <= FLT_EPSILON; }

// The value after the last sample, extrapolated from the last two; a single sample repeats.
float NextAfterLast(std::int32_t n, const float* in, float dummy) {
  if (n < 2) return in[0];
  float a = in[n - 2], b = in[n - 1];
  if (IsDummy(a, dummy) || IsDummy(b, dummy)) return dummy;
  return 2 * b - a;
}

}  // namespace

float* UpsampleSeries(std::int32_t n, const float* in, float dummy, int factor, float* out) {
  if (factor < 2) return const_cast<float*>(in);
  if (n <= 0) return out;
  float next = NextAfterLast(n, in, dummy);
  for (std::int32_t i = n - 1; i >= 0; --i) {
    float v = next, cur = in[i];
    next = cur;  // read before the block may overwrite it
    float* block = out + std::int64_t(i) * factor;
    bool gap = IsDummy(cur, dummy) || IsDummy(v, dummy);
    for (int k = factor - 1; k >= 0; --k)
      block[k] = gap ? dummy : float(cur + k * (double(v) - cur) / factor);
  }
  return out;
}
