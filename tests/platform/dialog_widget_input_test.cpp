// Keys and clicks that reach the controls' Qt widgets directly (a user at the screen) take the
// same paths as the program's messages: Tab and Enter through the dialog manager, clicks on
// list items through the list's procedure, typed text into the field.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <fstream>
#include <iterator>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

namespace {

// Drives dialog and window controls by sending Qt key and mouse events straight to their peer
// widgets, then checks the focus, text, selection and notifications that the window layer reports.
// Proc writes the id and code of WM_COMMAND messages through this pointer into the running
// fixture's vector, which Heard searches; ScrollParent does the same for scroll messages through
// g_scrolls. SetUp sets the pointer before a test creates its dialog, and TearDown resets the
// windows before clearing it. Some tests instead render a widget with grab() and read its pixels.
std::vector<std::pair<int, int>>* g_commands = nullptr;

// TRUE for WM_INITDIALOG leaves the choice of the first focused control to the dialog manager.
// WM_COMMAND is claimed as handled even while g_commands is null and nothing is recorded.
INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && g_commands)
    g_commands->push_back({GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam)});
  return msg == WM_COMMAND;
}

// sendEvent is synchronous, so the handlers have run when this returns. The widget is looked up
// once: if the press moves the focus, as Tab does, the release still goes to the control that got
// the press. The press must therefore not destroy that widget.
void Key(HWND ctl, Qt::Key key, const QString& text = QString()) {
  QWidget* w = kp::WndFind(ctl)->peer;
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &up);
}

class WidgetInput : public ::testing::Test {
 protected:
  void SetUp() override { g_commands = &commands; }
  void TearDown() override {
    TestResetWindows();
    g_commands = nullptr;
  }
  // Looks for the exact pair anywhere in the list, which is not cleared within a test, so neither
  // the order nor the number of notifications is checked.
  bool Heard(int id, int code) const {
    return std::find(commands.begin(), commands.end(), std::make_pair(id, code)) != commands.end();
  }
  std::vector<std::pair<int, int>> commands;
};

TEST_F(WidgetInput, TypingTabAndEnterInTheWidgets) {
  HWND dlg = CreateDialogParam(nullptr, "testdlgkeys", nullptr, Proc, 0);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);  // a modeless dialog takes the focus once it shows
  HWND edit = GetDlgItem(dlg, 31001);
  ASSERT_EQ(GetFocus(), edit);
  Key(edit, Qt::Key_A, "a");
  Key(edit, Qt::Key_B, "b");
  char buf[16] = {};
  GetWindowText(edit, buf, sizeof(buf));
  EXPECT_STREQ(buf, "ab");
  EXPECT_TRUE(Heard(31001, EN_CHANGE));
  // The modify flag marks editing by the user; text set by the program with WM_SETTEXT clears it.
  EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
  Key(edit, Qt::Key_Tab);
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 31002));
  EXPECT_TRUE(Heard(31001, EN_KILLFOCUS));
  // The focus is on 31002 by now, yet the command must carry IDOK: the dialog manager turns Enter
  // into a click on the default button.
  Key(GetFocus(), Qt::Key_Return);
  EXPECT_TRUE(Heard(IDOK, BN_CLICKED));
  DestroyWindow(dlg);
}

TEST_F(WidgetInput, ClicksOnListItemsSelectThem) {
  HWND dlg = CreateDialogParam(nullptr, "testdlglists", nullptr, Proc, 0);
  ASSERT_TRUE(dlg);
  HWND lb = GetDlgItem(dlg, 31021);
  for (const char* s : {"one", "two", "three"})
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  QWidget* w = kp::WndFind(lb)->peer;
  // Four pixels in from the item's left edge and halfway down it: an item from y 16 to 32 is hit
  // at y 24. Index 1 is checked rather than its text, so the test holds whether or not the list
  // sorts its strings.
  QPointF at(r.left + 4, (r.top + r.bottom) / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  // Qt's buttons argument is the state after the event, so the press lists the left button and the
  // release lists none.
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Heard(31021, LBN_SELCHANGE));
  EXPECT_EQ(GetFocus(), lb);
  DestroyWindow(dlg);
}

std::vector<std::pair<UINT, WPARAM>>* g_scrolls = nullptr;

LRESULT CALLBACK ScrollParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if ((msg == WM_HSCROLL || msg == WM_VSCROLL) && g_scrolls) {
    g_scrolls->push_back({msg, wParam});
    EXPECT_EQ(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), 60);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(WidgetInput, ScrollBarActionsReachTheParentAndThePositionIsTheProgramsToSet) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ScrollParent;
  wc.lpszClassName = "ScrollParent";
  RegisterClass(&wc);
  HWND parent = CreateWindow("ScrollParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  HWND sb = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 150, parent,
                         reinterpret_cast<HMENU>(60), nullptr, nullptr);
  std::vector<std::pair<UINT, WPARAM>> scrolls;
  // Recording starts before the range and position are set, so the count of two below also shows
  // that those calls send the parent nothing.
  g_scrolls = &scrolls;
  SetScrollRange(sb, SB_CTL, 0, 50, FALSE);
  SetScrollPos(sb, SB_CTL, 10, TRUE);
  auto* bar = qobject_cast<QAbstractSlider*>(kp::WndFind(sb)->peer.data());
  ASSERT_TRUE(bar);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  // Recording stops before the checks because the vector is local to this test, while the window
  // is not destroyed here.
  g_scrolls = nullptr;
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].first, UINT(WM_VSCROLL));
  EXPECT_EQ(LOWORD(scrolls[0].second), SB_LINEDOWN);
  EXPECT_EQ(LOWORD(scrolls[1].second), SB_PAGEUP);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 10);  // the parent did not move it
  // QAbstractSlider normally takes on the new position itself after triggerAction, so an unchanged
  // 10 shows that the layer holds the widget back until the program calls SetScrollPos.
  EXPECT_EQ(bar->value(), 10);
}

// An icon in a table of the test's own, registered as a program registers its tables.
void RegisterTestIcon(WORD id) {
  // The table points to the entry and the entry to these bytes, so static storage keeps them valid
  // after the return. The image is read on the first call, while entry and table are rewritten on
  // each one: a second id would replace the first in place.
  static std::vector<BYTE> bytes = [] {
    std::ifstream in(KESTROV_SOURCE_DIR "/resources/images/map.png", std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
  }();
  static ResourceEntry entry;
  static ResourceTable table;
  entry = {{3, nullptr}, {id, nullptr}, bytes.data(), DWORD(bytes.size()), nullptr};
  table = {&entry, 1, nullptr, 0};
  ResourceRegisterTable(table);
}

TEST_F(WidgetInput, IconAndBitmapStaticsShowTheirResources) {
  RegisterTestIcon(30601);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "IconParent";
  RegisterClass(&wc);
  HWND parent = CreateWindow("IconParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
  HWND icon = CreateWindow("STATIC", "30601", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 32, 32, parent,
                           nullptr, nullptr, nullptr);
  HWND none = CreateWindow("STATIC", "no such icon", WS_CHILD | WS_VISIBLE | SS_ICON, 40, 0, 32, 32,
                           parent, nullptr, nullptr, nullptr);
  // Counts the pixels unlike the top left one. A blank widget gives 0, and a 32 by 32 image can
  // give at most 1023.
  auto differing = [](HWND h) {
    QImage img = kp::WndFind(h)->peer->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != img.pixel(0, 0);
    return n;
  };
  EXPECT_GT(differing(icon), 20);
  EXPECT_EQ(differing(none), 0);

  // A bitmap static shows its bitmap resource at its own size, the top row first.
  HWND bmp = CreateWindow("STATIC", "30004", WS_CHILD | WS_VISIBLE | SS_BITMAP, 80, 0, 10, 10,
                          parent, nullptr, nullptr, nullptr);
  QImage img = kp::WndFind(bmp)->peer->grab().toImage();
  ASSERT_GE(img.width(), 2);
  // QColor built from a pixel value ignores its alpha, so these compare red, green and blue alone.
  EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(img.pixel(1, 0)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(img.pixel(0, 1)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(0, 255, 0));
}

TEST_F(WidgetInput, AModalDialogStaysUsableWhileItsOwnerIsDisabled) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ModalOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("ModalOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
  // Both start as the opposite of what is expected, so the test fails if the script's first call
  // does not run.
  bool ownerEnabled = true, editEnabled = false;
  // The script has to be in place first, because DialogBoxParam does not return until the second
  // call ends the dialog.
  TestScriptDialog("testdlgkeys", TestDialogScript()
                                      .Call([&](HWND dlg) {
                                        ownerEnabled = IsWindowEnabled(owner);
                                        // Qt disables the children of a disabled widget too, so
                                        // the edit's own widget is asked, not just its window
                                        // handle.
                                        editEnabled =
                                            kp::WndFind(GetDlgItem(dlg, 31001))->peer->isEnabled();
                                      })
                                      .Call([](HWND dlg) { EndDialog(dlg, IDOK); }));
  DialogBoxParam(nullptr, "testdlgkeys", owner, Proc, 0);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(editEnabled);
}

HBRUSH g_brush = nullptr;

// For WM_CTLCOLORSTATIC a dialog procedure returns the brush itself instead of TRUE, and sets the
// text colour on the DC passed in wParam. A null brush would equal FALSE and mean default colours.
INT_PTR CALLBACK ColouringProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_CTLCOLORSTATIC) {
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
    return reinterpret_cast<INT_PTR>(g_brush);
  }
  return FALSE;
}

TEST_F(WidgetInput, CheckBoxesShowTheColoursTheDialogGives) {
  g_brush = CreateSolidBrush(RGB(0, 255, 0));
  HWND dlg = CreateDialogParam(nullptr, "testdlgkeys", nullptr, ColouringProc, 0);
  ASSERT_TRUE(dlg);
  ShowWindow(dlg, SW_SHOW);
  QWidget* box = kp::WndFind(GetDlgItem(dlg, 31002))->peer;
  QImage img = box->grab().toImage();
  ASSERT_FALSE(img.isNull());
  // Samples the background near the right edge: in a 100 by 20 widget this is (98, 10).
  EXPECT_EQ(QColor(img.pixel(img.width() - 2, img.height() / 2)), QColor(0, 255, 0));
  EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // The dialog goes before the brush, since ColouringProc may hand the brush out for as long as
  // the dialog can paint.
  DestroyWindow(dlg);
  DeleteObject(g_brush);
}

}  // namespace
