// The flight-line pick on a three-line survey: the distance to a chord, the nearest displayed
// line, hidden lines never picked, the box and its answers, the XOR highlight broken at gaps
// and gone afterwards, and the stacked profiles that OK opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/view/mapview.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/msgbox.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/map_window.h"
#include "tests/survey_lines/stp_fixture.h"

namespace {

TEST(PickSegment, SquaredDistanceToTheSegment) {
  struct Case {
    FloatPoint p, a, b;
    float d2;
  } cases[] = {
      {{5, 3}, {0, 0}, {10, 0}, 9},     // the foot within the segment
      {{13, 4}, {0, 0}, {10, 0}, 25},   // beyond the end: to the end point
      {{-3, -4}, {0, 0}, {10, 0}, 25},  // before the start
      {{3, 4}, {0, 0}, {0, 0}, 25},     // first and last point the same
      {{5, 0}, {-5, 0}, {5, 10}, 50},   // a slanting chord
  };
  for (const Case& c : cases) EXPECT_NEAR(PickSegmentDistSq(c.p, c.a, c.b), c.d2, 1e-3);
}

class PickFlightTest : public StpSurveyTest {
 protected:
  PickFlightTest() : StpSurveyTest("pickflight") {}
  void SetUp() override {
    StpSurveyTest::SetUp();
    TestResetWindows();
    MapState() = MapWindowState{};
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    // Three lines north, 2 km apart; the middle one has an undefined fix.
    StpTestLine middle = StpLineOf("L2", 2, 503000, 3000000, 0, 1000, 5);
    middle.x[2] = kStpU;
    Load({StpLineOf("L1", 1, 501000, 3000000, 0, 1000, 5), middle,
          StpLineOf("L3", 3, 505000, 3000000, 0, 1000, 5)});
    MapScale s;  // 1:100 000 from (500 000, 2 999 000)
    s.scale = 100000;
    s.worldX = 500000, s.worldY = 2999000;
    s.clipXmin = 500000, s.clipXmax = 510000, s.clipYmin = 2999000, s.clipYmax = 3006000;
    MapSetScale(&s);
    TestPumpMessages();
  }
  void TearDown() override {
    StpDestroyAllWindows(map_);
    FdlRemoveAll();
    TestResetWindows();
    StpSurveyTest::TearDown();
  }
  // The client point of a world point.
  POINT Client(float x, float y) { return TestMapClientPoint(map_, x, y); }
  HWND map_ = nullptr;
};

TEST_F(PickFlightTest, TheNearestDisplayedChordWithItsBox) {
  TestAnswerMessageBox(IDOK, "Line: 'L2'   (2)   (5 points)\nDirection: 'forward',  Type='normal'");
  EXPECT_EQ(PickFlightLine(map_, Client(503400, 3001000)), 1);
  const TestMessageBoxSeen& box = TestLastMessageBoxes().back();
  EXPECT_EQ(box.caption, "Picked flight line");
  EXPECT_NE(box.text.find("Easting= [503000 , 503000] m\nNorthing=[3000000 , 3004000] m"),
            std::string::npos);
  EXPECT_NE(box.text.find("\n\nDisplay stacked profile data for this line ?"), std::string::npos);
  EXPECT_EQ(box.style & MB_OKCANCEL, UINT(MB_OKCANCEL));
  // Far away from everything: still the nearest, L3.
  TestAnswerMessageBox(IDOK, "Line: 'L3'");
  EXPECT_EQ(PickFlightLine(map_, Client(509000, 3005500)), 2);
  // Odd lines hidden: the click beside L3 picks L2.
  FlightOptions().odd = 0;
  TestAnswerMessageBox(IDOK, "Line: 'L2'");
  EXPECT_EQ(PickFlightLine(map_, Client(505100, 3002000)), 1);
  // Nothing displayed: a beep and no box.
  FlightOptions().even = 0;
  const int beeps = MessageBeepCount();
  EXPECT_EQ(PickFlightLine(map_, Client(505100, 3002000)), -1);
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
}

TEST_F(PickFlightTest, CancelOpensNothingAndTheHighlightIsGone) {
  const TestImage before = TestCaptureWindow(map_);
  std::vector<GdiCall> calls;
  TestRecordWindow(map_, &calls);
  TestAnswerMessageBox(IDCANCEL, "Line: 'L2'");
  EXPECT_EQ(PickFlightLine(map_, Client(503100, 3001000)), -1);
  TestStopRecordingWindow(map_);
  const TestImage after = TestCaptureWindow(map_);
  EXPECT_EQ(before.pixels, after.pixels);
  EXPECT_EQ(MapState().stpWindowCount, 0);
  // Drawn twice with XOR, each time in two runs around the undefined fix.
  int xor_ = 0, lines = 0;
  for (const GdiCall& c : calls) {
    if (c.name == "SetROP2" && !c.args.empty() && c.args[0] == R2_XORPEN) ++xor_;
    if (c.name == "Polyline" || c.name == "MoveToEx") ++lines;
  }
  EXPECT_EQ(xor_, 2);
  EXPECT_EQ(lines, 4);
}

TEST_F(PickFlightTest, OkOpensTheLinesStackedProfiles) {
  TestAnswerMessageBox(IDOK, "Line: 'L1'");
  MapPickFlightLine(map_, Client(501000, 3000500));
  TestPumpMessages();
  EXPECT_EQ(MapState().stpWindowCount, 1);
  // Map command 702 only tells how.
  TestAnswerMessageBox(IDOK, "Use the RIGHT mouse button.");
  EXPECT_EQ(PickFlightLineCommand(map_, 1), -1);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Picking flight lines With the mouse");
}

}  // namespace
