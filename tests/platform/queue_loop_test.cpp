// The message queue and loop: order, filters, WM_QUIT, timers, sent messages, registered
// messages and MulDiv.
#include <QCoreApplication>
#include <QTimer>

#include "tests/support/window_log.h"

namespace {

using QueueTest = WindowTest;

TEST_F(QueueTest, PostedMessagesKeepOrderAndHonourFilters) {
  HWND a = TopLevel(), b = TopLevel();
  // Drains what creating the windows has queued, so that only the posts below are left to check.
  TestPumpMessages();
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(a, WM_USER + 3, 3, 0);
  PostMessage(nullptr, WM_USER + 4, 4, 0);
  MSG m;
  // A filter may take a message from the middle of the queue; the ones before it keep their
  // places.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  // Both ends of the message range count. PM_NOREMOVE leaves WM_USER + 3 queued, so it turns up
  // again in the last GetMessage.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 4, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 3);
  ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 4);  // -1: messages without a window
  EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 3);
  EXPECT_EQ(m.hwnd, a);
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x999999), WM_USER, 0, 0));
}

TEST_F(QueueTest, QuitEndsGetMessageAfterPostedWork) {
  HWND a = TopLevel();
  TestPumpMessages();
  PostMessage(a, WM_USER, 0, 0);
  // The quit request waits for messages already posted: the first GetMessage still returns
  // WM_USER, and the second returns FALSE with the exit code in wParam.
  PostQuitMessage(7);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER));
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  PostQuitMessage(3);
  // Pumping returns the exit code when it meets a quit and -1 when there is none. The second call
  // shows that the quit was used up.
  EXPECT_EQ(TestPumpMessages(), 3);
  EXPECT_EQ(TestPumpMessages(), -1);
}

std::vector<UINT_PTR> g_timerCalls;
void CALLBACK OnTimer(HWND, UINT msg, UINT_PTR id, DWORD) {
  if (msg == WM_TIMER) g_timerCalls.push_back(id);
}

TEST_F(QueueTest, TimersFireWhenDueOnceAndStopWhenKilled) {
  HWND a = TopLevel();
  TestPumpMessages();
  EXPECT_EQ(SetTimer(a, 5, 100, nullptr), 5u);
  // Without a window the id passed in is ignored and the system picks one, so the returned value
  // must be kept for KillTimer.
  UINT_PTR thread = SetTimer(nullptr, 0, 50, OnTimer);
  ASSERT_NE(thread, 0u);
  g_timerCalls.clear();
  WindowLog::Seen().clear();
  // At 60 ms only the 50 ms timer is due. The next step reaches 120 ms, past the window timer's
  // 100 and the other timer's second turn, which makes the two calls counted at the end.
  TestAdvanceClock(60);
  TestPumpMessages();
  EXPECT_EQ(g_timerCalls, std::vector<UINT_PTR>{thread});
  EXPECT_TRUE(WindowLog::Only(WM_TIMER).empty());
  TestAdvanceClock(60);
  TestPumpMessages();
  auto ticks = WindowLog::Only(WM_TIMER);
  ASSERT_EQ(ticks.size(), 1u);  // one WM_TIMER however late the loop is
  EXPECT_EQ(ticks[0].wParam, 5u);
  EXPECT_TRUE(KillTimer(a, 5));
  EXPECT_FALSE(KillTimer(a, 5));
  KillTimer(nullptr, thread);
  TestAdvanceClock(500);
  TestPumpMessages();
  EXPECT_EQ(WindowLog::Only(WM_TIMER).size(), 1u);
  EXPECT_EQ(g_timerCalls.size(), 2u);
}

TEST_F(QueueTest, GetMessageWaitsInTheEventLoopForARealTimer) {
  HWND a = TopLevel();
  TestPumpMessages();
  // Here the 15 ms pass in real time, without TestAdvanceClock, so GetMessage really has to wait.
  // Other messages that arrive first are dispatched along the way.
  SetTimer(a, 9, 15, nullptr);
  MSG m;
  do {
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    DispatchMessage(&m);
  } while (m.message != WM_TIMER);
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_EQ(m.hwnd, a);
}

// Wake-ups are asked once until the loop runs; one spent by another event loop in between
// must not leave a later wait asleep with a message posted during it.
TEST_F(QueueTest, MessagesPostedWhileTheLoopWaitsWakeIt) {
  HWND a = TopLevel();
  TestPumpMessages();
  PostMessage(a, WM_USER, 0, 0);
  QCoreApplication::processEvents();  // spends the wake-up outside the queue's loop
  // The callback runs only when an event loop does, so both posts arrive while the second
  // GetMessage below is waiting.
  QTimer::singleShot(20, [a] {
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(a, WM_USER + 2, 0, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER));
  for (UINT want : {WM_USER + 1, WM_USER + 2}) {
    // Messages below WM_USER may come in between; they are dispatched and passed over, as only the
    // order of the posted ones matters.
    do {
      ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
      if (m.message < WM_USER) DispatchMessage(&m);
    } while (m.message < WM_USER);
    EXPECT_EQ(m.message, want);
  }
}

TEST_F(QueueTest, SendMessageCallsDirectlyAndNests) {
  HWND a = TopLevel();
  std::vector<int> depth;
  int level = 0;
  // The handler holds depth and level by reference, so it must not be called once this test has
  // returned.
  WindowLog::Handlers()[WM_USER] = [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
    ++level;
    depth.push_back(level);
    LRESULT r = w > 0 ? SendMessage(h, WM_USER, w - 1, 0) + 1 : 100;
    --level;
    return r;
  };
  // Each send runs inside the one before it: w goes 3, 2, 1, 0, the innermost returns 100 and the
  // three outer calls add 1 each, giving 103 at a depth of 4.
  EXPECT_EQ(SendMessage(a, WM_USER, 3, 0), 103);
  EXPECT_EQ(depth, (std::vector<int>{1, 2, 3, 4}));
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, a, WM_USER, WM_USER, PM_NOREMOVE));  // nothing was queued
  EXPECT_EQ(SendMessage(reinterpret_cast<HWND>(0x999999), WM_USER, 0, 0), 0);
}

TEST_F(QueueTest, RegisteredMessagesAreStableAndDistinct) {
  UINT help = RegisterWindowMessage("commdlg_help");
  // Registered messages start at 0xC000, clear of the WM_USER range. Names are compared without
  // regard to case, and an empty name gives 0.
  EXPECT_GE(help, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("commdlg_help"), help);
  EXPECT_EQ(RegisterWindowMessage("COMMDLG_HELP"), help);
  EXPECT_NE(RegisterWindowMessage("KestrovOther"), help);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesTheImpossible) {
  // 7 * 3 / 2 is 10.5 and gives 11, and -10.5 gives -11. A zero divisor or a result beyond 32 bits
  // gives -1: 0x40000000 * 4 / 2 is 0x80000000, one too many. In the last case the product is
  // 10,000,000,000 but the quotient fits, so the multiplication has to be done in more than 32
  // bits.
  struct Case {
    int a, b, c, expected;
  } cases[] = {{7, 3, 2, 11},          {-7, 3, 2, -11},        {7, -3, 2, -11},
               {5, 1, 2, 3},           {-5, 1, 2, -3},         {10, 10, 3, 33},
               {2, 1, 3, 1},           {1, 1, 3, 0},           {1, 1, 0, -1},
               {0x7FFFFFFF, 2, 1, -1}, {0x40000000, 4, 2, -1}, {100000, 100000, 100000, 100000}};
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
