// Stand-ins for keyboard panning and the cooperating copies until their module lands; the
// module deletes this file.
#include "app/map/mapwnd.h"
#include "app/view/copies.h"
#include "resources/map_ids.h"

BOOL MapKeyPanZoom(HWND, WPARAM) { return FALSE; }
void MapForwardKey(HWND, WPARAM, LPARAM) {}
BOOL CopiesReceive(HWND, HWND, const COPYDATASTRUCT*) { return FALSE; }
BOOL CopiesPopupCommand(HWND, UINT) { return FALSE; }
void CopiesCloseAll(HWND window) { MapCommandNotAvailable(window, IDM_CLOSE_ALL_COPIES); }
