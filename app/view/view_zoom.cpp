// Changing the map view by the rubber band, by undo and by the keys, and the view arithmetic.
#include "app/view/view_zoom.h"

#include <cfloat>
#include <cmath>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/startup/config.h"
#include "app/view/mapview.h"
#include "app/view/view_history.h"
#include "library/msg.h"
#include "library/rubberband.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {
// Computes new map views and installs them, saving the view being left in the history. The
// arithmetic functions change a plain WorldRect and touch no window; the Map functions work on the
// shared MapView().currentView. A change runs from the rubber band or another caller through
// MapSetViewPushed, which first asks MapViewIsDrawable, then pushes, replaces and repairs the
// view. An empty view stands for the full extent, and the negated test here makes a NaN bound
// count as empty too.
bool IsEmptyView(const WorldRect& r) { return !(r.xmin <= r.xmax && r.ymin <= r.ymax); }
}  // namespace

void ViewFitToAspect(WorldRect* rect, const RECT& client) {
  const double cw = client.right - client.left, ch = client.bottom - client.top;
  const double w = double(rect->xmax) - rect->xmin, h = double(rect->ymax) - rect->ymin;
  // Guards both divisions below; the negated comparisons also turn away NaN sizes.
  if (cw <= 0 || ch <= 0 || !(w > 0) || !(h > 0)) return;
  const double a = ch / cw;
  // The side that is too short grows and the other is kept, so nothing of the requested area is
  // cut off. For a client 200 wide and 100 high a is 0.5, and a 100 x 100 view takes the else
  // branch and becomes 200 x 100.
  if (a >= h / w) {
    const double cy = 0.5 * (double(rect->ymin) + rect->ymax);
    rect->ymin = float(cy - 0.5 * a * w);
    rect->ymax = float(cy + 0.5 * a * w);
  } else {
    const double cx = 0.5 * (double(rect->xmin) + rect->xmax);
    rect->xmin = float(cx - 0.5 * h / a);
    rect->xmax = float(cx + 0.5 * h / a);
  }
}

void ViewPanStep(int stepX, int stepY, WorldRect* rect) {
  const double dx = stepX * 0.5 * (double(rect->xmax) - rect->xmin);
  const double dy = stepY * 0.5 * (double(rect->ymax) - rect->ymin);
  rect->xmin = float(rect->xmin + dx);
  rect->xmax = float(rect->xmax + dx);
  rect->ymin = float(rect->ymin + dy);
  rect->ymax = float(rect->ymax + dy);
}

void ViewZoomAboutCentre(WorldRect* rect, int direction, float factor) {
  if (direction == 0 || !(factor > 0)) return;
  // f scales the extent, not the magnification: zooming in by 2 gives 0.5, so a width of 100 has
  // hw 25 and becomes 50.
  const double f = direction > 0 ? 1.0 / factor : factor;
  const double cx = 0.5 * (double(rect->xmin) + rect->xmax);
  const double cy = 0.5 * (double(rect->ymin) + rect->ymax);
  const double hw = 0.5 * f * (double(rect->xmax) - rect->xmin);
  const double hh = 0.5 * f * (double(rect->ymax) - rect->ymin);
  *rect = WorldRect{float(cx - hw), float(cx + hw), float(cy - hh), float(cy + hh)};
}

MapKeyAction MapKeyStep(int vk, BOOL shift, int* stepX, int* stepY) {
  struct Row {
    int key, pad, x, y;
  };
  static constexpr Row kPan[] = {
      {VK_UP, VK_NUMPAD8, 0, 1},    {VK_DOWN, VK_NUMPAD2, 0, -1}, {VK_LEFT, VK_NUMPAD4, -1, 0},
      {VK_RIGHT, VK_NUMPAD6, 1, 0}, {VK_PRIOR, VK_NUMPAD9, 1, 1}, {VK_NEXT, VK_NUMPAD3, 1, -1},
      {VK_END, VK_NUMPAD1, -1, -1}, {VK_HOME, VK_NUMPAD7, -1, 1}, {VK_CLEAR, VK_NUMPAD5, 0, 0},
  };
  const int times = shift ? 2 : 1;
  *stepX = *stepY = 0;
  // Each row pairs a navigation key with its numeric pad key, so both give the same step.
  for (const Row& r : kPan) {
    if (vk != r.key && vk != r.pad) continue;
    // The row with no step is the middle key, which asks for the full extent instead of a pan.
    if (r.x == 0 && r.y == 0) return kKeyFullExtent;
    *stepX = r.x * times;
    *stepY = r.y * times;
    return kKeyPan;
  }
  *stepX = shift ? 4 : 2;
  // From here *stepX carries the zoom factor, 2 or 4 with shift, and is set back to 0 when the key
  // is none of ours.
  if (vk == VK_INSERT) return kKeyZoomIn;
  if (vk == VK_DELETE) return kKeyZoomOut;
  *stepX = 0;
  return kKeyNone;
}

void ZoomReferenceFractions(int cell, double* fx, double* fy) {
  if (cell < 0 || cell > 8) cell = 4;
  static constexpr double kX[3] = {0, 0.5, 1}, kY[3] = {1, 0.5, 0};
  *fx = kX[cell % 3];
  *fy = kY[cell / 3];
}

WorldRect ZoomByNumbersView(double x, double y, double w, double h, int cell) {
  double fx, fy;
  ZoomReferenceFractions(cell, &fx, &fy);
  // The reference point sits at fraction fx, fy of the extent from its lower left. Cell 2, the top
  // right, has both fractions 1, so the view reaches from x - w to x and from y - h to y.
  const double xmin = x - w * fx, ymin = y - h * fy;
  return WorldRect{float(xmin), float(xmin + w), float(ymin), float(ymin + h)};
}

void MapEnsureView() {
  MapViewState& v = MapView();
  if (IsEmptyView(v.currentView)) v.currentView = v.fullExtent;
}

BOOL MapViewIsDrawable(HWND window, const WorldRect& view) {
  if (IsEmptyView(view)) return TRUE;  // becomes the full extent
  // Views are f32: near UTM northings a few ulps are metres, and a view a few ulps high would
  // collapse at the next zoom.
  auto roomy = [](float lo, float hi) {
    // FLT_EPSILON is about 1.2e-7, so at a northing of 5,000,000 the height must exceed roughly
    // 2.4 m.
    return double(hi) - lo > 4.0 * FLT_EPSILON * std::fmax(std::fabs(lo), std::fabs(hi));
  };
  if (!roomy(view.xmin, view.xmax) || !roomy(view.ymin, view.ymax)) return FALSE;
  float size[2] = {0, 0};
  HDC dc = window ? GetDC(window) : nullptr;
  // Without a device context the scale cannot be tested, so the view is accepted.
  if (!dc) return TRUE;
  ViewGetOutputSizeMm(window, dc, Config(), size);
  ReleaseDC(window, dc);
  // No output area (a minimised window): the view waits for one, as a resize does.
  if (!(size[0] > 0 && size[1] > 0)) return TRUE;
  return MapViewScaleFor(view, size[0], size[1]) > 0;
}

BOOL MapSetViewPushed(HWND window, const WorldRect& rect) {
  if (!MapViewIsDrawable(window, rect)) {
    MsgBeep();
    return FALSE;
  }
  // The push comes after the check, so a refused view leaves no history entry, and before the
  // assignment, so the view being left is what gets saved.
  ViewHistoryPush(MapViewHistory(), MapView().currentView);
  MapView().currentView = rect;
  MapEnsureView();
  return TRUE;
}

BOOL MapSetViewFitted(HWND window, const WorldRect& rect) {
  WorldRect fitted = rect;
  RECT client{};
  if (window) GetClientRect(window, &client);
  ViewFitToAspect(&fitted, client);
  return MapSetViewPushed(window, fitted);
}

BOOL MapZoomRubberBand(HWND window) {
  ConfigBlock& c = Config();
  RECT band{};
  BOOL pensChanged = FALSE;
  const BOOL chosen = ViewZoomPanCursorPens(window, kRubberRect, -1, &c.mapZoomCursor,
                                            &c.mapPanCursor, &band, &pensChanged);
  if (pensChanged) c.mapChanged = 1;
  BOOL changed = FALSE;
  if (chosen) {
    POINT p[2] = {{band.left, band.top}, {band.right, band.bottom}};
    HDC dc = GetDC(window);
    MapSetMapMode(window, dc);
    // The band is in device pixels; the mapping mode must be set on the context first, since
    // DPtoLP converts through it and MapLogicalToWorld expects its result.
    DPtoLP(dc, p, 2);
    ReleaseDC(window, dc);
    float x[2] = {float(p[0].x), float(p[1].x)}, y[2] = {float(p[0].y), float(p[1].y)};
    MapLogicalToWorld(1, &x[0], &y[0]);
    MapLogicalToWorld(1, &x[1], &y[1]);
    // Logical y grows upward: the band's top is the larger northing.
    WorldRect view{std::fmin(x[0], x[1]), std::fmax(x[0], x[1]), std::fmin(y[0], y[1]),
                   std::fmax(y[0], y[1])};
    changed = MapSetViewPushed(window, view);
  }
  // Also runs when no band was chosen, so the current view is not left empty.
  MapEnsureView();
  return changed;
}
