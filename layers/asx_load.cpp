// Loading a shape layer from its ".asx" description: the shape file and its projection, the
// fixed or themed Line, Fill and Pattern settings, the arrow, the pick settings and the
// attribute table the themes are keyed on.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/program.h"
#include "layers/asx.h"
#include "layers/asx_private.h"
#include "layers/shp.h"
#include "layers/theme.h"
#include "library/colour.h"
#include "library/dbf.h"
#include "library/dbfcat.h"
#include "library/files.h"
#include "library/ini.h"
#include "library/linestyle.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/projection.h"
#include "library/strings.h"

namespace {

constexpr const char* kMissing = "<<<entry is missing from file>>>";

// One load: the description's path and what the steps share.
struct Loader {
  HWND window = nullptr;
  FdlEntry* entry = nullptr;
  ShapeLayer* layer = nullptr;
  // Borrowed from the row's path, which must not change while the load runs.
  const char* asx = nullptr;
  AsxOptionValues options;
  char optionBuffer[512] = {};
  // Stays -1 when the description gives no usable number, and LegendInitThemeLayout then chooses
  // the column length itself.
  int cellsPerColumn = -1;
  bool pickNamed = false;  // "#field" or "@field" waits for the attribute table
  bool pickViewer = false;
  char pickFieldName[64] = {};
  // Held as text because the fields can be looked up only once LoadAttributes has opened the
  // table.
  std::string selections[3];  // PickDisplay, PickDisplay2, ProtectedFields as given
  bool selectionGiven[3] = {};
};

// Like ValueError, it reports and always returns FALSE, so a loading step can report and fail in a
// single return.
BOOL KeyError(const Loader& l, LPCSTR section, LPCSTR key, LPCSTR message) {
  IniReportError(l.asx, section, key, message);
  MsgError("Please check the ASX file format", "Error in ASX description file");
  return FALSE;
}

BOOL ValueError(const Loader& l, LPCSTR section, LPCSTR key, LPCSTR value) {
  MsgError("Error in ASX description file", "File=%s\n  [%s]\n  %s=%s", l.asx, section, key, value);
  return FALSE;
}

// The entry's value (literal: "@" kept), trimmed; FALSE when absent or blank.
BOOL ReadKey(const Loader& l, LPCSTR section, LPCSTR key, LPSTR buffer, int size, bool literal) {
  // Emptied first, so a caller that ignores the result still gets a terminated string.
  buffer[0] = 0;
  // The sign of the size carries the literal flag. Theme references start with "@" and have to be
  // read this way.
  IniReadString(section, key, buffer, literal ? -size : size, l.asx);
  StrTrim(buffer);
  return !StrIsBlank(buffer);
}

// A file named by the description: "*" for the disc, relative to the description.
void ResolveBeside(LPCSTR asx, LPCSTR name, LPSTR out) {
  // The out buffer must hold MAX_PATH characters, whatever the length of the name.
  StrCopyN(out, name, MAX_PATH);
  StrTrim(out);
  PathSetCdromDrive(out, 0);
  PathMakeAbsolute(asx, out);
}

void CopyText(LPSTR to, LPCSTR from, int size) { StrCopyN(to, from ? from : "", size); }

// Counts what the information box shows: records with points, the longest in points and
// parts. Damaged records are read as empty ones: the first is named in one box.
void CountRecords(ShapeLayer* layer, ShapeReader* reader) {
  std::int32_t items = 0, damaged = 0;
  std::string firstError;
  for (;;) {
    // A failed header ends the count. With no error text it is the normal end of the file; with
    // one it counts as a further damaged record.
    if (!ShpReadRecordHeader(reader)) {
      if (*ShpGetError(reader) && firstError.empty()) firstError = ShpGetError(reader);
      if (*ShpGetError(reader)) ++damaged;
      break;
    }
    // A damaged record is counted here, but its data is still read so that the loop moves on to
    // the next record.
    if (ShpIsRecordDamaged(reader)) {
      if (firstError.empty()) firstError = ShpGetError(reader);
      ++damaged;
    }
    if (!ShpReadRecordData(reader, FALSE)) break;
    // Damage is tested again because the data has been read since the first test; empty records
    // are not counted as items.
    if (reader->recordPoints > 0 && !ShpIsRecordDamaged(reader)) ++items;
  }
  layer->itemCount = items;
  // Asked for only after the loop, when the reader has been through the records.
  layer->longestPoints = ShpGetMaxPointCount(reader);
  layer->longestParts = ShpGetMaxPartCount(reader);
  layer->damageReported = damaged ? 1 : 0;
  if (damaged)
    MsgWarning(layer->shapeFile, "%s\n(%ld damaged record%s not drawn)", firstError.c_str(),
               long(damaged), damaged == 1 ? "" : "s");
}

BOOL LoadShapeFile(Loader& l) {
  char name[MAX_PATH];
  if (!ReadKey(l, "ShapeFile", "FileName", name, sizeof name, false))
    return KeyError(l, "ShapeFile", "FileName", kMissing);
  ShapeLayer* layer = l.layer;
  ResolveBeside(l.asx, name, layer->shapeFile);
  // FileCheckInput returns non-zero when the file cannot be used, the opposite sense to the
  // loading steps here.
  if (FileCheckInput(layer->shapeFile, "shape")) return FALSE;
  ShapeReader reader;
  if (!ShpOpen(&reader, layer->shapeFile)) {
    if (*ShpGetError(&reader))
      MsgError(layer->shapeFile, "Open/read error\n\n%s", ShpGetError(&reader));
    else
      MsgError(layer->shapeFile, "Open/read error");
    return FALSE;
  }
  // The box still has the file's own signs at this point; LoadProjection turns it for files in
  // degrees and so has to run later.
  ShpGetBox(&layer->box, &reader);
  layer->shapeType = std::int16_t(ShpGetShapeType(&reader));
  // Later steps rely on there being just these two types: Fill and Pattern are read for polygons,
  // the arrow for arcs.
  if (layer->shapeType != kShapeArc && layer->shapeType != kShapePolygon) {
    ShpClose(&reader);
    MsgError(layer->shapeFile, "file type is not LINE or POLYGON");
    return FALSE;
  }
  CopyText(layer->shapeTypeName, ShpGetShapeTypeName(&reader), sizeof layer->shapeTypeName);
  CountRecords(layer, &reader);
  ShpClose(&reader);
  return TRUE;
}

BOOL LoadProjection(Loader& l) {
  // The text as written is kept beside the layer's copy, which ProjNormalizeText changes in place.
  char raw[kAsxProjectionSize];
  if (!ReadKey(l, "ShapeFile", "Projection", raw, sizeof raw, false))
    return KeyError(l, "ShapeFile", "Projection", kMissing);
  ShapeLayer* layer = l.layer;
  CopyText(layer->projection, raw, sizeof layer->projection);
  if (!ProjNormalizeText(layer->projection))
    return KeyError(l, "ShapeFile", "Projection", "invalid projection");
  // Normalising turns every long/lat keyword into one word: the exact one is tested raw.
  const BOOL geographic = ProjIsGeographic(layer->projection);
  if (geographic && StrCompareNoCase(raw, "#LongLatDegrees") != 0) {
    MsgError("only #LongLatDegrees is allowed for shape files",
             "Invalid geographic projection type");
    return FALSE;
  }
  // A true result means that the projections do not fit together. Without a program projection
  // there is nothing to compare.
  if (Program().projection && ProjCheckMismatch(Program().projection, layer->projection))
    return FALSE;
  layer->geographic = geographic ? 1 : 0;
  if (geographic) {
    // Negating also swaps the ends: -120 to -110 becomes xmin 110 and xmax 120, so xmin stays the
    // smaller. The old xmin is saved because the next line overwrites it. Doing this twice would
    // undo it.
    const float xmin = layer->box.xmin;
    layer->box.xmin = -layer->box.xmax;
    layer->box.xmax = -xmin;
  }
  return TRUE;
}

BOOL LoadInterpolate(Loader& l) {
  char text[64];
  if (!ReadKey(l, "ShapeFile", "Interpolate", text, sizeof text, false)) return TRUE;
  double step = 0;
  // The negated comparison also refuses a NaN, which a plain test for less than zero would let
  // through. The upper limit keeps the value within the float it is stored in.
  if (!StrParseDouble(text, &step) || !(step >= 0) || step > FLT_MAX)
    return KeyError(l, "ShapeFile", "Interpolate", "must be a number of 0 or more");
  l.layer->interpolateStep = float(step);
  return TRUE;
}

// Must follow LoadShapeFile, whose shape type is copied into each block, and come before the Line,
// Fill and Pattern steps, whose results it would otherwise wipe.
void SetDefaults(Loader& l) {
  for (int kind = 0; kind < 3; ++kind) {
    ThemeBlock* block = AsxBlock(l.layer, kind);
    block->layerId = l.entry->id;
    block->shapeType = l.layer->shapeType;
    block->legendMenuId = -1;
    // No key field is known until LoadAttributes finds it in the attribute table.
    block->keyField = -1;
    block->maskMode = 0;
    block->maskColour = -1;
    block->showLookupFailures = block->debugFlag = 0;
  }
  l.layer->lineSet = l.layer->fillSet = l.layer->patternSet = 0;
}

void LoadTitles(Loader& l) {
  ShapeLayer* layer = l.layer;
  // The results are ignored because both titles are optional; a missing one is left empty.
  ReadKey(l, "Description", "Title", layer->title, sizeof layer->title, false);
  ReadKey(l, "Description", "Title2", layer->title2, sizeof layer->title2, false);
  char text[32];
  LONG cells = 0;
  // The upper limit is the largest value the 16-bit layout field can take. Text that is no number
  // or out of range is passed over without a message.
  if (ReadKey(l, "Display", "NCellPerColumn", text, sizeof text, true) &&
      StrParseLong(text, &cells) && cells >= 0 && cells <= 32767)
    l.cellsPerColumn = int(cells);
}

// A theme reference of one block: its table read and the theme selected, the legend set up.
BOOL LoadThemeBlock(Loader& l, int kind, LPCSTR key, LPCSTR value, const AsxAttribute& a) {
  ThemeBlock* block = AsxBlock(l.layer, kind);
  char path[MAX_PATH];
  ResolveBeside(l.asx, a.table, path);
  if (FileCheckInput(path, "DBF")) return FALSE;
  // Attached to the block at once, so that AsxFreeLayer releases the table if a later check fails.
  block->table = ThemeNew(nullptr);
  if (!ThemeReadTable(block->table, l.asx, path) ||
      !ThemeSelect(block->table, a.theme, kind == kThemeKindPattern))
    return ValueError(l, "Display", key, value);
  // A Fill or Pattern theme has no line styles: its pens would have none.
  if (kind == kThemeKindLine && ThemeGetType(block->table) != kThemeKindLine) {
    MsgError(l.asx, "%s is not a LINE theme", a.theme);
    return ValueError(l, "Display", key, value);
  }
  // Has to be set before the layout call, which reads it and then puts it back to -1.
  block->legendLayout.cellsPerColumn = std::int16_t(l.cellsPerColumn);
  LegendInitThemeLayout(block, ThemeGetItemCount(block->table));
  // Set after the layout call because that call resets the whole layout. "showall" is split in two
  // here: mode 2 becomes this flag plus an ordinary legendMode of 1.
  block->legendLayout.showAllItems = a.legendMode == 2 ? 1 : 0;
  block->legendMode = std::int16_t(a.legendMode == 2 ? 1 : a.legendMode);
  // The legend of a row that is not shown starts hidden, while -1 is kept so that it never gets
  // one.
  if (!l.entry->shown && block->legendMode != -1) block->legendMode = 0;
  // The reference is kept as given, since AsxSaveDisplayKeys later takes the legend word from it.
  CopyText(l.layer->themeRefs[kind], value, kAsxPathSize);
  return TRUE;
}

// The value of Line, Fill or Pattern: from the option text when it gives one.
bool ReadDisplayValue(Loader& l, LPCSTR key, const char* option, LPSTR value, int size) {
  // An option replaces the description's key even when it is blank: the setting then counts as
  // absent and the file is not consulted.
  if (option) {
    CopyText(value, option, size);
    return !StrIsBlank(value);
  }
  return ReadKey(l, "Display", key, value, size, true);
}

BOOL LoadLine(Loader& l) {
  ShapeLayer* layer = l.layer;
  char value[512];
  if (!ReadDisplayValue(l, "Line", l.options.line, value, sizeof value)) {
    // Arcs have nothing but their line to draw, so the key is required for them; a polygon may do
    // without an outline.
    if (layer->shapeType == kShapeArc) return KeyError(l, "Display", "Line", kMissing);
    AsxClearLine(layer);
    return TRUE;
  }
  AsxAttribute a;
  if (!AsxParseAttribute(value, &a, l.options.legend))
    return ValueError(l, "Display", "Line", value);
  if (a.theme[0]) {
    if (!LoadThemeBlock(l, kThemeKindLine, "Line", value, a)) return FALSE;
    layer->lineSet = 1;
    return TRUE;
  }
  // Colour "none" switches the line off, for arcs too, and a style beside it is refused as a
  // contradiction.
  if (a.colour == kClrNone) {
    if (a.style[0]) return MsgError(l.asx, "style/pattern not allowed for %s", "Line");
    AsxClearLine(layer);
    return TRUE;
  }
  if (!a.style[0]) return MsgError(l.asx, "missing style/pattern name for %s", "Line");
  int style = SymParseLineStyle(a.style, 0);
  // A negative number means that the style name is not known. The layer's line fields are written
  // only after this test.
  if (style < 0) return ValueError(l, "Display", "Line", value);
  layer->lineColour = std::int32_t(a.colour);
  layer->lineStyle = std::int16_t(style);
  layer->lineSet = 1;
  return TRUE;
}

BOOL LoadFill(Loader& l) {
  ShapeLayer* layer = l.layer;
  char value[512];
  // Cleared first, so that a missing key or the colour "none" can return at once with no fill set.
  AsxClearFill(layer);
  if (!ReadDisplayValue(l, "Fill", l.options.fill, value, sizeof value)) return TRUE;
  AsxAttribute a;
  if (!AsxParseAttribute(value, &a, l.options.legend))
    return ValueError(l, "Display", "Fill", value);
  if (a.theme[0]) {
    if (!LoadThemeBlock(l, kThemeKindFill, "Fill", value, a)) return FALSE;
    layer->fillSet = 1;
    return TRUE;
  }
  if (a.colour == kClrNone) {
    if (a.style[0]) return MsgError(l.asx, "style/pattern not allowed for %s", "Fill");
    return TRUE;
  }
  layer->fillColour = std::int32_t(a.colour);
  layer->fillSet = 1;
  return TRUE;
}

BOOL LoadPattern(Loader& l) {
  ShapeLayer* layer = l.layer;
  char value[512];
  AsxClearPattern(layer);
  if (!ReadDisplayValue(l, "Pattern", l.options.pattern, value, sizeof value)) return TRUE;
  AsxAttribute a;
  if (!AsxParseAttribute(value, &a, l.options.legend))
    return ValueError(l, "Display", "Pattern", value);
  if (a.theme[0]) {
    if (!LoadThemeBlock(l, kThemeKindPattern, "Pattern", value, a)) return FALSE;
    layer->patternSet = 1;
    return TRUE;
  }
  if (a.colour == kClrNone) {
    if (a.style[0]) return MsgError(l.asx, "style/pattern not allowed for %s", "Pattern");
    return TRUE;
  }
  if (!a.style[0]) return MsgError(l.asx, "missing style/pattern name for %s", "Pattern");
  DrawStyle style;
  // Initialised before parsing, and only its hatch is kept; the pattern's colour comes from the
  // attribute itself.
  SymDrawStyleInit(&style);
  if (!ThemeParsePatternName(l.asx, a.style, nullptr, &style))
    return ValueError(l, "Display", "Pattern", value);
  layer->patternColour = std::int32_t(a.colour);
  layer->pattern = style.hatch;
  layer->patternSet = 1;
  return TRUE;
}

BOOL LoadArrow(Loader& l) {
  char value[256];
  // The arrow is optional, but a value that is present and does not parse fails the load.
  if (!ReadKey(l, "Display", "Arrow", value, sizeof value, false)) return TRUE;
  if (!AsxParseArrow(value, &l.layer->arrow)) return ValueError(l, "Display", "Arrow", value);
  return TRUE;
}

BOOL LoadPickSettings(Loader& l) {
  ShapeLayer* layer = l.layer;
  char value[256];
  if (ReadKey(l, "Auxiliary", "PickAction", value, sizeof value, true)) {
    if (std::strcmp(value, "#") == 0) {
      // In pickField -1 means no picking, -2 the record viewer, and 0 or more the number of the
      // field to use.
      layer->pickField = -2;
    } else if (value[0] == '#' || value[0] == '@') {
      // For "#NAME" pickField stays at -2 and LoadAttributes puts the field's number in
      // pickTitleField; for "@NAME" the number replaces the -2 in pickField.
      l.pickNamed = true;
      l.pickViewer = value[0] == '#';
      CopyText(l.pickFieldName, value + 1, sizeof l.pickFieldName);
      StrTrim(l.pickFieldName);
      layer->pickField = -2;  // made exact once the table is open
    } else {
      return MsgError(l.asx, "invalid %s reference", "PickAction");
    }
  }
  ReadKey(l, "Auxiliary", "ActionCaption", layer->actionCaption, sizeof layer->actionCaption, true);
  // Any word but "no" turns the menu on; without the key the layer keeps its initial setting.
  if (ReadKey(l, "Auxiliary", "ActionMenu", value, sizeof value, true))
    layer->actionMenu = StrCompareNoCase(value, "no") == 0 ? 0 : 1;
  // The selections matter only for picking, and skipping them otherwise also spares LoadAttributes
  // from checking them.
  if (layer->pickField != -1) {
    static const char* const keys[3] = {"PickDisplay", "PickDisplay2", "ProtectedFields"};
    for (int i = 0; i < 3; ++i)
      if (ReadKey(l, "Auxiliary", keys[i], value, sizeof value, true)) {
        l.selectionGiven[i] = true;
        l.selections[i] = value;
      }
  }
  return TRUE;
}

BOOL ResolveDictionary(const Loader& l, LPCSTR key, LPSTR out) {
  char value[MAX_PATH];
  // A missing key is no error and leaves out as it was. A named file that cannot be used fails the
  // load and leaves the path empty.
  if (!ReadKey(l, "Auxiliary", key, value, sizeof value, false)) return TRUE;
  ResolveBeside(l.asx, value, out);
  if (FileCheckInput(out, key)) {
    out[0] = 0;
    return FALSE;
  }
  return TRUE;
}

// The record viewer's field selections, parsed against the attribute table.
BOOL ParseFieldSelections(const Loader& l, DbfFile* table) {
  // The order must match both the slots below and the keys in LoadPickSettings, because the three
  // arrays share one index.
  static const char* const keys[3] = {"PickDisplay", "PickDisplay2", "ProtectedFields"};
  FieldSelection** slots[3] = {&l.layer->pickDisplay, &l.layer->pickDisplay2,
                               &l.layer->protectedFields};
  for (int i = 0; i < 3; ++i) {
    if (!l.selectionGiven[i]) continue;
    // FieldSelParse is given a writable copy with its own terminator, so the text in the Loader
    // stays whole for the error message.
    std::vector<char> text(l.selections[i].begin(), l.selections[i].end());
    text.push_back(0);
    *slots[i] = FieldSelNew(nullptr);
    // The selection already hangs on the layer when it is parsed, so AsxFreeLayer releases it
    // after a failure.
    if (!FieldSelParse(*slots[i], text.data(), table))
      return MsgError(l.asx, "invalid %s=%s", keys[i], l.selections[i].c_str());
  }
  return TRUE;
}

BOOL InvalidField(const Loader& l, LPCSTR field) {
  return MsgError(l.asx, "Invalid field '%s'\nfor %s", field, l.layer->attributeFile);
}

// Memo fields are refused. In that case index still holds the number of the field found, so
// callers must go by the result and not by index.
BOOL FindField(DbfFile* table, LPCSTR name, int* index) {
  *index = DbfFindField(table, name);
  return *index >= 0 && !DbfIsMemoField(table, *index);
}

BOOL LoadAttributes(Loader& l) {
  ShapeLayer* layer = l.layer;
  bool themed = false;
  for (int kind = 0; kind < 3; ++kind) themed |= AsxBlock(layer, kind)->table != nullptr;
  // The attribute table is required only by a theme or by picking; a plain layer loads without
  // one.
  if (!themed && layer->pickField == -1) return TRUE;
  char value[MAX_PATH];
  if (!ReadKey(l, "Display", "Attributes", value, sizeof value, false))
    return KeyError(l, "Display", "Attributes", kMissing);
  ResolveBeside(l.asx, value, layer->attributeFile);
  if (FileCheckInput(layer->attributeFile, "DBF")) return FALSE;
  DbfFile table;
  if (!DbfOpen(&table, layer->attributeFile, nullptr, TRUE)) return FALSE;
  layer->hasAttributes = 1;
  int index = -1;
  // Settles the field that LoadPickSettings could only note by name. A name that is not found
  // fails the whole load.
  if (l.pickNamed) {
    if (!FindField(&table, l.pickFieldName, &index)) return InvalidField(l, l.pickFieldName);
    if (l.pickViewer)
      layer->pickTitleField = std::int16_t(index);
    else
      layer->pickField = std::int16_t(index);
  }
  if (!ParseFieldSelections(l, &table)) return FALSE;
  for (int kind = 0; kind < 3; ++kind) {
    ThemeBlock* block = AsxBlock(layer, kind);
    if (!block->table) continue;
    char key[64];
    AsxThemeKeyField(ThemeGetName(block->table), key, sizeof key);
    // The selected theme must find its key field, or its shapes could not be looked up.
    if (!FindField(&table, key, &index)) return InvalidField(l, key);
    block->keyField = std::int16_t(index);
    // Every theme of the table learns its key field, for a later choice of another theme.
    for (int t = 0; t < ThemeGetCount(block->table); ++t) {
      AsxThemeKeyField(ThemeGetNameAt(block->table, t), key, sizeof key);
      ThemeSetKeyFieldAt(block->table, t, FindField(&table, key, &index) ? index : -1);
    }
  }
  return TRUE;
}

}  // namespace

// Each step reads what earlier ones stored in the Loader or the layer, so their order matters, and
// the first failure stops the rest. The result is either a complete layer or a row reset to its
// initial state.
BOOL AsxLoadLayer(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL) {
  FdlInitEntry(entry);
  Loader l;
  l.window = window;
  l.entry = entry;
  l.layer = new ShapeLayer;
  l.asx = entry->path.c_str();
  // The layer belongs to the row from here on, which lets AsxFreeLayer clean up after a failure at
  // any step.
  entry->state = l.layer;
  AsxParseOptionText(optionText, l.optionBuffer, sizeof l.optionBuffer, &l.options);
  bool ok = LoadShapeFile(l) && LoadProjection(l) && LoadInterpolate(l);
  if (ok) {
    SetDefaults(l);
    LoadTitles(l);
    ok = LoadLine(l);
    if (ok && l.layer->shapeType == kShapePolygon) ok = LoadFill(l) && LoadPattern(l);
    if (ok && l.layer->shapeType == kShapeArc) ok = LoadArrow(l);
    // LoadAttributes comes last because it needs the theme tables and the pick settings to know
    // which fields to find.
    ok = ok && LoadPickSettings(l) && ResolveDictionary(l, "ZFiles", l.layer->zFiles) &&
         ResolveDictionary(l, "ZLinks", l.layer->zLinks) && LoadAttributes(l);
  }
  if (!ok) {
    // Frees the layer before the row is initialised again, while the row's state still points to
    // it.
    AsxFreeLayer(entry);
    FdlInitEntry(entry);
    return FALSE;
  }
  AsxInitConditions(l.layer);
  return TRUE;
}

// Needs the final set flags and theme tables, so it runs after all loading steps. A themed Fill
// with a fixed Pattern gives outlineOnlyIfFilled 1, outlineConditionUsable 1, fillOnlyIfPattern 0
// and patternOnlyIfFill 1.
void AsxInitConditions(ShapeLayer* layer) {
  const bool fillTheme = layer->fillTheme.table != nullptr;
  const bool patternTheme = layer->patternTheme.table != nullptr;
  layer->outlineOnlyIfFilled = (layer->fillSet || layer->patternSet) ? 1 : 0;
  layer->outlineConditionUsable =
      ((layer->fillSet && fillTheme) || (layer->patternSet && patternTheme)) ? 1 : 0;
  // Fill and pattern are each tied to the other's theme, not to their own.
  layer->fillOnlyIfPattern = layer->fillConditionUsable = patternTheme ? 1 : 0;
  layer->patternOnlyIfFill = layer->patternConditionUsable = fillTheme ? 1 : 0;
}

// Like the two functions below, it resets the fixed setting and its flag only; a theme table in
// the matching block stays.
void AsxClearLine(ShapeLayer* layer) {
  layer->lineColour = 0;
  layer->lineStyle = 0;
  layer->lineSet = 0;
}

void AsxClearFill(ShapeLayer* layer) {
  layer->fillColour = 0x00FFFFFF;
  layer->fillSet = 0;
}

void AsxClearPattern(ShapeLayer* layer) {
  layer->patternColour = 0;
  // The resting value is 1 here, not 0 as for the line style; patternSet is what says that no
  // pattern is drawn.
  layer->pattern = 1;
  layer->patternSet = 0;
}
