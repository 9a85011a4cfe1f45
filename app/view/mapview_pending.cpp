// Stand-ins for the map view until its module lands; the module deletes this file.
#include "app/view/mapview.h"

void UpdateMapView(HWND, BOOL) {}
void MapPaintFull(HWND, HDC, BOOL) {}
BOOL MapReplayCachedPicture(HWND, HDC) { return FALSE; }
void MapDropCachedPicture() {}
BOOL MapHasCachedPicture() { return FALSE; }
