// The stacked-profile window: its procedure, creation and set-up, painting, the walks over
// the windows of this copy, and distance measuring with the left button.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/desktop/help.h"
#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "library/msg.h"
#include "library/shell.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "resources/stp_ids.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_private.h"
#include "survey_lines/stp_window_private.h"

namespace {

// Handles the messages of the stacked-profile windows, each of which owns a line set and its
// crossings through pointers in its window slots. OnCreate builds both, OnPaint draws them,
// StpRebuildAllWindows refreshes them from the survey file and OnDestroy frees them. Scale passes
// through a shared current value, so a window's own scale is made current before drawing and read
// back afterwards. Measuring and the hold on paints during printing are shared by all the windows.
constexpr int kSlotLines = 0;
constexpr int kSlotCrossings = 4;
constexpr int kStpHelpTopic = 9904;

// A print job of a window is running: paints of every window wait for its end.
bool g_printing = false;
// Holds a window at most once, and OnDestroy takes it out, so StpSetPrinting meets no destroyed
// window.
std::vector<HWND> g_deferred;

// One measurement at a time for all windows. The positions are logical, not device, coordinates.
struct Measuring {
  HWND window = nullptr;  // null: no measurement under way
  POINT start{};
  int lastX = 0;
  bool drawn = false;
  std::string caption;
};
Measuring g_measure;

std::vector<StpCrossing>* CrossingsOf(HWND window) {
  return reinterpret_cast<std::vector<StpCrossing>*>(GetWindowLongPtr(window, kSlotCrossings));
}

void SetCrossings(HWND window, std::vector<StpCrossing>* c) {
  SetWindowLongPtr(window, kSlotCrossings, reinterpret_cast<LONG_PTR>(c));
}

BOOL SetupWindow(HWND window, int lineIndex) {
  StpLineSet* set = StpBuildLineList(lineIndex);
  // Stored even when null, so OnDestroy can tell a window that was never set up.
  SetWindowLongPtr(window, kSlotLines, reinterpret_cast<LONG_PTR>(set));
  if (!set) return FALSE;
  SetWindowText(window, StpTitleText(*set).c_str());
  SetCrossings(window, StpBuildCrossings(*set));
  return TRUE;
}

LRESULT OnCreate(HWND window, const CREATESTRUCT* cs) {
  InitWindowMenus(window, FALSE);
  const int* index = cs ? static_cast<const int*>(cs->lpCreateParams) : nullptr;
  // -1 makes CreateWindow fail. The count below is raised only after a full set-up, and OnDestroy
  // lowers it only for a window with a line set, so the two stay in step.
  if (!index || !SetupWindow(window, *index)) return -1;
  ++MapState().stpWindowCount;
  return 0;
}

void OnDestroy(HWND window) {
  // Otherwise StpMeasureBegin would go on refusing new measurements on behalf of a window that is
  // gone.
  if (g_measure.window == window) g_measure = Measuring();
  StpLineSet* set = StpGetLineSet(window);
  StpFreeCrossings(CrossingsOf(window));
  SetCrossings(window, nullptr);
  SetWindowLongPtr(window, kSlotLines, 0);
  g_deferred.erase(std::remove(g_deferred.begin(), g_deferred.end(), window), g_deferred.end());
  if (!set) return;
  StpFreeLineList(set);
  --MapState().stpWindowCount;
}

void OnPaint(HWND window) {
  StpLineSet* set = StpGetLineSet(window);
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  StpScale scale = set ? set->scale : StpScale();
  if (set) {
    FloatRange extent;
    StpGetRangeExtent(*set, &extent);
    // The horizontal range is taken afresh from the lines at each paint; the other scale values
    // carry over from the last one.
    scale.xOrigin = extent.min;
    scale.xEnd = extent.max;
    StpSetScale(scale);
  }
  PAINTSTRUCT ps;
  // Called even without a line set: it marks the window as painted, and without it Windows would
  // keep sending WM_PAINT.
  HDC dc = BeginPaint(window, &ps);
  if (set) {
    StpDrawAll(window, dc, *set, CrossingsOf(window), "");
    // Keeps whatever scale is current after drawing, which is the one StpMeasuredMetres later
    // uses.
    set->scale = StpGetScale();
  }
  SetCursor(old);
  EndPaint(window, &ps);
}

LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT id = UINT(wParam);
  // These commands sit in the system menu, so they arrive here and are passed on as ordinary
  // commands.
  if (id == IDM_LAUNCH_COPY || id == IDM_ABOUT || id == IDM_SYSTEM_INFO) {
    PostMessage(window, WM_COMMAND, id, 0);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The macros keep the sign: with the mouse captured, positions left of or above the window are
// negative.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

StpLineSet* StpGetLineSet(HWND window) {
  return window ? reinterpret_cast<StpLineSet*>(GetWindowLongPtr(window, kSlotLines)) : nullptr;
}

void StpMakeScaleCurrent(HWND window) {
  if (StpLineSet* set = StpGetLineSet(window)) StpSetScale(set->scale);
}

// Uses the same map mode as RubberLine, so converted points can be drawn with directly.
POINT StpDeviceToLogical(HWND window, POINT point) {
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  DPtoLP(dc, &point, 1);
  ReleaseDC(window, dc);
  return point;
}

// ---- Measuring.

namespace {

void RubberLine(HWND window, int x) {
  HDC dc = GetDC(window);
  MapSetMapMode(window, dc);
  // R2_NOT inverts the pixels, so drawing the same line a second time restores the picture. That
  // is how the line is erased.
  const int old = SetROP2(dc, R2_NOT);
  MoveToEx(dc, g_measure.start.x, g_measure.start.y, nullptr);
  LineTo(dc, x, g_measure.start.y);
  SetROP2(dc, old);
  ReleaseDC(window, dc);
}

}  // namespace

// Logical units count as tenths of a millimetre. From 100 to 350 at 1:50000 this is 250 / 10 = 25
// mm, times 50000 / 1000 = 1250 m. The direction doesn't matter, the fraction is cut off, and a
// window without lines gives 0.
long StpMeasuredMetres(HWND window, int x1, int x2) {
  const StpLineSet* set = StpGetLineSet(window);
  const double scale = set ? set->scale.scale : 0;
  return long(std::fabs(double(x2) - x1) / 10.0 * scale / 1000.0);
}

void StpMeasureBegin(HWND window, POINT point) {
  // Also turns away a second press in the same window, so the saved caption can't be replaced by
  // the distance text.
  if (g_measure.window) return;
  g_measure.window = window;
  g_measure.start = StpDeviceToLogical(window, point);
  g_measure.lastX = g_measure.start.x;
  g_measure.drawn = false;
  char caption[512] = {};
  GetWindowText(window, caption, sizeof caption);
  g_measure.caption = caption;
  // A release outside the window still ends the measurement.
  SetCapture(window);
}

void StpMeasureTrack(HWND window, POINT point) {
  if (g_measure.window != window) return;
  const POINT p = StpDeviceToLogical(window, point);
  // The old line must be erased at exactly the place it was drawn, before lastX moves on. On the
  // first move there is none yet, and inverting would leave a stray line.
  if (g_measure.drawn) RubberLine(window, g_measure.lastX);
  RubberLine(window, p.x);
  g_measure.drawn = true;
  g_measure.lastX = p.x;
  char text[64];
  std::snprintf(text, sizeof text, "Map Distance: %ld m",
                StpMeasuredMetres(window, g_measure.start.x, p.x));
  SetWindowText(window, text);
}

void StpMeasureEnd(HWND window, POINT) {
  if (g_measure.window != window) return;
  // A click without a move drew nothing, so there is nothing to erase.
  if (g_measure.drawn) RubberLine(window, g_measure.lastX);
  SetWindowText(window, g_measure.caption.c_str());
  g_measure = Measuring();
  // Gives up the capture only if this window still has it.
  if (GetCapture() == window) ReleaseCapture();
}

void ShowMeasuringInfo(HWND window) {
  MessageBox(window, StrLoadResource(IDS_STP_MEASURE_INFO),
             StrLoadResource(IDS_STP_MEASURE_CAPTION), MB_OK | MB_ICONINFORMATION);
}

// ---- Printing's hold on paints.

void StpSetPrinting(bool on) {
  // Cleared before the waiting windows are invalidated, so their new paints are drawn instead of
  // being put off again.
  g_printing = on;
  if (on) return;
  for (HWND w : g_deferred) InvalidateRect(w, nullptr, FALSE);
  g_deferred.clear();
}

// ---- The procedure.

LRESULT WNDPROCSTP(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != 0 && message == Program().commdlgHelpMessage) {
    HelpShowCommonDialogTopic(window, kStpHelpTopic);
    return 0;
  }
  switch (message) {
    case WM_CREATE: return OnCreate(window, reinterpret_cast<const CREATESTRUCT*>(lParam));
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_PAINT:
      if (g_printing) {
        if (std::find(g_deferred.begin(), g_deferred.end(), window) == g_deferred.end())
          g_deferred.push_back(window);
        // DefWindowProc marks the window as painted, so Windows stops asking; the entry in
        // g_deferred is what brings the paint back later.
        break;
      }
      OnPaint(window);
      return 0;
    // Reports the background as erased, so Windows doesn't clear it before each paint.
    case WM_ERASEBKGND: return 1;
    case WM_SYSCOLORCHANGE: WndSetup3dControls(GetAppInstance(), 21); return 0;
    case WM_COMMAND: StpOnCommand(window, LOWORD(wParam)); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(window, message, wParam, lParam);
    case WM_INITMENUPOPUP:
      // Set for the system menu, which is left to Windows.
      if (HIWORD(lParam)) break;
      StpInitMenu(window, reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_LBUTTONDOWN: StpMeasureBegin(window, PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: StpMeasureTrack(window, PointOf(lParam)); return 0;
    case WM_LBUTTONUP: StpMeasureEnd(window, PointOf(lParam)); return 0;
    case WM_RBUTTONDOWN: PostMessage(window, WM_COMMAND, IDM_STP_VARIABLE_ATTRIBUTES, 0); return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND StpCreateWindow(HWND owner, int lineIndex) {
  HINSTANCE instance =
      owner ? HINSTANCE(GetWindowLongPtr(owner, GWLP_HINSTANCE)) : GetAppInstance();
  // WM_CREATE arrives before CreateWindow returns, so OnCreate can read this local through its
  // pointer.
  int index = lineIndex;
  HWND window =
      CreateWindow(kStpClass, "", WS_OVERLAPPEDWINDOW, 0, 0, GetSystemMetrics(SM_CXSCREEN) / 2,
                   GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, &index);
  if (!window) return nullptr;
  ShowWindow(window, SW_SHOWMAXIMIZED);
  UpdateWindow(window);
  return window;
}

namespace {

// Every stacked-profile window of the instance of `window`.
std::vector<HWND> ProfileWindows(HWND window) {
  // Gathered into a list first, so callers can destroy windows without upsetting the walk from one
  // to the next.
  std::vector<HWND> found;
  const LONG_PTR instance = window ? GetWindowLongPtr(window, GWLP_HINSTANCE) : 0;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassName(w, name, sizeof name);
    // Other copies' windows are listed too: ours are the ones holding a line set.
    if (std::strcmp(name, kStpClass) == 0 && GetWindowLongPtr(w, GWLP_HINSTANCE) == instance &&
        StpGetLineSet(w))
      found.push_back(w);
  }
  return found;
}

}  // namespace

std::vector<HWND> StpListWindows(HWND window) { return ProfileWindows(window); }

void StpDestroyAllWindows(HWND mapWindow) {
  for (HWND w : ProfileWindows(mapWindow)) DestroyWindow(w);
}

// Rereads each window's lines after the survey changed. A window whose lines can't all be read is
// destroyed, so none stays open with a mix of old and new data.
void StpRebuildAllWindows(HWND mapWindow) {
  const FdlEntry* survey = FdlGetEntry(FdlFindType(kFileSld));
  for (HWND w : ProfileWindows(mapWindow)) {
    StpLineSet* set = StpGetLineSet(w);
    if (!set) continue;
    // A window whose survey left the list, or was replaced, would read another file at its
    // lines' offsets.
    if (!survey || survey->id != set->layerId) {
      DestroyWindow(w);
      continue;
    }
    SldStream stream;
    FileByteSource file(survey->path.c_str());
    stream.source = &file;
    bool ok = file.IsOpen();
    for (StpLine& node : set->nodes) {
      SldLine line;
      if (!ok || !SldReadLine(stream, survey, node.lineIndex, &line)) {
        ok = false;
        break;
      }
      // Compared before the new line overwrites the old count: a different number of records means
      // the node's settings may no longer fit, so it is reset.
      if (line.records != node.line.records) StpResetNode(&node);
      node.line = line;
    }
    if (!ok) {
      DestroyWindow(w);
      continue;
    }
    // The crossings were built from the old lines, so they are freed and built again before the
    // repaint.
    StpFreeCrossings(CrossingsOf(w));
    SetCrossings(w, StpBuildCrossings(*set));
    InvalidateRect(w, nullptr, FALSE);
  }
}

// The weights and widths are the options' own defaults; the window options start off.
void StpSetDrawingDefaults() { StpWindowOptions() = StpOptions(); }
