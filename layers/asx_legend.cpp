// The layout a theme legend starts from.
#include <algorithm>

#include "layers/asx.h"
#include "layers/theme.h"
#include "library/msg.h"

namespace {

// Writes at most 101 bytes with the terminator; a null source gives an empty title.
void CopyTitle(char* to, LPCSTR from) {
  // Titles keep 100 characters, whatever the theme held.
  int n = 0;
  if (from)
    for (; n < 100 && from[n]; ++n) to[n] = from[n];
  to[n] = 0;
}

}  // namespace

void LegendFreeItemRects(ThemeBlock* block) {
  block->legendItems = static_cast<LegendItemRect*>(MemFree(block->legendItems));
  block->legendItemCount = 0;
}

void LegendInitThemeLayout(ThemeBlock* block, int itemCount) {
  LegendFreeItemRects(block);
  if (!block->table) return;
  ThemeLegendLayout& l = block->legendLayout;
  // Read before the reset below wipes it; the caller sets it beforehand.
  const std::int16_t given = l.cellsPerColumn;
  l = ThemeLegendLayout();
  CopyTitle(l.title, ThemeGetTitle(block->table, 0));
  CopyTitle(l.bottomTitle, ThemeGetBTitle(block->table, 0));
  CopyTitle(l.title2, ThemeGetTitle(block->table, 1));
  CopyTitle(l.bottomTitle2, ThemeGetBTitle(block->table, 1));
  if (given >= 0) {
    // A given 12 with 8 items becomes 8, and a given 0 stays 0, which means no split.
    l.itemsPerColumn = std::int16_t(std::min<int>(given, itemCount));
    l.cellsPerColumn = -1;  // the description's value serves the first theme only
  } else {
    // Ten items stay in one column; eleven are split after ten.
    l.itemsPerColumn = std::int16_t(itemCount <= 10 ? 0 : 10);
  }
  l.itemCount = std::int16_t(itemCount);
}

// With itemsPerColumn 10, an m of 25 gives 10 and an m of 8 gives 8; zero leaves m as it is.
int LegendThemeRows(const ThemeLegendLayout& layout, int m) {
  return layout.itemsPerColumn > 0 && layout.itemsPerColumn < m ? layout.itemsPerColumn : m;
}
