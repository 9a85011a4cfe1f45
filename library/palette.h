// ColourPalette: a named list of up to 256 colours, read from ".RGB"/".CMY" palette files or
// made from one of the nine built-in palettes.
#pragma once

#include <string>

#include "platform/types.h"

constexpr int kPalMaxColours = 256;

struct ColourPalette {
  std::string name;  // the built-in palette's name or the palette file's path
  SHORT count = 0;
  COLORREF colours[kPalMaxColours] = {};
  SHORT columns = -1;  // display columns hint: 18 for the colour cube, 4 for simple colours
};

// Constructs an empty palette in place, or allocates one for null.
ColourPalette* PalNew(ColourPalette* palette);
// Empties the palette; bit 0 of flags frees it. Returns null.
ColourPalette* PalDelete(ColourPalette* palette, int flags);
void PalClear(ColourPalette* palette);

// Reads a palette file: lines of three integers 0-255 (blanks or commas between them; blank
// lines and "!"/";" comments skipped), stored as 255 minus each for a ".CMY" file. A relative
// file name is completed against the reference file (may be null), then looked for in the
// program's directory. Colours after the 256th are dropped with a warning. A missing file, a
// bad line or a file without colours is reported in a box and gives 0 with the palette cleared;
// 1 on success.
int PalReadFile(ColourPalette* palette, LPCSTR file, LPCSTR reference);

// Append one colour; 0 when the palette already holds 256.
BOOL PalAddRgb(ColourPalette* palette, int r, int g, int b);
BOOL PalAddCmy(ColourPalette* palette, int c, int m, int y);
BOOL PalAddColour(ColourPalette* palette, COLORREF colour);

int PalGetBuiltinCount();             // 9
LPCSTR PalGetBuiltinName(int index);  // "" outside 0-8
// Fills the palette with built-in palette index and names it; FALSE for another index.
BOOL PalMakeBuiltin(ColourPalette* palette, int index);

int PalGetCount(const ColourPalette* palette);
COLORREF PalGetColour(const ColourPalette* palette, int index);  // index 0 to count - 1
void PalGetColourRgb(const ColourPalette* palette, int index, SHORT* r, SHORT* g, SHORT* b);
LPCSTR PalGetName(const ColourPalette* palette);
int PalGetColumns(const ColourPalette* palette);

// Grid palette and level files. Each failure is told in a box captioned with the file's path.
// The palette: lines of three integers 0-255 as above; at most 256 colours are stored, and
// when no table is given (a counting pass) an excess is told in an information box. The count
// is 0 after a failure.
BOOL PalReadPaletteFile(LPCSTR path, LONG* count, COLORREF* colours);
// The levels: numbers read as "%g", a text that is not one skipping the rest of its line;
// exactly colours - 1 finite values in increasing order (a table of that size, or null to
// check only).
BOOL PalReadLevelsFile(LPCSTR path, LONG colours, float* levels);
// Writes colours - 1 levels with a header comment naming the grid file, replacing the file
// only when the whole write succeeded.
BOOL PalWriteLevelsFile(LPCSTR path, LONG colours, const float* levels, LPCSTR gridFile);
