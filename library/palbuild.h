// Logical palettes: made from colours, DIB colour tables, colour palettes or the system
// palette; the two palette messages; and PaletteBuilder, which collects up to 256 colours.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

struct ColourPalette;

int PalGetDeviceEntries(HDC dc);
// Null on a display without a system palette.
HPALETTE PalCopySystemPalette();
HPALETTE PalCreateFromColours(int n, const COLORREF* colours);
HPALETTE PalCreateFromRgbQuads(int n, const RGBQUAD* quads);
HPALETTE PalCreateFromColourPalette(const ColourPalette* palette);
BOOL PalOnQueryNewPalette(HWND hwnd, HPALETTE palette);
BOOL PalOnPaletteChanged(HWND hwnd, HWND changer, HPALETTE palette);

constexpr int kPalBuilderMax = 256;
struct PaletteBuilder {
  LOGPALETTE* buffer = nullptr;  // room for 256 entries; null after the palette was made
};

PaletteBuilder* PalBuilderNew(PaletteBuilder* builder);  // null: allocates one
void PalBuilderReset(PaletteBuilder* builder);
void PalBuilderFree(PaletteBuilder* builder);
PaletteBuilder* PalBuilderDelete(PaletteBuilder* builder, int flags);  // bit 0 frees; null
int PalBuilderCount(const PaletteBuilder* builder);                    // -1 without a buffer
HPALETTE PalBuilderCreatePalette(PaletteBuilder* builder);
BOOL PalBuilderAddColour(PaletteBuilder* builder, COLORREF colour, BOOL allowDuplicates);
