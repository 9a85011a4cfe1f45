// The grid legend's options dialogs.
#include "app/legends/grid_legend_options.h"

#include "layers/grx.h"

BOOL GridLegendOptions(HWND, GridLegendLayout*, int, BOOL, BOOL) { return FALSE; }
