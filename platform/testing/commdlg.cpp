// Test driver: scripted answers to the common dialogs; an unscripted one fails the test.
#include "platform/testing/commdlg.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/dialog/commdlg_hooks.h"
#include "platform/testing/driver_internal.h"

using namespace kp;

namespace {

// `files` and `colours` are used up independently of each other. `seen` records file dialogs only.
struct Answers {
  std::deque<std::vector<std::string>> files;
  std::deque<std::pair<COLORREF, bool>> colours;
  std::vector<TestFileDialogSeen> seen;
};
Answers& S() {
  static Answers s;
  return s;
}

// The request is recorded before an answer is looked for, so unanswered dialogs are listed too.
// False means Cancel, which is the result both for an empty queue and for a queued empty list.
bool AnswerFile(const CommonFileRequest& request, std::vector<std::string>* paths) {
  S().seen.push_back({request.save, request.title, request.filter, request.initialName});
  if (S().files.empty()) {
    ADD_FAILURE() << "unanswered file dialog \"" << request.title << "\"";
    return false;
  }
  *paths = S().files.front();
  S().files.pop_front();
  return !paths->empty();
}

// A queued Cancel still writes its colour to `chosen`, so the caller has to go by the result. With
// an empty queue `chosen` is left untouched.
bool AnswerColour(COLORREF, COLORREF* chosen) {
  if (S().colours.empty()) {
    ADD_FAILURE() << "unanswered colour dialog";
    return false;
  }
  auto [colour, ok] = S().colours.front();
  S().colours.pop_front();
  *chosen = colour;
  return ok;
}

}  // namespace

void kp::TestInstallCommonDialogs() { CommonDialogSetHooks(AnswerFile, AnswerColour); }

void TestAnswerFileDialog(std::vector<std::string> paths) { S().files.push_back(std::move(paths)); }
void TestAnswerColourDialog(COLORREF colour, bool chosen) {
  S().colours.push_back({colour, chosen});
}
const std::vector<TestFileDialogSeen>& TestFileDialogsSeen() { return S().seen; }
int TestPendingCommonDialogAnswers() { return int(S().files.size() + S().colours.size()); }
// Replaces the whole state, which drops queued answers and the dialogs seen together.
void TestClearCommonDialogAnswers() { S() = Answers{}; }
