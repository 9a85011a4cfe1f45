// Printer DCs and print jobs: pages drawn into an image, sent to a QPrinter at EndPage.
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/print.h"
#include "platform/gdi/dc_internal.h"
#include "platform/print/print_internal.h"

using namespace kp;

namespace {

constexpr int kPrinterDpi = 300;

struct Job {
  std::string device, port, output, doc;
  bool landscape = false;
  int copies = 1;
  QImage page;
  ABORTPROC abort = nullptr;
  bool inDoc = false, inPage = false;
  int pages = 0;
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
};

std::map<HDC, std::unique_ptr<Job>>& Jobs() {
  static std::map<HDC, std::unique_ptr<Job>> jobs;
  return jobs;
}
PrintPageHook& PageHook() {
  static PrintPageHook hook;
  return hook;
}
std::map<std::string, int>& Failures() {
  static std::map<std::string, int> f;
  return f;
}

Job* FindJob(HDC dc) {
  auto it = Jobs().find(dc);
  return it == Jobs().end() ? nullptr : it->second.get();
}

// A failure scripted for this step, consumed; 0 when none.
int TakeFailure(const char* step) {
  auto it = Failures().find(step);
  if (it == Failures().end()) return 0;
  int r = it->second;
  Failures().erase(it);
  return r;
}

bool IsPdf(const Job& job) { return job.device == kPdfPrinterName || !job.output.empty(); }

std::unique_ptr<QPrinter> MakePrinter(const Job& job) {
  auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (IsPdf(job)) {
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(QString::fromStdString(job.output.empty() ? job.port : job.output));
  } else {
    p->setPrinterName(QString::fromStdString(job.device));
  }
  p->setResolution(kPrinterDpi);
  p->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  p->setCopyCount(job.copies);
  p->setDocName(QString::fromStdString(job.doc));
  return p;
}

// The page figures: the printable area at the printer's resolution.
QSize PageSize(const Job& job) {
  QPrinter probe(QPrinter::HighResolution);
  if (!IsPdf(job)) probe.setPrinterName(QString::fromStdString(job.device));
  else probe.setOutputFormat(QPrinter::PdfFormat);
  probe.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QRect r = probe.pageLayout().paintRectPixels(kPrinterDpi);
  return r.isValid() ? r.size() : QSize(kPrinterDpi * 8, kPrinterDpi * 11);
}

void ClearPage(Job& job) { job.page.fill(Qt::white); }

// Sends the page image; false when the printer could not take it.
bool SendPage(Job& job) {
  ++job.pages;
  if (PageHook() && !PageHook()(job.device, job.doc, job.pages, job.page)) return true;
  if (!job.printer) {
    job.printer = MakePrinter(job);
    job.painter = std::make_unique<QPainter>();
    if (!job.painter->begin(job.printer.get())) return false;
  } else if (!job.printer->newPage()) {
    return false;
  }
  job.painter->drawImage(QPoint(0, 0), job.page);
  return true;
}

void FinishPrinter(Job& job, bool abort) {
  if (job.painter && job.painter->isActive()) {
    if (abort) job.printer->abort();
    job.painter->end();
  }
  job.painter.reset();
  job.printer.reset();
}

// Gives the abort procedure its turn; false once it abandons the document.
bool PollAbort(HDC dc, Job& job) {
  if (!job.abort || job.abort(dc, 0)) return true;
  FinishPrinter(job, true);
  job.inDoc = job.inPage = false;
  return false;
}

HDC MakePrinterDc(LPCSTR, LPCSTR device, LPCSTR output, const void* devMode) {
  auto job = std::make_unique<Job>();
  const auto* dm = static_cast<const DEVMODE*>(devMode);
  if (device && *device) job->device = device;
  else if (dm) job->device.assign(dm->dmDeviceName, strnlen(dm->dmDeviceName, CCHDEVICENAME));
  std::vector<std::string> names = PrintPrinterNames();
  if (job->device.empty()) job->device = names.front();
  if (job->device != kPdfPrinterName &&
      std::find(names.begin(), names.end(), job->device) == names.end())
    return nullptr;
  if (output && *output) job->port = output;
  else if (job->device == kPdfPrinterName) job->port = PrintPdfDefaultPath();
  if (dm) {
    if (dm->dmFields & DM_ORIENTATION) job->landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
    if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) job->copies = dm->dmCopies;
  }
  QSize size = PageSize(*job);
  job->page = QImage(size, QImage::Format_RGB32);
  ClearPage(*job);
  HDC dc = DcCreateForImage(&job->page, nullptr);
  if (!dc) return nullptr;
  DcDeviceCaps caps;
  caps.technology = DT_RASPRINTER;
  caps.widthPixels = size.width();
  caps.heightPixels = size.height();
  caps.dpiX = caps.dpiY = kPrinterDpi;
  DcSetDeviceCaps(dc, caps);
  Jobs()[dc] = std::move(job);
  return dc;
}

void DeletePrinterDc(HDC dc) {
  auto it = Jobs().find(dc);
  if (it == Jobs().end()) return;
  Job& job = *it->second;
  // A document never ended is abandoned, as the spooler would.
  FinishPrinter(job, job.inDoc);
  DcDestroyInternal(dc);
  Jobs().erase(it);
}

}  // namespace

void kp::PrintInstallPrinterDcs() {
  static bool done = [] {
    DcSetPrinterFactory(MakePrinterDc);
    DcSetPrinterDeleteHook(DeletePrinterDc);
    return true;
  }();
  (void)done;
}

namespace {
// Registered before main, so that CreateDC finds printers even before a print dialog ran.
const bool g_installed = (PrintInstallPrinterDcs(), true);
}  // namespace

void kp::PrintSetPageHook(PrintPageHook hook) { PageHook() = std::move(hook); }
void kp::PrintFailNext(const std::string& step, int result) { Failures()[step] = result; }
void kp::PrintClearFailures() { Failures().clear(); }

std::vector<std::string> kp::PrintPrinterNames() {
  std::vector<std::string> names;
  QString def = QPrinterInfo::defaultPrinterName();
  if (!def.isEmpty()) names.push_back(def.toStdString());
  for (const QString& n : QPrinterInfo::availablePrinterNames())
    if (n != def) names.push_back(n.toStdString());
  if (names.empty()) names.push_back(kPdfPrinterName);
  return names;
}

std::string kp::PrintPdfDefaultPath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
  return QDir(dir).filePath("kestrov-print.pdf").toStdString();
}

int SetAbortProc(HDC dc, ABORTPROC proc) {
  Job* job = FindJob(dc);
  if (!job) return SP_ERROR;
  job->abort = proc;
  return 1;
}

int StartDoc(HDC dc, const DOCINFO* info) {
  Job* job = FindJob(dc);
  if (!job || job->inDoc) return SP_ERROR;
  if (int f = TakeFailure("StartDoc")) return f;
  job->doc = info && info->lpszDocName ? info->lpszDocName : "";
  job->output = info && info->lpszOutput ? info->lpszOutput : "";
  job->pages = 0;
  job->inDoc = true;
  return 1;
}

int StartPage(HDC dc) {
  Job* job = FindJob(dc);
  if (!job || !job->inDoc || job->inPage) return SP_ERROR | SP_NOTREPORTED;
  if (int f = TakeFailure("StartPage")) return f;
  ClearPage(*job);
  job->inPage = true;
  return 1;
}

int EndPage(HDC dc) {
  Job* job = FindJob(dc);
  if (!job || !job->inPage) return SP_ERROR;
  job->inPage = false;
  if (int f = TakeFailure("EndPage")) return f;
  if (!PollAbort(dc, *job)) return SP_APPABORT;
  if (!SendPage(*job)) {
    FinishPrinter(*job, true);
    job->inDoc = false;
    return SP_ERROR;
  }
  return PollAbort(dc, *job) ? 1 : SP_APPABORT;
}

int EndDoc(HDC dc) {
  Job* job = FindJob(dc);
  if (!job || !job->inDoc) return SP_ERROR;
  if (job->inPage) EndPage(dc);
  if (int f = TakeFailure("EndDoc")) {
    FinishPrinter(*job, true);
    job->inDoc = false;
    return f;
  }
  FinishPrinter(*job, false);
  job->inDoc = false;
  return 1;
}

int AbortDoc(HDC dc) {
  Job* job = FindJob(dc);
  if (!job) return SP_ERROR;
  FinishPrinter(*job, true);
  job->inDoc = job->inPage = false;
  return 1;
}
