// The stacked-profile window's commands: one row per command of its menu and keys, the
// dispatcher with its redraw and follow-up rule, the popup enabling, the zoom and the
// stacked-profile filters.
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/map/mapwnd.h"
#include "app/startup/config.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "library/clipboard.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/printer.h"
#include "library/rubberband.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "resources/stp_ids.h"
#include "survey_lines/filters.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_print.h"
#include "survey_lines/stp_private.h"
#include "survey_lines/stp_window_private.h"

namespace {

// Runs the commands of the stacked-profile window through a table from command id to handler.
// Handlers do not repaint; they raise a shared redraw flag or name a follow-up command, which the
// dispatcher clears before the call and acts on afterwards. The options belong to all windows
// together, so menu marks are refreshed from them rather than kept per window. A zoom travels from
// client pixels to 0.1 mm units, then to paper millimetres, and ends as record ranges in the
// window's line set.
bool g_redraw = false;
// Zero means no follow-up. The command is posted rather than called, so it starts with fresh
// flags.
UINT g_followUp = 0;

// Gives null when no survey layer is loaded, so each use tests the result first.
FdlEntry* SurveyEntry() { return FdlGetEntry(FdlFindType(kFileSld)); }

void Check(HMENU menu, UINT id, BOOL on) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}
void Enable(HMENU menu, UINT id, BOOL on) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Marks only this window's menu; the others catch up in StpInitMenu when their popup opens.
void Toggle(HWND window, UINT id, BOOL* option) {
  *option = !*option;
  Check(GetMenu(window), id, *option);
}

// Handlers.
void Print(HWND window, UINT) {
  StpLineSet* set = StpGetLineSet(window);
  if (!set || FdlFindType(kFileSld) < 0) return;
  // The current scale is shared by all windows, so this window's must be installed before it is
  // read.
  StpMakeScaleCurrent(window);
  StpScale job = StpGetScale();
  FloatRange r;
  StpGetRangeExtent(*set, &r);
  // The job is a copy: it takes the X range of the records now shown while the window's own scale
  // stays as it was.
  job.xOrigin = r.min, job.xEnd = r.max;
  PRINTDLG pd;
  if (!StpPrintDialog(window, *set, nullptr, &pd, &job)) return;
  StpPrintJobs(window, &pd, job, {set}, {""});
  // Reached only after the dialog was accepted; a cancelled dialog returns earlier without this
  // release.
  PrnRelease(&pd);
}
void Export(HWND window, UINT) { StpExportXld(window); }
// Sends the launch command back to the same window, so NewCopy runs from a later message, after
// this command has finished.
void PostNewCopy(HWND window, UINT) { PostMessage(window, WM_COMMAND, IDM_LAUNCH_COPY, 0); }
void NewCopy(HWND window, UINT) {
  if (!ShellLaunchNewCopy(window, nullptr, nullptr))
    MsgError(kProgramCaption, "Another copy of %s could not be started.", kProductName);
}
void Shell(HWND, UINT) {
  if (!ShellOpenDosPrompt())
    MsgError(kProgramCaption, "No terminal program could be started (tried %s).",
             ShellTerminalNames().c_str());
}
// Posted, not sent, so the dispatcher is done with the window handle before closing begins.
void Close(HWND window, UINT) { PostMessage(window, WM_CLOSE, 0, 0); }
void VariableAttributes(HWND window, UINT) {
  if (SurveyEntry()) MapShowNotAvailable(window, "The stacked-profile drawing attributes");
}
void Filters(HWND window, UINT) {
  if (FdlEntry* e = SurveyEntry())
    if (SldEditFilters(window, e, FALSE)) g_redraw = true;
}
void GeneralAttributes(HWND window, UINT) {
  MapShowNotAvailable(window, "The general stacked-profile attributes");
}
void CopyToClipboard(HWND window, UINT) {
  const ConfigBlock& c = Config();
  ClipCopyWindowArea(window, WORD(c.profileZoomCursor.style), c.profileZoomCursor.colour,
                     WORD(c.profilePanCursor.style), c.profilePanCursor.colour);
}
void Zoom(HWND window, UINT) {
  // A cancelled band, or a selection that changes nothing, returns before the follow-up is set.
  // That is what ends the repeated zooming under the auto-rezoom option.
  if (!StpZoomRubberBand(window)) return;
  g_redraw = true;
  if (StpWindowOptions().autoRezoom) g_followUp = IDM_STP_ZOOM;
}
void Unzoom(HWND window, UINT) {
  StpUnzoom(window);
  g_redraw = true;
}
void AutoRezoom(HWND window, UINT id) { Toggle(window, id, &StpWindowOptions().autoRezoom); }
void Redraw(HWND, UINT) { g_redraw = true; }
void AlwaysOnTop(HWND window, UINT id) {
  HMENU menu = GetMenu(window);
  // The menu's check mark is itself the stored state; no variable holds it.
  const BOOL on = !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED);
  Check(menu, id, on);
  // The zero position and size are ignored because of the two SWP flags; only the stacking order
  // changes.
  SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
void MapView(HWND, UINT) {
  if (Program().mapWindow) SetFocus(Program().mapWindow);
}
void Tile(HWND, UINT id) {
  WndTileClass(GetAppInstance(), nullptr, kStpClass, id == IDM_STP_TILE_WIDE, TRUE);
}
void PolygonBackground(HWND window, UINT) {
  if (StpEditBackgroundType(window, &StpBackgroundDisplayType())) g_redraw = true;
}
void ProfileOrder(HWND window, UINT) {
  if (FdlEntry* e = SurveyEntry())
    if (StpEditOrder(window, e)) g_redraw = true;
}
void TraceColour(HWND window, UINT id) {
  // The option is stored as a 16-bit integer while Toggle needs a BOOL, so the value goes through
  // a local and back.
  BOOL on = FlightOptions().traceColour != 0;
  Toggle(window, id, &on);
  FlightOptions().traceColour = std::int16_t(on);
  g_redraw = true;
}
void TrueDistance(HWND, UINT) {
  StpWindowOptions().trueDistance = !StpWindowOptions().trueDistance;
  g_redraw = true;
}
void LabelDistance(HWND window, UINT id) {
  Toggle(window, id, &StpWindowOptions().labelDistance);
  g_redraw = true;
}
void MeasuringInfo(HWND window, UINT) { ShowMeasuringInfo(window); }
void WebLink(HWND window, UINT) { MapShowNotAvailable(window, "Web connections"); }
void Help(HWND window, UINT) { MapShowNotAvailable(window, "Help"); }

struct StpCommand {
  // The id is handed on to the handler, which lets one function serve several rows; Tile uses it
  // to tell wide from narrow.
  UINT id;
  void (*run)(HWND window, UINT id);
};

const StpCommand kCommands[] = {
    {IDM_STP_PRINT, Print},
    {IDM_STP_EXPORT, Export},
    {IDM_STP_NEW_COPY, PostNewCopy},
    {IDM_LAUNCH_COPY, NewCopy},
    {IDM_STP_SHELL, Shell},
    {IDM_STP_CLOSE, Close},
    {IDM_STP_VARIABLE_ATTRIBUTES, VariableAttributes},
    {IDM_STP_FILTERS, Filters},
    {IDM_STP_GENERAL_ATTRIBUTES, GeneralAttributes},
    {IDM_STP_COPY_TO_CLIPBOARD, CopyToClipboard},
    {IDM_STP_ZOOM, Zoom},
    {IDM_STP_UNZOOM, Unzoom},
    {IDM_STP_AUTO_REZOOM, AutoRezoom},
    {IDM_STP_REDRAW, Redraw},
    {IDM_STP_ALWAYS_ON_TOP, AlwaysOnTop},
    {IDM_STP_MAP_VIEW, MapView},
    {IDM_STP_TILE_WIDE, Tile},
    {IDM_STP_TILE_NARROW, Tile},
    {IDM_STP_POLYGON_BACKGROUND, PolygonBackground},
    {IDM_STP_PROFILE_ORDER, ProfileOrder},
    {IDM_STP_TRACE_COLOUR_AXIS, TraceColour},
    {IDM_STP_TRUE_DISTANCE, TrueDistance},
    {IDM_STP_LABEL_DISTANCE, LabelDistance},
    {IDM_STP_MEASURE_INFO, MeasuringInfo},
    {IDM_WEB_LINK1, WebLink},
    {IDM_WEB_LINK2, WebLink},
    {IDM_HELP_INDEX, Help},
    {IDM_HELP_SEARCH, Help},
    {IDM_TUTORIAL, Help},
    {IDM_HELP_FILE_FORMATS, Help},
    {IDM_ABOUT, Help},
    {IDM_SYSTEM_INFO, Help},
    {IDM_HELP_GETTING_STARTED, Help},
    {IDM_HELP_PROFILES_STARTED, Help},
};

}  // namespace

// Returns 1 for any id in the table, even if the handler had nothing to do, and 0 for an unknown
// id after telling the user.
int StpOnCommand(HWND window, UINT command) {
  g_redraw = false;
  g_followUp = 0;
  const StpCommand* c = nullptr;
  // The search runs to the end of the table, so if an id were listed twice the later row would
  // win.
  for (const StpCommand& row : kCommands)
    if (row.id == command) c = &row;
  if (!c) {
    MessageBox(window, "unknown command", "oops!", MB_OK);
    return 0;
  }
  c->run(window, command);
  if (g_redraw) InvalidateRect(window, nullptr, FALSE);
  if (g_followUp) {
    // Paints at once, so that the follow-up, such as the next zoom band, starts over the new
    // picture and not the old one.
    if (g_redraw) UpdateWindow(window);
    PostMessage(window, WM_COMMAND, g_followUp, 0);
  }
  return 1;
}

void StpSetMenuChecks(HWND window) {
  HMENU menu = GetMenu(window);
  const StpOptions& o = StpWindowOptions();
  Check(menu, IDM_STP_AUTO_REZOOM, o.autoRezoom);
  Check(menu, IDM_STP_TRACE_COLOUR_AXIS, FlightOptions().traceColour != 0);
  Check(menu, IDM_STP_TRUE_DISTANCE, o.trueDistance);
  Check(menu, IDM_STP_LABEL_DISTANCE, o.labelDistance);
}

void StpInitMenu(HWND window, HMENU popup) {
  const StpLineSet* set = StpGetLineSet(window);
  const StpOptions& o = StpWindowOptions();
  const int count = GetMenuItemCount(popup);
  // Only items present in the opened popup are touched, so the same function serves every popup of
  // the menu.
  for (int i = 0; i < count; ++i) {
    switch (GetMenuItemID(popup, i)) {
      case IDM_STP_UNZOOM: Enable(popup, IDM_STP_UNZOOM, set && StpHasSubRange(*set)); break;
      case IDM_STP_TILE_WIDE:
      case IDM_STP_TILE_NARROW:
        // Tiling needs at least two stacked-profile windows.
        Enable(popup, GetMenuItemID(popup, i), MapState().stpWindowCount > 1);
        break;
      case IDM_STP_POLYGON_BACKGROUND:
        Enable(popup, IDM_STP_POLYGON_BACKGROUND,
               GetWindowLongPtr(window, 4) != 0);  // the crossing slot
        break;
      // The switches are shared by every window: another may have flipped them.
      case IDM_STP_AUTO_REZOOM: Check(popup, IDM_STP_AUTO_REZOOM, o.autoRezoom); break;
      case IDM_STP_TRACE_COLOUR_AXIS:
        Check(popup, IDM_STP_TRACE_COLOUR_AXIS, FlightOptions().traceColour != 0);
        break;
      case IDM_STP_TRUE_DISTANCE: Check(popup, IDM_STP_TRUE_DISTANCE, o.trueDistance); break;
      case IDM_STP_LABEL_DISTANCE: Check(popup, IDM_STP_LABEL_DISTANCE, o.labelDistance); break;
      default: break;
    }
  }
}

// ---- Zoom.

BOOL StpSelectRange(HWND window, int x1, int x2) {
  StpLineSet* set = StpGetLineSet(window);
  const FdlEntry* e = SurveyEntry();
  // The header hangs on the entry's state and is read below for the variable count, so an entry
  // without it cannot be used.
  if (!set || !e || !e->state) return FALSE;
  StpMakeScaleCurrent(window);
  if (!(StpGetScale().scale > 0)) return FALSE;  // never drawn yet
  HDC dc = GetDC(window);
  // The layout is worked out again under the window's own map mode, because the left edge it gives
  // is needed to turn window positions into profile positions.
  MapSetMapMode(window, dc);
  float page[2];
  ViewGetOutputSizeMm(window, dc, Config(), page);
  StpLayout layout;
  const BOOL plotted = StpComputeLayout(dc, static_cast<const SldVariable*>(e->firstTable),
                                        static_cast<const SldHeader*>(e->state)->variables, page[0],
                                        page[1], &layout);
  ReleaseDC(window, dc);
  if (!plotted) return FALSE;
  // Tenths of a millimetre become whole millimetres from the profile's left edge. With the edge at
  // 20 mm, x1 = 453 gives 45.3 - 20 = 25.3, cut to 25, and x2 = 1287 gives 108. The cut is towards
  // zero, so -0.6 becomes 0.
  const float t1 = std::trunc(float(x1) / 10.0f - layout.leftEdge);
  const float t2 = std::trunc(float(x2) / 10.0f - layout.leftEdge);
  return StpSelectPaperRange(set, t1, t2);
}

BOOL StpZoomRubberBand(HWND window) {
  ConfigBlock& c = Config();
  RECT band{};
  BOOL pensChanged = FALSE;
  const BOOL chosen = ViewZoomPanCursorPens(window, kRubberXRange, -1, &c.profileZoomCursor,
                                            &c.profilePanCursor, &band, &pensChanged);
  // Pens changed during the band are recorded even when the user then cancels the zoom.
  if (pensChanged) c.profileChanged = 1;
  if (!chosen) return FALSE;
  // The band is in client pixels; the range is chosen in the window's 0.1 mm.
  POINT p[2] = {{band.left, band.top}, {band.right, band.bottom}};
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  // Works only while the DC carries the window's map mode, so it must come after MapSetMapMode and
  // before the release.
  DPtoLP(dc, p, 2);
  ReleaseDC(window, dc);
  // Only the horizontal ends count; the band's height plays no part in the choice of records.
  return StpSelectRange(window, int(p[0].x), int(p[1].x));
}

BOOL StpUnzoom(HWND window) {
  if (StpLineSet* set = StpGetLineSet(window)) StpResetRange(set);
  return TRUE;
}

// ---- The stacked-profile filters.

int SldEditFilters(HWND window, FdlEntry* entry, BOOL profileMaps) {
  // Edits copies of the filters and writes them back only on acceptance, so a cancelled dialog
  // leaves the table untouched. Returns 0 for a missing table or a cancel. profileMaps selects
  // which of each variable's two filters is edited and which change flag is raised.
  if (!entry || !entry->state || !entry->firstTable) return 0;
  const auto* header = static_cast<const SldHeader*>(entry->state);
  auto* vars = static_cast<SldVariable*>(entry->firstTable);
  std::vector<SldFilterEntry> rows;
  // header->variables leaves out X and Y, which fill entries 0 and 1. With 3 variables the loop
  // covers entries 2 to 4.
  for (int k = 2; k < header->variables + 2; ++k) {
    SldFilterEntry row;
    row.name = vars[k].shortName;
    row.secondName = vars[k].units;
    row.filter = profileMaps ? vars[k].profileFilter : vars[k].stackFilter;
    rows.push_back(row);
  }
  const std::string caption =
      std::string(StrLoadResource(profileMaps ? IDS_STP_PROFILE_MAP_FILTERS : IDS_STP_FILTERS)) +
      PathGetFileName(entry->path.c_str());
  if (!EditFilterSettings(window, caption.c_str(), int(rows.size()), rows.data(), profileMaps))
    return 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row i came from entry i + 2, so the same offset leads back to its variable.
    SldFilterRecord& target = profileMaps ? vars[i + 2].profileFilter : vars[i + 2].stackFilter;
    target = rows[i].filter;
  }
  (profileMaps ? entry->firstChanged : entry->secondChanged) = 1;
  return 1;
}
