// The grid legend window (class kGridLegendClass) of the listed grid layer.
#pragma once

#include "platform/types.h"

LRESULT WNDPROCGRIDLEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void GridLegendInvalidate();
