// Entering points and vectors with the mouse on the map (command "Enter point/vector data").
#pragma once

#include "platform/types.h"

void PointEntryCreate(HWND window);
void PointEntryDelete();
BOOL PointEntryIsActive();
void PointEntryFinish();
void PointEntryRedraw(HWND window);
HCURSOR PointEntryCursor();
BOOL PointEntryKey(HWND window, WPARAM key);  // TRUE when taken
void PointEntryAddPoint(HWND window, POINT point);
