// The reference grid: lines of map co-ordinates over the view, the 500 km line in its own
// pen, labels along the bottom and the right edge of the picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/startup/config.h"
#include "app/view/mapview.h"
#include "library/rottext.h"
#include "platform/gdi.h"

namespace {

constexpr double kCentralMeridian = 500000;
// More lines than this on one axis are not drawn: the spacing grows by tens for the drawing.
constexpr double kMaxLinesPerAxis = 1000;
constexpr int kLabelWeight = 300;
constexpr int kLabelHeight = 25;  // 2.5 mm

struct Axis {
  double min = 0, max = 0;  // the work window along the axis
  double spacing = 1;
  double unit = 1;
  double start = 0;  // the line before the first inside the window
  long count = 0;    // steps from start that can fall inside
  double At(long k) const { return start + double(k) * spacing; }
  bool Inside(double v) const { return min < v && v < max; }
};

Axis MakeAxis(double min, double max, double spacing) {
  Axis a;
  a.min = min, a.max = max;
  a.spacing = spacing;
  while ((max - min) / a.spacing > kMaxLinesPerAxis)
    a.spacing = std::pow(10.0, std::floor(std::log10(a.spacing)) + 1);
  a.unit = spacing >= 1000 ? 1000 : 1;
  a.start = std::floor(min / a.spacing) * a.spacing;
  double steps = std::ceil((max - a.start) / a.spacing) + 1;
  a.count = std::isfinite(steps) && steps > 0 ? long(std::min(steps, kMaxLinesPerAxis + 2)) : 0;
  return a;
}

bool IsCentralMeridian(const Axis& a, double v) {
  return std::fabs(v - kCentralMeridian) <= a.spacing * 1e-6;
}

HPEN PenFrom(const PenRecord& record) {
  return CreatePen(int(std::int16_t(record.style & 0xFFFF)), 0, record.colour);
}

POINT Logical(double x, double y) {
  float lx = float(x), ly = float(y);
  MapWorldToLogical(1, &lx, &ly);
  return POINT{LONG(lx), LONG(ly)};
}

// The lines of one axis; 1 when interrupted.
int DrawLines(HWND window, HDC dc, const Axis& along, const Axis& across, bool vertical,
              HPEN gridPen, HPEN cmPen) {
  for (long k = 0; k < along.count; ++k) {
    double v = along.At(k);
    if (!along.Inside(v)) {
      if (v >= along.max) break;
      continue;
    }
    bool cm = vertical && IsCentralMeridian(along, v);
    if (cm) SelectObject(dc, cmPen);
    if (vertical) {
      MapLineToPoint(dc, float(v), float(across.min), 0);
      MapLineToPoint(dc, float(v), float(across.max), 1);
    } else {
      MapLineToPoint(dc, float(across.min), float(v), 0);
      MapLineToPoint(dc, float(across.max), float(v), 1);
    }
    if (cm) SelectObject(dc, gridPen);
    if (CheckDrawInterrupt(window)) return 1;
  }
  return 0;
}

int DrawLabels(HWND window, HDC dc, const Axis& along, const Axis& across, bool vertical) {
  const ConfigBlock& config = Config();
  for (long k = 0; k < along.count; ++k) {
    double v = along.At(k);
    if (!along.Inside(v)) {
      if (v >= along.max) break;
      continue;
    }
    std::string text = MapGridLabel(v, along.unit);
    bool cm = vertical && IsCentralMeridian(along, v);
    if (cm) SetTextColor(dc, config.gridCentralMeridian.colour);
    POINT p = vertical ? Logical(v, across.min) : Logical(across.max, v);
    TextDrawAnchored(dc, int(p.x), int(p.y), text.c_str(), vertical ? 0 : 2);
    if (cm) SetTextColor(dc, config.gridLine.colour);
    if (CheckDrawInterrupt(window)) return 1;
  }
  return 0;
}

}  // namespace

double MapAutoGridSpacing(double d) {
  double spacing = 1;
  if (!(d > 0) || !std::isfinite(d)) return spacing;
  while (d / spacing > 20) spacing *= 10;
  return spacing;
}

std::string MapGridLabel(double value, double unit) {
  double v = value / unit;
  char text[64];
  // Whole values in full: "%g" would give 5.2345e+06 and equal neighbours.
  if (std::fabs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::fabs(v))) {
    std::snprintf(text, sizeof text, "%.0f", std::round(v));
  } else {
    std::snprintf(text, sizeof text, "%.6f", v);
    char* end = text + std::char_traits<char>::length(text) - 1;
    while (*end == '0') *end-- = '\0';
    if (*end == '.') *end = '\0';
  }
  std::string label = text;
  if (unit == 1000) label += "km";
  return label;
}

int MapDrawRefGrid(HWND window, HDC dc) {
  const ConfigBlock& config = Config();
  if (!config.referenceGrid) return 0;
  MapViewState& view = MapView();
  const WorldRect& v = view.currentView;
  if (!(v.xmin <= v.xmax && v.ymin <= v.ymax)) return 0;
  double xmin = v.xmin, xmax = v.xmax, ymin = v.ymin, ymax = v.ymax;
  // Spacing from the view; it is kept for later drawings until the user sets 0 again.
  double dx = xmax - xmin, dy = ymax - ymin;
  if (view.gridSpacingX <= 0 && view.gridSpacingY <= 0) dx = dy = std::min(dx, dy);
  if (view.gridSpacingX <= 0) view.gridSpacingX = float(MapAutoGridSpacing(dx));
  if (view.gridSpacingY <= 0) view.gridSpacingY = float(MapAutoGridSpacing(dy));
  if (window) {
    // The window shows more than the view along one axis: up to the client's top right.
    float size[2] = {0, 0};
    ViewGetOutputSizeMm(window, dc, config, size);
    float x = MapPaperToLogical(size[0]), y = MapPaperToLogical(size[1]);
    MapLogicalToWorld(1, &x, &y);
    xmax = x, ymax = y;
  }
  Axis ax = MakeAxis(xmin, xmax, view.gridSpacingX);
  Axis ay = MakeAxis(ymin, ymax, view.gridSpacingY);

  HPEN gridPen = PenFrom(config.gridLine), cmPen = PenFrom(config.gridCentralMeridian);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldBack = GetBkColor(dc), oldText = GetTextColor(dc);
  int stopped = DrawLines(window, dc, ax, ay, true, gridPen, cmPen) ||
                DrawLines(window, dc, ay, ax, false, gridPen, cmPen);
  if (!stopped) {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc,
               !window && !view.printPlotBackground ? RGB(255, 255, 255) : config.mapBackground);
    SetTextColor(dc, config.gridLine.colour);
    TextSelectFont(dc, kLabelWeight, kLabelHeight, 90);
    stopped = DrawLabels(window, dc, ax, ay, true);
    TextReleaseFont(dc);
    if (!stopped) {
      TextSelectFont(dc, kLabelWeight, kLabelHeight, 0);
      stopped = DrawLabels(window, dc, ay, ax, false);
      TextReleaseFont(dc);
    }
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldPen);
  DeleteObject(gridPen);
  DeleteObject(cmPen);
  return stopped;
}
