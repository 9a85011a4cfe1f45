// The record viewer (a dBase table's selected records, one at a time, with field descriptions,
// memos, editing, the record's own pick actions and the tables linked to it) and the object
// description of a picked feature.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/types.h"

struct FieldSelection;
struct DbfFieldDesc;

// The place of a picked feature. Kind 0: a data-entry point (easting, northing, longitude,
// latitude as the entry tool gives them); 1: a point (x, y in metres, longitude, latitude in
// degrees west-positive); 2: an extent (x min, x max, y min, y max, longitude min, max,
// latitude min, max; longitudes west-positive).
constexpr SHORT kPlaceEntry = 0;
constexpr SHORT kPlacePoint = 1;
constexpr SHORT kPlaceExtent = 2;
struct PickedPlace {
  float values[8] = {};
  SHORT kind = kPlacePoint;
};

// Dialog 221: the description text of a feature with its style line and place.
void ObjDescShow(HWND owner, const PickedPlace* place, LPCSTR kindText, LPCSTR key,
                 LPCSTR styleLine, LPCSTR text, LPCSTR fileName);

// A PICKACTION index asking for the field named "PICKACTION".
constexpr int kRecordViewerPickFieldByName = -12345;

// What ShowDbfRecords and RecordViewerRun answer: the dialog did not run (nothing selected, a
// table refused), it ran, or it ran and saved the entry tool's new record.
constexpr int kRecordViewerNotRun = 0;
constexpr int kRecordViewerRan = 1;
constexpr int kRecordViewerNewSaved = 2;

// The dictionaries are read from the folders given (the folder part of a file path), or
// beside the table when blank. A selection "#-1" shows a new blank record for the entry tool.
int ShowDbfRecords(HWND owner, LPCSTR caption, LPCSTR dbfPath, LPCSTR zfilesFolder,
                   LPCSTR zlinksFolder, LPCSTR selection, int pickField, LPCSTR actionCaption,
                   BOOL alwaysShowActionMenu, const PickedPlace* place,
                   const FieldSelection* display, const FieldSelection* protect);

// The record's pick actions, handed in by the picking module: the number of actions the text
// gives (the table as default file), and running one chosen as "&More info" does (the popup
// at the point, commands from 132). Without them "&More info" stays disabled.
struct RecordViewerActions {
  int (*count)(LPCSTR text, LPCSTR defaultFile) = nullptr;
  void (*run)(HWND dlg, LPCSTR text, LPCSTR defaultFile, const PickedPlace* place, POINT at,
              BOOL alwaysShowMenu, LPCSTR caption) = nullptr;
};
void RecordViewerSetActions(const RecordViewerActions& actions);

// An edited value checked against its field and made ready to store: numbers right-aligned,
// dates YYYYMMDD, logicals one of "YyNnTtFf?", texts no longer than the field; blank is always
// allowed. FALSE with the reason, naming the field, when it does not fit.
BOOL RecordViewerFormatValue(const DbfFieldDesc& field, LPCSTR text, std::string* stored,
                             std::string* error);

INT_PTR DLGPROCSHOWDBF(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR DLGPROCDESCRIBE(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR DLGPROCSHOWMEMO(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR DLGPROCSHOWALLDATA(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR DLGPROCPOLYDESC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
