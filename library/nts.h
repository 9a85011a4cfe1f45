// Sheets of the National Topographic System: from a point to its sheet, from sheet numbers to
// the sheet's box, and the sheet's name.
#pragma once

#include <cstdint>

#include "library/geometry.h"

struct NtsSheet {
  std::int16_t series = -1;  // -1 when not set
  std::int16_t area = -1;    // 1-16 for the letters A-P
  std::int16_t sheet = -1;   // 1-16
  WorldRect extent;          // longitude (degrees, positive west), latitude (degrees)
};

// The sheet holding the point (longitude positive west); 0, with the numbers -1, outside the
// grid: 48 to 142 degrees west (56 to 142 from 80 degrees north), 40 to 90 degrees north.
int NtsFindSheet(float longitude, float latitude, NtsSheet* sheet);
// The extent of the series alone, the series and area, or all three; 0 for numbers that name
// no cell of the grid.
int NtsComputeSheetExtent(NtsSheet* sheet);
// "31", "31 G" or "31 G /5" in a static buffer; empty when the series is not set.
const char* NtsFormatSheet(const NtsSheet& sheet);
