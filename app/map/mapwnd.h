// The map window: its procedure, command dispatch, menus and refresh helpers.
#pragma once

#include <span>

#include "platform/types.h"

struct PickableCounts;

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
  int pickMode = 0;  // kPickNone, kPickFlightLine, ... (app/pick/pick.h)
  // Menu switches.
  BOOL autoRezoom = FALSE;          // IDM_AUTO_REZOOM
  BOOL zoomAllCopies = FALSE;       // IDM_ZOOM_ALL_COPIES
  BOOL altLanguage = FALSE;         // IDM_ALT_LANGUAGE
  BOOL altColourTable = FALSE;      // IDM_ALT_COLOURS
  BOOL pickMenuAtPoint = FALSE;     // IDM_PICK_MENU_AT_POINT
  BOOL mergeSameGridLine = TRUE;    // IDM_MERGE_GRID_LINES
  UINT repeatCommand = 0;           // command to post again after this one
};

MapWindowState& MapState();

// One command of the map window (menu, accelerators, system menu, or posted without an item).
// The dispatcher, the popup enabling and the check marks of the switches all read this table.
struct MapCommand {
  UINT id;
  void (*run)(HWND window, UINT id) = nullptr;  // null while its module is not built
  BOOL (*enabled)() = nullptr;  // the popup greys the item when FALSE; null keeps its state
  BOOL (*checked)() = nullptr;  // the popup sets the check mark from it; null keeps it
  BOOL MapWindowState::*toggle = nullptr;  // a switch the command flips with its check mark
  int helpTopic = 0;            // help topic of the common dialogs the command opens, or 0
  bool systemMenu = false;      // from the system menu: WM_SYSCOMMAND posts it as WM_COMMAND
  // What is not built behind the command: "<notBuilt> is not available in this version." is
  // said by the dispatcher when there is no handler, or by the stand-in the handler calls.
  const char* notBuilt = nullptr;
};

std::span<const MapCommand> MapCommands();
const MapCommand* MapFindCommand(UINT id);  // null for an id of no row

// "<what> is not available in this version." for a feature that is not built yet.
void MapShowNotAvailable(HWND window, LPCSTR what);
// The same with the not-built text of a command's row.
void MapCommandNotAvailable(HWND window, UINT id);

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
int MapWindowCount();  // map windows of every running copy

// The pick mode that the rules give for a mode and what the display list holds.
int PickModeAfterListChange(int mode, const PickableCounts& counts);
