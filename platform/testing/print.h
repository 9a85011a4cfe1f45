// Test driver: scripted answers to the print dialog, and the pages printed, captured.
#pragma once

#include <QImage>
#include <string>
#include <vector>

// The next print (or set-up) dialog answers: OK with the device (empty: the one offered) and
// copies, or Cancel. An unscripted dialog fails the test and answers Cancel.
void TestAnswerPrintDialog(bool ok, std::string device = "", int copies = 1);
// The next dialog answers OK with the PDF printer, the file the user typed (empty: the one
// proposed) and paper of `widthMm` x `lengthMm` (0 x 0: the default).
void TestAnswerPdfPrintDialog(std::string file, int widthMm = 0, int lengthMm = 0);

struct TestPrintedPage {
  std::string device, doc;
  int page = 0;
  QImage image;
};
// From now on pages are captured here in place of being printed (or, with `alsoSend`, as
// well as being sent to the printer or PDF file).
void TestCapturePrinting(bool alsoSend = false);
const std::vector<TestPrintedPage>& TestPrintedPages();
struct TestPrintDialogSeen {
  bool setup = false;
  unsigned flags = 0;
  std::string device;
};
const std::vector<TestPrintDialogSeen>& TestPrintDialogsSeen();
// The next call of "StartDoc", "StartPage", "EndPage" or "EndDoc" fails with `result`.
void TestFailPrintStep(const std::string& step, int result);
// Forgets answers, captured pages and failures.
void TestClearPrinting();
int TestPendingPrintAnswers();
