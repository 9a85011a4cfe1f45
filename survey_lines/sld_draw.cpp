// The survey-line-data layer drawn into the map picture: flight lines.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "resources/strings_ids.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"

namespace {

constexpr int kStatusStage = 105;
constexpr int kStatusLine = 106;

bool IsDummy(float v, float dummy) { return std::fabs(v - dummy) <= FLT_EPSILON; }

// What every line of one drawing shares.
struct DrawContext {
  HDC dc = nullptr;
  FdlEntry* entry = nullptr;
  const SldHeader* header = nullptr;
  const SldVariable* vars = nullptr;
  SldStream stream;
  BOOL geographic = FALSE;
  float* x = nullptr;
  float* y = nullptr;
  float* values = nullptr;
  POINT* buffer = nullptr;
  std::int32_t bufferSize = 0;
  int tickSize = 0;  // T, logical units
};

void LineStatus(int j, int lines) {
  char text[64];
  std::snprintf(text, sizeof text, StrLoadResource(IDS_LINE_OF), long(j + 1), long(lines));
  PrintSetStatusText(kStatusLine, text);
}

// The line record when it is to be drawn: read, in the clip window and chosen by the options.
bool ReadShownLine(DrawContext& c, int j, SldLine* line) {
  if (!SldReadLine(c.stream, c.entry, j, line)) return false;
  WorldRect extent = line->extent;
  if (c.geographic) ProjForwardBox(Program().projection, &extent, TRUE);
  return MapRectInClip(extent) && FlightLineIsShown(*line);
}

// X and Y of the line with their gaps: values[i] is 1 where X or Y is undefined, else 0. The
// test is made on the stored values, before a geographic line is projected.
bool ReadPositions(DrawContext& c, const SldLine& line) {
  if (!SldReadLineXY(c.stream, FALSE, line, c.x, c.y)) return false;
  const float dx = c.vars[0].dummy, dy = c.vars[1].dummy;
  for (std::int32_t i = 0; i < line.records; ++i)
    c.values[i] = IsDummy(c.x[i], dx) || IsDummy(c.y[i], dy) ? 1.0f : 0.0f;
  if (c.geographic)
    ProjTransformXY(Program().projection, kProjForwardRadians, line.records, c.x, c.y);
  return true;
}

// The end points cached are the first and last defined positions.
void CacheEnds(DrawContext& c, int j, const SldLine& line) {
  std::int32_t first = 0, last = line.records - 1;
  while (first <= last && c.values[first] != 0) ++first;
  while (last >= first && c.values[last] != 0) --last;
  if (first > last) return;
  float xs[2] = {c.x[first], c.x[last]}, ys[2] = {c.y[first], c.y[last]};
  SldSetLineEnds(c.entry, j, xs, ys, 2);
}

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
  MapDrawPolylineGaps(c.dc, line.records, c.x, c.y, 1.0f, c.values, c.buffer, c.bufferSize);
}

int TickSize(const SldHeader& header) {
  const float l = std::min(0.8f * MapWorldToPaperLength(float(header.lineSpacing)), 7.0f);
  return int(std::clamp(l * 10.0f, -32767.0f, 32767.0f) + 0.5f);
}

HPEN CreateRecordPen(const PenRecord& pen, int width) {
  return CreatePen(int(pen.style & 0xFFFF), width, pen.colour);
}

}  // namespace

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
  int largestRate = 1;
  for (int i = 0; i < header->variables + 2; ++i)
    largestRate = std::max(largestRate, int(vars[i].sampleRate));
  if (!SldAllocArrays(*header, largestRate, &c.x, &c.y, &c.values)) return 0;
  c.bufferSize = std::max<std::int32_t>(1, std::int32_t(largestRate) * header->longestLine);
  c.buffer = static_cast<POINT*>(MemCalloc(c.bufferSize, sizeof(POINT)));
  c.tickSize = TickSize(*header);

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
    SelectObject(dc, old);
    DeleteObject(pen);
  }

  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  MemFree(c.buffer);
  MemFree(c.x);
  MemFree(c.y);
  MemFree(c.values);
  return interrupted;
}
