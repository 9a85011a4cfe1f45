// DrawStyle: turns a style (pen colour, style and width; fill colour; pattern colour and hatch
// or pattern code) into a pen and a brush selected into a DC, and puts the DC back afterwards.
#pragma once

#include "platform/types.h"

struct PatternTable;

// Hatch codes: kDrawHatchPlain for a solid fill (or none), 0-5 the hatch styles, 100 + i
// pattern i of a PatternTable; -(100 + i) swaps the fill and pattern colours.
constexpr int kDrawHatchPlain = -1;
constexpr int kDrawPenNone = 5;

struct DrawStyle {
  COLORREF penColour = 0xFFFFFFFFu;  // -1 none
  SHORT penStyle = 0;                // 0 solid ... 4 dash-dot-dot, 5 none
  SHORT penWidth = 1;                // used for solid pens only
  COLORREF fillColour = 0xFFFFFFFFu;
  SHORT fillOn = 0;
  COLORREF patternColour = 0xFFFFFFFFu;  // hatch lines and pattern pixels
  SHORT hatch = kDrawHatchPlain;
  HDC dc = nullptr;  // the DC it is selected into
  // While selected: the DC's previous pen and brush, and whether ours must be deleted.
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  SHORT penCreated = 0;
  SHORT brushCreated = 0;
  int savedBkMode = -1;
  COLORREF savedBkColour = 0xFFFFFFFFu;
  COLORREF savedTextColour = 0xFFFFFFFFu;
};

// Initialises a record in place (null allocates one): no DC, pen width 1, colours none.
DrawStyle* SymDrawStyleInit(DrawStyle* style);
// Selects pen and brush into the DC (a selected style is restored first). For a pattern code,
// colours of -1 become black (pattern) and white (fill), a negative code swaps them, and these
// substitutions are written into the record.
void SymDrawStyleSelect(DrawStyle* style, HDC dc, const PatternTable* table);
// Puts the DC's previous pen, brush, background and text colours back and deletes what was
// created; returns the text colour it replaced (0 when not selected).
COLORREF SymDrawStyleRestore(DrawStyle* style);
// Restores; bit 0 of flags frees the record. Returns null.
DrawStyle* SymDrawStyleDelete(DrawStyle* style, int flags);
// FALSE when the pen, fill and pattern colours are all none.
BOOL SymDrawStyleHasColour(const DrawStyle* style);

// The GDI form of a colour: palette-relative, so that it maps onto the display palette.
COLORREF SymPaletteColour(COLORREF colour);
