// Dialog 205: the filter records of all variables of a layer, edited together for the rows
// selected in its list. The dialog works on a copy and gives it back only on OK.
#include <algorithm>
#include <string>
#include <vector>

#include "app/desktop/help.h"
#include "library/dlgfield.h"
#include "library/shell.h"
#include "library/strings.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/filters_ids.h"
#include "survey_lines/filters.h"

namespace {

// Lets the user change filter settings for several list rows at a time, through a private copy of
// the caller's entries. EditFilterSettings fills a FilterDialogRun on its stack and passes it to
// the dialog procedure, which keeps its address in the window and hands commands to Command. A
// change of selection goes through ShowSelection to the edit controls; a change in a control goes
// through SetPasses or SetCode to the selected entries, after which FillList rebuilds the rows.
// List row i stands for entry i throughout.
constexpr char kPassesFieldName[] = "No. of times to apply filter";

struct FilterDialogRun {
  LPCSTR caption = nullptr;
  BOOL profileMaps = FALSE;
  std::vector<SldFilterEntry> entries;  // the copy the dialog edits
  HWND dlg = nullptr;
  // Set before EndDialog, so that notifications still arriving while the dialog closes, such as
  // the passes field losing the focus, no longer change anything.
  bool ended = false;
};

// Null until WM_INITDIALOG has stored the pointer; the dialog procedure leaves earlier messages to
// default handling.
FilterDialogRun* RunOf(HWND dlg) {
  return reinterpret_cast<FilterDialogRun*>(GetWindowLongPtr(dlg, DWLP_USER));
}

std::vector<int> SelectedRows(HWND dlg) {
  HWND list = GetDlgItem(dlg, IDC_FILTER_LIST);
  int count = int(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  std::vector<int> rows(size_t(count > 0 ? count : 0), 0);
  if (count > 0) {
    int got = int(
        SendMessage(list, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(rows.data())));
    rows.resize(size_t(got > 0 ? got : 0));
  }
  return rows;
}

// Long names scroll sideways.
void FitExtent(HWND list, const std::vector<std::string>& rows) {
  // Text is measured with the list's own font, because a fresh device context starts with a
  // default one and could give other widths. The old font goes back in before the context is
  // released.
  HDC dc = GetDC(list);
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0)));
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  int widest = 0;
  for (const std::string& row : rows) {
    SIZE extent{};
    GetTextExtentPoint32(dc, row.c_str(), int(row.size()), &extent);
    widest = std::max(widest, int(extent.cx));
  }
  SelectObject(dc, oldFont);
  ReleaseDC(list, dc);
  SendMessage(list, LB_SETHORIZONTALEXTENT, WPARAM(widest + 2 * metrics.tmAveCharWidth), 0);
}

void FillList(FilterDialogRun* run) {
  HWND list = GetDlgItem(run->dlg, IDC_FILTER_LIST);
  // Selection and scroll position are read first, because LB_RESETCONTENT discards them. They can
  // be put back by index since the number and order of entries stay fixed while the dialog runs.
  // LB_SETSEL sends no LBN_SELCHANGE, so restoring does not run ShowSelection.
  std::vector<int> selected = SelectedRows(run->dlg);
  LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  int count = int(run->entries.size());
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) {
    rows.push_back(SldFilterRowText(run->entries.data(), count, i, run->profileMaps));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows.back().c_str()));
  }
  for (int i : selected) SendMessage(list, LB_SETSEL, TRUE, LPARAM(i));
  FitExtent(list, rows);
  if (top > 0) SendMessage(list, LB_SETTOPINDEX, WPARAM(top), 0);
}

void SetCombo(HWND dlg, int id, int code) {
  // For profile maps the plot and clip boxes are gone, hence the test. A code outside the box's
  // items clears its selection.
  if (HWND box = GetDlgItem(dlg, id)) SendMessage(box, CB_SETCURSEL, WPARAM(code), 0);
}

// The edit group follows the selection. Several rows show no passes: a number left in the
// field would be given to all of them as soon as the field lost the focus.
void ShowSelection(FilterDialogRun* run) {
  HWND dlg = run->dlg;
  std::vector<int> rows = SelectedRows(dlg);
  BOOL any = rows.empty() ? FALSE : TRUE;
  // Walks the whole id range, so ids between these two must belong to the edit group; ids with no
  // control are skipped.
  for (int id = IDC_FILTER_GROUP; id <= IDC_FILTER_CLIP; ++id)
    if (HWND control = GetDlgItem(dlg, id)) EnableWindow(control, any);
  if (rows.size() == 1) {
    const SldFilterRecord& f = run->entries[size_t(rows[0])].filter;
    DlgSetLongField(dlg, IDC_FILTER_PASSES, f.passes);
    SetCombo(dlg, IDC_FILTER_TYPE, f.filterType);
    SetCombo(dlg, IDC_FILTER_PLOT, f.plotMode);
    SetCombo(dlg, IDC_FILTER_CLIP, f.clipMode);
  } else {
    SetDlgItemText(dlg, IDC_FILTER_PASSES, "");
    // Item 0 is merely displayed here and does not reach the rows, since CB_SETCURSEL sends no
    // CBN_SELCHANGE.
    for (int id : {IDC_FILTER_TYPE, IDC_FILTER_PLOT, IDC_FILTER_CLIP}) SetCombo(dlg, id, 0);
  }
}

// "Set": an empty field sets nothing; a bad number beeps and is shown as it was.
void SetPasses(FilterDialogRun* run) {
  HWND dlg = run->dlg;
  std::vector<int> rows = SelectedRows(dlg);
  char text[30] = {};
  GetDlgItemText(dlg, IDC_FILTER_PASSES, text, sizeof text);
  if (rows.empty() || StrIsBlank(text)) return;
  SHORT passes = rows.size() == 1 ? run->entries[size_t(rows[0])].filter.passes : 0;
  if (!DlgReadIntField(dlg, IDC_FILTER_PASSES, kPassesFieldName, &passes, nullptr, nullptr)) {
    // Several rows have no single earlier number to show again, so the field is emptied.
    if (rows.size() != 1) SetDlgItemText(dlg, IDC_FILTER_PASSES, "");
    return;
  }
  for (int i : rows) run->entries[size_t(i)].filter.passes = passes;
  FillList(run);
}

void SetCode(FilterDialogRun* run, int id) {
  int code = int(SendMessage(GetDlgItem(run->dlg, id), CB_GETCURSEL, 0, 0));
  // A result of -1 means nothing is chosen in the box. Otherwise the item's index is the code
  // itself, as FillCombo adds the words in code order.
  if (code < 0) return;
  for (int i : SelectedRows(run->dlg)) {
    SldFilterRecord& f = run->entries[size_t(i)].filter;
    if (id == IDC_FILTER_TYPE)
      f.filterType = std::int16_t(code);
    else if (id == IDC_FILTER_PLOT)
      f.plotMode = std::int16_t(code);
    else
      f.clipMode = std::int16_t(code);
  }
  FillList(run);
}

void FillCombo(HWND dlg, int id, LPCSTR (*text)(int), int count) {
  HWND box = GetDlgItem(dlg, id);
  for (int i = 0; i < count; ++i)
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(i)));
}

BOOL InitDialog(HWND dlg, FilterDialogRun* run) {
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  run->dlg = dlg;
  if (run->caption) SetWindowText(dlg, run->caption);
  // The controls are destroyed rather than hidden, so later lookups by id return null and the
  // group's enabling loop passes over them.
  if (run->profileMaps) {
    for (int id : {IDC_FILTER_PLOT_HEADING, IDC_FILTER_CLIP_HEADING, IDC_FILTER_PLOT_LABEL,
                   IDC_FILTER_PLOT, IDC_FILTER_CLIP_LABEL, IDC_FILTER_CLIP})
      DestroyWindow(GetDlgItem(dlg, id));
  }
  WndSetSystemFont(dlg, IDC_FILTER_LIST, TRUE);
  FillCombo(dlg, IDC_FILTER_TYPE, SldFilterTypeText, kSldFilterTypeCount);
  if (!run->profileMaps) {
    FillCombo(dlg, IDC_FILTER_PLOT, SldPlotModeText, kSldPlotModeCount);
    FillCombo(dlg, IDC_FILTER_CLIP, SldClipModeText, kSldClipModeCount);
  }
  FillList(run);
  ShowSelection(run);
  return TRUE;
}

void End(FilterDialogRun* run, INT_PTR result) {
  run->ended = true;
  EndDialog(run->dlg, result);
}

void Command(FilterDialogRun* run, WPARAM wParam) {
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (run->ended) return;
  switch (id) {
    case IDOK: End(run, 1); return;
    case IDCANCEL: End(run, 0); return;
    case IDC_FILTER_HELP: HelpShowCommonDialogTopic(run->dlg, IDC_FILTER_HELP); return;
    case IDC_FILTER_LIST:
      if (code == LBN_SELCHANGE) ShowSelection(run);
      return;
    case IDC_FILTER_PASSES:
      // Leaving the field presses "Set".
      if (code == EN_KILLFOCUS)
        SendMessage(run->dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(IDC_FILTER_SET, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(run->dlg, IDC_FILTER_SET)));
      return;
    // Reached by a click and by the message sent above, so both ways read the field through the
    // same code.
    case IDC_FILTER_SET:
      if (code == BN_CLICKED) SetPasses(run);
      return;
    case IDC_FILTER_TYPE:
    case IDC_FILTER_PLOT:
    case IDC_FILTER_CLIP:
      if (code == CBN_SELCHANGE) SetCode(run, id);
      return;
    default: DlgHandleHiddenDefault(run->dlg, wParam); return;
  }
}

}  // namespace

INT_PTR DLGPROCFILTER(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return InitDialog(dlg, reinterpret_cast<FilterDialogRun*>(lParam));
  FilterDialogRun* run = RunOf(dlg);
  if (!run) return FALSE;
  if (msg == WM_COMMAND) {
    Command(run, wParam);
    return TRUE;
  }
  return FALSE;
}

int EditFilterSettings(HWND owner, LPCSTR caption, int count, SldFilterEntry* entries,
                       BOOL profileMaps) {
  FilterDialogRun run;
  run.caption = caption;
  run.profileMaps = profileMaps;
  // With null entries or no count the dialog runs on an empty list and nothing is copied back.
  if (entries && count > 0) run.entries.assign(entries, entries + count);
  INT_PTR result = DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_FILTERS), owner,
                                  DLGPROCFILTER, reinterpret_cast<LPARAM>(&run));
  // DialogBoxParam gives -1 when the dialog cannot be created, which counts as Cancel here. On OK
  // only the filter records go back; the names are left alone.
  if (result != 1) return 0;
  for (size_t i = 0; i < run.entries.size(); ++i) entries[i].filter = run.entries[i].filter;
  return 1;
}
