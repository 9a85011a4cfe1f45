// Profile filters: the filter record each variable carries for its profile map and for its
// stacked profile, Savitzky-Golay smoothing of a line's values between undefined ones, and
// dialog 205, which edits the records of all variables of a layer at once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog.h"
#include "platform/types.h"

// The 8-byte filter record of a variable: four i16 fields, stored in this order.
struct SldFilterRecord {
  std::int16_t passes = 0;      // times the filter is applied; 0 or below: none
  std::int16_t filterType = 0;  // kSldFilterSg5 .. kSldFilterSg9; any other value filters nothing
  std::int16_t plotMode = 0;    // stacked profiles only
  std::int16_t clipMode = 0;    // stacked profiles only
};
constexpr int kSldFilterRecordSize = 8;

enum : std::int16_t { kSldFilterSg5 = 0, kSldFilterSg7 = 1, kSldFilterSg9 = 2 };
enum : std::int16_t { kSldPlotPoint = 0, kSldPlotStep = 1 };
enum : std::int16_t {
  kSldClipNone = 0,
  kSldClipWrap = 1,
  kSldClipMin = 2,
  kSldClipMax = 3,
  kSldClipBoth = 4,
};
constexpr int kSldFilterTypeCount = 3;
constexpr int kSldPlotModeCount = 2;
constexpr int kSldClipModeCount = 5;

// The dialog's words for the codes ("5 S-G", "point", "clip both", ...); "" for a code out of
// range.
LPCSTR SldFilterTypeText(int type);
LPCSTR SldPlotModeText(int mode);
LPCSTR SldClipModeText(int mode);

// The smoothing kernels of 5, 7 and 9 points, in f32; null for any other width.
const float* SldFilterKernel(int width);
// 5, 7 or 9 for the filter types; 0 for any other value.
int SldFilterWidth(int filterType);

// Smooths a line's n values in place, `passes` times, with the filter of `filterType`. A value
// within FLT_EPSILON of `dummy` is undefined: it stays as it is and cuts the series into runs.
// Nothing happens for passes of 0 or below or a type other than 0, 1, 2.
void SldFilterValues(long n, float* values, float dummy, int passes, int filterType);
// One pass over every run of defined values; a run of at most `width` points stays unchanged.
void SldFilterRuns(long n, float* values, int width, const float* kernel, float dummy);
// Smooths one run of `length` points: point k (from h to length-h-1, width 2h+1) becomes the
// kernel's sum over points k-h .. k+h as they were before, and the first and last h points take
// the new values of points h and length-h-1. An even width does nothing.
void SldSmoothRun(long length, float* values, int width, const float* kernel);

// One variable as dialog 205 shows it: the short name, the units (null or blank: none) and a
// copy of the filter record, which the dialog edits.
struct SldFilterEntry {
  LPCSTR name = nullptr;
  LPCSTR secondName = nullptr;
  SldFilterRecord filter;
};

// The list row of entries[index]: the name (and " (units)"), padded to the names' common width,
// the passes and the filter type, and for stacked profiles the plot and clip modes.
std::string SldFilterRowText(const SldFilterEntry* entries, int count, int index, BOOL profileMaps);

// Runs dialog 205 over the entries, captioned `caption`; for profile maps (`profileMaps`) it
// offers no plot or clip mode. 1 when OK was pressed (the entries then hold the new records),
// 0 on Cancel (the entries are as they were).
int EditFilterSettings(HWND owner, LPCSTR caption, int count, SldFilterEntry* entries,
                       BOOL profileMaps);
INT_PTR DLGPROCFILTER(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
