// Test driver: scripted answers to the print dialog and captured printed pages.
#include "platform/testing/print.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/print/print_internal.h"
#include "platform/testing/driver_internal.h"

using namespace kp;

namespace {

// Stands in for the print dialog and the printer while a test runs. Scripted answers wait in a
// queue, and the dialog hook takes one for each dialog, oldest first, after noting the request.
// Once capturing is switched on, the page hook stores the pages. All of it sits in one shared
// State until TestClearPrinting empties it.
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
  PrintDialogAnswer a;
  a.ok = ok;
  a.device = std::move(device);
  a.copies = copies;
  S().answers.push_back(std::move(a));
}

void TestAnswerPdfPrintDialog(std::string file, int widthMm, int lengthMm) {
  PrintDialogAnswer a;
  a.ok = true;
  a.device = kPdfPrinterName;
  a.file = std::move(file);
  // The paper size goes over in tenths of a millimetre: 210 x 297 becomes 2100 x 2970.
  a.paper = PrintPaper{widthMm * 10, lengthMm * 10};
  S().answers.push_back(std::move(a));
}

void TestCapturePrinting(bool alsoSend) {
  PrintSetPageHook(
      [](const std::string& device, const std::string& doc, int page, const QImage& image) {
        // QImage copies share their pixels; copy() gives the kept page pixels of its own.
        S().pages.push_back({device, doc, page, image.copy()});
      },
      alsoSend);
}

const std::vector<TestPrintedPage>& TestPrintedPages() { return S().pages; }
const std::vector<TestPrintDialogSeen>& TestPrintDialogsSeen() { return S().seen; }
void TestFailPrintStep(const std::string& step, int result) { PrintFailNext(step, result); }
int TestPendingPrintAnswers() { return int(S().answers.size()); }

void TestClearPrinting() {
  // References handed out by TestPrintedPages stay valid but now see an empty list.
  S() = State{};
  PrintClearFailures();
  PrintSetPageHook(nullptr);
}
