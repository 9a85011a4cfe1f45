// The File Display List dialog, offscreen: its lines, buttons, removal, Show/Hide, ordering,
// adding (with a file of another kind), dropped files, saving, the debug box and the strip.
// The tests speak the list's header, with fake layer types registered.
#include "layers/fdl_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl_dialog_internal.h"
#include "library/projection.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/fdl_ids.h"
#include "resources/map_ids.h"
#include "tests/support/map_window.h"
#include "tests/support/temp_tree.h"

namespace {

// The fake layer functions and the tests talk through these globals: tests put titles in, and the
// fakes record their legend and info calls. SetUp clears all three, so no test sees another's
// calls.
std::map<std::string, std::string> g_titles;              // file name -> title
std::vector<std::pair<std::string, BOOL>> g_legendCalls;  // file name, shown
std::vector<std::string> g_infoShown;

// The fakes tell layers apart by file name alone, without the folder.
std::string Name(const FdlEntry* e) { return std::filesystem::path(e->path).filename().string(); }

// A layer named "reproject..." sets the map's projection, as a first projected layer does.
int g_layerState;  // what a loaded fake layer holds: titles are asked only of loaded layers

// Any non-null state marks the layer as loaded, so one shared integer serves for every entry and
// there is nothing to free. The prefix test sets the projection's changed flag only when the
// program has a projection.
BOOL Load(HWND, FdlEntry* e, LPCSTR, BOOL) {
  e->state = &g_layerState;
  if (Name(e).rfind("reproject", 0) == 0 && Program().projection) Program().projection->changed = 1;
  return TRUE;
}
// The pointer refers to the string inside the map, so it holds only until that title is changed or
// removed.
LPCSTR Title(const FdlEntry* e) {
  auto it = g_titles.find(Name(e));
  return it == g_titles.end() ? "" : it->second.c_str();
}
void Legends(HWND, FdlEntry* e, BOOL shown) { g_legendCalls.emplace_back(Name(e), shown); }
void Info(HWND, FdlEntry* e, BOOL) { g_infoShown.push_back(Name(e)); }
// A file counts as geographic when its name contains "geo"; the rectangle is left untouched.
int Geographic(const FdlEntry* e, WorldRect*) { return Name(e).find("geo") != std::string::npos; }

// Drives the real dialog code through scripts over fake layers. A test fills the list with Add,
// queues any file dialog and message box answers, then calls Run, which opens the dialog and plays
// the steps. List, options and scripts are program-wide, so SetUp resets them all and TearDown
// checks that no script or answer is left over.
class FdlDialogTest : public TempTreeTest {
 protected:
  FdlDialogTest() : TempTreeTest("fdldlg") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    // With the grid switched on, the tests find "<<ref grid>>" at entry 0 after their first Add,
    // and their own files from entry 1 on.
    Config().referenceGrid = 1;
    g_titles.clear();
    g_legendCalls.clear();
    g_infoShown.clear();
    RegisterFakeLayers();
    Options().listTextMode = 0;
    Options().debug = FALSE;
    Program().adjustViewOnReturn = FALSE;
    TestClearDialogScripts();
    TestClearCommonDialogAnswers();
  }
  void TearDown() override {
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    // An answer left in the queue means a file dialog or message box that never came, and it could
    // be taken by a later test.
    EXPECT_EQ(TestPendingCommonDialogAnswers(), 0);
    TestClearDialogScripts();
    TempTreeTest::TearDown();
  }
  // The program's start registers the real layer modules: the fakes go in again after it.
  static void RegisterFakeLayers() {
    // All five types share the same functions, so what differs between two fake layers comes from
    // their names, not their types.
    for (FileType t : {kFileSld, kFileGrx, kFileAsx, kFileBob, kFileBlc}) {
      FdlLayerType row;
      row.type = t;
      row.extension = FdlTypeExtension(t);
      row.load = Load;
      row.title = Title;
      row.legendFollow = Legends;
      row.info = Info;
      row.geographic = Geographic;
      FdlRegisterLayerType(row);
    }
  }
  // The file really exists, but its content is a mere "x": the fakes go by the name and never read
  // it. A refused file is reported, yet its path is still returned.
  std::string Add(const std::string& name) {
    std::string path = Write(name, "x");
    EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0)) << name;
    return path;
  }
  // Runs the dialog with the script; the steps should end it.
  BOOL Run(TestDialogScript script) {
    TestScriptDialog(IDD_FILE_DISPLAY_LIST, std::move(script));
    // Reset for every run, so a TRUE left by an earlier run in the same test cannot pass for the
    // result of this one.
    adjust_ = FALSE;
    return FdlRunListDialog(nullptr, &adjust_);
  }
  // Reads the lines as shown, top to bottom, which is the reverse of the entry order that Paths
  // gives.
  static std::vector<std::string> Lines(HWND dlg) {
    std::vector<std::string> lines;
    HWND list = GetDlgItem(dlg, IDC_FDL_LIST);
    int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT does not check the buffer's size, so every line must fit into 512 characters
      // with its terminator.
      char text[512] = {};
      SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    return lines;
  }
  // Comparing with greater than zero leaves out both unselected lines (0) and the error value
  // (-1).
  static std::vector<int> Selected(HWND dlg) {
    HWND list = GetDlgItem(dlg, IDC_FDL_LIST);
    std::vector<int> lines;
    int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0) lines.push_back(i);
    return lines;
  }
  // The debug box is not among these controls, because it exists only in debug mode and is tested
  // apart.
  static std::map<int, bool> Enabled(HWND dlg) {
    std::map<int, bool> on;
    for (int id : {IDC_FDL_ADD, IDC_FDL_REMOVE, IDC_FDL_SHOW_HIDE, IDC_FDL_FILE_INFO, IDC_FDL_CLEAR,
                   IDC_FDL_SAVE, IDC_FDL_UP, IDC_FDL_DOWN, IDC_FDL_DETAILS})
      on[id] = IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE;
    return on;
  }
  // Names in entry order, so the first is the bottom line of the dialog. With n entries, entry i
  // stands on line n - 1 - i.
  static std::vector<std::string> Paths() {
    std::vector<std::string> names;
    for (int i = 0; i < FdlGetCount(); ++i) names.push_back(Name(FdlGetEntry(i)));
    return names;
  }
  BOOL adjust_ = FALSE;
};

// The entries are built by hand and never put in the list, so the text depends only on each entry
// and the two options. Only the titled one has a state, as a title is asked of loaded layers
// alone.
TEST_F(FdlDialogTest, LineTextsFollowTheTextModeTheDebugSwitchAndTheIntersectionStatus) {
  g_titles["a.grx"] = "Magnetics";
  FdlEntry grid, titled, plain, grx;
  grid.type = kFileRefGrid, grid.path = kFdlRefGridPath, grid.id = 7;
  titled.type = kFileGrx, titled.path = "/data/Survey/a.grx", titled.id = 8;
  titled.state = &g_layerState;
  plain.type = kFileAsx, plain.path = "/data/roads.asx", plain.id = 9;
  struct Case {
    int mode;
    BOOL debug;
    const FdlEntry* entry;
    const char* text;
  } cases[] = {
      {0, FALSE, &titled, "a.grx"},
      {1, FALSE, &titled, "Magnetics"},
      {2, FALSE, &titled, "a.grx: Magnetics"},
      {1, FALSE, &grid, "<<ref grid>>"},  // the grid always by its name
      {1, FALSE, &plain, "roads.asx"},    // no title: the name, not an empty line
      {2, FALSE, &plain, "roads.asx"},
      {0, TRUE, &titled, " <8>a.grx"},
      {2, TRUE, &grid, " <7><<ref grid>>"},
  };
  for (const Case& c : cases) {
    Options().listTextMode = c.mode;
    Options().debug = c.debug;
    EXPECT_EQ(FdlDlgLineText(c.entry), c.text) << c.mode << " " << c.entry->path;
  }
  // Back to plain names, or the status texts below would carry a title or an id in front.
  Options().listTextMode = 0;
  Options().debug = FALSE;
  struct Status {
    std::int16_t status;
    const char* text;
  } statuses[] = {
      {kSldNoSurvey, "b.bob"},
      {kSldNoTable, "b.bob            <no SLD intersection>"},
      {kSldValid, "b.bob            <intersects SLD>"},
      {kSldInvalid, "b.bob            <invalid SLD intersection>"},
      {kSldInvalidUsed, "b.bob            <questionable SLD intersection>"},
  };
  FdlEntry object;
  object.type = kFileBob, object.path = "/x/b.bob";
  for (const Status& s : statuses) {
    // The same entry is used again for each status, so only the status can change the text.
    object.sldIntersection = s.status;
    EXPECT_EQ(FdlDlgLineText(&object), s.text) << s.status;
  }
  // A longer name narrows the gap before the status text, but some blanks must remain between
  // them.
  object.path = "/x/a_long_object_name.bob";
  object.sldIntersection = kSldValid;
  EXPECT_EQ(FdlDlgLineText(&object), "a_long_object_name.bob    <intersects SLD>");
}

// Follows the buttons through three states: nothing selected, one line selected and an empty list.
TEST_F(FdlDialogTest, ShowsTheListTopmostFirstWithButtonsByTheSelection) {
  Add("A.grx");
  Add("b.asx");
  Add("c.bob");
  std::vector<std::string> lines;
  std::map<int, bool> none, one;
  bool debugBox = true;
  BOOL changed = Run(TestDialogScript()
                         .Call([&](HWND dlg) {
                           lines = Lines(dlg);
                           none = Enabled(dlg);
                           debugBox = GetDlgItem(dlg, IDC_FDL_DEBUG) != nullptr;
                         })
                         .Select(IDC_FDL_LIST, 1)
                         .Call([&](HWND dlg) { one = Enabled(dlg); })
                         .Press(IDCANCEL));
  EXPECT_FALSE(changed);
  // The last file added stands on top and the reference grid, being entry 0, at the bottom.
  EXPECT_EQ(lines, (std::vector<std::string>{"c.bob", "b.asx", "A.grx", "<<ref grid>>"}));
  EXPECT_FALSE(debugBox);  // only with "-debug"
  // These buttons act on the whole list, so they need no selection; the five checked next work on
  // selected lines.
  EXPECT_TRUE(none[IDC_FDL_ADD] && none[IDC_FDL_CLEAR] && none[IDC_FDL_SAVE] &&
              none[IDC_FDL_DETAILS]);
  EXPECT_FALSE(none[IDC_FDL_REMOVE] || none[IDC_FDL_SHOW_HIDE] || none[IDC_FDL_FILE_INFO] ||
               none[IDC_FDL_UP] || none[IDC_FDL_DOWN]);
  EXPECT_TRUE(one[IDC_FDL_REMOVE] && one[IDC_FDL_SHOW_HIDE] && one[IDC_FDL_FILE_INFO] &&
              one[IDC_FDL_UP] && one[IDC_FDL_DOWN]);

  FdlRemoveAll();
  std::map<int, bool> empty;
  Run(TestDialogScript().Call([&](HWND dlg) { empty = Enabled(dlg); }).Press(IDOK));
  EXPECT_TRUE(empty[IDC_FDL_ADD]);
  // With no entries there is nothing to clear, save or describe, and only adding is left.
  EXPECT_FALSE(empty[IDC_FDL_CLEAR] || empty[IDC_FDL_SAVE] || empty[IDC_FDL_DETAILS]);
}

TEST_F(FdlDialogTest, DelOnEveryLineEmptiesTheListMarksItChangedAndAsksForTheView) {
  Add("a.grx");
  Add("b.asx");
  BOOL changed = Run(TestDialogScript()
                         .Select(IDC_FDL_LIST, 0)
                         .Select(IDC_FDL_LIST, 1)
                         .Select(IDC_FDL_LIST, 2)
                         .Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, IDC_FDL_LIST)); })
                         .Key(VK_DELETE)
                         .Call([](HWND dlg) { EXPECT_TRUE(Lines(dlg).empty()); })
                         .Press(IDOK));
  EXPECT_EQ(FdlGetCount(), 0);
  EXPECT_TRUE(changed);
  // An emptied list asks for the view to be adjusted; the next test removes only some of the
  // layers and expects no such request.
  EXPECT_TRUE(adjust_);
}

TEST_F(FdlDialogTest, RemovingTheGridLineSwitchesTheGridOffAndKeepsTheLine) {
  Add("a.grx");
  Add("b.asx");
  Add("c.bob");
  // Lines: c.bob, b.asx, a.grx, <<ref grid>>; the grid and two layers go, higher entries first.
  BOOL changed =
      Run(TestDialogScript()
              .Select(IDC_FDL_LIST, 0)
              .Select(IDC_FDL_LIST, 2)
              .Select(IDC_FDL_LIST, 3)
              .Press(IDC_FDL_REMOVE)
              .Call([](HWND dlg) {
                EXPECT_EQ(Lines(dlg), (std::vector<std::string>{"b.asx", "<<ref grid>>"}));
              })
              .Press(IDOK));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(adjust_);
  // The grid keeps its entry at index 0 and is only hidden, while a.grx and c.bob are really gone.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"<<ref grid>>", "b.asx"}));
  EXPECT_FALSE(FdlIsShown(0));
}

TEST_F(FdlDialogTest, RemovingEveryLayerButTheGridEmptiesTheList) {
  Add("a.grx");
  Run(TestDialogScript().Select(IDC_FDL_LIST, 0).Press(IDC_FDL_REMOVE).Press(IDOK));
  EXPECT_EQ(FdlGetCount(), 0);
  EXPECT_TRUE(adjust_);
}

TEST_F(FdlDialogTest, ShowHideGivesEverySelectedLineTheOppositeOfTheFirst) {
  Add("a.grx");
  Add("b.asx");
  Add("c.bob");
  FdlGetEntry(2)->shown = 0;  // b.asx hidden
  // Lines: c.bob, b.asx (hidden), a.grx, grid. The first selected is b: everything is shown,
  // and only b's legends move.
  BOOL changed = Run(TestDialogScript()
                         .Select(IDC_FDL_LIST, 1)
                         .Select(IDC_FDL_LIST, 2)
                         .Press(IDC_FDL_SHOW_HIDE)
                         .Call([](HWND dlg) {
                           // Toggling keeps the selection, so the same lines can be toggled again.
                           EXPECT_EQ(Selected(dlg), (std::vector<int>{1, 2}));
                         })
                         .Press(IDOK));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(FdlIsShown(1) && FdlIsShown(2) && FdlIsShown(3));
  // a.grx was shown already, so it gets no legend call; the call goes only to a layer whose state
  // really changes.
  EXPECT_EQ(g_legendCalls, (std::vector<std::pair<std::string, BOOL>>{{"b.asx", TRUE}}));

  // The first (c) is shown: c and the grid line are hidden, the grid by its switch.
  g_legendCalls.clear();
  // Index -1 clears the selection of all lines before the double click, so that b.asx is toggled
  // by itself and not together with c.bob and the grid.
  Run(TestDialogScript()
          .Select(IDC_FDL_LIST, 0)
          .Select(IDC_FDL_LIST, 3)
          .Press(IDC_FDL_SHOW_HIDE)
          .Call([](HWND dlg) { SendDlgItemMessage(dlg, IDC_FDL_LIST, LB_SETSEL, FALSE, -1); })
          .DoubleClick(IDC_FDL_LIST, 1)  // b toggles alone
          .Press(IDOK));
  EXPECT_FALSE(FdlIsShown(0));
  EXPECT_FALSE(FdlIsShown(3));
  EXPECT_TRUE(FdlIsShown(1));
  EXPECT_FALSE(FdlIsShown(2));
  // Two separate actions in their order: the button hides c.bob, then the double click hides
  // b.asx. The grid line makes no legend call.
  EXPECT_EQ(g_legendCalls,
            (std::vector<std::pair<std::string, BOOL>>{{"c.bob", FALSE}, {"b.asx", FALSE}}));
}

TEST_F(FdlDialogTest, SpaceTogglesTheSelectedLines) {
  Add("a.grx");
  Run(TestDialogScript()
          .Select(IDC_FDL_LIST, 0)
          .Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, IDC_FDL_LIST)); })
          .Key(VK_SPACE)
          .Press(IDOK));
  EXPECT_FALSE(FdlIsShown(1));
}

TEST_F(FdlDialogTest, UpAndDownMoveOneContiguousRunWithinTheEnds) {
  Add("a.grx");
  Add("b.asx");
  Add("c.bob");
  struct Case {
    std::vector<int> lines;
    bool up, down;
  } cases[] = {
      {{1}, true, true},      {{0}, false, true},   {{3}, true, false},
      {{0, 2}, false, false}, {{1, 2}, true, true}, {{2, 3}, true, false},
  };
  for (const Case& c : cases) {
    std::map<int, bool> on;
    TestDialogScript script;
    for (int line : c.lines) script.Select(IDC_FDL_LIST, line);
    // The buttons are only read, not pressed, so the order is the same for every case and for the
    // moves below.
    script.Call([&](HWND dlg) { on = Enabled(dlg); }).Press(IDCANCEL);
    Run(std::move(script));
    EXPECT_EQ(on[IDC_FDL_UP], c.up) << c.lines.front() << ".." << c.lines.back();
    EXPECT_EQ(on[IDC_FDL_DOWN], c.down) << c.lines.front() << ".." << c.lines.back();
  }

  // Up moves b.asx and a.grx over c.bob: towards the end of the list, drawn on top.
  LONG gridId = FdlGridLayerId();
  BOOL changed =
      Run(TestDialogScript()
              .Select(IDC_FDL_LIST, 1)
              .Select(IDC_FDL_LIST, 2)
              .Press(IDC_FDL_UP)
              .Call([](HWND dlg) {
                EXPECT_EQ(Lines(dlg),
                          (std::vector<std::string>{"b.asx", "a.grx", "c.bob", "<<ref grid>>"}));
                // The selection travels with the moved lines, from 1 and 2 to 0 and 1. The run now
                // touches the top, which is why Up is disabled next.
                EXPECT_EQ(Selected(dlg), (std::vector<int>{0, 1}));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_FDL_UP)));
              })
              .Call([](HWND dlg) { SendDlgItemMessage(dlg, IDC_FDL_LIST, LB_SETSEL, FALSE, -1); })
              .Select(IDC_FDL_LIST, 3)  // the grid line moves over c.bob
              .Press(IDC_FDL_UP)
              .Press(IDOK));
  EXPECT_TRUE(changed);
  // The dialog ends as b.asx, a.grx, grid, c.bob from the top, and the entries are that order
  // reversed.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"c.bob", "<<ref grid>>", "a.grx", "b.asx"}));
  // The id belongs to a.grx, the .grx layer, and not to the reference grid line. That layer went
  // from entry 1 to entry 2.
  EXPECT_EQ(FdlGridLayerId(), gridId);  // the same layer, at another index
}

TEST_F(FdlDialogTest, AChosenLxfOffersItsCompilerAndTheOpenDialogComesAgain) {
  std::string lxf = Write("lines.lxf", "x");
  std::string grid = Write("Survey Area/Mag Grid.GRX", "x");
  std::string theme = Write("Survey Area/roads.asx", "x");
  // Answers are taken in the order they are queued, one for each file dialog opened: first the
  // .lxf, then, once its compile question is declined, the two real layers from the second dialog.
  TestAnswerFileDialog({lxf});
  TestAnswerMessageBox(IDNO, "compile it to SLD");
  TestAnswerFileDialog({grid, theme});
  BOOL changed = Run(TestDialogScript().Press(IDC_FDL_ADD).Press(IDOK));
  EXPECT_TRUE(changed);
  // An ASSERT, because the entries at 1 and 2 are read next. The count of three includes the
  // reference grid.
  ASSERT_EQ(FdlGetCount(), 3);
  EXPECT_EQ(FdlGetEntry(1)->path, grid);  // the case and the blanks kept
  EXPECT_EQ(FdlGetEntry(2)->path, theme);
  const auto& seen = TestFileDialogsSeen();
  // One press of Add opened two file dialogs, the second because the .lxf gave no layer.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].save);
  EXPECT_EQ(seen[1].title, "Select data file for map display");
  for (const char* label :
       {"Line Data (*.sld)", "Grid (*.grx)", "Arc/Info Shape(*.asx)", "Object (*.bob)",
        "Contour (*.blc)", "File Display List (*.fdl)", "Kestrov (all known types)"})
    EXPECT_NE(seen[1].filter.find(label), std::string::npos) << label;

  // A second grid is refused by the list's rules; nothing changes.
  std::string other = Write("other.grx", "x");
  TestAnswerFileDialog({other});
  TestAnswerMessageBox(IDOK, "You may only select ONE .grx file.");
  // The refused grid must leave the changed result FALSE even though the dialog is closed with OK.
  EXPECT_FALSE(Run(TestDialogScript().Press(IDC_FDL_ADD).Press(IDOK)));
  EXPECT_EQ(FdlGetCount(), 3);
}

// The view is asked for when the first projected layer joins geographic ones, or when adding a
// layer changes the map's projection, but not for every added file. The fakes choose the case by
// file name.
TEST_F(FdlDialogTest, AddingProjectedLayersToGeographicOnesAsksForTheView) {
  Add("geo_lines.asx");
  std::string projected = Write("utm.bob", "x");
  TestAnswerFileDialog({projected});
  EXPECT_TRUE(Run(TestDialogScript().Press(IDC_FDL_ADD).Press(IDOK)));
  EXPECT_TRUE(adjust_);

  std::string more = Write("utm2.bob", "x");
  TestAnswerFileDialog({more});
  EXPECT_TRUE(Run(TestDialogScript().Press(IDC_FDL_ADD).Press(IDOK)));
  EXPECT_FALSE(adjust_);  // there were projected layers already

  // A changed map projection asks for the view too.
  Projection* saved = Program().projection;
  // A projection made for this test, so that the flags set here do not reach the program's own
  // one.
  Program().projection = ProjNew(nullptr);
  Program().projection->changed = 1;  // from before the dialog: cleared at its start
  std::string reprojecting = Write("reproject.bob", "x");
  // This file is in the list already and the question is answered with No, so nothing is added.
  // Only the old flag could ask for the view now, and the check below shows that it does not.
  TestAnswerFileDialog({more});
  TestAnswerMessageBox(IDNO, "already selected");
  Run(TestDialogScript().Press(IDC_FDL_ADD).Press(IDOK));
  EXPECT_FALSE(adjust_);
  // Loading this file sets the flag during the dialog, after the clearing at its start, so this
  // time the request must come through.
  TestAnswerFileDialog({reprojecting});
  EXPECT_TRUE(Run(TestDialogScript().Press(IDC_FDL_ADD).Press(IDOK)));
  EXPECT_TRUE(adjust_);
  // The test's projection is deleted while the program still points at it, and the saved pointer
  // is put back right after.
  ProjDelete(Program().projection, 1);
  Program().projection = saved;
}

TEST_F(FdlDialogTest, DroppedFilesAreAddedLikeOnTheMap) {
  Add("a.grx");
  std::string dropped = Write("Dropped Theme.asx", "x");
  std::vector<std::string> lines;
  BOOL changed = Run(TestDialogScript()
                         .Call([&](HWND dlg) {
                           // The messages are pumped before the lines are read, so that the drop
                           // has been handled by then.
                           TestDropFiles(dlg, {dropped}, POINT{20, 20});
                           TestPumpMessages();
                           lines = Lines(dlg);
                         })
                         .Press(IDOK));
  EXPECT_TRUE(changed);
  EXPECT_EQ(lines, (std::vector<std::string>{"Dropped Theme.asx", "a.grx", "<<ref grid>>"}));
}

TEST_F(FdlDialogTest, SaveListWritesTheChosenFileAndFileInfoShowsEachSelectedLayer) {
  Add("a.grx");
  Add("b.asx");
  std::string target = (root_ / "new.fdl").string();
  TestAnswerFileDialog({target});
  BOOL changed = Run(TestDialogScript()
                         .Press(IDC_FDL_SAVE)
                         .Select(IDC_FDL_LIST, 0)
                         .Select(IDC_FDL_LIST, 1)
                         .Press(IDC_FDL_FILE_INFO)
                         .Press(IDOK));
  // Saving and showing information leave the list itself as it was, so even OK reports no change.
  EXPECT_FALSE(changed);
  EXPECT_TRUE(std::filesystem::exists(target));
  ASSERT_EQ(TestFileDialogsSeen().size(), 1u);
  EXPECT_TRUE(TestFileDialogsSeen()[0].save);
  EXPECT_EQ(TestFileDialogsSeen()[0].title, "Specify Name of New .fdl File");
  // The selected layers are shown from the top line down, so b.asx comes first although it was
  // added last.
  EXPECT_EQ(g_infoShown, (std::vector<std::string>{"b.asx", "a.grx"}));
}

TEST_F(FdlDialogTest, AdjustViewBoxIsKeptByOkOnly) {
  Add("a.grx");
  Run(TestDialogScript().Check(IDC_FDL_ADJUST_VIEW, BST_CHECKED).Press(IDOK));
  EXPECT_TRUE(Program().adjustViewOnReturn);
  UINT shown = 0;
  // The second run does two things: it shows that the box opens with the stored value, and then
  // clears it and cancels, which must not be stored.
  Run(TestDialogScript()
          .Call([&](HWND dlg) { shown = IsDlgButtonChecked(dlg, IDC_FDL_ADJUST_VIEW); })
          .Check(IDC_FDL_ADJUST_VIEW, BST_UNCHECKED)
          .Press(IDCANCEL));
  EXPECT_EQ(shown, UINT(BST_CHECKED));
  EXPECT_TRUE(Program().adjustViewOnReturn);
}

TEST_F(FdlDialogTest, DetailsCyclesTheTextModeAndKeepsIt) {
  g_titles["a.grx"] = "Magnetics";
  Add("a.grx");
  std::vector<std::string> seen;
  // Four presses from mode 0 lead through 1, 2 and 0 back to 1. The first three are read as texts,
  // and the last is left standing to show that the mode outlives the dialog.
  Run(TestDialogScript()
          .Press(IDC_FDL_DETAILS)
          .Call([&](HWND dlg) { seen.push_back(Lines(dlg)[0]); })
          .Press(IDC_FDL_DETAILS)
          .Call([&](HWND dlg) { seen.push_back(Lines(dlg)[0]); })
          .Press(IDC_FDL_DETAILS)
          .Call([&](HWND dlg) { seen.push_back(Lines(dlg)[0]); })
          .Press(IDC_FDL_DETAILS)
          .Press(IDOK));
  EXPECT_EQ(seen, (std::vector<std::string>{"Magnetics", "a.grx: Magnetics", "a.grx"}));
  EXPECT_EQ(Options().listTextMode, 1);
}

TEST_F(FdlDialogTest, DebugBoxShowsTheSelectedMarksAndSetsThem) {
  Options().debug = TRUE;
  Add("a.grx");
  Add("b.asx");
  FdlGetEntry(1)->debug = 1;
  std::vector<UINT> states;
  // Takes down the box's state at each point of the script; the five values are compared together
  // after the dialog has closed.
  auto state = [&](HWND dlg) { states.push_back(IsDlgButtonChecked(dlg, IDC_FDL_DEBUG)); };
  Run(TestDialogScript()
          .Call(state)  // nothing selected
          .Select(IDC_FDL_LIST, 1)
          .Call(state)  // a.grx only: marked
          .Select(IDC_FDL_LIST, 0)
          .Call(state)  // one of two: grey
          .Press(IDC_FDL_DEBUG)
          .Call(state)  // grey becomes clear
          .Press(IDC_FDL_DEBUG)
          .Call(state)
          .Press(IDOK));
  // Nothing selected gives clear, the marked line alone gives checked, and both lines together
  // give grey. The first press takes the mark from both, the second sets it on both.
  EXPECT_EQ(states, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED,
                                       BST_CHECKED}));
  EXPECT_EQ(FdlGetEntry(1)->debug, 1);
  EXPECT_EQ(FdlGetEntry(2)->debug, 1);
  // The grid line was never selected, so its mark must not change.
  EXPECT_EQ(FdlGetEntry(0)->debug, 0);
}

// Checks captured pixels instead of drawing calls, with wide limits, so that small differences in
// fonts or shapes do not matter.
TEST_F(FdlDialogTest, LinesAreOwnerDrawnWithCheckCellsAndTheStripIsPainted) {
  Add("a.grx");
  Add("b.asx");
  FdlGetEntry(1)->shown = 0;  // line 1
  TestImage list, strip;
  int rowHeight = 0;
  Run(TestDialogScript()
          .Select(IDC_FDL_LIST, 0)
          .Call([&](HWND dlg) {
            // Pending paint messages are handled first, so the captured windows are fully drawn
            // and show the selection.
            TestPumpMessages();
            HWND box = GetDlgItem(dlg, IDC_FDL_LIST);
            rowHeight = int(SendMessage(box, LB_GETITEMHEIGHT, 0, 0));
            list = TestCaptureWindow(box);
            strip = TestCaptureWindow(GetDlgItem(dlg, IDC_FDL_STRIP));
          })
          .Press(IDOK));
  ASSERT_GT(rowHeight, 8);
  // The image must hold all three lines, as the counts below read whole rows without checking the
  // height.
  ASSERT_GT(list.height, 3 * rowHeight);
  // Counts the pixels of one line between x0 and x1 that pass the test. Line n covers the rows
  // from n * rowHeight up to the next line's start, which holds as long as the list is not
  // scrolled.
  auto count = [&](int line, int x0, int x1, auto test) {
    int n = 0;
    for (int y = line * rowHeight; y < (line + 1) * rowHeight; ++y)
      for (int x = x0; x < x1 && x < list.width; ++x) n += test(list.ColourAt(x, y));
    return n;
  };
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  auto isHighlight = [&](COLORREF c) { return c == highlight; };
  // Dark means that red, green and blue together stay below 200 of a possible 765.
  auto isDark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; };
  // The selected line lies on the highlight; the others do not.
  EXPECT_GT(count(0, 0, list.width, isHighlight), 50);
  // Counted from x = 30 on, to the right of the area where the check mark is looked for.
  EXPECT_EQ(count(1, 30, list.width, isHighlight), 0);
  // The shown layer's cell carries a mark the hidden one's lacks.
  EXPECT_GT(count(0, 2, 14, isDark), count(1, 2, 14, isDark));
  // The strip: blue at the top, dark green at the bottom.
  ASSERT_GT(strip.height, 40);
  // One pixel near each end, a little inside the edge so that a border is not hit. The limits
  // allow shades of blue and green rather than one exact colour.
  COLORREF top = strip.ColourAt(3, 3), bottom = strip.ColourAt(3, strip.height - 8);
  EXPECT_GT(GetBValue(top), 180);
  EXPECT_LT(GetRValue(top), 60);
  EXPECT_GT(GetGValue(bottom), 90);
  EXPECT_LT(GetBValue(bottom), 60);
}

// Through the map window's command: the grid legend is toggled when the grid layer comes or
// goes, not when moving layers changes its index.
TEST_F(FdlDialogTest, TheMapTogglesTheGridLegendWhenTheGridLayerChangesNotItsIndex) {
  TestResetWindows();
  HWND map = TestMakeMapWindow();
  ASSERT_NE(map, nullptr);
  // Making the map window has put the real layer modules in place, so the fakes must be registered
  // again before any file is added.
  RegisterFakeLayers();
  TestPumpMessages();
  Add("a.grx");
  Add("b.asx");
  // Lines: b.asx, a.grx, grid. a.grx moves up: index 1 becomes 2.
  TestScriptDialog(IDD_FILE_DISPLAY_LIST,
                   TestDialogScript().Select(IDC_FDL_LIST, 1).Press(IDC_FDL_UP).Press(IDOK));
  // Empties the map's queue of command messages and tells whether a legend command was among them.
  // As the messages are removed, each call sees only what was posted since the last one.
  auto postedLegend = [map] {
    MSG msg;
    bool posted = false;
    while (PeekMessage(&msg, map, WM_COMMAND, WM_COMMAND, PM_REMOVE))
      posted |= LOWORD(msg.wParam) == IDM_GRID_LEGEND;
    return posted;
  };
  // SendMessage returns only when the command has been handled, so the scripted dialog is over
  // before the queue is looked at.
  SendMessage(map, WM_COMMAND, IDM_FILE_DISPLAY_LIST, 0);
  EXPECT_FALSE(postedLegend());
  TestPumpMessages();
  // The grid layer here is a.grx, not the reference grid line, which stays at entry 0.
  EXPECT_EQ(FdlFindGridLayer(), 2);

  TestScriptDialog(IDD_FILE_DISPLAY_LIST,
                   TestDialogScript().Select(IDC_FDL_LIST, 0).Press(IDC_FDL_REMOVE).Press(IDOK));
  SendMessage(map, WM_COMMAND, IDM_FILE_DISPLAY_LIST, 0);
  EXPECT_TRUE(postedLegend());  // the command the grid's going sends
  TestPumpMessages();
  EXPECT_EQ(FdlFindGridLayer(), -1);
  // The flag is program-wide, so it is set only around the final window reset and cleared again
  // for later tests.
  Program().quitWithoutAsking = TRUE;
  TestResetWindows();
  Program().quitWithoutAsking = FALSE;
}

}  // namespace
