// DibImage: a packed DIB loaded from a BMP file or a bitmap resource, with its palette and an
// optional device bitmap.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/bitmaps.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/palbuild.h"
#include "platform/globalmem.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// Turns a BMP byte source or a bitmap resource into one block of header, colour table and rows,
// and derives a palette and, on request, a device bitmap from it. File data passes through
// LoadFromSource, which checks and completes the header before allocating; resource data is locked
// and checked against the resource's size. The DibImage holds the memory, its lock state, the
// palette and the bitmap, and DibFree releases them together. A load has to come before
// DibCreateBitmap, and DibGetBits gives an address only while the memory is locked.
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
// Far beyond any picture the program shows, and small enough that sizes never overflow.
constexpr unsigned long long kMaxImageBytes = 256ull << 20;

// Why the header cannot be completed safely, or empty: the platform's check of every DIB,
// then this program's narrower limits.
std::string HeaderProblem(const BITMAPINFOHEADER& h) {
  // The checks run as a chain: a later one is skipped once a reason is set, so the caller gets the
  // first problem found.
  std::string problem = RangeCheck("header size", h.biSize, kInfoHeaderBytes, kInfoHeaderBytes);
  if (problem.empty()) problem = DibHeaderProblem(h);
  if (problem.empty()) problem = RangeCheck("width", h.biWidth, 1, kDibMaxSide);
  // A negative height marks a DIB stored top row first, so the limit applies to its absolute
  // value.
  if (problem.empty()) problem = RangeCheck("height", std::labs(h.biHeight), 1, kDibMaxSide);
  // Depths above 8 have no colour table unless the header gives one.
  if (problem.empty() && h.biBitCount > 8)
    problem = RangeCheck("colour count", h.biClrUsed, 0, 256);
  if (problem.empty()) problem = RangeCheck("image size", h.biSizeImage, 0, kMaxImageBytes);
  return problem;
}

// Completes colour count and image size; the reason when the header is refused.
std::string FixHeader(LPBITMAPINFOHEADER h) {
  std::string problem = HeaderProblem(*h);
  if (!problem.empty()) return problem;
  // A count of 0 stands for the full table of the depth: 4 bits give 1 << 4 = 16 colours. Above 8
  // bits it stays 0 and no table follows the header.
  if (h->biClrUsed == 0 && h->biBitCount <= 8) h->biClrUsed = 1u << h->biBitCount;
  const unsigned long long needed = DibImageBytes(h->biWidth, h->biHeight, h->biBitCount);
  // A size smaller than the rows would let the rows be read past the block.
  if (h->biSizeImage < needed) h->biSizeImage = DWORD(needed);
  return {};
}

// Reads the BMP into the image's memory; the reason on any failure, with nothing freed here.
std::string LoadFromSource(DibImage* image, ByteSource& source) {
  std::vector<std::uint8_t> head, info;
  std::string reason;
  if (!source.Read(0, kFileHeaderBytes, &head, "the file header", &reason)) return reason;
  ByteReader file(head.data(), head.size());
  if (file.U8() != 'B' || file.U8() != 'M') return "not a BMP file (it does not begin with \"BM\")";
  // Skips the file size and the two reserved words, which brings the reader from byte 2 to the
  // rows' offset at byte 10.
  file.Skip(8);
  const DWORD bitsOffset = file.U32();
  // The header's size first, so that an older, shorter header is named as such.
  if (!source.Read(kFileHeaderBytes, 4, &info, "the bitmap header", &reason)) return reason;
  const DWORD headerSize = ByteReader(info.data(), info.size()).U32();
  reason = RangeCheck("header size", headerSize, kInfoHeaderBytes, kInfoHeaderBytes);
  if (!reason.empty()) return reason;
  if (!source.Read(kFileHeaderBytes, kInfoHeaderBytes, &info, "the bitmap header", &reason))
    return reason;
  ByteReader in(info.data(), info.size());
  BITMAPINFOHEADER header = DibReadInfoHeader(in);
  reason = FixHeader(&header);
  if (!reason.empty()) return reason;
  // The header is complete by now; this call is here to store the colour count and the sides in
  // the image.
  DibCheckHeader(image, &header);
  const DWORD tableBytes = image->colourCount * 4;
  const std::uint64_t tableAt = kFileHeaderBytes + kInfoHeaderBytes;
  // An offset of 0 is taken to mean that the rows follow the table directly: with 16 colours, 54 +
  // 64 = 118. The 64-bit type keeps the sums below from wrapping.
  const std::uint64_t rowsAt = bitsOffset != 0 ? bitsOffset : tableAt + tableBytes;
  // Both parts must be in the file before the memory for them is allocated.
  if (tableAt + tableBytes > source.Size())
    return "the colour table needs " + std::to_string(tableBytes) + " bytes at offset " +
           std::to_string(tableAt) + ", the file has " + std::to_string(source.Size());
  if (rowsAt + header.biSizeImage > source.Size())
    return "the rows need " + std::to_string(header.biSizeImage) + " bytes at offset " +
           std::to_string(rowsAt) + ", the file has " + std::to_string(source.Size());
  // The file header is left out, and so is any gap between table and rows, because DibGetBits
  // expects the rows right behind the table.
  const DWORD total = kInfoHeaderBytes + tableBytes + header.biSizeImage;
  image->memory = GlobalAlloc(GMEM_MOVEABLE, total);
  auto* block = static_cast<BYTE*>(image->memory ? GlobalLock(image->memory) : nullptr);
  if (!block) return "not enough memory for " + std::to_string(total) + " bytes";
  // Set before the reads below, so that when one of them fails the DibFree in DibLoadSource
  // unlocks the block before freeing it.
  image->locked = TRUE;
  image->header = reinterpret_cast<LPBITMAPINFOHEADER>(block);
  *image->header = header;
  if (!source.ReadAt(tableAt, block + kInfoHeaderBytes, tableBytes, "the colour table", &reason) ||
      !source.ReadAt(rowsAt, block + kInfoHeaderBytes + tableBytes, header.biSizeImage, "the rows",
                     &reason))
    return reason;
  DibUnlock(image);
  return {};
}

}  // namespace

// With null the image comes from the heap and is to be ended by DibDelete with bit 0 set;
// otherwise the caller's own storage is reset and returned, and that bit must be clear.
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

// Works on an empty image too, since each step tests its handle first. The transparent colour is
// reset, but colour count, width and height keep their old values.
void DibFree(DibImage* image) {
  DibFreeMemory(image);
  DibDeleteBitmap(image);
  DibDeletePalette(image);
  image->transparent = CLR_INVALID;
}

void DibFreeMemory(DibImage* image) {
  // Has to come first: unlocking needs both the handle and fromResource, which are cleared below.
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

// Locks are not counted. A second call returns the same pointer, and a single DibUnlock ends it,
// so a pointer held across DibMakePalette or DibCreateBitmap is stale afterwards.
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

// The sign of the height is dropped, so 32-byte rows and a height of -20 give 640.
DWORD DibImageBytes(LONG width, LONG height, int bits) {
  return DWORD(DibRowBytes(width, bits) * (unsigned long long)std::llabs(height));
}

DWORD PackedDibFixHeader(LPBITMAPINFOHEADER h) { return FixHeader(h).empty() ? h->biSizeImage : 0; }

// Completes the caller's header in place before copying from it; a refused header leaves the
// image's fields as they were.
BOOL DibCheckHeader(DibImage* image, LPBITMAPINFOHEADER header) {
  if (!PackedDibFixHeader(header)) return FALSE;
  image->colourCount = header->biClrUsed;
  image->width = int(header->biWidth);
  image->height = int(std::labs(header->biHeight));
  return TRUE;
}

BOOL DibLoadSource(DibImage* image, ByteSource& source, COLORREF transparent, std::string* reason) {
  // The old picture goes first, so a failed load leaves the image empty rather than unchanged.
  DibFree(image);
  std::string why = LoadFromSource(image, source);
  if (why.empty() && !DibMakePalette(image, transparent))
    why = "its colour table cannot be made a palette";
  if (reason) *reason = why;
  if (why.empty()) return TRUE;
  DibFree(image);
  return FALSE;
}

BOOL DibLoadFile(DibImage* image, LPCSTR path, COLORREF transparent, std::string* reason) {
  FileByteSource file(path);
  if (file.IsOpen()) return DibLoadSource(image, file, transparent, reason);
  DibFree(image);
  if (reason) *reason = file.OpenError();
  return FALSE;
}

BOOL DibLoadResource(DibImage* image, HINSTANCE inst, LPCSTR name, COLORREF transparent) {
  DibFree(image);
  // Must follow DibFree, which clears the flag, and precede DibLock, which uses it to choose
  // LockResource over GlobalLock.
  image->fromResource = TRUE;
  HRSRC found = FindResource(inst, name, RT_BITMAP);
  image->memory = found ? LoadResource(inst, found) : nullptr;
  LPBITMAPINFOHEADER header = DibLock(image);
  // The order matters: the header's fields are read only once the pointer is known and the
  // resource is at least 40 bytes long.
  bool ok = header && SizeofResource(inst, found) >= DWORD(kInfoHeaderBytes) &&
            DibCheckHeader(image, header);
  // The resource must hold everything the completed header promises.
  ok = ok &&
       (unsigned long long)kInfoHeaderBytes + image->colourCount * 4ull + header->biSizeImage <=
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
  // Without a colour table there is no palette to make, and that counts as success. With one, a
  // failed lock or a failed creation both leave the palette null and return FALSE.
  if (image->colourCount > 0) {
    LPBITMAPINFOHEADER header = DibLock(image);
    if (header) {
      auto* quads =
          reinterpret_cast<const RGBQUAD*>(reinterpret_cast<BYTE*>(header) + kInfoHeaderBytes);
      image->palette = PalCreateFromRgbQuads(int(image->colourCount), quads);
    }
    DibUnlock(image);
    result = image->palette != nullptr;
  }
  if (transparent != CLR_INVALID) image->transparent = transparent;
  return result;
}

// The result depends on the stored colour count: 16 colours put the rows at 40 + 64 = 104 bytes
// into the block.
LPBYTE DibGetBits(DibImage* image) {
  if (!image->header) return nullptr;
  return reinterpret_cast<LPBYTE>(image->header) + kInfoHeaderBytes + image->colourCount * 4;
}

// Width in the low word, height in the high word: 640 by 480 gives 0x01E00280.
DWORD DibGetSize(const DibImage* image) {
  return DWORD(WORD(image->width)) | DWORD(WORD(image->height)) << 16;
}

HPALETTE DibGetPalette(const DibImage* image) { return image->palette; }

BOOL DibCreateBitmap(DibImage* image, HWND hwnd, BOOL freeMemory) {
  // Deleted before the lock is tried, so once freeMemory has dropped the DIB the picture must be
  // loaded again before another call.
  DibDeleteBitmap(image);
  LPBITMAPINFOHEADER header = DibLock(image);
  if (!header) return FALSE;
  HDC dc = GetDC(hwnd);
  HPALETTE old = image->palette ? SelectPalette(dc, image->palette, FALSE) : nullptr;
  // Realized before CreateDIBitmap so that the colours are matched against this palette.
  if (image->palette) RealizePalette(dc);
  image->bitmap = CreateDIBitmap(dc, header, CBM_INIT, DibGetBits(image),
                                 reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(hwnd, dc);
  DibUnlock(image);
  // A failed creation keeps the DIB, so the call can be repeated.
  if (freeMemory && image->bitmap) DibReleaseMemory(image);
  return image->bitmap != nullptr;
}
