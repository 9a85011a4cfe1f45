// Point symbol scale factors (dialog 206): the five parameters of a point style's size curve,
// the layer's rules below and above the value range, the style's statistics, and its values
// plotted on normal-probability axes so that Zmin and Zmax can be picked with the mouse.
//
// Refusals: the checks of Ok are error boxes captioned with the style name.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct FdlEntry;
struct PointStyle;

// The plot's axes from the values (any order): x the value range (log10 of each with log, 0
// for values of 0 or less), y the normal quantiles of the plotting positions. Degenerate data
// (one value, equal values, every log10 at 0) is widened so that no factor divides by zero.
struct PointScalePlot {
  double xMin = 0, xMax = 1, yMin = -1, yMax = 1;
  double xFactor = 1, yFactor = 1;  // pixels per unit
  int width = 1, height = 1;
};
PointScalePlot PointScaleAxes(const std::vector<float>& values, bool log10, int width, int height);
// The plot x of a value.
double PointScaleX(float value, bool log10);
// Pixel positions of the values: sorted decreasing, point i at its plotting position.
std::vector<POINT> PointScalePoints(std::vector<float> values, const PointScalePlot& plot,
                                    bool log10);
// The read-outs at a pixel of the plot: value z, normal quantile, cumulative probability.
struct PointScaleReadout {
  double z = 0, quantile = 0, probability = 0;
};
PointScaleReadout PointScaleAt(const PointScalePlot& plot, bool log10, int x, int y);
// Ok's checks: an empty text when the curve is acceptable, else the message.
std::string PointScaleCheck(float sizeMin, float sizeMax, float valueMin, float valueMax,
                            float exponent);

// The dialog: 1 on Ok (copy and the entry's below/above rules changed), 0 on Cancel.
int EditPointScaleFactors(HWND window, LPCSTR caption, FdlEntry* entry, PointStyle* copy,
                          int styleIndex);
