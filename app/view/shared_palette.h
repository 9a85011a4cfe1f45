// The one logical palette that the map, the legends and the profiles share.
#pragma once

#include "platform/types.h"

void PaletteRebuildShared(int gridIndex);  // -1: no particular grid
void PaletteDeleteShared();
BOOL PaletteRealiseShared(HWND window);  // TRUE when colours changed
