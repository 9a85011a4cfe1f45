// Inside the dialog manager: the state of a live dialog, and the hook through which the test
// driver takes over a modal dialog before its loop runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dialog.h"

namespace kp {

struct DlgState {
  HWND hwnd = nullptr;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int defId = 0;  // set by DM_SETDEFID; 0: the DEFPUSHBUTTON's id
  HWND lastFocus = nullptr;
  HFONT font = nullptr;  // the template's font, owned by the dialog
  // The font's average character width and its line height, in pixels and not rounded: a
  // horizontal dialog unit is a quarter of the one, a vertical unit an eighth of the other.
  double baseX = 0;
  double baseY = 0;
  std::string templateName;  // empty when named by number
  int templateId = 0;
};

// The state of a dialog made by the dialog manager, or null.
std::shared_ptr<DlgState> DlgFind(HWND dlg);

// What the test driver learns of a modal dialog that opens.
struct DlgModalInfo {
  std::string templateName;
  int templateId = 0;
  std::string caption;
};

// Called once a modal dialog is shown and before its loop starts. The hook may act on the
// dialog and end it; the loop then runs only while the dialog is still open.
using DlgModalHook = std::function<void(HWND dlg, const DlgModalInfo& info)>;
void DlgSetModalHook(DlgModalHook hook);

// Dispatches what is queued, through the dialog's keyboard interface, until nothing is left
// or the dialog has ended. Answers whether the dialog is still open.
bool DlgPumpPending(HWND dlg);

}  // namespace kp
