// Arithmetic of the colour-table editor and the colour picker: colour ramps, reversing the
// selected colours, the colour list of the logical palette, and the picker's grid.
#pragma once

#include "platform/types.h"

// Colours of a ramp from top to bottom over n items, per channel
// top + MulDiv(k, bottom - top, n - 1); a single item gets the top colour.
void ClrRampColours(COLORREF top, COLORREF bottom, int n, COLORREF* out);
// Reverses the order of n colours (first with last, and so on).
void ClrReverseColours(COLORREF* colours, int n);
// The distinct colours (by red, green and blue; -1 counts as white) of the n colours, then top
// and bottom when new; at most maximum. Returns how many were written to out.
int ClrDistinctColours(const COLORREF* colours, int n, COLORREF top, COLORREF bottom, COLORREF* out,
                       int maximum);

// The picker's window beside the editor's (screen co-ordinates): half the editor's width and
// height, right of it, else left of it, and always within the work area.
RECT ClrPickerPlace(const RECT& editor, const RECT& workArea);

struct ClrGrid {
  int columns = 1;
  int rows = 0;
};

// Columns from the hint when above 0, else the root of MulDiv(n, w, h); at least 1.
ClrGrid ClrPickerGrid(int n, int hint, int w, int h);
// The cell of colour k in a client of w x h.
RECT ClrPickerCell(const ClrGrid& grid, int k, int w, int h);
// The rest of a short last row (empty when the last row is full).
RECT ClrPickerTail(const ClrGrid& grid, int n, int w, int h);
// The colour index under (x, y), -1 outside the colours.
int ClrPickerHitTest(const ClrGrid& grid, int n, int x, int y, int w, int h);
