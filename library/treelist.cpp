// The tree list box: which items are listed, expanding and collapsing, and drawing the rows.
#include "library/treelist.h"

#include <algorithm>
#include <cstring>

#include "library/bytes.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// Shows a flat array of items with level numbers as a tree in an owner-drawn list box. The array
// is in depth-first order, so the descendants of an item follow it directly with higher levels.
// The list holds the rows now showing, with the array index as their item data, and the expanded
// vector records the open items. TreeListAttach comes first: it stores the list and the caller's
// array, which has to outlive the use of the tree, loads the icons and sets the row height.
// TreeListDrawItem then paints from these measures.
constexpr int kIconColumns = 3;
constexpr int kIconRows = 4;
constexpr int kColumnCollapsed = 0;
constexpr int kColumnExpanded = 1;
constexpr int kColumnLeaf = 2;

int RowCount(const TreeListBox* t) { return int(SendMessage(t->list, LB_GETCOUNT, 0, 0)); }

int RowItem(const TreeListBox* t, int row) {
  LRESULT data = SendMessage(t->list, LB_GETITEMDATA, WPARAM(row), 0);
  // LB_ERR is -1 and fails the range test too, so a bad row and an index outside the array both
  // give -1.
  return data >= 0 && data < t->itemCount ? int(data) : -1;
}

int VisibleRows(const TreeListBox* t) {
  RECT client;
  GetClientRect(t->list, &client);
  // A partly visible row at the bottom does not count: a height of 100 with rows of 18 gives 5.
  return t->rowHeight > 0 ? int(client.bottom - client.top) / t->rowHeight : 0;
}

void ShowTopLevel(TreeListBox* t) {
  for (int i = 0; i < t->itemCount; ++i)
    if (t->items[i].level == 0) SendMessage(t->list, LB_ADDSTRING, 0, LPARAM(i));
  SendMessage(t->list, LB_SETTOPINDEX, 0, 0);
}

// Inserts the direct children of item after row; returns the row of the last one.
int InsertChildren(TreeListBox* t, int row, int item) {
  int level = t->items[item].level;
  // The walk ends at the first item that is not deeper than the parent, and grandchildren are
  // passed over. With levels 0, 1, 2, 1, 0 item 0 gets items 1 and 3, in that order, in the two
  // rows below it.
  for (int j = item + 1; j < t->itemCount && t->items[j].level > level; ++j)
    if (t->items[j].level == level + 1)
      SendMessage(t->list, LB_INSERTSTRING, WPARAM(++row), LPARAM(j));
  return row;
}

void Expand(TreeListBox* t, int row, int item) {
  int last = InsertChildren(t, row, item);
  TreeListAddExpanded(t, item);
  int top = int(SendMessage(t->list, LB_GETTOPINDEX, 0, 0));
  int visible = VisibleRows(t);
  if (last > row && last >= top + visible) {
    // Scrolls just far enough to show the last child, but not past the parent. With 8 visible
    // rows, parent 6 and last child 9 give top 2; parent 3 and last child 12 give 3 instead of 5.
    int newTop = std::min(last - visible + 1, row);
    SendMessage(t->list, LB_SETTOPINDEX, WPARAM(std::max(newTop, 0)), 0);
  }
}

void Collapse(TreeListBox* t, int row, int item) {
  int level = t->items[item].level;
  while (row + 1 < RowCount(t)) {
    int below = RowItem(t, row + 1);
    if (below < 0 || t->items[below].level <= level) break;
    // Open descendants are forgotten as well, so opening the item again shows its direct children
    // alone.
    TreeListRemoveExpanded(t, below);
    // The rows below move up after each deletion, so the next one to go is again at row + 1.
    SendMessage(t->list, LB_DELETESTRING, WPARAM(row + 1), 0);
  }
  TreeListRemoveExpanded(t, item);
}

void SetExtent(TreeListBox* t) {
  HDC dc = GetDC(t->list);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(t->list, WM_GETFONT, 0, 0));
  // Text is measured in the list's own font; a device context from GetDC starts with the system
  // font.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int widest = 0;
  for (int i = 0; i < t->itemCount; ++i) {
    const char* text = t->items[i].text ? t->items[i].text : "";
    SIZE size{};
    GetTextExtentPoint(dc, text, int(std::strlen(text)), &size);
    widest = std::max<int>(widest, size.cx);
  }
  t->textHeight = tm.tmHeight;
  if (old) SelectObject(dc, old);
  ReleaseDC(t->list, dc);
  SendMessage(t->list, LB_SETHORIZONTALEXTENT, WPARAM(widest + 10 * tm.tmAveCharWidth), 0);
}

void FreeIcons(TreeListBox* t) {
  if (t->iconDC) {
    // The original bitmap goes back in before the context is deleted, since a bitmap cannot be
    // deleted while it is selected. The fields are cleared at the end, so a repeated call does
    // nothing.
    SelectObject(t->iconDC, t->iconOldBitmap);
    DeleteDC(t->iconDC);
  }
  if (t->iconBitmap) DeleteObject(t->iconBitmap);
  t->iconDC = nullptr;
  t->iconBitmap = nullptr;
  t->iconOldBitmap = nullptr;
}

// Puts the window colour in the colour-table entry of the bottom-left pixel, so that the icons'
// background matches the list. False when the bitmap is not a 4-bit one that fits its size.
bool SetBackground(BYTE* dib, DWORD size) {
  ByteReader in(dib, size);
  BITMAPINFOHEADER h = DibReadInfoHeader(in);
  if (!in.Ok() || h.biSize != 40 || h.biBitCount != 4) return false;
  DWORD colours = h.biClrUsed ? h.biClrUsed : 16;
  // The colour table follows the 40-byte header with 4 bytes an entry, and at least one byte of
  // pixels must come after it: with 16 colours the size has to exceed 104.
  if (colours > 16 || 40 + 4 * colours >= size) return false;
  // Two pixels share a byte, the left one in the high half, and the rows of a bottom-up bitmap
  // start at the bottom. A first byte of 0x7F gives entry 7, at offset 68.
  int index = dib[40 + 4 * colours] >> 4;
  if (DWORD(index) >= colours) return false;
  COLORREF window = GetSysColor(COLOR_WINDOW);
  BYTE* quad = dib + 40 + 4 * index;
  // A colour-table entry stores blue first, the reverse of a COLORREF.
  quad[0] = GetBValue(window);
  quad[1] = GetGValue(window);
  quad[2] = GetRValue(window);
  return true;
}

}  // namespace

TreeListBox* TreeListNew(TreeListBox* tree) {
  if (!tree) return new TreeListBox;
  *tree = TreeListBox{};
  return tree;
}

void TreeListDelete(TreeListBox* tree, int flags) {
  if (!tree) return;
  FreeIcons(tree);
  tree->expanded.clear();
  tree->expanded.shrink_to_fit();
  if (flags & 1) delete tree;
}

BOOL TreeListLoadIcons(TreeListBox* t) {
  FreeIcons(t);
  HRSRC res = FindResource(nullptr, "hierlbox_bitmap", RT_BITMAP);
  HGLOBAL loaded = res ? LoadResource(nullptr, res) : nullptr;
  BYTE* dib = loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
  DWORD size = res ? SizeofResource(nullptr, res) : 0;
  // The colour table is changed before the bitmap is made from it, so the new bitmap already has
  // the window colour.
  if (dib && SetBackground(dib, size)) t->iconBitmap = CreateBitmapFromPackedDib(dib, size);
  if (loaded) FreeResource(loaded);
  // Zeroed so that without a bitmap the icon size is 0 and the rows are laid out for text alone.
  BITMAP bm{};
  if (t->iconBitmap) GetObject(t->iconBitmap, sizeof bm, &bm);
  t->iconWidth = int(bm.bmWidth) / kIconColumns;
  t->iconHeight = int(bm.bmHeight) / kIconRows;
  if (t->iconBitmap) {
    t->iconDC = CreateCompatibleDC(nullptr);
    t->iconOldBitmap = SelectObject(t->iconDC, t->iconBitmap);
  }
  // Has to run before the row height is worked out, because it sets textHeight.
  SetExtent(t);
  // The taller of icon and text plus a fifth: an icon of 16 beside text of 13 gives 19.
  t->rowHeight = MulDiv(std::max(t->iconHeight, t->textHeight), 6, 5);
  SendMessage(t->list, LB_SETITEMHEIGHT, 0, LPARAM(t->rowHeight));
  return t->iconBitmap != nullptr;
}

void TreeListAttach(TreeListBox* tree, HWND list, int itemCount, const TreeItem* items,
                    int expandMode) {
  tree->list = list;
  tree->items = items;
  tree->itemCount = std::max(itemCount, 0);
  tree->expanded.clear();
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  TreeListLoadIcons(tree);
  ShowTopLevel(tree);
  // Compares with all the items, not just the top level, and needs the row height set by
  // TreeListLoadIcons.
  bool fits = VisibleRows(tree) >= tree->itemCount;
  // A positive mode opens the whole tree, a negative one closes it, and 0 opens it when it fits
  // without scrolling.
  if (expandMode > 0 || (expandMode == 0 && fits))
    TreeListExpandAll(tree);
  else
    TreeListCollapseAll(tree);
}

void TreeListRefresh(TreeListBox* tree) {
  SetExtent(tree);
  InvalidateRect(tree->list, nullptr, TRUE);
}

int TreeListToggleSelected(TreeListBox* tree) {
  LRESULT row = SendMessage(tree->list, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return -1;
  int item = RowItem(tree, int(row));
  if (item < 0) return -1;
  // A leaf is returned to the caller as the chosen item. Toggling a parent gives -1, as does
  // having no selection.
  if (!TreeItemHasChildren(tree->items, tree->itemCount, item)) return item;
  if (TreeListIsExpanded(tree, item))
    Collapse(tree, int(row), item);
  else
    Expand(tree, int(row), item);
  return -1;
}

void TreeListCollapseAll(TreeListBox* tree) {
  SendMessage(tree->list, LB_RESETCONTENT, 0, 0);
  tree->expanded.clear();
  ShowTopLevel(tree);
}

void TreeListExpandAll(TreeListBox* tree) {
  // Redrawing is off while rows are inserted, so the list has to be invalidated explicitly at the
  // end.
  SendMessage(tree->list, WM_SETREDRAW, FALSE, 0);
  for (bool changed = true; changed;) {
    changed = false;
    // The count is read afresh for each row, so children inserted below are reached in the same
    // pass. A further pass that finds nothing to open ends the outer loop.
    for (int row = 0; row < RowCount(tree); ++row) {
      int item = RowItem(tree, row);
      if (item < 0 || TreeListIsExpanded(tree, item)) continue;
      TreeListAddExpanded(tree, item);  // leaves too, so that a pass can tell it is done
      InsertChildren(tree, row, item);
      changed = true;
    }
  }
  SendMessage(tree->list, WM_SETREDRAW, TRUE, 0);
  SendMessage(tree->list, LB_SETTOPINDEX, 0, 0);
  InvalidateRect(tree->list, nullptr, TRUE);
}

BOOL TreeItemHasDeeperNext(const TreeItem* items, int count, int i, int level) {
  // In depth-first order a first child directly follows its parent, so looking at the next item is
  // enough.
  return i + 1 < count && items[i + 1].level > level;
}

BOOL TreeItemHasChildren(const TreeItem* items, int count, int i) {
  return i >= 0 && i < count && TreeItemHasDeeperNext(items, count, i, items[i].level);
}

BOOL TreeItemIsLastChild(const TreeItem* items, int count, int i, int level) {
  for (int j = i + 1; j < count; ++j) {
    // Deeper items are skipped, and the first one at this level or above decides. With levels 0,
    // 1, 2, 1 item 1 is not the last child at level 1, because item 3 follows.
    if (items[j].level < level) return TRUE;
    if (items[j].level == level) return FALSE;
  }
  return TRUE;
}

int TreeItemFindParent(const TreeItem* items, int count, int i, int level) {
  // The nearest earlier item with a lower level is the parent; a top-level item has none and gives
  // -1.
  for (int j = std::min(i, count) - 1; j >= 0; --j)
    if (items[j].level < level) return j;
  return -1;
}

unsigned TreeListLineMask(const TreeItem* items, int count, int i) {
  if (i < 0 || i >= count) return 0;
  int level = items[i].level;
  unsigned mask = 0;
  // Climbs from the item to the root and sets bit level - 1 where a later sibling follows. With
  // levels 0, 1, 2, 1 item 2 gives mask 1: it is a last child itself, but its parent has a sibling
  // below. The limit of 32 keeps the shift inside the mask.
  for (int j = i; j >= 0 && level > 0 && level <= 32;) {
    if (!TreeItemIsLastChild(items, count, j, level)) mask |= 1u << (level - 1);
    j = TreeItemFindParent(items, count, j, level);
    if (j >= 0) level = items[j].level;
  }
  return mask;
}

BOOL TreeListIsExpanded(const TreeListBox* tree, int item) {
  return std::find(tree->expanded.begin(), tree->expanded.end(), item) != tree->expanded.end();
}

void TreeListAddExpanded(TreeListBox* tree, int item) {
  // No item is entered twice, so removing one entry is enough to close it.
  if (!TreeListIsExpanded(tree, item)) tree->expanded.push_back(item);
}

void TreeListRemoveExpanded(TreeListBox* tree, int item) {
  auto it = std::find(tree->expanded.begin(), tree->expanded.end(), item);
  if (it != tree->expanded.end()) tree->expanded.erase(it);
  if (tree->expanded.empty()) tree->expanded.shrink_to_fit();
}

namespace {

int IconColumn(const TreeListBox* t, int item) {
  // Children are tested before the expanded state, because TreeListExpandAll marks leaves as
  // expanded too.
  if (!TreeItemHasChildren(t->items, t->itemCount, item)) return kColumnLeaf;
  return TreeListIsExpanded(t, item) ? kColumnExpanded : kColumnCollapsed;
}

int IconRow(const TreeListBox* t, int item, int column) {
  int level = t->items[item].level;
  // Parents at levels 0 to 2 have an icon row of their own; leaves and deeper parents share row 3.
  return column == kColumnLeaf || level > 2 ? 3 : level;
}

void Bar(HDC dc, int x, int y, int w, int h, HBRUSH brush) {
  RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, brush);
}

// The connecting lines, measured from the row's left edge so that they scroll sideways with
// the icons and texts.
void DrawLines(const TreeListBox* t, const DRAWITEMSTRUCT* dis, int item) {
  const RECT& rc = dis->rcItem;
  int level = t->items[item].level;
  int w = t->iconWidth;
  unsigned mask = TreeListLineMask(t->items, t->itemCount, item);
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
  for (int k = 0; k < level && k < 32; ++k)
    if (mask & (1u << k))
      Bar(dis->hDC, rc.left + w / 2 + 2 + k * w, rc.top, 1, rc.bottom - rc.top, brush);
  // The item's own branch lies one column left of its icon: with a left edge of 0, icons 16 wide
  // and level 2, x is 26. Its line stops at mid-row and turns right, so a last child shows a
  // corner.
  int x = rc.left + w / 2 + 2 + (level - 1) * w;
  int y = rc.bottom - t->rowHeight / 2;
  Bar(dis->hDC, x, rc.top, 1, y - rc.top, brush);
  Bar(dis->hDC, x, y, w / 2, 1, brush);
  DeleteObject(brush);
}

}  // namespace

void TreeListDrawItem(TreeListBox* tree, const DRAWITEMSTRUCT* dis) {
  if (!tree || !dis || dis->itemID == UINT(-1)) return;
  DWORD_PTR data = dis->itemData;
  // The unsigned comparison also rejects item data of -1, which becomes a huge value.
  if (data >= DWORD_PTR(tree->itemCount)) return;
  int item = int(data);
  int column = IconColumn(tree, item);
  int row = IconRow(tree, item, column);
  if (column >= kIconColumns || row >= kIconRows) return;
  const RECT& rc = dis->rcItem;
  HDC dc = dis->hDC;
  int w = tree->iconWidth, h = tree->iconHeight;
  int iconX = rc.left + 2 + tree->items[item].level * w;
  int iconY = (rc.top + rc.bottom - h) / 2;
  int textY = (rc.top + rc.bottom - tree->textHeight) / 2;
  RECT textRect{iconX + w, rc.top, rc.right, rc.bottom};
  if (dis->itemAction == ODA_FOCUS) {
    // The rectangle is drawn by XOR, so this one call shows the focus when it arrives and removes
    // it when it leaves.
    DrawFocusRect(dc, &textRect);
    return;
  }
  bool entire = (dis->itemAction & ODA_DRAWENTIRE) != 0;
  if (entire) {
    if (tree->items[item].level > 0) DrawLines(tree, dis, item);
    if (tree->iconDC) BitBlt(dc, iconX, iconY, w, h, tree->iconDC, column * w, row * h, SRCCOPY);
  }
  // A change of selection repaints just the text area; its opaque background covers the old
  // highlight, and lines and icon stay as they are.
  if (entire || (dis->itemAction & ODA_SELECT)) {
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const char* text = tree->items[item].text ? tree->items[item].text : "";
    ExtTextOut(dc, textRect.left + 2, textY, ETO_OPAQUE | ETO_CLIPPED, &textRect, text,
               UINT(std::strlen(text)), nullptr);
  }
  // Drawn after the text, whose opaque background would otherwise cover it.
  if (entire && (dis->itemState & ODS_FOCUS)) DrawFocusRect(dc, &textRect);
}
