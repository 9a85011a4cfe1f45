// Theme legends over a map window: columns of the layout, NCellPerColumn used once, windows'
// slots and cascade on both sides, hit cells kept after printing, pick actions of cells, the
// Legends menu as the map shows it, and the layout dialog with its sub-dialogs.
#include "app/legends/theme_legend.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/legends/theme_legend_dialog.h"
#include "app/map/mapwnd.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "layers/theme.h"
#include "library/clredit.h"
#include "library/projection.h"
#include "library/strings.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/legends_ids.h"
#include "resources/map_ids.h"
#include "tests/layers/asx_fixtures.h"
#include "tests/support/map_window.h"
#include "tests/support/memory_dc.h"
#include "tests/support/temp_tree.h"

namespace {

// "UNIT:big" (Fill, 25 items K01-K25, K02 with a pick action), "UNIT:eight" (Fill, 8 items) and
// "BIG:one" (Pattern, a theme alone of its kind), all keyed on UNIT.
void WriteLegendThemes(const std::string& path) {
  // The columns are matched by position with the values of each row below, so a new field has to
  // go in the same place in both. Rows may stop early when their last fields are not needed.
  std::vector<DbfFieldSpec> fields = {{'C', "KEY", 12},   {'C', "ITEM", 12},
                                      {'C', "DESC", 20},  {'C', "COLOUR", 22},
                                      {'C', "STYLE", 20}, {'C', "PICKACTION", 40}};
  // Rows with the items Type and Title describe the theme itself: the fill kind, then the legend
  // title and its colour. The other rows are its items.
  std::vector<std::vector<std::string>> rows = {{"UNIT:big", "Type", "Fill"},
                                                {"UNIT:big", "Title", "Big units", "black"}};
  // Red is i * 9, so the 25 items get distinct colours from 9 to 225 without passing 255.
  for (int i = 1; i <= 25; ++i) {
    char key[8];
    // Two digits matter: K01 to K09 share the start K0, which the text selection test counts on to
    // mark nine items.
    std::snprintf(key, sizeof key, "K%02d", i);
    rows.push_back({"UNIT:big", key, std::string("Unit ") + key,
                    "rgb(" + std::to_string(i * 9) + ",0,0)", "",
                    i == 2 ? "[i]units.aoi@K02" : ""});
  }
  rows.push_back({"UNIT:eight", "Type", "Fill"});
  rows.push_back({"UNIT:eight", "Title", "Eight", "black"});
  for (int i = 1; i <= 8; ++i)
    rows.push_back({"UNIT:eight", "E" + std::to_string(i), "Eight " + std::to_string(i), "green"});
  // ASSERT_TRUE returns without a value when it fails, so this function has to stay void.
  ASSERT_TRUE(asxfix::WriteDbf(path, fields, rows));
}

// One call of the action runner. The strings are copies, so they can be compared after the
// caller's buffers are gone.
struct Launch {
  std::string actions, file;
  BOOL atPoint = FALSE;
  HWND owner = nullptr;
  POINT at = {};
};
// Global because the runner is a plain function without a context argument. SetUp empties it, so
// counts start at 0 in each test.
std::vector<Launch> g_launches;
// Takes the place of the real action runner. It notes pickMenuAtPoint during the call, because the
// option is on only while the pick runs and is off again when the test can look.
int RecordRunner(HWND owner, LPCSTR actions, LPCSTR file, POINT at) {
  g_launches.push_back({actions, file, Options().pickMenuAtPoint, owner, at});
  return 1;
}

// Gives kClrNone for a null brush and also for a handle GetObject no longer knows, which lets a
// test see that a brush has been deleted.
COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH lb{};
  if (!brush || GetObject(brush, int(sizeof lb), &lb) == 0) return kClrNone;
  return lb.lbColor;
}

// Builds a temporary tree with shape and theme files, a map window and a recording action runner.
// Tests add layers with Add, then either draw a legend into a bitmap with DrawInto or let
// ThemeLegendRefreshWindows make the real windows.
class ThemeLegendTest : public TempTreeTest {
 protected:
  ThemeLegendTest() : TempTreeTest("themelegend") {}
  void SetUp() override {
    // The base class goes first, because the files written below need root_.
    TempTreeTest::SetUp();
    TestResetWindows();
    TestClearAnswers();
    FdlRemoveAll();
    AsxRegisterLayerType();
    // The map state, the options and the projection are process-wide, so each test starts from
    // defaults instead of what the last one left.
    MapState() = MapWindowState{};
    OptionsSetDefaults(&Options());
    // Kept so that TearDown can put it back after deleting the projection made for this test.
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    asxfix::WritePolygons(root_.string());
    asxfix::WriteThemes((root_ / "themes.dbf").string());
    WriteLegendThemes((root_ / "big.dbf").string());
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    MoveWindow(map_, 0, 0, 900, 600, TRUE);
    TestPumpMessages();
    g_launches.clear();
    // From here a pick is noted in g_launches instead of being carried out.
    LegendSetActionRunner(RecordRunner);
  }
  void TearDown() override {
    LegendSetActionRunner(nullptr);
    // Removing a changed layer asks whether to save it and uses up an answer the test queued. The
    // count of pending answers is therefore checked only further down.
    FdlRemoveAll();
    TestResetWindows();
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    // An answer or script left over means that a message box or dialog the test expected never
    // came up.
    EXPECT_EQ(TestPendingAnswers(), 0);
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearAnswers();
    TempTreeTest::TearDown();
  }
  // Writes the next layerN.asx with the given display lines and adds it to the list. Each line in
  // display must end with a newline, since the Attributes line follows directly. The returned
  // pointer holds only until another layer is added, as that may move the entries.
  ShapeLayer* Add(const std::string& display) {
    const std::string path = Write("layer" + std::to_string(++n_) + ".asx",
                                   "[ShapeFile]\nFileName=units.shp\n"
                                   "Projection=proj=utm,ellps=clrk66,zone=15\n[Display]\n" +
                                       display + "Attributes=units.dbf\n");
    EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    // A new layer goes to the end of the list, so the last entry is the one just added.
    return AsxLayerOf(FdlGetEntry(FdlGetCount() - 1));
  }
  // The legend drawn into a 200 x 400 bitmap as a window would, cells recorded.
  void DrawInto(ThemeBlock* block, MemoryDc& dc, HWND window) {
    // MM_LOMETRIC counts tenths of a millimetre with y upward. Moving the origin to the bottom
    // edge makes the logical y values in the bitmap positive.
    SetMapMode(dc.dc, MM_LOMETRIC);
    SetViewportOrgEx(dc.dc, 0, dc.h, nullptr);
    RECT r = {0, 0, dc.w, dc.h};
    // The rectangle is converted as two points, its top left and bottom right corners. Afterwards
    // top is greater than bottom, since y now runs upward.
    DPtoLP(dc.dc, reinterpret_cast<POINT*>(&r), 2);
    LegendDrawTheme(window, dc.dc, r, block);
  }
  // Counts the recorded cells column by column. Cells follow each other down a column, so a change
  // of x starts a new one: 25 cells at 10 to a column give 10, 10, 5.
  static std::vector<int> Columns(const ThemeBlock* block) {
    std::vector<int> xs, counts;
    for (int i = 0; i < block->legendItemCount; ++i) {
      const int x = block->legendItems[i].x;
      if (xs.empty() || xs.back() != x) {
        xs.push_back(x);
        counts.push_back(0);
      }
      ++counts.back();
    }
    return counts;
  }
  // The window's outer rectangle, frame included, in client coordinates of the map, so that it can
  // be compared with the slots and cascade steps.
  RECT PlaceOver(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    for (POINT& q : p) ScreenToClient(map_, &q);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  }

  HWND map_ = nullptr;
  Projection* saved_ = nullptr;
  int n_ = 0;
};

// Without a count in the description, 25 items are split by 10 and 8 items stay in one column,
// stored as 0. A count of 4 in the description splits the same 8 into 4 and 4.
TEST_F(ThemeLegendTest, ColumnsFollowTheItemCountOrTheDescriptionOnce) {
  struct Case {
    std::string display;
    std::vector<int> columns;
    int perColumn;
  } cases[] = {
      {"Fill=@UNIT:big,big.dbf,showall\n", {10, 10, 5}, 10},
      {"Fill=@UNIT:eight,big.dbf,showall\n", {8}, 0},
      {"NCellPerColumn=4\nFill=@UNIT:eight,big.dbf,showall\n", {4, 4}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    ShapeLayer* layer = Add(c.display);
    ASSERT_NE(layer, nullptr);
    ThemeBlock* block = &layer->fillTheme;
    EXPECT_EQ(block->legendLayout.itemsPerColumn, c.perColumn);
    // -1 says that no count from the description is waiting any more: loading the theme has
    // already moved it into itemsPerColumn.
    EXPECT_EQ(block->legendLayout.cellsPerColumn, -1);
    MemoryDc dc(200, 400);
    DrawInto(block, dc, map_);
    EXPECT_EQ(Columns(block), c.columns);
  }
  // The description's 4 served the first theme: another theme takes the default rule.
  ThemeBlock* block = &AsxLayerOf(FdlGetEntry(FdlGetCount() - 1))->fillTheme;
  // Looked up by name, as the index depends on the order in which the table was read.
  const int big = ThemeFind(block->table, "UNIT:big");
  ASSERT_GE(big, 0);
  ThemeLegendSelectTheme(map_, FdlGetCount() - 1, big, kThemeKindFill);
  EXPECT_EQ(block->legendLayout.itemsPerColumn, 10);
  EXPECT_STREQ(block->legendLayout.title, "Big units");
  // Choosing another theme marks the layer as changed, which is why its removal will ask about
  // saving.
  EXPECT_EQ(AsxLayerOf(FdlGetEntry(FdlGetCount() - 1))->fillChanged, 1);
  TestAnswerMessageBox(IDNO, "Save changes to layer3.asx");  // released at the end
}

// Heights are in units of one cell. For 10 rows with both titles: margin 0.2, title 0.5, gap 0.2,
// 10 cells, 9 row gaps of 0.1, then gap, bottom title and margin again, 12.7 in all. A blank title
// drops both its height and its gap.
TEST_F(ThemeLegendTest, HeightInCellsLeavesBlankTitlesOut) {
  ThemeLegendLayout l;
  struct Case {
    int rows;
    BOOL title, bottom;
    float cells;
  } cases[] = {
      {10, TRUE, TRUE, 0.2f + 0.5f + 0.2f + 10 + 0.9f + 0.2f + 0.5f + 0.2f},
      {10, FALSE, FALSE, 0.2f + 10 + 0.9f + 0.2f},
      {1, FALSE, TRUE, 0.2f + 1 + 0.2f + 0.5f + 0.2f},
      {0, FALSE, FALSE, 0.4f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(LegendThemeHeightInCells(l, c.rows, c.title, c.bottom), c.cells, 1e-5);
  // Without rows, titles and margins the height is exactly 0, so code that divides by it has to
  // handle that case.
  ThemeLegendLayout zero = l;
  zero.topMargin = zero.bottomMargin = 0;
  EXPECT_EQ(LegendThemeHeightInCells(zero, 0, FALSE, FALSE), 0.0f);
}

TEST_F(ThemeLegendTest, ABlankTitleStartsTheFirstRowBelowTheTopMargin) {
  ThemeBlock* block = &Add("Fill=@UNIT:eight,big.dbf,showall\n")->fillTheme;
  // Both titles are blanked, as either one would add its height and gap and make the cell smaller
  // than computed below.
  block->legendLayout.title[0] = block->legendLayout.bottomTitle[0] = 0;
  MemoryDc dc(200, 400);
  DrawInto(block, dc, map_);
  ASSERT_EQ(block->legendItemCount, 8);
  // 8 rows, gaps 0.7, margins 0.4: the cell is 400 / 9.1 pixels; the first cell's bottom
  // stands one margin and one cell below the top.
  const double e = 400.0 / 9.1;
  // An item's y is the bottom edge of its cell. With e about 43.96 pixels the first one stands
  // near 52.7; the tolerance allows for rounding between logical units and pixels.
  EXPECT_NEAR(block->legendItems[0].y, 0.2 * e + e, 2.0);
  EXPECT_NEAR(block->legendCellHeight, e, 1.5);
}

TEST_F(ThemeLegendTest, NothingToLayOutDrawsNoCellAndDoesNotDivideByZero) {
  // Without showall only items drawn on the map are shown, and the map has drawn none yet.
  ThemeBlock* block = &Add("Fill=@UNIT:eight,big.dbf\n")->fillTheme;  // nothing drawn: 0 shown
  ThemeLegendLayout& l = block->legendLayout;
  l.title[0] = l.bottomTitle[0] = 0;
  // With the titles blank as well, the total height is 0 cells, the value that must not become a
  // divisor.
  l.topMargin = l.bottomMargin = 0;
  MemoryDc dc(50, 50);
  DrawInto(block, dc, map_);
  EXPECT_EQ(block->legendItemCount, 0);
}

// Each kind has its own slot, a sixth of the map height plus one pixel wide: 101 for a height of
// 600. From the left they start at 0, 101 and 202; on the right the three together end at the
// edge, so the first starts at 900 - 303 = 597.
TEST_F(ThemeLegendTest, SlotsByKindOnEitherSide) {
  const int w = 600 / 6 + 1;
  const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
  struct Case {
    int kind, cascade;
    BOOL right;
    int x, y;
  } cases[] = {
      {kThemeFill, 0, FALSE, 0, 0},
      {kThemePattern, 0, FALSE, w, 0},
      {kThemeLine, 0, FALSE, 2 * w, 0},
      {kThemeFill, 0, TRUE, 900 - 3 * w, 0},
      {kThemeLine, 0, TRUE, 900 - w, 0},
      {kThemeFill, 1, FALSE, fx, fy},
      {kThemeFill, 2, TRUE, 900 - 3 * w - 2 * fx, -2 * fy},
  };
  for (const Case& c : cases) {
    // The cascade shifts by one window frame per step, right and down on the left side, left and
    // up on the right side. Step 2 on the right therefore gives a negative top.
    const RECT r = ThemeLegendPlace(c.kind, c.cascade, c.right, 900, 600);
    EXPECT_EQ(r.left, c.x) << c.kind << " " << c.cascade << " " << c.right;
    EXPECT_EQ(r.top, c.y);
    // The window is 100 wide in a slot of 101, which leaves one pixel between neighbours, and
    // twice as high as it is wide.
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 200);
  }
}

// Two fill legends compete for one slot, so the second has to be moved by one cascade step. The
// direction follows the side chosen in the options.
TEST_F(ThemeLegendTest, TwoFillLegendsCascadeOnTheLeftAndOnTheRight) {
  for (BOOL right : {FALSE, TRUE}) {
    SCOPED_TRACE(right);
    FdlRemoveAll();
    // Set before the windows are made, because their place is taken from this option.
    Options().legendsRight = right;
    ThemeBlock* a = &Add("Fill=@UNIT,themes.dbf\n")->fillTheme;
    ThemeBlock* b = &Add("Fill=@UNIT,themes.dbf\n")->fillTheme;
    a = &AsxLayerOf(FdlGetEntry(FdlGetCount() - 2))->fillTheme;  // adding may move entries
    ThemeLegendRefreshWindows();
    ASSERT_NE(a->legendWindow, nullptr);
    ASSERT_NE(b->legendWindow, nullptr);
    EXPECT_EQ(ThemeLegendCascadeIndex(a), 0);
    EXPECT_EQ(ThemeLegendCascadeIndex(b), 1);
    RECT client;
    GetClientRect(map_, &client);
    const RECT pa = PlaceOver(a->legendWindow), pb = PlaceOver(b->legendWindow);
    // The same step for both sides, with only its sign turned.
    const int d = right ? -1 : 1;
    EXPECT_EQ(pb.left - pa.left, d * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(pb.top - pa.top, d * GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(pa.left, right ? client.right - 3 * (client.bottom / 6 + 1) : 0);
    char title[200] = {};
    GetWindowText(a->legendWindow, title, sizeof title);
    EXPECT_STREQ(title, "layer1.asx - ");
    // Starts the numbering again, so that the second round also has layer1.asx as its first file
    // and the title check holds.
    n_ = 0;
  }
}

TEST_F(ThemeLegendTest, CellsStayInWindowPixelsAfterPrintingAndRunTheirActions) {
  ThemeBlock* block = &Add("Fill=@UNIT:big,big.dbf,showall\n")->fillTheme;
  MemoryDc dc(200, 400);
  DrawInto(block, dc, map_);
  ASSERT_EQ(block->legendItemCount, 25);
  // Copied before printing, as a second drawing could overwrite the recorded cells in place.
  const std::vector<LegendItemRect> before(block->legendItems, block->legendItems + 25);
  // On paper at another size: the cells of the window stay.
  MemoryDc paper(800, 1600);
  SetMapMode(paper.dc, MM_LOMETRIC);
  SetViewportOrgEx(paper.dc, 0, paper.h, nullptr);
  RECT r = {0, 0, paper.w, paper.h};
  DPtoLP(paper.dc, reinterpret_cast<POINT*>(&r), 2);
  // A null window means paper. The sheet is four times as wide and high, so cells recorded from it
  // would no longer match clicks in the window.
  LegendDrawTheme(nullptr, paper.dc, r, block);
  ASSERT_EQ(block->legendItemCount, 25);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(block->legendItems[i].x, before[std::size_t(i)].x);
    EXPECT_EQ(block->legendItems[i].y, before[std::size_t(i)].y);
  }
  const LegendItemRect& k02 = block->legendItems[1];
  // x is the left edge and y the bottom edge of a cell, with pixel y growing downward, so the
  // centre lies half a height above y.
  const POINT inside = {k02.x + block->legendCellWidth / 2, k02.y - block->legendCellHeight / 2};
  EXPECT_EQ(LegendHitThemeItem(block, inside), 1);
  EXPECT_TRUE(LegendPickThemeItem(block, inside));
  ASSERT_EQ(g_launches.size(), 1u);
  // K02 is the one item with a pick action, and the text reaches the runner unchanged.
  EXPECT_EQ(g_launches[0].actions, "[i]units.aoi@K02");
  EXPECT_NE(g_launches[0].file.find("big.dbf"), std::string::npos);
  EXPECT_TRUE(g_launches[0].atPoint);
  EXPECT_FALSE(Options().pickMenuAtPoint);  // only for the pick
  // A cell without an action beeps; a point outside every cell is no hit.
  const int beeps = MessageBeepCount();
  const LegendItemRect& k01 = block->legendItems[0];
  // K01 has no action, yet the click counts as handled: TRUE with a beep, whereas a point outside
  // the cells gives FALSE.
  EXPECT_TRUE(LegendPickThemeItem(block, POINT{k01.x + 1, k01.y - 1}));
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  EXPECT_FALSE(LegendPickThemeItem(block, POINT{199, 2}));
  EXPECT_EQ(g_launches.size(), 1u);
}

// The pattern theme is added with hide and so gets no window. Its place must stay empty, with xmax
// not above xmin, instead of taking some made-up rectangle.
TEST_F(ThemeLegendTest, PlacesAreRecordedOnlyForLegendsWithAWindow) {
  ShapeLayer* layer = Add("Fill=@UNIT,themes.dbf\nPattern=@UNIT:hatch,themes.dbf,hide\n");
  UpdateMapView(map_, TRUE);
  ThemeLegendRefreshWindows();
  ASSERT_NE(layer->fillTheme.legendWindow, nullptr);
  ASSERT_EQ(layer->patternTheme.legendWindow, nullptr);
  LegendRecordThemePlaces(map_);
  const WorldRect& fill = layer->fillTheme.legendPlace;
  const WorldRect& pattern = layer->patternTheme.legendPlace;
  EXPECT_GT(fill.xmax, fill.xmin);
  EXPECT_GT(fill.ymax, fill.ymin);
  EXPECT_FALSE(pattern.xmax > pattern.xmin);
}

TEST_F(ThemeLegendTest, ARightClickBesideTheCellsOpensSetupAndAChosenThemeReplacesTheLegend) {
  Add("Fill=@UNIT:big,big.dbf,showall\n");
  ThemeLegendRefreshWindows();
  ThemeBlock* block = &AsxLayerOf(FdlGetEntry(FdlGetCount() - 1))->fillTheme;
  HWND before = block->legendWindow;
  ASSERT_NE(before, nullptr);
  // Taken now because the script below needs the theme's index before the dialog opens.
  const int eight = ThemeFind(block->table, "UNIT:eight");
  TestScriptDialog(IDD_THEME_LEGEND, TestDialogScript().Call([eight](HWND dlg) {
    // The theme's command ends the dialog by itself, so the script presses no button.
    SendMessage(dlg, WM_COMMAND, WPARAM(IDM_TL_FIRST_THEME + eight), 0);
  }));
  // No cell holds the point: the Setup dialog opens.
  SendMessage(before, WM_RBUTTONDOWN, 0, MAKELPARAM(1, 1));
  TestPumpMessages();
  // Fetched again from the list instead of trusting the pointer from before the theme was
  // replaced.
  block = &AsxLayerOf(FdlGetEntry(FdlGetCount() - 1))->fillTheme;
  EXPECT_STREQ(ThemeGetName(block->table), "UNIT:eight");
  // The new theme keeps the legend switched on, so the refresh makes a window for it.
  EXPECT_EQ(block->legendMode, 1);
  ThemeLegendRefreshWindows();
  EXPECT_NE(block->legendWindow, nullptr);
  // The old window has to be gone, or two legends would stand for one theme.
  EXPECT_FALSE(IsWindow(before));
  TestAnswerMessageBox(IDNO, "Save changes");
}

// Only the drawing of a line theme is checked here: it leaves no cells behind, so a pick at any
// point finds nothing to act on.
TEST_F(ThemeLegendTest, LineItemsRecordNoCells) {
  Write("arcs.asx", "");
  asxfix::WriteArcs(root_.string());
  const std::string path = Write("arcs.asx",
                                 "[ShapeFile]\nFileName=arcs.shp\n"
                                 "Projection=proj=utm,ellps=clrk66,zone=15\n[Display]\n"
                                 "Line=@UNIT:line,themes.dbf,showall\nAttributes=arcs.dbf\n");
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  ThemeBlock* block = &AsxLayerOf(FdlGetEntry(FdlGetCount() - 1))->lineTheme;
  ASSERT_NE(block->table, nullptr);
  MemoryDc dc(200, 400);
  DrawInto(block, dc, map_);
  EXPECT_EQ(block->legendItemCount, 0);
  EXPECT_FALSE(LegendPickThemeItem(block, POINT{20, 40}));
}

// Reads entries by position, since separators and notes have no useful command id. A separator
// comes out as an empty string.
std::vector<std::string> PopupTexts(HMENU popup) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    char text[200] = {};
    GetMenuString(popup, UINT(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(text);
  }
  return out;
}

// Looks one level below the menu bar for the entry named exactly &Legends. The result is null when
// there is no such entry, and also when it is a plain item without a popup.
HMENU LegendsPopup(HWND map) {
  HMENU bar = GetMenu(map);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    HMENU sub = GetSubMenu(bar, i);
    for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) {
      char text[64] = {};
      GetMenuString(sub, UINT(j), text, sizeof text, MF_BYPOSITION);
      if (std::string(text) == "&Legends") return GetSubMenu(sub, j);
    }
  }
  return nullptr;
}

// Follows one menu through its life: a plain item without themes, a list once layers are added,
// then showing and hiding through its commands.
TEST_F(ThemeLegendTest, TheLegendsMenuListsEveryThemedBlockAndTogglesIt) {
  ThemeLegendBuildMenu(map_);
  EXPECT_EQ(LegendsPopup(map_), nullptr);  // the plain greyed item
  Add("Fill=@UNIT,themes.dbf\nPattern=@UNIT:hatch,themes.dbf\n");
  Add("Fill=@UNIT:big,big.dbf,none\n");  // no legend: not listed
  ThemeLegendBuildMenu(map_);
  HMENU popup = LegendsPopup(map_);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(PopupTexts(popup),
            (std::vector<std::string>{"&Show All", "&Hide All",
                                      "(Note: right-click in legend windows to customize view)", "",
                                      "'Units' (layer1.asx)", "'Hatches' (layer1.asx)"}));
  // Theme ids count up from IDM_FIRST_THEME_LEGEND in list order. The themes begin at position 4,
  // after Show All, Hide All, the note and the separator.
  EXPECT_EQ(GetMenuItemID(popup, 4), UINT(IDM_FIRST_THEME_LEGEND));
  EXPECT_EQ(GetMenuItemID(popup, 5), UINT(IDM_FIRST_THEME_LEGEND + 1));

  // Two layers are listed, so Count - 2 is the first one, the layer with both a fill and a pattern
  // theme.
  ThemeBlock* fill = &AsxLayerOf(FdlGetEntry(FdlGetCount() - 2))->fillTheme;
  ThemeBlock* pattern = &AsxLayerOf(FdlGetEntry(FdlGetCount() - 2))->patternTheme;
  ASSERT_TRUE(TestChooseMenuItem(map_, IDM_LEGENDS_SHOW_ALL));
  TestPumpMessages();
  ASSERT_NE(fill->legendWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(fill->legendWindow));
  EXPECT_TRUE(IsWindowVisible(pattern->legendWindow));
  // The check marks are set when the popup is about to open, so the message has to be sent before
  // the state is read.
  SendMessage(map_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_EQ(GetMenuState(popup, IDM_FIRST_THEME_LEGEND, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  // The legend is visible at this point, so its own menu item turns it off and leaves the pattern
  // legend alone.
  ASSERT_TRUE(TestChooseMenuItem(map_, IDM_FIRST_THEME_LEGEND));
  TestPumpMessages();
  EXPECT_FALSE(IsWindowVisible(fill->legendWindow));
  EXPECT_EQ(fill->legendMode, 0);
  EXPECT_TRUE(IsWindowVisible(pattern->legendWindow));
  ASSERT_TRUE(TestChooseMenuItem(map_, IDM_LEGENDS_HIDE_ALL));
  TestPumpMessages();
  EXPECT_FALSE(IsWindowVisible(pattern->legendWindow));
  // The close box hides by the menu's command.
  ThemeLegendShow(fill, IDM_LEGENDS_SHOW_ALL);
  // Closing only hides: the handle is still valid for the check below.
  SendMessage(fill->legendWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  TestPumpMessages();
  EXPECT_FALSE(IsWindowVisible(fill->legendWindow));
}

TEST_F(ThemeLegendTest, MenuIdsStopBeforeTheNextCommandRange) {
  // The range holds last - first + 1 ids, both ends included, so this makes two layers more than
  // there are ids.
  const int layers = int(kLastThemeLegendId - IDM_FIRST_THEME_LEGEND) + 3;
  for (int i = 0; i < layers; ++i) Add("Fill=@UNIT,themes.dbf,hide\n");
  ThemeLegendBuildMenu(map_);
  HMENU popup = LegendsPopup(map_);
  ASSERT_NE(popup, nullptr);
  const int count = GetMenuItemCount(popup);
  // Four fixed entries come first, then one for each id in the range. The layers beyond it get no
  // entry.
  EXPECT_EQ(count, 4 + int(kLastThemeLegendId - IDM_FIRST_THEME_LEGEND) + 1);
  EXPECT_EQ(GetMenuItemID(popup, count - 1), kLastThemeLegendId);
  // -1 marks a theme without a menu command. An id past the range would collide with other
  // commands.
  EXPECT_EQ(AsxLayerOf(FdlGetEntry(FdlGetCount() - 1))->fillTheme.legendMenuId, -1);
}

// Cancel takes back the layout fields but not colours edited through the colour dialog, which have
// already gone into the theme table.
TEST_F(ThemeLegendTest, LayoutDialogKeepsColoursAfterCancelAndDropsTheLayout) {
  ThemeBlock* block = &Add("Fill=@UNIT,themes.dbf,showall\n")->fillTheme;
  const COLORREF before = ThemeGetItemColour(block->table, 0, -1);
  // The colour dialog opens while this one is still running. Both scripts are therefore queued
  // beforehand, and this one goes on with Cancel after the other has ended with OK.
  TestScriptDialog(IDD_THEME_LEGEND,
                   TestDialogScript()
                       .SetText(IDC_TL_CELL_WIDTH, "5")
                       .Call([](HWND dlg) {
                         // One theme of this kind keyed on a field the layer has.
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_TL_THEME)));
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_TL_FIXED)));
                         EXPECT_EQ(GetDlgItem(dlg, IDC_TL_COPY_RGB), nullptr);  // no debug mark
                       })
                       .Press(IDC_TL_COLOURS)
                       .Press(IDCANCEL));
  TestScriptDialog("tovdlgclr", TestDialogScript()
                                    .Select(101, 0)
                                    .Call([](HWND dlg) {
                                      // Stands in for a colour edit: the list's first entry
                                      // recoloured, then OK.
                                      SendMessage(dlg, kClrPickMessage, 0, LPARAM(RGB(1, 2, 3)));
                                    })
                                    .Press(IDOK));
  BOOL changed = FALSE;
  int chosen = 0;
  const float width = block->legendLayout.cellWidth;
  // TRUE in spite of Cancel, because the colours changed and the legend has to be drawn anew.
  EXPECT_TRUE(ThemeLegendDialog(map_, block, &changed, &chosen));
  EXPECT_TRUE(changed);
  // -1 means that no other theme was chosen. chosen starts at 0, so the value has to come from the
  // dialog.
  EXPECT_EQ(chosen, -1);
  EXPECT_EQ(block->legendLayout.cellWidth, width);
  // Makes sure that the new colour differs from the original; otherwise the last check would prove
  // nothing.
  EXPECT_NE(before, RGB(1, 2, 3));
  EXPECT_EQ(ThemeGetItemColour(block->table, 0, -1), RGB(1, 2, 3));
}

TEST_F(ThemeLegendTest, LayoutDialogOkTakesTheFieldsAndUncheckedColumnsGiveOne) {
  ThemeBlock* block = &Add("Fill=@UNIT:big,big.dbf,showall\n")->fillTheme;
  // The refused label height of 0 does not keep OK from taking the other fields.
  TestScriptDialog(IDD_THEME_LEGEND, TestDialogScript()
                                         .SetText(IDC_TL_CELL_WIDTH, "3.5")
                                         .SetText(IDC_TL_LABEL_HEIGHT, "0")  // refused: > 0
                                         .SetText(IDC_TL_TITLE, std::string(120, 'x'))
                                         .Check(IDC_TL_COLUMNS, BST_UNCHECKED)
                                         .Press(IDOK));
  BOOL changed = FALSE;
  int chosen = 0;
  EXPECT_TRUE(ThemeLegendDialog(map_, block, &changed, &chosen));
  // The changed flag is not about the layout: here only layout fields were edited, so the call
  // returns TRUE and the flag stays FALSE.
  EXPECT_FALSE(changed);
  EXPECT_FLOAT_EQ(block->legendLayout.cellWidth, 3.5f);
  EXPECT_FLOAT_EQ(block->legendLayout.labelHeight, 0.5f);
  // 25 items would split by 10, but with the columns box unchecked the value is 0, which puts them
  // in one column.
  EXPECT_EQ(block->legendLayout.itemsPerColumn, 0);
  // The 120 characters typed are cut to the 100 that the title keeps.
  EXPECT_EQ(std::string(block->legendLayout.title), std::string(100, 'x'));
}

TEST_F(ThemeLegendTest, SubsetRefusesNoneAndMaskFollowsTheCounts) {
  ThemeBlock* block = &Add("Fill=@UNIT,themes.dbf,showall\n")->fillTheme;
  ThemeTable* table = block->table;
  // Both items as drawn on the map.
  for (auto& item : table->items->items) item.used = 1;
  TestAnswerMessageBox(IDOK, "you must select at least 1 item");
  // The Subset button opens the selection dialog, whose script follows; that one in turn opens the
  // mask dialog.
  TestScriptDialog(IDD_THEME_LEGEND, TestDialogScript().Press(IDC_TL_SUBSET).Press(IDOK));
  TestScriptDialog(
      IDD_THEME_LEGEND_SELECT,
      TestDialogScript()
          .Call([](HWND dlg) {
            char text[64] = {};
            GetDlgItemText(dlg, IDC_TLS_COUNT, text, sizeof text);
            EXPECT_STREQ(text, "2/2 selected");
            // With 2 of 2 selected no item is left to mask, so the button is disabled. After the
            // selection is inverted it can be used.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_TLS_MASK)));
          })
          .Press(IDC_TLS_INVERT)
          .Call([](HWND dlg) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_TLS_MASK))); })
          .Press(IDOK)  // none selected: refused, stays
          .Select(IDC_TLS_LIST, 1)
          .Press(IDC_TLS_MASK)
          .Press(IDOK));
  // A colour text that cannot be read keeps the mask dialog open, so the script can type a valid
  // one and press OK again.
  TestScriptDialog(IDD_THEME_LEGEND_MASK, TestDialogScript()
                                              .Check(IDC_TLM_MASK, BST_CHECKED)
                                              .SetText(IDC_TLM_COLOUR, "nonsense")
                                              .Press(IDOK)  // stays open
                                              .SetText(IDC_TLM_COLOUR, "rgb(0,0,255)")
                                              .Press(IDOK));
  BOOL changed = FALSE;
  int chosen = 0;
  EXPECT_TRUE(ThemeLegendDialog(map_, block, &changed, &chosen));
  EXPECT_TRUE(changed);
  EXPECT_EQ(block->maskMode, 1);
  EXPECT_EQ(block->maskColour, std::int32_t(RGB(0, 0, 255)));
  // Selecting the second line alone leaves item 0 out of the legend and keeps item 1 in it.
  EXPECT_FALSE(ThemeIsItemShown(table, 0));
  EXPECT_TRUE(ThemeIsItemShown(table, 1));
}

TEST_F(ThemeLegendTest, TextSelectionMarksMatchingLines) {
  ThemeBlock* block = &Add("Fill=@UNIT:big,big.dbf,showall\n")->fillTheme;
  for (auto& item : block->table->items->items) item.used = 1;
  // Queued first, as it is the outer dialog; it is cancelled once the selection dialog has closed.
  TestScriptDialog(IDD_THEME_LEGEND, TestDialogScript().Press(IDC_TL_SUBSET).Press(IDCANCEL));
  TestScriptDialog(IDD_THEME_LEGEND_SELECT,
                   TestDialogScript()
                       .Press(IDC_TLS_INVERT)  // none
                       .Press(IDC_TLS_TEXT)
                       .Call([](HWND dlg) {
                         char text[64] = {};
                         GetDlgItemText(dlg, IDC_TLS_COUNT, text, sizeof text);
                         // Starting from an empty selection, k0 at the start of a line matches K01
                         // to K09 without regard to case. K10 to K25 do not match.
                         EXPECT_STREQ(text, "9/25 selected");  // K01-K09
                       })
                       .Press(IDCANCEL));
  TestScriptDialog(IDD_THEME_LEGEND_TEXT, TestDialogScript()
                                              .Call([](HWND dlg) {
                                                char text[64] = {};
                                                GetDlgItemText(dlg, IDC_TLT_GROUP, text, 64);
                                                EXPECT_STREQ(text, "UNIT:big");
                                              })
                                              .Press(IDOK)  // blank text: stays
                                              .Check(IDC_TLT_START, BST_CHECKED)
                                              .SetText(IDC_TLT_TEXT, "k0")
                                              .Press(IDOK));
  BOOL changed = FALSE;
  int chosen = 0;
  ThemeLegendDialog(map_, block, &changed, &chosen);
  // The test expects a change to be reported even though the selection dialog and the layout
  // dialog both end with Cancel.
  EXPECT_TRUE(changed);
}

// Both fill themes of big.dbf are keyed on UNIT, a field the layer has, so both are offered by
// title after the heading and the separator.
TEST_F(ThemeLegendTest, ThemesPopupOffersOnlyThemesOfTheKindWithTheirKeyField) {
  ThemeBlock* fill = &Add("Fill=@UNIT:big,big.dbf\n")->fillTheme;
  HMENU menu = ThemeLegendThemesMenu(fill);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(PopupTexts(menu),
            (std::vector<std::string>{"Available predefined themes:", "", "Big units", "Eight"}));
  // The theme already in use is greyed, so it cannot be chosen again.
  EXPECT_EQ(
      GetMenuState(menu, IDM_TL_FIRST_THEME + UINT(ThemeGetSelected(fill->table)), MF_BYCOMMAND) &
          MF_GRAYED,
      MF_GRAYED);
  // The menu belongs to the caller, who has to destroy it.
  DestroyMenu(menu);
  // Choosing one ends the dialog as OK with its index.
  const int eight = ThemeFind(fill->table, "UNIT:eight");
  TestScriptDialog(IDD_THEME_LEGEND, TestDialogScript().Call([eight](HWND dlg) {
    SendMessage(dlg, WM_COMMAND, WPARAM(IDM_TL_FIRST_THEME + eight), 0);
  }));
  BOOL changed = FALSE;
  // Starts at -1, so an index found afterwards can only have come from the dialog.
  int chosen = -1;
  ThemeLegendDialog(map_, fill, &changed, &chosen);
  EXPECT_EQ(chosen, eight);
}

TEST_F(ThemeLegendTest, ALegendStandsOnAWhiteBoxUnlessMadeTransparent) {
  ThemeBlock* block = &Add("Fill=@UNIT:eight,big.dbf,showall\n")->fillTheme;
  // White is the default; a layout value of -1 makes the legend transparent.
  EXPECT_EQ(block->legendLayout.background, std::int32_t(RGB(255, 255, 255)));
  const COLORREF beneath = RGB(0, 128, 0);
  for (std::int32_t background : {std::int32_t(RGB(255, 255, 255)), std::int32_t(-1)}) {
    SCOPED_TRACE(background);
    block->legendLayout.background = background;
    MemoryDc dc(200, 400);
    // Neither the box colour nor black, so a corner pixel shows whether the box covered it.
    dc.Fill(beneath);
    DrawInto(block, dc, map_);  // as on the screen: no outline
    // The corners hold no cell, label or title: the box covers them to the last pixel.
    const COLORREF want = background == -1 ? beneath : RGB(255, 255, 255);
    for (POINT p : {POINT{0, 0}, POINT{dc.w - 1, 0}, POINT{0, dc.h - 1}, POINT{dc.w - 1, dc.h - 1}})
      EXPECT_EQ(dc.DevicePixel(p.x, p.y), want) << p.x << "," << p.y;
  }
  // The window is transparent only for the transparent legend.
  block->legendLayout.background = RGB(255, 255, 255);
  ThemeLegendRefreshWindows();
  TestPumpMessages();
  HWND legend = block->legendWindow;
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(GetWindowLongPtr(legend, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);
  block->legendLayout.background = -1;
  // The refresh message makes the existing window take its style from the layout again, so a
  // change of background needs no new window.
  SendMessage(legend, kThemeLegendRefreshMessage, 0, 0);
  EXPECT_EQ(GetWindowLongPtr(legend, GWL_EXSTYLE) & WS_EX_TRANSPARENT, WS_EX_TRANSPARENT);
}

TEST_F(ThemeLegendTest, ARightClickOnACellRunsItsActionAtTheCellsCentreInTheLegend) {
  ThemeBlock* block = &Add("Fill=@UNIT:big,big.dbf,showall\n")->fillTheme;
  ThemeLegendRefreshWindows();
  TestPumpMessages();
  HWND legend = block->legendWindow;
  ASSERT_NE(legend, nullptr);
  InvalidateRect(legend, nullptr, FALSE);
  UpdateWindow(legend);  // the first paint only asked for a refresh
  ASSERT_EQ(block->legendItemCount, 25);
  // Copied by value, so that a repaint during the click cannot change the numbers compared below.
  const LegendItemRect k02 = block->legendItems[1];
  const int w = block->legendCellWidth, h = block->legendCellHeight;
  // Near the cell's corner: the action gets the cell's centre, in the legend's own pixels,
  // with the legend as the owner of its menu and the menu at that point.
  TestInjectMouse(legend, WM_RBUTTONDOWN, k02.x + 1, k02.y - 1, MK_RBUTTON);
  TestInjectMouse(legend, WM_RBUTTONUP, k02.x + 1, k02.y - 1);
  TestPumpMessages();
  ASSERT_EQ(g_launches.size(), 1u);
  EXPECT_EQ(g_launches[0].owner, legend);
  // One pixel inside the bottom left corner was clicked, yet the action gets the centre: half a
  // width to the right and half a height up from the recorded corner.
  EXPECT_EQ(g_launches[0].at.x, k02.x + w / 2);
  EXPECT_EQ(g_launches[0].at.y, k02.y - h / 2);
  EXPECT_TRUE(g_launches[0].atPoint);
  EXPECT_FALSE(Options().pickMenuAtPoint);
  // Beside every cell: the Setup dialog, and no action.
  TestScriptDialog(IDD_THEME_LEGEND, TestDialogScript().Press(IDCANCEL));
  RECT client;
  GetClientRect(legend, &client);
  TestInjectMouse(legend, WM_RBUTTONDOWN, client.right - 2, 2, MK_RBUTTON);
  TestInjectMouse(legend, WM_RBUTTONUP, client.right - 2, 2);
  TestPumpMessages();
  EXPECT_EQ(g_launches.size(), 1u);
}

// Every part of the layout dialog's diagram and the colour it is painted in.
TEST_F(ThemeLegendTest, LayoutDialogDiagramIsColouredByItsPartsAndEnterMovesOn) {
  ThemeBlock* block = &Add("Fill=@UNIT,themes.dbf,showall\n")->fillTheme;
  const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0), white = RGB(255, 255, 255);
  const COLORREF light = RGB(192, 192, 192), grey = RGB(128, 128, 128), dark = RGB(64, 64, 64);
  struct Part {
    int id;
    COLORREF colour;
  };
  std::vector<Part> parts = {
      {IDC_TL_DIAGRAM_BOX, white},           {IDC_TL_DIAGRAM_ITEMS, white},
      {IDC_TL_DIAGRAM_COLUMN_GAP1, light},   {IDC_TL_DIAGRAM_COLUMN_GAP2, light},
      {IDC_TL_DIAGRAM_TOP_MARGIN, red},      {IDC_TL_DIAGRAM_BOTTOM_MARGIN, red},
      {IDC_TL_DIAGRAM_LEFT_MARGIN, red},     {IDC_TL_DIAGRAM_LABEL_GAP, red},
      {IDC_TL_DIAGRAM_TITLE, white},         {IDC_TL_DIAGRAM_LABEL, white},
      {IDC_TL_DIAGRAM_BTITLE, white},        {IDC_TL_DIAGRAM_BELOW_TITLE, yellow},
      {IDC_TL_DIAGRAM_ABOVE_BTITLE, yellow}, {IDC_TL_DIAGRAM_ROW_GAP, yellow},
  };
  // The cells of the diagram are coloured by the low two bits of their id: 0 light, 1 black, 2
  // grey, 3 dark. Renumbering the cells would change their colours.
  const COLORREF byLowBits[4] = {light, RGB(0, 0, 0), grey, dark};
  for (int id = IDC_TL_DIAGRAM_FIRST_CELL; id <= IDC_TL_DIAGRAM_LAST_CELL; ++id)
    parts.push_back({id, byLowBits[id & 3]});
  // Keeps one of the dialog's brushes beyond its life, to test afterwards whether it was deleted.
  HBRUSH made = nullptr;
  // Asks the dialog for a control's colours as Windows does before painting a static. The device
  // context starts opaque with an unusual text colour, so any difference read back was set by the
  // dialog.
  auto ask = [](HWND dlg, HWND control, int* bkMode, COLORREF* text) {
    HDC dc = GetDC(control);
    SetTextColor(dc, RGB(9, 9, 9));
    SetBkMode(dc, OPAQUE);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessage(
        dlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    if (bkMode) *bkMode = GetBkMode(dc);
    if (text) *text = GetTextColor(dc);
    ReleaseDC(control, dc);
    return brush;
  };
  TestScriptDialog(
      IDD_THEME_LEGEND,
      TestDialogScript()
          .Call([&](HWND dlg) {
            std::set<int> ids;
            for (const Part& p : parts) {
              SCOPED_TRACE(p.id);
              ids.insert(p.id);
              HWND control = GetDlgItem(dlg, p.id);
              // On failure this leaves only the lambda, not the test; the rest of the script still
              // runs.
              ASSERT_NE(control, nullptr);
              int mode = 0;
              COLORREF text = 0;
              const HBRUSH brush = ask(dlg, control, &mode, &text);
              EXPECT_EQ(BrushColour(brush), p.colour);
              // Only the three parts that carry text get a transparent background and black
              // letters. The others must leave both settings as they were.
              const bool lettered = p.id == IDC_TL_DIAGRAM_TITLE || p.id == IDC_TL_DIAGRAM_LABEL ||
                                    p.id == IDC_TL_DIAGRAM_BTITLE;
              EXPECT_EQ(mode, lettered ? TRANSPARENT : OPAQUE);
              EXPECT_EQ(text, lettered ? RGB(0, 0, 0) : RGB(9, 9, 9));
              if (p.colour == red) made = brush;
            }
            // A set drops repeated ids, so 29 also shows that no two parts share a number: 14
            // named parts and 15 cells.
            EXPECT_EQ(ids.size(), 29u);  // 131 to 159
            // Unnamed statics: the thin label strokes black, the field names untouched.
            int strokes = 0;
            for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
              char cls[16] = {};
              GetClassName(c, cls, sizeof cls);
              // A static made without a name has the id -1, which reads as 0xFFFF when only 16
              // bits are kept. Both forms are let through.
              if (GetDlgCtrlID(c) != 0xFFFF && GetDlgCtrlID(c) != -1) continue;
              if (StrCompareNoCase(cls, "static") != 0) continue;
              RECT r;
              GetClientRect(c, &r);
              // Strokes are recognised by size alone: at most 2 pixels in one direction. A field
              // name is larger both ways and must get no brush.
              const bool thin = r.right <= 2 || r.bottom <= 2;
              strokes += thin;
              EXPECT_EQ(BrushColour(ask(dlg, c, nullptr, nullptr)), thin ? RGB(0, 0, 0) : kClrNone);
            }
            EXPECT_EQ(strokes, 14);
            // A control with an id of its own outside the diagram also gets no brush, so the
            // default painting applies.
            EXPECT_EQ(ask(dlg, GetDlgItem(dlg, IDC_TL_COUNTS), nullptr, nullptr), nullptr);
          })
          // Enter in a field takes the focus on and leaves the dialog open; OK takes the value.
          .SetText(IDC_TL_LEFT_MARGIN, "0.7")
          .Key(VK_RETURN)
          .Call([](HWND dlg) {
            EXPECT_TRUE(IsWindowVisible(dlg));
            // The focus has moved from the left margin to the top margin, so Enter did not act as
            // the OK button.
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_TL_TOP_MARGIN));
          })
          .Press(IDOK));
  BOOL changed = FALSE;
  int chosen = 0;
  EXPECT_TRUE(ThemeLegendDialog(map_, block, &changed, &chosen));
  EXPECT_FLOAT_EQ(block->legendLayout.leftMargin, 0.7f);
  // The diagram's own brushes go with the dialog.
  ASSERT_NE(made, nullptr);
  // GetObject fails on a deleted brush, which BrushColour turns into kClrNone; the dialog has
  // therefore released it.
  EXPECT_EQ(BrushColour(made), kClrNone);
}

}  // namespace
