// Test driver: scripted answers to message boxes and popup menus, the boxes seen, and a way
// to run code that ends the process (the fatal exit) in a child.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

// Queues the answer (IDOK, IDYES, ...) for the next message box. With `expected` set, the
// box's text must contain it, or the running test fails.
void TestAnswerMessageBox(int answer, std::optional<std::string> expected = std::nullopt);

// Queues the command id chosen from the next popup menu (0: the menu is dismissed). An id
// the menu has no enabled item for fails the running test, and the menu is dismissed.
void TestAnswerPopupMenu(UINT commandId);

// Chooses the item with this command from the window's menu bar as a user would: each popup
// on the way opens (the window hears WM_INITMENUPOPUP and may change the items), and the
// choice is posted as WM_COMMAND. False when no enabled item has that command.
bool TestChooseMenuItem(HWND hwnd, UINT commandId);

// The same for the window's system menu: the choice is posted as WM_SYSCOMMAND.
bool TestChooseSystemMenuItem(HWND hwnd, UINT commandId);

struct TestMessageBoxSeen {
  std::string text;
  std::string caption;
  UINT style = 0;
  int answer = 0;
};
// Every message box shown since the last TestClearAnswers, oldest first.
const std::vector<TestMessageBoxSeen>& TestLastMessageBoxes();

struct TestPopupMenuSeen {
  std::vector<std::string> items;  // texts of the menu's items, as given
  int x = 0;
  int y = 0;
  UINT answer = 0;
};
const std::vector<TestPopupMenuSeen>& TestLastPopupMenus();

// For tests of the box itself: shows the real (Qt) box and, once it is up, presses the button
// whose text (without "&") is `press`; "Esc" and "Enter" press those keys instead.
struct TestRealBox {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // texts as shown, with their "&"
  std::string defaultButton;
  std::string icon;  // "none", "information", "warning", "critical" or "question"
  int answer = 0;
};
TestRealBox TestShowRealMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style,
                                   const std::string& press);

// The same for the real (Qt) popup of TrackPopupMenu: once it is up, chooses the item whose
// text (without "&", up to a tab) is `choose`, opening submenus on the way as a user would;
// "Esc" closes it. The answer is the chosen command id, or 0.
struct TestRealPopup {
  std::vector<std::string> items;  // the top level's texts as shown
  UINT answer = 0;
};
TestRealPopup TestTrackRealPopupMenu(HMENU menu, HWND owner, const std::string& choose);

// Answers not used yet; a test should leave none behind.
int TestPendingAnswers();

// Forgets queued answers and what was seen (done before each test on its own).
void TestClearAnswers();

// An unscripted box or menu (or a box whose text does not match) fails the running test with
// its text; a test of that mechanism may capture the failures instead. Null restores it.
using TestFailureHandler = std::function<void(const std::string& message)>;
void TestSetFailureHandler(TestFailureHandler handler);

// Runs `body` in a child process and waits for it: its exit code (128 + n after signal n)
// and what it wrote to standard error. For the fatal exit, which ends the process.
struct TestChildResult {
  int exitCode = 0;
  std::string stderrText;
};
TestChildResult TestRunInChild(const std::function<void()>& body);
