// The survey-line-data layer drawn into the map picture: flight lines with their ticks and
// fiducial labels, the profile maps, the symbol maps and the line labels.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/datetime.h"
#include "library/drawstyle.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/projection.h"
#include "library/rottext.h"
#include "library/stats.h"
#include "library/wndutil.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "resources/objects_ids.h"
#include "resources/strings_ids.h"
#include "survey_lines/filters.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"

namespace {

// The two status texts of a drawing: which map is under way, and which of its lines.
constexpr int kStatusStage = 105;
constexpr int kStatusLine = 106;

// The tolerance is absolute. From magnitude 2 upwards neighbouring floats lie further apart than
// FLT_EPSILON, so there the test amounts to equality; it gives some play only for small dummies. A
// NaN is never taken for a dummy.
bool IsDummy(float v, float dummy) { return std::fabs(v - dummy) <= FLT_EPSILON; }

// What every line of one drawing shares.
struct DrawContext {
  HDC dc = nullptr;
  FdlEntry* entry = nullptr;
  const SldHeader* header = nullptr;
  const SldVariable* vars = nullptr;
  // Borrows the file source that SldDrawLayer holds for the length of the drawing.
  SldStream stream;
  BOOL geographic = FALSE;
  // Has room for the longest line at the largest sample rate, because the profile and symbol maps
  // keep one position per value here and not one per record.
  float* x = nullptr;
  float* y = nullptr;
  // Used in two ways: ReadPositions fills it with gap flags, while the profile and symbol maps
  // fill it with the variable's values. Neither content survives the next line.
  float* values = nullptr;
  // The profile and symbol maps use this pair differently, for the stored positions of the records
  // before interpolation. There is one entry per record, so it is sized for rate 1.
  float* tickX = nullptr;  // the positions in logical units, for the ticks
  float* tickY = nullptr;
  // Scratch points for the polyline calls, bufferSize long.
  POINT* buffer = nullptr;
  std::int32_t bufferSize = 0;
  int tickSize = 0;  // T, logical units
};

// j counts from 0 and the text from 1: j = 0 of 12 lines shows 1 and 12. The format resource must
// take two long arguments.
void LineStatus(int j, int lines) {
  char text[64];
  std::snprintf(text, sizeof text, StrLoadResource(IDS_LINE_OF), long(j + 1), long(lines));
  PrintSetStatusText(kStatusLine, text);
}

// The line record when it is to be drawn: read, in the clip window and chosen by the options.
bool ReadShownLine(DrawContext& c, int j, SldLine* line) {
  if (!SldReadLine(c.stream, c.entry, j, line)) return false;
  // A copy is projected, so that the caller's line keeps the extent stored in the file.
  WorldRect extent = line->extent;
  if (c.geographic) ProjForwardBox(Program().projection, &extent, TRUE);
  return MapRectInClip(extent) && FlightLineIsShown(*line);
}

// X and Y of the line with their gaps: values[i] is 1 where X or Y is undefined, else 0. The
// test is made on the stored values, before a geographic line is projected.
bool ReadPositions(DrawContext& c, const SldLine& line) {
  if (!SldReadLineXY(c.stream, FALSE, line, c.x, c.y)) return false;
  const float dx = c.vars[0].dummy, dy = c.vars[1].dummy;
  // The flags form a series whose dummy is 1, and in that form DrawFlightLine passes them to the
  // polyline that breaks at gaps.
  for (std::int32_t i = 0; i < line.records; ++i)
    c.values[i] = IsDummy(c.x[i], dx) || IsDummy(c.y[i], dy) ? 1.0f : 0.0f;
  if (c.geographic)
    ProjTransformXY(Program().projection, kProjForwardRadians, line.records, c.x, c.y);
  return true;
}

// The end points cached are the first and last defined positions.
void CacheEnds(DrawContext& c, int j, const SldLine& line) {
  // Needs the flags and positions ReadPositions has just left, already projected for a geographic
  // file. With flags 1 0 0 1 1 the ends are records 1 and 2.
  std::int32_t first = 0, last = line.records - 1;
  while (first <= last && c.values[first] != 0) ++first;
  while (last >= first && c.values[last] != 0) --last;
  // A line without any defined position stays uncached, so a fast drawing reads its positions
  // again each time and then draws nothing for it.
  if (first > last) return;
  float xs[2] = {c.x[first], c.x[last]}, ys[2] = {c.y[first], c.y[last]};
  SldSetLineEnds(c.entry, j, xs, ys, 2);
}

// 120 is a multiple of 10 and 125 is not, as the remainder is 5. An interval of 0 makes fmod
// return NaN, which fails the comparison and gives false.
bool Multiple(double f, double interval) {
  return std::fabs(std::fmod(f, interval)) <= FLT_EPSILON;
}

// Ticks across the line at the defined positions (logical units): the first, the last and
// every tick interval; long and labelled with the fiducial at every label interval and at the
// last record.
void DrawTicks(DrawContext& c, const SldLine& line, const FlightLineOptions& o) {
  // Turns the azimuth into the angle used for text: azimuth 90 gives 0 and azimuth 0 gives 90. The
  // ticks are turned a further 90 degrees below to stand across the line.
  const float angle = 90.0f - float(line.azimuth);
  const bool labels = o.labelInterval != 0;
  if (labels) TextSelectFont(c.dc, 300, c.tickSize / 3, angle);
  // Half lengths of the long tick and of the short one, two thirds as long. A tick size of 70
  // gives 14 and 9. Each tick is drawn from -d to +d, so the full lengths are 28 and 18.
  POINT v[2] = {{LONG(c.tickSize * 0.2), 0}, {0, 0}};
  v[1].x = MulDiv(int(v[0].x), 2, 3);
  GeoRotatePoints(2, v, POINT{0, 0}, angle + 90.0f);
  const std::int32_t n = line.records;
  for (std::int32_t i = 0; i < n; ++i) {
    if (c.values[i] != 0) continue;  // no position
    // The fiducial is the start record plus the index: index 5 of a line starting at 1200 is 1205.
    const double f = double(line.startRecord) + i;
    const bool last = i == n - 1;
    // With start record 1203, 20 records and a tick interval of 10, ticks fall at 1203, 1210, 1220
    // and 1222. With a label interval of 20, the labels are 1220 and the last, 1222. Labels are
    // considered only at records that get a tick.
    if (!(i == 0 || last || (o.tickInterval > 0 && Multiple(f, o.tickInterval)))) continue;
    const bool labelled = labels && (last || Multiple(f, o.labelInterval));
    const POINT& d = v[labelled ? 0 : 1];
    const int x = int(std::lround(c.tickX[i])), y = int(std::lround(c.tickY[i]));
    MoveToEx(c.dc, x - d.x, y - d.y, nullptr);
    LineTo(c.dc, x + d.x, y + d.y);
    if (labelled) {
      // Placed at the +d end of the tick, in the font selected above along the line.
      char text[16];
      std::snprintf(text, sizeof text, "%ld", long(f));
      TextDrawAnchored(c.dc, x + d.x, y + d.y, text, 1);
    }
  }
  if (labels) TextReleaseFont(c.dc);
}

// A fast drawing joins the two cached ends and reads positions only while the line has none
// cached. A full drawing reads every position and fills the cache on the way, so that a later fast
// drawing can skip the read.
void DrawFlightLine(DrawContext& c, int j, bool fast) {
  SldLine line;
  if (!ReadShownLine(c, j, &line)) return;
  const bool cached = SldHasLineEnds(c.entry, j);
  if (!(fast && cached)) {
    if (!ReadPositions(c, line)) return;
    if (!cached) CacheEnds(c, j, line);
  }
  if (fast) {
    if (!SldHasLineEnds(c.entry, j)) return;
    const float* ends = static_cast<const float*>(c.entry->secondTable) + 4 * j;
    float xs[2] = {ends[0], ends[2]}, ys[2] = {ends[1], ends[3]};
    MapDrawPolyline(c.dc, -2, xs, ys, c.buffer, c.bufferSize);
    return;
  }
  const FlightLineOptions& o = FlightOptions();
  const bool ticks = o.drawingMode == kFlightTicks;
  // Copied because the conversion to logical units works in place, while the polyline below still
  // needs the world coordinates.
  if (ticks) {
    std::copy(c.x, c.x + line.records, c.tickX);
    std::copy(c.y, c.y + line.records, c.tickY);
    MapWorldToLogical(line.records, c.tickX, c.tickY);
  }
  MapDrawPolylineGaps(c.dc, line.records, c.x, c.y, 1.0f, c.values, c.buffer, c.bufferSize);
  if (ticks) DrawTicks(c, line, o);
}

// A marker and not a level: a variable that stores this value has its mean removed instead. It
// compares exactly because the number has an exact float form.
constexpr float kLevelToMean = -12345.0f;

// Also true for an empty series.
bool AllDummy(std::int32_t n, const float* values, float dummy) {
  for (std::int32_t i = 0; i < n; ++i)
    if (!IsDummy(values[i], dummy)) return false;
  return true;
}

// Adds the level to the defined values and leaves dummies alone, so that gaps stay gaps. With the
// marker, the values 10, dummy, 14 have mean 12 and become -2, dummy, 2.
void LevelValues(std::int32_t n, float* values, float dummy, float level) {
  if (level == kLevelToMean) {
    double sum = 0;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < n; ++i)
      if (!IsDummy(values[i], dummy)) sum += values[i], ++count;
    level = count ? float(-sum / count) : 0.0f;
  }
  if (level == 0) return;
  for (std::int32_t i = 0; i < n; ++i)
    if (!IsDummy(values[i], dummy)) values[i] += level;
}

// A value equal to the profile scale lies one line spacing to the left of the line's
// direction. A variable of one value has scale 0: its offsets are 0.
void ProfileOffsets(std::int32_t n, float* x, float* y, const float* values, float dummy,
                    float azimuth, float spacing, float scale) {
  // At azimuth 0 the angle is 180 degrees and a positive offset lowers x; at azimuth 90 it is 90
  // degrees and raises y, both to the left of the heading. With spacing 200 and scale 50 the
  // factor is 4, so a value of 25 moves its point by 100.
  const double b = (180.0 - azimuth) * M_PI / 180.0;
  const double factor = scale != 0 ? spacing / scale : 0.0;
  const double cb = std::cos(b), sb = std::sin(b);
  for (std::int32_t i = 0; i < n; ++i) {
    if (IsDummy(values[i], dummy)) continue;
    const double t = factor * values[i];
    x[i] = float(x[i] + t * cb);
    y[i] = float(y[i] + t * sb);
  }
}

// The values of variable k on line j as a curve beside it, broken at undefined values and
// positions.
void DrawProfileMap(DrawContext& c, int k, int j) {
  // The steps depend on their order: positions are interpolated and gaps marked in stored
  // coordinates, then come projection, level, filter and offsets. The offsets are in map units, so
  // they must follow the projection, and they must use the levelled and filtered values.
  SldLine line;
  if (!ReadShownLine(c, j, &line)) return;
  const SldVariable& v = c.vars[k];
  // A record holds m values of the variable: 300 records at rate 10 give 3000 points.
  const std::int32_t n = line.records, m = v.sampleRate, count = n * m;
  // Positions are interpolated as stored, so that undefined ones are still known.
  if (!SldReadLineXY(c.stream, FALSE, line, c.tickX, c.tickY)) return;
  const float dx = c.vars[0].dummy, dy = c.vars[1].dummy;
  for (auto [in, out, dummy] : {std::tuple{c.tickX, c.x, dx}, std::tuple{c.tickY, c.y, dy}}) {
    // UpsampleSeries returns where its result lies, which need not be out. It is copied there
    // because the later steps change c.x and c.y in place.
    const float* up = UpsampleSeries(n, in, dummy, m, out);
    if (up != out) std::copy(up, up + count, out);
  }
  if (!SldSeekLineValue(c.stream, line, v.firstSlot, 0) || !SldReadFloats(c.stream, c.values, n, m))
    return;
  // An undefined position makes its value undefined, so that from here on a single test on the
  // values finds every gap. It must come before the projection, which would alter the dummies of X
  // and Y.
  for (std::int32_t i = 0; i < count; ++i)
    if (IsDummy(c.x[i], dx) || IsDummy(c.y[i], dy)) c.values[i] = v.dummy;
  // Leaves before the projection and the filter when there is nothing to draw.
  if (AllDummy(count, c.values, v.dummy)) return;
  if (c.geographic) ProjTransformXY(Program().projection, kProjForwardRadians, count, c.x, c.y);
  LevelValues(count, c.values, v.dummy, v.profileLevel);
  if (v.profileFilter.passes > 0)
    SldFilterValues(count, c.values, v.dummy, v.profileFilter.passes, v.profileFilter.filterType);
  ProfileOffsets(count, c.x, c.y, c.values, v.dummy, float(line.azimuth),
                 float(c.header->lineSpacing), v.profileScale);
  // The values serve here only to mark the gaps; their size is already in the positions.
  MapDrawPolylineGaps(c.dc, count, c.x, c.y, v.dummy, c.values, c.buffer, c.bufferSize);
}

// The values of variable k on line j as symbols sized by its symbol style; no level, filter or
// profile scale applies.
void DrawSymbolMap(DrawContext& c, int k, int j, const PointStyle& style) {
  SldLine line;
  if (!ReadShownLine(c, j, &line)) return;
  const SldVariable& v = c.vars[k];
  const std::int32_t n = line.records, m = v.sampleRate, count = n * m;
  if (!SldReadLineXY(c.stream, FALSE, line, c.tickX, c.tickY)) return;
  const float dx = c.vars[0].dummy, dy = c.vars[1].dummy;
  for (auto [in, out, dummy] : {std::tuple{c.tickX, c.x, dx}, std::tuple{c.tickY, c.y, dy}}) {
    const float* up = UpsampleSeries(n, in, dummy, m, out);
    if (up != out) std::copy(up, up + count, out);
  }
  // Positions and values are prepared as for a profile, gaps marked before projection, so that no
  // symbol appears at an undefined position.
  if (!SldSeekLineValue(c.stream, line, v.firstSlot, 0) || !SldReadFloats(c.stream, c.values, n, m))
    return;
  for (std::int32_t i = 0; i < count; ++i)
    if (IsDummy(c.x[i], dx) || IsDummy(c.y[i], dy)) c.values[i] = v.dummy;
  if (c.geographic) ProjTransformXY(Program().projection, kProjForwardRadians, count, c.x, c.y);
  // MapDrawSymbol gets its positions on paper, so this follows the projection to map coordinates.
  MapWorldToPaper(count, c.x, c.y);
  DrawStyle drawStyle;
  BobStyleToDrawStyle(style, &drawStyle);
  // Selected once for all symbols of the line. The earlier returns come before this point, so that
  // each selection meets its restore at the end.
  SymDrawStyleSelect(&drawStyle, c.dc, nullptr);
  // Element 0 is the lower end and element 1 the upper end, of the values here and of the symbol
  // sizes below.
  const float z[2] = {style.valueMin, style.valueMax};
  const float sizes[2] = {style.sizeMin, style.sizeMax};
  for (std::int32_t i = 0; i < count; ++i) {
    if (IsDummy(c.values[i], v.dummy)) continue;
    const float size = BobSymbolSize(c.values[i], z, sizes, style.exponent, c.entry->symbolBelowMin,
                                     c.entry->symbolAboveMax);
    const float at[2] = {c.x[i], c.y[i]};
    MapDrawSymbol(c.dc, at, style.symbol, size, style.angle, style, nullptr);
  }
  SymDrawStyleRestore(&drawStyle);
}

// A line named L10 with both options gives "L10 (date time)", with one space between the two. When
// the content is neither name nor number, the text holds only the bracketed part, or nothing at
// all.
std::string LabelText(const SldLine& line, const FlightLineOptions& o) {
  std::string text;
  if (o.labelContent == kFlightLabelName) text = line.name;
  if (o.labelContent == kFlightLabelNumber) text = std::to_string(long(line.number));
  if (o.labelDate || o.labelTime) {
    text += " (";
    if (o.labelDate) text += TimeFormatDate(line.start.date);
    if (o.labelTime) {
      if (o.labelDate) text += " ";
      text += TimeFormatTime(line.start.time);
    }
    text += ")";
  }
  return text;
}

// A label at the first defined position of every line shown; 1 when interrupted.
int DrawLineLabels(DrawContext& c, HWND window) {
  const FlightLineOptions& o = FlightOptions();
  const bool fixed = o.fixedLabelOrientation != 0;
  // With fixed orientation one font at the survey's azimuth serves all labels; otherwise each
  // label is turned to its own line in the loop. The release after the loop also runs when the
  // drawing is interrupted.
  if (fixed) TextSelectFont(c.dc, 300, c.tickSize, 90.0f - SldSurveyAzimuth());
  int interrupted = 0;
  for (int j = 0; j < c.header->lines; ++j) {
    if ((interrupted = CheckDrawInterrupt(window)) != 0) break;
    LineStatus(j, c.header->lines);
    SldLine line;
    // A bad line is skipped, as the flight lines skip it.
    if (!ReadShownLine(c, j, &line) || !ReadPositions(c, line)) continue;
    std::int32_t first = 0;
    while (first < line.records && c.values[first] != 0) ++first;
    // A line without a defined position has no place for a label.
    if (first == line.records) continue;
    const SHORT anchor = line.direction == 1 ? 5 : 3;
    const std::string text = LabelText(line, o);
    if (fixed)
      ViewDrawMapText(c.dc, c.x[first], c.y[first], text.c_str(), anchor);
    else
      ViewDrawRotatedMapText(c.dc, c.x[first], c.y[first], text.c_str(), SHORT(c.tickSize), 300,
                             90.0f - float(line.azimuth), anchor);
  }
  if (fixed) TextReleaseFont(c.dc);
  return interrupted;
}

// Takes 0.8 of the line spacing on paper, but at most 7, and returns ten times that, rounded. A
// spacing of 5 on paper gives 40; from 8.75 upwards the result stays at 70.
int TickSize(const SldHeader& header) {
  const float l = std::min(0.8f * MapWorldToPaperLength(float(header.lineSpacing)), 7.0f);
  return int(std::clamp(l * 10.0f, -32767.0f, 32767.0f) + 0.5f);
}

// Only the low 16 bits of the stored style reach GDI. The caller owns the pen and must delete it.
HPEN CreateRecordPen(const PenRecord& pen, int width) {
  return CreatePen(int(pen.style & 0xFFFF), width, pen.colour);
}

}  // namespace

// Draws flight lines, profiles, symbols and labels in that order, so later ones lie on top.
// Returns 0 when it finished or had nothing to draw, and the interrupt code otherwise. An
// interrupt ends the loops through their conditions and not by a return, so the device context is
// still restored and the arrays freed.
int SldDrawLayer(HDC dc, HWND window, FdlEntry* entry) {
  const auto* header = entry ? static_cast<const SldHeader*>(entry->state) : nullptr;
  const auto* vars = entry ? static_cast<const SldVariable*>(entry->firstTable) : nullptr;
  if (!header || !vars || header->lines <= 0) return 0;
  FileByteSource file(entry->path.c_str());
  if (!file.IsOpen()) {
    FileReportOpenError(entry->path.c_str(), "SLD");
    return 0;
  }
  DrawContext c;
  c.dc = dc;
  c.entry = entry;
  c.header = header;
  c.vars = vars;
  c.stream.source = &file;
  c.geographic = ProjIsGeographic(header->projection);
  // Every variable counts, drawn or not, because all maps share the same arrays.
  int largestRate = 1;
  for (int i = 0; i < header->variables + 2; ++i)
    largestRate = std::max(largestRate, int(vars[i].sampleRate));
  if (!SldAllocArrays(*header, largestRate, &c.x, &c.y, &c.values) ||
      !SldAllocArrays(*header, 1, &c.tickX, &c.tickY, nullptr)) {
    MemFree(c.x), MemFree(c.y), MemFree(c.values);
    return 0;
  }
  // The largest number of points one line can have in any of the maps, and at least 1, so that the
  // allocation is never of zero elements.
  c.bufferSize = std::max<std::int32_t>(1, std::int32_t(largestRate) * header->longestLine);
  c.buffer = static_cast<POINT*>(MemCalloc(c.bufferSize, sizeof(POINT)));
  c.tickSize = TickSize(*header);

  // The labels take the colour of the flight-line pen, which is kept in the record of X. The old
  // colour and mode are put back at the end.
  const COLORREF oldText = SetTextColor(dc, vars[0].profilePens[0].colour);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const FlightLineOptions& options = FlightOptions();
  const bool fast = options.drawingMode == kFlightFast && options.fastDrawing;
  int interrupted = 0;

  if (vars[0].drawn) {
    PrintSetStatusText(kStatusStage, StrLoadResource(IDS_FLIGHT_LINES));
    HPEN pen = CreateRecordPen(vars[0].profilePens[0], Options().mapPenWidths[0]);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int j = 0; j < header->lines && !interrupted; ++j) {
      LineStatus(j, header->lines);
      DrawFlightLine(c, j, fast);
      interrupted = CheckDrawInterrupt(window);
    }
    // The pen must leave the device context before it is deleted, since GDI does not delete a
    // selected object properly.
    SelectObject(dc, old);
    DeleteObject(pen);
  }

  // Records 0 and 1 are X and Y, so the variables with profiles start at 2.
  for (int k = 2; k < header->variables + 2 && !interrupted; ++k) {
    if (!vars[k].drawn) continue;
    char stage[160];
    std::snprintf(stage, sizeof stage, StrLoadResource(IDS_PROFILE_MAP_FOR), vars[k].shortName);
    PrintSetStatusText(kStatusStage, stage);
    HPEN pen = CreateRecordPen(vars[k].profilePens[0], Options().mapPenWidths[1]);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int j = 0; j < header->lines && !interrupted; ++j) {
      LineStatus(j, header->lines);
      DrawProfileMap(c, k, j);
      interrupted = CheckDrawInterrupt(window);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }

  // The style table is indexed like the variables, with entries for X and Y in front. Without a
  // table there are no symbol maps.
  const auto* symbols = static_cast<const PointStyle*>(entry->thirdTable);
  for (int k = 2; symbols && k < header->variables + 2 && !interrupted; ++k) {
    if (!symbols[k].shown) continue;
    char stage[160];
    std::snprintf(stage, sizeof stage, StrLoadResource(IDS_SYMBOL_MAP_FOR), vars[k].shortName);
    PrintSetStatusText(kStatusStage, stage);
    for (int j = 0; j < header->lines && !interrupted; ++j) {
      LineStatus(j, header->lines);
      DrawSymbolMap(c, k, j, symbols[k]);
      interrupted = CheckDrawInterrupt(window);
    }
  }

  // Line labels depend on their own option and appear even when the flight lines themselves are
  // switched off.
  if (!interrupted && options.lineLabels) {
    PrintSetStatusText(kStatusStage, StrLoadResource(IDS_FLIGHT_LINE_LABELS));
    interrupted = DrawLineLabels(c, window);
  }

  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  MemFree(c.buffer);
  MemFree(c.x);
  MemFree(c.y);
  MemFree(c.values);
  MemFree(c.tickX);
  MemFree(c.tickY);
  return interrupted;
}
