// The File Display List: the layers of the map, in drawing order, the table through which
// each kind of layer is loaded, released, described, titled, measured and drawn, the rules for
// adding files, the .fdl list files, and what the map window asks of the list.
//
// Errors are reported here, in boxes naming the file (and the line of a list file); callers
// only test the results.
#pragma once

#include <cstdint>
#include <string>

#include "library/geometry.h"
#include "platform/types.h"

struct PatternTable;

// The kind of a layer, from its file's extension (compared without regard to case).
using FileType = std::int16_t;
constexpr FileType kFileNone = -2;     // an extension of no kind
constexpr FileType kFileRefGrid = -1;  // the reference-grid pseudo-layer
constexpr FileType kFileSld = 0;       // ".sld" survey line data; at most one
constexpr FileType kFileGrx = 1;       // ".grx" grid or image; at most one
constexpr FileType kFileAsx = 2;       // ".asx" shape theme
constexpr FileType kFileBob = 3;       // ".bob" objects
constexpr FileType kFileBlc = 4;       // ".blc" contours
constexpr FileType kFileFdl = 5;       // ".fdl" a list, read, never listed
constexpr FileType kFileBsy = 6;       // ".bsy" symbols, information only
constexpr int kFileTypeCount = 7;      // codes 0..6

// ".sld" ... ".bsy" for 0..6; null for any other code.
LPCSTR FdlTypeExtension(FileType type);

// Prefix characters of a path in a list line (any order, repeated).
constexpr int kFdlPrefixHidden = 1;         // "~": listed hidden
constexpr int kFdlPrefixOutsideExtent = 2;  // "%": drawn, left out of the full extent
constexpr int kFdlPrefixSkipIfListed = 4;   // "^": in a list, skipped when already listed

// Longest path an entry holds (the file format's char[261] less its end).
constexpr int kFdlMaxPath = 260;
constexpr const char* kFdlRefGridPath = "<<ref grid>>";

// Object layers' intersection status with the listed survey line data.
enum : std::int16_t {
  kSldNoSurvey = 0,     // no survey-line-data layer listed
  kSldNoTable = 1,      // the object file holds no intersection table
  kSldValid = 2,        // its table belongs to the listed survey
  kSldInvalid = 3,      // not valid, ignored
  kSldInvalidUsed = 4,  // not valid, used at the user's request
};

// What the pick-mode rules count over the display list.
struct PickableCounts {
  int surveyLineLayers = 0;
  int shapePolygonLayers = 0;
  int shapeLineLayers = 0;
  int objectPointLayers = 0;
  int objectPolygonStyles = 0;
  int objectLineStyles = 0;
};

// One layer.
struct FdlEntry {
  FileType type = kFileNone;
  std::int16_t shown = 1;          // 0 hidden ("~", the dialog's Show/Hide)
  std::int16_t outsideExtent = 0;  // 1: left out of the full extent ("%")
  std::string path;                // as given (never lower-cased); compared without case
  std::uint16_t version[2] = {};   // major, minor, as the loader read them
  void* state = nullptr;           // the type's layer state (SldHeader, GridLayer, ...)
  void* firstTable = nullptr;      // sld: variables; objects: polygon styles
  void* secondTable = nullptr;     // sld: line end points; objects: text styles
  void* thirdTable = nullptr;      // sld: symbol-map point styles; objects: point styles
  PatternTable* patterns = nullptr;
  void* symbols = nullptr;
  std::int32_t dataOffset = 0;  // where the type's records begin in the file
  std::int16_t firstChanged = 0, secondChanged = 0, thirdChanged = 0;  // unsaved attributes
  std::int16_t sldIntersection = kSldNoSurvey;
  std::int16_t symbolBelowMin = 1;  // 1 scaled, 0 clipped, -1 hidden
  std::int16_t symbolAboveMax = 1;
  std::int16_t largestSampleRate = 0;
  std::int16_t sharedPatterns = 0;  // patterns is the program's table: never destroyed here
  std::int16_t debug = 0;
  std::int32_t id = 0;  // unique while the program runs; legends find layers by it
  // What the list line said besides the path, so that a written list keeps it.
  std::string optionText;        // after the path's first blank; handed to the loader
  std::string alternatePath;     // the other side of "a|b" as written, or empty
  BOOL alternateChosen = FALSE;  // path is the part after "|"
  int prefixFlags = 0;           // kFdlPrefix... as given
};

// The list. Entry 0 is the reference grid whenever the count is not 0 (never 1).
int FdlGetCount();
// Null outside 0..count-1. The pointer holds until the list changes (adding may move entries).
FdlEntry* FdlGetEntry(int index);
// The index of the entry with this id, or -1.
int FdlFindById(LONG id);
int FdlFindType(FileType type);  // first entry of the type, or -1
int FdlCountType(FileType type);

// Operations of the queries hook: what the list asks a layer beyond the table's columns.
enum class FdlAsk {
  LegendMode,       // grid: its legend mode (-1 none)
  LegendShown,      // grid: 1 when its legend window is visible
  SingleBand,       // grid: 1 for one band
  NamedPointStyle,  // objects: 1 when a point style is named
  HasColour2,       // shape: 1 when a theme has alternate colours
  SetColourSlots,   // shape: take alternate (arg 1) or primary colours
  ThemeLegends,     // shape: theme blocks with a table and a legend
  FilledStyles,     // objects, contours: defined filled polygon styles
  PointStyles,      // objects, contours: point styles in use
  EndOfRecords,     // objects: the end-of-records offset (where an intersection table sits)
};

// One row per kind of layer. A null hook does nothing (answers 0).
struct FdlLayerType {
  FileType type = kFileNone;
  LPCSTR extension = nullptr;
  // GetHeader: loads entry->path into the entry (state, tables, version...). infoOnly reads
  // the header for the information box. Reports its own errors; FALSE on failure, with
  // nothing left allocated.
  BOOL (*load)(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly) = nullptr;
  // RemoveFile: offers to save changed attributes, then frees the state (as `free`).
  void (*release)(HWND window, FdlEntry* entry) = nullptr;
  // Frees what load allocated, asking nothing.
  void (*free)(FdlEntry* entry) = nullptr;
  // ShowFileInfo's box, after an information-only load into the entry given.
  void (*info)(HWND window, FdlEntry* entry, BOOL quickView) = nullptr;
  LPCSTR (*title)(const FdlEntry* entry) = nullptr;  // null or "" for none
  // The layer's extent in map metres; FALSE when it has none.
  BOOL (*extent)(const FdlEntry* entry, WorldRect* extent) = nullptr;
  // Draws the layer into dc, which the view has set up; polls CheckDrawInterrupt(window)
  // between items and returns 1 when interrupted, else 0.
  int (*draw)(HDC dc, HWND window, FdlEntry* entry) = nullptr;
  // 1 when the layer's co-ordinates are geographic, with its box in *box when box is given:
  // degrees, longitude positive west, as ProjMakeAutomatic takes it. 0 when projected.
  int (*geographic)(const FdlEntry* entry, WorldRect* box) = nullptr;
  // The map projection changed: drop anything cached in map co-ordinates.
  void (*projectionChanged)(FdlEntry* entry) = nullptr;
  // Adds what the layer offers to the pick modes: object layers with points, their pickable
  // polygon and line styles, shape themes with a pick action by shape type. (Survey lines are
  // counted by type.)
  void (*pickCounts)(const FdlEntry* entry, PickableCounts* counts) = nullptr;
  // The dialog's Show/Hide: the layer's legends follow (shown 1 or 0).
  void (*legendFollow)(HWND window, FdlEntry* entry, BOOL shown) = nullptr;
  // The queries above; 0 for any the type does not answer.
  std::int64_t (*ask)(FdlEntry* entry, FdlAsk what, long arg) = nullptr;
};

// Each layer module registers its row (a row of the same type is replaced): codes 0..4 and 6,
// and -1 for the reference grid's drawer (its information box is built in). FALSE for another
// code; list files (5) are the list's own.
BOOL FdlRegisterLayerType(const FdlLayerType& row);
void FdlUnregisterLayerType(FileType type);  // tests
// The row of a type, or null when its module has not registered.
const FdlLayerType* FdlFindLayerType(FileType type);
using FdlLoadFunction = BOOL (*)(HWND, FdlEntry*, LPCSTR, BOOL);
// Whether the entry's state can be the module's own: FALSE when another loader is registered
// for its type (a stand-in row of the tests), whose state the module must not read.
BOOL FdlStateIsFrom(const FdlEntry* entry, FdlLoadFunction load);
// "%s: this kind of layer is not available in this version." with the path.
void FdlShowNotAvailable(HWND window, LPCSTR path);

// Dispatch. Codes of no row that no module can claim end the program (caption "GetHeader
// type", ... over the path); a kind whose module has not landed is refused at FdlAddFile.
BOOL GetHeader(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly);
void ShowFileInfo(HWND window, FdlEntry* entry, BOOL quickView);
LPCSTR FdlGetTitle(const FdlEntry* entry);  // "" for none
BOOL FdlGetExtent(const FdlEntry* entry, WorldRect* extent);
// 1 when interrupted. The reference grid draws through the row registered for -1 (nothing
// without one); whether it is shown is FdlIsShown's.
int FdlDrawEntry(HDC dc, HWND window, FdlEntry* entry);
int FdlIsGeographic(const FdlEntry* entry, WorldRect* box);
void FdlProjectionChanged();  // every layer's hook
std::int64_t FdlAskEntry(FdlEntry* entry, FdlAsk what, long arg);

// Entries.
void FdlInitEntry(FdlEntry* entry);  // clears the state and gives the next id
void FdlFreeEntry(FdlEntry* entry);  // frees by type, then FdlInitEntry

// Adding.
// One file: its type from the extension (offering a tool for other kinds), the existence and
// the adding rules, then a list is read or the layer appended. from-list: 1 for lines of a
// list file. A command-line or dropped path is taken whole (it may hold blanks).
BOOL FdlAddFile(HWND window, LPCSTR path, LPCSTR optionText, BOOL fromList, int prefixFlags);
// Appends and loads; creates the reference grid first in an empty list.
BOOL FdlAppendEntry(HWND window, LPCSTR path, FileType type, LPCSTR optionText, int prefixFlags);
BOOL FdlAddRefGridEntry();
// Whether the file may be added: one survey, one grid, the duplicate question.
BOOL FdlCheckAddRules(HWND window, LPCSTR path, FileType type, int prefixFlags, BOOL fromList);
// Removes "~", "%" and "^" from the front of path; their flags.
int FdlStripPrefixes(std::string* path);
// The type of a path's extension, or kFileNone (offering the tool for it when asked).
FileType FdlGetFileType(LPCSTR path, BOOL offerTool);
// The type of a list line's entry text "path[ option text]": the path ends at the first blank.
FileType FdlGetEntryFileType(HWND window, LPCSTR entryText, BOOL offerTool);
// The question offering a conversion tool for a file of another kind, or "Unknown ... type!".
void FdlOfferTool(HWND window, LPCSTR path);
void ShowInvalidFileType(HWND window, LPCSTR path);

// List files.
// Reads a list: option lines applied (resolved against the list's path), layer lines added.
// 1 when the list grew or an option was applied. A list already being read is skipped.
int FdlReadListFile(HWND window, LPCSTR listPath);
// While set, lists read take no "-fa=" (file association) or "-menu=" (user menu) lines: a
// list that a pick action opens comes with the data. Such lines are reported as not used.
void FdlSetListOptionsLimited(BOOL limited);
// True for the options that data may not carry: "-fa=" and "-menu=", in any case.
BOOL FdlIsDataRefusedOption(LPCSTR text);
// Writes the list (option texts, prefixes, alternates and titles kept), replacing an old file
// only once complete; a failure is reported and gives FALSE.
BOOL FdlWriteListFile(LPCSTR listPath);
// Where the writer gets the current view for its "-view=" line (the map view sets it); until
// then a "-view=" option's view is written.
void FdlSetViewSource(BOOL (*currentView)(WorldRect* view));

// The program's arguments, applied while the main window is created: a negative result ends
// the program before the window exists, otherwise the number of list entries.
int FdlLoadCommandLine();
// Files dropped on a window; the number added. applyPlacement: a "-ws=" line of a dropped
// list moves the window.
int FdlAddDroppedFiles(HWND window, HDROP drop, BOOL applyPlacement = TRUE);

// Removing.
BOOL RemoveFile(int index);  // releases and removes one entry; the caller refreshes the map
// Removes every entry; 1 when anything was removed.
BOOL FdlRemoveAll();
// Releases every entry at the program's end, offering to save changed drawing attributes.
void DestroyFileList();
// When only the reference grid is left: count 0 and the view state reset (titles, "-view=",
// projection texts, grid spacing). A list that never held a layer keeps its options.
void FdlResetIfEmpty();

// The dialog's edits.
void FdlSetShown(HWND window, int index, BOOL shown);  // legends follow; the grid's flag
BOOL FdlIsShown(int index);  // the reference grid: the reference-grid switch
void FdlSwapEntries(int a, int b);
void FdlSetDebug(int index, BOOL debug);

// Intersection statuses of the object layers with the listed survey; after every change of
// the list. The invalid-table question is asked once per object layer and survey.
void FdlUpdateSldIntersections(HWND window);

// Queries.
BOOL FdlHasSurveyLines();
int FdlFindGridLayer();          // display-list index of the grid layer, or -1
LONG FdlGridLayerId();           // id of the grid layer, or -1: indexes move, ids do not
BOOL FdlGridHasVisibleLegend();  // the grid layer's legend window is shown
int FdlGridLegendMode();         // -1 when the grid layer has no legend
BOOL FdlGridIsSingleBand();
BOOL FdlHasNamedPointStyle();  // some object layer has a named point style
BOOL FdlAnyThemeHasColour2();
void FdlSetThemeColourSlots(BOOL alternate);  // every theme takes its alternate or primary colours
int FdlCountThemeLegends();
int FdlCountGeographic(BOOL geographic);
int FdlCountPointLayers();
int FdlCountPickPolyStyles(BOOL filled);
int FdlCountFilledStyles(const FdlEntry* entry);
int FdlCountPointStyles(const FdlEntry* entry);
int FdlCountPickShapeLayers(BOOL polygons);
// Sum of titles, paths, types, data offsets and ids: the user menu notices changes by it.
std::uint32_t FdlComputeSignature();
int FdlChangeSignature();       // the same, as the map window keeps it
LONG StrSumChars(LPCSTR text);  // bytes as signed 8-bit values; 0 for null

PickableCounts FdlCountPickable();
