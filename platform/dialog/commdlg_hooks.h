// The seam between the common dialogs and the test driver's scripted answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace kp {

struct CommonFileRequest {
  bool save = false;
  bool multiple = false;
  bool confirmOverwrite = false;
  std::string title;
  std::string filter;  // Qt's form: "Label (*.a *.b);;All files (*)"
  std::string directory;
  std::string initialName;
};

// A hook answers in place of the real dialog: true with the chosen paths, false for Cancel.
using CommonFileHook =
    std::function<bool(const CommonFileRequest&, std::vector<std::string>* paths)>;
using CommonColourHook = std::function<bool(COLORREF initial, COLORREF* chosen)>;
void CommonDialogSetHooks(CommonFileHook file, CommonColourHook colour);

}  // namespace kp
