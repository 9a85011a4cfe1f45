// The shape layer in the display list (type 2): its row, releasing with the write-back of
// changed theme choices, the information box, title and extent, and the theme queries the
// map window asks of every shape layer.
#include <cstdio>
#include <string>

#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/asx.h"
#include "layers/asx_private.h"
#include "layers/theme.h"
#include "library/dbfcat.h"
#include "library/msg.h"
#include "library/projection.h"
#include "library/strings.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/user.h"

namespace {
// Declared ahead because AsxLayerOf hands this function to FdlStateIsFrom to recognise rows that
// hold a shape layer.
BOOL LoadHook(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly);
}  // namespace

// The checked way from a row to its layer. A null row, a row of another type or one whose state
// did not come from LoadHook gives null, so callers must test the result before using it. The type
// is compared before the untyped state pointer is cast.
ShapeLayer* AsxLayerOf(const FdlEntry* entry) {
  return entry && entry->type == kFileAsx && FdlStateIsFrom(entry, LoadHook)
             ? static_cast<ShapeLayer*>(entry->state)
             : nullptr;
}

// Any kind other than Line or Fill yields the pattern block, so the result is never null for a
// valid layer. The pointer leads into the layer itself and dies with it.
ThemeBlock* AsxBlock(ShapeLayer* layer, int kind) {
  switch (kind) {
    case kThemeKindLine: return &layer->lineTheme;
    case kThemeKindFill: return &layer->fillTheme;
    default: return &layer->patternTheme;
  }
}

// Runs for all three blocks when a layer is freed, including blocks that never had a theme. The
// pointers and the item count are reset together so that nothing refers to the released data
// afterwards.
void AsxReleaseThemeBlock(ThemeBlock* block) {
  block->table = ThemeDelete(block->table, 1);
  block->legendItems = static_cast<LegendItemRect*>(MemFree(block->legendItems));
  block->legendItemCount = 0;
  // The handle may outlive its window, for instance when the legend was closed on its own, so it
  // is checked before being destroyed.
  if (block->legendWindow && IsWindow(block->legendWindow)) DestroyWindow(block->legendWindow);
  block->legendWindow = nullptr;
}

// Casts the state directly instead of going through AsxLayerOf, because AsxLoadLayer also uses it
// to drop a half-built layer. The caller must therefore know that the row holds a ShapeLayer.
// Clearing the state makes a second call do nothing.
void AsxFreeLayer(FdlEntry* entry) {
  auto* layer = static_cast<ShapeLayer*>(entry ? entry->state : nullptr);
  if (!layer) return;
  for (int kind = 0; kind < 3; ++kind) AsxReleaseThemeBlock(AsxBlock(layer, kind));
  FieldSelDelete(layer->pickDisplay, 1);
  FieldSelDelete(layer->pickDisplay2, 1);
  FieldSelDelete(layer->protectedFields, 1);
  delete layer;
  entry->state = nullptr;
}

// The question comes before anything is freed, since writing back needs the theme tables and the
// row's path. Changes are dropped if the user declines, and the row is released either way.
void AsxUnloadLayer(HWND, FdlEntry* entry) {
  ShapeLayer* layer = AsxLayerOf(entry);
  if (layer && (layer->lineChanged || layer->fillChanged || layer->patternChanged) &&
      MsgAskSaveChanges(GetFocus(), "Shape drawing attributes have changed", entry->path.c_str()))
    AsxSaveDisplayKeys(entry);
  AsxFreeLayer(entry);  // also where the row is not registered
  FdlFreeEntry(entry);
}

namespace {

LPCSTR LegendWordOf(int mode) {
  switch (mode) {
    case 2: return "showall";
    case 0: return "hide";
    case -1: return "none";
    default: return nullptr;  // "show", the default, is not written
  }
}

// "@theme,table[,word]": the theme by its whole name, the table relative to the description
// where it can be, the legend word the description gave.
std::string ThemeRefText(LPCSTR theme, LPCSTR table, LPCSTR asx, int legendMode) {
  // With theme Geology, a table reference of geo.dbf and mode 0 the text is
  // "@Geology,geo.dbf,hide"; with mode 1 it ends after the table.
  std::string text = std::string("@") + theme + "," + ThemeReferencePath(asx, table);
  if (LPCSTR word = LegendWordOf(legendMode)) text += std::string(",") + word;
  return text;
}

}  // namespace

// Rewrites one [Display] key for each kind that has both a changed flag and a theme table. A
// failed write is reported and the remaining kinds are still tried, but the result is then FALSE.
BOOL AsxSaveDisplayKeys(FdlEntry* entry) {
  ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer) return FALSE;
  static const char* const keys[3] = {"Line", "Fill", "Pattern"};
  const std::int16_t changed[3] = {layer->lineChanged, layer->fillChanged, layer->patternChanged};
  BOOL ok = TRUE;
  for (int kind = 0; kind < 3; ++kind) {
    ThemeBlock* block = AsxBlock(layer, kind);
    if (!changed[kind] || !block->table) continue;
    AsxAttribute before;
    int mode = 1;
    // The legend word is taken from the stored reference, not from the block's legendMode: that
    // one changes when the legend follows the row, and loading folds "showall" into 1. A reference
    // that does not parse leaves mode 1, so no word is written.
    if (AsxParseAttribute(layer->themeRefs[kind], &before, nullptr)) mode = before.legendMode;
    std::string value = ThemeRefText(ThemeGetName(block->table), block->table->dbfPath.c_str(),
                                     entry->path.c_str(), mode);
    if (!WritePrivateProfileString("Display", keys[kind], value.c_str(), entry->path.c_str())) {
      MsgError(entry->path.c_str(), "could not write [%s] %s=%s", "Display", keys[kind],
               value.c_str());
      ok = FALSE;
      continue;
    }
    // Keeps the stored reference equal to the file, so the next save finds the legend word in the
    // text last written.
    StrCopyN(layer->themeRefs[kind], value.c_str(), kAsxPathSize);
  }
  // The flags are cleared only when every write succeeded; after a failure all of them stay as
  // they were and a later save tries again.
  if (ok) layer->lineChanged = layer->fillChanged = layer->patternChanged = 0;
  return ok;
}

// Handed to the theme code by AsxRegisterLayerType. It works on the description file alone,
// without a loaded layer, and passes mode 1 so that no legend word is added. It can set Line or
// Fill, not Pattern.
BOOL AsxWriteThemeRef(BOOL fill, LPCSTR themeName, LPCSTR tablePath, LPCSTR asxPath) {
  std::string value = ThemeRefText(themeName, tablePath, asxPath, 1);
  if (WritePrivateProfileString("Display", fill ? "Fill" : "Line", value.c_str(), asxPath))
    return TRUE;
  MsgError(asxPath, "could not write [%s] %s=%s", "Display", fill ? "Fill" : "Line", value.c_str());
  return FALSE;
}

void AsxShowInfo(HWND window, FdlEntry* entry, BOOL) {
  ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer) return;
  // A leading semicolon is left out of the box only; AsxGetTitle returns the title with it.
  std::string title = layer->title[0] == ';' ? layer->title + 1 : layer->title;
  if (StrIsBlank(title.c_str())) title = "<untitled>";
  const Projection* projection = Program().projection;
  // The projection in use is mentioned only for a layer in degrees, and only when the program has
  // a current projection to convert them with.
  const bool uses = layer->geographic && projection && !ProjIsCurrentBlank(projection);
  char x[64], y[64];
  const WorldRect& b = layer->box;
  // A file running from -120 to -110 degrees is held as xmin 110 and xmax 120; negating and
  // swapping the two shows "-120, -110" again.
  if (layer->geographic) {
    // The box holds longitudes positive west; the file's own degrees are shown.
    std::snprintf(x, sizeof x, "%g, %g", double(-b.xmax), double(-b.xmin));
    std::snprintf(y, sizeof y, "%g, %g", double(b.ymin), double(b.ymax));
  } else {
    std::snprintf(x, sizeof x, "%ld, %ld", long(b.xmin), long(b.xmax));
    std::snprintf(y, sizeof y, "%ld, %ld", long(b.ymin), long(b.ymax));
  }
  // The four strings after "Projection:" make up the optional " (uses ...)" part. ProjGetCurrent
  // is called only when uses is true, which also guarantees a non-null projection.
  MsgBoxF(window, entry->path.c_str(), MB_OK | MB_ICONINFORMATION,
          "Title: %s\nProjection: %s%s%s%s\nShape Type: %s\nNo. of Items: %ld\n"
          "Longest Arc/Polygon: %ld (%ld parts)\n%s Extent: %s %s\n%s Extent: %s %s\n",
          title.c_str(), layer->projection, uses ? " (uses " : "",
          uses ? ProjGetCurrent(projection) : "", uses ? ")" : "", layer->shapeTypeName,
          long(layer->itemCount), long(layer->longestPoints), long(layer->longestParts),
          layer->geographic ? "Longitude" : "Easting", x, layer->geographic ? "deg" : "m",
          layer->geographic ? "Latitude" : "Northing", y, layer->geographic ? "deg" : "m");
}

// The second title needs both the language option and a text that is not blank, otherwise the
// first is returned even if empty. The pointer belongs to the layer and must not be kept beyond
// it.
LPCSTR AsxGetTitle(const FdlEntry* entry) {
  const ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer) return nullptr;
  if (Options().altLanguage && !StrIsBlank(layer->title2)) return layer->title2;
  return layer->title;
}

// TRUE means that the box was projected, not merely that there is one. FALSE covers both a row
// without a layer, where extent is untouched, and a layer whose box was copied as it stands.
BOOL AsxGetExtent(const FdlEntry* entry, WorldRect* extent) {
  const ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer) return FALSE;
  *extent = layer->box;
  const Projection* projection = Program().projection;
  if (!layer->geographic || !projection || ProjIsCurrentBlank(projection)) return FALSE;
  ProjForwardBox(projection, extent, FALSE);
  return TRUE;
}

BOOL AsxHasColour2(const ShapeLayer* layer) {
  if (!layer) return FALSE;
  for (const ThemeBlock* b : {&layer->lineTheme, &layer->fillTheme, &layer->patternTheme})
    if (b->table && ThemeHasColour2(b->table)) return TRUE;
  return FALSE;
}

void AsxSetColourSlots(ShapeLayer* layer, BOOL alternate) {
  if (!layer) return;
  for (int kind = 0; kind < 3; ++kind)
    if (ThemeTable* table = AsxBlock(layer, kind)->table) ThemeSetColourSlot(table, alternate);
}

namespace {

// Wraps AsxLoadLayer so that freshly read theme tables take up the colour set currently chosen in
// the options.
BOOL LoadHook(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly) {
  BOOL ok = AsxLoadLayer(window, entry, optionText, infoOnly);
  if (ok) AsxSetColourSlots(AsxLayerOf(entry), Options().altColours);
  return ok;
}

// Tests for the layer itself, because AsxGetExtent also returns FALSE when it has filled in an
// unprojected box.
BOOL ExtentHook(const FdlEntry* entry, WorldRect* extent) {
  if (!AsxLayerOf(entry)) return FALSE;
  AsxGetExtent(entry, extent);
  return TRUE;
}

// The box is optional and comes back in degrees, unprojected, with longitudes positive west.
int GeographicHook(const FdlEntry* entry, WorldRect* box) {
  const ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer || !layer->geographic) return 0;
  if (box) *box = layer->box;
  return 1;
}

// A pickField of -1 means that picking is off; -2 and real field numbers both count. Loading
// accepts arcs and polygons only, so the other branch means arcs.
void PickCountsHook(const FdlEntry* entry, PickableCounts* counts) {
  const ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer || layer->pickField == -1) return;
  if (layer->shapeType == kShapePolygon)
    ++counts->shapePolygonLayers;
  else
    ++counts->shapeLineLayers;
}

// Blocks with mode -1 have no legend and keep that mode. The others record the new mode even
// without a window, and SW_SHOWNA shows an existing one without taking the focus.
void LegendFollowHook(HWND, FdlEntry* entry, BOOL shown) {
  ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer) return;
  for (int kind = 0; kind < 3; ++kind) {
    ThemeBlock* block = AsxBlock(layer, kind);
    if (!block->table || block->legendMode == -1) continue;
    block->legendMode = shown ? 1 : 0;
    if (block->legendWindow) ShowWindow(block->legendWindow, shown ? SW_SHOWNA : SW_HIDE);
  }
}

std::int64_t AskHook(FdlEntry* entry, FdlAsk what, long arg) {
  ShapeLayer* layer = AsxLayerOf(entry);
  if (!layer) return 0;
  switch (what) {
    case FdlAsk::HasColour2: return AsxHasColour2(layer) ? 1 : 0;
    case FdlAsk::SetColourSlots: AsxSetColourSlots(layer, arg != 0); return 0;
    // Counts themed blocks that may have a legend, hidden ones included: a themed Line on "hide",
    // a themed Fill on "none" and a fixed Pattern give 1.
    case FdlAsk::ThemeLegends: {
      int n = 0;
      for (int kind = 0; kind < 3; ++kind) {
        const ThemeBlock* block = AsxBlock(layer, kind);
        n += block->table && block->legendMode != -1 ? 1 : 0;
      }
      return n;
    }
    default: return 0;
  }
}

}  // namespace

void AsxRegisterLayerType() {
  FdlLayerType row;
  row.type = kFileAsx;
  row.extension = ".asx";
  // This must be the same function that AsxLayerOf tests for, so the wrapper is registered and not
  // AsxLoadLayer.
  row.load = LoadHook;
  row.release = AsxUnloadLayer;
  // Unlike release, free neither asks about changed themes nor frees the row's other contents.
  row.free = AsxFreeLayer;
  row.info = AsxShowInfo;
  row.title = AsxGetTitle;
  row.extent = ExtentHook;
  row.draw = AsxDrawLayer;
  row.geographic = GeographicHook;
  row.pickCounts = PickCountsHook;
  row.legendFollow = LegendFollowHook;
  row.ask = AskHook;
  FdlRegisterLayerType(row);
  ThemeSetRefWriter(AsxWriteThemeRef);
}
