// The map window: its procedure, command dispatch, menus and refresh helpers.
#pragma once

#include <span>

#include "platform/types.h"

struct PickableCounts;

// Map-window state (one map window per copy). The switches that options also set ("-altlang",
// "-altcolour", "-pp", "-rmb=") live in ProgramOptions, where option lines of list files reach
// them too.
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
  // Menu switches of the map window alone.
  BOOL autoRezoom = FALSE;        // IDM_AUTO_REZOOM
  BOOL zoomAllCopies = FALSE;     // IDM_ZOOM_ALL_COPIES
  BOOL mergeSameGridLine = TRUE;  // IDM_MERGE_GRID_LINES
  UINT repeatCommand = 0;         // command to post again after this one
};

MapWindowState& MapState();

// What the enabling rules and the list-change path read of the list, the views and the other
// windows, taken at one moment.
struct MapFacts {
  int listCount = 0;
  BOOL pointEntryActive = FALSE;
  BOOL registrationActive = FALSE;
  int views = 0;            // in the view history
  int mapWindows = 1;       // of every running copy
  int profileWindows = 0;   // stacked-profile windows of this copy
  int gridLayer = -1;       // list index of the grid layer, or -1
  int gridLayerId = -1;     // its entry's unique id, which a reorder keeps
  int gridLegendMode = -1;  // -1: the grid has no legend
  BOOL gridLegendShown = FALSE;
  BOOL gridSingleBand = FALSE;
  BOOL surveyLines = FALSE;
  int themeLegends = 0;
  BOOL themeHasColour2 = FALSE;
  BOOL namedPointStyle = FALSE;
};

MapFacts MapGatherFacts();
// Tests stand in for the modules behind the facts with a source of their own; null restores
// the modules.
void MapSetFactsSource(MapFacts (*source)());

// An enabling or check-mark rule of a command, over the facts read when a menu opens.
using MapFactsRule = BOOL (*)(const MapFacts&);

// One command of the map window (menu, accelerators, system menu, or posted without an item).
// The dispatcher, the popup enabling and the check marks of the switches all read this table.
struct MapCommand {
  UINT id;
  void (*run)(HWND window, UINT id) = nullptr;  // null while its module is not built
  MapFactsRule enabled = nullptr;  // the popup greys the item when FALSE; null keeps its state
  MapFactsRule checked = nullptr;  // the popup sets the check mark from it; null keeps it
  BOOL& (*toggle)() = nullptr;     // a switch the command flips; the check mark follows it
  int helpTopic = 0;               // help topic of the common dialogs the command opens, or 0
  bool systemMenu = false;         // from the system menu: WM_SYSCOMMAND posts it as WM_COMMAND
  // What is not built behind the command: "<notBuilt>: not available in this version." is
  // said by the dispatcher when there is no handler, or by the stand-in the handler calls.
  const char* notBuilt = nullptr;
};

std::span<const MapCommand> MapCommands();
const MapCommand* MapFindCommand(UINT id);  // null for an id of no row

// "<what>: not available in this version." for a feature that is not built yet.
void MapShowNotAvailable(HWND window, LPCSTR what);
// The same with the not-built text of the command the user chose: the one being dispatched
// when it has such a text (so that a command sharing another's handler names itself), else
// that of id's row.
void MapCommandNotAvailable(HWND window, UINT id);

// The dispatcher over a table of commands, then the rule that follows every command: MapRedraw
// when the command requested a redraw, and when it asked to be repeated, UpdateWindow (after a
// redraw only) and the command posted again. MapOnCommand runs it over MapCommands().
void MapRunCommand(std::span<const MapCommand> table, HWND window, UINT id);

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
