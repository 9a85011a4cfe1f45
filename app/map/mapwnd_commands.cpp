// The map window's commands: one table row per command, the dispatcher that reads it, and the
// list-change path.
#include <algorithm>
#include <iterator>

#include "app/desktop/help.h"
#include "app/desktop/user_menu.h"
#include "app/legends/grid_legend.h"
#include "app/legends/theme_legend.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/pick/pick_run.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "app/view/shared_palette.h"
#include "app/view/view_history.h"
#include "app/view/view_zoom.h"
#include "app/view/xy_readout.h"
#include "layers/aob.h"
#include "layers/bob_decompile.h"
#include "layers/bob_symbol_viewer.h"
#include "layers/fdl.h"
#include "layers/fdl_dialog.h"
#include "layers/grid_registration.h"
#include "layers/grx_colours.h"
#include "library/clipboard.h"
#include "library/msg.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/lxf.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_print.h"
#include "tools/point_entry.h"

namespace {

// Runs the map window's commands from a table: MapOnCommand finds the row, Dispatch flips its
// switch and calls its handler, and MapRunCommand then does the redraw or repeat the handler asked
// for. Handlers ask by setting redrawRequested and repeatCommand in the shared MapWindowState, so
// several changes within one command end in one MapRedraw. Ids without a runnable row go to the
// copies popup, the theme legends and the user menus in turn. MapGatherFacts supplies the snapshot
// that the enabling rules and ListChangePath read.
void SetCheck(HWND window, UINT id, BOOL on) {
  CheckMenuItem(GetMenu(window), id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// The display list may have changed: the dialog ran, or the list was replaced from outside.
void ListChangePath(HWND window, UINT id) {
  // The steps run in a fixed order: note the grid, suspend painting, run the dialog, resume
  // painting, refresh view and menus, then settle the legends. The map itself is redrawn only
  // after the handler returns, through redrawRequested.
  MapWindowState& s = MapState();
  BOOL changed = FALSE;
  BOOL adjustView = FALSE;
  // A reorder moves the grid layer without changing it: only another grid toggles its legend.
  int gridBefore = MapGatherFacts().gridLayerId;
  if (id == IDM_LIST_CHANGED) {
    // The list was already replaced by someone else, so no dialog runs and the change is taken as
    // given.
    changed = TRUE;
  } else {
    // Painting is suspended during any run of the dialog: a paint meanwhile would draw new
    // layers with a stale view.
    s.paintingSuspended = TRUE;
    s.legendPaintingSuspended = TRUE;
    changed = FdlRunListDialog(window, &adjustView);
  }
  // With nothing listed, a cached picture would show layers that are gone. This is tested even
  // when the dialog reports no change.
  if (FdlGetCount() == 0 && MapHasCachedPicture()) {
    MapDropCachedPicture();
    s.redrawRequested = TRUE;
  }
  s.paintingSuspended = FALSE;
  s.legendPaintingSuspended = FALSE;
  if (changed) {
    s.redrawRequested = TRUE;
    // The view is reset when the program option asks for it, or when the dialog did. For
    // IDM_LIST_CHANGED no dialog has run, so only the option counts.
    MapRefreshAfterListChange(
        window, Program().adjustViewOnReturn || (id != IDM_LIST_CHANGED && adjustView));
    ThemeLegendBuildMenu(window);
  }
  // The ids are compared, not the list positions. If grid 7 moves from index 0 to 2, both ids are
  // 7 and nothing is posted; if it is the first grid added, -1 differs from 7 and the legend
  // command is posted. It is posted rather than called, so it runs as a command of its own after
  // this one has finished.
  if (MapGatherFacts().gridLayerId != gridBefore)
    PostMessage(window, WM_COMMAND, IDM_GRID_LEGEND, 0);
  // A legend paint missed during the suspension is made up by invalidating the legends; otherwise
  // refreshing the theme legend windows is enough.
  if (s.legendPaintSkipped) {
    s.legendPaintSkipped = FALSE;
    MapInvalidateGridLegend();
    MapInvalidateThemeLegends();
  } else {
    ThemeLegendRefreshWindows();
  }
}

// Command 107: what a pick action put in hand is done first, now that the pick has unwound.
void ListReplaced(HWND window, UINT id) {
  // The pending changes go in before ListChangePath, which refreshes palette-independent state
  // such as view and menus from the list as it then stands.
  PickApplyPendingListChanges(window);
  ListChangePath(window, id);
}

// Offers the id to each owner of run-time menu items in turn, and the first that takes it ends the
// search. The message box appears only when none does. Rows that have nothing to run, such as
// IDM_LEGENDS, come here too.
void UnknownCommand(HWND window, UINT id) {
  if (MapState().copiesPopup && CopiesPopupCommand(window, id)) return;
  if (id >= IDM_FIRST_THEME_LEGEND && ThemeLegendCommand(window, id)) return;
  // Taken before the user command runs, because that command may alter the list without reporting
  // it. A different signature afterwards triggers the same palette, view and menu updates as
  // dropped files do.
  int signature = FdlChangeSignature();
  if (UserMenuCommand(window, id)) {
    if (FdlChangeSignature() != signature) {
      MapBuildPalette(nullptr);
      MapRefreshAfterListChange(window, TRUE);
      ThemeLegendBuildMenu(window);
      MapRedraw(window);
    }
    return;
  }
  MsgBoxF(window, "Unknown menu item!", MB_OK | MB_ICONWARNING, "%d", int(id));
}

// Handlers.
void PostLaunchCopy(HWND window, UINT) { PostMessage(window, WM_COMMAND, IDM_LAUNCH_COPY, 0); }
// Goes through WM_CLOSE so that the menu's Exit meets the same confirmation and saving as closing
// the window.
void PostClose(HWND window, UINT) { PostMessage(window, WM_CLOSE, 0, 0); }
void RequestRedraw(HWND, UINT) { MapState().redrawRequested = TRUE; }
void MeasuringInfo(HWND window, UINT) { ShowMeasuringInfo(window); }
void CompileFlightLines(HWND window, UINT) { LxfCompile(window, nullptr); }
void LineByName(HWND window, UINT) {
  // A negative result means no line was chosen; 0 is a valid line.
  const int line = PickFlightLineCommand(window, 0);
  if (line >= 0) StpCreateWindow(window, line);
}
void LineByMouse(HWND window, UINT) { PickFlightLineCommand(window, 1); }
void PickOptionsCommand(HWND window, UINT) {
  // The menu text is touched only when the options dialog reports success.
  if (MapPickOptions(window)) MapSetPickModeMenuText(window, TRUE);
}

void OpenShell(HWND, UINT) {
  if (!ShellOpenDosPrompt())
    MsgError(kProgramCaption, "No terminal program could be started (tried %s).",
             ShellTerminalNames().c_str());
}

void LaunchCopy(HWND window, UINT) {
  if (!ShellLaunchNewCopy(window, nullptr, nullptr))
    MsgError(kProgramCaption, "Another copy of %s could not be started.", kProductName);
}

void TileCopies(HWND, UINT id) {
  // One handler serves both tiling commands and tells them apart by id: the comparison yields TRUE
  // for the wide form and FALSE for the narrow one.
  WndTileClass(nullptr, nullptr, kMapClass, id == IDM_TILE_COPIES_WIDE, TRUE);  // every copy's
}

void TileProfiles(HWND, UINT id) {
  WndTileClass(GetAppInstance(), nullptr, kStpClass, id == IDM_TILE_PROFILES_WIDE,
               TRUE);  // this copy's
}

// The map area the user drags, with the map's own zoom and pan cursor pens. With nothing listed
// it is the empty map's picture.
void CopyToClipboard(HWND window, UINT) {
  const ConfigBlock& c = Config();
  ClipCopyWindowArea(window, WORD(c.mapZoomCursor.style), c.mapZoomCursor.colour,
                     WORD(c.mapPanCursor.style), c.mapPanCursor.colour);
}

void ToggleReadout(HWND, UINT) { MapToggleCursorReadout(); }

void ToggleGridLegend(HWND, UINT) { GridLegendShow(TRUE); }

void EditColours(HWND window, UINT) {
  if (EditGridColours(window, FdlGetEntry(FdlFindGridLayer()))) MapRedraw(window);
}

void RegisterGrid(HWND window, UINT) {
  // The view is kept (FALSE) when the registration changes the grid, unlike a changed file list,
  // which may reset it.
  if (GridRegistrationCommand(window)) {
    MapRefreshAfterListChange(window, FALSE);
    MapRedraw(window);
  }
}

void EditFlightLines(HWND window, UINT) {
  if (EditFlightLineOptions(window, &FlightOptions())) MapState().redrawRequested = TRUE;
}

// Dispatch has already flipped the switch when this runs. Only the legends and the caption are
// renewed; the map is not redrawn.
void AltLanguageChanged(HWND window, UINT) {
  MapInvalidateGridLegend();
  MapInvalidateThemeLegends();
  MapSetCaption(window);
}

void AltColoursChanged(HWND, UINT) {
  // Reads the switch after Dispatch has flipped it, so the slots follow the new setting. The
  // palette is rebuilt after the slots change, and the redraw waits until the handler has
  // returned.
  MapSetThemeColourSlots(Options().altColours);
  MapBuildPalette(nullptr);
  MapState().redrawRequested = TRUE;
}

// The view commands: a changed view is drawn, gets new pick tolerances and, when asked, goes
// to the other copies.
void ViewChanged(HWND window, BOOL allCopies) {
  MapState().redrawRequested = TRUE;
  MapResetPickTolerances();
  MapSendViewToCopies(window, allCopies);
}
void ZoomPan(HWND window, UINT) {
  // A cancelled rubber band returns before repeatCommand is set. Since MapRunCommand cleared it
  // beforehand, cancelling is also what ends a run of automatic re-zooms.
  if (!MapZoomRubberBand(window)) return;
  ViewChanged(window, MapState().zoomAllCopies);
  if (MapState().autoRezoom) MapState().repeatCommand = IDM_ZOOM_PAN;
}
void ZoomByNumbers(HWND window, UINT) {
  // The dialog can ask for all copies just this once; either that answer or the lasting menu
  // switch is enough.
  BOOL allCopies = FALSE;
  if (MapZoomByNumbers(window, &allCopies))
    ViewChanged(window, allCopies || MapState().zoomAllCopies);
}
void UndoZoom(HWND window, UINT id) {
  // Shared by two commands, with the flag telling MapUndoZoom which one was chosen. On failure
  // only IDM_UNDO_ZOOM beeps; the previous-views command ends silently.
  if (MapUndoZoom(window, id == IDM_PREVIOUS_VIEWS))
    ViewChanged(window, MapState().zoomAllCopies);
  else if (id == IDM_UNDO_ZOOM)
    MsgBeep();
}
void ResizeWindows(HWND window, UINT) {
  WindowSizeRequest request;
  if (!MapResizeWindowsDialog(window, &request)) return;
  MapResizeWindows(window, request);
  MapState().redrawRequested = TRUE;
}
void CloseAllCopies(HWND window, UINT) { CopiesCloseAll(window); }

// The switches.
BOOL& AutoRezoom() { return MapState().autoRezoom; }
// The switch functions return references, so Dispatch can flip the stored value in place without
// knowing where it lives.
BOOL& ZoomAllCopies() { return MapState().zoomAllCopies; }
BOOL& MergeGridLines() { return MapState().mergeSameGridLine; }
// This switch and the two below are kept in Options(), not in the window state, so a click changes
// the same value that option lines set.
BOOL& AltLanguage() { return Options().altLanguage; }
BOOL& AltColours() { return Options().altColours; }
BOOL& PickMenuAtPoint() { return Options().pickMenuAtPoint; }

// Enabling rules.
using F = const MapFacts&;
// The rules read nothing but the facts passed in, so all items of a menu are judged on one
// moment's state. Dispatch does not evaluate them: a command posted directly runs whatever its
// rule says.
BOOL Listed(F f) { return f.listCount > 0; }
BOOL EntryInactive(F f) { return !f.pointEntryActive; }
BOOL ListedWithView(F f) { return Listed(f) && f.views >= 1; }
// Going back through previous views needs two entries in the history, where a plain undo needs
// one.
BOOL ListedWithTwoViews(F f) { return Listed(f) && f.views >= 2; }
BOOL OtherCopies(F f) { return f.mapWindows > 1; }
BOOL SeveralProfiles(F f) { return f.profileWindows > 1; }
// Both tests are needed: a mode of -1 means that a listed grid has no legend, while a gridLayer of
// -1 means there is no grid at all.
BOOL GridHasLegend(F f) { return f.gridLayer >= 0 && f.gridLegendMode != -1; }
BOOL GridLegendShown(F f) { return f.gridLayer >= 0 && f.gridLegendShown; }
BOOL ThemeLegendsExist(F f) { return f.themeLegends > 0; }
BOOL SurveyLines(F f) { return f.surveyLines; }
BOOL ThemeHasColour2(F f) { return f.themeHasColour2; }
BOOL ListedNoRegistration(F f) { return Listed(f) && !f.registrationActive; }
BOOL GridListed(F f) { return f.gridLayer >= 0; }
BOOL GridNoEntry(F f) { return f.gridLayer >= 0 && !f.pointEntryActive; }
BOOL GridValuesPossible(F f) { return f.gridSingleBand && f.namedPointStyle; }

// Each id may appear once only, as the searches stop at the first match and a second row would
// never be reached. A row needs run, toggle or notBuilt to count as a command. The designated
// initialisers must follow the order of the fields in MapCommand, or the table does not compile.
const MapCommand kCommands[] = {
    {.id = IDM_LAUNCH_COPY, .run = LaunchCopy, .systemMenu = true},
    {.id = IDM_CALIBRATE_MONITOR, .systemMenu = true, .notBuilt = "Monitor calibration"},
    {.id = IDM_FILE_ASSOCIATION, .systemMenu = true, .notBuilt = "File association"},

    {.id = IDM_FILE_DISPLAY_LIST, .run = ListChangePath, .enabled = EntryInactive},
    {.id = IDM_PRINT_MAP, .enabled = Listed, .notBuilt = "Printing the map"},
    {.id = IDM_NEW_COPY, .run = PostLaunchCopy},
    {.id = IDM_SHELL, .run = OpenShell},
    {.id = IDM_EXIT, .run = PostClose},
    {.id = IDM_CLOSE_ALL_COPIES, .run = CloseAllCopies},
    {.id = IDM_LIST_CHANGED, .run = ListReplaced},

    {.id = IDM_DISPLAY_ATTRIBUTES, .notBuilt = "The display attributes dialog"},
    {.id = IDM_MAP_LAYERS, .run = ListChangePath},
    {.id = IDM_COPY_TO_CLIPBOARD, .run = CopyToClipboard},
    {.id = IDM_FLIGHT_LINE_ATTRIBUTES, .notBuilt = "Flight-line drawing attributes"},
    {.id = IDM_GRID_COLOURS, .run = EditColours, .enabled = GridListed},
    {.id = IDM_GENERAL_ATTRIBUTES, .notBuilt = "General map drawing attributes"},

    {.id = IDM_ZOOM_PAN, .run = ZoomPan, .enabled = Listed},
    {.id = IDM_ZOOM_BY_NUMBERS, .run = ZoomByNumbers, .enabled = Listed},
    {.id = IDM_UNDO_ZOOM, .run = UndoZoom, .enabled = ListedWithView},
    {.id = IDM_PREVIOUS_VIEWS, .run = UndoZoom, .enabled = ListedWithTwoViews},
    {.id = IDM_AUTO_REZOOM, .toggle = AutoRezoom},
    {.id = IDM_ZOOM_ALL_COPIES, .toggle = ZoomAllCopies},
    {.id = IDM_REDRAW, .run = RequestRedraw},
    {.id = IDM_RESIZE_WINDOWS, .run = ResizeWindows},
    {.id = IDM_TILE_COPIES_WIDE, .run = TileCopies, .enabled = OtherCopies},
    {.id = IDM_TILE_COPIES_NARROW, .run = TileCopies, .enabled = OtherCopies},
    {.id = IDM_TILE_PROFILES_WIDE, .run = TileProfiles, .enabled = SeveralProfiles},
    {.id = IDM_TILE_PROFILES_NARROW, .run = TileProfiles, .enabled = SeveralProfiles},
    {.id = IDM_XY_CURSOR, .run = ToggleReadout, .enabled = Listed},
    {.id = IDM_GRID_LEGEND,
     .run = ToggleGridLegend,
     .enabled = GridHasLegend,
     .checked = GridLegendShown},
    {.id = IDM_LEGENDS, .enabled = ThemeLegendsExist},  // the Legends submenu's place only
    {.id = IDM_LEGENDS_SHOW_ALL, .run = LegendsOnCommand},
    {.id = IDM_LEGENDS_HIDE_ALL, .run = LegendsOnCommand},

    {.id = IDM_FLIGHT_LINE_OPTIONS, .run = EditFlightLines, .enabled = SurveyLines},
    {.id = IDM_ALT_LANGUAGE, .run = AltLanguageChanged, .toggle = AltLanguage},
    {.id = IDM_ALT_COLOURS,
     .run = AltColoursChanged,
     .enabled = ThemeHasColour2,
     .toggle = AltColours},
    {.id = IDM_PICK_OPTIONS, .run = PickOptionsCommand},
    {.id = IDM_PICK_MENU_AT_POINT, .toggle = PickMenuAtPoint},
    {.id = IDM_MEASURE_INFO, .run = MeasuringInfo, .enabled = Listed},

    {.id = IDM_LINE_BY_NAME, .run = LineByName, .enabled = SurveyLines},
    {.id = IDM_LINE_BY_MOUSE, .run = LineByMouse, .enabled = SurveyLines},
    {.id = IDM_MERGE_GRID_LINES, .enabled = SurveyLines, .toggle = MergeGridLines},
    {.id = IDM_PRINT_PROFILE_SET,
     .run = [](HWND window, UINT) { StpPrintSpecSet(window); },
     .enabled = SurveyLines,
     .helpTopic = kHelpTopicProfileSet},

    {.id = IDM_COMPILE_OBJECTS,
     .run = [](HWND window, UINT) { AobCompileFiles(window); },
     .helpTopic = kHelpTopicObjectCompiler},
    {.id = IDM_COMPILE_FLIGHT_LINES,
     .run = CompileFlightLines,
     .helpTopic = kHelpTopicLineCompiler},
    {.id = IDM_IMPORT_SHAPES, .notBuilt = "The shape-file import"},
    {.id = IDM_IMPORT_DXF, .notBuilt = "The DXF import"},
    {.id = IDM_IMPORT_DBF_POINTS, .notBuilt = "The dBase point import"},
    {.id = IDM_POINT_ENTRY, .enabled = ListedNoRegistration, .notBuilt = "Point/vector data entry"},
    {.id = IDM_REGISTER_GRID, .run = RegisterGrid, .enabled = GridNoEntry},
    {.id = IDM_EXPORT_SLD, .notBuilt = "The survey-line-data export"},
    {.id = IDM_DECOMPILE_OBJECTS, .run = [](HWND window, UINT) { BobConvertToAobFiles(window); }},
    {.id = IDM_CROSS_POLYGONS,
     .helpTopic = kHelpTopicCrossPolygons,
     .notBuilt = "Intersecting flight lines and polygons"},
    {.id = IDM_CROSS_MAP_SHEETS,
     .enabled = SurveyLines,
     .notBuilt = "Intersecting flight lines and map sheets"},
    {.id = IDM_GRID_VALUES,
     .enabled = GridValuesPossible,
     .helpTopic = kHelpTopicGridValues,
     .notBuilt = "Grid values at points"},
    {.id = IDM_SYMBOL_VIEWER,
     .run = [](HWND window, UINT) { BobViewSymbolNames(window, nullptr); }},

    {.id = IDM_WEB_LINK1, .notBuilt = "Web connections"},
    {.id = IDM_WEB_LINK2, .notBuilt = "Web connections"},
    {.id = IDM_HELP_INDEX, .notBuilt = "Help"},
    {.id = IDM_HELP_SEARCH, .notBuilt = "Help"},
    {.id = IDM_TUTORIAL, .notBuilt = "The tutorial"},
    {.id = IDM_HELP_FILE_FORMATS, .notBuilt = "Help"},
    {.id = IDM_ABOUT, .systemMenu = true, .notBuilt = "The About box"},
    {.id = IDM_SYSTEM_INFO, .systemMenu = true, .notBuilt = "System information"},
    {.id = IDM_HELP_GETTING_STARTED, .notBuilt = "Help"},

    {.id = IDM_USER_SHOW_NAMES, .notBuilt = "User menus"},
    {.id = IDM_USER_OPEN_ADD, .notBuilt = "User menus"},
    {.id = IDM_USER_OPEN_CLEAR, .notBuilt = "User menus"},
    {.id = IDM_USER_OPEN_NEW_COPY, .notBuilt = "User menus"},
    {.id = IDM_USER_CLEAR_LIST, .notBuilt = "User menus"},
    {.id = IDM_USER_DISPLAY_ORDER, .notBuilt = "User menus"},
};

// The row of the command being dispatched, or null.
const MapCommand* g_running = nullptr;

void Dispatch(const MapCommand* c, HWND window, UINT id) {
  // A row with nothing to run (the Legends submenu's place) is no command either.
  if (!c || (!c->run && !c->toggle && !c->notBuilt)) {
    UnknownCommand(window, id);
    return;
  }
  // Noted before the handler runs, because the handler opens the common dialog and its Help button
  // reaches WNDPROCMAP while that dialog is still up.
  if (c->helpTopic) MapState().helpTopicForCommonDialogs = c->helpTopic;
  // The switch is flipped and its check mark set before run is called, so a handler such as
  // AltColoursChanged sees the new value. A row with a toggle alone is finished after this step.
  if (c->toggle) {
    BOOL& on = c->toggle();
    on = !on;
    SetCheck(window, id, on);
  }
  if (c->run)
    c->run(window, id);
  else if (c->notBuilt)
    MapShowNotAvailable(window, c->notBuilt);
}

// Null means that MapGatherFacts asks the real modules.
MapFacts (*g_factsSource)() = nullptr;

}  // namespace

// The span covers a constant static array, so pointers to its rows stay valid as long as the
// program runs.
std::span<const MapCommand> MapCommands() { return kCommands; }

const MapCommand* MapFindCommand(UINT id) {
  auto row = std::find_if(std::begin(kCommands), std::end(kCommands),
                          [id](const MapCommand& c) { return c.id == id; });
  return row == std::end(kCommands) ? nullptr : row;
}

MapFacts MapGatherFacts() {
  // A replacement source answers for every field; nothing is mixed in from the modules.
  if (g_factsSource) return g_factsSource();
  MapFacts f;
  f.listCount = FdlGetCount();
  f.pointEntryActive = PointEntryIsActive();
  f.registrationActive = GridRegistrationIsActive();
  f.views = ViewHistoryCount();
  f.mapWindows = MapWindowCount();
  f.profileWindows = MapState().stpWindowCount;
  f.gridLayer = FdlFindGridLayer();
  // Without a grid layer the id and legend mode keep their defaults of -1 and the legend counts as
  // not shown. ListChangePath relies on this to notice a grid that appears or disappears.
  if (f.gridLayer >= 0) {
    f.gridLayerId = int(FdlGridLayerId());
    f.gridLegendMode = FdlGridLegendMode();
    f.gridLegendShown = FdlGridHasVisibleLegend();
  }
  f.gridSingleBand = MapGridIsSingleBand();
  f.surveyLines = FdlHasSurveyLines();
  f.themeLegends = FdlCountThemeLegends();
  f.themeHasColour2 = MapAnyThemeHasColour2();
  f.namedPointStyle = FdlHasNamedPointStyle();
  return f;
}

void MapSetFactsSource(MapFacts (*source)()) { g_factsSource = source; }

void MapShowNotAvailable(HWND window, LPCSTR what) {
  // A colon rather than "is": many of the names are plural.
  MsgBoxF(window, kProgramCaption, MB_OK | MB_ICONINFORMATION, "%s: not available in this version.",
          what);
}

void MapCommandNotAvailable(HWND window, UINT id) {
  // The running row wins if it has a text of its own. Otherwise the row of id is tried, and if
  // that has none either, the message falls back to "This command".
  const MapCommand* c = g_running && g_running->notBuilt ? g_running : MapFindCommand(id);
  MapShowNotAvailable(window, c && c->notBuilt ? c->notBuilt : "This command");
}

void MapRunCommand(std::span<const MapCommand> table, HWND window, UINT id) {
  MapWindowState& s = MapState();
  auto row =
      std::find_if(table.begin(), table.end(), [id](const MapCommand& c) { return c.id == id; });
  // A handler may open a dialog whose message loop dispatches another command before the first
  // returns. Saving the outer row and putting it back afterwards keeps g_running right for the
  // rest of the outer handler.
  const MapCommand* outer = g_running;
  g_running = row == table.end() ? nullptr : &*row;
  // Cleared before each dispatch, so a request left by an earlier command cannot cause a redraw or
  // a repeat now.
  s.redrawRequested = FALSE;
  s.repeatCommand = 0;
  Dispatch(g_running, window, id);
  g_running = outer;
  if (s.redrawRequested) MapRedraw(window);
  if (s.repeatCommand) {
    // Windows delivers WM_PAINT only when no posted messages are waiting. Without this call the
    // repeated command would start before the new view is on the screen: with automatic re-zoom,
    // the next rubber band would be drawn over the old map.
    if (s.redrawRequested) UpdateWindow(window);
    // Posted rather than called, so the repeat starts from the message loop, the stack does not
    // grow, and other waiting messages get their turn.
    PostMessage(window, WM_COMMAND, s.repeatCommand, 0);
  }
}

void MapOnCommand(HWND window, UINT id) { MapRunCommand(MapCommands(), window, id); }
