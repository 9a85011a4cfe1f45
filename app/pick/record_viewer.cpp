// Dialog 223, the record viewer: one selected record at a time as "name:\tvalue" lines, with
// stepping, field descriptions, memos, the field editor and saving.
#include "app/pick/record_viewer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/desktop/help.h"
#include "app/pick/record_viewer_internal.h"
#include "library/clipboard.h"
#include "library/files.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/strings.h"
#include "library/wndutil.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/viewer_ids.h"

namespace {

// Shared by every viewer and set through RecordViewerSetActions. Until then its callbacks may be
// null, so ReloadActions and MoreInfo test them before calling.
RecordViewerActions g_actions;

RecordViewer* ViewerOf(HWND dlg) {
  return reinterpret_cast<RecordViewer*>(GetWindowLongPtr(dlg, DWLP_USER));
}

HWND Item(const RecordViewer* rv, int id) { return GetDlgItem(rv->dlg, id); }
void SetText(const RecordViewer* rv, int id, LPCSTR text) {
  if (HWND w = Item(rv, id)) SetWindowText(w, text);
}
void Enable(const RecordViewer* rv, int id, bool on) {
  if (HWND w = Item(rv, id)) EnableWindow(w, on ? TRUE : FALSE);
}
void Remove(const RecordViewer* rv, int id) {
  if (HWND w = Item(rv, id)) DestroyWindow(w);
}
bool IsMemo(const RecordViewer* rv, int field) {
  return DbfIsMemoField(&rv->table, field) != FALSE;
}

// Record numbers count from 0; -1 stands for the new record, which has no place in the file yet.
LONG CurrentRecord(const RecordViewer* rv) {
  return rv->newRecord ? -1 : RecListGetCurrent(rv->selection);
}

// Takes the length from the record last read into the table, so DbfReadRecord must have run for
// the current record first.
std::string MemoPlaceholder(RecordViewer* rv, int field) {
  LONG length = DbfGetMemoLength(&rv->table, field);
  char text[80];
  if (length > 0)
    std::snprintf(text, sizeof text, "<MEMO field (length=%ld): select to view>", long(length));
  else
    std::snprintf(text, sizeof text, "<MEMO field: empty>");
  return text;
}

// Room for a field line: the name, ":\t" and the longest value or memo placeholder.
constexpr size_t kLineSize = kDbfMaxNameLength + 2 + kDbfTextSize + 80;

// Copies text into `to`, cut to leave room for the end mark within `room` bytes.
void CopyCut(char* to, LPCSTR text, size_t room) {
  // room must be at least 1: room - 1 is unsigned and would wrap round at 0. With room 5, "abcdef"
  // is cut to "abcd" and its end mark.
  size_t n = std::min(std::strlen(text), room - 1);
  std::memcpy(to, text, n);
  to[n] = 0;
}

// The line "name:\tvalue" of a field into `line` (kLineSize bytes); its length. A step
// builds a dozen of these, so the value is written in place.
size_t FieldLine(RecordViewer* rv, int field, char* line) {
  // The name is cut to kDbfMaxNameLength, so n is at most that plus 2 after the separator, and
  // kLineSize leaves room for the value behind it.
  CopyCut(line, DbfGetFieldName(&rv->table, field), kDbfMaxNameLength + 1);
  size_t n = std::strlen(line);
  line[n++] = ':';
  line[n++] = '\t';
  char* value = line + n;
  auto edited = rv->edits.find(field);
  // Memos come first, then an unsaved edit, then the table's own text, so the line shows the value
  // as it would be saved. For a memo the line holds a placeholder, since its text can be far
  // longer than a line.
  if (IsMemo(rv, field)) {
    CopyCut(value, MemoPlaceholder(rv, field).c_str(), kLineSize - n);
  } else if (edited != rv->edits.end()) {
    std::string shown = edited->second;
    StrTrim(shown.data());
    CopyCut(value, shown.c_str(), kDbfTextSize);
  } else {
    *value = 0;
    DbfGetFieldText(&rv->table, field, value);
  }
  return n + std::strlen(value);
}

// The list's lines are the listed fields in order.
int LineField(const RecordViewer* rv, int line) {
  return line >= 0 && line < int(rv->listed.size()) ? rv->listed[size_t(line)] : -1;
}
int SelectedLine(const RecordViewer* rv) {
  return int(SendMessage(Item(rv, IDC_RV_FIELDS), LB_GETCURSEL, 0, 0));
}
int LineCount(const RecordViewer* rv) {
  return int(SendMessage(Item(rv, IDC_RV_FIELDS), LB_GETCOUNT, 0, 0));
}

// Flag and label change together here; LeaveRecord relies on the flag to know whether there is
// something to save.
void SetModified(RecordViewer* rv, bool modified) {
  rv->modified = modified;
  SetText(rv, IDC_RV_MODIFIED, modified ? "modified" : "");
}

// The fields the list shows, in order, into `fields`.
void ListedFields(const RecordViewer* rv, std::vector<int>* fields) {
  fields->clear();
  // With no selection, or an empty one, the whole table is listed. Otherwise the check box
  // decides, and where InitViewer has removed it, the selection stays in force.
  bool all = !rv->display || FieldSelGetCount(rv->display) <= 0 ||
             (Item(rv, IDC_RV_ALL_FIELDS) && IsDlgButtonChecked(rv->dlg, IDC_RV_ALL_FIELDS));
  int count = DbfGetFieldCount(&rv->table);
  if (all) {
    for (int f = 0; f < count; ++f) fields->push_back(f);
    return;
  }
  for (int i = 0; i < FieldSelGetCount(rv->display); ++i) {
    int f = FieldSelGetField(rv->display, i);
    // A selection may name fields this table lacks; they are left out, so the other functions can
    // use listed fields as indexes without checking.
    if (f >= 0 && f < count) fields->push_back(f);
  }
}

// "<prefix><a><middle><b><suffix>" with whole numbers, as "%ld" writes them.
void SetCounter(const RecordViewer* rv, int id, const char* prefix, long a, const char* middle,
                long b, const char* suffix) {
  char text[80];
  // Each write stops before the last byte, which keeps room for the end mark; a part that is too
  // long is cut, not written past the buffer.
  char* end = text + sizeof text;
  char* at = text;
  auto put = [&](const char* part) {
    size_t n = std::min(std::strlen(part), size_t(end - at - 1));
    std::memcpy(at, part, n);
    at += n;
  };
  put(prefix);
  at = std::to_chars(at, end - 1, a).ptr;
  put(middle);
  at = std::to_chars(at, end - 1, b).ptr;
  put(suffix);
  *at = 0;
  SetText(rv, id, text);
}

// Runs after each record is read, since the pick field's text, and so the number of its actions,
// can differ between records. The text is kept for MoreInfo to pass on.
void ReloadActions(RecordViewer* rv) {
  rv->actionCount = 0;
  rv->actionText.clear();
  if (rv->pickField >= 0) {
    char text[kDbfTextSize] = {};
    DbfGetFieldText(&rv->table, rv->pickField, text);
    if (!StrIsBlank(text) && g_actions.count) {
      rv->actionText = text;
      rv->actionCount = g_actions.count(text, rv->path.c_str());
    }
  }
  Enable(rv, IDC_RV_MORE_INFO, rv->actionCount > 0);
}

void ShowFieldInfo(RecordViewer* rv);

// Rebuilds the view from the file: unsaved edits are dropped, so callers ask LeaveRecord first.
// The record must be read before the lines are built, and the lines before the counters and
// buttons that depend on the selection.
void FillFields(RecordViewer* rv) {
  HWND list = Item(rv, IDC_RV_FIELDS);
  // Clearing the list would scroll it to the top; the first visible line is put back below, so
  // stepping keeps the same fields in sight.
  LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);  // one repaint for the whole record
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  rv->edits.clear();
  DbfReadRecord(&rv->table, CurrentRecord(rv), TRUE);
  int firstMemo = -1;
  // A reference, so the list's line-to-field table is renewed along with the lines themselves.
  std::vector<int>& fields = rv->listed;
  ListedFields(rv, &fields);
  size_t longest = 0;
  char line[kLineSize];
  for (int field : fields) {
    longest = std::max(longest, FieldLine(rv, field, line));
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    // The list box ran out of room or failed. Stopping, rather than skipping one line, keeps the
    // line numbers in step with rv->listed.
    if (at < 0) break;
    if (firstMemo < 0 && IsMemo(rv, field)) firstMemo = int(at);
  }
  // Measuring every line is most of a step's cost: the tab stop follows the names, which
  // change only with the fields, and the extent the longest line.
  if (fields != rv->fittedFields || longest != rv->fittedLongest) {
    LbFitTabsAndExtent(list);
    rv->fittedFields = fields;
    rv->fittedLongest = longest;
  }
  if (top > 0) SendMessage(list, LB_SETTOPINDEX, WPARAM(top), 0);
  // Selects the first memo so that ShowFieldInfo displays its text at once; without a memo, -1
  // clears the selection.
  SendMessage(list, LB_SETCURSEL, WPARAM(firstMemo), 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  // Records are shown counting from 1: record 0 of 25 reads "Record 1 of 25". For a new record -1
  // + 1 gives "Record 0".
  SetCounter(rv, IDC_RV_RECORD, "Record ", long(CurrentRecord(rv) + 1), " of ",
             long(DbfGetRecordCount(&rv->table)), "");
  SetCounter(rv, IDC_RV_SELECTED, "(#", long(RecListGetPosition(rv->selection) + 1), " of ",
             long(RecListGetCount(rv->selection)), " selected)");
  SetModified(rv, false);
  // After the record is read, because it takes the pick field's text from the table.
  ReloadActions(rv);
  Enable(rv, IDC_RV_PREV, !rv->newRecord && !RecListAtStart(rv->selection));
  Enable(rv, IDC_RV_NEXT, !rv->newRecord && !RecListAtEnd(rv->selection));
  ShowFieldInfo(rv);
}

// Refreshes what depends on the selected line: the info text, the field's description, the memo
// button and the Edit button. With nothing selected both texts are emptied and the two buttons
// hidden and disabled.
void ShowFieldInfo(RecordViewer* rv) {
  int line = SelectedLine(rv);
  int field = line >= 0 ? LineField(rv, line) : -1;
  std::string info, desc;
  bool memo = field >= 0 && IsMemo(rv, field);
  if (field >= 0) {
    // Sized above kLineSize, because LB_GETTEXT takes no buffer length: a line needs 82 bytes
    // beyond name and value, and this has 100.
    char text[kDbfMaxNameLength + kDbfTextSize + 100] = {};
    SendMessage(Item(rv, IDC_RV_FIELDS), LB_GETTEXT, WPARAM(line), reinterpret_cast<LPARAM>(text));
    info = text;
    for (char& c : info)
      if (c == '\t') c = ' ';
    LPCSTR described = DbfFieldDescLookup(&rv->fieldDescs, DbfGetFieldName(&rv->table, field));
    if (described && *described)
      desc = std::string(DbfGetFieldName(&rv->table, field)) + ": " + described;
    if (memo) {
      // For a memo the real text replaces the placeholder copied from the list line.
      LPCSTR text2 = DbfReadMemo(&rv->table, field, "|~!^");
      info = text2 ? text2 : "";
    }
  }
  SetText(rv, IDC_RV_INFO, info.c_str());
  SetText(rv, IDC_RV_FIELD_DESC, desc.c_str());
  if (HWND show = Item(rv, IDC_RV_SHOW_MEMO)) ShowWindow(show, memo ? SW_SHOW : SW_HIDE);
  Enable(rv, IDC_RV_EDIT, field >= 0 && RecordViewerCanEditField(rv, field));
}

// Disabled as a group while a field is being edited, so that the record cannot be changed or left
// halfway. Not every dialog has them all; Enable passes over a missing control.
constexpr int kBrowsingIds[] = {
    IDC_RV_ALL_FIELDS, IDC_RV_PREV,      IDC_RV_NEXT,         IDC_RV_MORE_INFO, IDOK,
    IDC_RV_EDIT,       IDC_RV_EDIT_ALL,  IDC_RV_HELP,         IDC_RV_COPY,      IDC_RV_APPEND,
    IDC_RV_FIELDS,     IDC_RV_SHOW_MEMO, IDC_RV_DESCRIBE_ALL, IDC_RV_LINKS,     IDC_RV_DISPLAY,
    IDC_RV_LINK_ALL};
constexpr int kEditorIds[] = {IDC_RV_EDITOR_GROUP, IDC_RV_EDITOR_NAME, IDC_RV_EDITOR_TYPE,
                              IDC_RV_EDITOR_VALUE, IDC_RV_EASTING,     IDC_RV_NORTHING,
                              IDC_RV_LONGITUDE,    IDC_RV_LATITUDE,    IDC_RV_EDITOR_OK,
                              IDC_RV_EDITOR_CANCEL};

// Browsing controls come back as their own conditions allow.
void RestoreBrowsing(RecordViewer* rv) {
  // Enables the whole group first, then each line below takes back what its own condition forbids.
  // A new browsing control with a condition needs its line here too.
  for (int id : kBrowsingIds) Enable(rv, id, true);
  Enable(rv, IDC_RV_EDIT_ALL, !rv->readOnly);
  Enable(rv, IDC_RV_DESCRIBE_ALL, DbfFieldDescGetCount(&rv->fieldDescs) > 0);
  Enable(rv, IDC_RV_MORE_INFO, rv->actionCount > 0);
  Enable(rv, IDC_RV_PREV, !rv->newRecord && !RecListAtStart(rv->selection));
  Enable(rv, IDC_RV_NEXT, !rv->newRecord && !RecListAtEnd(rv->selection));
  bool links = rv->linkCount > 0;
  for (int id : {IDC_RV_LINK_GROUP, IDC_RV_LINKS, IDC_RV_DISPLAY, IDC_RV_LINK_ALL})
    Enable(rv, id, links);
  // With "all links" checked there is no single link to choose, so the list of links goes grey
  // again.
  if (links && IsDlgButtonChecked(rv->dlg, IDC_RV_LINK_ALL)) Enable(rv, IDC_RV_LINKS, false);
  RecordViewerEnableAppend(rv->dlg, IDC_RV_APPEND);
  // Comes last because the loop above has enabled Edit, which depends on the selected field.
  ShowFieldInfo(rv);
}

// Switches the dialog between browsing and editing. Ending an edit sets editLine to -1, so a
// caller that still needs the line must keep a copy first, as CommitEdit does.
void SetEditMode(RecordViewer* rv, bool editing) {
  if (editing) {
    for (int id : kBrowsingIds) Enable(rv, id, false);
  }
  for (int id : kEditorIds)
    if (HWND w = Item(rv, id)) ShowWindow(w, editing ? SW_SHOW : SW_HIDE);
  if (!editing) {
    rv->editLine = -1;
    RestoreBrowsing(rv);
    SetFocus(Item(rv, IDC_RV_FIELDS));
  }
}

// False, with nothing changed, when the line has no field or the field may not be edited; EditNext
// uses this to pass over such lines.
bool StartEdit(RecordViewer* rv, int line) {
  int field = line >= 0 ? LineField(rv, line) : -1;
  if (field < 0 || !RecordViewerCanEditField(rv, field)) return false;
  SendMessage(Item(rv, IDC_RV_FIELDS), LB_SETCURSEL, WPARAM(line), 0);
  // From here on, editLine at 0 or above is what tells Command and the dialog procedure that an
  // edit is open.
  rv->editLine = line;
  SetText(rv, IDC_RV_EDITOR_NAME, DbfGetFieldName(&rv->table, field));
  char text[64];
  std::snprintf(text, sizeof text, "Type: %c,  Length: %d", DbfGetFieldType(&rv->table, field),
                DbfGetFieldLength(&rv->table, field));
  SetText(rv, IDC_RV_EDITOR_TYPE, text);
  HWND value = Item(rv, IDC_RV_EDITOR_VALUE);
  SendMessage(value, EM_LIMITTEXT, WPARAM(DbfGetFieldLength(&rv->table, field)), 0);
  std::string shown;
  auto edited = rv->edits.find(field);
  // An earlier edit of this record is offered again instead of the value in the file, so a second
  // edit goes on from the first.
  if (edited != rv->edits.end()) {
    shown = edited->second;
    StrTrim(shown.data());
    // StrTrim shortens the text in place but not the string's own length; assigning from the C
    // string brings the length into line, which the comparison in CommitEdit needs.
    shown = shown.c_str();
  } else {
    char current[kDbfTextSize] = {};
    DbfGetFieldText(&rv->table, field, current);
    shown = current;
  }
  rv->editShown = shown;
  SetWindowText(value, shown.c_str());
  SetEditMode(rv, true);
  SetFocus(value);
  SendMessage(value, EM_SETSEL, 0, -1);
  return true;
}

// The next editable line after `line` in an Edit All run; false at the end.
bool EditNext(RecordViewer* rv, int line) {
  for (int next = line + 1; next < LineCount(rv); ++next)
    if (StartEdit(rv, next)) return true;
  return false;
}

// Takes the editor's text as the field's new value. Three outcomes: unchanged text closes the
// editor, a value that does not fit the field keeps it open, and a good one goes into rv->edits.
// The file itself is written by RecordViewerSave.
void CommitEdit(RecordViewer* rv) {
  // Copied now, because SetEditMode resets rv->editLine before EditNext asks for the line to go on
  // from.
  int line = rv->editLine;
  int field = LineField(rv, line);
  char typed[kDbfTextSize + 8] = {};
  GetDlgItemText(rv->dlg, IDC_RV_EDITOR_VALUE, typed, sizeof typed);
  // A value left as it was shown is no edit: the stored bytes (quotes, alignment, digits the
  // display shortened) stay as they are.
  if (rv->editShown == typed) {
    SetEditMode(rv, false);
    if (rv->editAll && !EditNext(rv, line)) rv->editAll = false;
    return;
  }
  DbfFieldDesc desc = rv->table.fields[size_t(field)];
  std::string stored, error;
  // A refused value leaves the editor open with the typed text, and an Edit All run stays on this
  // field until it is accepted or cancelled.
  if (!RecordViewerFormatValue(desc, typed, &stored, &error)) {
    MessageBox(rv->dlg, error.c_str(), rv->path.c_str(), MB_OK | MB_ICONEXCLAMATION);
    SetFocus(Item(rv, IDC_RV_EDITOR_VALUE));
    return;
  }
  // Must come before FieldLine, which prefers rv->edits to the table and would otherwise show the
  // old value.
  rv->edits[field] = stored;
  HWND list = Item(rv, IDC_RV_FIELDS);
  char text[kLineSize];
  FieldLine(rv, field, text);
  // A list box cannot change a line's text, so the line is removed and inserted at the same index;
  // that loses the selection, which is set again after it.
  SendMessage(list, LB_DELETESTRING, WPARAM(line), 0);
  SendMessage(list, LB_INSERTSTRING, WPARAM(line), reinterpret_cast<LPARAM>(text));
  SendMessage(list, LB_SETCURSEL, WPARAM(line), 0);
  SetModified(rv, true);
  SetEditMode(rv, false);
  if (rv->editAll && !EditNext(rv, line)) rv->editAll = false;
}

// Drops the open field and ends an Edit All run; values committed earlier in the run stay in
// rv->edits.
void CancelEdit(RecordViewer* rv) {
  rv->editAll = false;
  SetEditMode(rv, false);
}

// Types a picked coordinate into the open field and commits it at once; it passes the same checks
// as typed text. Indexes 0 and 1 are metres, 2 and 3 degrees, which holds only for a point.
void PutPlaceValue(RecordViewer* rv, int index) {
  if (!rv->place) return;
  // Nine digits read back to the same float: "%g" would round a northing to tens of metres.
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", double(rv->place->values[index]));
  SetText(rv, IDC_RV_EDITOR_VALUE, text);
  CommitEdit(rv);
}

// Handles a modified record before it is left: true when the viewer may go on.
bool LeaveRecord(RecordViewer* rv) {
  if (rv->newRecord) {
    // A filled-in new record is saved without a question; if that fails the viewer stays on it.
    if (rv->modified) return RecordViewerSave(rv) != FALSE;
    return MessageBox(rv->dlg,
                      "This new record is empty and will not be saved....\nAre you sure you want "
                      "to discard it?",
                      rv->path.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  if (!rv->modified) return true;
  int answer = MessageBox(rv->dlg, "Record has been modified...\nUpdate record in file?",
                          rv->path.c_str(), MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION);
  // Cancel stays on the record with its edits. Yes goes on only if the save succeeds.
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) return RecordViewerSave(rv) != FALSE;
  // "No" leaves rv->modified set; Step uses this to see that the screen still shows edits that
  // were given up.
  return true;
}

void Step(RecordViewer* rv, bool forward) {
  if (!LeaveRecord(rv)) return;
  BOOL moved = forward ? RecListNext(rv->selection) : RecListPrev(rv->selection);
  // At the end of the selection there is no move, but after a "No" the list is still filled again,
  // so the given-up edits give way to the stored values.
  if (moved || rv->modified) FillFields(rv);
}

// Copies the lines as listed, so unsaved edits and memo placeholders go to the clipboard too. The
// copy may make appending possible, so that button is looked at again.
void CopyRecord(RecordViewer* rv, BOOL append) {
  char header[MAX_PATH + 40];
  std::snprintf(header, sizeof header, "Record %ld in %s", long(CurrentRecord(rv) + 1),
                rv->path.c_str());
  ClipCopyListBoxText(rv->dlg, Item(rv, IDC_RV_FIELDS), header, 0, -1, append, FALSE);
  RecordViewerEnableAppend(rv->dlg, IDC_RV_APPEND);
}

// Uses the text ReloadActions stored for this record, not an unsaved edit of the pick field.
void MoreInfo(RecordViewer* rv) {
  if (!g_actions.run || rv->actionCount <= 0) return;
  RECT r{};
  GetWindowRect(Item(rv, IDC_RV_MORE_INFO), &r);
  // Screen coordinates, one pixel inside the button's top left corner, so a menu opens over the
  // button.
  POINT at{r.left + 1, r.top + 1};
  g_actions.run(rv->dlg, rv->actionText.c_str(), rv->path.c_str(), rv->place, at,
                rv->alwaysShowMenu, rv->actionCaption.c_str());
}

BOOL InitViewer(HWND dlg, RecordViewer* rv) {
  // Has to come first: the dialog procedure finds the viewer through this pointer and ignores
  // messages until it is set.
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(rv));
  rv->dlg = dlg;
  SetWindowText(dlg, rv->path.c_str());
  SetDlgItemText(dlg, IDC_RV_DESCRIPTION, rv->description.c_str());
  // The "all fields" box makes sense only if the selection hides something: 5 of 12 fields is a
  // subset, 12 of 12 or none is not.
  bool subset = rv->display && FieldSelGetCount(rv->display) > 0 &&
                FieldSelGetCount(rv->display) < DbfGetFieldCount(&rv->table);
  if (!rv->topLevel || !subset) Remove(rv, IDC_RV_ALL_FIELDS);
  if (!StrIsBlank(rv->actionCaption.c_str()))
    SetDlgItemText(dlg, IDC_RV_MORE_INFO, rv->actionCaption.c_str());
  // Only a point has one easting, northing, longitude and latitude to offer; an extent keeps
  // ranges in the same values.
  if (!rv->place || rv->place->kind != 0)
    for (int id : {IDC_RV_EASTING, IDC_RV_NORTHING, IDC_RV_LONGITUDE, IDC_RV_LATITUDE})
      Remove(rv, id);
  RecordViewerFillLinks(rv);
  // Measured before SetMenu, since adding the bar is what shrinks the client area.
  RECT before;
  GetClientRect(dlg, &before);
  if (rv->topLevel) {
    SetMenu(dlg, RecordViewerBuildLinkMenu(rv));
  } else if (HMENU bar = rv->owner ? GetMenu(rv->owner) : nullptr) {
    rv->lentMenu = bar;  // handed back before the dialog goes, so that it is not destroyed
    SetMenu(dlg, bar);
  }
  // The menu bar's height comes out of the client area: the window grows by it, so that
  // the template's last rows stay in view.
  RECT after, frame;
  GetClientRect(dlg, &after);
  // If the client area was 300 high and is 280 with the bar, grow is 20 and the window gets 20
  // taller; with no menu it is 0 and the size stays.
  const int grow = (before.bottom - before.top) - (after.bottom - after.top);
  if (grow > 0 && GetWindowRect(dlg, &frame))
    SetWindowPos(dlg, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Needs the controls removed above to be gone already, since ListedFields looks for the check
  // box; SetEditMode then uses the action count found here.
  FillFields(rv);
  SetEditMode(rv, false);
  return TRUE;
}

void Close(RecordViewer* rv) {
  if (!LeaveRecord(rv)) return;
  // A window's menu is destroyed with it, so the owner's bar is taken off before the dialog ends.
  if (rv->lentMenu) SetMenu(rv->dlg, nullptr);
  rv->lentMenu = nullptr;
  EndDialog(rv->dlg, 1);
}

// The first switch holds what may happen during an edit; the second is reached only while
// browsing. A new command belongs in the first only if it can cope with an open field.
void Command(RecordViewer* rv, int id, int code) {
  bool editing = rv->editLine >= 0;
  switch (id) {
    case IDOK:
    case IDCANCEL:
      // During an edit, OK does nothing and Cancel closes just the field editor; outside one, both
      // close the viewer after LeaveRecord agrees.
      if (editing) {
        if (id == IDCANCEL) CancelEdit(rv);
        return;
      }
      Close(rv);
      return;
    case IDC_RV_EDITOR_OK:
      if (editing) CommitEdit(rv);
      return;
    case IDC_RV_EDITOR_CANCEL:
      if (editing) CancelEdit(rv);
      return;
    case IDC_RV_EASTING: PutPlaceValue(rv, 0); return;
    case IDC_RV_NORTHING: PutPlaceValue(rv, 1); return;
    case IDC_RV_LONGITUDE: PutPlaceValue(rv, 2); return;
    case IDC_RV_LATITUDE: PutPlaceValue(rv, 3); return;
    default: break;
  }
  if (editing) return;
  switch (id) {
    case IDC_RV_FIELDS:
      if (code == LBN_SELCHANGE) ShowFieldInfo(rv);
      if (code == LBN_DBLCLK) StartEdit(rv, SelectedLine(rv));
      return;
    case IDC_RV_EDIT: StartEdit(rv, SelectedLine(rv)); return;
    case IDC_RV_EDIT_ALL:
      rv->editAll = true;
      if (!StartEdit(rv, 0) && !EditNext(rv, 0)) rv->editAll = false;
      return;
    case IDC_RV_PREV: Step(rv, false); return;
    case IDC_RV_NEXT: Step(rv, true); return;
    case IDC_RV_ALL_FIELDS:
      if (LeaveRecord(rv))
        FillFields(rv);
      else
        CheckDlgButton(rv->dlg, id, IsDlgButtonChecked(rv->dlg, id) ? BST_UNCHECKED : BST_CHECKED);
      return;
    case IDC_RV_MORE_INFO: MoreInfo(rv); return;
    case IDC_RV_COPY: CopyRecord(rv, FALSE); return;
    case IDC_RV_APPEND: CopyRecord(rv, TRUE); return;
    case IDC_RV_HELP: HelpShowCommonDialogTopic(rv->dlg, IDC_RV_HELP); return;
    case IDC_RV_SHOW_MEMO: {
      int line = SelectedLine(rv);
      int field = line >= 0 ? LineField(rv, line) : -1;
      if (field >= 0 && IsMemo(rv, field)) {
        LPCSTR text = DbfReadMemo(&rv->table, field, "|~!^");
        RecordViewerShowMemo(rv->dlg, DbfGetFieldName(&rv->table, field), text ? text : "");
      }
      return;
    }
    case IDC_RV_DESCRIBE_ALL: RecordViewerDescribeAll(rv); return;
    case IDC_RV_LINK_ALL:
      // The single choice and "all links" exclude each other; IDC_RV_DISPLAY follows the same box.
      Enable(rv, IDC_RV_LINKS, !IsDlgButtonChecked(rv->dlg, IDC_RV_LINK_ALL));
      return;
    case IDC_RV_DISPLAY:
      if (IsDlgButtonChecked(rv->dlg, IDC_RV_LINK_ALL))
        RecordViewerShowAllData(rv);
      else
        RecordViewerDisplayLink(rv);
      return;
    default: return;
  }
}

}  // namespace

INT_PTR DLGPROCSHOWDBF(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return InitViewer(dlg, reinterpret_cast<RecordViewer*>(lParam));
  RecordViewer* rv = ViewerOf(dlg);
  // Messages arrive before WM_INITDIALOG has stored the viewer; they get the default handling.
  if (!rv) return FALSE;
  if (RecordViewerDragByClient(dlg, msg, wParam, lParam)) return TRUE;
  switch (msg) {
    case WM_COMMAND: Command(rv, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_ACTIVATE:
    case WM_CLIPBOARDUPDATE:
      if (rv->editLine < 0) RecordViewerEnableAppend(dlg, IDC_RV_APPEND);  // not while editing
      return FALSE;
    // Sent on as Cancel, so closing the window during an edit ends the edit first, and a second
    // close leaves the viewer.
    case WM_CLOSE: Command(rv, IDCANCEL, 0); return TRUE;
    default: return FALSE;
  }
}

void RecordViewerSetActions(const RecordViewerActions& actions) { g_actions = actions; }

// Opens the table, selects the records and runs the dialog until it is closed. dictionaries must
// not be null; place, display and protect are kept as pointers and must stay valid for the whole
// run.
int RecordViewerRun(HWND owner, BOOL topLevel, RecordViewerDictionaries* dictionaries,
                    LPCSTR dbfPath, LPCSTR selection, int pickField, const PickedPlace* place,
                    const FieldSelection* display, const FieldSelection* protect,
                    LPCSTR actionCaption, BOOL alwaysShowMenu) {
  RecordViewer rv;
  rv.path = dbfPath ? dbfPath : "";
  rv.owner = owner;
  rv.topLevel = topLevel != FALSE;
  rv.dictionaries = dictionaries;
  rv.place = place;
  rv.display = display;
  rv.protect = protect;
  rv.actionCaption = actionCaption ? actionCaption : "";
  rv.alwaysShowMenu = alwaysShowMenu;
  rv.description = DbfCatalogGetDescription(&dictionaries->catalog, rv.path.c_str());
  char descPath[MAX_PATH] = {};
  DbfCatalogGetFieldFile(&dictionaries->catalog, rv.path.c_str(), descPath);
  // A catalogued description table that cannot be read ends the viewer; an uncatalogued table
  // simply has no descriptions.
  if (!DbfFieldDescNew(&rv.fieldDescs, rv.path.c_str(), descPath)) return kRecordViewerNotRun;
  int version = -1;
  if (!DbfOpen(&rv.table, rv.path.c_str(), &version, TRUE)) {
    // A version still at -1 means that DbfOpen read none, so the message appears only for a table
    // whose version is known but not supported.
    if (version != -1) {
      char text[80];
      std::snprintf(text, sizeof text, "Error: DBF version %d not supported", version);
      MessageBox(owner, text, rv.path.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return kRecordViewerNotRun;
  }
  rv.readOnly = FileIsReadOnly(rv.path.c_str()) != 0;
  // The special value looks the column up by name; a number past the last field becomes -1, which
  // ReloadActions takes as no actions. In a table of 6 fields, 5 is kept and 6 becomes -1.
  rv.pickField = pickField == kRecordViewerPickFieldByName
                     ? DbfFindField(&rv.table, "PICKACTION")
                     : (pickField < DbfGetFieldCount(&rv.table) ? pickField : -1);
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  rv.selection = DbfSelectRecords(&rv.table, selection ? selection : "");
  SetCursor(old);
  int result = kRecordViewerNotRun;
  // With nothing selected no dialog opens, and the caller gets kRecordViewerNotRun.
  if (rv.selection && RecListGetCount(rv.selection) > 0) {
    RecListRewind(rv.selection);
    // RecListNext after the rewind puts the list on its first record. A negative number there
    // marks a new record to be filled in.
    RecListNext(rv.selection);
    rv.newRecord = RecListGetCurrent(rv.selection) < 0;
    // The dialog is modal, so the viewer on this stack frame outlives it. Its own result is not
    // used: newSaved tells whether a new record was written.
    DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_RECORD_VIEWER), owner, DLGPROCSHOWDBF,
                   reinterpret_cast<LPARAM>(&rv));
    result = rv.newSaved ? kRecordViewerNewSaved : kRecordViewerRan;
  }
  RecListDelete(rv.selection, 1);
  DbfClose(&rv.table);
  DbfFieldDescClear(&rv.fieldDescs);
  return result;
}

int ShowDbfRecords(HWND owner, LPCSTR /*caption*/, LPCSTR dbfPath, LPCSTR zfilesFolder,
                   LPCSTR zlinksFolder, LPCSTR selection, int pickField, LPCSTR actionCaption,
                   BOOL alwaysShowActionMenu, const PickedPlace* place,
                   const FieldSelection* display, const FieldSelection* protect) {
  if (!dbfPath || StrIsBlank(dbfPath)) return kRecordViewerNotRun;
  // Without a folder the table's own path is used; a directory gets a closing "/", so "/data/z"
  // becomes "/data/z/", and a name that is no directory is passed as it is.
  auto where = [dbfPath](LPCSTR folder) {
    if (!folder || StrIsBlank(folder)) return std::string(dbfPath);
    std::string path = folder;
    if (PathIsDirectory(folder) && !PathIsSeparator(path.back())) path += '/';
    return path;
  };
  // Each top-level viewer has dictionaries of its own, so one opened from an action leaves
  // those of the viewer it came from alone.
  RecordViewerDictionaries dictionaries;
  DbfCatalogNew(&dictionaries.catalog, where(zfilesFolder).c_str());
  DbfLinksNew(&dictionaries.links, where(zlinksFolder).c_str());
  int result = RecordViewerRun(owner, TRUE, &dictionaries, dbfPath, selection, pickField, place,
                               display, protect, actionCaption, alwaysShowActionMenu);
  // Cleared only after the run, which reads the dictionaries through a pointer.
  DbfCatalogClear(&dictionaries.catalog);
  DbfLinksClear(&dictionaries.links);
  return result;
}
