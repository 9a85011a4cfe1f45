// Grid registration: control points clicked on the listed grid and typed as true co-ordinates,
// a least-squares affine fit from cell positions to the map, and the new origin and cell size
// written into the grid's ".grx" once confirmed. A registration belongs to the grid it began
// on: when the list no longer holds that grid, it ends.
#include "layers/grid_registration.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "library/msg.h"
#include "library/projection.h"
#include "library/shell.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/grids_ids.h"
#include "resources/map_ids.h"

namespace {

// Runs one registration at a time, held in g_registration; a non-null pointer marks it as running.
// GridRegistrationCommand creates it through Start and, on the next call, passes it to Stop. In
// between, GridRegistrationAddPoint feeds the fit by pairing a clicked cell position with the
// co-ordinates accepted in PointProc. Stop turns the fit into a placement, lets ConfirmProc change
// it, writes it and ends the registration. RegisteredGrid can delete the shared object, so its
// result has to be tested before the fit is touched.
struct Registration {
  LsqTransform lsq;
  LONG gridId = -1;
};
Registration* g_registration = nullptr;

using PointRecord = GrxRegPoint;

// The confirmation's record for dialog 245.
struct ConfirmRecord {
  // The first pair is the grid's present placement; the second starts as the fit's result and is
  // overwritten with the typed values on OK.
  float origin[2] = {}, cellSize[2] = {};
  float newOrigin[2] = {}, newCellSize[2] = {};
  const GridLayer* grid = nullptr;
};

void SetMenuText(HWND window, const char* text) {
  HMENU menu = GetMenu(window);
  // The same identifier is given as the item to find and as its new identifier, so the command
  // keeps its number when the text changes.
  if (menu) ModifyMenu(menu, IDM_REGISTER_GRID, MF_BYCOMMAND | MF_STRING, IDM_REGISTER_GRID, text);
}

void End(HWND window) {
  delete g_registration;
  g_registration = nullptr;
  if (window) SetMenuText(window, "[Re-]&Register grid/image");
}

// The grid the registration began on, or null (then the registration ends).
GridLayer* RegisteredGrid() {
  if (!g_registration) return nullptr;
  GridLayer* grid = GrxListedLayer();
  // The id is compared as well, because a different grid may have taken the place of the one the
  // points were clicked on.
  if (grid && FdlGridLayerId() == g_registration->gridId) return grid;
  // Ended before the warning is shown, so a call that arrives while it is up already finds no
  // registration and does not warn again.
  End(Program().mapWindow);
  MsgWarning("Grid Registration",
             "The grid being registered is no longer listed: the registration has ended.");
  return nullptr;
}

// Round-trip text: "%g" would move a UTM northing by metres.
void SetNumber(HWND dlg, int id, double value) {
  char text[40];
  // The value is narrowed to a float, the type the grid keeps: 5412345.67 is shown as 5412345.5,
  // since floats of that size lie 0.5 apart.
  GrxFormatFloat(text, sizeof text, float(value));
  SetDlgItemText(dlg, id, text);
}

bool ReadNumber(HWND dlg, int id, double* value) {
  char text[80] = "";
  GetDlgItemText(dlg, id, text, sizeof text);
  char* end = nullptr;
  double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // An empty field leaves end at text, and "12 m" leaves the "m" unread; both are refused. The
  // float test is needed as well, because 1e39 is finite as a double but overflows a float. On
  // refusal *value is left alone.
  if (end == text || !end || *end || !std::isfinite(v) || !std::isfinite(float(v))) {
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
  }
  *value = v;
  return true;
}

// Fills the fields from the record, not from what is on screen, so switching modes discards
// numbers typed but not yet accepted.
void ShowPointMode(HWND dlg, PointRecord* r) {
  CheckRadioButton(dlg, IDC_REG_GEOGRAPHIC, IDC_REG_PROJECTION,
                   r->geographicMode ? IDC_REG_GEOGRAPHIC : IDC_REG_PROJECTION);
  SetDlgItemText(dlg, IDC_REG_LABEL_X, r->geographicMode ? "Longitude (east +)" : "Easting");
  SetDlgItemText(dlg, IDC_REG_LABEL_Y, r->geographicMode ? "Latitude" : "Northing");
  EnableWindow(GetDlgItem(dlg, IDC_REG_PROJECTION_TEXT), !r->geographicMode);
  SetNumber(dlg, IDC_REG_X, r->geographicMode ? r->longitude : r->easting);
  SetNumber(dlg, IDC_REG_Y, r->geographicMode ? r->latitude : r->northing);
}

// OK: in geographic mode the typed longitude and latitude go through the map's projection.
bool ReadPoint(HWND dlg, PointRecord* r) {
  // The record is changed only after both fields, and the projection if used, have succeeded; a
  // refused entry leaves the clicked position in place.
  double x, y;
  if (!ReadNumber(dlg, IDC_REG_X, &x) || !ReadNumber(dlg, IDC_REG_Y, &y)) return false;
  if (r->geographicMode) {
    // A typed longitude of -123 is handed over as 123.
    float fx = float(-x), fy = float(y);  // the projection takes longitudes positive west
    ProjTransformXY(Program().projection, kProjForward, 1, &fx, &fy);
    // A position the projection cannot place is refused here, before it can reach the fit.
    if (ProjIsUndefined(fx, fy) || !std::isfinite(fx) || !std::isfinite(fy)) {
      MessageBeep(MB_ICONEXCLAMATION);
      return false;
    }
    x = fx;
    y = fy;
  }
  r->easting = x;
  r->northing = y;
  return true;
}

INT_PTR PointProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the record; messages sent earlier, such as WM_SETFONT, fall
  // through without using it.
  auto* r = reinterpret_cast<PointRecord*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<PointRecord*>(lParam);
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      char caption[64];
      std::snprintf(caption, sizeof caption, "Grid Registration Point #%d", r->number);
      SetWindowText(dlg, caption);
      std::string projection = Program().projection ? ProjGetCurrent(Program().projection) : "";
      // Changes a local copy, so the projection's own text keeps its commas.
      for (char& c : projection)
        if (c == ',') c = ' ';
      SetDlgItemText(dlg, IDC_REG_PROJECTION_TEXT, projection.c_str());
      // Without a known longitude and latitude the geographic choice stays disabled, which also
      // keeps ReadPoint from projecting when there is no projection.
      EnableWindow(GetDlgItem(dlg, IDC_REG_GEOGRAPHIC), r->geographic);
      r->geographicMode = false;
      ShowPointMode(dlg, r);
      return TRUE;
    }
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDC_REG_GEOGRAPHIC:
        case IDC_REG_PROJECTION: {
          bool geographic = IsDlgButtonChecked(dlg, IDC_REG_GEOGRAPHIC) == BST_CHECKED;
          // Clicking the button already chosen must not call ShowPointMode, which would overwrite
          // the numbers being typed.
          if (geographic != r->geographicMode) {
            r->geographicMode = geographic;
            ShowPointMode(dlg, r);
          }
          return TRUE;
        }
        case IDOK:
          if (ReadPoint(dlg, r)) EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        case IDC_REG_HELP: ShellWinHelp(dlg, nullptr, HELP_CONTEXT, IDH_GRID_REGISTER); return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR ConfirmProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<ConfirmRecord*>(GetWindowLongPtr(dlg, DWLP_USER));
  // The order matters: the first two are the origin and the last two the cell size, and the tests
  // on i >= 2 below depend on it.
  const int newIds[4] = {IDC_REGC_NEW_EASTING, IDC_REGC_NEW_NORTHING, IDC_REGC_NEW_CELL_X,
                         IDC_REGC_NEW_CELL_Y};
  switch (message) {
    case WM_INITDIALOG: {
      r = reinterpret_cast<ConfirmRecord*>(lParam);
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      SetDlgItemText(dlg, IDC_REGC_CORNER, GrxRegCornerLabel(*r->grid));
      SetNumber(dlg, IDC_REGC_EASTING, r->origin[0]);
      SetNumber(dlg, IDC_REGC_NORTHING, r->origin[1]);
      SetNumber(dlg, IDC_REGC_CELL_X, r->cellSize[0]);
      SetNumber(dlg, IDC_REGC_CELL_Y, r->cellSize[1]);
      SetNumber(dlg, newIds[0], r->newOrigin[0]);
      SetNumber(dlg, newIds[1], r->newOrigin[1]);
      SetNumber(dlg, newIds[2], r->newCellSize[0]);
      SetNumber(dlg, newIds[3], r->newCellSize[1]);
      return TRUE;
    }
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDOK: {
          // The four values are collected here first, so a refusal part of the way through leaves
          // the record unchanged and the dialog open.
          double v[4];
          for (int i = 0; i < 4; ++i) {
            // A cell size must stay above zero: the grid divides by it.
            if (!ReadNumber(dlg, newIds[i], &v[i]) || (i >= 2 && !(v[i] > 0))) {
              if (i >= 2) MessageBeep(MB_ICONEXCLAMATION);
              SetFocus(GetDlgItem(dlg, newIds[i]));
              return TRUE;
            }
          }
          r->newOrigin[0] = float(v[0]);
          r->newOrigin[1] = float(v[1]);
          r->newCellSize[0] = float(v[2]);
          r->newCellSize[1] = float(v[3]);
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        case IDC_REG_HELP: ShellWinHelp(dlg, nullptr, HELP_CONTEXT, IDH_GRID_REGISTER); return TRUE;
      }
      break;
  }
  return FALSE;
}

void Start(HWND window) {
  g_registration = new Registration;
  LsqNew(&g_registration->lsq);
  // Remembered so that RegisteredGrid can tell later whether the list still holds the same grid.
  g_registration->gridId = FdlGridLayerId();
  MessageBox(window,
             "Use the right button to click on [4,20] identifiable points.\nYou will be asked to "
             "enter the (longitude,latitude) or (easting,northing)\nof each point.  Use <ESC> or "
             "the menu item when you are finished.",
             "Instructions for registering grid/image", MB_OK | MB_ICONINFORMATION);
  // Shows the cross at once, without waiting for the mouse to move.
  SetCursor(GridRegistrationCursor());
  SetMenuText(window, "Stop [Re-]&Registering grid/image");
}

BOOL Stop(HWND window, GridLayer* grid) {
  LsqTransform* lsq = &g_registration->lsq;
  // Yes keeps the registration and its points for more clicks; No drops them. Both return FALSE
  // because nothing has been written.
  if (!LsqHasEnoughPoints(lsq)) {
    if (MessageBox(window, "keep going?", "not enough", MB_YESNO | MB_ICONQUESTION) == IDYES)
      return FALSE;
    End(window);
    return FALSE;
  }
  ConfirmRecord r;
  r.grid = grid;
  std::memcpy(r.origin, grid->origin, sizeof r.origin);
  std::memcpy(r.cellSize, grid->cellSize, sizeof r.cellSize);
  BOOL done = FALSE;
  if (!GrxRegNewPlacement(lsq, *grid, r.newOrigin, r.newCellSize)) {
    MessageBox(window,
               "The points give no registration: they may lie on one line, or give cell sizes "
               "that are not positive.\nNothing was changed.",
               "Grid Registration", MB_OK | MB_ICONWARNING);
  } else if (DialogBoxParam(PlatformGetInstance(), MAKEINTRESOURCE(IDD_REGISTER_CONFIRM), window,
                            ConfirmProc, LPARAM(&r)) == 1) {
    // The new values go to the file first. Only if that succeeds is the second call made, on the
    // grid's own origin and cell size, from which the lower left corner is then worked out.
    if (GrxOriginKeys(grid->grxPath, r.newOrigin, r.newCellSize, FALSE) &&
        GrxOriginKeys(grid->grxPath, grid->origin, grid->cellSize, TRUE)) {
      // GrxWorldToCell measures from lowerLeft, so it has to follow a new origin or cell size, by
      // the same rule as in GrxLoadLayer.
      grid->lowerLeft[0] =
          grid->mirroredX ? grid->origin[0] - grid->columns * grid->cellSize[0] : grid->origin[0];
      grid->lowerLeft[1] =
          grid->mirroredY ? grid->origin[1] - grid->rows * grid->cellSize[1] : grid->origin[1];
      MessageBox(window, "Updated", "Grid Registration", MB_OK | MB_ICONINFORMATION);
      done = TRUE;
    }
  }
  // Reached after a cancelled confirmation or a failed fit too, so the points are gone and a new
  // attempt starts from none.
  End(window);
  return done;
}

}  // namespace

// Sends two opposite corners of the grid, cell positions (0, 0) and (columns, rows), through the
// fit and divides the distance between them by the cell counts. A grid has no rotation of its own,
// so any turn in the fit is not kept as one. The outputs are written only on success.
BOOL GrxRegNewPlacement(LsqTransform* lsq, const GridLayer& grid, float origin[2],
                        float cellSize[2]) {
  double e0, n0, e1, n1;
  if (!LsqApply(lsq, 0, 0, &e0, &n0) || !LsqApply(lsq, grid.columns, grid.rows, &e1, &n1))
    return FALSE;
  double w = (e1 - e0) / grid.columns;
  double h = (n1 - n0) / grid.rows;
  // Written as !(w > 0) so that a NaN is refused along with zero and negative sizes.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return FALSE;
  // The fit gives the lower left corner, but the origin is the corner the stored columns start
  // from. With e0 = 2000, 100 columns of 30 and directionX -1, the origin lies at 5000.
  double x = e0 + (grid.directionX == -1 ? grid.columns * w : 0);
  double y = n0 + (grid.directionY == -1 ? grid.rows * h : 0);
  origin[0] = float(x);
  origin[1] = float(y);
  cellSize[0] = float(w);
  cellSize[1] = float(h);
  return TRUE;
}

const char* GrxRegCornerLabel(const GridLayer& grid) {
  // One shared buffer: the next call overwrites the text, so use or copy it at once.
  static char text[40];
  std::snprintf(text, sizeof text, "Origin (%s %s)", grid.directionY <= 0 ? "upper" : "lower",
                grid.directionX <= 0 ? "right" : "left");
  return text;
}

BOOL GrxRegAskPoint(HWND window, GrxRegPoint* point) {
  // The comparison with 1 also turns a dialog that could not be created, which returns -1, into
  // FALSE.
  return DialogBoxParam(PlatformGetInstance(), MAKEINTRESOURCE(IDD_REGISTER_POINT), window,
                        PointProc, LPARAM(point)) == 1;
}

// More than a query: when the grid has gone, asking ends the registration and shows the warning.
BOOL GridRegistrationIsActive() { return g_registration && RegisteredGrid(); }

HCURSOR GridRegistrationCursor() { return LoadCursor(nullptr, IDC_CROSS); }

BOOL GridRegistrationKey(HWND window, WPARAM key) {
  if (!RegisteredGrid()) return FALSE;
  if (key == VK_ESCAPE) {
    // Posted, so the confirmation opens after the key message has been dealt with, by the same
    // route as the menu item.
    PostMessage(window, WM_COMMAND, IDM_REGISTER_GRID, 0);
    return TRUE;
  }
  if (key == VK_DELETE) {
    // Takes back the most recent point. The key counts as taken even when there is none to remove.
    if (LsqGetPointCount(&g_registration->lsq) > 0)
      LsqRemoveLastPoint(&g_registration->lsq);
    else
      MessageBeep(MB_ICONEXCLAMATION);
    return TRUE;
  }
  return FALSE;
}

void GridRegistrationAddPoint(HWND window, POINT point) {
  GridLayer* grid = RegisteredGrid();
  if (!grid) return;
  FloatPoint world{};
  MapDeviceToWorld(window, &point, &world);
  float column, row;
  // The fit needs the position in cells, fractions included, under the present placement; a click
  // outside the grid has none.
  if (!GrxWorldToCell(*grid, world.x, world.y, &column, &row)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  PointRecord r;
  // The dialog opens with the position the map shows now, ready to be corrected.
  r.easting = world.x;
  r.northing = world.y;
  r.number = LsqGetPointCount(&g_registration->lsq) + 1;
  Projection* projection = Program().projection;
  // Longitude and latitude are offered only if the inverse projection succeeds at this point;
  // otherwise geographic stays false.
  if (projection && !ProjIsCurrentBlank(projection)) {
    float x = world.x, y = world.y;
    ProjTransformXY(projection, kProjInverse, 1, &x, &y);
    if (!ProjIsUndefined(x, y) && std::isfinite(x) && std::isfinite(y)) {
      r.geographic = true;
      r.longitude = -double(x);
      r.latitude = y;
    }
  }
  if (DialogBoxParam(PlatformGetInstance(), MAKEINTRESOURCE(IDD_REGISTER_POINT), window, PointProc,
                     LPARAM(&r)) != 1)
    return;
  // The dialog may have run while the list changed under it.
  if (!RegisteredGrid()) return;
  // The cell position is the fit's input and the accepted easting and northing its target.
  if (!LsqAddPoint(&g_registration->lsq, column, row, r.easting, r.northing))
    MessageBeep(MB_ICONEXCLAMATION);
}

BOOL GridRegistrationCommand(HWND window) {
  if (!g_registration) {
    if (!GrxListedLayer()) return FALSE;
    Start(window);
    return FALSE;
  }
  // Null means the registration has just been ended with its warning, so there is nothing left to
  // stop.
  GridLayer* grid = RegisteredGrid();
  if (!grid) return FALSE;
  return Stop(window, grid);
}
