// Profile filters: the codes' words, the Savitzky-Golay kernels, the smoothing of a line's
// values, and the rows of the filter dialog's list.
#include "survey_lines/filters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/strings.h"

// Smooths series of values with small symmetric kernels and builds the padded text rows that list
// each variable's filter settings. Smoothing goes down three levels: SldFilterValues turns the
// type code into a width and kernel and repeats the pass, SldFilterRuns cuts the series at
// undefined values, and SldSmoothRun rewrites one run in place. The row builder takes its words
// from the same code tables that fill the dialog's combo boxes.
static_assert(sizeof(SldFilterRecord) == kSldFilterRecordSize);

namespace {

// The position in each table is the stored code, so the order must match the enums in the header.
const char* const kTypeTexts[kSldFilterTypeCount] = {"5 S-G", "7 S-G", "9 S-G"};
const char* const kPlotTexts[kSldPlotModeCount] = {"point", "step"};
const char* const kClipTexts[kSldClipModeCount] = {"none", "wrap", "clip min", "clip max",
                                                   "clip both"};

// The quadratic smoothing coefficients of the published tables, each rounded once to f32.
constexpr float kKernel5[5] = {-3.0f / 35, 12.0f / 35, 17.0f / 35, 12.0f / 35, -3.0f / 35};
// The numerators of each kernel add up to its divisor (here -2 + 3 + 6 + 7 + 6 + 3 - 2 = 21), so a
// constant stretch keeps its level apart from rounding.
constexpr float kKernel7[7] = {-2.0f / 21, 3.0f / 21, 6.0f / 21, 7.0f / 21,
                               6.0f / 21,  3.0f / 21, -2.0f / 21};
constexpr float kKernel9[9] = {-21.0f / 231, 14.0f / 231, 39.0f / 231, 54.0f / 231, 59.0f / 231,
                               54.0f / 231,  39.0f / 231, 14.0f / 231, -21.0f / 231};

LPCSTR Text(const char* const* texts, int count, int code) {
  return code >= 0 && code < count ? texts[code] : "";
}

int LongestText(const char* const* texts, int count) {
  int longest = 0;
  for (int i = 0; i < count; ++i) longest = std::max(longest, int(std::strlen(texts[i])));
  return longest;
}

// The tolerance is absolute, not relative: near 999 neighbouring floats lie about 0.00006 apart,
// so there only the exact dummy value matches.
bool IsUndefined(float value, float dummy) { return std::fabs(value - dummy) <= FLT_EPSILON; }

bool HasSecondName(const SldFilterEntry& entry) {
  return entry.secondName && !StrIsBlank(entry.secondName);
}

std::string NameText(const SldFilterEntry& entry) {
  std::string text = entry.name ? entry.name : "";
  if (HasSecondName(entry)) text += std::string(" (") + entry.secondName + ")";
  return text;
}

}  // namespace

LPCSTR SldFilterTypeText(int type) { return Text(kTypeTexts, kSldFilterTypeCount, type); }
LPCSTR SldPlotModeText(int mode) { return Text(kPlotTexts, kSldPlotModeCount, mode); }
LPCSTR SldClipModeText(int mode) { return Text(kClipTexts, kSldClipModeCount, mode); }

const float* SldFilterKernel(int width) {
  switch (width) {
    case 5: return kKernel5;
    case 7: return kKernel7;
    case 9: return kKernel9;
    default: return nullptr;
  }
}

int SldFilterWidth(int filterType) {
  switch (filterType) {
    case kSldFilterSg5: return 5;
    case kSldFilterSg7: return 7;
    case kSldFilterSg9: return 9;
    default: return 0;
  }
}

void SldFilterValues(long n, float* values, float dummy, int passes, int filterType) {
  int width = SldFilterWidth(filterType);
  if (passes <= 0 || width == 0 || !values) return;
  const float* kernel = SldFilterKernel(width);
  for (int pass = 0; pass < passes; ++pass) SldFilterRuns(n, values, width, kernel, dummy);
}

void SldFilterRuns(long n, float* values, int width, const float* kernel, float dummy) {
  long start = 0;
  while (start < n) {
    if (IsUndefined(values[start], dummy)) {
      ++start;
      continue;
    }
    long end = start + 1;
    while (end < n && !IsUndefined(values[end], dummy)) ++end;
    // The run must be longer than the kernel: with width 5, five points stay as they are and six
    // are smoothed.
    if (end - start > width) SldSmoothRun(end - start, values + start, width, kernel);
    start = end;
  }
}

void SldSmoothRun(long length, float* values, int width, const float* kernel) {
  // New values wait h points in a ring before they are written, so that every sum reads the
  // values as they were before this pass. The ring is on the stack: widths up to 129.
  constexpr int kMaxHalf = 64;
  if (width < 1 || width % 2 == 0 || width / 2 > kMaxHalf || length < width || !kernel) return;
  const int h = width / 2;
  float ring[kMaxHalf + 1];
  const int slots = h + 1;
  for (long k = h; k < length - h; ++k) {
    float sum = 0;
    for (int j = 0; j < width; ++j) sum += kernel[j] * values[k - h + j];
    ring[k % slots] = sum;
    // Point k-h can be written now because the next sum starts at k-h+1. Its slot must be read in
    // this step, since sum k+1 lands in the same one: k+1 and k-h differ by h+1, the number of
    // slots.
    if (k - h >= h) values[k - h] = ring[(k - h) % slots];
  }
  // The last sums are still in the ring. With length 6 and width 5 (h = 2) the loop above writes
  // no point, and points 2 and 3 are stored here; points 0 and 1 then copy point 2, and points 4
  // and 5 copy point 3.
  for (long k = std::max<long>(h, length - 2 * h); k < length - h; ++k) values[k] = ring[k % slots];
  for (long k = 0; k < h; ++k) {
    values[k] = values[h];
    values[length - 1 - k] = values[length - h - 1];
  }
}

std::string SldFilterRowText(const SldFilterEntry* entries, int count, int index,
                             BOOL profileMaps) {
  if (!entries || index < 0 || index >= count) return {};
  int nameWidth = 0;
  for (int i = 0; i < count; ++i) {
    const SldFilterEntry& e = entries[i];
    int length = int(std::strlen(e.name ? e.name : "")) +
                 (HasSecondName(e) ? int(std::strlen(e.secondName)) : 0);
    nameWidth = std::max(nameWidth, length);
  }
  // The lengths above leave out the three characters of " (" and ")", which are added here. A
  // 12-character name with 4-character units gives 16 + 3 = 19, its exact printed length; short
  // names still get 17 columns.
  nameWidth = std::max(nameWidth + 3, 17);
  const SldFilterRecord& f = entries[index].filter;
  char tail[160];
  int used =
      std::snprintf(tail, sizeof tail, "%3ld  (%-*s)", long(f.passes),
                    LongestText(kTypeTexts, kSldFilterTypeCount), SldFilterTypeText(f.filterType));
  if (!profileMaps && used > 0 && used < int(sizeof tail))
    std::snprintf(tail + used, sizeof tail - size_t(used), "    [%-*s]   [%-*s]",
                  LongestText(kPlotTexts, kSldPlotModeCount), SldPlotModeText(f.plotMode),
                  LongestText(kClipTexts, kSldClipModeCount), SldClipModeText(f.clipMode));
  std::string row = NameText(entries[index]);
  if (int(row.size()) < nameWidth) row.append(size_t(nameWidth - int(row.size())), ' ');
  return row + tail;
}
