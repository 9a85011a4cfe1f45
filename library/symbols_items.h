// Painters for owner-drawn list items and buttons of the attribute dialogs: line styles, fill
// styles, point symbols, "<none>" and a 3-D push-button face.
#pragma once

#include "platform/controls.h"
#include "platform/types.h"

struct PatternTable;

// Each painter takes the WM_DRAWITEM record; the item data holds the line style, hatch code or
// symbol type. An item id below 0 means no item: only the focus is drawn. Disabled items are
// drawn in the grey-text colour.
void OdDrawLineStyleItem(const DRAWITEMSTRUCT* item);
void OdDrawFillItem(const DRAWITEMSTRUCT* item, const PatternTable* table);
void OdDrawSymbolItem(const DRAWITEMSTRUCT* item);
void OdDrawButtonFace(const DRAWITEMSTRUCT* item);
// Fills the item rectangle with the window colour.
void OdEraseItem(const DRAWITEMSTRUCT* item);
// "<none>" centred in the rectangle in that colour.
void OdDrawNoneText(HDC dc, const RECT& rect, COLORREF colour);
// The focus rectangle of a focused item: inset by 1 for list items, by 4 for buttons (shifted
// by (1, 1) when pushed).
void OdDrawFocus(const DRAWITEMSTRUCT* item, BOOL button);

// The stock-object number of one of four shades by n & 3: light grey, black, grey, dark grey.
int ClrShadeStockBrush(int n);
