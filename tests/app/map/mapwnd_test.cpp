// The program spine: classes, the map window, its menus, the close questions, the pick mode,
// the accelerator tables and the empty map.
#include "app/map/mapwnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/map/empty_map.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/patterns.h"
#include "library/wndutil.h"
#include "platform/gdi.h"
#include "platform/launch.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/fdl_ids.h"
#include "resources/map_ids.h"
#include "tests/support/map_window.h"

namespace {

// Exercises the main window from start-up to closing: its menus, the questions it asks, the
// keyboard tables, the pick mode and the picture shown with nothing listed. The fixture resets the
// shared program state and opens a window for tests that need the defaults; the command-line tests
// at the end set arguments first and start the program themselves, because options are read while
// the window is being made. Boxes and dialogs are answered from queues filled beforehand, and an
// answer left over fails the test. The pick mode and gradient rules are also tested directly,
// without a window.
class MapWindowTest : public testing::Test {
 protected:
  // Shared state is reset before the window is made, because the menu marks are set from it at
  // creation. The changed flag of the settings is not reset here, so a test that sets it clears it
  // itself.
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    FdlRemoveAll();
    Program().quitWithoutAsking = FALSE;
    Program().unveil = FALSE;
    MapState() = MapWindowState{};
    OptionsSetDefaults(&Options());
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    TestPumpMessages();
  }
  // The layers go first, so removing the window finds an empty list.
  void TearDown() override {
    FdlRemoveAll();
    TestResetWindows();
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
  // Looks the item up by command through all popups; an id that is not there gives an empty
  // string.
  std::string MenuText(UINT id) {
    char text[256] = {};
    GetMenuString(GetMenu(map_), id, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  HWND map_ = nullptr;
};

TEST_F(MapWindowTest, OpensWithCaptionMenuBarAndSystemMenu) {
  char caption[64];
  GetWindowText(map_, caption, sizeof caption);
  EXPECT_STREQ(caption, "Kestrov 1.75");
  ASSERT_NE(Program().projection, nullptr);
  ASSERT_NE(Program().patterns, nullptr);  // the default table from resource 1001/101
  EXPECT_GT(SymPatternTableCount(Program().patterns), 0);
  HMENU bar = GetMenu(map_);
  ASSERT_NE(bar, nullptr);
  EXPECT_GE(GetMenuItemCount(bar), 8);
  // The tab in a menu text separates the label from the key shown at the right edge.
  EXPECT_EQ(MenuText(IDM_FILE_DISPLAY_LIST), "&File Display List...\t^F");
  EXPECT_EQ(GetMenuState(bar, IDM_DECOMPILE_OBJECTS, MF_BYCOMMAND),
            UINT(-1));  // only with "-unveil"
  EXPECT_TRUE(GetMenuState(bar, IDM_MERGE_GRID_LINES, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(bar, IDM_AUTO_REZOOM, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(bar, IDM_PICK_OPTIONS, MF_BYCOMMAND) & MF_GRAYED);

  // FALSE asks for the window's own copy of the system menu, which is where the program's items
  // were added.
  HMENU system = GetSystemMenu(map_, FALSE);
  char text[64] = {};
  GetMenuString(system, IDM_ABOUT, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&About this program");
  GetMenuString(system, IDM_LAUNCH_COPY, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Launch another copy of Kestrov");
  bool sawId = false;
  // Searched by position and compared by text, since this line shows a value and its command id is
  // not used here.
  for (int i = 0; i < GetMenuItemCount(system); ++i) {
    GetMenuString(system, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (std::string(text) == "Id=<none>") sawId = true;
  }
  EXPECT_TRUE(sawId);
}

TEST_F(MapWindowTest, BothListCommandsOpenTheListDialog) {
  TestClearDialogScripts();
  for (UINT id : {IDM_FILE_DISPLAY_LIST, IDM_MAP_LAYERS}) {
    // The script must be in place before the command is sent, because SendMessage returns after
    // the dialog has closed.
    TestScriptDialog(IDD_FILE_DISPLAY_LIST, TestDialogScript().Press(IDOK));
    SendMessage(map_, WM_COMMAND, id, 0);
  }
  EXPECT_EQ(TestPendingDialogScripts(), 0);
  ASSERT_EQ(TestDialogsSeen().size(), 2u);
  EXPECT_EQ(TestDialogsSeen()[1].caption, " File Display List for map");
  EXPECT_TRUE(IsWindowEnabled(map_));  // the owner is enabled again
}

TEST_F(MapWindowTest, ClosingAnEmptyMapAsksNothing) {
  PostMessage(map_, WM_CLOSE, 0, 0);
  // The close request was posted, so it takes effect when the queue is pumped.
  TestPumpMessages();
  EXPECT_FALSE(IsWindow(map_));
  EXPECT_TRUE(TestLastMessageBoxes().empty());
}

TEST_F(MapWindowTest, ClosingWithLayersAsksAndNoKeepsTheWindow) {
  // One listed layer is enough to make closing ask; the empty map in the test before closed
  // without a question.
  FdlAddRefGridEntry();
  TestAnswerMessageBox(IDNO, "Are you sure you want to terminate Kestrov ?");
  SendMessage(map_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(map_));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Kestrov 1.75");

  TestAnswerMessageBox(IDNO);
  // The end of the session asks the same question, and No is reported to the system as 0.
  EXPECT_EQ(SendMessage(map_, WM_QUERYENDSESSION, 0, 0), 0);  // the session may not end
  TestAnswerMessageBox(IDYES);
  SendMessage(map_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(map_));
}

TEST_F(MapWindowTest, TheEndOfTheSessionSavesChangedSettings) {
  Config().mapChanged = 1;
  // One answer is queued for two messages: the first asks and uses it, and the second, with FALSE,
  // must not ask.
  TestAnswerMessageBox(IDNO, "Save changes to KESTROV.CFG ?");
  SendMessage(map_, WM_ENDSESSION, TRUE, 0);
  SendMessage(map_, WM_ENDSESSION, FALSE, 0);  // the session goes on: nothing asked
  // Cleared by hand, because No leaves the settings unsaved and the flag would reach later tests.
  Config().mapChanged = 0;
}

TEST_F(MapWindowTest, QuitWithoutAskingClosesAtOnce) {
  // A layer is listed, so without the flag this close would ask.
  FdlAddRefGridEntry();
  Program().quitWithoutAsking = TRUE;
  SendMessage(map_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(map_));
  EXPECT_TRUE(TestLastMessageBoxes().empty());
}

TEST_F(MapWindowTest, UnknownCommandsWarnWithTheirId) {
  TestAnswerMessageBox(IDOK, "4711");
  SendMessage(map_, WM_COMMAND, 4711, 0);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Unknown menu item!");
}

TEST_F(MapWindowTest, ShellFailureNamesTheTerminalsTried) {
  std::vector<LaunchRecord> launches;
  // Records each launch and reports it as not started, so no terminal is really opened and every
  // candidate is tried.
  PlatformRecordLaunches(&launches, {LaunchResult::kNotStarted, 0});
  const char* saved = std::getenv("TERMINAL");
  // Copied at once, because the pointer from getenv need not stay valid after setenv.
  std::string keep = saved ? saved : "";
  setenv("TERMINAL", "foot -e", 1);
  TestAnswerMessageBox(IDOK,
                       "No terminal program could be started (tried $TERMINAL (foot -e), "
                       "x-terminal-emulator, xterm).");
  SendMessage(map_, WM_COMMAND, 104, 0);
  // Recording ends before the vector goes out of scope and before the checks read it.
  PlatformRecordLaunches(nullptr);
  if (saved)
    setenv("TERMINAL", keep.c_str(), 1);
  else
    unsetenv("TERMINAL");
  ASSERT_FALSE(launches.empty());
  // The variable is split at spaces, so its option becomes an argument of its own, and it is tried
  // before the built-in names.
  EXPECT_EQ(launches[0].argv, (std::vector<std::string>{"foot", "-e"}));
}

TEST_F(MapWindowTest, TogglesFollowTheirCheckMarks) {
  // Starts off, while merging below starts on, so the two commands cover both directions of a
  // toggle.
  SendMessage(map_, WM_COMMAND, IDM_AUTO_REZOOM, 0);
  EXPECT_TRUE(MapState().autoRezoom);
  EXPECT_TRUE(GetMenuState(GetMenu(map_), IDM_AUTO_REZOOM, MF_BYCOMMAND) & MF_CHECKED);
  SendMessage(map_, WM_COMMAND, IDM_MERGE_GRID_LINES, 0);
  EXPECT_FALSE(MapState().mergeSameGridLine);
  EXPECT_FALSE(GetMenuState(GetMenu(map_), IDM_MERGE_GRID_LINES, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(MapWindowTest, EmptyListGivesMouseButtonsToTheDefaultProcedure) {
  // With nothing listed a click must not begin a measurement (which would capture the mouse).
  TestInjectMouse(map_, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
  TestPumpMessages();
  EXPECT_NE(GetCapture(), map_);
}

TEST_F(MapWindowTest, PopupEnablingFollowsTheList) {
  HMENU view = nullptr;
  HMENU bar = GetMenu(map_);
  // Finds the popup that holds the zoom item. The middle loop runs at most once: it binds the
  // submenu, skips a null one, and its step sets it to null to finish.
  for (int i = 0; i < GetMenuItemCount(bar); ++i)
    for (HMENU sub = GetSubMenu(bar, i); sub; sub = nullptr)
      for (int j = 0; j < GetMenuItemCount(sub); ++j)
        if (GetMenuItemID(sub, j) == IDM_ZOOM_PAN) view = sub;
  ASSERT_NE(view, nullptr);
  SendMessage(map_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), 0);
  EXPECT_TRUE(GetMenuState(view, IDM_ZOOM_PAN, MF_BYCOMMAND) & MF_GRAYED);
  FdlAddRefGridEntry();
  // Sent again because adding a layer does not change the menu by itself; the greying is worked
  // out when the popup opens.
  SendMessage(map_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), 0);
  EXPECT_FALSE(GetMenuState(view, IDM_ZOOM_PAN, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(view, IDM_UNDO_ZOOM, MF_BYCOMMAND) &
              MF_GRAYED);  // no view in the history
}

TEST_F(MapWindowTest, PickModeMenuText) {
  // Mode 0 has no name to show, so the text stays without the bracketed part. Passing TRUE also
  // enables the item, which starts out grey.
  MapSetPickModeMenuText(map_, TRUE);
  EXPECT_EQ(MenuText(IDM_PICK_OPTIONS), "Right mouse button pick mode \t^K");
  Options().rightButtonPickMode = 3;
  MapSetPickModeMenuText(map_, TRUE);
  EXPECT_EQ(MenuText(IDM_PICK_OPTIONS), "Right mouse button pick mode  (Current: Polygon)\t^K");
  EXPECT_FALSE(GetMenuState(GetMenu(map_), IDM_PICK_OPTIONS, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MapWindowTest, AcceleratorTablesFollowTheFocusWindow) {
  HACCEL mapKeys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAP_KEYS));
  HACCEL otherKeys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_OTHER_KEYS));
  ASSERT_NE(mapKeys, nullptr);
  ASSERT_NE(otherKeys, nullptr);
  SetFocus(map_);
  // Accelerator matching reads Ctrl from the keyboard state and not from the message, so the key
  // is pressed and pumped before the hand-made messages are tried.
  TestInjectKey(map_, VK_CONTROL, true);
  TestPumpMessages();
  MSG key{map_, WM_KEYDOWN, 'F', 0, 0, {}};
  // A matched key runs its command inside the translate call, so the dialog it opens needs its
  // script now.
  TestScriptDialog(IDD_FILE_DISPLAY_LIST, TestDialogScript().Press(IDCANCEL));  // command 101
  EXPECT_TRUE(ProgramTranslateAccelerator(&key, mapKeys, otherKeys));  // Ctrl+F: 101 in 701

  // Any other top-level window (a stacked-profile window needs a survey line).
  HWND profile = CreateWindow("static", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(profile, nullptr);
  // The focus window chooses the table: Ctrl+K belongs to the map's keys alone and is refused
  // here, while Ctrl+P is in the other table.
  SetFocus(profile);
  MSG sameKey{profile, WM_KEYDOWN, 'K', 0, 0, {}};                          // 601 of table 701 only
  EXPECT_FALSE(ProgramTranslateAccelerator(&sameKey, mapKeys, otherKeys));  // not in 702
  MSG print{profile, WM_KEYDOWN, 'P', 0, 0, {}};
  EXPECT_TRUE(ProgramTranslateAccelerator(&print, mapKeys, otherKeys));
  // Released again, because the key state is shared and would turn later keys into Ctrl
  // combinations.
  TestInjectKey(map_, VK_CONTROL, false);
}

TEST_F(MapWindowTest, EmptyMapShowsTheGradientAndTheTitle) {
  // Painted first, so the colours read next are the pair actually on the screen.
  InvalidateRect(map_, nullptr, TRUE);
  UpdateWindow(map_);
  COLORREF first, second;
  GradientGetColours(&first, &second);
  TestImage image = TestCaptureWindow(map_);
  // Guards the pixel positions used below.
  ASSERT_GT(image.width, 500);
  ASSERT_GT(image.height, 300);
  EXPECT_EQ(image.ColourAt(0, 0), first);
  // The centre is the title bitmap's white panel.
  EXPECT_EQ(image.ColourAt(image.width / 2, image.height / 2 + 40), RGB(255, 255, 255));
  // Repainting keeps the pair.
  InvalidateRect(map_, nullptr, TRUE);
  UpdateWindow(map_);
  COLORREF again1, again2;
  GradientGetColours(&again1, &again2);
  EXPECT_EQ(again1, first);
  EXPECT_EQ(again2, second);
}

TEST(PickModeTest, ModesFollowWhatTheListHolds) {
  // A mode is kept while the list still holds something it can pick; otherwise another is chosen
  // from what is there. Mode 2 with just a survey-line layer becomes 1, mode 3 stays although
  // survey lines are listed too, and an empty list gives 0.
  struct Case {
    int mode;
    PickableCounts counts;
    int expected;
  } cases[] = {
      {0, {}, 0},
      {0, {1, 0, 0, 0, 0, 0}, 1},  // a first survey-line layer
      {0, {0, 1, 0, 0, 0, 0}, 3},  // shape polygons
      {0, {0, 0, 0, 1, 0, 0}, 2},  // object points
      {0, {0, 0, 1, 0, 0, 0}, 4},  // shape lines
      {2, {1, 0, 0, 0, 0, 0}, 1},  // the last point layer went
      {2, {0, 0, 0, 1, 0, 0}, 2},  // kept
      {3, {1, 1, 0, 0, 0, 0}, 3},  // polygons over shapes alone are kept
      {4, {0, 0, 0, 0, 0, 0}, 0},
      {1, {0, 0, 0, 0, 3, 0}, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickModeAfterListChange(c.mode, c.counts), c.expected) << "mode " << c.mode;
}

TEST(GradientTest, PairsFollowTheRejectionRules) {
  // Two colours from the same one of these groups may not form a pair; one of them with some other
  // colour may.
  auto blackOrWhite = [](COLORREF c) { return c == RGB(0, 0, 0) || c == RGB(255, 255, 255); };
  auto magentaOrGreen = [](COLORREF c) { return c == RGB(255, 0, 255) || c == RGB(0, 255, 0); };
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory DC holds a one-pixel monochrome bitmap, so a colour bitmap is needed before
  // anything drawn can be read back. The 256 rows give the gradient its full length.
  HBITMAP bitmap = CreateBitmap(16, 256, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::set<std::pair<COLORREF, COLORREF>> seen;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // A chosen pair is kept between fills, so it is dropped here to make the next fill choose
    // again. The fixed seed lets a failing pair be reproduced.
    GradientResetColours();
    ClrSeedRandom(seed);
    FillTitleGradient(dc, RECT{0, 0, 16, 256});
    COLORREF a, b;
    GradientGetColours(&a, &b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(blackOrWhite(a) && blackOrWhite(b));
    EXPECT_FALSE(magentaOrGreen(a) && magentaOrGreen(b));
    // The first and last rows must be the two colours exactly, not blends close to them.
    EXPECT_EQ(GetPixel(dc, 0, 0), a);
    EXPECT_EQ(GetPixel(dc, 0, 255), b);
    seen.insert({a, b});
  }
  // Guards against a choice that keeps every rule by returning the same few pairs.
  EXPECT_GT(seen.size(), 20u);  // the pairs do vary
  // The bitmap is selected out first, because it cannot be deleted while a DC holds it.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  GradientResetColours();
}

}  // namespace

namespace {

TEST(MapWindowOptionsTest, CommandLineOptionsReachTheMapWindow) {
  TestResetWindows();
  TestClearAnswers();
  Program().unveil = FALSE;
  MapState() = MapWindowState{};
  OptionsSetDefaults(&Options());
  // Writable arrays, since argv takes char pointers and not string literals.
  char arg0[] = "kestrov", unveil[] = "-unveil", title[] = "-title=Two words",
       pick[] = "-rmb=polygon";
  char* argv[] = {arg0, unveil, title, pick};
  // Set before the program starts, because the options are applied while the main window is
  // created.
  ProgramSetArguments(4, argv);
  RegisterWindowClasses(nullptr);
  InitProgram(nullptr, TRUE);
  ASSERT_TRUE(CreateMainWindow(nullptr));
  HWND map = Program().mapWindow;
  EXPECT_NE(GetMenuState(GetMenu(map), IDM_DECOMPILE_OBJECTS, MF_BYCOMMAND), UINT(-1));
  EXPECT_STREQ(Program().mapTitle, "Two words");
  EXPECT_EQ(Options().rightButtonPickMode, 3);

  // A survey on the command line becomes the survey layer.
  std::string survey = std::string(KESTROV_TEST_DATA) + "/sld/good_v3.sld";
  // Points into the string, which therefore has to live until the arguments are replaced below.
  char* withFile[] = {arg0, survey.data()};
  ProgramSetArguments(2, withFile);
  // The first window goes before the program is started a second time with the new arguments.
  TestResetWindows();
  InitProgram(nullptr, TRUE);
  ASSERT_TRUE(CreateMainWindow(nullptr));
  EXPECT_EQ(FdlCountType(kFileSld), 1);
  FdlRemoveAll();
  // Leaves just the program name, so later tests see neither the options nor this file.
  ProgramSetArguments(1, argv);
  TestResetWindows();
  EXPECT_EQ(TestPendingAnswers(), 0);
}

TEST(MapWindowOptionsTest, CommandLineMistakesAreReportedOnceAndTheWindowStillOpens) {
  TestResetWindows();
  TestClearAnswers();
  MapState() = MapWindowState{};
  OptionsSetDefaults(&Options());
  // 40000 is more than a signed 16-bit number holds, so the placement must be refused as a whole
  // and not wrapped. The other mistakes are a bad colour, an unknown option and a menu file that
  // does not exist.
  char arg0[] = "kestrov", aws[] = "-aws=0:0:40000:479", bg[] = "-bg=nonsense", help[] = "--help",
       menu[] = "-menu=/no/such/folder/tools.mnu";
  char* argv[] = {arg0, aws, bg, menu, help};
  ProgramSetArguments(5, argv);
  RegisterWindowClasses(nullptr);
  InitProgram(nullptr, TRUE);
  // The missing menu file has a box of its own and comes first; the option mistakes are gathered
  // into the second box, a line for each.
  TestAnswerMessageBox(IDOK, "can't find input menu file '/no/such/folder/tools.mnu'");
  TestAnswerMessageBox(IDOK, "\n-aws=0:0:40000:479: takes -aws=left:top:right:bottom");
  ASSERT_TRUE(CreateMainWindow(nullptr));
  // Checks the count before the boxes are indexed, and shows that no mistake brought up a third
  // one.
  ASSERT_EQ(TestLastMessageBoxes().size(), 2u);
  // Every box of the program, the library's included, is captioned with its name and version.
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, "Kestrov 1.75");
  EXPECT_EQ(TestLastMessageBoxes()[1].caption, "Kestrov 1.75");
  EXPECT_NE(TestLastMessageBoxes()[1].text.find("\n--help: unknown option"), std::string::npos);
  HWND map = Program().mapWindow;
  // Mistakes are reported but do not stop the start: the window is still shown, at a usable size.
  EXPECT_TRUE(IsWindowVisible(map));
  RECT r;
  GetWindowRect(map, &r);
  EXPECT_GT(r.right - r.left, 100);  // the placement of the work area, not a wrapped one
  EXPECT_GT(r.bottom - r.top, 100);
  ProgramSetArguments(1, argv);
  TestResetWindows();
  EXPECT_EQ(TestPendingAnswers(), 0);
}

}  // namespace
