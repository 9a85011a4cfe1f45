// The seams of printing: the dialog and the pages sent, for the test driver.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class QImage;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace kp {

constexpr const char* kPrintDriverName = "kestrov";
constexpr const char* kPdfPrinterName = "PDF";

// Paper in tenths of a millimetre, portrait (0 x 0: the printer's default).
struct PrintPaper {
  int width = 0, length = 0;
};

struct PrintDialogRequest {
  bool setup = false;  // the printer set-up dialog rather than the print dialog
  DWORD flags = 0;
  std::string device;  // the printer the record named, or the default
  std::string port;    // the record's port, when it named the device
  bool landscape = false;
  PrintPaper paper;
  std::vector<std::string> printers;
};
struct PrintDialogAnswer {
  bool ok = false;
  std::string device;  // empty: keep the request's
  int copies = 1;
  std::string file;  // the PDF printer's file the user named (empty: the one proposed)
  PrintPaper paper;  // 0 x 0: the request's
};
// A hook answers in place of the real dialog.
using PrintDialogHook = std::function<PrintDialogAnswer(const PrintDialogRequest&)>;
void PrintSetDialogHook(PrintDialogHook hook);

// The Qt dialog for a request, not yet run: on `printer`, which holds the printer, paper and
// orientation offered, and for the PDF printer the file it proposes.
std::unique_ptr<QPrintDialog> PrintMakeQtDialog(const PrintDialogRequest& req, QPrinter* printer,
                                                QWidget* parent);

// Called with each page's pixels at EndPage (`page` counts from 1). While a hook is set,
// documents reach the printer only with `alsoSend`; otherwise each page counts as printed.
using PrintPageHook = std::function<void(const std::string& device, const std::string& doc,
                                         int page, const QImage& image)>;
void PrintSetPageHook(PrintPageHook hook, bool alsoSend = false);

// The next call of the named step ("StartDoc", "StartPage", "EndPage", "EndDoc") fails with
// this result, as a spooler failure would.
void PrintFailNext(const std::string& step, int result);
void PrintClearFailures();

// Printer names the dialog offers, the default first ("PDF" when the system has none), and
// the file the PDF printer writes to when a document names no output.
std::vector<std::string> PrintPrinterNames();
std::string PrintPdfDefaultPath();
// `name` while no file has it, else the first free "<name>-<n>.<suffix>", n from 2 on.
std::string PrintPdfFreeName(const std::string& name);
// The user agreed to replace the existing file `name`: the next document printed to it
// replaces it (the take answers true once); later ones get free names again.
void PrintAllowReplace(const std::string& name);
bool PrintTakeReplace(const std::string& name);
// The default paper of a printer (the PDF printer's from the locale).
PrintPaper PrintDefaultPaper(const std::string& device);
// Registers printer DCs with CreateDC (done before main; harmless to repeat).
void PrintInstallPrinterDcs();

}  // namespace kp
