// The cursor read-out: a captioned child window of the map whose caption tells where the
// pointer is, in the format chosen from its system menu; and the rubber-band distance measure
// of the left mouse button.
#include "app/view/xy_readout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "app/view/xy_readout_grid.h"
#include "layers/fdl.h"
#include "library/nts.h"
#include "library/projection.h"
#include "library/projection/proj_engine.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/grids_ids.h"
#include "resources/map_ids.h"

namespace {

// Shows the pointer's position in the caption of a small child window of the map, and measures
// distances in the map's own caption. MapXyUpdate takes a mouse point through MapDeviceToWorld,
// MapXyPointOf and MapXyProbeGrid, and MapXyFormat turns the results into text for the format held
// in g_format. A measurement keeps its state in g_measure and must run as begin, track, end, since
// the end restores the caption saved at the beginning. The read-out window is looked up at each
// use, so no handle can go stale.
constexpr int kFormats[] = {IDM_XY_EN,  IDM_XY_LONLAT_SIGNED, IDM_XY_LONLAT_NEWS, IDM_XY_LONLAT_DMS,
                            IDM_XY_NTS, IDM_XY_UTM,           IDM_XY_GRID_CELL,   IDM_XY_EN_GRID};
constexpr int kReadoutWidth = 300;

// Belongs to the program, not the window: a read-out destroyed and made again comes up in the same
// format.
int g_format = IDM_XY_EN;

// The one measurement in progress. Points are kept in logical units for drawing and the start also
// in world units for the distance.
struct Measure {
  std::optional<std::string> savedCaption;  // set while a measurement runs
  POINT startLogical{};
  FloatPoint startWorld{};
  // Where the line on the screen ends; meaningful while drawn is true, and needed to erase that
  // line.
  POINT end{};
  bool drawn = false;
} g_measure;

std::string Printf(const char* format, auto... args) {
  char text[160];
  // Longer text is cut at 159 characters, never overrun.
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The map window's kXyClass child: found, not remembered, so that one made elsewhere counts.
HWND Readout() {
  HWND map = Program().mapWindow;
  for (HWND w = map ? GetWindow(map, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[16];
    // The buffer takes 15 characters and a terminator, so kXyClass must be no longer than that to
    // be found.
    if (GetClassName(w, name, sizeof name) && !std::strcmp(name, kXyClass)) return w;
  }
  return nullptr;
}

bool IsFormat(int id) {
  for (int f : kFormats)
    if (f == id) return true;
  return false;
}

void SetFormatChecks(HWND window) {
  // FALSE asks for this window's own copy of the system menu, which can be changed without
  // touching other windows.
  HMENU menu = GetSystemMenu(window, FALSE);
  for (int f : kFormats)
    CheckMenuItem(menu, UINT(f), MF_BYCOMMAND | (f == g_format ? MF_CHECKED : MF_UNCHECKED));
}

void EnableGridFormats(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  // The two formats that show a grid value are offered only while the map grid has a single band.
  UINT state = MF_BYCOMMAND | (MapGridIsSingleBand() ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, IDM_XY_GRID_CELL, state);
  EnableMenuItem(menu, IDM_XY_EN_GRID, state);
}

void OnCreate(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  // Takes out the commands that make no sense for a bare caption; moving and closing stay.
  for (WPARAM item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_TASKLIST})
    DeleteMenu(menu, UINT(item), MF_BYCOMMAND);
  for (int i = 0; i < 8; ++i) {
    char text[80] = "";
    // The format names are consecutive strings from IDS_XY_EN, so the order of kFormats must match
    // theirs, and the 8 must match its length.
    LoadString(PlatformGetInstance(), UINT(IDS_XY_EN + i), text, sizeof text);
    AppendMenu(menu, MF_STRING, UINT_PTR(UINT(kFormats[i])), text);
  }
  EnableGridFormats(window);
  SetFormatChecks(window);
}

LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  // The format ids are application ids of 32 bits: -1003 must not be masked as a system code.
  int id = int(UINT(wParam));
  if (IsFormat(id)) {
    MapXySetFormat(id);
    return 0;
  }
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    // Closing is handed to the map as its own menu command instead of destroying the window here.
    // It is posted, so this message is finished first.
    PostMessage(GetParent(window), WM_COMMAND, IDM_XY_CURSOR, 0);
    return 0;
  }
  return DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
}

}  // namespace

XyReadoutPoint MapXyPointOf(double easting, double northing) {
  XyReadoutPoint p;
  p.easting = easting;
  p.northing = northing;
  Projection* projection = Program().projection;
  // Without a usable projection the point keeps geographic false, and MapXyFormat then answers n/a
  // for the formats that need degrees.
  if (projection && !ProjIsCurrentBlank(projection)) {
    float x = float(easting), y = float(northing);
    ProjTransformXY(projection, kProjInverse, 1, &x, &y);
    if (!ProjIsUndefined(x, y) && std::isfinite(x) && std::isfinite(y)) {
      p.geographic = true;
      p.longitude = -double(x);  // the projection's longitudes are positive west
      p.latitude = y;
    }
  }
  return p;
}

namespace {

void DrawMeasureLine(HWND window, POINT to) {
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  // R2_NOT inverts the pixels under the line, so drawing the same line again restores them. That
  // is how Track erases, with no repaint of the map.
  int old = SetROP2(dc, R2_NOT);
  MoveToEx(dc, g_measure.startLogical.x, g_measure.startLogical.y, nullptr);
  LineTo(dc, to.x, to.y);
  SetROP2(dc, old);
  ReleaseDC(window, dc);
}

// Moves the measuring line to a new point, or with a null point just erases it. Does nothing
// unless a measurement is running.
void Track(HWND window, const POINT* point) {
  if (!g_measure.savedCaption) return;
  POINT logical{};
  FloatPoint world{};
  if (point) {
    logical = *point;
    MapDeviceToWorld(window, &logical, &world);
  }
  // The old line goes before the new one is drawn, with exactly the end point it was drawn to; any
  // other end would leave a trace.
  if (g_measure.drawn) {
    DrawMeasureLine(window, g_measure.end);
    g_measure.drawn = false;
  }
  if (!point) return;
  DrawMeasureLine(window, logical);
  g_measure.end = logical;
  g_measure.drawn = true;
  double dx = double(world.x) - g_measure.startWorld.x;
  double dy = double(world.y) - g_measure.startWorld.y;
  // The cast drops the fraction: 300 m east and 400 m north show 500, while 499.9 shows 499.
  SetWindowText(window, Printf("Map Distance: %ld m", long(std::sqrt(dx * dx + dy * dy))).c_str());
}

}  // namespace

int MapXyGetFormat() { return g_format; }

void MapXySetFormat(int format) {
  if (!IsFormat(format) || format == g_format) return;
  g_format = format;
  // The format is kept even with no read-out. An existing one gets its menu marks now, but its
  // caption changes with the next MapXyUpdate.
  if (HWND readout = Readout()) {
    InvalidateRect(readout, nullptr, TRUE);
    SetFormatChecks(readout);
  }
}

// Returns false when there is nothing to show, for an unknown format or a grid format with no grid
// listed, and *text is then untouched. A value that merely cannot be given at this point is "n/a"
// with true.
bool MapXyFormat(int format, const XyReadoutPoint& p, const XyGridProbe& grid, std::string* text) {
  auto en = [&] { return Printf("(E,N)=(%6ld,%7ld) m", long(p.easting), long(p.northing)); };
  auto value = [&] {
    if (!grid.defined) return std::string(" <undefined>");
    return Printf(" (%g %s)", grid.value, grid.units.c_str());
  };
  bool geographicFormat = format == IDM_XY_LONLAT_SIGNED || format == IDM_XY_LONLAT_NEWS ||
                          format == IDM_XY_LONLAT_DMS || format == IDM_XY_NTS ||
                          format == IDM_XY_UTM;
  if (geographicFormat && !p.geographic) {
    *text = "n/a";
    return true;
  }
  double lon = p.longitude, lat = p.latitude;
  // The letter carries the sign, so these formats print the absolute value: -75.5 and 45.25 become
  // "( 75.5000 W , 45.2500 N)".
  char ew = lon < 0 ? 'W' : 'E';
  char ns = lat < 0 ? 'S' : 'N';
  switch (format) {
    case IDM_XY_EN: *text = en(); return true;
    case IDM_XY_LONLAT_SIGNED: *text = Printf("(%9.4f , %8.4f)", lon, lat) + " deg"; return true;
    case IDM_XY_LONLAT_NEWS:
      *text = Printf("(%8.4f %c , %7.4f %c)", std::fabs(lon), ew, std::fabs(lat), ns) + " deg";
      return true;
    case IDM_XY_LONLAT_DMS: {
      SHORT d[2], m[2], s[2];
      ProjDegreesToDms(std::fabs(lon), &d[0], &m[0], &s[0]);
      ProjDegreesToDms(std::fabs(lat), &d[1], &m[1], &s[1]);
      *text =
          Printf("(%3d %2d %2d %c,%3d %2d %2d %c) deg", d[0], m[0], s[0], ew, d[1], m[1], s[1], ns);
      return true;
    }
    case IDM_XY_NTS: {
      NtsSheet sheet;
      // The sheet search gets longitudes positive west, hence -lon. Areas 1 to 16 become the
      // letters A to P, so area 3 prints as C; the range check keeps other characters out.
      if (NtsFindSheet(float(-lon), float(lat), &sheet) && sheet.area >= 1 && sheet.area <= 16)
        *text = Printf("%d %c/%d", sheet.series, char('A' + sheet.area - 1), sheet.sheet);
      else
        *text = "n/a";
      return true;
    }
    case IDM_XY_UTM: {
      double cm = 0;
      int zone = ProjGetUtmZone(lon, &cm);
      *text = Printf("UTM Zone %d (CM=%g)", zone, cm);
      return true;
    }
    case IDM_XY_GRID_CELL:
    case IDM_XY_EN_GRID:
      if (!grid.listed) return false;
      // A negative column or row means no cell under the point. A cell without a value still shows
      // its position, followed by "<undefined>".
      if (grid.column < 0 || grid.row < 0)
        *text = "n/a";
      else if (format == IDM_XY_GRID_CELL)
        *text = Printf("(c,r)=(%ld,%ld)", grid.column, grid.row) + value();
      else
        *text = en() + value();
      return true;
  }
  return false;
}

LRESULT WNDPROCMAPXY(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(window); return 0;
    // Gives the focus back to the map after the read-out is moved, so that the keys keep working
    // there.
    case WM_MOVE: SetFocus(GetParent(window)); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(window, wParam, lParam);
    case WM_INITMENUPOPUP:
      // The grid may have changed since the window was made, so the two grid formats are checked
      // afresh each time the system menu opens.
      if (HMENU(wParam) == GetSystemMenu(window, FALSE)) EnableGridFormats(window);
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void MapToggleCursorReadout() {
  HWND map = Program().mapWindow;
  if (!map) return;
  HWND readout = Readout();
  if (readout) {
    // Hidden rather than destroyed, so that it comes back where the user left it.
    ShowWindow(readout, IsWindowVisible(readout) ? SW_HIDE : SW_SHOWNORMAL);
  } else {
    RECT client;
    GetClientRect(map, &client);
    // Placed in the map's top right corner and only as high as a caption, since the caption is all
    // it shows.
    readout = CreateWindow(
        kXyClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU,
        client.right - kReadoutWidth, 0, kReadoutWidth, GetSystemMetrics(SM_CYCAPTION), map,
        HMENU(UINT_PTR(1)), PlatformGetInstance(), nullptr);
    if (readout) {
      ShowWindow(readout, SW_SHOWNORMAL);
      UpdateWindow(readout);
      SetFocus(map);
    }
  }
  // Done last, so that the menu mark follows the state after the change, also when creation
  // failed.
  CheckMenuItem(GetMenu(map), IDM_XY_CURSOR,
                MF_BYCOMMAND | (MapXyIsVisible() ? MF_CHECKED : MF_UNCHECKED));
}

void MapXyUpdate(HWND window, POINT point) {
  HWND readout = Readout();
  if (!readout || !IsWindowVisible(readout) || FdlGetCount() == 0) return;
  // While the mouse is captured the pointer may be over another window (the read-out too).
  POINT screen = point;
  ClientToScreen(window, &screen);
  if (WindowFromPoint(screen) != window) return;
  // A copy, because MapDeviceToWorld is given the point by address and also serves to turn it into
  // logical units.
  POINT cursor = point;
  FloatPoint world{};
  MapDeviceToWorld(window, &cursor, &world);
  XyGridProbe grid = MapXyProbeGrid(world.x, world.y);
  std::string text;
  if (MapXyFormat(g_format, MapXyPointOf(world.x, world.y), grid, &text))
    SetWindowText(readout, text.c_str());
}

BOOL MapXyIsVisible() {
  HWND readout = Readout();
  return readout && IsWindowVisible(readout);
}

void MapXyDestroyWindow() {
  if (HWND readout = Readout()) DestroyWindow(readout);
}

void MapMeasureBegin(HWND window, POINT point) {
  // A second begin must not save the running distance text as the caption to restore.
  if (g_measure.savedCaption) return;
  g_measure.startLogical = point;
  // Turns startLogical from device to logical units in place, as DrawMeasureLine needs it, and
  // fills the world position.
  MapDeviceToWorld(window, &g_measure.startLogical, &g_measure.startWorld);
  int length = GetWindowTextLength(window);
  // One character more for the terminator that GetWindowText writes; the resize below drops it
  // again.
  std::string caption(size_t(length) + 1, '\0');
  GetWindowText(window, caption.data(), length + 1);
  caption.resize(size_t(length));
  g_measure.savedCaption = caption;
  g_measure.drawn = false;
}

void MapMeasureTrack(HWND window, POINT point) { Track(window, &point); }

void MapMeasureEnd(HWND window, POINT) {
  if (!g_measure.savedCaption) return;
  // Erases the line while savedCaption is still set, since Track does nothing once it is reset.
  Track(window, nullptr);
  SetWindowText(window, g_measure.savedCaption->c_str());
  g_measure.savedCaption.reset();
}
