// Shape layers: a shape file drawn by fixed attributes or by theme tables keyed on a field of
// its dBase table, described by an ".asx" file.
//
// Errors of loading are reported here, in boxes naming the ".asx" file (or the shape file, or
// the table); callers only test the results.
#pragma once

#include <cstdint>

#include "layers/fdl.h"
#include "library/colour.h"
#include "library/drawstyle.h"
#include "library/geometry.h"
#include "platform/types.h"

struct ThemeTable;
struct FieldSelection;
struct DbfFile;
struct PatternTable;

// The arrow drawn on each arc of a shape layer.
struct ArrowSpec {
  std::int16_t position = 0;    // 1 at the end, 2 in the middle, otherwise none
  std::int16_t reversed = 0;    // the arc's direction taken backwards
  float headHalfAngle = 0;      // degrees
  float backAngle = 0;          // degrees
  std::int32_t penColour = 0;   // kClrDeferred: the record's line colour
  std::int32_t fillColour = 0;  // likewise
  float headLength = 0;         // mm on paper; negative: ground metres
};

// A theme legend's layout; sizes are in cell heights.
struct ThemeLegendLayout {
  std::int16_t labelsInside = 0;     // labels centred in their cells
  std::int16_t itemsPerColumn = 0;   // 0: every item in one column
  std::int16_t cellsPerColumn = -1;  // "NCellPerColumn"; -1 when not given or once used
  std::int16_t showAllItems = 0;     // also the items no drawn record used
  float leftMargin = 0.2f, topMargin = 0.2f, bottomMargin = 0.2f;  // S0-S2
  float titleHeight = 0.5f, bottomTitleHeight = 0.5f;              // S3, S4
  float belowTitle = 0.2f, aboveBottomTitle = 0.2f;                // S5, S6
  float labelHeight = 0.5f, cellWidth = 2.0f;                      // S7, S8
  float rowGap = 0.1f, labelGap = 0.2f;                            // S9, S10
  char title[101] = {};
  char bottomTitle[101] = {};
  char title2[101] = {};
  char bottomTitle2[101] = {};
  std::int32_t background = 0xFFFFFF;  // COLORREF, white; -1 transparent, no box
  std::int16_t descriptionLabels = 1;
  std::int16_t cellBorders = 1;
  std::int16_t itemCount = 0;  // the theme's items when the layout was made
};

// A drawn legend cell: its bottom-left corner in device pixels and the item's row order.
struct LegendItemRect {
  std::int16_t x = 0, y = 0;
  std::int16_t rowOrder = 0;
};

// Theme kinds, also the blocks' order in a layer.
constexpr int kThemeKindLine = 0;
constexpr int kThemeKindFill = 1;
constexpr int kThemeKindPattern = 2;

// One theme kind of a shape layer.
struct ThemeBlock {
  std::int32_t layerId = 0;   // the FdlEntry's id
  std::int16_t maskMode = 0;  // Fill: 1 paints every matched record in maskColour, no outline
  std::int32_t maskColour = -1;
  ThemeLegendLayout legendLayout;
  std::int16_t shapeType = 0;
  std::int16_t keyField = -1;   // in the attribute table
  ThemeTable* table = nullptr;  // none when the kind is not themed
  HWND legendWindow = nullptr;
  std::int16_t legendMenuId = -1;
  WorldRect legendPlace;
  std::int16_t legendMode = -1;                            // 1 shown, 0 hidden, -1 no legend
  std::int16_t legendCellWidth = 0, legendCellHeight = 0;  // device pixels, last drawing
  std::int16_t legendItemCount = 0;
  LegendItemRect* legendItems = nullptr;  // malloc'd
  std::int16_t showLookupFailures = 0;    // draw only the records whose style leaves nothing
  std::int16_t debugFlag = 0;
};

constexpr int kAsxTextSize = 101;
constexpr int kAsxPathSize = MAX_PATH;  // paths here may be longer than DOS allowed
constexpr int kAsxProjectionSize = 500;

struct ShapeLayer {
  char projection[kAsxProjectionSize] = {};
  std::int16_t geographic = 0;
  float interpolateStep = 0;
  WorldRect box;  // header box; geographic: both x negated (longitude positive west)
  std::int32_t itemCount = 0, longestPoints = 0, longestParts = 0;
  std::int16_t shapeType = 0;  // 3 arcs, 5 polygons
  char shapeTypeName[21] = {};
  char title[kAsxTextSize] = {};
  char title2[kAsxTextSize] = {};
  char shapeFile[kAsxPathSize] = {};
  std::int16_t hasAttributes = 0;
  char attributeFile[kAsxPathSize] = {};
  char actionCaption[31] = {};
  std::int16_t actionMenu = 1;
  std::int16_t pickField = -1;  // -1 none, -2 the record viewer, else the action's field
  std::int16_t pickTitleField = -1;
  FieldSelection* pickDisplay = nullptr;
  FieldSelection* pickDisplay2 = nullptr;
  FieldSelection* protectedFields = nullptr;
  std::int32_t lineColour = 0;
  std::int16_t lineStyle = 0;
  ThemeBlock lineTheme;
  std::int16_t lineSet = 0, lineChanged = 0;
  ArrowSpec arrow;
  std::int32_t fillColour = 0x00FFFFFF;
  ThemeBlock fillTheme;
  std::int16_t fillSet = 0, fillChanged = 0;
  std::int32_t patternColour = 0;
  std::int16_t pattern = 1;
  ThemeBlock patternTheme;
  std::int16_t patternSet = 0, patternChanged = 0;
  std::int16_t outlineOnlyIfFilled = 0;
  std::int16_t fillOnlyIfPattern = 0;
  std::int16_t patternOnlyIfFill = 0;
  std::int16_t outlineConditionUsable = 0, fillConditionUsable = 0, patternConditionUsable = 0;
  char zLinks[kAsxPathSize] = {};
  char zFiles[kAsxPathSize] = {};
  std::int16_t lookupFailures[3] = {};
  std::int16_t damageReported = 0;  // a damaged record has been named once
  // Kept so that a written reference names the same theme and table again.
  char themeRefs[3][kAsxPathSize] = {};  // the Line, Fill and Pattern values as loaded
};

constexpr std::int16_t kShapeArc = 3;
constexpr std::int16_t kShapePolygon = 5;

// The layer state of a shape entry, or null.
ShapeLayer* AsxLayerOf(const FdlEntry* entry);
// The blocks by kind (kThemeKind...).
ThemeBlock* AsxBlock(ShapeLayer* layer, int kind);

// The legend layout of a block for a theme of itemCount items (at load and when another
// theme is chosen): titles from the theme, NCellPerColumn used once, the rest by default.
// Without a theme table only the recorded cells are cleared.
void LegendInitThemeLayout(ThemeBlock* block, int itemCount);
// Rows per column for m listed items.
int LegendThemeRows(const ThemeLegendLayout& layout, int m);
void LegendFreeItemRects(ThemeBlock* block);

// Registers the row of type 2 with the display list; at start-up.
void AsxRegisterLayerType();

BOOL AsxLoadLayer(HWND window, FdlEntry* entry, LPCSTR optionText, BOOL infoOnly);
// Offers to write changed theme choices back, then frees the state.
void AsxUnloadLayer(HWND window, FdlEntry* entry);
void AsxFreeLayer(FdlEntry* entry);
void AsxShowInfo(HWND window, FdlEntry* entry, BOOL quickView);
LPCSTR AsxGetTitle(const FdlEntry* entry);
// The header box in map co-ordinates (a geographic layer's projected by the map projection);
// TRUE when the projection changed it.
BOOL AsxGetExtent(const FdlEntry* entry, WorldRect* extent);
// Writes the changed theme choices into the ".asx" file's "Display" section.
BOOL AsxSaveDisplayKeys(FdlEntry* entry);
// Writes "@theme,table" as "Fill" (fill 1) or "Line" of "Display": the table relative to the
// ".asx" file when it can be, case kept.
BOOL AsxWriteThemeRef(BOOL fill, LPCSTR themeName, LPCSTR tablePath, LPCSTR asxPath);
// position word, two colours (or "same"), three numbers; commas count as blanks.
BOOL AsxParseArrow(LPCSTR text, ArrowSpec* arrow);

// The pieces of loading, for tests and the shape import.
struct AsxOptionValues {
  const char* line = nullptr;  // null when the option text does not give it
  const char* fill = nullptr;
  const char* pattern = nullptr;
  const char* legend = nullptr;
};
// Splits "-Line=... -Fill=... -Pattern=... -LEG=..." into the buffer (each value up to its blank).
void AsxParseOptionText(LPCSTR optionText, char* buffer, int size, AsxOptionValues* values);
struct AsxAttribute {
  COLORREF colour = kClrNone;
  char style[64] = {};
  char theme[64] = {};
  char table[kAsxPathSize] = {};
  int legendMode = 1;  // 1 show, 2 showall, 0 hide, -1 none
};
// A Line, Fill or Pattern value: "@theme,table[,legend word]" or a colour and a name. An
// invalid colour has been reported. legendWord, when given, replaces the reference's.
BOOL AsxParseAttribute(LPCSTR value, AsxAttribute* out, LPCSTR legendWord);
void AsxInitConditions(ShapeLayer* layer);
void AsxClearLine(ShapeLayer* layer);
void AsxClearFill(ShapeLayer* layer);
void AsxClearPattern(ShapeLayer* layer);
// The key field name of a theme: its name up to the first ":".
void AsxThemeKeyField(LPCSTR themeName, LPSTR keyField, int size);

// Drawing (the type-2 drawer); 1 when interrupted.
int AsxDrawLayer(HDC dc, HWND window, FdlEntry* entry);
// The style of the attribute record at hand (table may be null for a layer without one):
// whether anything is to be drawn. Uses the layer's lookup-failure mode when failureMode.
BOOL AsxGetRecordStyle(DbfFile* table, ShapeLayer* layer, DrawStyle* style);
BOOL AsxGetRecordStyleMode(DbfFile* table, ShapeLayer* layer, DrawStyle* style, BOOL failureMode);
void AsxLineStyle(DbfFile* table, ShapeLayer* layer, DrawStyle* style);
void AsxFillStyle(DbfFile* table, ShapeLayer* layer, DrawStyle* style);
void AsxFailureStyle(const ShapeLayer* layer, DrawStyle* style);
// The lookup-failure mode of the layer: the Line block's flag for arcs, the Fill block's else.
BOOL AsxFailureMode(const ShapeLayer* layer);

// Alternate colours: whether any theme has a "Colour2" column; every theme takes the slot.
BOOL AsxHasColour2(const ShapeLayer* layer);
void AsxSetColourSlots(ShapeLayer* layer, BOOL alternate);
