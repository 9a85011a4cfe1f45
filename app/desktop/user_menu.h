// The user file menu built from the "-menu=" file: items that open files in the map.
#pragma once

#include "platform/types.h"

void UserMenuInstall(HWND window);
BOOL UserMenuCommand(HWND window, UINT id);  // TRUE when id was a user menu item
