// Stand-ins for the stacked-profile windows until their module lands; the module deletes this
// file.
#include "app/map/mapwnd.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "survey_lines/stp.h"

LRESULT WNDPROCSTP(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
void StpSetMenuChecks(HWND) {}
void StpDestroyAllWindows(HWND) {}
void StpRebuildAllWindows(HWND) {}
void StpSetDrawingDefaults() {}
void ShowMeasuringInfo(HWND window) { MapCommandNotAvailable(window, IDM_MEASURE_INFO); }
