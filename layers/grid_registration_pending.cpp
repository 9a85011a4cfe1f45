// Stand-ins for grid registration until its module lands; the module deletes this file.
#include "layers/grid_registration.h"

BOOL GridRegistrationIsActive() { return FALSE; }
HCURSOR GridRegistrationCursor() { return nullptr; }
BOOL GridRegistrationKey(HWND, WPARAM) { return FALSE; }
void GridRegistrationAddPoint(HWND, POINT) {}
