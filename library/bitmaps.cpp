// Bitmaps from packed DIBs, transparent drawing and colour gradients.
#include "library/bitmaps.h"

#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// A decoded bitmap: 32-bit pixels, bottom-up rows as a DIB keeps them.
struct DecodedDib {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;  // 0x00RRGGBB
};

DWORD ReadLe32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD ReadLe16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// Reads an uncompressed packed DIB of 1, 4, 8, 24 or 32 bits per pixel; false for anything else
// or for bytes too short for what the header says.
bool DecodePackedDib(const BYTE* data, DWORD size, DecodedDib* out) {
  if (size < 40) return false;
  DWORD headerSize = ReadLe32(data);
  int width = int(ReadLe32(data + 4));
  int height = int(ReadLe32(data + 8));
  int bits = ReadLe16(data + 14);
  DWORD compression = ReadLe32(data + 16);
  DWORD used = ReadLe32(data + 32);
  if (headerSize < 40 || headerSize > size || width <= 0 || height == 0 || compression != 0) return false;
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width > 16384 || height > 16384) return false;
  DWORD paletteCount = bits <= 8 ? (used ? used : (1u << bits)) : 0;
  if (paletteCount > 256) return false;
  const BYTE* palette = data + headerSize;
  const BYTE* rows = palette + paletteCount * 4;
  size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
  if (rows + stride * height > data + size) return false;
  out->width = width;
  out->height = height;
  out->pixels.assign(size_t(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = rows + stride * y;
    int destRow = topDown ? height - 1 - y : y;
    for (int x = 0; x < width; ++x) {
      DWORD pixel = 0;
      if (bits == 24 || bits == 32) {
        const BYTE* p = row + x * (bits / 8);
        pixel = DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
      } else if (bits == 1 || bits == 4 || bits == 8) {
        int perByte = 8 / bits;
        int shift = (perByte - 1 - x % perByte) * bits;
        DWORD index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
        if (index >= paletteCount) return false;
        const BYTE* q = palette + index * 4;
        pixel = DWORD(q[2]) << 16 | DWORD(q[1]) << 8 | q[0];
      } else {
        return false;
      }
      out->pixels[size_t(destRow) * width + x] = pixel;
    }
  }
  return true;
}

void DrawPixels(HDC dc, int x, int y, const DecodedDib& dib, const std::vector<DWORD>& pixels, DWORD rop) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = dib.width;
  info.bmiHeader.biHeight = dib.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = 0;
  StretchDIBits(dc, x, y, dib.width, dib.height, 0, 0, dib.width, dib.height, pixels.data(), &info,
                DIB_RGB_COLORS, rop);
}

}  // namespace

void ClrFillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF second, BOOL horizontal) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  auto channel = [](int i, BYTE a, BYTE b) { return BYTE(a + MulDiv(i, int(b) - int(a), 255)); };
  for (int i = 0; i < 256; ++i) {
    COLORREF colour = RGB(channel(i, GetRValue(first), GetRValue(second)),
                          channel(i, GetGValue(first), GetGValue(second)),
                          channel(i, GetBValue(first), GetBValue(second)));
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    if (horizontal) {
      int x0 = rect.left + MulDiv(i, width, 256);
      int x1 = rect.left + MulDiv(i + 1, width, 256);
      PatBlt(dc, x0, rect.top, x1 - x0, height, PATCOPY);
    } else {
      int y0 = rect.top + MulDiv(i, height, 256);
      int y1 = rect.top + MulDiv(i + 1, height, 256);
      PatBlt(dc, rect.left, y0, width, y1 - y0, PATCOPY);
    }
    SelectObject(dc, old);
    DeleteObject(brush);
  }
}

BOOL DibDrawResourceCentred(HDC dc, const RECT& rect, int bitmapId, COLORREF transparent) {
  const ResourceImage* image = ResourceLoadBitmapImage(MAKEINTRESOURCE(bitmapId));
  DecodedDib dib;
  if (!image || !DecodePackedDib(image->data, image->size, &dib)) return FALSE;
  const DWORD key = DWORD(GetRValue(transparent)) << 16 | DWORD(GetGValue(transparent)) << 8 |
                    GetBValue(transparent);
  // The mask keeps what lies beneath (white) where the bitmap is transparent; the picture is
  // black there, so SRCAND then SRCPAINT leave those pixels untouched.
  std::vector<DWORD> mask(dib.pixels.size());
  std::vector<DWORD> picture(dib.pixels.size());
  for (size_t i = 0; i < dib.pixels.size(); ++i) {
    bool clear = dib.pixels[i] == key;
    mask[i] = clear ? 0x00FFFFFF : 0;
    picture[i] = clear ? 0 : dib.pixels[i];
  }
  int x = rect.left + (rect.right - rect.left - dib.width) / 2;
  int y = rect.top + (rect.bottom - rect.top - dib.height) / 2;
  DrawPixels(dc, x, y, dib, mask, SRCAND);
  DrawPixels(dc, x, y, dib, picture, SRCPAINT);
  return TRUE;
}
