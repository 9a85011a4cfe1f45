// The map view: the extent and view the layers are drawn in, the device context they are
// drawn on, the picture (background, layers in list order, reference grid), the window caption,
// and the cached picture that later paints replay.
#pragma once

#include <string>

#include "library/geometry.h"
#include "platform/types.h"

struct MapViewState {
  WorldRect fullExtent;   // union of the layers' extents, fitted and widened; empty for none
  WorldRect currentView;  // what the window shows
  int sldIndex = -1;      // display-list index of the survey-line-data layer, or -1
  int gridIndex = -1;     // and of the grid layer
  // Pick tolerances in metres, from the current view.
  float pointPickTolerance = 10;
  float linePickTolerance = 10;
  // Reference-grid spacings in metres; <= 0 automatic (the first drawing stores what it chose).
  float gridSpacingX = 0;
  float gridSpacingY = 0;
  // The last view and output size a scale was found for: kept when a view has none.
  BOOL haveGoodView = FALSE;
  WorldRect lastGoodView;
  // "Plot &background colour": a printed map gets the background (the print options set it).
  BOOL printPlotBackground = FALSE;
};

MapViewState& MapView();
// Empties the view state: the extents, the indices, the grid spacings, the cached picture.
void MapViewReset();

// Recomputes the full extent from the list and, when asked (or when the projection changed, or
// there was no view), makes it the current view.
void UpdateMapView(HWND window, BOOL resetView);
// The full extent for a union of extents (empty for none) and a client of the given pixels:
// fitted to the client's aspect and widened by 1 % unless the view was forced.
WorldRect MapFitExtent(const WorldRect& extent, int clientWidth, int clientHeight, BOOL forced);
// Layer indices and the map projection; *changed is 1 when the projection changed.
void FindSpecialFiles(int* changed);

// The scale at which the current view fits the output. FALSE when the view has none (empty,
// collapsed, no output area): the last good view is used then, when there is one.
BOOL MapSetViewScale(HWND window, HDC dc);
// 0.1 mm units, y upward, origin at the bottom of the client area (or of the page).
void MapSetMapMode(HWND window, HDC dc);
// Scale, mapping mode and clip window for drawing into dc; rect (the area being painted, in
// the DC's units) becomes the map's logical units. FALSE when there is no scale to draw at.
BOOL MapPrepareDC(HWND window, HDC dc, RECT* rect);
// Clipping to one logical rectangle, or the two's intersection; none when both are null.
void MapSetClipRects(HDC dc, const RECT* first, const RECT* second);
void MapFillBackground(HWND window, HDC dc);
// Background, each shown layer in list order. 1 when it ran to the end, 0 when interrupted.
// A null window means printing.
int DrawMapPicture(HWND window, HDC dc, const RECT* pageClip);
// "Kestrov 1.75: <title>[, <variable>[ (<units>)]]"; the text is also returned.
std::string MapSetCaption(HWND window);
void MapResetPickTolerances();
// The view the window shows, for a list written now; FALSE before there is one.
BOOL MapGetCurrentView(WorldRect* view);

// The reference grid over the current view; 1 when it was interrupted.
int MapDrawRefGrid(HWND window, HDC dc);
// A grid label: the value in the axis' unit, whole metres in full ("5234500", "493km").
std::string MapGridLabel(double value, double unit);
// Automatic spacing for an extent d: the power of ten with at most 20 steps over d.
double MapAutoGridSpacing(double d);

// The paint of the map window: the cached picture when there is one, else a full drawing,
// cached when it was complete.
void MapPaintFull(HWND window, HDC dc, BOOL topmostWhileDrawing);
BOOL MapReplayCachedPicture(HWND window, HDC dc);  // FALSE when there is no cached picture
void MapDropCachedPicture();
BOOL MapHasCachedPicture();
