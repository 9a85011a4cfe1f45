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

// Several actions are offered in "Choices are:" from this id; the title and a separator take
// the first two ids. The record viewer's "&More info" menu has its actions from 132.
constexpr UINT kPickActionMenuFirstId = 1000;
constexpr UINT kViewerActionFirstId = 132;

// Runs the actions of a picked feature's text: one at once, several from a menu (at the click
// point with "-pp", else at the window's corner) until it is closed without a choice. The
// layer is named by its id (0: none), since the list may change before an action runs. 1 when
// an action ran.
int PickRunActionMenu(HWND window, LONG layerId, LPCSTR text, LPCSTR defaultFile,
                      LPCSTR catalogueFolder, LPCSTR linkFolder, LPCSTR style, LPCSTR title,
                      POINT clickPoint, const PickedPlace* place, float value);

// Gives the record viewer its "&More info": the record's actions counted and run here.
void PickActionsServeRecordViewer();
