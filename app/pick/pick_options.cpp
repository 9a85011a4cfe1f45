// The pick options: their start values and dialog 220, which edits the right-button pick mode,
// the tolerance fraction, the point and line tolerances and the polygon search.
#include <cmath>

#include "app/desktop/help.h"
#include "app/pick/pick.h"
#include "app/startup/options.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "library/dlgfield.h"
#include "library/shell.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/pick_ids.h"

namespace {

// Holds the polygon search choice; the mode and the fraction live in Options(), the point and line
// tolerances in MapView().
PickOptions g_pick;

struct ModeRadio {
  int id;
  int mode;
};
// Ties each radio to its mode for both directions: InitDialog checks the radio of a mode,
// CheckedMode finds the mode of a radio.
constexpr ModeRadio kRadios[] = {{IDC_PICK_FLIGHT, kPickFlightLine},
                                 {IDC_PICK_POINT, kPickPoint},
                                 {IDC_PICK_POLYLINE, kPickPolyline},
                                 {IDC_PICK_POLYGON, kPickPolygon}};

// What the dialog edits until it closes.
struct PickDialogState {
  // kPickNone matches no radio, so the dialog can open with none checked.
  int mode = kPickNone;
  // A percentage, whereas Options().pickTolerance is a fraction: 0.01 there is 1 here.
  float percent = 1;
  float pointTolerance = 100;
  float lineTolerance = 100;
  BOOL stopOnFirst = TRUE;
};

// Null until InitDialog stores the pointer. The state lies on the stack of MapPickOptions and
// lives as long as the modal dialog.
PickDialogState* StateOf(HWND dlg) {
  return reinterpret_cast<PickDialogState*>(GetWindowLongPtr(dlg, DWLP_USER));
}

BOOL Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
void Enable(HWND dlg, int id, BOOL on) {
  if (HWND control = GetDlgItem(dlg, id)) EnableWindow(control, on);
}

// The mode of the checked radio; none checked keeps the mode it opened with (0 stays 0).
int CheckedMode(HWND dlg, int fallback) {
  for (const ModeRadio& r : kRadios)
    if (Checked(dlg, r.id)) return r.mode;
  return fallback;
}

// Leaves open only the controls the current mode uses: kPickPoint opens the point tolerance alone,
// kPickPolygon the two search radios, kPickFlightLine none of the four.
void UpdateEnabling(HWND dlg) {
  const int mode = CheckedMode(dlg, StateOf(dlg)->mode);
  Enable(dlg, IDC_PICK_POINT_TOL, mode == kPickPoint);
  Enable(dlg, IDC_PICK_LINE_TOL, mode == kPickPolyline);
  Enable(dlg, IDC_PICK_STOP_FIRST, mode == kPickPolygon);
  Enable(dlg, IDC_PICK_CHECK_ALL, mode == kPickPolygon);
}

// Zero is refused and 100 accepted; a NaN fails both comparisons and is refused too.
BOOL PercentInRange(float* value, char*) { return *value > 0 && *value <= 100; }
BOOL AboveZero(float* value, char*) { return *value > 0; }

// Reads all three fields whichever one lost the focus. It runs again on closing, since Enter can
// close the dialog while a field still has the focus.
void ReadFields(HWND dlg) {
  PickDialogState* s = StateOf(dlg);
  DlgReadFloatField(dlg, IDC_PICK_FRACTION, "tolerance fraction", &s->percent, PercentInRange,
                    nullptr);
  DlgReadFloatField(dlg, IDC_PICK_POINT_TOL, "point tolerance", &s->pointTolerance, AboveZero,
                    nullptr);
  DlgReadFloatField(dlg, IDC_PICK_LINE_TOL, "line tolerance", &s->lineTolerance, AboveZero,
                    nullptr);
}

BOOL InitDialog(HWND dlg, PickDialogState* s) {
  // Comes first, because UpdateEnabling below reaches the state through the window.
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  // A mode can be chosen only when some layer or style could answer it; lines and polygons may
  // come from object styles or from shape layers.
  const PickableCounts c = FdlCountPickable();
  Enable(dlg, IDC_PICK_FLIGHT, c.surveyLineLayers > 0);
  Enable(dlg, IDC_PICK_POINT, c.objectPointLayers > 0);
  Enable(dlg, IDC_PICK_POLYLINE, c.objectLineStyles > 0 || c.shapeLineLayers > 0);
  Enable(dlg, IDC_PICK_POLYGON, c.objectPolygonStyles > 0 || c.shapePolygonLayers > 0);
  // The radio is checked even if it was disabled above, so a saved mode survives a visit while no
  // layer suits it.
  for (const ModeRadio& r : kRadios)
    if (r.mode == s->mode) CheckDlgButton(dlg, r.id, BST_CHECKED);
  CheckDlgButton(dlg, s->stopOnFirst ? IDC_PICK_STOP_FIRST : IDC_PICK_CHECK_ALL, BST_CHECKED);
  DlgSetFloatField(dlg, IDC_PICK_FRACTION, s->percent);
  DlgSetFloatField(dlg, IDC_PICK_POINT_TOL, s->pointTolerance);
  DlgSetFloatField(dlg, IDC_PICK_LINE_TOL, s->lineTolerance);
  UpdateEnabling(dlg);
  return TRUE;
}

void Command(HWND dlg, int id, int code) {
  PickDialogState* s = StateOf(dlg);
  switch (id) {
    case IDOK:
    case IDCANCEL:  // Esc keeps what was chosen, as OK does
      ReadFields(dlg);
      // The old mode is the fallback, so closing with no radio checked changes nothing.
      s->mode = CheckedMode(dlg, s->mode);
      // The two search radios are opposites, so reading one settles both.
      s->stopOnFirst = Checked(dlg, IDC_PICK_STOP_FIRST);
      EndDialog(dlg, IDOK);
      return;
    case IDC_PICK_FLIGHT:
    case IDC_PICK_POINT:
    case IDC_PICK_POLYLINE:
    case IDC_PICK_POLYGON:
      if (code == BN_CLICKED) UpdateEnabling(dlg);
      return;
    case IDC_PICK_FRACTION:
    case IDC_PICK_POINT_TOL:
    case IDC_PICK_LINE_TOL:
      if (code == EN_KILLFOCUS) ReadFields(dlg);
      return;
    case IDC_PICK_HELP: HelpShowCommonDialogTopic(dlg, IDC_PICK_HELP); return;
    default: return;
  }
}

}  // namespace

PickOptions& PickOpts() { return g_pick; }

// Also resets the two tolerances kept in MapView(), which assigning a fresh PickOptions does not
// reach.
void PickOptionsSetDefaults() {
  g_pick = PickOptions();
  MapView().pointPickTolerance = 100;
  MapView().linePickTolerance = 100;
}

INT_PTR CALLBACK DLGPROCPICKCONFIG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // lParam is the state pointer that MapPickOptions gave to DialogBoxParam.
    case WM_INITDIALOG: return InitDialog(dialog, reinterpret_cast<PickDialogState*>(lParam));
    case WM_COMMAND:
      if (DlgHandleHiddenDefault(dialog, wParam)) return TRUE;
      Command(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

// Copies the settings into a local state, lets the modal dialog edit it and writes everything
// back. Returns 1 only when the right-button mode changed; a new tolerance or polygon choice alone
// gives 0.
int MapPickOptions(HWND window) {
  PickDialogState s;
  s.mode = Options().rightButtonPickMode;
  s.percent = Options().pickTolerance * 100;
  s.pointTolerance = MapView().pointPickTolerance;
  s.lineTolerance = MapView().linePickTolerance;
  s.stopOnFirst = g_pick.stopOnFirstPolygon;
  // Without a window, or when it yields no instance, the program's own instance supplies the
  // dialog resource.
  HINSTANCE instance = window ? HINSTANCE(GetWindowLongPtr(window, GWLP_HINSTANCE)) : nullptr;
  DialogBoxParam(instance ? instance : GetAppInstance(), MAKEINTRESOURCE(IDD_PICK_OPTIONS), window,
                 DLGPROCPICKCONFIG, reinterpret_cast<LPARAM>(&s));
  // Written back without looking at the dialog's result, as both ways of closing store their
  // values. If the dialog never opened, the state still holds the settings it started with.
  Options().pickTolerance = s.percent / 100;
  MapView().pointPickTolerance = s.pointTolerance;
  MapView().linePickTolerance = s.lineTolerance;
  g_pick.stopOnFirstPolygon = s.stopOnFirst;
  // Compared before the next line overwrites the old mode; afterwards the two would be equal every
  // time.
  const BOOL changed = s.mode != Options().rightButtonPickMode;
  Options().rightButtonPickMode = s.mode;
  return changed ? 1 : 0;
}
