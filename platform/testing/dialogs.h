// Test driver: scripted modal dialogs. A script waits for a dialog of a given template (or
// caption); when that dialog opens, its steps run as a user's actions would, and the dialog
// must have ended by the time they are done. An unscripted modal dialog fails the running
// test with its caption and ends with IDCANCEL.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

class TestDialogScript {
 public:
  // Types `text` into the edit (or combo) `id`: the field takes the focus, its text is
  // replaced and marked modified.
  TestDialogScript& SetText(int id, std::string text);
  // Sets a check box or radio button as the program would see a click leave it.
  TestDialogScript& Check(int id, UINT state);
  // Chooses an item of a list or combo box as a user's click would (the selection changes
  // and the notification follows). In a multiple-selection list the item is added.
  TestDialogScript& Select(int id, int index);
  // Double-clicks an item of a list box (LBN_DBLCLK after the selection).
  TestDialogScript& DoubleClick(int id, int index);
  // Clicks a button: it takes the focus, and the dialog hears BN_CLICKED.
  TestDialogScript& Press(int id);
  // A key pressed and released in the focus window, through the dialog's keyboard interface.
  TestDialogScript& Key(int vk);
  // Runs code with the dialog's handle.
  TestDialogScript& Call(std::function<void(HWND dlg)> f);

  struct Step {
    enum Kind { Text, CheckState, SelectItem, DoubleClickItem, PressButton, KeyPress, Callback };
    Kind kind = Callback;
    int id = 0;
    int value = 0;
    std::string text;
    std::function<void(HWND)> call;
  };
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

// Queues a script for the next modal dialog whose template is `nameOrCaption` (compared
// without regard to case) or whose caption is exactly that.
void TestScriptDialog(const std::string& nameOrCaption, TestDialogScript script);
// Queues a script for the next modal dialog from template number `templateId`.
void TestScriptDialog(int templateId, TestDialogScript script);

// Modal dialogs seen since the last TestClearDialogScripts: template name (or "#id") and caption.
struct TestDialogSeen {
  std::string templateName;
  std::string caption;
  bool scripted = false;
};
const std::vector<TestDialogSeen>& TestDialogsSeen();

// Scripts not used yet; a test should leave none behind.
int TestPendingDialogScripts();
void TestClearDialogScripts();

// Failures are reported to gtest unless a handler is set (null restores that).
void TestSetDialogFailureHandler(std::function<void(const std::string& message)> handler);
