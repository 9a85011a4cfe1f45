// The progress dialog: the redraw rule, Cancel, the parent's state and elapsed time.
#include "library/progress.h"

#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// A ProgressDialog record is taken through its life: ProgNew prepares it, ProgStart opens the box
// and disables the parent, and ProgFinish or ProgDelete enables the parent again. In between,
// steps move the bar and ProgCheckCancel polls for a click. The fixture supplies a new parent
// window, whose enabled state shows whether start and end are balanced. The percentage rule is
// also tested alone, without a window.
class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TestProgressParent";
    RegisterClass(&wc);
    parent_ = CreateWindow("TestProgressParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  }
  void TearDown() override { TestResetWindows(); }
  HWND parent_ = nullptr;
};

TEST_F(ProgressTest, BarIsRedrawnOnlyWhenTheWholePercentageGrows) {
  ProgressDialog progress;
  ProgNew(&progress);
  ASSERT_TRUE(ProgStart(&progress, parent_, 200, TRUE, FALSE));
  EXPECT_FALSE(IsWindowEnabled(parent_));
  ProgCheckCancel(&progress);  // the first paint
  // Read after the poll, so that the first paint stays out of the differences below.
  int before = ProgRedrawCount(&progress);
  int redrawnAt = 0;
  // With a total of 200 a step is half a percent: position 1 gives 0, 2 gives 1 and 3 still gives
  // 1, so only even positions redraw.
  for (int i = 1; i <= 10; ++i) {
    int was = ProgRedrawCount(&progress);
    ProgStep(&progress, 1);
    if (ProgRedrawCount(&progress) > was) {
      EXPECT_EQ(i % 2, 0) << "redrawn at " << i;
      ++redrawnAt;
    }
  }
  EXPECT_EQ(redrawnAt, 5);  // at 2, 4, 6, 8 and 10
  EXPECT_EQ(ProgRedrawCount(&progress), before + 5);
  // The percentage falls from 5 to 0 here, so growth is not what causes this redraw.
  ProgSetPosition(&progress, 0);  // always redrawn
  EXPECT_EQ(ProgRedrawCount(&progress), before + 6);
  ProgSetText(&progress, 4, "%s", "ignored");
  ProgSetText(&progress, 2, "record %d", 17);
  char text[32];
  GetDlgItemText(ProgGetHwnd(&progress), 102, text, sizeof text);
  EXPECT_STREQ(text, "record 17");
  ProgFinish(&progress);
  EXPECT_TRUE(IsWindowEnabled(parent_));
  EXPECT_EQ(ProgGetHwnd(&progress), nullptr);
  // The elapsed text can still be read once the box is closed, and a run of under a second gives
  // zeros.
  EXPECT_STREQ(ProgGetElapsedText(&progress), "0:00:00");
}

TEST_F(ProgressTest, CancelIsSeenAtTheNextPoll) {
  ProgressDialog progress;
  ProgNew(&progress);
  ASSERT_TRUE(ProgStart(&progress, parent_, 10, TRUE, FALSE));
  EXPECT_FALSE(ProgCheckCancel(&progress));
  HWND cancel = GetDlgItem(ProgGetHwnd(&progress), IDCANCEL);
  ASSERT_NE(cancel, nullptr);
  // Posting only queues the click; it takes effect when the next ProgCheckCancel pumps messages.
  PostMessage(ProgGetHwnd(&progress), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
              reinterpret_cast<LPARAM>(cancel));
  EXPECT_TRUE(ProgCheckCancel(&progress));
  // Deleting without ProgFinish must also enable the parent, or its window would stay dead to
  // input.
  ProgDelete(&progress, 0);
  EXPECT_TRUE(IsWindowEnabled(parent_));
}

TEST_F(ProgressTest, ASecondStartClosesTheFirstBox) {
  ProgressDialog progress;
  ProgNew(&progress);
  ASSERT_TRUE(ProgStart(&progress, parent_, 10, TRUE, FALSE));
  HWND first = ProgGetHwnd(&progress);
  ASSERT_TRUE(ProgStart(&progress, parent_, 20, TRUE, TRUE));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_NE(ProgGetHwnd(&progress), nullptr);
  // Closing the first box must not leave the parent enabled while the second is open.
  EXPECT_FALSE(IsWindowEnabled(parent_));
  ProgFinish(&progress);
  EXPECT_TRUE(IsWindowEnabled(parent_));
}

// The box is on the screen while its parent is disabled, and its Cancel takes a click.
TEST_F(ProgressTest, BoxIsShownAndItsCancelTakesAClickWhileTheParentIsDisabled) {
  // The parent was created without WS_VISIBLE, so it has to be shown first.
  ShowWindow(parent_, SW_SHOWNORMAL);
  for (BOOL printer : {FALSE, TRUE}) {
    SCOPED_TRACE(printer ? "tovdlgprogprint" : "tovdlgprog");
    ProgressDialog progress;
    ProgNew(&progress);
    ASSERT_TRUE(ProgStart(&progress, parent_, 10, TRUE, printer));
    HWND box = ProgGetHwnd(&progress);
    EXPECT_FALSE(IsWindowEnabled(parent_));
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_TRUE(TestWidgetShown(box));
    EXPECT_FALSE(ProgCheckCancel(&progress));
    EXPECT_TRUE(TestClickWidget(GetDlgItem(box, IDCANCEL)));
    EXPECT_TRUE(ProgCheckCancel(&progress));
    ProgFinish(&progress);
    EXPECT_TRUE(IsWindowEnabled(parent_));
  }
}

TEST_F(ProgressTest, WithoutCancellingThereIsNoButtonAndNoPumping) {
  ProgressDialog progress;
  ProgNew(&progress);
  // The fourth argument is FALSE here, which leaves the box without a Cancel button.
  ASSERT_TRUE(ProgStart(&progress, parent_, 10, FALSE, FALSE));
  EXPECT_EQ(GetDlgItem(ProgGetHwnd(&progress), IDCANCEL), nullptr);
  EXPECT_FALSE(ProgCheckCancel(&progress));
  ProgFinish(&progress);
}

TEST(ProgressPercentTest, ZeroTotalAndOvershoot) {
  EXPECT_EQ(ProgPercent(5, 0), 0);
  // 3 of 200 is 1.5 percent, cut to 1. A zero total gives 0 instead of dividing, and an overshoot
  // is not held at 100.
  EXPECT_EQ(ProgPercent(3, 200), 1);
  EXPECT_EQ(ProgPercent(300, 200), 150);
}

}  // namespace
