// The tree list box: item queries, the rows it lists as nodes open and close, and its drawing.
#include "library/treelist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/control_parent.h"

namespace {

// Tests the tree list box from its pure item queries up to the pixels of a drawn row. A tree is a
// flat array in which an item's children follow it at a deeper level, and Items builds one from
// levels alone: {0, 1} gives A at level 0 and B at level 1, with values 0 and 10. The TreeList
// fixture puts a real list box under a parent that passes WM_DRAWITEM on to the tree. Tests attach
// an array, toggle rows and compare the item indexes listed, while TreeListDrawing draws single
// rows into its own bitmap.
std::vector<TreeItem> Items(std::initializer_list<int> levels) {
  // The items point at these literals, which stay valid after the function returns. The names
  // repeat after 20 items.
  static const char* const kNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                       "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T"};
  std::vector<TreeItem> items;
  for (int level : levels)
    items.push_back(TreeItem{short(level), int(items.size()) * 10, kNames[items.size() % 20]});
  return items;
}

TEST(TreeItemQueries, LineMasksAndRelations) {
  struct Case {
    std::vector<TreeItem> items;
    // Bit k is set when the item, or its ancestor, at level k + 1 has a later sibling. In the
    // second tree item 2 has item 4 after it at level 2, and its parent has item 5 at level 1, so
    // its mask is 2 + 1 = 3. Level 0 has no bit.
    std::vector<unsigned> masks;
    std::vector<int> hasChildren;
    std::vector<int> parents;  // TreeItemFindParent(i, level of i)
  } cases[] = {
      {Items({0, 1, 2, 1}), {0, 1, 1, 0}, {1, 1, 0, 0}, {-1, 0, 1, 0}},
      {Items({0, 1, 2, 3, 2, 1}), {0, 1, 3, 3, 1, 0}, {1, 1, 1, 0, 0, 0}, {-1, 0, 1, 2, 1, 0}},
      {Items({0, 0, 0}), {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    int n = int(c.items.size());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(TreeListLineMask(c.items.data(), n, i), c.masks[size_t(i)]) << "item " << i;
      EXPECT_EQ(TreeItemHasChildren(c.items.data(), n, i), c.hasChildren[size_t(i)])
          << "item " << i;
      EXPECT_EQ(TreeItemFindParent(c.items.data(), n, i, c.items[size_t(i)].level),
                c.parents[size_t(i)]);
    }
  }
  std::vector<TreeItem> t = Items({0, 1, 2, 1});
  EXPECT_TRUE(TreeItemHasDeeperNext(t.data(), 4, 1, 0));
  EXPECT_FALSE(TreeItemHasDeeperNext(t.data(), 4, 3, 0));  // nothing follows
  // Item 3 is a later sibling of item 1, although the deeper item 2 stands between them.
  EXPECT_FALSE(TreeItemIsLastChild(t.data(), 4, 1, 1));
  EXPECT_TRUE(TreeItemIsLastChild(t.data(), 4, 3, 1));
}

// The owner draws the rows through the tree list, as its users do.
class TreeList : public ::testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    parent.emplace("Tree", 400, 400);
    // An owner-drawn list box asks its parent to paint the rows, so the drawing has to be answered
    // here.
    parent->answers[WM_DRAWITEM] = [this](HWND, WPARAM, LPARAM lParam) -> LRESULT {
      TreeListDrawItem(&tree, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    };
    owner = parent->hwnd;
    list = parent->Child("LISTBOX",
                         WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 7, 10,
                         10, 200, 200);
    TreeListNew(&tree);
  }
  void TearDown() override {
    // Flag 0 cleans up the tree without freeing it, since it is a member of the fixture.
    TreeListDelete(&tree, 0);
    TestResetWindows();
    parent.reset();
  }
  // Attaches and sizes the list to show exactly `rows` rows, then attaches again.
  void Attach(std::vector<TreeItem> v, int mode, int rows = 0) {
    // The tree works on this array by pointer, so it is kept in the fixture for as long as the
    // tree is attached.
    items = std::move(v);
    // This first attach sets tree.rowHeight, which the sizing below needs. The second one applies
    // the wanted mode to the final height, on which the automatic mode depends.
    TreeListAttach(&tree, list, int(items.size()), items.data(), -1);
    if (rows > 0) {
      RECT wr, cr;
      GetWindowRect(list, &wr);
      GetClientRect(list, &cr);
      // The height that the borders add, so that the client area comes out at exactly the
      // requested rows.
      int frame = (wr.bottom - wr.top) - cr.bottom;
      MoveWindow(list, 10, 10, 200, rows * tree.rowHeight + frame, TRUE);
    }
    TreeListAttach(&tree, list, int(items.size()), items.data(), mode);
  }
  // The item data of a row is the item's index in the array, so this lists which items are showing
  // and in what order.
  std::vector<int> Rows() const {
    std::vector<int> out;
    int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(int(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)));
    return out;
  }
  // Returns the index of the item if it is a leaf, or -1 when a node was opened or closed or
  // nothing was selected.
  int ToggleRow(int row) {
    SendMessage(list, LB_SETCURSEL, WPARAM(row), 0);
    return TreeListToggleSelected(&tree);
  }
  std::optional<ControlParent> parent;
  HWND owner = nullptr;
  HWND list = nullptr;
  TreeListBox tree;
  std::vector<TreeItem> items;
};

TEST_F(TreeList, NodesOpenAndCloseAndReopenCollapsed) {
  Attach(Items({0, 1, 2, 1, 0}), -1);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 4}));
  EXPECT_EQ(TreeListToggleSelected(&tree), -1);  // no selection: nothing happens
  EXPECT_EQ(Rows(), (std::vector<int>{0, 4}));
  EXPECT_EQ(ToggleRow(0), -1);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(ToggleRow(1), -1);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(ToggleRow(3), 3);  // a leaf is the caller's to act on
  EXPECT_EQ(ToggleRow(0), -1);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 4}));
  // Closing A also forgets that B below it was open.
  EXPECT_FALSE(TreeListIsExpanded(&tree, 1));
  EXPECT_EQ(ToggleRow(0), -1);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 3, 4}));  // B came back collapsed

  TreeListExpandAll(&tree);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(TreeListIsExpanded(&tree, 2));  // leaves too
  TreeListCollapseAll(&tree);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 4}));
  EXPECT_TRUE(tree.expanded.empty());
}

TEST_F(TreeList, TopLevelLeavesAreHandedBack) {
  Attach(Items({0, 0, 0}), 1);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ToggleRow(2), 2);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(TreeList, AutomaticModeExpandsOnlyWhatFits) {
  // Ten items do not fit in six rows, so nothing is opened, even though opening the first node
  // alone would give just five rows.
  Attach(Items({0, 1, 1, 0, 1, 1, 0, 1, 1, 1}), 0, 6);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 3, 6}));
  Attach(Items({0, 1, 1, 0, 1}), 0, 6);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(TreeList, ChildrenScrollIntoViewWithoutHidingTheNode) {
  // Six rows are visible and the node is row 6. Four children end at row 10, so the top becomes 5.
  // Eight end at row 14, which would need top 9 and hide the node, so the top stops at 6. One
  // child ends at row 7, which gives 2.
  struct Case {
    int children;
    int top;
  } cases[] = {{4, 5}, {8, 6}, {1, 2}};
  for (const Case& c : cases) {
    std::vector<TreeItem> v = Items({0, 0, 0, 0, 0, 0, 0});  // the node is row 6
    for (int k = 0; k < c.children; ++k) v.push_back(TreeItem{1, 0, "child"});
    // One more row after the children lets the list scroll further than needed. With four children
    // there are 12 rows and the top could be 6, so finding 5 shows that the scroll was no longer
    // than necessary.
    v.push_back(TreeItem{0, 0, "last"});
    Attach(v, -1, 6);
    ASSERT_EQ(ToggleRow(6), -1);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), c.top) << c.children << " children";
  }
}

TEST_F(TreeList, RefreshWidensTheExtentForLongerTexts) {
  Attach(Items({0, 1}), 1);
  LRESULT before = SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0);
  EXPECT_GT(before, 0);
  // The text is changed in the array behind the tree's back, and the refresh has to measure it
  // again.
  items[1].text = "a much longer text than any single letter";
  TreeListRefresh(&tree);
  EXPECT_GT(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), before + 100);

  // Without a record to fill, TreeListNew supplies one, and flag 1 in the matching TreeListDelete
  // frees it.
  TreeListBox* own = TreeListNew(nullptr);
  TreeListAttach(own, list, int(items.size()), items.data(), 1);
  EXPECT_NE(own->iconDC, nullptr);
  TreeListDelete(own, 1);
}

class TreeListDrawing : public TreeList {
 protected:
  HDC mem = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  void SetUp() override {
    TreeList::SetUp();
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen because a fresh memory DC is monochrome, and so would be a
    // bitmap made to match it.
    bm = CreateCompatibleBitmap(screen, 300, 40);
    ReleaseDC(nullptr, screen);
    mem = CreateCompatibleDC(nullptr);
    old = SelectObject(mem, bm);
  }
  void TearDown() override {
    // The bitmap has to be out of the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    TreeList::TearDown();
  }
  // Draws item's row at the top of the bitmap with its left edge at `left`.
  void Draw(int item, int left) {
    RECT all{0, 0, 300, 40};
    FillRect(mem, &all, HBRUSH(COLOR_WINDOW + 1));
    DRAWITEMSTRUCT d;
    d.CtlType = ODT_LISTBOX;
    d.itemID = 0;
    d.itemAction = ODA_DRAWENTIRE;
    d.hwndItem = list;
    d.hDC = mem;
    d.rcItem = RECT{left, 0, 300, tree.rowHeight};
    // The item is chosen by this value. The itemID above stays 0 whichever item is drawn.
    d.itemData = DWORD_PTR(item);
    TreeListDrawItem(&tree, &d);
  }
  bool Ink(int x, int y) { return GetPixel(mem, x, y) == GetSysColor(COLOR_WINDOWTEXT); }
};

TEST_F(TreeListDrawing, LinesIconsAndSidewaysScrolling) {
  Attach(Items({0, 1, 2, 1}), 1);
  ASSERT_EQ(tree.iconWidth, 16);
  ASSERT_EQ(tree.iconHeight, 16);
  int r = tree.rowHeight;
  // The middle of the row, rounded up when the height is odd: for 17 it is 17 - 8 = 9.
  int stubY = r - r / 2;
  for (int left : {0, 20}) {
    // The first line column runs through the centre of a 16 pixel icon that starts 2 pixels in
    // from the row's left edge. Deeper columns follow 16 pixels apart, and a scrolled row moves
    // them along with left.
    int column0 = left + 16 / 2 + 2;
    Draw(2, left);  // the second has a later sibling: a full line at column 0
    EXPECT_TRUE(Ink(column0, 0));
    EXPECT_TRUE(Ink(column0, r - 1));
    EXPECT_TRUE(Ink(column0 + 16, 0));  // its own stub, down to the middle
    EXPECT_FALSE(Ink(column0 + 16, r - 1));
    EXPECT_TRUE(Ink(column0 + 16 + 7, stubY));
    Draw(3, left);  // the last child: only the stub
    EXPECT_TRUE(Ink(column0, 0));
    EXPECT_FALSE(Ink(column0, r - 1));
    // The horizontal stub is 8 pixels long, so offset 7 is inked and offset 8 is not.
    EXPECT_TRUE(Ink(column0 + 7, stubY));
    EXPECT_FALSE(Ink(column0 + 8, stubY));
  }
  // An expanded level-0 node: its box, its fill and the window colour around it.
  Draw(0, 0);
  // The icon is centred in the height of the row, so the offsets below are counted within its 16 x
  // 16 square, which begins at x 2.
  int iconY = (r - 16) / 2;
  EXPECT_EQ(GetPixel(mem, 2 + 3, iconY + 3), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 2 + 4, iconY + 4), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(mem, 2 + 7, iconY + 5), RGB(255, 255, 0));  // a minus, not a plus
  EXPECT_EQ(GetPixel(mem, 2 + 0, iconY + 0), GetSysColor(COLOR_WINDOW));
}

TEST_F(TreeListDrawing, RowsWithoutAnItemAreLeftAlone) {
  Attach(Items({0, 1}), 1);
  // The tree has two items, so index 5 lies beyond the array and the row must stay as the fill
  // left it.
  Draw(5, 0);
  for (int x = 0; x < 100; x += 7) EXPECT_EQ(GetPixel(mem, x, 5), GetSysColor(COLOR_WINDOW));
}

}  // namespace
