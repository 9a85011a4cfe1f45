// The map view: the extent and view the layers are drawn in, the full paint and the cached
// picture that paints replay while painting is suspended.
#pragma once

#include "platform/types.h"

void UpdateMapView(HWND window, BOOL resetView);
void MapPaintFull(HWND window, HDC dc, BOOL topmostWhileDrawing);
BOOL MapReplayCachedPicture(HWND window, HDC dc);  // FALSE when there is no cached picture
void MapDropCachedPicture();
BOOL MapHasCachedPicture();
// The caption of the map window from the map title (in the language chosen) or the layers'.
void MapSetCaption(HWND window);
