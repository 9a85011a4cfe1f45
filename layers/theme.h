// Theme tables: dBase tables that map the values of a shape layer's key field to items with
// descriptions in two languages, two colours, a line style or a fill pattern and a pick
// action; the themes of a table, the sorted items of the selected one, the lookups drawing
// uses, the built-in hatch names, and saving a theme as a new table.
//
// Every refusal is an error box captioned with the theme table's path; the operation answers
// FALSE and leaves nothing half-loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

struct ColourPalette;
struct DbfFieldSpec;
struct DrawStyle;
struct PatternTable;
struct PenRecord;

// Theme kinds, numbered so everywhere.
constexpr int kThemeLine = 0;
constexpr int kThemeFill = 1;
constexpr int kThemePattern = 2;
constexpr int kThemeHatchCount = 6;

// Columns of a theme table, in the order of ThemeTable::columns.
enum ThemeColumn : int {
  kThemeColKey,
  kThemeColItem,
  kThemeColDesc,
  kThemeColDesc2,
  kThemeColColour,
  kThemeColColour2,
  kThemeColStyle,
  kThemeColPickAction,
  kThemeColumnCount
};

struct ThemeDef {
  SHORT kind = -1;  // -1 not yet given
  std::string name;
  SHORT keyField = -1;               // in the layer's attribute table
  std::string title, bottomTitle;    // first language
  std::string title2, bottomTitle2;  // second language
  COLORREF titleColour = 0xFFFFFFFFu, titleColour2 = 0xFFFFFFFFu;
  COLORREF bottomColour = 0xFFFFFFFFu, bottomColour2 = 0xFFFFFFFFu;
  SHORT itemCount = 0;
  std::int32_t firstRecord = 0;
  std::int32_t recordWindow = 0;
  // The theme's own colour and pattern tables as named in its rows ("" none), so that rows
  // of a theme need not stand together.
  std::string colourTableFile;
  std::string patternTableFile;
};

struct ThemeList {
  SHORT count = 0;
  SHORT capacity = 0;  // grows by 5
  std::vector<ThemeDef> themes;
};

struct ThemeItem {
  std::string key, desc, desc2, pickAction;
  COLORREF colour = 0xFFFFFFFFu;  // kClrNone: none
  COLORREF colour2 = 0xFFFFFFFFu;
  SHORT lineStyle = -1;    // -1 when not a Line item
  SHORT patternCode = -1;  // -1 when not a Pattern item
  SHORT rowOrder = 0;      // position among the theme's item rows
  SHORT used = 0;          // a drawn record matched it
  SHORT shown = 1;         // listed in the legend and drawn
};

struct ThemeItemList {
  SHORT count = 0;
  SHORT capacity = 0;
  std::vector<ThemeItem> items;  // sorted by key, byte-wise
  std::vector<SHORT> byRow;      // item index of each row order
};

struct ThemeTable {
  std::string dbfPath;    // messages are captioned with it
  std::string layerPath;  // the layer description that refers to it
  SHORT columns[kThemeColumnCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  SHORT colourSlot = 0;              // 0 "Colour", 1 "Colour2"
  PatternTable* patterns = nullptr;  // of the selected theme
  ThemeList* themes = nullptr;
  SHORT selected = -1;
  ThemeItemList* items = nullptr;    // of the selected theme
  ColourPalette* colours = nullptr;  // of the theme being read or loaded
  ThemeTable() = default;
  ThemeTable(const ThemeTable&) = delete;
  ThemeTable& operator=(const ThemeTable&) = delete;
  ~ThemeTable();
};

ThemeTable* ThemeNew(ThemeTable* table);
ThemeTable* ThemeDelete(ThemeTable* table, int flags);  // bit 0 frees; null back
void ThemeClear(ThemeTable* table);

BOOL ThemeReadTable(ThemeTable* table, LPCSTR layerPath, LPCSTR dbfPath);
BOOL ThemeSelect(ThemeTable* table, LPCSTR name, BOOL pattern);
BOOL ThemeCheckPattern(ThemeTable* table, int theme, BOOL pattern);
BOOL ThemeLoadItems(ThemeTable* table, int theme, BOOL pattern);

// Whole-table queries.
int ThemeGetCount(const ThemeTable* table);
LPCSTR ThemeGetNameAt(const ThemeTable* table, int theme);  // "" out of range
int ThemeGetTypeAt(const ThemeTable* table, int theme);     // -1 unset or out of range
int ThemeGetKeyFieldIndexAt(const ThemeTable* table, int theme);
BOOL ThemeHasKeyFieldAt(const ThemeTable* table, int theme);
void ThemeSetKeyFieldAt(ThemeTable* table, int theme, int field);
LPCSTR ThemeGetTitleAt(const ThemeTable* table, int theme);  // current language
int ThemeGetItemCountAt(const ThemeTable* table, int theme);
int ThemeFind(const ThemeTable* table, LPCSTR name);  // without regard to case; -1
LPCSTR ThemeGetDbfName(const ThemeTable* table);
LPCSTR ThemeGetLayerFileName(const ThemeTable* table);
BOOL ThemeHasDesc2(const ThemeTable* table);
BOOL ThemeHasColour2(const ThemeTable* table);
const PatternTable* ThemeGetPatternTable(const ThemeTable* table);
void ThemeSetColourSlot(ThemeTable* table, BOOL colour2);
// The key field's name of a theme name: the text up to the first ":".
std::string ThemeKeyFieldName(LPCSTR themeName);

// The language the texts are shown in: 0 first, 1 second (Desc2 and the titles 2).
void ThemeSetLanguage(int language);
int ThemeGetLanguage();

// Selected-theme queries (-1, "" or 0 without a selection).
int ThemeGetSelected(const ThemeTable* table);
LPCSTR ThemeGetName(const ThemeTable* table);
int ThemeGetType(const ThemeTable* table);
int ThemeGetKeyField(const ThemeTable* table);
LPCSTR ThemeGetTitle(const ThemeTable* table, int language);
LPCSTR ThemeGetBTitle(const ThemeTable* table, int language);
// slot 0 "Colour", 1 "Colour2", other the current slot; kClrNone without a selection.
COLORREF ThemeGetTitleColour(const ThemeTable* table, int slot);
COLORREF ThemeGetBTitleColour(const ThemeTable* table, int slot);
int ThemeGetItemCount(const ThemeTable* table);
int ThemeCountUsedItems(const ThemeTable* table);
int ThemeCountShownItems(const ThemeTable* table);  // used and shown
void ThemeClearUsed(ThemeTable* table);
int ThemeGetMaxKeyLength(const ThemeTable* table);
int ThemeGetMaxDescLength(const ThemeTable* table, BOOL desc2);

// Item queries by row order n.
LPCSTR ThemeGetItemKey(const ThemeTable* table, int n);
// which 1 Desc, 2 Desc2, other: Desc2 in the second language when it is not blank, else Desc.
LPCSTR ThemeGetItemDesc(const ThemeTable* table, int n, int which);
LPCSTR ThemeGetItemPickAction(const ThemeTable* table, int n);  // "notfound" for no item
COLORREF ThemeGetItemColour(const ThemeTable* table, int n, int slot);
void ThemeSetItemColour(ThemeTable* table, int n, COLORREF colour);  // the current slot
int ThemeGetItemLineStyle(const ThemeTable* table, int n);           // 0 when none
BOOL ThemeIsItemUsed(const ThemeTable* table, int n);
BOOL ThemeIsItemShown(const ThemeTable* table, int n);
void ThemeSetItemShown(ThemeTable* table, int n, BOOL shown);
BOOL ThemeGetItemPen(const ThemeTable* table, int n, PenRecord* pen);
BOOL ThemeGetItemBrush(const ThemeTable* table, int n, DrawStyle* style);

// Lookups for drawing: the key found by binary search (byte-wise); a shown item sets the pen
// colour and style (fill colour and pattern code) and is marked used when it gives a colour.
// The answer says whether the key was found.
BOOL ThemeLookupPen(ThemeTable* table, LPCSTR key, DrawStyle* style);
BOOL ThemeLookupBrush(ThemeTable* table, LPCSTR key, DrawStyle* style);

// Cell parsers; failures are boxed captioned with the path.
int ThemeParseType(LPCSTR path, LPCSTR text);  // kind, or -1
// context kClrContextLine or kClrContextFill.
BOOL ThemeParseColour(ThemeTable* table, long row, LPCSTR text, int context,
                      const ColourPalette* colours, COLORREF* out);
BOOL ThemeParseStyle(ThemeTable* table, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                     const COLORREF colours[2], LPCSTR pickAction, int kind, LPCSTR style,
                     const PatternTable* patterns);
BOOL ThemeParsePatternName(LPCSTR path, LPCSTR name, const PatternTable* patterns, DrawStyle* out);
ColourPalette* ThemeLoadColourTable(ThemeTable* table, LPCSTR file, ColourPalette* current);
PatternTable* ThemeLoadPatternTable(ThemeTable* table, LPCSTR file, PatternTable* current);

// The built-in hatches.
int ThemeHatchCount();
LPCSTR ThemeHatchName(int i);       // "??" out of range
int ThemeHatchCode(int i);          // -1 out of range
LPCSTR ThemePatternName(int code);  // built-in name or "???"

// List helpers.
ThemeList* ThemeListNew();
void ThemeListDelete(ThemeList* list);
int ThemeListFind(const ThemeList* list, LPCSTR name);  // without regard to case
int ThemeListAdd(ThemeList* list, LPCSTR name, std::int32_t firstRecord);
void ThemeListCountItem(ThemeList* list, int theme);
void ThemeListSetType(ThemeList* list, int theme, int kind);
void ThemeListSetTitle(ThemeList* list, int theme, LPCSTR title, LPCSTR title2, COLORREF colour,
                       COLORREF colour2);
void ThemeListSetBTitle(ThemeList* list, int theme, LPCSTR title, LPCSTR title2, COLORREF colour,
                        COLORREF colour2);
ThemeItemList* ThemeItemListNew(int capacity);
void ThemeItemListDelete(ThemeItemList* list);
BOOL ThemeItemListAdd(ThemeItemList* list, const ThemeItem& item);
BOOL ThemeItemListAddLine(ThemeItemList* list, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                          const COLORREF colours[2], LPCSTR pickAction, int lineStyle);
BOOL ThemeItemListAddFill(ThemeItemList* list, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                          const COLORREF colours[2], LPCSTR pickAction);
BOOL ThemeItemListAddPattern(ThemeItemList* list, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                             const COLORREF colours[2], LPCSTR pickAction, int patternCode);
void ThemeItemListSort(ThemeItemList* list);
int ThemeItemListFind(const ThemeItemList* list, LPCSTR key);       // without regard to case; -1
int ThemeItemListFindRow(const ThemeItemList* list, int rowOrder);  // item index, -1
int ThemeItemListSearch(const ThemeItemList* list, LPCSTR key);     // byte-wise; -1
int ThemeItemListCount(const ThemeItemList* list);
int ThemeItemListCountUsed(const ThemeItemList* list);
int ThemeItemListCountShown(const ThemeItemList* list);

// Saving the selected theme as a new table (the theme legend offers it for Fill themes).
// The reference to the new table is written back into the layer description by the writer
// the shape layer registers, with the table's path relative to the description where it can be.
using ThemeRefWriter = BOOL (*)(BOOL fill, LPCSTR themeName, LPCSTR tablePath, LPCSTR asxPath);
void ThemeSetRefWriter(ThemeRefWriter writer);
BOOL ThemeSaveAsDbf(HWND window, ThemeTable* table, BOOL allItems);
BOOL ThemeChooseDbfFile(HWND window, LPCSTR original, LPSTR path, int size);
// The seven character fields; widths held at 255.
std::vector<DbfFieldSpec> ThemeMakeDbfFields(int nameLength, int keyWidth, int descWidth,
                                             int* count);
// The colour text of a saved cell: "" for none. text holds kClrTextSize bytes.
LPSTR ThemeColourText(COLORREF colour, LPSTR text);
// The theme written as a table at path, without dialogs; FALSE when it cannot be written.
BOOL ThemeWriteDbf(const ThemeTable* table, LPCSTR path, BOOL allItems);
// The reference path to a saved table as the layer description should hold it: relative to
// the description when the table lies in its folder or below, the case kept.
std::string ThemeReferencePath(LPCSTR asxPath, LPCSTR tablePath);
