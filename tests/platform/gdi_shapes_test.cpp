// Pens, brushes and shapes put the right pixels: excluded right and bottom edges, pen
// styles and widths, hatches, pattern brushes and fill modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "tests/support/memory_dc.h"

namespace {

// Draws with pens, brushes and shapes on small bitmaps and checks which pixels change. Row turns a
// line of pixels into text, and the expected strings show its code: # for the colour asked for, .
// for white and ? for another colour. At reads a single pixel. Selected keeps a pen or brush in a
// DC for the length of a scope. Tests that draw under another mapping go back to MM_TEXT before
// they read pixels, so that the positions are device pixels.
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kBlue = RGB(0, 0, 255);

// Owns the object passed in: the destructor first selects the previous object back, then deletes
// this one, since an object should not be deleted while a DC still uses it. Declare it after its
// MemoryDc, so that it is destroyed while the DC still exists.
struct Selected {
  HDC dc;
  HGDIOBJ obj, old;
  Selected(HDC d, HGDIOBJ o) : dc(d), obj(o), old(SelectObject(d, o)) {}
  ~Selected() {
    SelectObject(dc, old);
    DeleteObject(obj);
  }
};

TEST(GdiShapes, RectanglesExcludeTheirRightAndBottomEdges) {
  MemoryDc m(10, 8);
  Selected brush(m.dc, CreateSolidBrush(kRed));
  Rectangle(m.dc, 2, 2, 8, 6);
  EXPECT_EQ(m.Row(1), "..........");
  EXPECT_EQ(m.Row(2), "..######..");
  // Row looks for red here, so the black outline in columns 2 and 7 shows as ?.
  EXPECT_EQ(m.Row(3, kRed), "..?####?..");
  EXPECT_EQ(m.Row(5), "..######..");
  EXPECT_EQ(m.Row(6), "..........");

  // Without a pen the fill stops one pixel short on the right and at the bottom.
  MemoryDc n(10, 8);
  Selected brush2(n.dc, CreateSolidBrush(kRed));
  SelectObject(n.dc, GetStockObject(NULL_PEN));
  Rectangle(n.dc, 2, 2, 8, 6);
  EXPECT_EQ(n.Row(2, kRed), "..#####...");
  EXPECT_EQ(n.Row(4, kRed), "..#####...");
  EXPECT_EQ(n.Row(5, kRed), "..........");

  // FillRect covers left..right-1, top..bottom-1.
  MemoryDc f(10, 8);
  HBRUSH b = CreateSolidBrush(kBlue);
  RECT r{2, 2, 8, 6};
  FillRect(f.dc, &r, b);
  DeleteObject(b);
  EXPECT_EQ(f.Row(2, kBlue), "..######..");
  EXPECT_EQ(f.Row(5, kBlue), "..######..");
  EXPECT_EQ(f.Row(6, kBlue), "..........");
  // Framed: one pixel, the same rectangle.
  MemoryDc g(10, 8);
  FrameRect(g.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(g.Row(2), "..######..");
  EXPECT_EQ(g.Row(3), "..#....#..");
  EXPECT_EQ(g.Row(5), "..######..");
}

TEST(GdiShapes, LinesLeaveOutTheirLastPixel) {
  MemoryDc m(8, 3);
  MoveToEx(m.dc, 1, 1, nullptr);
  LineTo(m.dc, 6, 1);
  EXPECT_EQ(m.Row(1), ".#####..");
  POINT cur;
  GetCurrentPositionEx(m.dc, &cur);
  // The position moves to the end point although that pixel is not drawn, so a following LineTo
  // would start by drawing it.
  EXPECT_EQ(cur.x, 6);
  const POINT pts[] = {{0, 0}, {3, 0}, {3, 2}};
  MemoryDc p(5, 3);
  Polyline(p.dc, pts, 3);
  // The first segment leaves out the corner (3, 0) and the second draws it as its start. Only the
  // end of the whole polyline, (3, 2), stays white.
  EXPECT_EQ(p.Row(0), "####.");
  EXPECT_EQ(p.Row(1), "...#.");
  EXPECT_EQ(p.Row(2), ".....");
}

TEST(GdiShapes, PenStylesDrawTheirDashesOnePixelWide) {
  struct Case {
    int style;
    std::string start;
  } cases[] = {
      {PS_DASH, std::string(18, '#') + std::string(6, '.') + std::string(6, '#')},
      {PS_DOT, "###...###...###...###...###..."},
      {PS_DASHDOT, std::string(9, '#') + "......###......" + "######"},
      {PS_DASHDOTDOT, std::string(9, '#') + "...###...###...######"},
  };
  for (const Case& c : cases) {
    // Dashed styles stay one pixel wide whatever width is asked for, so rows 3 and 5 must remain
    // white even at 6. Thirty columns show at least one full period of each style; the longest is
    // 24 pixels.
    for (int width : {0, 1, 6}) {
      MemoryDc m(40, 9);
      SetBkMode(m.dc, TRANSPARENT);
      Selected pen(m.dc, CreatePen(c.style, width, kBlack));
      MoveToEx(m.dc, 0, 4, nullptr);
      LineTo(m.dc, 40, 4);
      EXPECT_EQ(m.Row(4, kBlack, 0, 30), c.start) << c.style << " width " << width;
      EXPECT_EQ(m.Row(3), std::string(40, '.')) << c.style << " width " << width;
      EXPECT_EQ(m.Row(5), std::string(40, '.')) << c.style << " width " << width;
    }
  }
  // Opaque mode fills the gaps with the background colour.
  MemoryDc m(12, 1);
  SetBkColor(m.dc, kRed);
  Selected pen(m.dc, CreatePen(PS_DOT, 0, kBlack));
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 12, 0);
  EXPECT_EQ(m.At(1, 0), kBlack);
  // Column 4 lies in the first gap, columns 3 to 5.
  EXPECT_EQ(m.At(4, 0), kRed);
}

TEST(GdiShapes, PenWidthZeroIsOnePixelInAnyMappingAndSolidPensScale) {
  MemoryDc m(60, 60);
  SetMapMode(m.dc, MM_LOMETRIC);
  SetViewportOrgEx(m.dc, 0, 60, nullptr);
  {
    Selected pen(m.dc, CreatePen(PS_SOLID, 0, kBlack));
    MoveToEx(m.dc, 0, 100, nullptr);  // device row 60 - 38 = 22
    LineTo(m.dc, 150, 100);
  }
  {
    // 0.5 mm is two pixels at 96 dpi... 5 units of 0.1 mm: 1.9 pixels, so 2.
    Selected pen(m.dc, CreatePen(PS_SOLID, 13, kRed));  // 1.3 mm: 4.9 pixels, so 5
    MoveToEx(m.dc, 0, 50, nullptr);                     // device row 41
    LineTo(m.dc, 150, 50);
  }
  SetMapMode(m.dc, MM_TEXT);
  SetViewportOrgEx(m.dc, 0, 0, nullptr);
  int black = 0, red = 0;
  // Counting down one column measures the thickness of both lines; they run to x = 150 units,
  // about 57 pixels, so both cross column 20.
  for (int y = 0; y < 60; ++y) {
    black += m.At(20, y) == kBlack;
    red += m.At(20, y) == kRed;
  }
  EXPECT_EQ(black, 1);
  EXPECT_EQ(m.At(20, 22), kBlack);
  EXPECT_EQ(red, 5);
  EXPECT_EQ(m.At(20, 41), kRed);
}

// The expected hatch, as a cell of 8 by 8 pixels repeated from the origin. Coordinates must not be
// negative, since % would then give negative remainders. For HS_BDIAGONAL the point (9, 6) reduces
// to (1, 6), whose sum is 7, so it is on a line. HS_DIAGCROSS takes the default branch.
bool Hatch(int hatch, int x, int y) {
  x %= 8, y %= 8;
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    default: return x == y || x + y == 7;
  }
}

TEST(GdiShapes, HatchesUseTheBrushColourOverTheBackgroundPerMode) {
  // Relies on the hatch constants being consecutive.
  for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
      MemoryDc m(16, 16);
      SetBkMode(m.dc, mode);
      SetBkColor(m.dc, kBlue);
      HBRUSH b = CreateHatchBrush(hatch, kRed);
      RECT r{0, 0, 16, 16};
      FillRect(m.dc, &r, b);
      DeleteObject(b);
      int wrong = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          wrong += m.At(x, y) != (Hatch(hatch, x, y) ? kRed : mode == OPAQUE ? kBlue : kWhite);
      EXPECT_EQ(wrong, 0) << "hatch " << hatch << " mode " << mode;
    }
  }
}

TEST(GdiShapes, MonochromePatternBrushUsesTextAndBackgroundColours) {
  // Rows padded to 16 bits; a 1 bit is white.
  const BYTE bits[16] = {0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0, 0xFF, 0, 0x00, 0, 0x81, 0, 0x18, 0};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH b = CreatePatternBrush(pattern);
  DeleteObject(pattern);  // the brush keeps its own copy
  ASSERT_NE(b, nullptr);
  MemoryDc m(16, 16);
  SetTextColor(m.dc, kRed);
  SetBkColor(m.dc, kBlue);
  Selected brush(m.dc, b);
  PatBlt(m.dc, 0, 0, 16, 16, PATCOPY);
  int wrong = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // A row takes two bytes, and its leftmost pixel is the highest bit. Row 0 is F0, so columns
      // 0 to 3 are ones and take the background colour, blue, while columns 4 to 7 take the text
      // colour, red.
      bool one = bits[2 * (y % 8)] & (0x80 >> (x % 8));
      wrong += m.At(x, y) != (one ? kBlue : kRed);
    }
  EXPECT_EQ(wrong, 0);
}

TEST(GdiShapes, ColourPatternBrushRepeatsItsPixels) {
  MemoryDc cell(8, 8);
  for (int i = 0; i < 8; ++i) SetPixel(cell.dc, i, 7 - i, kRed);
  HBRUSH b = CreatePatternBrush(cell.bm);
  MemoryDc m(24, 8);
  Selected brush(m.dc, b);
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  // Without a pen the fill stops one short, so 25 by 9 covers the whole 24 by 8 bitmap.
  Rectangle(m.dc, 0, 0, 25, 9);
  // The cell's red diagonal repeats every 8 columns: at x = 10 it is in row 7 - 2 = 5.
  for (int x = 0; x < 24; ++x) EXPECT_EQ(m.At(x, 7 - x % 8), kRed) << x;
  EXPECT_EQ(m.At(1, 1), kWhite);
}

TEST(GdiShapes, PolyPolygonFillModes) {
  // Two squares, both clockwise: the inner one is a hole in alternate mode only.
  const POINT pts[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  const INT counts[] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    MemoryDc m(22, 22);
    SetPolyFillMode(m.dc, mode);
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    Selected brush(m.dc, CreateSolidBrush(kRed));
    ASSERT_TRUE(PolyPolygon(m.dc, pts, counts, 2));
    EXPECT_EQ(m.At(2, 2), kRed);
    // A ray from the centre crosses one edge of each square. Two crossings are even, so ALTERNATE
    // leaves a hole; both edges run the same way, so the winding number is 2 and WINDING fills it.
    EXPECT_EQ(m.At(10, 10), mode == ALTERNATE ? kWhite : kRed) << mode;
    EXPECT_EQ(m.At(20, 10), kWhite);  // right edge excluded
  }
  // A polygon with no points makes the whole call fail.
  const INT bad[] = {4, 0};
  MemoryDc m(4, 4);
  EXPECT_FALSE(PolyPolygon(m.dc, pts, bad, 2));
}

TEST(GdiShapes, EllipseStaysInsideItsBox) {
  MemoryDc m(30, 20);
  Selected brush(m.dc, CreateSolidBrush(kRed));
  Ellipse(m.dc, 5, 4, 25, 16);
  // The bounds start inside out, so the first pixel that is not white sets all four. The outline
  // counts as well as the fill.
  int left = 30, right = -1, top = 20, bottom = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      if (m.At(x, y) != kWhite)
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(right, 24);
  EXPECT_EQ(top, 4);
  EXPECT_EQ(bottom, 15);
  EXPECT_EQ(m.At(15, 10), kRed);
  EXPECT_EQ(m.At(5, 4), kWhite);  // the corner is outside
}

}  // namespace

namespace {

TEST(GdiShapes, FarAwayCoordinatesDrawOnlyWhatShows) {
  MemoryDc m(40, 20);
  {
    Selected pen(m.dc, CreatePen(PS_DOT, 0, kBlack));
    SetBkMode(m.dc, TRANSPARENT);
    MoveToEx(m.dc, -3000, 2, nullptr);
    LineTo(m.dc, 3000, 2);  // the dots keep their phase from the real start
    std::string want;
    // The pattern is counted from the line's start at -3000: column 0 is 3000 pixels along, a
    // multiple of 6, so a dot begins there.
    for (int x = 0; x < 40; ++x) want += (x + 3000) % 6 < 3 ? '#' : '.';
    EXPECT_EQ(m.Row(2), want);
    MoveToEx(m.dc, -1000000000, 5, nullptr);
    LineTo(m.dc, 1000000000, 5);
    // This is pixel 1000000020 of the line, again a multiple of 6 and so the first pixel of a dot.
    EXPECT_EQ(m.At(20, 5), kBlack);
  }
  {
    Selected pen(m.dc, CreatePen(PS_SOLID, 3, kBlue));
    MoveToEx(m.dc, 20, -2000000000, nullptr);
    // The ends are 4,000,000,000 apart, more than a 32-bit int can hold, so the length needs wider
    // arithmetic.
    LineTo(m.dc, 20, 2000000000);
    EXPECT_EQ(m.At(20, 10), kBlue);
    // A width of 3 centred on column 20 covers 19 to 21.
    EXPECT_EQ(m.At(21, 10), kBlue);
    EXPECT_EQ(m.At(23, 10), kWhite);
  }
  const POINT huge[] = {{-900000000, -900000000}, {900000000, -900000000}, {0, 900000000}};
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  Selected brush(m.dc, CreateSolidBrush(kRed));
  Polygon(m.dc, huge, 3);
  EXPECT_EQ(m.At(0, 19), kRed);
  EXPECT_EQ(m.At(39, 0), kRed);
}

}  // namespace

namespace {

TEST(GdiShapes, FloodFillStopsAtTheBorderColour) {
  MemoryDc m(12, 8);
  // The null brush leaves the inside white. The red brush is selected after the outline is drawn,
  // so any red inside comes from the flood fill.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  Rectangle(m.dc, 2, 1, 9, 7);
  Selected brush(m.dc, CreateSolidBrush(kRed));
  ASSERT_TRUE(FloodFill(m.dc, 5, 4, kBlack));
  EXPECT_EQ(m.Row(3, kRed), "..?#####?...");
  EXPECT_EQ(m.Row(0, kRed), "............");
  EXPECT_FALSE(FloodFill(m.dc, 2, 1, kBlack));  // starting on the border
}

}  // namespace

namespace {

TEST(GdiShapes, PieRunsCounterClockwiseFromStartToEnd) {
  for (bool yUp : {false, true}) {
    MemoryDc m(40, 40);
    if (yUp) {
      // Anisotropic at one pixel a unit, y up, origin at the bottom: logical (x, y) is
      // device (x, 40 - y), so the pie must look the same.
      SetMapMode(m.dc, MM_ANISOTROPIC);
      SetWindowExtEx(m.dc, 1, 1, nullptr);
      SetViewportExtEx(m.dc, 1, -1, nullptr);
      SetViewportOrgEx(m.dc, 0, 40, nullptr);
    }
    Selected brush(m.dc, CreateSolidBrush(kRed));
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    // With y up, logical 40 is device row 0 and logical 0 is device row 40. Swapping the values
    // describes the same box and the same end point on the device, so both passes must paint the
    // same quarter.
    int top = yUp ? 40 : 0, bottom = yUp ? 0 : 40, up = yUp ? 40 : 0;
    // From the right (3 o'clock) to the top (12 o'clock): the upper right quarter.
    Pie(m.dc, 0, top, 40, bottom, 40, 20, 20, up);
    SetMapMode(m.dc, MM_TEXT);
    SetViewportOrgEx(m.dc, 0, 0, nullptr);
    EXPECT_EQ(m.At(30, 10), kRed) << yUp;
    EXPECT_EQ(m.At(10, 10), kWhite) << yUp;
    EXPECT_EQ(m.At(30, 30), kWhite) << yUp;
    EXPECT_EQ(m.At(10, 30), kWhite) << yUp;
  }
}

}  // namespace
