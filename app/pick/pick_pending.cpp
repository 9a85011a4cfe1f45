// Stand-ins for picking until its module lands; the module deletes this file.
#include "app/pick/pick.h"

void PickOptionsSetDefaults() {}
void MapPickPoint(HWND, POINT) {}
void MapPickPolygon(HWND, POINT) {}
void MapPickPolyline(HWND, POINT) {}
