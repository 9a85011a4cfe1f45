// The survey-line-data layer of the display list: the row of type 0 and what it calls.
#include "survey_lines/sld_layer_type.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "app/startup/program.h"
#include "layers/bob.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/projection.h"
#include "library/strings.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/strings_ids.h"

namespace {

// Loads a survey file into a display-list entry and answers the list's requests about it:
// information, title, extents, saving and release. SldLoadLayer fills the entry's state and
// tables, the other routines reach them through the small accessors below, and SldFreeLayer gives
// them back. Changed drawing attributes are written by SldSaveEntryAttributes, which has to run
// before the entry is freed. SldRegisterLayerType hands these routines to the list as function
// pointers. The azimuth is kept outside the entries and shared by them.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The entry's state: the header first, so that the state is the SldHeader the layer routines
// take, with what identifies the file as it was loaded.
struct LoadedSurvey {
  SldHeader header;
  // Size and time go into the SldFile built for saving, which compares them with the file on disk.
  std::uint64_t size = 0;
  DateTime time;
  std::int32_t slotsPerRecord = 0;
};
// In a standard-layout type the first member has the address of the whole object; LoadedOf depends
// on this when it turns the header pointer in entry->state back into a LoadedSurvey.
static_assert(std::is_standard_layout_v<LoadedSurvey>);

// Set by each successful load and not reset when a layer is freed.
float g_surveyAzimuth = 0;  // for the fixed-orientation line labels

LoadedSurvey* LoadedOf(const FdlEntry* entry) {
  return entry ? reinterpret_cast<LoadedSurvey*>(entry->state) : nullptr;
}
const SldHeader* HeaderOf(const FdlEntry* entry) {
  return entry ? static_cast<const SldHeader*>(entry->state) : nullptr;
}
// Unlike the two accessors above it doesn't test entry, so callers must do that first.
SldVariable* VariablesOf(const FdlEntry* entry) {
  return static_cast<SldVariable*>(entry->firstTable);
}

void ReportReadError(HWND window, const FdlEntry* entry, const std::string& reason) {
  std::string text = StrLoadResource(IDS_OPEN_READ_ERROR);
  if (!reason.empty()) text += "\n\n" + reason;
  MessageBox(window, text.c_str(), entry->path.c_str(), MB_OK | MB_ICONERROR);
}

BOOL IsGeographic(const FdlEntry* entry) {
  const SldHeader* h = HeaderOf(entry);
  return h && ProjIsGeographic(h->projection);
}

}  // namespace

// Each block goes back the way it was obtained: new, new[], MemCalloc, new[]. The state must be
// deleted as a LoadedSurvey, not as the SldHeader it points to. Clearing the pointers makes a
// second call harmless.
void SldFreeLayer(FdlEntry* entry) {
  if (!entry) return;
  delete LoadedOf(entry);
  entry->state = nullptr;
  delete[] VariablesOf(entry);
  entry->firstTable = nullptr;
  MemFree(entry->secondTable);
  entry->secondTable = nullptr;
  delete[] static_cast<PointStyle*>(entry->thirdTable);
  entry->thirdTable = nullptr;
  entry->firstChanged = entry->secondChanged = entry->thirdChanged = 0;
}

// The path must be in the entry beforehand. The new blocks are handed to the entry only once all
// three allocations have succeeded, so an early return leaves nothing half filled.
BOOL SldLoadLayer(HWND window, FdlEntry* entry, LPCSTR, BOOL) {
  FdlInitEntry(entry);
  FileByteSource file(entry->path.c_str());
  if (!file.IsOpen()) {
    FileReportOpenError(entry->path.c_str(), "SLD");
    ReportReadError(window, entry, std::string());
    return FALSE;
  }
  SldDescription d;
  std::string reason;
  if (!SldReadDescription(file, &d, &reason)) {
    ReportReadError(window, entry, reason);
    return FALSE;
  }
  // A projection the user declined leaves no layer and says nothing more.
  if (Program().projection && ProjCheckMismatch(Program().projection, d.header.projection))
    return FALSE;
  // X and Y come before the counted variables, so a header with 5 variables has 7 records.
  const int count = d.header.variables + 2;
  auto* loaded = new (std::nothrow) LoadedSurvey;
  auto* table = new (std::nothrow) SldVariable[std::size_t(count)];
  // Four floats per line for the cached ends, which must start at zero because SldHasLineEnds
  // takes zeros as not cached. The extra one keeps the request above zero for a file without
  // lines: 10 lines ask for 41 floats.
  auto* ends = static_cast<float*>(MemCalloc(std::size_t(d.header.lines) * 4 + 1, sizeof(float)));
  if (!loaded || !table || !ends) {
    delete loaded;
    delete[] table;
    MemFree(ends);
    ReportReadError(window, entry, "Not enough memory.");
    return FALSE;
  }
  loaded->header = d.header;
  loaded->size = file.Size();
  loaded->slotsPerRecord = d.slotsPerRecord;
  FileGetDateTime(entry->path.c_str(), &loaded->time);
  std::copy(d.variables.begin(), d.variables.end(), table);
  if (!d.attributesPresent) SldSetDefaultAttributes(d.header, table);
  entry->version[0] = d.version[0];
  entry->version[1] = d.version[1];
  // Points at the header member so that the layer routines can use the state directly as an
  // SldHeader.
  entry->state = &loaded->header;
  entry->firstTable = table;
  entry->secondTable = ends;
  entry->dataOffset = d.lineRecordsOffset;
  entry->largestSampleRate = d.largestSampleRate;
  entry->thirdTable = SldNewSymbolStyles(entry, count, table);
  g_surveyAzimuth = float(d.header.azimuth);
  return TRUE;
}

void SldUnloadLayer(HWND, FdlEntry* entry) {
  if (!entry) return;
  // Only the first two change marks lead to the question; the symbol styles in thirdTable are not
  // among what SldSaveEntryAttributes passes on.
  if ((entry->firstChanged || entry->secondChanged) && HeaderOf(entry) &&
      MsgAskSaveChanges(GetFocus(), "SLD drawing attributes have changed", entry->path.c_str()))
    SldSaveEntryAttributes(entry);
  FdlFreeEntry(entry);
}

// Builds a temporary SldFile from copies of the entry's header and variables and lets it do the
// writing. The change marks are cleared only on success, so after a failure the changes still
// count as unsaved.
BOOL SldSaveEntryAttributes(FdlEntry* entry) {
  const LoadedSurvey* loaded = LoadedOf(entry);
  if (!loaded || !VariablesOf(entry)) return FALSE;
  // Through the file object, which writes only into the file as it was loaded.
  SldFile file;
  std::snprintf(file.path, sizeof file.path, "%s", entry->path.c_str());
  file.version[0] = entry->version[0];
  file.version[1] = entry->version[1];
  file.header = std::make_unique<SldHeader>(loaded->header);
  const SldVariable* table = VariablesOf(entry);
  file.variables.assign(table, table + loaded->header.variables + 2);
  file.slotsPerRecord = loaded->slotsPerRecord;
  file.lineRecordsOffset = entry->dataOffset;
  file.openedSize = loaded->size;
  file.openedTime = loaded->time;
  if (!SldFileSaveAttributes(&file)) return FALSE;
  entry->firstChanged = entry->secondChanged = 0;
  // Without taking over the new time, the next save would compare the file with its state before
  // this write.
  LoadedOf(entry)->time = file.openedTime;  // our own write
  return TRUE;
}

// Should the lookup yield null, LoadedOf passes the null on and the save returns FALSE.
BOOL SldSaveAttributes() { return SldSaveEntryAttributes(FdlGetEntry(FdlFindType(kFileSld))); }

void SldShowInfo(HWND window, FdlEntry* entry, BOOL) {
  const SldHeader* h = HeaderOf(entry);
  if (!h) return;
  const BOOL geographic = IsGeographic(entry);
  WorldRect extent;
  if (geographic)
    SldGetGeoExtent(entry, &extent);
  else
    SldGetExtent(entry, &extent);
  const Projection* projection = Program().projection;
  // The projection's description is passed on only for a geographic survey with a projection that
  // isn't blank; otherwise the text routine gets null.
  LPCSTR current = geographic && projection && !ProjIsCurrentBlank(projection)
                       ? ProjGetCurrent(projection)
                       : nullptr;
  std::string text = SldFormatInfoText(entry->version, *h, geographic, extent, current);
  MessageBox(window, text.c_str(), entry->path.c_str(), MB_OK | MB_ICONINFORMATION);
}

LPCSTR SldGetTitle(const FdlEntry* entry) {
  const SldHeader* h = HeaderOf(entry);
  return h ? h->title : nullptr;
}

// The first two variable records are X and Y, and their ranges are the survey's box. Without a
// table the result is a default WorldRect.
void SldGetStoredExtent(const FdlEntry* entry, WorldRect* out) {
  *out = WorldRect();
  const SldVariable* v = entry ? VariablesOf(entry) : nullptr;
  if (!v) return;
  *out = {v[0].range.min, v[0].range.max, v[1].range.min, v[1].range.max};
}

void SldGetGeoExtent(const FdlEntry* entry, WorldRect* out) {
  SldGetStoredExtent(entry, out);
  if (!IsGeographic(entry)) return;
  // The product is formed in double and then narrowed: 0.5 radians becomes about 28.65 degrees.
  for (float* v : {&out->xmin, &out->xmax, &out->ymin, &out->ymax})
    *v = float(*v * kDegreesPerRadian);
}

BOOL SldGetExtent(const FdlEntry* entry, WorldRect* out) {
  if (!entry || !VariablesOf(entry)) return FALSE;
  SldGetStoredExtent(entry, out);
  // The projection gets the stored radians, so SldGetStoredExtent is used above and not
  // SldGetGeoExtent. With no projection set, a geographic box stays in radians.
  if (IsGeographic(entry) && Program().projection) ProjForwardBox(Program().projection, out, TRUE);
  return TRUE;
}

// The box may be null when only the answer is wanted, and it stays untouched for a survey that
// isn't geographic.
int SldGetGeographic(const FdlEntry* entry, WorldRect* box) {
  if (!IsGeographic(entry)) return 0;
  if (box) SldGetGeoExtent(entry, box);
  return 1;
}

// The table must hold the X and Y records as well as the header's variables.
void SldSetDefaultAttributes(const SldHeader& header, SldVariable* table) {
  SldApplyDefaultAttributes(table, header.variables + 2);
}

void SldDefaultProfileScale(float* scale, float* level, const FloatRange& range) {
  SldVarScaleFromRange(scale, level, range);
}

PointStyle* SldNewSymbolStyles(FdlEntry* entry, int count, const SldVariable* table) {
  // Values outside a style's range get no symbol.
  entry->symbolBelowMin = entry->symbolAboveMax = -1;
  if (count <= 0 || !table) return nullptr;
  // The caller owns the array; SldFreeLayer releases it with delete[], so it must come from new[].
  auto* styles = new (std::nothrow) PointStyle[std::size_t(count)];
  if (!styles) return nullptr;
  for (int i = 0; i < count; ++i) SldDefaultSymbolStyle(table[i], &styles[i]);
  return styles;
}

void SldDefaultSymbolStyle(const SldVariable& variable, PointStyle* style) {
  *style = PointStyle();
  style->filled = 1;
  style->shown = 0;
  style->fillOn = 1;
  style->lineColour = RGB(0, 0, 0);
  style->lineStyle = 0;
  style->fillColour = RGB(255, 0, 0);
  style->patternColour = 65535;
  style->pattern = -1;
  // memcpy adds no terminator, so the name relies on the reset above for the zero after its last
  // character.
  std::memcpy(style->name, variable.longName, strnlen(variable.longName, 49));  // 49 at most
  style->symbol = 0;
  style->angle = 0;
  style->stats.range = variable.range;
  style->sizeMin = 0;
  style->sizeMax = 8.0f;
  style->valueMin = variable.range.min;
  style->valueMax = variable.range.max;
  style->exponent = 1.0f;
}

// If the file can't be opened, the combo box keeps its old rows. If a line fails to read, the rows
// added before it stay, the first is still selected, and the result is FALSE.
BOOL SldFillLineList(HWND dialog, int controlId, const FdlEntry* entry) {
  const SldHeader* header = HeaderOf(entry);
  if (!header) return FALSE;
  FileByteSource file(entry->path.c_str());
  if (!file.IsOpen()) {
    FileReportOpenError(entry->path.c_str(), "SLD");
    return FALSE;
  }
  HWND combo = GetDlgItem(dialog, controlId);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  SldStream stream;
  stream.source = &file;
  // Lives across the loop and goes by address to each row, so the formatter can carry a date from
  // one line to the next.
  DateYmd previous{1, 1, 1};
  BOOL ok = TRUE;
  for (int i = 0; ok && i < header->lines; ++i) {
    SldLine line;
    // Index 0 starts at the first line record; -1 goes on from stream.position, so the same stream
    // must serve the whole loop.
    ok = SldReadLine(stream, entry, i == 0 ? 0 : -1, &line);
    if (!ok) {
      ReportReadError(dialog, entry, stream.error);
      break;
    }
    std::string row = SldFormatLineRow(line, &previous);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  WndSetSystemFont(dialog, controlId, TRUE);
  return ok;
}

float SldSurveyAzimuth() { return g_surveyAzimuth; }

void SldRegisterLayerType() {
  FdlLayerType row;
  row.type = kFileSld;
  row.load = SldLoadLayer;
  row.release = SldUnloadLayer;
  row.free = SldFreeLayer;
  row.info = SldShowInfo;
  row.title = SldGetTitle;
  row.extent = SldGetExtent;
  row.geographic = SldGetGeographic;
  // The cached line ends may be in map co-ordinates, which a new projection makes stale; zeroing
  // them makes SldReadLineEnds fetch them again.
  row.projectionChanged = SldClearLineEnds;
  row.draw = SldDrawLayer;
  FdlRegisterLayerType(row);
}
