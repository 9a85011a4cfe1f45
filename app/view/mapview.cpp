// The map view: the full extent from the layers, the current view, the map projection, the
// scale and mapping the picture is drawn at, the caption and the pick tolerances.
#include "app/view/mapview.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/view_history.h"
#include "layers/fdl.h"
#include "library/msg.h"
#include "library/projection.h"
#include "library/wndutil.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

bool IsEmpty(const WorldRect& r) { return !(r.xmin <= r.xmax && r.ymin <= r.ymax); }

WorldRect EmptyRect() {
  WorldRect r;
  WorldRectSetEmpty(&r);
  return r;
}

// A type no module claims cannot be measured, placed or drawn.
void RequireRow(const FdlEntry& entry, LPCSTR operation) {
  if (!FdlFindLayerType(entry.type)) MsgFatalExit(operation, entry.path.c_str());
}

bool IsUsableTitle(LPCSTR title) {
  if (!title) return false;
  while (*title == ' ' || *title == '\t') ++title;
  return *title && *title != ';';
}

}  // namespace

MapViewState& MapView() {
  static MapViewState state = [] {
    MapViewState s;
    WorldRectSetEmpty(&s.fullExtent);
    WorldRectSetEmpty(&s.currentView);
    WorldRectSetEmpty(&s.lastGoodView);
    return s;
  }();
  return state;
}

void MapViewReset() {
  MapViewState& view = MapView();
  view = MapViewState();
  WorldRectSetEmpty(&view.fullExtent);
  WorldRectSetEmpty(&view.currentView);
  WorldRectSetEmpty(&view.lastGoodView);
  MapDropCachedPicture();
}

WorldRect MapFitExtent(const WorldRect& given, int clientWidth, int clientHeight, BOOL forced) {
  WorldRect extent = given;
  // "-view=" may give its corners either way round (the empty form is no corners at all).
  if (forced && extent.xmin != FLT_MAX && extent.ymin != FLT_MAX) WorldRectOrder(&extent);
  if (IsEmpty(extent)) return EmptyRect();
  double xmin = extent.xmin, xmax = extent.xmax, ymin = extent.ymin, ymax = extent.ymax;
  double w = xmax - xmin, h = ymax - ymin;
  // A single point or line would give a view of no size, which has no scale: 1 m round it.
  if (std::fabs(w) <= FLT_EPSILON) w = 1, xmin -= 0.5, xmax += 0.5;
  if (std::fabs(h) <= FLT_EPSILON) h = 1, ymin -= 0.5, ymax += 0.5;
  // A client of no width or height has no aspect: the extent keeps its own.
  if (clientWidth > 0 && clientHeight > 0) {
    double a = double(clientHeight) / clientWidth, d = h / w;
    if (a >= d) {
      double e = (a / d - 1) * h / 2;
      ymin -= e, ymax += e;
    } else {
      double e = (d / a - 1) * w / 2;
      xmin -= e, xmax += e;
    }
  }
  if (!forced) {
    double m = 0.01 * std::max(xmax - xmin, ymax - ymin);
    xmin -= m, xmax += m, ymin -= m, ymax += m;
  }
  return WorldRect{float(xmin), float(xmax), float(ymin), float(ymax)};
}

void FindSpecialFiles(int* changed) {
  MapViewState& view = MapView();
  view.sldIndex = view.gridIndex = -1;
  *changed = 0;
  WorldRect geographic = EmptyRect();
  bool allGeographic = true;
  for (int i = 0; i < FdlGetCount(); ++i) {
    const FdlEntry* entry = FdlGetEntry(i);
    if (!entry || entry->type == kFileRefGrid) continue;
    RequireRow(*entry, "FindSpecialFiles type");
    if (entry->type == kFileSld) view.sldIndex = i;
    if (entry->type == kFileGrx) {
      view.gridIndex = i;
      allGeographic = false;
      continue;
    }
    WorldRect box = EmptyRect();
    if (FdlIsGeographic(entry, &box))
      WorldRectIncludeRect(&geographic, box);
    else
      allGeographic = false;
  }
  Projection* proj = Program().projection;
  if (!proj) return;
  if (ProjIsCurrentBlank(proj)) {
    if (ProjIsPendingBlank(proj)) {
      if (!IsEmpty(geographic)) {
        // The layers give radians, longitude positive west; the chooser takes degrees.
        WorldRect degrees{
            float(geographic.xmin * kRadiansToDegrees), float(geographic.xmax * kRadiansToDegrees),
            float(geographic.ymin * kRadiansToDegrees), float(geographic.ymax * kRadiansToDegrees)};
        ProjMakeAutomatic(proj, degrees);
      }
    } else {
      ProjApplyPending(proj);
    }
  } else if (allGeographic && !ProjIsPendingBlank(proj)) {
    ProjApplyPending(proj);
  }
  // Loading a projected layer may have replaced an automatic projection: that counts too.
  if (ProjIsChanged(proj)) *changed = 1;
  ProjClearChanged(proj);
  if (*changed) {
    ViewHistoryClear();
    FdlProjectionChanged();  // the survey layer drops its end points in map co-ordinates
  }
}

BOOL MapGetCurrentView(WorldRect* view) {
  if (IsEmpty(MapView().currentView)) return FALSE;
  *view = MapView().currentView;
  return TRUE;
}

void UpdateMapView(HWND window, BOOL resetView) {
  MapViewState& view = MapView();
  if (FdlGetCount() == 0) {
    // The projection texts are the list's to clear: only a list that had layers resets them,
    // so that a failed first file keeps a "-projection=" of the command line.
    ViewHistoryClear();
    view.sldIndex = view.gridIndex = -1;
    view.gridSpacingX = view.gridSpacingY = 0;
    return;
  }
  int changed = 0;
  FindSpecialFiles(&changed);
  if (changed) resetView = TRUE;
  // Layers in map co-ordinates that name no projection leave nothing to start: starting the
  // blank text would only report that it cannot be used.
  Projection* proj = Program().projection;
  if (proj && !ProjIsCurrentBlank(proj)) StartProjection(proj);
  WorldRect extent = EmptyRect();
  for (int i = 0; i < FdlGetCount(); ++i) {
    const FdlEntry* entry = FdlGetEntry(i);
    if (!entry || entry->type == kFileRefGrid) continue;
    RequireRow(*entry, "UpdateMapView type");
    WorldRect layer = EmptyRect();
    if (!entry->outsideExtent && FdlGetExtent(entry, &layer) && !IsEmpty(layer))
      WorldRectIncludeRect(&extent, layer);
  }
  BOOL forced = Options().forcedViewSet;
  if (forced) extent = Options().forcedView;
  RECT client{};
  if (window) GetClientRect(window, &client);
  view.fullExtent =
      MapFitExtent(extent, client.right - client.left, client.bottom - client.top, forced);
  if (resetView || IsEmpty(view.currentView)) view.currentView = view.fullExtent;
  // The scale follows every view change, so that a pick before the first paint has one.
  if (window) {
    HDC dc = GetDC(window);
    if (dc) {
      MapSetViewScale(window, dc);
      ReleaseDC(window, dc);
    }
  }
  MapResetPickTolerances();
}

BOOL MapSetViewScale(HWND window, HDC dc) {
  MapViewState& view = MapView();
  float size[2] = {0, 0};
  ViewGetOutputSizeMm(window, dc, Config(), size);
  if (!(size[0] > 0 && size[1] > 0)) return FALSE;
  if (MapSetViewScaleFor(view.currentView, size[0], size[1])) {
    view.lastGoodView = view.currentView;
    view.haveGoodView = TRUE;
    return TRUE;
  }
  // An empty or collapsed view has no scale: the last one that had stays on the screen.
  if (view.haveGoodView && MapSetViewScaleFor(view.lastGoodView, size[0], size[1])) {
    view.currentView = view.lastGoodView;
    return TRUE;
  }
  return FALSE;
}

void MapSetMapMode(HWND window, HDC dc) {
  if (window) {
    WndSetLoMetric(dc, window);
    return;
  }
  int height = 0;
  PrintGetPageSizePixels(dc, nullptr, &height);
  SetMapMode(dc, MM_LOMETRIC);
  SetViewportOrgEx(dc, 0, height, nullptr);
}

BOOL MapPrepareDC(HWND window, HDC dc, RECT* rect) {
  LPtoDP(dc, reinterpret_cast<POINT*>(rect), 2);
  BOOL scaled = MapSetViewScale(window, dc);
  MapSetMapMode(window, dc);
  DPtoLP(dc, reinterpret_cast<POINT*>(rect), 2);
  if (!scaled) return FALSE;
  float x[2] = {float(rect->left), float(rect->right)};
  float y[2] = {float(rect->top), float(rect->bottom)};
  MapLogicalToWorld(2, x, y);
  MapScale scale;
  MapGetScale(&scale);
  scale.clipXmin = std::min(x[0], x[1]);
  scale.clipXmax = std::max(x[0], x[1]);
  scale.clipYmin = std::min(y[0], y[1]);
  scale.clipYmax = std::max(y[0], y[1]);
  MapSetScale(&scale);
  return TRUE;
}

void MapResetPickTolerances() {
  MapViewState& view = MapView();
  view.pointPickTolerance = view.linePickTolerance = PickToleranceFromExtent(view.currentView);
}

std::string MapSetCaption(HWND window) {
  if (!window || FdlGetCount() == 0) return "";
  const MapViewState& view = MapView();
  std::string title = ViewChooseLanguageText(Program().mapTitle, Program().mapTitleAlt);
  if (!IsUsableTitle(title.c_str())) {
    title.clear();
    if (const FdlEntry* sld = FdlGetEntry(view.sldIndex)) {
      LPCSTR t = FdlGetTitle(sld);
      if (IsUsableTitle(t)) title = t;
    }
  }
  for (int i = 0; title.empty() && i < FdlGetCount(); ++i) {
    const FdlEntry* entry = FdlGetEntry(i);
    if (!entry || entry->type < kFileGrx || entry->type > kFileBlc) continue;
    LPCSTR t = FdlGetTitle(entry);
    if (IsUsableTitle(t)) title = t;
  }
  std::string caption = kProgramCaption;
  if (!title.empty()) caption += ": " + title;
  SetWindowText(window, caption.c_str());
  return caption;
}
