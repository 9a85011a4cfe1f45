// The pieces of the stacked-profile drawing, shared by its sources, tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "library/geometry.h"
#include "library/penbrush.h"
#include "platform/types.h"
#include "survey_lines/stp.h"

struct StpSurvey;

constexpr const char* kStpRecordLabel = "Line record no.";

// The layout of the last drawing, with the profile width it was drawn at.
const StpLayout& StpLastLayout();

// Millimetres to 0.1 mm logical units, clamped to 16 bits and rounded.
int StpMm(float mm);
bool StpRangeIsSet(const FloatRange& r);

// One curve: the values of records first..last, at leftEdge + paperX, in a panel from baseY.
struct StpCurve {
  float leftEdge = 0;
  float baseY = 0;
  float panelHeight = 0;
  const float* paperX = nullptr;
  const float* values = nullptr;
  float dummy = 0;
  float lo = 0, hi = 0;
  float scale = 1;
  std::int32_t first = 0, last = -1;
  int plotMode = 0;
  int clipMode = 0;
  PenRecord pen;
};
void StpDrawCurve(HDC dc, const StpCurve& curve);
// Filtering and clipping of a variable's values before they are drawn.
void StpPrepareValues(const SldVariable& v, std::int32_t n, float* values, const FloatRange& r);

void StpDrawYAxis(HDC dc, BOOL superimposed, float axisX, float baseY, const StpLayout& layout,
                  const FloatRange& range, float scale, bool firstPlotted, const SldVariable& v);
// paperX of the whole line; ticks at the node's shown records.
void StpDrawXTicks(HDC dc, float leftEdge, float baseY, const float* paperX, const StpLine& node,
                   bool labels);
void StpDrawTitles(HDC dc, const StpLayout& layout, float topY, int azimuth, LPCSTR fileTitle,
                   LPCSTR title, bool printing, long lineNumber, const StpLineSet* merged);
void StpDrawScaleBar(HDC dc, float leftEdge, float y, float profileWidth, bool printing);
void StpDrawDirectionArrow(HDC dc, int azimuth, float rightEdge, float y);
void StpDrawPolygonBands(HDC dc, StpSurvey& survey, const StpLineSet& set,
                         const std::vector<StpCrossing>& crossings, const StpLayout& layout);
// Paper x of a crossing's ends between the paper X of the records around them.
void StpCrossingToPaper(std::int32_t first, std::int32_t last, const float* paperX,
                        float crossingFirst, float crossingLast, float* x1, float* x2);
