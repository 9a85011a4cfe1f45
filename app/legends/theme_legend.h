// The theme legend windows (class kThemeLegendClass) of the shape layers: their layout and
// drawing, on screen and on paper, the pick of a cell, and the Legends submenu of the map
// window.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

struct ThemeBlock;
struct ThemeLegendLayout;

// To the map window from a theme legend: wParam the shape layer's list index, lParam the
// theme (low word) and its kind (high word).
constexpr UINT kThemeLegendSelectMessage = WM_USER + 101;
// To a legend window: redraw it and the map beneath a transparent one.
constexpr UINT kThemeLegendRefreshMessage = WM_USER + 100;
// The legend window's system menu.
constexpr UINT kLegendSysCaption = 1001;
constexpr UINT kLegendSysRefresh = 1002;
constexpr UINT kLegendSysSetup = 1003;
// Menu ids of the legends run from 318 up to this one, below the next command range.
constexpr UINT kLastThemeLegendId = 500;

LRESULT WNDPROCSHAPELEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The Legends submenu, rebuilt in place of command 315 after the display list changed.
void ThemeLegendBuildMenu(HWND window);
// A command from 318 on: toggles its legend; TRUE when id was a legend item.
BOOL ThemeLegendCommand(HWND window, UINT id);
// Commands 316 (show all) and 317 (hide all).
void LegendsOnCommand(HWND window, UINT id);
// Checks the item when its window is visible, enables it when its layer is shown.
void ThemeLegendCheckItem(HMENU popup, UINT id);
// Shows or hides every theme legend by its mode (LegendApplyModes without the grid).
void ThemeLegendRefreshWindows();
void ThemeLegendInvalidateAll();
void ThemeLegendSelectTheme(HWND window, int layer, int theme, int kind);

// Command 316 shows, 317 hides, a negative one follows the mode, any other toggles; TRUE
// when the window is visible afterwards.
BOOL ThemeLegendShow(ThemeBlock* block, int command);
BOOL ThemeLegendCreate(HWND map, ThemeBlock* block);
int ThemeLegendCascadeIndex(const ThemeBlock* block);
// The window's place over the map client (width, height): its slot by the theme's kind and
// the cascade of legends of the same kind.
RECT ThemeLegendPlace(int kind, int cascade, BOOL right, int mapWidth, int mapHeight);

// Draws the legend into rect (logical units, y up); window null on paper, where no cells
// are recorded.
void LegendDrawTheme(HWND window, HDC dc, const RECT& rect, ThemeBlock* block);
// The legend's height in cells for r rows (blank titles take no room).
float LegendThemeHeightInCells(const ThemeLegendLayout& layout, int rows, BOOL title,
                               BOOL bottomTitle);
// TRUE when a recorded cell holds the point (device pixels of the window): runs its action.
BOOL LegendPickThemeItem(ThemeBlock* block, POINT point);
// The recorded cell under the point, or -1.
int LegendHitThemeItem(const ThemeBlock* block, POINT point);
BOOL LegendSetPickCursor(ThemeBlock* block, POINT point);
// Each visible legend's place over the map, before printing.
void LegendRecordThemePlaces(HWND map);
// Draws every visible theme legend where its window lay, on a page the map set up.
void LegendDrawThemesOnPaper(HDC dc);

// The pick action of a legend cell goes to the pick actions' menu (`PickRunActionMenu`), or to
// the runner set here (tests). Returns what the runner answered.
using LegendActionRunner = int (*)(HWND owner, LPCSTR actions, LPCSTR defaultFile, POINT at);
void LegendSetActionRunner(LegendActionRunner runner);
