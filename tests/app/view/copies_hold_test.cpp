// Views and closes other copies send while a modal loop pumps (a pick's choice menu, a progress
// box, a print job) wait for the loop's end, and are applied then.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/print/printjob.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/copies.h"
#include "app/view/mapview.h"
#include "app/view/view_history.h"
#include "layers/fdl.h"
#include "library/printer.h"
#include "library/progress.h"
#include "library/projection.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/testing/print.h"
#include "platform/user.h"
#include "tests/support/map_window.h"

namespace {

WorldRect R(float xmin, float xmax, float ymin, float ymax) { return {xmin, xmax, ymin, ymax}; }

void ExpectRect(const WorldRect& got, const WorldRect& want, const std::string& what) {
  EXPECT_NEAR(got.xmin, want.xmin, 0.01) << what;
  EXPECT_NEAR(got.xmax, want.xmax, 0.01) << what;
  EXPECT_NEAR(got.ymin, want.ymin, 0.01) << what;
  EXPECT_NEAR(got.ymax, want.ymax, 0.01) << what;
}

FdlLayerType FakeRow() {
  FdlLayerType row;
  row.type = kFileAsx;
  row.load = [](HWND, FdlEntry*, LPCSTR, BOOL) -> BOOL { return TRUE; };
  row.title = [](const FdlEntry*) -> LPCSTR { return "fake"; };
  row.extent = [](const FdlEntry*, WorldRect* r) -> BOOL {
    *r = R(546000, 566000, 5478000, 5488000);
    return TRUE;
  };
  row.draw = [](HDC, HWND, FdlEntry*) -> int { return 1; };
  row.geographic = [](const FdlEntry*, WorldRect*) -> int { return 0; };
  return row;
}

// Another copy's message as the platform delivers it: sent to the map window from inside
// whatever loop is pumping when it comes. The deliverer posts itself, so the loop meets it.
struct Arrival {
  HWND map = nullptr;
  DWORD code = 0;
  std::array<BYTE, 16> view{};
  BOOL delivered = FALSE;
  WorldRect viewJustAfter{};
};
Arrival g_arrival;
constexpr UINT kDeliver = WM_USER + 7;

LRESULT CALLBACK DelivererProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kDeliver) return DefWindowProc(w, msg, wp, lp);
  COPYDATASTRUCT cds;
  cds.dwData = g_arrival.code;
  cds.cbData = g_arrival.code == kCopyView ? 16 : 0;
  cds.lpData = g_arrival.code == kCopyView ? g_arrival.view.data() : nullptr;
  SendMessage(g_arrival.map, WM_COPYDATA, reinterpret_cast<WPARAM>(w),
              reinterpret_cast<LPARAM>(&cds));
  g_arrival.delivered = TRUE;
  g_arrival.viewJustAfter = MapView().currentView;
  return 0;
}

class CopiesHoldTest : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    FdlRemoveAll();
    MapState() = MapWindowState{};
    OptionsSetDefaults(&Options());
    Program().quitWithoutAsking = FALSE;
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    if (!FdlRegisterLayerType(FakeRow())) GTEST_SKIP() << "no layer types";
    char text[] = "proj=utm,ellps=clrk66,zone=15";
    ProjSetCurrent(Program().projection, text);
    ShowWindow(map_, SW_SHOW);
    SetWindowPos(map_, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    MapViewReset();
    ASSERT_TRUE(FdlAppendEntry(map_, "a.asx", kFileAsx, "", 0));
    UpdateMapView(map_, TRUE);
    ViewHistoryClear();
    TestPumpMessages();
    before_ = MapView().currentView;
    WNDCLASS wc{};
    wc.lpfnWndProc = DelivererProc;
    wc.lpszClassName = "TestCopyDeliverer";
    RegisterClass(&wc);
    deliverer_ =
        CreateWindow("TestCopyDeliverer", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_arrival = Arrival{};
    g_arrival.map = map_;
  }
  void TearDown() override {
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileAsx);
    MapViewReset();
    ViewHistoryClear();
    Program().quitWithoutAsking = FALSE;
    TestResetWindows();
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
  }
  // A view of another copy, due to arrive at the next pump.
  void ViewArrives(const WorldRect& view) {
    g_arrival.code = kCopyView;
    g_arrival.view = CopiesEncodeView(view);
    PostMessage(deliverer_, kDeliver, 0, 0);
  }
  void CloseArrives() {
    g_arrival.code = kCopyClose;
    PostMessage(deliverer_, kDeliver, 0, 0);
  }
  // Held while the loop ran: the view as it was, right after the message came.
  void ExpectHeld(const std::string& loop) {
    EXPECT_TRUE(g_arrival.delivered) << loop << ": the message never came";
    ExpectRect(g_arrival.viewJustAfter, before_, loop + ": applied inside the loop");
    ExpectRect(MapView().currentView, before_, loop + ": applied before the loop ended");
  }
  // After the loop the waiting view is taken on the next tick: fitted about its centre.
  void ExpectAppliedAfter(const std::string& loop) {
    TestAdvanceClock(1000);
    TestPumpMessages();
    const WorldRect& v = MapView().currentView;
    EXPECT_NEAR((v.xmin + v.xmax) / 2, 551000, 1) << loop;
    EXPECT_NEAR((v.ymin + v.ymax) / 2, 5481000, 1) << loop;
    EXPECT_EQ(ViewHistoryCount(), 1) << loop;
  }
  HWND map_ = nullptr;
  HWND deliverer_ = nullptr;
  WorldRect before_{};
};

const WorldRect kSent = R(550000, 552000, 5480000, 5482000);

TEST_F(CopiesHoldTest, AViewWaitsForThePickMenu) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 1000, "first");  // the pick's ids, clear of the commands
  AppendMenu(menu, MF_STRING, 1001, "second");
  ViewArrives(kSent);
  TestAnswerPopupMenu(1001);
  EXPECT_EQ(PickTrackMenu(map_, 10, 10, menu, 0, nullptr), 1);
  DestroyMenu(menu);
  ExpectHeld("pick menu");
  ExpectAppliedAfter("pick menu");
}

TEST_F(CopiesHoldTest, AViewWaitsForAProgressBoxOfAnotherWindow) {
  // The box's parent is not the map window, which stays enabled: only the hold keeps it.
  ProgressDialog progress;
  ProgNew(&progress);
  ASSERT_TRUE(ProgStart(&progress, deliverer_, 10, TRUE, FALSE));
  EXPECT_TRUE(IsWindowEnabled(map_));
  ViewArrives(kSent);
  for (int i = 0; i < 10; ++i) {
    ProgStep(&progress, 1);
    EXPECT_FALSE(ProgCheckCancel(&progress));
    TestAdvanceClock(300);  // the waiting message's retries come and find the box still up
  }
  ExpectHeld("progress box");
  ProgFinish(&progress);
  ExpectAppliedAfter("progress box");
}

TEST_F(CopiesHoldTest, AViewAndACloseWaitForAPrintJob) {
  TestClearPrinting();
  TestCapturePrinting();
  PRINTDLG pd;
  ASSERT_TRUE(PrnRunDialog(deliverer_, &pd, TRUE, TRUE));
  HDC dc = PrnCreateDC(&pd);
  ASSERT_NE(dc, nullptr);
  // The job's owner is another window (a stacked-profile window prints this way).
  ASSERT_EQ(PrintStartJob(deliverer_, dc, "held"), 1);
  EXPECT_TRUE(IsWindowEnabled(map_));
  ViewArrives(kSent);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(CheckDrawInterrupt(nullptr), 0);  // pumps, as between the items of a page
    TestAdvanceClock(300);
  }
  ExpectHeld("print job");
  CloseArrives();
  for (int i = 0; i < 5; ++i) {
    CheckDrawInterrupt(nullptr);
    TestAdvanceClock(300);
  }
  EXPECT_FALSE(Program().quitWithoutAsking) << "a close taken while the page was drawn";
  EXPECT_EQ(PrintEndJob(deliverer_, dc), 1);
  PrnRelease(&pd);
  EXPECT_EQ(TestPrintedPages().size(), 1u);
  // The close is posted with the view; it is taken off before it would close the window.
  TestAdvanceClock(1000);
  MSG msg;
  for (int i = 0; i < 50 && !Program().quitWithoutAsking; ++i)
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_CLOSE)
      DispatchMessage(&msg);
  EXPECT_TRUE(Program().quitWithoutAsking);
  EXPECT_TRUE(PeekMessage(&msg, map_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  const WorldRect& v = MapView().currentView;
  EXPECT_NEAR((v.xmin + v.xmax) / 2, 551000, 1);
  TestClearPrinting();
}

}  // namespace
