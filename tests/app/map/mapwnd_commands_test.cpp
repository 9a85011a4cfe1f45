// The map window's command table: the rows against the menu, the enabling rules, the dispatcher
// and the rule after every command, the system-menu repost, the switches that options share,
// the list-change path and the end of the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/map/mapwnd.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/rubberband.h"
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/rect.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/flight_lines_ids.h"
#include "resources/map_ids.h"
#include "survey_lines/flight_line_options.h"
#include "tests/support/map_window.h"

namespace {

// Drives the map window's commands through real window messages and through MapRunCommand, then
// looks at menu states, posted messages, invalid areas and message boxes. The fixture builds a new
// window over shared program state, which it resets first because the options, the layer list and
// the map state outlive a test. Answers to boxes and scripts for dialogs are queued before the
// command that opens them, since the command does not return until they are closed. Some tests
// replace the facts behind the enabling rules or pass a small table of recording handlers in place
// of the real rows.
class MapCommandsTest : public testing::Test {
 protected:
  // The old windows go before the state they read is reset, and the new window is made last so
  // that it starts from the defaults. Pumping at the end uses up the messages of its creation,
  // which the queue checks could otherwise pick up.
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
  // The facts source is put back first because a test may have installed its own. An answer still
  // queued at the end means that an expected box never appeared, and fails the test.
  void TearDown() override {
    MapSetFactsSource(nullptr);
    FdlRemoveAll();
    TestResetWindows();
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
  // The popup of the menu bar that holds the item.
  HMENU PopupOf(UINT id) {
    HMENU bar = GetMenu(map_);
    // GetMenuState returns -1 for an item it cannot find, and that is how a popup without the id
    // is passed over.
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      if (HMENU sub = GetSubMenu(bar, i); sub && GetMenuState(sub, id, MF_BYCOMMAND) != UINT(-1))
        return sub;
    return nullptr;
  }
  // Greying and check marks are brought up to date when a popup opens, so the message is sent
  // before the state is read. Reading the menu directly could show what an earlier opening left.
  UINT OpenedState(UINT id) {
    HMENU popup = PopupOf(id);
    EXPECT_NE(popup, nullptr) << id;
    SendMessage(map_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    return GetMenuState(popup, id, MF_BYCOMMAND);
  }
  std::string Caption() {
    char text[128] = {};
    GetWindowText(map_, text, sizeof text);
    return text;
  }
  // Compares the bounds of the update area with the client area. After ValidateRect the update
  // rectangle is empty, so a true result means that something invalidated the full window since.
  bool WholeClientInvalid() {
    RECT update{}, client{};
    GetUpdateRect(map_, &update, FALSE);
    GetClientRect(map_, &client);
    return EqualRect(&update, &client);
  }
  // The command posted to the map window, removed from the queue; 0 for none.
  UINT TakePostedCommand() {
    MSG msg;
    // Taking the message out keeps it from being run later or counted by the next check.
    if (!PeekMessage(&msg, map_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) return 0;
    return LOWORD(msg.wParam);
  }
  HWND map_ = nullptr;
};

// Walks nested popups depth first and collects the ids of their leaf items. Separators have id 0
// and are left out.
void CollectItems(HMENU menu, std::vector<UINT>* ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectItems(sub, ids);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id != UINT(-1)) ids->push_back(id);
  }
}

TEST_F(MapCommandsTest, EveryItemOfTheMenusHasARow) {
  std::vector<UINT> ids;
  CollectItems(GetMenu(map_), &ids);
  CollectItems(GetSystemMenu(map_, FALSE), &ids);
  // A floor on the count, so that an empty or half-built menu cannot pass the loop below with
  // nothing to check.
  ASSERT_GT(ids.size(), 60u);
  for (UINT id : ids) {
    if (id >= 0xF000) continue;  // the desktop's own system commands
    EXPECT_NE(MapFindCommand(id), nullptr) << "menu item " << id << " would be an unknown command";
  }
}

// Starts from default facts and lets the caller change a few, so a case shows just the facts its
// rule depends on.
MapFacts Facts(const std::function<void(MapFacts&)>& set) {
  MapFacts f;
  set(f);
  return f;
}

TEST(MapEnablingTest, EveryEnablingRowFollowsWhatItReads) {
  auto listed = [](MapFacts& f) { f.listCount = 3; };
  // Sets no list count, so a row enabled by these facts alone depends on the grid and not on the
  // number of listed layers.
  auto grid = [](MapFacts& f) {
    f.gridLayer = 2;
    f.gridLayerId = 11;
    f.gridLegendMode = 0;
  };
  // The greyed facts mostly take away one condition of the enabled ones, so a rule that ignored
  // that condition would be caught.
  struct Case {
    std::vector<UINT> ids;
    std::vector<MapFacts> enabled;
    std::vector<MapFacts> greyed;
  };
  const std::vector<Case> cases = {
      {{IDM_FILE_DISPLAY_LIST}, {Facts([](MapFacts&) {}), Facts(listed)}, {Facts([](MapFacts& f) {
         f.pointEntryActive = TRUE;
       })}},
      {{IDM_PRINT_MAP, IDM_ZOOM_PAN, IDM_ZOOM_BY_NUMBERS, IDM_XY_CURSOR, IDM_MEASURE_INFO},
       {Facts(listed)},
       {Facts([](MapFacts&) {})}},
      {{IDM_UNDO_ZOOM},
       {Facts([&](MapFacts& f) {
         // Undoing a zoom needs a listed layer and one stored view; the greyed facts lack one or
         // the other.
         listed(f);
         f.views = 1;
       })},
       {Facts(listed), Facts([](MapFacts& f) { f.views = 3; })}},
      {{IDM_PREVIOUS_VIEWS},
       {Facts([&](MapFacts& f) {
         listed(f);
         f.views = 2;
       })},
       {Facts([&](MapFacts& f) {
          // One stored view is enough to undo a zoom but not to open the list of previous views,
          // which needs two.
          listed(f);
          f.views = 1;
        }),
        Facts([](MapFacts& f) { f.views = 2; })}},
      {{IDM_TILE_COPIES_WIDE, IDM_TILE_COPIES_NARROW},
       {Facts([](MapFacts& f) { f.mapWindows = 2; })},
       {Facts([](MapFacts& f) { f.mapWindows = 1; })}},
      {{IDM_TILE_PROFILES_WIDE, IDM_TILE_PROFILES_NARROW},
       {Facts([](MapFacts& f) { f.profileWindows = 2; })},
       {Facts([](MapFacts& f) { f.profileWindows = 1; })}},
      {{IDM_GRID_LEGEND},
       {Facts(grid)},
       {Facts([&](MapFacts& f) {
          // The legend needs both a grid layer and a legend mode that is not -1; mode 0 without a
          // grid stays grey.
          grid(f);
          f.gridLegendMode = -1;
        }),
        Facts([](MapFacts& f) { f.gridLegendMode = 0; })}},
      {{IDM_LEGENDS}, {Facts([](MapFacts& f) { f.themeLegends = 1; })}, {Facts([](MapFacts&) {})}},
      {{IDM_FLIGHT_LINE_OPTIONS, IDM_LINE_BY_NAME, IDM_LINE_BY_MOUSE, IDM_MERGE_GRID_LINES,
        IDM_PRINT_PROFILE_SET, IDM_CROSS_MAP_SHEETS},
       {Facts([](MapFacts& f) { f.surveyLines = TRUE; })},
       {Facts(listed)}},
      {{IDM_ALT_COLOURS}, {Facts([](MapFacts& f) { f.themeHasColour2 = TRUE; })}, {Facts(listed)}},
      {{IDM_POINT_ENTRY},
       {Facts(listed)},
       {Facts([&](MapFacts& f) {
          listed(f);
          f.registrationActive = TRUE;
        }),
        Facts([](MapFacts&) {})}},
      {{IDM_GRID_COLOURS}, {Facts(grid)}, {Facts(listed), Facts([](MapFacts&) {})}},
      {{IDM_REGISTER_GRID},
       {Facts(grid)},
       {Facts([&](MapFacts& f) {
          // Registering a grid is refused while points are being entered, even with a grid
          // present.
          grid(f);
          f.pointEntryActive = TRUE;
        }),
        Facts(listed)}},
      {{IDM_GRID_VALUES},
       {Facts([](MapFacts& f) {
         f.gridSingleBand = TRUE;
         f.namedPointStyle = TRUE;
       })},
       {Facts([](MapFacts& f) { f.gridSingleBand = TRUE; }),
        Facts([](MapFacts& f) { f.namedPointStyle = TRUE; })}},
  };
  // Collects the ids that have a case, to be compared with the table below. A new enabling rule
  // without a case here therefore fails the test.
  std::set<UINT> tested;
  for (const Case& c : cases) {
    for (UINT id : c.ids) {
      tested.insert(id);
      const MapCommand* row = MapFindCommand(id);
      // These stop the test at once, because the loops below call through the pointers.
      ASSERT_NE(row, nullptr) << id;
      ASSERT_NE(row->enabled, nullptr) << id;
      for (const MapFacts& f : c.enabled) EXPECT_TRUE(row->enabled(f)) << id;
      for (const MapFacts& f : c.greyed) EXPECT_FALSE(row->enabled(f)) << id;
    }
  }
  std::set<UINT> rows;
  for (const MapCommand& c : MapCommands())
    if (c.enabled) rows.insert(c.id);
  EXPECT_EQ(rows, tested) << "every row with an enabling rule has its case here";

  const MapCommand* legend = MapFindCommand(IDM_GRID_LEGEND);
  EXPECT_TRUE(legend->checked(Facts([&](MapFacts& f) {
    grid(f);
    f.gridLegendShown = TRUE;
  })));
  EXPECT_FALSE(legend->checked(Facts(grid)));
}

TEST_F(MapCommandsTest, OpenedPopupsReadTheFactsOnce) {
  static int asked = 0;
  // The lambda captures nothing and so counts in a static, which keeps its value if the test is
  // repeated in one run.
  asked = 0;
  MapSetFactsSource([] {
    ++asked;
    return Facts([](MapFacts& f) {
      f.listCount = 2;
      f.views = 1;
    });
  });
  EXPECT_FALSE(OpenedState(IDM_UNDO_ZOOM) & MF_GRAYED);
  EXPECT_TRUE(OpenedState(IDM_PREVIOUS_VIEWS) & MF_GRAYED);
  // Two popups were opened, so two reads: one for the whole popup, not one for each item in it.
  EXPECT_EQ(asked, 2);
}

// Recording stand-ins for handlers, in a table of their own.
std::vector<UINT> g_ran;
BOOL g_switch = FALSE;
// Returns a reference, so the dispatcher can flip the variable itself.
BOOL& TestSwitch() { return g_switch; }
void Record(HWND, UINT id) { g_ran.push_back(id); }
// Asks for a redraw through the map state; the dispatcher acts on the request after the handler
// returns.
void RecordAndRedraw(HWND, UINT id) {
  g_ran.push_back(id);
  MapState().redrawRequested = TRUE;
}
// Names a command to be posted again after the handler, here its own id.
void RecordAndRepeat(HWND, UINT id) {
  g_ran.push_back(id);
  MapState().repeatCommand = id;
}
void RecordRedrawAndRepeat(HWND, UINT id) {
  RecordAndRedraw(nullptr, id);
  MapState().repeatCommand = id;
}
// A stand-in of another command's module, as the list dialog's is for 101 and 202.
void SharedStandIn(HWND window, UINT) { MapCommandNotAvailable(window, IDM_FILE_DISPLAY_LIST); }
BOOL Never(const MapFacts&) { return FALSE; }

// Fields left out keep their defaults, so a row shows just what it tests. The toggle row borrows a
// real menu id because its check mark is read back from the window's menu. Row 9 runs a handler
// that asks for another command, to show that the box names the row being run.
const MapCommand kTestTable[] = {
    {.id = 1, .run = Record},
    {.id = 2, .run = RecordAndRedraw},
    {.id = 3, .run = RecordAndRepeat},
    {.id = 4, .run = RecordRedrawAndRepeat},
    {.id = IDM_AUTO_REZOOM, .toggle = TestSwitch},
    {.id = 6, .run = Record, .helpTopic = 9977},
    {.id = 7, .notBuilt = "Testing things"},
    {.id = 8, .enabled = Never},  // a submenu's place: no command
    {.id = 9, .run = SharedStandIn, .notBuilt = "Its own dialog"},
};

TEST_F(MapCommandsTest, DispatcherRunsTheRowAndThenTheRedrawAndRepeatRule) {
  // Row 4 asks for both a redraw and a repeat: the window is painted before the command is posted,
  // so nothing is left invalid. Ids 8 and 99 give the same kind of box, one having a row with
  // nothing to run and the other no row at all.
  struct Case {
    UINT id;
    std::vector<UINT> ran;
    bool redraw;      // the whole client area left to paint
    UINT posted;      // the command posted again
    const char* box;  // the box said, or null
  } cases[] = {
      {1, {1}, false, 0, nullptr},
      {2, {2}, true, 0, nullptr},
      {3, {3}, false, 3, nullptr},
      {4, {4}, false, 4, nullptr},  // updated at once, then repeated
      {6, {6}, false, 0, nullptr},
      {7, {}, false, 0, "Testing things: not available in this version."},
      {8, {}, false, 0, "8"},
      {99, {}, false, 0, "99"},
      {9, {}, false, 0, "Its own dialog: not available in this version."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    g_ran.clear();
    // Paints what is pending and clears the rest, so an invalid area found after the command is
    // the command's doing.
    UpdateWindow(map_);
    ValidateRect(map_, nullptr);
    MapState().redrawRequested = TRUE;  // left from before: cleared when a command starts
    if (c.box) TestAnswerMessageBox(IDOK, c.box);
    MapRunCommand(kTestTable, map_, c.id);
    EXPECT_EQ(g_ran, c.ran);
    EXPECT_EQ(WholeClientInvalid(), c.redraw);
    EXPECT_EQ(TakePostedCommand(), c.posted);
    if (c.box) {
      // Stops before back() is called on an empty list.
      ASSERT_FALSE(TestLastMessageBoxes().empty());
      EXPECT_EQ(TestLastMessageBoxes().back().text, c.box);
    }
  }
  // Boxes are listed in the order shown: 7 gave the first, so index 1 is the box for id 8.
  EXPECT_EQ(TestLastMessageBoxes()[1].caption, "Unknown menu item!");
  // Set by row 6 and still there after the four commands that followed it.
  EXPECT_EQ(MapState().helpTopicForCommonDialogs, 9977);
  // With no command running the stand-in names the row it asks for.
  const MapCommand* asked = MapFindCommand(IDM_FILE_DISPLAY_LIST);
  TestAnswerMessageBox(
      IDOK, std::string(asked->notBuilt ? asked->notBuilt : "This command") + ": not available");
  SharedStandIn(map_, 0);

  // Run twice, so the variable and the check mark are seen to move together in both directions.
  g_switch = FALSE;
  MapRunCommand(kTestTable, map_, IDM_AUTO_REZOOM);
  EXPECT_TRUE(g_switch);
  EXPECT_TRUE(GetMenuState(GetMenu(map_), IDM_AUTO_REZOOM, MF_BYCOMMAND) & MF_CHECKED);
  MapRunCommand(kTestTable, map_, IDM_AUTO_REZOOM);
  EXPECT_FALSE(g_switch);
  EXPECT_FALSE(GetMenuState(GetMenu(map_), IDM_AUTO_REZOOM, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(MapCommandsTest, EveryCommandNotBuiltSaysSoInOneBoxThatReadsRight) {
  for (const MapCommand& c : MapCommands()) {
    // Keeps the rows that have a text but neither a handler nor a switch.
    if (c.run || c.toggle || !c.notBuilt) continue;
    SCOPED_TRACE(c.id);
    // Clears the boxes of the previous row, so the size check counts this command's boxes alone.
    TestClearAnswers();
    TestAnswerMessageBox(IDOK);
    SendMessage(map_, WM_COMMAND, c.id, 0);
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    EXPECT_EQ(TestLastMessageBoxes()[0].text,
              std::string(c.notBuilt) + ": not available in this version.");
    EXPECT_EQ(TestLastMessageBoxes()[0].caption, "Kestrov 1.75");
  }
  // One text is fixed word for word, since the box puts it at the start of a sentence.
  EXPECT_EQ(std::string(MapFindCommand(IDM_DISPLAY_ATTRIBUTES)->notBuilt),
            "The display attributes dialog");
}

TEST_F(MapCommandsTest, SystemMenuCommandsArePostedBackAndTheRestGoOn) {
  std::set<UINT> systemRows;
  for (const MapCommand& c : MapCommands()) {
    // Sends the id of every row as a system command, whether or not it is in the system menu. Rows
    // marked for that menu must come back as a posted WM_COMMAND and the others must post nothing.
    SendMessage(map_, WM_SYSCOMMAND, c.id, 0);
    UINT posted = TakePostedCommand();
    EXPECT_EQ(posted, c.systemMenu ? c.id : 0u) << c.id;
    if (c.systemMenu) systemRows.insert(c.id);
  }
  EXPECT_EQ(systemRows, (std::set<UINT>{IDM_LAUNCH_COPY, IDM_CALIBRATE_MONITOR,
                                        IDM_FILE_ASSOCIATION, IDM_ABOUT, IDM_SYSTEM_INFO}));
}

// Flight lines... edits the program's options; the map is redrawn only when they changed.
TEST_F(MapCommandsTest, FlightLineOptionsRedrawOnlyAfterAChange) {
  struct Case {
    int press;  // a box clicked before OK, or 0
    bool redraw;
  } cases[] = {{0, false}, {IDC_FLO_EVEN, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    // Begins each case with the even box ticked, so one click turns it off and counts as a change,
    // while OK alone leaves 1.
    FlightLineOptionsSetDefaults();
    TestDialogScript script;
    if (c.press) script.Press(c.press);
    TestScriptDialog(IDD_FLIGHT_OPTIONS, script.Press(IDOK));
    UpdateWindow(map_);
    ValidateRect(map_, nullptr);
    MapRunCommand(MapCommands(), map_, IDM_FLIGHT_LINE_OPTIONS);
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    EXPECT_EQ(WholeClientInvalid(), c.redraw);
    EXPECT_EQ(FlightOptions().even, c.press ? 0 : 1);
  }
  // The options belong to the program and not to the window, so they are put back for later tests.
  FlightLineOptionsSetDefaults();
}

// 106 asks once here; Yes closes this copy without its own terminate question (the save offers
// of the close path still come), No leaves everything.
TEST_F(MapCommandsTest, CloseAllCopiesAsksOnceThenClosesWithoutTheSecondQuestion) {
  // Looks for the posted WM_CLOSE and removes it, so the window stays open and the test can go on.
  auto postedClose = [this] {
    MSG msg;
    return PeekMessage(&msg, map_, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
  };
  TestAnswerMessageBox(IDNO, "Are you sure you want to terminate ALL copies of Kestrov ?");
  SendMessage(map_, WM_COMMAND, IDM_CLOSE_ALL_COPIES, 0);
  EXPECT_FALSE(postedClose());
  EXPECT_FALSE(Program().quitWithoutAsking);

  // Yes sets the flag before the close message is handled; the close path reads that flag and
  // skips its own question.
  TestAnswerMessageBox(IDYES, "Are you sure you want to terminate ALL copies of Kestrov ?");
  SendMessage(map_, WM_COMMAND, IDM_CLOSE_ALL_COPIES, 0);
  EXPECT_TRUE(postedClose());
  EXPECT_TRUE(Program().quitWithoutAsking);
  ASSERT_EQ(TestLastMessageBoxes().size(), 2u);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Kestrov 1.75");
  EXPECT_EQ(TestLastMessageBoxes().back().style & (MB_YESNO | MB_ICONQUESTION),
            UINT(MB_YESNO | MB_ICONQUESTION));
  Program().quitWithoutAsking = FALSE;
}

TEST_F(MapCommandsTest, TheEndOfASessionSavesWhatTheUserAgreesTo) {
  std::filesystem::path file = std::filesystem::path(ConfigGetDirectory()) / "KESTROV.CFG";
  // Removed first, so the file found later must have been written by this test.
  std::filesystem::remove(file);
  FdlAddRefGridEntry();
  Config().mapChanged = 1;
  // Answers are matched in order: the question comes first, then the notice that names the file.
  TestAnswerMessageBox(IDYES, "Save changes to KESTROV.CFG ?");
  TestAnswerMessageBox(IDOK, "KESTROV.CFG");  // written, and said so
  SendMessage(map_, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(FdlGetCount(), 0);  // the layers were released, each offering its own save
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t(kConfigBlockSize));
  // A successful save clears the changed flag, so the same change is not offered again.
  EXPECT_EQ(Config().mapChanged, 0);
  std::filesystem::remove(file);
}

TEST_F(MapCommandsTest, CopyToClipboardCopiesTheChosenAreaOfTheEmptyMap) {
  InvalidateRect(map_, nullptr, TRUE);
  UpdateWindow(map_);
  // Taken before the command runs, as the picture the copied pixels are compared with.
  TestImage picture = TestCaptureWindow(map_);
  // Emptied so that a bitmap found later comes from the command, and closed again so that the
  // command can open the clipboard.
  ASSERT_TRUE(OpenClipboard(map_));
  EmptyClipboard();
  CloseClipboard();
  // Posted ahead because the command waits for the user to choose an area; the key is already in
  // the queue then and accepts the band as it stands.
  PostMessage(map_, WM_KEYDOWN, VK_RETURN, 0);  // the starting band
  TestAnswerMessageBox(IDOK, "Selected area copied");
  SendMessage(map_, WM_COMMAND, IDM_COPY_TO_CLIPBOARD, 0);
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

  ASSERT_TRUE(OpenClipboard(map_));
  // The clipboard owns this bitmap, so it is selected out of the DC afterwards but not deleted.
  HBITMAP copied = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  BITMAP bm{};
  GetObject(copied, sizeof bm, &bm);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, copied);
  RECT client;
  GetClientRect(map_, &client);
  // Worked out again from the client area, to give the size and the offset the copy should have.
  RECT band = RubberInitialBand(client);
  EXPECT_EQ(bm.bmWidth, band.right - band.left);
  EXPECT_EQ(bm.bmHeight, band.bottom - band.top);
  // The gradient and the title of the empty map, not the band.
  for (int y : {2, bm.bmHeight / 2, bm.bmHeight - 3})
    EXPECT_EQ(GetPixel(dc, bm.bmWidth / 3, y),
              picture.ColourAt(band.left + bm.bmWidth / 3, band.top + y))
        << y;
  SelectObject(dc, old);
  DeleteDC(dc);
  CloseClipboard();
}

TEST_F(MapCommandsTest, AlternateLanguageIsOneSwitchAndTheCaptionKeepsTheTitle) {
  ApplyOption(nullptr, "-title=Main map", nullptr, nullptr, nullptr);
  ApplyOption(nullptr, "-title2=Other map", nullptr, nullptr, nullptr);
  FdlAddRefGridEntry();
  SendMessage(map_, WM_COMMAND, IDM_ALT_LANGUAGE, 0);
  EXPECT_TRUE(Options().altLanguage);
  // The text chooser and the caption read the same switch as the menu, so one command changes all
  // three.
  EXPECT_STREQ(ViewChooseLanguageText("primary", "alternate"), "alternate");
  EXPECT_EQ(Caption(), "Kestrov 1.75: Other map");
  EXPECT_TRUE(GetMenuState(GetMenu(map_), IDM_ALT_LANGUAGE, MF_BYCOMMAND) & MF_CHECKED);
  SendMessage(map_, WM_COMMAND, IDM_ALT_LANGUAGE, 0);
  EXPECT_FALSE(Options().altLanguage);
  EXPECT_STREQ(ViewChooseLanguageText("primary", "alternate"), "primary");
  EXPECT_EQ(Caption(), "Kestrov 1.75: Main map");
}

TEST_F(MapCommandsTest, OptionLinesOfAListReachTheMapWindow) {
  const char* list = "/data/survey.fdl";  // as a list file's option lines are applied
  struct Case {
    const char* option;
    UINT id;
    // A reference, so the check after the menu command sees the option's present value and not a
    // copy made with the table.
    BOOL& option_switch;
  } cases[] = {
      {"-altlang", IDM_ALT_LANGUAGE, Options().altLanguage},
      {"-altcolour", IDM_ALT_COLOURS, Options().altColours},
      {"-pp", IDM_PICK_MENU_AT_POINT, Options().pickMenuAtPoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_FALSE(OpenedState(c.id) & MF_CHECKED);
    EXPECT_EQ(ApplyOption(map_, c.option, list, nullptr, nullptr), 1);
    EXPECT_TRUE(OpenedState(c.id) & MF_CHECKED);
    SendMessage(map_, WM_COMMAND, c.id, 0);  // the menu turns the option's own switch off
    EXPECT_FALSE(c.option_switch);
  }
  ApplyOption(map_, "-rmb=polygon", list, nullptr, nullptr);
  MapSetPickModeMenuText(map_, TRUE);
  char text[128] = {};
  GetMenuString(GetMenu(map_), IDM_PICK_OPTIONS, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Right mouse button pick mode  (Current: Polygon)\t^K");
}

// A read-out window as its module will make it: a kXyClass child of the map window.
HWND MakeReadout(HWND map) {
  // For a child window the menu argument carries its id, here 1. It starts visible so that a test
  // can see it being hidden.
  HWND readout = CreateWindow(kXyClass, "", WS_CHILD | WS_VISIBLE | WS_CAPTION, 100, 0, 300, 20,
                              map, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  EXPECT_NE(readout, nullptr);
  return readout;
}

TEST_F(MapCommandsTest, AListChangeHidesTheReadoutAndKeepsTheRedraw) {
  HWND readout = MakeReadout(map_);
  FdlAddRefGridEntry();
  // Clears the painting caused by making the read-out, so the invalid area below comes from the
  // list change.
  UpdateWindow(map_);
  ValidateRect(map_, nullptr);
  SendMessage(map_, WM_COMMAND, IDM_LIST_CHANGED, 0);
  EXPECT_FALSE(IsWindowVisible(readout));
  EXPECT_TRUE(WholeClientInvalid()) << "the list change's redraw was lost";
  // No grid is listed before or after, so no legend command may be posted.
  EXPECT_EQ(TakePostedCommand(), 0u);
}

TEST_F(MapCommandsTest, TheGridLegendTogglesOnlyWhenTheGridLayerItselfChanges) {
  struct Grid {
    int index, id;
  };
  // A layer index can shift while the grid stays the same, so the id decides: index 2 to 3 with id
  // 7 is no change, but id 7 to 9 at index 2 is. -1 stands for no grid.
  struct Case {
    Grid before, after;
    bool toggled;
  } cases[] = {
      {{2, 7}, {3, 7}, false},                           // a layer moved past the grid
      {{3, 7}, {3, 7}, false},  {{2, 7}, {2, 9}, true},  // another grid in the same place
      {{-1, -1}, {3, 9}, true}, {{3, 9}, {-1, -1}, true},
  };
  // The path looks at the grid before the list may change and after; here every look after the
  // first sees the changed list.
  static Grid before, after;
  static int looks;
  MapSetFactsSource([] {
    Grid now = ++looks > 1 ? after : before;
    MapFacts f;
    f.listCount = 4;
    f.gridLayer = now.index;
    f.gridLayerId = now.id;
    return f;
  });
  FdlAddRefGridEntry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.id);
    before = c.before;
    after = c.after;
    // Starts the count again, so the first look in each case sees the old grid.
    looks = 0;
    SendMessage(map_, WM_COMMAND, IDM_LIST_CHANGED, 0);
    EXPECT_EQ(TakePostedCommand(), c.toggled ? UINT(IDM_GRID_LEGEND) : 0u);
  }
}

TEST_F(MapCommandsTest, TheWindowsThatReadTheProgramStateGoBeforeIt) {
  HWND readout = MakeReadout(map_);
  // The replacement procedure is a plain function without captures, so what it shares with the
  // test is static.
  static WNDPROC original;
  static bool sawProjection;
  sawProjection = false;
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      readout, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Records whether the projection still exists when the read-out is destroyed.
        // DestroyWindow sends WM_DESTROY to a parent before its children, so a read-out left to
        // that order would run after the map window's own handler.
        if (m == WM_DESTROY) sawProjection = Program().projection != nullptr;
        return CallWindowProc(original, w, m, wp, lp);
      })));
  DestroyWindow(map_);
  EXPECT_FALSE(IsWindow(readout));
  EXPECT_TRUE(sawProjection) << "the read-out was destroyed after the program's state";
}

}  // namespace
