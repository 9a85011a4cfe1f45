// Mapping modes: metric modes with y up, the scalable modes, conversions and their rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gdi.h"
#include "platform/user.h"
#include "tests/support/memory_dc.h"

namespace {

TEST(GdiMapping, LoMetricWithOriginAtBottomPutsOriginBottomLeftAndYUp) {
  const int h = 200;
  MemoryDc m(200, h);
  SetMapMode(m.dc, MM_LOMETRIC);
  SetViewportOrgEx(m.dc, 0, h, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT low{0, 100, 100, 0};     // 10 mm square on the origin
  RECT high{0, 300, 100, 200};  // 10 mm square 20 mm above the origin
  FillRect(m.dc, &low, red);
  FillRect(m.dc, &high, blue);
  // 10 mm at 96 dpi is 37.8 pixels.
  EXPECT_EQ(m.DevicePixel(0, h - 1), RGB(255, 0, 0));
  EXPECT_EQ(m.DevicePixel(36, h - 37), RGB(255, 0, 0));
  EXPECT_EQ(m.DevicePixel(39, h - 1), RGB(255, 255, 255));
  EXPECT_EQ(m.DevicePixel(5, h - 39), RGB(255, 255, 255));
  // Logical 200 and 300 are 75.6 and 113.4 pixels, rounded to 76 and 113, so blue fills rows h -
  // 113 to h - 77.
  EXPECT_EQ(m.DevicePixel(5, h - 80), RGB(0, 0, 255));
  EXPECT_EQ(m.DevicePixel(5, h - 111), RGB(0, 0, 255));
  EXPECT_EQ(m.DevicePixel(5, h - 116), RGB(255, 255, 255));
  POINT p{0, 0};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, h);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(GdiMapping, PatBltUpwardsCoversWhatFillRectCovers) {
  MemoryDc a(60, 60), b(60, 60);
  for (MemoryDc* m : {&a, &b}) {
    SetMapMode(m->dc, MM_LOMETRIC);
    SetViewportOrgEx(m->dc, 0, 60, nullptr);
  }
  for (int band = 0; band < 6; ++band) {
    // Neighbouring bands differ in colour, so a seam that is one row off in either DC shows up in
    // the comparison.
    HBRUSH br = CreateSolidBrush(RGB(band * 40, 0, 0));
    HGDIOBJ old = SelectObject(a.dc, br);
    PatBlt(a.dc, 7, band * 25, 100, 25, PATCOPY);  // bands upwards, 25 units each
    SelectObject(a.dc, old);
    RECT r{7, band * 25 + 25, 107, band * 25};
    FillRect(b.dc, &r, br);
    DeleteObject(br);
  }
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(a.DevicePixel(x, y), b.DevicePixel(x, y)) << x << "," << y;
  EXPECT_EQ(a.DevicePixel(10, 59), RGB(0, 0, 0));
  // Band 1 runs from logical 25 to 50, which rounds to 9 and 19 pixels above the origin: rows 41
  // to 50, and this is row 49.
  EXPECT_EQ(a.DevicePixel(10, 59 - 10), RGB(40, 0, 0));
}

TEST(GdiMapping, ConversionsRoundToNearestHalvesAwayFromZero) {
  MemoryDc m(10, 10);
  SetMapMode(m.dc, MM_LOMETRIC);  // 254 units are 96 pixels
  struct Case {
    POINT lp, dp;
  } cases[] = {
      {{1, 1}, {0, 0}},        {{2, -2}, {1, 1}},        {{-2, 2}, {-1, -1}},
      {{127, 127}, {48, -48}}, {{254, -508}, {96, 192}}, {{-1000, 0}, {-378, 0}},
  };
  // -1000 units times 96/254 is -377.95 and must give -378; 2 units are 0.756 pixels and must give
  // 1. Truncation would give -377 and 0.
  for (const Case& c : cases) {
    POINT p = c.lp;
    LPtoDP(m.dc, &p, 1);
    EXPECT_EQ(p.x, c.dp.x) << c.lp.x;
    EXPECT_EQ(p.y, c.dp.y) << c.lp.y;
  }
  POINT d{1, -1};
  DPtoLP(m.dc, &d, 1);  // 2.6458 units
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, 3);
}

TEST(GdiMapping, DeviceToLogicalAndBackIsExactWhenLogicalUnitsAreFiner) {
  MemoryDc m(10, 10);
  for (int mode : {MM_TEXT, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS}) {
    SetMapMode(m.dc, mode);
    SetViewportOrgEx(m.dc, 13, 700, nullptr);
    SetWindowOrgEx(m.dc, -40, 25, nullptr);
    // Rounding to a logical unit loses at most half a unit, which is no more than half a pixel
    // here. In MM_LOENGLISH x = 1 lies 12 pixels, or 12.5 units, left of the origin; 12 and 13
    // units are 11.52 and 12.48 pixels, and both return to 12.
    for (int x = -300; x <= 300; x += 7) {
      POINT p{x, 2 * x + 1};
      DPtoLP(m.dc, &p, 1);
      LPtoDP(m.dc, &p, 1);
      EXPECT_EQ(p.x, x) << mode;
      EXPECT_EQ(p.y, 2 * x + 1) << mode;
    }
  }
}

TEST(GdiMapping, ScalableModesUseTheExtents) {
  MemoryDc m(10, 10);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExtEx(m.dc, 10, 10, nullptr);
  SetViewportExtEx(m.dc, 100, -50, nullptr);
  // The scale is 100/10 = 10 across and -50/10 = -5 down, so 3 becomes 30 and -15.
  POINT p{3, 3};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, -15);

  // Isotropic keeps units square: the axis with the larger scale shrinks.
  SetMapMode(m.dc, MM_ISOTROPIC);
  SetWindowExtEx(m.dc, 1000, 1000, nullptr);
  SetViewportExtEx(m.dc, 200, -100, nullptr);
  SIZE vp;
  GetViewportExtEx(m.dc, &vp);
  EXPECT_EQ(vp.cx, 100);
  EXPECT_EQ(vp.cy, -100);

  // The fixed modes ignore extents.
  SetMapMode(m.dc, MM_TEXT);
  SetWindowExtEx(m.dc, 5, 5, nullptr);
  p = POINT{7, 8};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 8);
  EXPECT_FALSE(SetMapMode(m.dc, 99));
}

TEST(GdiMapping, OriginsMoveAndOffset) {
  MemoryDc m(10, 10);
  POINT old;
  SetViewportOrgEx(m.dc, 10, 20, nullptr);
  OffsetViewportOrgEx(m.dc, 5, -5, &old);
  EXPECT_EQ(old.x, 10);
  GetViewportOrgEx(m.dc, &old);
  EXPECT_EQ(old.x, 15);
  EXPECT_EQ(old.y, 15);
  SetWindowOrgEx(m.dc, 100, 100, nullptr);
  // The window origin is subtracted and the viewport origin added: 101 - 100 + 15 = 16.
  POINT p{100, 101};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 16);
}

TEST(GdiMapping, DeviceCapsAreFixed) {
  MemoryDc m(10, 10);
  EXPECT_EQ(GetDeviceCaps(m.dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(m.dc, LOGPIXELSY), 96);
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(GetDeviceCaps(m.dc, HORZRES), w);
  EXPECT_EQ(GetDeviceCaps(m.dc, VERTRES), h);
  // The size in millimetres follows from the resolution at 96 dpi: 1920 pixels would be 508 mm.
  EXPECT_EQ(GetDeviceCaps(m.dc, HORZSIZE), int(std::lround(w * 25.4 / 96)));
  EXPECT_EQ(GetDeviceCaps(m.dc, VERTSIZE), int(std::lround(h * 25.4 / 96)));
  EXPECT_EQ(GetDeviceCaps(m.dc, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(GetDeviceCaps(m.dc, SIZEPALETTE), 0);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  DeleteDC(screen);
}

}  // namespace
