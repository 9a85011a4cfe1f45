// The stacked-profile windows (class kStpClass): one per chosen flight line, with their menu.
#pragma once

#include "platform/types.h"

LRESULT WNDPROCSTP(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void StpSetMenuChecks(HWND window);
void StpDestroyAllWindows(HWND mapWindow);
void StpRebuildAllWindows(HWND mapWindow);
void StpSetDrawingDefaults();  // font weights and line widths before the options apply
void ShowMeasuringInfo(HWND window);
