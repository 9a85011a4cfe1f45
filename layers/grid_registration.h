// Registering a grid or image on the map by pairs of points: the map window hands it the
// cursor, keys and right-button clicks while a registration runs.
#pragma once

#include "platform/types.h"

BOOL GridRegistrationIsActive();
HCURSOR GridRegistrationCursor();
BOOL GridRegistrationKey(HWND window, WPARAM key);  // TRUE when taken
void GridRegistrationAddPoint(HWND window, POINT point);
