// Device-independent bitmaps: BITMAPINFO layouts to and from images.
#include "platform/gdi/gdi_dib.h"

#include <cstdlib>
#include <cstring>

using namespace kp;

namespace {

// Beyond any picture the program shows; keeps every size below 2^31.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// The depths both directions handle. The decode and encode switches treat 32 as their default
// case, so a depth added here needs a case in each.
bool DepthOk(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

// With DIB_PAL_COLORS the table holds 16-bit palette indexes in place of RGBQUADs, so the same
// memory is read with a different stride. Without a DC they all come out black. i must lie below
// the count from DibColourCount.
QRgb TableColour(Dc* d, const BITMAPINFO* info, UINT usage, int i) {
  if (usage == DIB_PAL_COLORS) {
    const WORD* idx = reinterpret_cast<const WORD*>(info->bmiColors);
    COLORREF c = d ? ColourResolve(d, PALETTEINDEX(idx[i])) : 0;
    return ColourToRgb(c);
  }
  const RGBQUAD& q = info->bmiColors[i];
  return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

std::vector<QRgb> PaletteColours(Dc* d, int n) {
  std::vector<QRgb> out;
  // Two colours are always black then white, whatever the palette, so a set bit in a monochrome
  // DIB means white.
  if (n == 2) return {0xFF000000u, 0xFFFFFFFFu};
  HGDIOBJ pal = d ? d->st.palette : GetStockObject(DEFAULT_PALETTE);
  auto* p = GdiSelectedAs<GdiPalette>(pal, OBJ_PAL);
  // Surplus palette entries are left out and missing ones filled with black, so the table has
  // exactly n colours and every index of that depth is covered.
  if (p)
    for (const PALETTEENTRY& e : p->entries)
      if (int(out.size()) < n) out.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
  while (int(out.size()) < n) out.push_back(0xFF000000u);
  return out;
}

// Compares squared distances in red, green and blue. Grey 200 lies 120000 from black and 9075 from
// white, so it gets index 1 in the two-colour table. On a tie the lower index wins.
int Nearest(const std::vector<QRgb>& table, QRgb v) {
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < int(table.size()); ++i) {
    long dr = qRed(v) - qRed(table[i]), dg = qGreen(v) - qGreen(table[i]),
         db = qBlue(v) - qBlue(table[i]);
    long dist = dr * dr + dg * dg + db * db;
    if (bestD < 0 || dist < bestD) best = i, bestD = dist;
    if (dist == 0) break;
  }
  return best;
}

}  // namespace

// Returns the first problem found, or an empty string for a header that can be read. Later checks
// run only while nothing is wrong, as they build on the earlier ones.
std::string DibHeaderProblem(const BITMAPINFOHEADER& h) {
  if (h.biSize < 40) return RangeCheck("header size", h.biSize, 40, UINT32_MAX);
  if (h.biPlanes != 1) return "plane count " + std::to_string(h.biPlanes) + " is not 1";
  if (!DepthOk(h.biBitCount))
    return "depth " + std::to_string(h.biBitCount) + " is not 1, 4, 8, 24 or 32 bits";
  if (h.biCompression != BI_RGB)
    return "compression " + std::to_string(h.biCompression) + " is not read";
  std::string problem = RangeCheck("width", h.biWidth, 1, INT32_MAX);
  if (problem.empty() && h.biHeight == 0) problem = "height 0";
  // Widened before the sign is dropped, because the magnitude of the lowest 32-bit height does not
  // fit in 32 bits.
  long long rows = std::llabs((long long)h.biHeight);
  if (problem.empty()) problem = RangeCheck("pixel count", h.biWidth * rows, 1, kMaxPixels);
  if (problem.empty() && h.biBitCount <= 8)
    problem = RangeCheck("colour count", h.biClrUsed, 0, 1 << h.biBitCount);
  return problem;
}

// Reads the fields in stored order, since each read moves the reader on. With fewer than 40 bytes
// left it returns the header as constructed. Nothing is validated here, and bytes that a larger
// biSize announces are not skipped.
BITMAPINFOHEADER DibReadInfoHeader(ByteReader& in) {
  BITMAPINFOHEADER h;
  if (!in.Need(40, "bitmap header")) return h;
  h.biSize = in.U32();
  h.biWidth = in.I32();
  h.biHeight = in.I32();
  h.biPlanes = in.U16();
  h.biBitCount = in.U16();
  h.biCompression = in.U32();
  h.biSizeImage = in.U32();
  h.biXPelsPerMeter = in.I32();
  h.biYPelsPerMeter = in.I32();
  h.biClrUsed = in.U32();
  h.biClrImportant = in.U32();
  return h;
}

int kp::DibColourCount(const BITMAPINFOHEADER& h) {
  if (!DibHeaderProblem(h).empty()) return -1;
  if (h.biBitCount > 8) return 0;
  // A zero biClrUsed means the full table, so an 8-bit DIB then has 256 colours.
  return h.biClrUsed ? int(h.biClrUsed) : 1 << h.biBitCount;
}

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits take 15 bytes and are stored in 16.
// The 64-bit product keeps wide rows from overflowing.
DWORD DibRowBytes(LONG width, int bits) { return DWORD(((long long)width * bits + 31) / 32 * 4); }

bool kp::DibDecode(Dc* d, const BITMAPINFO* info, UINT usage, LPCVOID bits, UINT start, UINT lines,
                   QImage* out) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int colours = DibColourCount(h);
  if (colours < 0 || !bits) return false;
  int w = h.biWidth, height = std::abs(h.biHeight), bpp = h.biBitCount;
  bool bottomUp = h.biHeight > 0;
  if (start >= UINT(height)) return false;
  // A request running past the last row is cut short. Written as a subtraction, it cannot wrap as
  // start + lines could.
  lines = std::min<UINT>(lines, UINT(height) - start);
  std::vector<QRgb> table(static_cast<size_t>(colours));
  for (int i = 0; i < colours; ++i) table[size_t(i)] = TableColour(d, info, usage, i);
  *out = QImage(w, height, QImage::Format_RGB32);
  out->fill(0xFF000000u);
  long row = long(DibRowBytes(h.biWidth, h.biBitCount));
  const BYTE* base = static_cast<const BYTE*>(bits);
  for (UINT s = 0; s < lines; ++s) {
    // The offset counts from s, not from start: bits points at the first row supplied, not at the
    // first row of the DIB.
    const BYTE* r = base + long(s) * row;
    int stored = int(start + s);
    // A positive height stores the lowest row first. With 10 rows and start 2, the first row
    // supplied is stored row 2 and lands on y 7.
    int y = bottomUp ? height - 1 - stored : stored;
    QRgb* px = reinterpret_cast<QRgb*>(out->scanLine(y));
    for (int x = 0; x < w; ++x) {
      int idx = 0;
      switch (bpp) {
        // The leftmost pixel sits in the highest bit: x 10 reads byte 1 shifted right by 5.
        case 1: idx = (r[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: idx = (r[x / 2] >> ((x % 2) ? 0 : 4)) & 15; break;
        case 8: idx = r[x]; break;
        // Bytes are stored blue, green, red. The continue skips the table lookup below, which is
        // only for indexed depths.
        case 24: px[x] = qRgb(r[3 * x + 2], r[3 * x + 1], r[3 * x]); continue;
        default: px[x] = qRgb(r[4 * x + 2], r[4 * x + 1], r[4 * x]); continue;
      }
      // biClrUsed may be smaller than the depth allows, so a pixel can name a colour beyond the
      // table; it turns black.
      px[x] = idx < colours ? table[size_t(idx)] : 0xFF000000u;
    }
  }
  return true;
}

int kp::DibEncode(Dc* d, const QImage& image, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
                  UINT usage) {
  BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount;
  if (!DepthOk(bpp)) return 0;
  // The sign of the height is the caller's choice of row order. It must be read before the header
  // is filled in, as biHeight is overwritten below.
  bool topDown = h.biHeight < 0;
  int height = image.height();
  h.biSize = 40;
  h.biWidth = image.width();
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  h.biClrUsed = 0;
  h.biSizeImage = DibRowBytes(h.biWidth, bpp) * DWORD(height);
  int colours = bpp <= 8 ? 1 << bpp : 0;
  std::vector<QRgb> table = colours ? PaletteColours(d, colours) : std::vector<QRgb>{};
  // Writes the full table for the depth, so up to 8 bits info needs room for 1 << bpp entries
  // after the header, 256 for 8 bits.
  for (int i = 0; i < colours; ++i) {
    if (usage == DIB_PAL_COLORS) {
      reinterpret_cast<WORD*>(info->bmiColors)[i] = WORD(i);
    } else {
      info->bmiColors[i] = RGBQUAD{BYTE(qBlue(table[size_t(i)])), BYTE(qGreen(table[size_t(i)])),
                                   BYTE(qRed(table[size_t(i)])), 0};
    }
  }
  if (start >= UINT(height)) return 0;
  lines = std::min<UINT>(lines, UINT(height) - start);
  if (!bits) return int(lines);
  long row = long(DibRowBytes(h.biWidth, h.biBitCount));
  auto* base = static_cast<BYTE*>(bits);
  for (UINT s = 0; s < lines; ++s) {
    BYTE* r = base + long(s) * row;
    // Clears the padding, and gives the 1 and 4 bit cases zeroed bytes to OR their pixels into.
    std::memset(r, 0, size_t(row));
    int stored = int(start + s);
    int y = topDown ? stored : height - 1 - stored;
    // Pixels are read as 32-bit values, so the image must be in a 32-bit format.
    const QRgb* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      QRgb v = px[x];
      switch (bpp) {
        case 1:
          if (Nearest(table, v)) r[x / 8] |= BYTE(0x80 >> (x % 8));
          break;
        case 4: r[x / 2] |= BYTE(Nearest(table, v) << ((x % 2) ? 0 : 4)); break;
        case 8: r[x] = BYTE(Nearest(table, v)); break;
        case 24:
          r[3 * x] = BYTE(qBlue(v));
          r[3 * x + 1] = BYTE(qGreen(v));
          r[3 * x + 2] = BYTE(qRed(v));
          break;
        default:
          r[4 * x] = BYTE(qBlue(v));
          r[4 * x + 1] = BYTE(qGreen(v));
          r[4 * x + 2] = BYTE(qRed(v));
          break;
      }
    }
  }
  return int(lines);
}
