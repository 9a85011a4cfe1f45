// The two passes over a whole band file: the range scan and the histogram count. The file is
// read a block of whole lines at a time (about 1 MB), never whole, and each line's values go
// through loops the compiler turns into vector code.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/startup/program.h"
#include "layers/grx.h"
#include "layers/grx_private.h"
#include "library/files.h"
#include "library/progress.h"

namespace {

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

constexpr long kBlockBytes = 1 << 20;

BOOL HasTransform(const GridLayer& g) { return g.transformScale != 1 || g.transformOffset != 0; }

// The floats that GrxIsUndefined takes for the undefined value form one interval (the test is
// monotonic in the value): [*low, *high], found by that test itself so that both agree to the
// last bit. Empty (low > high) when no float is undefined.
void UndefinedInterval(float undefined, float* low, float* high) {
  *low = INFINITY, *high = -INFINITY;
  if (!std::isfinite(undefined)) return;
  float a = float(double(undefined) - kGrxUndefinedTolerance);
  float b = float(double(undefined) + kGrxUndefinedTolerance);
  while (!GrxIsUndefined(a, undefined)) a = std::nextafter(a, INFINITY);
  while (GrxIsUndefined(std::nextafter(a, -INFINITY), undefined)) a = std::nextafter(a, -INFINITY);
  while (!GrxIsUndefined(b, undefined)) b = std::nextafter(b, -INFINITY);
  while (GrxIsUndefined(std::nextafter(b, INFINITY), undefined)) b = std::nextafter(b, INFINITY);
  *low = a, *high = b;
}

// The lines of the grid's band in storage order, read into a block of whole lines. A single
// band is one read per block; interleaved bands seek to each line of the band.
class BandLines {
 public:
  BandLines(FILE* f, const GridLayer& g)
      : f_(f), g_(g), length_(std::max(1L, GrxLineLength(g))), lines_(GrxLineCount(g)) {
    perBlock_ = std::max(1L, kBlockBytes / (length_ * long(sizeof(float))));
    perBlock_ = std::min(perBlock_, std::max(1L, lines_));
    try {
      block_.resize(std::size_t(perBlock_ * length_));
    } catch (const std::bad_alloc&) {
      failed_ = true;
    }
  }
  // The next line's values, or null when the file ends inside it (or cannot be read).
  const float* Next() {
    if (at_ == have_ && !Fill()) return nullptr;
    return block_.data() + std::size_t(at_++ * length_);
  }

 private:
  bool Fill() {
    if (failed_ || next_ >= lines_) return false;
    const long count = std::min(perBlock_, lines_ - next_);
    const std::size_t lineBytes = std::size_t(length_) * std::size_t(g_.valueBytes);
    auto* bytes = reinterpret_cast<unsigned char*>(block_.data());
    long whole = 0;
    if (g_.bandCount[0] <= 1) {
      const std::size_t got = std::fread(bytes, 1, lineBytes * std::size_t(count), f_);
      whole = long(got / lineBytes);
    } else {
      while (whole < count && grx::Seek(f_, GrxValueOffset(g_, 0, next_ + whole, 0)) &&
             std::fread(bytes + lineBytes * std::size_t(whole), 1, lineBytes, f_) == lineBytes)
        ++whole;
    }
    failed_ = whole < count;  // the whole lines read still count
    const long n = whole * length_;
    if (g_.valueType != kGrxFloat) GrxConvertValues(g_.valueType, g_.motorola, n, bytes);
    if (HasTransform(g_))
      GrxApplyTransform(n, block_.data(), g_.undefined, g_.transformScale, g_.transformOffset);
    next_ += whole;
    have_ = whole, at_ = 0;
    return whole > 0;
  }

  FILE* f_;
  const GridLayer& g_;
  long length_, lines_, perBlock_ = 1;
  long next_ = 0;           // the first line not yet read
  long have_ = 0, at_ = 0;  // lines in the block, and the next one handed out
  bool failed_ = false;
  std::vector<float> block_;
};

// The whole-file pass of the scans: the lines of the grid's band in storage order, until
// Cancel. 1 at the end or on Cancel (cancelled then set), 0 on an open or read failure.
template <typename Each>
BOOL ForEachLine(GridLayer* g, HWND owner, LPCSTR caption, BOOL* cancelled, Each each) {
  *cancelled = FALSE;
  const long length = GrxLineLength(*g), lines = GrxLineCount(*g);
  ProgressDialog progress;
  ProgNew(&progress);
  BOOL shown = ProgStart(&progress, owner, float(lines), TRUE, FALSE);
  if (shown) {
    ProgSetText(&progress, 0, "%s", caption);
    ProgSetText(&progress, 1, "%s", g->bandFiles[0]);
    ProgSetText(&progress, 2, "Grid Shape: %ld columns X %ld rows", long(g->columns),
                long(g->rows));
    ProgSetText(&progress, 3, "Grid Size: %s bytes",
                grx::Grouped(FileGetSize(g->bandFiles[0])).c_str());
  }
  FILE* f = GrxOpenBandFile(g->bandFiles[0], *g);
  BOOL ok = f != nullptr;
  if (f) {
    BandLines band(f, *g);
    for (long k = 0; ok && k < lines; ++k) {
      if (shown && ProgCheckCancel(&progress)) {
        *cancelled = TRUE;
        break;
      }
      const float* v = band.Next();
      if (v)
        each(v, length);
      else
        ok = FALSE;
      if (shown) ProgStep(&progress, 1);
    }
    std::fclose(f);
  }
  if (shown) ProgFinish(&progress);
  ProgDelete(&progress, 0);
  return ok;
}

// The smallest and largest defined finite values of a line, widening [*low, *high]. Undefined
// values become NaN (all bits set), which the minimum and maximum pass over; an infinity shows
// in the line's own bounds, and only such a line is gone through again value by value.
void WidenRange(const float* v, long n, float undefinedLow, float undefinedHigh, float* low,
                float* high) {
  const F4 uLow = {undefinedLow, undefinedLow, undefinedLow, undefinedLow};
  const F4 uHigh = {undefinedHigh, undefinedHigh, undefinedHigh, undefinedHigh};
  // Two pairs of accumulators, so that one comparison need not wait for the last.
  F4 lo[2], hi[2];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 4; ++k) lo[j][k] = INFINITY, hi[j][k] = -INFINITY;
  long i = 0;
  for (; i + 8 <= n; i += 8)
    for (int j = 0; j < 2; ++j) {
      F4 x;
      std::memcpy(&x, v + i + 4 * j, sizeof x);
      x = F4(I4(x) | ((x >= uLow) & (x <= uHigh)));
      lo[j] = x < lo[j] ? x : lo[j];  // NaN compares false: the bound stays
      hi[j] = x > hi[j] ? x : hi[j];
    }
  float lineLow = INFINITY, lineHigh = -INFINITY;
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 4; ++k) {
      lineLow = lo[j][k] < lineLow ? lo[j][k] : lineLow;
      lineHigh = hi[j][k] > lineHigh ? hi[j][k] : lineHigh;
    }
  for (; i < n; ++i) {
    const float x = v[i];
    if (x >= undefinedLow && x <= undefinedHigh) continue;
    lineLow = x < lineLow ? x : lineLow;
    lineHigh = x > lineHigh ? x : lineHigh;
  }
  if (lineLow == -INFINITY || lineHigh == INFINITY) {
    lineLow = INFINITY, lineHigh = -INFINITY;
    for (i = 0; i < n; ++i) {
      const float x = v[i];
      if ((x >= undefinedLow && x <= undefinedHigh) || !(std::fabs(x) <= FLT_MAX)) continue;
      lineLow = std::min(lineLow, x), lineHigh = std::max(lineHigh, x);
    }
  }
  *low = std::min(*low, lineLow), *high = std::max(*high, lineHigh);
}

// Undefined, below and above count in three slots past the bins.
constexpr int kUndefinedSlot = kGrxHistogramBins, kBelowSlot = kUndefinedSlot + 1,
              kAboveSlot = kBelowSlot + 1;
constexpr std::size_t kSlots = kGrxHistogramBins + 3;

// The histogram's slots of a run of values, four at a time. The bin of v is
// trunc((v - low) / width), by one multiply with the inverse (as numpy does) and a clamp in
// doubles; no infinity or NaN reaches the conversion to an integer.
class HistogramSlots {
 public:
  HistogramSlots(float low, float high, float undefined)
      : low_(low), high_(high), perBin_(kGrxHistogramBins / (double(high) - double(low))) {
    UndefinedInterval(undefined, &uLow_, &uHigh_);
  }
  void Make(const float* v, long n, std::int32_t* slots) const {
    long i = 0;
    for (; i + 4 <= n; i += 4) {
      F4 x;
      std::memcpy(&x, v + i, sizeof x);
      const I4 bins = Bins(x);
      const I4 undefined = ((x >= Splat(uLow_)) & (x <= Splat(uHigh_))) | (x != x);
      I4 s = x > Splat(high_) ? I4{} + kAboveSlot : bins;
      s = x < Splat(low_) ? I4{} + kBelowSlot : s;
      s = undefined ? I4{} + kUndefinedSlot : s;
      std::memcpy(slots + i, &s, sizeof s);
    }
    for (; i < n; ++i) {
      const float x = v[i];
      double d = (double(x) - double(low_)) * perBin_;
      d = d > 0 ? d : 0;  // NaN too
      d = d < kGrxHistogramBins - 1 ? d : kGrxHistogramBins - 1;
      int s = int(d);
      s = x > high_ ? kAboveSlot : s;
      s = x < low_ ? kBelowSlot : s;
      slots[i] = (x >= uLow_ && x <= uHigh_) || x != x ? kUndefinedSlot : s;
    }
  }

 private:
  static F4 Splat(float v) { return F4{} + v; }
  // The bins of four values, clamped in doubles.
  I4 Bins(F4 x) const {
#if defined(__SSE2__)
    const __m128d low = _mm_set1_pd(double(low_)), perBin = _mm_set1_pd(perBin_);
    const __m128d zero = _mm_setzero_pd(), last = _mm_set1_pd(kGrxHistogramBins - 1);
    auto half = [&](__m128d d) {
      d = _mm_mul_pd(_mm_sub_pd(d, low), perBin);
      return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(d, zero), last));  // max takes 0 for NaN
    };
    const __m128 f = x;
    return I4(_mm_unpacklo_epi64(half(_mm_cvtps_pd(f)), half(_mm_cvtps_pd(_mm_movehl_ps(f, f)))));
#else
    I4 bins;
    for (int k = 0; k < 4; ++k) {
      double d = (double(x[k]) - double(low_)) * perBin_;
      d = d > 0 ? d : 0;
      bins[k] = int(d < kGrxHistogramBins - 1 ? d : kGrxHistogramBins - 1);
    }
    return bins;
#endif
  }
  float low_, high_;
  double perBin_;
  float uLow_ = 0, uHigh_ = 0;
};

}  // namespace

BOOL GrxScanRange(GridLayer* g, BOOL* complete) {
  g->range[0] = FLT_MAX;
  g->range[1] = -FLT_MAX;
  float uLow, uHigh;
  UndefinedInterval(g->undefined, &uLow, &uHigh);
  BOOL cancelled = FALSE;
  BOOL ok = ForEachLine(
      g, Program().mapWindow, "Scanning grid file for [min,max]...", &cancelled,
      [&](const float* v, long n) { WidenRange(v, n, uLow, uHigh, &g->range[0], &g->range[1]); });
  if (complete) *complete = ok && !cancelled;
  return ok;
}

BOOL GrxBuildHistogram(HWND window, GridLayer* g, float low, float high) {
  if (!(std::isfinite(low) && std::isfinite(high) && low < high)) return FALSE;
  const HistogramSlots slotsOf(low, high, g->undefined);
  // Four tables in turn, so that counting one value does not wait for the last.
  std::vector<std::int32_t> tables(4 * kSlots);
  std::vector<std::int32_t> slots(std::size_t(GrxLineLength(*g)));
  BOOL cancelled = FALSE;
  BOOL ok =
      ForEachLine(g, window, "Building histogram...", &cancelled, [&](const float* v, long n) {
        slotsOf.Make(v, n, slots.data());
        long i = 0;
        for (; i + 4 <= n; i += 4)
          for (std::size_t t = 0; t < 4; ++t)
            ++tables[t * kSlots + std::size_t(slots[std::size_t(i) + t])];
        for (; i < n; ++i) ++tables[std::size_t(slots[std::size_t(i)])];
      });
  if (!ok) return FALSE;
  std::vector<std::int32_t> counts(kSlots);
  for (std::size_t t = 0; t < 4; ++t)
    for (std::size_t j = 0; j < kSlots; ++j) counts[j] += tables[t * kSlots + j];
  std::copy(counts.begin(), counts.begin() + kGrxHistogramBins, g->histogram);
  g->undefinedCount = counts[kUndefinedSlot];
  g->belowCount = counts[kBelowSlot];
  g->aboveCount = counts[kAboveSlot];
  g->histogramValid = 1;
  g->histogramLow = low;
  g->histogramHigh = high;
  return TRUE;
}
