// The cursor read-out window (class kXyClass) and measuring distances with the left button.
#pragma once

#include "platform/types.h"

LRESULT WNDPROCMAPXY(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void MapToggleCursorReadout();  // command IDM_XY_CURSOR: show or hide the read-out
void MapXyUpdate(HWND window, POINT point);
BOOL MapXyIsVisible();
void MapXyDestroyWindow();
void MapMeasureBegin(HWND window, POINT point);
void MapMeasureTrack(HWND window, POINT point);
void MapMeasureEnd(HWND window, POINT point);
