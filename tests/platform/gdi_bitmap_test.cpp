// Bitmaps: device bits, DIBs in and out (depths, row order, colour tables), DIBs drawn to a
// DC, monochrome compatibility, and a map-sized memory bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi.h"

namespace {

// Builds small bitmaps and DIBs byte by byte, passes them through the GDI layer's create, convert
// and draw calls, and reads single pixels back through a memory DC. Dib lays out the header,
// colour table and padded rows, and Px reads a colour without its top byte. A bitmap has to be
// selected into a DC before its pixels can be read, and the tests delete that DC before the
// bitmap. Other tests feed in malformed headers or short data and expect a null handle, a zero
// count or a message naming the field.
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A packed DIB: header, colour table, rows.
struct Dib {
  std::vector<BYTE> bytes;
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
  // The rows start after the 40 byte header and four bytes per colour: with three colours, at byte
  // 52.
  BYTE* Bits() { return bytes.data() + 40 + 4 * colours; }
  int colours = 0;
  long row = 0;
  // Rows are rounded up to whole 32 bit units: 3 pixels of 8 bits are 24 bits, and (24 + 31) / 32
  // * 4 gives 4 bytes. A negative height means top-down rows, so its absolute value sizes the
  // buffer while biHeight keeps the sign.
  Dib(int w, int h, int bpp, std::vector<RGBQUAD> table = {}) : colours(int(table.size())) {
    row = ((long(w) * bpp + 31) / 32) * 4;
    bytes.assign(size_t(40 + 4 * colours + row * std::abs(h)), 0);
    BITMAPINFOHEADER& hd = Info()->bmiHeader;
    // The default header brings its own size and plane count. Left as zeroed bytes, the size would
    // be 0 and the header refused as below 40.
    hd = BITMAPINFOHEADER{};
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biBitCount = WORD(bpp);
    hd.biClrUsed = DWORD(colours);
    for (int i = 0; i < colours; ++i) Info()->bmiColors[i] = table[size_t(i)];
  }
};

// The mask turns a failed read, CLR_INVALID, into 0xFFFFFF, which equals kWhite, so coordinates
// must lie inside the bitmap.
COLORREF Px(HDC dc, int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }

TEST(GdiBitmap, EightBitBottomUpDibBecomesABitmapTheRightWayUp) {
  // RGBQUAD stores blue, green, red, so the table reads red, blue, green.
  Dib dib(3, 2, 8, {{0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}});
  // Stored bottom row first: the bottom row is index 0 (red), the top row 1 then 2 (blue, green).
  dib.Bits()[0] = 0, dib.Bits()[1] = 0, dib.Bits()[2] = 0;
  // dib.row is 4 here, so the second stored row starts at byte 4: three pixels and one byte of
  // padding precede it.
  dib.Bits()[dib.row] = 1, dib.Bits()[dib.row + 1] = 2, dib.Bits()[dib.row + 2] = 1;
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP colourRef = CreateBitmap(1, 1, 1, 32, nullptr);
  SelectObject(screen, colourRef);  // a colour DC, so the new bitmap is colour
  HBITMAP bm = CreateDIBitmap(screen, &dib.Info()->bmiHeader, CBM_INIT, dib.Bits(), dib.Info(),
                              DIB_RGB_COLORS);
  ASSERT_NE(bm, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bm);
  EXPECT_EQ(Px(dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(Px(dc, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(Px(dc, 2, 1), RGB(255, 0, 0));

  // Out again as 24 bits, top-down.
  Dib out(3, -2, 24);
  ASSERT_EQ(GetDIBits(dc, bm, 0, 2, out.Bits(), out.Info(), DIB_RGB_COLORS), 2);
  // Three pixels of 24 bits take 9 bytes, padded to 12, so two rows make 24.
  EXPECT_EQ(out.Info()->bmiHeader.biSizeImage, DWORD(2 * out.row));
  EXPECT_EQ(out.Bits()[0], 255);            // blue first
  // Byte 14 is the third byte of the second row's first pixel, its red part; the negative height
  // puts the bottom row second.
  EXPECT_EQ(out.Bits()[out.row + 2], 255);  // bottom row red

  DeleteDC(dc);
  DeleteDC(screen);
  DeleteObject(bm);
  DeleteObject(colourRef);
}

TEST(GdiBitmap, DibHeadersThisLayerCannotReadAreRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  Dib bad(2, 2, 8, {{0, 0, 0, 0}});
  bad.Info()->bmiHeader.biCompression = 1;  // run-length encoded
  EXPECT_EQ(
      CreateDIBitmap(dc, &bad.Info()->bmiHeader, CBM_INIT, bad.Bits(), bad.Info(), DIB_RGB_COLORS),
      nullptr);
  Dib depth(2, 2, 16);
  EXPECT_EQ(
      SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, depth.Bits(), depth.Info(), DIB_RGB_COLORS), 0);
  Dib toomany(2, 2, 1, {{0, 0, 0, 0}, {1, 1, 1, 0}});
  // One bit can index two colours, so a count of three is refused although the header is otherwise
  // sound.
  toomany.Info()->bmiHeader.biClrUsed = 3;
  EXPECT_EQ(
      SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, toomany.Bits(), toomany.Info(), DIB_RGB_COLORS),
      0);
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 32, nullptr), nullptr);
  // This is 10,000,000,000 pixels, more than 32 bits hold, so a size worked out in int would wrap
  // to a smaller number.
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
  DeleteDC(dc);
}

// The one header check says why, naming the field, its value and the limit.
TEST(GdiBitmap, TheDibHeaderCheckNamesWhatItRefuses) {
  struct Case {
    const char* what;
    void (*change)(BITMAPINFOHEADER&);
    const char* problem;
  };
  // An empty problem means the header is accepted. Size 40 is a minimum, so 124 passes. The pixel
  // limit 67108864 is 8192 x 8192, and the lowest height has the magnitude 2147483648, which a 32
  // bit int cannot hold; times the width 10000 it gives the count in the message. The colour count
  // is limited by depth up to 8 bits, 256 at 8, but not at 24.
  const Case cases[] = {
      {"sound", [](BITMAPINFOHEADER&) {}, ""},
      {"longer header", [](BITMAPINFOHEADER& h) { h.biSize = 124; }, ""},
      {"top-down", [](BITMAPINFOHEADER& h) { h.biHeight = -2; }, ""},
      {"core header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }, "header size 12 is below 40"},
      {"planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, "plane count 2 is not 1"},
      {"depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; },
       "depth 16 is not 1, 4, 8, 24 or 32 bits"},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }, "compression 1 is not read"},
      {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, "width 0 is below 1"},
      {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }, "width -4 is below 1"},
      {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, "height 0"},
      {"lowest height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; },
       "pixel count 21474836480000 exceeds 67108864"},
      {"8 bits, 10,000 x 10,000", [](BITMAPINFOHEADER& h) { h.biHeight = 10000; },
       "pixel count 100000000 exceeds 67108864"},
      {"table beyond the depth", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; },
       "colour count 257 exceeds 256"},
      {"table at 24 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 24, h.biClrUsed = 1000; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BITMAPINFOHEADER h;
    // The starting header has 20000 pixels, far below the limit, so a refusal comes from the one
    // change the case makes.
    h.biWidth = 10000, h.biHeight = 2, h.biBitCount = 8;
    c.change(h);
    EXPECT_EQ(DibHeaderProblem(h), c.problem);
  }
  // 20 bits round up to 32, 72 bits to 96 and 33 bits to 64, giving 4, 12 and 8 bytes.
  EXPECT_EQ(DibRowBytes(5, 4), 4u);
  EXPECT_EQ(DibRowBytes(3, 24), 12u);
  EXPECT_EQ(DibRowBytes(33, 1), 8u);
}

TEST(GdiBitmap, DibsDrawnToTheDevicePlaceAndStretch) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
  SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 8, 8, WHITENESS);
  Dib dib(2, 2, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  // The highest bit is the leftmost pixel: 0x40 is 01 followed by zeros, 0x80 is 10.
  dib.Bits()[0] = 0x40;        // bottom row: white black... first pixel 0 (black), second 1 (white)
  dib.Bits()[dib.row] = 0x80;  // top row: white, black
  SetDIBitsToDevice(dc, 3, 4, 2, 2, 0, 0, 0, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS);
  // The image's top left corner lands on (3, 4), so row 4 shows the second stored row and row 5
  // the first.
  EXPECT_EQ(Px(dc, 3, 4), kWhite);
  EXPECT_EQ(Px(dc, 4, 4), kBlack);
  EXPECT_EQ(Px(dc, 3, 5), kBlack);
  EXPECT_EQ(Px(dc, 4, 5), kWhite);
  EXPECT_EQ(Px(dc, 2, 4), kWhite);
  // Clears the first drawing, so its black pixels cannot pass for stretched ones.
  PatBlt(dc, 0, 0, 8, 8, WHITENESS);
  StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 2, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  // Each source pixel now covers a 4 by 4 block, so x or y changes block between 3 and 4.
  EXPECT_EQ(Px(dc, 3, 3), kWhite);
  EXPECT_EQ(Px(dc, 4, 3), kBlack);
  EXPECT_EQ(Px(dc, 3, 4), kBlack);
  EXPECT_EQ(Px(dc, 7, 7), kWhite);
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST(GdiBitmap, MonochromeBitsAndCompatibility) {
  // 0xA0 starts with 1010 and 0x50 with 0101; a set bit reads as white.
  const BYTE bits[4] = {0xA0, 0x00, 0x50, 0x00};  // rows padded to 16 bits
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, mono);
  EXPECT_EQ(Px(dc, 0, 0), kWhite);
  EXPECT_EQ(Px(dc, 1, 0), kBlack);
  EXPECT_EQ(Px(dc, 1, 1), kWhite);
  // Drawing into a monochrome bitmap maps colours to black or white.
  SetPixel(dc, 0, 1, RGB(200, 200, 50));
  SetPixel(dc, 2, 1, RGB(90, 90, 200));
  EXPECT_EQ(Px(dc, 0, 1), kWhite);
  EXPECT_EQ(Px(dc, 2, 1), kBlack);
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(mono, 4, back), 4);
  EXPECT_EQ(back[0], 0xA0);
  // The second row was 0101. Setting pixel 0 to white and leaving pixel 2 black makes it 1101, or
  // 0xD0.
  EXPECT_EQ(back[2], 0xD0);
  // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps are monochrome.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP compat = CreateCompatibleBitmap(fresh, 4, 4);
  BITMAP info;
  GetObject(compat, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(compat);
  DeleteDC(fresh);
  DeleteDC(dc);
  DeleteObject(mono);
}

TEST(GdiBitmap, MapSizedMemoryBitmapTakesDrawing) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(1600, 1200, 1, 32, nullptr);
  ASSERT_NE(SelectObject(dc, bm), nullptr);
  PatBlt(dc, 0, 0, 1600, 1200, WHITENESS);
  SetMapMode(dc, MM_LOMETRIC);
  // In MM_LOMETRIC y grows upwards, so the origin is moved to the bottom edge to bring positive
  // coordinates into the bitmap.
  SetViewportOrgEx(dc, 0, 1200, nullptr);
  HBRUSH b = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255));
  SelectObject(dc, b);
  Rectangle(dc, 100, 100, 4000, 3000);
  // Px passes logical coordinates to GetPixel, so the mapping must return to pixels before
  // reading.
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  EXPECT_EQ(Px(dc, 1599, 0), kWhite);
  // 100 units are 10 mm, about 38 pixels at 96 dpi. The rectangle's lower edge maps to 1162 and is
  // excluded, so its last row is 1161.
  EXPECT_EQ(Px(dc, 38, 1200 - 38 - 1), kBlack);  // the frame's corner
  // Takes the hatch brush out of the DC, so that DeleteObject can release it at once.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
  DeleteDC(dc);
  DeleteObject(bm);
}

}  // namespace

namespace {

TEST(GdiBitmap, PackedDibsAreCheckedAgainstTheirSize) {
  Dib dib(3, 2, 4, {{0, 0, 0, 0}, {0, 0, 255, 0}});
  dib.Bits()[0] = 0x01;  // bottom row: black, red (the high nibble comes first)
  const BYTE* data = dib.bytes.data();
  // The block is 56 bytes: 40 of header, 8 for two colours and two rows of 4.
  DWORD size = DWORD(dib.bytes.size());
  HBITMAP bm = CreateBitmapFromPackedDib(data, size);
  ASSERT_NE(bm, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bm);
  EXPECT_EQ(Px(dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(Px(dc, 0, 1), kBlack);
  DeleteDC(dc);
  DeleteObject(bm);
  EXPECT_EQ(CreateBitmapFromPackedDib(data, size - 1), nullptr);  // a row cut short
  EXPECT_EQ(CreateBitmapFromPackedDib(data, 39), nullptr);
  std::vector<BYTE> huge = dib.bytes;
  // Byte 32 is the lowest byte of biClrUsed, and four bits can index 16 colours.
  huge[32] = 200;  // more colours than four bits can index
  EXPECT_EQ(CreateBitmapFromPackedDib(huge.data(), DWORD(huge.size())), nullptr);
}

TEST(GdiBitmap, SystemCheckBoxesHaveFourByThreeCells) {
  HBITMAP bm = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
  ASSERT_NE(bm, nullptr);
  BITMAP info;
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmWidth % 4, 0);
  EXPECT_EQ(info.bmHeight % 3, 0);
  int cw = info.bmWidth / 4, ch = info.bmHeight / 3;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bm);
  // Collects one cell's pixels row by row, so that two cells compare as whole vectors. A bitmap 52
  // wide has cells of 13, and column 1 starts at x 13.
  auto cell = [&](int col, int row) {
    std::vector<COLORREF> v;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) v.push_back(Px(dc, col * cw + x, row * ch + y));
    return v;
  };
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(cell(0, row) != cell(1, row)) << row;  // checked shows
  EXPECT_TRUE(cell(0, 0) != cell(0, 1));               // box and radio differ
  DeleteDC(dc);
  DeleteObject(bm);
}

}  // namespace
