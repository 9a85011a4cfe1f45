// Test driver: scripted answers to message boxes and popup menus.
#include "platform/testing/answers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/menu.h"
#include "platform/menu/menu_internal.h"
#include "platform/msgbox.h"
#include "platform/testing/driver_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_peer.h"

using namespace kp;

namespace {

// The text is checked only when `expected` holds a value. The answer is used up either way.
struct BoxAnswer {
  int answer;
  std::optional<std::string> expected;
};

// Boxes and menus queue apart, so a test may script them in any order relative to each other, but
// within one queue the answers must follow the order of showing. The seen lists also take what was
// shown unanswered.
struct Answers {
  std::deque<BoxAnswer> boxes;
  std::deque<UINT> menus;
  std::vector<TestMessageBoxSeen> boxesSeen;
  std::vector<TestPopupMenuSeen> menusSeen;
  TestFailureHandler failure;
};
// The state is a function-local static, built at first use, so it does not depend on the order in
// which other files' globals are built.
Answers& S() {
  static Answers s;
  return s;
}

// ADD_FAILURE records a failure without leaving the function, so callers run on afterwards and
// must still come up with an answer.
void Fail(const std::string& message) {
  if (S().failure)
    S().failure(message);
  else
    ADD_FAILURE() << message;
}

// Stands in for the user and shows nothing itself. With an empty queue the answer stays IDCANCEL,
// so the calling code carries on as if the box had been cancelled.
int AnswerBox(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  TestMessageBoxSeen seen{text, caption, style, IDCANCEL};
  if (S().boxes.empty()) {
    Fail("unanswered message box \"" + seen.caption + "\": " + seen.text);
  } else {
    BoxAnswer a = S().boxes.front();
    // Taken off before the text is checked, so a mismatch still uses up its answer and the answers
    // behind it stay in step with later boxes.
    S().boxes.pop_front();
    if (a.expected && seen.text.find(*a.expected) == std::string::npos)
      Fail("message box \"" + seen.text + "\" does not contain \"" + *a.expected + "\"");
    seen.answer = a.answer;
  }
  S().boxesSeen.push_back(seen);
  return seen.answer;
}

// Notes the menu's texts and position first, so that even an unanswered menu is recorded and can
// be named in the failure. Without a queued answer the result is 0, a dismissed menu.
UINT AnswerMenu(HMENU menu, int x, int y, HWND) {
  TestPopupMenuSeen seen;
  seen.x = x;
  seen.y = y;
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    char buf[512];
    GetMenuString(menu, UINT(i), buf, sizeof buf, MF_BYPOSITION);
    seen.items.push_back(buf);
  }
  if (S().menus.empty()) {
    std::string list;
    for (const auto& t : seen.items) list += (list.empty() ? "" : " | ") + t;
    Fail("unanswered popup menu: " + list);
  } else {
    seen.answer = S().menus.front();
    S().menus.pop_front();
    // A user can only choose an item that is there and enabled.
    UINT state = seen.answer ? GetMenuState(menu, seen.answer, MF_BYCOMMAND) : 0;
    // An answer of 0 skips the lookup and passes as a dismissal. For a queued id 40 whose item is
    // greyed, the state holds MF_GRAYED, the test fails and the menu answers 0 instead of 40.
    if (state == MENU_ERROR || (state & (MF_GRAYED | MF_DISABLED))) {
      Fail("popup menu has no item " + std::to_string(seen.answer) + " that can be chosen");
      seen.answer = 0;
    }
  }
  S().menusSeen.push_back(seen);
  return seen.answer;
}

// Looks for the command among the actions of `host`, opening each enabled popup on the way.
bool ChooseIn(QWidget* host, UINT id) {
  for (QAction* a : host->actions()) {
    // A disabled popup is passed over with everything below it, since a user could not open it.
    if (!a->isEnabled() || a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      // Emitted before the search, because whoever listens may add, remove or disable items as the
      // popup opens. Searching first would judge the old items.
      Q_EMIT sub->aboutToShow();
      // The result is kept rather than returned at once, so that each popup opened here also hears
      // aboutToHide.
      bool found = ChooseIn(sub, id);
      Q_EMIT sub->aboutToHide();
      if (found) return true;
    } else if (a->data().isValid() && a->data().toUInt() == id) {
      a->trigger();
      return true;
    }
  }
  return false;
}

// Each test starts with no answers and nothing seen, so an answer one test left behind
// cannot answer the next test's box; a test that leaves answers unused hears of it.
class AnswerListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { TestClearAnswers(); }
  // Leftover answers are printed but do not fail the test. The count covers boxes and popup menus,
  // not the scripts for dialogs.
  void OnTestEnd(const testing::TestInfo& info) override {
    if (int n = TestPendingAnswers())
      std::fprintf(stderr, "%s.%s left %d scripted answer(s) unused\n", info.test_suite_name(),
                   info.name(), n);
  }
};

}  // namespace

// The listener list takes ownership of what is appended, so the listener is never deleted here.
// Call this once: a second call would append a second listener and print each notice twice.
void kp::TestInstallAnswers() {
  MessageBoxSetTestHook(AnswerBox);
  MenuSetTestPopupHook(AnswerMenu);
  testing::UnitTest::GetInstance()->listeners().Append(new AnswerListener);
}

void TestAnswerMessageBox(int answer, std::optional<std::string> expected) {
  S().boxes.push_back({answer, std::move(expected)});
}

// False also for an unknown window, one whose peer is not a WndFrame, and a frame without a menu
// bar.
bool TestChooseMenuItem(HWND hwnd, UINT commandId) {
  WndRecord* w = WndFind(hwnd);
  auto* frame = w ? dynamic_cast<WndFrame*>(w->peer.data()) : nullptr;
  QWidget* bar = frame ? frame->MenuBar() : nullptr;
  return bar && ChooseIn(bar, commandId);
}

// The popup is built for this one search and deleted on return.
bool TestChooseSystemMenuItem(HWND hwnd, UINT commandId) {
  if (!IsWindow(hwnd)) return false;
  std::unique_ptr<QMenu> menu(MenuBuildSystemPopup(hwnd, nullptr));
  if (!menu) return false;
  // ChooseIn announces only the submenus it enters, so the top level has to be announced here.
  Q_EMIT menu->aboutToShow();
  return ChooseIn(menu.get(), commandId);
}

namespace {

std::string IconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Information: return "information";
    case QMessageBox::Warning: return "warning";
    case QMessageBox::Critical: return "critical";
    case QMessageBox::Question: return "question";
    default: return "none";
  }
}

// Hidden boxes are passed over, so one that still exists after closing is not taken for the
// current one.
QMessageBox* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// Reads the box that is up and presses what the test asked for; waits for the box a while.
void PressWhenShown(TestRealBox& seen, const std::string& press, int triesLeft) {
  QMessageBox* box = ShownBox();
  if (!box) {
    if (triesLeft > 0)
      QTimer::singleShot(10,
                         [&seen, press, triesLeft] { PressWhenShown(seen, press, triesLeft - 1); });
    else
      Fail("the message box never came up");
    return;
  }
  // Everything is read before the press, because the press may close the box.
  seen.title = box->windowTitle().toStdString();
  seen.text = box->text().toStdString();
  seen.icon = IconName(box->icon());
  for (QAbstractButton* b : box->buttons()) seen.buttons.push_back(b->text().toStdString());
  if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text().toStdString();
  // The key goes to the box and not to a button, so the box's own handling of Escape and Enter is
  // what gets tested.
  if (press == "Esc" || press == "Enter") {
    QKeyEvent key(QEvent::KeyPress, press == "Esc" ? Qt::Key_Escape : Qt::Key_Return,
                  Qt::NoModifier);
    QApplication::sendEvent(box, &key);
    return;
  }
  // text() returns a copy, so removing the "&" leaves the button's label alone: "&Yes" matches a
  // `press` of "Yes".
  for (QAbstractButton* b : box->buttons())
    if (b->text().remove(QLatin1Char('&')).toStdString() == press) return b->click();
  Fail("the message box has no button \"" + press + "\"");
  // Closes the box when no button matched, so the modal call can return and the test can go on to
  // report.
  box->reject();
}

}  // namespace

// The timer is set before the box is shown, because it has to fire inside the box's own event
// loop. The lambdas hold `seen` by reference, which is valid only while this call runs.
TestRealBox TestShowRealMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style,
                                   const std::string& press) {
  TestRealBox seen;
  // With 200 retries 10 ms apart, the wait for the box is about two seconds.
  QTimer::singleShot(0, [&seen, press] { PressWhenShown(seen, press, 200); });
  seen.answer = MessageBoxShowQt(owner, text, caption, style);
  return seen;
}

namespace {

// A menu text as read: "&&" is one "&", a lone "&" marks the mnemonic; up to a tab.
QString Plain(const QString& text) {
  QString t = text.section(QLatin1Char('\t'), 0, 0), out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    // Skips the first "&" of a pair and keeps what follows: "&Save && close" with a tab and
    // "Ctrl+S" behind it becomes "Save & close". A single "&" at the very end has nothing after it
    // and is kept.
    if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

QMenu* ShownMenu() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
  return nullptr;
}

// Searches depth first in menu order, so of several enabled items with the same text the first one
// reached is triggered.
bool TriggerByText(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (!a->isEnabled() || a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      Q_EMIT sub->aboutToShow();
      if (TriggerByText(sub, text)) return true;
    } else if (Plain(a->text()) == text) {
      a->trigger();
      return true;
    }
  }
  return false;
}

void ChooseWhenShown(TestRealPopup& seen, const std::string& choose, int triesLeft) {
  QMenu* menu = ShownMenu();
  if (!menu) {
    if (triesLeft > 0)
      QTimer::singleShot(
          10, [&seen, choose, triesLeft] { ChooseWhenShown(seen, choose, triesLeft - 1); });
    else
      Fail("the popup menu never came up");
    return;
  }
  // Recorded before the choice, since opening submenus or triggering an item may change the menu.
  for (QAction* a : menu->actions()) seen.items.push_back(a->text().toStdString());
  // "Esc" is tested first, so it is never looked up as an item text. A failed search closes the
  // menu as well, or tracking would go on waiting for a user.
  if (choose == "Esc" || !TriggerByText(menu, QString::fromStdString(choose))) {
    if (choose != "Esc") Fail("the popup menu has no item \"" + choose + "\" that can be chosen");
    menu->close();
  }
}

}  // namespace

// Works like TestShowRealMessageBox: the timer must be set before tracking starts, and `seen` must
// outlive the retries.
TestRealPopup TestTrackRealPopupMenu(HMENU menu, HWND owner, const std::string& choose) {
  TestRealPopup seen;
  QTimer::singleShot(0, [&seen, choose] { ChooseWhenShown(seen, choose, 200); });
  seen.answer = MenuTrackQt(menu, 0, 10, 10, owner);
  return seen;
}

void TestAnswerPopupMenu(UINT commandId) { S().menus.push_back(commandId); }

// A reference to the live list: it grows with later boxes and is emptied by TestClearAnswers, so
// copy it to keep a snapshot.
const std::vector<TestMessageBoxSeen>& TestLastMessageBoxes() { return S().boxesSeen; }
const std::vector<TestPopupMenuSeen>& TestLastPopupMenus() { return S().menusSeen; }

int TestPendingAnswers() { return int(S().boxes.size() + S().menus.size()); }

// The failure handler is kept, so a test that sets one has to put it back with null itself.
void TestClearAnswers() {
  S().boxes.clear();
  S().menus.clear();
  S().boxesSeen.clear();
  S().menusSeen.clear();
}

void TestSetFailureHandler(TestFailureHandler handler) { S().failure = std::move(handler); }

// An exit code of -1 means that the pipe, the fork or the wait failed, not that the child returned
// it.
TestChildResult TestRunInChild(const std::function<void()>& body) {
  TestChildResult r;
  int fds[2];
  if (pipe(fds) != 0) {
    r.exitCode = -1;
    return r;
  }
  // Output still buffered at the fork would be copied into the child and written twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    body();
    std::fflush(nullptr);
    // Reached when `body` returns, and reported as exit code 0. _exit skips the exit handlers and
    // static destructors copied from the parent.
    _exit(0);
  }
  // The parent must drop its own write end, or the read below would never see the end of the
  // stream. It reads everything before waiting, because a child that fills the pipe blocks until
  // someone reads.
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.stderrText.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  // A child ended by SIGABRT, signal 6, gives 128 + 6 = 134.
  if (pid < 0 || waitpid(pid, &status, 0) != pid)
    r.exitCode = -1;
  else if (WIFEXITED(status))
    r.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    r.exitCode = 128 + WTERMSIG(status);
  return r;
}
