// Test driver: scripted answers to the print dialog and captured printed pages.
#include "platform/testing/print.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/print/print_internal.h"
#include "platform/testing/driver_internal.h"

using namespace kp;

namespace {

struct State {
  std::deque<PrintDialogAnswer> answers;
  std::vector<TestPrintDialogSeen> seen;
  std::vector<TestPrintedPage> pages;
};
State& S() {
  static State s;
  return s;
}

PrintDialogAnswer Answer(const PrintDialogRequest& req) {
  S().seen.push_back({req.setup, unsigned(req.flags), req.device});
  if (S().answers.empty()) {
    ADD_FAILURE() << "unanswered print dialog";
    return {};
  }
  PrintDialogAnswer a = S().answers.front();
  S().answers.pop_front();
  return a;
}

}  // namespace

void kp::TestInstallPrint() { PrintSetDialogHook(Answer); }

void TestAnswerPrintDialog(bool ok, std::string device, int copies) {
  S().answers.push_back({ok, std::move(device), copies});
}

void TestCapturePrinting(bool alsoSend) {
  PrintSetPageHook([alsoSend](const std::string& device, const std::string& doc, int page,
                              const QImage& image) {
    S().pages.push_back({device, doc, page, image.copy()});
    return alsoSend;
  });
}

const std::vector<TestPrintedPage>& TestPrintedPages() { return S().pages; }
const std::vector<TestPrintDialogSeen>& TestPrintDialogsSeen() { return S().seen; }
void TestFailPrintStep(const std::string& step, int result) { PrintFailNext(step, result); }
int TestPendingPrintAnswers() { return int(S().answers.size()); }

void TestClearPrinting() {
  S() = State{};
  PrintClearFailures();
  PrintSetPageHook(nullptr);
}
