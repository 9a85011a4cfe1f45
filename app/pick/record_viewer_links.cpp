// The record viewer's links into other tables ("zlinks.dbf"): the linked-tables box, a nested
// viewer of a linked table, the information-only menu of the link structure, and All Data
// (dialog 226), everything reachable from the record, each table once.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/pick/record_viewer_internal.h"
#include "library/clipboard.h"
#include "library/paths.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/viewer_ids.h"

namespace {

// Follows the dictionary's links from a record into other tables. A chosen combo entry is turned
// by RecordViewerLinkTarget into a path and a selection, which open a nested viewer. The link menu
// and All Data instead walk on from table to table by recursion: the menu looks only at field
// names, All Data reads the records and gathers its lines before the dialog opens. Both walks keep
// their depth marks in the shared link table, so each resets them before it starts. A table marked
// no deeper than the current one is not entered again, which ends circular links.
constexpr int kAllDataLineMax = 287;

// The sizes are compared first because std::equal here reads as many characters from b as a has,
// and would run past a shorter b.
bool SameNameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for a negative int other than EOF, and a plain char above 127
           // may be negative, hence the cast.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string ToPath(const std::string& from, const DbfLink& link) {
  char path[MAX_PATH] = {};
  std::snprintf(path, sizeof path, "%s", link.toFile.c_str());
  if (!PathHasExtension(path, nullptr)) {
    // Built in a string of its own, since snprintf may not read from the buffer it is writing to.
    std::string with = std::string(path) + ".dbf";
    std::snprintf(path, sizeof path, "%s", with.c_str());
  }
  PathMakeAbsolute(from.c_str(), path);
  return path;
}

// Links of the table whose from-field is the field.
std::vector<int> LinksFromField(const DbfLinkTable* links, LPCSTR table, LPCSTR field) {
  // The result holds indexes into the link table, in its order, and is empty when the field leads
  // nowhere.
  std::vector<int> found;
  for (int i = 0; i < DbfLinksGetCount(links); ++i) {
    const DbfLink* link = DbfLinksGetLink(links, i);
    if (DbfLinkMatchesFromFile(link, table) && SameNameNoCase(link->fromField, field))
      found.push_back(i);
  }
  return found;
}

// With the description "Soils" the label is "Soils (soils.dbf)"; with no description it is the
// bare file name.
std::string TableLabel(const DbfCatalog* catalog, const std::string& path) {
  std::string desc = DbfCatalogGetDescription(catalog, path.c_str());
  std::string name = PathGetFileName(path.c_str());
  return desc.empty() ? name : desc + " (" + name + ")";
}

// Menu popups: one per table, an item per link, a popup of its own for a table not reached
// at a lower depth.
HMENU BuildTableMenu(RecordViewerDictionaries* d, const std::string& path, int depth) {
  // The table is opened just to read its field names. Null tells the caller that it could not be
  // opened, and no popup is then attached.
  DbfFile table;
  if (!DbfOpen(&table, path.c_str(), nullptr, TRUE)) return nullptr;
  // Marked before its links are followed, so that a link back to this table finds the mark and
  // becomes a plain item instead of endless recursion.
  DbfLinksSetDepth(&d->links, path.c_str(), depth);
  HMENU menu = CreatePopupMenu();
  // The items carry the command id 0, so choosing one names no command: the menu only informs.
  AppendMenu(menu, MF_STRING, 0, PathGetFileName(path.c_str()));
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  for (int f = 0; f < DbfGetFieldCount(&table); ++f) {
    LPCSTR field = DbfGetFieldName(&table, f);
    // Going through the fields first puts the items in the table's field order rather than in the
    // order of the link table.
    for (int i : LinksFromField(&d->links, path.c_str(), field)) {
      const DbfLink& link = *DbfLinksGetLink(&d->links, i);
      std::string to = ToPath(path, link);
      char text[MAX_PATH + 40];
      std::snprintf(text, sizeof text, "%s -> %s", field, PathGetFileName(to.c_str()));
      std::string found;
      if (!PathFindExisting(to.c_str(), &found)) continue;  // left out quietly
      // If A at depth 0 links to B, B is marked 1 and gets a popup. A link from B back to A
      // compares 0 with 1 and falls through to the plain item. Two links from A to B each get a
      // popup, because 1 is still deeper than 0.
      if (DbfLinksGetDepth(&d->links, to.c_str()) > depth) {
        if (HMENU sub = BuildTableMenu(d, to, depth + 1))
          AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
        // Also reached when the linked table could not be opened: such a link then has neither
        // popup nor plain item.
        continue;
      }
      AppendMenu(menu, MF_STRING, 0, text);
    }
  }
  DbfClose(&table);
  return menu;
}

// What one All Data walk hands to its dialog. The walk fills the lines; the dialog's start then
// sets the window and counts how many lines the list box took or refused.
struct AllDataRun {
  RecordViewer* rv = nullptr;
  std::vector<std::string> lines;
  HWND dlg = nullptr;
  int added = 0;
  int refused = 0;
};

// The one way into the line list, so the length limit holds for headings and separators as well as
// for fields.
void Emit(AllDataRun* run, std::string line) {
  if (line.size() > size_t(kAllDataLineMax)) line.resize(size_t(kAllDataLineMax));
  run->lines.push_back(line);
}

// Declared ahead because ListTable and ListLinks call each other, once for each level of links.
void ListTable(AllDataRun* run, DbfFile* table, LONG record, int depth, bool header);

void ListRecordFields(AllDataRun* run, DbfFile* table, int depth) {
  int width = DbfGetLongestNameLength(table);
  // Two blanks deeper than the record's own heading: at depth 1 the heading has 2 and its fields
  // have 4.
  std::string indent(size_t(depth * 2 + 2), ' ');
  for (int f = 0; f < DbfGetFieldCount(table); ++f) {
    std::string value;
    if (DbfIsMemoField(table, f)) {
      LPCSTR memo = DbfReadMemo(table, f, "|~!^");
      value = memo ? memo : "";
      // A memo may hold line breaks, but each field is one line of the list. A CR LF pair becomes
      // two blanks.
      std::replace(value.begin(), value.end(), '\r', ' ');
      std::replace(value.begin(), value.end(), '\n', ' ');
    } else {
      char text[kDbfTextSize] = {};
      DbfGetFieldText(table, f, text);
      value = text;
    }
    char line[kDbfTextSize + 400];
    // The names are padded to the longest in the table so that the colons line up. A memo too long
    // for the buffer is cut here, and Emit shortens the line further.
    std::snprintf(line, sizeof line, "%s%-*s: %s", indent.c_str(), width, DbfGetFieldName(table, f),
                  value.c_str());
    Emit(run, line);
  }
}

// The record being listed must be the table's current one, because RecordViewerLinkTarget takes
// the link value from it.
void ListLinks(AllDataRun* run, DbfFile* table, int depth) {
  RecordViewerDictionaries* d = run->rv->dictionaries;
  std::string path = DbfGetPath(table);
  for (int f = 0; f < DbfGetFieldCount(table); ++f) {
    for (int i : LinksFromField(&d->links, path.c_str(), DbfGetFieldName(table, f))) {
      const DbfLink& link = *DbfLinksGetLink(&d->links, i);
      std::string to, selection;
      if (!RecordViewerLinkTarget(run->rv, table, link, &to, &selection)) continue;
      // From depth 0, a table marked 0 is skipped, while one marked 1 by an earlier link of the
      // same record is listed again for this link's own selection.
      if (DbfLinksGetDepth(&d->links, to.c_str()) <= depth) continue;  // reached already
      DbfLinksSetDepth(&d->links, to.c_str(), depth + 1);
      DbfFile linked;
      // Stays -1 unless the open reports a version, which tells an unsupported table from one that
      // failed otherwise. Only the first kind raises a message box; both are then listed as having
      // no further information.
      int version = -1;
      RecordNumberList* list = nullptr;
      if (DbfOpen(&linked, to.c_str(), &version, TRUE))
        list = DbfSelectRecords(&linked, selection.c_str());
      else if (version != -1) {
        char text[80];
        std::snprintf(text, sizeof text, "Error: DBF version %d not supported", version);
        MessageBox(run->rv->dlg, text, to.c_str(), MB_OK | MB_ICONEXCLAMATION);
      }
      // A table that did not open and a selection without matches both count as 0 and get the same
      // line.
      int count = list ? RecListGetCount(list) : 0;
      if (count == 0) {
        Emit(run, "-----");
        Emit(run, std::string(PathGetFileName(to.c_str())) + ": " + kRecordViewerNoFurther);
      } else if (count == 1) {
        // A single match carries the table's label in its own heading. Several matches share one
        // heading above them and are then told apart by record number alone.
        ListTable(run, &linked, list->entries[0], depth + 1, true);
      } else {
        char head[MAX_PATH + 200];
        // This is the indent that a heading at depth + 1 would get: 2 * depth + 2.
        std::snprintf(head, sizeof head, "%s%s", std::string(size_t(depth * 2 + 2), ' ').c_str(),
                      TableLabel(&d->catalog, to).c_str());
        Emit(run, "-----");
        Emit(run, head);
        for (int k = 0; k < count; ++k)
          ListTable(run, &linked, list->entries[size_t(k)], depth + 1, false);
      }
      RecListDelete(list, 1);
      DbfClose(&linked);
      // The next link takes its value from the record held in this table, so that record is read
      // back first.
      DbfReadRecord(table, DbfGetRecordNumber(table), TRUE);
    }
  }
}

void ListTable(AllDataRun* run, DbfFile* table, LONG record, int depth, bool header) {
  // A record that cannot be read adds no lines, and its links are not followed.
  if (!DbfReadRecord(table, record, TRUE)) return;
  std::string indent(size_t(depth * 2), ' ');
  char text[MAX_PATH + 200];
  if (header) {
    // The separator stands between tables, so the first heading of the list goes without one.
    if (!run->lines.empty()) Emit(run, "-----");
    // Records are counted from 0 inside and from 1 on screen: record 4 is shown as "(#5)".
    std::snprintf(text, sizeof text, "%s%s (#%ld)", indent.c_str(),
                  TableLabel(&run->rv->dictionaries->catalog, DbfGetPath(table)).c_str(),
                  long(record + 1));
  } else {
    std::snprintf(text, sizeof text, "%s(#%ld)", indent.c_str(), long(record + 1));
  }
  Emit(run, text);
  ListRecordFields(run, table, depth);
  ListLinks(run, table, depth);
}

BOOL InitAllData(HWND dlg, AllDataRun* run) {
  SetWindowLongPtr(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  run->dlg = dlg;
  HWND list = GetDlgItem(dlg, IDC_ALD_LIST);
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
  for (const std::string& line : run->lines) {
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    // A refused line is counted and the loop goes on, so the dialog can say how much is absent
    // from the list.
    if (at == LB_ERRSPACE || at < 0)
      ++run->refused;
    else
      ++run->added;
  }
  HDC dc = GetDC(list);
  // A DC fresh from GetDC does not carry the list's font, so the same font is selected before
  // measuring. The old one goes back before the release.
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  SendMessage(list, LB_SETHORIZONTALEXTENT, WPARAM(255 * metrics.tmAveCharWidth), 0);
  char text[120];
  int n = std::snprintf(text, sizeof text, "%d lines", run->added);
  // The second part is written over the first one's terminator: 1200 lines taken and 3 refused
  // read "1200 lines (+3 not added for lack of space)".
  if (run->refused > 0)
    std::snprintf(text + n, sizeof text - size_t(n), " (+%d not added for lack of space)",
                  run->refused);
  SetDlgItemText(dlg, IDC_ALD_COUNT, text);
  return TRUE;
}

}  // namespace

INT_PTR DLGPROCSHOWALLDATA(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return InitAllData(dlg, reinterpret_cast<AllDataRun*>(lParam));
  auto* run = reinterpret_cast<AllDataRun*>(GetWindowLongPtr(dlg, DWLP_USER));
  // Windows sends some messages before WM_INITDIALOG, when the pointer is not yet stored.
  if (!run) return FALSE;
  if (RecordViewerDragByClient(dlg, msg, wParam, lParam)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL: EndDialog(dlg, 1); return TRUE;
    case IDC_ALD_COPY:
      ClipCopyListBoxText(dlg, GetDlgItem(dlg, IDC_ALD_LIST), "All data records", 0, -1, FALSE,
                          FALSE);
      // The list does not change while the dialog is open, so one copy is enough.
      EnableWindow(GetDlgItem(dlg, IDC_ALD_COPY), FALSE);
      return TRUE;
    default: return FALSE;
  }
}

// Examples: "Soils (soils.dbf, CODE->ID)" with a description, "soils.dbf, CODE->ID" without. When
// both fields have the same name, letter case aside, it is given once.
std::string RecordViewerLinkLabel(const RecordViewer* rv, const DbfLink& link) {
  std::string to = ToPath(rv->path, link);
  std::string desc = DbfCatalogGetDescription(&rv->dictionaries->catalog, to.c_str());
  std::string label = desc;
  if (!desc.empty()) label += " (";
  label += PathGetFileName(to.c_str());
  label += ", " + link.fromField;
  if (!SameNameNoCase(link.fromField, link.toField)) label += "->" + link.toField;
  if (!desc.empty()) label += ")";
  return label;
}

BOOL RecordViewerLinkTarget(const RecordViewer* /*rv*/, DbfFile* from, const DbfLink& link,
                            std::string* toPath, std::string* selection) {
  int field = DbfFindField(from, link.fromField.c_str());
  // Without the from-field there is no value to look for, and both results are left as they were.
  if (field < 0) return FALSE;
  *toPath = ToPath(DbfGetPath(from), link);
  char value[kDbfTextSize] = {};
  DbfGetFieldText(from, field, value);
  DbfSelection s;
  s.field = link.toField;
  s.value = value;
  // A link marked multiple asks for the equal kind of selection, any other for the first kind.
  s.kind = link.multiple ? kDbfSelectEqual : kDbfSelectFirst;
  DbfFormatSelection(&s, selection);
  return TRUE;
}

// Entry n of the box stands for linkOfEntry[n]. The box is not emptied here and must not sort its
// entries, or a choice would open another link.
void RecordViewerFillLinks(RecordViewer* rv) {
  HWND box = GetDlgItem(rv->dlg, IDC_RV_LINKS);
  rv->linkOfEntry.clear();
  const DbfLinkTable* links = &rv->dictionaries->links;
  for (int i = 0; i < DbfLinksGetCount(links); ++i) {
    const DbfLink* link = DbfLinksGetLink(links, i);
    if (!DbfLinkMatchesFromFile(link, rv->path.c_str())) continue;
    std::string label = RecordViewerLinkLabel(rv, *link);
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    rv->linkOfEntry.push_back(i);
  }
  rv->linkCount = int(rv->linkOfEntry.size());
  if (rv->linkCount > 0) SendMessage(box, CB_SETCURSEL, 0, 0);
}

void RecordViewerDisplayLink(RecordViewer* rv) {
  int entry = int(SendMessage(GetDlgItem(rv->dlg, IDC_RV_LINKS), CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL answers -1 when nothing is chosen.
  if (entry < 0 || entry >= rv->linkCount) return;
  const DbfLink& link = *DbfLinksGetLink(&rv->dictionaries->links, rv->linkOfEntry[size_t(entry)]);
  std::string to, selection;
  // The link follows the value read from the table; text still waiting in rv->edits is not used.
  DbfReadRecord(&rv->table, rv->newRecord ? -1 : RecListGetCurrent(rv->selection), TRUE);
  if (!RecordViewerLinkTarget(rv, &rv->table, link, &to, &selection)) return;
  int ran = RecordViewerRun(rv->dlg, FALSE, rv->dictionaries, to.c_str(), selection.c_str(),
                            kRecordViewerPickFieldByName, rv->place, nullptr, nullptr, "", FALSE);
  if (ran == kRecordViewerNotRun) {
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(rv->dlg, kRecordViewerNoFurther, to.c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
}

// The caller gets the bar and has to destroy it, which also destroys the popups attached to it.
HMENU RecordViewerBuildLinkMenu(RecordViewer* rv) {
  RecordViewerDictionaries* d = rv->dictionaries;
  HMENU bar = CreateMenu();
  constexpr char kEntry[] = "Examine database &structure (non-selectable, information only)";
  DbfLinksResetDepths(&d->links);
  // A table without links gets the plain entry and is not opened at all. The same entry serves
  // when the popup could not be built.
  bool any = false;
  for (int i = 0; i < DbfLinksGetCount(&d->links) && !any; ++i)
    any = DbfLinkMatchesFromFile(DbfLinksGetLink(&d->links, i), rv->path.c_str()) != FALSE;
  HMENU popup = any ? BuildTableMenu(d, rv->path, 0) : nullptr;
  if (popup)
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), kEntry);
  else
    AppendMenu(bar, MF_STRING, 0, kEntry);
  return bar;
}

void RecordViewerShowAllData(RecordViewer* rv) {
  AllDataRun run;
  run.rv = rv;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  DbfLinksResetDepths(&rv->dictionaries->links);
  // The walk uses a handle of its own, so the viewer's table keeps its place.
  DbfFile table;
  if (DbfOpen(&table, rv->path.c_str(), nullptr, TRUE)) {
    // Marks the starting table as depth 0 after the reset, so links back to it are skipped at
    // every level.
    DbfLinksSetDepth(&rv->dictionaries->links, rv->path.c_str(), 0);
    ListTable(&run, &table, rv->newRecord ? -1 : RecListGetCurrent(rv->selection), 0, true);
  }
  DbfClose(&table);
  SetCursor(old);
  // The dialog is modal, so the run on this stack frame outlives it. It opens even when the table
  // could not be read, with "0 lines".
  DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_ALL_DATA), rv->dlg, DLGPROCSHOWALLDATA,
                 reinterpret_cast<LPARAM>(&run));
}
