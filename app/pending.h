// The one place where the map window meets features that are not built yet: each later module
// takes its functions out of pending.cpp and defines them itself.
#pragma once

#include "platform/types.h"

// A command whose handler is not built yet: says so in a box and changes nothing.
void PendingCommand(HWND window, UINT id, LPCSTR what);

// Display list (its module owns the list; an empty list until then).
int FdlGetCount();
// Until the display list exists, tests set the count that the map window sees.
void PendingSetListCount(int count);
BOOL FdlHasSurveyLines();
int FdlFindGridLayer();           // display-list index of the grid layer, or -1
BOOL FdlGridHasVisibleLegend();   // the grid layer's legend window is shown
int FdlGridLegendMode();          // -1 when the grid layer has no legend
BOOL FdlGridIsSingleBand();
BOOL FdlHasNamedPointStyle();     // some object layer has a named point style
BOOL FdlAnyThemeHasColour2();
int FdlThemeLegendCount();
void FdlDestroyFileList();

// What the pick-mode rules count over the display list.
struct PickableCounts {
  int surveyLineLayers = 0;
  int shapePolygonLayers = 0;
  int shapeLineLayers = 0;
  int objectPointLayers = 0;
  int objectPolygonStyles = 0;
  int objectLineStyles = 0;
};
PickableCounts FdlCountPickable();

// View history and map view.
int ViewHistoryCount();
void MapDropCachedPicture();
BOOL MapHasCachedPicture();

// Data entry and grid registration.
BOOL PointEntryIsActive();
void PointEntryFinish();
BOOL GridRegistrationIsActive();


// Command line: the arguments are applied while the main window is created; a negative
// result ends the program before the window exists, otherwise the number of list entries.
int FdlLoadCommandLine();

// Other windows of this copy.
void StpDestroyAllWindows(HWND mapWindow);
void StpRebuildAllWindows(HWND mapWindow);
void MapXyDestroyWindow();
BOOL MapXyIsVisible();

// Map view and painting.
BOOL MapReplayCachedPicture(HWND window, HDC dc);  // FALSE when there is no cached picture
void MapPaintFull(HWND window, HDC dc, BOOL topmostWhileDrawing);
BOOL MapKeyPanZoom(HWND window, WPARAM key);       // TRUE when the view moved
void MapForwardKey(HWND window, WPARAM key, LPARAM lParam);

// Cursor read-out and distance measuring.
void MapXyUpdate(HWND window, POINT point);
void MapMeasureBegin(HWND window, POINT point);
void MapMeasureTrack(HWND window, POINT point);
void MapMeasureEnd(HWND window, POINT point);

// Picking.
void MapPickFlightLine(HWND window, POINT point);
void MapPickPoint(HWND window, POINT point);
void MapPickPolygon(HWND window, POINT point);
void MapPickPolyline(HWND window, POINT point);

// Point and vector data entry, grid registration.
void PointEntryDelete();
void PointEntryRedraw(HWND window);
HCURSOR PointEntryCursor();
BOOL PointEntryKey(HWND window, WPARAM key);  // TRUE when taken
void PointEntryAddPoint(HWND window, POINT point);
HCURSOR GridRegistrationCursor();
BOOL GridRegistrationKey(HWND window, WPARAM key);
void GridRegistrationAddPoint(HWND window, POINT point);

// Dropped files, the shared palette, legends, other copies, help.
int FdlAddDroppedFiles(HWND window, HDROP drop);  // number of files added
void PaletteRebuildShared(int gridIndex);
void PaletteDeleteShared();
BOOL PaletteRealiseShared(HWND window);  // TRUE when colours changed
void ThemeLegendBuildMenu(HWND window);
void ThemeLegendRefreshWindows();
void ThemeLegendSelectTheme(HWND window, int layer, int theme, int kind);
BOOL ThemeLegendCommand(HWND window, UINT id);  // TRUE when id was a legend item
BOOL CopiesReceive(HWND window, HWND sender, const struct COPYDATASTRUCT* data);  // TRUE: redraw
BOOL CopiesPopupCommand(HWND window, UINT id);  // TRUE when id was an item of the copies popup
BOOL UserMenuCommand(HWND window, UINT id);     // TRUE when id was a user menu item
void UserMenuInstall(HWND window);
void HelpShowCommonDialogTopic(HWND window, int topic);
void HelpQuitIfUsed(HWND window);

// Menus and commands of later modules.
BOOL PendingMapCommand(HWND window, UINT id);  // TRUE for a known command of a later module
void FdlDialogRun(HWND window, BOOL* changed, BOOL* adjustView);
int FdlChangeSignature();
void UpdateMapView(HWND window, BOOL resetView);
void PointEntryCreate(HWND window);
void StpSetMenuChecks(HWND window);
BOOL HelpTutorialAvailable();
void ThemeLegendCheckItem(HMENU popup, UINT id);
void GridLegendInvalidate();
void ThemeLegendInvalidateAll();
void ThemeSetColourSlots(BOOL alternate);
void CopiesCloseAll(HWND window);
void ShowMeasuringInfo(HWND window);

// Start-up objects and defaults owned by other modules.
void FileAssocHousekeeping();
void ViewHistoryCreate(int capacity);
void FlightLineOptionsSetDefaults();
void PickOptionsSetDefaults();
void MapTitlesSetDefaults();
void StpSetDrawingDefaults();

// Window procedures of the other classes.
LRESULT WNDPROCSTP(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCMAPXY(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCGRIDLEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WNDPROCSHAPELEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
