// The system menu's commands: maximise into the work area and restore, which items are
// enabled in each state, Move and Size from the keyboard, and Alt+Space from a control.
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/rect.h"
#include "platform/testing/answers.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_peer.h"
#include "tests/support/window_log.h"

using namespace kp;

namespace {

class SystemMenuTest : public WindowTest {
 protected:
  // A top-level window with a menu bar, as the map window is.
  HWND WithMenuBar() {
    HWND h = TopLevel(40, 60, 400, 300);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 101, "&File");
    SetMenu(h, bar);
    TestPumpMessages();
    return h;
  }
  static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  static WndFrame* Frame(HWND h) { return dynamic_cast<WndFrame*>(WndFind(h)->peer.data()); }
};

// However the window comes to be maximised, the desktop's frame, the menu bar and the
// client area all lie in the work area, and the client area is what the window is told.
TEST_F(SystemMenuTest, MaximisedWindowKeepsFrameAndMenuBarInTheWorkArea) {
  struct Case {
    const char* name;
    bool shownFirst;
    std::function<void(HWND)> maximise;
  };
  const Case cases[] = {
      {"system menu", true, [](HWND h) { SendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
      {"first shown maximised", false, [](HWND h) { ShowWindow(h, SW_SHOWMAXIMIZED); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = WithMenuBar();
    if (!c.shownFirst) ShowWindow(h, SW_HIDE);
    RECT before;
    GetWindowRect(h, &before);
    c.maximise(h);
    TestPumpMessages();
    ASSERT_TRUE(IsZoomed(h));
    WndFrame* frame = Frame(h);
    ASSERT_TRUE(frame && frame->MenuBar());
    QRect work = WorkArea();
    EXPECT_TRUE(work.contains(frame->frameGeometry()))
        << "frame at y " << frame->frameGeometry().y();
    QPoint bar = frame->MenuBar()->mapToGlobal(QPoint(0, 0));
    EXPECT_GE(bar.y(), work.top());
    EXPECT_TRUE(frame->MenuBar()->isVisible());
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    RECT client;
    GetClientRect(h, &client);
    QWidget* peer = WndClientWidget(h);
    EXPECT_EQ(QPoint(origin.x, origin.y), peer->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(QSize(client.right, client.bottom), peer->size());
    EXPECT_GE(origin.y, bar.y() + frame->MenuBar()->height());
    EXPECT_LE(origin.y + client.bottom, work.bottom() + 1);
    // Restore gives back the window as it was.
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    TestPumpMessages();
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_FALSE(frame->isMaximized());
    RECT after;
    GetWindowRect(h, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    DestroyWindow(h);
  }
}

TEST_F(SystemMenuTest, ItemsAreEnabledAsTheWindowsStateAllows) {
  struct Case {
    int show;
    bool restore, move, size, minimise, maximise;
  };
  const Case cases[] = {
      {SW_SHOWNORMAL, false, true, true, true, true},
      {SW_SHOWMAXIMIZED, true, false, false, true, false},
      {SW_MINIMIZE, true, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.show);
    HWND h = TopLevel();
    ShowWindow(h, c.show);
    HMENU sys = GetSystemMenu(h, FALSE);
    TestAnswerPopupMenu(0);
    SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    auto enabled = [&](WPARAM id) {
      return !(GetMenuState(sys, UINT(id), MF_BYCOMMAND) & MF_GRAYED);
    };
    EXPECT_EQ(enabled(SC_RESTORE), c.restore);
    EXPECT_EQ(enabled(SC_MOVE), c.move);
    EXPECT_EQ(enabled(SC_SIZE), c.size);
    EXPECT_EQ(enabled(SC_MINIMIZE), c.minimise);
    EXPECT_EQ(enabled(SC_MAXIMIZE), c.maximise);
    EXPECT_EQ(TestPendingAnswers(), 0);
    DestroyWindow(h);
  }
  // A box without the size frame and the buttons can only move and close.
  HWND box = TopLevel(10, 20, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  HMENU sys = GetSystemMenu(box, FALSE);
  EXPECT_TRUE(TestChooseSystemMenuItem(box, UINT(SC_MOVE)));
  for (WPARAM id : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
    EXPECT_TRUE(GetMenuState(sys, UINT(id), MF_BYCOMMAND) & MF_GRAYED) << id;
}

// Keys typed after Move or Size: arrows by 8 pixels, Enter keeps, Esc puts the window back.
TEST_F(SystemMenuTest, MoveAndSizeFollowTheArrowKeys) {
  struct Case {
    WPARAM command;
    std::vector<int> keys;
    RECT expected;  // from (40, 60, 440, 360)
  };
  const Case cases[] = {
      {SC_MOVE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, {56, 68, 456, 368}},
      {SC_MOVE, {VK_LEFT, VK_UP, VK_ESCAPE}, {40, 60, 440, 360}},
      // The first arrow of each direction picks the edge; the next ones move it.
      {SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_UP, VK_UP, VK_RETURN}, {40, 52, 456, 360}},
      {SC_SIZE, {VK_LEFT, VK_LEFT, VK_ESCAPE}, {40, 60, 440, 360}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " with " << c.keys.size() << " keys");
    HWND h = TopLevel(40, 60, 400, 300);
    TestPumpMessages();
    WindowLog::Seen().clear();
    for (int vk : c.keys) {
      TestInjectKey(h, vk, true);
      TestInjectKey(h, vk, false);
    }
    SendMessage(h, WM_SYSCOMMAND, c.command, 0);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_TRUE(EqualRect(&r, &c.expected))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    std::vector<UINT> bracket;
    for (UINT m : WindowLog::MessagesOf(h))
      if (m == WM_ENTERSIZEMOVE || m == WM_EXITSIZEMOVE) bracket.push_back(m);
    EXPECT_EQ(bracket, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    DestroyWindow(h);
  }
}

TEST_F(SystemMenuTest, AltSpaceInAControlOpensItsWindowsSystemMenu) {
  HWND h = TopLevel();
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 20, h,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  TestPumpMessages();
  WindowLog::Seen().clear();
  TestAnswerPopupMenu(0);
  TestInjectKey(edit, VK_MENU, true);
  TestInjectKey(edit, VK_SPACE, true);
  TestInjectKey(edit, VK_SPACE, false);
  TestInjectKey(edit, VK_MENU, false);
  TestPumpMessages();
  EXPECT_EQ(TestPendingAnswers(), 0);
  auto sys = WindowLog::Only(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].hwnd, h);
  EXPECT_EQ(sys[0].wParam & 0xFFF0, SC_KEYMENU);
}

}  // namespace

namespace {

// A child's own caption has a system-menu box at the left and, with WS_MINIMIZEBOX, a
// minimise box at the right; both answer a left click, and an iconic child keeps only its
// caption bar until it is restored.
TEST_F(SystemMenuTest, AChildsCaptionBoxesOpenTheMenuAndMinimise) {
  HWND top = TopLevel(40, 60, 500, 400);
  HWND child = Child(top, 2, 20, 30, 240, 160, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  TestPumpMessages();
  RECT r;
  GetWindowRect(child, &r);
  RECT in = WndNcInsets(WndFind(child));
  int caption = GetSystemMetrics(SM_CYCAPTION);
  int y = r.top + in.top - caption / 2;
  auto hit = [&](int x) { return SendMessage(child, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  EXPECT_EQ(hit(r.left + in.left + 2), HTSYSMENU);
  EXPECT_EQ(hit((r.left + r.right) / 2), HTCAPTION);
  EXPECT_EQ(hit(r.right - in.right - 2), HTMINBUTTON);

  QWidget* peer = WndFind(child)->peer;
  auto click = [&](int screenX) {
    QPoint local = peer->mapFromGlobal(QPoint(screenX, y));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(screenX, y), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(screenX, y),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &release);
  };
  WindowLog::Seen().clear();
  TestAnswerPopupMenu(0);  // the system menu opens, and is dismissed
  click(r.left + in.left + 2);
  TestPumpMessages();
  auto commands = WindowLog::Only(WM_SYSCOMMAND);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0].wParam & 0xFFF0, SC_MOUSEMENU);

  click(r.right - in.right - 2);
  TestPumpMessages();
  EXPECT_TRUE(IsIconic(child));
  RECT iconic;
  GetWindowRect(child, &iconic);
  EXPECT_EQ(iconic.top, r.top);
  EXPECT_EQ(iconic.bottom - iconic.top, in.top + in.bottom);  // the caption bar only
  click(iconic.right - in.right - 2);                         // the same box restores it
  TestPumpMessages();
  EXPECT_FALSE(IsIconic(child));
  RECT back;
  GetWindowRect(child, &back);
  EXPECT_TRUE(EqualRect(&back, &r));
}

}  // namespace
