// The map window procedure: every message of the map window handed to its handler.
#include "app/map/mapwnd.h"

#include "app/desktop/help.h"
#include "app/legends/theme_legend.h"
#include "app/map/empty_map.h"
#include "app/pick/pick.h"
#include "app/startup/config.h"
#include "app/startup/program.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "app/view/shared_palette.h"
#include "app/view/xy_readout.h"
#include "layers/fdl.h"
#include "layers/grid_registration.h"
#include "library/msg.h"
#include "library/shell.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "survey_lines/stp.h"
#include "tools/point_entry.h"

namespace {

// Keeps the map window's state and turns its messages into calls on the view, pick, point-entry
// and list modules. WNDPROCMAP picks the handler and passes what no handler consumes to
// DefWindowProc. The handlers and the command code share one MapWindowState, reached from outside
// through MapState(). Its paintingSuspended switch makes OnPaint replay the cached picture instead
// of drawing, and paintSkipped remembers a paint that could not be served that way. Closing runs
// from OnClose through ReleaseEverything to DestroyWindow, which brings WM_DESTROY and OnDestroy.
MapWindowState g_state;

bool ListIsEmpty() { return FdlGetCount() == 0; }

void OnCreate(HWND window) {
  Program().mapWindow = window;
  InitWindowMenus(window, TRUE);
  DragAcceptFiles(window, TRUE);
  FdlSetViewSource(MapGetCurrentView);  // a list saved from the dialog keeps this view
  ThemeLegendBuildMenu(window);
  MapDropCachedPicture();
  g_state.stpWindowCount = 0;
}

void OnDestroy(HWND window) {
  PointEntryDelete();
  // These windows still read the program's state (projection, titles) while they go.
  StpDestroyAllWindows(window);
  MapXyDestroyWindow();
  InitProgram(GetAppInstance(), FALSE);
  MapDropCachedPicture();
  MapDeletePalette();
  StrLoadResource(-1);
  HelpQuitIfUsed(window);
  WndSetup3dControls(GetAppInstance(), 2);
  PostQuitMessage(0);
}

// Has two modes. While painting is suspended, a listed map is only replayed from the cache, and a
// failed replay is noted in paintSkipped for WM_EXITSIZEMOVE to act on. Otherwise the map is drawn
// in full and that note is cleared. BeginPaint and EndPaint bracket both modes, since without them
// the update region stays invalid and WM_PAINT keeps coming.
void OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (g_state.paintingSuspended) {
    if (ListIsEmpty())
      PaintEmptyMap(window, dc);
    else if (!MapReplayCachedPicture(window, dc))
      g_state.paintSkipped = TRUE;
  } else {
    // A minimised window draws nothing, yet the paint still counts as done.
    if (!IsIconic(window)) {
      if (ListIsEmpty())
        PaintEmptyMap(window, dc);
      else
        MapPaintFull(window, dc, g_state.topmostWhileDrawing);
    }
    g_state.paintSkipped = FALSE;
  }
  // OnCopyData clears the flag for one paint only; setting it here restores the default for the
  // next one.
  g_state.topmostWhileDrawing = TRUE;
  EndPaint(window, &ps);
  // Entered points are drawn again after EndPaint, on top of the finished map, in both modes.
  if (PointEntryIsActive()) PointEntryRedraw(window);
  if (!g_state.paintingSuspended) ThemeLegendRefreshWindows();
}

// What must not be lost when the program ends: entered points, changed layer attributes and
// the settings file, each saved when the user agrees.
void ReleaseEverything(HWND window) {
  // Point entry is finished first, while the file list still exists.
  if (PointEntryIsActive()) PointEntryFinish();
  DestroyFileList();
  ConfigSaveIfChanged(window);
}

void OnClose(HWND window) {
  // The question is asked only when something is listed and quitWithoutAsking is off. A refusal
  // returns before anything is released, so the window carries on unchanged.
  if (!ListIsEmpty() && !Program().quitWithoutAsking && !MapConfirmClose(window)) return;
  ReleaseEverything(window);
  DestroyWindow(window);
}

// Only answers whether the session may end; nothing is released here, because another program can
// still refuse. The saving waits for WM_ENDSESSION.
LRESULT OnQueryEndSession(HWND window) {
  if (!ListIsEmpty() && !MapConfirmClose(window)) return FALSE;
  return TRUE;
}

LRESULT OnSetCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The low word of lParam is the hit-test code, so borders and caption keep their standard
  // cursors. Returning TRUE stops Windows from putting the class cursor back.
  if (LOWORD(lParam) == HTCLIENT) {
    if (PointEntryIsActive()) {
      SetCursor(PointEntryCursor());
      return TRUE;
    }
    if (GridRegistrationIsActive()) {
      SetCursor(GridRegistrationCursor());
      return TRUE;
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Point entry comes before grid registration, and pan/zoom keys work only when neither is active.
// A key that the active mode does not take, or any key with an empty list, goes on to
// MapForwardKey.
void OnKeyDown(HWND window, WPARAM key, LPARAM lParam) {
  if (!ListIsEmpty()) {
    if (PointEntryIsActive()) {
      if (PointEntryKey(window, key)) return;
    } else if (GridRegistrationIsActive()) {
      if (GridRegistrationKey(window, key)) return;
    } else if (MapKeyPanZoom(window, key)) {
      MapRedraw(window);
      return;
    }
  }
  MapForwardKey(window, key, lParam);
}

LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Command ids are 16 bits wide, so a larger wParam cannot name a row. Standard items such as
  // SC_CLOSE find no systemMenu row and go to DefWindowProc.
  const MapCommand* c = wParam <= 0xFFFF ? MapFindCommand(UINT(wParam)) : nullptr;
  if (!c || !c->systemMenu) return DefWindowProc(window, message, wParam, lParam);
  PostMessage(window, WM_COMMAND, wParam, 0);
  return 0;
}

LRESULT OnMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The signed macros matter during a captured drag, when the mouse may be left of or above the
  // client area: a low word of 0xFFFB is read as -5, where LOWORD would give 65531.
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool empty = ListIsEmpty();
  switch (message) {
    case WM_MOUSEMOVE:
      MapXyUpdate(window, point);
      if (!empty) MapMeasureTrack(window, point);
      return 0;
    case WM_LBUTTONDOWN:
      if (empty) break;
      // Capture keeps moves and the button release coming to this window when the drag leaves it;
      // WM_LBUTTONUP gives it back after the measurement ends.
      SetCapture(window);
      MapMeasureBegin(window, point);
      return 0;
    case WM_LBUTTONUP:
      if (empty) break;
      MapMeasureEnd(window, point);
      ReleaseCapture();
      return 0;
    case WM_RBUTTONDOWN:
      if (empty) break;
      if (PointEntryIsActive())
        PointEntryAddPoint(window, point);
      else if (GridRegistrationIsActive())
        GridRegistrationAddPoint(window, point);
      else
        MapPickAtPoint(window, point);
      return 0;
    case WM_MBUTTONDOWN:
      if (empty) break;
      MapPickPoint(window, point);
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void OnDropFiles(HWND window, HDROP drop) {
  // Painting stays suspended while the list grows, so that no paint draws new layers with the old
  // palette and view. Palette, view and legend menu are then brought up to date before the redraw.
  g_state.paintingSuspended = TRUE;
  if (FdlAddDroppedFiles(window, drop) > 0) {
    MapBuildPalette(nullptr);
    MapRefreshAfterListChange(window, TRUE);
    ThemeLegendBuildMenu(window);
    MapRedraw(window);
  }
  g_state.paintingSuspended = FALSE;
}

void OnCopyData(HWND window, HWND sender, const COPYDATASTRUCT* data) {
  if (CopiesReceive(window, sender, data)) {
    g_state.topmostWhileDrawing = FALSE;
    MapRedraw(window);
  }
}

}  // namespace

MapWindowState& MapState() { return g_state; }

LRESULT WNDPROCMAP(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The help message has a run-time number and so cannot be a case label. The test against 0 keeps
  // WM_NULL from matching while that number is still 0.
  if (message != 0 && message == Program().commdlgHelpMessage) {
    HelpShowCommonDialogTopic(window, g_state.helpTopicForCommonDialogs);
    return 0;
  }
  switch (message) {
    case WM_CREATE: OnCreate(window); return 0;
    case WM_DESTROY: OnDestroy(window); return 0;
    // The cached picture has the old window size, so it is dropped rather than replayed.
    case WM_SIZE: MapDropCachedPicture(); return 0;
    case WM_PAINT: OnPaint(window); return 0;
    case WM_ERASEBKGND:
      // With an empty list the background is left unerased and PaintEmptyMap covers it; otherwise
      // DefWindowProc erases it.
      if (ListIsEmpty()) return 0;
      break;
    case WM_CLOSE: OnClose(window); return 0;
    case WM_QUERYENDSESSION: return OnQueryEndSession(window);
    case WM_ENDSESSION:
      // The session ends without WM_CLOSE: save what the close would have saved.
      if (wParam) ReleaseEverything(window);
      return 0;
    case WM_SYSCOLORCHANGE: WndSetup3dControls(GetAppInstance(), 21); return 0;
    case WM_SETCURSOR: return OnSetCursor(window, message, wParam, lParam);
    case WM_COPYDATA:
      OnCopyData(window, reinterpret_cast<HWND>(wParam),
                 reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return TRUE;
    case WM_KEYDOWN: OnKeyDown(window, wParam, lParam); return 0;
    case WM_COMMAND: MapOnCommand(window, LOWORD(wParam)); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(window, message, wParam, lParam);
    case WM_INITMENUPOPUP:
      if (HIWORD(lParam)) break;  // the system menu
      MapInitMenuPopup(window, reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return OnMouse(window, message, wParam, lParam);
    case WM_ENTERSIZEMOVE: g_state.paintingSuspended = TRUE; return 0;
    case WM_EXITSIZEMOVE:
      g_state.paintingSuspended = FALSE;
      // Only a paint that the cache could not serve during the drag costs a full redraw now.
      if (g_state.paintSkipped) MapRedraw(window);
      return 0;
    case WM_DROPFILES: OnDropFiles(window, reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_QUERYNEWPALETTE:
      if (MapRealisePalette(window)) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PALETTECHANGED:
      if (PalOnPaletteChanged(window, reinterpret_cast<HWND>(wParam), MapGetSharedPalette()))
        InvalidateRect(window, nullptr, FALSE);
      return 0;
    case kThemeLegendSelectMessage:
      ThemeLegendSelectTheme(window, int(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
