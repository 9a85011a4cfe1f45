// Colour gradients, the gradient caption, and bitmap resources drawn centred.
#include "library/bitmaps.h"

#include "platform/messages.h"
#include "platform/user.h"

// Blends two colours over a rectangle in 256 solid bands, and uses that to paint a window's
// caption from yellow to red with its title on top. A separate helper loads a bitmap resource,
// draws it centred and frees it again within one call.
void ClrFillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF second, BOOL horizontal) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The difference is taken as int because it may be negative: from 200 to 100, step 51 gives 200
  // - 20 = 180, and step 255 exactly 100.
  auto channel = [](int i, BYTE a, BYTE b) { return BYTE(a + MulDiv(i, int(b) - int(a), 255)); };
  for (int i = 0; i < 256; ++i) {
    COLORREF colour = RGB(channel(i, GetRValue(first), GetRValue(second)),
                          channel(i, GetGValue(first), GetGValue(second)),
                          channel(i, GetBValue(first), GetBValue(second)));
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    if (horizontal) {
      // Each band ends where the next begins, so rounding leaves no gaps. In a width under 256
      // some bands are empty.
      int x0 = rect.left + MulDiv(i, width, 256);
      int x1 = rect.left + MulDiv(i + 1, width, 256);
      PatBlt(dc, x0, rect.top, x1 - x0, height, PATCOPY);
    } else {
      int y0 = rect.top + MulDiv(i, height, 256);
      int y1 = rect.top + MulDiv(i + 1, height, 256);
      PatBlt(dc, rect.left, y0, width, y1 - y0, PATCOPY);
    }
    // A brush must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(brush);
  }
}

void WndGetCaptionRect(HWND hwnd, LPRECT rect) {
  GetWindowRect(hwnd, rect);
  // Moves the screen rectangle to the origin, since a window DC counts from the window's corner.
  OffsetRect(rect, -rect->left, -rect->top);
  InflateRect(rect, -GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME));
  rect->bottom = rect->top + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
}

void ClrPaintGradientCaption(HWND hwnd) {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT caption;
  WndGetCaptionRect(hwnd, &caption);
  ClrFillGradient(dc, caption, RGB(255, 255, 0), RGB(255, 0, 0), TRUE);
  char title[101];
  int n = GetWindowText(hwnd, title, sizeof title);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawText(dc, title, n, &caption, DT_SINGLELINE | DT_VCENTER);
  SetBkMode(dc, oldMode);
  ReleaseDC(hwnd, dc);
}

BOOL DibDrawResourceCentred(HDC dc, const RECT& rect, int bitmapId, COLORREF transparent) {
  DibImage image;
  BOOL ok = DibLoadResourceId(&image, nullptr, bitmapId, transparent) &&
            DibCreateBitmap(&image, nullptr, TRUE) && DibDrawCentred(&image, dc, rect);
  // Runs whichever step failed, so a partly loaded image is released too.
  DibFree(&image);
  return ok;
}
