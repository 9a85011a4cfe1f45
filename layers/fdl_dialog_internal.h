// What the parts of the File Display List dialog share: the state of one run and the helpers,
// each working on the dialog of the run.
#pragma once

#include <string>
#include <vector>

#include "layers/fdl.h"
#include "platform/types.h"

struct LbSelection;
struct CheckBoxBitmap;

struct FdlDialogRun {
  HWND window = nullptr;  // the map window: layers and their legends belong to it
  HWND dlg = nullptr;
  HWND list = nullptr;
  BOOL changed = FALSE;
  BOOL adjustView = FALSE;
  int helpTopic = 0;  // of the common dialog in use
  LbSelection* selection = nullptr;
  CheckBoxBitmap* checks = nullptr;
};

// The run under way (the dialog is modal: one at a time), or null.
FdlDialogRun* FdlDlgRun();

// Commands and drawing (fdl_dialog.cpp).
void FdlDlgCommand(int id, int code);
void FdlDlgDrawItem(const struct DRAWITEMSTRUCT* item);
void FdlDlgUpdateButtons();
void FdlDlgCycleDetails();
void FdlDlgSetDebug(int value);
void FdlDlgPaintStrip();  // through the strip's DC, at any time
void FdlDlgPaintStripInto(HDC dc, RECT rect);

// The lines (fdl_dialog_list.cpp). Line 0 is the last entry: the list is shown topmost first.
int FdlDlgEntryIndex(int line);
std::string FdlDlgLineText(const FdlEntry* entry);
void FdlDlgAddItem(const FdlEntry* entry);
void FdlDlgFillList();
void FdlDlgRefresh();  // refills, keeping the selection and the first visible line
void FdlDlgSelectItem(int line, BOOL select);
// One contiguous run of selected lines; FALSE for none or a gap.
BOOL FdlDlgSelectionRange(int* first, int* last);
BOOL FdlDlgCanMove(int direction);  // -1 up, +1 down
void FdlDlgMoveSelection(int direction);
void FdlDlgSwapItems(int a, int b);
void FdlDlgShowHide();
void FdlDlgLegendFollow(int entryIndex, BOOL oldState, BOOL newState);
void FdlDlgRemove();
void FdlDlgRemoveOne(int entryIndex);
void FdlDlgFileInfo();

// Files (fdl_dialog_files.cpp).
void FdlDlgAddFiles();
// The open dialog's choice as full paths; empty on Cancel.
std::vector<std::string> FdlDlgChooseFiles();
BOOL FdlDlgChooseListFile(std::string* path);
void FdlDlgSaveList();
void FdlDlgDropFiles(HDROP drop);
