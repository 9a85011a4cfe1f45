// The view commands and keys through the map window: the band, undo and the previous views,
// zoom by numbers, the keys with Shift, and copy messages received in and out of modal loops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/map/mapwnd.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "app/view/view_history.h"
#include "app/view/view_zoom.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "resources/view_ids.h"
#include "tests/support/map_window.h"

namespace {

WorldRect R(float xmin, float xmax, float ymin, float ymax) { return {xmin, xmax, ymin, ymax}; }

void ExpectRect(const WorldRect& got, const WorldRect& want, const std::string& what,
                double tolerance = 0.01) {
  EXPECT_NEAR(got.xmin, want.xmin, tolerance) << what;
  EXPECT_NEAR(got.xmax, want.xmax, tolerance) << what;
  EXPECT_NEAR(got.ymin, want.ymin, tolerance) << what;
  EXPECT_NEAR(got.ymax, want.ymax, tolerance) << what;
}

// One fake layer kind whose entries' extents come from this table.
std::map<std::string, WorldRect>& Extents() {
  static std::map<std::string, WorldRect> extents;
  return extents;
}

FdlLayerType FakeRow() {
  FdlLayerType row;
  row.type = kFileAsx;
  row.load = [](HWND, FdlEntry* e, LPCSTR, BOOL) -> BOOL { return Extents().count(e->path) > 0; };
  row.title = [](const FdlEntry*) -> LPCSTR { return "fake"; };
  row.extent = [](const FdlEntry* e, WorldRect* r) -> BOOL {
    *r = Extents()[e->path];
    return TRUE;
  };
  row.draw = [](HDC, HWND, FdlEntry*) -> int { return 1; };
  row.geographic = [](const FdlEntry*, WorldRect*) -> int { return 0; };
  return row;
}

class ViewCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    TestClearDialogScripts();
    FdlRemoveAll();
    MapState() = MapWindowState{};
    OptionsSetDefaults(&Options());
    Program().quitWithoutAsking = FALSE;
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    if (!FdlRegisterLayerType(FakeRow())) GTEST_SKIP() << "no layer types";
    char text[] = "proj=utm,ellps=clrk66,zone=15";
    ProjSetCurrent(Program().projection, text);
    ProjClearPending(Program().projection);
    ProjClearChanged(Program().projection);
    ShowWindow(map_, SW_SHOW);
    SetClient(400, 200);
    MapViewReset();
    Extents()["a.asx"] = R(546000, 566000, 5478000, 5488000);
    ASSERT_TRUE(FdlAppendEntry(map_, "a.asx", kFileAsx, "", 0));
    UpdateMapView(map_, TRUE);
    ViewHistoryClear();
    TestPumpMessages();
  }
  void TearDown() override {
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileAsx);
    MapViewReset();
    ViewHistoryClear();
    OptionsSetDefaults(&Options());
    Program().quitWithoutAsking = FALSE;
    TestResetWindows();
    EXPECT_EQ(TestPendingAnswers(), 0);
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearAnswers();
  }
  void SetClient(int w, int h) {
    RECT outer, client;
    GetWindowRect(map_, &outer);
    GetClientRect(map_, &client);
    const int fw = (outer.right - outer.left) - client.right,
              fh = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(map_, nullptr, 0, 0, w + fw, h + fh, SWP_NOMOVE | SWP_NOZORDER);
    TestPumpMessages();
  }
  void Key(int vk, bool shift = false) {
    if (shift) TestInjectKey(map_, VK_SHIFT, true);
    TestInjectKey(map_, vk, true);
    TestInjectKey(map_, vk, false);
    if (shift) TestInjectKey(map_, VK_SHIFT, false);
    TestPumpMessages();
  }
  WorldRect& View() { return MapView().currentView; }
  BOOL Receive(DWORD code, const void* data, DWORD size) {
    COPYDATASTRUCT cds;
    cds.dwData = code;
    cds.cbData = size;
    cds.lpData = const_cast<void*>(data);
    BOOL redraw = FALSE;
    return MapOnCopyData(map_, sender_, &cds, &redraw);
  }
  HWND map_ = nullptr;
  HWND sender_ = reinterpret_cast<HWND>(0x1234);  // another copy's window, never this one
};

TEST_F(ViewCommandsTest, KeysPanAndZoomWithShiftAndEachMovePushes) {
  // The full extent as a key sets it: fitted to this client.
  WorldRect full = MapView().fullExtent;
  RECT client;
  GetClientRect(map_, &client);
  ViewFitToAspect(&full, client);
  View() = full;
  const float w = full.xmax - full.xmin, h = full.ymax - full.ymin;
  Key(VK_RIGHT, true);
  ExpectRect(View(), R(full.xmin + w, full.xmax + w, full.ymin, full.ymax), "shift+right");
  EXPECT_EQ(ViewHistoryCount(), 1);
  Key(VK_NUMPAD8);
  ExpectRect(View(), R(full.xmin + w, full.xmax + w, full.ymin + h / 2, full.ymax + h / 2), "8");
  Key(VK_CLEAR);
  ExpectRect(View(), full, "clear");
  Key(VK_INSERT);
  Key(VK_INSERT);
  EXPECT_NEAR(View().xmax - View().xmin, w / 4, 0.01);
  EXPECT_EQ(ViewHistoryCount(), 5);
  Key(VK_NUMPAD5);
  ExpectRect(View(), full, "pad 5");
  // Zooming in stops at the smallest view that still has a scale: a beep, the view kept.
  const int beeps = MessageBeepCount();
  for (int i = 0; i < 40; ++i) Key(VK_INSERT, true);
  EXPECT_GT(MessageBeepCount(), beeps);
  EXPECT_GT(View().xmax, View().xmin);
  EXPECT_GT(View().ymax, View().ymin);
}

TEST_F(ViewCommandsTest, UndoPopsAndThePreviousViewsDialogPushesTheViewItLeaves) {
  const WorldRect full = View();
  // Undo of nothing beeps.
  int beeps = MessageBeepCount();
  SendMessage(map_, WM_COMMAND, IDM_UNDO_ZOOM, 0);
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  Key(VK_RIGHT);
  const WorldRect right = View();
  Key(VK_UP);
  const WorldRect up = View();
  Key(VK_LEFT);
  ASSERT_EQ(ViewHistoryCount(), 3);  // full, right, up
  // Cycle twice from the oldest: "up"; OK keeps the history and saves the view left.
  TestScriptDialog(IDD_PREVIOUS_VIEWS, TestDialogScript()
                                           .Press(IDC_PV_CYCLE)
                                           .Press(IDC_PV_CYCLE)
                                           .Call([&](HWND dlg) {
                                             char text[32];
                                             GetDlgItemText(dlg, IDC_PV_XMIN, text, sizeof text);
                                             EXPECT_NE(std::string(text).find(' '),
                                                       std::string::npos);  // grouped
                                           })
                                           .Press(IDOK));
  const WorldRect left = View();
  SendMessage(map_, WM_COMMAND, IDM_PREVIOUS_VIEWS, 0);
  ExpectRect(View(), up, "chosen");
  EXPECT_EQ(ViewHistoryCount(), 4);
  TestScriptDialog(IDD_PREVIOUS_VIEWS, TestDialogScript().Press(IDC_PV_CYCLE).Press(IDCANCEL));
  SendMessage(map_, WM_COMMAND, IDM_PREVIOUS_VIEWS, 0);
  ExpectRect(View(), up, "cancel");
  EXPECT_EQ(ViewHistoryCount(), 4);
  SendMessage(map_, WM_COMMAND, IDM_UNDO_ZOOM, 0);
  ExpectRect(View(), left, "undo");
  SendMessage(map_, WM_COMMAND, IDM_UNDO_ZOOM, 0);
  ExpectRect(View(), up, "undo");
  SendMessage(map_, WM_COMMAND, IDM_UNDO_ZOOM, 0);
  ExpectRect(View(), right, "undo");
  // One view left: 304 restores it without the dialog.
  SendMessage(map_, WM_COMMAND, IDM_PREVIOUS_VIEWS, 0);
  ExpectRect(View(), full, "one view");
  EXPECT_EQ(ViewHistoryCount(), 0);
}

TEST_F(ViewCommandsTest, ZoomByNumbers) {
  const WorldRect before = View();
  // Only the extent: the centre stays.
  TestScriptDialog(IDD_ZOOM_BY_NUMBERS, TestDialogScript()
                                            .Press(IDC_ZN_EXTENT)
                                            .SetText(IDC_ZN_WIDTH, "1000")
                                            .SetText(IDC_ZN_HEIGHT, "500")
                                            .Press(IDOK));
  SendMessage(map_, WM_COMMAND, IDM_ZOOM_BY_NUMBERS, 0);
  const float cx = 0.5f * (before.xmin + before.xmax), cy = 0.5f * (before.ymin + before.ymax);
  ExpectRect(View(), R(cx - 500, cx + 500, cy - 250, cy + 250), "extent only", 0.5);
  EXPECT_EQ(ViewHistoryCount(), 1);
  // A location with the bottom-left reference point and an extent. A width of 0 beeps and
  // leaves the height; a good width sets the height to the client's aspect.
  RECT client;
  GetClientRect(map_, &client);
  const double aspect = double(client.bottom) / client.right;
  int beeps = MessageBeepCount();
  TestScriptDialog(IDD_ZOOM_BY_NUMBERS, TestDialogScript()
                                            .Press(IDC_ZN_LOCATION)
                                            .Press(IDC_ZN_EXTENT)
                                            .SetText(IDC_ZN_HEIGHT, "5")
                                            .SetText(IDC_ZN_WIDTH, "0")
                                            .SetText(IDC_ZN_X, "100")
                                            .Call([&](HWND dlg) {
                                              EXPECT_EQ(MessageBeepCount(), beeps + 1);
                                              char text[32];
                                              GetDlgItemText(dlg, IDC_ZN_HEIGHT, text, sizeof text);
                                              EXPECT_NEAR(std::atof(text), 5, 1e-6);
                                            })
                                            .SetText(IDC_ZN_Y, "200")
                                            .Press(IDC_ZN_REF_FIRST + 6)
                                            .SetText(IDC_ZN_WIDTH, "10")
                                            .Press(IDOK));
  SendMessage(map_, WM_COMMAND, IDM_ZOOM_BY_NUMBERS, 0);
  ExpectRect(View(), R(100, 110, 200, float(200 + 10 * aspect)), "bottom left", 0.05);
  EXPECT_EQ(ViewHistoryCount(), 2);
  // Nothing chosen: OK is greyed, Cancel changes nothing.
  TestScriptDialog(IDD_ZOOM_BY_NUMBERS,
                   TestDialogScript()
                       .Call([](HWND dlg) { EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK))); })
                       .Press(IDCANCEL));
  SendMessage(map_, WM_COMMAND, IDM_ZOOM_BY_NUMBERS, 0);
  EXPECT_EQ(ViewHistoryCount(), 2);
}

TEST_F(ViewCommandsTest, TheBandZoomsCancelsAndSavesTheChangedPens) {
  const WorldRect before = View();
  const COLORREF zoomColour = Config().mapZoomCursor.colour;
  Config().mapChanged = 0;
  // Cancelled: nothing pushed, nothing changed.
  PostMessage(map_, WM_MBUTTONDOWN, 0, MAKELPARAM(200, 100));
  SendMessage(map_, WM_COMMAND, IDM_ZOOM_PAN, 0);
  ExpectRect(View(), before, "cancelled");
  EXPECT_EQ(ViewHistoryCount(), 0);
  EXPECT_EQ(Config().mapChanged, 0);
  // The colour cycled, then the starting band chosen: the view inside the tenth margins.
  PostMessage(map_, WM_KEYDOWN, 'C', 0);
  PostMessage(map_, WM_KEYDOWN, VK_RETURN, 0);
  SendMessage(map_, WM_COMMAND, IDM_ZOOM_PAN, 0);
  EXPECT_EQ(ViewHistoryCount(), 1);
  const float w = before.xmax - before.xmin;
  // Inside the old view, a tenth or so in from each side.
  EXPECT_GT(View().xmin, before.xmin + 0.05f * w);
  EXPECT_LT(View().xmax, before.xmax - 0.05f * w);
  EXPECT_GT(View().xmax - View().xmin, 0.6f * w);
  EXPECT_NE(Config().mapZoomCursor.colour, zoomColour);
  EXPECT_EQ(Config().mapChanged, 1);
  Config().mapZoomCursor.colour = zoomColour;
  Config().mapChanged = 0;
}

TEST_F(ViewCommandsTest, CopyMessagesAreCheckedAndWaitForModalLoops) {
  const WorldRect before = View();
  const auto view = CopiesEncodeView(R(550000, 552000, 5480000, 5482000));
  // Malformed or not for this copy: ignored.
  EXPECT_FALSE(Receive(kCopyView, view.data(), 15));
  EXPECT_FALSE(Receive(kCopyView, view.data(), 17));
  EXPECT_FALSE(Receive(99, view.data(), 16));
  COPYDATASTRUCT own{kCopyView, 16, const_cast<BYTE*>(view.data())};
  BOOL redraw = FALSE;
  EXPECT_FALSE(MapOnCopyData(map_, map_, &own, &redraw));
  Options().ignoreViewsFromCopies = TRUE;  // "-nz"
  EXPECT_FALSE(Receive(kCopyView, view.data(), 16));
  ExpectRect(View(), before, "ignored");
  Options().ignoreViewsFromCopies = FALSE;
  // Taken, fitted to this window's 2:1 client about the centre.
  EXPECT_TRUE(Receive(kCopyView, view.data(), 16));
  ExpectRect(View(), R(549000, 553000, 5480000, 5482000), "fitted", 1);
  EXPECT_EQ(ViewHistoryCount(), 1);

  // While the band (or any capture) runs, a view and a close wait for its end.
  const auto other = CopiesEncodeView(R(560000, 564000, 5484000, 5486000));
  SetCapture(map_);
  EXPECT_TRUE(Receive(kCopyView, other.data(), 16));
  EXPECT_TRUE(Receive(kCopyClose, nullptr, 0));
  TestAdvanceClock(1000);
  TestPumpMessages();
  ExpectRect(View(), R(549000, 553000, 5480000, 5482000), "waits");
  EXPECT_FALSE(Program().quitWithoutAsking);
  ReleaseCapture();
  TestAdvanceClock(1000);
  // The posted close is taken off before the loop would close the window.
  MSG msg;
  for (int i = 0; i < 20 && !Program().quitWithoutAsking; ++i) {
    if (PeekMessage(&msg, map_, 0, 0, PM_REMOVE) && msg.message != WM_CLOSE) DispatchMessage(&msg);
  }
  ExpectRect(View(), R(560000, 564000, 5484000, 5486000), "after the band");
  EXPECT_TRUE(Program().quitWithoutAsking);
  EXPECT_TRUE(PeekMessage(&msg, map_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  Program().quitWithoutAsking = FALSE;

  // A hold (a drawing, a popup) keeps a view waiting the same way.
  CopiesHold(TRUE);
  EXPECT_TRUE(Receive(kCopyView, view.data(), 16));
  TestAdvanceClock(1000);
  TestPumpMessages();
  ExpectRect(View(), R(560000, 564000, 5484000, 5486000), "held");
  CopiesHold(FALSE);
  TestAdvanceClock(1000);
  TestPumpMessages();
  ExpectRect(View(), R(549000, 553000, 5480000, 5482000), "after the hold", 1);

  // A size of the wrong length, "-ns": ignored.
  const auto size = CopiesEncodeSize(WindowSizeRequest{300, 200, 0, 1});
  EXPECT_FALSE(Receive(kCopySize, size.data(), 7));
  Options().ignoreSizesFromCopies = TRUE;
  EXPECT_FALSE(Receive(kCopySize, size.data(), 8));
  Options().ignoreSizesFromCopies = FALSE;
  EXPECT_TRUE(Receive(kCopySize, size.data(), 8));
  RECT outer;
  GetWindowRect(map_, &outer);
  EXPECT_EQ(outer.right - outer.left, 300);
  EXPECT_EQ(outer.bottom - outer.top, 200);
}

TEST_F(ViewCommandsTest, IdentifiersMatchWithoutCaseAndAnEmptyOneMatchesNothing) {
  std::snprintf(Program().copyId, sizeof Program().copyId, "%s", "x");
  EXPECT_TRUE(Receive(kCopyIdentifier, "X", 2));
  EXPECT_FALSE(Receive(kCopyIdentifier, "Y", 2));
  EXPECT_FALSE(Receive(kCopyIdentifier, "X", 1));  // no NUL within the count
  Program().copyId[0] = 0;
  EXPECT_FALSE(Receive(kCopyIdentifier, "", 1));
}

// TAB lists the copies (this one checked) under the title; the chosen item comes through the
// dispatcher and activates its window; the caption is an argument, never the format.
TEST_F(ViewCommandsTest, TabListsTheCopiesAndAChosenOneIsActivated) {
  SetWindowText(map_, "Kestrov 1.75: 100% %s");
  TestAnswerPopupMenu(10000);
  Key(VK_TAB);
  ASSERT_EQ(TestLastPopupMenus().size(), 1u);
  const std::vector<std::string>& items = TestLastPopupMenus()[0].items;
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0], "Copies of Kestrov");
  EXPECT_EQ(items[2], "     Kestrov 1.75: 100% %s");
  RECT r;
  GetWindowRect(map_, &r);
  EXPECT_EQ(TestLastPopupMenus()[0].x, (r.left + r.right) / 2);
  TestPumpMessages();  // the chosen item's command
  EXPECT_EQ(MapState().copiesPopup, nullptr);
  // A letter key goes to the other copies as an identifier and is taken; others are not.
  EXPECT_TRUE(MapKeyForward(map_, 'Q'));
  EXPECT_FALSE(MapKeyForward(map_, VK_NUMPAD1));
}

}  // namespace
