// Reading a theme table: its rows, the themes with their kinds, titles and tables, the item
// rows checked, and the items of one theme loaded, sorted, for drawing.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "layers/theme.h"
#include "layers/theme_private.h"
#include "library/colour.h"
#include "library/dbf.h"
#include "library/drawstyle.h"
#include "library/linestyle.h"
#include "library/msg.h"
#include "library/palette.h"
#include "library/patterns.h"
#include "library/strings.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace {

// Reads a theme table in two stages. ThemeReadTable takes the rows from ThemeReadRows, and
// ReadThemes builds the list of themes from them, checks the rows and counts the items.
// ThemeLoadItems later reads the table again and loads the items of one theme, sorted by key.
// ThemeParseItemRow serves both stages: it adds an item when table->items is set and otherwise
// just checks the row. Failures travel up as FALSE, and ThemeReadTable then clears the whole
// table.
class Hourglass {
 public:
  // SetCursor returns the cursor it replaces, which the destructor puts back on whichever return
  // ends the scope.
  Hourglass() : old_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~Hourglass() { SetCursor(old_); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  HCURSOR old_;
};

const char* const kColumnNames[kThemeColumnCount] = {"Key",    "Item",    "Desc",  "Desc2",
                                                     "Colour", "Colour2", "Style", "PickAction"};
// Both arrays are indexed by column number, so their entries must stay in step with each other and
// with the kThemeCol constants. Desc2, Colour2 and PickAction may be absent from a table.
const bool kRequired[kThemeColumnCount] = {true, true, true, false, true, false, true, false};

// FALSE means a failed read. An absent column gives TRUE and an empty text, so callers treat it
// like a blank cell.
BOOL Field(DbfFile* dbf, int column, std::string* out) {
  out->clear();
  if (column < 0) return TRUE;  // an optional column that is not there
  char text[kDbfTextSize];
  if (!DbfGetFieldText(dbf, column, text)) return FALSE;
  *out = text;
  return TRUE;
}

BOOL BlankEntry(const ThemeTable* table, const ThemeRow& row) {
  return ThemeError(table, "Theme '%s' has a blank '%s' entry", row.key.c_str(), row.item.c_str());
}

// The tables a theme's rows name, loaded once each.
struct ThemeTables {
  std::unique_ptr<ColourPalette> colours;
  std::unique_ptr<PatternTable> patterns;
};

// def receives the file name on the first reading; ThemeLoadItems passes null, since the names are
// already recorded by then.
BOOL LoadTableRow(ThemeTable* table, const ThemeRow& row, ThemeTables* tables, ThemeDef* def) {
  const bool colour = ThemeIs(row.item, "ColourTable");
  if (StrIsBlank(row.desc.c_str())) return BlankEntry(table, row);
  // The test looks at the slot of the row's own kind, so a theme may have one colour table and one
  // pattern table, but a second of either is refused.
  if (colour ? bool(tables->colours) : bool(tables->patterns))
    return ThemeError(table, "duplicate '%s'", colour ? "ColourTable" : "PatternTable");
  if (colour) {
    tables->colours.reset(ThemeLoadColourTable(table, row.desc.c_str(), nullptr));
    if (!tables->colours) return FALSE;
    if (def) def->colourTableFile = row.desc;
  } else {
    tables->patterns.reset(ThemeLoadPatternTable(table, row.desc.c_str(), nullptr));
    if (!tables->patterns) return FALSE;
    if (def) def->patternTableFile = row.desc;
  }
  return TRUE;
}

bool IsTableRow(const ThemeRow& row) {
  return ThemeIs(row.item, "ColourTable") || ThemeIs(row.item, "PatternTable");
}
// With the two table words these are reserved in the Item column, in upper or lower case: a row
// bearing one is not counted or loaded as an item.
bool IsHeadRow(const ThemeRow& row) {
  return ThemeIs(row.item, "Type") || ThemeIs(row.item, "Title") || ThemeIs(row.item, "BTitle");
}

BOOL TitleColours(ThemeTable* table, const ThemeRow& row, const ColourPalette* colours,
                  COLORREF out[2]) {
  // Titles are text: they take the line colours' rules.
  if (!ThemeParseColour(table, row.row, row.colour.c_str(), kClrContextLine, colours, &out[0]))
    return FALSE;
  // A blank second colour repeats the first, as it does for items in ThemeParseItemRow.
  if (StrIsBlank(row.colour2.c_str())) {
    out[1] = out[0];
    return TRUE;
  }
  return ThemeParseColour(table, row.row, row.colour2.c_str(), kClrContextLine, colours, &out[1]);
}

// A blank "Type" or "Title" is an error, whereas a blank "BTitle" is passed over, its second line
// and colours included. colours may be null when the theme has no colour table; ThemeParseColour
// then refuses numbers.
BOOL HeadRow(ThemeTable* table, int theme, const ThemeRow& row, const ColourPalette* colours) {
  ThemeList* list = table->themes;
  if (ThemeIs(row.item, "Type")) {
    if (StrIsBlank(row.desc.c_str())) return BlankEntry(table, row);
    const int kind = ThemeParseType(table->dbfPath.c_str(), row.desc.c_str());
    if (kind < 0) return FALSE;
    ThemeListSetType(list, theme, kind);
    return TRUE;
  }
  const bool bottom = ThemeIs(row.item, "BTitle");
  if (StrIsBlank(row.desc.c_str())) return bottom ? TRUE : BlankEntry(table, row);
  COLORREF c[2];
  if (!TitleColours(table, row, colours, c)) return FALSE;
  if (bottom)
    ThemeListSetBTitle(list, theme, row.desc.c_str(), row.desc2.c_str(), c[0], c[1]);
  else
    ThemeListSetTitle(list, theme, row.desc.c_str(), row.desc2.c_str(), c[0], c[1]);
  return TRUE;
}

// Runs after all rows are read, because a theme's type, title and items may stand in any order.
// The first fault found is the one reported.
BOOL CheckThemes(ThemeTable* table) {
  const ThemeList* list = table->themes;
  if (list->count == 0) return ThemeError(table, "This table does not contain any themes");
  for (const ThemeDef& def : list->themes) {
    if (def.kind < 0)
      return ThemeError(table, "'%s' not specified for theme '%s'", "Type", def.name.c_str());
    if (def.itemCount == 0)
      return ThemeError(table, "Theme '%s' does not contain any items", def.name.c_str());
    if (def.title.empty())
      return ThemeError(table, "Theme '%s' does not have a title", def.name.c_str());
  }
  return TRUE;
}

// Every row of every theme, wherever it stands in the table: tables first, so that colour
// numbers may be used in rows above the "ColourTable" row, then kinds and titles, then items.
BOOL ReadThemes(ThemeTable* table, const std::vector<ThemeRow>& rows) {
  // The theme index of each row, found once here so that the later passes need not search by name
  // again.
  std::vector<int> themeOf(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int theme = ThemeListFind(table->themes, rows[i].key.c_str());
    if (theme < 0) {
      theme = ThemeListAdd(table->themes, rows[i].key.c_str(), rows[i].record);
      // The record window of the theme before this one; kept for the accessors only.
      if (theme > 0) {
        ThemeDef& before = table->themes->themes[std::size_t(theme) - 1];
        // For a theme first seen at record 0 and the next one at record 4 this gives 4 - 0 + 2 =
        // 6. The last theme gets no window here, as no theme follows it.
        before.recordWindow = rows[i].record - before.firstRecord + 2;
      }
    }
    themeOf[i] = theme;
  }
  // Sized once the themes are all known, so that a theme's index also finds its tables. They serve
  // the checks and are freed on return; ThemeLoadItems loads the selected theme's own again.
  std::vector<ThemeTables> tables(std::size_t(table->themes->count));
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (IsTableRow(rows[i])) {
      ThemeDef* def = &table->themes->themes[std::size_t(themeOf[i])];
      if (!LoadTableRow(table, rows[i], &tables[std::size_t(themeOf[i])], def)) return FALSE;
    }
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (IsHeadRow(rows[i]) &&
        !HeadRow(table, themeOf[i], rows[i], tables[std::size_t(themeOf[i])].colours.get()))
      return FALSE;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (IsTableRow(rows[i]) || IsHeadRow(rows[i])) continue;
    const ThemeTables& own = tables[std::size_t(themeOf[i])];
    const int kind = table->themes->themes[std::size_t(themeOf[i])].kind;
    // Without a kind there are no rules to check the row by. It is still counted, and CheckThemes
    // reports the missing "Type".
    if (kind >= 0 &&
        !ThemeParseItemRow(table, rows[i], kind, own.colours.get(), own.patterns.get()))
      return FALSE;
    ThemeListCountItem(table->themes, themeOf[i]);
  }
  return CheckThemes(table);
}

}  // namespace

bool ThemeIs(const std::string& text, LPCSTR word) {
  return StrCompareNoCase(text.c_str(), word) == 0;
}

// Returns 0 so that a BOOL function can show its message and fail in one statement. The table must
// not be null, as its path is the caption.
int ThemeError(const ThemeTable* table, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  MsgBoxV(nullptr, table->dbfPath.c_str(), MB_OK | MB_ICONSTOP, format, args);
  va_end(args);
  return 0;
}

namespace {

// The table is closed on every way out.
struct OpenTable {
  DbfFile dbf;
  OpenTable() = default;
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;
  // Runs after a failed DbfOpen too, so DbfClose must accept a DbfFile that was not opened.
  ~OpenTable() { DbfClose(&dbf); }
};

}  // namespace

BOOL ThemeReadRows(ThemeTable* table, std::vector<ThemeRow>* rows) {
  rows->clear();
  OpenTable open;
  DbfFile& dbf = open.dbf;
  if (!DbfOpen(&dbf, table->dbfPath.c_str(), nullptr, TRUE)) return FALSE;
  for (int c = 0; c < kThemeColumnCount; ++c) {
    // The numbers stay in the table; a missing optional column is kept as a negative number, which
    // Field reads as blank.
    table->columns[c] = SHORT(DbfFindField(&dbf, kColumnNames[c]));
    if (table->columns[c] < 0 && kRequired[c]) return FALSE;
  }
  const SHORT* col = table->columns;
  for (std::int32_t record = 0; DbfReadNext(&dbf, TRUE); ++record) {
    // The continue still advances record, so a deleted or keyless record keeps its number and the
    // rows after it are numbered as in the table.
    if (DbfIsDeleted(&dbf)) continue;
    ThemeRow row;
    // Records count from 0 and the header is row 1, so record 0 is row 2; messages quote this
    // number.
    row.row = record + 2;
    row.record = record;
    if (!Field(&dbf, col[kThemeColKey], &row.key)) return FALSE;
    // Tested before the other cells are read, so that a row without a key costs one field.
    if (StrIsBlank(row.key.c_str())) continue;
    if (!Field(&dbf, col[kThemeColItem], &row.item) ||
        !Field(&dbf, col[kThemeColDesc], &row.desc) ||
        !Field(&dbf, col[kThemeColDesc2], &row.desc2) ||
        !Field(&dbf, col[kThemeColColour], &row.colour) ||
        !Field(&dbf, col[kThemeColColour2], &row.colour2) ||
        !Field(&dbf, col[kThemeColStyle], &row.style) ||
        !Field(&dbf, col[kThemeColPickAction], &row.pick))
      return FALSE;
    rows->push_back(std::move(row));
  }
  return TRUE;
}

BOOL ThemeParseItemRow(ThemeTable* table, const ThemeRow& row, int kind,
                       const ColourPalette* colours, const PatternTable* patterns) {
  // Fill items may be "None"; lines and patterns need a colour to draw with.
  const int context = kind == kThemeFill ? kClrContextFill : kClrContextLine;
  // c[0] is the main colour and c[1] the second, which repeats the first when its cell is blank.
  COLORREF c[2];
  if (!ThemeParseColour(table, row.row, row.colour.c_str(), context, colours, &c[0])) return FALSE;
  if (StrIsBlank(row.colour2.c_str()))
    c[1] = c[0];
  else if (!ThemeParseColour(table, row.row, row.colour2.c_str(), context, colours, &c[1]))
    return FALSE;
  // Fill items do not use the Style cell, so whatever it holds is not looked at.
  if (kind == kThemeFill) {
    if (table->items)
      ThemeItemListAddFill(table->items, row.item.c_str(), row.desc.c_str(), row.desc2.c_str(), c,
                           row.pick.c_str());
    return TRUE;
  }
  return ThemeParseStyle(table, row.item.c_str(), row.desc.c_str(), row.desc2.c_str(), c,
                         row.pick.c_str(), kind, row.style.c_str(), patterns);
}

BOOL ThemeReadTable(ThemeTable* table, LPCSTR layerPath, LPCSTR dbfPath) {
  Hourglass wait;
  ThemeClear(table);
  // Set after ThemeClear and before any reading: ThemeReadRows opens this path, and ThemeError
  // uses it as the caption.
  table->dbfPath = dbfPath ? dbfPath : "";
  table->layerPath = layerPath ? layerPath : "";
  table->themes = ThemeListNew();
  std::vector<ThemeRow> rows;
  // ReadThemes runs only when the rows were read whole. Either failure clears the table, so no
  // half-built list of themes remains.
  if (!ThemeReadRows(table, &rows) || !ReadThemes(table, rows)) {
    ThemeClear(table);
    return FALSE;
  }
  return TRUE;
}

BOOL ThemeSelect(ThemeTable* table, LPCSTR name, BOOL pattern) {
  const int theme = ThemeFind(table, name);
  if (theme < 0) return ThemeError(table, "%s is not a valid theme", name ? name : "");
  return ThemeLoadItems(table, theme, pattern);
}

// With pattern FALSE a theme of any kind will do; with TRUE it must be a pattern theme.
BOOL ThemeCheckPattern(ThemeTable* table, int theme, BOOL pattern) {
  if (!pattern || ThemeGetTypeAt(table, theme) == kThemePattern) return TRUE;
  return ThemeError(table, "%s is not a PATTERN theme", ThemeGetNameAt(table, theme));
}

// The theme's rows are gathered over the whole table, so that a theme whose rows are not
// together loads as it was read.
BOOL ThemeLoadItems(ThemeTable* table, int theme, BOOL pattern) {
  Hourglass wait;
  // The old selection goes before anything is checked, so a failed load leaves no items and
  // selected at -1, not the earlier theme. selected is set again as the last step.
  ThemeItemListDelete(table->items);
  table->items = nullptr;
  table->selected = -1;
  table->patterns = SymPatternTableDelete(table->patterns, 1);
  if (theme < 0 || theme >= ThemeGetCount(table)) return FALSE;
  if (!ThemeCheckPattern(table, theme, pattern)) return FALSE;
  // A reference into the vector of themes, so no theme may be added while it is in use.
  const ThemeDef& def = table->themes->themes[std::size_t(theme)];
  std::vector<ThemeRow> rows;
  if (!ThemeReadRows(table, &rows)) return FALSE;
  // These point into rows, which must stay unchanged while they are used.
  std::vector<const ThemeRow*> own;
  for (const ThemeRow& row : rows)
    if (ThemeIs(row.key, def.name.c_str())) own.push_back(&row);
  ThemeTables tables;
  // Tables first, as in ReadThemes, so that an item above its "ColourTable" row can still use
  // colour numbers.
  for (const ThemeRow* row : own)
    if (IsTableRow(*row) && !LoadTableRow(table, *row, &tables, nullptr)) return FALSE;
  // From here on ThemeParseItemRow adds items as well as checking them, so each failure below must
  // delete the list.
  table->items = ThemeItemListNew(def.itemCount);
  for (const ThemeRow* row : own) {
    if (IsTableRow(*row) || IsHeadRow(*row)) continue;
    if (!ThemeParseItemRow(table, *row, def.kind, tables.colours.get(), tables.patterns.get())) {
      ThemeItemListDelete(table->items);
      table->items = nullptr;
      return FALSE;
    }
  }
  // Puts the items in the order that ThemeItemListSearch depends on.
  ThemeItemListSort(table->items);
  // Copied because the messages below need it after the list is deleted.
  const int count = table->items->count;
  // The table was read afresh, so a file changed since ThemeReadTable can give another number, say
  // 5 items where 6 were counted.
  if (count == 0 || count != def.itemCount) {
    ThemeItemListDelete(table->items);
    table->items = nullptr;
    if (count == 0)
      return ThemeError(table, "Panic: theme %s does not have any items", def.name.c_str());
    return ThemeError(table, "Panic: theme %s has %d items (expecting %d)", def.name.c_str(), count,
                      int(def.itemCount));
  }
  // The pattern table now belongs to the theme table. The colour table is freed on return, as the
  // items already hold the colours looked up in it.
  table->patterns = tables.patterns.release();
  table->selected = SHORT(theme);
  return TRUE;
}

int ThemeParseType(LPCSTR path, LPCSTR text) {
  // The index is the kind itself, so the order must match kThemeLine, kThemeFill and
  // kThemePattern.
  static const char* const kKinds[3] = {"Line", "Fill", "Pattern"};
  for (int kind = 0; kind < 3; ++kind)
    if (StrCompareNoCase(text, kKinds[kind]) == 0) return kind;
  MsgBoxF(nullptr, path, MB_OK | MB_ICONSTOP, "Invalid theme %s, must be %s, %s or %s", "Type",
          kKinds[0], kKinds[1], kKinds[2]);
  return -1;
}

namespace {

// Accepts an optional sign and then digits alone, with blanks trimmed: "+7" and "-3" are integers,
// "12a" and a bare "-" are not. The caller treats a false result as a colour in another form, not
// as an error.
bool ParseInteger(LPCSTR text, long* out) {
  char buffer[kDbfTextSize];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  StrTrim(buffer);
  const char* p = buffer;
  if (*p == '+' || *p == '-') ++p;
  if (!*p) return false;
  for (const char* q = p; *q; ++q)
    if (*q < '0' || *q > '9') return false;
  *out = std::strtol(buffer, nullptr, 10);
  return true;
}

}  // namespace

BOOL ThemeParseColour(ThemeTable* table, long row, LPCSTR text, int context,
                      const ColourPalette* colours, COLORREF* out) {
  if (StrIsBlank(text)) {
    *out = kClrNone;
    return TRUE;
  }
  long n = 0;
  // Any whole number is taken as a reference into the colour table; other text goes to
  // ClrParseColour.
  if (!ParseInteger(text, &n)) return ClrParseColour(text, context, out, 0);
  // Comes before the test for 0, so even colour number 0 needs a colour table.
  if (!colours)
    return ThemeError(table, "Colour number (%d) (row %ld) in theme requires '%s' entry", int(n),
                      row, "ColourTable");
  if (n == 0) {
    *out = kClrNone;
    return TRUE;
  }
  // Numbers count from 1 and the palette from 0, so "3" takes entry 2. A negative number parses as
  // an integer and is refused here; the check also comes before the cast to int.
  if (n < 1 || n > PalGetCount(colours))
    return ThemeError(table, "Invalid colour reference '%s' in row %ld", text, row);
  *out = PalGetColour(colours, int(n - 1));
  return TRUE;
}

BOOL ThemeParseStyle(ThemeTable* table, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                     const COLORREF colours[2], LPCSTR pickAction, int kind, LPCSTR style,
                     const PatternTable* patterns) {
  if (kind == kThemeLine) {
    // A blank Style means line style 0.
    int lineStyle = 0;
    if (!StrIsBlank(style)) {
      lineStyle = SymParseLineStyle(style, 0);
      if (lineStyle < 0) return FALSE;
    }
    if (table->items)
      ThemeItemListAddLine(table->items, key, desc, desc2, colours, pickAction, lineStyle);
    return TRUE;
  }
  if (kind == kThemePattern) {
    // A pattern has no default, so here a blank Style is an error, unlike for lines.
    if (StrIsBlank(style))
      return ThemeError(table, "Invalid pattern '%s' for '%s'", key, "PatternTable");
    DrawStyle ds;
    if (!ThemeParsePatternName(table->dbfPath.c_str(), style, patterns, &ds)) return FALSE;
    // The item keeps just the pattern's code, ds.hatch, not the name from the table.
    if (table->items)
      ThemeItemListAddPattern(table->items, key, desc, desc2, colours, pickAction, ds.hatch);
    return TRUE;
  }
  // Other kinds pass with nothing added; ThemeParseItemRow deals with fills before it calls this.
  return TRUE;
}
