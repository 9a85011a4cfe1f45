// The grid legend: its default layout, the window that floats over the map, and the place it
// covers there (recorded for printing).
#include "app/legends/grid_legend.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "app/view/shared_palette.h"
#include "layers/grx.h"
#include "library/bitmaps.h"
#include "library/paths.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/map_ids.h"

namespace {

// Fills in the default layout of a grid layer's legend, makes and shows the legend's child window
// over the map, and turns that window's client area into world coordinates. The state these steps
// share lives in the layer: the window handle, the layout and the mode, where -1 bars the window,
// 1 means shown and 0 hidden. The defaults must be set before the window is made, because the
// width of a colour bar window is worked out from the layout.
void CopyText(char* to, const char* from) { std::snprintf(to, kGrxLegendTextSize, "%.80s", from); }

bool Blank(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return false;
  return true;
}

// The result points into path: "C:\data\a.grx" gives "a.grx", a path without a separator comes
// back whole, and one that ends in a separator gives an empty text.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  return name;
}

}  // namespace

void LegendSetBandLabels(const GridLayer* grid, GridLegendLayout* layout) {
  for (int b = 0; b < 3; ++b) {
    char* label = layout->bandLabels[b];
    // Cleared before the tests, so a null grid, an unused band or one named "none" leaves an empty
    // label. The two-band bar relies on this: it picks its bands by their non-blank labels.
    label[0] = 0;
    if (!grid) continue;
    const char* file = grid->bandFiles[b];
    if (Blank(file) || !strcasecmp(file, "none")) continue;
    if (!Blank(grid->compositeLabels[b])) {
      CopyText(label, grid->compositeLabels[b]);
      continue;
    }
    PathParts parts = PathSplit(file);
    char text[300];
    // The band number is added only where the file has several: band 2 of 4 gives the name
    // followed by "(band 2 of 4)".
    if (grid->bandCount[b] > 1)
      std::snprintf(text, sizeof text, "%s (band %d of %d)", parts.name.c_str(), grid->band[b],
                    grid->bandCount[b]);
    else
      std::snprintf(text, sizeof text, "%s", parts.name.c_str());
    CopyText(label, text);
  }
}

void LegendInitGridLayout(GridLayer* grid) {
  GridLegendLayout& l = grid->legendLayout;
  l = GridLegendLayout();
  bool one = grid->fileCount == 1;
  // For one file the sizes are multiples of a colour cell, otherwise fractions of the triangle's
  // or bar's height, hence the much smaller numbers.
  float margin = one ? 1.0f : 0.05f;
  l.leftMargin = l.rightMargin = l.topMargin = l.bottomMargin = margin;
  l.topTitleHeight = l.bottomTitleHeight = margin;
  l.spaceBelowTopTitle = l.spaceAboveBottomTitle = one ? 0.5f : 0.025f;
  l.labelHeight = one ? 1.0f : 0.04f;
  l.decimalPlaces = one ? 1 : 0;
  l.tickLabelInterval = one ? 3 : 0;
  l.barWidth = one ? 3.0f : 0;
  l.tickLength = one ? 0.3f : 0;
  l.tickLabelGap = one ? 0.2f : 0;
  if (one)
    for (auto& label : l.bandLabels) label[0] = 0;
  else
    LegendSetBandLabels(grid, &l);
  CopyText(l.topTitle, ViewChooseLanguageText(grid->title, grid->title2));
  char bottom[400];
  if (Blank(grid->units))
    std::snprintf(bottom, sizeof bottom, "%s", grid->variable);
  else
    std::snprintf(bottom, sizeof bottom, "%s (%s)", grid->variable, grid->units);
  CopyText(l.bottomTitle, bottom);
  // Any value but -1 paints the background; -1 leaves the map visible behind the legend.
  l.background = std::int32_t(RGB(255, 255, 255));
  l.quickDraw = 0;
}

BOOL LegendRecordPlace(HWND map, HWND legend, WorldRect* place) {
  *place = WorldRect();
  if (!legend || !IsWindow(legend)) return FALSE;
  RECT client;
  GetClientRect(legend, &client);
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  // The corners go from legend pixels to map pixels, then to logical units, then to world
  // coordinates. The map's mapping mode must be set on the DC before DPtoLP, which converts by it.
  MapWindowPoints(legend, map, corners, 2);
  HDC dc = GetDC(map);
  MapSetMapMode(map, dc);
  DPtoLP(dc, corners, 2);
  ReleaseDC(map, dc);
  float x[2] = {float(corners[0].x), float(corners[1].x)};
  float y[2] = {float(corners[0].y), float(corners[1].y)};
  MapLogicalToWorld(2, x, y);
  place->xmin = x[0];
  place->xmax = x[1];
  place->ymin = y[1];  // the bottom
  place->ymax = y[0];
  return TRUE;
}

BOOL LegendRecordGridPlace(HWND map) {
  GridLayer* grid = GrxListedLayer();
  if (!grid) return FALSE;
  return LegendRecordPlace(map, grid->legendWindow, &grid->legendPlace);
}

BOOL GridLegendCreate(HWND map, GridLayer* grid) {
  // The old window goes even when the mode then bars a new one.
  if (grid->legendWindow && IsWindow(grid->legendWindow)) DestroyWindow(grid->legendWindow);
  grid->legendWindow = nullptr;
  if (grid->legendMode == -1) return FALSE;
  RECT client;
  GetClientRect(map, &client);
  int width, height;
  if (grid->legendPicture) {
    width = grid->legendPicture->width;
    height = grid->legendPicture->height;
  } else if (grid->fileCount == 1) {
    height = client.bottom;
    // A cell is height / colourCount high, and the window is barWidth + 2 cells wide: 400 pixels,
    // 10 colours and a bar width of 3 give 200.
    width = grid->colourCount > 0
                ? int(height * (grid->legendLayout.barWidth + 2.0) / grid->colourCount)
                : height / 4;
  } else {
    height = client.bottom / 4;
    // An equilateral triangle of height h has the side 2h / sqrt(3); a fifth is added for the
    // labels. A height of 300 gives 346, then 415.
    width = int(int(2 * height / std::sqrt(3.0)) * 1.2);
  }
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                (grid->legendPicture ? 0 : WS_THICKFRAME);
  RECT frame{0, 0, width, height};
  // Width and height are meant for the client area, so the frame and caption are added around
  // them.
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TRANSPARENT);
  HWND legend = CreateWindowEx(WS_EX_TRANSPARENT, kGridLegendClass, FileNamePart(grid->grxPath),
                               style, 0, 0, frame.right - frame.left, frame.bottom - frame.top, map,
                               HMENU(UINT_PTR(2)), PlatformGetInstance(), grid);
  if (!legend) {
    grid->legendMode = 0;
    return FALSE;
  }
  grid->legendWindow = legend;
  ShowWindow(legend, SW_SHOWNORMAL);
  UpdateWindow(legend);
  // The keyboard stays with the map.
  SetFocus(map);
  grid->legendMode = 1;
  return TRUE;
}

BOOL GridLegendShow(BOOL toggle) {
  GridLayer* grid = GrxListedLayer();
  HWND map = Program().mapWindow;
  if (!grid || grid->legendMode == -1 || !map) return FALSE;
  HWND legend = grid->legendWindow && IsWindow(grid->legendWindow) ? grid->legendWindow : nullptr;
  bool visible = legend && IsWindowVisible(legend);
  // Without toggle the window is brought back to the state that legendMode holds.
  bool show = toggle ? !visible : grid->legendMode == 1;
  if (show && !legend) {
    GridLegendCreate(map, grid);
  } else if (legend) {
    ShowWindow(legend, show ? SW_SHOWNORMAL : SW_HIDE);
  }
  // Read again, since GridLegendCreate may have stored a new handle or failed; mode and menu check
  // follow what is really on screen.
  legend = grid->legendWindow;
  bool now = legend && IsWindowVisible(legend);
  grid->legendMode = now ? 1 : 0;
  CheckMenuItem(GetMenu(map), IDM_GRID_LEGEND, MF_BYCOMMAND | (now ? MF_CHECKED : MF_UNCHECKED));
  return now;
}

void GridLegendRefresh(HWND legend) {
  GridLayer* grid = GrxListedLayer();
  if (!grid || !legend) return;
  LONG_PTR ex = GetWindowLongPtr(legend, GWL_EXSTYLE);
  if (grid->legendLayout.background == -1)
    ex |= WS_EX_TRANSPARENT;
  else
    ex &= ~LONG_PTR(WS_EX_TRANSPARENT);
  SetWindowLongPtr(legend, GWL_EXSTYLE, ex);
  // Hidden and shown again, so that the map beneath repaints first.
  ShowWindow(legend, SW_HIDE);
  // SW_SHOWNA shows the window without activating it.
  ShowWindow(legend, SW_SHOWNA);
}

void GridLegendInvalidate() {
  GridLayer* grid = GrxListedLayer();
  if (grid && grid->legendWindow && IsWindow(grid->legendWindow))
    InvalidateRect(grid->legendWindow, nullptr, TRUE);
}
