// Cutting a polyline to the points that change its pixels: every polyline drawn reduced and
// unreduced must leave the same pixels, in the map's y-up mapping and others.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "platform/gdi.h"
#include "tests/support/memory_dc.h"

namespace {

// Draws each polyline twice through GDI, once whole and once after MapReducePolyline has cut it,
// and demands equal pixels. Mappings supplies the coordinate transforms and Shapes the random
// generators; the sweep test crosses both with two thin pens, while LogicalBox and Step scale the
// points to whichever mapping is set. Mapping and pen are selected into the DC before the cut,
// because they decide which points share a pixel. A second test covers pens and raster operations
// that must leave the points alone, and one small case worked by hand.
constexpr int kW = 160, kH = 120;

struct Mapping {
  const char* name;
  std::function<void(HDC)> set;
};

const std::vector<Mapping>& Mappings() {
  static const std::vector<Mapping> all = {
      {"text", [](HDC) {}},
      {"lometric y-up",
       [](HDC dc) {
         SetMapMode(dc, MM_LOMETRIC);
         // In this mode y grows upwards from the origin, so the origin goes to the bottom edge to
         // keep positive y on the bitmap.
         SetViewportOrgEx(dc, 0, kH, nullptr);
       }},
      // Many logical units to a pixel, with a rounding that is not a whole division.
      {"anisotropic 7:3 y-up", [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         // 7000 units over 300 pixels is 23.33 to a pixel, so pixel edges fall at uneven logical
         // distances. The extents take effect only because the anisotropic mode is set first.
         SetWindowExtEx(dc, 7000, 7000, nullptr);
         SetViewportExtEx(dc, 300, -300, nullptr);
         SetViewportOrgEx(dc, 5, kH - 5, nullptr);
       }}};
  return all;
}

// The logical box a little larger than the device, so some lines leave it.
RECT LogicalBox(HDC dc) {
  POINT c[2] = {{-12, -12}, {kW + 12, kH + 12}};
  DPtoLP(dc, c, 2);
  // Under a y-up mapping the device's top corner gets the larger logical y, so the corners are
  // sorted again; Uniform needs its low bound first.
  return RECT{std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x),
              std::max(c[0].y, c[1].y)};
}

using Maker = std::function<std::vector<POINT>(const RECT&, std::mt19937&)>;

// Both ends are included, and lo must not exceed hi.
int Uniform(std::mt19937& rng, long lo, long hi) {
  return int(std::uniform_int_distribution<long>(lo, hi)(rng));
}

struct Shape {
  const char* name;
  Maker make;
};

// One device pixel in logical units, at least 1.
long Step(const RECT& b, int pixels) {
  // The box is kW + 24 pixels wide, 12 more on each side. At 23.33 units to a pixel this gives 23;
  // in the text mapping it gives 1, so fractions such as step / 2 become 0 there.
  return std::max(1L, long(b.right - b.left) / (kW + 24)) * pixels;
}

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> all = {
      {"random",
       [](const RECT& b, std::mt19937& rng) {
         std::vector<POINT> v(std::size_t(Uniform(rng, 2, 60)));
         for (POINT& p : v) p = {Uniform(rng, b.left, b.right), Uniform(rng, b.top, b.bottom)};
         return v;
       }},
      {"dense zig-zag",
       [](const RECT& b, std::mt19937& rng) {
         std::vector<POINT> v;
         long x = Uniform(rng, b.left, b.right), step = Step(b, 1);
         for (int i = 0; i < 400; ++i) {
           // With a step of 23, x moves by -11 to 23, about 6 on average, so roughly four points
           // share a column and some go back.
           x += Uniform(rng, -step / 2, step);
           v.push_back({int(x), Uniform(rng, b.top, b.bottom)});
         }
         return v;
       }},
      {"long column runs",
       [](const RECT& b, std::mt19937& rng) {
         std::vector<POINT> v;
         long x = Uniform(rng, b.left, b.right), step = Step(b, 1);
         long mid = (b.top + b.bottom) / 2, span = (b.bottom - b.top) / 4;
         for (int run = 0; run < 12; ++run) {
           int n = Uniform(rng, 1, 40);
           for (int i = 0; i < n; ++i)
             v.push_back(
                 {int(x + Uniform(rng, 0, step / 3)), Uniform(rng, mid - span, mid + span)});
           // A shift of 0 lets the next run carry on in the same column; 2 or 3 leaves empty
           // columns between runs.
           x += Uniform(rng, 0, 3) * step;
         }
         return v;
       }},
      {"steps across columns",
       [](const RECT& b, std::mt19937& rng) {
         std::vector<POINT> v;
         long x = b.left + (b.right - b.left) / 4, y = (b.top + b.bottom) / 2;
         long step = Step(b, 1);
         for (int i = 0; i < 300; ++i) {
           x += Uniform(rng, 0, step);
           y += Uniform(rng, -2 * step, 2 * step);
           v.push_back({int(x), int(y)});
         }
         return v;
       }},
      {"pixel clusters",
       [](const RECT& b, std::mt19937& rng) {
         std::vector<POINT> v;
         long step = Step(b, 1);
         for (int c = 0; c < 20; ++c) {
           long x = Uniform(rng, b.left, b.right), y = Uniform(rng, b.top, b.bottom);
           // The count is drawn once, in the initializer. Where step is 1 the offsets are all 0,
           // so a cluster becomes repeats of one point.
           for (int i = Uniform(rng, 1, 8); i > 0; --i)
             v.push_back({int(x + Uniform(rng, 0, step / 2)), int(y + Uniform(rng, 0, step / 2))});
         }
         return v;
       }},
      // Ends in one column on an extreme it passed before: the last pixel is not drawn by
      // the last segment.
      {"ending back on an extreme", [](const RECT& b, std::mt19937& rng) {
         // The two are drawn independently, so lo may well be greater than hi.
         long x = Uniform(rng, b.left, b.right), lo = Uniform(rng, b.top, b.bottom);
         long hi = Uniform(rng, b.top, b.bottom), step = Step(b, 1);
         std::vector<POINT> v{{int(x - 5 * step), int(lo)}};
         // The bound is drawn again before each pass, so the loop adds at least two points, lo
         // then hi, and at most six.
         for (int i = 0; i < Uniform(rng, 2, 6); ++i) v.push_back({int(x), int(i % 2 ? hi : lo)});
         v.push_back({int(x), int(hi)});
         if (Uniform(rng, 0, 1)) v.push_back({int(x), int((lo + hi) / 2)});
         return v;
       }}};
  return all;
}

// Both pictures come through here with the same mapping and pen, which leaves the point list as
// the only difference.
void Draw(const MemoryDc& m, const Mapping& map, HPEN pen, const std::vector<POINT>& pts) {
  m.Fill(RGB(255, 255, 255));
  int saved = SaveDC(m.dc);
  map.set(m.dc);
  HGDIOBJ old = SelectObject(m.dc, pen);
  Polyline(m.dc, pts.data(), int(pts.size()));
  SelectObject(m.dc, old);
  RestoreDC(m.dc, saved);
}

TEST(MapReducePolyline, LeavesEveryPixelAsItWas) {
  MemoryDc plain(kW, kH), reduced(kW, kH);
  // Width 0 is one pixel under any mapping, while width 1 is a logical unit, drawn at least a
  // pixel wide.
  HPEN pens[] = {CreatePen(PS_SOLID, 0, RGB(200, 0, 0)), CreatePen(PS_SOLID, 1, RGB(0, 0, 200))};
  std::mt19937 rng(11);
  long before = 0, after = 0;
  for (const Mapping& map : Mappings())
    for (const Shape& shape : Shapes())
      for (HPEN pen : pens)
        for (int trial = 0; trial < 30; ++trial) {
          int saved = SaveDC(reduced.dc);
          map.set(reduced.dc);
          std::vector<POINT> pts = shape.make(LogicalBox(reduced.dc), rng);
          std::vector<POINT> cut = pts;
          HGDIOBJ old = SelectObject(reduced.dc, pen);
          // The points are cut in place and the new count returned, so the resize drops the
          // leftover tail.
          cut.resize(std::size_t(MapReducePolyline(reduced.dc, cut.data(), int(cut.size()))));
          SelectObject(reduced.dc, old);
          RestoreDC(reduced.dc, saved);
          before += long(pts.size()), after += long(cut.size());
          Draw(plain, map, pen, pts);
          Draw(reduced, map, pen, cut);
          ASSERT_EQ(plain.Pixels(), reduced.Pixels())
              << map.name << ", " << shape.name << ", trial " << trial << ", " << pts.size()
              << " points cut to " << cut.size();
        }
  for (HPEN pen : pens) DeleteObject(pen);
  // Equal pixels alone would also hold if nothing were ever cut, so the totals must show a real
  // saving of more than a quarter.
  EXPECT_LT(after, before * 3 / 4);  // the dense shapes lose most of their points
}

TEST(MapReducePolyline, LeavesOtherPensAndOperationsAlone) {
  MemoryDc m(kW, kH);
  // Under the plain pen at the end these seven points are cut to four, so an unchanged count in
  // the loop is due to the pen or the operation. With xor, for one, a pixel passed twice flips
  // back, so repeats matter.
  std::vector<POINT> pts = {{5, 5}, {5, 6}, {5, 9}, {5, 7}, {5, 8}, {6, 8}, {6, 8}};
  struct Case {
    const char* name;
    int style, width, rop;
  } cases[] = {{"dashed", PS_DASH, 0, R2_COPYPEN},
               {"wide", PS_SOLID, 3, R2_COPYPEN},
               {"xor", PS_SOLID, 0, R2_XORPEN},
               {"inside frame", PS_INSIDEFRAME, 1, R2_COPYPEN}};
  for (const Case& c : cases) {
    HPEN pen = CreatePen(c.style, c.width, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(m.dc, pen);
    int oldRop = SetROP2(m.dc, c.rop);
    std::vector<POINT> v = pts;
    EXPECT_EQ(MapReducePolyline(m.dc, v.data(), int(v.size())), int(pts.size())) << c.name;
    SetROP2(m.dc, oldRop);
    SelectObject(m.dc, old);
    DeleteObject(pen);
  }
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(m.dc, pen);
  // In column 5 the y values run 5, 9, 8 once 6 and 7 are dropped, and the doubled (6, 8) is kept
  // once: four points.
  std::vector<POINT> v = pts;
  // A column's run to first (the lowest), highest and last; the next column's pixel once.
  ASSERT_EQ(MapReducePolyline(m.dc, v.data(), int(v.size())), 4);
  EXPECT_EQ(v[1].y, 9);
  EXPECT_EQ(v[2].y, 8);
  EXPECT_EQ(v[3].x, 6);
  SelectObject(m.dc, old);
  DeleteObject(pen);
}

}  // namespace
