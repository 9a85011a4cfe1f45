// Stand-ins for the cursor read-out and distance measuring until their module lands; the
// module deletes this file. The read-out is a kXyClass child of the map window when one
// exists, and nothing is made here.
#include <cstring>

#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "app/view/xy_readout.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/map_ids.h"

namespace {

HWND Readout() {
  for (HWND w = GetWindow(Program().mapWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[16];
    if (GetClassName(w, name, sizeof name) && !std::strcmp(name, kXyClass)) return w;
  }
  return nullptr;
}

}  // namespace

LRESULT WNDPROCMAPXY(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

void MapToggleCursorReadout() {
  HWND readout = Program().mapWindow ? Readout() : nullptr;
  if (!readout) {
    MapCommandNotAvailable(Program().mapWindow, IDM_XY_CURSOR);
    return;
  }
  ShowWindow(readout, IsWindowVisible(readout) ? SW_HIDE : SW_SHOWNORMAL);
  CheckMenuItem(GetMenu(Program().mapWindow), IDM_XY_CURSOR,
                MF_BYCOMMAND | (IsWindowVisible(readout) ? MF_CHECKED : MF_UNCHECKED));
}

void MapXyUpdate(HWND, POINT) {}
BOOL MapXyIsVisible() {
  HWND readout = Program().mapWindow ? Readout() : nullptr;
  return readout && IsWindowVisible(readout);
}
void MapXyDestroyWindow() {
  if (HWND readout = Program().mapWindow ? Readout() : nullptr) DestroyWindow(readout);
}
void MapMeasureBegin(HWND, POINT) {}
void MapMeasureTrack(HWND, POINT) {}
void MapMeasureEnd(HWND, POINT) {}
