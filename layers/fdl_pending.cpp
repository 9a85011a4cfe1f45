// Stand-ins for the File Display List until its module lands; the module deletes this file.
// The list holds nothing but the reference-grid entry, so that the map window's empty and
// non-empty states can be reached.
#include "layers/fdl.h"

#include <string>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "platform/user.h"

namespace {
// Answers the display list's interface with fixed values, except for one count that is 0 or 1.
// FdlAddRefGridEntry sets the count; FdlRemoveAll and DestroyFileList clear it, and FdlGetCount
// hands it out. Lookups report not found, so no caller gets an entry to pass on to the functions
// that take one. Command-line options still go through ApplyOption, while requests to open files
// end in a message box.
int g_count = 0;
}

int FdlGetCount() { return g_count; }
// Sets the count instead of raising it, so adding the entry twice still leaves a count of 1.
BOOL FdlAddRefGridEntry() {
  g_count = 1;
  return TRUE;
}
BOOL FdlRemoveAll() {
  // Read before the count is cleared, or the answer would be FALSE each time. With the entry
  // listed the first call gives TRUE, a second one FALSE.
  BOOL removed = g_count > 0;
  g_count = 0;
  return removed;
}
void DestroyFileList() { g_count = 0; }

BOOL FdlHasSurveyLines() { return FALSE; }
// 0 would be a valid index, so not found has to be -1.
int FdlFindGridLayer() { return -1; }
BOOL FdlGridHasVisibleLegend() { return FALSE; }
int FdlGridLegendMode() { return -1; }
BOOL FdlGridIsSingleBand() { return FALSE; }
BOOL FdlHasNamedPointStyle() { return FALSE; }
BOOL FdlAnyThemeHasColour2() { return FALSE; }
void FdlSetThemeColourSlots(BOOL) {}
int FdlCountThemeLegends() { return 0; }
int FdlChangeSignature() { return 0; }
PickableCounts FdlCountPickable() { return {}; }

// Options are applied now; files wait for the display list.
int FdlLoadCommandLine() {
  const std::vector<std::string>& args = ProgramArguments();
  // Remembered instead of returned at once, so that the options after an ending one are still
  // applied.
  BOOL endProgram = FALSE;
  int files = 0;
  // Starts at 1, so the first element is neither tried as an option nor counted as a file.
  for (size_t i = 1; i < args.size(); ++i) {
    // Declared inside the loop, so that a flag set by one option can't carry over to the next
    // argument.
    int ending = 0, quickView = 0;
    if (ApplyOption(nullptr, args[i].c_str(), nullptr, &ending, &quickView)) {
      if (ending) endProgram = TRUE;
      // Leaves at once: later arguments are not applied, and files counted so far are not
      // reported.
      if (quickView) {
        MapShowNotAvailable(nullptr, "QuickView");
        return -1;
      }
      continue;
    }
    ++files;
  }
  // One box however many files were named. Two files and an ending option give one box and then
  // -1.
  if (files > 0) MapShowNotAvailable(nullptr, "Opening files");
  return endProgram ? -1 : 0;
}

int FdlAddDroppedFiles(HWND window, HDROP drop, BOOL) {
  // Frees the memory Windows allocated for the drop, even though no file is taken from it. The
  // caller must not use the handle afterwards.
  DragFinish(drop);
  MapShowNotAvailable(window, "Opening dropped files");
  return 0;
}

// The rest of the list's interface, answering as an empty list does.
LPCSTR FdlTypeExtension(FileType type) {
  // The position in the table is the type code, so the order must follow the codes.
  static const char* const kExtensions[kFileTypeCount] = {".sld", ".grx", ".asx", ".bob",
                                                          ".blc", ".fdl", ".bsy"};
  return type >= 0 && type < kFileTypeCount ? kExtensions[type] : nullptr;
}
FdlEntry* FdlGetEntry(int) { return nullptr; }
int FdlFindById(LONG) { return -1; }
int FdlFindType(FileType) { return -1; }
int FdlCountType(FileType) { return 0; }
BOOL FdlRegisterLayerType(const FdlLayerType&) { return FALSE; }
void FdlUnregisterLayerType(FileType) {}
const FdlLayerType* FdlFindLayerType(FileType) { return nullptr; }
void FdlShowNotAvailable(HWND window, LPCSTR path) { MapShowNotAvailable(window, path); }
BOOL GetHeader(HWND, FdlEntry*, LPCSTR, BOOL) { return FALSE; }
void ShowFileInfo(HWND, FdlEntry*, BOOL) {}
LPCSTR FdlGetTitle(const FdlEntry*) { return ""; }
BOOL FdlGetExtent(const FdlEntry*, WorldRect*) { return FALSE; }
int FdlDrawEntry(HDC, HWND, FdlEntry*) { return 0; }
int FdlIsGeographic(const FdlEntry*, WorldRect*) { return 0; }
void FdlProjectionChanged() {}
std::int64_t FdlAskEntry(FdlEntry*, FdlAsk, long) { return 0; }
void FdlInitEntry(FdlEntry* entry) { *entry = FdlEntry(); }
// The same reset as FdlInitEntry: no type can be registered here, so there is no type-specific
// free to call first.
void FdlFreeEntry(FdlEntry* entry) { *entry = FdlEntry(); }
BOOL FdlAddFile(HWND window, LPCSTR, LPCSTR, BOOL, int) {
  MapShowNotAvailable(window, "Opening files");
  return FALSE;
}
BOOL FdlAppendEntry(HWND, LPCSTR, FileType, LPCSTR, int) { return FALSE; }
BOOL FdlCheckAddRules(HWND, LPCSTR, FileType, int, BOOL) { return TRUE; }
int FdlStripPrefixes(std::string*) { return 0; }
// Even a known extension gives kFileNone, and no tool is offered.
FileType FdlGetFileType(LPCSTR, BOOL) { return kFileNone; }
FileType FdlGetEntryFileType(HWND, LPCSTR, BOOL) { return kFileNone; }
void FdlOfferTool(HWND, LPCSTR) {}
void ShowInvalidFileType(HWND, LPCSTR) {}
int FdlReadListFile(HWND window, LPCSTR) {
  MapShowNotAvailable(window, "Reading lists");
  return 0;
}
BOOL FdlWriteListFile(LPCSTR) { return FALSE; }
BOOL RemoveFile(int) { return FALSE; }
void FdlResetIfEmpty() {}
void FdlSetShown(HWND, int, BOOL) {}
BOOL FdlIsShown(int) { return FALSE; }
void FdlSwapEntries(int, int) {}
void FdlSetDebug(int, BOOL) {}
void FdlUpdateSldIntersections(HWND) {}
LONG FdlGridLayerId() { return -1; }
int FdlCountGeographic(BOOL) { return 0; }
int FdlCountPointLayers() { return 0; }
int FdlCountPickPolyStyles(BOOL) { return 0; }
int FdlCountFilledStyles(const FdlEntry*) { return 0; }
int FdlCountPointStyles(const FdlEntry*) { return 0; }
int FdlCountPickShapeLayers(BOOL) { return 0; }
std::uint32_t FdlComputeSignature() { return 0; }
LONG StrSumChars(LPCSTR) { return 0; }
