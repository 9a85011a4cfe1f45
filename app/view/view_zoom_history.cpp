// Undo of view changes and the previous-views dialog, which shows the history scaled into one
// picture and lets the user cycle to a view.
#include <algorithm>
#include <cmath>

#include "app/desktop/help.h"
#include "app/view/mapview.h"
#include "app/view/view_history.h"
#include "app/view/view_zoom.h"
#include "library/dlgfield.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/view_ids.h"

// Takes the map back to an earlier view, either by popping the newest or by letting the user pick
// one in a dialog. MapUndoZoom keeps the dialog's PreviousViews on its stack and passes its
// address through DialogBoxParam; the dialog procedure stores it in DWLP_USER and changes its
// selected index, which MapUndoZoom reads after OK. The picture scales the union of the saved
// views into the control, so the views share one scale and keep their relative places.
BOOL ViewHistoryThumbnail(const WorldRect* views, int count, int k, int width, int height,
                          RECT* out) {
  if (count <= 0 || k < 0 || k >= count) return FALSE;
  WorldRect u = views[0];
  for (int i = 1; i < count; ++i) {
    u.xmin = std::min(u.xmin, views[i].xmin);
    u.xmax = std::max(u.xmax, views[i].xmax);
    u.ymin = std::min(u.ymin, views[i].ymin);
    u.ymax = std::max(u.ymax, views[i].ymax);
  }
  // A margin of a tenth of the shorter side: a 200 x 100 control has a = 10 and an inner area of
  // 180 x 80.
  const int a = int(0.1 * std::min(width, height));
  const double inner[2] = {double(width - 2 * a), double(height - 2 * a)};
  if (!(inner[0] > 0 && inner[1] > 0)) return FALSE;
  // World units per pixel. The larger ratio wins so that the union fits both ways: 3600 x 800 in
  // 180 x 80 gives 20 and 10, hence 20.
  const double scale =
      std::max((double(u.xmax) - u.xmin) / inner[0], (double(u.ymax) - u.ymin) / inner[1]);
  // Views of no size (or a union that is not finite) have nothing to scale by.
  if (!(scale > 0) || !std::isfinite(scale)) return FALSE;
  const WorldRect& v = views[k];
  out->left = LONG(a + (v.xmin - u.xmin) / scale);
  out->right = LONG(a + (v.xmax - u.xmin) / scale);
  // World y grows upward and pixels downward, so ymax gives the top and the result is taken from
  // height.
  out->top = LONG(height - (a + (v.ymax - u.ymin) / scale));
  out->bottom = LONG(height - (a + (v.ymin - u.ymin) / scale));
  return TRUE;
}

namespace {

struct PreviousViews {
  const ViewHistory* history = nullptr;
  // Index into the history, where 0 is the oldest view; the dialog therefore opens on the oldest.
  int selected = 0;
};

PreviousViews* StateOf(HWND dlg) {
  return reinterpret_cast<PreviousViews*>(GetWindowLongPtr(dlg, DWLP_USER));
}

void SetGrouped(HWND dlg, int id, float value) {
  SetDlgItemText(dlg, id, StrFormatLongGrouped(std::int32_t(std::lround(value)), ' '));
}

void ShowSelected(HWND dlg, const PreviousViews& s) {
  WorldRect v;
  if (!ViewHistoryGet(s.history, s.selected, &v)) return;
  SetGrouped(dlg, IDC_PV_XMIN, v.xmin);
  SetGrouped(dlg, IDC_PV_XMAX, v.xmax);
  SetGrouped(dlg, IDC_PV_YMIN, v.ymin);
  SetGrouped(dlg, IDC_PV_YMAX, v.ymax);
}

void PaintViews(HWND dlg, const PreviousViews& s) {
  HWND ctl = GetDlgItem(dlg, IDC_PV_PICTURE);
  if (!ctl) return;
  // Lets the control finish its own pending painting first, which would otherwise cover the
  // picture.
  UpdateWindow(ctl);
  RECT client;
  GetClientRect(ctl, &client);
  HDC dc = GetDC(ctl);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &client, blue);
  DeleteObject(blue);
  HPEN yellow = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, yellow);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int count = ViewHistoryCount(s.history);
  for (int k = 0; k < count; ++k) {
    RECT r;
    // The selected view is left for after the loop, so that its hatching lies on top of the
    // outlines.
    if (k == s.selected ||
        !ViewHistoryThumbnail(s.history->views, count, k, client.right, client.bottom, &r))
      continue;
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
  }
  RECT r;
  if (ViewHistoryThumbnail(s.history->views, count, s.selected, client.right, client.bottom, &r)) {
    SelectObject(dc, red);
    SelectObject(dc, hatch);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
  }
  // The old objects go back before the deletions, since a pen or brush still selected into a
  // context must not be deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(yellow);
  DeleteObject(red);
  DeleteObject(hatch);
  ReleaseDC(ctl, dc);
  // Marks the control as painted, so that it does not redraw itself over the picture.
  ValidateRect(ctl, nullptr);
}

INT_PTR CALLBACK DLGPROCPREVIOUSVIEWS(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<PreviousViews*>(lParam);
    SetWindowLongPtr(dlg, DWLP_USER, LONG_PTR(s));
    ShowSelected(dlg, *s);
    return TRUE;
  }
  // Messages can arrive before WM_INITDIALOG has stored the state, and the pointer is null until
  // then.
  PreviousViews* s = StateOf(dlg);
  if (!s) return FALSE;
  switch (msg) {
    // FALSE leaves the dialog's own painting to the default handling.
    case WM_PAINT: PaintViews(dlg, *s); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        // The dialog's result is 1 for OK and 0 for Cancel, which MapUndoZoom compares with 1.
        case IDCANCEL: EndDialog(dlg, LOWORD(wParam) == IDOK); return TRUE;
        case IDC_PV_CYCLE:
          // Wraps round: three views go 0, 1, 2, 0. The max keeps the divisor from being 0.
          s->selected = (s->selected + 1) % std::max(1, ViewHistoryCount(s->history));
          ShowSelected(dlg, *s);
          PaintViews(dlg, *s);
          return TRUE;
        case IDC_PV_HELP: HelpShowCommonDialogTopic(dlg, HELP_PREVIOUS_VIEWS); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

}  // namespace

BOOL MapUndoZoom(HWND window, int choose) {
  ViewHistory* history = MapViewHistory();
  if (ViewHistoryCount(history) == 0) return FALSE;
  // With a single saved view there is nothing to choose between, so it is popped without a dialog.
  if (choose == 1 && ViewHistoryCount(history) >= 2) {
    PreviousViews s{history, 0};
    if (DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_PREVIOUS_VIEWS), window,
                       DLGPROCPREVIOUSVIEWS, reinterpret_cast<LPARAM>(&s)) != 1)
      return FALSE;
    WorldRect chosen;
    // Copied out before the push, because a push into a full history shifts the entries and the
    // index would then name another view.
    if (!ViewHistoryGet(history, s.selected, &chosen)) return FALSE;
    // The view left is saved like any other view change, so that it can be undone to.
    ViewHistoryPush(history, MapView().currentView);
    MapView().currentView = chosen;
  } else {
    // Popping consumes the entry, and the view being left is not saved.
    ViewHistoryPop(history, &MapView().currentView);
  }
  MapEnsureView();
  return TRUE;
}

BOOL MapPreviousView(HWND window, int choose) { return MapUndoZoom(window, choose); }
