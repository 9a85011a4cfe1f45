// The picture of the map: background and shown layers in list order, drawn for the window
// or a printer page, and the copy of a complete window drawing that later paints replay.
#include <algorithm>
#include <cstdio>

#include "app/legends/grid_legend.h"
#include "app/legends/theme_legend.h"
#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/startup/config.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "app/view/shared_palette.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "library/bitmaps.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/wndutil.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "resources/printjob_ids.h"

namespace {

HBITMAP g_cached = nullptr;

constexpr COLORREF kWhite = 0x00FFFFFF;

}  // namespace

void MapDropCachedPicture() {
  if (g_cached) DeleteObject(g_cached);
  g_cached = nullptr;
}

BOOL MapHasCachedPicture() { return g_cached != nullptr; }

BOOL MapReplayCachedPicture(HWND window, HDC dc) {
  if (!g_cached) return FALSE;
  BmpDrawAt(dc, window, 0, 0, g_cached, nullptr);
  return TRUE;
}

void MapSetClipRects(HDC dc, const RECT* first, const RECT* second) {
  if (!first && !second) {
    SelectClipRgn(dc, nullptr);
    return;
  }
  auto region = [dc](const RECT* r) -> HRGN {
    if (!r) return nullptr;
    POINT p[2] = {{r->left, r->top}, {r->right, r->bottom}};
    LPtoDP(dc, p, 2);
    return CreateRectRgn(std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y),
                         std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y));
  };
  HRGN a = region(first), b = region(second);
  HRGN one = a ? a : b;
  int result = (a && b) ? CombineRgn(a, a, b, RGN_AND) : CombineRgn(one, one, nullptr, RGN_COPY);
  if (result != ERROR) SelectClipRgn(dc, one);
  if (a) DeleteObject(a);
  if (b) DeleteObject(b);
}

void MapFillBackground(HWND window, HDC dc) {
  const ConfigBlock& config = Config();
  if (!window && (config.mapBackground == kWhite || !MapView().printPlotBackground)) return;
  float size[2] = {0, 0};
  ViewGetOutputSizeMm(window, dc, config, size);
  if (window) MapRealisePalette(window);
  HBRUSH brush = CreateSolidBrush(config.mapBackground);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, 0, 0, int(MapPaperToLogical(size[0])), int(MapPaperToLogical(size[1])), PATCOPY);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// On paper: the grid legend where its window lay over the map (recorded before the first page).
static void DrawGridLegendOnPaper(HDC dc, const RECT* pageClip) {
  GridLayer* grid = GrxListedLayer();
  if (!grid || !grid->legendWindow || !IsWindowVisible(grid->legendWindow)) return;
  const WorldRect& place = grid->legendPlace;
  if (!(place.xmin < place.xmax) || !(place.ymin < place.ymax)) return;
  PrintSetStatusText(IDC_PRINT_STATUS1, "Grid legend...");
  float x[2] = {place.xmin, place.xmax}, y[2] = {place.ymin, place.ymax};
  MapWorldToPaper(2, x, y);
  RECT r{int(MapPaperToLogical(x[0])), int(MapPaperToLogical(y[1])), int(MapPaperToLogical(x[1])),
         int(MapPaperToLogical(y[0]))};
  MapSetClipRects(dc, pageClip, &r);
  LegendDrawGrid(nullptr, dc, r);
  MapSetClipRects(dc, nullptr, nullptr);
}

int DrawMapPicture(HWND window, HDC dc, const RECT* pageClip) {
  if (window) MapSetCaption(window);
  PrintSetStatusText(IDC_PRINT_STATUS2, "");
  PrintSetStatusText(IDC_PRINT_STATUS3, "");
  PrintSetStatusText(IDC_PRINT_STATUS1, "Map background...");
  MapFillBackground(window, dc);
  for (int i = 0; i < FdlGetCount(); ++i) {
    FdlEntry* entry = FdlGetEntry(i);
    if (!entry || !FdlIsShown(i)) continue;
    if (entry->type == kFileRefGrid) {
      if (!Config().referenceGrid) continue;
      PrintSetStatusText(IDC_PRINT_STATUS1, "UTM grid...");
      if (MapDrawRefGrid(window, dc)) return 0;
      continue;
    }
    if (!FdlFindLayerType(entry->type)) MsgFatalExit("DrawMapPicture type", entry->path.c_str());
    PathParts parts = PathSplit(entry->path.c_str());
    char status[300];
    std::snprintf(status, sizeof status, "File: %s%s", parts.name.c_str(), parts.extension.c_str());
    PrintSetStatusText(IDC_PRINT_STATUS1, status);
    // The drawer heard ESC (or the job's Cancel): the picture stops with it.
    if (FdlDrawEntry(dc, window, entry)) return 0;
  }
  if (!window) DrawGridLegendOnPaper(dc, pageClip);
  if (!window) LegendDrawThemesOnPaper(dc);  // where LegendRecordThemePlaces found them
  return 1;
}

void MapPaintFull(HWND window, HDC dc, BOOL /*topmostWhileDrawing*/) {
  if (MapReplayCachedPicture(window, dc)) return;
  // The window is not made topmost: its back buffer holds the whole client, covered or not,
  // and raising it would re-map it on X11.
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  RECT client{}, painted{};
  GetClientRect(window, &client);
  int kind = GetClipBox(dc, &painted);
  bool whole = kind != ERROR && EqualRect(&painted, &client);
  int saved = SaveDC(dc);
  RECT area = painted;
  int complete = 0;
  CopiesHold(TRUE);  // the drawing pumps: another copy's view waits for its end
  if (MapPrepareDC(window, dc, &area))
    complete = DrawMapPicture(window, dc, nullptr);
  else
    MapFillBackground(window, dc);  // nothing can be drawn at no scale
  RestoreDC(dc, saved);
  CopiesHold(FALSE);
  // Only a complete drawing of the whole client is worth replaying.
  if (complete && whole) {
    MapDropCachedPicture();
    g_cached = WndSnapshotClient(window);
  }
  SetCursor(old);
}
