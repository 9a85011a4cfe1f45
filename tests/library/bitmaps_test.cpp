// DIB images from BMP files and resources (every depth, damaged files refused), opaque and
// transparent drawing, DIBs from device bitmaps and back, palettes, the palette builder and
// the gradient.
#include "library/bitmaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "library/bytes.h"
#include "library/colour.h"
#include "library/palbuild.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "tests/support/memory_dc.h"

namespace {

// The path comes back as a temporary string, so a c_str() taken from it is good just until the end
// of the statement that calls this.
std::string Fixture(const char* name) { return std::string(KESTROV_TEST_DATA) + "/bmp/" + name; }

// A colour memory DC of w x h filled with `fill`.
struct Canvas : MemoryDc {
  Canvas(int w, int h, COLORREF fill) : MemoryDc(w, h) { Fill(fill); }
};

// GetPaletteEntries with a null buffer copies nothing and returns the number of entries. A null
// palette counts as 0, so an image without a colour table can be compared in the same way as one
// that has one.
UINT PaletteSize(HPALETTE palette) {
  return palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0;
}

struct LoadCase {
  const char* file;
  int width, height;
  DWORD colours;
  // Point (0, 0) is the top left pixel as drawn, whichever way the rows are stored in the file.
  std::vector<std::pair<POINT, COLORREF>> pixels;  // top-down
};

TEST(DibImage, LoadsEveryDepthWithItsPaletteAndDrawsTheRightWayUp) {
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
  const std::vector<LoadCase> cases = {
      {"depth1.bmp",
       4,
       3,
       2,
       {{{1, 0}, 0}, {{0, 0}, RGB(255, 255, 255)}, {{3, 2}, RGB(255, 255, 255)}}},
      {"depth4.bmp",
       5,
       3,
       16,
       {{{0, 0}, 0}, {{1, 0}, RGB(16, 16, 16)}, {{4, 2}, RGB(224, 224, 224)}}},
      {"depth8.bmp", 3, 2, 256, {{{0, 0}, red}, {{1, 0}, green}, {{2, 0}, red}, {{1, 1}, blue}}},
      {"depth24.bmp",
       3,
       2,
       0,
       {{{0, 0}, RGB(10, 20, 30)}, {{2, 1}, RGB(200, 100, 50)}, {{1, 0}, RGB(255, 0, 255)}}},
      {"depth32.bmp", 2, 1, 0, {{{0, 0}, RGB(10, 20, 30)}, {{1, 0}, RGB(40, 50, 60)}}},
      {"top-down-gap.bmp", 1, 2, 2, {{{0, 0}, red}, {{0, 1}, blue}}},
      {"size-image-too-small.bmp", 1, 2, 0, {{{0, 0}, red}, {{0, 1}, blue}}},
  };
  // Each image goes through the whole cycle: load into memory, turn into a bitmap, draw, free. An
  // ASSERT that fails here ends the test, so later files are not tried.
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.file);
    DibImage image;
    ASSERT_TRUE(DibLoadFile(&image, Fixture(c.file).c_str(), CLR_INVALID));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // The size is packed with the width in the low word and the height in the high word: 5 x 3
    // gives 5 | 3 << 16 = 196613.
    EXPECT_EQ(DibGetSize(&image), DWORD(c.width | c.height << 16));
    EXPECT_EQ(image.colourCount, c.colours);
    EXPECT_EQ(PaletteSize(image.palette), c.colours) << "one palette entry per table entry";
    LPBITMAPINFOHEADER header = DibLock(&image);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biClrUsed, c.colours);
    // The image size must be the one worked out from width, height and depth, not the one stored
    // in the file, or the file with too small a size would carry its wrong value into memory.
    EXPECT_EQ(header->biSizeImage, DibImageBytes(c.width, c.height, header->biBitCount));
    DibUnlock(&image);
    ASSERT_TRUE(DibCreateBitmap(&image, nullptr, TRUE));
    EXPECT_EQ(image.memory, nullptr) << "the memory goes once the bitmap exists";
    // The canvas is larger than the images and they are drawn at (2, 3), so a drawing that ignored
    // the point would put the pixels in the wrong place. The widest image, 5 x 3, covers x 2 to 6
    // and y 3 to 5.
    Canvas canvas(8, 8, RGB(1, 2, 3));
    POINT at{2, 3};
    ASSERT_TRUE(DibDraw(&image, canvas.dc, &at));
    for (auto [p, colour] : c.pixels)
      EXPECT_EQ(canvas.At(2 + p.x, 3 + p.y), colour) << p.x << "," << p.y;
    // The pixel just left of the image keeps the canvas colour, which shows that drawing stays
    // inside the image's own width.
    EXPECT_EQ(canvas.At(1, 3), RGB(1, 2, 3));
    DibFree(&image);
    EXPECT_EQ(image.bitmap, nullptr);
    EXPECT_EQ(image.palette, nullptr);
  }
}

TEST(DibImage, DamagedOrForeignFilesAreRefusedWithTheirReasonAndLeaveTheImageEmpty) {
  struct Case {
    const char* file;
    const char* reason;
  };
  // The expected texts carry the numbers that decide each refusal: a table of 16 bytes at offset
  // 54 ends at 70, past a file of 62. The count 1073741825 has to be refused as a count, because
  // times 4 bytes an entry it wraps to 4 in 32 bits and would look like a tiny table.
  const Case cases[] = {
      {"header-12-bytes.bmp", "header size 12 is below 40"},
      {"not-bm.bmp", "not a BMP file (it does not begin with \"BM\")"},
      {"truncated-colour-table.bmp",
       "the colour table needs 16 bytes at offset 54, the file has 62"},
      {"truncated-rows.bmp", "the rows need 48 bytes at offset 54, the file has 74"},
      {"colour-count-huge.bmp", "colour count 1073741825 exceeds 256"},
      {"colour-count-above-depth.bmp", "colour count 17 exceeds 16"},
      {"zero-height.bmp", "height 0"},
      {"width-huge.bmp", "pixel count 2147483647 exceeds 67108864"},
      {"depth16.bmp", "depth 16 is not 1, 4, 8, 24 or 32 bits"},
      {"compressed.bmp", "compression 1 is not read"},
      {"bit-offset-past-end.bmp", "the rows need 4 bytes at offset 5000, the file has 58"},
      {"file-header-short.bmp", "the file header needs 14 bytes at offset 0, 4 remain"},
      {"no-such-file.bmp", "No such file or directory"},
  };
  // One image serves for all cases and starts out loaded, with a palette and a transparent colour.
  // The first refusal must therefore clear what an earlier load left, not merely leave a new image
  // untouched.
  DibImage image;
  ASSERT_TRUE(DibLoadFile(&image, Fixture("depth8.bmp").c_str(), RGB(1, 1, 1)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string reason;
    EXPECT_FALSE(DibLoadFile(&image, Fixture(c.file).c_str(), RGB(0, 0, 0), &reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(image.memory, nullptr);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.transparent, CLR_INVALID);
    // An emptied image has no memory to build from, so making a bitmap must fail and not crash.
    EXPECT_FALSE(DibCreateBitmap(&image, nullptr, FALSE));
  }
}

// The header of an 8-bit 10,000 x 10,000 BMP, its colour table and two rows: the library's
// limits let it through, the platform cannot draw it, so the one check refuses it at load.
std::vector<BYTE> HugeBmpStart() {
  // File header, info header, 256 table entries of 4 bytes and two rows make 21078 bytes. A row of
  // 10000 one-byte pixels is already a multiple of 4 and needs no padding.
  std::vector<BYTE> bytes(14 + 40 + 1024 + 2 * 10000);
  // Size, planes and compression are written below without being set here, so this relies on the
  // defaults that the platform's header type gives its members.
  BITMAPINFOHEADER h;
  h.biWidth = h.biHeight = 10000;
  h.biBitCount = 8;
  ByteWriter w(bytes.data(), bytes.size());
  w.U8('B').U8('M').U32(DWORD(bytes.size())).U32(0).U32(14 + 40 + 1024);
  w.U32(h.biSize)
      .I32(h.biWidth)
      .I32(h.biHeight)
      .U16(h.biPlanes)
      .U16(h.biBitCount)
      .U32(h.biCompression);
  // The six fields above take 20 of the header's 40 bytes and this zeroes the other 20. A colour
  // count of 0 stands for the full table, 256 entries at 8 bits. The table and the rows stay zero
  // from the vector.
  w.Fill(20, 0);
  EXPECT_TRUE(w.Ok());
  return bytes;
}

TEST(DibImage, AHeaderThePlatformCannotDrawIsRefusedAtLoadWithThePlatformsReason) {
  std::vector<BYTE> bytes = HugeBmpStart();
  const char* reason = "pixel count 100000000 exceeds 67108864";
  // The source is read a second time after the height in the vector has been changed, so it has to
  // look at the vector's own bytes. The vector must outlive it and must not be resized.
  MemoryByteSource source(bytes.data(), bytes.size());
  DibImage image;
  std::string why;
  EXPECT_FALSE(DibLoadSource(&image, source, CLR_INVALID, &why));
  EXPECT_EQ(why, reason);
  EXPECT_EQ(image.memory, nullptr);
  // The same header now goes to the other entry points, past the 14 bytes of the file header.
  // 10000 x 10000 is 100000000 pixels, above the limit of 67108864, and each of them must refuse
  // it in its own way: a reason, a size of 0, a null bitmap.
  ByteReader in(bytes.data() + 14, 40);
  BITMAPINFOHEADER h = DibReadInfoHeader(in);
  ASSERT_TRUE(in.Ok());
  EXPECT_EQ(DibHeaderProblem(h), reason);
  EXPECT_EQ(PackedDibFixHeader(&h), 0u);
  EXPECT_EQ(CreateBitmapFromPackedDib(bytes.data() + 14, DWORD(bytes.size() - 14)), nullptr);
  // Two rows high, the same bytes load in both.
  ByteWriter(bytes.data() + 22, 4).I32(2);
  // Offset 22 is the height: 14 bytes of file header, then 4 of header size and 4 of width. With a
  // height of 2 the rows need 20000 bytes, exactly what the buffer holds after the table.
  EXPECT_TRUE(DibLoadSource(&image, source, CLR_INVALID, &why)) << why;
  EXPECT_EQ(image.width, 10000);
  EXPECT_EQ(image.height, 2);
  HBITMAP bitmap = CreateBitmapFromPackedDib(bytes.data() + 14, DWORD(bytes.size() - 14));
  EXPECT_NE(bitmap, nullptr);
  DeleteObject(bitmap);
  DibFree(&image);
}

TEST(DibImage, HeadersAreCompletedOnlyWhenSafe) {
  BITMAPINFOHEADER h;
  h.biWidth = 5, h.biHeight = 3, h.biBitCount = 4;
  // Five pixels of 4 bits are 20 bits, so 3 bytes, padded to a row of 4; three rows make 12. The
  // missing colour count is filled in as 16, the full table for this depth.
  EXPECT_EQ(PackedDibFixHeader(&h), 12u);
  EXPECT_EQ(h.biClrUsed, 16u);
  BITMAPINFOHEADER deep;
  deep.biWidth = 3, deep.biHeight = -2, deep.biBitCount = 32;
  // A negative height marks top-down rows and counts by its absolute value: 3 pixels of 4 bytes
  // are 12 a row, times 2 is 24.
  EXPECT_EQ(PackedDibFixHeader(&deep), 24u);
  EXPECT_EQ(deep.biClrUsed, 0u) << "no table is made up at depths above 8";
  // The copy is taken after the header was completed, so its size field is the one thing left that
  // can cause the refusal.
  BITMAPINFOHEADER old = h;
  old.biSize = 12;
  EXPECT_EQ(PackedDibFixHeader(&old), 0u);
  EXPECT_EQ(DibRowBytes(5, 4), 4u);
  // Nine bytes of pixels are padded to 12, because rows end on a 4-byte boundary.
  EXPECT_EQ(DibRowBytes(3, 24), 12u);
}

TEST(DibImage, BitmapResourcesLoadAndMissingOnesFail) {
  DibImage image;
  // Resource 30004 must be linked into the test program and 31999 must not be, or both halves of
  // this test lose their meaning.
  ASSERT_TRUE(DibLoadResourceId(&image, nullptr, 30004, CLR_INVALID));
  EXPECT_TRUE(image.fromResource);
  EXPECT_GT(image.width, 0);
  EXPECT_TRUE(DibCreateBitmap(&image, nullptr, TRUE));
  // Once the bitmap exists the image no longer depends on the resource, so the mark goes too.
  EXPECT_FALSE(image.fromResource);
  DibFree(&image);
  EXPECT_FALSE(DibLoadResourceId(&image, nullptr, 31999, CLR_INVALID));
  EXPECT_EQ(image.memory, nullptr);
  PackedDibResource res;
  ASSERT_TRUE(PackedDibLoadResource(nullptr, 30004, &res));
  EXPECT_EQ(res.header->biSize, 40u);
  // The image size is filled in during loading, so a caller can rely on it even where the resource
  // stores 0.
  EXPECT_NE(res.header->biSizeImage, 0u);
  PackedDibFreeResource(&res);
  EXPECT_EQ(res.resource, nullptr);
}

TEST(DibImage, TransparentPixelsLeaveTheTargetWhateverItsColoursAndTheImageIsKept) {
  DibImage image;
  ASSERT_TRUE(DibLoadFile(&image, Fixture("depth24.bmp").c_str(), RGB(255, 0, 255)));
  ASSERT_TRUE(DibCreateBitmap(&image, nullptr, TRUE));
  Canvas canvas(5, 4, RGB(0, 128, 0));
  // A drawing style left other colours in the target.
  SetTextColor(canvas.dc, RGB(255, 255, 0));
  // Drawing through a mask uses the target's text and background colours, so odd values here would
  // tint the result if the drawing did not set its own. They must also be back in place
  // afterwards.
  SetBkColor(canvas.dc, RGB(0, 0, 200));
  RECT area{0, 0, 5, 4};
  // The 3 x 2 image in a 5 x 4 area starts at ((5 - 3) / 2, (4 - 2) / 2) = (1, 1).
  ASSERT_TRUE(DibDrawCentred(&image, canvas.dc, area));  // at (1, 1)
  EXPECT_EQ(canvas.At(1, 1), RGB(10, 20, 30));
  EXPECT_EQ(canvas.At(3, 2), RGB(200, 100, 50));
  // The first four points fall on image pixels (1, 0), (2, 0), (0, 1) and (1, 1), which have the
  // transparent colour. The last two are corners outside the image.
  for (POINT p : {POINT{2, 1}, POINT{3, 1}, POINT{1, 2}, POINT{2, 2}, POINT{0, 0}, POINT{4, 3}})
    EXPECT_EQ(canvas.At(p.x, p.y), RGB(0, 128, 0)) << p.x << "," << p.y;
  EXPECT_EQ(GetTextColor(canvas.dc), RGB(255, 255, 0));
  EXPECT_EQ(GetBkColor(canvas.dc), RGB(0, 0, 200));
  // The image's own bitmap has its transparent colour back.
  image.transparent = CLR_INVALID;
  // With no transparent colour and no point, the image is copied whole to (0, 0). Magenta at (1,
  // 0) shows that the masked drawing did not leave the bitmap altered.
  DibDraw(&image, canvas.dc, nullptr);
  EXPECT_EQ(canvas.At(1, 0), RGB(255, 0, 255));
  EXPECT_EQ(canvas.At(0, 0), RGB(10, 20, 30));
  DibFree(&image);
}

TEST(PackedDib, DibFromBitmapRoundTripsThePixels) {
  Canvas canvas(5, 3, RGB(255, 255, 255));
  SetPixel(canvas.dc, 0, 0, RGB(1, 2, 3));
  SetPixel(canvas.dc, 4, 2, RGB(250, 128, 7));
  // GDI wants a bitmap out of any device context while its bits are read, so it is swapped out
  // first and selected again afterwards for the canvas to clean up.
  SelectObject(canvas.dc, canvas.old);
  HGLOBAL dib = DibFromBitmap(canvas.bm, nullptr);
  SelectObject(canvas.dc, canvas.bm);
  ASSERT_NE(dib, nullptr);
  auto* h = static_cast<LPBITMAPINFOHEADER>(GlobalLock(dib));
  EXPECT_EQ(h->biBitCount, 24);
  EXPECT_EQ(h->biWidth, 5);
  EXPECT_EQ(h->biHeight, 3);
  EXPECT_GE(GlobalSize(dib), 40 + PackedDibColourTableSize(h) + PackedDibImageSize(h));
  // Bottom-up rows, blue first.
  const BYTE* bits = PackedDibGetBits(h);
  // A row of 5 pixels takes 15 bytes, padded to 16. The top row is stored last, at 2 * 16, and its
  // first pixel RGB(1, 2, 3) lies there as 3, 2, 1.
  EXPECT_EQ(bits[2 * 16 + 0], 3);
  EXPECT_EQ(bits[2 * 16 + 2], 1);
  GlobalUnlock(dib);
  HBITMAP back = PackedDibToBitmap(dib, nullptr);
  ASSERT_NE(back, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, back);
  EXPECT_EQ(GetPixel(mem, 0, 0) & 0xFFFFFF, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(mem, 4, 2) & 0xFFFFFF, RGB(250, 128, 7));
  EXPECT_EQ(GetPixel(mem, 2, 1) & 0xFFFFFF, RGB(255, 255, 255));
  // The bitmap must leave the device context before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(back);
  // A block shorter than its header promises is refused.
  GlobalReAlloc(dib, 60, 0);
  // The header still asks for 40 bytes plus three rows of 16, 88 in all, and the block now has 60.
  // The size has to come from the block itself and not from the header.
  EXPECT_EQ(PackedDibToBitmap(dib, nullptr), nullptr);
  GlobalFree(dib);
}

// A block holding a 12-byte core header is shorter than the header the program reads: it is
// refused before a byte past its end is looked at.
TEST(PackedDib, BlockShorterThanAnInfoHeaderIsRefused) {
  std::ifstream in(Fixture("core-header-shorter-than-info-header.dib"), std::ios::binary);
  // The extra brackets round the first argument keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A fixture that cannot be opened gives an empty string and stops the test here, where the
  // refusals below would otherwise pass for the wrong reason.
  ASSERT_EQ(bytes.size(), 28u);
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
  auto* block = static_cast<BYTE*>(GlobalLock(dib));
  std::memcpy(block, bytes.data(), bytes.size());
  EXPECT_EQ(CreateBitmapFromPackedDib(block, DWORD(bytes.size())), nullptr);
  GlobalUnlock(dib);
  // This path gets a handle and no length, so it has to ask the block for its size before it reads
  // a 40-byte header.
  EXPECT_EQ(PackedDibToBitmap(dib, nullptr), nullptr);
  GlobalFree(dib);
}

// A COLORREF keeps red in its lowest byte, while an RGBQUAD stores blue first. The quad {3, 2, 1,
// 0} must therefore come out with red 1 and blue 3; a plain copy would swap them.
TEST(Palettes, MadeFromColoursAndQuadsInTheirOwnChannelOrders) {
  const COLORREF colours[] = {RGB(1, 2, 3), RGB(250, 0, 9)};
  HPALETTE a = PalCreateFromColours(2, colours);
  const RGBQUAD quads[] = {{3, 2, 1, 0}};  // blue, green, red
  HPALETTE b = PalCreateFromRgbQuads(1, quads);
  PALETTEENTRY e[2];
  ASSERT_EQ(GetPaletteEntries(a, 0, 2, e), 2u);
  EXPECT_EQ(e[1].peRed, 250);
  EXPECT_EQ(e[1].peBlue, 9);
  ASSERT_EQ(GetPaletteEntries(b, 0, 1, e), 1u);
  EXPECT_EQ(e[0].peRed, 1);
  EXPECT_EQ(e[0].peBlue, 3);
  DeleteObject(a);
  DeleteObject(b);
  EXPECT_EQ(PalCreateFromColours(0, colours), nullptr);
  // A true-colour display has no system palette to copy.
  HDC screen = GetDC(nullptr);
  EXPECT_LE(PalGetDeviceEntries(screen), 0);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(PalCopySystemPalette(), nullptr);
}

TEST(PaletteBuilder, CollectsUpTo256DistinctColoursAndRefusesReservedOnes) {
  PaletteBuilder* builder = PalBuilderNew(nullptr);
  EXPECT_EQ(PalBuilderCount(builder), 0);
  EXPECT_TRUE(PalBuilderAddColour(builder, RGB(1, 2, 3), FALSE));
  EXPECT_FALSE(PalBuilderAddColour(builder, RGB(1, 2, 3), FALSE));
  // The colour with a set top byte must count as the one already there, so the byte is dropped
  // before the comparison.
  EXPECT_FALSE(PalBuilderAddColour(builder, RGB(1, 2, 3) | 0x01000000, FALSE))
      << "flags byte ignored";
  EXPECT_EQ(PalBuilderCount(builder), 1);
  // With TRUE a colour is added even if it is already present, which brings the count to 2. The
  // reserved values below are refused even so.
  EXPECT_TRUE(PalBuilderAddColour(builder, RGB(1, 2, 3), TRUE));
  EXPECT_FALSE(PalBuilderAddColour(builder, kClrNone, TRUE));
  EXPECT_FALSE(PalBuilderAddColour(builder, kClrDeferred, TRUE));
  EXPECT_EQ(PalBuilderCount(builder), 2);
  // These 300 colours differ from each other and from the two entries already held, so the first
  // 254 fill the builder and the rest are turned away.
  for (int i = 0; i < 300; ++i) PalBuilderAddColour(builder, RGB(i % 256, i / 256, 7), FALSE);
  EXPECT_EQ(PalBuilderCount(builder), 256);
  EXPECT_FALSE(PalBuilderAddColour(builder, RGB(9, 9, 9), FALSE));
  HPALETTE palette = PalBuilderCreatePalette(builder);
  EXPECT_EQ(PaletteSize(palette), 256u);
  // Making the palette ends the collecting: the count reads -1 and additions fail until a reset
  // starts the builder again at 0. The palette belongs to the caller, who deletes it.
  EXPECT_EQ(PalBuilderCount(builder), -1);
  EXPECT_FALSE(PalBuilderAddColour(builder, RGB(9, 9, 9), FALSE));
  PalBuilderReset(builder);
  EXPECT_EQ(PalBuilderCount(builder), 0);
  DeleteObject(palette);
  EXPECT_EQ(PalBuilderDelete(builder, 1), nullptr);
}

TEST(Gradient, HundredPixelsGetAHundredRisingStripes) {
  Canvas canvas(100, 3, RGB(9, 9, 9));
  // The bottom edge is exclusive, so rows 0 and 1 are filled and row 2 must keep the canvas
  // colour.
  RECT r{0, 0, 100, 2};
  ClrFillGradient(canvas.dc, r, RGB(0, 0, 0), RGB(255, 255, 255), TRUE);
  std::set<COLORREF> seen;
  for (int x = 0; x < 100; ++x) {
    COLORREF c = canvas.At(x, 0);
    EXPECT_EQ(canvas.At(x, 1), c);
    EXPECT_EQ(GetRValue(c), GetBValue(c));
    if (x > 0) {
      // A strict rise is possible because 256 grey levels spread over 100 columns give about two
      // and a half levels a step, so no two neighbours need share one.
      EXPECT_GT(GetRValue(c), GetRValue(canvas.At(x - 1, 0))) << x;
    }
    seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(canvas.At(50, 2), RGB(9, 9, 9));
  RECT rows{0, 0, 4, 3};
  // FALSE runs the gradient down the rows. From pure red to pure blue, what red loses blue gains,
  // so the two channels add up to 255.
  ClrFillGradient(canvas.dc, rows, RGB(255, 0, 0), RGB(0, 0, 255), FALSE);
  EXPECT_EQ(GetRValue(canvas.At(0, 0)), 255 - GetBValue(canvas.At(0, 0)));
  EXPECT_GT(GetBValue(canvas.At(0, 2)), GetBValue(canvas.At(0, 0)));
}

}  // namespace

namespace {

// A 4 x 2 bitmap: red top row, blue bottom row.
HBITMAP TwoRows() {
  Canvas c(4, 2, RGB(255, 0, 0));
  RECT bottom{0, 1, 4, 2};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(c.dc, &bottom, blue);
  DeleteObject(blue);
  // A bitmap can be selected into just one device context at a time, so it has to leave this one
  // before a caller can draw it elsewhere. The caller owns it and deletes it.
  SelectObject(c.dc, c.old);
  HBITMAP b = c.bm;
  c.bm = CreateBitmap(1, 1, 1, 32, nullptr);  // the canvas frees this one instead
  c.old = SelectObject(c.dc, c.bm);
  return b;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A popup window has no frame, so its client area is the full w x h that the centring sums in the
// tests count on. Later calls find the class already registered with the same settings, so the
// result of RegisterClass is not looked at. The caller destroys the window.
HWND PlainWindow(int w, int h) {
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "BitmapsTestWindow";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("BitmapsTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                           nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, w);
  return hwnd;
}

}  // namespace

TEST(DeviceBitmaps, DrawnTheRightWayUpInYUpModesAndCentredOnTheAxesAsked) {
  HBITMAP bitmap = TwoRows();
  {
    Canvas canvas(40, 40, RGB(9, 9, 9));
    // In this mode y grows upwards and a unit is a tenth of a millimetre. The bitmap must still
    // come out upright and 4 x 2 pixels in size.
    SetMapMode(canvas.dc, MM_LOMETRIC);
    BmpDrawAt(canvas.dc, nullptr, 0, 0, bitmap, nullptr);
    // Back to pixel units, so that the canvas is read at device positions.
    SetMapMode(canvas.dc, MM_TEXT);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(0, 2), RGB(9, 9, 9)) << "drawn at the screen's size";
  }
  {
    HWND hwnd = PlainWindow(20, 10);
    Canvas canvas(20, 10, RGB(9, 9, 9));
    BmpDrawAt(canvas.dc, hwnd, 1, -1, bitmap, nullptr);  // y centred: (10 - 2) / 2
    EXPECT_EQ(canvas.At(1, 4), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(1, 5), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(1, 3), RGB(9, 9, 9));
    // Without a rectangle the bitmap fills the window's client area of 20 x 10: each of its two
    // rows covers five lines, red 0 to 4 and blue 5 to 9.
    BmpStretchTo(canvas.dc, hwnd, nullptr, bitmap, nullptr);
    EXPECT_EQ(canvas.At(19, 4), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(0, 5), RGB(0, 0, 255));
    EXPECT_EQ(GetStretchBltMode(canvas.dc), BLACKONWHITE) << "the stretch mode is put back";
    // The 4 x 4 target gives each bitmap row two lines, red on 2 and 3, blue on 4 and 5. Right and
    // bottom are exclusive, so (6, 6) stays as it was.
    RECT part{2, 2, 6, 6};
    Canvas small(8, 8, RGB(9, 9, 9));
    BmpStretchTo(small.dc, nullptr, &part, bitmap, nullptr);
    EXPECT_EQ(small.At(5, 3), RGB(255, 0, 0));
    EXPECT_EQ(small.At(2, 5), RGB(0, 0, 255));
    EXPECT_EQ(small.At(6, 6), RGB(9, 9, 9));
    // A copy of a window's client area holds its pixels.
    HDC dc = GetDC(hwnd);
    BitBlt(dc, 0, 0, 20, 10, canvas.dc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, dc);
    // Rows 4 and 5 lie either side of the colour change, so the 3 x 2 copy has a red row above a
    // blue one and a wrong offset would show.
    RECT area{0, 4, 3, 6};
    HBITMAP copy = BmpFromWindowRect(hwnd, area);
    ASSERT_NE(copy, nullptr);
    Canvas back(3, 2, RGB(9, 9, 9));
    BmpDrawAt(back.dc, nullptr, 0, 0, copy, nullptr);
    EXPECT_EQ(back.At(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(back.At(0, 1), RGB(0, 0, 255));
    DeleteObject(copy);
    // Left equals right, so there is no width to copy and the result is null, not an empty bitmap.
    RECT none{3, 3, 3, 9};
    EXPECT_EQ(BmpFromWindowRect(hwnd, none), nullptr);
    DestroyWindow(hwnd);
  }
  DeleteObject(bitmap);
}

TEST(PackedDib, DrawnAtAPointCentredOrOverTheWholeClientArea) {
  DibImage image;
  ASSERT_TRUE(DibLoadFile(&image, Fixture("depth8.bmp").c_str(), CLR_INVALID));
  // The header pointer is used by the drawing calls below and stays valid until the unlock, so the
  // image is kept locked up to then.
  LPBITMAPINFOHEADER header = DibLock(&image);
  HWND hwnd = PlainWindow(9, 6);
  Canvas canvas(9, 6, RGB(9, 9, 9));
  POINT centred{-1, 1};  // x: (9 - 3) / 2
  PackedDibDraw(canvas.dc, hwnd, &centred, header, image.palette);
  EXPECT_EQ(canvas.At(3, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(4, 1), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(4, 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(2, 1), RGB(9, 9, 9));
  // Without a point the 3 x 2 image is stretched over the 9 x 6 client area, 3 pixels to one: (4,
  // 0) shows image pixel (1, 0) and (8, 5) shows (2, 1). A null palette is accepted.
  PackedDibDraw(canvas.dc, hwnd, nullptr, header, nullptr);
  EXPECT_EQ(canvas.At(4, 0), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(8, 5), RGB(0, 0, 255));
  HPALETTE palette = PackedDibCreatePalette(header);
  EXPECT_EQ(PaletteSize(palette), 256u);
  DeleteObject(palette);
  EXPECT_TRUE(DibOnQueryNewPalette(&image, hwnd)) << "a palette's entries are realised";
  // Realising a palette sends the palette-changed message round again, so a window that answered
  // its own change would set off an endless exchange.
  EXPECT_FALSE(DibOnPaletteChanged(&image, hwnd, hwnd)) << "its own change is ignored";
  EXPECT_TRUE(DibOnPaletteChanged(&image, hwnd, nullptr));
  DibUnlock(&image);
  DibFree(&image);
  // Freeing the image took its palette away, so there is nothing left to realise.
  EXPECT_FALSE(DibOnQueryNewPalette(&image, hwnd));
  DestroyWindow(hwnd);
}

TEST(Gradient, CaptionRectangleLiesInsideTheFrameBelowTheTop) {
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "BitmapsCaptionWindow";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("BitmapsCaptionWindow", "Title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                           20, 200, 100, nullptr, nullptr, nullptr, nullptr);
  RECT window, caption;
  GetWindowRect(hwnd, &window);
  WndGetCaptionRect(hwnd, &caption);
  const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  // The rectangle is measured from the window's own corner. The window stands at (10, 20) on the
  // screen, yet left is just the frame width.
  EXPECT_EQ(caption.left, fx);
  EXPECT_EQ(caption.top, fy);
  EXPECT_EQ(caption.right, window.right - window.left - fx);
  EXPECT_EQ(caption.bottom, fy + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER));
  ClrPaintGradientCaption(hwnd);  // the frame is the desktop's: nothing shows, nothing breaks
  DestroyWindow(hwnd);
}

TEST(DibImage, ChangedHeaderBytesAreRefusedOrLoadWithinTheirBlock) {
  std::FILE* in = std::fopen(Fixture("depth4.bmp").c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::vector<BYTE> original(200);
  // The buffer is cut to the bytes actually read. At least 54 must remain, because the loop below
  // overwrites each header byte in turn.
  original.resize(std::fread(original.data(), 1, original.size(), in));
  std::fclose(in);
  const std::string path = testing::TempDir() + "changed.bmp";
  for (size_t at = 0; at < 54; ++at) {
    // The three values reach zero, the sign bit and all bits set. In the top byte of the width,
    // 0xFF turns 5 into -16777211.
    for (BYTE value : {BYTE(0x00), BYTE(0x80), BYTE(0xFF)}) {
      std::vector<BYTE> bytes = original;
      bytes[at] = value;
      std::FILE* out = std::fopen(path.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
      DibImage image;
      // A refusal is a good outcome as long as the image holds no memory afterwards.
      if (!DibLoadFile(&image, path.c_str(), CLR_INVALID)) {
        EXPECT_EQ(image.memory, nullptr);
        continue;
      }
      SCOPED_TRACE(testing::Message() << "byte " << at << " = " << int(value));
      LPBITMAPINFOHEADER h = DibLock(&image);
      // Whatever the changed header now claims, the block has to hold the header, the colour table
      // and all the rows, or drawing would read past its end.
      EXPECT_GE(
          GlobalSize(image.memory),
          40 + PackedDibColourTableSize(h) + DibImageBytes(h->biWidth, h->biHeight, h->biBitCount));
      DibUnlock(&image);
      EXPECT_TRUE(DibCreateBitmap(&image, nullptr, TRUE));
      Canvas canvas(8, 8, 0);
      // The pixels are not compared, since a changed header may rightly give another picture. What
      // counts is that drawing gets through.
      DibDraw(&image, canvas.dc, nullptr);
      DibFree(&image);
    }
  }
  std::remove(path.c_str());
}
