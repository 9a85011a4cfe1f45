// Lines of pixel-sized grid cells set as rows of device pixels: a whole grid on the screen
// has millions of cells smaller than a pixel, and one fill each costs more than the reading.
#include <algorithm>
#include <climits>
#include <cstring>

#include "layers/grx.h"
#include "layers/grx_private.h"
#include "platform/gdi.h"

namespace grx {

namespace {

// Marks a device pixel that no cell has painted. Paint masks its values to 24 bits, so no colour
// number or colour can equal it.
constexpr std::uint32_t kUnpainted = 0xFFFFFFFFu;
constexpr int kLongestStrip = 1 << 16;

bool Monochrome(HDC dc) {
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  BITMAP b;
  return bitmap && GetObject(bitmap, int(sizeof b), &b) && b.bmBitsPixel == 1;
}

// A DIB's colour as its bytes lie: blue, green, red.
std::uint32_t DibColour(COLORREF c) {
  // A COLORREF has red in its low byte, a 32-bit DIB pixel has blue there: pure red, 0x0000FF,
  // becomes 0xFF0000.
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace

// Prepares the strip for one drawing, or returns false and leaves it off, in which case the caller
// fills its cells one by one. Null colours mean that keys carry colours and pixels take 32 bits;
// otherwise keys are colour numbers of 8 bits. Only the addresses of dev0 and dev1 are kept, so
// both vectors must outlive the strip's use.
bool PixelStrip::Start(HDC dc, bool alongX, const std::vector<int>& dev0,
                       const std::vector<int>& dev1, const std::int32_t* colours, int colourCount,
                       bool paletteIndexes) {
  on_ = false;
  if (dev0.empty() || GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY || Monochrome(dc))
    return false;
  int low = INT_MAX, high = INT_MIN, widest = 0;
  for (std::size_t e = 0; e < dev0.size(); ++e) {
    low = std::min(low, dev0[e]);
    high = std::max(high, dev1[e]);
    widest = std::max(widest, dev1[e] - dev0[e]);
  }
  if (widest > kMostAcross || high - low > kLongestStrip || colourCount > 256) return false;
  alongX_ = alongX;
  first_ = low;
  dev0_ = &dev0;
  dev1_ = &dev1;
  // Element p stands for device co-ordinate first_ + p: cells spanning 100 to 110 give ten
  // elements.
  pixels_.assign(std::size_t(high - low), kUnpainted);
  indexed_ = colours != nullptr;
  paletteIndexes_ = paletteIndexes;
  // The header and, for colour numbers, the table: palette indexes or the grid's colours.
  info_.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* info = reinterpret_cast<BITMAPINFO*>(info_.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = WORD(indexed_ ? 8 : 32);
  info->bmiHeader.biCompression = BI_RGB;
  if (indexed_) {
    info->bmiHeader.biClrUsed = DWORD(std::max(colourCount, 1));
    auto* table = reinterpret_cast<unsigned char*>(info->bmiColors);
    for (int i = 0; i < colourCount; ++i) {
      // DIB_PAL_COLORS takes the table as 16-bit indexes into the DC's palette instead of
      // RGBQUADs, hence steps of 2 bytes here and 4 below.
      if (paletteIndexes) {
        const WORD index = WORD(i);
        std::memcpy(table + 2 * i, &index, 2);
      } else {
        const COLORREF c = COLORREF(colours[i]);
        const RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        std::memcpy(table + 4 * i, &q, sizeof q);
      }
    }
  }
  on_ = true;
  return true;
}

void PixelStrip::Clear() { std::fill(pixels_.begin(), pixels_.end(), kUnpainted); }

// Later cells overwrite earlier ones, as separate fills in the same order would. Clear must come
// first for each line, or pixels of the previous line remain under empty cells.
long PixelStrip::Paint(const std::int64_t* keys, std::size_t n) {
  const int* dev0 = dev0_->data();
  const int* dev1 = dev1_->data();
  std::uint32_t* pixels = pixels_.data();
  long painted = 0;
  for (std::size_t e = 0; e < n; ++e) {
    if (keys[e] < 0) continue;
    const auto value = std::uint32_t(keys[e] & 0xFFFFFF);
    const std::uint32_t v = indexed_ ? value : DibColour(value);
    for (int p = dev0[e] - first_; p < dev1[e] - first_; ++p) pixels[p] = v;
    ++painted;
  }
  return painted;
}

// Sends each unbroken stretch of painted pixels as an image of its own, so that the picture under
// empty cells is kept.
long PixelStrip::Emit(HDC dc, int across0, int across1) {
  const int thickness = across1 - across0;
  if (thickness <= 0) return 0;
  // Device pixels addressed directly for the blits.
  SaveDC(dc);
  // SetDIBitsToDevice takes its destination in logical units; with this mode and zero origins they
  // equal device pixels. RestoreDC brings the caller's mapping back.
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  auto* info = reinterpret_cast<BITMAPINFO*>(info_.data());
  const std::size_t bytes = indexed_ ? 1 : 4;
  long blits = 0;
  const std::size_t n = pixels_.size();
  for (std::size_t a = 0; a < n;) {
    if (pixels_[a] == kUnpainted) {
      ++a;
      continue;
    }
    std::size_t b = a;
    while (b < n && pixels_[b] != kUnpainted) ++b;
    const int length = int(b - a);
    const int width = alongX_ ? length : thickness, height = alongX_ ? thickness : length;
    // DIB rows are padded to a multiple of 4 bytes: five 1-byte pixels take 8.
    const std::size_t row = (std::size_t(width) * bytes + 3) / 4 * 4;
    bits_.assign(row * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Along x every row repeats the whole stretch; along y each row is one pixel's value
        // repeated across the thickness.
        const std::uint32_t v = pixels_[a + std::size_t(alongX_ ? x : y)];
        std::memcpy(&bits_[std::size_t(y) * row + std::size_t(x) * bytes], &v, bytes);
      }
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = -height;  // top-down: the first row is the lowest device y
    const int x0 = alongX_ ? first_ + int(a) : across0, y0 = alongX_ ? across0 : first_ + int(a);
    SetDIBitsToDevice(dc, x0, y0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), bits_.data(),
                      info, paletteIndexes_ ? DIB_PAL_COLORS : DIB_RGB_COLORS);
    ++blits;
    a = b;
  }
  RestoreDC(dc, -1);
  return blits;
}

}  // namespace grx
