// Test driver: scripted answers to the common dialogs.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// The next file dialog answers these paths (several only where multiple selection is allowed);
// an empty list is Cancel.
void TestAnswerFileDialog(std::vector<std::string> paths);
// The next colour dialog answers the colour; `chosen` false is Cancel.
void TestAnswerColourDialog(COLORREF colour, bool chosen = true);

struct TestFileDialogSeen {
  bool save = false;
  std::string title;
  std::string filter;  // as Qt was given it
  std::string initialName;
};
const std::vector<TestFileDialogSeen>& TestFileDialogsSeen();
int TestPendingCommonDialogAnswers();
void TestClearCommonDialogAnswers();
