// The menu bar on screen: a class menu shown by the window, popups refreshed as they open,
// and chosen items posted to the window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// Tests choose menu items through the driver, then compare what the window procedure wrote to one
// static log. A choice opens the popup at once, so its setup message is logged before the choosing
// call returns, while the resulting command waits in the queue until the messages are pumped. The
// fixture creates the window with a class menu and clears the log afterwards, so each test starts
// with the bar in place and no entries.
struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND || m == WM_INITMENUPOPUP || (m == WM_SYSCOMMAND && w == 999))
    Log().push_back({m, w, l});
  // The private system command ends here after it is logged, so DefWindowProc never gets an id it
  // does not define.
  if (m == WM_SYSCOMMAND && w == 999) return 0;
  // The window sets its items as a popup opens: "Two" is enabled only then.
  if (m == WM_INITMENUPOPUP) EnableMenuItem(GetMenu(h), 30111, MF_BYCOMMAND | MF_ENABLED);
  return DefWindowProc(h, m, w, l);
}

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "KTestMenuBar";
    wc.lpszMenuName = MAKEINTRESOURCE(30000);
    RegisterClass(&wc);
    // The menu argument is null, so the bar comes from the class's lpszMenuName.
    hwnd_ = CreateWindow("KTestMenuBar", "Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                         nullptr, nullptr, nullptr, nullptr);
    Log().clear();
  }
  void TearDown() override { TestResetWindows(); }
  // Filters the shared log down to command words in order of arrival. Posted choices are missing
  // from it until TestPumpMessages has run.
  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> out;
    for (const Seen& s : Log())
      if (s.msg == WM_COMMAND) out.push_back(s.wParam);
    return out;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(MenuBarTest, ChosenItemsArePostedAfterThePopupsOpen) {
  HMENU bar = GetMenu(hwnd_);
  ASSERT_NE(bar, nullptr) << "the class menu";
  ASSERT_TRUE(TestChooseMenuItem(hwnd_, 30101));
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0].msg, UINT(WM_INITMENUPOPUP));
  EXPECT_EQ(Log()[0].wParam, reinterpret_cast<WPARAM>(GetSubMenu(bar, 0)));
  EXPECT_TRUE(Commands().empty()) << "posted, not sent";
  TestPumpMessages();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(30101, 0)}));
}

TEST_F(MenuBarTest, GreyedItemsCannotBeChosenUntilEnabled) {
  EXPECT_FALSE(TestChooseMenuItem(hwnd_, 30110)) << "greyed";
  // "Two" starts inactive; the window enables it when its popup opens.
  EXPECT_TRUE(TestChooseMenuItem(hwnd_, 30111));
  // A check mark does not block a choice, unlike the greyed state above.
  CheckMenuItem(GetMenu(hwnd_), 30105, MF_BYCOMMAND | MF_CHECKED);
  EXPECT_TRUE(TestChooseMenuItem(hwnd_, 30105));
  TestPumpMessages();
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(30111, 0), MAKEWPARAM(30105, 0)}));
}

TEST_F(MenuBarTest, NewBarAfterSetMenuAndDrawMenuBar) {
  HMENU mine = CreateMenu();
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING, 20006, "&User item");
  AppendMenu(mine, MF_POPUP, reinterpret_cast<UINT_PTR>(pop), "&User");
  HMENU old = GetMenu(hwnd_);
  ASSERT_TRUE(SetMenu(hwnd_, mine));
  // SetMenu only detaches the old bar, so the test destroys it itself.
  DestroyMenu(old);
  EXPECT_FALSE(TestChooseMenuItem(hwnd_, 30101));
  EXPECT_TRUE(TestChooseMenuItem(hwnd_, 20006));
  AppendMenu(mine, MF_STRING, 20007, "&Direct");
  EXPECT_FALSE(TestChooseMenuItem(hwnd_, 20007)) << "bar items show after DrawMenuBar";
  DrawMenuBar(hwnd_);
  EXPECT_TRUE(TestChooseMenuItem(hwnd_, 20007));
  TestPumpMessages();
  // The refused choices of 30101 and of the first 20007 left nothing in the queue.
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(20006, 0), MAKEWPARAM(20007, 0)}));
}

TEST_F(MenuBarTest, SystemMenuItemsSendTheirIdsUnmasked) {
  HMENU sys = GetSystemMenu(hwnd_, FALSE);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING | MF_DISABLED, 998, "Id=<none>");
  AppendMenu(sys, MF_STRING, 999, "&About this program");
  EXPECT_FALSE(TestChooseSystemMenuItem(hwnd_, 998)) << "inactive, though not greyed";
  EnableMenuItem(sys, UINT(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED);
  EXPECT_FALSE(TestChooseSystemMenuItem(hwnd_, UINT(SC_CLOSE))) << "greyed";
  ASSERT_TRUE(TestChooseSystemMenuItem(hwnd_, 999));
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0].msg, UINT(WM_INITMENUPOPUP));
  EXPECT_EQ(Log()[0].wParam, reinterpret_cast<WPARAM>(sys));
  EXPECT_EQ(HIWORD(std::uintptr_t(Log()[0].lParam)), 1) << "the system menu";
  TestPumpMessages();
  ASSERT_EQ(Log().back().msg, UINT(WM_SYSCOMMAND));
  // Masking with 0xFFF0, as is usual for system commands, would turn 999 (0x3E7) into 992 (0x3E0),
  // so the whole id must arrive.
  EXPECT_EQ(Log().back().wParam, WPARAM(999));
}

INT_PTR CALLBACK PlainDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(MenuBarTest, ADialogShowsItsOwnersBarAndHandsItBackUndestroyed) {
  HMENU bar = GetMenu(hwnd_);
  HWND dlg = CreateDialogParam(nullptr, "testdlgkeys", hwnd_, PlainDialog, 0);
  ASSERT_TRUE(dlg);
  // Both rectangles are client areas of the same dialog, taken without and with the bar.
  RECT before, with;
  GetClientRect(dlg, &before);
  ASSERT_TRUE(SetMenu(dlg, bar));
  GetClientRect(dlg, &with);
  EXPECT_EQ(GetMenu(dlg), bar);
  EXPECT_LT(with.bottom, before.bottom) << "the bar takes its room from the client area";
  EXPECT_TRUE(TestChooseMenuItem(dlg, 30101));
  // Taking the bar off first means the dialog has no menu to destroy.
  ASSERT_TRUE(SetMenu(dlg, nullptr));
  DestroyWindow(dlg);
  EXPECT_TRUE(IsMenu(bar));

  // Still lent when the dialog goes: the owner keeps it; a dialog's own bar goes with it.
  dlg = CreateDialogParam(nullptr, "testdlgkeys", hwnd_, PlainDialog, 0);
  SetMenu(dlg, bar);
  DestroyWindow(dlg);
  EXPECT_TRUE(IsMenu(bar));
  EXPECT_TRUE(TestChooseMenuItem(hwnd_, 30101));
  dlg = CreateDialogParam(nullptr, "testdlgkeys", hwnd_, PlainDialog, 0);
  // This bar belongs to no other window, so nothing keeps it alive once the dialog is destroyed.
  HMENU own = CreateMenu();
  AppendMenu(own, MF_STRING, 20010, "&Own");
  SetMenu(dlg, own);
  DestroyWindow(dlg);
  EXPECT_FALSE(IsMenu(own));
  TestPumpMessages();
  // 30101 was chosen twice, once in the dialog and once in the owner. PlainDialog does not log, so
  // a second entry here would mean the dialog's command had reached the owner.
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(30101, 0)}))
      << "the dialog's choice went to the dialog";
}

}  // namespace
