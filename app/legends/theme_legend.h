// The theme legend windows (class kThemeLegendClass) of the shape layers, and the Legends
// submenu of the map window.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

// To the map window from a theme legend: wParam the shape layer's list index, lParam the
// theme (low word) and its kind (high word).
constexpr UINT kThemeLegendSelectMessage = WM_USER + 101;

LRESULT WNDPROCSHAPELEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ThemeLegendBuildMenu(HWND window);
BOOL ThemeLegendCommand(HWND window, UINT id);  // TRUE when id was a legend item
void ThemeLegendCheckItem(HMENU popup, UINT id);
void ThemeLegendRefreshWindows();
void ThemeLegendInvalidateAll();
void ThemeLegendSelectTheme(HWND window, int layer, int theme, int kind);
