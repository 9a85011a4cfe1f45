// Arithmetic of the colour-table editor and the colour picker.
#include "library/clredit_calc.h"

#include <algorithm>
#include <cmath>

#include "platform/user.h"

namespace {

// Does the arithmetic for the editor and the picker without touching a window. One group works on
// colour arrays: ramps, reversal and the distinct colours for a palette. The other places the
// picker and lays out its grid: ClrPickerGrid fixes columns and rows, and the cell, tail and
// hit-test functions must be given that same grid and client size to agree with each other.
int RampChannel(int top, int bottom, int k, int n) {
  if (n < 2) return top;  // MulDiv by 0 would give -1
  return top + MulDiv(k, bottom - top, n - 1);
}

COLORREF RgbOf(COLORREF colour) {
  return colour == COLORREF(-1) ? RGB(255, 255, 255) : (colour & 0xFFFFFF);
}

bool Contains(const COLORREF* list, int n, COLORREF colour) {
  return std::find(list, list + n, colour) != list + n;
}

}  // namespace

void ClrRampColours(COLORREF top, COLORREF bottom, int n, COLORREF* out) {
  for (int k = 0; k < n; ++k) {
    // Equal ends are copied whole, so that -1 (no colour) survives; RGB would turn it into plain
    // white.
    if (top == bottom) {
      out[k] = top;
      continue;
    }
    // From red (255, 0, 0) to yellow (255, 255, 0) over 3 items, green runs 0, 128, 255, as MulDiv
    // rounds 127.5 up.
    out[k] = RGB(RampChannel(GetRValue(top), GetRValue(bottom), k, n),
                 RampChannel(GetGValue(top), GetGValue(bottom), k, n),
                 RampChannel(GetBValue(top), GetBValue(bottom), k, n));
  }
}

void ClrReverseColours(COLORREF* colours, int n) {
  if (n > 1) std::reverse(colours, colours + n);
}

int ClrDistinctColours(const COLORREF* colours, int n, COLORREF top, COLORREF bottom, COLORREF* out,
                       int maximum) {
  int count = 0;
  for (int i = 0; i < n && count < maximum; ++i) {
    COLORREF c = RgbOf(colours[i]);
    if (!Contains(out, count, c)) out[count++] = c;
  }
  // The ramp ends come last, so they are dropped when the colours have already filled out.
  for (COLORREF c : {RgbOf(top), RgbOf(bottom)}) {
    if (count < maximum && !Contains(out, count, c)) out[count++] = c;
  }
  return count;
}

RECT ClrPickerPlace(const RECT& editor, const RECT& workArea) {
  int areaW = std::max(0, int(workArea.right - workArea.left));
  int areaH = std::max(0, int(workArea.bottom - workArea.top));
  int w = std::clamp(int(editor.right - editor.left) / 2, 1, std::max(1, areaW));
  int h = std::clamp(int(editor.bottom - editor.top) / 2, 1, std::max(1, areaH));
  int x = editor.right + 1;
  // An editor from 600 to 1000 in a work area 1000 wide gives w 200; 1001 + 200 is too far, so x
  // becomes 399.
  if (x + w > workArea.right) x = editor.left - 1 - w;  // no room on the right: the left side
  x = std::clamp(x, int(workArea.left), std::max(int(workArea.left), int(workArea.right) - w));
  int y = std::clamp(int(editor.top), int(workArea.top),
                     std::max(int(workArea.top), int(workArea.bottom) - h));
  return RECT{x, y, x + w, y + h};
}

ClrGrid ClrPickerGrid(int n, int hint, int w, int h) {
  ClrGrid grid;
  if (hint > 0) {
    grid.columns = hint;
  } else if (n > 0 && w > 0 && h > 0) {
    // 64 colours in 200 x 100 give 128, whose root is cut to 11 columns; rounding up then makes 6
    // rows.
    int area = MulDiv(n, w, h);
    grid.columns = area > 0 ? int(std::sqrt(double(area))) : 1;
  }
  grid.columns = std::max(1, grid.columns);
  grid.rows = n > 0 ? (n + grid.columns - 1) / grid.columns : 0;
  return grid;
}

RECT ClrPickerCell(const ClrGrid& grid, int k, int w, int h) {
  int rows = std::max(1, grid.rows);
  int i = k / grid.columns, j = k % grid.columns;
  // Neighbours compute their common edge alike, so no gaps appear: 3 columns in 100 pixels have
  // edges 0, 33, 67 and 100.
  return RECT{MulDiv(j, w, grid.columns), MulDiv(i, h, rows), MulDiv(j + 1, w, grid.columns),
              MulDiv(i + 1, h, rows)};
}

RECT ClrPickerTail(const ClrGrid& grid, int n, int w, int h) {
  if (n <= 0 || n % grid.columns == 0) return RECT{0, 0, 0, 0};
  // Colour n does not exist; its cell is the first free one in the last row.
  RECT cell = ClrPickerCell(grid, n, w, h);
  return RECT{cell.left, cell.top, w, cell.bottom};
}

int ClrPickerHitTest(const ClrGrid& grid, int n, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h) return -1;
  // The product has 64 bits so that it cannot overflow.
  int column = int(static_cast<long long>(x) * grid.columns / w);
  int row = int(static_cast<long long>(y) * grid.rows / h);
  int k = column + grid.columns * row;
  return k < 0 || k >= n ? -1 : k;
}
