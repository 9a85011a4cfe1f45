// ColourPalette: construction, the nine built-in palettes and the palette-file reader.
#include "library/palette.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "library/files.h"
#include "library/msg.h"
#include "library/palette_internal.h"
#include "library/paths.h"

namespace {

// Fills a ColourPalette either from a built-in recipe or from a text file, and gives access to its
// colours. Both ways clear the palette first and then append through PalAddRgb or PalAddCmy, which
// end in PalAddColour, the one place that checks the limit of 256. CMY values are turned into RGB
// on the way in, so only RGB colours are stored. A failed read passes through FailRead, which
// leaves the palette empty.
constexpr LPCSTR kBuiltinNames[] = {"VMK Colours", "Simple Colours", "Reds",    "Greens", "Blues",
                                    "Cyans",       "Magentas",       "Yellows", "Greys"};
// Must equal the number of names above, since it bounds the index into them.
constexpr int kBuiltinCount = 9;

// Six levels for each ink give 6 * 6 * 6 = 216 colours, within the limit of 256, so the results of
// the adds need no check. Magenta changes fastest, then cyan, then yellow: a row of 18 holds three
// cyan levels, and two rows make one yellow level. The first colour is white (no ink), the last
// black.
void MakeColourCube(ColourPalette* palette) {
  static const int kLevels[6] = {0, 25, 51, 102, 153, 255};
  for (int y : kLevels)
    for (int c : kLevels)
      for (int m : kLevels) PalAddCmy(palette, c, m, y);
  palette->columns = 18;
}

void MakeSimpleColours(ColourPalette* palette) {
  for (int kind = 0; kind < 7; ++kind) {
    for (int j = 1; j <= 4; ++j) {
      // The four steps are 64, 128, 191 and 255: for j = 1, 63.75 + 0.5 is cut to 64.
      int v = int(j * 255 / 4.0 + 0.5);
      switch (kind) {
        case 0: PalAddRgb(palette, v, v, v); break;
        case 1: PalAddRgb(palette, v, 0, 0); break;
        case 2: PalAddRgb(palette, 0, v, 0); break;
        case 3: PalAddRgb(palette, 0, 0, v); break;
        case 4: PalAddCmy(palette, v, 0, 0); break;
        case 5: PalAddCmy(palette, 0, v, 0); break;
        default: PalAddCmy(palette, 0, 0, v); break;
      }
    }
  }
  PalAddRgb(palette, 255, 255, 255);
  PalAddRgb(palette, 0, 0, 0);
  // Each of the seven kinds fills one row of four; white and black make a short last row, 30
  // colours in all.
  palette->columns = 4;
}

// Ramps 2-8: reds, greens, blues, cyans, magentas, yellows, greys in 52 steps of 5.
void MakeRamp(ColourPalette* palette, int index) {
  // 255 is 51 * 5, so the ramp ends exactly at full strength.
  for (int v = 0; v <= 255; v += 5) {
    switch (index) {
      case 2: PalAddRgb(palette, v, 0, 0); break;
      case 3: PalAddRgb(palette, 0, v, 0); break;
      case 4: PalAddRgb(palette, 0, 0, v); break;
      case 5: PalAddRgb(palette, 0, v, v); break;
      case 6: PalAddRgb(palette, v, 0, v); break;
      case 7: PalAddRgb(palette, v, v, 0); break;
      default: PalAddRgb(palette, v, v, v); break;
    }
  }
  palette->columns = -1;
}

int FailRead(ColourPalette* palette, LPCSTR error, LPCSTR line) {
  // The name serves as the caption and PalClear empties it, so it is copied first.
  std::string caption = palette->name;
  PalClear(palette);
  MsgError(caption.c_str(), "%s\n%s", error, line);
  return 0;
}

// Completes the name against the reference and falls back to the program's directory.
bool LocatePaletteFile(LPCSTR file, LPCSTR reference, std::string* path) {
  char found[MAX_PATH];
  if (FileLocate(file, reference, found)) {
    *path = found;
    return true;
  }
  FileCheckInput(file, "palette");
  // *path is left as it was.
  return false;
}

}  // namespace

bool PalIsCmyPath(const std::string& path) {
  // The size test keeps the pointer from starting before the text when the path is shorter than
  // four characters.
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".cmy") == 0;
}

// Three integers 0-255 separated by blanks or commas; anything after the third is ignored.
bool PalParseTriple(const char* line, int values[3]) {
  std::string text(line);
  for (char& ch : text)
    if (ch == ',') ch = ' ';
  char tail = 0;
  // With commas already blanks, "255,128 0 x" gives n = 4 and is accepted; "12 x" gives 1 and an
  // empty line EOF, both refused. The values may be partly overwritten when the result is false.
  int n = std::sscanf(text.c_str(), "%d %d %d%c", &values[0], &values[1], &values[2], &tail);
  if (n < 3) return false;
  for (int i = 0; i < 3; ++i)
    if (values[i] < 0 || values[i] > 255) return false;
  return true;
}

// A palette passed in is assigned to, not built over raw memory, so it must already be a
// constructed object.
ColourPalette* PalNew(ColourPalette* palette) {
  if (!palette) return new ColourPalette;
  *palette = ColourPalette();
  return palette;
}

ColourPalette* PalDelete(ColourPalette* palette, int flags) {
  if (!palette) return nullptr;
  PalClear(palette);
  if (flags & 1) delete palette;
  return nullptr;
}

void PalClear(ColourPalette* palette) {
  palette->name.clear();
  palette->count = 0;
  // Slots past the count must stay 0, because PalGetColour lets them be read.
  std::memset(palette->colours, 0, sizeof palette->colours);
  palette->columns = -1;
}

BOOL PalAddColour(ColourPalette* palette, COLORREF colour) {
  if (palette->count >= kPalMaxColours) return FALSE;
  palette->colours[palette->count++] = colour;
  return TRUE;
}

BOOL PalAddRgb(ColourPalette* palette, int r, int g, int b) {
  // The casts keep the low 8 bits, so 256 would become 0; callers check the range beforehand.
  return PalAddColour(palette, RGB(BYTE(r), BYTE(g), BYTE(b)));
}

BOOL PalAddCmy(ColourPalette* palette, int c, int m, int y) {
  // Full cyan (255, 0, 0) becomes RGB (0, 255, 255).
  return PalAddRgb(palette, 255 - c, 255 - m, 255 - y);
}

int PalGetBuiltinCount() { return kBuiltinCount; }

LPCSTR PalGetBuiltinName(int index) {
  return index >= 0 && index < kBuiltinCount ? kBuiltinNames[index] : "";
}

BOOL PalMakeBuiltin(ColourPalette* palette, int index) {
  // Tested before PalClear, so a bad index leaves the palette as it was.
  if (index < 0 || index >= kBuiltinCount) return FALSE;
  PalClear(palette);
  if (index == 0)
    MakeColourCube(palette);
  else if (index == 1)
    MakeSimpleColours(palette);
  else
    MakeRamp(palette, index);
  // Set last, because PalClear empties the name.
  palette->name = kBuiltinNames[index];
  return TRUE;
}

int PalReadFile(ColourPalette* palette, LPCSTR file, LPCSTR reference) {
  // The palette is emptied before the file name is used, so neither file nor reference may point
  // into the palette's own name.
  PalClear(palette);
  std::string path;
  if (!LocatePaletteFile(file, reference, &path)) return 0;
  // Set before anything is read, since FailRead takes its caption from it.
  palette->name = path;
  bool cmy = PalIsCmyPath(path);
  FILE* stream = std::fopen(path.c_str(), "rt");
  if (!stream) return FailRead(palette, "Can't open palette file", path.c_str());
  char line[kPalLineSize + 1];
  long excess = 0;
  while (FileReadDataLine(stream, line, kPalLineSize, nullptr, TRUE)) {
    int v[3];
    if (!PalParseTriple(line, v)) {
      std::fclose(stream);
      return FailRead(palette, "invalid (r,g,b) or (c,m,y) value found", line);
    }
    bool added = cmy ? PalAddCmy(palette, v[0], v[1], v[2]) : PalAddRgb(palette, v[0], v[1], v[2]);
    // Lines past the 256th are still parsed, so a bad one among them fails the whole file.
    if (!added) ++excess;
  }
  std::fclose(stream);
  // An empty palette is a failure: callers go on to use colour 0.
  if (palette->count == 0) return FailRead(palette, "colour table is empty", "");
  if (excess > 0)
    MsgWarning(palette->name.c_str(), "contains more than %ld colours (excess ignored)",
               long(kPalMaxColours));
  return 1;
}

int PalGetCount(const ColourPalette* palette) { return palette->count; }

COLORREF PalGetColour(const ColourPalette* palette, int index) {
  // The bound is the capacity, not the count: an index from count to 255 reads a cleared slot and
  // gives 0, which is also black.
  return index >= 0 && index < kPalMaxColours ? palette->colours[index] : 0;
}

void PalGetColourRgb(const ColourPalette* palette, int index, SHORT* r, SHORT* g, SHORT* b) {
  COLORREF c = PalGetColour(palette, index);
  *r = GetRValue(c);
  *g = GetGValue(c);
  *b = GetBValue(c);
}

// The pointer belongs to the palette and lasts only until its name changes.
LPCSTR PalGetName(const ColourPalette* palette) { return palette->name.c_str(); }

int PalGetColumns(const ColourPalette* palette) { return palette->columns; }
