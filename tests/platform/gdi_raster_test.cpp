// Raster operations act exactly on pixels: binary operations of pens and brushes, and the
// ternary operations of BitBlt and PatBlt, including monochrome conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "tests/support/memory_dc.h"

namespace {

// Checks raster operations bit by bit, against expected colours worked out with the same C++
// operators on COLORREF values. Those expressions use ~, which also sets the top byte, so Bits
// cuts both sides of a comparison down to the 24 colour bits. The early tests fill memory DCs with
// known colours, run one operation and read single pixels. The last two paint one scene by several
// routes, such as with a call sink set or through a metafile, and compare whole pictures. Pens,
// brushes and palettes are selected out of their DC before they are deleted.
COLORREF Bits(COLORREF c) { return c & 0xFFFFFF; }

TEST(GdiRaster, EveryBinaryOperationCombinesPenAndPixelBitwise) {
  // In the red byte, F0 and CC pair up pen and pixel bits in all four combinations, so that
  // channel alone tells the sixteen operations apart. R2_XORPEN gives 3C there and R2_MASKPENNOT
  // gives F0 & 33 = 30.
  const COLORREF pen = RGB(0xF0, 0x3C, 0xA5), dst = RGB(0xCC, 0x0F, 0x5A);
  const COLORREF P = pen, D = dst;
  struct Case {
    int rop;
    COLORREF want;
  } cases[] = {
      {R2_BLACK, 0},
      {R2_NOTMERGEPEN, ~(P | D)},
      {R2_MASKNOTPEN, ~P & D},
      {R2_NOTCOPYPEN, ~P},
      {R2_MASKPENNOT, P & ~D},
      {R2_NOT, ~D},
      {R2_XORPEN, P ^ D},
      {R2_NOTMASKPEN, ~(P & D)},
      {R2_MASKPEN, P & D},
      {R2_NOTXORPEN, ~(P ^ D)},
      {R2_NOP, D},
      {R2_MERGENOTPEN, ~P | D},
      {R2_COPYPEN, P},
      {R2_MERGEPENNOT, P | ~D},
      {R2_MERGEPEN, P | D},
      {R2_WHITE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // A new bitmap for each case, because the operations read the pixel that is already there.
    MemoryDc m(8, 3);
    m.Fill(dst);
    HPEN p = CreatePen(PS_SOLID, 0, pen);
    HGDIOBJ old = SelectObject(m.dc, p);
    SetROP2(m.dc, c.rop);
    MoveToEx(m.dc, 0, 1, nullptr);
    // The end point is left out, so ending at 8 covers columns 0 to 7 of row 1, while row 0 must
    // keep its colour.
    LineTo(m.dc, 8, 1);
    EXPECT_EQ(Bits(GetPixel(m.dc, 3, 1)), Bits(c.want)) << "rop " << c.rop;
    EXPECT_EQ(Bits(GetPixel(m.dc, 3, 0)), dst) << "rop " << c.rop;
    SelectObject(m.dc, old);
    DeleteObject(p);
  }
}

// Drawing a mark again touches the same pixels the same number of times. Each pixel is then
// inverted, or XORed with the same colour, an even number of times in total, even where outline
// and fill overlap.
TEST(GdiRaster, MarkDrawnTwiceWithNotOrXorLeavesPixelsAsTheyWere) {
  const POINT tri[] = {{5, 5}, {40, 12}, {15, 35}};
  std::function<void(HDC)> marks[] = {
      [](HDC dc) {
        // The move makes the second run start at the same point; without it that run would go on
        // from (10, 44), where the first one ended.
        MoveToEx(dc, 2, 3, nullptr);
        LineTo(dc, 45, 31);
        LineTo(dc, 10, 44);
      },
      [](HDC dc) { Rectangle(dc, 4, 6, 30, 25); },
      [](HDC dc) { Ellipse(dc, 3, 3, 41, 29); },
      [&](HDC dc) { Polygon(dc, tri, 3); },
  };
  for (int rop : {R2_NOT, R2_XORPEN}) {
    for (int width : {0, 5}) {
      for (auto& mark : marks) {
        MemoryDc m(48, 48);
        m.Noise();
        auto before = m.Pixels();
        HPEN pen = CreatePen(PS_SOLID, width, RGB(200, 100, 50));
        HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 220, 90));
        SelectObject(m.dc, pen);
        SelectObject(m.dc, brush);
        SetROP2(m.dc, rop);
        mark(m.dc);
        // A mark that drew nothing would pass the check after the second drawing, so the first one
        // has to change something.
        EXPECT_NE(m.Pixels(), before);
        mark(m.dc);
        EXPECT_EQ(m.Pixels(), before) << "rop " << rop << " width " << width;
        // Selecting stock objects takes the pen and brush out of the DC, so that they can be
        // deleted.
        SelectObject(m.dc, GetStockObject(BLACK_PEN));
        SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
      }
    }
  }
}

TEST(GdiRaster, TernaryOperationsFollowTheirTruthTables) {
  // F0, CC and AA hold all eight combinations of pattern, source and destination bits, so the red
  // byte of a result is the operation's whole truth table. It equals the third byte of the code:
  // SRCAND, 0x008800C6, gives CC & AA = 88.
  const COLORREF P = RGB(0xF0, 0x0F, 0x33), S = RGB(0xCC, 0x55, 0x0F), D = RGB(0xAA, 0x3C, 0x96);
  struct Case {
    DWORD rop;
    COLORREF want;
  } cases[] = {
      {SRCCOPY, S},         {SRCPAINT, S | D}, {SRCAND, S & D},         {SRCINVERT, S ^ D},
      {SRCERASE, S & ~D},   {NOTSRCCOPY, ~S},  {NOTSRCERASE, ~(S | D)}, {MERGECOPY, P & S},
      {MERGEPAINT, ~S | D}, {PATCOPY, P},      {PATPAINT, P | ~S | D},  {PATINVERT, P ^ D},
      {DSTINVERT, ~D},      {BLACKNESS, 0},    {WHITENESS, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    MemoryDc src(4, 4), dst(4, 4);
    src.Fill(S);
    dst.Fill(D);
    HBRUSH b = CreateSolidBrush(P);
    // The pattern operand comes from the brush selected into the destination DC, not the source
    // DC.
    SelectObject(dst.dc, b);
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop));
    // The 2 by 2 block at (1, 1) covers columns and rows 1 and 2, so (1, 2) is inside and (3, 3)
    // is just outside.
    EXPECT_EQ(Bits(GetPixel(dst.dc, 1, 2)), Bits(c.want)) << std::hex << c.rop;
    EXPECT_EQ(Bits(GetPixel(dst.dc, 3, 3)), D) << std::hex << c.rop;  // outside the rectangle
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
  }
}

// Each step XORs a pixel with something that does not depend on that pixel: the source, the brush
// pattern or all ones. Repeating the step cancels it, provided that the brush stays selected and
// the source stays unchanged in between.
TEST(GdiRaster, InvertingTwiceIsIdentity) {
  MemoryDc src(20, 20), dst(20, 20);
  src.Noise();
  dst.Noise();
  for (int y = 0; y < 20; ++y) SetPixel(dst.dc, y, y, RGB(1, 2, 3));
  auto before = dst.Pixels();
  HBRUSH b = CreateHatchBrush(HS_CROSS, RGB(90, 30, 200));
  SelectObject(dst.dc, b);
  BitBlt(dst.dc, 2, 3, 15, 12, src.dc, 1, 1, SRCINVERT);
  PatBlt(dst.dc, 0, 0, 17, 9, PATINVERT);
  PatBlt(dst.dc, 4, 4, 10, 10, DSTINVERT);
  RECT r{3, 3, 18, 11};
  InvertRect(dst.dc, &r);
  DrawFocusRect(dst.dc, &r);
  // Without this check, operations that did nothing at all would also pass.
  EXPECT_NE(dst.Pixels(), before);
  DrawFocusRect(dst.dc, &r);
  InvertRect(dst.dc, &r);
  PatBlt(dst.dc, 4, 4, 10, 10, DSTINVERT);
  PatBlt(dst.dc, 0, 0, 17, 9, PATINVERT);
  BitBlt(dst.dc, 2, 3, 15, 12, src.dc, 1, 1, SRCINVERT);
  EXPECT_EQ(dst.Pixels(), before);
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
}

// The transparent-picture trick: a monochrome mask ANDed in, the picture (black where
// transparent) ORed over it.
TEST(GdiRaster, MaskAndPaintDrawPictureWithTransparentHoles) {
  const COLORREF bg = RGB(40, 80, 120), ink = RGB(250, 20, 20);
  MemoryDc screen(6, 6), picture(6, 6), mask(6, 6, true);
  screen.Fill(bg);
  picture.Fill(RGB(0, 0, 0));
  mask.Fill(RGB(255, 255, 255));  // 1 = transparent
  for (int i = 1; i < 5; ++i) {
    SetPixel(picture.dc, i, 2, ink);
    SetPixel(mask.dc, i, 2, RGB(0, 0, 0));
  }
  // Mono to colour: 0 bits take the text colour, 1 bits the background colour.
  SetTextColor(screen.dc, RGB(0, 0, 0));
  SetBkColor(screen.dc, RGB(255, 255, 255));
  // White mask pixels become all ones and keep the background; black ones become zero and clear
  // it. This has to come before the SRCPAINT: at x = 2 the pixel goes from bg to 0 and then to
  // ink, whereas in the other order the AND would wipe out the ink.
  BitBlt(screen.dc, 0, 0, 6, 6, mask.dc, 0, 0, SRCAND);
  BitBlt(screen.dc, 0, 0, 6, 6, picture.dc, 0, 0, SRCPAINT);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(Bits(GetPixel(screen.dc, x, 2)), (x >= 1 && x < 5) ? ink : bg) << x;
    EXPECT_EQ(Bits(GetPixel(screen.dc, x, 4)), bg);
  }
}

TEST(GdiRaster, ColourToMonochromeMakesTheSourceBackgroundWhite) {
  const COLORREF key = RGB(0, 128, 0);
  MemoryDc colour(4, 1), mono(4, 1, true);
  SetPixel(colour.dc, 0, 0, key);
  SetPixel(colour.dc, 1, 0, RGB(255, 255, 255));
  // One step of green away from the key, to show that the match is exact: this pixel must turn
  // black, as the white one does.
  SetPixel(colour.dc, 2, 0, RGB(0, 129, 0));
  SetPixel(colour.dc, 3, 0, key);
  // The background colour of the source DC picks which source colour becomes white, so it is set
  // on colour.dc and not on mono.dc.
  SetBkColor(colour.dc, key);
  BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  const COLORREF want[] = {RGB(255, 255, 255), 0, 0, RGB(255, 255, 255)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Bits(GetPixel(mono.dc, x, 0)), want[x]) << x;
  // And back: black takes the destination's text colour, white its background colour.
  MemoryDc back(4, 1);
  SetTextColor(back.dc, RGB(255, 0, 0));
  SetBkColor(back.dc, RGB(0, 0, 255));
  BitBlt(back.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(Bits(GetPixel(back.dc, 0, 0)), RGB(0, 0, 255));
  EXPECT_EQ(Bits(GetPixel(back.dc, 1, 0)), RGB(255, 0, 0));
}

TEST(GdiRaster, StretchBltScalesAndMirrors) {
  MemoryDc src(2, 1), dst(8, 2);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  // A width of -8 from x = 7 runs leftwards over columns 7 to 0, the starting column included.
  // Red, the first source pixel, therefore ends up in columns 4 to 7.
  StretchBlt(dst.dc, 7, 1, -8, 1, src.dc, 0, 0, 2, 1, SRCCOPY);  // mirrored
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(Bits(GetPixel(dst.dc, x, 0)), x < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
    EXPECT_EQ(Bits(GetPixel(dst.dc, x, 1)), x < 4 ? RGB(0, 0, 255) : RGB(255, 0, 0)) << x;
  }
}

TEST(GdiRaster, ShrinkingMergesPixelsPerStretchMode) {
  MemoryDc src(4, 1), dst(1, 1);
  SetPixel(src.dc, 0, 0, RGB(0, 0, 0));
  struct Case {
    int mode;
    COLORREF want;
  } cases[] = {{BLACKONWHITE, 0}, {WHITEONBLACK, 0xFFFFFF}, {COLORONCOLOR, 0xFFFFFF}};
  // The source is one black pixel followed by three white ones. BLACKONWHITE ANDs them, so black
  // wins; WHITEONBLACK ORs them, so white wins; COLORONCOLOR drops pixels, and the one it keeps
  // here is white.
  for (const Case& c : cases) {
    SetStretchBltMode(dst.dc, c.mode);
    StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(Bits(GetPixel(dst.dc, 0, 0)), c.want) << c.mode;
  }
}

TEST(GdiRaster, BlitOntoItselfMovesPixelsWithoutSmearing) {
  MemoryDc m(10, 1);
  for (int x = 0; x < 10; ++x) SetPixel(m.dc, x, 0, RGB(x * 20, 0, 0));
  // Source and destination overlap by six pixels. A plain left-to-right copy would read pixel 2
  // after it had been overwritten, giving pixel 4 the value 0 instead of 40.
  BitBlt(m.dc, 2, 0, 8, 1, m.dc, 0, 0, SRCCOPY);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(Bits(GetPixel(m.dc, x, 0)), RGB((x - 2) * 20, 0, 0)) << x;
}

}  // namespace

// The direct solid fill of PatBlt gives what the general path gives: the same pixels with a
// mapping, a clip of one rectangle or of several, a palette-index brush whose entry changes
// between two fills, and on a monochrome bitmap.
TEST(GdiRaster, SolidPatternCopiesAgreeWithTheGeneralPath) {
  // Runs one fixed series of fills, with or without a sink, and puts the old brush and palette
  // back so that the caller can delete the palette.
  auto paint = [](HDC dc, bool listen, HPALETTE palette) {
    // A sink makes every call described, which keeps PatBlt on its general path.
    if (listen) GdiSetCallSink(dc, [](const GdiCall&) {});
    SetMapMode(dc, MM_LOMETRIC);
    SetViewportOrgEx(dc, 0, 59, nullptr);
    HRGN two = CreateRectRgn(0, 0, 30, 60);
    HRGN other = CreateRectRgn(50, 0, 80, 30);
    // The result replaces one of the operands: a strip on the left plus a separate box, which no
    // single rectangle can describe.
    CombineRgn(two, two, other, RGN_OR);
    HPALETTE oldPalette = SelectPalette(dc, palette, FALSE);
    HBRUSH brushes[3] = {CreateSolidBrush(RGB(200, 10, 10)), CreateSolidBrush(PALETTEINDEX(1)),
                         CreateSolidBrush(RGB(10, 10, 200))};
    HGDIOBJ old = SelectObject(dc, brushes[0]);
    PatBlt(dc, 10, 10, 120, 80, PATCOPY);
    SelectObject(dc, brushes[1]);
    // With a negative width the fill reaches from x = 60 back to x = 20.
    PatBlt(dc, 60, 30, -40, 90, PATCOPY);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    PatBlt(dc, 40, 35, 10, 10, PATCOPY);
    PALETTEENTRY green{0, 180, 0, 0};
    // The brush holds an index, not a colour, so the same brush paints green from here on, while
    // the square already painted keeps the old entry's colour.
    SetPaletteEntries(palette, 1, 1, &green);
    PatBlt(dc, 60, 35, 10, 10, PATCOPY);
    SelectClipRgn(dc, two);
    SelectObject(dc, brushes[2]);
    PatBlt(dc, 0, 0, 300, 200, PATCOPY);
    SelectClipRgn(dc, other);
    SelectObject(dc, brushes[0]);
    PatBlt(dc, 0, 0, 300, 200, PATCOPY);
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, old);
    SelectPalette(dc, oldPalette, FALSE);
    for (HBRUSH b : brushes) DeleteObject(b);
    // The DC clips with its own copy of a region, so the handles remain ours to delete.
    DeleteObject(two);
    DeleteObject(other);
    if (listen) GdiSetCallSink(dc, nullptr);
  };
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    std::vector<COLORREF> pictures[2];
    for (int listen = 0; listen < 2; ++listen) {
      // Built anew for each pass, because paint changes entry 1; a shared palette would start the
      // second pass with green.
      PALETTEENTRY entries[2] = {{0, 0, 0, 0}, {250, 200, 0, 0}};
      // LOGPALETTE has room for one 4-byte entry, so the second needs extra space. CreatePalette
      // copies the entries, so the block can be freed straight after it.
      LOGPALETTE* lp = static_cast<LOGPALETTE*>(operator new(sizeof(LOGPALETTE) + 8));
      lp->palVersion = 0x300;
      lp->palNumEntries = 2;
      std::memcpy(lp->palPalEntry, entries, sizeof entries);
      HPALETTE palette = CreatePalette(lp);
      operator delete(lp);
      MemoryDc m(90, 60, mono);
      paint(m.dc, listen == 1, palette);
      pictures[listen] = m.Pixels();
      if (!mono) {
        // Neither clip region reaches column 44 or 64 in row 40, so the two squares survive the
        // later large fills.
        EXPECT_EQ(m.DevicePixel(44, 40), RGB(250, 200, 0));
        EXPECT_EQ(m.DevicePixel(64, 40), RGB(0, 180, 0));
      }
      DeleteObject(palette);
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
  }
}

// The DC brush paints in its DC's own colour, set per call: by the fast fill, the general
// path, the shapes and a metafile alike, through the selected palette, kept by SaveDC.
TEST(GdiRaster, TheDcBrushPaintsInItsDcsOwnColour) {
  // The same stock brush stays selected throughout; what changes between the fills is the colour
  // held by the DC.
  auto paint = [](HDC dc, HPALETTE palette) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(DC_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HPALETTE oldPalette = SelectPalette(dc, palette, FALSE);
    const COLORREF colours[] = {RGB(200, 10, 10), RGB(10, 150, 10), PALETTEINDEX(1)};
    for (int i = 0; i < 3; ++i) {
      SetDCBrushColor(dc, colours[i]);
      PatBlt(dc, 10 * i, 0, 10, 10, PATCOPY);
    }
    // The saved state holds PALETTEINDEX(1). RestoreDC drops the blue set below, and the last
    // PatBlt shows the palette colour again.
    SaveDC(dc);
    SetDCBrushColor(dc, RGB(0, 0, 220));
    RECT r{0, 10, 10, 20};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    // With the null pen the fill stops one pixel short, so 21 covers columns and rows 10 to 19 and
    // leaves column 20 to the last PatBlt.
    Rectangle(dc, 10, 10, 21, 21);
    RestoreDC(dc, -1);
    PatBlt(dc, 20, 10, 10, 10, PATCOPY);  // the palette entry again
    SelectPalette(dc, oldPalette, FALSE);
    SelectObject(dc, oldPen);
    SelectObject(dc, old);
  };
  PALETTEENTRY entries[2] = {{0, 0, 0, 0}, {250, 200, 0, 0}};
  LOGPALETTE* lp = static_cast<LOGPALETTE*>(operator new(sizeof(LOGPALETTE) + 8));
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  std::memcpy(lp->palPalEntry, entries, sizeof entries);
  HPALETTE palette = CreatePalette(lp);
  operator delete(lp);

  MemoryDc fast(30, 20), general(30, 20), played(30, 20);
  EXPECT_EQ(GetDCBrushColor(fast.dc), RGB(255, 255, 255));
  paint(fast.dc, palette);
  EXPECT_EQ(fast.DevicePixel(5, 5), RGB(200, 10, 10));
  EXPECT_EQ(fast.DevicePixel(15, 5), RGB(10, 150, 10));
  EXPECT_EQ(fast.DevicePixel(25, 5), RGB(250, 200, 0));
  EXPECT_EQ(fast.DevicePixel(5, 15), RGB(0, 0, 220));
  EXPECT_EQ(fast.DevicePixel(15, 15), RGB(0, 0, 220));
  EXPECT_EQ(fast.DevicePixel(25, 15), RGB(250, 200, 0));
  EXPECT_EQ(GetDCBrushColor(general.dc), RGB(255, 255, 255));  // each DC has its own

  GdiSetCallSink(general.dc, [](const GdiCall&) {});
  paint(general.dc, palette);
  GdiSetCallSink(general.dc, nullptr);
  EXPECT_TRUE(general.Pixels() == fast.Pixels());

  HDC meta = CreateMetaFile(nullptr);
  paint(meta, palette);
  HMETAFILE mf = CloseMetaFile(meta);
  ASSERT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_TRUE(played.Pixels() == fast.Pixels());
  DeleteMetaFile(mf);

  EXPECT_TRUE(DeleteObject(GetStockObject(DC_BRUSH)));  // stock: still there
  // The setter returns the previous colour as it was set, still an index and not the palette's RGB
  // value.
  EXPECT_EQ(SetDCBrushColor(fast.dc, RGB(1, 2, 3)), COLORREF(PALETTEINDEX(1)));
  EXPECT_EQ(SetDCBrushColor(nullptr, RGB(1, 2, 3)), CLR_INVALID);
  MemoryDc mono(4, 4, true);
  SelectObject(mono.dc, GetStockObject(DC_BRUSH));
  SetDCBrushColor(mono.dc, RGB(20, 20, 20));
  PatBlt(mono.dc, 0, 0, 4, 4, PATCOPY);
  // A one-bit bitmap can show only black or white, and this dark grey comes out black.
  EXPECT_EQ(mono.DevicePixel(1, 1), RGB(0, 0, 0));
  SelectObject(mono.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(palette);
}
