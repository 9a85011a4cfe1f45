// The list-box class: items, single, multiple and extended selection, sorting, searching,
// item data and heights, tab stops, and the mouse and keys that change the selection.
#include "platform/controls/control_listbox.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/controls/control_internal.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {
// Owns the state of each list box: MakeWidget adds an entry and the destroy callback there erases
// it. The unique_ptr keeps an LbState at one address when the map rehashes, so pointers handed out
// by LbFind outlive later insertions.
std::unordered_map<HWND, std::unique_ptr<LbState>> g_lists;
// The list last found: a refill sends it dozens of messages in a row.
HWND g_lastHwnd = nullptr;
// Borrowed from g_lists and valid only together with g_lastHwnd; both must be cleared when that
// list is erased.
LbState* g_lastState = nullptr;
}  // namespace

// Returns the state of a list box, or null for any other window. A failed lookup leaves the cached
// pair alone, so asking about a foreign window does not cost the list being refilled its shortcut.
LbState* kp::LbFind(HWND hwnd) {
  if (hwnd && hwnd == g_lastHwnd) return g_lastState;
  auto it = g_lists.find(hwnd);
  if (it == g_lists.end()) return nullptr;
  g_lastHwnd = hwnd;
  g_lastState = it->second.get();
  return g_lastState;
}

DWORD LbState::style() const { return CtlStyle(hwnd); }
bool LbState::multi() const { return style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool LbState::ownerDraw() const { return style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// An owner-drawn list without LBS_HASSTRINGS keeps no text: the lParam of an insertion lands in
// LbItem::data, and searching and LB_GETTEXT work on that value instead.
bool LbState::hasStrings() const { return !ownerDraw() || (style() & LBS_HASSTRINGS); }
bool LbState::sorted() const { return (style() & LBS_SORT) && hasStrings(); }
bool LbState::notify() const { return style() & LBS_NOTIFY; }

bool kp::LbIsSelected(const LbState* s, int i) {
  // The range check also keeps -1 from counting as selected: in a single-selection list with no
  // selection cur is -1 too, and the comparison below would be true.
  if (i < 0 || i >= int(s->items.size())) return false;
  // Single-selection lists ignore the per-item flag, so code that changes the selection has to
  // know which of the two representations is in use.
  return s->multi() ? s->items[size_t(i)].selected : s->cur == i;
}

namespace {

constexpr int kMaxItems = 32767;

// WPARAM is unsigned, so a -1 sent by the program turns into a huge number and fails this one
// comparison.
bool Valid(const LbState* s, WPARAM i) { return i < s->items.size(); }

int Count(const LbState* s) { return int(s->items.size()); }

// Asks the parent for a row height. A negative i asks for the height shared by all rows and stores
// it in itemHeight; otherwise the answer belongs to item i alone, which must already be in the
// list.
void MeasureItem(LbState* s, int i) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = UINT(CtlId(s->hwnd));
  mis.itemID = UINT(std::max(0, i));
  mis.itemWidth = UINT(LbViewWidth(s));
  // The current height goes out as the proposal, so a parent that leaves the field untouched keeps
  // it.
  mis.itemHeight = UINT(s->itemHeight);
  if (i >= 0) mis.itemData = s->items[size_t(i)].data;
  SendMessage(CtlParent(s->hwnd), WM_MEASUREITEM, WPARAM(mis.CtlID),
              reinterpret_cast<LPARAM>(&mis));
  if (i < 0)
    s->itemHeight = std::max(1, int(mis.itemHeight));
  else
    s->items[size_t(i)].height = std::max(1, int(mis.itemHeight));
}

int FontHeight(HWND hwnd) {
  WndRecord* r = WndFind(hwnd);
  QFont f = CtlQtFont(r ? r->font : nullptr);
  int cx = 0, cy = 0;
  CtlBaseUnits(f, &cx, &cy);
  return cy;
}

// Indexes at or after `at` move by `delta` (an insertion or a removal at `at`).
void ShiftIndexes(LbState* s, int at, int delta) {
  // Keeps an index on the same item. Removing item 3 turns 3 into -1, 5 into 4 and leaves 2;
  // inserting at 3 turns 3 into 4. An unset index (-1) stays unset.
  auto fix = [&](int& v) {
    if (v < 0) return;
    if (delta < 0 && v == at)
      v = -1;
    else if (v >= at)
      v += delta;
  };
  fix(s->cur);
  fix(s->caret);
  fix(s->anchor);
}

// Adds one item and answers its index. A negative `at` means LB_ADDSTRING, which appends or finds
// the sorted place; any other position is taken as given, even in a sorted list.
LRESULT Insert(LbState* s, int at, LPARAM lParam) {
  LbItem item;
  // The style is read once here and the tests below use this copy, which saves repeated lookups
  // during long refills.
  DWORD style = s->style();
  bool ownerDraw = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
  bool strings = !ownerDraw || (style & LBS_HASSTRINGS);
  if (strings) {
    if (!s->spareTexts.empty()) {
      item.text = std::move(s->spareTexts.back());
      s->spareTexts.pop_back();
    }
    // assign overwrites whatever a recycled text still held but can reuse its storage. A null
    // pointer is stored as an empty text.
    item.text.assign(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
  } else
    item.data = DWORD_PTR(lParam);
  if (at < 0) {
    at = Count(s);
    // The binary search relies on the items already being in order. Adding "b" to "a", "B", "c"
    // gives index 2: past the equal "B", before "c".
    if ((style & LBS_SORT) && strings) {
      // After the items that sort before it or equal it, without regard to case.
      auto after = std::upper_bound(s->items.begin(), s->items.end(), item,
                                    [](const LbItem& a, const LbItem& b) {
                                      return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
                                    });
      at = int(after - s->items.begin());
    }
  }
  // A position equal to the count is still valid and appends.
  if (at > Count(s)) return LB_ERR;
  if (Count(s) >= kMaxItems) {
    // Indexes travel in 16 bits (LB_SELITEMRANGE, the program's own counters): a full list
    // refuses more, as the original's did when its space ran out.
    CtlNotify(s->hwnd, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  s->items.insert(s->items.begin() + at, std::move(item));
  ShiftIndexes(s, at, 1);
  // Measured only after the insertion, because MeasureItem reads the data of items[at] and writes
  // its height there.
  if (style & LBS_OWNERDRAWVARIABLE) MeasureItem(s, at);
  LbInvalidate(s);
  return at;
}

// Tells the parent of an owner-drawn list that an item is going, so it can release what the item's
// data refers to. It reads that data from the list, so it must run before the item is erased.
void DeleteNotify(LbState* s, int i) {
  if (!s->ownerDraw()) return;
  DELETEITEMSTRUCT dis;
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = UINT(CtlId(s->hwnd));
  dis.itemID = UINT(i);
  dis.hwndItem = s->hwnd;
  dis.itemData = s->items[size_t(i)].data;
  SendMessage(CtlParent(s->hwnd), WM_DELETEITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

LRESULT Delete(LbState* s, WPARAM i) {
  if (!Valid(s, i)) return LB_ERR;
  DeleteNotify(s, int(i));
  s->items.erase(s->items.begin() + std::ptrdiff_t(i));
  ShiftIndexes(s, int(i), -1);
  // Deleting the last of 5 items with top at 4 leaves 4 items and moves top to 3; an emptied list
  // gets 0.
  s->top = std::clamp(s->top, 0, std::max(0, Count(s) - 1));
  LbInvalidate(s);
  return Count(s);
}

// Only texts on the heap are worth keeping, and only a list's worth of lines.
constexpr size_t kMaxSpareTexts = 256;
// Together with the count limit this bounds the pool of one list to 256 * 512 = 131,072 characters
// of capacity.
constexpr size_t kMaxSpareCapacity = 512;

// Empties the list for LB_RESETCONTENT and WM_DESTROY. The parent hears about each item first,
// while all indexes and data are still in place; then usable texts move to spareTexts, where
// Insert picks them up.
void Reset(LbState* s) {
  if (s->ownerDraw())
    for (int i = 0; i < Count(s); ++i) DeleteNotify(s, i);
  for (LbItem& item : s->items) {
    if (s->spareTexts.size() >= kMaxSpareTexts) break;
    size_t capacity = item.text.capacity();
    // The capacity of an empty std::string is what fits inside the object itself; a text no larger
    // than that owns no heap block worth saving.
    if (capacity > std::string().capacity() && capacity <= kMaxSpareCapacity)
      s->spareTexts.push_back(std::move(item.text));
  }
  s->items.clear();
  s->cur = s->caret = s->anchor = -1;
  s->top = 0;
  LbInvalidate(s);
}

// Prefix (or exact) search after `start`, wrapping; items without strings match by data.
LRESULT Find(const LbState* s, WPARAM start, LPARAM lParam, bool exact) {
  int n = Count(s);
  if (n == 0) return LB_ERR;
  // A start of -1, the last index or anything beyond begins at item 0. With 5 items and start 2
  // the order is 3, 4, 0, 1, 2, so the start item itself is tried last.
  int first = std::intptr_t(start) < 0 || int(start) >= n ? 0 : int(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (!s->hasStrings()) {
      // Values are compared whole here, so prefix and exact searches give the same result.
      if (s->items[size_t(i)].data == DWORD_PTR(lParam)) return i;
      continue;
    }
    const char* want = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    const std::string& t = s->items[size_t(i)].text;
    // Both comparisons ignore case. An empty search text has length 0 and so matches the first
    // item tried in a prefix search, but only an empty item in an exact one.
    bool hit = exact ? strcasecmp(t.c_str(), want) == 0
                     : strncasecmp(t.c_str(), want, std::strlen(want)) == 0;
    if (hit) return i;
  }
  return LB_ERR;
}

// Moves the focus item without touching the selection. Rows are redrawn only while the list has
// the focus; otherwise the new index is just remembered.
void SetCaret(LbState* s, int i) {
  int old = s->caret;
  if (old == i) return;
  s->caret = i;
  if (s->focus) {
    LbRedrawItem(s, old, ODA_FOCUS);
    LbRedrawItem(s, i, ODA_FOCUS);
  }
}

// Selects item i of a single-selection list, or nothing for -1, and brings the caret along. It
// sends no notification: LBN_SELCHANGE is left to UserSelect, so selections made by messages stay
// silent.
void SetCur(LbState* s, int i) {
  int old = s->cur;
  // Set before the redraws, since LbIsSelected answers from cur and both rows must be drawn in
  // their new state.
  s->cur = i;
  if (old != i) {
    LbRedrawItem(s, old, ODA_SELECT);
    LbRedrawItem(s, i, ODA_SELECT);
  }
  SetCaret(s, i);
  LbEnsureVisible(s, i);
}

void SetSel(LbState* s, int i, bool sel) {
  LbItem& it = s->items[size_t(i)];
  // Loops over the whole list depend on this early exit: only rows whose state really changes are
  // redrawn.
  if (it.selected == sel) return;
  it.selected = sel;
  LbRedrawItem(s, i, ODA_SELECT);
}

LRESULT SetSelMessage(LbState* s, WPARAM select, LPARAM index) {
  if (!s->multi()) return LB_ERR;
  // Index -1 applies to all items and leaves anchor and caret where they were; a single index
  // moves both to that item.
  if (index == -1) {
    for (int i = 0; i < Count(s); ++i) SetSel(s, i, select != 0);
    return LB_OKAY;
  }
  if (index < 0 || index >= Count(s)) return LB_ERR;
  SetSel(s, int(index), select != 0);
  s->anchor = int(index);
  SetCaret(s, int(index));
  return LB_OKAY;
}

LRESULT SelItemRange(LbState* s, WPARAM select, LPARAM range) {
  if (!s->multi()) return LB_ERR;
  int a = LOWORD(range), b = HIWORD(range);
  // The ends may come in either order, and the loop stops at the last item: 7 and 2 in a list of 5
  // items select 2, 3 and 4.
  if (a > b) std::swap(a, b);
  for (int i = a; i <= b && i < Count(s); ++i) SetSel(s, i, select != 0);
  return LB_OKAY;
}

// Writes the selected indexes in ascending order, at most `max` of them, and answers how many.
// With a null buffer it only counts, still up to `max`.
LRESULT GetSelItems(const LbState* s, WPARAM max, LPARAM out) {
  if (!s->multi()) return LB_ERR;
  int* dst = reinterpret_cast<int*>(out);
  LRESULT n = 0;
  for (int i = 0; i < Count(s) && WPARAM(n) < max; ++i)
    if (s->items[size_t(i)].selected) {
      if (dst) dst[n] = i;
      ++n;
    }
  return n;
}

LRESULT SetTabStops(LbState* s, WPARAM n, LPARAM lParam) {
  // Dialog units: a quarter of the average character width each.
  WndRecord* r = WndFind(s->hwnd);
  double cx = 0, cy = 0;
  CtlDialogUnits(CtlQtFont(r ? r->font : nullptr), &cx, &cy);
  const int* du = reinterpret_cast<const int*>(lParam);
  s->tabs.clear();
  // No stops given means a single default stop at 32 dialog units; with an average width of 6
  // pixels that is 32 * 6 / 4 = 48 pixels.
  if (n == 0 || !du)
    s->tabs.push_back(int(std::lround(32 * cx / 4)));
  else
    for (WPARAM i = 0; i < n; ++i) s->tabs.push_back(int(std::lround(du[i] * cx / 4)));
  LbInvalidate(s);
  return TRUE;
}

// The message carries no buffer size, so the caller must provide LB_GETTEXTLEN + 1 bytes for a
// text. The answer leaves out the terminating zero.
LRESULT GetText(const LbState* s, WPARAM i, LPARAM buffer) {
  if (!Valid(s, i)) return LB_ERR;
  if (!s->hasStrings()) {
    if (buffer) std::memcpy(reinterpret_cast<void*>(buffer), &s->items[i].data, sizeof(DWORD_PTR));
    return LRESULT(sizeof(DWORD_PTR));
  }
  const std::string& t = s->items[i].text;
  if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), t.c_str(), t.size() + 1);
  return LRESULT(t.size());
}

// End of the chain InputMessage, ViewMessage, SelectionMessage, ItemMessage: each handles its own
// codes and passes the rest on, and a code nobody knows ends as LB_ERR.
LRESULT ItemMessage(LbState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_ADDSTRING: return Insert(s, -1, lParam);
    case LB_INSERTSTRING:
      // Here -1 means the end of the list, not the sorted place, so it is replaced by the count.
      // The cap keeps huge values positive as int; a negative one would make Insert sort. They
      // then fail its range check.
      return Insert(s,
                    std::intptr_t(wParam) < 0 ? Count(s) : int(std::min<WPARAM>(wParam, 1u << 30)),
                    lParam);
    case LB_DELETESTRING: return Delete(s, wParam);
    case LB_RESETCONTENT: Reset(s); return 0;
    case LB_GETCOUNT: return Count(s);
    case LB_GETTEXT: return GetText(s, wParam, lParam);
    case LB_GETTEXTLEN:
      if (!Valid(s, wParam)) return LB_ERR;
      return s->hasStrings() ? LRESULT(s->items[wParam].text.size()) : LRESULT(sizeof(DWORD_PTR));
    case LB_GETITEMDATA: return Valid(s, wParam) ? LRESULT(s->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(s, wParam)) return LB_ERR;
      s->items[wParam].data = DWORD_PTR(lParam);
      return LB_OKAY;
    case LB_FINDSTRING: return Find(s, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return Find(s, wParam, lParam, true);
    default: return LB_ERR;
  }
}

LRESULT SelectionMessage(LbState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_SETCURSEL:
      if (s->multi()) return LB_ERR;
      // Clearing the selection answers LB_ERR even though it worked, as Win32 callers expect.
      if (std::intptr_t(wParam) == -1) {
        SetCur(s, -1);
        return LB_ERR;
      }
      if (!Valid(s, wParam)) return LB_ERR;
      SetCur(s, int(wParam));
      return LRESULT(wParam);
    case LB_GETCURSEL:
      // Lists with multiple selection have no single current item, so the caret stands in for it.
      if (s->multi()) return s->caret >= 0 ? s->caret : LB_ERR;
      return s->cur >= 0 ? s->cur : LB_ERR;
    case LB_SETSEL: return SetSelMessage(s, wParam, lParam);
    case LB_GETSEL: return Valid(s, wParam) ? LRESULT(LbIsSelected(s, int(wParam))) : LB_ERR;
    case LB_GETSELCOUNT: {
      if (!s->multi()) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(),
                           [](const LbItem& i) { return i.selected; });
    }
    case LB_GETSELITEMS: return GetSelItems(s, wParam, lParam);
    case LB_SELITEMRANGE: return SelItemRange(s, wParam, lParam);
    case LB_SELECTSTRING: {
      LRESULT i = Find(s, wParam, lParam, false);
      if (i == LB_ERR) return LB_ERR;
      // In a multiple-selection list the match is added to what is already selected; otherwise it
      // replaces the selection.
      if (s->multi())
        SetSelMessage(s, TRUE, i);
      else
        SetCur(s, int(i));
      return i;
    }
    case LB_SETCARETINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      SetCaret(s, int(wParam));
      LbEnsureVisible(s, int(wParam));
      return LB_OKAY;
    // An unset caret is reported as 0, whereas LB_GETANCHORINDEX below passes on -1.
    case LB_GETCARETINDEX: return s->caret >= 0 ? s->caret : 0;
    case LB_SETANCHORINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s->anchor = int(wParam);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return s->anchor;
    default: return ItemMessage(s, msg, wParam, lParam);
  }
}

LRESULT ViewMessage(LbState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_SETTOPINDEX:
      // Index 0 is accepted for an empty list too, so a program can reset the view before filling
      // it.
      if (!Valid(s, wParam) && !(wParam == 0 && s->items.empty())) return LB_ERR;
      s->top = int(wParam);
      LbInvalidate(s);
      return LB_OKAY;
    case LB_GETTOPINDEX: return s->top;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      s->itemHeight = LOWORD(lParam);
      LbInvalidate(s);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return s->itemHeight;
    case LB_GETITEMRECT: {
      if (!Valid(s, wParam) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = LbItemRect(s, int(wParam));
      return LB_OKAY;
    }
    case LB_SETHORIZONTALEXTENT:
      s->hExtent = int(wParam);
      LbInvalidate(s);
      return 0;
    case LB_GETHORIZONTALEXTENT: return s->hExtent;
    case LB_SETTABSTOPS: return SetTabStops(s, wParam, lParam);
    case LB_SETCOLUMNWIDTH: return 0;
    default: return SelectionMessage(s, msg, wParam, lParam);
  }
}

// Selection and double-click codes pass through here and need LBS_NOTIFY; focus and out-of-space
// codes call CtlNotify directly and do not.
void Notify(LbState* s, WORD code) {
  if (s->notify()) CtlNotify(s->hwnd, code);
}

// A click or a key chose item i; `shift` and `ctrl` shape an extended selection.
void UserSelect(LbState* s, int i, bool shift, bool ctrl, bool toggle) {
  // Clicks below the last row arrive as -1 and change nothing.
  if (i < 0 || i >= Count(s)) return;
  DWORD style = s->style();
  if (!s->multi()) {
    // Compared before SetCur overwrites cur, so choosing the current item again sends no
    // LBN_SELCHANGE.
    bool changed = s->cur != i;
    SetCur(s, i);
    if (changed) Notify(s, LBN_SELCHANGE);
    return;
  }
  if (style & LBS_MULTIPLESEL) {
    // Clicks and the space bar pass `toggle`; cursor keys do not, so moving never flips an item.
    if (toggle) SetSel(s, i, !s->items[size_t(i)].selected);
  } else if (shift && s->anchor >= 0) {
    // Shift alone replaces the selection with the range; Shift and Ctrl together add the range to
    // it.
    if (!ctrl)
      for (int k = 0; k < Count(s); ++k) SetSel(s, k, false);
    // The anchor stays put: with anchor 5, Shift and item 2 select 2 to 5, and a following Shift
    // with item 7 selects 5 to 7.
    int a = std::min(s->anchor, i), b = std::max(s->anchor, i);
    for (int k = a; k <= b; ++k) SetSel(s, k, true);
  } else if (ctrl) {
    if (toggle) SetSel(s, i, !s->items[size_t(i)].selected);
    s->anchor = i;
  } else {
    for (int k = 0; k < Count(s); ++k) SetSel(s, k, k == i);
    s->anchor = i;
  }
  SetCaret(s, i);
  LbEnsureVisible(s, i);
  Notify(s, LBN_SELCHANGE);
}

// LBS_WANTKEYBOARDINPUT: the parent sees each key first; -2 means it did all, -1 asks for
// the default action, an index moves the caret there before it.
bool AskParentForKey(LbState* s, int* vk) {
  if (!(s->style() & LBS_WANTKEYBOARDINPUT)) return true;
  LRESULT r = SendMessage(CtlParent(s->hwnd), WM_VKEYTOITEM,
                          MAKEWPARAM(WORD(*vk), WORD(std::max(0, s->caret))),
                          reinterpret_cast<LPARAM>(s->hwnd));
  if (!LbFind(s->hwnd)) return false;  // the parent destroyed the list
  if (r == -2) return false;
  if (r >= 0 && r < Count(s)) SetCaret(s, int(r));
  return true;
}

void KeyDown(LbState* s, int vk) {
  if (!AskParentForKey(s, &vk)) return;
  int n = Count(s);
  // Checked after the parent was asked, so an empty list still reports its keys.
  if (n == 0) return;
  int at = s->multi() ? s->caret : s->cur;
  // One row less than fits, so a row of the old page stays in view: 10 visible rows move by 9.
  int page = std::max(1, LbVisibleRows(s) - 1);
  int to = at;
  switch (vk) {
    case VK_UP: to = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = at - page; break;
    case VK_NEXT: to = at + page; break;
    case VK_SPACE:
      // Passing Ctrl as held makes an extended list toggle the caret item without clearing the
      // others. A single-selection list ignores the space bar.
      if (s->multi()) UserSelect(s, std::max(0, at), false, true, true);
      return;
    default: return;
  }
  // Makes the arithmetic above harmless at the ends: Up on item 0 gives -1 and returns to 0, Page
  // Down past the end lands on n - 1.
  to = std::clamp(to, 0, n - 1);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Cases where a key moves only the caret: a multiple-selection list, or an extended one with
  // Ctrl held but not Shift. Space can then toggle the item reached.
  if (s->style() & LBS_MULTIPLESEL || (s->multi() && ctrl && !shift)) {
    SetCaret(s, to);
    LbEnsureVisible(s, to);
  } else {
    UserSelect(s, to, shift, false, false);
  }
}

// WM_HSCROLL / WM_VSCROLL sent to the list (by its bars or by the program).
void Scroll(LbState* s, bool horizontal, WPARAM wParam) {
  // Horizontal positions are pixels, vertical ones are rows, and page, line and max follow the
  // same unit.
  int page = horizontal ? std::max(1, LbViewWidth(s)) : std::max(1, LbVisibleRows(s));
  int line = horizontal ? 8 : 1;
  int pos = horizontal ? s->hScroll : s->top;
  int max = horizontal ? std::max(0, s->hExtent - LbViewWidth(s))
                       : std::max(0, Count(s) - LbVisibleRows(s));
  switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = HIWORD(wParam); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = max; break;
    default: return;
  }
  // With 20 items and 8 visible rows max is 12, so a page down from 10 reaches 18 and is cut back
  // to 12.
  pos = std::clamp(pos, 0, max);
  (horizontal ? s->hScroll : s->top) = pos;
  LbInvalidate(s);
}

void Create(HWND hwnd) {
  LbState* s = LbFind(hwnd);
  // Comes before measuring, since MeasureItem offers this font height to the parent as its
  // proposal.
  s->itemHeight = FontHeight(hwnd);
  if (s->style() & LBS_OWNERDRAWFIXED) MeasureItem(s, -1);
  if (s->style() & LBS_USETABSTOPS) SetTabStops(s, 0, 0);
  // Without LBS_NOINTEGRALHEIGHT the list shows whole rows only.
  RECT client;
  GetClientRect(hwnd, &client);
  int rows = client.bottom / std::max(1, s->itemHeight);
  // A client height of 100 with rows of 16 holds 6 rows and leaves 4 pixels, which are taken off
  // the window below.
  int extra = client.bottom - rows * s->itemHeight;
  if (!(s->style() & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) && rows > 0 && extra > 0) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    POINT at = {wr.left, wr.top};
    // GetWindowRect answers screen co-ordinates, but MoveWindow places a child in its parent's
    // client area; without the conversion the list would jump.
    if (HWND parent = CtlParent(hwnd)) ScreenToClient(parent, &at);
    MoveWindow(hwnd, at.x, at.y, wr.right - wr.left, wr.bottom - wr.top - extra, FALSE);
  }
}

LRESULT InputMessage(LbState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = s->hwnd;
  switch (msg) {
    case WM_LBUTTONDOWN: {
      // The focus moves before the selection, so the parent gets LBN_SETFOCUS ahead of
      // LBN_SELCHANGE.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      int i = LbItemAt(s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      UserSelect(s, i, wParam & MK_SHIFT, wParam & MK_CONTROL, true);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (LbItemAt(s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) >= 0) Notify(s, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: KeyDown(s, int(wParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focus = msg == WM_SETFOCUS;
      LbRedrawItem(s, s->caret, ODA_FOCUS);
      // An empty list has no caret row to redraw, so an owner-drawn one is painted again as a
      // whole to reflect the focus change.
      if (s->items.empty() && s->ownerDraw()) LbInvalidate(s);
      CtlNotify(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    // Claims the arrow keys for the list; a dialog would otherwise use them to move between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return ViewMessage(s, msg, wParam, lParam);
  }
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LbState* s = LbFind(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: Create(hwnd); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
      // Drawing is switched off first because Reset ends by invalidating the view. Reset still
      // sends WM_DELETEITEM, so owner-drawn data can be released when the window closes.
      s->redraw = false;
      Reset(s);
      s->widget = nullptr;
      s->vbar = s->hbar = nullptr;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFONT:
      if (WndRecord* r = WndFind(hwnd)) r->font = reinterpret_cast<HFONT>(wParam);
      // An owner-drawn list keeps the height its parent chose; only text rows follow the font.
      if (!s->ownerDraw()) s->itemHeight = FontHeight(hwnd);
      LbInvalidate(s);
      return 0;
    case WM_GETFONT: {
      WndRecord* r = WndFind(hwnd);
      return r ? reinterpret_cast<LRESULT>(r->font) : 0;
    }
    case WM_SETREDRAW:
      s->redraw = wParam != 0;
      if (s->redraw) LbInvalidate(s);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ENABLE: LbInvalidate(s); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair only marks the window's area as painted. The drawing itself follows: scroll bars
      // first, then the rows into the back buffer, then a request for the widget to show it.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      LbUpdateScrollBars(s);
      LbPaintAll(s);
      LbRequestRepaint(s);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: Scroll(s, msg == WM_HSCROLL, wParam); return 0;
    default:
      if ((msg >= LB_ADDSTRING && msg <= LB_FINDSTRINGEXACT) || msg == WM_LBUTTONDOWN ||
          msg == WM_LBUTTONDBLCLK || msg == WM_KEYDOWN || msg == WM_SETFOCUS ||
          msg == WM_KILLFOCUS || msg == WM_GETDLGCODE)
        return InputMessage(s, msg, wParam, lParam);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

QWidget* MakeWidget(HWND hwnd, QWidget* parent) {
  auto st = std::make_unique<LbState>();
  st->hwnd = hwnd;
  // Registered before LbMakeWidget runs, so that LbFind already works while the widget is being
  // built.
  g_lists[hwnd] = std::move(st);
  CtlOnDestroy(hwnd, [hwnd] {
    // The cache must go with the entry: a later window given the same handle value would otherwise
    // be answered with a freed state.
    if (g_lastHwnd == hwnd) {
      g_lastHwnd = nullptr;
      g_lastState = nullptr;
    }
    g_lists.erase(hwnd);
  });
  return LbMakeWidget(hwnd, parent);
}

}  // namespace

void kp::CtlRegisterListBox() { CtlRegister(WC_LISTBOX, ListBoxProc, 0, MakeWidget); }
