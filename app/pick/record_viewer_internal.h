// What the record viewer's files share: one viewer's state. Every viewer owns its table and
// selection; the dictionaries belong to the top-level viewer and are lent to the viewers of
// its linked tables, so a viewer opened from "&More info" never touches another's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/pick/record_viewer.h"
#include "library/dbf.h"
#include "library/dbfcat.h"

struct RecordViewerDictionaries {
  DbfCatalog catalog;
  DbfLinkTable links;
};

struct RecordViewer {
  std::string path;
  std::string description;
  DbfFieldDescTable fieldDescs;
  DbfFile table;
  RecordNumberList* selection = nullptr;
  int linkCount = 0;
  bool modified = false;
  int pickField = -1;
  int actionCount = 0;
  std::string actionText;
  const PickedPlace* place = nullptr;
  const FieldSelection* display = nullptr;
  const FieldSelection* protect = nullptr;
  bool topLevel = false;
  RecordViewerDictionaries* dictionaries = nullptr;
  std::string actionCaption;
  BOOL alwaysShowMenu = FALSE;
  bool readOnly = true;
  bool newRecord = false;
  bool newSaved = false;
  // The fields edited since the record was read: field index to the text to store.
  std::map<int, std::string> edits;
  int editLine = -1;
  std::string editShown;  // the value the editor opened with
  bool editAll = false;
  // What the list's tab stop and extent were last fitted to: the fields and the longest line.
  std::vector<int> fittedFields;
  size_t fittedLongest = 0;
  std::vector<int> listed;       // the fields of the list's lines, in order
  std::vector<int> linkOfEntry;  // combo entry to link index
  HWND dlg = nullptr;
  HWND owner = nullptr;
  HMENU lentMenu = nullptr;  // the owner's bar, shown by a linked table's viewer
};

constexpr char kRecordViewerNoFurther[] = "No further information available";

int RecordViewerRun(HWND owner, BOOL topLevel, RecordViewerDictionaries* dictionaries,
                    LPCSTR dbfPath, LPCSTR selection, int pickField, const PickedPlace* place,
                    const FieldSelection* display, const FieldSelection* protect,
                    LPCSTR actionCaption, BOOL alwaysShowMenu);

// record_viewer_edit.cpp
BOOL RecordViewerCanEditField(const RecordViewer* rv, int field);
// Writes the edited fields (only those) over the record, or appends the new record; TRUE
// when done, with the viewing table read again.
BOOL RecordViewerSave(RecordViewer* rv);

// record_viewer_links.cpp
std::string RecordViewerLinkLabel(const RecordViewer* rv, const DbfLink& link);
// The to-table's path (".dbf" added when missing, relative to the table's folder) and the
// selection of records matching the from-field's value in the current record.
BOOL RecordViewerLinkTarget(const RecordViewer* rv, DbfFile* from, const DbfLink& link,
                            std::string* toPath, std::string* selection);
void RecordViewerFillLinks(RecordViewer* rv);
void RecordViewerDisplayLink(RecordViewer* rv);
HMENU RecordViewerBuildLinkMenu(RecordViewer* rv);
void RecordViewerShowAllData(RecordViewer* rv);

// record_viewer_dialogs.cpp
void RecordViewerDescribeAll(RecordViewer* rv);
void RecordViewerShowMemo(HWND owner, LPCSTR fieldName, LPCSTR text);
// Dialogs 223 and 226 are dragged by their client area: a client hit answers as the caption.
BOOL RecordViewerDragByClient(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// "&Append" follows whether the clipboard holds text; the dialog is told of each change by
// WM_CLIPBOARDUPDATE from then on.
void RecordViewerEnableAppend(HWND dlg, int id);
