// The colours of a one-band grid: its palette file and its levels file.
#pragma once

#include "platform/types.h"

struct GridLayer;

// The palette file of the layer into its colour table; reported, FALSE on failure.
BOOL GrxLoadPalette(GridLayer* grid);
// The levels file of the layer into its thresholds; reported, FALSE on failure.
BOOL GrxLoadLevels(GridLayer* grid);
// Saves edited levels into a file the user chooses, which becomes the layer's levels file.
BOOL GrxSaveLevels(HWND window, GridLayer* grid);
