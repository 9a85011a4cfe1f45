// The frame of the stacked profiles: Y axes, X tick marks, titles, the scale bar, the
// direction arrow and the polygon bands behind the panels.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/print/printjob.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "library/drawstyle.h"
#include "library/rottext.h"
#include "library/strings.h"
#include "platform/gdi.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_draw_private.h"
#include "survey_lines/stp_print.h"
#include "survey_lines/stp_private.h"

namespace {

// The sign is dropped because a negative first weight is a flag for the placing of names, not a
// weight.
SHORT Weight(int i) { return SHORT(std::abs(Options().profileFontWeights[i])); }

void Text(HDC dc, float x, float y, LPCSTR text, int weight, float height, int anchor) {
  TextDrawAt(dc, StpMm(x), StpMm(y), text, weight, StpMm(height), 0.0f, anchor);
}

void Line(HDC dc, float x1, float y1, float x2, float y2) {
  MoveToEx(dc, StpMm(x1), StpMm(y1), nullptr);
  LineTo(dc, StpMm(x2), StpMm(y2));
}

HPEN RecordPen(const PenRecord& pen, int width) {
  return CreatePen(int(pen.style & 0xFFFF), width, pen.colour);
}

// Tells whether a record number gets a tick or label. An interval of zero or below matches
// nothing, which leaves only the ticks at the ends of the line.
bool Multiple(double f, double interval) {
  if (!(interval > 0)) return false;
  // Whole intervals of whole fiducials, the usual case, without the division of fmod.
  if (interval < 2147483647.0 && interval == std::floor(interval) && f == std::floor(f) &&
      std::fabs(f) < 9.0e15)
    return static_cast<long long>(f) % static_cast<long long>(interval) == 0;
  // Reached for fractional intervals or records: 7.5 with an interval of 2.5 leaves 0 and matches.
  return std::fabs(std::fmod(f, interval)) <= FLT_EPSILON;
}

}  // namespace

// Here a is the x of the axis and b the bottom of its panel. DrawVariable calls this only with the
// first line drawn, so nothing in it may depend on a single line's records.
void StpDrawYAxis(HDC dc, BOOL superimposed, float a, float b, const StpLayout& l,
                  const FloatRange& r, float scale, bool firstPlotted, const SldVariable& v) {
  // Mirrors the axis: every offset is multiplied by s, so a superimposed axis at the right edge
  // has its ticks and text to the right, while its zero line runs left into the panel.
  const float s = superimposed ? -1.0f : 1.0f;
  const float d = l.panelHeight;
  const bool trace = FlightOptions().traceColour != 0;
  const COLORREF numbers = trace ? v.stackPens[0].colour : Config().axisNumbers.colour;
  const COLORREF titles = trace ? v.stackPens[0].colour : Config().axisTitles.colour;
  const SHORT* widths = Options().profilePenWidths;

  HPEN axis = RecordPen(Config().axisLine, widths[1]);
  HGDIOBJ old = SelectObject(dc, axis);
  // One polyline gives the lower tick, the axis and the upper tick. With a = 30 the ticks start at
  // 28.4; a superimposed axis at 180 has them start at 181.6.
  POINT frame[4] = {{StpMm(a - 1.6f * s), StpMm(b)},
                    {StpMm(a), StpMm(b)},
                    {StpMm(a), StpMm(b + d)},
                    {StpMm(a - 1.6f * s), StpMm(b + d)}};
  Polyline(dc, frame, 4);
  // The panel's own variable draws the base line; a superimposed one would only draw it again.
  if (!superimposed) Line(dc, a, b, a + l.profileWidth, b);
  SetTextColor(dc, titles);
  // Starts at the left margin, since leftEdge is that margin plus labelWidth plus 2.6. It fits
  // because StpComputeLayout counted it in the width under the same labelDistance condition.
  if (firstPlotted && !superimposed && !StpWindowOptions().labelDistance)
    Text(dc, a - (l.labelWidth + 2.6f), b - 1.8f, kStpRecordLabel, Weight(2), 2.0f, 6);

  const int numberAnchor = superimposed ? 3 : 5;
  SetTextColor(dc, numbers);
  // An unset range has no limits worth printing, so the axis stays without numbers.
  if (StpRangeIsSet(r)) {
    // Zero gets a line of its own only strictly inside the range, otherwise it would fall on a
    // limit already labelled. For -20 to 80 in a 50 mm panel scale is 0.5, and the line lies 10 mm
    // above the base.
    if (r.min < 0 && r.max > 0) {
      const float y0 = b + (0 - r.min) * scale;
      HPEN zero = RecordPen(Config().axisZeroLine, widths[2]);
      SelectObject(dc, zero);
      Line(dc, a, y0, a + s * l.profileWidth, y0);
      // Selecting the axis pen again frees the zero pen for deletion and also gives the tick at
      // zero the axis style.
      SelectObject(dc, axis);
      DeleteObject(zero);
      Line(dc, a, y0, a - 1.6f * s, y0);
      Text(dc, a - 2.1f * s, y0, "0", Weight(3), l.fontSize3, numberAnchor);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(r.min));
    Text(dc, a - 2.1f * s, b, text, Weight(3), l.fontSize3, numberAnchor);
    std::snprintf(text, sizeof text, "%g", double(r.max));
    Text(dc, a - 2.1f * s, b + d, text, Weight(3), l.fontSize3, numberAnchor);
  }
  SelectObject(dc, old);
  DeleteObject(axis);

  SetTextColor(dc, titles);
  // A negative first weight turns centring off even when the option is on.
  const bool centred = Options().profileNamesCentred != 0 && Options().profileFontWeights[0] >= 0;
  float x;
  int nameAnchor, unitsAnchor;
  if (centred) {
    // The middle of the label column, which begins 2.6 mm from the axis. Without centring the text
    // is anchored at that 2.6 mm instead.
    x = a - s * (l.labelWidth * 0.5f + 2.6f);
    nameAnchor = 1, unitsAnchor = 7;
  } else {
    x = a - 2.6f * s;
    nameAnchor = superimposed ? 0 : 2;
    unitsAnchor = superimposed ? 6 : 8;
  }
  // Name and units are set apart around the panel's middle by 0.3 of the name height each, 1.2 mm
  // up and down for 4 mm lettering.
  if (v.shortName[0])
    Text(dc, x, b + d / 2 + 0.3f * l.fontSize, v.shortName, Weight(0), l.fontSize, nameAnchor);
  if (v.units[0]) {
    const std::string units = std::string("(") + v.units + ")";
    Text(dc, x, b + d / 2 - 0.3f * l.fontSize, units.c_str(), Weight(1), l.fontSize2, unitsAnchor);
  }
}

// The first and last shown records get a long tick whatever their number. With start record 1003,
// shown records 0 to 120 and the default intervals, the ticks are 1003 long, 1010 to 1090 short,
// 1100 long, 1110 and 1120 short, and 1123 long.
void StpDrawXTicks(HDC dc, float leftEdge, float baseY, const float* paperX, const StpLine& node,
                   bool labels) {
  const FlightLineOptions& o = FlightOptions();
  const bool tickMode = o.drawingMode == kFlightTicks;
  // The flight-line intervals apply only in tick mode; otherwise ticks come every 10 records and
  // labels every 100.
  const double ti = tickMode ? o.tickInterval : 10.0, tl = tickMode ? o.labelInterval : 100.0;
  HPEN pen = RecordPen(Config().axisLine, Options().profilePenWidths[3]);
  HGDIOBJ old = SelectObject(dc, pen);
  SetTextColor(dc, Config().axisNumbers.colour);
  const bool distance = StpWindowOptions().labelDistance != 0;
  const float scale = StpGetScale().scale;
  for (std::int32_t i = node.firstRecord; i <= node.lastRecord; ++i) {
    // Ticks follow the record numbers of the survey, not the index in the line, so they fall on
    // round numbers wherever the line starts.
    const double f = double(node.line.startRecord) + i;
    const bool end = i == node.firstRecord || i == node.lastRecord;
    if (!end && !Multiple(f, ti)) continue;
    const bool isLong = end || Multiple(f, tl);
    const float x = leftEdge + paperX[i];
    Line(dc, x, baseY, x, baseY - (isLong ? 1.6f : 0.96f));
    // Every panel gets ticks, but only the lowest one has room for labels beneath it.
    if (!isLong || !labels) continue;
    char text[32];
    // Distance counts from the line's first record, even when the shown part starts later. Paper
    // millimetres times the scale, over 1000, are metres: 25 mm at 1:10000 prints 250m.
    if (distance)
      std::snprintf(text, sizeof text, "%gm",
                    double(std::fabs(paperX[i] - paperX[0]) * scale / 1000.0f));
    else
      std::snprintf(text, sizeof text, "%ld", long(f));
    Text(dc, x, baseY - 1.6f - 0.2f, text, Weight(2), 2.0f, 7);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Tries 20000, 10000, 5000, 2000 and so on down to 1 metre and takes the first that fits. At
// 1:10000 with 27 mm to fill, 500 m would need 50 mm, so the answer is 200 m at 20 mm. Both
// results stay 0 when nothing fits or the scale is not positive.
void StpNiceBarLength(float scale, float longest, long* metres, float* mm) {
  *metres = 0;
  *mm = 0;
  if (!(scale > 0)) return;
  static const long kSteps[] = {5, 2, 1};
  for (long decade = 10000; decade >= 1; decade /= 10) {
    for (long step : kSteps) {
      const long m = step * decade;
      // Only 5 times 10000 exceeds this limit, so the search really starts at 20 km.
      if (m > 20000) continue;
      const float length = float(m) * 1000.0f / scale;
      if (length <= longest) {
        *metres = m;
        *mm = length;
        return;
      }
    }
  }
}

void StpDrawScaleBar(HDC dc, float leftEdge, float y, float profileWidth, bool printing) {
  // The scale text is anchored at the middle of the profile and the bar starts 5 mm to its right,
  // so the bar keeps its place when the text is left out.
  const float x0 = leftEdge + profileWidth * 0.5f;
  const float scale = StpGetScale().scale;
  const COLORREF colour = Config().bottomTitles.colour;
  SetTextColor(dc, colour);
  // "Print 'scale'" checked prints the text (the bar is printed either way).
  if (printing && StpPrintKeptOptions().printScale) {
    const std::string text =
        std::string("Scale 1: ") + StrFormatLongGrouped(std::int32_t(scale), ' ');
    Text(dc, x0, y, text.c_str(), Weight(6), 3.0f, 2);
  }
  long metres = 0;
  float length = 0;
  // The bar may take up to 15% of the profile: 27 mm of 180 mm.
  StpNiceBarLength(scale, 0.15f * profileWidth, &metres, &length);
  if (metres <= 0) return;
  const float bx = x0 + 5.0f, by = y + 1.5f;
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  Line(dc, bx, by, bx + length, by);
  Line(dc, bx, by - 1.5f, bx, by + 1.5f);
  Line(dc, bx + length, by - 1.5f, bx + length, by + 1.5f);
  SelectObject(dc, old);
  DeleteObject(pen);
  char text[32];
  // Whole division loses nothing, because bar lengths from 1000 up are multiples of 1000.
  if (metres >= 1000)
    std::snprintf(text, sizeof text, "%ld km", metres / 1000);
  else
    std::snprintf(text, sizeof text, "%ld m", metres);
  Text(dc, bx + length * 0.5f, by + 0.5f, text, Weight(6), 2.4f, 1);
}

// Exactly 0 and 90 get a single letter; other angles are named by their side of 90, so 45 gives NE
// and 135 gives SE.
LPCSTR StpDirectionWord(int azimuth) {
  if (azimuth == 0) return "N";
  if (azimuth == 90) return "E";
  return azimuth < 90 ? "NE" : "SE";
}

void StpDrawDirectionArrow(HDC dc, int azimuth, float rightEdge, float y) {
  // The arrow's size goes with the picture, at 5% of the x of its right edge, and the word above
  // uses the same length to stay beside it.
  const float l = 0.05f * rightEdge;
  const COLORREF colour = Config().directionArrow.colour;
  SetTextColor(dc, colour);
  Text(dc, rightEdge - l, y, StpDirectionWord(azimuth), Weight(6), 3.0f, 2);
  const float at[2] = {rightEdge - l, y + 1.5f};
  MapDrawArrow(dc, at, 1, l, 0.0f, l * 0.333333f, 30.0f, 45.0f, 0.0f, colour, colour);
}

// topY is the top edge of the upper panel. merged is null for a single line; otherwise the names
// of its lines are listed behind the first line's number.
void StpDrawTitles(HDC dc, const StpLayout& l, float topY, int azimuth, LPCSTR fileTitle,
                   LPCSTR title, bool printing, long lineNumber, const StpLineSet* merged) {
  SetTextColor(dc, Config().topTitles.colour);
  Text(dc, l.leftEdge, topY + 1.0f, title, Weight(4), 3.0f, 0);
  Text(dc, l.leftEdge, topY + 1.0f + 4.0f, fileTitle, Weight(5), 3.0f, 0);
  std::string bottom = "Line " + std::to_string(lineNumber);
  if (merged) {
    bottom += " (";
    for (size_t i = 0; i < merged->nodes.size(); ++i)
      bottom += (i ? "/" : "") + std::string(merged->nodes[i].line.name);
    bottom += ")";
  }
  SetTextColor(dc, Config().bottomTitles.colour);
  // Clears the long tick, the gap and two rows of 2 mm labels. With a base of 10.3 this is 4.5,
  // and the scale bar and arrow at y - 3 come to 1.5.
  const float y = l.baseY - 1.6f - 0.2f - 2 * 2.0f;
  // Centred under the Y axes: the middle of the line below is the scale's.
  Text(dc, l.leftEdge, y, bottom.c_str(), Weight(6), 3.0f, 7);
  StpDrawScaleBar(dc, l.leftEdge, y - 3.0f, l.profileWidth, printing);
  StpDrawDirectionArrow(dc, azimuth, l.leftEdge + l.profileWidth, y - 3.0f);
}

// Crossing ends are fractional record numbers, interpolated between neighbours: 12.25, with paper
// X 40 at record 12 and 44 at record 13, gives 41.
void StpCrossingToPaper(std::int32_t first, std::int32_t last, const float* px, float cf, float cl,
                        float* x1, float* x2) {
  auto at = [&](float record) {
    // Ends outside the shown records are pulled to the nearest shown one, so a band does not run
    // past the curves.
    const float r = std::clamp(record, float(first), float(last));
    const std::int32_t i = std::min<std::int32_t>(std::int32_t(std::floor(r)), last);
    // On the last record both neighbours are the same, which keeps the read inside the shown
    // records.
    const std::int32_t j = std::min<std::int32_t>(i + 1, last);
    const float t = r - float(i);
    return px[i] + (px[j] - px[i]) * t;
  };
  *x1 = at(cf);
  *x2 = at(cl);
}

// Runs before the curves and reads each line's paper X into its own arrays, so it leaves the
// buffers of the drawing alone.
void StpDrawPolygonBands(HDC dc, StpSurvey& survey, const StpLineSet& set,
                         const std::vector<StpCrossing>& crossings, const StpLayout& l) {
  const int type = StpBackgroundDisplayType();
  std::vector<float> x(size_t(std::max<int>(1, survey.header->longestLine))), y(x.size());
  const float pitch = l.panelHeight + l.panelGapExtra + 1.6f;
  // The top edge of the upper panel: one pitch per panel, less the gap that the last pitch adds.
  const float top = l.baseY + float(l.panels) * pitch - (l.panelGapExtra + 1.6f);
  PrintSetStatusText(104, "Background polygons");
  for (const StpLine& node : set.nodes) {
    if (!StpNodeShown(node) || node.lastRecord >= node.line.records) continue;
    if (!StpReadProfileX(survey.stream, survey.geographic, node.line, survey.vars, x.data(),
                         y.data(), StpWindowOptions().trueDistance))
      return;
    // Remembers the layer named in the status text, so the name is written and the polygon count
    // restarted only when the layer changes between crossings.
    int layerShown = -1;
    long polygons = 0;
    for (const StpCrossing& c : crossings) {
      if (c.lineIndex != node.lineIndex) continue;
      const FdlEntry* layer = FdlGetEntry(c.layer);
      char text[300];
      if (c.layer != layerShown && layer) {
        layerShown = c.layer;
        polygons = 0;
        std::snprintf(text, sizeof text, "Polygon file: %s", layer->path.c_str());
        PrintSetStatusText(105, text);
      }
      DrawStyle style;
      SymDrawStyleInit(&style);
      if (!layer || !StpBandStyle(layer, c.style, &style)) continue;
      std::snprintf(text, sizeof text, "Polygon %ld", ++polygons);
      PrintSetStatusText(106, text);
      float x1, x2;
      StpCrossingToPaper(node.firstRecord, node.lastRecord, x.data(), c.firstRecord, c.lastRecord,
                         &x1, &x2);
      x1 += l.leftEdge, x2 += l.leftEdge;
      // Without an outline, neighbouring bands are not separated by lines.
      style.penStyle = kDrawPenNone;
      SymDrawStyleSelect(&style, dc, layer->patterns);
      auto band = [&](float y1, float y2) {
        // The ends are put in order because paper X may run backwards along a line. The 2 units,
        // 0.2 mm, on each side keep a very narrow crossing visible.
        Rectangle(dc, StpMm(std::min(x1, x2)) - 2, StpMm(y2), StpMm(std::max(x1, x2)) + 2,
                  StpMm(y1));
      };
      if (type == 3) {
        band(l.baseY, top);
      } else {
        for (int p = 0; p < l.panels; ++p) {
          const float base = l.baseY + float(p) * pitch;
          if (type == 1) band(base, base + l.panelHeight);
          // There is no gap above the upper panel, so a stack of one panel gets no band in this
          // mode.
          if (type == 2 && p + 1 < l.panels) band(base + l.panelHeight, base + pitch);
        }
      }
      // Must follow each SymDrawStyleSelect before the next crossing selects its own style, so no
      // early exit may be put between them.
      SymDrawStyleRestore(&style);
    }
  }
}
