// The File Display List dialog's lines: the entries shown topmost first, their texts, the
// selection, and the edits made on the selected lines.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/startup/options.h"
#include "layers/fdl_dialog_internal.h"
#include "library/menus.h"
#include "library/paths.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/user.h"
#include "resources/fdl_ids.h"

namespace {

constexpr int kObjectNameWidth = 13;

LPCSTR IntersectionText(int status) {
  switch (status) {
    case kSldNoTable: return "<no SLD intersection>";
    case kSldValid: return "<intersects SLD>";
    case kSldInvalid: return "<invalid SLD intersection>";
    case kSldInvalidUsed: return "<questionable SLD intersection>";
    default: return nullptr;
  }
}

int LineCount() { return int(SendMessage(FdlDlgRun()->list, LB_GETCOUNT, 0, 0)); }

std::vector<int> SelectedLines() {
  FdlDialogRun* run = FdlDlgRun();
  LbSelFetch(run->selection, run->dlg, IDC_FDL_LIST);
  std::vector<int> lines;
  for (int i = 0; i < LbSelCount(run->selection); ++i) lines.push_back(LbSelGet(run->selection, i));
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

int FdlDlgEntryIndex(int line) { return FdlGetCount() - 1 - line; }

std::string FdlDlgLineText(const FdlEntry* entry) {
  std::string text;
  if (Options().debug) {
    char id[24];
    std::snprintf(id, sizeof id, " <%ld>", long(entry->id));
    text += id;
  }
  int mode = Options().listTextMode;
  LPCSTR title = entry->type == kFileRefGrid ? "" : FdlGetTitle(entry);
  BOOL hasTitle = title && *title;
  // A line with neither name nor title would leave the user guessing which layer it is.
  if (mode != 1 || entry->type == kFileRefGrid || !hasTitle)
    text += PathGetFileName(entry->path.c_str());
  if (hasTitle && mode == 2) text += ": ";
  if (hasTitle && mode != 0) text += title;
  if (entry->type == kFileBob) {
    if (LPCSTR status = IntersectionText(entry->sldIntersection)) {
      if (int(text.size()) < kObjectNameWidth)
        text.append(size_t(kObjectNameWidth) - text.size(), ' ');
      text += "    ";
      text += status;
    }
  }
  return text;
}

void FdlDlgAddItem(const FdlEntry* entry) {
  std::string text = FdlDlgLineText(entry);
  SendMessage(FdlDlgRun()->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void FdlDlgFillList() {
  HWND list = FdlDlgRun()->list;
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (int i = FdlGetCount() - 1; i >= 0; --i)
    if (const FdlEntry* entry = FdlGetEntry(i)) FdlDlgAddItem(entry);
  LbFitTabsAndExtent(list);
}

void FdlDlgRefresh() {
  HWND list = FdlDlgRun()->list;
  std::vector<int> selected = SelectedLines();
  LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  FdlDlgFillList();
  int count = LineCount();
  for (int line : selected)
    if (line < count) FdlDlgSelectItem(line, TRUE);
  if (top >= 0 && top < count) SendMessage(list, LB_SETTOPINDEX, WPARAM(top), 0);
}

void FdlDlgSelectItem(int line, BOOL select) {
  SendMessage(FdlDlgRun()->list, LB_SETSEL, WPARAM(select), LPARAM(line));
}

BOOL FdlDlgSelectionRange(int* first, int* last) {
  std::vector<int> lines = SelectedLines();
  if (lines.empty()) return FALSE;
  *first = lines.front();
  *last = lines.back();
  return *last - *first + 1 == int(lines.size());
}

BOOL FdlDlgCanMove(int direction) {
  int first = 0, last = 0;
  if (!FdlDlgSelectionRange(&first, &last)) return FALSE;
  return direction < 0 ? first > 0 : last < LineCount() - 1;
}

void FdlDlgSwapItems(int a, int b) { FdlSwapEntries(FdlDlgEntryIndex(a), FdlDlgEntryIndex(b)); }

// Up in the list moves entries towards the end of the display list: drawn later, on top.
void FdlDlgMoveSelection(int direction) {
  int first = 0, last = 0;
  if (!FdlDlgCanMove(direction) || !FdlDlgSelectionRange(&first, &last)) return;
  if (direction < 0) {
    for (int line = first; line <= last; ++line) FdlDlgSwapItems(line, line - 1);
  } else {
    for (int line = last; line >= first; --line) FdlDlgSwapItems(line, line + 1);
  }
  FdlDlgRun()->changed = TRUE;
  FdlDlgFillList();
  for (int line = first + direction; line <= last + direction; ++line) FdlDlgSelectItem(line, TRUE);
}

// The new state is the opposite of the first selected line's, for every selected line.
void FdlDlgShowHide() {
  std::vector<int> lines = SelectedLines();
  if (lines.empty()) return;
  BOOL shown = !FdlIsShown(FdlDlgEntryIndex(lines.front()));
  for (int line : lines) {
    int index = FdlDlgEntryIndex(line);
    FdlDlgLegendFollow(index, FdlIsShown(index), shown);
  }
  FdlDlgRun()->changed = TRUE;
  FdlDlgRefresh();
}

// The list sets the state (the reference grid's switch for the grid line) and has the layer's
// legends follow; a layer whose state stays keeps its legends as the user left them.
void FdlDlgLegendFollow(int entryIndex, BOOL oldState, BOOL newState) {
  if (!oldState == !newState) return;
  FdlSetShown(FdlDlgRun()->window, entryIndex, newState);
}

void FdlDlgRemoveOne(int entryIndex) {
  FdlEntry* entry = FdlGetEntry(entryIndex);
  if (!entry) return;
  if (entry->type == kFileRefGrid) {
    FdlDlgLegendFollow(entryIndex, FdlIsShown(entryIndex), FALSE);
  } else {
    RemoveFile(entryIndex);
  }
  FdlDlgRun()->changed = TRUE;
}

void FdlDlgRemove() {
  FdlDialogRun* run = FdlDlgRun();
  std::vector<int> lines = SelectedLines();
  if (lines.empty()) return;
  if (int(lines.size()) == LineCount()) {
    FdlRemoveAll();
    run->changed = TRUE;  // as "Clear list": the palette, pick mode and Legends menu follow
    run->adjustView = TRUE;
  } else {
    // Lower lines are higher entries: removing them first keeps the others' indexes.
    std::vector<int> entries;
    for (int line : lines) entries.push_back(FdlDlgEntryIndex(line));
    for (int index : entries)
      if (index >= 0 && index < FdlGetCount()) FdlDlgRemoveOne(index);
    if (FdlGetCount() == 0) run->adjustView = TRUE;
  }
  FdlDlgFillList();
}

void FdlDlgFileInfo() {
  for (int line : SelectedLines())
    if (FdlEntry* entry = FdlGetEntry(FdlDlgEntryIndex(line)))
      ShowFileInfo(FdlDlgRun()->dlg, entry, FALSE);
}

// The "debug" box's new state goes to every selected entry.
void FdlDlgSetDebug(int value) {
  for (int line : SelectedLines()) FdlSetDebug(FdlDlgEntryIndex(line), value);
}
