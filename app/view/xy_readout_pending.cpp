// Stand-ins for the cursor read-out and distance measuring until their module lands; the
// module deletes this file.
#include "app/view/xy_readout.h"

#include "platform/user.h"

LRESULT WNDPROCMAPXY(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
void MapXyUpdate(HWND, POINT) {}
BOOL MapXyIsVisible() { return FALSE; }
void MapXyDestroyWindow() {}
void MapMeasureBegin(HWND, POINT) {}
void MapMeasureTrack(HWND, POINT) {}
void MapMeasureEnd(HWND, POINT) {}
