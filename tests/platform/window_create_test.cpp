// Window creation and destruction, classes, window longs, subclassing and the window tree.
#include <QApplication>
#include <QCloseEvent>
#include <set>

#include "platform/window/window_internal.h"
#include "tests/support/window_log.h"

namespace {

using CreateTest = WindowTest;

// v comes by value, so the caller's list stays whole. Used to leave out messages whose number and
// place a test does not fix.
std::vector<UINT> Without(std::vector<UINT> v, std::set<UINT> drop) {
  std::erase_if(v, [&](UINT m) { return drop.count(m) > 0; });
  return v;
}

TEST_F(CreateTest, MessagesBeforeCreateReachTheProcedureInOrder) {
  // A made-up address that is compared but not read, to follow lpCreateParams into both creation
  // messages.
  void* param = reinterpret_cast<void*>(0x1234);
  LPVOID seenInCreate = nullptr, seenInNcCreate = nullptr;
  // The answer decides whether creation goes on, so it is left to DefWindowProc; for WM_CREATE
  // below, 0 means go on and -1 would refuse.
  WindowLog::Handlers()[WM_NCCREATE] = [&](HWND h, WPARAM w, LPARAM l) {
    seenInNcCreate = reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams;
    return DefWindowProc(h, WM_NCCREATE, w, l);
  };
  WindowLog::Handlers()[WM_CREATE] = [&](HWND, WPARAM, LPARAM l) {
    seenInCreate = reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams;
    return LRESULT(0);
  };
  HWND h = CreateWindow(kClass, "T", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                        param);
  ASSERT_TRUE(IsWindow(h));
  std::vector<UINT> msgs = WindowLog::MessagesOf(h);
  ASSERT_GE(msgs.size(), 6u);
  EXPECT_EQ(std::vector<UINT>(msgs.begin(), msgs.begin() + 4),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
  // WM_WINDOWPOSCHANGED may come in among these; only the order of WM_SIZE and WM_MOVE is fixed.
  std::vector<UINT> after = Without({msgs.begin() + 4, msgs.end()}, {WM_WINDOWPOSCHANGED});
  EXPECT_EQ(after, (std::vector<UINT>{WM_SIZE, WM_MOVE}));
  EXPECT_EQ(seenInCreate, param);
  EXPECT_EQ(seenInNcCreate, param);
  EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(CreateTest, RefusedCreationLeavesNoWindow) {
  for (UINT refuse : {WM_NCCREATE, WM_CREATE}) {
    SCOPED_TRACE(refuse);
    // Both stores outlive a pass of the loop: the old handler would still refuse, and front()
    // below would return the first pass's window.
    WindowLog::Handlers().clear();
    WindowLog::Seen().clear();
    WindowLog::Handlers()[refuse] = [&](HWND, WPARAM, LPARAM) {
      return refuse == WM_CREATE ? LRESULT(-1) : LRESULT(FALSE);
    };
    EXPECT_EQ(TopLevel(), nullptr);
    ASSERT_FALSE(WindowLog::Seen().empty());
    // CreateWindow returned null, so the handle has to come from the log. It must be dead by now,
    // with WM_NCDESTROY as its last message.
    HWND h = WindowLog::Seen().front().hwnd;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(WindowLog::Seen().back().msg, UINT(WM_NCDESTROY));
  }
}

TEST_F(CreateTest, DestroyTellsTheParentFirstAndFreesItLast) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 0, 0, 10, 10);
  HWND a1 = Child(a, 3, 0, 0, 5, 5);
  HWND popup =
      CreateWindow(kClass, "owned", WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  WindowLog::Seen().clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const SeenMessage& s : WindowLog::Seen())
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) order.push_back({s.hwnd, s.msg});
  // Owned windows go first; then the parent hears WM_DESTROY, its children are destroyed
  // whole (newest first, as the z-order has them), and the parent's WM_NCDESTROY ends it.
  std::vector<std::pair<HWND, UINT>> expected = {
      {popup, WM_DESTROY}, {popup, WM_NCDESTROY}, {top, WM_DESTROY}, {b, WM_DESTROY},
      {b, WM_NCDESTROY},   {a, WM_DESTROY},       {a1, WM_DESTROY},  {a1, WM_NCDESTROY},
      {a, WM_NCDESTROY},   {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND h : {top, a, b, a1, popup}) EXPECT_FALSE(IsWindow(h));
  HWND again = TopLevel();
  // A freed handle is not given out again straight away, so one kept past its window's end does
  // not name the new window.
  for (HWND h : {top, a, b, a1, popup}) EXPECT_NE(again, h);
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(GetWindowLongPtr(top, GWL_STYLE), 0);
}

// Handles are found by index: what lies between, before or after live handles is no window.
TEST_F(CreateTest, HandlesThatAreNotWindowsAreRefused) {
  HWND top = TopLevel();
  auto at = [top](std::intptr_t delta) {
    return reinterpret_cast<HWND>(reinterpret_cast<std::intptr_t>(top) + delta);
  };
  WindowLog::Seen().clear();
  // In turn: four values just past a live handle, one far above, one far below, a small number and
  // null. None may reach a window procedure, which the empty log below confirms.
  for (HWND h : {at(1), at(2), at(3), at(4), at(1 << 20), at(-(std::intptr_t(1) << 40)),
                 reinterpret_cast<HWND>(std::uintptr_t(4)), HWND(nullptr)}) {
    EXPECT_FALSE(IsWindow(h)) << h;
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0) << h;
    EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE), 0) << h;
  }
  EXPECT_TRUE(WindowLog::Seen().empty());
  EXPECT_TRUE(IsWindow(top));
}

TEST_F(CreateTest, RegisteringAgainKeepsTheFirstClass) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = kClass;
  // Zero says that the name is taken, though the new procedure differs; the first one must stay in
  // place.
  EXPECT_EQ(RegisterClass(&wc), 0);
  WNDCLASS info;
  ASSERT_TRUE(GetClassInfo(nullptr, "ktestlog", &info));
  EXPECT_EQ(info.lpfnWndProc, &WindowLog::Proc);
  HWND h = TopLevel();
  char name[32];
  EXPECT_EQ(GetClassName(h, name, sizeof name), 8);
  EXPECT_STREQ(name, kClass);
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

TEST_F(CreateTest, WindowLongsHoldWholePointers) {
  HWND h = TopLevel();
  // Both values need more than 32 bits, so storage in a 32-bit long would cut them.
  LONG_PTR p1 = LONG_PTR(0x7FFF12345678), p2 = LONG_PTR(0x7FFE87654321);
  SetWindowLongPtr(h, 0, p1);
  // Extra bytes are counted in fours but each slot keeps a whole pointer: offsets 0 and 4 hold p1
  // and p2 without overlap, and offset 8 lies past the end, where nothing is stored and 0 comes
  // back.
  SetWindowLong(h, 4, p2);  // 8 extra bytes: two slots
  EXPECT_EQ(GetWindowLong(h, 0), p1);
  EXPECT_EQ(GetWindowLongPtr(h, 4), p2);
  EXPECT_EQ(SetWindowLongPtr(h, 8, 5), 0);  // past the extra bytes
  EXPECT_EQ(GetWindowLongPtr(h, 8), 0);
  SetWindowLongPtr(h, GWL_USERDATA, p1);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_USERDATA), p1);
  HWND c = Child(h, 321, 0, 0, 5, 5);
  EXPECT_EQ(GetDlgCtrlID(c), 321);
  EXPECT_EQ(GetWindowLongPtr(c, GWL_ID), 321);
  EXPECT_TRUE(GetWindowLongPtr(c, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(SetProp(h, "ctovSUBCLASS-lo", reinterpret_cast<HANDLE>(7)));
  EXPECT_EQ(GetProp(h, "ctovSUBCLASS-lo"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(RemoveProp(h, "ctovSUBCLASS-lo"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(GetProp(h, "ctovSUBCLASS-lo"), nullptr);
}

// Two subclasses installed on one window, each passing on to the procedure it replaced.
std::vector<std::string> g_chain;
// The replaced procedures are kept at file scope because a window procedure is a plain function
// and cannot carry them as captures.
WNDPROC g_prev1 = nullptr, g_prev2 = nullptr;
// Two messages are noted, to keep the chain short, but all are passed on, since a message held
// back here would not reach the class.
LRESULT CALLBACK Sub1(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN || m == WM_USER) g_chain.push_back("sub1");
  return CallWindowProc(g_prev1, h, m, w, l);
}
LRESULT CALLBACK Sub2(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN || m == WM_USER) g_chain.push_back("sub2");
  return CallWindowProc(g_prev2, h, m, w, l);
}

TEST_F(CreateTest, SubclassesSeeMessagesAndInputFirstAndUnwindInOrder) {
  HWND h = TopLevel();
  WindowLog::Handlers()[WM_LBUTTONDOWN] = [](HWND, WPARAM, LPARAM) {
    g_chain.push_back("class");
    return LRESULT(0);
  };
  WindowLog::Handlers()[WM_USER] = WindowLog::Handlers()[WM_LBUTTONDOWN];
  g_chain.clear();
  g_prev1 =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Sub1)));
  // SetWindowLongPtr returns the procedure it replaces, so the order matters: Sub1 is installed
  // first, Sub2 gets Sub1 as its predecessor and hears messages before it.
  g_prev2 =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Sub2)));
  EXPECT_EQ(g_prev1, &WindowLog::Proc);
  EXPECT_EQ(g_prev2, &Sub1);
  TestInjectMouse(h, WM_LBUTTONDOWN, 3, 4, MK_LBUTTON);
  TestPumpMessages();
  SendMessage(h, WM_USER, 0, 0);
  // The first three entries come from the injected click, the other three from the sent message;
  // both take the same path.
  EXPECT_EQ(g_chain, (std::vector<std::string>{"sub2", "sub1", "class", "sub2", "sub1", "class"}));
  g_chain.clear();
  // Sub2 is taken off by restoring what it replaced. Undoing the two in reverse order keeps the
  // chain whole: the posted message then passes Sub1 and the class, the sent one just the class.
  SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_prev2));
  PostMessage(h, WM_USER, 0, 0);
  TestPumpMessages();
  SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_prev1));
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(g_chain, (std::vector<std::string>{"sub1", "class", "class"}));
}

// l carries the address of the vector to fill; TRUE keeps the enumeration going.
BOOL CALLBACK Collect(HWND h, LPARAM l) {
  reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
  return TRUE;
}

TEST_F(CreateTest, TreeQueriesFollowZOrder) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, 0, 0, 50, 50);
  HWND b = Child(top, 2, 20, 20, 50, 50);
  HWND b1 = Child(b, 3, 0, 0, 10, 10);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);  // the newest child is on top
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(b1), b);
  EXPECT_TRUE(IsChild(top, b1));
  std::vector<HWND> all;
  EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&all));
  // Depth first from the top of the z-order: b, then its child b1, then a.
  EXPECT_EQ(all, (std::vector<HWND>{b, b1, a}));
  BringWindowToTop(a);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  // A child is given as owner; the window takes the child's top-level ancestor instead.
  HWND popup = CreateWindow(kClass, "Owned", WS_POPUP, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);  // the owner is always a top-level window
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_EQ(FindWindow(kClass, "Owned"), popup);
  std::vector<HWND> tops;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&tops));
  EXPECT_EQ(tops.size(), 2u);
}

TEST_F(CreateTest, RectanglesFollowStylesAndMoves) {
  HWND top = TopLevel(10, 20, 300, 200);
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 220);
  GetClientRect(top, &r);
  int frame = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
  // The frame lies on both sides, so it counts twice; the caption comes off the height once.
  EXPECT_EQ(r.right, 300 - 2 * frame);
  EXPECT_EQ(r.bottom, 200 - 2 * frame - cap);
  POINT p{0, 0};
  ClientToScreen(top, &p);
  EXPECT_EQ(p.x, 10 + frame);
  EXPECT_EQ(p.y, 20 + frame + cap);
  HWND c = Child(top, 1, 5, 6, 50, 40, WS_BORDER);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 10 + frame + 5);
  POINT q{0, 0};
  ClientToScreen(c, &q);
  // WS_BORDER takes one pixel on each side, so the child's client area starts at (6, 7) in top's
  // client area.
  EXPECT_EQ(q.x, r.left + 1);
  EXPECT_EQ(WindowFromPoint(POINT{q.x + 2, q.y + 2}), c);
  EXPECT_EQ(WindowFromPoint(POINT{p.x + 100, p.y + 100}), top);
  EnableWindow(c, FALSE);
  // Disabling the child makes the hit test fall through to the window behind it;
  // ChildWindowFromPoint below takes client coordinates and still finds it.
  EXPECT_EQ(WindowFromPoint(POINT{q.x + 2, q.y + 2}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{7, 8}), c);  // disabled or not
  EnableWindow(c, TRUE);
  POINT pts[1] = {{0, 0}};
  MapWindowPoints(c, top, pts, 1);
  EXPECT_EQ(pts[0].x, 6);
  WindowLog::Seen().clear();
  MoveWindow(c, 7, 8, 60, 30, TRUE);
  auto sizes = WindowLog::Only(WM_SIZE);
  // One move gives one WM_SIZE. It carries the client size, 60 - 2 by 30 - 2, and WM_MOVE the
  // client origin, 7 + 1 and 8 + 1.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(58, 28));
  EXPECT_EQ(WindowLog::Only(WM_MOVE).back().lParam, MAKELPARAM(8, 9));
}

TEST_F(CreateTest, ShowStatesAndRestore) {
  HWND top = TopLevel(10, 20, 300, 200);
  EXPECT_TRUE(IsWindowVisible(top));
  WindowLog::Seen().clear();
  ShowWindow(top, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(top));
  EXPECT_EQ(WindowLog::Only(WM_SIZE).back().wParam, SIZE_MAXIMIZED);
  RECT work, client;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  GetClientRect(top, &client);
  // The desktop's frame goes inside the work area too.
  EXPECT_LE(client.right, work.right - work.left);
  // The frame may make the maximised client area narrower than the work area, but by less than 20
  // pixels.
  EXPECT_GT(client.right, work.right - work.left - 20);
  ShowWindow(top, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(top));
  EXPECT_EQ(WindowLog::Only(WM_SIZE).back().wParam, SIZE_MINIMIZED);
  EXPECT_TRUE(kp::WndFind(top)->peer->isMinimized());
  ShowWindow(top, SW_RESTORE);
  // Coming back from minimised goes to the normal state, not to the maximised one before it, with
  // the old place and size.
  EXPECT_FALSE(IsIconic(top) || IsZoomed(top));
  EXPECT_FALSE(kp::WndFind(top)->peer->isMinimized());
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 310);
  HWND c = Child(top, 1, 0, 0, 10, 10);
  ShowWindow(top, SW_HIDE);
  // The child is hidden through its parent: visibility asks the ancestors as well.
  EXPECT_FALSE(IsWindowVisible(c));
  EnableWindow(c, FALSE);
  EXPECT_FALSE(IsWindowEnabled(c));
}

TEST_F(CreateTest, TextAndCaptionChangeAtOnce) {
  HWND top = TopLevel();
  SetWindowText(top, "Kestrov - map");
  char buf[8];
  // Seven characters and the terminator fill the 8 bytes; the full title has 13, which
  // GetWindowTextLength reports whatever the buffer.
  EXPECT_EQ(GetWindowText(top, buf, sizeof buf), 7);  // cut to fit, terminated
  EXPECT_STREQ(buf, "Kestrov");
  EXPECT_EQ(GetWindowTextLength(top), 13);
  EXPECT_EQ(kp::WndFind(top)->peer->windowTitle().toStdString(), "Kestrov - map");
}

TEST_F(CreateTest, DefaultCloseAndSystemCommands) {
  HWND top = TopLevel();
  // Application ids in the system menu arrive unmasked and are no standard command.
  for (WPARAM id : {WPARAM(10), WPARAM(11), WPARAM(12), WPARAM(9007), WPARAM(9008)}) {
    // Masking with 0xFFF0, the usual step for standard commands, would turn 9007 into 8992, so the
    // procedure must see the id as it was posted.
    PostMessage(top, WM_SYSCOMMAND, id, 0);
    TestPumpMessages();
    EXPECT_EQ(WindowLog::Only(WM_SYSCOMMAND).back().wParam, id);
    EXPECT_TRUE(IsWindow(top));
  }
  PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  TestPumpMessages();
  EXPECT_FALSE(IsWindow(top));
  EXPECT_EQ(WindowLog::Only(WM_CLOSE).size(), 1u);
}

TEST_F(CreateTest, EndOfSessionAsksEveryWindowAndReportsTheOutcome) {
  HWND a = TopLevel(), b = TopLevel();
  bool refuse = true;
  WindowLog::Handlers()[WM_QUERYENDSESSION] = [&](HWND h, WPARAM, LPARAM) {
    return LRESULT(h == a && refuse ? FALSE : TRUE);
  };
  EXPECT_FALSE(kp::WndEndSession());
  auto ends = WindowLog::Only(WM_ENDSESSION);
  ASSERT_FALSE(ends.empty());
  // How many windows hear of the refusal is left open, since asking may stop at the first one;
  // whoever hears gets FALSE.
  for (const SeenMessage& s : ends) EXPECT_EQ(s.wParam, WPARAM(FALSE));
  refuse = false;
  WindowLog::Seen().clear();
  EXPECT_TRUE(kp::WndEndSession());
  EXPECT_EQ(WindowLog::Only(WM_QUERYENDSESSION).size(), 2u);
  ends = WindowLog::Only(WM_ENDSESSION);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].wParam, WPARAM(TRUE));
  EXPECT_TRUE(IsWindow(a) && IsWindow(b));
}

}  // namespace

namespace {

TEST_F(CreateTest, SetParentMovesAChildAndKeepsItsWidget) {
  HWND a = TopLevel(), b = TopLevel();
  HWND c = Child(a, 7, 5, 5, 20, 20);
  QWidget* widget = kp::WndFind(c)->peer;
  EXPECT_EQ(SetParent(c, b), a);
  EXPECT_EQ(GetParent(c), b);
  EXPECT_EQ(GetWindow(b, GW_CHILD), c);
  EXPECT_EQ(GetWindow(a, GW_CHILD), nullptr);
  EXPECT_EQ(kp::WndFind(c)->peer.data(), widget);
  EXPECT_EQ(widget->parentWidget(), kp::WndClientWidget(b));
  // Qt hides a widget when its parent changes, so it has to be shown again after the move.
  EXPECT_TRUE(widget->isVisibleTo(kp::WndClientWidget(b)));
  EXPECT_EQ(SetParent(b, c), nullptr);  // a window cannot go inside its own child
  DestroyWindow(b);
  EXPECT_FALSE(IsWindow(c));
}

}  // namespace

namespace {

TEST_F(CreateTest, ADisabledOwnerLeavesItsOwnedWindowsUsable) {
  HWND owner = TopLevel();
  HWND dialog = CreateWindow(kClass, "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50,
                             owner, nullptr, nullptr, nullptr);
  // The result is the former disabled state: FALSE because the owner was enabled, TRUE when it is
  // switched on again below.
  EXPECT_FALSE(EnableWindow(owner, FALSE));
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowEnabled(dialog));
  EXPECT_FALSE(kp::WndClientWidget(owner)->isEnabled());
  EXPECT_TRUE(kp::WndClientWidget(dialog)->isEnabled());  // Qt would disable it with its owner
  QCloseEvent close;
  // The event goes straight to the widget, as a click on the close button would bring it; the pump
  // then runs whatever was posted.
  QApplication::sendEvent(kp::WndFind(owner)->peer, &close);
  TestPumpMessages();
  EXPECT_TRUE(IsWindow(owner));  // a disabled window cannot be closed by its close button
  EXPECT_TRUE(EnableWindow(owner, TRUE));
  EXPECT_TRUE(kp::WndClientWidget(owner)->isEnabled());
}

}  // namespace

namespace {

TEST_F(CreateTest, TopmostWindowsStayAboveTheOthers) {
  HWND a = TopLevel(), b = TopLevel();
  // The flags make the four zeros ignored, so only the z-order changes.
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLongPtr(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopWindow(nullptr), a);
  BringWindowToTop(b);
  EXPECT_EQ(GetTopWindow(nullptr), a);  // the top of the ordinary windows only
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_TRUE(kp::WndFind(a)->peer->windowFlags() & Qt::WindowStaysOnTopHint);
  SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // With a back among the ordinary windows, raising b puts it on top of a.
  BringWindowToTop(b);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  EXPECT_FALSE(kp::WndFind(a)->peer->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(kp::WndFind(a)->peer->isVisible());  // Qt hides a window whose flags change
}

}  // namespace
