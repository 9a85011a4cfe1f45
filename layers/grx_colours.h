// The colours of a one-band grid: its palette file and its levels file, and the dialog that
// changes them.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

struct GridLayer;
struct FdlEntry;

// The palette file of the layer into its colour table; reported, FALSE on failure.
BOOL GrxLoadPalette(GridLayer* grid);
// The levels file of the layer into its thresholds; reported, FALSE on failure.
BOOL GrxLoadLevels(GridLayer* grid);
// Saves edited levels into a file the user chooses, which becomes the layer's levels file.
BOOL GrxSaveLevels(HWND window, GridLayer* grid);
// Dialog 218 over a copy of the entry's grid layer; TRUE when the grid changed.
BOOL EditGridColours(HWND window, FdlEntry* entry);
INT_PTR DLGPROCGRIDOPTIONS(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
