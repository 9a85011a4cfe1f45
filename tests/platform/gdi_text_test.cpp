// Fonts and text: rotation that reads the same in y-down and y-up mappings and never
// mirrors, metrics against the font file, extents, alignment, opaque backgrounds,
// DrawText layout and the decoding of byte texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "tests/support/memory_dc.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// Text is drawn without its background.
struct MemDc : MemoryDc {
  MemDc(int width, int height) : MemoryDc(width, height) { SetBkMode(dc, TRANSPARENT); }
};

HFONT Arial(int height, int escapement, BYTE clip = CLIP_DEFAULT_PRECIS) {
  return CreateFont(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, clip, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

// Draws `text` at device (200, 200) with baseline alignment, in MM_TEXT or in MM_LOMETRIC
// with the origin at the bottom, with a font of the same device size (38 pixels).
std::vector<COLORREF> DrawAt(bool yUp, int escapement, BYTE clip, const char* text,
                             MemDc::Box* ink = nullptr) {
  MemDc m(400, 400);
  int x = 200, y = 200, height = -38;
  if (yUp) {
    SetMapMode(m.dc, MM_LOMETRIC);
    SetViewportOrgEx(m.dc, 0, 400, nullptr);
    POINT p{200, 200};
    DPtoLP(m.dc, &p, 1);
    x = p.x, y = p.y;
    height = -100;  // 37.8 pixels
  }
  HFONT f = Arial(height, escapement, clip);
  HGDIOBJ old = SelectObject(m.dc, f);
  SetTextAlign(m.dc, TA_LEFT | TA_BASELINE);
  TextOut(m.dc, x, y, text, int(std::strlen(text)));
  SelectObject(m.dc, old);
  DeleteObject(f);
  if (ink) *ink = m.Ink();
  return m.Pixels();
}

TEST(GdiText, EscapementNinetyReadsUpwardInLoMetricUnmirrored) {
  MemDc::Box ink;
  auto up = DrawAt(true, 900, CLIP_DEFAULT_PRECIS, "LLL", &ink);
  ASSERT_GT(ink.count, 50);
  // "L" turned a quarter counter-clockwise: the text runs up from the point, and the stems
  // (which rise from the baseline) reach to the left. Mirrored, they would reach right;
  // read downward, the text would lie below the point.
  EXPECT_LT(ink.bottom, 201);
  EXPECT_LT(ink.top, 200 - 40);
  EXPECT_LT(ink.right, 203);
  EXPECT_LT(ink.left, 200 - 20);
  EXPECT_TRUE(up == DrawAt(false, 900, CLIP_DEFAULT_PRECIS, "LLL"));
}

TEST(GdiText, LeftHandedAnglesMatchTheProgramsYUpConvention) {
  // Drawing at angle a in a y-up mode passes 360 - a with CLIP_LH_ANGLES; it must give
  // the same pixels as angle a in MM_TEXT.
  for (int a : {30, 90, 135, 270}) {
    auto down = DrawAt(false, a * 10, CLIP_DEFAULT_PRECIS, "Kestrov 7");
    auto up = DrawAt(true, (360 - a) * 10, CLIP_LH_ANGLES, "Kestrov 7");
    EXPECT_TRUE(up == down) << a;
    EXPECT_TRUE(DrawAt(false, a * 10, CLIP_LH_ANGLES, "Kestrov 7") == down) << a;
  }
}

// The font file's ascender, descender and units per em (hhea and head tables).
struct FontFile {
  int units = 0, ascender = 0, descender = 0;
};

FontFile ReadFontFile(const char* path) {
  FontFile f;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  auto u16 = [&](size_t o) { return o + 2 <= b.size() ? (b[o] << 8) | b[o + 1] : 0; };
  auto s16 = [&](size_t o) { return int(int16_t(u16(o))); };
  auto u32 = [&](size_t o) { return (size_t(u16(o)) << 16) | size_t(u16(o + 2)); };
  int tables = u16(4);
  for (int i = 0; i < tables; ++i) {
    size_t rec = 12 + size_t(i) * 16;
    if (rec + 16 > b.size()) break;
    std::string tag(b.begin() + long(rec), b.begin() + long(rec) + 4);
    size_t off = u32(rec + 8);
    if (tag == "head") f.units = u16(off + 18);
    if (tag == "hhea") f.ascender = s16(off + 4), f.descender = -s16(off + 6);
  }
  return f;
}

TEST(GdiText, MetricsFollowTheFontFileAndTheHeightConvention) {
  FontFile ff = ReadFontFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  ASSERT_GT(ff.units, 0) << "fonts-liberation2 is not installed";
  MemDc m(10, 10);
  HFONT f = Arial(-100, 0);
  HGDIOBJ old = SelectObject(m.dc, f);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(m.dc, &tm));
  EXPECT_NEAR(tm.tmAscent, 100.0 * ff.ascender / ff.units, 1.0);
  EXPECT_NEAR(tm.tmDescent, 100.0 * ff.descender / ff.units, 1.0);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 100);  // a negative height is the em
  SelectObject(m.dc, old);
  DeleteObject(f);

  f = Arial(50, 0);  // a positive height is the cell
  old = SelectObject(m.dc, f);
  GetTextMetrics(m.dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 50, 1);
  SelectObject(m.dc, old);
  DeleteObject(f);

  // In MM_LOMETRIC the metrics come back in 0.1 mm.
  SetMapMode(m.dc, MM_LOMETRIC);
  f = Arial(-100, 0);
  old = SelectObject(m.dc, f);
  GetTextMetrics(m.dc, &tm);
  EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 100, 3);
  SelectObject(m.dc, old);
  DeleteObject(f);
}

TEST(GdiText, ExtentIsTheSumOfCharacterWidths) {
  MemDc m(10, 10);
  HFONT f = Arial(-20, 0);
  SelectObject(m.dc, f);
  const char* text = "AVTo.1";
  int widths[256];
  ASSERT_TRUE(GetCharWidth(m.dc, 0, 255, widths));
  int sum = 0;
  for (const char* p = text; *p; ++p) sum += widths[static_cast<unsigned char>(*p)];
  SIZE s;
  GetTextExtentPoint(m.dc, text, 6, &s);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  EXPECT_EQ(s.cx, sum);
  EXPECT_EQ(s.cy, tm.tmHeight);
  EXPECT_EQ(LOWORD(GetTextExtent(m.dc, text, 6)), sum);
  // Tabs: the next stop after the first part.
  int stop = 150;
  DWORD tab = GetTabbedTextExtent(m.dc, "ab\tc", 4, 1, &stop);
  EXPECT_EQ(LOWORD(tab), 150 + widths['c']);
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, AlignmentPlacesTheTextAroundThePoint) {
  struct Case {
    UINT align;
    bool leftOfPoint, rightOfPoint, abovePoint, belowPoint;
  } cases[] = {
      {TA_LEFT | TA_TOP, false, true, false, true},
      {TA_RIGHT | TA_BASELINE, true, false, true, false},
      {TA_CENTER | TA_BOTTOM, true, true, true, false},
  };
  for (const Case& c : cases) {
    MemDc m(200, 100);
    HFONT f = Arial(-30, 0);
    SelectObject(m.dc, f);
    SetTextAlign(m.dc, c.align);
    TextOut(m.dc, 100, 50, "HHHH", 4);
    MemDc::Box ink = m.Ink();
    EXPECT_EQ(ink.left < 98, c.leftOfPoint) << c.align;
    EXPECT_EQ(ink.right > 102, c.rightOfPoint) << c.align;
    EXPECT_EQ(ink.top < 48, c.abovePoint) << c.align;
    EXPECT_EQ(ink.bottom > 52, c.belowPoint) << c.align;
    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
  }
  // TA_UPDATECP draws at the current position and moves it along.
  MemDc m(200, 50);
  SetTextAlign(m.dc, TA_UPDATECP);
  MoveToEx(m.dc, 10, 5, nullptr);
  TextOut(m.dc, 0, 0, "Hi", 2);
  POINT cur;
  GetCurrentPositionEx(m.dc, &cur);
  SIZE s;
  GetTextExtentPoint(m.dc, "Hi", 2, &s);
  EXPECT_EQ(cur.x, 10 + s.cx);
  EXPECT_GE(m.Ink().left, 10);
}

TEST(GdiText, OpaqueModeFillsTheTextCell) {
  MemDc m(100, 40);
  SetBkMode(m.dc, OPAQUE);
  SetBkColor(m.dc, kRed);
  TextOut(m.dc, 5, 5, "Ab", 2);
  SIZE s;
  GetTextExtentPoint(m.dc, "Ab", 2, &s);
  MemDc::Box ink = m.Ink();
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 5 + s.cx - 1);
  EXPECT_EQ(ink.bottom, 5 + s.cy - 1);

  // ExtTextOut: an opaque rectangle, and text clipped to it.
  MemDc e(100, 40);
  SetBkColor(e.dc, kRed);
  RECT r{10, 10, 30, 20};
  ExtTextOut(e.dc, 12, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWW", 6, nullptr);
  MemDc::Box box = e.Ink();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 29);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.bottom, 19);
}

TEST(GdiText, DrawTextMeasuresAlignsAndWraps) {
  MemDc m(300, 100);
  HFONT f = Arial(-16, 0);
  SelectObject(m.dc, f);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  SIZE s;
  GetTextExtentPoint(m.dc, "Save As", 7, &s);
  RECT calc{0, 0, 0, 0};
  int h = DrawText(m.dc, "Save &As", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_EQ(calc.right, s.cx);  // the prefix mark takes no room
  EXPECT_EQ(calc.bottom, tm.tmHeight);
  RECT wrap{0, 0, s.cx + 4, 0};
  h = DrawText(m.dc, "Save As Save As", -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 2 * tm.tmHeight);

  RECT r{0, 0, 300, 100};
  DrawText(m.dc, "Save As", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  MemDc::Box ink = m.Ink();
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 150, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 5);
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST(GdiText, WindowsFacesShowInTheirMetricTwins) {
  auto draw = [](const char* face) {
    MemDc m(120, 30);
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
    SelectObject(m.dc, f);
    TextOut(m.dc, 2, 2, "Kestrov 1.75", 12);
    SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    return m.Pixels();
  };
  EXPECT_TRUE(draw("Arial") == draw("Liberation Sans"));
  EXPECT_TRUE(draw("arial") == draw("Liberation Sans"));
  EXPECT_TRUE(draw("Times New Roman") == draw("Liberation Serif"));
  EXPECT_TRUE(draw("Courier New") == draw("Liberation Mono"));
  EXPECT_FALSE(draw("Arial") == draw("Courier New"));
}

TEST(GdiText, BytesShowAsUtf8WhenValidElseWindows1252) {
  auto draw = [](const char* text) {
    MemDc m(80, 30);
    TextOut(m.dc, 2, 2, text, int(std::strlen(text)));
    return m.Pixels();
  };
  EXPECT_TRUE(draw("caf\xC3\xA9") == draw("caf\xE9"));
  EXPECT_TRUE(draw("\xE2\x82\xAC"
                   "5") == draw("\x80"
                                "5"));  // the euro sign
  EXPECT_FALSE(draw("caf\xE9") == draw("cafe"));
}

}  // namespace
