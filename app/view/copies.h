// Keyboard panning and zooming, and the running copies that follow each other's views.
#pragma once

#include "platform/types.h"

struct COPYDATASTRUCT;

BOOL MapKeyPanZoom(HWND window, WPARAM key);  // TRUE when the view moved
void MapForwardKey(HWND window, WPARAM key, LPARAM lParam);
BOOL CopiesReceive(HWND window, HWND sender, const COPYDATASTRUCT* data);  // TRUE: redraw
BOOL CopiesPopupCommand(HWND window, UINT id);  // TRUE when id was an item of the copies popup
void CopiesCloseAll(HWND window);
