// Input as messages: injected and real Qt mouse and key events, capture, focus, dropped files.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "platform/window/window_internal.h"
#include "tests/support/window_log.h"

namespace {

using InputTest = WindowTest;

// Drives the window layer from both ends, through injected messages and through real Qt events,
// and checks what the window procedures hear. A test usually creates windows, pumps to drain the
// messages of creation, clears the shared WindowLog, acts, pumps again and compares the log. That
// order matters: without the first pump and the clear, setup messages would mix with the ones
// under test and upset the counts and indexes. Input narrows a log to mouse and key messages,
// keeping their order, so paint, focus or size traffic does not disturb the comparisons. Later
// tests drag and size windows through their Qt peers and destroy a window inside its own click
// handler.
std::vector<SeenMessage> Input(const std::vector<SeenMessage>& all) {
  std::vector<SeenMessage> out;
  for (const SeenMessage& s : all)
    if ((s.msg >= WM_MOUSEFIRST && s.msg <= WM_MOUSELAST) ||
        (s.msg >= WM_KEYFIRST && s.msg <= WM_KEYLAST))
      out.push_back(s);
  return out;
}

TEST_F(InputTest, MouseMessagesCarryClientPointAndKeys) {
  HWND h = TopLevel();
  TestPumpMessages();
  WindowLog::Seen().clear();
  TestInjectMouse(h, WM_MOUSEMOVE, 1, 1);
  TestInjectMouse(h, WM_MOUSEMOVE, 2, 2);
  TestInjectMouse(h, WM_MOUSEMOVE, 30, -4);
  TestInjectMouse(h, WM_RBUTTONDOWN, 12, 34, MK_RBUTTON | MK_SHIFT);
  TestPumpMessages();
  auto in = Input(WindowLog::Seen());
  ASSERT_EQ(in.size(), 2u);  // the moves were coalesced into the last one
  EXPECT_EQ(in[0].msg, UINT(WM_MOUSEMOVE));
  // The coordinates are signed 16-bit halves of lParam, so the GET_ macros are needed: -4 travels
  // as 0xFFFC, which LOWORD or HIWORD would read as 65532.
  EXPECT_EQ(GET_X_LPARAM(in[0].lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(in[0].lParam), -4);
  EXPECT_EQ(in[1].msg, UINT(WM_RBUTTONDOWN));
  EXPECT_EQ(in[1].wParam, MK_RBUTTON | MK_SHIFT);
  EXPECT_EQ(in[1].lParam, MAKELPARAM(12, 34));
  // The cursor is settled first, with the hit code and the mouse message.
  auto cursor = WindowLog::Only(WM_SETCURSOR);
  // One for the surviving move and one for the button, so index 1 belongs to the right button. The
  // count is asserted first because the next line indexes into the result.
  ASSERT_EQ(cursor.size(), 2u);
  EXPECT_EQ(cursor[1].lParam, MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN));
  // The high bit of the key state means the key is down; the injected button message has to update
  // the key state as well as reach the window.
  EXPECT_TRUE(GetKeyState(VK_RBUTTON) & 0x8000);
  POINT p;
  GetCursorPos(&p);
  // GetCursorPos answers in screen coordinates, so the injected client point 12,34 is converted
  // before comparing.
  POINT c{12, 34};
  ClientToScreen(h, &c);
  EXPECT_EQ(p.x, c.x);
  EXPECT_EQ(p.y, c.y);
}

TEST_F(InputTest, CaptureTakesTheMouseInItsOwnCoordinates) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, 0, 0, 50, 50), b = Child(top, 2, 100, 60, 50, 50);
  TestPumpMessages();
  WindowLog::Seen().clear();
  // With the capture on a, a click aimed at b must go to a. The pump comes before ReleaseCapture,
  // so the button message is both queued and retrieved while the capture holds.
  SetCapture(a);
  TestInjectMouse(b, WM_LBUTTONUP, 5, 5);
  TestPumpMessages();
  ReleaseCapture();
  TestInjectMouse(b, WM_MOUSEMOVE, 6, 6);
  TestPumpMessages();
  auto in = Input(WindowLog::Seen());
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].hwnd, a);
  // The point 5,5 in b is restated relative to a: b sits at 100,60 and a at 0,0 in the same
  // parent, giving 105,65.
  EXPECT_EQ(in[0].lParam, MAKELPARAM(105, 65));
  // With the capture released, the same window b gets its own mouse messages again.
  EXPECT_EQ(in[1].hwnd, b);
}

TEST_F(InputTest, KeysBecomeCharactersThroughTranslateMessage) {
  HWND h = TopLevel();
  SetFocus(h);
  TestPumpMessages();
  WindowLog::Seen().clear();
  // All keys are injected before a single pump, yet each character is expected between the down
  // and up of its key, so a translated character must not queue up behind the key messages already
  // waiting.
  TestInjectKey(h, 'A', true);
  TestInjectKey(h, 'A', false);
  TestInjectKey(h, VK_SHIFT, true);
  TestInjectKey(h, '1', true);
  TestInjectKey(h, '1', false);
  TestInjectKey(h, VK_SHIFT, false);
  TestInjectKey(nullptr, VK_MENU, true);  // to the focus window
  TestInjectKey(nullptr, 'X', true);
  TestInjectKey(nullptr, 'X', false);
  TestInjectKey(nullptr, VK_MENU, false);
  TestTypeChars(h, "z.");
  TestPumpMessages();
  // Only message and wParam are compared. The Shift and Alt messages themselves are left out;
  // their effect shows in the results, '1' becoming '!' under Shift and X arriving as
  // WM_SYSKEYDOWN and WM_SYSCHAR under Alt.
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const SeenMessage& s : Input(WindowLog::Seen()))
    if (s.wParam != VK_SHIFT && s.wParam != VK_MENU) got.push_back({s.msg, s.wParam});
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, 'A'},           {WM_CHAR, 'a'},    {WM_KEYUP, 'A'},
      {WM_KEYDOWN, '1'},           {WM_CHAR, '!'},    {WM_KEYUP, '1'},
      {WM_SYSKEYDOWN, 'X'},        {WM_SYSCHAR, 'x'}, {WM_SYSKEYUP, 'X'},
      {WM_KEYDOWN, 'Z'},           {WM_CHAR, 'z'},    {WM_KEYUP, 'Z'},
      {WM_KEYDOWN, VK_OEM_PERIOD}, {WM_CHAR, '.'},    {WM_KEYUP, VK_OEM_PERIOD}};
  EXPECT_EQ(got, expected);
  auto ups = WindowLog::Only(WM_KEYUP);
  ASSERT_FALSE(ups.empty());
  // Bit 31 of lParam is the transition flag, set when a key is being released.
  EXPECT_TRUE(ups[0].lParam & (LPARAM(1) << 31));
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(InputTest, QtEventsArriveAsMessages) {
  HWND h = TopLevel();
  TestPumpMessages();
  QWidget* client = kp::WndClientWidget(h);
  ASSERT_NE(client, nullptr);
  WindowLog::Seen().clear();
  // The event carries the local point and its matching global point, as a real Qt event does, so
  // either one leads to the same client position 7,9.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), client->mapToGlobal(QPointF(7, 9)),
                    Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(client, &press);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(client, &key);
  TestPumpMessages();
  auto in = Input(WindowLog::Seen());
  // The button, the key down and the character 0x1B that Escape translates to. No release is sent
  // for either, so no up message is expected.
  ASSERT_EQ(in.size(), 3u);
  EXPECT_EQ(in[0].msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(in[0].wParam, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(in[0].lParam, MAKELPARAM(7, 9));
  EXPECT_EQ(in[1].msg, UINT(WM_KEYDOWN));
  EXPECT_EQ(in[1].wParam, WPARAM(VK_ESCAPE));
  EXPECT_EQ(in[2].msg, UINT(WM_CHAR));
  EXPECT_EQ(in[2].wParam, 0x1Bu);
  // The close button asks the program, which here lets DefWindowProc destroy the window.
  QCloseEvent close;
  QApplication::sendEvent(kp::WndFind(h)->peer, &close);
  // The Qt event must be refused, or Qt would close the widget by itself. The window goes away
  // only through SC_CLOSE, which the pump below delivers.
  EXPECT_FALSE(close.isAccepted());
  TestPumpMessages();
  // The at() call throws when no WM_SYSCOMMAND was logged, where an index would read past the end
  // of an empty vector.
  EXPECT_EQ(WindowLog::Only(WM_SYSCOMMAND).at(0).wParam, SC_CLOSE);
  EXPECT_FALSE(IsWindow(h));
}

// Alt+letter opens a menu of the bar, which takes the keyboard, so the window never hears
// Alt go up; the next key must not count Alt as held (Ctrl+B would read as Ctrl+Alt+B).
TEST_F(InputTest, AModifierReleasedElsewhereIsReleasedByTheNextKey) {
  HWND h = TopLevel();
  TestPumpMessages();
  QWidget* client = kp::WndClientWidget(h);
  ASSERT_NE(client, nullptr);
  QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QApplication::sendEvent(client, &alt);
  TestPumpMessages();
  // Alt has to be seen as held first; otherwise the later check that it was released would pass
  // without proving anything.
  EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
  WindowLog::Seen().clear();
  // The modifiers list Ctrl but no Alt, which is the only hint that Alt went up somewhere else.
  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(client, &ctrl);
  QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier);
  QApplication::sendEvent(client, &b);
  TestPumpMessages();
  auto in = Input(WindowLog::Seen());
  // Alt up, Ctrl down and B down at the least. It is a lower bound because translated characters
  // may be logged too.
  ASSERT_GE(in.size(), 3u);
  // The missing release must come before the new key, so that Ctrl and B are already judged
  // without Alt.
  EXPECT_EQ(in[0].msg, UINT(WM_SYSKEYUP));
  EXPECT_EQ(in[0].wParam, WPARAM(VK_MENU));
  EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_TRUE(std::any_of(in.begin(), in.end(), [](const SeenMessage& m) {
    return m.msg == WM_KEYDOWN && m.wParam == 'B';  // not WM_SYSKEYDOWN
  }));
  // A modifier's own press is not taken for a release of itself.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
  // This event names Ctrl alone in its modifiers although Shift is the key going down, so the
  // absent Shift flag must not cancel the press it comes with.
  QApplication::sendEvent(client, &shift);
  TestPumpMessages();
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  // A click tells as much: Ctrl went up elsewhere, Shift is still held.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), client->mapToGlobal(QPointF(3, 4)),
                    Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(client, &press);
  TestPumpMessages();
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
}

// After a dialog closes, Qt may leave the re-activated window with no focus widget, or give
// it to a widget of its own; the keys must still reach the window that has our focus.
TEST_F(InputTest, ActivationGivesTheKeysBackToTheFocusWindow) {
  HWND h = TopLevel();
  HWND other = TopLevel(400, 20);
  TestPumpMessages();
  SetFocus(h);
  QWidget* client = kp::WndClientWidget(h);
  QWidget* frame = kp::WndFind(h)->peer;
  // The peer and the client must be two widgets for this test to mean anything: the stray one is
  // placed on the frame, outside the client.
  ASSERT_NE(client, frame);
  auto* stray = new QWidget(frame);  // stands for a button Qt gave the focus to
  stray->setFocusPolicy(Qt::StrongFocus);
  for (bool strayFocus : {false, true}) {
    SCOPED_TRACE(strayFocus ? "a widget of Qt's has the focus" : "no focus widget");
    // The other window is made active on each pass so that activating the first one below is a
    // real change and runs the code under test again.
    kp::WndFind(other)->peer->activateWindow();
    TestPumpMessages();
    SetFocus(h);  // our focus moves back while Qt's window is still inactive
    // While its window is inactive, Qt only remembers which widget should get the focus on
    // activation. One pass leaves a foreign widget remembered, the other leaves none.
    if (strayFocus)
      stray->setFocus(Qt::TabFocusReason);
    else if (QWidget* f = frame->focusWidget())
      f->clearFocus();
    frame->activateWindow();
    TestPumpMessages();
    // Asserted because an inactive application may have no focus widget, and the key below is sent
    // to whatever QApplication::focusWidget returns.
    ASSERT_TRUE(frame->isActiveWindow());
    EXPECT_TRUE(client->hasFocus());
    WindowLog::Seen().clear();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // Sent to the widget Qt itself regards as focused rather than to client, which is the way a
    // real key would travel.
    QApplication::sendEvent(QApplication::focusWidget(), &key);
    TestPumpMessages();
    auto downs = WindowLog::Only(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, h);
  }
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
  HWND plain = TopLevel();
  HWND dbl = CreateWindow(kDblClass, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                          nullptr, nullptr, nullptr);
  TestPumpMessages();
  WindowLog::Seen().clear();
  // Qt reports the second press of a double click as MouseButtonDblClick instead of a press. A
  // class that did not ask for double clicks must therefore get an ordinary button-down, or it
  // would lose that click. The loop order fixes in[0] as the plain window and in[1] as the other.
  for (HWND h : {plain, dbl}) {
    QWidget* client = kp::WndClientWidget(h);
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(1, 1), client->mapToGlobal(QPointF(1, 1)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &e);
  }
  TestPumpMessages();
  auto in = Input(WindowLog::Seen());
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(in[1].msg, UINT(WM_LBUTTONDBLCLK));
}

TEST_F(InputTest, SetCursorPosMovesTheMouseOverTheWindowBeneath) {
  HWND top = TopLevel();
  HWND c = Child(top, 1, 40, 30, 50, 50);
  TestPumpMessages();
  WindowLog::Seen().clear();
  // The point 45,36 of the parent lies in the child placed at 40,30, so the move must reach the
  // child as 5,6.
  POINT p{45, 36};
  ClientToScreen(top, &p);
  SetCursorPos(p.x, p.y);
  TestPumpMessages();
  auto moves = WindowLog::Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, c);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(5, 6));
  POINT now;
  GetCursorPos(&now);
  EXPECT_EQ(now.x, p.x);
}

TEST_F(InputTest, CursorsComeFromTheClassTheSystemAndTheResources) {
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  // Loading a system cursor twice must give the same handle, so callers can compare handles to
  // tell cursors apart.
  EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait);
  EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), wait);
  HCURSOR own = LoadCursor(nullptr, MAKEINTRESOURCE(30005));  // the program passes no instance
  EXPECT_NE(own, nullptr);
  // An id with no cursor behind it gives null, not a default cursor.
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(59999)), nullptr);
  HWND h = TopLevel();
  SetClassLongPtr(h, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursor(nullptr, IDC_CROSS)));
  // The class cursor shows on the widget only after mouse input, because WM_SETCURSOR, which comes
  // ahead of the mouse message, is where a window's cursor is chosen.
  TestInjectMouse(h, WM_MOUSEMOVE, 20, 20);
  TestPumpMessages();
  QWidget* client = kp::WndClientWidget(h);
  EXPECT_EQ(client->cursor().shape(), Qt::CrossCursor);
  SetCursor(nullptr);  // hidden while, say, a rubber band is drawn
  EXPECT_EQ(client->cursor().shape(), Qt::BlankCursor);
  // A hidden cursor is reported as null, although the widget carries Qt's blank cursor.
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(InputTest, FocusMovesWithKillAndSetFocus) {
  HWND top = TopLevel();
  HWND a = Child(top, 1, 0, 0, 10, 10), b = Child(top, 2, 0, 0, 10, 10);
  SetFocus(a);
  WindowLog::Seen().clear();
  // SetFocus returns the previous focus window and sends its messages directly, so the log is read
  // here without a pump.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  std::vector<std::pair<HWND, UINT>> seen;
  for (const SeenMessage& s : WindowLog::Seen())
    if (s.msg == WM_SETFOCUS || s.msg == WM_KILLFOCUS) seen.push_back({s.hwnd, s.msg});
  // The loser hears of the change before the winner does.
  EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  // The focus is on a child, but the active window is the top-level one that holds it.
  EXPECT_EQ(GetActiveWindow(), top);
  DestroyWindow(b);
  // Destroying the focus window leaves no focus at all; it does not pass to the sibling or the
  // parent.
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, DroppedFilesArriveWithNamesAndPoint) {
  HWND top = TopLevel();
  HWND c = Child(top, 1, 10, 10, 50, 50);
  TestPumpMessages();
  TestDropFiles(top, {"/data/a.grd"}, POINT{1, 1});  // not accepted yet: nothing
  TestPumpMessages();
  EXPECT_TRUE(WindowLog::Only(WM_DROPFILES).empty());
  DragAcceptFiles(top, TRUE);
  std::vector<std::string> names;
  POINT at{};
  BOOL inside = FALSE;
  UINT count = 0, cut = 0;
  // The handler writes to locals through references, so the message has to be pumped before this
  // test returns.
  WindowLog::Handlers()[WM_DROPFILES] = [&](HWND, WPARAM w, LPARAM) {
    HDROP drop = reinterpret_cast<HDROP>(w);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      char buf[MAX_PATH];
      DragQueryFile(drop, i, buf, sizeof buf);
      names.push_back(buf);
    }
    // Too small on purpose: the longer name is cut to four characters plus the terminating null,
    // and the returned length is the 4 characters copied.
    char small[5];
    cut = DragQueryFile(drop, 1, small, sizeof small);
    inside = DragQueryPoint(drop, &at);
    // Frees the drop handle, so it must follow the last query.
    DragFinish(drop);
    return LRESULT(0);
  };
  TestDropFiles(c, {"/data/a.grd", "/data/Survey Lines.sld"}, POINT{3, 4});  // goes to the parent
  TestPumpMessages();
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(names, (std::vector<std::string>{"/data/a.grd", "/data/Survey Lines.sld"}));
  EXPECT_EQ(cut, 4u);
  EXPECT_TRUE(inside);
  // The drop point is given in the child but reported in the accepting parent: 10 + 3 = 13 across
  // and 10 + 4 = 14 down.
  EXPECT_EQ(at.x, 13);
  EXPECT_EQ(at.y, 14);
}

}  // namespace

namespace {

using SizeMoveTest = WindowTest;

TEST_F(SizeMoveTest, ChildCaptionDragMovesTheWindowInsideSizeMoveMessages) {
  HWND top = TopLevel();
  HWND legend = Child(top, 1, 20, 30, 120, 80, WS_CAPTION | WS_SYSMENU);
  TestPumpMessages();
  WindowLog::Seen().clear();
  QWidget* peer = kp::WndFind(legend)->peer;
  // Points are relative to the peer and mapped to the screen when each event is sent, so the same
  // local point means another screen position once the window has moved.
  auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), peer->mapToGlobal(QPointF(local)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(peer, &e);
  };
  // On the caption, past its system-menu box.
  send(QEvent::MouseButtonPress, {60, 8}, Qt::LeftButton);
  send(QEvent::MouseMove, {75, 15}, Qt::LeftButton);
  // If the peer has already followed the drag, this local point lies 15,7 further on the screen.
  // The single WM_MOVE expected below means that the release ends the drag without moving the
  // window again.
  send(QEvent::MouseButtonRelease, {75, 15}, Qt::NoButton);
  TestPumpMessages();
  std::vector<UINT> seq;
  for (UINT m : WindowLog::MessagesOf(legend))
    if (m == WM_ENTERSIZEMOVE || m == WM_MOVE || m == WM_EXITSIZEMOVE) seq.push_back(m);
  EXPECT_EQ(seq, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE}));
  RECT r, pr;
  GetWindowRect(legend, &r);
  GetWindowRect(top, &pr);
  POINT org{0, 0};
  ClientToScreen(top, &org);
  // The drag went from 60,8 to 75,15, that is by 15,7, so the child goes from 20,30 to 35,37 in
  // the parent's client area.
  EXPECT_EQ(r.left - org.x, 35);
  EXPECT_EQ(r.top - org.y, 37);
  EXPECT_TRUE(Input(WindowLog::Seen()).empty());  // the caption is not the client area
}

TEST_F(SizeMoveTest, UserMovingATopLevelWindowIsBracketed) {
  HWND top = TopLevel(10, 20, 300, 200);
  TestPumpMessages();
  WindowLog::Seen().clear();
  bool ended = false;
  WindowLog::Handlers()[WM_EXITSIZEMOVE] = [&](HWND, WPARAM, LPARAM) {
    ended = true;
    return LRESULT(0);
  };
  kp::WndFind(top)->peer->move(60, 90);  // as the desktop would move it
  // GetMessage blocks on an empty queue. The 20 ms timer keeps it returning, so the loop reaches
  // its limit of 200 rounds and the test fails instead of hanging if WM_EXITSIZEMOVE does not
  // come.
  SetTimer(top, 1, 20, nullptr);
  MSG m;
  for (int i = 0; i < 200 && !ended; ++i) {
    GetMessage(&m, nullptr, 0, 0);
    DispatchMessage(&m);
  }
  KillTimer(top, 1);
  ASSERT_TRUE(ended);
  std::vector<UINT> seq;
  for (UINT msg : WindowLog::MessagesOf(top))
    if (msg == WM_ENTERSIZEMOVE || msg == WM_MOVE || msg == WM_EXITSIZEMOVE) seq.push_back(msg);
  EXPECT_EQ(seq, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE}));
  POINT p{0, 0};
  ClientToScreen(top, &p);
  QRect g = kp::WndFind(top)->peer->geometry();  // inside whatever frame the desktop draws
  // Qt's move places the outer frame while geometry leaves the frame out, so x is 60 or more,
  // depending on the frame's width.
  EXPECT_GE(g.x(), 60);
  EXPECT_EQ(p.x, g.x());
  EXPECT_EQ(p.y, g.y());
}

}  // namespace

namespace {

// A control-like widget that hands its clicks to the window's procedure, as controls do.
class ClickWidget : public QWidget {
 public:
  ClickWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {}
  // Set only after a press has been delivered, so it also stays false when no press reached the
  // widget.
  bool survived = false;
  // Lets the test reach the widget its factory made; being a QPointer, it turns null when the
  // widget is deleted.
  static inline QPointer<ClickWidget> last;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    QPointer<ClickWidget> self(this);
    kp::WndDeliverInput(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    survived = !self.isNull();
  }

 private:
  HWND hwnd_;
};

LRESULT CALLBACK ClickClassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProc(h, m, w, l);
}

LRESULT CALLBACK DestroyingSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) {
    // Destroys the window while its widget is still inside mousePressEvent, which is the case
    // under test.
    DestroyWindow(h);
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // a nested loop, as a modal operation has
    // The window is gone by now, so the message is not passed on to DefWindowProc.
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(InputTest, AWidgetOutlivesItsWindowWhileItsHandlerRuns) {
  WNDCLASS wc;
  wc.lpfnWndProc = ClickClassProc;
  wc.lpszClassName = "KTestClick";
  RegisterClass(&wc);
  // The factory has to be set before the window is created, as that is when the peer widget is
  // made.
  kp::WndSetPeerFactory("KTestClick", [](HWND h, QWidget* parent) -> QWidget* {
    ClickWidget::last = new ClickWidget(h, parent);
    return ClickWidget::last;
  });
  HWND top = TopLevel();
  HWND c = CreateWindow("KTestClick", "", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, top, nullptr,
                        nullptr, nullptr);
  ASSERT_EQ(kp::WndFind(c)->peer.data(), ClickWidget::last.data());
  // Subclassed only after creation, so the window is built under the plain class procedure and
  // just the click meets the destroying one.
  SetWindowLongPtr(c, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DestroyingSubclass));
  QPointer<ClickWidget> widget = ClickWidget::last;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  // The window is already destroyed here, but the widget must still exist, since its handler has
  // only just returned.
  ASSERT_FALSE(widget.isNull());
  EXPECT_TRUE(widget->survived);
  EXPECT_FALSE(IsWindow(c));
  TestPumpMessages();
  EXPECT_TRUE(widget.isNull());  // gone once no handler needs it
}

}  // namespace

namespace {

TEST_F(SizeMoveTest, AWindowCanCallItsClientAreaACaptionWhileTheButtonIsDown) {
  HWND top = TopLevel();
  HWND legend = Child(top, 1, 20, 30, 120, 80, WS_BORDER);
  // Client hits turn into caption hits while the left button is held. This works only if the key
  // state already shows the button down when the press is hit-tested.
  WindowLog::Handlers()[WM_NCHITTEST] = [](HWND h, WPARAM w, LPARAM l) {
    LRESULT hit = DefWindowProc(h, WM_NCHITTEST, w, l);
    return hit == HTCLIENT && (GetAsyncKeyState(VK_LBUTTON) & 0x8000) ? LRESULT(HTCAPTION) : hit;
  };
  TestPumpMessages();
  WindowLog::Seen().clear();
  QWidget* peer = kp::WndFind(legend)->peer;
  auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button,
                  Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), peer->mapToGlobal(QPointF(local)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(peer, &e);
  };
  send(QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {50, 45}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {50, 45}, Qt::LeftButton, Qt::NoButton);
  // The left button is up again, so the hit test answers HTCLIENT and this press must arrive as an
  // ordinary client message.
  send(QEvent::MouseButtonPress, {40, 40}, Qt::RightButton, Qt::RightButton);
  TestPumpMessages();
  RECT r;
  GetWindowRect(legend, &r);
  POINT org{0, 0};
  ClientToScreen(top, &org);
  // The drag from 40,40 to 50,45 moves the child by 10,5, from 20,30 to 30,35.
  EXPECT_EQ(r.left - org.x, 30);
  EXPECT_EQ(r.top - org.y, 35);
  auto in = Input(WindowLog::Seen());
  ASSERT_EQ(in.size(), 1u);  // only the right button reached the client
  EXPECT_EQ(in[0].msg, UINT(WM_RBUTTONDOWN));
  EXPECT_EQ(WindowLog::Only(WM_ENTERSIZEMOVE).size(), 1u);
}

}  // namespace

namespace {

TEST_F(SizeMoveTest, AThickFramedChildIsSizedByItsEdges) {
  HWND top = TopLevel();
  HWND legend = Child(top, 1, 20, 30, 120, 80, WS_CAPTION | WS_THICKFRAME);
  TestPumpMessages();
  WindowLog::Seen().clear();
  QWidget* peer = kp::WndFind(legend)->peer;
  auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button,
                  Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), peer->mapToGlobal(QPointF(local)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(peer, &e);
  };
  // A move with no button held sets the sizing cursor before any drag begins. In a child of 120 by
  // 80, the point 119,78 is in the last column and next to the last row.
  send(QEvent::MouseMove, {119, 78}, Qt::NoButton, Qt::NoButton);  // the bottom-right corner
  EXPECT_EQ(peer->cursor().shape(), Qt::SizeFDiagCursor);
  send(QEvent::MouseButtonPress, {119, 78}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {139, 88}, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {139, 88}, Qt::LeftButton, Qt::NoButton);
  TestPumpMessages();
  RECT r;
  GetWindowRect(legend, &r);
  // Pulling the corner by 20,10 turns 120 by 80 into 140 by 90. The top-left corner stays put, so
  // the peer's local points keep their screen positions during the drag.
  EXPECT_EQ(r.right - r.left, 140);
  EXPECT_EQ(r.bottom - r.top, 90);
  int frame = GetSystemMetrics(SM_CXFRAME);
  auto sizes = WindowLog::Only(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  // WM_SIZE carries the client size, not the window size: the frame comes off both sides of each
  // dimension, and the caption off the height as well.
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(WORD(140 - 2 * frame),
                                        WORD(90 - 2 * frame - GetSystemMetrics(SM_CYCAPTION))));
  EXPECT_EQ(WindowLog::Only(WM_EXITSIZEMOVE).size(), 1u);
  // Events on the sizing border belong to the frame, so no client mouse message may be logged.
  EXPECT_TRUE(Input(WindowLog::Seen()).empty());
}

}  // namespace
