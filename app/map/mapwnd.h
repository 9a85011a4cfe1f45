// The map window: its procedure, command dispatch, menus and refresh helpers.
#pragma once

#include "platform/types.h"

// Map-window state (one map window per copy).
struct MapWindowState {
  BOOL paintingSuspended = FALSE;
  BOOL paintSkipped = FALSE;
  BOOL redrawRequested = FALSE;
  BOOL topmostWhileDrawing = TRUE;
  BOOL legendPaintingSuspended = FALSE;
  BOOL legendPaintSkipped = FALSE;
  int helpTopicForCommonDialogs = 0;
  int stpWindowCount = 0;
  HMENU copiesPopup = nullptr;
  int pickMode = 0;  // 0 none, 1 flight line, 2 point, 3 polygon, 4 polyline
  // Menu switches.
  BOOL autoRezoom = FALSE;          // 305
  BOOL zoomAllCopies = FALSE;       // 306
  BOOL altLanguage = FALSE;         // 502
  BOOL altColourTable = FALSE;      // 503
  BOOL pickMenuAtPoint = FALSE;     // 602
  BOOL mergeSameGridLine = TRUE;    // 703
  UINT repeatCommand = 0;           // command to post again after this one
};

MapWindowState& MapState();

LRESULT WNDPROCMAP(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void InitWindowMenus(HWND window, BOOL isMap);
void AddSystemMenuItems(HWND window, BOOL isMap);
void MapOnCommand(HWND window, UINT id);
void MapInitMenuPopup(HWND window, HMENU popup);
void MapPickAtPoint(HWND window, POINT point);
void MapUpdatePickMode(HWND window);
void MapSetPickModeMenuText(HWND window, BOOL enabled);
BOOL MapConfirmClose(HWND window);
BOOL MapConfirmCloseAll(HWND window);
void MapRedraw(HWND window);
void MapInvalidateGridLegend();
void MapInvalidateThemeLegends();
void MapSetThemeColourSlots(BOOL alternate);
BOOL MapAnyThemeHasColour2();
void MapRefreshAfterListChange(HWND window, BOOL resetView);
BOOL MapGridIsSingleBand();

// The pick mode that the rules give for a mode and what the display list holds.
int PickModeAfterListChange(int mode, const struct PickableCounts& counts);
