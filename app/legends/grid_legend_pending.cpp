// Stand-ins for the grid legend until its module lands; the module deletes this file.
#include "app/legends/grid_legend.h"
#include "platform/user.h"

LRESULT WNDPROCGRIDLEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
void GridLegendInvalidate() {}
void LegendInitGridLayout(GridLayer*) {}
