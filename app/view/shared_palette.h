// The one logical palette that the map, the legends and the profiles share: the grid's colours
// first, then the map background, then the colours of themes and object styles, 256 at most.
#pragma once

#include "library/palbuild.h"
#include "platform/types.h"

struct GridLayer;

// Rebuilds the shared palette from the given grid layer's colours (null: the list's first grid
// layer). 1 when a palette was made; 0 for an empty list.
BOOL MapBuildPalette(const GridLayer* grid);
void MapDeletePalette();
HPALETTE MapGetSharedPalette();  // null while there is none
int MapSharedPaletteCount();
// The display-list index of the grid whose colours lead the palette, or -1.
int MapPaletteGridIndex();
// Realises the shared palette for a window (the palette messages); TRUE when colours changed.
BOOL MapRealisePalette(HWND window);

// Kinds: 1 line, 2 fill, 3 pattern; negative for the point styles' first to third colour.
void PalAddGridColours(PaletteBuilder* builder, const GridLayer* grid);
void PalAddThemeColours(PaletteBuilder* builder, int kind);
void PalAddThemeItemColours(PaletteBuilder* builder, const void* theme);
void PalAddObjectStyleColours(PaletteBuilder* builder, int kind);
