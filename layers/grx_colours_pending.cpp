// Stand-ins for the grid colours module until it lands; the module deletes this file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layers/grx.h"
#include "layers/grx_colours.h"
#include "library/msg.h"
#include "library/palette.h"

// Assigns nothing until the palette file has been read, so a failed read leaves the layer's
// earlier colours in place. It has to run before GrxLoadLevels, which works out from colourCount
// how many levels to expect.
BOOL GrxLoadPalette(GridLayer* grid) {
  ColourPalette palette;
  if (!PalReadFile(&palette, grid->paletteFile, grid->grxPath)) return FALSE;
  grid->colourCount = palette.count;
  for (int i = 0; i < palette.count; ++i) grid->colours[i] = std::int32_t(palette.colours[i]);
  return TRUE;
}

BOOL GrxLoadLevels(GridLayer* grid) {
  FILE* f = std::fopen(grid->levelsFile, "r");
  if (!f) return MsgError(grid->levelsFile, "Can't open levels file");
  char line[256];
  // Levels separate neighbouring colours, so there is one fewer of them: a 16-colour palette needs
  // 15.
  long n = 0, need = grid->colourCount - 1;
  while (std::fgets(line, sizeof line, f)) {
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '!' || *p == ';' || *p == '\n' || *p == '\r' || !*p) continue;
    float v = std::strtof(p, nullptr);
    // Surplus levels are counted but not stored, which lets the message below give the file's full
    // count.
    if (n < need) grid->levels[n] = v;
    ++n;
  }
  std::fclose(f);
  if (n != need)
    return MsgError(grid->levelsFile, "contains %ld levels (%ld required for %ld-colour palette)",
                    n, need, long(grid->colourCount));
  return TRUE;
}

BOOL GrxSaveLevels(HWND, GridLayer*) { return FALSE; }
