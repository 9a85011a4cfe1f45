// Data levels of a one-band grid: the level texts of the colours dialog (individual values,
// groups by interval or by range), equal-area levels and the class bars of the histogram.
// Pure functions over tables; the dialog shows the errors they hand back.
#pragma once

#include <string>

#include "layers/grx.h"
#include "platform/types.h"

// A refused level text: the box's caption (the kind of error) and its text (the detail).
struct GrxLevelError {
  std::string caption;
  std::string text;
};

// The histogram the bars and the equal-area levels are taken from.
struct GrxHistogramView {
  const std::int32_t* bins = nullptr;  // kGrxHistogramBins counts over low ... high
  std::int32_t below = 0;
  std::int32_t above = 0;
  double low = 0;
  double high = 0;
  bool Valid() const { return bins && high > low; }
};

// levels[first ... last] = start + k step, k counted from 1.
void GrxFillLevels(float* levels, int first, int last, double start, double step);

// "%g   \t!%ld\r\n" per level with an empty line before every tenth.
std::string GrxIndividualText(const float* levels, int count);
// The starting text of the interval (range false) or range mode.
std::string GrxGroupTemplate(bool range);

// The next line that is neither blank nor a comment, from *cursor on; false at the end.
bool GrxNextTextLine(const char** cursor, std::string* line);

// Each parser checks the whole text; with a table (colours - 1 levels) it also stores.
bool GrxParseIndividual(const char* text, int colours, float* levels, GrxLevelError* error);
bool GrxParseGroups(const char* text, int colours, float* levels, bool range, GrxLevelError* error);

// colours - 1 levels with an equal share of the counted cells below each; false without a
// usable histogram or total.
bool GrxEqualAreaLevels(int colours, float* levels, const GrxHistogramView& histogram,
                        double total);
// Each class's share of the defined cells, divided by the largest share (all 1 without a
// histogram, all 0 without defined cells).
void GrxClassFractions(int colours, const float* levels, const GrxHistogramView& histogram,
                       double total, double* fractions);
// The left edge and width of class i of the histogram's bars over a drawing width.
void GrxClassGeometry(int colours, const float* levels, int width, int i, int* left,
                      int* classWidth);
