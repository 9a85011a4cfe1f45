// Menus: items by command and by position, states, texts, window and system menus, and
// popup tracking answered by the test driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// Menu calls are checked directly through their return values and the handles they leave alive,
// and popup tracking through a static log of the messages the owner window receives. For tracking,
// a test queues an answer before the call, which uses it up and either posts a command or returns
// it. Posted commands reach the log only after the messages are pumped. Tests that provoke driver
// failures put in a handler that collects them, and take it out again before the end.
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
  if (m == WM_COMMAND || m == WM_SYSCOMMAND || m == WM_INITMENUPOPUP || m == WM_MENUSELECT)
    Log().push_back({m, w, l});
  return DefWindowProc(h, m, w, l);
}

// Clears the log and the queued answers before each test, and afterwards requires that no answer
// is left, so a test that queues an answer must also track a menu that uses it up.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "KTestMenuOwner";
    RegisterClass(&wc);
    Log().clear();
    TestClearAnswers();
  }
  void TearDown() override {
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestResetWindows();
  }
  // Tests that need an owner create it here. It is not visible, and TearDown clears away what a
  // test leaves open.
  HWND Window() {
    return CreateWindow("KTestMenuOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                        nullptr, nullptr, nullptr);
  }
  // Reads an item's text by command or position. A missing item gives an empty string, because
  // GetMenuString then empties the buffer, and a text over 99 characters would be cut.
  static std::string Text(HMENU m, UINT item, UINT flags) {
    char buf[100];
    GetMenuString(m, item, buf, sizeof buf, flags);
    return buf;
  }
};

TEST_F(MenuTest, LoadedMenuKeepsStructureAndStates) {
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(30000));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1)) << "a popup has no command";
  // The low byte holds the flags and the high byte the item count: a popup with one item gives
  // 0x10 | 0x100 = 0x110.
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), MF_POPUP | (1u << 8));

  ASSERT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(Text(file, 30101, MF_BYCOMMAND), "&Open...\tCtrl+O");
  EXPECT_EQ(Text(bar, 30201, MF_BYCOMMAND), "&About && more") << "found inside another popup";
  EXPECT_EQ(GetMenuItemID(file, 0), 30101u);
  EXPECT_EQ(GetMenuItemID(file, 2), 0u) << "a separator";
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
  // The lookup starts at the bar although the item sits in a popup, since a search by command goes
  // down into submenus.
  EXPECT_EQ(GetMenuState(bar, 30102, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar, 30110, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 30111, MF_BYCOMMAND), MF_DISABLED | MF_MENUBREAK);
  // A popup's state carries its item count in the high byte.
  EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), MF_POPUP | (2u << 8));
  EXPECT_EQ(GetMenuState(bar, 12345, MF_BYCOMMAND), MENU_ERROR);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(30999)), nullptr);

  // The nested handle is fetched while the bar still exists, since it cannot be looked up after
  // the bar is destroyed.
  HMENU recent = GetSubMenu(file, 3);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(recent)) << "popups go with their menu";
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  EXPECT_NE(CreateMenu(), bar) << "handles are not reused";
}

TEST_F(MenuTest, CheckAndEnableReturnThePreviousState) {
  HMENU m = LoadMenu(nullptr, MAKEINTRESOURCE(30000));
  EXPECT_EQ(CheckMenuItem(m, 30101, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(m, 30101, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
  HMENU file = GetSubMenu(m, 0);
  // Position 1 is the item with command 30102, which the resource loads checked.
  EXPECT_EQ(CheckMenuItem(file, 1, MF_BYPOSITION | MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(GetMenuState(m, 30102, MF_BYCOMMAND), 0u);

  EXPECT_EQ(EnableMenuItem(m, 30110, MF_BYCOMMAND | MF_ENABLED), UINT(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(m, 30110, MF_BYCOMMAND | MF_DISABLED), UINT(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION | MF_GRAYED), UINT(MF_ENABLED));
  EXPECT_EQ(GetMenuState(m, 30101, MF_BYCOMMAND), MF_GRAYED);
  // Enabling leaves the check mark alone, and the other way round.
  CheckMenuItem(m, 30110, MF_BYCOMMAND | MF_CHECKED);
  EXPECT_EQ(GetMenuState(m, 30110, MF_BYCOMMAND), MF_DISABLED | MF_CHECKED);

  // An unknown command, a position past the five items and a null menu each give MENU_ERROR, which
  // cannot be mistaken for a previous state of 0.
  EXPECT_EQ(CheckMenuItem(m, 31000, MF_BYCOMMAND | MF_CHECKED), MENU_ERROR);
  EXPECT_EQ(EnableMenuItem(file, 9, MF_BYPOSITION | MF_GRAYED), MENU_ERROR);
  EXPECT_EQ(EnableMenuItem(nullptr, 30110, MF_BYCOMMAND), MENU_ERROR);
  DestroyMenu(m);
}

TEST_F(MenuTest, InsertModifyDeleteAndRemove) {
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(m, MF_STRING, 1, "One"));
  ASSERT_TRUE(AppendMenu(m, MF_STRING | MF_CHECKED, 3, "Three"));
  EXPECT_TRUE(
      InsertMenu(m, 3, MF_BYCOMMAND | MF_STRING, 2, "Two"));  // before the item with command 3
  EXPECT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  // Position -1 means the end, so the order becomes separator, 1, 2, 3, 4.
  EXPECT_TRUE(InsertMenu(m, UINT(-1), MF_BYPOSITION | MF_STRING, 4, "Four"));
  EXPECT_FALSE(InsertMenu(m, 99, MF_BYCOMMAND | MF_STRING, 5, "Five")) << "no item 99";
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(m); ++i) ids.push_back(GetMenuItemID(m, i));
  EXPECT_EQ(ids, (std::vector<UINT>{0, 1, 2, 3, 4}));

  // ModifyMenu replaces the item as a whole: flags not passed again, such as the check mark on
  // "Three", are lost.
  EXPECT_TRUE(ModifyMenu(m, 3, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 30, "Thirty"));
  EXPECT_EQ(GetMenuItemID(m, 3), 30u);
  EXPECT_EQ(GetMenuState(m, 30, MF_BYCOMMAND), MF_GRAYED) << "the check went with the old item";
  EXPECT_TRUE(ModifyMenu(m, 1, MF_BYPOSITION | MF_STRING, 10, "Ten"));
  EXPECT_EQ(Text(m, 10, MF_BYCOMMAND), "Ten");
  EXPECT_FALSE(ModifyMenu(m, 1, MF_BYCOMMAND | MF_STRING, 11, "x")) << "1 is gone";

  HMENU sub1 = CreatePopupMenu(), sub2 = CreatePopupMenu();
  AppendMenu(sub1, MF_STRING, 100, "Inner");
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub1), "Sub 1"));
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub2), "Sub 2"));
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, UINT_PTR(12345), "Bad")) << "not a menu";
  // m already holds sub1, so putting m into sub1 would close a ring. The next call tries the
  // shortest ring, a menu directly inside itself.
  EXPECT_FALSE(AppendMenu(sub1, MF_POPUP, reinterpret_cast<UINT_PTR>(m), "Loop"))
      << "a menu inside itself";
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(m), "Loop"));
  // Five plain items come first, so "Sub 1" is at position 5. Once it is removed "Sub 2" moves
  // down to 5, which is why the next call uses the same position.
  EXPECT_TRUE(RemoveMenu(m, 5, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub1)) << "RemoveMenu leaves the popup to its caller";
  EXPECT_TRUE(DeleteMenu(m, 5, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub2)) << "DeleteMenu destroys the popup";
  EXPECT_TRUE(DeleteMenu(m, 30, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(m, 30, MF_BYCOMMAND));
  // Seven items less the two popups and "Thirty" leave four.
  EXPECT_EQ(GetMenuItemCount(m), 4);
  // The removed popup has no parent any more, so destroying m would not reach it.
  DestroyMenu(sub1);
  DestroyMenu(m);
}

TEST_F(MenuTest, MenuStringCopiesLikeLoadString) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 7, "&Print map...\t^P");
  char buf[6] = "xxxxx";
  // Six bytes hold five characters and the terminating zero, and the result counts only the
  // characters.
  EXPECT_EQ(GetMenuString(m, 7, buf, 6, MF_BYCOMMAND), 5);
  EXPECT_STREQ(buf, "&Prin");
  EXPECT_EQ(GetMenuString(m, 7, nullptr, 0, MF_BYCOMMAND), 16) << "no buffer: the length";
  // A missing item also overwrites the "&Prin" left by the earlier call, so old text cannot pass
  // for a result.
  EXPECT_EQ(GetMenuString(m, 8, buf, 6, MF_BYCOMMAND), 0);
  EXPECT_STREQ(buf, "");
  DestroyMenu(m);
}

TEST_F(MenuTest, WindowMenuAndSystemMenu) {
  HWND w = Window();
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(30000));
  EXPECT_EQ(GetMenu(w), nullptr);
  EXPECT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(GetMenu(w), bar);
  EXPECT_TRUE(DrawMenuBar(w));

  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
  for (WPARAM sc : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
    EXPECT_NE(GetMenuState(sys, UINT(sc), MF_BYCOMMAND), MENU_ERROR) << sc;
  // One standard item is deleted and one added, so that the revert has to both restore and
  // discard.
  EXPECT_TRUE(DeleteMenu(sys, UINT(SC_MAXIMIZE), MF_BYCOMMAND));
  EXPECT_TRUE(AppendMenu(sys, MF_STRING, 999, "&Custom"));
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr) << "revert";
  // The menu must be fetched again after a revert, as the reverting call itself returns null.
  HMENU fresh = GetSystemMenu(w, FALSE);
  EXPECT_NE(GetMenuState(fresh, UINT(SC_MAXIMIZE), MF_BYCOMMAND), MENU_ERROR);
  EXPECT_EQ(GetMenuState(fresh, 999, MF_BYCOMMAND), MENU_ERROR);

  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar)) << "a window's menus go with it";
  EXPECT_FALSE(IsMenu(fresh));
  EXPECT_EQ(GetSystemMenu(w, FALSE), nullptr);
}

TEST_F(MenuTest, TrackedChoiceIsPostedOrReturned) {
  HWND w = Window();
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING | MF_DISABLED, UINT_PTR(-1), "Choose:");
  AppendMenu(m, MF_STRING, 10001, "Second");

  // The answer is queued first because TrackPopupMenu takes it during the call and does not wait
  // for input.
  TestAnswerPopupMenu(10001);
  // Without TPM_RETURNCMD the result only tells success. The log holds just the setup message
  // until the pump delivers the command.
  EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTBUTTON, 50, 60, 0, w, nullptr));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].msg, UINT(WM_INITMENUPOPUP));
  EXPECT_EQ(Log()[0].wParam, reinterpret_cast<WPARAM>(m));
  DestroyMenu(m);  // the choice is already on its way
  TestPumpMessages();
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[1].msg, UINT(WM_COMMAND));
  EXPECT_EQ(Log()[1].wParam, MAKEWPARAM(10001, 0));
  ASSERT_EQ(TestLastPopupMenus().size(), 1u);
  EXPECT_EQ(TestLastPopupMenus()[0].items, (std::vector<std::string>{"Choose:", "Second"}));
  EXPECT_EQ(TestLastPopupMenus()[0].x, 50);

  m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 7, "Seven");
  TestAnswerPopupMenu(7);
  // TPM_RETURNCMD hands back the command itself instead of posting it, and TPM_NONOTIFY keeps the
  // owner from being told, so this track adds nothing to the log.
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, w, nullptr), 7);
  // An answer of 0 stands for closing the menu without a choice.
  TestAnswerPopupMenu(0);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 0) << "dismissed";
  TestPumpMessages();
  ASSERT_EQ(Log().size(), 4u) << "only the third track notified, and nothing was posted";
  EXPECT_EQ(Log()[2].msg, UINT(WM_INITMENUPOPUP));
  EXPECT_EQ(Log()[3].msg, UINT(WM_MENUSELECT)) << "the menu closed without a choice";
  // A high word of 0xFFFF with a zero lParam is how WM_MENUSELECT reports that the menu has
  // closed.
  EXPECT_EQ(Log()[3].wParam, MAKEWPARAM(0, 0xFFFF));
  EXPECT_EQ(Log()[3].lParam, 0);
  DestroyMenu(m);
}

TEST_F(MenuTest, RealPopupShowsTheItemsAndOpensSubmenus) {
  HWND w = Window();
  HMENU m = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(m, MF_STRING | MF_DISABLED, UINT_PTR(-1), "Choices are:");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING | MF_CHECKED, 1002, "&First\tF");
  AppendMenu(m, MF_STRING | MF_GRAYED, 1003, "Greyed");
  AppendMenu(sub, MF_STRING, 1010, "Deep && inside");
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");

  // The item is named by the text as shown, without the prefix mark and the shortcut after the
  // tab, while the returned items keep their raw texts.
  TestRealPopup first = TestTrackRealPopupMenu(m, w, "First");
  EXPECT_EQ(first.answer, 1002u);
  EXPECT_EQ(first.items.size(), 5u);
  EXPECT_EQ(first.items[2], "&First\tF");

  // Clears what the first track logged, so that entry 0 belongs to the submenu.
  Log().clear();
  EXPECT_EQ(TestTrackRealPopupMenu(m, w, "Deep & inside").answer, 1010u);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0].msg, UINT(WM_INITMENUPOPUP)) << "the submenu was set up as it opened";
  EXPECT_EQ(Log()[0].wParam, reinterpret_cast<WPARAM>(sub));

  EXPECT_EQ(TestTrackRealPopupMenu(m, w, "Esc").answer, 0u);
  std::vector<std::string> failures;
  // The handler holds a reference to the local vector, so it is removed before the vector goes out
  // of scope.
  TestSetFailureHandler([&](const std::string& msg) { failures.push_back(msg); });
  EXPECT_EQ(TestTrackRealPopupMenu(m, w, "Greyed").answer, 0u);
  EXPECT_EQ(TestTrackRealPopupMenu(m, w, "Choices are:").answer, 0u) << "a title is no choice";
  TestSetFailureHandler(nullptr);
  EXPECT_EQ(failures.size(), 2u);
  // The submenu is still attached and goes with its parent.
  DestroyMenu(m);
}

TEST_F(MenuTest, UnansweredPopupFailsTheTest) {
  std::vector<std::string> failures;
  TestSetFailureHandler([&](const std::string& msg) { failures.push_back(msg); });
  HWND w = Window();
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 5, "Lonely item");
  // No answer is queued, so tracking fails and the message lists the item texts to show which menu
  // was meant.
  EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, w, nullptr));
  AppendMenu(m, MF_STRING | MF_GRAYED, 6, "Greyed item");
  // A refused answer is still used up, otherwise TearDown would find it pending. A greyed item is
  // reported in the same words as one that does not exist.
  TestAnswerPopupMenu(6);
  EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, w, nullptr)) << "a greyed item cannot be chosen";
  TestAnswerPopupMenu(77);
  EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, w, nullptr));
  TestSetFailureHandler(nullptr);
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("Lonely item"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("no item 6"), std::string::npos) << failures[1];
  EXPECT_NE(failures[2].find("no item 77"), std::string::npos) << failures[2];
  TestPumpMessages();
  // Setup messages may have been logged, so only a command as the last entry would show that a
  // refused choice was posted.
  EXPECT_TRUE(Log().empty() || Log().back().msg != WM_COMMAND) << "nothing was posted";
  DestroyMenu(m);
}

}  // namespace
