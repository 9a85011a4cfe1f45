// The small dialogs around the record viewer: the object description (221), the field
// descriptions (224) and a memo (225), each with Copy and Append.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/desktop/help.h"
#include "app/pick/record_viewer_internal.h"
#include "library/clipboard.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/viewer_ids.h"

namespace {

// The header put above copied text is the caption cut to kHeaderMax characters plus a line break,
// so it never exceeds 98 characters however long a file path in the caption is.
constexpr int kObjDescHelpTopic = 9030;
constexpr size_t kHeaderMax = 96;

// Carries the data from ObjDescShow to its dialog procedure. The caption is owned here, but place,
// style and text are borrowed pointers, so the caller's data must outlive the dialog; it does,
// because the dialog is modal and ObjDescShow does not return before it closes.
struct ObjDescRun {
  const PickedPlace* place = nullptr;
  std::string caption;
  LPCSTR style = "";
  LPCSTR text = "";
};

struct MemoRun {
  std::string caption;
  LPCSTR text = "";
};

// Handed to DLGPROCDESCRIBE through lParam. It points at the live viewer rather than a copy, so
// the list is built from the viewer's own open table and descriptions.
struct DescribeRun {
  RecordViewer* rv = nullptr;
  std::string caption;
};

std::string Header(const std::string& caption) { return caption.substr(0, kHeaderMax) + "\r\n"; }

// Longitudes are kept west-positive; the dialog shows them east-positive.
float East(float longitude) { return -longitude; }

// Fills the X and Y lines from the place, or takes them out of the dialog when there is none.
void ShowPlace(HWND dlg, const PickedPlace* place) {
  if (!place) {
    // Walks the control ids as a range, so the X and Y labels and values must keep consecutive ids
    // in the resource header, with no unrelated control numbered between them.
    for (int id = IDC_ODS_X_LABEL; id <= IDC_ODS_Y_VALUE; ++id) DestroyWindow(GetDlgItem(dlg, id));
    return;
  }
  const float* v = place->values;
  char x[160], y[160];
  // An extent prints a pair of numbers per axis and keeps the label texts of the dialog template.
  // Values 4 to 7 are degrees and 0 to 3 metres, so each line mixes the two halves of the array.
  if (place->kind == 2) {
    std::snprintf(x, sizeof x, "[%6.2f,%6.2f] deg, [%8ld,%8ld] m", double(East(v[4])),
                  double(East(v[5])), long(std::trunc(v[0])), long(std::trunc(v[1])));
    std::snprintf(y, sizeof y, "[%6.2f,%6.2f] deg, [%8ld,%8ld] m", double(v[6]), double(v[7]),
                  long(std::trunc(v[2])), long(std::trunc(v[3])));
  } else {
    SetDlgItemText(dlg, IDC_ODS_X_LABEL, "X");
    SetDlgItemText(dlg, IDC_ODS_Y_LABEL, "Y");
    // Every kind but the extent comes here. Metres are cut toward zero, not rounded: a longitude
    // of 95.5 with x 1234.9 shows as "-95.50 deg,     1234 m".
    std::snprintf(x, sizeof x, "%6.2f deg, %8ld m", double(East(v[2])), long(std::trunc(v[0])));
    std::snprintf(y, sizeof y, "%6.2f deg, %8ld m", double(v[3]), long(std::trunc(v[1])));
  }
  SetDlgItemText(dlg, IDC_ODS_X_VALUE, x);
  SetDlgItemText(dlg, IDC_ODS_Y_VALUE, y);
}

// Copies the whole edit control under its caption header, replacing the clipboard or adding to it
// as append says. The Append button is then set again, since the clipboard may just have gained
// its first text.
void CopyEdit(HWND dlg, int editId, const std::string& caption, BOOL append, int appendId) {
  ClipCopyEditText(GetDlgItem(dlg, editId), Header(caption).c_str(), append);
  RecordViewerEnableAppend(dlg, appendId);
}

INT_PTR ObjDescProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* run = reinterpret_cast<ObjDescRun*>(lParam);
    // Kept in the dialog's user slot because lParam carries the run only in WM_INITDIALOG; later
    // messages fetch it from there.
    SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
    SetWindowText(dlg, run->caption.c_str());
    SetDlgItemText(dlg, IDC_ODS_TEXT, run->text);
    SetDlgItemText(dlg, IDC_ODS_STYLE, run->style);
    ShowPlace(dlg, run->place);
    // The check mark and the font set on the next line must agree at the start, as the button's
    // handler only reacts to later clicks.
    CheckDlgButton(dlg, IDC_ODS_FIXED, BST_CHECKED);
    WndSetSystemFont(dlg, IDC_ODS_TEXT, TRUE);
    RecordViewerEnableAppend(dlg, IDC_ODS_APPEND);
    return TRUE;
  }
  auto* run = reinterpret_cast<ObjDescRun*>(GetWindowLongPtr(dlg, DWLP_USER));
  // Windows sends some messages, WM_SETFONT for one, before WM_INITDIALOG. The slot is still zero
  // then, and those messages go to the default handling.
  if (!run) return FALSE;
  if (msg == WM_ACTIVATE || msg == WM_CLIPBOARDUPDATE) {
    RecordViewerEnableAppend(dlg, IDC_ODS_APPEND);
    // FALSE lets the dialog manager still do its own work on activation, such as restoring the
    // focus.
    return FALSE;
  }
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL: EndDialog(dlg, LOWORD(wParam)); return TRUE;
    case IDC_ODS_FIXED:
      WndSetSystemFont(dlg, IDC_ODS_TEXT, IsDlgButtonChecked(dlg, IDC_ODS_FIXED) ? TRUE : FALSE);
      return TRUE;
    case IDC_ODS_COPY:
      CopyEdit(dlg, IDC_ODS_TEXT, run->caption, FALSE, IDC_ODS_APPEND);
      return TRUE;
    case IDC_ODS_APPEND:
      CopyEdit(dlg, IDC_ODS_TEXT, run->caption, TRUE, IDC_ODS_APPEND);
      return TRUE;
    case IDC_ODS_HELP: HelpShowCommonDialogTopic(dlg, kObjDescHelpTopic); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR DLGPROCPOLYDESC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ObjDescProc(dlg, msg, wParam, lParam);
}

// Null strings become empty ones, both for the caption's %s and for the controls. A caption longer
// than the buffer is cut by snprintf, not overrun.
void ObjDescShow(HWND owner, const PickedPlace* place, LPCSTR kindText, LPCSTR key,
                 LPCSTR styleLine, LPCSTR text, LPCSTR fileName) {
  ObjDescRun run;
  run.place = place;
  char caption[3 * MAX_PATH];
  std::snprintf(caption, sizeof caption, "Description of %s '%s' from %s", kindText ? kindText : "",
                key ? key : "", fileName ? fileName : "");
  run.caption = caption;
  run.style = styleLine ? styleLine : "";
  run.text = text ? text : "";
  DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_OBJECT_DESCRIPTION), owner, DLGPROCPOLYDESC,
                 reinterpret_cast<LPARAM>(&run));
}

// Works as ObjDescProc does, but starts in the other font setting, with the box left as the
// template has it. OK and Cancel end alike, since a memo is only shown here and nothing is
// returned.
INT_PTR DLGPROCSHOWMEMO(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* run = reinterpret_cast<MemoRun*>(lParam);
    SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
    SetWindowText(dlg, run->caption.c_str());
    SetDlgItemText(dlg, IDC_MEMO_TEXT, run->text);
    WndSetSystemFont(dlg, IDC_MEMO_TEXT, FALSE);
    RecordViewerEnableAppend(dlg, IDC_MEMO_APPEND);
    return TRUE;
  }
  auto* run = reinterpret_cast<MemoRun*>(GetWindowLongPtr(dlg, DWLP_USER));
  if (run && msg == WM_CLIPBOARDUPDATE) RecordViewerEnableAppend(dlg, IDC_MEMO_APPEND);
  if (!run || msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL: EndDialog(dlg, 1); return TRUE;
    case IDC_MEMO_FIXED:
      WndSetSystemFont(dlg, IDC_MEMO_TEXT, IsDlgButtonChecked(dlg, IDC_MEMO_FIXED) ? TRUE : FALSE);
      return TRUE;
    case IDC_MEMO_COPY:
      CopyEdit(dlg, IDC_MEMO_TEXT, run->caption, FALSE, IDC_MEMO_APPEND);
      return TRUE;
    case IDC_MEMO_APPEND:
      CopyEdit(dlg, IDC_MEMO_TEXT, run->caption, TRUE, IDC_MEMO_APPEND);
      return TRUE;
    default: return FALSE;
  }
}

// Blocks until the memo is closed, so text need only stay valid for the length of this call.
void RecordViewerShowMemo(HWND owner, LPCSTR fieldName, LPCSTR text) {
  MemoRun run;
  run.caption = std::string("Memo Field '") + (fieldName ? fieldName : "") + "'";
  run.text = text ? text : "";
  DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_MEMO_FIELD), owner, DLGPROCSHOWMEMO,
                 reinterpret_cast<LPARAM>(&run));
}

INT_PTR DLGPROCDESCRIBE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* run = reinterpret_cast<DescribeRun*>(lParam);
    SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
    SetWindowText(dlg, run->caption.c_str());
    HWND list = GetDlgItem(dlg, IDC_FDS_LIST);
    const DbfFieldDescTable* descs = &run->rv->fieldDescs;
    DbfFile* table = &run->rv->table;
    // Goes in the table's field order, not the order of the description file. Fields without a
    // description are left out, so list positions are not field numbers.
    for (int f = 0; f < DbfGetFieldCount(table); ++f) {
      LPCSTR desc = DbfFieldDescLookup(descs, DbfGetFieldName(table, f));
      if (!desc || !*desc) continue;
      std::string line = std::string(DbfGetFieldName(table, f)) + ":\t" + desc;
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    // Has to follow the loop, because the tab stops and the scroll width depend on the lines
    // already in the list.
    LbFitTabsAndExtent(list);
    RecordViewerEnableAppend(dlg, IDC_FDS_APPEND);
    return TRUE;
  }
  auto* run = reinterpret_cast<DescribeRun*>(GetWindowLongPtr(dlg, DWLP_USER));
  if (run && msg == WM_CLIPBOARDUPDATE) RecordViewerEnableAppend(dlg, IDC_FDS_APPEND);
  if (!run || msg != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  switch (id) {
    case IDOK:
    case IDCANCEL: EndDialog(dlg, 1); return TRUE;
    case IDC_FDS_COPY:
    case IDC_FDS_APPEND:
      // The caption goes in whole here, without Header and its length limit.
      ClipCopyListBoxText(dlg, GetDlgItem(dlg, IDC_FDS_LIST), run->caption.c_str(), 0, -1,
                          id == IDC_FDS_APPEND ? TRUE : FALSE, FALSE);
      RecordViewerEnableAppend(dlg, IDC_FDS_APPEND);
      return TRUE;
    default: return FALSE;
  }
}

// Owned by the viewer's window, which stays disabled while the list is open, so rv cannot be
// closed by the user under it. The caption names both the table and the description file, without
// their folders.
void RecordViewerDescribeAll(RecordViewer* rv) {
  DescribeRun run;
  run.rv = rv;
  run.caption = std::string("Field Descriptions for ") + PathGetFileName(rv->path.c_str()) +
                " (from " + PathGetFileName(DbfFieldDescGetFilePath(&rv->fieldDescs)) + ")";
  DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_FIELD_DESCRIPTIONS), rv->dlg,
                 DLGPROCDESCRIBE, reinterpret_cast<LPARAM>(&run));
}

// Append is enabled only while the clipboard holds text to add to. Windows also offers CF_TEXT
// when a program has stored Unicode text, so that counts too. Registering the dialog as a listener
// brings it WM_CLIPBOARDUPDATE, on which the dialog procedures call this again. A dialog without
// the button is left alone.
void RecordViewerEnableAppend(HWND dlg, int id) {
  HWND button = GetDlgItem(dlg, id);
  if (!button) return;
  AddClipboardFormatListener(dlg);  // once per dialog; dropped when it goes
  EnableWindow(button, IsClipboardFormatAvailable(CF_TEXT));
}

// Lets a dialog be dragged by its bare background by reporting that area as the title bar. Borders
// and the real caption keep their own hit codes. The answer travels in DWLP_MSGRESULT, so the
// dialog procedure must itself return TRUE when this does.
BOOL RecordViewerDragByClient(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_NCHITTEST || DefWindowProc(dlg, msg, wParam, lParam) != HTCLIENT) return FALSE;
  SetWindowLongPtr(dlg, DWLP_MSGRESULT, HTCAPTION);
  return TRUE;
}
