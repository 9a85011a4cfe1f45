// The grid legend window (class kGridLegendClass) of the listed grid layer.
#pragma once

#include "platform/types.h"

struct GridLayer;

LRESULT WNDPROCGRIDLEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void GridLegendInvalidate();
// The default legend layout of a grid layer just loaded.
void LegendInitGridLayout(GridLayer* grid);
