// The stacked-profile picture: the layout of the panels, the plotted ranges, the curves and
// the walk over the lines and slots that draws them.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/print/printjob.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/view/mapview.h"
#include "library/geometry.h"
#include "library/msg.h"
#include "library/rottext.h"
#include "library/stats.h"
#include "platform/gdi.h"
#include "survey_lines/filters.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_draw_private.h"
#include "survey_lines/stp_print.h"
#include "survey_lines/stp_private.h"

namespace {

// A value of 1 puts the polygon bands behind the panels, 2 puts them in the gaps between panels,
// and 3 draws one band over the whole stack. DrawProfiles draws no bands for a value outside 1 to
// 3.
int g_backgroundType = 2;
// Set by DrawProfiles once the profile width is final but before anything is plotted, so an
// interrupted drawing still updates it, while one that fails in the layout step leaves the former
// layout here.
StpLayout g_lastLayout;

// Stored limits closer than this count as an equal pair. StpPlotRange and ComputeRanges must use
// the same tolerance, or a range that has to come from the data would be computed without the data
// having been read.
constexpr float kEqualEpsilon = 1.0f / 8388608.0f;  // 2^-23

// A NaN fails this comparison and so counts as a defined value.
bool IsDummy(float v, float dummy) { return std::fabs(v - dummy) <= FLT_EPSILON; }

}  // namespace

int& StpBackgroundDisplayType() { return g_backgroundType; }
const StpLayout& StpLastLayout() { return g_lastLayout; }

// std::clamp passes a NaN through, so it is caught before the conversion to int, which would be
// undefined for it. 12.36 mm becomes 123.6, then 124.1 after the half is added, and is cut to 124.
int StpMm(float mm) {
  float units = std::clamp(mm * 10.0f, -32767.0f, 32767.0f);
  if (std::isnan(units)) return 0;
  return int(units + 0.5f);
}

// Position k of the table holds in its order field the index of the variable shown there, with a
// minus sign when it is superimposed. Orders 3, -2, 4 at positions 2, 3, 4 give the walk 4, 2
// (superimposed), 3: variable 4 gets the lowest panel, and 2 shares the next panel with 3, the
// slot that follows it.
std::vector<StpSlot> StpPanelOrder(const SldVariable* table, int variables) {
  std::vector<StpSlot> walk;  // from the lowest panel up
  for (int k = variables + 1; k >= 2; --k) {
    const int d = table[k].order;
    const int v = std::abs(d);
    // Entries 0 and 1 of the table are X and Y, so measured variables run from 2 to variables + 1.
    // This test also drops an order of 0.
    if (v < 2 || v > variables + 1 || !table[v].stacked) continue;
    walk.push_back({v, d < 0});
  }
  // A superimposed slot needs a panel above it; without one it opens its own.
  bool owner = false;
  // The reverse walk goes from the top panel down. Turning a slot into a panel of its own does not
  // set owner, so orders -2, -3, 4 give three panels, not two.
  for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
    if (!it->superimposed) owner = true;
    if (!owner) it->superimposed = FALSE;
  }
  return walk;
}

// Works in millimetres and measures text on dc, so the device's mapping must already be set. With
// no stacked variable it returns FALSE and leaves the other fields at their defaults.
BOOL StpComputeLayout(HDC dc, const SldVariable* table, int variables, float width, float height,
                      StpLayout* out) {
  *out = StpLayout();
  const std::vector<StpSlot> walk = StpPanelOrder(table, variables);
  out->plotted = int(walk.size());
  for (const StpSlot& s : walk) out->panels += s.superimposed ? 0 : 1;
  if (out->plotted == 0 || out->panels == 0) return FALSE;
  const StpScale sc = StpGetScale();
  // The 1.6, 0.2 and 2.0 are the long tick, the gap and the label height that StpDrawXTicks uses
  // below the lowest panel, so a change there needs the same change here.
  const float bottom = sc.bottomMargin + 0.5f + 2.0f + 0.2f + 1.6f + 5.0f;
  const float top = sc.topMargin + 0.5f + 8.0f;
  const int p = out->panels;
  // The p panels of height h and the p - 1 gaps of 1.6 + 0.1h must fill the space between top and
  // bottom. A 200 mm page with 1 mm margins and 3 panels leaves 200 - 9.5 - 10.3 - 3.2 = 177, and
  // 177 / 3.2 gives panels of about 55.3 mm.
  const float available = height - top - bottom - float(p - 1) * 1.6f;
  // A page too small for the panels still gets panels of 1 mm rather than inverted ones.
  out->panelHeight = std::max(available / (float(p) + float(p - 1) * 0.1f), 1.0f);
  out->panelGapExtra = 0.1f * out->panelHeight;
  out->baseY = bottom;
  // Panels of 16 mm and more get the full 4 mm lettering.
  out->fontSize = std::clamp(0.25f * out->panelHeight, 1.0f, 4.0f);
  out->fontSize2 = 0.8f * out->fontSize;
  out->fontSize3 = 0.7f * out->fontSize;
  const SHORT* w = Options().profileFontWeights;
  // The sign of the first weight is a flag that StpDrawYAxis reads for the placing of names, so
  // only its size is a weight.
  TextSelectFont(dc, std::abs(w[0]), StpMm(out->fontSize), 0.0f);
  int widest = 0;
  for (const StpSlot& s : walk) {
    widest = std::max(widest, TextGetExtent(dc, table[s.variable].shortName));
    widest = std::max(widest, TextGetExtent(dc, table[s.variable].units));
  }
  TextReleaseFont(dc);
  // The record label stands in the same left column as the names, so it takes part in the width,
  // but only when the ticks carry record numbers instead of distances.
  if (!StpWindowOptions().labelDistance) {
    TextSelectFont(dc, w[2], StpMm(2.0f), 0.0f);
    widest = std::max(widest, TextGetExtent(dc, kStpRecordLabel));
    TextReleaseFont(dc);
  }
  // Text extents come in logical units of 0.1 mm. The 1.0 + 1.6 added to the column is the 2.6 mm
  // by which StpDrawYAxis keeps names off the axis.
  out->labelWidth = float(std::abs(widest)) / 10.0f;
  out->labelColumn = out->labelWidth + 1.0f + 1.6f;
  out->leftEdge = sc.leftMargin + out->labelColumn;
  out->profileWidth = width - out->leftEdge - sc.rightMargin;
  // Superimposed variables have their axis and names on the right, which takes a second label
  // column from the profile.
  if (out->panels < out->plotted) out->profileWidth -= out->labelColumn;
  out->profileWidth = std::max(out->profileWidth, 1.0f);
  return TRUE;
}

// Stored limits with min below max are used as they are. An equal pair above zero is the width of
// a window that floats with the data, and an equal pair at or below zero asks for the data's own
// range. The result {0, 0} means unset, which StpRangeIsSet detects.
FloatRange StpPlotRange(const SldVariable& v, const FloatRange& data) {
  FloatRange r{v.stackMin, v.stackMax};
  const bool dataSet = data.min <= data.max && std::isfinite(data.min) && std::isfinite(data.max);
  if (std::fabs(r.min - r.max) <= kEqualEpsilon) {
    if (!dataSet) return FloatRange{0, 0};  // unset
    const float w = r.min;
    if (!(w > 0)) {
      // No window to float: the data's own range, one unit when flat.
      if (data.max - data.min > 0) return data;
      return FloatRange{data.min - 0.5f, data.min + 0.5f};
    }
    // The floating window starts on a multiple of a twentieth of its width, so small changes in
    // the data do not shift the axis. With width 100 and data from 37 to 60, step is 5 and the
    // window is 35 to 135.
    const float step = w / 20.0f;
    FloatRange f;
    f.min = std::floor(data.min / step) * step;
    f.max = f.min + w;
    // Data that fill at most half of the window are lifted off its floor by a quarter of the
    // width. In the example 50 >= 23, so the window becomes 10 to 110.
    if (w * 0.5f >= data.max - data.min) {
      f.min -= w / 4.0f;
      f.max -= w / 4.0f;
    }
    return f;
  }
  // A stored range of no meaning (an all-undefined channel, an inverted pair) is unset.
  if (!std::isfinite(r.min) || !std::isfinite(r.max) || r.min > r.max ||
      std::fabs(r.min) >= FLT_MAX / 2 || std::fabs(r.max) >= FLT_MAX / 2)
    return FloatRange{0, 0};
  return r;
}

bool StpRangeIsSet(const FloatRange& r) { return r.max - r.min > 0; }

// ---- Curves.

namespace {

// Each run is drawn as a separate polyline, so starting a new run is how a curve is broken.
// StpDrawCurve skips runs of a single point.
struct CurvePoints {
  std::vector<std::vector<POINT>> runs;
  std::vector<std::pair<POINT, POINT>> joins;  // dotted, in the axis colour
};

// In step mode the old level is carried to the new x before the jump: (0,5) followed by (10,8) is
// stored as (0,5), (10,5), (10,8).
void AddPoint(CurvePoints& c, POINT p, bool step) {
  if (c.runs.empty()) c.runs.emplace_back();
  std::vector<POINT>& run = c.runs.back();
  if (step && !run.empty()) run.push_back(POINT{p.x, run.back().y});
  run.push_back(p);
}

// Keeps the whole curve in one run, with dummies drawn on the base line instead of breaking it.
// Values outside lo..hi leave the panel unless StpPrepareValues has clamped them.
void PlainCurve(const StpCurve& k, CurvePoints& c) {
  const bool step = k.plotMode == kSldPlotStep;
  c.runs.emplace_back();
  c.runs.back().reserve(size_t(k.last - k.first + 1) * (step ? 2 : 1));
  for (std::int32_t i = k.first; i <= k.last; ++i) {
    const float v = k.values[i];
    const float y = IsDummy(v, k.dummy) ? k.baseY : k.baseY + k.scale * (v - k.lo);
    AddPoint(c, POINT{StpMm(k.leftEdge + k.paperX[i]), StpMm(y)}, step);
  }
}

// A value is drawn at its remainder within the range, and its fold counts the whole spans below
// it. With a range of 0 to 100, 250 lies in fold 2 and is drawn at 50, while -30 lies in fold -1
// and is drawn at 70.
void WrappedCurve(const StpCurve& k, CurvePoints& c) {
  const bool step = k.plotMode == kSldPlotStep;
  const float span = k.hi - k.lo;
  const int bottom = StpMm(k.baseY), top = StpMm(k.baseY + k.panelHeight);
  bool haveFold = false;
  long fold = 0;
  float prevX = 0;
  for (std::int32_t i = k.first; i <= k.last; ++i) {
    const float x = k.leftEdge + k.paperX[i];
    const float v = k.values[i];
    // A dummy starts a new run on the base line, so the next defined value is joined to that point
    // and not to the value before the gap. An unset range takes the same path, which keeps the
    // division by span below from meeting zero.
    if (IsDummy(v, k.dummy) || !(span > 0)) {
      c.runs.emplace_back();
      c.runs.back().push_back(POINT{StpMm(x), bottom});
      haveFold = false;
      prevX = x;
      continue;
    }
    // Computed in double because the fold and the remainder lose digits in float when the value is
    // large against the span.
    const double t = double(v) - k.lo;
    const long f = long(std::floor(t / span));
    const float y = k.baseY + k.scale * float(t - double(f) * span);
    if (haveFold && f != fold) {
      // The curve changes fold halfway between the two samples or, in step mode, at the earlier
      // one, where the held level ends.
      const int xm = StpMm(step ? prevX : 0.5f * (prevX + x));
      // With a range of 0 to 100, going from 90 to 110 leaves through the top and comes back in at
      // the bottom. Only the direction counts: a jump over several folds still makes one dotted
      // join.
      const int leave = f > fold ? top : bottom, enter = f > fold ? bottom : top;
      AddPoint(c, POINT{xm, leave}, step);
      c.joins.push_back({POINT{xm, leave}, POINT{xm, enter}});
      c.runs.emplace_back();
      c.runs.back().push_back(POINT{xm, enter});
    }
    AddPoint(c, POINT{StpMm(x), StpMm(y)}, step);
    haveFold = true;
    fold = f;
    prevX = x;
  }
}

}  // namespace

void StpDrawCurve(HDC dc, const StpCurve& curve) {
  if (curve.first > curve.last || curve.first < 0) return;
  bool any = false;
  // Without this search a curve of nothing but dummies would come out of PlainCurve as a flat line
  // along the base.
  for (std::int32_t i = curve.first; i <= curve.last && !any; ++i)
    any = !IsDummy(curve.values[i], curve.dummy);
  if (!any) return;
  CurvePoints points;
  if (curve.clipMode == kSldClipWrap)
    WrappedCurve(curve, points);
  else
    PlainCurve(curve, points);
  HPEN pen =
      CreatePen(int(curve.pen.style & 0xFFFF), Options().profilePenWidths[0], curve.pen.colour);
  HGDIOBJ old = SelectObject(dc, pen);
  for (std::vector<POINT>& run : points.runs) {
    if (run.size() < 2) continue;
    Polyline(dc, run.data(), int(MapReducePolyline(dc, run.data(), std::int32_t(run.size()))));
  }
  // GDI does not delete a pen that is still selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
  if (points.joins.empty()) return;
  // A GDI dotted pen must be thin to stay dotted; width 0 gives one pixel at any scale.
  HPEN dotted = CreatePen(PS_DOT, 0, Config().axisLine.colour);
  old = SelectObject(dc, dotted);
  for (const auto& j : points.joins) {
    MoveToEx(dc, j.first.x, j.first.y, nullptr);
    LineTo(dc, j.second.x, j.second.y);
  }
  SelectObject(dc, old);
  DeleteObject(dotted);
}

// The values of one curve, filtered and clipped as the variable's stacked-profile filter says.
void StpPrepareValues(const SldVariable& v, std::int32_t n, float* values, const FloatRange& r) {
  const SldFilterRecord& f = v.stackFilter;
  // Filtering comes before the clamp, so the limits hold for the values that are drawn.
  if (f.passes > 0) SldFilterValues(n, values, v.dummy, f.passes, f.filterType);
  switch (f.clipMode) {
    // The one-sided modes pass the dummy in place of the limit they do not use.
    case kSldClipMin: StatClampValues(n, values, v.dummy, r.min, v.dummy); break;
    case kSldClipMax: StatClampValues(n, values, v.dummy, v.dummy, r.max); break;
    case kSldClipBoth: StatClampValues(n, values, v.dummy, r.min, r.max); break;
    // Wrapping changes no values here; WrappedCurve folds them when the points are made.
    default: break;
  }
}

// ---- The picture.

namespace {

// The state of one drawing. The arrays are sized once in DrawProfiles for the longest line at the
// highest sample rate, then reused for every line and variable, so their contents last only until
// the next read.
struct Drawing {
  HWND window = nullptr;
  HDC dc = nullptr;
  const StpLineSet* set = nullptr;
  StpSurvey survey;
  StpLayout layout;
  // Indexed like the variable table, so entries 0 and 1 stay unset.
  std::vector<FloatRange> ranges;
  std::vector<float> x, y, values, upsampled;
  // Tells which rate the upsampled array holds. It must go back to 0 at each new line, or that
  // line would be drawn at the previous line's X.
  std::int32_t upsampledRate = 0;  // of the line being drawn
  bool printing = false;
};

// Item 104 shows the line or phase, 105 the variable and 106 the step within it.
void Status(int item, LPCSTR text) { PrintSetStatusText(item, text); }

// The range of the defined values of the shown records of every line.
bool DataRange(Drawing& d, int k, FloatRange* out) {
  RangeSetEmpty(out);
  const SldVariable& v = d.survey.vars[k];
  for (const StpLine& node : d.set->nodes) {
    if (!StpNodeShown(node)) continue;
    const std::int32_t m = v.sampleRate;
    if (!SldSeekLineValue(d.survey.stream, node.line, v.firstSlot, 0) ||
        !SldReadFloats(d.survey.stream, d.values.data(), node.line.records, m))
      return false;
    // An exclusive sample index: at 4 samples per record, shown records 10 to 19 are samples 40 to
    // 79, and last is 80.
    const std::int32_t last =
        std::min<std::int32_t>((node.lastRecord + 1) * m, node.line.records * m);
    for (std::int32_t i = node.firstRecord * m; i < last; ++i)
      if (!IsDummy(d.values[size_t(i)], v.dummy)) RangeInclude(out, d.values[size_t(i)]);
  }
  return true;
}

// Takes all shown lines together, because they share one set of axes, and must finish before the
// first line is drawn. Only stacked variables with equal stored limits cost a pass over the data.
bool ComputeRanges(Drawing& d) {
  const int n = d.survey.header->variables + 2;
  d.ranges.assign(size_t(n), FloatRange{0, 0});
  for (int k = 2; k < n; ++k) {
    const SldVariable& v = d.survey.vars[k];
    FloatRange data;
    RangeSetEmpty(&data);
    if (v.stacked && std::fabs(v.stackMin - v.stackMax) <= kEqualEpsilon && !DataRange(d, k, &data))
      return false;
    d.ranges[size_t(k)] = StpPlotRange(v, data);
  }
  return true;
}

bool ReadPaperX(Drawing& d, const StpLine& node) {
  return StpReadProfileX(d.survey.stream, d.survey.geographic, node.line, d.survey.vars, d.x.data(),
                         d.y.data(), StpWindowOptions().trueDistance) != FALSE;
}

// Draws one variable of one line. ReadPaperX must already have filled d.x for this line, and
// d.values is overwritten.
bool DrawVariable(Drawing& d, const StpLine& node, bool firstNode, const StpSlot& slot, int running,
                  float y, bool firstPlotted) {
  const SldVariable& v = d.survey.vars[slot.variable];
  const FloatRange& r = d.ranges[size_t(slot.variable)];
  const StpLayout& l = d.layout;
  char text[256];
  std::snprintf(text, sizeof text, "Variable %ld of %ld: %s (%s)...", long(running),
                long(l.plotted), v.shortName, v.units);
  Status(105, text);
  const bool set = StpRangeIsSet(r);
  // An unset range is drawn at 1 mm per unit, and c.hi below is set to match, so a wrapped curve
  // still has a span to fold by.
  const float scale = set ? l.panelHeight / (r.max - r.min) : 1.0f;
  if (firstNode) {
    Status(106, "Axes...");
    const float ax = slot.superimposed ? l.leftEdge + l.profileWidth : l.leftEdge;
    StpDrawYAxis(d.dc, slot.superimposed, ax, y, l, r, scale, firstPlotted, v);
  }
  const std::int32_t m = std::max<std::int16_t>(1, v.sampleRate);
  Status(106, "X axis tick marks...");
  // Ticks go by record, so they take the X before up-sampling.
  StpDrawXTicks(d.dc, l.leftEdge, y, d.x.data(), node, firstPlotted);
  Status(106, "Data...");
  if (!SldSeekLineValue(d.survey.stream, node.line, v.firstSlot, 0) ||
      !SldReadFloats(d.survey.stream, d.values.data(), node.line.records, m))
    return false;
  const std::int32_t n = node.line.records;
  // The up-sampled X goes to its own array, so the line's X is read once for all rates, and
  // up-sampled once for the variables of one rate.
  const float* px = d.x.data();
  if (m > 1) {
    if (d.upsampledRate != m) UpsampleSeries(n, d.x.data(), -FLT_MAX, m, d.upsampled.data());
    d.upsampledRate = m;
    px = d.upsampled.data();
  }
  IndexWindow w{n * m, node.firstRecord, node.lastRecord};
  if (m > 1) {
    w.count = n * m;
    ScaleIndexWindow(&w, std::int16_t(m));
  }
  // The whole line is filtered, not just the shown records, so the values at the ends of the
  // window do not depend on where the window was cut.
  StpPrepareValues(v, n * m, d.values.data(), r);
  StpCurve c;
  c.leftEdge = l.leftEdge;
  c.baseY = y;
  c.panelHeight = l.panelHeight;
  c.paperX = px;
  c.values = d.values.data();
  c.dummy = v.dummy;
  c.lo = r.min;
  c.hi = set ? r.max : r.min + l.panelHeight;
  c.scale = scale;
  c.first = w.first;
  c.last = w.last;
  c.plotMode = v.stackFilter.plotMode;
  c.clipMode = v.stackFilter.clipMode;
  c.pen = v.stackPens[0];
  StpDrawCurve(d.dc, c);
  return true;
}

// 1 titles reached, 0 interrupted or failed.
BOOL DrawProfiles(Drawing& d, const std::vector<StpCrossing>* crossings, LPCSTR title) {
  if (!d.survey.Open()) return FALSE;
  StpScale sc = StpGetScale();
  if (d.window) {
    // On screen the margins are fixed at 1 mm. They are written to the shared scale because
    // StpComputeLayout reads them from there.
    sc.leftMargin = sc.rightMargin = sc.bottomMargin = sc.topMargin = 1.0f;
    StpSetScale(sc);
  }
  float page[2];
  ViewGetOutputSizeMm(d.window, d.dc, Config(), page);
  const int variables = d.survey.header->variables;
  if (!StpComputeLayout(d.dc, d.survey.vars, variables, page[0], page[1], &d.layout)) return FALSE;
  d.layout.lineCount = int(d.set->nodes.size());
  // In a window the scale is fitted to the available width. In print the scale is given and the
  // width follows from it, with xEnd converted to paper in place.
  if (d.window) {
    StpFitScale(d.layout.profileWidth);
  } else {
    float end = StpGetScale().xEnd;
    StpXToPaper(1, &end);
    d.layout.profileWidth = std::max(end, 1.0f);
  }
  g_lastLayout = d.layout;
  const size_t longest = size_t(std::max<int>(1, d.survey.header->longestLine));
  const size_t big = longest * size_t(d.survey.largestRate);
  d.x.assign(longest, 0), d.y.assign(longest, 0);
  d.values.assign(big, 0), d.upsampled.assign(big, 0);
  // The bands are filled rectangles, so they have to go down before the axes and curves.
  if (StpBackgroundDisplayType() >= 1 && StpBackgroundDisplayType() <= 3 && crossings)
    StpDrawPolygonBands(d.dc, d.survey, *d.set, *crossings, d.layout);
  if (!ComputeRanges(d)) {
    d.survey.Report();
    return FALSE;
  }
  const std::vector<StpSlot> walk = StpPanelOrder(d.survey.vars, variables);
  const int count = int(d.set->nodes.size());
  float y = d.layout.baseY;
  bool axesDrawn = false;
  for (int j = 0; j < count; ++j) {
    const StpLine& node = d.set->nodes[size_t(j)];
    if (!StpNodeShown(node) || node.lastRecord >= node.line.records) continue;
    char text[128];
    std::snprintf(text, sizeof text, "Line %ld of %ld [%ld-%ld of %ld]...", long(j + 1),
                  long(count), long(node.firstRecord + 1), long(node.lastRecord + 1),
                  long(node.line.records));
    Status(104, text);
    d.upsampledRate = 0;
    if (!ReadPaperX(d, node)) {
      d.survey.Report();
      return FALSE;
    }
    // Every line starts again at the lowest panel, as merged lines are drawn into the same panels.
    y = d.layout.baseY;
    int running = 0;
    for (size_t s = 0; s < walk.size(); ++s) {
      ++running;
      // The lowest panel, drawn first, carries the X labels and "Line record no." under it.
      const bool firstPlotted = s == 0;
      if (!DrawVariable(d, node, !axesDrawn, walk[s], running, y, firstPlotted)) {
        d.survey.Report();
        return FALSE;
      }
      // A superimposed slot leaves y alone, so the slot after it is drawn in the same panel.
      if (!walk[s].superimposed) y += d.layout.panelHeight + d.layout.panelGapExtra + 1.6f;
      if (CheckDrawInterrupt(d.window)) return FALSE;
    }
    // Set only after a line has been drawn, so when the first lines are hidden the axes come with
    // the first shown one.
    axesDrawn = true;
  }
  // The walk ends one gap above the upper panel; taking the gap off gives that panel's top edge
  // for the titles.
  const float topY = y - (d.layout.panelGapExtra + 1.6f);
  Status(105, "");
  Status(106, "");
  Status(104, "Main titles...");
  const StpLine& first = d.set->nodes.front();
  StpDrawTitles(d.dc, d.layout, topY, first.line.azimuth, d.survey.header->title, title, d.printing,
                first.line.number, d.set->nodes.size() > 1 ? d.set : nullptr);
  Status(104, "Done! (but Windows may not be)");
  return TRUE;
}

void DrawBackground(HWND window, HDC dc) {
  const COLORREF colour = Config().profileBackground;
  // On paper the background is only wanted on request (the print options' switch).
  if (!window && !StpPrintKeptOptions().background) return;
  float size[2];
  ViewGetOutputSizeMm(window, dc, Config(), size);
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  // One unit beyond the page on each side, so no unpainted edge is left.
  Rectangle(dc, -1, -1, StpMm(size[0]) + 1, StpMm(size[1]) + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

BOOL StpDrawAll(HWND window, HDC dc, const StpLineSet& set,
                const std::vector<StpCrossing>* crossings, LPCSTR title) {
  if (set.nodes.empty()) return FALSE;
  // Has to come first, because every later coordinate is in the 0.1 mm units made by StpMm.
  MapSetMapMode(window, dc);
  Status(105, "");
  Status(106, "");
  Status(104, "Background...");
  DrawBackground(window, dc);
  Status(104, "Stacked profiles...");
  // Text is drawn over curves and bands, and an opaque background would blank them around the
  // letters.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  Drawing d;
  d.window = window;
  d.dc = dc;
  d.set = &set;
  d.printing = window == nullptr;
  const BOOL done = DrawProfiles(d, crossings, title ? title : "");
  SetBkMode(dc, oldMode);
  return done;
}
