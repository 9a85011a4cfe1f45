// The File Display List itself: the array of entries, entry 0 the reference grid, removal and
// the reset when the list empties, the dialog's edits and the queries other modules ask.
#include "layers/fdl.h"

#include <utility>

#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl_private.h"
#include "library/ini.h"
#include "library/projection.h"

namespace {

std::vector<FdlEntry> g_entries;
// Raised once a layer has been appended and lowered only by FdlResetIfEmpty, so an emptied list
// can be told from one that never held a layer.
bool g_hadLayers = false;

bool IsRefGrid(const FdlEntry& entry) { return entry.type == kFileRefGrid; }

// Every entry of a type, in list order.
template <typename F>
void ForEachOfType(FileType type, F f) {
  for (FdlEntry& entry : g_entries)
    if (entry.type == type) f(entry);
}

}  // namespace

std::vector<FdlEntry>& FdlEntries() { return g_entries; }
void FdlNoteLayerAdded() { g_hadLayers = true; }

int FdlGetCount() { return int(g_entries.size()); }

FdlEntry* FdlGetEntry(int index) {
  return index >= 0 && index < FdlGetCount() ? &g_entries[size_t(index)] : nullptr;
}

int FdlFindById(LONG id) {
  for (size_t i = 0; i < g_entries.size(); ++i)
    if (g_entries[i].id == id) return int(i);
  return -1;
}

int FdlFindType(FileType type) {
  for (size_t i = 0; i < g_entries.size(); ++i)
    if (g_entries[i].type == type) return int(i);
  return -1;
}

int FdlCountType(FileType type) {
  int n = 0;
  ForEachOfType(type, [&](FdlEntry&) { ++n; });
  return n;
}

// The pointers are cleared, not freed, so an entry that still owns tables must be freed first.
// Each call takes a new id, while type, path and the shown flag stay as they were.
void FdlInitEntry(FdlEntry* entry) {
  entry->state = nullptr;
  entry->firstTable = entry->secondTable = entry->thirdTable = nullptr;
  entry->patterns = nullptr;
  entry->symbols = nullptr;
  entry->dataOffset = 0;
  entry->firstChanged = entry->secondChanged = entry->thirdChanged = 0;
  entry->debug = 0;
  entry->id = GetNextUniqueId();
}

BOOL FdlAddRefGridEntry() {
  if (!g_entries.empty()) return FALSE;
  FdlEntry grid;
  FdlInitEntry(&grid);
  grid.type = kFileRefGrid;
  grid.path = kFdlRefGridPath;
  grid.shown = 1;
  g_entries.push_back(std::move(grid));
  return TRUE;
}

BOOL RemoveFile(int index) {
  if (!FdlGetEntry(index)) return FALSE;
  // The tables are raw pointers that erase would drop without freeing, so the release comes first.
  FdlReleaseEntry(&g_entries[size_t(index)], "RemoveFile type");
  g_entries.erase(g_entries.begin() + index);
  // Removing the last layer leaves the grid alone, and the reset then takes that too: a count of 2
  // becomes 1, then 0. Hence the test for an empty list that follows.
  FdlResetIfEmpty();
  // The survey may have gone: the objects' statuses follow.
  if (!g_entries.empty()) FdlUpdateSldIntersections(Program().mapWindow);
  return TRUE;
}

// Index 0 is removed until nothing is left, so the grid goes first. With the grid and layers a and
// b, the list shrinks to a and b, then b, then nothing, and only then does the reset find an empty
// list.
BOOL FdlRemoveAll() {
  BOOL removed = !g_entries.empty();
  while (!g_entries.empty()) RemoveFile(0);
  return removed;
}

void DestroyFileList() {
  for (FdlEntry& entry : g_entries) FdlReleaseEntry(&entry, "DestroyFileList type");
  g_entries.clear();
  g_entries.shrink_to_fit();
}

void FdlResetIfEmpty() {
  if (!(g_entries.empty() || (g_entries.size() == 1 && IsRefGrid(g_entries[0])))) return;
  // The grid entry is dropped without a release because FdlAddRefGridEntry gives it no state or
  // tables.
  g_entries.clear();
  // Only a list that had layers resets: a failed first file, or a command line that loads
  // nothing, keeps its "-title=", "-view=" and "-projection=".
  if (!g_hadLayers) return;
  // With the flag lowered, a later call on the still empty list stops above and leaves options set
  // in the meantime alone.
  g_hadLayers = false;
  ProgramState& program = Program();
  if (program.mapTitle) program.mapTitle[0] = '\0';
  if (program.mapTitleAlt) program.mapTitleAlt[0] = '\0';
  Options().forcedViewSet = FALSE;
  if (program.projection) {
    ProjClearCurrent(program.projection);
    ProjClearPending(program.projection);
  }
}

BOOL FdlIsShown(int index) {
  const FdlEntry* entry = FdlGetEntry(index);
  if (!entry) return FALSE;
  // The configuration switch decides for the grid; its entry starts with shown at 1 whatever the
  // switch says.
  if (IsRefGrid(*entry)) return Config().referenceGrid != 0;
  return entry->shown != 0;
}

void FdlSetShown(HWND window, int index, BOOL shown) {
  FdlEntry* entry = FdlGetEntry(index);
  if (!entry) return;
  // A BOOL may hold any nonzero value; as 1 it compares equal to the stored flag, so showing a
  // visible layer again does not call the legend hook.
  shown = shown ? 1 : 0;
  if (IsRefGrid(*entry)) {  // the entry stands for the reference-grid switch
    Config().referenceGrid = SHORT(shown);
    entry->shown = SHORT(shown);
    return;
  }
  if (entry->shown == shown) return;
  entry->shown = SHORT(shown);
  const FdlLayerType* row = FdlFindLayerType(entry->type);
  if (row && row->legendFollow) row->legendFollow(window, entry, shown);
}

// Whole entries trade places, ids included, so an index kept from before the swap finds the other
// layer while an id still finds its own.
void FdlSwapEntries(int a, int b) {
  if (!FdlGetEntry(a) || !FdlGetEntry(b) || a == b) return;
  std::swap(g_entries[size_t(a)], g_entries[size_t(b)]);
}

void FdlSetDebug(int index, BOOL debug) {
  if (FdlEntry* entry = FdlGetEntry(index)) entry->debug = debug ? 1 : 0;
}

void FdlProjectionChanged() {
  for (FdlEntry& entry : g_entries) {
    const FdlLayerType* row = FdlFindLayerType(entry.type);
    if (row && row->projectionChanged) row->projectionChanged(&entry);
  }
}

// Queries.

BOOL FdlHasSurveyLines() { return FdlFindType(kFileSld) >= 0; }
int FdlFindGridLayer() { return FdlFindType(kFileGrx); }

LONG FdlGridLayerId() {
  int index = FdlFindGridLayer();
  return index < 0 ? -1 : g_entries[size_t(index)].id;
}

BOOL FdlGridHasVisibleLegend() {
  // Without a grid layer the index is -1, for which FdlGetEntry gives null, so no separate test is
  // needed.
  FdlEntry* grid = FdlGetEntry(FdlFindGridLayer());
  return grid && FdlAskEntry(grid, FdlAsk::LegendShown, 0) != 0;
}

int FdlGridLegendMode() {
  FdlEntry* grid = FdlGetEntry(FdlFindGridLayer());
  return grid ? int(FdlAskEntry(grid, FdlAsk::LegendMode, 0)) : -1;
}

BOOL FdlGridIsSingleBand() {
  FdlEntry* grid = FdlGetEntry(FdlFindGridLayer());
  return grid && FdlAskEntry(grid, FdlAsk::SingleBand, 0) != 0;
}

BOOL FdlHasNamedPointStyle() {
  BOOL named = FALSE;
  ForEachOfType(kFileBob,
                [&](FdlEntry& e) { named |= FdlAskEntry(&e, FdlAsk::NamedPointStyle, 0) != 0; });
  return named;
}

BOOL FdlAnyThemeHasColour2() {
  BOOL any = FALSE;
  ForEachOfType(kFileAsx, [&](FdlEntry& e) { any |= FdlAskEntry(&e, FdlAsk::HasColour2, 0) != 0; });
  return any;
}

void FdlSetThemeColourSlots(BOOL alternate) {
  ForEachOfType(kFileAsx,
                [&](FdlEntry& e) { FdlAskEntry(&e, FdlAsk::SetColourSlots, alternate ? 1 : 0); });
}

int FdlCountThemeLegends() {
  int n = 0;
  ForEachOfType(kFileAsx, [&](FdlEntry& e) { n += int(FdlAskEntry(&e, FdlAsk::ThemeLegends, 0)); });
  return n;
}

int FdlCountGeographic(BOOL geographic) {
  int n = 0;
  for (const FdlEntry& entry : g_entries) {
    if (IsRefGrid(entry)) continue;
    // A grid is never geographic (its loader refuses geographic grids).
    BOOL isGeographic = entry.type != kFileGrx && FdlIsGeographic(&entry, nullptr) == 1;
    // Both sides are exactly TRUE or FALSE, so any nonzero argument works and a layer falls in one
    // of the two counts: three layers, one of them geographic, give 1 for TRUE and 2 for FALSE.
    if (isGeographic == (geographic ? TRUE : FALSE)) ++n;
  }
  return n;
}

PickableCounts FdlCountPickable() {
  PickableCounts counts;
  counts.surveyLineLayers = FdlCountType(kFileSld);
  for (const FdlEntry& entry : g_entries) {
    const FdlLayerType* row = FdlFindLayerType(entry.type);
    // The hooks share one set of totals, so a hook must add to the counts and not assign them.
    if (row && row->pickCounts) row->pickCounts(&entry, &counts);
  }
  return counts;
}

int FdlCountPointLayers() { return FdlCountPickable().objectPointLayers; }

int FdlCountPickPolyStyles(BOOL filled) {
  PickableCounts counts = FdlCountPickable();
  return filled ? counts.objectPolygonStyles : counts.objectLineStyles;
}

int FdlCountPickShapeLayers(BOOL polygons) {
  PickableCounts counts = FdlCountPickable();
  return polygons ? counts.shapePolygonLayers : counts.shapeLineLayers;
}

int FdlCountFilledStyles(const FdlEntry* entry) {
  if (!entry || (entry->type != kFileBob && entry->type != kFileBlc)) return 0;
  return int(FdlAskEntry(const_cast<FdlEntry*>(entry), FdlAsk::FilledStyles, 0));
}

int FdlCountPointStyles(const FdlEntry* entry) {
  if (!entry || (entry->type != kFileBob && entry->type != kFileBlc)) return 0;
  return int(FdlAskEntry(const_cast<FdlEntry*>(entry), FdlAsk::PointStyles, 0));
}

// Bytes above 127 count as negative whatever the signedness of char: bytes 65 and 233 give 65 - 23
// = 42. The sum is kept unsigned because unsigned overflow wraps, where signed overflow would be
// undefined.
LONG StrSumChars(LPCSTR text) {
  if (!text) return 0;
  std::uint32_t sum = 0;
  for (const char* p = text; *p; ++p)
    sum += std::uint32_t(std::int32_t(static_cast<signed char>(*p)));
  return LONG(std::int32_t(sum));
}

// A plain sum does not depend on order, so swapping two entries leaves it unchanged, while a file
// removed and added again has a new id that enters the sum. The shown flags do not enter.
std::uint32_t FdlComputeSignature() {
  std::uint32_t sum = 0;
  for (const FdlEntry& entry : g_entries) {
    sum += std::uint32_t(StrSumChars(FdlGetTitle(&entry)));
    sum += std::uint32_t(StrSumChars(entry.path.c_str()));
    sum += std::uint32_t(std::int32_t(entry.type));
    sum += std::uint32_t(entry.dataOffset);
    sum += std::uint32_t(entry.id);
  }
  return sum;
}

int FdlChangeSignature() { return int(FdlComputeSignature()); }
