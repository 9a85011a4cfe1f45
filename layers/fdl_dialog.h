// The File Display List dialog: adding, removing, ordering and showing the map's layers.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

// Runs the dialog over the map window; TRUE when the list changed. *adjustView tells whether
// the user asked for the view to follow the new list.
BOOL FdlRunListDialog(HWND window, BOOL* adjustView);
// The dialog's procedure (template IDD_FILE_DISPLAY_LIST of resources/fdl.rc).
INT_PTR DLGPROCFILES(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Asks the dialog to paint its layer-order strip.
constexpr UINT kFdlPaintStripMessage = WM_USER + 100;
