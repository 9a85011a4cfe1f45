// Bitmaps: device bitmaps (colour or monochrome), their bits, and device-independent
// bitmaps decoded from and encoded into BITMAPINFO layouts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi_dib.h"

using namespace kp;

namespace {

// Creates bitmaps and moves pixels between them and raw device bits or DIB layouts. Whatever depth
// a caller asks for, pixels are held in a 32-bit RGB image, and bitsPixel alone marks a bitmap as
// monochrome, so the code that writes it must keep to pure black and white. New bitmaps come from
// NewBitmap, which registers the object and yields its handle; the other functions find the object
// again through that handle. Device bits are unpacked by ReadDdb, while DIBs go through DibDecode
// and DibEncode.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

HBITMAP NewBitmap(int w, int h, bool mono) {
  // The product is taken in 64 bits, since two large int sizes would overflow before the limit
  // could be tested.
  if (w < 0 || h < 0 || (long long)w * h > kMaxPixels) return nullptr;
  // An empty size still yields a real bitmap, one monochrome pixel, whatever depth was asked for.
  if (w == 0 || h == 0) w = h = 1, mono = true;
  auto b = std::make_unique<GdiBitmap>();
  b->type = OBJ_BITMAP;
  b->bitsPixel = mono ? 1 : 32;
  b->image = QImage(w, h, QImage::Format_RGB32);
  if (b->image.isNull()) return nullptr;
  b->image.fill(kBlack);
  return static_cast<HBITMAP>(GdiAddObject(std::move(b)));
}

// Device bits: rows padded to 16 bits; monochrome 1 bit a pixel (1 = white), colour 32 bits
// a pixel (blue, green, red, unused), or 24 bits when created so.
long DdbRowBytes(int w, int bpp) { return ((long(w) * bpp + 15) / 16) * 2; }

// Stops at the first row that does not fit whole in `size`; that row and those after it keep their
// old pixels.
void ReadDdb(GdiBitmap* b, const BYTE* bits, int bpp, long size) {
  int w = b->image.width(), h = b->image.height();
  // Ten monochrome pixels take (10 + 15) / 16 = 1 word, 2 bytes; three 24-bit pixels take (72 +
  // 15) / 16 = 5 words, 10 bytes.
  long row = DdbRowBytes(w, bpp);
  for (int y = 0; y < h && (y + 1) * row <= size; ++y) {
    const BYTE* r = bits + y * row;
    QRgb* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      if (bpp == 1)
        out[x] = (r[x / 8] & (0x80 >> (x % 8))) ? kWhite : kBlack;
      else if (bpp == 24)
        out[x] = qRgb(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
      else
        out[x] = qRgb(r[4 * x + 2], r[4 * x + 1], r[4 * x]);
    }
  }
}

}  // namespace

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, LPCVOID bits) {
  // Planes and bits multiply into one depth. 24-bit input is accepted here but unpacked, so the
  // bitmap itself is kept as 32-bit.
  UINT depth = planes * bpp;
  if (depth != 1 && depth != 24 && depth != 32) return nullptr;
  HBITMAP hb = NewBitmap(w, h, depth == 1);
  auto* b = GdiFindAs<GdiBitmap>(hb, OBJ_BITMAP);
  if (b && bits && w > 0 && h > 0)
    ReadDdb(b, static_cast<const BYTE*>(bits), int(depth), DdbRowBytes(w, int(depth)) * h);
  return hb;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h) {
  Dc* d = dc ? DcFind(dc) : nullptr;
  // A null DC asks for a colour bitmap, but a handle that finds no DC is an error.
  if (dc && !d) return nullptr;
  return NewBitmap(w, h, d && DcIsMono(d));
}

LONG GetBitmapBits(HBITMAP hb, LONG size, LPVOID bits) {
  auto* b = GdiFindAs<GdiBitmap>(hb, OBJ_BITMAP);
  if (!b || !bits || size <= 0) return 0;
  int w = b->image.width(), h = b->image.height(), bpp = b->bitsPixel == 1 ? 1 : 32;
  long row = DdbRowBytes(w, bpp);
  auto* out = static_cast<BYTE*>(bits);
  long written = 0;
  // Only whole rows are written, so the result is a multiple of `row` and may be 0 when the buffer
  // is shorter than one row.
  for (int y = 0; y < h && written + row <= size; ++y, written += row) {
    BYTE* r = out + written;
    // Monochrome pixels are ORed in below, and colour leaves its fourth byte and the row padding
    // alone, so the row must start as zeros.
    std::memset(r, 0, size_t(row));
    const QRgb* in = reinterpret_cast<const QRgb*>(b->image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (bpp == 1) {
        // Any colour but black sets the bit; the alpha byte is masked off because it is set even
        // for black.
        if (in[x] & 0xFFFFFFu) r[x / 8] |= BYTE(0x80 >> (x % 8));
      } else {
        r[4 * x] = BYTE(qBlue(in[x]));
        r[4 * x + 1] = BYTE(qGreen(in[x]));
        r[4 * x + 2] = BYTE(qRed(in[x]));
      }
    }
  }
  return written;
}

LONG SetBitmapBits(HBITMAP hb, DWORD size, LPCVOID bits) {
  auto* b = GdiFindAs<GdiBitmap>(hb, OBJ_BITMAP);
  if (!b || !bits) return 0;
  int bpp = b->bitsPixel == 1 ? 1 : 32;
  ReadDdb(b, static_cast<const BYTE*>(bits), bpp, long(size));
  long all = DdbRowBytes(b->image.width(), bpp) * b->image.height();
  return LONG(std::min<long>(all, long(size)));
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits,
                       const BITMAPINFO* info, UINT usage) {
  Dc* d = DcFind(dc);
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  bool mono = d ? DcIsMono(d) : false;
  // A negative height marks a top-down DIB, so the size takes its absolute value.
  HBITMAP hb = NewBitmap(header->biWidth, std::abs(header->biHeight), mono);
  if (!hb || !(init & CBM_INIT) || !bits || !info) return hb;
  // The bitmap is not yet known to the caller, so on failure it must be deleted here or its handle
  // would leak.
  if (!SetDIBits(dc, hb, 0, UINT(std::abs(header->biHeight)), bits, info, usage)) {
    DeleteObject(hb);
    return nullptr;
  }
  return hb;
}

int SetDIBits(HDC dc, HBITMAP hb, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO* info,
              UINT usage) {
  auto* b = GdiFindAs<GdiBitmap>(hb, OBJ_BITMAP);
  Dc* d = DcFind(dc);
  if (!b || !bits || !info) return 0;
  QImage img;
  if (!DibDecode(d, info, usage, bits, start, lines, &img)) return 0;
  // Only the overlap of the two images is copied, from the top left; pixels of the bitmap beyond
  // it stay as they were.
  int h = std::min(img.height(), b->image.height()), w = std::min(img.width(), b->image.width());
  bool mono = b->bitsPixel == 1;
  for (int y = 0; y < h; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(b->image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb v = in[x] | kBlack;
      // Splits at half brightness: grey 128 sums to 384 and turns white, grey 127 sums to 381 and
      // turns black.
      if (mono) v = (qRed(v) + qGreen(v) + qBlue(v) >= 384) ? kWhite : kBlack;
      out[x] = v;
    }
  }
  return int(lines);
}

int GetDIBits(HDC dc, HBITMAP hb, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
  auto* b = GdiFindAs<GdiBitmap>(hb, OBJ_BITMAP);
  Dc* d = DcFind(dc);
  // Headers under 40 bytes are refused, because the fields used below are those of
  // BITMAPINFOHEADER.
  if (!b || !info || info->bmiHeader.biSize < 40) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // A bit count of 0 asks for the bitmap's own format, so depth and size are filled in before
  // DibEncode reads them.
  if (h.biBitCount == 0) {
    h.biBitCount = WORD(b->bitsPixel == 1 ? 1 : 24);
    h.biWidth = b->image.width();
    h.biHeight = b->image.height();
  }
  return DibEncode(d, b->image, start, lines, bits, info, usage);
}

const QImage* kp::DcBitmapImage(HBITMAP hb) {
  auto* b = GdiFindAs<GdiBitmap>(hb, OBJ_BITMAP);
  // The pointer leads into the bitmap object itself, so it must not be used after that object is
  // deleted.
  return b ? &b->image : nullptr;
}

HBITMAP kp::DcBitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  HBITMAP hb = NewBitmap(image.width(), image.height(), false);
  // The black image from NewBitmap is replaced. The conversion keeps the 32-bit layout that the
  // scan line casts in this code rely on.
  if (auto* b = GdiFindAs<GdiBitmap>(hb, OBJ_BITMAP))
    b->image = image.convertToFormat(QImage::Format_RGB32);
  return hb;
}
