// The map window's menus: set-up, the enabling that the command table gives, the pick mode and
// its menu text.
#include <cstdio>
#include <string_view>

#include "app/desktop/help.h"
#include "app/legends/grid_legend.h"
#include "app/legends/theme_legend.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "app/view/xy_readout.h"
#include "layers/fdl.h"
#include "library/msg.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "survey_lines/stp.h"
#include "tools/point_entry.h"

namespace {

// Extends the system menu, sets check marks and greying when a window is set up and again as a
// popup opens, and keeps the right-button pick mode in step with the display list. The command
// table supplies the item states: enabled and checked are asked with facts gathered once per
// popup, while toggle reports its own switch. The pick mode lives in
// Options().rightButtonPickMode, where a list change updates it, the menu text shows it and
// MapPickAtPoint reads it to choose the pick function.
void SetCheck(HMENU menu, UINT id, BOOL on) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void SetEnabled(HMENU menu, UINT id, bool on) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Called by EnumWindows with the address of MapWindowCount's counter in count. It returns TRUE for
// windows of other classes too, since FALSE would end the enumeration early.
BOOL CALLBACK CountMapWindow(HWND window, LPARAM count) {
  // A class name of more than 15 characters is cut to fit, so the comparison is exact only while
  // kMapClass is shorter than that.
  char name[16];
  if (GetClassName(window, name, sizeof name) && std::string_view(name) == kMapClass)
    ++*reinterpret_cast<int*>(count);
  return TRUE;
}

const char* PickModeName(int mode) {
  switch (mode) {
    case kPickFlightLine: return "Flight line";
    case kPickPoint: return "Point";
    case kPickPolygon: return "Polygon";
    case kPickPolyline: return "Polyline";
    default: return "";
  }
}

}  // namespace

// EnumWindows walks the top-level windows of the whole desktop, so map windows of other running
// copies are counted along with this one's.
int MapWindowCount() {
  int count = 0;
  EnumWindows(CountMapWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Works on the window's own copy of the system menu, which GetSystemMenu with FALSE hands out for
// changing. Each call appends, so a second call for the same window would show the items twice.
void AddSystemMenuItems(HWND window, BOOL isMap) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, IDM_ABOUT, StrLoadResource(IDS_ABOUT));
  AppendMenu(menu, MF_STRING, IDM_SYSTEM_INFO, StrLoadResource(IDS_SYSTEM_INFO));
  char idText[96];
  const char* id = Program().copyId[0] ? Program().copyId : "<none>";
  // A long copy id is cut to what fits in idText. The item is greyed and has id 0 because it only
  // shows text.
  std::snprintf(idText, sizeof idText, "%s%s", StrLoadResource(IDS_COPY_ID), id);
  AppendMenu(menu, MF_STRING | MF_GRAYED, 0, idText);
  if (isMap) {
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, IDM_CALIBRATE_MONITOR, StrLoadResource(IDS_CALIBRATE_MONITOR));
    AppendMenu(menu, MF_STRING, IDM_FILE_ASSOCIATION, "&File association...");
  }
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, IDM_LAUNCH_COPY, StrLoadResource(IDS_LAUNCH_COPY));
}

void InitWindowMenus(HWND window, BOOL isMap) {
  AddSystemMenuItems(window, isMap);
  HMENU menu = GetMenu(window);
  if (isMap) {
    // Only toggles can be read without the map facts; the enabled and checked functions wait for
    // MapInitMenuPopup.
    for (const MapCommand& c : MapCommands())
      if (c.toggle) SetCheck(menu, c.id, c.toggle());
    PointEntryCreate(window);
    // Removed rather than greyed, so the item does not show at all unless unveil is set.
    if (!Program().unveil) DeleteMenu(menu, IDM_DECOMPILE_OBJECTS, MF_BYCOMMAND);
  } else {
    StpSetMenuChecks(window);
    SetCheck(menu, IDM_STP_ALWAYS_ON_TOP, FALSE);
  }
  // The tutorial needs web support and a tutorial to show; the two links below need web support
  // alone.
  if (!Program().webSupport || !HelpTutorialAvailable()) SetEnabled(menu, IDM_TUTORIAL, false);
  if (!Program().webSupport) {
    SetEnabled(menu, IDM_WEB_LINK1, false);
    SetEnabled(menu, IDM_WEB_LINK2, false);
  }
}

void MapInitMenuPopup(HWND window, HMENU popup) {
  // Gathered once before the loop, so that all items of the popup are judged by the same state.
  const MapFacts facts = MapGatherFacts();
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    // GetMenuItemID gives UINT(-1) for an item that opens a submenu. That value would pass the
    // test for theme legend ids below, which is why it is excluded there.
    UINT id = GetMenuItemID(popup, i);
    const MapCommand* c = MapFindCommand(id);
    if (c && (c->enabled || c->checked || c->toggle)) {
      if (c->enabled) SetEnabled(popup, id, c->enabled(facts));
      if (c->checked) SetCheck(popup, id, c->checked(facts));
      // A switch that an option line of a list file set since is shown as it stands.
      if (c->toggle) SetCheck(popup, id, c->toggle());
    } else if (id >= IDM_FIRST_THEME_LEGEND && id != UINT(-1)) {
      ThemeLegendCheckItem(popup, id);
    }
  }
}

// Keeps the mode while something of its kind is left, and otherwise picks a new one in the order
// flight lines, polygons, points, polylines. For example, kPickPolygon with no polygons, no survey
// lines and two object point layers first becomes kPickNone and then kPickPoint.
int PickModeAfterListChange(int mode, const PickableCounts& c) {
  const bool polygons = c.shapePolygonLayers > 0 || c.objectPolygonStyles > 0;
  const bool lines = c.shapeLineLayers > 0 || c.objectLineStyles > 0;
  const bool points = c.objectPointLayers > 0;
  // A mode ends when nothing of its kind is left; shape layers count with object styles, so a
  // polygon or polyline mode over shapes alone is not switched away on every list change.
  if ((mode == kPickFlightLine && c.surveyLineLayers == 0) || (mode == kPickPolygon && !polygons) ||
      (mode == kPickPolyline && !lines) || (mode == kPickPoint && !points))
    mode = kPickNone;
  // A mode that was kPickNone on entry comes here as well, so the result is kPickNone only when
  // nothing pickable is counted.
  if (mode == kPickNone) {
    if (c.surveyLineLayers > 0)
      mode = kPickFlightLine;
    else if (polygons)
      mode = kPickPolygon;
    else if (points)
      mode = kPickPoint;
    else if (lines)
      mode = kPickPolyline;
  }
  return mode;
}

void MapUpdatePickMode(HWND window) {
  // A reference, so the assignment below stores the mode in the options before
  // MapSetPickModeMenuText reads it from there.
  int& mode = Options().rightButtonPickMode;
  mode = PickModeAfterListChange(mode, FdlCountPickable());
  MapSetPickModeMenuText(window, TRUE);
}

void MapSetPickModeMenuText(HWND window, BOOL enabled) {
  int mode = Options().rightButtonPickMode;
  char text[128];
  // With kPickPoint the text names "(Current: Point)" before the tab; with kPickNone all three
  // inserts are empty. The part after the tab is shown in the shortcut column.
  std::snprintf(text, sizeof text, "Right mouse button pick mode %s%s%s\t^K",
                mode ? " (Current: " : "", PickModeName(mode), mode ? ")" : "");
  HMENU menu = GetMenu(window);
  UINT state = MF_BYCOMMAND | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED);
  // ModifyMenu replaces the whole item, so its id and its enabled state have to be given again
  // with the text.
  ModifyMenu(menu, IDM_PICK_OPTIONS, state, IDM_PICK_OPTIONS, text);
}

void MapPickAtPoint(HWND window, POINT point) {
  switch (Options().rightButtonPickMode) {
    case kPickFlightLine: MapPickFlightLine(window, point); break;
    case kPickPoint: MapPickPoint(window, point); break;
    case kPickPolygon: MapPickPolygon(window, point); break;
    case kPickPolyline: MapPickPolyline(window, point); break;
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
  // Dropped before the window is invalidated, so that the coming paint cannot replay the old
  // picture.
  MapDropCachedPicture();
  // The background is erased only for an empty list, when there are no layers to draw over the old
  // map.
  InvalidateRect(window, nullptr, FdlGetCount() == 0);
  MapInvalidateGridLegend();
  ThemeLegendRefreshWindows();
}

void MapRefreshAfterListChange(HWND window, BOOL resetView) {
  UpdateMapView(window, resetView);
  MapUpdatePickMode(window);
  // The toggle itself: through the dispatcher it would clear the running command's redraw and
  // repeat requests.
  if (MapXyIsVisible()) MapToggleCursorReadout();
  StpRebuildAllWindows(window);
}

void MapInvalidateGridLegend() { GridLegendInvalidate(); }
void MapInvalidateThemeLegends() { ThemeLegendInvalidateAll(); }
void MapSetThemeColourSlots(BOOL alternate) { FdlSetThemeColourSlots(alternate); }

// The index is tested first, so the band question is asked only when there is a grid layer; index
// 0 counts as found.
BOOL MapGridIsSingleBand() { return FdlFindGridLayer() >= 0 && FdlGridIsSingleBand(); }
BOOL MapAnyThemeHasColour2() { return FdlAnyThemeHasColour2(); }
