// The shared display palette, rebuilt whenever the layers or their colours change.
#include "app/view/shared_palette.h"

#include "app/startup/config.h"
#include "layers/asx.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "layers/theme.h"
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

// Every shape layer whose setting of the kind is in use: its theme's item colours, or its fixed
// colour.
void PalAddThemeColours(PaletteBuilder* builder, int kind) {
  for (int i = 0; i < FdlGetCount(); ++i) {
    const ShapeLayer* layer = AsxLayerOf(FdlGetEntry(i));
    if (!layer) continue;
    const ThemeBlock* block = kind == 1   ? &layer->lineTheme
                              : kind == 2 ? &layer->fillTheme
                                          : &layer->patternTheme;
    const std::int16_t set = kind == 1   ? layer->lineSet
                             : kind == 2 ? layer->fillSet
                                         : layer->patternSet;
    if (!set) continue;
    if (block->table) {
      PalAddThemeItemColours(builder, block->table);
      continue;
    }
    const std::int32_t fixed = kind == 1   ? layer->lineColour
                               : kind == 2 ? layer->fillColour
                                           : layer->patternColour;
    PalBuilderAddColour(builder, COLORREF(fixed), FALSE);
  }
}

// The colours of the items a drawing used and the legend shows; all of them before any drawing.
void PalAddThemeItemColours(PaletteBuilder* builder, const void* theme) {
  const auto* table = static_cast<const ThemeTable*>(theme);
  const bool anyUsed = ThemeCountUsedItems(table) > 0;
  for (int n = 0; n < ThemeGetItemCount(table); ++n)
    if (!anyUsed || (ThemeIsItemUsed(table, n) && ThemeIsItemShown(table, n)))
      PalBuilderAddColour(builder, ThemeGetItemColour(table, n, -1), FALSE);
}

namespace {

COLORREF StyleColour(const PolyStyle& style, int kind) {
  return kind == 1 ? style.lineColour : kind == 2 ? style.fillColour : style.patternColour;
}

}  // namespace

// The named styles of every object file (not contours): polygon and line styles for kinds 1-3,
// point styles for -1 to -3; line, fill or pattern colour.
void PalAddObjectStyleColours(PaletteBuilder* builder, int kind) {
  const int k = kind < 0 ? -kind : kind;
  if (k < 1 || k > 3) return;
  for (int i = 0; i < FdlGetCount(); ++i) {
    const FdlEntry* e = FdlGetEntry(i);
    const BobHeader* header = e && e->type == kFileBob ? BobHeaderOf(e) : nullptr;
    if (!header) continue;
    if (kind > 0) {
      const PolyStyle* styles = BobPolyStyles(e);
      for (int n = 0; styles && n < header->polyStyles; ++n)
        if (styles[n].name[0]) PalBuilderAddColour(builder, StyleColour(styles[n], k), FALSE);
    } else {
      const PointStyle* styles = BobPointStyles(e);
      for (int n = 0; styles && n < header->pointStyles; ++n)
        if (styles[n].name[0]) PalBuilderAddColour(builder, StyleColour(styles[n], k), FALSE);
    }
  }
}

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
