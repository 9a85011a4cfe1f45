// The rubber band: its arithmetic, its keys, and the modal loop driven by queued input.
#include "library/rubberband.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

bool Same(const RECT& r, LONG l, LONG t, LONG rt, LONG b) {
  return r.left == l && r.top == t && r.right == rt && r.bottom == b;
}

// The band starts as (40, 30)-(360, 270), 320 by 240. The aspect is height over width, hence 0.75.
RubberBand Band400x300() {
  RubberBand rb;
  rb.aspect = 0.75f;
  rb.band = RubberInitialBand(RECT{0, 0, 400, 300});
  return rb;
}

TEST(RubberBandMaths, InitialBandIsInsetByATenth) {
  EXPECT_TRUE(Same(RubberInitialBand(RECT{0, 0, 400, 300}), 40, 30, 360, 270));
  EXPECT_TRUE(
      Same(RubberInitialBand(RECT{100, 50, 119, 59}), 101, 50, 118, 59));  // 1.9 -> 1, 0.9 -> 0
}

// When zooming, a positive move pushes both opposite edges outwards, so the size changes by twice
// dx or dy times the step; when panning, the whole band shifts and positive dy is down. In the
// tie, a vertical move of 2 gives a height of 244, where following the width of 324 would give
// 243.
TEST(RubberBandMaths, MovementsTable) {
  struct Case {
    int kind;
    BOOL zoom;
    BOOL freeAspect;
    int step, dx, dy;
    int outcome;
    RECT expected;
  } cases[] = {
      {kRubberRect, TRUE, FALSE, 1, 1, 0, kRubberMoved, {39, 30, 361, 270}},  // height follows the
                                                                              // width
      {kRubberRect, TRUE, FALSE, 1, 0, 1, kRubberMoved, {39, 29, 361, 271}},  // width follows the
                                                                              // height
      {kRubberRect, TRUE, FALSE, 1, 2, 2, kRubberMoved, {38, 28, 362, 272}},  // a tie counts as
                                                                              // vertical
      {kRubberRect, TRUE, TRUE, 20, 1, 0, kRubberMoved, {20, 30, 380, 270}},  // free aspect: one
                                                                              // axis
      {kRubberRect, FALSE, FALSE, 20, -1, 1, kRubberMoved, {20, 50, 340, 290}},    // pan
      {kRubberYRange, FALSE, FALSE, 1, 5, 0, kRubberRefused, {40, 30, 360, 270}},  // dx dropped
      {kRubberXRange, FALSE, FALSE, 1, 3, 7, kRubberMoved, {43, 30, 363, 270}},    // dy dropped
  };
  for (const Case& c : cases) {
    RubberBand rb = Band400x300();
    rb.kind = c.kind;
    rb.zoom = c.zoom;
    rb.freeAspect = c.freeAspect;
    rb.step = c.step;
    EXPECT_EQ(RubberApplyMove(&rb, c.dx, c.dy), c.outcome) << c.dx << "," << c.dy;
    EXPECT_TRUE(Same(rb.band, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
        << rb.band.left << " " << rb.band.top << " " << rb.band.right << " " << rb.band.bottom;
  }
}

TEST(RubberBandMaths, FreeAspectFollowsTheBandAndTheRangeIsHeld) {
  RubberBand rb = Band400x300();
  rb.freeAspect = TRUE;
  ASSERT_EQ(RubberApplyMove(&rb, 0, 60), kRubberMoved);
  // With a free aspect the height grows by 2 * 60 to 360 while the width stays 320, and the new
  // ratio is stored in the band.
  EXPECT_FLOAT_EQ(rb.aspect, 360.0f / 320.0f);
  rb.zoom = FALSE;
  rb.step = 20;
  // From a right edge of 360, at most 1620 whole steps of 20 fit below 32767, so 1700 tries are
  // sure to reach the limit.
  for (int i = 0; i < 1700; ++i) RubberApplyMove(&rb, 1, 0);
  EXPECT_LE(rb.band.right, 32767);
  EXPECT_EQ(RubberApplyMove(&rb, 1, 0), kRubberRefused);

  RubberBand flat;  // a window without height
  // With aspect 0 no width can be worked out from a height, so moves on both axes must be refused.
  flat.aspect = 0.0f;
  flat.band = RubberInitialBand(RECT{0, 0, 400, 0});
  EXPECT_EQ(RubberApplyMove(&flat, 0, 1), kRubberRefused);
  EXPECT_EQ(RubberApplyMove(&flat, 1, 0), kRubberRefused);
}

// At step 20 a move takes 40 off the width. When that no longer fits, the step drops to 1 and
// moves take 2, down to the smallest band. At step 1 throughout, going from 320 to 4 would use 158
// of the 200 tries and leave 42 refusals, so more than 100 also proves that the long steps were
// taken.
TEST(RubberBandMaths, ShrinkLadderSlowsOnceAndStopsAtFourByTwo) {
  RubberBand rb = Band400x300();
  rb.step = 20;
  int slowed = 0, refused = 0;
  for (int i = 0; i < 200; ++i) {
    int before = rb.band.right - rb.band.left;
    int outcome = RubberApplyMove(&rb, -1, 0);
    if (outcome == kRubberMovedAfterSlowing) ++slowed;
    if (outcome == kRubberRefused) ++refused;
    int after = rb.band.right - rb.band.left;
    if (outcome == kRubberMoved) {
      // The step is read after the move. The one move that slows down has its own outcome and is
      // left out here.
      EXPECT_EQ(before - after, rb.step == 20 ? 40 : 2);
    }
  }
  EXPECT_EQ(slowed, 1);
  EXPECT_GT(refused, 100);
  EXPECT_EQ(rb.step, 1);
  EXPECT_EQ(rb.band.right - rb.band.left, 4);
  EXPECT_EQ(rb.band.bottom - rb.band.top, 2);
}

// Up grows the band when zooming but moves it towards smaller y when panning, so dy changes sign
// with the mode. The diagonal keys do nothing when zooming.
TEST(RubberBandMaths, KeysMoveByMode) {
  struct Case {
    int vk;
    BOOL zoom;
    int what, dx, dy;
  } cases[] = {
      {VK_UP, TRUE, kRubberKeyMove, 0, 1},        {'8', FALSE, kRubberKeyMove, 0, -1},
      {VK_NUMPAD2, TRUE, kRubberKeyMove, 0, -1},  {VK_NEXT, FALSE, kRubberKeyMove, 1, 1},
      {VK_NUMPAD1, FALSE, kRubberKeyMove, -1, 1}, {'7', FALSE, kRubberKeyMove, -1, -1},
      {VK_HOME, TRUE, kRubberKeyNothing, 0, 0},   {VK_NUMPAD9, TRUE, kRubberKeyNothing, 0, 0},
      {'H', TRUE, kRubberKeyHelp, 0, 0},          {VK_F5, FALSE, kRubberKeyHelp, 0, 0},
  };
  for (const Case& c : cases) {
    // Values no key yields, so that a key without a movement is seen to write zeros.
    int dx = 9, dy = 9;
    EXPECT_EQ(RubberKeyMovement(c.vk, c.zoom, &dx, &dy), c.what) << c.vk;
    EXPECT_EQ(dx, c.dx) << c.vk;
    EXPECT_EQ(dy, c.dy) << c.vk;
  }
}

// The loop under test is modal, so a test queues its input first and then calls Run, which takes
// the messages in that order. Each test must end its queue with a key or button that leaves the
// loop.
class RubberBandLoop : public ::testing::Test {
 protected:
  HWND w = nullptr;
  void SetUp() override {
    TestResetWindows();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "TestRubberBand";
    RegisterClass(&wc);
    // A plain popup has no frame, so its client area is the full 400 by 300 and the band starts at
    // (40, 30)-(360, 270).
    w = CreateWindow("TestRubberBand", "Map", WS_POPUP | WS_VISIBLE, 30, 40, 400, 300, nullptr,
                     nullptr, nullptr, nullptr);
    UpdateWindow(w);
    // Empties the queue, so that the tests' own messages come first and the pictures they take
    // show a painted window.
    TestPumpMessages();
  }
  void TearDown() override {
    // An answer left over means that an expected message box did not appear.
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestResetWindows();
  }
  void Key(int vk) { PostMessage(w, WM_KEYDOWN, WPARAM(vk), 0); }
  BOOL Run(int mode, int label, RECT* out) {
    return ViewZoomPanCursor(w, mode, label, PS_SOLID, RGB(255, 0, 0), PS_DOT, RGB(0, 0, 255), out);
  }
};

TEST_F(RubberBandLoop, SelectsWithEnterAndLeavesThePixelsAsTheyWere) {
  TestImage before = TestCaptureWindow(w);
  Key(VK_RIGHT);
  Key(VK_RETURN);
  RECT out{};
  EXPECT_TRUE(Run(2, -1, &out));
  // Without Space the step is 1: the width grows by one pixel on either side, and the 0.75 this
  // asks of the top and bottom edges is dropped.
  EXPECT_TRUE(Same(out, 39, 30, 361, 270));
  EXPECT_EQ(TestCaptureWindow(w).pixels, before.pixels);
  EXPECT_EQ(GetCapture(), nullptr);
  char caption[20];
  GetWindowText(w, caption, sizeof caption);
  EXPECT_STREQ(caption, "Map");
}

TEST_F(RubberBandLoop, CyclesAndLabelsAreErasedToo) {
  TestImage before = TestCaptureWindow(w);
  // Space sets the step to 20. Left gives (60, 45)-(340, 255), Up after Tab (60, 25)-(340, 275),
  // and the keypad 5 switches to panning for Page Up. The letter keys leave the rectangle alone.
  for (int vk : {VK_SPACE, int('C'), int('L'), int('T'), VK_LEFT, int('R'), VK_TAB, VK_UP,
                 VK_NUMPAD5, VK_PRIOR, int('C'), int('T'), int('T')})
    Key(vk);
  PostMessage(w, WM_RBUTTONDOWN, 0, MAKELPARAM(200, 150));
  RECT out{};
  EXPECT_TRUE(Run(3, 6, &out));
  EXPECT_EQ(TestCaptureWindow(w).pixels, before.pixels);
  // Step 20: Left shrinks the band to 280 x 210; Up then grows only its height by 40 (Tab
  // freed the aspect); the pan moves it 20 right and up.
  EXPECT_TRUE(Same(out, 80, 5, 360, 255));
}

TEST_F(RubberBandLoop, MouseMovesAreDeltasFromTheCentre) {
  // Up and to the right grows the zoom band; after the toggle, a move pans. Moves queued
  // before any other input are stale and dropped.
  PostMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
  // Ends the stretch in which mouse moves are dropped, without changing the band itself.
  Key(VK_NUMLOCK);
  // The client centre is (200, 150), so this is 10 right and 5 up. The larger, horizontal part
  // leads: the width becomes 340, and the 7.5 due at top and bottom is cut to 7, giving (30,
  // 23)-(370, 277).
  PostMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(210, 145));
  PostMessage(w, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 150));
  PostMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(203, 154));
  PostMessage(w, WM_RBUTTONDOWN, 0, MAKELPARAM(200, 150));
  RECT out{};
  EXPECT_TRUE(Run(2, -1, &out));
  EXPECT_TRUE(Same(out, 30 + 3, 23 + 4, 370 + 3, 277 + 4));
}

TEST_F(RubberBandLoop, MiddleButtonCancelsButStillWritesTheBand) {
  Key(VK_SPACE);
  Key(VK_RIGHT);
  PostMessage(w, WM_MBUTTONDOWN, 0, MAKELPARAM(200, 150));
  RECT out{};
  EXPECT_FALSE(Run(0, -1, &out));
  // Step 20 on either side: the caller's rectangle is written even though the result is FALSE.
  EXPECT_EQ(out.left, 20);
  EXPECT_EQ(out.right, 380);
}

TEST_F(RubberBandLoop, TabAndSquareDependOnTheMode) {
  TestAnswerMessageBox(IDOK, "not available");
  int beeps = MessageBeepCount();
  Key(VK_TAB);
  Key('1');
  Key('H');
  // Answers are used in the order they are given. Queuing this one after the keys is fine, because
  // the keys wait until Run.
  TestAnswerMessageBox(IDOK, "Toggle mode:");
  Key(VK_ESCAPE);
  RECT out{};
  EXPECT_FALSE(Run(2, -1, &out));
  EXPECT_TRUE(Same(out, 40, 30, 360, 270));
  EXPECT_EQ(MessageBeepCount() - beeps, 2);
  ASSERT_EQ(TestLastMessageBoxes().size(), 2u);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, "Zoom/Pan Cursor: Variable Aspect Ratio");
  EXPECT_EQ(TestLastMessageBoxes()[1].caption, "Help for Zoom/Pan cursor");

  Key('1');
  Key(VK_UP);
  Key(VK_RETURN);
  EXPECT_TRUE(Run(3, -1, &out));
  EXPECT_TRUE(Same(out, 40, 29, 280, 271));  // squared to 240, then only the height grows
}

// Up at step 20 makes the height 280. The width for it is 373.3, so each side moves by 26.67, cut
// to 26. Panning left by 20 gives -6 to 366, and the negative edge is clipped to 0.
TEST_F(RubberBandLoop, SelectAreaIsClippedToTheClient) {
  Key(VK_SPACE);
  Key(VK_UP);  // (14, 10)-(386, 290)
  Key(VK_NUMPAD5);
  Key(VK_LEFT);
  Key(VK_RETURN);
  RECT out{};
  EXPECT_TRUE(ViewSelectArea(w, PS_SOLID, RGB(0, 0, 0), PS_SOLID, RGB(0, 0, 0), &out));
  EXPECT_TRUE(Same(out, 0, 10, 366, 290));
}

TEST_F(RubberBandLoop, BoxesShowOverAWindowWithoutTheBandAndOthersMessagesSurvive) {
  TestImage before = TestCaptureWindow(w);
  bool sawBox = false;
  // No answer is queued for the box that H opens, so this handler runs in its place, in the middle
  // of the band's loop.
  TestSetFailureHandler([&](const std::string&) {
    // The box's own loop may repaint the window: the band must be off it by then.
    sawBox = true;
    EXPECT_EQ(TestCaptureWindow(w).pixels, before.pixels);
    EXPECT_EQ(GetCapture(), nullptr);
    char caption[100];
    GetWindowText(w, caption, sizeof caption);
    EXPECT_STREQ(caption, "H=help, LEFT BUTTON=toggle zoom/pan, RIGHT BUTTON=select, ESC=quit");
    // Values of its own, to show that the refused inner call leaves the rectangle untouched.
    RECT nested{1, 2, 3, 4};
    EXPECT_FALSE(Run(2, -1, &nested));  // one band at a time
    EXPECT_TRUE(Same(nested, 1, 2, 3, 4));
  });
  // A message that is not input for the band; it must still be in the queue for its owner after
  // the loop ends.
  PostMessage(w, WM_COMMAND, 42, 0);
  PostMessage(w, WM_TIMER, 123, 0);
  Key(VK_RIGHT);
  Key('H');
  Key(VK_RETURN);
  RECT out{};
  EXPECT_TRUE(Run(2, 4, &out));
  // The handler refers to locals of this test, so it must be gone before they are.
  TestSetFailureHandler(nullptr);
  EXPECT_TRUE(sawBox);
  EXPECT_TRUE(Same(out, 39, 30, 361, 270));
  EXPECT_EQ(TestCaptureWindow(w).pixels, before.pixels);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 42u);
}

}  // namespace
