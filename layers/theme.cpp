// The theme table object and its queries: themes by index, the selected theme, items by row
// order, the lookups drawing uses, the built-in hatches and the table files a theme names.
#include "layers/theme.h"

#include <algorithm>
#include <cstring>

#include "app/startup/options.h"
#include "layers/theme_private.h"
#include "library/colour.h"
#include "library/drawstyle.h"
#include "library/files.h"
#include "library/msg.h"
#include "library/palette.h"
#include "library/patterns.h"
#include "library/penbrush.h"
#include "library/strings.h"
#include "platform/msgbox.h"

namespace {

// The position in this array is the pattern code of the hatch, so reordering the names would
// change what stored codes mean.
const char* const kHatchNames[kThemeHatchCount] = {"#-", "#|", "#\\", "#/", "#+", "#X"};

// The range check behind the theme queries: a null table, a table without themes and a bad index
// all give null, which callers turn into their default. The pointer leads into the vector and does
// not outlive a change to the list.
const ThemeDef* Def(const ThemeTable* t, int theme) {
  if (!t || !t->themes || theme < 0 || theme >= t->themes->count) return nullptr;
  return &t->themes->themes[std::size_t(theme)];
}

// Without a selection the index is -1, which Def refuses.
const ThemeDef* Selected(const ThemeTable* t) { return Def(t, t ? t->selected : -1); }

// n is the row order, not the position in the items, which are sorted by key; the list translates
// one into the other.
const ThemeItem* ItemAt(const ThemeTable* t, int n) {
  if (!t || !t->items) return nullptr;
  const int i = ThemeItemListFindRow(t->items, n);
  return i < 0 ? nullptr : &t->items->items[std::size_t(i)];
}

ThemeItem* ItemAt(ThemeTable* t, int n) {
  return const_cast<ThemeItem*>(ItemAt(static_cast<const ThemeTable*>(t), n));
}

// Any slot but 0 and 1, such as the -1 passed by the pen and brush queries, means the table's
// current slot.
COLORREF Slot(const ThemeTable* t, COLORREF c1, COLORREF c2, int slot) {
  if (slot != 0 && slot != 1) slot = t->colourSlot;
  return slot == 1 ? c2 : c1;
}

}  // namespace

ThemeTable::~ThemeTable() { ThemeClear(this); }

// Either allocates a table, which the caller then owns, or empties the given one for reuse.
ThemeTable* ThemeNew(ThemeTable* table) {
  if (!table) return new ThemeTable;
  ThemeClear(table);
  return table;
}

ThemeTable* ThemeDelete(ThemeTable* table, int flags) {
  if (!table) return nullptr;
  ThemeClear(table);
  // The delete runs the destructor and with it ThemeClear a second time, so ThemeClear has to cope
  // with a table it has already emptied. Without bit 0 the object itself stays with the caller.
  if (flags & 1) delete table;
  return nullptr;
}

// Drops everything loaded from the table but keeps both paths and the colour slot. The pointers
// must end up null, since the queries test them to tell whether anything is loaded.
void ThemeClear(ThemeTable* t) {
  ThemeItemListDelete(t->items);
  t->items = nullptr;
  ThemeListDelete(t->themes);
  t->themes = nullptr;
  t->patterns = SymPatternTableDelete(t->patterns, 1);
  t->colours = PalDelete(t->colours, 1);
  t->selected = -1;
  // A column of -1 counts as absent, so ThemeHasDesc2 and ThemeHasColour2 answer FALSE after
  // clearing.
  for (SHORT& c : t->columns) c = -1;
}

int ThemeGetCount(const ThemeTable* t) { return t && t->themes ? t->themes->count : 0; }
LPCSTR ThemeGetNameAt(const ThemeTable* t, int theme) {
  const ThemeDef* d = Def(t, theme);
  return d ? d->name.c_str() : "";
}
int ThemeGetTypeAt(const ThemeTable* t, int theme) {
  const ThemeDef* d = Def(t, theme);
  return d ? d->kind : -1;
}
int ThemeGetKeyFieldIndexAt(const ThemeTable* t, int theme) {
  const ThemeDef* d = Def(t, theme);
  return d ? d->keyField : -1;
}
BOOL ThemeHasKeyFieldAt(const ThemeTable* t, int theme) {
  return ThemeGetKeyFieldIndexAt(t, theme) >= 0;
}
// An index out of range is ignored. The field is stored as a SHORT, and a negative one means no
// key field.
void ThemeSetKeyFieldAt(ThemeTable* t, int theme, int field) {
  if (Def(t, theme)) t->themes->themes[std::size_t(theme)].keyField = SHORT(field);
}
LPCSTR ThemeGetTitleAt(const ThemeTable* t, int theme) {
  const ThemeDef* d = Def(t, theme);
  if (!d) return "";
  // Falls back to the first title when the second is blank, unlike ThemeGetTitle, which returns
  // the language asked for even if empty.
  return ThemeGetLanguage() && !StrIsBlank(d->title2.c_str()) ? d->title2.c_str()
                                                              : d->title.c_str();
}
int ThemeGetItemCountAt(const ThemeTable* t, int theme) {
  const ThemeDef* d = Def(t, theme);
  return d ? d->itemCount : 0;
}
int ThemeFind(const ThemeTable* t, LPCSTR name) {
  return t && t->themes ? ThemeListFind(t->themes, name) : -1;
}
// From here to ThemeSetColourSlot the table must not be null; these functions do not test it.
LPCSTR ThemeGetDbfName(const ThemeTable* t) { return t->dbfPath.c_str(); }
LPCSTR ThemeGetLayerFileName(const ThemeTable* t) { return t->layerPath.c_str(); }
BOOL ThemeHasDesc2(const ThemeTable* t) { return t->columns[kThemeColDesc2] >= 0; }
BOOL ThemeHasColour2(const ThemeTable* t) { return t->columns[kThemeColColour2] >= 0; }
const PatternTable* ThemeGetPatternTable(const ThemeTable* t) { return t->patterns; }
void ThemeSetColourSlot(ThemeTable* t, BOOL colour2) { t->colourSlot = colour2 ? 1 : 0; }

std::string ThemeKeyFieldName(LPCSTR name) {
  std::string text = name ? name : "";
  // Without a colon find gives npos and the whole name is kept: "TYPE:main" gives "TYPE", and
  // "TYPE" stays as it is.
  return text.substr(0, text.find(':'));
}

// The language is kept in the program's options, not in a table, so changing it affects all theme
// tables at once.
void ThemeSetLanguage(int language) { Options().altLanguage = language ? TRUE : FALSE; }
int ThemeGetLanguage() { return Options().altLanguage ? 1 : 0; }

// The -1 for a null table or no selection passes through the At queries, which answer it with
// their out-of-range defaults.
int ThemeGetSelected(const ThemeTable* t) { return t ? t->selected : -1; }
LPCSTR ThemeGetName(const ThemeTable* t) { return ThemeGetNameAt(t, ThemeGetSelected(t)); }
int ThemeGetType(const ThemeTable* t) { return ThemeGetTypeAt(t, ThemeGetSelected(t)); }
int ThemeGetKeyField(const ThemeTable* t) {
  return ThemeGetKeyFieldIndexAt(t, ThemeGetSelected(t));
}
LPCSTR ThemeGetTitle(const ThemeTable* t, int language) {
  const ThemeDef* d = Selected(t);
  return d ? (language == 1 ? d->title2 : d->title).c_str() : "";
}
LPCSTR ThemeGetBTitle(const ThemeTable* t, int language) {
  const ThemeDef* d = Selected(t);
  return d ? (language == 1 ? d->bottomTitle2 : d->bottomTitle).c_str() : "";
}
COLORREF ThemeGetTitleColour(const ThemeTable* t, int slot) {
  const ThemeDef* d = Selected(t);
  return d ? Slot(t, d->titleColour, d->titleColour2, slot) : kClrNone;
}
COLORREF ThemeGetBTitleColour(const ThemeTable* t, int slot) {
  const ThemeDef* d = Selected(t);
  return d ? Slot(t, d->bottomColour, d->bottomColour2, slot) : kClrNone;
}
int ThemeGetItemCount(const ThemeTable* t) { return t && t->items ? t->items->count : 0; }
int ThemeCountUsedItems(const ThemeTable* t) {
  return t && t->items ? ThemeItemListCountUsed(t->items) : 0;
}
int ThemeCountShownItems(const ThemeTable* t) {
  return t && t->items ? ThemeItemListCountShown(t->items) : 0;
}
// ThemeLookupPen and ThemeLookupBrush set these marks and never clear them, so the used items are
// those matched since the last call of this function.
void ThemeClearUsed(ThemeTable* t) {
  if (t && t->items)
    for (ThemeItem& item : t->items->items) item.used = 0;
}
// Lengths are counted in bytes, not characters, here and in ThemeGetMaxDescLength.
int ThemeGetMaxKeyLength(const ThemeTable* t) {
  std::size_t n = 0;
  if (t && t->items)
    for (const ThemeItem& item : t->items->items) n = std::max(n, item.key.size());
  return int(n);
}
int ThemeGetMaxDescLength(const ThemeTable* t, BOOL desc2) {
  std::size_t n = 0;
  if (t && t->items)
    for (const ThemeItem& item : t->items->items)
      n = std::max(n, (desc2 ? item.desc2 : item.desc).size());
  return int(n);
}

LPCSTR ThemeGetItemKey(const ThemeTable* t, int n) {
  const ThemeItem* item = ItemAt(t, n);
  return item ? item->key.c_str() : "";
}
LPCSTR ThemeGetItemDesc(const ThemeTable* t, int n, int which) {
  const ThemeItem* item = ItemAt(t, n);
  if (!item) return "";
  if (which == 1) return item->desc.c_str();
  if (which == 2) return item->desc2.c_str();
  // Only this automatic choice looks at the language and skips a blank second text; which 1 or 2
  // returns its text even when empty.
  return ThemeGetLanguage() && !StrIsBlank(item->desc2.c_str()) ? item->desc2.c_str()
                                                                : item->desc.c_str();
}
LPCSTR ThemeGetItemPickAction(const ThemeTable* t, int n) {
  const ThemeItem* item = ItemAt(t, n);
  return item ? item->pickAction.c_str() : "notfound";
}
COLORREF ThemeGetItemColour(const ThemeTable* t, int n, int slot) {
  const ThemeItem* item = ItemAt(t, n);
  return item ? Slot(t, item->colour, item->colour2, slot) : kClrNone;
}
void ThemeSetItemColour(ThemeTable* t, int n, COLORREF colour) {
  ThemeItem* item = ItemAt(t, n);
  // Picks the field by the same rule as Slot, so ThemeGetItemColour with slot -1 reads back what
  // was set here.
  if (item) (t->colourSlot == 1 ? item->colour2 : item->colour) = colour;
}
int ThemeGetItemLineStyle(const ThemeTable* t, int n) {
  const ThemeItem* item = ItemAt(t, n);
  return item && item->lineStyle >= 0 ? item->lineStyle : 0;
}
BOOL ThemeIsItemUsed(const ThemeTable* t, int n) {
  const ThemeItem* item = ItemAt(t, n);
  return item && item->used;
}
BOOL ThemeIsItemShown(const ThemeTable* t, int n) {
  const ThemeItem* item = ItemAt(t, n);
  return item && item->shown;
}
void ThemeSetItemShown(ThemeTable* t, int n, BOOL shown) {
  ThemeItem* item = ItemAt(t, n);
  if (item) item->shown = shown ? 1 : 0;
}
// Describes the item whether it is shown or not and does not mark it used, unlike ThemeLookupPen.
// For a missing item the pen is left untouched.
BOOL ThemeGetItemPen(const ThemeTable* t, int n, PenRecord* pen) {
  const ThemeItem* item = ItemAt(t, n);
  if (!item) return FALSE;
  SetPenRecord(pen, Slot(t, item->colour, item->colour2, -1),
               item->lineStyle >= 0 ? item->lineStyle : 0);
  return TRUE;
}
BOOL ThemeGetItemBrush(const ThemeTable* t, int n, DrawStyle* style) {
  const ThemeItem* item = ItemAt(t, n);
  if (!item) return FALSE;
  // The fill counterpart of ThemeGetItemPen; only the fill colour and hatch are written, the other
  // fields of style stay.
  style->fillColour = Slot(t, item->colour, item->colour2, -1);
  style->hatch = item->patternCode;
  return TRUE;
}

// Drawing looks a record's key up once per record: a byte-wise binary search.
BOOL ThemeLookupPen(ThemeTable* t, LPCSTR key, DrawStyle* style) {
  // Set first so that an unknown key and a hidden item both leave no colour; only the answer tells
  // them apart, FALSE for unknown and TRUE for hidden.
  style->penColour = kClrNone;
  style->penStyle = -1;
  const int i = t && t->items ? ThemeItemListSearch(t->items, key) : -1;
  if (i < 0) return FALSE;
  ThemeItem& item = t->items->items[std::size_t(i)];
  if (item.shown) {
    style->penColour = t->colourSlot == 1 ? item.colour2 : item.colour;
    // The style is passed on as stored, so -1 can reach the caller here, where ThemeGetItemPen
    // would give 0.
    style->penStyle = item.lineStyle;
    // An item without a colour in the current slot is found but not counted as used.
    if (style->penColour != kClrNone) item.used = 1;
  }
  return TRUE;
}

BOOL ThemeLookupBrush(ThemeTable* t, LPCSTR key, DrawStyle* style) {
  // Works as ThemeLookupPen does, with the plain hatch as the default for unknown keys and hidden
  // items.
  style->fillColour = kClrNone;
  style->hatch = kDrawHatchPlain;
  const int i = t && t->items ? ThemeItemListSearch(t->items, key) : -1;
  if (i < 0) return FALSE;
  ThemeItem& item = t->items->items[std::size_t(i)];
  if (item.shown) {
    style->fillColour = t->colourSlot == 1 ? item.colour2 : item.colour;
    style->hatch = item.patternCode;
    if (style->fillColour != kClrNone) item.used = 1;
  }
  return TRUE;
}

int ThemeHatchCount() { return kThemeHatchCount; }
LPCSTR ThemeHatchName(int i) { return i >= 0 && i < kThemeHatchCount ? kHatchNames[i] : "??"; }
int ThemeHatchCode(int i) { return i >= 0 && i < kThemeHatchCount ? i : -1; }
// Knows the built-in codes only; the codes ThemeParsePatternName makes for external patterns are
// not looked up in the pattern table.
LPCSTR ThemePatternName(int code) {
  return code >= 0 && code < kThemeHatchCount ? kHatchNames[code] : "???";
}

BOOL ThemeParsePatternName(LPCSTR path, LPCSTR name, const PatternTable* patterns, DrawStyle* out) {
  // The built-in names are tried first, so an external pattern of the same name cannot replace
  // one.
  for (int i = 0; i < kThemeHatchCount; ++i)
    if (StrCompareNoCase(name, kHatchNames[i]) == 0) {
      out->hatch = SHORT(i);
      return TRUE;
    }
  if (patterns) {
    BOOL inverted = FALSE;
    const int index = SymPatternTableFind(patterns, name, &inverted);
    // A blank name is refused even if the table finds a match for it.
    if (index >= 0 && !StrIsBlank(name)) {
      // The sign carries the inversion: pattern 3 becomes kPatCodeBase + 3, and inverted
      // -(kPatCodeBase + 3).
      out->hatch = SHORT(inverted ? -(kPatCodeBase + index) : kPatCodeBase + index);
      return TRUE;
    }
  }
  // Reached only when nothing matched; out is then unchanged. External names are mentioned only if
  // a pattern table was given.
  MsgBoxF(nullptr, path, MB_OK | MB_ICONSTOP,
          "Invalid pattern name '%s', must be one of %s, %s, %s, %s, %s, %s%s", name,
          kHatchNames[0], kHatchNames[1], kHatchNames[2], kHatchNames[3], kHatchNames[4],
          kHatchNames[5], patterns ? "\nor a an external pattern name" : "");
  return FALSE;
}

ColourPalette* ThemeLoadColourTable(ThemeTable* t, LPCSTR file, ColourPalette* current) {
  // Reads into current when there is one and returns that same palette, otherwise into a new one
  // that passes to the caller.
  ColourPalette* palette = current ? current : PalNew(nullptr);
  if (PalReadFile(palette, file, t->dbfPath.c_str())) return palette;  // it reports its faults
  // Only a palette made here is freed. After a null answer current still exists and remains the
  // caller's to release.
  if (!current) PalDelete(palette, 1);
  return nullptr;
}

PatternTable* ThemeLoadPatternTable(ThemeTable* t, LPCSTR file, PatternTable* current) {
  char path[MAX_PATH];
  // The file is located before a table is made, so this early return has nothing to free.
  if (!FileLocate(file, t->dbfPath.c_str(), path)) {
    ThemeError(t, "Cannot find %s '%s'", "PatternTable", file);
    return nullptr;
  }
  PatternTable* table = current ? current : SymPatternTableNew(nullptr);
  // The reader's result must be above zero; a file that yields no patterns counts as a failure.
  if (SymPatternTableReadTextFile(table, path, nullptr, nullptr) > 0) return table;
  ThemeError(t, "No patterns could be read from %s '%s'", "PatternTable", path);
  // The same ownership rule as in ThemeLoadColourTable: a table passed in survives the failure.
  if (!current) SymPatternTableDelete(table, 1);
  return nullptr;
}
