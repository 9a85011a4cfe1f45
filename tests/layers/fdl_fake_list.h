// A small display list behind layers/fdl.h for the dialog's tests, while the list's own
// module is not in the program: entries in a vector, rows of layer types registered by the
// tests, the adding rules the dialog's cases meet. Included by one test file only; its
// definitions take the place of the list's stand-ins, all of which it defines.
#pragma once

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "layers/fdl.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace fake_fdl {
// Keeps the display list in one vector and answers the layers/fdl.h calls from it. FdlAddFile
// works out the type from the extension, asks FdlCheckAddRules, then hands over to FdlAppendEntry,
// which runs the load callback registered for that type before the entry is stored. The first
// layer brings the reference grid in ahead of it, and FdlResetIfEmpty takes the grid out once it
// is alone. A type must go through FdlRegisterLayerType before its files can be added. FdlGetEntry
// points into the vector, so adding or removing entries can invalidate its result.
inline std::vector<FdlEntry> list;
inline std::map<FileType, FdlLayerType> rows;
// Reset leaves this counter alone, so entries of different tests do not share ids. The grid uses
// one up too: in a fresh program the first file added gives the grid 1 and the layer 2.
inline LONG nextId = 1;
inline BOOL refGridShown = TRUE;
// Empties the list without calling the release callbacks and leaves the registered rows in place.
// Loaded layers that hold resources need FdlRemoveAll instead.
inline void Reset() {
  list.clear();
  refGridShown = TRUE;
}
}  // namespace fake_fdl

LPCSTR FdlTypeExtension(FileType type) {
  static const char* const kExtensions[kFileTypeCount] = {".sld", ".grx", ".asx", ".bob",
                                                          ".blc", ".fdl", ".bsy"};
  return type >= 0 && type < kFileTypeCount ? kExtensions[type] : nullptr;
}
int FdlGetCount() { return int(fake_fdl::list.size()); }
FdlEntry* FdlGetEntry(int i) { return i >= 0 && i < FdlGetCount() ? &fake_fdl::list[size_t(i)] : nullptr; }
int FdlFindById(LONG id) {
  for (int i = 0; i < FdlGetCount(); ++i)
    if (fake_fdl::list[size_t(i)].id == id) return i;
  return -1;
}
int FdlFindType(FileType type) {
  for (int i = 0; i < FdlGetCount(); ++i)
    if (fake_fdl::list[size_t(i)].type == type) return i;
  return -1;
}
int FdlCountType(FileType type) {
  int n = 0;
  for (const FdlEntry& e : fake_fdl::list) n += e.type == type;
  return n;
}
// Stores a copy of the row, replacing an earlier one for the same type. A type outside 0 to
// kFileTypeCount - 1 is refused.
BOOL FdlRegisterLayerType(const FdlLayerType& row) {
  if (row.type < 0 || row.type >= kFileTypeCount) return FALSE;
  fake_fdl::rows[row.type] = row;
  return TRUE;
}
void FdlUnregisterLayerType(FileType type) { fake_fdl::rows.erase(type); }
const FdlLayerType* FdlFindLayerType(FileType type) {
  auto it = fake_fdl::rows.find(type);
  return it == fake_fdl::rows.end() ? nullptr : &it->second;
}
void FdlShowNotAvailable(HWND window, LPCSTR path) { MessageBox(window, path, "not available", MB_OK); }
// A type without a row or without a load callback counts as a failed load, so FdlAppendEntry
// refuses the file.
BOOL GetHeader(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly) {
  const FdlLayerType* row = FdlFindLayerType(entry->type);
  return row && row->load && row->load(window, entry, optionText, infoOnly);
}
void ShowFileInfo(HWND window, FdlEntry* entry, BOOL quickView) {
  const FdlLayerType* row = FdlFindLayerType(entry->type);
  if (row && row->info) row->info(window, entry, quickView);
}
LPCSTR FdlGetTitle(const FdlEntry* entry) {
  const FdlLayerType* row = FdlFindLayerType(entry->type);
  // Both a missing callback and a null title end as "", so callers get a string in either case.
  LPCSTR title = row && row->title ? row->title(entry) : nullptr;
  return title ? title : "";
}
BOOL FdlGetExtent(const FdlEntry*, WorldRect*) { return FALSE; }
int FdlDrawEntry(HDC, HWND, FdlEntry*) { return 0; }
int FdlIsGeographic(const FdlEntry* entry, WorldRect* box) {
  const FdlLayerType* row = FdlFindLayerType(entry->type);
  return row && row->geographic ? row->geographic(entry, box) : 0;
}
void FdlProjectionChanged() {}
std::int64_t FdlAskEntry(FdlEntry*, FdlAsk, long) { return 0; }
void FdlInitEntry(FdlEntry* entry) { entry->id = fake_fdl::nextId++; }
void FdlFreeEntry(FdlEntry* entry) { *entry = FdlEntry(); }
// Does nothing on a list that has entries, whether or not the grid is among them; the grid
// therefore starts out at index 0.
BOOL FdlAddRefGridEntry() {
  if (!fake_fdl::list.empty()) return TRUE;
  FdlEntry grid;
  grid.type = kFileRefGrid;
  grid.path = kFdlRefGridPath;
  FdlInitEntry(&grid);
  fake_fdl::list.push_back(grid);
  return TRUE;
}
// A grid with no layer beside it counts as an empty list. Called after a failed load and after
// each removal.
void FdlResetIfEmpty() {
  if (fake_fdl::list.size() == 1 && fake_fdl::list[0].type == kFileRefGrid) fake_fdl::list.clear();
}
// Compares only the extension, ignoring case, and returns its index in the extension table:
// "x.BLC" gives 4. With offerTool set, an unmatched name also brings up a message box before
// kFileNone is returned.
FileType FdlGetFileType(LPCSTR path, BOOL offerTool) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (FileType t = 0; t < kFileTypeCount; ++t)
    if (strcasecmp(ext.c_str(), FdlTypeExtension(t)) == 0) return t;
  if (offerTool) FdlOfferTool(nullptr, path);
  return kFileNone;
}
// The whole text is taken as a path, with no prefix or option split off: "a.sld x" has the
// extension ".sld x" and matches no type.
FileType FdlGetEntryFileType(HWND, LPCSTR entryText, BOOL offerTool) { return FdlGetFileType(entryText, offerTool); }
// An .lxf file gets a question, other extensions an error box. The answer to the question is not
// used, so the file stays out of the list either way.
void FdlOfferTool(HWND window, LPCSTR path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (strcasecmp(ext.c_str(), ".lxf") != 0) {
    MessageBox(window, "Unknown Kestrov file type!", path, MB_OK | MB_ICONSTOP);
    return;
  }
  std::string text = std::string(path) + " is not directly displayable by Kestrov.\n\nWould you like to compile it to SLD?";
  MessageBox(window, text.c_str(), "File can not be displayed!", MB_YESNO);
}
void ShowInvalidFileType(HWND, LPCSTR) {}
int FdlStripPrefixes(std::string*) { return 0; }
BOOL FdlCheckAddRules(HWND window, LPCSTR path, FileType type, int, BOOL) {
  // A path already listed, compared without case, needs a Yes. GRX and SLD skip the question
  // because the rule below refuses a second one of them outright.
  for (const FdlEntry& e : fake_fdl::list)
    if (strcasecmp(e.path.c_str(), path) == 0 && type != kFileGrx && type != kFileSld)
      return MessageBox(window, "You have already selected this file!\nAre you sure you want to draw it again ?",
                        path, MB_YESNO) == IDYES;
  if ((type == kFileGrx || type == kFileSld) && FdlFindType(type) >= 0) {
    char text[80];
    std::snprintf(text, sizeof text, "You may only select ONE %s file.", FdlTypeExtension(type));
    MessageBox(window, text, path, MB_OK);
    return FALSE;
  }
  return TRUE;
}
BOOL FdlAppendEntry(HWND window, LPCSTR path, FileType type, LPCSTR optionText, int prefixFlags) {
  if (!FdlFindLayerType(type)) return FALSE;
  BOOL wasEmpty = fake_fdl::list.empty();
  if (wasEmpty) FdlAddRefGridEntry();
  FdlEntry entry;
  entry.path = path;
  entry.type = type;
  // Only the hidden bit is looked at; the other prefix bits have no effect here.
  entry.shown = !(prefixFlags & kFdlPrefixHidden);
  FdlInitEntry(&entry);
  // The loader works on this local entry, and the list receives a copy afterwards, so a callback
  // must not keep the address it is given. On failure nothing is stored, and a grid added just
  // above goes out again.
  if (!GetHeader(window, &entry, optionText, FALSE)) {
    FdlResetIfEmpty();
    return FALSE;
  }
  fake_fdl::list.push_back(entry);
  return TRUE;
}
BOOL FdlAddFile(HWND window, LPCSTR path, LPCSTR optionText, BOOL fromList, int prefixFlags) {
  FileType type = FdlGetFileType(path, TRUE);
  if (type == kFileNone) return FALSE;
  // The rules come before the check for a registered type, so a user can be asked about a file
  // that FdlAppendEntry then refuses.
  if (!FdlCheckAddRules(window, path, type, prefixFlags, fromList)) return FALSE;
  return FdlAppendEntry(window, path, type, optionText, prefixFlags);
}
int FdlReadListFile(HWND, LPCSTR) { return 0; }
BOOL FdlWriteListFile(LPCSTR listPath) {
  std::ofstream out(listPath);
  for (const FdlEntry& e : fake_fdl::list)
    if (e.type != kFileRefGrid) out << (e.shown ? "" : "~") << e.path << "\n";
  return bool(out);
}
int FdlLoadCommandLine() { return 0; }
int FdlAddDroppedFiles(HWND window, HDROP drop, BOOL) {
  int added = 0;
  // Index 0xFFFFFFFF makes DragQueryFile return the number of dropped files instead of a name.
  UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    char path[4096];
    DragQueryFile(drop, i, path, sizeof path);
    // Each file passes the same rules as a single add, so three dropped files with one refused
    // give 2.
    added += FdlAddFile(window, path, "", FALSE, 0) ? 1 : 0;
  }
  DragFinish(drop);
  return added;
}
BOOL RemoveFile(int index) {
  FdlEntry* entry = FdlGetEntry(index);
  if (!entry) return FALSE;
  const FdlLayerType* row = FdlFindLayerType(entry->type);
  // Release has to run before the erase, while the entry still exists. It gets a null window.
  if (row && row->release) row->release(nullptr, entry);
  fake_fdl::list.erase(fake_fdl::list.begin() + index);
  // Removing the last layer takes the grid with it, so one call can shorten the list by two.
  FdlResetIfEmpty();
  return TRUE;
}
BOOL FdlRemoveAll() {
  BOOL removed = !fake_fdl::list.empty();
  while (!fake_fdl::list.empty()) RemoveFile(0);
  return removed;
}
void DestroyFileList() { fake_fdl::list.clear(); }
void FdlSetShown(HWND window, int index, BOOL shown) {
  FdlEntry* entry = FdlGetEntry(index);
  if (!entry) return;
  if (entry->type == kFileRefGrid) {
    // The grid's state lives outside its entry and so survives the grid being dropped and added
    // again.
    fake_fdl::refGridShown = shown;
    return;
  }
  entry->shown = shown ? 1 : 0;
  const FdlLayerType* row = FdlFindLayerType(entry->type);
  if (row && row->legendFollow) row->legendFollow(window, entry, shown);
}
BOOL FdlIsShown(int index) {
  FdlEntry* entry = FdlGetEntry(index);
  if (!entry) return FALSE;
  return entry->type == kFileRefGrid ? fake_fdl::refGridShown : entry->shown != 0;
}
void FdlSwapEntries(int a, int b) {
  if (FdlGetEntry(a) && FdlGetEntry(b)) std::swap(fake_fdl::list[size_t(a)], fake_fdl::list[size_t(b)]);
}
void FdlSetDebug(int index, BOOL debug) {
  if (FdlEntry* entry = FdlGetEntry(index)) entry->debug = debug ? 1 : 0;
}
void FdlUpdateSldIntersections(HWND) {}
BOOL FdlHasSurveyLines() { return FdlFindType(kFileSld) >= 0; }
int FdlFindGridLayer() { return FdlFindType(kFileGrx); }
LONG FdlGridLayerId() {
  int i = FdlFindGridLayer();
  return i < 0 ? -1 : fake_fdl::list[size_t(i)].id;
}
BOOL FdlGridHasVisibleLegend() { return FALSE; }
int FdlGridLegendMode() { return -1; }
BOOL FdlGridIsSingleBand() { return FALSE; }
BOOL FdlHasNamedPointStyle() { return FALSE; }
BOOL FdlAnyThemeHasColour2() { return FALSE; }
void FdlSetThemeColourSlots(BOOL) {}
int FdlCountThemeLegends() { return 0; }
int FdlCountGeographic(BOOL geographic) {
  int n = 0;
  // The two negations reduce both sides to 0 or 1, so a callback answer of 2 still matches TRUE.
  // The callback gets a null box here and must accept it.
  for (const FdlEntry& e : fake_fdl::list)
    if (e.type != kFileRefGrid && !FdlIsGeographic(&e, nullptr) == !geographic) ++n;
  return n;
}
int FdlCountPointLayers() { return 0; }
int FdlCountPickPolyStyles(BOOL) { return 0; }
int FdlCountFilledStyles(const FdlEntry*) { return 0; }
int FdlCountPointStyles(const FdlEntry*) { return 0; }
int FdlCountPickShapeLayers(BOOL) { return 0; }
std::uint32_t FdlComputeSignature() { return 0; }
int FdlChangeSignature() { return 0; }
LONG StrSumChars(LPCSTR) { return 0; }
PickableCounts FdlCountPickable() { return {}; }
