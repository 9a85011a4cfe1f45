// The stacked-profile window: opened for lines of the sample survey (title, count, its keys),
// merged grid lines, the popup rules, zoom and UnZoom, two windows each measuring at its own
// scale, a release outside ending a measurement, and the windows' end with the map window or
// with their survey.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/filters_ids.h"
#include "resources/flight_lines_ids.h"
#include "resources/map_ids.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_window_private.h"
#include "tests/support/map_window.h"

namespace {

class StpWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    FdlRemoveAll();
    Program().quitWithoutAsking = FALSE;
    MapState() = MapWindowState{};
    OptionsSetDefaults(&Options());
    StpSetDrawingDefaults();
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    ASSERT_TRUE(FdlAddFile(map_, KESTROV_SAMPLES_DIR "/demo.sld", "", FALSE, 0));
    TestPumpMessages();
  }
  void TearDown() override {
    StpDestroyAllWindows(map_);
    FdlRemoveAll();
    TestResetWindows();
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
    StpSetDrawingDefaults();
  }
  static std::string Caption(HWND w) {
    char text[256] = {};
    GetWindowText(w, text, sizeof text);
    return text;
  }
  // The state of an item after its popup was prepared.
  static UINT ItemState(HWND w, UINT id) {
    HMENU bar = GetMenu(w);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      HMENU popup = GetSubMenu(bar, i);
      if (!popup || GetMenuState(popup, id, MF_BYCOMMAND) == UINT(-1)) continue;
      StpInitMenu(w, popup);
      return GetMenuState(popup, id, MF_BYCOMMAND);
    }
    return UINT(-1);
  }
  HWND Open(int line) {
    HWND w = StpCreateWindow(map_, line);
    TestPumpMessages();
    return w;
  }
  HWND map_ = nullptr;
};

TEST_F(StpWindowTest, AWindowForALineOfTheSampleSurveyAndItsKeys) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Caption(w), "Kestrov: stacked profiles (Line 1010, 670 points)");
  EXPECT_EQ(MapState().stpWindowCount, 1);
  ASSERT_NE(StpGetLineSet(w), nullptr);
  EXPECT_GT(StpGetLineSet(w)->scale.scale, 0);  // painted at its own scale
  // Table 702 serves the focus window: Ctrl+A reaches it and flips automatic re-zoom.
  HACCEL keys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_OTHER_KEYS));
  HACCEL mapKeys = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAP_KEYS));
  SetFocus(w);
  TestInjectKey(w, VK_CONTROL, true);
  TestPumpMessages();
  MSG key{w, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_TRUE(ProgramTranslateAccelerator(&key, mapKeys, keys));
  TestInjectKey(w, VK_CONTROL, false);
  TestPumpMessages();
  EXPECT_TRUE(StpWindowOptions().autoRezoom);
  EXPECT_TRUE(GetMenuState(GetMenu(w), IDM_STP_AUTO_REZOOM, MF_BYCOMMAND) & MF_CHECKED);
  // A second window shows the switch as it stands.
  HWND w2 = Open(1);
  ASSERT_NE(w2, nullptr);
  EXPECT_TRUE(GetMenuState(GetMenu(w2), IDM_STP_AUTO_REZOOM, MF_BYCOMMAND) & MF_CHECKED);

  TestAnswerMessageBox(IDOK, "unknown command");
  EXPECT_EQ(StpOnCommand(w, 4711), 0);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "oops!");
  TestAnswerMessageBox(IDOK, "Use the LEFT mouse button.");
  EXPECT_EQ(StpOnCommand(w, IDM_STP_MEASURE_INFO), 1);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Measuring distances");
}

TEST_F(StpWindowTest, MapCommandsOpenByNameAndTellHowToPick) {
  TestScriptDialog(IDD_CHOOSE_LINE, TestDialogScript().Press(IDOK));  // the first line
  MapOnCommand(map_, IDM_LINE_BY_NAME);
  TestPumpMessages();
  EXPECT_EQ(MapState().stpWindowCount, 1);
  TestScriptDialog(IDD_CHOOSE_LINE, TestDialogScript().Press(IDCANCEL));
  MapOnCommand(map_, IDM_LINE_BY_NAME);
  EXPECT_EQ(MapState().stpWindowCount, 1);
  TestAnswerMessageBox(IDOK, "Use the RIGHT mouse button.");
  MapOnCommand(map_, IDM_LINE_BY_MOUSE);
  TestAnswerMessageBox(IDOK, "Use the LEFT mouse button.");
  MapOnCommand(map_, IDM_MEASURE_INFO);
}

TEST_F(StpWindowTest, ARightClickOnAFlightLineOfTheMapOpensItsProfiles) {
  MapRefreshAfterListChange(map_, TRUE);  // the view, and the pick mode of the survey
  ASSERT_EQ(Options().rightButtonPickMode, kPickFlightLine);
  UpdateWindow(map_);  // the map's scale
  // Midway along line 1030 (index 2), from its cached end points.
  FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
  SldLine line;
  ASSERT_EQ(PickNearestFlightLine(e, FloatPoint{0, 0}, FALSE, &line) >= 0, true);  // caches
  const float* ends = static_cast<const float*>(e->secondTable) + 4 * 2;
  float x = 0.5f * (ends[0] + ends[2]), y = 0.5f * (ends[1] + ends[3]);
  const POINT p = TestMapClientPoint(map_, x, y);
  TestAnswerMessageBox(IDOK, "Line: '1030'");
  TestInjectMouse(map_, WM_RBUTTONDOWN, p.x, p.y, MK_RBUTTON);
  TestInjectMouse(map_, WM_RBUTTONUP, p.x, p.y);
  TestPumpMessages();
  EXPECT_EQ(MapState().stpWindowCount, 1);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Picked flight line");
}

TEST_F(StpWindowTest, TheLineFlownInTwoPartsOpensAsOneWindow) {
  HWND w = Open(11);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Caption(w).rfind("Kestrov: stacked profiles (Line 1120.1/1120.2, ", 0), 0u);
  EXPECT_EQ(StpGetLineSet(w)->nodes.size(), 2u);
  MapState().mergeSameGridLine = FALSE;
  HWND single = Open(11);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(StpGetLineSet(single)->nodes.size(), 1u);
}

TEST_F(StpWindowTest, PopupRulesZoomAndUnzoom) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(ItemState(w, IDM_STP_TILE_WIDE) & MF_GRAYED);  // one window
  EXPECT_TRUE(ItemState(w, IDM_STP_UNZOOM) & MF_GRAYED);
  EXPECT_TRUE(ItemState(w, IDM_STP_POLYGON_BACKGROUND) & MF_GRAYED);  // no crossings
  HWND w2 = Open(2);
  ASSERT_NE(w2, nullptr);
  EXPECT_FALSE(ItemState(w, IDM_STP_TILE_NARROW) & MF_GRAYED);
  EXPECT_FALSE(ItemState(w2, IDM_STP_TILE_WIDE) & MF_GRAYED);
  // The true-distance switch is checked from the menu's preparation.
  EXPECT_EQ(StpOnCommand(w, IDM_STP_TRUE_DISTANCE), 1);
  EXPECT_TRUE(ItemState(w2, IDM_STP_TRUE_DISTANCE) & MF_CHECKED);
  StpOnCommand(w, IDM_STP_TRUE_DISTANCE);
  UpdateWindow(w);

  // A drag over the middle of the profile area shows part of the line.
  RECT client;
  GetClientRect(w, &client);
  POINT a{client.right / 3, 10}, b{client.right / 2, 10};
  a = StpDeviceToLogical(w, a);
  b = StpDeviceToLogical(w, b);
  EXPECT_TRUE(StpSelectRange(w, a.x, b.x));
  const StpLine& node = StpGetLineSet(w)->nodes[0];
  EXPECT_GT(node.firstRecord, 0);
  EXPECT_LT(node.lastRecord, node.line.records - 1);
  EXPECT_FALSE(ItemState(w, IDM_STP_UNZOOM) & MF_GRAYED);
  // A drag in the label column selects nothing: the window keeps its records.
  const StpLine before = node;
  EXPECT_FALSE(StpSelectRange(w, 0, 5));
  EXPECT_EQ(node.firstRecord, before.firstRecord);
  EXPECT_FALSE(ItemState(w, IDM_STP_UNZOOM) & MF_GRAYED);
  EXPECT_EQ(StpOnCommand(w, IDM_STP_UNZOOM), 1);
  EXPECT_EQ(node.firstRecord, 0);
  EXPECT_EQ(node.lastRecord, node.line.records - 1);
  EXPECT_TRUE(ItemState(w, IDM_STP_UNZOOM) & MF_GRAYED);
}

TEST_F(StpWindowTest, TwoWindowsEachMeasureAtTheirOwnScale) {
  // A long line and a short one, tiled side by side: neither repaints the other's scale.
  HWND w1 = Open(0);
  HWND w2 = Open(33);  // a tie line
  ASSERT_NE(w1, nullptr);
  ASSERT_NE(w2, nullptr);
  ShowWindow(w1, SW_RESTORE);
  ShowWindow(w2, SW_RESTORE);
  MoveWindow(w1, 0, 0, 700, 500, TRUE);
  MoveWindow(w2, 700, 0, 400, 500, TRUE);
  UpdateWindow(w1);
  UpdateWindow(w2);
  const float s1 = StpGetLineSet(w1)->scale.scale, s2 = StpGetLineSet(w2)->scale.scale;
  ASSERT_GT(s1, 0);
  ASSERT_GT(s2, 0);
  ASSERT_GT(std::abs(s1 - s2), 0.01f * s1);
  for (HWND w : {w1, w2}) {
    const std::string title = Caption(w);
    TestInjectMouse(w, WM_LBUTTONDOWN, 100, 200, MK_LBUTTON);
    TestInjectMouse(w, WM_MOUSEMOVE, 300, 200, MK_LBUTTON);
    TestPumpMessages();
    const POINT p0 = StpDeviceToLogical(w, POINT{100, 200});
    const POINT p1 = StpDeviceToLogical(w, POINT{300, 200});
    const double scale = StpGetLineSet(w)->scale.scale;
    char expected[64];
    std::snprintf(expected, sizeof expected, "Map Distance: %ld m",
                  long(std::abs(double(p1.x - p0.x)) / 10.0 * scale / 1000.0));
    EXPECT_EQ(Caption(w), expected);
    TestInjectMouse(w, WM_LBUTTONUP, 300, 200);
    TestPumpMessages();
    EXPECT_EQ(Caption(w), title);
  }
}

TEST_F(StpWindowTest, AReleaseOutsideTheWindowEndsTheMeasurement) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_RESTORE);
  MoveWindow(w, 0, 0, 500, 400, TRUE);
  UpdateWindow(w);
  const std::string title = Caption(w);
  const TestImage before = TestCaptureWindow(w);
  TestInjectMouse(w, WM_LBUTTONDOWN, 100, 200, MK_LBUTTON);
  TestInjectMouse(w, WM_MOUSEMOVE, 250, 200, MK_LBUTTON);
  TestPumpMessages();
  EXPECT_EQ(GetCapture(), w);
  EXPECT_EQ(Caption(w).rfind("Map Distance: ", 0), 0u);
  // The button comes up over the map window: the capture brings it here.
  TestInjectMouse(map_, WM_LBUTTONUP, 50, 50);
  TestPumpMessages();
  EXPECT_EQ(Caption(w), title);
  EXPECT_EQ(GetCapture(), nullptr);
  // The rubber line is gone, and a new measurement can start.
  const TestImage after = TestCaptureWindow(w);
  EXPECT_EQ(after.ColourAt(180, 200 - 0), before.ColourAt(180, 200));
  TestInjectMouse(w, WM_LBUTTONDOWN, 100, 200, MK_LBUTTON);
  TestInjectMouse(w, WM_MOUSEMOVE, 120, 200, MK_LBUTTON);
  TestPumpMessages();
  EXPECT_EQ(Caption(w).rfind("Map Distance: ", 0), 0u);
  TestInjectMouse(w, WM_LBUTTONUP, 120, 200);
  TestPumpMessages();
}

TEST_F(StpWindowTest, TheWindowsEndOnceWithTheMapWindowOrWithTheirSurvey) {
  HWND w1 = Open(0), w2 = Open(3);
  ASSERT_NE(w1, nullptr);
  ASSERT_NE(w2, nullptr);
  EXPECT_EQ(MapState().stpWindowCount, 2);
  StpDestroyAllWindows(map_);
  EXPECT_FALSE(IsWindow(w1));
  EXPECT_FALSE(IsWindow(w2));
  EXPECT_EQ(MapState().stpWindowCount, 0);
  StpDestroyAllWindows(map_);  // nothing left to end twice
  EXPECT_EQ(MapState().stpWindowCount, 0);

  // The survey leaves the list: its windows close.
  w1 = Open(0);
  ASSERT_NE(w1, nullptr);
  StpRebuildAllWindows(map_);
  EXPECT_TRUE(IsWindow(w1));  // the same survey: kept
  FdlRemoveAll();
  StpRebuildAllWindows(map_);
  EXPECT_FALSE(IsWindow(w1));
  EXPECT_EQ(MapState().stpWindowCount, 0);
  // And without a survey no window opens.
  EXPECT_EQ(StpCreateWindow(map_, 0), nullptr);
  EXPECT_EQ(MapState().stpWindowCount, 0);
}

TEST_F(StpWindowTest, PaintsWaitForAPrintAndEveryWaitingWindowIsPaintedAfter) {
  HWND w1 = Open(0), w2 = Open(1);
  ASSERT_NE(w1, nullptr);
  ASSERT_NE(w2, nullptr);
  std::vector<GdiCall> c1, c2;
  TestRecordWindow(w1, &c1);
  TestRecordWindow(w2, &c2);
  StpSetPrinting(true);
  InvalidateRect(w1, nullptr, FALSE);
  InvalidateRect(w2, nullptr, FALSE);
  UpdateWindow(w1);
  UpdateWindow(w2);
  EXPECT_TRUE(c1.empty());
  EXPECT_TRUE(c2.empty());
  StpSetPrinting(false);
  UpdateWindow(w1);
  UpdateWindow(w2);
  TestStopRecordingWindow(w1);
  TestStopRecordingWindow(w2);
  EXPECT_FALSE(c1.empty());
  EXPECT_FALSE(c2.empty());
}

TEST_F(StpWindowTest, TheStackedProfileFiltersOfEachVariable) {
  HWND w = Open(0);
  ASSERT_NE(w, nullptr);
  FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
  auto* vars = static_cast<SldVariable*>(e->firstTable);
  const SldFilterRecord profile = vars[2].profileFilter;
  // Cancel changes nothing.
  TestScriptDialog(IDD_FILTERS, TestDialogScript().Press(IDCANCEL));
  EXPECT_EQ(StpOnCommand(w, IDM_STP_FILTERS), 1);
  EXPECT_EQ(e->secondChanged, 0);
  std::string caption;
  TestScriptDialog(IDD_FILTERS, TestDialogScript()
                                    .Call([&](HWND dlg) {
                                      char text[256] = {};
                                      GetWindowText(dlg, text, sizeof text);
                                      caption = text;
                                    })
                                    .Select(IDC_FILTER_LIST, 0)
                                    .SetText(IDC_FILTER_PASSES, "2")
                                    .Press(IDC_FILTER_SET)
                                    .Press(IDOK));
  EXPECT_EQ(StpOnCommand(w, IDM_STP_FILTERS), 1);
  EXPECT_EQ(caption, "Filters & data modes for stacked profiles: demo.sld");
  EXPECT_EQ(vars[2].stackFilter.passes, 2);
  EXPECT_EQ(vars[2].profileFilter.passes, profile.passes);  // the profile maps' own
  EXPECT_EQ(e->secondChanged, 1);
  EXPECT_EQ(e->firstChanged, 0);
  e->secondChanged = 0;  // nothing to offer for saving at the end
}

}  // namespace
