// The flight-line display options: the program's record, the line filter it sets, and its
// dialogs (215 with the tick-mark dialog 216). Each dialog edits a copy; the caller's
// comparison decides whether anything changed.
#include "survey_lines/flight_line_options.h"

#include <cfloat>
#include <cmath>

#include "app/desktop/help.h"
#include "library/dlgfield.h"
#include "library/shell.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/flight_lines_ids.h"
#include "survey_lines/sld.h"

namespace {

// Holds the one set of flight-line display settings the program uses and lets the user edit it in
// two nested dialogs. Each edit function copies the caller's record, runs its dialog on that copy
// and writes it back if a field differs, whichever button closed it. In the options dialog the
// label switch, the azimuth and the tick settings go into the copy as soon as they are changed,
// and the remaining controls are read together on OK. The line filter is worked out from the
// shared record at each call.
constexpr char kAzimuthMessage[] = "invalid azimuth, must be [0,179.999]";
constexpr char kIntervalMessage[] = "Record interval must be > 0";

FlightLineOptions g_options;

// The pointer that the WM_INITDIALOG step stored in the window. It refers to a local of the edit
// function, which stays alive because the dialog is modal.
FlightLineOptions* CopyOf(HWND dlg) {
  return reinterpret_cast<FlightLineOptions*>(GetWindowLongPtr(dlg, DWLP_USER));
}

HINSTANCE InstanceOf(HWND owner) {
  HINSTANCE instance = owner ? HINSTANCE(GetWindowLongPtr(owner, GWLP_HINSTANCE)) : nullptr;
  return instance ? instance : GetAppInstance();
}

BOOL Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
void SetCheck(HWND dlg, int id, int on) {
  CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED);
}
void Enable(HWND dlg, int id, BOOL on) {
  if (HWND control = GetDlgItem(dlg, id)) EnableWindow(control, on);
}

// A bad entry is said in a box captioned with the field's name, and the field takes the focus
// back, so that it is mended before the user goes on.
void Refuse(HWND dlg, int id, LPCSTR fieldName, LPCSTR message) {
  MessageBox(dlg, message, fieldName, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dlg, id));
}

// A field the user did not type into keeps what it showed, even a value the field would
// refuse (the azimuth of no layer yet).
BOOL Modified(HWND dlg, int id) { return SendDlgItemMessage(dlg, id, EM_GETMODIFY, 0, 0) != 0; }

// The upper bound is 180 itself, excluded: 179.9995 passes, 180 does not, and the record's default
// of -1 would be refused if typed.
BOOL AzimuthInRange(float* value, char*) { return *value >= 0.0f && *value < 180.0f; }
BOOL IntervalAboveZero(float* value, char*) { return *value > 0.0f; }

// ---- Dialog 216.

LPCSTR UnitOfType(int type) { return type == 1 ? "s" : type == 2 ? "m" : "records"; }

int ChosenTickType(HWND dlg) {
  return Checked(dlg, IDC_FLT_TIME) ? 1 : Checked(dlg, IDC_FLT_DISTANCE) ? 2 : 0;
}

void ShowUnits(HWND dlg, int type) {
  SetDlgItemText(dlg, IDC_FLT_TICK_UNIT, UnitOfType(type));
  SetDlgItemText(dlg, IDC_FLT_LABEL_UNIT, UnitOfType(type));
}

BOOL InitTicks(HWND dlg, FlightLineOptions* copy) {
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(copy));
  int type = copy->tickLabelType;
  // Clears the buttons in this id range and checks one, so the ids of the group must lie together.
  // A type other than 1 or 2 shows as tick marks.
  CheckRadioButton(dlg, IDC_FLT_TICK_MARKS, IDC_FLT_DISTANCE,
                   type == 1   ? IDC_FLT_TIME
                   : type == 2 ? IDC_FLT_DISTANCE
                               : IDC_FLT_TICK_MARKS);
  CheckRadioButton(dlg, IDC_FLT_PARALLEL, IDC_FLT_PERPENDICULAR,
                   copy->labelsPerpendicular ? IDC_FLT_PERPENDICULAR : IDC_FLT_PARALLEL);
  DlgSetFloatField(dlg, IDC_FLT_TICK_INTERVAL, copy->tickInterval);
  DlgSetFloatField(dlg, IDC_FLT_LABEL_INTERVAL, copy->labelInterval);
  ShowUnits(dlg, type);
  // Offered by the dialog's look only: nothing draws them.
  for (int id : {IDC_FLT_TIME, IDC_FLT_DISTANCE, IDC_FLT_PERPENDICULAR}) Enable(dlg, id, FALSE);
  return TRUE;
}

void ReadInterval(HWND dlg, int id) {
  FlightLineOptions* copy = CopyOf(dlg);
  const bool tick = id == IDC_FLT_TICK_INTERVAL;
  // Both interval fields share this code; the id picks the member to write and the name used in
  // messages. An accepted number goes into the copy at once, without waiting for OK.
  float* value = tick ? &copy->tickInterval : &copy->labelInterval;
  LPCSTR name = tick ? "record interval for tick marks" : "Record interval for tick mark labels";
  if (!DlgReadFloatField(dlg, id, name, value, IntervalAboveZero, nullptr))
    Refuse(dlg, id, name, kIntervalMessage);
}

// The label interval is a whole number of tick intervals, within float precision.
bool IsMultiple(float label, float tick) {
  // Written as a negated test so that a NaN is refused along with zero and negative values, and
  // fmod never gets a zero divisor.
  if (!(tick > 0.0f)) return false;
  // The remainder of a true multiple can land just above 0 or just below the tick. 0.7f is
  // slightly less than 7 times 0.1f, so the rest is about 0.09999998 and the second test accepts
  // it. For 250 and 100 the rest is 50 and both tests fail.
  double rest = std::fmod(double(label), double(tick));
  // The tolerance grows with the label interval, as float spacing does: 1000 allows about 0.00012,
  // while anything below 1 uses FLT_EPSILON itself.
  double tolerance = double(FLT_EPSILON) * std::fmax(1.0, std::fabs(double(label)));
  return rest <= tolerance || double(tick) - rest <= tolerance;
}

// OK and Cancel alike: the label types are kept, and the intervals must agree before the
// dialog may close.
void EndTicks(HWND dlg, INT_PTR result) {
  FlightLineOptions* copy = CopyOf(dlg);
  copy->tickLabelType = std::int16_t(ChosenTickType(dlg));
  copy->labelsPerpendicular = Checked(dlg, IDC_FLT_PERPENDICULAR) ? 1 : 0;
  // Only ticks counted in records need matching intervals. With 100 between ticks, 250 between
  // labels shows the message and the dialog stays open; 300 lets it close.
  if (copy->tickLabelType == 0 && !IsMultiple(copy->labelInterval, copy->tickInterval)) {
    MessageBox(dlg, "...must be a multiple of record interval for Tick Marks",
               "Record interval for tick labels", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(dlg, result);
}

void TicksCommand(HWND dlg, int id, int code) {
  switch (id) {
    case IDOK:
    case IDCANCEL: EndTicks(dlg, id); return;
    case IDC_FLT_TICK_INTERVAL:
    case IDC_FLT_LABEL_INTERVAL:
      // Reading waits until the field loses the focus, so half-typed numbers are not judged.
      if (code == EN_KILLFOCUS && Modified(dlg, id)) ReadInterval(dlg, id);
      return;
    case IDC_FLT_TICK_MARKS:
    case IDC_FLT_TIME:
    case IDC_FLT_DISTANCE:
      if (code == BN_CLICKED) ShowUnits(dlg, ChosenTickType(dlg));
      return;
    case IDC_FLT_HELP: HelpShowCommonDialogTopic(dlg, IDC_FLT_HELP); return;
    default: return;
  }
}

// ---- Dialog 215.

void UpdateOptionsEnabling(HWND dlg) {
  const BOOL labels = Checked(dlg, IDC_FLO_LINE_LABELS);
  for (int id : {IDC_FLO_ORIENTATION_GROUP, IDC_FLO_FIXED, IDC_FLO_INDIVIDUAL, IDC_FLO_AZIMUTH_UNIT,
                 IDC_FLO_NAME, IDC_FLO_NUMBER})
    Enable(dlg, id, labels);
  // The azimuth can be edited only for labels of fixed orientation, so both switches must be on.
  Enable(dlg, IDC_FLO_AZIMUTH, labels && Checked(dlg, IDC_FLO_FIXED));
  Enable(dlg, IDC_FLO_TICK_INTERVALS, Checked(dlg, IDC_FLO_TICKS));
  const BOOL direction = Checked(dlg, IDC_FLO_FORWARD) || Checked(dlg, IDC_FLO_REVERSE);
  const BOOL parity = Checked(dlg, IDC_FLO_ODD) || Checked(dlg, IDC_FLO_EVEN);
  const BOOL type =
      Checked(dlg, IDC_FLO_TRAVERSE) || Checked(dlg, IDC_FLO_TIE) || Checked(dlg, IDC_FLO_OTHER);
  // OK needs at least one box checked in each of the three groups. With forward and odd checked
  // but no line type, it stays disabled; Cancel is not affected.
  Enable(dlg, IDOK, direction && parity && type);
}

BOOL InitOptions(HWND dlg, FlightLineOptions* copy) {
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(copy));
  SetCheck(dlg, IDC_FLO_FORWARD, copy->forward);
  SetCheck(dlg, IDC_FLO_REVERSE, copy->reverse);
  SetCheck(dlg, IDC_FLO_ODD, copy->odd);
  SetCheck(dlg, IDC_FLO_EVEN, copy->even);
  SetCheck(dlg, IDC_FLO_TRAVERSE, copy->traverse);
  SetCheck(dlg, IDC_FLO_TIE, copy->tie);
  SetCheck(dlg, IDC_FLO_OTHER, copy->other);
  SetCheck(dlg, IDC_FLO_LINE_LABELS, copy->lineLabels);
  CheckRadioButton(dlg, IDC_FLO_FIXED, IDC_FLO_INDIVIDUAL,
                   copy->fixedLabelOrientation ? IDC_FLO_FIXED : IDC_FLO_INDIVIDUAL);
  DlgSetFloatField(dlg, IDC_FLO_AZIMUTH, copy->surveyAzimuth);
  int content = copy->labelContent;
  CheckRadioButton(dlg, IDC_FLO_NO_NAME, IDC_FLO_NUMBER,
                   content == kFlightLabelName     ? IDC_FLO_NAME
                   : content == kFlightLabelNumber ? IDC_FLO_NUMBER
                                                   : IDC_FLO_NO_NAME);
  SetCheck(dlg, IDC_FLO_DATE, copy->labelDate);
  SetCheck(dlg, IDC_FLO_TIME, copy->labelTime);
  int mode = copy->drawingMode;
  CheckRadioButton(dlg, IDC_FLO_NO_TICKS, IDC_FLO_FAST,
                   mode == kFlightTicks  ? IDC_FLO_TICKS
                   : mode == kFlightFast ? IDC_FLO_FAST
                                         : IDC_FLO_NO_TICKS);
  // Must come last, since it works from the check marks set above.
  UpdateOptionsEnabling(dlg);
  return TRUE;
}

std::int16_t RadioIndex(HWND dlg, int first, int last) {
  // The button's offset from the first id is the stored code, so the ids must follow the order of
  // the enum: an offset of 2 among the drawing modes means kFlightFast. With none checked the
  // result is 0.
  for (int id = first; id <= last; ++id)
    if (Checked(dlg, id)) return std::int16_t(id - first);
  return 0;
}

// Leaves out the line-label switch, the azimuth and the tick settings, which are already in the
// copy by the time OK is pressed.
void StoreOptions(HWND dlg, FlightLineOptions* copy) {
  copy->forward = Checked(dlg, IDC_FLO_FORWARD) ? 1 : 0;
  copy->reverse = Checked(dlg, IDC_FLO_REVERSE) ? 1 : 0;
  copy->odd = Checked(dlg, IDC_FLO_ODD) ? 1 : 0;
  copy->even = Checked(dlg, IDC_FLO_EVEN) ? 1 : 0;
  copy->traverse = Checked(dlg, IDC_FLO_TRAVERSE) ? 1 : 0;
  copy->tie = Checked(dlg, IDC_FLO_TIE) ? 1 : 0;
  copy->other = Checked(dlg, IDC_FLO_OTHER) ? 1 : 0;
  copy->drawingMode = RadioIndex(dlg, IDC_FLO_NO_TICKS, IDC_FLO_FAST);
  // Derived from the mode stored in the line above, so the two agree after OK.
  copy->fastDrawing = copy->drawingMode == kFlightFast ? 1 : 0;
  copy->labelContent = RadioIndex(dlg, IDC_FLO_NO_NAME, IDC_FLO_NUMBER);
  copy->fixedLabelOrientation = Checked(dlg, IDC_FLO_FIXED) ? 1 : 0;
  copy->labelDate = Checked(dlg, IDC_FLO_DATE) ? 1 : 0;
  copy->labelTime = Checked(dlg, IDC_FLO_TIME) ? 1 : 0;
}

void OptionsCommand(HWND dlg, int id, int code) {
  FlightLineOptions* copy = CopyOf(dlg);
  switch (id) {
    case IDOK:
      StoreOptions(dlg, copy);
      EndDialog(dlg, IDOK);
      return;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return;
    case IDC_FLO_FORWARD:
    case IDC_FLO_REVERSE:
    case IDC_FLO_ODD:
    case IDC_FLO_EVEN:
    case IDC_FLO_TRAVERSE:
    case IDC_FLO_TIE:
    case IDC_FLO_OTHER:
    case IDC_FLO_FIXED:
    case IDC_FLO_INDIVIDUAL:
    case IDC_FLO_NO_TICKS:
    case IDC_FLO_TICKS:
    case IDC_FLO_FAST:
      if (code == BN_CLICKED) UpdateOptionsEnabling(dlg);
      return;
    case IDC_FLO_LINE_LABELS:
      if (code != BN_CLICKED) return;
      copy->lineLabels = Checked(dlg, IDC_FLO_LINE_LABELS) ? 1 : 0;
      UpdateOptionsEnabling(dlg);
      return;
    case IDC_FLO_AZIMUTH:
      if (code == EN_KILLFOCUS && Modified(dlg, id) &&
          !DlgReadFloatField(dlg, id, "Azimuth", &copy->surveyAzimuth, AzimuthInRange, nullptr))
        Refuse(dlg, id, "Azimuth", kAzimuthMessage);
      return;
    case IDC_FLO_TICK_INTERVALS:
      // The tick dialog copies this dialog's copy in turn, so its changes reach the caller's
      // record only when this dialog has closed as well.
      if (code == BN_CLICKED) EditFlightLineTicks(dlg, copy);
      return;
    case IDC_FLO_HELP: HelpShowCommonDialogTopic(dlg, IDC_FLO_HELP); return;
    default: return;
  }
}

}  // namespace

FlightLineOptions& FlightOptions() { return g_options; }

void FlightLineOptionsSetDefaults() { g_options = FlightLineOptions(); }

SldLineSwitches FlightLineSwitches(const FlightLineOptions& o) {
  SldLineSwitches s;
  s.forward = o.forward != 0;
  s.reverse = o.reverse != 0;
  s.odd = o.odd != 0;
  s.even = o.even != 0;
  s.tie = o.tie != 0;
  s.traverse = o.traverse != 0;
  s.other = o.other != 0;
  return s;
}

BOOL FlightLineIsShown(const SldLine& line) {
  // Uses the shared record rather than a dialog's copy, so a choice in an open dialog has no
  // effect here until the edit function has written it back.
  return SldIsLineSelected(line, FlightLineSwitches(g_options));
}

INT_PTR CALLBACK DLGPROCFLIGHTOPTIONS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return InitOptions(dlg, reinterpret_cast<FlightLineOptions*>(lParam));
    case WM_COMMAND:
      if (DlgHandleHiddenDefault(dlg, wParam)) return TRUE;
      OptionsCommand(dlg, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK DLGPROCFLIGHTOPTIONSTICK(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return InitTicks(dlg, reinterpret_cast<FlightLineOptions*>(lParam));
    case WM_COMMAND:
      if (DlgHandleHiddenDefault(dlg, wParam)) return TRUE;
      TicksCommand(dlg, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

int EditFlightLineOptions(HWND owner, FlightLineOptions* options) {
  FlightLineOptions copy = *options;
  DialogBoxParam(InstanceOf(owner), MAKEINTRESOURCE(IDD_FLIGHT_OPTIONS), owner,
                 DLGPROCFLIGHTOPTIONS, reinterpret_cast<LPARAM>(&copy));
  // The result of DialogBoxParam is not used: if the dialog could not be opened, the copy is still
  // equal and 0 is returned. The comparison is the defaulted one over every field, so a new field
  // is included without a change here.
  if (copy == *options) return 0;
  *options = copy;
  return 1;
}

int EditFlightLineTicks(HWND owner, FlightLineOptions* options) {
  FlightLineOptions copy = *options;
  // The owner may be the options dialog, which then stays disabled until this one closes.
  DialogBoxParam(InstanceOf(owner), MAKEINTRESOURCE(IDD_FLIGHT_TICKS), owner,
                 DLGPROCFLIGHTOPTIONSTICK, reinterpret_cast<LPARAM>(&copy));
  if (copy == *options) return 0;
  *options = copy;
  return 1;
}
