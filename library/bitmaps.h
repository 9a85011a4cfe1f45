// Bitmaps: DIB images from BMP files and bitmap resources, packed DIBs in global memory,
// device bitmaps drawn at a point or stretched, and colour gradients.
// The readers here show no box: a refused file's reason goes to the caller, whose message
// names the file.
#pragma once

#include <string>

#include "library/bytes.h"
#include "platform/gdi.h"
#include "platform/types.h"

// A packed DIB (40-byte header, colour table, rows) with its palette and device bitmap.
struct DibImage {
  HGLOBAL memory = nullptr;  // global memory, or a loaded bitmap resource
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;  // null when the image has no colour table
  BOOL fromResource = FALSE;
  BOOL locked = FALSE;
  COLORREF transparent = CLR_INVALID;  // CLR_INVALID (-1): none
  DWORD colourCount = 0;
  int width = 0;
  int height = 0;
  LPBITMAPINFOHEADER header = nullptr;  // while locked
};

// The largest width or height accepted from a file or resource.
constexpr LONG kDibMaxSide = 32767;

DibImage* DibNew(DibImage* image);                // null: allocates one
DibImage* DibDelete(DibImage* image, int flags);  // bit 0 frees the record; returns null
void DibFree(DibImage* image);
void DibFreeMemory(DibImage* image);
void DibReleaseMemory(DibImage* image);
void DibDeleteBitmap(DibImage* image);
void DibDeletePalette(DibImage* image);
LPBITMAPINFOHEADER DibLock(DibImage* image);
void DibUnlock(DibImage* image);

// TRUE on success; on failure the image is empty. A damaged file is refused, never trusted:
// these readers show nothing themselves but hand the reason ("pixel count 100000000 exceeds
// 67108864", "the rows need 48 bytes at offset 54, the file has 74") to the caller, whose
// message names the file.
BOOL DibLoadFile(DibImage* image, LPCSTR path, COLORREF transparent, std::string* reason = nullptr);
// The same from any byte source (a BMP file's bytes in memory, say).
BOOL DibLoadSource(DibImage* image, ByteSource& source, COLORREF transparent, std::string* reason);
BOOL DibLoadResource(DibImage* image, HINSTANCE inst, LPCSTR name, COLORREF transparent);
BOOL DibLoadResourceId(DibImage* image, HINSTANCE inst, int id, COLORREF transparent);

// FALSE for a header this program cannot draw safely (size other than 40, compression, depth,
// sides, a colour count beyond the depth); completes the colour count and image size and
// records width and height.
BOOL DibCheckHeader(DibImage* image, LPBITMAPINFOHEADER header);
// DibRowBytes is the platform's (platform/gdi.h), so that both count rows alike.
DWORD DibImageBytes(LONG width, LONG height, int bits);  // the height's sign is ignored
BOOL DibMakePalette(DibImage* image, COLORREF transparent);
BOOL DibCreateBitmap(DibImage* image, HWND hwnd, BOOL freeMemory);
LPBYTE DibGetBits(DibImage* image);       // of the locked DIB
DWORD DibGetSize(const DibImage* image);  // width low word, height high word
HPALETTE DibGetPalette(const DibImage* image);
BOOL DibDraw(DibImage* image, HDC dc, const POINT* pos);
void DibDrawOpaque(DibImage* image, HDC dc, int x, int y);
void DibDrawTransparent(DibImage* image, HDC dc, int x, int y);
POINT DibCentrePosition(const DibImage* image, const RECT& rect);
BOOL DibDrawCentred(DibImage* image, HDC dc, const RECT& rect);
BOOL DibOnQueryNewPalette(DibImage* image, HWND hwnd);
BOOL DibOnPaletteChanged(DibImage* image, HWND hwnd, HWND changer);

// Packed DIBs.
struct PackedDibResource {
  HGLOBAL resource = nullptr;
  LPBITMAPINFOHEADER header = nullptr;
};
BOOL PackedDibLoadResource(HINSTANCE inst, int id, PackedDibResource* out);
void PackedDibFreeResource(PackedDibResource* res);
// Completes colour count and image size; 0 for a header that cannot be completed safely.
DWORD PackedDibFixHeader(LPBITMAPINFOHEADER header);
DWORD PackedDibImageSize(const BITMAPINFOHEADER* header);
DWORD PackedDibColourTableSize(const BITMAPINFOHEADER* header);
LPBYTE PackedDibGetBits(LPBITMAPINFOHEADER header);
HPALETTE PackedDibCreatePalette(const BITMAPINFOHEADER* header);
void PackedDibDraw(HDC dc, HWND hwnd, const POINT* pos, LPBITMAPINFOHEADER header,
                   HPALETTE palette);
HGLOBAL DibFromBitmap(HBITMAP bitmap, HPALETTE palette);
HBITMAP PackedDibToBitmap(HGLOBAL dib, HPALETTE palette);

// Device bitmaps.
HBITMAP BmpFromWindowRect(HWND hwnd, const RECT& rect);
void BmpDrawAt(HDC dc, HWND hwnd, int x, int y, HBITMAP bitmap, HPALETTE palette);
void BmpStretchTo(HDC dc, HWND hwnd, const RECT* rect, HBITMAP bitmap, HPALETTE palette);

// Fills the rectangle with 256 bands from the first colour to the second: horizontal bands
// from top to bottom, or vertical stripes from left to right with the horizontal flag.
void ClrFillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF second, BOOL horizontal);
void ClrPaintGradientCaption(HWND hwnd);
void WndGetCaptionRect(HWND hwnd, LPRECT rect);

// Draws bitmap resource `bitmapId` centred in the rectangle; pixels of the transparent colour
// leave what lies beneath. FALSE when the bitmap cannot be loaded.
BOOL DibDrawResourceCentred(HDC dc, const RECT& rect, int bitmapId, COLORREF transparent);
