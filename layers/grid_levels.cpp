// Data levels: level texts, equal-area levels and the histogram's class bars.
#include "layers/grid_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns level texts and histograms into tables of colours - 1 rising break values, and turns such
// tables into class shares and bar positions. Both parsers draw their lines from GrxNextTextLine,
// convert them with ReadNumber or ReadGroup and report a refusal through Fail. A refused text can
// leave a table partly filled; passing a null table first checks the text without storing. Nothing
// is kept between calls: the caller supplies the tables, with room for colours - 1 levels or, for
// shares, colours fractions.
std::string Format(const char* format, double a, double b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Always false, so that a parser can record the error and return in one statement. The caller may
// pass null if it needs no details.
bool Fail(GrxLevelError* error, const char* caption, std::string text) {
  if (error) *error = {caption, std::move(text)};
  return false;
}

// The line's first number, finite.
bool ReadNumber(const std::string& line, double* value) {
  const char* p = line.c_str();
  char* end = nullptr;
  *value = std::strtod(p, &end);
  // Levels are stored as float, so 1e39, finite as a double, is refused. Text after the number is
  // ignored, which lets the "!3" remarks of GrxIndividualText pass.
  return end != p && std::isfinite(*value) && std::isfinite(float(*value));
}

// "%d %g": a number of colours and a value.
bool ReadGroup(const std::string& line, long* colours, double* value) {
  const char* p = line.c_str();
  char* end = nullptr;
  *colours = std::strtol(p, &end, 10);
  if (end == p) return false;
  const char* q = end;
  *value = std::strtod(q, &end);
  return end != q && std::isfinite(*value);
}

}  // namespace

void GrxFillLevels(float* levels, int first, int last, double start, double step) {
  // Multiplies instead of adding up, so rounding errors don't build up. With first 1, last 3,
  // start 10 and step 5 the levels are 15, 20 and 25; the start itself is not stored.
  for (int i = first; i <= last; ++i) levels[i] = float(start + (i - first + 1) * step);
}

std::string GrxIndividualText(const float* levels, int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % 10 == 0) text += "\r\n";
    std::snprintf(line, sizeof line, "%g   \t!%ld\r\n", double(levels[i]), long(i + 1));
    text += line;
  }
  return text;
}

std::string GrxGroupTemplate(bool range) {
  return std::string(range ? "!groups by RANGE\r\n" : "!groups by INTERVAL\r\n") +
         "??\t!min/start value\r\n\r\n!# colours  " + (range ? "Top of Group" : "Data Interval") +
         "\r\n!--------------------------------------\r\n??\t??\r\n??\t??\r\n...\r\n";
}

// Strips leading blanks only and moves the cursor past the line returned. At the end the line
// keeps its old content, so callers must test the answer.
bool GrxNextTextLine(const char** cursor, std::string* line) {
  const char* p = *cursor;
  while (*p) {
    const char* end = std::strpbrk(p, "\r\n");
    size_t length = end ? size_t(end - p) : std::strlen(p);
    std::string candidate(p, length);
    p += length;
    // Takes a single line end, counting "\r\n" as one. Further ends become blank lines, which the
    // next passes skip.
    while (*p == '\r' || *p == '\n') {
      if (*p == '\r' && p[1] == '\n') ++p;
      ++p;
      break;
    }
    size_t first = candidate.find_first_not_of(" \t");
    if (first == std::string::npos || candidate[first] == '!' || candidate[first] == ';') continue;
    *line = candidate.substr(first);
    *cursor = p;
    return true;
  }
  *cursor = p;
  return false;
}

bool GrxParseIndividual(const char* text, int colours, float* levels, GrxLevelError* error) {
  long required = long(colours) - 1;
  long count = 0;
  double previous = 0;
  std::string line;
  for (const char* cursor = text; GrxNextTextLine(&cursor, &line);) {
    double value;
    if (!ReadNumber(line, &value)) return Fail(error, "Invalid value(s)", line);
    // Compared as float because two different doubles can round to the same stored level:
    // 1.00000001 after 1 is refused.
    if (count > 0 && float(value) <= float(previous)) {
      char detail[160];
      std::snprintf(detail, sizeof detail, "%g (#%ld)  <=  %g (#%ld)", value, count + 1, previous,
                    count);
      return Fail(error, "Levels not monotonically increasing", detail);
    }
    // Surplus levels are not stored but still counted, so the table can't overrun and the message
    // gives the true number.
    if (levels && count < required) levels[count] = float(value);
    previous = value;
    ++count;
  }
  if (count != required) {
    char detail[160];
    std::snprintf(detail, sizeof detail, "%ld levels read (require %ld for %ld colours)", count,
                  required, long(colours));
    return Fail(error, "Incorrect no. of colours", detail);
  }
  return true;
}

bool GrxParseGroups(const char* text, int colours, float* levels, bool range,
                    GrxLevelError* error) {
  // The start line supplies the first level, so the groups supply colours - 2. For 6 colours,
  // start 10 and the intervals "2 5" and "2 10" give 10, 15, 20, 30, 40; by range the groups would
  // read "2 20" and "2 40".
  long required = long(colours) - 2;
  std::string line;
  const char* cursor = text;
  double start;
  if (!GrxNextTextLine(&cursor, &line) || !ReadNumber(line, &start))
    return Fail(error, "Invalid value(s)", line);
  if (levels && colours > 1) levels[0] = float(start);
  long counted = 0;
  while (GrxNextTextLine(&cursor, &line)) {
    long n;
    double value;
    if (!ReadGroup(line, &n, &value) || n < 1) return Fail(error, "Invalid value(s)", line);
    double step = range ? (value - start) / double(n) : value;
    // A group must climb: a top at or below its start, or an interval not above 0, would give
    // levels out of order and misclassify every cell above them.
    double top = range ? value : start + n * step;
    // The second test catches steps too small for a float: from 1e8, a step of 1 rounds back to
    // 1e8. Written as negated comparisons, the tests refuse NaN too.
    if (!(top > start) || !(float(start + step) > float(start)) || !std::isfinite(float(top)))
      return Fail(error, "Levels not monotonically increasing",
                  Format("%g  <=  %g", range ? value : start + step, start));
    // Groups past the required count are still checked, only not stored.
    if (levels && n <= required - counted)
      GrxFillLevels(levels, int(1 + counted), int(counted + n), start, step);
    counted = n > (1L << 40) ? (1L << 40) : counted + n;
    // The next group continues from this top, so groups join without a gap.
    start = top;
  }
  if (counted != required) {
    char detail[200];
    std::snprintf(detail, sizeof detail,
                  "%ld colours defined, but values for a total of\n%ld colours are required",
                  counted, required);
    return Fail(error, "Incorrect no. of colours", detail);
  }
  return true;
}

bool GrxEqualAreaLevels(int colours, float* levels, const GrxHistogramView& histogram,
                        double total) {
  if (!histogram.Valid() || !(total > 0) || colours < 2) return false;
  const int bins = kGrxHistogramBins;
  // Each level needs a bin of its own, so more levels than bins - 1 can't be placed.
  if (colours - 1 > bins - 1) return false;
  double target = 100.0 / colours;
  double binWidth = (histogram.high - histogram.low) / bins;
  int b = 0;
  for (int j = 1; j < colours; ++j) {
    // Leave a bin for every level still to come, so that the levels always climb even when
    // one bin holds far more than a share (a flat background).
    int limit = bins - 1 - (colours - 1 - j);
    double sum = 0;
    bool took = false;
    while (b < limit) {
      double share = 100.0 * histogram.bins[b] / total;
      double with = sum + share;
      // Stops before a bin if falling short is closer to the target than overshooting. With target
      // 25 and sum 20, a bin of 8 is taken (3 over against 5 short), a bin of 12 is not. The first
      // bin is taken regardless, so that each level lies above the one before.
      if (took && with > target && target - sum < with - target) break;
      sum = with;
      took = true;
      ++b;
    }
    // The level is the lower edge of the first bin not taken; the next level goes on from that
    // bin.
    levels[j - 1] = float(histogram.low + b * binWidth);
  }
  return true;
}

void GrxClassFractions(int colours, const float* levels, const GrxHistogramView& histogram,
                       double total, double* fractions) {
  if (colours < 1) return;
  if (!histogram.Valid()) {
    std::fill(fractions, fractions + colours, 1.0);
    return;
  }
  const int bins = kGrxHistogramBins;
  double binWidth = (histogram.high - histogram.low) / bins;
  // The added 0.5 rounds to the nearest bin number. The range is checked before the cast because
  // converting a double that doesn't fit an int is undefined.
  auto binOf = [&](float level) {
    double at = 0.5 + (double(level) - histogram.low) / binWidth;
    if (!(at >= 0)) return 0;  // NaN too
    return at >= bins - 1 ? bins - 1 : int(at);
  };
  int from = 0;
  for (int i = 0; i < colours; ++i) {
    bool last = i == colours - 1;
    int to = last ? bins - 1 : binOf(levels[i]);
    double sum = 0;
    // Cells outside the histogram's range belong to the outer classes; with one colour both counts
    // go to the same class.
    if (i == 0) sum += histogram.below;
    if (last) sum += histogram.above;
    for (int b = from; b <= to; ++b) sum += histogram.bins[b];
    fractions[i] = total > 0 ? 100.0 * sum / total : 0.0;
    // Keeps a bin from being counted twice. If two levels fall into the same bin, the second class
    // finds nothing left and gets 0.
    from = std::max(from, to + 1);
  }
  double largest = *std::max_element(fractions, fractions + colours);
  // Shares of 10, 40 and 20 become 0.25, 1 and 0.5.
  for (int i = 0; i < colours; ++i) fractions[i] = largest > 0 ? fractions[i] / largest : 0.0;
}

void GrxClassGeometry(int colours, const float* levels, int width, int i, int* left,
                      int* classWidth) {
  // The outer classes get width / colours each, the inner ones divide the rest by the distance
  // between their levels. Width 400 with levels 0, 10, 40 gives the edges 2, 102, 152, 302 and
  // 402.
  auto edge = [&](int k) -> double {
    double outer = double(width) / colours;
    if (k <= 0) return 2;
    if (k >= colours) return 2 + width;
    // Also settles two colours, so the lines below run only with three or more and colours - 2
    // can't be 0.
    if (k == colours - 1 && colours > 1) return 2 + width - outer;
    double inner = width - 2 * outer;
    double span = colours > 2 ? double(levels[colours - 2]) - double(levels[0]) : 0;
    // Zero or unusable spans share the inner width evenly.
    double part = span > 0 && std::isfinite(span) ? (double(levels[k - 1]) - levels[0]) / span
                                                  : double(k - 1) / (colours - 2);
    return 2 + outer + inner * part;
  };
  // Both edges are truncated the same way, so a class starts exactly where its neighbour's edge
  // lies. Each class but the last is one wider and overlaps the next by that one.
  int a = int(edge(i));
  int b = int(edge(i + 1));
  *left = a;
  *classWidth = b - a + (i < colours - 1 ? 1 : 0);
}
