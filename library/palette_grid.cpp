// The grid's palette and level files: reading both and writing levels.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/files.h"
#include "library/msg.h"
#include "library/palette.h"
#include "library/palette_internal.h"

namespace {

// Reads a grid's palette and level files into plain arrays, and writes levels back as text that
// the reader accepts. Both readers can run without a table, only to check the file, and both
// report the failure themselves before returning FALSE. A palette of n colours goes with n - 1
// levels, the boundaries between neighbouring colours. Levels are parsed as doubles but judged and
// stored as floats, and the writer picks enough digits for each float to survive the round trip.
constexpr int kLevelLineSize = 4096;

// Closes the stream on every return of the readers, the error returns included. Copying is deleted
// because two copies would close the same stream twice.
struct File {
  explicit File(LPCSTR path) : stream(std::fopen(path, "rt")) {}
  ~File() {
    if (stream) std::fclose(stream);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  FILE* stream;
};

// Every number of the line up to the first text that is not one.
void ReadLineValues(const char* line, std::vector<double>* values) {
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r') ++p;
    if (!*p) return;
    char* end = nullptr;
    errno = 0;
    // "1.5, 2 abc 3" adds 1.5 and 2 and stops at "abc". Words such as "inf" and "nan" count as
    // numbers here and are refused later by PalReadLevelsFile.
    double v = std::strtod(p, &end);
    if (end == p) return;
    values->push_back(v);
    p = end;
  }
}

}  // namespace

BOOL PalReadPaletteFile(LPCSTR path, LONG* count, COLORREF* colours) {
  *count = 0;
  File file(path);
  if (!file.stream) {
    MsgError(path, "Can't open palette file\n");
    return FALSE;
  }
  bool cmy = PalIsCmyPath(path);
  char line[kPalLineSize + 1];
  LONG stored = 0;
  LONG excess = 0;
  while (FileReadDataLine(file.stream, line, kPalLineSize, nullptr, TRUE)) {
    int v[3];
    if (!PalParseTriple(line, v)) {
      MsgError(path, "Invalid (r,g,b) or (c,m,y) value found\n%s", line);
      return FALSE;
    }
    // The table needs room for 256 colours at most. Excess lines are counted only after parsing,
    // so a bad one still fails the file.
    if (stored >= kPalMaxColours) {
      ++excess;
      continue;
    }
    if (colours)
      colours[stored] = cmy ? RGB(255 - v[0], 255 - v[1], 255 - v[2]) : RGB(v[0], v[1], v[2]);
    ++stored;
  }
  if (stored == 0) {
    MsgError(path, "palette file is empty");
    return FALSE;
  }
  // Told only when counting, so that a caller who counts first and then reads sees it once.
  if (excess > 0 && !colours)
    MsgInfo(path, "contains more than %ld colours (excess ignored)", long(kPalMaxColours));
  *count = stored;
  return TRUE;
}

BOOL PalReadLevelsFile(LPCSTR path, LONG colours, float* levels) {
  File file(path);
  if (!file.stream) {
    MsgError(path, "Can't open levels file");
    return FALSE;
  }
  std::vector<double> values;
  std::vector<char> line(kLevelLineSize + 1);
  while (FileReadDataLine(file.stream, line.data(), kLevelLineSize, nullptr, TRUE))
    ReadLineValues(line.data(), &values);
  // Five colours need four levels; one colour needs none, so an empty file then passes.
  long required = long(colours) - 1;
  if (long(values.size()) != required) {
    MsgError(path, "contains %ld levels (%ld required for %ld-colour palette)", long(values.size()),
             required, long(colours));
    return FALSE;
  }
  // Levels out of order, or beyond a float, would classify cells into the wrong colours.
  for (size_t i = 0; i < values.size(); ++i) {
    // 1e39 is finite as a double but not as a float, hence the second test.
    if (!std::isfinite(values[i]) || !std::isfinite(float(values[i]))) {
      MsgError(path, "Invalid level value found\n%g (#%ld)", values[i], long(i + 1));
      return FALSE;
    }
    // Compared as floats because that is what gets stored: 0.1 and 0.1000000001 differ as doubles
    // but become the same float, and are refused.
    if (i > 0 && float(values[i]) <= float(values[i - 1])) {
      MsgError(path, "Levels not monotonically increasing\n%g (#%ld)  <=  %g (#%ld)", values[i],
               long(i + 1), values[i - 1], long(i));
      return FALSE;
    }
  }
  // Copied only after all checks, so a failure leaves the caller's table untouched.
  if (levels)
    for (size_t i = 0; i < values.size(); ++i) levels[i] = float(values[i]);
  return TRUE;
}

BOOL PalWriteLevelsFile(LPCSTR path, LONG colours, const float* levels, LPCSTR gridFile) {
  // The later of the two separators ends the directory, so "c:\data/x.grd" is named as "x.grd".
  const char* slash = std::strrchr(gridFile, '/');
  const char* back = std::strrchr(gridFile, '\\');
  if (back > slash) slash = back;
  const char* name = slash ? slash + 1 : gridFile;
  long count = long(colours) - 1;
  BOOL ok = FileReplaceSafely(
      path,
      [&](FILE* out) {
        // The leading "!" makes this a comment line, which the reader skips.
        std::fprintf(out, "!%ld data levels for %ld colours for %s\n", count, long(colours), name);
        for (long i = 0; i < count; ++i) {
          // A blank line goes before each group of ten, the first included; the reader skips these
          // too.
          if (i % 10 == 0) std::fputc('\n', out);
          // "%g" unless it loses the float: two close levels must not read back as one.
          char text[40];
          std::snprintf(text, sizeof text, "%g", double(levels[i]));
          // 1234567 prints as "1.23457e+06", which reads back as 1234570, so it is written again
          // with nine digits, enough for any float.
          if (std::strtof(text, nullptr) != levels[i])
            std::snprintf(text, sizeof text, "%.9g", double(levels[i]));
          std::fprintf(out, "%s\n", text);
        }
        // A write error makes the result FALSE, so the old file is kept.
        return BOOL(!std::ferror(out));
      },
      false);
  if (!ok) MsgError(path, "The levels file could not be written.");
  return ok;
}
