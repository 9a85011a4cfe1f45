// Test driver: runs the script queued for a modal dialog when it opens, and ends any modal
// dialog nobody scripted, so that no test waits for a user.
#include "platform/testing/dialogs.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <deque>

#include "platform/dialog.h"
#include "platform/dialog/dialog_internal.h"
#include "platform/testing/driver.h"
#include "platform/testing/driver_internal.h"
#include "platform/user.h"

using namespace kp;

namespace {

// An empty `name` marks a script queued by template number; only then does `id` count.
struct Pending {
  std::string name;  // template name or caption
  int id = 0;        // or template number
  TestDialogScript script;
};

// `pending` is searched rather than taken strictly from the front, so scripts for different
// dialogs may be queued in any order.
struct Scripts {
  std::deque<Pending> pending;
  std::vector<TestDialogSeen> seen;
  std::function<void(const std::string&)> failure;
};

Scripts& S() {
  static Scripts s;
  return s;
}

void Fail(const std::string& message) {
  if (S().failure)
    S().failure(message);
  else
    ADD_FAILURE() << message;
}

// A script by number matches only a dialog without a template name. A script named "about" matches
// the template "ABOUT", but not a dialog whose caption is "About", since captions are compared
// exactly.
bool Matches(const Pending& p, const DlgModalInfo& info) {
  if (p.name.empty()) return info.templateName.empty() && p.id == info.templateId;
  return strcasecmp(p.name.c_str(), info.templateName.c_str()) == 0 || p.name == info.caption;
}

void Pump(HWND dlg) { DlgPumpPending(dlg); }

void SetText(HWND dlg, int id, const std::string& text) {
  HWND ctl = GetDlgItem(dlg, id);
  if (!ctl) {
    Fail("dialog script: no control " + std::to_string(id) + " to type into");
    return;
  }
  SetFocus(ctl);
  SetWindowText(ctl, text.c_str());
  // In Win32, setting an edit's text clears its modified flag, so the flag is set afterwards to
  // make the text look typed.
  SendMessage(ctl, EM_SETMODIFY, TRUE, 0);
}

// The selection messages do not notify the dialog by themselves in Win32, so the notification a
// click would cause is sent by hand. `twice` matters only for a list box.
void SelectItem(HWND dlg, int id, int index, bool twice) {
  HWND ctl = GetDlgItem(dlg, id);
  // Stays empty when the control is missing, so neither class matches and the failure at the end
  // reports it.
  char cls[32] = {};
  if (ctl) GetClassName(ctl, cls, int(sizeof(cls)));
  DWORD style = ctl ? DWORD(GetWindowLong(ctl, GWL_STYLE)) : 0;
  WPARAM code = 0;
  if (ctl && strcasecmp(cls, "LISTBOX") == 0) {
    SetFocus(ctl);
    // A multiple-selection list takes LB_SETSEL with the index in lParam, which adds to the
    // selection. A single-selection list takes LB_SETCURSEL with the index in wParam, which
    // replaces it.
    LRESULT r = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
                    ? SendMessage(ctl, LB_SETSEL, TRUE, index)
                    : SendMessage(ctl, LB_SETCURSEL, WPARAM(index), 0);
    if (r == LB_ERR)
      Fail("dialog script: list " + std::to_string(id) + " has no item " + std::to_string(index));
    // A list without LBS_NOTIFY does not tell its parent about clicks, so its dialog hears nothing
    // here either.
    if (style & LBS_NOTIFY) {
      SendMessage(dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(id, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(ctl));
      if (twice)
        SendMessage(dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(id, LBN_DBLCLK),
                    reinterpret_cast<LPARAM>(ctl));
    }
    return;
  }
  if (ctl && strcasecmp(cls, "COMBOBOX") == 0) {
    SetFocus(ctl);
    if (SendMessage(ctl, CB_SETCURSEL, WPARAM(index), 0) == CB_ERR)
      Fail("dialog script: combo " + std::to_string(id) + " has no item " + std::to_string(index));
    code = CBN_SELCHANGE;
    SendMessage(dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(id, WORD(code)),
                reinterpret_cast<LPARAM>(ctl));
    return;
  }
  Fail("dialog script: control " + std::to_string(id) + " is no list or combo box");
}

void Press(HWND dlg, int id) {
  HWND ctl = GetDlgItem(dlg, id);
  if (!ctl) {
    // A button the template does not have is still a command (IDCANCEL of a box without one).
    SendMessage(dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(id, BN_CLICKED), 0);
    return;
  }
  // A user could not press a disabled button, so the script fails instead of clicking it.
  if (!IsWindowEnabled(ctl)) {
    Fail("dialog script: button " + std::to_string(id) + " is disabled");
    return;
  }
  // The focus moves first, so the field being left can react to losing it before the click is
  // handled.
  SetFocus(ctl);
  SendMessage(ctl, BM_CLICK, 0, 0);
}

// Pumps after each step, so messages the step left in the queue are handled before the next one
// acts.
void RunStep(HWND dlg, const TestDialogScript::Step& s) {
  using Step = TestDialogScript::Step;
  switch (s.kind) {
    case Step::Text: SetText(dlg, s.id, s.text); break;
    case Step::CheckState:
      if (!GetDlgItem(dlg, s.id)) Fail("dialog script: no button " + std::to_string(s.id));
      CheckDlgButton(dlg, s.id, UINT(s.value));
      break;
    case Step::SelectItem: SelectItem(dlg, s.id, s.value, false); break;
    case Step::DoubleClickItem: SelectItem(dlg, s.id, s.value, true); break;
    case Step::PressButton: Press(dlg, s.id); break;
    // Press and release are injected together; the pump after the switch handles them.
    case Step::KeyPress:
      TestInjectKey(nullptr, s.value, true);
      TestInjectKey(nullptr, s.value, false);
      break;
    case Step::Callback:
      if (s.call) s.call(dlg);
      break;
  }
  Pump(dlg);
}

std::string Describe(const DlgModalInfo& info) {
  std::string name =
      info.templateName.empty() ? "#" + std::to_string(info.templateId) : info.templateName;
  return "\"" + info.caption + "\" (template " + name + ")";
}

// Runs when a modal dialog opens and takes the first queued script that matches. Several scripts
// for the same dialog are therefore used in the order they were queued.
void OnModal(HWND dlg, const DlgModalInfo& info) {
  auto& q = S().pending;
  auto it = q.begin();
  while (it != q.end() && !Matches(*it, info)) ++it;
  TestDialogSeen seen{
      info.templateName.empty() ? "#" + std::to_string(info.templateId) : info.templateName,
      info.caption, it != q.end()};
  S().seen.push_back(seen);
  if (it == q.end()) {
    Fail("unscripted modal dialog " + Describe(info));
    // Ending the dialog lets the modal call return, so the test fails instead of hanging.
    EndDialog(dlg, IDCANCEL);
    return;
  }
  // The script is moved out and its entry erased before any step runs. A step may open another
  // modal dialog, which enters this function again and changes the queue, and that would
  // invalidate `it`.
  TestDialogScript script = std::move(it->script);
  q.erase(it);
  Pump(dlg);
  for (const auto& step : script.Steps()) {
    // False once the dialog has ended. Steps left over are then dropped without a failure: after a
    // Press that closes the dialog, a following Key is not run.
    if (!DlgPumpPending(dlg)) break;
    RunStep(dlg, step);
  }
  if (DlgPumpPending(dlg)) {
    Fail("modal dialog " + Describe(info) + " still open after its script");
    EndDialog(dlg, IDCANCEL);
  }
}

}  // namespace

void kp::TestInstallDialogs() { DlgSetModalHook(OnModal); }

// The builder methods only record steps; nothing touches a control until the dialog opens. Each
// returns the script itself so that calls can be chained.
TestDialogScript& TestDialogScript::SetText(int id, std::string text) {
  steps_.push_back({Step::Text, id, 0, std::move(text), nullptr});
  return *this;
}
// The steps share one `value` field: here it is the check state, for list items the index, and for
// keys the virtual key code.
TestDialogScript& TestDialogScript::Check(int id, UINT state) {
  steps_.push_back({Step::CheckState, id, int(state), {}, nullptr});
  return *this;
}
TestDialogScript& TestDialogScript::Select(int id, int index) {
  steps_.push_back({Step::SelectItem, id, index, {}, nullptr});
  return *this;
}
TestDialogScript& TestDialogScript::DoubleClick(int id, int index) {
  steps_.push_back({Step::DoubleClickItem, id, index, {}, nullptr});
  return *this;
}
TestDialogScript& TestDialogScript::Press(int id) {
  steps_.push_back({Step::PressButton, id, 0, {}, nullptr});
  return *this;
}
TestDialogScript& TestDialogScript::Key(int vk) {
  steps_.push_back({Step::KeyPress, 0, vk, {}, nullptr});
  return *this;
}
TestDialogScript& TestDialogScript::Call(std::function<void(HWND)> f) {
  steps_.push_back({Step::Callback, 0, 0, {}, std::move(f)});
  return *this;
}

// The name must not be empty, because Matches would then read the entry as template number 0.
void TestScriptDialog(const std::string& nameOrCaption, TestDialogScript script) {
  S().pending.push_back({nameOrCaption, 0, std::move(script)});
}

void TestScriptDialog(int templateId, TestDialogScript script) {
  S().pending.push_back({std::string(), templateId, std::move(script)});
}

const std::vector<TestDialogSeen>& TestDialogsSeen() { return S().seen; }
int TestPendingDialogScripts() { return int(S().pending.size()); }
// The failure handler is left in place.
void TestClearDialogScripts() {
  S().pending.clear();
  S().seen.clear();
}
void TestSetDialogFailureHandler(std::function<void(const std::string&)> handler) {
  S().failure = std::move(handler);
}
