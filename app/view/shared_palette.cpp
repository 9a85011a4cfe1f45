// The shared display palette, rebuilt whenever the layers or their colours change.
#include "app/view/shared_palette.h"

#include "app/startup/config.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "platform/gdi.h"

namespace {

HPALETTE g_palette = nullptr;
int g_count = 0;
int g_gridIndex = -1;

}  // namespace

void PalAddGridColours(PaletteBuilder* builder, const GridLayer* grid) {
  if (!grid) return;
  // Duplicates stay: entry i of the palette is colour i of the grid.
  for (int i = 0; i < grid->colourCount && i < kGrxMaxColours; ++i)
    PalBuilderAddColour(builder, COLORREF(grid->colours[i]), TRUE);
}

// Themes and object styles are filled in by the shape and object layers.
void PalAddThemeColours(PaletteBuilder*, int) {}
void PalAddThemeItemColours(PaletteBuilder*, const void*) {}
void PalAddObjectStyleColours(PaletteBuilder*, int) {}

void MapDeletePalette() {
  if (g_palette) DeleteObject(g_palette);
  g_palette = nullptr;
  g_count = 0;
}

BOOL MapBuildPalette(const GridLayer* grid) {
  MapDeletePalette();
  if (FdlGetCount() == 0) return FALSE;
  PaletteBuilder builder;
  PalBuilderNew(&builder);
  if (!grid) {
    g_gridIndex = FdlFindGridLayer();
    grid = GrxLayerOf(FdlGetEntry(g_gridIndex));
  }
  PalAddGridColours(&builder, grid);
  PalBuilderAddColour(&builder, Config().mapBackground, FALSE);
  for (int kind : {2, 3, 1}) {
    PalAddThemeColours(&builder, kind);
    PalAddObjectStyleColours(&builder, kind);
    PalAddObjectStyleColours(&builder, -kind);
  }
  g_count = PalBuilderCount(&builder);
  g_palette = PalBuilderCreatePalette(&builder);
  PalBuilderFree(&builder);
  if (!g_palette) g_count = 0;
  return g_palette != nullptr;
}

HPALETTE MapGetSharedPalette() { return g_palette; }
int MapSharedPaletteCount() { return g_count; }
int MapPaletteGridIndex() { return g_gridIndex; }

BOOL MapRealisePalette(HWND window) { return g_palette && PalOnQueryNewPalette(window, g_palette); }
