// The map window's menus: set-up, enabling rules, the pick mode and its menu text.
#include <cstdio>
#include <string_view>

#include "app/map/mapwnd.h"
#include "app/pending.h"
#include "app/startup/program.h"
#include "library/msg.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

void SetCheck(HMENU menu, UINT id, BOOL on) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void SetEnabled(HMENU menu, UINT id, bool on) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Map windows of every running copy.
BOOL CALLBACK CountMapWindow(HWND window, LPARAM count) {
  char name[16];
  if (GetClassName(window, name, sizeof name) && std::string_view(name) == "KRmap")
    ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int MapWindowCount() {
  int count = 0;
  EnumWindows(CountMapWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

const char* PickModeName(int mode) {
  switch (mode) {
    case 1: return "Flight line";
    case 2: return "Point";
    case 3: return "Polygon";
    case 4: return "Polyline";
    default: return "";
  }
}

}  // namespace

void AddSystemMenuItems(HWND window, BOOL isMap) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, 9007, StrLoadResource(1000));
  AppendMenu(menu, MF_STRING, 9008, StrLoadResource(1002));
  char idText[96];
  const char* id = Program().copyId[0] ? Program().copyId : "<none>";
  std::snprintf(idText, sizeof idText, "%s%s", StrLoadResource(1003), id);
  AppendMenu(menu, MF_STRING | MF_GRAYED, 0, idText);
  if (isMap) {
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 11, StrLoadResource(1004));
    AppendMenu(menu, MF_STRING, 12, "&File association...");
  }
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, 10, StrLoadResource(1001));
}

void InitWindowMenus(HWND window, BOOL isMap) {
  AddSystemMenuItems(window, isMap);
  HMENU menu = GetMenu(window);
  MapWindowState& s = MapState();
  if (isMap) {
    SetCheck(menu, 305, s.autoRezoom);
    SetCheck(menu, 306, s.zoomAllCopies);
    SetCheck(menu, 502, s.altLanguage);
    SetCheck(menu, 503, s.altColourTable);
    SetCheck(menu, 602, s.pickMenuAtPoint);
    SetCheck(menu, 703, s.mergeSameGridLine);
    PointEntryCreate(window);
    if (!Program().unveil) DeleteMenu(menu, 809, MF_BYCOMMAND);
  } else {
    StpSetMenuChecks(window);
    SetCheck(menu, 305, FALSE);
  }
  if (!Program().webSupport || !HelpTutorialAvailable()) SetEnabled(menu, 9005, false);
  if (!Program().webSupport) {
    SetEnabled(menu, 9001, false);
    SetEnabled(menu, 9002, false);
  }
}

void MapInitMenuPopup(HWND window, HMENU popup) {
  const bool listed = FdlGetCount() > 0;
  const bool entry = PointEntryIsActive();
  const bool sld = FdlHasSurveyLines();
  const bool grid = FdlFindGridLayer() >= 0;
  const int views = ViewHistoryCount();
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    UINT id = GetMenuItemID(popup, i);
    switch (id) {
      case 101: SetEnabled(popup, id, !entry); break;
      case 102: case 301: case 302: case 313: case 603: SetEnabled(popup, id, listed); break;
      case 303: SetEnabled(popup, id, listed && views >= 1); break;
      case 304: SetEnabled(popup, id, listed && views >= 2); break;
      case 309: case 310: SetEnabled(popup, id, MapWindowCount() > 1); break;
      case 311: case 312: SetEnabled(popup, id, MapState().stpWindowCount > 1); break;
      case 314:
        SetEnabled(popup, id, grid && FdlGridLegendMode() != -1);
        SetCheck(popup, id, grid && FdlGridHasVisibleLegend());
        break;
      case 315: SetEnabled(popup, id, FdlThemeLegendCount() > 0); break;
      case 501: case 701: case 702: case 703: case 704: case 811: SetEnabled(popup, id, sld); break;
      case 503: SetEnabled(popup, id, MapAnyThemeHasColour2()); break;
      case 806: SetEnabled(popup, id, listed && !GridRegistrationIsActive()); break;
      case 807: SetEnabled(popup, id, grid && !entry); break;
      case 812: SetEnabled(popup, id, MapGridIsSingleBand() && FdlHasNamedPointStyle()); break;
      default:
        if (id >= 318 && id != UINT(-1)) ThemeLegendCheckItem(popup, id);
        break;
    }
  }
}

int PickModeAfterListChange(int mode, const PickableCounts& c) {
  const bool polygons = c.shapePolygonLayers > 0 || c.objectPolygonStyles > 0;
  const bool lines = c.shapeLineLayers > 0 || c.objectLineStyles > 0;
  const bool points = c.objectPointLayers > 0;
  // A mode ends when nothing of its kind is left; shape layers count with object styles, so a
  // polygon or polyline mode over shapes alone is not switched away on every list change.
  if ((mode == 1 && c.surveyLineLayers == 0) || (mode == 3 && !polygons) || (mode == 4 && !lines) ||
      (mode == 2 && !points))
    mode = 0;
  if (mode == 0) {
    if (c.surveyLineLayers > 0) mode = 1;
    else if (polygons) mode = 3;
    else if (points) mode = 2;
    else if (lines) mode = 4;
  }
  return mode;
}

void MapUpdatePickMode(HWND window) {
  MapState().pickMode = PickModeAfterListChange(MapState().pickMode, FdlCountPickable());
  MapSetPickModeMenuText(window, TRUE);
}

void MapSetPickModeMenuText(HWND window, BOOL enabled) {
  int mode = MapState().pickMode;
  char text[128];
  std::snprintf(text, sizeof text, "Right mouse button pick mode %s%s%s\t^K", mode ? " (Current: " : "",
                PickModeName(mode), mode ? ")" : "");
  HMENU menu = GetMenu(window);
  UINT state = MF_BYCOMMAND | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED);
  ModifyMenu(menu, 601, state, 601, text);
}

void MapPickAtPoint(HWND window, POINT point) {
  switch (MapState().pickMode) {
    case 1: MapPickFlightLine(window, point); break;
    case 2: MapPickPoint(window, point); break;
    case 3: MapPickPolygon(window, point); break;
    case 4: MapPickPolyline(window, point); break;
    default: break;
  }
}

BOOL MapConfirmClose(HWND window) {
  return MsgBoxF(window, kProgramCaption, MB_YESNO | MB_ICONQUESTION,
                 "Are you sure you want to terminate %s ?", kProductName) == IDYES;
}

BOOL MapConfirmCloseAll(HWND window) {
  return MsgBoxF(window, kProgramCaption, MB_YESNO | MB_ICONQUESTION,
                 "Are you sure you want to terminate ALL copies of %s ?", kProductName) == IDYES;
}

void MapRedraw(HWND window) {
  MapDropCachedPicture();
  InvalidateRect(window, nullptr, FdlGetCount() == 0);
  MapInvalidateGridLegend();
  ThemeLegendRefreshWindows();
}

void MapRefreshAfterListChange(HWND window, BOOL resetView) {
  UpdateMapView(window, resetView);
  MapUpdatePickMode(window);
  if (MapXyIsVisible()) MapOnCommand(window, 313);
  StpRebuildAllWindows(window);
}

void MapInvalidateGridLegend() { GridLegendInvalidate(); }
void MapInvalidateThemeLegends() { ThemeLegendInvalidateAll(); }
void MapSetThemeColourSlots(BOOL alternate) { ThemeSetColourSlots(alternate); }

BOOL MapGridIsSingleBand() { return FdlFindGridLayer() >= 0 && FdlGridIsSingleBand(); }
BOOL MapAnyThemeHasColour2() { return FdlAnyThemeHasColour2(); }
