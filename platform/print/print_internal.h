// The seams of printing: the dialog and the pages sent, for the test driver.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

class QImage;

namespace kp {

constexpr const char* kPrintDriverName = "kestrov";
constexpr const char* kPdfPrinterName = "PDF";

struct PrintDialogRequest {
  bool setup = false;  // the printer set-up dialog rather than the print dialog
  DWORD flags = 0;
  std::string device;  // the printer the record named, or the default
  std::vector<std::string> printers;
};
struct PrintDialogAnswer {
  bool ok = false;
  std::string device;  // empty: keep the request's
  int copies = 1;
};
// A hook answers in place of the real dialog.
using PrintDialogHook = std::function<PrintDialogAnswer(const PrintDialogRequest&)>;
void PrintSetDialogHook(PrintDialogHook hook);

// Called with each page image at EndPage; returning false sends nothing to the printer (the
// page is taken as printed). `page` counts from 1.
using PrintPageHook = std::function<bool(const std::string& device, const std::string& doc,
                                         int page, const QImage& image)>;
void PrintSetPageHook(PrintPageHook hook);

// The next call of the named step ("StartDoc", "StartPage", "EndPage", "EndDoc") fails with
// this result, as a spooler failure would.
void PrintFailNext(const std::string& step, int result);
void PrintClearFailures();

// Printer names the dialog offers, the default first ("PDF" when the system has none), and
// the file the PDF printer writes to when a document names no output.
std::vector<std::string> PrintPrinterNames();
std::string PrintPdfDefaultPath();
// Registers printer DCs with CreateDC (done before main; harmless to repeat).
void PrintInstallPrinterDcs();

}  // namespace kp
