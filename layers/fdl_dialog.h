// The File Display List dialog: adding, removing, ordering and showing the map's layers.
#pragma once

#include "platform/types.h"

// Runs the dialog over the map window; TRUE when the list changed. *adjustView tells whether
// the user asked for the view to follow the new list.
BOOL FdlRunListDialog(HWND window, BOOL* adjustView);
