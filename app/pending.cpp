// Stand-ins for the features that are not built yet. Each later module removes its part of
// this file and defines the functions itself.
#include "app/pending.h"

#include <string>
#include <vector>

#include "app/startup/options.h"
#include "app/startup/program.h"
#include "library/msg.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace {

// Answers the map window's commands and calls with a message box or a neutral result.
// PendingMapCommand looks a command id up in one table and names the feature in a box; most other
// functions do nothing or report an empty, absent or unchanged state, which leads their callers
// along the ordinary paths for such a state. The only state kept here is the list count, set by
// PendingSetListCount and read by FdlGetCount. FdlLoadCommandLine does real work: it applies the
// options among the program's arguments and counts the rest as files.
struct PendingEntry {
  UINT id;
  const char* what;
};

// Commands of the map menu whose handlers are built with their own modules.
const PendingEntry kPendingCommands[] = {
    {102, "Printing the map"},
    {201, "The display attributes dialog"},
    {203, "Copying to the clipboard"},
    {205, "Flight-line drawing attributes"},
    {206, "Grid colours and levels"},
    {207, "General map drawing attributes"},
    {301, "Zoom/Pan"},
    {302, "Zoom/Pan by numbers"},
    {303, "Undo last Zoom/Pan"},
    {304, "Previous map views"},
    {308, "Resizing windows"},
    {313, "The cursor read-out"},
    {314, "The grid legend"},
    {316, "Theme legends"},
    {317, "Theme legends"},
    {501, "Flight-line display options"},
    {601, "Pick options"},
    {701, "Choosing a line by name"},
    {702, "Choosing a line with the mouse"},
    {704, "Printing a set of stacked profiles"},
    {801, "The object compiler"},
    {802, "The flight-line text compiler"},
    {803, "The shape-file import"},
    {804, "The DXF import"},
    {805, "The dBase point import"},
    {806, "Point/vector data entry"},
    {807, "Grid registration"},
    {808, "The survey-line-data export"},
    {809, "The object de-compiler"},
    {810, "Intersecting flight lines and polygons"},
    {811, "Intersecting flight lines and map sheets"},
    {812, "Grid values at points"},
    {813, "The symbol viewer"},
    {9001, "Web connections"},
    {9002, "Web connections"},
    {9003, "Help"},
    {9004, "Help"},
    {9005, "The tutorial"},
    {9006, "Help"},
    {9007, "The About box"},
    {9008, "System information"},
    {9009, "Help"},
    {11, "Monitor calibration"},
    {12, "File association"},
    {20000, "User menus"},
    {20001, "User menus"},
    {20002, "User menus"},
    {20003, "User menus"},
    {20004, "User menus"},
    {20005, "User menus"},
};

}  // namespace

// The text in what begins the sentence, so it has to be a capitalised phrase that goes with "is":
// "Zoom/Pan is not available in this version." The id is not used, and callers without a menu
// command pass 0.
void PendingCommand(HWND window, UINT, LPCSTR what) {
  MsgBoxF(window, kProgramCaption, MB_OK | MB_ICONINFORMATION, "%s is not available in this version.",
          what);
}

// TRUE ends the command in Dispatch; FALSE sends it on to UnknownCommand. An id in the table
// therefore never gets as far as ThemeLegendCommand or UserMenuCommand, so its entry has to go
// when a handler there is to receive it.
BOOL PendingMapCommand(HWND window, UINT id) {
  for (const PendingEntry& entry : kPendingCommands) {
    if (entry.id == id) {
      PendingCommand(window, id, entry.what);
      return TRUE;
    }
  }
  return FALSE;
}

namespace {
// A bare number with no entries behind it: even with a count above 0, FdlFindGridLayer still gives
// -1 and FdlCountPickable still gives zeros.
int g_listCount = 0;
}
int FdlGetCount() { return g_listCount; }
void PendingSetListCount(int count) { g_listCount = count; }
BOOL FdlHasSurveyLines() { return FALSE; }
// Index 0 would be a valid layer, hence -1. As the value is constant, ListChangePath sees no
// difference before and after the dialog and does not post command 314.
int FdlFindGridLayer() { return -1; }
BOOL FdlGridHasVisibleLegend() { return FALSE; }
int FdlGridLegendMode() { return -1; }
BOOL FdlGridIsSingleBand() { return FALSE; }
BOOL FdlHasNamedPointStyle() { return FALSE; }
BOOL FdlAnyThemeHasColour2() { return FALSE; }
int FdlThemeLegendCount() { return 0; }
void FdlDestroyFileList() {}
// The braces leave all six counts at their default of 0, so PickModeAfterListChange turns any of
// the four pick modes into kPickNone.
PickableCounts FdlCountPickable() { return {}; }
int FdlAddDroppedFiles(HWND window, HDROP drop) {
  // Frees the memory that the system allocated for the drop, so the handle must not be used after
  // this.
  DragFinish(drop);
  PendingCommand(window, 0, "Opening dropped files");
  return 0;
}
// Both results are written, so the caller can rely on them whatever they held before. With both
// FALSE, ListChangePath skips the view refresh and the rebuilding of the legend menu.
void FdlDialogRun(HWND window, BOOL* changed, BOOL* adjustView) {
  PendingCommand(window, 101, "The File Display List dialog");
  *changed = FALSE;
  *adjustView = FALSE;
}
// A constant signature means that UnknownCommand finds no list change after a user menu command.
int FdlChangeSignature() { return 0; }

int ViewHistoryCount() { return 0; }
void ViewHistoryCreate(int) {}
void MapDropCachedPicture() {}
// FALSE also keeps ListChangePath from asking for a redraw when the list is empty.
BOOL MapHasCachedPicture() { return FALSE; }
BOOL MapReplayCachedPicture(HWND, HDC) { return FALSE; }
void MapPaintFull(HWND, HDC, BOOL) {}
BOOL MapKeyPanZoom(HWND, WPARAM) { return FALSE; }
void MapForwardKey(HWND, WPARAM, LPARAM) {}
void UpdateMapView(HWND, BOOL) {}

void MapXyUpdate(HWND, POINT) {}
void MapMeasureBegin(HWND, POINT) {}
void MapMeasureTrack(HWND, POINT) {}
void MapMeasureEnd(HWND, POINT) {}
void MapXyDestroyWindow() {}
// FALSE keeps MapRefreshAfterListChange from toggling the read-out.
BOOL MapXyIsVisible() { return FALSE; }

void MapPickFlightLine(HWND, POINT) {}
void MapPickPoint(HWND, POINT) {}
void MapPickPolygon(HWND, POINT) {}
void MapPickPolyline(HWND, POINT) {}

void PointEntryCreate(HWND) {}
void PointEntryDelete() {}
BOOL PointEntryIsActive() { return FALSE; }
void PointEntryFinish() {}
void PointEntryRedraw(HWND) {}
HCURSOR PointEntryCursor() { return nullptr; }
BOOL PointEntryKey(HWND, WPARAM) { return FALSE; }
void PointEntryAddPoint(HWND, POINT) {}
BOOL GridRegistrationIsActive() { return FALSE; }
HCURSOR GridRegistrationCursor() { return nullptr; }
BOOL GridRegistrationKey(HWND, WPARAM) { return FALSE; }
void GridRegistrationAddPoint(HWND, POINT) {}

void PaletteRebuildShared(int) {}
void PaletteDeleteShared() {}
BOOL PaletteRealiseShared(HWND) { return FALSE; }
void ThemeLegendBuildMenu(HWND) {}
void ThemeLegendRefreshWindows() {}
void ThemeLegendSelectTheme(HWND, int, int, int) {}
// FALSE means that the id was not taken, so UnknownCommand goes on to the user menus and, when
// they refuse it too, shows the id in its warning.
BOOL ThemeLegendCommand(HWND, UINT) { return FALSE; }
void ThemeLegendCheckItem(HMENU, UINT) {}
void ThemeLegendInvalidateAll() {}
void ThemeSetColourSlots(BOOL) {}
void GridLegendInvalidate() {}
BOOL CopiesReceive(HWND, HWND, const COPYDATASTRUCT*) { return FALSE; }
BOOL CopiesPopupCommand(HWND, UINT) { return FALSE; }
// Command 106 comes here after the user has confirmed the closing, so the box tells them that it
// did not take place.
void CopiesCloseAll(HWND window) { PendingCommand(window, 106, "Closing other copies"); }
BOOL UserMenuCommand(HWND, UINT) { return FALSE; }
void UserMenuInstall(HWND) {}
void HelpShowCommonDialogTopic(HWND, int) {}
void HelpQuitIfUsed(HWND) {}
// With TRUE, InitWindowMenus greys the tutorial item by web support alone.
BOOL HelpTutorialAvailable() { return TRUE; }
void ShowMeasuringInfo(HWND window) { PendingCommand(window, 603, "Measuring distances"); }
void StpSetMenuChecks(HWND) {}
void StpDestroyAllWindows(HWND) {}
void StpRebuildAllWindows(HWND) {}

// Options are applied now; files wait for the display list.
int FdlLoadCommandLine() {
  const std::vector<std::string>& args = ProgramArguments();
  BOOL endProgram = FALSE;
  int files = 0;
  // Starts at 1 because argument 0 is by convention the program's own name.
  for (size_t i = 1; i < args.size(); ++i) {
    // Declared inside the loop, so that the outcome of one option is not taken for that of the
    // next.
    int ending = 0, quickView = 0;
    if (ApplyOption(nullptr, args[i].c_str(), nullptr, &ending, &quickView)) {
      // Does not leave the loop: the options that follow are still applied, and the ending shows
      // only in the return value.
      if (ending) endProgram = TRUE;
      // Leaves at once, so later arguments are not applied and the box about files does not
      // appear.
      if (quickView) {
        PendingCommand(nullptr, 0, "QuickView");
        return -1;
      }
      continue;
    }
    // Whatever ApplyOption does not take counts as a file name.
    ++files;
  }
  // One box however many files there are. Two files and no ending option give one box and the
  // result 0, as no list entry was made.
  if (files > 0) PendingCommand(nullptr, 0, "Opening files");
  return endProgram ? -1 : 0;
}

void FileAssocHousekeeping() {}
void FlightLineOptionsSetDefaults() {}
void PickOptionsSetDefaults() {}
void MapTitlesSetDefaults() {}
void StpSetDrawingDefaults() {}

// Passing each message to DefWindowProc gives windows of this class the system's standard
// behaviour. The three procedures below do the same for their classes.
LRESULT WNDPROCSTP(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
LRESULT WNDPROCMAPXY(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
LRESULT WNDPROCGRIDLEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
LRESULT WNDPROCSHAPELEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
