// The lists under a theme table: the themes it defines, and the items of the selected theme
// sorted by key for drawing's binary search, with their row order for the legend.
#include <algorithm>
#include <cstring>

#include "layers/theme.h"
#include "library/strings.h"

// Keeps two flat arrays: the themes in order of first appearance, and the items of one theme.
// Items are appended in row order through ThemeItemListAdd; ThemeItemListSort then orders them by
// key and rebuilds byRow, so that the row order survives the sort. ThemeItemListSearch is a binary
// search and needs that sort first, while ThemeItemListFind scans and works in either state. Both
// lists stop at 32767 entries, the largest SHORT.
ThemeList* ThemeListNew() { return new ThemeList; }
void ThemeListDelete(ThemeList* list) { delete list; }

int ThemeListFind(const ThemeList* list, LPCSTR name) {
  if (!list || !name) return -1;
  for (int i = 0; i < list->count; ++i)
    if (StrCompareNoCase(list->themes[std::size_t(i)].name.c_str(), name) == 0) return i;
  return -1;
}

// Returns the new theme's index, which is the count before the increment, or -1 when the list is
// full. Names already present are not looked for; ReadThemes calls ThemeListFind first.
int ThemeListAdd(ThemeList* list, LPCSTR name, std::int32_t firstRecord) {
  if (list->count >= 32767) return -1;
  // The vector grows by itself; capacity is a number kept beside it, raised in steps of five (10
  // becomes 15) and capped at 32767.
  if (list->count >= list->capacity) list->capacity = SHORT(std::min(list->capacity + 5, 32767));
  ThemeDef def;
  def.name = name;
  def.firstRecord = firstRecord;
  list->themes.push_back(std::move(def));
  return list->count++;
}

// The total reached here is what ThemeLoadItems later expects to load for the theme.
void ThemeListCountItem(ThemeList* list, int theme) {
  if (theme >= 0 && theme < list->count) ++list->themes[std::size_t(theme)].itemCount;
}

void ThemeListSetType(ThemeList* list, int theme, int kind) {
  if (theme >= 0 && theme < list->count) list->themes[std::size_t(theme)].kind = SHORT(kind);
}

void ThemeListSetTitle(ThemeList* list, int theme, LPCSTR title, LPCSTR title2, COLORREF colour,
                       COLORREF colour2) {
  if (theme < 0 || theme >= list->count) return;
  ThemeDef& d = list->themes[std::size_t(theme)];
  d.title = title;
  d.title2 = title2;
  d.titleColour = colour;
  d.titleColour2 = colour2;
}

void ThemeListSetBTitle(ThemeList* list, int theme, LPCSTR title, LPCSTR title2, COLORREF colour,
                        COLORREF colour2) {
  if (theme < 0 || theme >= list->count) return;
  ThemeDef& d = list->themes[std::size_t(theme)];
  d.bottomTitle = title;
  d.bottomTitle2 = title2;
  d.bottomColour = colour;
  d.bottomColour2 = colour2;
}

// The capacity is a hint for the reserve, not a limit: ThemeItemListAdd may go beyond it.
ThemeItemList* ThemeItemListNew(int capacity) {
  auto* list = new ThemeItemList;
  list->capacity = SHORT(std::clamp(capacity, 0, 32767));
  list->items.reserve(std::size_t(list->capacity));
  return list;
}

void ThemeItemListDelete(ThemeItemList* list) { delete list; }

BOOL ThemeItemListAdd(ThemeItemList* list, const ThemeItem& item) {
  if (list->count >= 32767) return FALSE;
  ThemeItem copy = item;
  // The new item stands last in both arrays, so its row number and its index agree until the next
  // sort.
  copy.rowOrder = list->count;
  list->items.push_back(std::move(copy));
  list->byRow.push_back(list->count);
  ++list->count;
  return TRUE;
}

namespace {

// A null text becomes an empty string, because a std::string cannot be made from a null pointer.
// The colours must point to two values.
ThemeItem Make(LPCSTR key, LPCSTR desc, LPCSTR desc2, const COLORREF colours[2], LPCSTR pick) {
  ThemeItem item;
  item.key = key ? key : "";
  item.desc = desc ? desc : "";
  item.desc2 = desc2 ? desc2 : "";
  item.pickAction = pick ? pick : "";
  item.colour = colours[0];
  item.colour2 = colours[1];
  return item;
}

}  // namespace

BOOL ThemeItemListAddLine(ThemeItemList* list, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                          const COLORREF colours[2], LPCSTR pickAction, int lineStyle) {
  ThemeItem item = Make(key, desc, desc2, colours, pickAction);
  item.lineStyle = SHORT(lineStyle);
  return ThemeItemListAdd(list, item);
}

BOOL ThemeItemListAddFill(ThemeItemList* list, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                          const COLORREF colours[2], LPCSTR pickAction) {
  return ThemeItemListAdd(list, Make(key, desc, desc2, colours, pickAction));
}

BOOL ThemeItemListAddPattern(ThemeItemList* list, LPCSTR key, LPCSTR desc, LPCSTR desc2,
                             const COLORREF colours[2], LPCSTR pickAction, int patternCode) {
  ThemeItem item = Make(key, desc, desc2, colours, pickAction);
  item.patternCode = SHORT(patternCode);
  return ThemeItemListAdd(list, item);
}

// Byte-wise, so that "ab" and "AB" are different items; equal keys keep their row order.
void ThemeItemListSort(ThemeItemList* list) {
  std::stable_sort(list->items.begin(), list->items.end(),
                   [](const ThemeItem& a, const ThemeItem& b) { return a.key < b.key; });
  // Turns the items' row numbers round into row-to-index. Keys C, A, B added as rows 0, 1, 2 sort
  // to A, B, C with row orders 1, 2, 0, so byRow becomes 2, 0, 1: row 0 now stands at index 2.
  list->byRow.assign(list->items.size(), -1);
  for (std::size_t i = 0; i < list->items.size(); ++i) {
    const SHORT row = list->items[i].rowOrder;
    if (row >= 0 && std::size_t(row) < list->byRow.size()) list->byRow[std::size_t(row)] = SHORT(i);
  }
}

// Ignores case, unlike the sort and ThemeItemListSearch, so the sorted order is no help and the
// items are scanned. The index is good until the next sort.
int ThemeItemListFind(const ThemeItemList* list, LPCSTR key) {
  if (!list || !key) return -1;
  for (std::size_t i = 0; i < list->items.size(); ++i)
    if (StrCompareNoCase(list->items[i].key.c_str(), key) == 0) return int(i);
  return -1;
}

int ThemeItemListFindRow(const ThemeItemList* list, int rowOrder) {
  if (!list || rowOrder < 0 || std::size_t(rowOrder) >= list->byRow.size()) return -1;
  return list->byRow[std::size_t(rowOrder)];
}

// The first of equal keys, so that a repeated key answers its first row.
int ThemeItemListSearch(const ThemeItemList* list, LPCSTR key) {
  if (!list || !key) return -1;
  const std::size_t n = std::strlen(key);
  // Items before low sort below the key and items from high on do not, so the loop closes on the
  // first item that is not below it.
  std::size_t low = 0, high = list->items.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const std::string& k = list->items[mid].key;
    const int c = std::memcmp(k.data(), key, std::min(k.size(), n));
    // When the common bytes agree the shorter key sorts first, as std::string's < has it: for
    // "abc", an item "ab" is below and low moves past it.
    if (c < 0 || (c == 0 && k.size() < n))
      low = mid + 1;
    else
      high = mid;
  }
  // low may be one past the end, or at a longer key such as "abcd", so the size and bytes are
  // checked again.
  if (low < list->items.size() && list->items[low].key.size() == n &&
      std::memcmp(list->items[low].key.data(), key, n) == 0)
    return int(low);
  return -1;
}

int ThemeItemListCount(const ThemeItemList* list) { return list ? list->count : 0; }

int ThemeItemListCountUsed(const ThemeItemList* list) {
  int n = 0;
  if (list)
    for (const ThemeItem& item : list->items) n += item.used ? 1 : 0;
  return n;
}

// The same test as Wanted makes when a theme is saved without all its items.
int ThemeItemListCountShown(const ThemeItemList* list) {
  int n = 0;
  if (list)
    for (const ThemeItem& item : list->items) n += item.used && item.shown ? 1 : 0;
  return n;
}
