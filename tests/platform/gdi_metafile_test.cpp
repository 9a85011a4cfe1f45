// Metafiles record drawing calls and replay them through another DC: the same pixels as
// drawing directly, in the player's mapping, with the player's state left as it was. The
// same records let tests watch what a DC drew.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/testing/recorder.h"
#include "tests/support/memory_dc.h"

namespace {

// A drawing that makes and deletes its own objects, so nothing outlives the recording.
void Scene(HDC dc, HDC picture) {
  HPEN pen = CreatePen(PS_DASH, 0, RGB(200, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 120, 0));
  HFONT font = CreateFont(-14, 0, 450, 450, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkColor(dc, RGB(230, 230, 90));
  MoveToEx(dc, 3, 3, nullptr);
  LineTo(dc, 90, 40);
  Rectangle(dc, 10, 50, 60, 90);
  Ellipse(dc, 50, 10, 95, 45);
  const POINT tri[] = {{70, 60}, {95, 95}, {60, 95}};
  Polygon(dc, tri, 3);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 160));
  TextOut(dc, 20, 45, "Kestrov", 7);
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, 99, nullptr);
  LineTo(dc, 99, 0);
  RECT r{80, 2, 98, 12};
  FillRect(dc, &r, hatch);
  BitBlt(dc, 2, 60, 8, 8, picture, 0, 0, SRCINVERT);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
  DeleteObject(hatch);
  DeleteObject(font);
}

TEST(GdiMetaFile, ReplayGivesTheSamePixelsAsDrawingDirectly) {
  MemoryDc picture(8, 8);
  for (int i = 0; i < 8; ++i) SetPixel(picture.dc, i, i, RGB(10, 200, 30));
  MemoryDc direct(100, 100), played(100, 100);
  Scene(direct.dc, picture.dc);

  HDC meta = CreateMetaFile(nullptr);
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(GetObjectType(meta), OBJ_METADC);
  Scene(meta, picture.dc);
  HMETAFILE mf = CloseMetaFile(meta);
  ASSERT_NE(mf, nullptr);
  PatBlt(picture.dc, 0, 0, 8, 8, BLACKNESS);  // the metafile kept its own copy

  ASSERT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_TRUE(played.Pixels() == direct.Pixels());
  EXPECT_TRUE(DeleteMetaFile(mf));
  EXPECT_FALSE(PlayMetaFile(played.dc, mf));
}

TEST(GdiMetaFile, PlaysThroughThePlayersMappingAndLeavesItsState) {
  HDC meta = CreateMetaFile(nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(meta, red);
  SelectObject(meta, GetStockObject(NULL_PEN));
  Rectangle(meta, 0, 0, 11, 11);
  HMETAFILE mf = CloseMetaFile(meta);
  DeleteObject(red);

  MemoryDc m(40, 40);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExtEx(m.dc, 1, 1, nullptr);
  SetViewportExtEx(m.dc, 2, 2, nullptr);
  SetViewportOrgEx(m.dc, 4, 4, nullptr);
  HGDIOBJ pen = GetCurrentObject(m.dc, OBJ_PEN);
  PlayMetaFile(m.dc, mf);
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetMapMode(m.dc), MM_ANISOTROPIC);
  auto px = m.Pixels();
  auto at = [&](int x, int y) { return px[size_t(y * 40 + x)]; };
  EXPECT_EQ(at(4, 4), RGB(255, 0, 0));
  // Logical 11 is device 26; without a pen the fill stops one pixel short of it.
  EXPECT_EQ(at(24, 24), RGB(255, 0, 0));
  EXPECT_EQ(at(25, 10), RGB(255, 255, 255));
  EXPECT_EQ(at(3, 10), RGB(255, 255, 255));

  auto calls = GdiMetaFileCalls(mf);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "SelectObject.Brush");
  EXPECT_EQ(calls[0].args[1], long(RGB(255, 0, 0)));
  EXPECT_EQ(calls[2].name, "Rectangle");
  EXPECT_EQ(calls[2].args, (std::vector<long>{0, 0, 11, 11}));
  HMETAFILE copy = CopyMetaFile(mf, nullptr);
  DeleteMetaFile(mf);
  EXPECT_EQ(GdiMetaFileCalls(copy).size(), 3u);
  DeleteMetaFile(copy);
}

TEST(GdiMetaFile, RecorderSeesTheCallsMadeOnAnyDc) {
  MemoryDc m(20, 20);
  GdiRecorder rec(m.dc);
  MoveToEx(m.dc, 1, 2, nullptr);
  LineTo(m.dc, 5, 6);
  const POINT pts[] = {{0, 0}, {3, 4}, {9, 1}};
  Polyline(m.dc, pts, 3);
  TextOut(m.dc, 2, 3, "ab", 2);
  Polygon(m.dc, pts, 3);
  EXPECT_EQ(rec.Count("LineTo"), 1);
  EXPECT_EQ(rec.Named("LineTo")[0].args, (std::vector<long>{5, 6}));
  ASSERT_EQ(rec.Count("Polyline"), 1);
  EXPECT_EQ(rec.Named("Polyline")[0].points.size(), 3u);
  EXPECT_EQ(rec.Named("Polyline")[0].points[1].y, 4);
  EXPECT_EQ(rec.Named("TextOut")[0].text, "ab");
  EXPECT_EQ(rec.Count("ExtTextOut"), 0);  // one call is one record
  EXPECT_EQ(rec.Count("Polygon"), 1);
  EXPECT_EQ(rec.Count("PolyPolygon"), 0);
  // The drawing happened as well.
  EXPECT_EQ(GetPixel(m.dc, 3, 4) & 0xFFFFFF, RGB(0, 0, 0));
}

}  // namespace
