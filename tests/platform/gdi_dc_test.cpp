// DC state and objects: the save/restore stack, selection and deletion, regions and
// clipping, palettes, and the rectangle helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/dc_internal.h"
#include "tests/support/memory_dc.h"

namespace {

// Exercises the state a device context holds and the objects selected into it, mostly on a small
// in-memory surface whose pixels the tests read with At. They change pens, clipping, palettes or
// mapping modes, draw, and compare both the reported state and the resulting colours. Objects are
// usually swapped for stock ones before deletion, because a selected object outlives its
// DeleteObject call. The last two tests plug callbacks into the layer, for screen windows and for
// printers, and must remove them again because the callbacks refer to local variables.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

TEST(GdiDc, RestoreDcBringsBackEverySavedAttribute) {
  MemoryDc m(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 0, kRed);
  SelectObject(m.dc, pen);
  SetTextColor(m.dc, RGB(1, 2, 3));
  SetROP2(m.dc, R2_XORPEN);
  IntersectClipRect(m.dc, 0, 0, 10, 10);
  int level = SaveDC(m.dc);
  EXPECT_EQ(level, 1);
  SetMapMode(m.dc, MM_LOMETRIC);
  SetViewportOrgEx(m.dc, 0, 20, nullptr);
  SelectObject(m.dc, GetStockObject(WHITE_PEN));
  SetTextColor(m.dc, RGB(9, 9, 9));
  SetROP2(m.dc, R2_COPYPEN);
  SelectClipRgn(m.dc, nullptr);
  EXPECT_EQ(SaveDC(m.dc), 2);
  SetBkMode(m.dc, TRANSPARENT);
  // Going back to level 1 uses up that level as well, so the next RestoreDC(-1) finds an empty
  // stack.
  ASSERT_TRUE(RestoreDC(m.dc, 1));  // drops level 2 as well
  EXPECT_EQ(GetMapMode(m.dc), MM_TEXT);
  POINT org;
  GetViewportOrgEx(m.dc, &org);
  EXPECT_EQ(org.y, 0);
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetTextColor(m.dc), RGB(1, 2, 3));
  EXPECT_EQ(GetROP2(m.dc), R2_XORPEN);
  // TRANSPARENT was set after the second save and so was never saved; level 1 still holds the
  // default.
  EXPECT_EQ(GetBkMode(m.dc), OPAQUE);
  RECT box;
  GetClipBox(m.dc, &box);
  EXPECT_EQ(box.right, 10);
  EXPECT_FALSE(RestoreDC(m.dc, -1));  // nothing left
  EXPECT_FALSE(RestoreDC(m.dc, 5));
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiDc, AnObjectDeletedWhileSelectedLivesUntilReleased) {
  MemoryDc m(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 0, kRed);
  HGDIOBJ first = SelectObject(m.dc, pen);
  EXPECT_EQ(first, GetStockObject(BLACK_PEN));
  SaveDC(m.dc);
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  // Deletion succeeds but is put off: the handle answers no more queries, while the saved state
  // keeps the pen usable for drawing.
  EXPECT_TRUE(DeleteObject(pen));  // still selected in the saved state
  EXPECT_EQ(GetObject(pen, 0, nullptr), 0);
  // Makes the deleted pen current again, so the line below is drawn in red.
  RestoreDC(m.dc, -1);
  MoveToEx(m.dc, 0, 1, nullptr);
  LineTo(m.dc, 5, 1);
  EXPECT_EQ(m.At(2, 1), kRed);
  // This drops the last use of the pen, and the pending deletion takes effect.
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(m.dc, pen), nullptr);  // gone now
  EXPECT_FALSE(DeleteObject(pen));
}

TEST(GdiDc, ObjectsDescribeThemselves) {
  LOGPEN lp;
  HPEN pen = CreatePen(PS_DASHDOT, 3, RGB(1, 2, 3));
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DASHDOT));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  DeleteObject(pen);
  LOGBRUSH lb;
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(4, 5, 6));
  GetObject(hatch, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, HS_BDIAGONAL);
  DeleteObject(hatch);
  // Hatch styles run from 0 to 5, so 6 is the first one refused.
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
  LOGFONT lf;
  // A negative height asks for the character height without internal leading, and the angles are
  // in tenths of a degree, so 900 is a quarter turn.
  HFONT font = CreateFont(-12, 0, 900, 900, FW_BOLD, 1, 0, 0, 0, 0, CLIP_LH_ANGLES, 0, 0, "Arial");
  GetObject(font, sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfClipPrecision, CLIP_LH_ANGLES);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  DeleteObject(font);
  BITMAP bm;
  HBITMAP mono = CreateBitmap(13, 5, 1, 1, nullptr);
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 13);
  EXPECT_EQ(bm.bmHeight, 5);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // 13 pixels of one bit are padded to 16 bits, which is 2 bytes.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  DeleteObject(mono);
  // Stock objects survive deletion.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), OBJ_PAL);
}

TEST(GdiDc, ABitmapIsSelectedIntoOneDcAtATime) {
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(a, bm), nullptr);
  EXPECT_EQ(SelectObject(b, bm), nullptr);
  // Deleting the first DC releases its bitmap, which the second can then select.
  DeleteDC(a);
  EXPECT_NE(SelectObject(b, bm), nullptr);
  DeleteDC(b);
  DeleteObject(bm);
}

TEST(GdiDc, RegionsCombineAndClip) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15),
       r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    // in must lie inside the combined region and out must lie outside it.
    int mode, kind;
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},    {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},   {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {9, 9}, {10, 10}},
  };
  for (const Case& c : cases) {
    // The squares share (5, 5) to (10, 10), right and bottom excluded. RGN_COPY takes the first
    // region alone: (10, 10) is in b, yet must be outside the result.
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(r, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(r, c.out.x, c.out.y)) << c.mode;
  }
  EXPECT_EQ(CombineRgn(r, a, CreateRectRgn(20, 20, 30, 30), RGN_AND), NULLREGION);

  MemoryDc m(20, 20);
  // Builds the union afresh, because the disjoint RGN_AND above left r empty.
  CombineRgn(r, a, b, RGN_OR);
  EXPECT_EQ(SelectClipRgn(m.dc, r), COMPLEXREGION);
  DeleteObject(r);  // the DC keeps its own copy
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 20, 20};
  FillRect(m.dc, &all, red);
  EXPECT_EQ(m.At(2, 2), kRed);
  EXPECT_EQ(m.At(14, 14), kRed);
  // (14, 2) is inside the union's bounding box but in neither square, so clipping has to follow
  // the region's shape and not its box.
  EXPECT_EQ(m.At(14, 2), kWhite);
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 15);
  EXPECT_TRUE(PtVisible(m.dc, 12, 12));
  EXPECT_FALSE(PtVisible(m.dc, 12, 2));
  // Lies right of a, which ends at x 10, and above b, which starts at y 5, so it is invisible
  // although it overlaps the bounding box.
  RECT corner{11, 0, 20, 4};
  EXPECT_FALSE(RectVisible(m.dc, &corner));
  ExcludeClipRect(m.dc, 0, 0, 3, 3);
  EXPECT_FALSE(PtVisible(m.dc, 1, 1));
  IntersectClipRect(m.dc, 100, 100, 200, 200);
  EXPECT_EQ(GetClipBox(m.dc, &box), NULLREGION);
  // A null region removes the clip, and the clip box is the whole 20 by 20 surface again.
  EXPECT_EQ(SelectClipRgn(m.dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  DeleteObject(red);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(GdiDc, PaletteIndexesResolveThroughTheSelectedPalette) {
  // LOGPALETTE ends in an entry array that runs past the struct, so the buffer is made larger to
  // hold the three entries.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = {10, 20, 30, 0};
  lp->palPalEntry[1] = {200, 100, 50, 0};
  lp->palPalEntry[2] = {0, 255, 0, 0};
  HPALETTE pal = CreatePalette(lp);
  ASSERT_NE(pal, nullptr);
  MemoryDc m(10, 10);
  HPALETTE old = SelectPalette(m.dc, pal, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(m.dc), 3u);
  // The pen stores an index and not a colour; it is drawn as (200, 100, 50) through the palette
  // selected in the DC.
  HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(1));
  SelectObject(m.dc, pen);
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 5, 0);
  EXPECT_EQ(m.At(1, 0), RGB(200, 100, 50));
  SetPixel(m.dc, 0, 5, PALETTERGB(7, 8, 9));
  EXPECT_EQ(m.At(0, 5), RGB(7, 8, 9));
  EXPECT_EQ(GetNearestColor(m.dc, PALETTEINDEX(2)), RGB(0, 255, 0));
  // The squared distance to entry 1 is 100 + 100 + 100 = 300, against 40600 for entry 0 and 58725
  // for entry 2.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 110, 40)), 1u);
  PALETTEENTRY e[3];
  // Five entries are asked for from index 1 but two remain, so two are copied and e[1] is palette
  // entry 2.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, e), 2u);
  EXPECT_EQ(e[1].peGreen, 255);
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  // The old palette goes back before pal is deleted, as the stock pen did for the pen.
  SelectPalette(m.dc, old, FALSE);
  DeleteObject(pen);
  DeleteObject(pal);
  // The same buffer with a count of zero checks that an empty palette is refused.
  lp->palNumEntries = 0;
  EXPECT_EQ(CreatePalette(lp), nullptr);
}

TEST(GdiDc, RectangleHelpersExcludeRightAndBottom) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 8}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  // The larger of the lefts and tops and the smaller of the rights and bottoms: 5, 5, 10, 8.
  RECT want{5, 5, 10, 8};
  EXPECT_TRUE(EqualRect(&r, &want));
  RECT touching{10, 0, 20, 10};
  // The right edge 10 is not part of a, so rectangles that merely touch share nothing, and the
  // result is set empty.
  EXPECT_FALSE(IntersectRect(&r, &a, &touching));
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r.right, 20);
  RECT empty{3, 3, 3, 9};
  // A rectangle without width adds nothing to a union, even though its bottom and left are set.
  UnionRect(&r, &empty, &a);
  EXPECT_TRUE(EqualRect(&r, &a));
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  InflateRect(&a, 2, -1);
  // Inflating moves opposite edges apart: left goes from 0 to -2, while the negative dy moves top
  // from 0 down to 1.
  EXPECT_EQ(a.left, -2);
  EXPECT_EQ(a.top, 1);
  OffsetRect(&a, 2, -1);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(a.top, 0);
}

}  // namespace

namespace {

TEST(GdiDc, ScreenDcDrawsIntoTheWindowsBeneathEachPixel) {
  // Two windows' back buffers: a at screen (10,10)-(30,30) on top of b at (20,20)-(40,40).
  MemoryDc a(20, 20), b(20, 20);
  QImage* top = kp::DcGetImage(a.dc);
  QImage* below = kp::DcGetImage(b.dc);
  int drawn = 0;
  // Windows are visited topmost first, and a pixel belongs to the first one that covers it. The
  // same w is reused, so its drawn callback serves both windows.
  kp::DcSetScreenWindowsProvider([&](std::function<void(const kp::DcScreenWindow&)> visit) {
    kp::DcScreenWindow w;
    w.image = top;
    w.screenRect = RECT{10, 10, 30, 30};
    w.drawn = [&] { ++drawn; };
    visit(w);
    w.image = below;
    w.screenRect = RECT{20, 20, 40, 40};
    visit(w);
  });
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  RECT r{0, 0, 35, 50};
  InvertRect(screen, &r);
  DeleteDC(screen);
  // The provider holds references to locals of this test and must not outlive it.
  kp::DcSetScreenWindowsProvider(nullptr);
  EXPECT_EQ(a.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(a.At(19, 19), RGB(0, 0, 0));
  // b starts at (20, 20), so this pixel is at screen (32, 35): inside the inverted rectangle and
  // right of a, which ends at 30.
  EXPECT_EQ(b.At(12, 15), RGB(0, 0, 0));
  EXPECT_EQ(b.At(5, 5), kWhite);    // beneath a: only a was inverted there
  // Screen x is 37, past the rectangle's right edge at 35.
  EXPECT_EQ(b.At(17, 15), kWhite);  // right of the rectangle
  EXPECT_EQ(drawn, 2);              // both windows heard of it
}

}  // namespace

namespace {

TEST(GdiDc, PrinterDcsComeFromThePrintModulesFactory) {
  HDC page = nullptr;
  int deleted = 0;
  MemoryDc surface(100, 140);  // stands for a page image
  // A null return makes CreateDC fail, as for the unknown device below. The device name must not
  // be null, because it is turned into a std::string.
  kp::DcSetPrinterFactory([&](LPCSTR, LPCSTR device, LPCSTR, const void*) -> HDC {
    if (std::string(device) != "PDF") return nullptr;
    // The page DC draws on the surface's image, so surface must outlive it.
    page = kp::DcCreateForImage(kp::DcGetImage(surface.dc), nullptr);
    kp::DcDeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.widthPixels = 100;
    caps.heightPixels = 140;
    caps.dpiX = caps.dpiY = 300;
    kp::DcSetDeviceCaps(page, caps);
    return page;
  });
  // Counts the page's DC alone, so deleting the compatible DC leaves the count unchanged.
  kp::DcSetPrinterDeleteHook([&](HDC dc) { deleted += dc == page; });
  EXPECT_EQ(CreateDC("WINSPOOL", "Nowhere", nullptr, nullptr), nullptr);
  HDC dc = CreateDC("WINSPOOL", "PDF", "PDF:", nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  // 100 / 300 inch is 8.47 mm, reported as whole millimetres.
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 8);  // 100 pixels at 300 dpi
  SetMapMode(dc, MM_LOMETRIC);
  POINT p{254, 0};
  LPtoDP(dc, &p, 1);
  // 254 units of 0.1 mm are one inch, hence 300 dots.
  EXPECT_EQ(p.x, 300);
  // A memory DC takes over the resolution of the printer DC it is made from.
  HDC mem = CreateCompatibleDC(dc);
  EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 300);
  DeleteDC(mem);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(deleted, 1);
  // Both callbacks capture locals by reference, so they are removed before the test returns.
  kp::DcSetPrinterFactory(nullptr);
  kp::DcSetPrinterDeleteHook(nullptr);
}

}  // namespace
