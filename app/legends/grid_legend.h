// The grid legend window (class kGridLegendClass) of the listed grid layer, and the legend's
// figure: a picture, a colour bar, a ternary triangle or a two-band bar, on screen or paper.
#pragma once

#include "library/geometry.h"
#include "platform/types.h"

struct GridLayer;
struct GridLegendLayout;

LRESULT WNDPROCGRIDLEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void GridLegendInvalidate();
// The default legend layout of a grid layer just loaded.
void LegendInitGridLayout(GridLayer* grid);
void LegendSetBandLabels(const GridLayer* grid, GridLegendLayout* layout);

// Command 314 (toggle 1) and the list's refresh (toggle 0); TRUE when the window is visible.
BOOL GridLegendShow(BOOL toggle);
BOOL GridLegendCreate(HWND map, GridLayer* grid);
// WM_USER + 100: the transparent style follows the background, and the map beneath repaints.
void GridLegendRefresh(HWND legend);
constexpr UINT kLegendRefreshMessage = 0x0400 + 100;

// Draws the whole legend into the rectangle (logical units, y up); map window null on paper.
void LegendDrawGrid(HWND map, HDC dc, const RECT& rect);
void LegendDrawGridLayer(HWND map, HDC dc, const RECT& rect, GridLayer* grid);
// The legend window's client rectangle over the map as a world rectangle; FALSE (and the
// place empty) without a window.
BOOL LegendRecordPlace(HWND map, HWND legend, WorldRect* place);
BOOL LegendRecordGridPlace(HWND map);

// Figures' pieces, for the drawing and its tests.
// k rows of small triangles over the triangle with its bottom-left corner at (bx, by); with a
// window, ESC is polled after each row.
void LegendDrawTriangle(HDC dc, double bx, double by, double s, double u, int k, int model,
                        const char* bottomTitle, HWND interruptible = nullptr);
bool LegendIsMajorThreshold(int j, int colours, int interval);
// The colour of a point (x, y) from the triangle's bottom-left corner, side s and height u.
COLORREF LegendTernaryColour(double x, double y, double s, double u, int model,
                             const char* bottomTitle);
