// A collapsible tree shown in an owner-drawn list box over a caller's flat array of items.
#pragma once

#include <vector>

#include "platform/controls.h"
#include "platform/types.h"

// One item of the caller's array, in display order; a node's children follow it directly,
// each one level deeper.
struct TreeItem {
  short level = 0;  // 0 = top
  int value = 0;    // the caller's
  const char* text = nullptr;
};

struct TreeListBox {
  HWND list = nullptr;
  const TreeItem* items = nullptr;
  int itemCount = 0;
  HDC iconDC = nullptr;
  HBITMAP iconBitmap = nullptr;
  HGDIOBJ iconOldBitmap = nullptr;
  int iconWidth = 0;
  int iconHeight = 0;
  int textHeight = 0;
  int rowHeight = 0;
  std::vector<int> expanded;  // item indices of the expanded nodes
};

// A null record makes a new one; TreeListDelete with bit 0 of flags frees such a record.
TreeListBox* TreeListNew(TreeListBox* tree);
void TreeListDelete(TreeListBox* tree, int flags);

// Binds the tree to an owner-drawn list box (LBS_OWNERDRAWFIXED, no strings) and shows it:
// expandMode < 0 collapsed, > 0 expanded, 0 expanded when every item fits the list's height.
void TreeListAttach(TreeListBox* tree, HWND list, int itemCount, const TreeItem* items,
                    int expandMode);
// After the items' texts changed.
void TreeListRefresh(TreeListBox* tree);
// The WM_DRAWITEM painter for the list.
void TreeListDrawItem(TreeListBox* tree, const DRAWITEMSTRUCT* dis);
// Expands or collapses the selected node and answers -1; for a leaf answers its item index.
// Without a selection nothing changes and the answer is -1.
int TreeListToggleSelected(TreeListBox* tree);
void TreeListCollapseAll(TreeListBox* tree);
void TreeListExpandAll(TreeListBox* tree);
BOOL TreeListLoadIcons(TreeListBox* tree);

// Queries on the item array.
BOOL TreeItemHasChildren(const TreeItem* items, int count, int i);
BOOL TreeItemHasDeeperNext(const TreeItem* items, int count, int i, int level);
BOOL TreeItemIsLastChild(const TreeItem* items, int count, int i, int level);
int TreeItemFindParent(const TreeItem* items, int count, int i, int level);
// Bit k set: a vertical line continues through item i's row at column k.
unsigned TreeListLineMask(const TreeItem* items, int count, int i);

// The expanded set.
BOOL TreeListIsExpanded(const TreeListBox* tree, int item);
void TreeListAddExpanded(TreeListBox* tree, int item);
void TreeListRemoveExpanded(TreeListBox* tree, int item);
