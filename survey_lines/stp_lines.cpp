// The lines of a stacked-profile window, the records each shows, the profile X axis and its
// transform to paper.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/msg.h"
#include "library/projection.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_private.h"

namespace {

// Builds the list of line pieces a window shows, keeps each piece's first and last record, and
// turns records into positions along the profile. Reading a profile runs in a fixed order:
// coordinates from the file, gaps filled, projection for a geographic survey, reduction to one
// value per record, then the paper transform. g_scale is shared by the whole program, so
// StpSetScale or StpFitScale has to give it a positive scale before paper positions are asked for.
// The functions that read the file open their own short-lived StpSurvey on the listed layer.
StpScale g_scale;
StpOptions g_options;

// Tolerance in degrees for an azimuth of 0 or 90. Floats just below 90 lie 2^-17 apart, so there
// the test amounts to exact equality.
constexpr float kAngleEpsilon = 1.0f / 8388608.0f;  // 2^-23

// The tolerance is absolute: for a dummy well above 2 in magnitude, neighbouring floats are
// further apart than FLT_EPSILON and just an exact match passes.
bool IsDummy(float v, float dummy) { return std::fabs(v - dummy) <= FLT_EPSILON; }

}  // namespace

// Returns the live options, so a changed trueDistance takes effect at the next profile read here.
StpOptions& StpWindowOptions() { return g_options; }

void StpSetScale(const StpScale& scale) { g_scale = scale; }
StpScale StpGetScale() { return g_scale; }

// header and vars point into the layer entry's own tables and are borrowed, while file is owned.
// The stream reads through file, so it is usable just as long as this object lives.
BOOL StpSurvey::Open() {
  entry = FdlGetEntry(FdlFindType(kFileSld));
  if (!entry || !entry->state || !entry->firstTable) return FALSE;
  header = static_cast<const SldHeader*>(entry->state);
  vars = static_cast<const SldVariable*>(entry->firstTable);
  file = std::make_unique<FileByteSource>(entry->path.c_str());
  if (!file->IsOpen()) {
    MsgError(entry->path.c_str(), "%s", file->OpenError().c_str());
    return FALSE;
  }
  stream.source = file.get();
  geographic = ProjIsGeographic(header->projection);
  // The table holds X and Y at 0 and 1 ahead of the variables, hence the two extra entries.
  for (int i = 0; i < header->variables + 2; ++i)
    largestRate = std::max(largestRate, int(vars[i].sampleRate));
  return TRUE;
}

// Speaks once per StpSurvey, so a loop may call it after each failed line without a row of message
// boxes.
void StpSurvey::Report() {
  if (reported || !entry) return;
  reported = true;
  MsgError(entry->path.c_str(), "%s", stream.error.empty() ? "read error" : stream.error.c_str());
}

// The caller owns the result and frees it with StpFreeLineList. The chosen line comes first and
// merged ones follow in file order: choosing 5 when 2 and 7 share its number gives 5, 2, 7.
StpLineSet* StpBuildLineList(int lineIndex) {
  StpSurvey s;
  if (!s.Open()) return nullptr;
  auto* set = new StpLineSet;
  set->layerId = s.entry->id;
  StpLine first;
  if (lineIndex < 0 || lineIndex >= s.header->lines) {
    delete set;
    return nullptr;
  }
  if (!SldReadLine(s.stream, s.entry, lineIndex, &first.line)) {
    s.Report();
    delete set;
    return nullptr;
  }
  first.lineIndex = std::int16_t(lineIndex);
  StpResetNode(&first);
  set->nodes.push_back(first);
  // Line number 0 does not identify a grid line, so such lines are not merged with each other.
  if (MapState().mergeSameGridLine && first.line.number != 0) {
    for (int j = 0; j < s.header->lines; ++j) {
      StpLine other;
      // A damaged line is said once and left out; the others still show.
      if (!SldReadLine(s.stream, s.entry, j, &other.line)) {
        s.Report();
        continue;
      }
      if (j == lineIndex || other.line.number != first.line.number) continue;
      other.lineIndex = std::int16_t(j);
      StpResetNode(&other);
      set->nodes.push_back(other);
    }
  }
  return set;
}

void StpFreeLineList(StpLineSet* set) { delete set; }

// Counts the full record count of the lines, not the zoomed range. Lines L10 with 200 records and
// L11 with 50 give "(Line L10/L11, 250 points)".
std::string StpTitleText(const StpLineSet& set) {
  std::string title = "Kestrov: stacked profiles (Line ";
  long points = 0;
  for (size_t i = 0; i < set.nodes.size(); ++i) {
    if (i) title += "/";
    title += set.nodes[i].line.name;
    points += set.nodes[i].line.records;
  }
  char tail[48];
  std::snprintf(tail, sizeof tail, ", %ld points)", points);
  return title + tail;
}

// A line without records gets the range 0 to -1, which StpNodeShown reports as not shown.
void StpResetNode(StpLine* node) {
  node->firstRecord = 0;
  node->lastRecord = std::int16_t(node->line.records - 1);
}

BOOL StpNodeShown(const StpLine& node) {
  return node.firstRecord >= 0 && node.lastRecord >= node.firstRecord;
}

// With 100 records, 0 to 99 is the full range and 10 to 99 a sub-range. Lines without records
// count in neither loop.
BOOL StpHasSubRange(const StpLineSet& set) {
  for (const StpLine& n : set.nodes)
    if (n.firstRecord >= 0 && n.lastRecord >= 0 &&
        (n.firstRecord > 0 || n.lastRecord < n.line.records - 1))
      return TRUE;
  // A line hidden by a zoom is a sub-range too: UnZoom brings it back.
  for (const StpLine& n : set.nodes)
    if (n.firstRecord < 0 && n.line.records > 0) return TRUE;
  return FALSE;
}

void StpResetRange(StpLineSet* set) {
  for (StpLine& n : set->nodes) StpResetNode(&n);
}

// Takes the first and last records inside the interval, with t1 and t2 in either order. For
// positions 0, 5, 10, 15, 20, the interval 16 to 4 gives records 1 to 3; 4 to 12 holds just 1 and
// 2 and is too few.
int StpRangeFromPaper(std::int32_t n, const float* paperX, float t1, float t2, std::int16_t* first,
                      std::int16_t* last) {
  if (t2 < t1) std::swap(t1, t2);
  std::int32_t a = -1, b = -1;
  for (std::int32_t i = 0; i < n; ++i)
    if (paperX[i] >= t1 && paperX[i] <= t2) {
      if (a < 0) a = i;
      b = i;
    }
  if (a < 0) {
    *first = *last = -1;
    return kStpRangeNone;
  }
  a = std::clamp(a, 0, n - 1);
  b = std::clamp(b, 0, n - 1);
  // A range needs at least three records.
  if (b - a < 2) {
    *first = *last = -1;
    return kStpRangeTooFew;
  }
  *first = std::int16_t(a);
  *last = std::int16_t(b);
  return kStpRangeSet;
}

// Works in two passes: ranges are gathered for all nodes and stored only when at least one is
// usable, so a read error or an empty selection leaves the set as it was. t1 and t2 are paper
// positions at the current scale.
BOOL StpSelectPaperRange(StpLineSet* set, float t1, float t2) {
  StpSurvey s;
  if (!s.Open()) return FALSE;
  std::vector<float> x(size_t(std::max<int>(1, s.header->longestLine)));
  std::vector<float> y(x.size());
  std::vector<std::pair<std::int16_t, std::int16_t>> ranges;
  bool tooFew = false, any = false;
  for (const StpLine& node : set->nodes) {
    std::int16_t a = -1, b = -1;
    if (node.line.records > 0 && node.line.records <= std::int32_t(x.size())) {
      if (!StpReadProfileX(s.stream, s.geographic, node.line, s.vars, x.data(), y.data(),
                           g_options.trueDistance)) {
        s.Report();
        return FALSE;
      }
      int r = StpRangeFromPaper(node.line.records, x.data(), t1, t2, &a, &b);
      tooFew |= r == kStpRangeTooFew;
      any |= r == kStpRangeSet;
    }
    // Pushed for skipped lines too, keeping ranges parallel to the nodes. The pair -1, -1 hides
    // the line.
    ranges.emplace_back(a, b);
  }
  if (!any || tooFew) MsgBeep();
  if (!any) return FALSE;
  for (size_t i = 0; i < ranges.size(); ++i) {
    set->nodes[i].firstRecord = ranges[i].first;
    set->nodes[i].lastRecord = ranges[i].second;
  }
  return TRUE;
}

// Uses positions before the paper transform, so the result can serve as xOrigin and xEnd and does
// not depend on the current scale. With nothing shown the range stays empty.
void StpGetRangeExtent(const StpLineSet& set, FloatRange* out) {
  RangeSetEmpty(out);
  StpSurvey s;
  if (!s.Open()) return;
  std::vector<float> x(size_t(std::max<int>(1, s.header->longestLine)));
  std::vector<float> y(x.size());
  for (const StpLine& node : set.nodes) {
    if (!StpNodeShown(node) || node.lastRecord >= node.line.records) continue;
    if (!StpReadProfileXRaw(s.stream, s.geographic, node.line, s.vars, x.data(), y.data(),
                            g_options.trueDistance)) {
      s.Report();
      return;
    }
    for (int i = node.firstRecord; i <= node.lastRecord; ++i) RangeInclude(out, x[size_t(i)]);
  }
}

// Leading gaps copy the first defined value, trailing gaps the last, and inner gaps are
// interpolated by record number. With D for the dummy, D 10 D D 40 D becomes 10 10 20 30 40 40.
void StpFillUndefined(std::int32_t n, float* values, float dummy) {
  std::int32_t previous = -1;
  for (std::int32_t i = 0; i < n; ++i) {
    if (IsDummy(values[i], dummy)) continue;
    if (previous < 0) {
      for (std::int32_t k = 0; k < i; ++k) values[k] = values[i];
    } else if (i - previous > 1) {
      const double a = values[previous], b = values[i];
      for (std::int32_t k = previous + 1; k < i; ++k)
        values[k] = float(a + (b - a) * double(k - previous) / double(i - previous));
    }
    previous = i;
  }
  if (previous < 0) {
    std::fill(values, values + n, 0.0f);  // nothing defined: one place
    return;
  }
  for (std::int32_t k = previous + 1; k < n; ++k) values[k] = values[previous];
}

// Leaves the result in x; y is only read. The azimuth is in degrees, 0 along Y and 90 along X.
void StpComputeProfileX(std::int32_t n, float* x, float* y, float azimuth, BOOL trueDistance) {
  if (n <= 0) return;
  if (trueDistance) {
    // The reference axis supplies the starting value and the direction, both taken before the loop
    // overwrites x. Points (100,0), (97,4), (93,7) are 5 apart and X falls, so the result is 100,
    // 95, 90.
    const float* ref = std::fabs(azimuth) > kAngleEpsilon ? x : y;
    const double sign = ref[n - 1] > ref[0] ? 1.0 : -1.0;
    const double origin = ref[0];
    double travelled = 0;
    double px = x[0], py = y[0];
    for (std::int32_t i = 0; i < n; ++i) {
      travelled += std::hypot(double(x[i]) - px, double(y[i]) - py);
      // Keeps the original coordinates, since x[i] is replaced on the next line and the next step
      // needs the old value.
      px = x[i], py = y[i];
      x[i] = float(origin + sign * travelled);
    }
    return;
  }
  if (std::fabs(azimuth) <= kAngleEpsilon) {
    std::copy(y, y + n, x);
    return;
  }
  if (std::fabs(azimuth - 90.0f) <= kAngleEpsilon) return;
  // Converts the azimuth to an angle from the X axis and projects each point on that direction.
  // Azimuth 30 gives 60 degrees, so (100, 200) becomes 50 + 173.2 = 223.2.
  const double b = (90.0 - double(azimuth)) * std::numbers::pi / 180.0;
  const double c = std::cos(b), s = std::sin(b);
  for (std::int32_t i = 0; i < n; ++i) x[i] = float(double(x[i]) * c + double(y[i]) * s);
}

void StpXToPaper(std::int32_t n, float* x) {
  const float scale = g_scale.scale;
  // Written as a negation so that a NaN scale is refused as well as zero and negative ones.
  if (!(scale > 0)) MsgFatalExit("stpscale", "undefined");
  const double k = 1000.0 / double(scale);
  for (std::int32_t i = 0; i < n; ++i) x[i] = float((double(x[i]) - g_scale.xOrigin) * k);
}

// Picks the scale at which xEnd lands at profileWidth, measuring once at a trial scale of 1000000.
// For 0 to 5000 and width 200 the trial end is 5, so the scale is 5 / 200 * 1000000 = 25000.
void StpFitScale(float profileWidth) {
  StpScale& s = g_scale;
  if (!std::isfinite(s.xOrigin) || !std::isfinite(s.xEnd) || s.xEnd < s.xOrigin) {
    s.xOrigin = 0, s.xEnd = 0;  // nothing shown
  }
  // A single position has no width to fit, so it is widened to two units around itself.
  if (s.xEnd - s.xOrigin <= 0) {
    s.xOrigin -= 1.0f;
    s.xEnd += 1.0f;
  }
  const float width = std::max(profileWidth, 1.0f);
  s.scale = 1000000.0f;
  float end = s.xEnd;
  StpXToPaper(1, &end);
  s.scale = end / width * 1000000.0f;
  if (!(s.scale > 0)) s.scale = 1.0f;
}

// x and y must each have room for line.records values, and v must start at the X entry of the
// table.
BOOL StpReadProfileXRaw(SldStream& stream, BOOL geographic, const SldLine& line,
                        const SldVariable* v, float* x, float* y, BOOL trueDistance) {
  if (!SldReadLineXY(stream, FALSE, line, x, y)) return FALSE;
  // A fix is undefined when either co-ordinate is; both are then taken from its neighbours.
  for (std::int32_t i = 0; i < line.records; ++i)
    if (IsDummy(x[i], v[0].dummy) || IsDummy(y[i], v[1].dummy))
      x[i] = v[0].dummy, y[i] = v[1].dummy;
  // Gaps are filled before projecting, because a projected dummy would no longer match the dummy
  // value.
  StpFillUndefined(line.records, x, v[0].dummy);
  StpFillUndefined(line.records, y, v[1].dummy);
  if (geographic) ProjTransformXY(Program().projection, kProjForwardRadians, line.records, x, y);
  StpComputeProfileX(line.records, x, y, float(line.azimuth), trueDistance);
  return TRUE;
}

BOOL StpReadProfileX(SldStream& stream, BOOL geographic, const SldLine& line, const SldVariable* v,
                     float* x, float* y, BOOL trueDistance) {
  if (!StpReadProfileXRaw(stream, geographic, line, v, x, y, trueDistance)) return FALSE;
  StpXToPaper(line.records, x);
  return TRUE;
}
