// Choosing a flight line of the survey-line-data layer by name (dialog 209).
#include <string>

#include "app/desktop/help.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/dlgfield.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/flight_lines_ids.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"

namespace {

// Runs a modal dialog in which the user picks a flight line, and returns its row in the list or
// -1. ChooseFlightLine keeps a ChooseRun on its stack and passes its address through
// DialogBoxParam; WM_INITDIALOG stores it in DWLP_USER, where ChooseCommand finds it again. The
// pointer stays valid because DialogBoxParam returns only after the dialog has closed.
struct ChooseRun {
  const FdlEntry* entry = nullptr;
  int result = -1;
};

ChooseRun* RunOf(HWND dlg) {
  return reinterpret_cast<ChooseRun*>(GetWindowLongPtr(dlg, DWLP_USER));
}

BOOL InitChoose(HWND dlg, ChooseRun* run) {
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  if (!SldFillLineList(dlg, IDC_CHL_LINES, run->entry)) EndDialog(dlg, IDCANCEL);
  return TRUE;
}

void ChooseCommand(HWND dlg, int id) {
  ChooseRun* run = RunOf(dlg);
  switch (id) {
    case IDOK: {
      LRESULT row = SendDlgItemMessage(dlg, IDC_CHL_LINES, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives CB_ERR, which is -1, while nothing is selected; OK then leaves the
      // dialog open.
      if (row < 0) return;
      run->result = int(row);
      EndDialog(dlg, IDOK);
      return;
    }
    case IDCANCEL:
      run->result = -1;
      EndDialog(dlg, IDCANCEL);
      return;
    case IDC_CHL_HELP: HelpShowCommonDialogTopic(dlg, IDC_CHL_HELP); return;
    default: return;
  }
}

}  // namespace

INT_PTR CALLBACK DLGPROCCHOOSELINE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return InitChoose(dlg, reinterpret_cast<ChooseRun*>(lParam));
    case WM_COMMAND:
      if (DlgHandleHiddenDefault(dlg, wParam)) return TRUE;
      ChooseCommand(dlg, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

int ChooseFlightLine(HWND owner) {
  ChooseRun run;
  run.entry = FdlGetEntry(FdlFindType(kFileSld));
  // Without a layer entry or its state there are no lines to list, so the dialog is not opened.
  // The header cast below relies on this test too.
  if (!run.entry || !run.entry->state) return -1;
  HINSTANCE instance = owner ? HINSTANCE(GetWindowLongPtr(owner, GWLP_HINSTANCE)) : nullptr;
  DialogBoxParam(instance ? instance : GetAppInstance(), MAKEINTRESOURCE(IDD_CHOOSE_LINE), owner,
                 DLGPROCCHOOSELINE, reinterpret_cast<LPARAM>(&run));
  // A line without measured values has nothing to show in profiles.
  if (static_cast<const SldHeader*>(run.entry->state)->variables <= 0) return -1;
  // Still -1 when the dialog could not be created, since only IDOK stores a row.
  return run.result;
}
