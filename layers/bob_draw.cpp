// The drawing primitives of object layers at paper positions: texts, ellipses and arcs,
// rectangles, polygons and the labels of the debug mark.
#include "layers/bob_draw.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "library/colour.h"
#include "library/drawstyle.h"
#include "library/rottext.h"
#include "platform/gdi.h"

namespace {

// Draws single shapes and texts into a device context. Positions arrive in paper millimetres and
// go through BobMmToDevice, except for polygons, whose points are passed on as they are, and
// polygon labels, which are placed from a world box. Where the context's y axis points down, y and
// the angles are mirrored here. Pens, brushes and text colours are put back before a function
// returns, so calls leave no state behind for one another.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// fmod keeps the sign, so a negative rest is lifted by a full turn: -90 gives 270, 450 gives 90
// and 360 gives 0.
float Reduce360(float angle) {
  float a = std::fmod(angle, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

bool YDown(HDC dc) { return GetMapMode(dc) == MM_TEXT; }

// A style selected for the span of one drawing call.
class SelectedStyle {
 public:
  SelectedStyle(HDC dc, const PolyStyle& style, const PatternTable* patterns) {
    BobStyleToDrawStyle(style, &style_);
    SymDrawStyleSelect(&style_, dc, patterns);
  }
  ~SelectedStyle() { SymDrawStyleRestore(&style_); }
  // The destructor restores what the constructor selected, so a copy would restore the same state
  // twice.
  SelectedStyle(const SelectedStyle&) = delete;
  SelectedStyle& operator=(const SelectedStyle&) = delete;

 private:
  DrawStyle style_;
};

}  // namespace

void BobDrawText(HDC dc, const float position[2], float height, LPCSTR text, int anchor,
                 float angle, const TextStyle& style) {
  if (!text || !*text) return;
  int x = BobMmToDevice(position[0]), y = BobMmToDevice(position[1]);
  const int cap = BobMmToDevice(height);
  // Mirroring the y axis also reverses the sense of rotation, so the angle changes sign along with
  // y.
  if (YDown(dc)) y = -y, angle = -angle;
  const COLORREF old = SetTextColor(dc, SymPaletteColour(style.colour));
  TextDrawAt(dc, x, y, text, 400, cap, angle, anchor);
  SetTextColor(dc, old);
}

BOOL BobArcIsDrawn(const POINT& start, const POINT& end) {
  // Both close: the arc would be the whole ellipse. A semicircle's ends share a y.
  return std::abs(start.x - end.x) >= 2 || std::abs(start.y - end.y) >= 2;
}

void BobDrawEllipse(HDC dc, const BobEllipseRecord& e, const PolyStyle& style,
                    const PatternTable* patterns) {
  const bool down = YDown(dc);
  const int sign = down ? -1 : 1;
  const int left = BobMmToDevice(e.x - e.width / 2), right = BobMmToDevice(e.x + e.width / 2);
  const int bottom = sign * BobMmToDevice(e.y - e.height / 2);
  const int top = sign * BobMmToDevice(e.y + e.height / 2);
  const float start = Reduce360(e.start), end = Reduce360(e.end);
  // Equal after reduction means a full turn: 0 to 360 becomes 0 to 0 and is drawn whole.
  const bool whole = start == end;
  // The end points only give directions from the centre, so they need not lie on the curve. A
  // radius of 0.6 times the larger size puts them just outside: a 10 by 4 ellipse has a half axis
  // of 5 and gets points at 6, which also keeps the direction finer after rounding.
  const double r = 0.6 * std::max(std::fabs(e.width), std::fabs(e.height));
  auto endPoint = [&](float angle) {
    const double a = angle * kRadiansPerDegree;
    return POINT{BobMmToDevice(float(e.x + r * std::cos(a))),
                 sign * BobMmToDevice(float(e.y + r * std::sin(a)))};
  };
  const POINT p1 = endPoint(start), p2 = endPoint(end);
  if (!whole && !BobArcIsDrawn(p1, p2)) return;
  SelectedStyle selected(dc, style, patterns);
  if (style.filled && style.fillOn) {
    if (whole)
      Ellipse(dc, left, top, right, bottom);
    else
      Pie(dc, left, top, right, bottom, p1.x, p1.y, p2.x, p2.y);
  } else {
    // Serves the whole ellipse too: GDI draws a complete one when both end points coincide, as
    // they do for equal angles.
    Arc(dc, left, top, right, bottom, p1.x, p1.y, p2.x, p2.y);
  }
}

void BobDrawRectangle(HDC dc, const BobRectangleRecord& r, const PolyStyle& style,
                      const PatternTable* patterns) {
  const bool down = YDown(dc);
  const float cx = float(BobMmToDevice(r.x)), cy = float(BobMmToDevice(r.y)) * (down ? -1 : 1);
  const float w = float(BobMmToDevice(r.width)) / 2, h = float(BobMmToDevice(r.height)) / 2;
  // The fifth corner repeats the first because Polyline does not close a figure. Corners stay in
  // float until they are rotated, so rounding happens once.
  FloatPoint corners[5] = {
      {cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}, {cx - w, cy - h}};
  GeoRotatePairs(5, corners, cx, cy, down ? -r.rotation : r.rotation);
  POINT points[5];
  for (int i = 0; i < 5; ++i)
    points[i] = {LONG(std::lround(corners[i].x)), LONG(std::lround(corners[i].y))};
  SelectedStyle selected(dc, style, patterns);
  if (style.filled && style.fillOn)
    Polygon(dc, points, 5);
  else
    Polyline(dc, points, 5);
}

void BobDrawPolygon(HDC dc, std::int32_t n, FloatPoint* points, const PolyStyle& style,
                    const PatternTable* patterns) {
  SelectedStyle selected(dc, style, patterns);
  MapDrawPolygon(dc, n, points, style.filled);
}

void BobDrawPointLabel(HDC dc, const float position[2], float size, LPCSTR label, LPCSTR name,
                       COLORREF colour) {
  int x = BobMmToDevice(position[0]), y = BobMmToDevice(position[1]);
  if (YDown(dc)) y = -y;
  const COLORREF old = SetTextColor(dc, colour);
  if (label && *label) {
    // The ordinal, then the style's name after it.
    std::string text = std::string(label) + " " + (name ? name : "");
    TextDrawAt(dc, x, y, text.c_str(), 200, BobMmToDevice(0.2f * size), 0, 1);
  } else if (name && *name) {
    TextDrawAt(dc, x, y, name, 200, BobMmToDevice(0.25f * size), 0, 4);
  }
  SetTextColor(dc, old);
}

void BobDrawPolygonLabel(HDC dc, long ordinal, LPCSTR id, const WorldRect& extent,
                         COLORREF colour) {
  char text[96];
  if (id && *id)
    std::snprintf(text, sizeof text, "#%ld(%s)", ordinal, id);
  else
    std::snprintf(text, sizeof text, "#%ld", ordinal);
  // A quarter of the shorter side keeps the label in proportion to the polygon: 40 mm on paper
  // gives capitals of 10 mm.
  const float side = std::min(extent.xmax - extent.xmin, extent.ymax - extent.ymin);
  const int cap = BobMmToDevice(MapWorldToPaperLength(side) / 4);
  const COLORREF old = SetTextColor(dc, colour);
  ViewDrawRotatedMapText(dc, (extent.xmin + extent.xmax) / 2, (extent.ymin + extent.ymax) / 2, text,
                         SHORT(cap), 200, 0, 4);
  SetTextColor(dc, old);
}
