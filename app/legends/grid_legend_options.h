// The grid legend's options dialogs: the colour bar (231), the ternary triangle (232) and the
// two-band bar (233), editing a copy of the legend's layout.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"

struct GridLegendLayout;

// Kind 1 the colour bar, 2 the two-band bar, 3 the triangle; TRUE when OK changed the layout.
BOOL GridLegendOptions(HWND legend, GridLegendLayout* layout, int kind, BOOL rgb, BOOL picture);
