// The grid layer's ".grx" keys: parsing values, the storage and size checks, the keys other
// modules read and write, and the information box.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "layers/grx.h"
#include "layers/grx_private.h"
#include "library/files.h"
#include "library/ini.h"
#include "library/msg.h"
#include "library/paths.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/user.h"

namespace grx {

// A null pointer counts as blank, so callers need no test of their own.
BOOL IsBlank(const char* text) {
  if (!text) return TRUE;
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return FALSE;
  return TRUE;
}

// Folds A to Z only, whatever the locale; other bytes must match exactly.
BOOL EqualNoCase(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return FALSE;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return FALSE;
  }
  return TRUE;
}

BOOL IsNone(const char* text) { return text && EqualNoCase(Trimmed(text), "none"); }

std::string Trimmed(const std::string& text) {
  std::size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  std::size_t b = text.find_last_not_of(" \t\r\n");
  return text.substr(a, b - a + 1);
}

// A word that opens with a quote runs to the next quote and keeps the separators inside it: `a,"b
// c",d` gives a, b c and d. A run of separators counts as one, so `a,,b` gives two words and no
// empty one. A max of 0 or less sets no limit.
std::vector<std::string> Words(const std::string& text, int max) {
  std::vector<std::string> words;
  std::size_t i = 0, n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; };
  while (i < n) {
    while (i < n && blank(text[i])) ++i;
    if (i >= n) break;
    std::string word;
    if (text[i] == '"') {
      std::size_t end = text.find('"', i + 1);
      if (end == std::string::npos) end = n;
      word = text.substr(i + 1, end - i - 1);
      // Without a closing quote end is n, and i becomes n + 1; the loop tests i < n, not
      // inequality, and so still stops.
      i = end + 1;
    } else {
      while (i < n && !blank(text[i])) word += text[i++];
    }
    words.push_back(word);
    if (max > 0 && int(words.size()) == max) break;
  }
  return words;
}

// Succeeds only if the text holds exactly n numbers, each finite and within the range of a float,
// since callers narrow them. On failure out may already hold the numbers before the bad one, so
// use it only after TRUE.
BOOL ParseNumbers(const std::string& text, int n, double* out) {
  std::vector<std::string> w;
  // Numbers are split at blanks and commas only; quotes mean nothing here.
  std::string t = text;
  for (char& c : t)
    if (c == ',' || c == '\t') c = ' ';
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    std::size_t j = t.find(' ', i);
    if (j == std::string::npos) j = t.size();
    if (j > i) w.push_back(t.substr(i, j - i));
    i = j;
  }
  if (int(w.size()) != n) return FALSE;
  for (int k = 0; k < n; ++k) {
    char* end = nullptr;
    double v = std::strtod(w[std::size_t(k)].c_str(), &end);
    // A character left over after the number, as in `12m`, refuses the whole text.
    if (!end || *end || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return FALSE;
    out[k] = v;
  }
  return TRUE;
}

// The whole text must be one decimal number. Blanks before it are skipped by strtol, but a blank
// after it fails; out is written only on success.
BOOL ParseLong(const std::string& text, long* out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end) return FALSE;
  *out = v;
  return TRUE;
}

// Returns at most three labels. Unlike Words it splits at blanks and tabs only, so a comma stays
// part of its label.
std::vector<std::string> SplitLabels(const std::string& text) {
  std::string t = Trimmed(text);
  // The profile service takes off one surrounding pair of quotes: `"a b" "c" "d"` arrives as
  // `a b" "c" "d`, whose first quote closes a label. Put the pair back.
  std::size_t first = t.find('"'), last = t.rfind('"');
  // In `a b" "c" "d` the first quote is followed by a blank and the last is preceded by one, so
  // both outer quotes are put back. In `red "dark green" blue` the first quote is followed by a
  // letter, and the text is left as it is.
  if (first != std::string::npos && first != last && t.front() != '"' && t.back() != '"' &&
      (first + 1 == t.size() || t[first + 1] == ' ' || t[first + 1] == '\t') && last > 0 &&
      (t[last - 1] == ' ' || t[last - 1] == '\t'))
    t = "\"" + t + "\"";
  std::vector<std::string> words;
  std::size_t i = 0, n = t.size();
  while (i < n && words.size() < 3) {
    while (i < n && (t[i] == ' ' || t[i] == '\t')) ++i;
    if (i >= n) break;
    std::string word;
    if (t[i] == '"') {
      std::size_t end = t.find('"', i + 1);
      if (end == std::string::npos) end = n;
      word = t.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < n && t[i] != ' ' && t[i] != '\t') word += t[i++];
    }
    words.push_back(word);
  }
  return words;
}

BOOL Seek(FILE* f, std::int64_t offset) {
  return offset >= 0 && fseeko(f, off_t(offset), SEEK_SET) == 0;
}

std::string Grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in wherever a multiple of three digits remains: 1234567 gets one with 6 digits
    // left and one with 3, giving 1 234 567.
    if (i && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

// An entry without a grid layer and a question not handled here both answer 0, the same as a plain
// no.
std::int64_t Ask(FdlEntry* entry, FdlAsk what, long) {
  const GridLayer* g = GrxLayerOf(entry);
  if (!g) return 0;
  switch (what) {
    case FdlAsk::LegendMode: return g->legendMode;
    case FdlAsk::LegendShown: return g->legendWindow && IsWindowVisible(g->legendWindow) ? 1 : 0;
    case FdlAsk::SingleBand: return g->fileCount == 1 ? 1 : 0;
    default: return 0;
  }
}

}  // namespace grx

using namespace grx;

// Needs valueBytes and motorola set beforehand, as the type is derived from them. The corner is
// where the first stored value lies: from UL, columns run right and rows run down. Fields are
// stored as each text is accepted, so after FALSE the layer may be partly changed and should not
// be used.
BOOL GrxParseStorage(LPCSTR corner, LPCSTR order, LPCSTR typeLetter, GridLayer* g) {
  std::string c = corner, o = order, t = typeLetter;
  if (EqualNoCase(c, "LL")) {
    g->directionX = 1, g->directionY = 1;
  } else if (EqualNoCase(c, "LR")) {
    g->directionX = -1, g->directionY = 1;
  } else if (EqualNoCase(c, "UR")) {
    g->directionX = -1, g->directionY = -1;
  } else if (EqualNoCase(c, "UL")) {
    g->directionX = 1, g->directionY = -1;
  } else {
    return FALSE;
  }
  if (EqualNoCase(o, "col") || EqualNoCase(o, "column")) {
    g->columnStored = 1;
  } else if (EqualNoCase(o, "row")) {
    g->columnStored = 0;
  } else {
    return FALSE;
  }
  int size = g->valueBytes;
  if (EqualNoCase(t, "F")) {
    // Floats are used just as they are read, with no byte swap, so only 4-byte values in Intel
    // order are accepted.
    if (size != 4 || g->motorola) return FALSE;
    g->valueType = kGrxFloat;
  } else if (EqualNoCase(t, "S")) {
    // An integer type's number is its size in bytes, negative when signed: 2-byte values give -2
    // here and 2 for U.
    g->valueType = std::int16_t(-size);
  } else if (EqualNoCase(t, "U")) {
    g->valueType = std::int16_t(size);
  } else {
    return FALSE;
  }
  // Drawing adds these to a cell's index before multiplying by the signed step. With directionX
  // -1, cell 0 therefore starts one cell width left of the origin and ends on it.
  g->mirroredX = g->directionX < 0 ? 1 : 0;
  g->mirroredY = g->directionY < 0 ? 1 : 0;
  return TRUE;
}

// Works in a local buffer and then overwrites bandFile with the result, cut to fit kGrxPathSize.
void GrxResolveBandFile(char bandFile[kGrxPathSize], LPCSTR grxPath) {
  char path[MAX_PATH] = {};
  std::snprintf(path, sizeof path, "%s", Trimmed(bandFile).c_str());
  PathSetCdromDrive(path, 0);
  PathMakeAbsolute(grxPath, path);
  std::snprintf(bandFile, kGrxPathSize, "%s", path);
}

// A matching size passes silently. A larger file is left to the user, with Cancel as the default
// button; a smaller one brings a warning but still returns TRUE. TRUE therefore doesn't promise
// that every value is there, and readers must cope with a short file.
BOOL GrxCheckBandSize(HWND window, LPCSTR bandFile, long bandCount, long columns, long rows,
                      long valueBytes, long headerBytes) {
  if (columns < 1 || rows < 1) {
    MsgBoxF(window, "Invalid grid dimensions", MB_OK | MB_ICONERROR, "%ld columns X %ld rows",
            columns, rows);
    return FALSE;
  }
  // The cast comes first so that the whole product is made in 64 bits: one band of 30000 X 30000
  // 4-byte values is 3.6 billion bytes, too many for a 32-bit long.
  long long expected = (long long)bandCount * columns * rows * valueBytes + headerBytes;
  long long actual = FileGetSize(bandFile);
  if (actual == expected) return TRUE;
  BOOL larger = actual > expected;
  char text[800];
  std::snprintf(
      text, sizeof text,
      "Expected %ld band%s of %ld columns X %ld rows of %ld-byte data\n+ %ld bytes of "
      "header (%s bytes), but actual size=%s bytes)%s",
      bandCount, bandCount == 1 ? "" : "s", columns, rows, valueBytes, headerBytes,
      Grouped(expected).c_str(), Grouped(actual).c_str(),
      larger ? "\nThe file MAY include padding in the last block\nContinue anyway ? " : "");
  if (larger)
    return MessageBox(window, text, "Grid dimensions do not match grid size",
                      MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDOK;
  MessageBox(window, text, "Grid dimensions do not match grid size", MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}

BOOL GrxHasKey(LPCSTR section, LPCSTR key, LPCSTR file) {
  char buffer[16];
  return IniReadString(section, key, buffer, -int(sizeof buffer), file);
}

void GrxWarnIgnoredKey(HWND window, LPCSTR section, LPCSTR key, LPCSTR file) {
  MsgBoxF(window, file, MB_OK | MB_ICONEXCLAMATION,
          "This entry is ignored for composite images\n\n[%s]\n%s=...", section, key);
}

// Nine significant digits are enough for any finite float to read back as the same value; 0.1f is
// written as 0.100000001.
void GrxFormatFloat(char* out, int size, float value) {
  std::snprintf(out, std::size_t(size), "%.9g", double(value));
}

// Writes the inner bounds of equal steps, not the ends of the range: 0 to 100 with 4 colours gives
// 25, 50 and 75. With fewer than two colours the loop never runs, so a count of zero is not
// divided by.
void GrxLinearLevels(GridLayer* g) {
  double low = g->range[0], high = g->range[1];
  int n = g->colourCount;
  for (int i = 1; i < n && i <= kGrxMaxLevels; ++i)
    g->levels[i - 1] = float(low + i * (high - low) / n);
}

// Reading changes pair only when the key exists and holds exactly two numbers. Writing uses
// GrxFormatFloat, so the floats come back unchanged on the next read.
BOOL GrxPairKey(LPCSTR grxPath, LPCSTR section, LPCSTR key, float pair[2], BOOL read) {
  if (!grxPath) return FALSE;
  if (read) {
    char buffer[256] = {};
    double v[2];
    if (!IniReadString(section, key, buffer, sizeof buffer, grxPath) || !ParseNumbers(buffer, 2, v))
      return FALSE;
    pair[0] = float(v[0]);
    pair[1] = float(v[1]);
    return TRUE;
  }
  // The profile service replaces the file by a rename, which a read-only mark does not stop.
  if (FileIsReadOnly(grxPath)) return FALSE;
  char a[32], b[32], text[80];
  GrxFormatFloat(a, sizeof a, pair[0]);
  GrxFormatFloat(b, sizeof b, pair[1]);
  std::snprintf(text, sizeof text, "%s, %s", a, b);
  return WritePrivateProfileString(section, key, text, grxPath);
}

BOOL GrxRangeKey(LPCSTR grxPath, GridLayer* g, BOOL read) {
  return GrxPairKey(grxPath, "GridFile", "Range", g->range, read);
}

// A null path means the file of the layer GrxListedLayer returns. The keys are handled in turn,
// Origin first, so when CellSize fails the origin has already been read or written.
BOOL GrxOriginKeys(LPCSTR grxPath, float origin[2], float cellSize[2], BOOL read) {
  if (!grxPath) {
    const GridLayer* g = GrxListedLayer();
    if (!g) return FALSE;
    grxPath = g->grxPath;
  }
  // Only values about to be written are checked. Comparisons with NaN are false, so asking for
  // what is valid and negating it refuses NaN too.
  if (!read &&
      !(cellSize[0] > 0 && cellSize[1] > 0 && std::isfinite(cellSize[0]) &&
        std::isfinite(cellSize[1]) && std::isfinite(origin[0]) && std::isfinite(origin[1])))
    return FALSE;
  return GrxPairKey(grxPath, "GridFile", "Origin", origin, read) &&
         GrxPairKey(grxPath, "GridFile", "CellSize", cellSize, read);
}

BOOL GrxWriteDisplayKeys(const GridLayer& g, BOOL levels) {
  char palette[MAX_PATH];
  std::snprintf(palette, sizeof palette, "%s", g.paletteFile);
  // Strips a copy, because the layer goes on using its own path.
  PathStripProgramDir(palette);
  if (FileIsReadOnly(g.grxPath)) return FALSE;  // the save question has said so
  BOOL ok = WritePrivateProfileString("Display", "Palette", palette, g.grxPath);
  if (levels) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%s", g.levelsFile);
    // A levels file in the same directory as the .grx file is written by name alone, any other
    // with the path the layer holds.
    if (name[0] && PathHasSameDirectory(name, g.grxPath))
      std::snprintf(name, sizeof name, "%s", PathGetFileName(g.levelsFile));
    // The write stands before ok in the condition so that it is still tried after the palette key
    // has failed.
    ok = WritePrivateProfileString("Display", "Levels", name, g.grxPath) && ok;
  }
  if (!ok) FileReportWriteError(g.grxPath, "GRX", 0);
  return ok;
}

namespace {

LPCSTR TypeName(int type) {
  switch (type) {
    case kGrxU8: return "unsigned byte";
    case kGrxS8: return "signed byte";
    case kGrxU16: return "unsigned 16-bit integer";
    case kGrxS16: return "signed 16-bit integer";
    case kGrxU32: return "unsigned 32-bit integer";
    case kGrxS32: return "signed 32-bit integer";
    case kGrxFloat: return "floating-point";
    default: return "!!!unknown!!!";
  }
}

}  // namespace

std::string GrxInfoText(const GridLayer& g) {
  const char* title = g.title[0] == ';' ? g.title + 1 : g.title;
  if (IsBlank(title)) title = "<untitled>";
  BOOL composite = g.fileCount == 3;
  BOOL units = !IsBlank(g.units);
  // Turns the directions back into the corner letters GrxParseStorage accepts: directionY -1 with
  // directionX 1 gives UL.
  char corner[3] = {g.directionY < 0 ? 'U' : 'L', g.directionX < 0 ? 'R' : 'L', 0};
  char text[4096];
  // The casts to long drop the origin's fraction, so 1234.75 shows as 1234. Text beyond the buffer
  // is cut off.
  std::snprintf(
      text, sizeof text,
      "Title: %s\nVariable: %s\nGrid File: %s%s%s%s%s\nLevel File: %s\nPalette File: %s\nNo. of "
      "Colours: %ld\nProjection: %s\nData type: %s\nGrid Size: %ld X %ld\nCell Size: %g X %g "
      "(m)\nData Undefined: %g\nData Range: [%g , %g]%s%s%s\nGrid Origin: [%ld , %ld] "
      "(%s)\nBand: %ld of %ld\nByte Order: %s",
      title, g.variable, g.bandFiles[0], composite ? "," : "",
      composite ? PathGetFileName(g.bandFiles[1]) : "", composite ? "," : "",
      composite ? PathGetFileName(g.bandFiles[2]) : "", g.levelsFile[0] ? g.levelsFile : "<none>",
      g.paletteFile[0] ? g.paletteFile : "<none>", long(g.colourCount), g.projection,
      TypeName(g.valueType), long(g.columns), long(g.rows), double(g.cellSize[0]),
      double(g.cellSize[1]), double(g.undefined), double(g.range[0]), double(g.range[1]),
      units ? " (" : "", units ? g.units : "", units ? ")" : "", long(g.origin[0]),
      long(g.origin[1]), corner, long(g.band[0]), long(g.bandCount[0]),
      g.motorola ? "Motorola (must be swapped)" : "Intel");
  return text;
}

// Does nothing for an entry without a grid layer; otherwise the entry's path is the box's caption.
void GrxShowInfo(HWND window, FdlEntry* entry, BOOL) {
  const GridLayer* g = GrxLayerOf(entry);
  if (!g) return;
  MessageBox(window, GrxInfoText(*g).c_str(), entry->path.c_str(), MB_OK | MB_ICONINFORMATION);
}
