// DibImage: a packed DIB loaded from a BMP file or a bitmap resource, with its palette and an
// optional device bitmap.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/bitmaps.h"
#include "library/files.h"
#include "library/palbuild.h"
#include "platform/globalmem.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
// Far beyond any picture the program shows, and small enough that sizes never overflow.
constexpr unsigned long long kMaxImageBytes = 256ull << 20;

DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Le16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

void ParseInfoHeader(const BYTE* p, BITMAPINFOHEADER* h) {
  h->biSize = Le32(p);
  h->biWidth = LONG(Le32(p + 4));
  h->biHeight = LONG(Le32(p + 8));
  h->biPlanes = Le16(p + 12);
  h->biBitCount = Le16(p + 14);
  h->biCompression = Le32(p + 16);
  h->biSizeImage = Le32(p + 20);
  h->biXPelsPerMeter = LONG(Le32(p + 24));
  h->biYPelsPerMeter = LONG(Le32(p + 28));
  h->biClrUsed = Le32(p + 32);
  h->biClrImportant = Le32(p + 36);
}

bool ReadExactly(FILE* f, void* buffer, size_t bytes) { return std::fread(buffer, 1, bytes, f) == bytes; }

// Reads the file into the image's memory; false on any failure, with nothing freed here.
bool LoadFromStream(DibImage* image, FILE* f) {
  BYTE fileHeader[kFileHeaderBytes], info[kInfoHeaderBytes];
  if (!ReadExactly(f, fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
    return false;
  const DWORD bitsOffset = Le32(fileHeader + 10);
  if (!ReadExactly(f, info, sizeof info)) return false;
  BITMAPINFOHEADER header;
  ParseInfoHeader(info, &header);
  if (!DibCheckHeader(image, &header)) return false;
  const DWORD tableBytes = image->colourCount * 4;
  const DWORD total = kInfoHeaderBytes + tableBytes + header.biSizeImage;
  image->memory = GlobalAlloc(GMEM_MOVEABLE, total);
  auto* block = static_cast<BYTE*>(image->memory ? GlobalLock(image->memory) : nullptr);
  if (!block) return false;
  image->locked = TRUE;
  image->header = reinterpret_cast<LPBITMAPINFOHEADER>(block);
  *image->header = header;
  if (tableBytes && !ReadExactly(f, block + kInfoHeaderBytes, tableBytes)) return false;
  if (bitsOffset != 0 && std::fseek(f, long(bitsOffset), SEEK_SET) != 0) return false;
  if (!ReadExactly(f, block + kInfoHeaderBytes + tableBytes, header.biSizeImage)) return false;
  DibUnlock(image);
  return true;
}

}  // namespace

DibImage* DibNew(DibImage* image) {
  if (!image) return new DibImage;
  *image = DibImage{};
  return image;
}

DibImage* DibDelete(DibImage* image, int flags) {
  if (!image) return nullptr;
  DibFree(image);
  if (flags & 1) delete image;
  return nullptr;
}

void DibFree(DibImage* image) {
  DibFreeMemory(image);
  DibDeleteBitmap(image);
  DibDeletePalette(image);
  image->transparent = CLR_INVALID;
}

void DibFreeMemory(DibImage* image) {
  DibUnlock(image);
  if (image->memory) {
    if (image->fromResource)
      FreeResource(image->memory);
    else
      GlobalFree(image->memory);
  }
  image->memory = nullptr;
  image->fromResource = FALSE;
}

void DibReleaseMemory(DibImage* image) { DibFreeMemory(image); }

void DibDeleteBitmap(DibImage* image) {
  if (image->bitmap) DeleteObject(image->bitmap);
  image->bitmap = nullptr;
}

void DibDeletePalette(DibImage* image) {
  if (image->palette) DeleteObject(image->palette);
  image->palette = nullptr;
}

LPBITMAPINFOHEADER DibLock(DibImage* image) {
  if (!image->memory) return nullptr;
  if (!image->locked) {
    void* p = image->fromResource ? LockResource(image->memory) : GlobalLock(image->memory);
    image->header = static_cast<LPBITMAPINFOHEADER>(p);
    image->locked = p != nullptr;
  }
  return image->header;
}

void DibUnlock(DibImage* image) {
  if (image->locked && !image->fromResource) GlobalUnlock(image->memory);
  image->locked = FALSE;
  image->header = nullptr;
}

DWORD DibRowBytes(LONG width, int bits) { return DWORD(((long long)width * bits + 31) / 32 * 4); }

DWORD DibImageBytes(LONG width, LONG height, int bits) {
  return DWORD(DibRowBytes(width, bits) * (unsigned long long)std::llabs(height));
}

DWORD PackedDibFixHeader(LPBITMAPINFOHEADER h) {
  const int bits = h->biBitCount;
  if (h->biSize != DWORD(kInfoHeaderBytes) || h->biPlanes != 1 || h->biCompression != BI_RGB) return 0;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  if (h->biWidth <= 0 || h->biWidth > kDibMaxSide || h->biHeight == 0 || h->biHeight < -kDibMaxSide ||
      h->biHeight > kDibMaxSide)
    return 0;
  // Depths above 8 have no colour table unless the header gives one.
  const DWORD limit = bits <= 8 ? 1u << bits : 256u;
  if (h->biClrUsed == 0 && bits <= 8) h->biClrUsed = limit;
  if (h->biClrUsed > limit) return 0;
  const unsigned long long needed = (unsigned long long)DibRowBytes(h->biWidth, bits) * std::llabs(h->biHeight);
  if (needed > kMaxImageBytes || h->biSizeImage > kMaxImageBytes) return 0;
  // A size smaller than the rows would let the rows be read past the block.
  if (h->biSizeImage < needed) h->biSizeImage = DWORD(needed);
  return h->biSizeImage;
}

BOOL DibCheckHeader(DibImage* image, LPBITMAPINFOHEADER header) {
  if (!PackedDibFixHeader(header)) return FALSE;
  image->colourCount = header->biClrUsed;
  image->width = int(header->biWidth);
  image->height = int(std::labs(header->biHeight));
  return TRUE;
}

BOOL DibLoadFile(DibImage* image, LPCSTR path, COLORREF transparent) {
  DibFree(image);
  FILE* f = path ? FileOpen(path, "rb") : nullptr;
  bool ok = f && LoadFromStream(image, f);
  if (f) std::fclose(f);
  if (ok && DibMakePalette(image, transparent)) return TRUE;
  DibFree(image);
  return FALSE;
}

BOOL DibLoadResource(DibImage* image, HINSTANCE inst, LPCSTR name, COLORREF transparent) {
  DibFree(image);
  image->fromResource = TRUE;
  HRSRC found = FindResource(inst, name, RT_BITMAP);
  image->memory = found ? LoadResource(inst, found) : nullptr;
  LPBITMAPINFOHEADER header = DibLock(image);
  bool ok = header && SizeofResource(inst, found) >= DWORD(kInfoHeaderBytes) && DibCheckHeader(image, header);
  // The resource must hold everything the completed header promises.
  ok = ok && (unsigned long long)kInfoHeaderBytes + image->colourCount * 4ull + header->biSizeImage <=
                 SizeofResource(inst, found);
  DibUnlock(image);
  if (ok && DibMakePalette(image, transparent)) return TRUE;
  DibFree(image);
  return FALSE;
}

BOOL DibLoadResourceId(DibImage* image, HINSTANCE inst, int id, COLORREF transparent) {
  return DibLoadResource(image, inst, MAKEINTRESOURCE(id), transparent);
}

BOOL DibMakePalette(DibImage* image, COLORREF transparent) {
  DibDeletePalette(image);
  BOOL result = TRUE;
  if (image->colourCount > 0) {
    LPBITMAPINFOHEADER header = DibLock(image);
    if (header) {
      auto* quads = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(header) + kInfoHeaderBytes);
      image->palette = PalCreateFromRgbQuads(int(image->colourCount), quads);
    }
    DibUnlock(image);
    result = image->palette != nullptr;
  }
  if (transparent != CLR_INVALID) image->transparent = transparent;
  return result;
}

LPBYTE DibGetBits(DibImage* image) {
  if (!image->header) return nullptr;
  return reinterpret_cast<LPBYTE>(image->header) + kInfoHeaderBytes + image->colourCount * 4;
}

DWORD DibGetSize(const DibImage* image) { return DWORD(WORD(image->width)) | DWORD(WORD(image->height)) << 16; }

HPALETTE DibGetPalette(const DibImage* image) { return image->palette; }

BOOL DibCreateBitmap(DibImage* image, HWND hwnd, BOOL freeMemory) {
  DibDeleteBitmap(image);
  LPBITMAPINFOHEADER header = DibLock(image);
  if (!header) return FALSE;
  HDC dc = GetDC(hwnd);
  HPALETTE old = image->palette ? SelectPalette(dc, image->palette, FALSE) : nullptr;
  if (image->palette) RealizePalette(dc);
  image->bitmap = CreateDIBitmap(dc, header, CBM_INIT, DibGetBits(image),
                                 reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(hwnd, dc);
  DibUnlock(image);
  if (freeMemory && image->bitmap) DibReleaseMemory(image);
  return image->bitmap != nullptr;
}
