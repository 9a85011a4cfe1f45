// Drawing device bitmaps: DIB images opaque or through a transparency mask, bitmaps at a
// point or stretched in any mapping mode, and copies of a window's client area.
#include <algorithm>

#include "library/bitmaps.h"
#include "library/palbuild.h"
#include "platform/user.h"

namespace {

// Copies device bitmaps to a DC by way of a memory DC, and captures part of a window the same way.
// DibDraw picks the opaque or the masked path by the image's transparent colour and needs the
// bitmap that DibCreateBitmap made, not the packed DIB. The Bmp functions take bare handles and
// convert pixel sizes and client positions to the DC's logical units before stretching. Objects
// selected into a DC are put back after the copy, and PaletteSelection does the same for palettes.
SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm;
  GetObject(bitmap, sizeof bm, &bm);
  SIZE s;
  s.cx = bm.bmWidth;
  s.cy = bm.bmHeight;
  return s;
}

// A pixel size in the logical units of `dc`'s mapping mode, measured on a screen memory DC
// so that a printer draws the bitmap at the screen's size; y-up modes give a negative height.
SIZE LogicalSize(HDC dc, SIZE pixels) {
  HDC mem = CreateCompatibleDC(nullptr);
  int mode = GetMapMode(dc);
  SetMapMode(mem, mode);
  // These two modes have no fixed scale, so their extents must be copied as well. The window
  // extent is set first, as MM_ISOTROPIC adjusts the viewport to it.
  if (mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC) {
    SIZE window, viewport;
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    SetWindowExtEx(mem, window.cx, window.cy, nullptr);
    SetViewportExtEx(mem, viewport.cx, viewport.cy, nullptr);
  }
  POINT pts[2] = {{0, 0}, {pixels.cx, pixels.cy}};
  DPtoLP(mem, pts, 2);
  DeleteDC(mem);
  SIZE s;
  // Taking the difference of two converted points cancels any origin. With a window extent of 1000
  // over a viewport extent of 500, 100 pixels become 200 units.
  s.cx = pts[1].x - pts[0].x;
  s.cy = pts[1].y - pts[0].y;
  return s;
}

// Logical position that centres `pixels` in the client area on each axis asked for.
void CentreInClient(HDC dc, HWND hwnd, SIZE pixels, int* x, int* y) {
  // A negative coordinate asks for centring on that axis. Without a window it is left as it is.
  if (!hwnd || (*x >= 0 && *y >= 0)) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // Worked out in pixels and converted afterwards: a 200-pixel bitmap in a 640-pixel client starts
  // at 220, a wider one than the client at 0.
  POINT p = {std::max(0, int(client.right - pixels.cx) / 2),
             std::max(0, int(client.bottom - pixels.cy) / 2)};
  DPtoLP(dc, &p, 1);
  if (*x < 0) *x = p.x;
  if (*y < 0) *y = p.y;
}

// Selects and realizes a palette for the length of a scope. A null palette leaves the DC alone,
// and old then stays null so that the destructor does nothing.
struct PaletteSelection {
  HDC dc;
  HPALETTE old = nullptr;
  PaletteSelection(HDC d, HPALETTE palette, BOOL background) : dc(d) {
    if (!palette) return;
    old = SelectPalette(dc, palette, background);
    RealizePalette(dc);
  }
  ~PaletteSelection() {
    if (old) SelectPalette(dc, old, TRUE);
  }
};

}  // namespace

BOOL DibDraw(DibImage* image, HDC dc, const POINT* pos) {
  if (!image->bitmap) return FALSE;
  POINT at = pos ? *pos : POINT{0, 0};
  if (image->transparent == CLR_INVALID)
    DibDrawOpaque(image, dc, at.x, at.y);
  else
    DibDrawTransparent(image, dc, at.x, at.y);
  return TRUE;
}

void DibDrawOpaque(DibImage* image, HDC dc, int x, int y) {
  HDC mem = CreateCompatibleDC(dc);
  PaletteSelection target(dc, image->palette, FALSE), source(mem, image->palette, FALSE);
  HGDIOBJ old = SelectObject(mem, image->bitmap);
  BitBlt(dc, x, y, image->width, image->height, mem, 0, 0, SRCCOPY);
  // A bitmap can be selected into one DC at a time, so it is released here for the next draw.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// The mask clears the image's shape out of the target and the image is then ORed in. For target T
// and image colour C, an opaque pixel goes T AND black = black, OR C = C; a transparent one goes T
// AND white = T, OR black = T.
void DibDrawTransparent(DibImage* image, HDC dc, int x, int y) {
  const int w = image->width, h = image->height;
  HDC mem = CreateCompatibleDC(dc);
  HDC maskDc = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  {
    PaletteSelection target(dc, image->palette, FALSE), source(mem, image->palette, FALSE);
    HGDIOBJ oldImage = SelectObject(mem, image->bitmap);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // 1 in the mask where the image has the transparent colour.
    COLORREF memBack = SetBkColor(mem, image->transparent);
    COLORREF memText = GetTextColor(mem);
    BitBlt(maskDc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    // When a monochrome bitmap is copied to a colour DC, its 1 bits take the background colour and
    // its 0 bits the text colour. The AND below thus blackens the transparent pixels and keeps the
    // others.
    SetBkColor(mem, RGB(0, 0, 0));
    SetTextColor(mem, RGB(255, 255, 255));
    BitBlt(mem, 0, 0, w, h, maskDc, 0, 0, SRCAND);
    // The target's colours decide how the mask lands on it: set them, whatever a drawing
    // style left there.
    COLORREF targetBack = SetBkColor(dc, RGB(255, 255, 255));
    COLORREF targetText = SetTextColor(dc, RGB(0, 0, 0));
    BitBlt(dc, x, y, w, h, maskDc, 0, 0, SRCAND);
    BitBlt(dc, x, y, w, h, mem, 0, 0, SRCPAINT);
    SetBkColor(dc, targetBack);
    SetTextColor(dc, targetText);
    // Give the image its transparent pixels back.
    SetBkColor(mem, image->transparent);
    SetTextColor(mem, RGB(0, 0, 0));
    // The blackening was done in the image's own bitmap. Without this step the next draw would
    // find no transparent colour to build its mask from.
    BitBlt(mem, 0, 0, w, h, maskDc, 0, 0, SRCPAINT);
    SetBkColor(mem, memBack);
    SetTextColor(mem, memText);
    SelectObject(maskDc, oldMask);
    SelectObject(mem, oldImage);
  }
  DeleteObject(mask);
  DeleteDC(maskDc);
  DeleteDC(mem);
}

// For a rectangle from 100 to 500 and a width of 200, (600 - 200) / 2 = 200. The lower limit is 0,
// not the rectangle's own edge.
POINT DibCentrePosition(const DibImage* image, const RECT& rect) {
  POINT p;
  p.x = std::max(0, int((rect.left + rect.right - image->width) / 2));
  p.y = std::max(0, int((rect.top + rect.bottom - image->height) / 2));
  return p;
}

BOOL DibDrawCentred(DibImage* image, HDC dc, const RECT& rect) {
  POINT p = DibCentrePosition(image, rect);
  return DibDraw(image, dc, &p);
}

BOOL DibOnQueryNewPalette(DibImage* image, HWND hwnd) {
  return PalOnQueryNewPalette(hwnd, image->palette);
}

BOOL DibOnPaletteChanged(DibImage* image, HWND hwnd, HWND changer) {
  return PalOnPaletteChanged(hwnd, changer, image->palette);
}

// The rectangle is in client coordinates. The caller owns the returned bitmap and must delete it;
// an empty rectangle gives null.
HBITMAP BmpFromWindowRect(HWND hwnd, const RECT& rect) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return nullptr;
  HDC dc = GetDC(hwnd);
  if (!dc) return nullptr;
  HDC mem = CreateCompatibleDC(dc);
  // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would yield
  // another one.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  if (bitmap) {
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
    SelectObject(mem, old);
  }
  DeleteDC(mem);
  ReleaseDC(hwnd, dc);
  return bitmap;
}

void BmpDrawAt(HDC dc, HWND hwnd, int x, int y, HBITMAP bitmap, HPALETTE palette) {
  if (!bitmap) return;
  SIZE pixels = BitmapSize(bitmap);
  SIZE size = LogicalSize(dc, pixels);
  CentreInClient(dc, hwnd, pixels, &x, &y);
  HDC mem = CreateCompatibleDC(dc);
  PaletteSelection target(dc, palette, FALSE), source(mem, palette, FALSE);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // In a y-up mode size.cy is negative, which makes the bitmap extend downwards from y.
  StretchBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, pixels.cx, pixels.cy, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void BmpStretchTo(HDC dc, HWND hwnd, const RECT* rect, HBITMAP bitmap, HPALETTE palette) {
  if (!bitmap || (!hwnd && !rect)) return;
  SIZE pixels = BitmapSize(bitmap);
  POINT corners[2];
  // The window wins when both are given. Its client area is in pixels and needs converting, while
  // rect is taken as logical units already.
  if (hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    corners[0] = {client.left, client.top};
    corners[1] = {client.right, client.bottom};
    DPtoLP(dc, corners, 2);
  } else {
    corners[0] = {rect->left, rect->top};
    corners[1] = {rect->right, rect->bottom};
  }
  HDC mem = CreateCompatibleDC(dc);
  PaletteSelection target(dc, palette, FALSE), source(mem, palette, FALSE);
  HGDIOBJ old = SelectObject(mem, bitmap);
  int oldMode = SetStretchBltMode(dc, WHITEONBLACK);
  StretchBlt(dc, corners[0].x, corners[0].y, corners[1].x - corners[0].x,
             corners[1].y - corners[0].y, mem, 0, 0, pixels.cx, pixels.cy, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
  SelectObject(mem, old);
  DeleteDC(mem);
}
