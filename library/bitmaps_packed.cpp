// Packed DIBs in global memory or in bitmap resources: completing headers, palettes, drawing,
// and conversion to and from device bitmaps.
#include <algorithm>
#include <cstring>

#include "library/bitmaps.h"
#include "library/palbuild.h"
#include "platform/globalmem.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// Works on DIBs whose header, colour table and rows lie in one block, finding each part by offsets
// from the header. PackedDibFixHeader must have completed the header first, since the table size
// and the rows' address come from its colour count. Resources are completed on loading, and
// DibFromBitmap completes the header it builds. PackedDibToBitmap completes a private copy
// instead, so the caller's block is not changed.
constexpr DWORD kHeaderBytes = 40;

const BITMAPINFO* InfoOf(const BITMAPINFOHEADER* header) {
  return reinterpret_cast<const BITMAPINFO*>(header);
}

}  // namespace

DWORD PackedDibImageSize(const BITMAPINFOHEADER* header) { return header->biSizeImage; }

DWORD PackedDibColourTableSize(const BITMAPINFOHEADER* header) { return header->biClrUsed * 4; }

// In an 8-bit header whose count is still 0, this would point at the colour table, 1024 bytes
// before the rows.
LPBYTE PackedDibGetBits(LPBITMAPINFOHEADER header) {
  return reinterpret_cast<LPBYTE>(header) + kHeaderBytes + PackedDibColourTableSize(header);
}

BOOL PackedDibLoadResource(HINSTANCE inst, int id, PackedDibResource* out) {
  *out = PackedDibResource{};
  HRSRC found = FindResource(inst, MAKEINTRESOURCE(id), RT_BITMAP);
  if (!found) return FALSE;
  out->resource = LoadResource(inst, found);
  out->header =
      static_cast<LPBITMAPINFOHEADER>(out->resource ? LockResource(out->resource) : nullptr);
  const DWORD size = SizeofResource(inst, found);
  // Each test guards the next: pointer, room for a header, a header that can be completed, then
  // room for the table and rows it promises.
  bool ok = out->header && size >= kHeaderBytes && PackedDibFixHeader(out->header) &&
            (unsigned long long)kHeaderBytes + PackedDibColourTableSize(out->header) +
                    out->header->biSizeImage <=
                size;
  if (ok) return TRUE;
  PackedDibFreeResource(out);
  return FALSE;
}

// Clearing the struct makes a second call harmless.
void PackedDibFreeResource(PackedDibResource* res) {
  if (res->resource) FreeResource(res->resource);
  *res = PackedDibResource{};
}

// Null is the normal result for a DIB without a colour table; the drawing and conversion functions
// here accept it as a palette.
HPALETTE PackedDibCreatePalette(const BITMAPINFOHEADER* header) {
  if (header->biClrUsed == 0) return nullptr;
  return PalCreateFromRgbQuads(int(header->biClrUsed), InfoOf(header)->bmiColors);
}

void PackedDibDraw(HDC dc, HWND hwnd, const POINT* pos, LPBITMAPINFOHEADER header,
                   HPALETTE palette) {
  HPALETTE old = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
  if (palette) RealizePalette(dc);
  const int w = int(header->biWidth), h = int(std::labs(header->biHeight));
  RECT client{};
  GetClientRect(hwnd, &client);
  // Without a position the picture is stretched over the client area. With one it keeps its pixel
  // size, and a negative coordinate is replaced by the centred one.
  if (!pos) {
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, w, h, PackedDibGetBits(header),
                  InfoOf(header), DIB_RGB_COLORS, SRCCOPY);
  } else {
    POINT at = *pos;
    POINT centre = {std::max(0, int(client.right - w) / 2),
                    std::max(0, int(client.bottom - h) / 2)};
    DPtoLP(dc, &centre, 1);
    if (at.x < 0) at.x = centre.x;
    if (at.y < 0) at.y = centre.y;
    SetDIBitsToDevice(dc, at.x, at.y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h),
                      PackedDibGetBits(header), InfoOf(header), DIB_RGB_COLORS);
  }
  if (old) SelectPalette(dc, old, TRUE);
}

// Calls GetDIBits twice, first without a buffer to complete the header and then for the rows,
// resizing the block in between. The caller owns the returned handle; any failure frees it and
// gives null.
HGLOBAL DibFromBitmap(HBITMAP bitmap, HPALETTE palette) {
  BITMAP bm;
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return nullptr;
  const int depth = bm.bmPlanes * bm.bmBitsPixel;
  BITMAPINFOHEADER wanted;
  wanted.biWidth = bm.bmWidth;
  wanted.biHeight = bm.bmHeight;
  // Rounds up to a depth this code writes: 4 stays 4, while 16 becomes 24 and so needs no colour
  // table.
  wanted.biBitCount = WORD(depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24);
  // Room for the header and the largest table, 40 + 1024 = 1064 bytes; the rows' size is not known
  // yet.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHeaderBytes + 256 * 4);
  if (!mem) return nullptr;
  HDC screen = GetDC(nullptr);
  HPALETTE use = palette ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  HPALETTE old = SelectPalette(screen, use, FALSE);
  RealizePalette(screen);
  bool ok = false;
  if (auto* h = static_cast<LPBITMAPINFOHEADER>(GlobalLock(mem))) {
    *h = wanted;
    ok = GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), nullptr, reinterpret_cast<LPBITMAPINFO>(h),
                   DIB_RGB_COLORS) != 0 &&
         PackedDibFixHeader(h) != 0;
    const DWORD total = ok ? kHeaderBytes + PackedDibColourTableSize(h) + h->biSizeImage + 4 : 0;
    // Unlocked so that the block can be resized. The old h must not be used after this, which is
    // why it is fetched again below.
    GlobalUnlock(mem);
    ok = ok && GlobalReAlloc(mem, total, GMEM_ZEROINIT) != nullptr;
    if (ok && (h = static_cast<LPBITMAPINFOHEADER>(GlobalLock(mem)))) {
      ok = GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), PackedDibGetBits(h),
                     reinterpret_cast<LPBITMAPINFO>(h), DIB_RGB_COLORS) != 0;
      GlobalUnlock(mem);
    }
  }
  SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  if (ok) return mem;
  GlobalFree(mem);
  return nullptr;
}

HBITMAP PackedDibToBitmap(HGLOBAL dib, HPALETTE palette) {
  auto* h = static_cast<LPBITMAPINFOHEADER>(dib ? GlobalLock(dib) : nullptr);
  if (!h) return nullptr;
  HBITMAP bitmap = nullptr;
  const DWORD size = GlobalSize(dib);
  BITMAPINFOHEADER copy{};
  // The header is read only from a block that holds one.
  if (size >= kHeaderBytes) copy = *h;
  // Only a block that holds everything its header promises is drawn from.
  if (size >= kHeaderBytes && PackedDibFixHeader(&copy) &&
      (unsigned long long)kHeaderBytes + PackedDibColourTableSize(&copy) + copy.biSizeImage <=
          size) {
    HDC screen = GetDC(nullptr);
    HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
    if (palette) RealizePalette(screen);
    // The offset comes from the completed copy, as the block's own header may still have a colour
    // count of 0.
    const BYTE* bits =
        reinterpret_cast<const BYTE*>(h) + kHeaderBytes + PackedDibColourTableSize(&copy);
    bitmap = CreateDIBitmap(screen, h, CBM_INIT, bits, InfoOf(h), DIB_RGB_COLORS);
    if (old) SelectPalette(screen, old, FALSE);
    ReleaseDC(nullptr, screen);
  }
  // Reached whether or not the block was accepted. The DIB stays the caller's, who also owns the
  // new bitmap.
  GlobalUnlock(dib);
  return bitmap;
}
