// Dialog 211, zoom and pan by numbers: a location (map metres or degrees) with a reference
// point of the 3 x 3 grid, and an extent that keeps the window's aspect.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/desktop/help.h"
#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "app/view/view_zoom.h"
#include "library/dlgfield.h"
#include "library/msg.h"
#include "library/projection.h"
#include "library/shell.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/view_ids.h"

// Lets the user type a map location and an extent and turns them into a new view. MapZoomByNumbers
// fills a ZoomNumbers on its stack and runs the modal dialog, whose procedure reaches it through
// DWLP_USER; Ok writes the result there, and MapSetViewPushed installs it. The location can be
// switched between map metres and degrees through the program's projection, with the sign of the
// longitude turned on the way in and out. As the projection works in floats, a switch there and
// back may not return the exact figures.
BOOL ZoomLocationToGeographic(const Projection* proj, double* x, double* y) {
  float fx = float(*x), fy = float(*y);
  ProjTransformXY(proj, kProjInverse, 1, &fx, &fy);
  if (ProjIsUndefined(fx, fy) || !std::isfinite(fx) || !std::isfinite(fy)) return FALSE;
  *x = -double(fx);
  *y = fy;
  return TRUE;
}

BOOL ZoomLocationToProjected(const Projection* proj, double* x, double* y) {
  // The longitude shown is east positive, so it is negated for the projection. The caller's values
  // are written only after a valid result.
  float fx = float(-*x), fy = float(*y);
  ProjTransformXY(proj, kProjForward, 1, &fx, &fy);
  if (ProjIsUndefined(fx, fy) || !std::isfinite(fx) || !std::isfinite(fy)) return FALSE;
  *x = fx;
  *y = fy;
  return TRUE;
}

namespace {

struct ZoomNumbers {
  WorldRect view;
  double aspect = 1;  // client height / width
  // Tells the units of x and y: degrees when set, map metres otherwise. It must change together
  // with them.
  BOOL geographic = FALSE;
  float x = 0, y = 0, width = 0, height = 0;
  BOOL allCopies = FALSE;
  int copies = 1;
  // Filled by Ok just before the dialog closes with IDOK; it has no meaning after a cancel.
  WorldRect result;
};

ZoomNumbers* StateOf(HWND dlg) {
  return reinterpret_cast<ZoomNumbers*>(GetWindowLongPtr(dlg, DWLP_USER));
}
BOOL Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

void SetNumber(HWND dlg, int id, double value, BOOL degrees) {
  char text[64];
  // Six decimals for degrees, since a degree spans about 111 km of latitude; one is enough for
  // metres.
  std::snprintf(text, sizeof text, degrees ? "%.6f" : "%.1f", value);
  SetDlgItemText(dlg, id, text);
}

void ShowLocation(HWND dlg, const ZoomNumbers& s) {
  SetNumber(dlg, IDC_ZN_X, s.x, s.geographic);
  SetNumber(dlg, IDC_ZN_Y, s.y, s.geographic);
  SetDlgItemText(dlg, IDC_ZN_X_LABEL, s.geographic ? "Longitude" : "Easting");
  SetDlgItemText(dlg, IDC_ZN_Y_LABEL, s.geographic ? "Latitude" : "Northing");
  SetDlgItemText(dlg, IDC_ZN_UNIT, s.geographic ? "deg" : "m");
}

// Location and extent are independent parts, each with its own check box. OK needs at least one of
// them, as otherwise there is nothing to apply.
void UpdateEnabling(HWND dlg) {
  const BOOL location = Checked(dlg, IDC_ZN_LOCATION), extent = Checked(dlg, IDC_ZN_EXTENT);
  for (int id : {IDC_ZN_X, IDC_ZN_Y, IDC_ZN_PROJECTED, IDC_ZN_GEOGRAPHIC})
    EnableWindow(GetDlgItem(dlg, id), location);
  for (int id = IDC_ZN_REF_FIRST; id <= IDC_ZN_REF_LAST; ++id)
    EnableWindow(GetDlgItem(dlg, id), location);
  EnableWindow(GetDlgItem(dlg, IDC_ZN_WIDTH), extent);
  EnableWindow(GetDlgItem(dlg, IDC_ZN_HEIGHT), extent);
  EnableWindow(GetDlgItem(dlg, IDOK), location || extent);
}

BOOL Init(HWND dlg, ZoomNumbers* s) {
  // Stored first, because later commands find their state through this pointer.
  SetWindowLongPtr(dlg, DWLP_USER, LONG_PTR(s));
  s->x = 0.5f * (s->view.xmin + s->view.xmax);
  s->y = 0.5f * (s->view.ymin + s->view.ymax);
  s->width = s->view.xmax - s->view.xmin;
  s->height = s->view.ymax - s->view.ymin;
  ShowLocation(dlg, *s);
  SetNumber(dlg, IDC_ZN_WIDTH, s->width, FALSE);
  SetNumber(dlg, IDC_ZN_HEIGHT, s->height, FALSE);
  CheckRadioButton(dlg, IDC_ZN_PROJECTED, IDC_ZN_GEOGRAPHIC, IDC_ZN_PROJECTED);
  CheckRadioButton(dlg, IDC_ZN_REF_FIRST, IDC_ZN_REF_LAST, IDC_ZN_REF_CENTRE);
  std::string projection = Program().projection ? ProjGetCurrent(Program().projection) : "";
  for (char& c : projection)
    if (c == ',') c = ' ';
  SetDlgItemText(dlg, IDC_ZN_PROJECTION, projection.c_str());
  // Applying to all copies has a meaning only with more than one map window.
  EnableWindow(GetDlgItem(dlg, IDC_ZN_ALL_COPIES), s->copies > 1);
  DlgSetItemTextF(dlg, IDC_ZN_COPIES, "(%d)", s->copies);
  UpdateEnabling(dlg);
  return TRUE;
}

// The location fields as they stand; FALSE (the fields' own beep) for a bad number.
BOOL ReadLocation(HWND dlg, ZoomNumbers* s) {
  return DlgReadFloatField(dlg, IDC_ZN_X, "x", &s->x, nullptr, nullptr) &&
         DlgReadFloatField(dlg, IDC_ZN_Y, "y", &s->y, nullptr, nullptr);
}

void SwitchUnits(HWND dlg, ZoomNumbers* s, BOOL geographic) {
  // A click on the unit already in use must not convert the numbers a second time.
  if (geographic == s->geographic) return;
  ReadLocation(dlg, s);
  // Works on copies, so that a failed conversion leaves the stored location and its units as they
  // were.
  double x = s->x, y = s->y;
  const BOOL ok = geographic ? ZoomLocationToGeographic(Program().projection, &x, &y)
                             : ZoomLocationToProjected(Program().projection, &x, &y);
  if (!ok) {
    MsgBeep();
    // The click has already moved the radio button, so it is set back to the units still in force.
    CheckRadioButton(dlg, IDC_ZN_PROJECTED, IDC_ZN_GEOGRAPHIC,
                     s->geographic ? IDC_ZN_GEOGRAPHIC : IDC_ZN_PROJECTED);
    return;
  }
  // Set before ShowLocation, which picks the labels and the number of decimals from it.
  s->geographic = geographic;
  s->x = float(x);
  s->y = float(y);
  ShowLocation(dlg, *s);
}

BOOL PositiveSize(float* value, char* message) {
  // A NaN fails this comparison as well and gets the message.
  if (*value > 0) return TRUE;
  std::snprintf(message, 100, "must be greater than 0");
  return FALSE;
}

// A good width sets the height to the window's aspect, and the other way round.
void ReadExtent(HWND dlg, ZoomNumbers* s, int id) {
  float* value = id == IDC_ZN_WIDTH ? &s->width : &s->height;
  if (!DlgReadFloatField(dlg, id, id == IDC_ZN_WIDTH ? "width" : "height", value, PositiveSize,
                         nullptr))
    return;
  if (id == IDC_ZN_WIDTH) {
    // aspect is height over width: for a client 800 wide and 400 high it is 0.5, so a width of
    // 1000 gives a height of 500.
    s->height = float(s->width * s->aspect);
    SetNumber(dlg, IDC_ZN_HEIGHT, s->height, FALSE);
  } else if (s->aspect > 0) {
    s->width = float(s->height / s->aspect);
    SetNumber(dlg, IDC_ZN_WIDTH, s->width, FALSE);
  }
}

int ReferenceCell(HWND dlg) {
  for (int id = IDC_ZN_REF_FIRST; id <= IDC_ZN_REF_LAST; ++id)
    if (Checked(dlg, id)) return id - IDC_ZN_REF_FIRST;
  // With no button checked the centre is the reference, the same default as in Ok.
  return IDC_ZN_REF_CENTRE - IDC_ZN_REF_FIRST;
}

// Starts from the centre and size of the current view and replaces just the parts that are
// checked, so an extent alone zooms about the present centre and a location alone pans. A bad
// field returns before EndDialog, which keeps the dialog open for correction.
void Ok(HWND dlg, ZoomNumbers* s) {
  double x = 0.5 * (double(s->view.xmin) + s->view.xmax);
  double y = 0.5 * (double(s->view.ymin) + s->view.ymax);
  double w = double(s->view.xmax) - s->view.xmin, h = double(s->view.ymax) - s->view.ymin;
  int cell = IDC_ZN_REF_CENTRE - IDC_ZN_REF_FIRST;
  if (Checked(dlg, IDC_ZN_LOCATION)) {
    if (!ReadLocation(dlg, s)) return;
    x = s->x;
    y = s->y;
    // ZoomByNumbersView needs metres. The conversion is done on the local x and y, so the fields
    // still agree with their units if it fails.
    if (s->geographic && !ZoomLocationToProjected(Program().projection, &x, &y)) {
      MsgBeep();
      return;
    }
    cell = ReferenceCell(dlg);
  }
  if (Checked(dlg, IDC_ZN_EXTENT)) {
    if (!DlgReadFloatField(dlg, IDC_ZN_WIDTH, "width", &s->width, PositiveSize, nullptr) ||
        !DlgReadFloatField(dlg, IDC_ZN_HEIGHT, "height", &s->height, PositiveSize, nullptr))
      return;
    w = s->width;
    h = s->height;
  }
  s->result = ZoomByNumbersView(x, y, w, h, cell);
  s->allCopies = Checked(dlg, IDC_ZN_ALL_COPIES);
  EndDialog(dlg, IDOK);
}

void Command(HWND dlg, ZoomNumbers* s, int id, int code) {
  switch (id) {
    case IDOK: Ok(dlg, s); return;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return;
    case IDC_ZN_LOCATION:
    case IDC_ZN_EXTENT: UpdateEnabling(dlg); return;
    case IDC_ZN_PROJECTED:
    case IDC_ZN_GEOGRAPHIC:
      if (code == BN_CLICKED) SwitchUnits(dlg, s, id == IDC_ZN_GEOGRAPHIC);
      return;
    case IDC_ZN_WIDTH:
    case IDC_ZN_HEIGHT:
      // Read when the field loses the focus, not at each keystroke, so a half-typed number does
      // not change the other field.
      if (code == EN_KILLFOCUS) ReadExtent(dlg, s, id);
      return;
    case IDC_ZN_HELP: HelpShowCommonDialogTopic(dlg, HELP_ZOOM_BY_NUMBERS); return;
    default: return;
  }
}

INT_PTR CALLBACK DLGPROCZOOMBYNUMBERS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return Init(dlg, reinterpret_cast<ZoomNumbers*>(lParam));
  ZoomNumbers* s = StateOf(dlg);
  if (!s || msg != WM_COMMAND) return FALSE;
  Command(dlg, s, LOWORD(wParam), HIWORD(wParam));
  return TRUE;
}

}  // namespace

BOOL MapZoomByNumbers(HWND window, BOOL* allCopies) {
  ZoomNumbers s;
  s.view = MapView().currentView;
  RECT client{};
  GetClientRect(window, &client);
  // Without a client area the aspect stays 1, which also avoids dividing by zero.
  if (client.right > 0 && client.bottom > 0) s.aspect = double(client.bottom) / client.right;
  s.copies = MapWindowCount();
  if (DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_ZOOM_BY_NUMBERS), window,
                     DLGPROCZOOMBYNUMBERS, reinterpret_cast<LPARAM>(&s)) != IDOK)
    return FALSE;
  // Written only after OK; a cancel leaves the caller's value alone.
  if (allCopies) *allCopies = s.allCopies;
  // FALSE can also mean that the view was too small to draw, not just that the dialog was
  // cancelled.
  return MapSetViewPushed(window, s.result);
}
