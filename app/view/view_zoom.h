// Changing the map view: the rubber band, undo and the previous views, zoom by numbers, the
// keyboard steps, and the pure view arithmetic under them.
#pragma once

#include "library/geometry.h"
#include "platform/types.h"

// The height changed about the centre to the client's aspect, or else the width. A client of no
// width or height (a minimised window) leaves the rectangle as it is.
void ViewFitToAspect(WorldRect* rect, const RECT& client);
// Shifted by steps of half its width and height.
void ViewPanStep(int stepX, int stepY, WorldRect* rect);
// direction > 0 zooms in (width and height divided by factor), < 0 out, about the centre.
void ViewZoomAboutCentre(WorldRect* rect, int direction, float factor);

// What a key of the map window does to the view.
enum MapKeyAction { kKeyNone, kKeyPan, kKeyFullExtent, kKeyZoomIn, kKeyZoomOut };
// The step (doubled with shift) for a pan key; for the zoom keys *stepX is the factor.
MapKeyAction MapKeyStep(int vk, BOOL shift, int* stepX, int* stepY);

// The reference fractions of cell 0-8 of the 3 x 3 grid (row by row from the top left).
void ZoomReferenceFractions(int cell, double* fx, double* fy);
// The view that zoom by numbers gives: centre (or reference point) x, y, extent w x h.
WorldRect ZoomByNumbersView(double x, double y, double w, double h, int cell);

// The full extent when the view is empty.
void MapEnsureView();
// TRUE when the view has a scale for the window's output (too small a view has none).
BOOL MapViewIsDrawable(HWND window, const WorldRect& view);
// Fitted to the client, the current view pushed, set; an empty one becomes the full extent.
// FALSE (a beep, nothing changed) for a view too small to draw.
BOOL MapSetViewFitted(HWND window, const WorldRect& rect);
// The current view pushed and replaced. FALSE (a beep) for a view too small to draw.
BOOL MapSetViewPushed(HWND window, const WorldRect& rect);

BOOL MapZoomRubberBand(HWND window);                  // 301; TRUE when a view was chosen
BOOL MapUndoZoom(HWND window, int choose);            // 303 (0), 304 (1); TRUE when restored
BOOL MapPreviousView(HWND window, int choose);        // the same
BOOL MapZoomByNumbers(HWND window, BOOL* allCopies);  // 302; TRUE on OK

// Dialog 213's picture: view k of the history as a rectangle in a control of the given size
// (y down); FALSE when the views have no extent to scale.
BOOL ViewHistoryThumbnail(const WorldRect* views, int count, int k, int width, int height,
                          RECT* out);

struct Projection;
// Dialog 211's switch of the location between map metres and degrees, east positive (the
// program's longitudes are positive west). FALSE when the projection cannot place the point.
BOOL ZoomLocationToGeographic(const Projection* proj, double* x, double* y);
BOOL ZoomLocationToProjected(const Projection* proj, double* x, double* y);
