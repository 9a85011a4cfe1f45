// What a pick hands on: the picked place, the choice lines of the pick menus, and the run of a
// picked feature's action text.
#pragma once

#include <string>

#include "app/pick/record_viewer.h"
#include "library/geometry.h"
#include "platform/types.h"

PickedPlace PickPlaceOfPoint(const FloatPoint& map, const FloatPoint& longLat);
PickedPlace PickPlaceOfExtent(const WorldRect& map, const WorldRect& longLat);

// "  n:" with " id=<id>", " (<style>)" and " [colour1 && colour2]" where they have a text.
std::string PickFormatChoiceLine(int number, LPCSTR id, LPCSTR style, COLORREF colour1,
                                 COLORREF colour2);

// Runs the actions of a picked feature's text. The layer is named by its id (0: none), since
// the list may change before an action runs. Until the actions are parsed, the text is shown
// as a plain id in a box captioned with the layer's path. 1 when an action ran.
int PickRunActionMenu(HWND window, LONG layerId, LPCSTR text, LPCSTR defaultFile,
                      LPCSTR catalogueFolder, LPCSTR linkFolder, LPCSTR style, LPCSTR title,
                      POINT clickPoint, const PickedPlace* place, float value);
