// Dialog 212, the physical size of this and the other copies' map windows.
#include <cstdio>

#include "app/view/copies.h"
#include "library/dlgfield.h"
#include "library/msg.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/view_ids.h"

namespace {

// Runs the dialog that asks for a new outer width and height and whether the other copies should
// follow. MapResizeWindowsDialog fills a SizeDialog on its stack and passes its address to the
// dialog; Init stores it in the window, and StateOf fetches it for later messages. Width is axis 0
// and height axis 1, each with five choices served by the same code. Nothing is resized here: Ok
// only records the request, which reaches the caller on IDOK.
struct SizeDialog {
  int own[2] = {0, 0};       // this window's outer width and height
  int smallest[2] = {0, 0};  // of all copies' map windows
  int largest[2] = {0, 0};
  int copies = 1;
  WindowSizeRequest request;
};

// Indexed by axis. The five button ids of an axis must be consecutive, since the code adds 0 to 4
// to the first.
constexpr int kFirst[2] = {IDC_WS_WIDTH_FIRST, IDC_WS_HEIGHT_FIRST};
constexpr int kPixels[2] = {IDC_WS_WIDTH_PIXELS, IDC_WS_HEIGHT_PIXELS};

SizeDialog* StateOf(HWND dlg) {
  return reinterpret_cast<SizeDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
}

// With no button checked the answer is 0, "no change".
int Choice(HWND dlg, int axis) {
  for (int k = 0; k < 5; ++k)
    if (IsDlgButtonChecked(dlg, kFirst[axis] + k) == BST_CHECKED) return k;
  return 0;
}

// The size a choice stands for; -1 for "no change".
int SizeFor(const SizeDialog& s, int axis, int choice) {
  // With smallest 640, largest 1280 and own 800, choices 1, 2 and 3 give 640, 1280 and 800. Choice
  // 4 is the typed size, and Ok reads the field for it instead.
  switch (choice) {
    case 1: return s.smallest[axis];
    case 2: return s.largest[axis];
    case 3:
    case 4: return s.own[axis];
    default: return -1;
  }
}

void ShowChoice(HWND dlg, const SizeDialog& s, int axis) {
  const int choice = Choice(dlg, axis);
  const int size = SizeFor(s, axis, choice);
  // Choice 4 leaves the field's text alone, so the number last shown is the starting point for
  // typing.
  if (size > 0 && choice != 4)
    DlgSetItemTextF(dlg, kPixels[axis], "%d", size);
  else if (choice == 0)
    SetDlgItemText(dlg, kPixels[axis], "");
  EnableWindow(GetDlgItem(dlg, kPixels[axis]), choice == 4);
}

BOOL Init(HWND dlg, SizeDialog* s) {
  SetWindowLongPtr(dlg, DWLP_USER, LONG_PTR(s));
  for (int axis = 0; axis < 2; ++axis) {
    CheckRadioButton(dlg, kFirst[axis], kFirst[axis] + 4, kFirst[axis]);
    ShowChoice(dlg, *s, axis);
  }
  DlgSetItemTextF(dlg, IDC_WS_COPIES, "%d", s->copies);
  // Resizing all has no meaning when this is the only copy.
  EnableWindow(GetDlgItem(dlg, IDC_WS_RESIZE_ALL), s->copies > 1);
  ShowWindow(GetDlgItem(dlg, IDC_WS_TILE_ALL), SW_HIDE);
  return TRUE;
}

// The check DlgReadIntField is given for typed sizes; message needs room for 100 bytes.
BOOL PositivePixels(SHORT* value, char* message) {
  if (*value > 0) return TRUE;
  std::snprintf(message, 100, "must be greater than 0");
  return FALSE;
}

// Both axes are read before the request is stored, so a bad height leaves no half-filled request
// behind.
void Ok(HWND dlg, SizeDialog* s) {
  std::int16_t size[2];
  for (int axis = 0; axis < 2; ++axis) {
    const int choice = Choice(dlg, axis);
    if (choice == 4) {
      SHORT typed = SHORT(s->own[axis]);
      if (!DlgReadIntField(dlg, kPixels[axis], axis ? "height" : "width", &typed, PositivePixels,
                           nullptr))
        return;  // beeped; the dialog stays
      size[axis] = typed;
    } else {
      size[axis] = std::int16_t(SizeFor(*s, axis, choice));
    }
  }
  s->request = WindowSizeRequest{size[0], size[1], 0,
                                 std::int16_t(IsDlgButtonChecked(dlg, IDC_WS_RESIZE_ALL) ? 1 : 0)};
  EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK DLGPROCWINDOWSIZE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return Init(dlg, reinterpret_cast<SizeDialog*>(lParam));
  SizeDialog* s = StateOf(dlg);
  // Some messages arrive before WM_INITDIALOG has stored the state, and they find a null pointer
  // here.
  if (!s || msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    Ok(dlg, s);
  } else if (id == IDCANCEL) {
    EndDialog(dlg, IDCANCEL);
  } else if (id >= IDC_WS_WIDTH_FIRST && id < IDC_WS_WIDTH_PIXELS) {
    // The id range stops short of the pixel field, so typing there does not come through this
    // branch.
    ShowChoice(dlg, *s, 0);
  } else if (id >= IDC_WS_HEIGHT_FIRST && id < IDC_WS_HEIGHT_PIXELS) {
    ShowChoice(dlg, *s, 1);
  }
  return TRUE;
}

}  // namespace

BOOL MapResizeWindowsDialog(HWND window, WindowSizeRequest* request) {
  SizeDialog s;
  RECT r;
  GetWindowRect(window, &r);
  s.own[0] = r.right - r.left;
  s.own[1] = r.bottom - r.top;
  WorldRect sizes;
  // The rectangle carries sizes, not a place: x holds the smallest and largest width, y the
  // heights.
  s.copies = WndSizeClass(window, &sizes, nullptr);
  if (s.copies > 0) {
    s.smallest[0] = int(sizes.xmin);
    s.largest[0] = int(sizes.xmax);
    s.smallest[1] = int(sizes.ymin);
    s.largest[1] = int(sizes.ymax);
  } else {
    // With no count to use, this window stands for all, so "smallest" and "largest" still give a
    // real size.
    s.copies = 1;
    for (int axis = 0; axis < 2; ++axis) s.smallest[axis] = s.largest[axis] = s.own[axis];
  }
  // The call returns only when the dialog has ended, so s outlives its use there. Any result but
  // IDOK leaves *request untouched.
  if (DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_WINDOW_SIZE), window, DLGPROCWINDOWSIZE,
                     reinterpret_cast<LPARAM>(&s)) != IDOK)
    return FALSE;
  *request = s.request;
  return TRUE;
}
