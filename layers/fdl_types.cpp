// The table of layer kinds and the dispatch through it: each layer module registers its row,
// the list calls the rows. Codes outside 0..6 (and the reference grid's and the list file's own
// operations) are handled here.
#include <cstring>

#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "layers/aob.h"
#include "layers/bob_symbol_viewer.h"
#include "layers/fdl.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/strings.h"
#include "platform/msgbox.h"
#include "survey_lines/lxf.h"

namespace {

// Keeps one row of function pointers per layer type and routes the operations on a list entry
// through it. A module hands its row to FdlRegisterLayerType; each operation then finds the row by
// the entry's type through AnyRow and calls the matching function. Queries such as title, extent
// and FdlAskEntry answer empty or 0 when the row or function is missing, but GetHeader,
// FdlDrawEntry and FdlReleaseEntry end the program on a layer type without a row, so registration
// has to come first. Paths are matched to type codes by extension, and kTools covers files that
// can't be displayed directly.
constexpr const char* kExtensions[kFileTypeCount] = {".sld", ".grx", ".asx", ".bob",
                                                     ".blc", ".fdl", ".bsy"};

// Rows by code + 1: the reference grid's (its drawer) and those of 0..6.
constexpr int kRows = kFileTypeCount + 1;
// The shift by one gives the reference grid, code -1, row 0 and codes 0 to 6 rows 1 to 7. The
// flags are needed because a registered row may have null functions and would look like an empty
// one.
struct Registry {
  FdlLayerType rows[kRows];
  bool registered[kRows] = {};
};

// Built on the first call, so a row can be registered even while other files' static objects are
// still being initialised.
Registry& Rows() {
  static Registry registry;
  return registry;
}

// Guards the index type + 1 for the functions that touch the rows. List files are left out because
// they have no row: their operations are handled by name in the functions below.
bool Registrable(FileType type) {
  return type >= kFileRefGrid && type < kFileTypeCount && type != kFileFdl;
}

// A registered row by code; null for a code no module claims.
const FdlLayerType* AnyRow(FileType type) {
  if (!Registrable(type)) return nullptr;
  return Rows().registered[type + 1] ? &Rows().rows[type + 1] : nullptr;
}

// Since this doesn't return, callers may use the row after their null check. A null entry gives an
// empty path.
[[noreturn]] void FatalType(LPCSTR operation, const FdlEntry* entry) {
  MsgFatalExit(operation, entry ? entry->path.c_str() : "");
}

// The whole text of a list file in an information box.
void ShowListText(HWND window, const FdlEntry* entry) {
  LPSTR text = FileReadText(entry->path.c_str(), FALSE);
  if (!text) return;
  // The text goes in as an argument, not as the format, so percent signs in a list file are shown
  // as they are.
  MsgBoxF(window, entry->path.c_str(), MB_OK | MB_ICONINFORMATION, "%s", text);
  MemFree(text);
}

BOOL CompileObjectText(HWND window, LPCSTR path) {
  AobRearmAoiVerify();
  return AobCompile(window, path, nullptr, TRUE, TRUE);
}
BOOL ViewSymbols(HWND window, LPCSTR path) { return BobViewSymbolNames(window, path); }

struct Tool {
  const char* extension;
  const char* action;
  const char* what;  // said while the tool is not built
  BOOL (*run)(HWND window, LPCSTR path) = nullptr;
};
// FdlOfferTool looks extensions up here. A row without a function leaves run null, and the user
// who agrees then gets the "not available" message with the third text. The .bsy row is reached
// through FdlGetEntryFileType, because that extension also has a type code.
constexpr Tool kTools[] = {
    {".aob", "compile it to BOB", "The object compiler", CompileObjectText},
    {".alc", "compile it to BLC", "The object compiler", CompileObjectText},
    {".asy", "compile it to BSY", "The object compiler", CompileObjectText},
    {".lxf", "compile it to SLD", "The flight-line text compiler", LxfCompile},
    {".dbf", "import point data from it", "The point data import"},
    {".dxf", "import it", "The DXF import"},
    {".shp", "create a theme for it", "The shape-file import"},
    {".bsy", "view symbol names", "The symbol viewer", ViewSymbols},
};

}  // namespace

LPCSTR FdlTypeExtension(FileType type) {
  return type >= 0 && type < kFileTypeCount ? kExtensions[type] : nullptr;
}

BOOL FdlRegisterLayerType(const FdlLayerType& row) {
  if (!Registrable(row.type)) return FALSE;
  FdlLayerType& slot = Rows().rows[row.type + 1];
  // Copies the whole row, so registering a type again replaces its earlier row. The default
  // extension goes into the copy; for the reference grid it stays null, as FdlTypeExtension has
  // none for -1.
  slot = row;
  if (!slot.extension) slot.extension = FdlTypeExtension(row.type);
  Rows().registered[row.type + 1] = true;
  return TRUE;
}

void FdlUnregisterLayerType(FileType type) {
  if (!Registrable(type)) return;
  // Clears the pointers as well as the flag, so nothing of the module is left in the table.
  Rows().rows[type + 1] = FdlLayerType();
  Rows().registered[type + 1] = false;
}

const FdlLayerType* FdlFindLayerType(FileType type) { return AnyRow(type); }

void FdlShowNotAvailable(HWND window, LPCSTR path) {
  MsgBoxF(window, MsgGetProgramCaption(), MB_OK | MB_ICONINFORMATION,
          "%s: this kind of layer is not available in this version.", path);
}

BOOL GetHeader(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly) {
  // A symbol file may be read for information only, and the reference grid has no header. A list
  // file also ends up fatal, at the row check below.
  if ((entry->type == kFileBsy && !infoOnly) || entry->type == kFileRefGrid)
    FatalType("GetHeader type", entry);
  const FdlLayerType* row = AnyRow(entry->type);
  if (!row) FatalType("GetHeader type", entry);
  if (!row->load) return FALSE;
  return row->load(window, entry, optionText ? optionText : "", infoOnly);
}

void ShowFileInfo(HWND window, FdlEntry* entry, BOOL quickView) {
  // Comes first because the reference grid has no file, so its path must not reach the file check.
  if (entry->type == kFileRefGrid) {
    MsgBoxF(window, kFdlRefGridPath, MB_OK | MB_ICONINFORMATION, "usually in background");
    return;
  }
  if (entry->type == kFileFdl) {
    if (FileCheckInput(entry->path.c_str(), "unknown")) return;
    ShowListText(window, entry);
    return;
  }
  // Symbol files are accepted in quick view only.
  if (entry->type < 0 || entry->type >= kFileTypeCount || (entry->type == kFileBsy && !quickView))
    FatalType("ShowFileInfo type", entry);
  const FdlLayerType* row = AnyRow(entry->type);
  // Must stay ahead of GetHeader, which would end the program for a type without a row instead of
  // showing a message.
  if (!row) {
    FdlShowNotAvailable(window, entry->path.c_str());
    return;
  }
  if (FileCheckInput(entry->path.c_str(), "unknown")) return;
  // The listed layer keeps its state, tables and id: the header is read into a scratch entry.
  FdlEntry scratch;
  FdlInitEntry(&scratch);
  scratch.type = entry->type;
  scratch.path = entry->path;
  scratch.shown = entry->shown;
  scratch.outsideExtent = entry->outsideExtent;
  if (!GetHeader(window, &scratch, nullptr, TRUE)) return;
  if (row->info) row->info(window, &scratch, quickView);
  FdlFreeEntry(&scratch);
}

LPCSTR FdlGetTitle(const FdlEntry* entry) {
  const FdlLayerType* row = AnyRow(entry->type);
  // The module's title function is called only once the entry has state, and a null title becomes
  // an empty string.
  if (!row || !row->title || !entry->state) return "";
  LPCSTR title = row->title(entry);
  return title ? title : "";
}

BOOL FdlGetExtent(const FdlEntry* entry, WorldRect* extent) {
  const FdlLayerType* row = AnyRow(entry->type);
  // On FALSE the extent may not have been written, so callers must test the answer first.
  return row && row->extent && row->extent(entry, extent);
}

int FdlDrawEntry(HDC dc, HWND window, FdlEntry* entry) {
  const FdlLayerType* row = AnyRow(entry->type);
  // A missing grid drawer just draws nothing; this test has to precede the next one, which is
  // fatal.
  if (!row && entry->type == kFileRefGrid) return 0;  // no grid drawer registered
  if (!row) FatalType("DrawMapPicture type", entry);
  return row->draw ? row->draw(dc, window, entry) : 0;
}

int FdlIsGeographic(const FdlEntry* entry, WorldRect* box) {
  const FdlLayerType* row = AnyRow(entry->type);
  return row && row->geographic ? row->geographic(entry, box) : 0;
}

std::int64_t FdlAskEntry(FdlEntry* entry, FdlAsk what, long arg) {
  const FdlLayerType* row = AnyRow(entry->type);
  return row && row->ask ? row->ask(entry, what, arg) : 0;
}

// Release by type: what RemoveFile and DestroyFileList do with one entry.
void FdlReleaseEntry(FdlEntry* entry, LPCSTR operation) {
  // Returns before the lookup, so a registered grid drawer's row is not asked to release anything.
  if (entry->type == kFileRefGrid) return;
  if (entry->type == kFileFdl || entry->type == kFileBsy) FatalType(operation, entry);
  const FdlLayerType* row = AnyRow(entry->type);
  if (!row) FatalType(operation, entry);
  // Only one of the two runs: release, which also gets the map window, takes precedence over free.
  // Unlike FdlFreeEntry, the entry is not reset here.
  if (row->release)
    row->release(Program().mapWindow, entry);
  else if (row->free)
    row->free(entry);
}

// Never fatal: a type without a row is simply reset. That also suits scratch entries, such as the
// one in ShowFileInfo.
void FdlFreeEntry(FdlEntry* entry) {
  const FdlLayerType* row = AnyRow(entry->type);
  if (row && row->free) row->free(entry);
  FdlInitEntry(entry);
}

FileType FdlGetFileType(LPCSTR path, BOOL offerTool) {
  PathParts parts = PathSplit(path);
  // The loop index is the type code. Case is ignored, so "A.GRX" gives 1.
  for (int i = 0; i < kFileTypeCount; ++i)
    if (StrCompareNoCase(parts.extension.c_str(), kExtensions[i]) == 0) return FileType(i);
  if (offerTool) FdlOfferTool(nullptr, path);
  return kFileNone;
}

FileType FdlGetEntryFileType(HWND window, LPCSTR entryText, BOOL offerTool) {
  std::string path = entryText ? entryText : "";
  // Only the text before the first blank counts as the path: "a.sld 3" is judged as "a.sld".
  size_t blank = path.find(' ');
  if (blank != std::string::npos) path.resize(blank);
  FileType type = FdlGetFileType(path.c_str(), offerTool);
  // FdlGetFileType recognises .bsy and so offers no tool for it; the offer is made here instead.
  if (type == kFileBsy) {  // not displayable: information only
    if (offerTool) FdlOfferTool(window, path.c_str());
    return kFileNone;
  }
  return type;
}

void FdlOfferTool(HWND window, LPCSTR path) {
  PathParts parts = PathSplit(path);
  for (const Tool& tool : kTools) {
    if (StrCompareNoCase(parts.extension.c_str(), tool.extension) != 0) continue;
    if (MsgBoxF(window, "File can not be displayed!", MB_YESNO | MB_ICONQUESTION,
                "%s is not directly displayable by Kestrov.\n\nWould you like to %s?", path,
                tool.action) == IDYES) {
      if (tool.run)
        tool.run(window, path);
      else
        MapShowNotAvailable(window, tool.what);
    }
    // Ends the search whether the user agreed or not, so the "unknown type" box appears only for
    // extensions without a row in kTools.
    return;
  }
  MsgBoxF(window, path, MB_OK | MB_ICONSTOP, "Unknown Kestrov file type!");
}

void ShowInvalidFileType(HWND window, LPCSTR path) {
  MsgBoxF(window, path, MB_OK | MB_ICONSTOP, "Invalid Kestrov file type for this operation!");
}

// Compares the registered load function with the given one. Without an entry or a row there is
// nothing to contradict the caller, and the answer is TRUE.
BOOL FdlStateIsFrom(const FdlEntry* entry, FdlLoadFunction load) {
  const FdlLayerType* row = entry ? FdlFindLayerType(entry->type) : nullptr;
  return !row || row->load == load;
}
