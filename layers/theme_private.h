// Shared by the theme table's sources: the rows as read from the table, and the parsing of an
// item row.
#pragma once

#include <string>
#include <vector>

#include "layers/theme.h"

struct ThemeRow {
  long row = 0;  // the header is row 1
  std::int32_t record = 0;
  std::string key, item, desc, desc2, colour, colour2, style, pick;
};

// The rows with a key, in table order; FALSE when the table cannot be opened or read or lacks
// a required column (the table's own box, or none for a missing column).
BOOL ThemeReadRows(ThemeTable* table, std::vector<ThemeRow>* rows);
// An item row's colours and style checked against the theme's tables; with table->items set
// the item is added too.
BOOL ThemeParseItemRow(ThemeTable* table, const ThemeRow& row, int kind,
                       const ColourPalette* colours, const PatternTable* patterns);
// The boxes of this module, captioned with the table's path; 0.
int ThemeError(const ThemeTable* table, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
bool ThemeIs(const std::string& text, LPCSTR word);  // without regard to case
