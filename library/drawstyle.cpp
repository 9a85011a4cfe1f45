// DrawStyle: selecting a style's pen and brush into a DC and restoring the DC afterwards.
#include "library/drawstyle.h"

#include <cstdlib>

#include "library/colour.h"
#include "library/patterns.h"
#include "platform/gdi.h"

namespace {

// Puts a style's pen and brush into a DC and later returns the DC to its former state.
// SymDrawStyleSelect saves the background mode and colours, builds both objects through MakePen
// and MakeBrush, and keeps the DC's previous pen and brush in the style. SymDrawStyleRestore
// selects those back and deletes the objects that were created, not the stock ones. Each selection
// therefore needs a restore while the DC still exists; selecting again or deleting the style does
// it too.
void MakePen(DrawStyle* style, HPEN* pen) {
  *pen = nullptr;
  if (style->penStyle != kDrawPenNone && style->penColour != kClrNone) {
    bool solid = style->penStyle == PS_SOLID;
    *pen =
        CreatePen(style->penStyle, solid ? style->penWidth : 1, SymPaletteColour(style->penColour));
    // The gaps of dashed lines show what lies below.
    if (*pen && !solid) SetBkMode(style->dc, TRANSPARENT);
  }
  style->penCreated = *pen != nullptr;
  if (!*pen) *pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
}

HBRUSH MakePatternBrush(DrawStyle* style, const PatternTable* table) {
  // The sign only asks for exchanged colours; the size gives the pattern, so both kPatCodeBase + 2
  // and its negative mean index 2.
  int index = std::abs(style->hatch) - kPatCodeBase;
  HBRUSH brush = table ? SymPatternTableCreateBrush(table, index) : nullptr;
  if (style->patternColour == kClrNone) style->patternColour = RGB(0, 0, 0);
  if (style->fillColour == kClrNone) style->fillColour = RGB(255, 255, 255);
  if (style->hatch < 0) {
    COLORREF pattern = style->patternColour;
    style->patternColour = style->fillColour;
    style->fillColour = pattern;
  }
  // A monochrome brush draws its clear bits in the text colour and its set bits in the
  // background colour.
  SetTextColor(style->dc, SymPaletteColour(style->patternColour));
  SetBkColor(style->dc, SymPaletteColour(style->fillColour));
  return brush;
}

HBRUSH MakeHatchBrush(DrawStyle* style) {
  HBRUSH brush = CreateHatchBrush(style->hatch, SymPaletteColour(style->patternColour));
  if (style->fillOn && style->fillColour != kClrNone) {
    // Opaque mode fills the gaps between hatch lines with the background colour. MakeBrush runs
    // after MakePen, so this mode replaces the one set for a dashed pen.
    SetBkMode(style->dc, OPAQUE);
    SetBkColor(style->dc, SymPaletteColour(style->fillColour));
  } else {
    SetBkMode(style->dc, TRANSPARENT);
  }
  return brush;
}

void MakeBrush(DrawStyle* style, const PatternTable* table, HBRUSH* brush) {
  int code = style->hatch;
  // Codes at or beyond kPatCodeBase in either direction are patterns, the others from 0 up are
  // hatches, and the remaining negative ones mean a plain fill or none.
  bool pattern = std::abs(code) >= kPatCodeBase;
  if (pattern)
    *brush = MakePatternBrush(style, table);
  else if (code >= 0)
    *brush = MakeHatchBrush(style);
  else if (style->fillOn && style->fillColour != kClrNone)
    *brush = CreateSolidBrush(SymPaletteColour(style->fillColour));
  else
    *brush = nullptr;
  style->brushCreated = *brush != nullptr;
  if (!*brush) {
    // Patterns without a table (or outside it) are drawn black.
    *brush = static_cast<HBRUSH>(GetStockObject(pattern ? BLACK_BRUSH : NULL_BRUSH));
  }
}

}  // namespace

COLORREF SymPaletteColour(COLORREF colour) {
  // The palette-relative form makes GDI use the nearest entry of the DC's logical palette on
  // palette devices.
  return PALETTERGB(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

DrawStyle* SymDrawStyleInit(DrawStyle* style) {
  if (!style) return new DrawStyle;
  *style = DrawStyle();
  return style;
}

void SymDrawStyleSelect(DrawStyle* style, HDC dc, const PatternTable* table) {
  if (style->dc) {
    // Restoring sets the width back to 1, so the caller's width is carried across it.
    SHORT width = style->penWidth;
    SymDrawStyleRestore(style);
    style->penWidth = width;
  }
  if (!dc) return;
  style->dc = dc;
  // These must be read before MakePen and MakeBrush, which change them.
  style->savedBkMode = GetBkMode(dc);
  style->savedBkColour = GetBkColor(dc);
  style->savedTextColour = GetTextColor(dc);
  HPEN pen;
  HBRUSH brush;
  MakePen(style, &pen);
  MakeBrush(style, table, &brush);
  style->pen = static_cast<HPEN>(SelectObject(dc, pen));
  style->brush = static_cast<HBRUSH>(SelectObject(dc, brush));
}

COLORREF SymDrawStyleRestore(DrawStyle* style) {
  COLORREF replaced = 0;
  if (style->dc) {
    HDC dc = style->dc;
    // SelectObject hands back the style's own pen here. It is deleted only now, because an object
    // must be out of the DC before it is deleted.
    HGDIOBJ pen = SelectObject(dc, style->pen);
    HGDIOBJ brush = SelectObject(dc, style->brush);
    if (style->penCreated) DeleteObject(pen);
    if (style->brushCreated) DeleteObject(brush);
    SetBkMode(dc, style->savedBkMode);
    SetBkColor(dc, style->savedBkColour);
    replaced = SetTextColor(dc, style->savedTextColour);
  }
  // With dc null a second restore leaves the DC alone and returns 0.
  style->dc = nullptr;
  style->pen = nullptr;
  style->brush = nullptr;
  style->penCreated = style->brushCreated = 0;
  style->savedBkMode = -1;
  style->savedBkColour = style->savedTextColour = kClrNone;
  style->penWidth = 1;
  return replaced;
}

DrawStyle* SymDrawStyleDelete(DrawStyle* style, int flags) {
  if (!style) return nullptr;
  SymDrawStyleRestore(style);
  if (flags & 1) delete style;
  return nullptr;
}

BOOL SymDrawStyleHasColour(const DrawStyle* style) {
  // Looks at the colours only: a style with a colour set counts even if its pen style is none or
  // its fill is off.
  return !(style->penColour == kClrNone && style->fillColour == kClrNone &&
           style->patternColour == kClrNone);
}
