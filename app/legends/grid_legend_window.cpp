// The grid legend's window: dragged by its client area, its own items in the system menu, and
// the paint that leaves the map beneath visible when the legend has no background.
#include <cstring>
#include <set>

#include "app/legends/grid_legend.h"
#include "app/legends/grid_legend_options.h"
#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "app/view/shared_palette.h"
#include "layers/grx.h"
#include "library/bitmaps.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/map_ids.h"

namespace {

// Answers the messages of the listed grid layer's legend window. Creation, painting and system
// commands go to helpers, and the window procedure handles the rest itself. The layer is looked up
// again for each message and may be null, so it is tested before use. The first paint draws
// nothing and posts the refresh message; a changed layout, or a move of a legend without
// background, posts the same message, and GridLegendRefresh acts on it.
constexpr UINT kCaption = 1001, kRefresh = 1002, kSetup = 1003, kQuickDraw = 1004;

std::set<HWND>& Fresh() {  // windows whose first paint is still to come
  static std::set<HWND> fresh;
  return fresh;
}

// Returns a pointer into path, not a copy, so path must outlive the result. "C:\data\dem.grd"
// gives "dem.grd", "C:dem.grd" gives the same, and a path that ends in a separator gives "".
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  return name;
}

void OnCreate(HWND window, const GridLayer* g) {
  HMENU menu = GetSystemMenu(window, FALSE);
  bool picture = g && g->legendPicture;
  // A picture legend is drawn from its bitmap at the window's origin, so it loses the sizing
  // command as well as the setup items.
  if (picture) DeleteMenu(menu, UINT(SC_SIZE), MF_BYCOMMAND);
  DeleteMenu(menu, UINT(SC_MAXIMIZE), MF_BYCOMMAND);
  DeleteMenu(menu, UINT(SC_TASKLIST), MF_BYCOMMAND);
  AppendMenu(menu, MF_STRING | MF_CHECKED, kCaption, "&Caption");
  AppendMenu(menu, MF_STRING, kRefresh, "&Refresh");
  if (!picture) {
    AppendMenu(menu, MF_STRING, kSetup, "&Setup legend...");
    AppendMenu(menu, MF_STRING, kQuickDraw, "&Quick draw");
  }
  Fresh().insert(window);
}

void OnPaint(HWND window, GridLayer* g) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // erase returns 1 just once per window, so the first paint posts a refresh and later ones draw.
  if (Fresh().erase(window)) {
    PostMessage(window, kLegendRefreshMessage, 0, 0);
  } else if (MapState().legendPaintingSuspended) {
    // EndPaint validates the area even though nothing was drawn, so this flag is the one trace
    // that a paint is still owed.
    MapState().legendPaintSkipped = TRUE;
  } else if (g && g->legendPicture) {
    POINT at{0, 0};
    DibDraw(g->legendPicture, dc, &at);
  } else if (g) {
    MapSetMapMode(window, dc);
    RECT r;
    GetClientRect(window, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // The map mode is set first, because the client corners must be converted to the logical units
    // in which the legend is drawn.
    DPtoLP(dc, corners, 2);
    RECT logical{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    LegendDrawGrid(Program().mapWindow, dc, logical);
  }
  EndPaint(window, &ps);
}

LRESULT OnSysCommand(HWND window, GridLayer* g, WPARAM wParam, LPARAM lParam) {
  HMENU menu = GetSystemMenu(window, FALSE);
  switch (UINT(wParam)) {
    case kCaption: {
      bool on = !(GetMenuState(menu, kCaption, MF_BYCOMMAND) & MF_CHECKED);
      CheckMenuItem(menu, kCaption, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
      SetWindowText(window, on && g ? FileNamePart(g->grxPath) : "");
      return 0;
    }
    case kRefresh: PostMessage(window, kLegendRefreshMessage, 0, 0); return 0;
    case kSetup:
      if (g && !g->legendPicture) {
        // One file gives the colour bar (1); with more files, three bands give the triangle (3)
        // and otherwise the two-band bar (2).
        int kind = g->fileCount == 1 ? 1 : GrxHasThreeBands(*g) ? 3 : 2;
        if (GridLegendOptions(window, &g->legendLayout, kind, g->legendModel == 0, FALSE))
          PostMessage(window, kLegendRefreshMessage, 0, 0);
      }
      return 0;
    case kQuickDraw:
      if (g) {
        g->legendLayout.quickDraw = g->legendLayout.quickDraw ? 0 : 1;
        CheckMenuItem(menu, kQuickDraw,
                      MF_BYCOMMAND | (g->legendLayout.quickDraw ? MF_CHECKED : MF_UNCHECKED));
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
  }
  // Windows uses the low four bits of a system command itself, so they are masked off here.
  // Closing posts the menu command to the parent and does not destroy the window.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    PostMessage(GetParent(window), WM_COMMAND, IDM_GRID_LEGEND, 0);
    return 0;
  }
  return DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
}

}  // namespace

LRESULT WNDPROCGRIDLEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  GridLayer* g = GrxListedLayer();
  bool picture = g && g->legendPicture;
  switch (message) {
    case WM_CREATE: OnCreate(window, g); return 0;
    case WM_PAINT: OnPaint(window, g); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOVE:
      if (g && g->legendLayout.background == -1) {
        PostMessage(window, kLegendRefreshMessage, 0, 0);
        SetFocus(Program().mapWindow);
      }
      return 0;
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProc(window, message, wParam, lParam);
      // Reporting the caption while the button is down makes Windows drag the window. With the
      // button up the hit stays HTCLIENT, which the cursor case below relies on.
      if (hit == HTCLIENT && (GetKeyState(VK_LBUTTON) & 0x8000)) return HTCAPTION;
      return hit;
    }
    case WM_SETCURSOR:
      if (!picture && LOWORD(lParam) == HTCLIENT) {
        HCURSOR cursor = LoadCursor(PlatformGetInstance(), MAKEINTRESOURCE(IDCUR_LEGEND_MOVE));
        SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_RBUTTONDOWN:
      if (!picture) PostMessage(window, WM_SYSCOMMAND, kSetup, 0);
      return 0;
    case WM_INITMENUPOPUP:
      if (HMENU(wParam) == GetSystemMenu(window, FALSE) && g) {
        HMENU menu = HMENU(wParam);
        // Set each time the system menu opens, because the layer's bands and its quick draw
        // setting may have changed since the last time.
        EnableMenuItem(menu, kQuickDraw,
                       MF_BYCOMMAND | (GrxHasThreeBands(*g) ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(menu, kQuickDraw,
                      MF_BYCOMMAND | (g->legendLayout.quickDraw ? MF_CHECKED : MF_UNCHECKED));
      }
      break;
    case WM_SYSCOMMAND: return OnSysCommand(window, g, wParam, lParam);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: MapRealisePalette(window); return 0;
    case kLegendRefreshMessage: GridLegendRefresh(window); return 0;
    case WM_DESTROY:
      Fresh().erase(window);
      // The layer may already hold another window's handle, which must not be cleared.
      if (g && g->legendWindow == window) g->legendWindow = nullptr;
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
