// Printer DCs and print jobs: pages drawn as operations on a QPrinter, with the page's pixels
// kept beside them for raster operations; a PDF document written beside its file and
// renamed when done.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gdi/dc_internal.h"
#include "platform/print.h"
#include "platform/print/print_internal.h"

using namespace kp;

namespace {

constexpr int kPrinterDpi = 300;

struct Job {
  std::string device, port, output, doc;
  bool landscape = false;
  int copies = 1;
  PrintPaper paper;
  QImage page;  // the page's pixels, which raster operations read
  ABORTPROC abort = nullptr;
  bool inDoc = false, inPage = false;
  int pages = 0;
  std::string file;      // the PDF file the document becomes
  std::string partial;   // where it is written until then
  bool replace = false;  // the file may be replaced
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  QPointF grid;  // moves device pixels onto whole dots from the paper's corner
};

std::map<HDC, std::unique_ptr<Job>>& Jobs() {
  static std::map<HDC, std::unique_ptr<Job>> jobs;
  return jobs;
}
struct Capture {
  PrintPageHook hook;
  bool send = false;
};
Capture& PageCapture() {
  static Capture c;
  return c;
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

// Device, paper and orientation of a job on a printer (its output is set apart).
void SetUp(QPrinter& p, const Job& job) {
  if (IsPdf(job))
    p.setOutputFormat(QPrinter::PdfFormat);
  else
    p.setPrinterName(QString::fromStdString(job.device));
  if (job.paper.width > 0 && job.paper.length > 0)
    p.setPageSize(
        QPageSize(QSizeF(job.paper.width / 10.0, job.paper.length / 10.0), QPageSize::Millimeter));
  p.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The page figures: the printable area at the printer's resolution.
QSize PageSize(const Job& job) {
  QPrinter probe(QPrinter::HighResolution);
  SetUp(probe, job);
  QRect r = probe.pageLayout().paintRectPixels(kPrinterDpi);
  return r.isValid() ? r.size() : QSize(kPrinterDpi * 8, kPrinterDpi * 11);
}

void ClearPage(Job& job) { job.page.fill(Qt::white); }

bool Sending() { return !PageCapture().hook || PageCapture().send; }

// Picks the document's file and a partial file beside it; false when none can be made.
bool ChooseFile(Job& job) {
  std::string name = job.output.empty() ? job.port : job.output;
  job.replace = !job.output.empty() || PrintTakeReplace(name);
  job.file = job.replace ? name : PrintPdfFreeName(name);
  QFileInfo info(QString::fromStdString(job.file));
  QTemporaryFile part(
      info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
  part.setAutoRemove(false);
  if (!part.open()) return false;
  job.partial = part.fileName().toStdString();
  // The printout is an ordinary file, not a private temporary one.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(part.handle(), 0666 & ~mask);
  return true;
}

// Starts the printer for a document; false when it cannot take it.
bool OpenPrinter(Job& job) {
  job.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  SetUp(*job.printer, job);
  if (IsPdf(job)) {
    if (!ChooseFile(job)) return false;
    job.printer->setOutputFileName(QString::fromStdString(job.partial));
  }
  job.printer->setResolution(kPrinterDpi);
  job.printer->setCopyCount(job.copies);
  job.printer->setDocName(QString::fromStdString(job.doc));
  job.painter = std::make_unique<QPainter>();
  if (!job.painter->begin(job.printer.get())) return false;
  // Bitmaps keep their exact colours (grid cells, legends).
  job.painter->setRenderHint(QPainter::LosslessImageRendering);
  // The printable area starts at a margin in points; its pixels are put on whole dots of the
  // printer's resolution from the paper's corner, as a printer's own dots are, so that
  // patterns and one-pixel lines keep their pixels on paper.
  QPointF corner = job.printer->pageLayout().paintRect(QPageLayout::Inch).topLeft() * kPrinterDpi;
  job.grid =
      QPointF(std::ceil(corner.x() - 1e-6) - corner.x(), std::ceil(corner.y() - 1e-6) - corner.y());
  return true;
}

// The written file takes its name; one that appeared meanwhile is not replaced.
bool PlaceFile(Job& job) {
  QString part = QString::fromStdString(job.partial);
  if (job.replace) return std::rename(job.partial.c_str(), job.file.c_str()) == 0;
  for (int tries = 0; tries < 100; ++tries) {
    if (QFile::rename(part, QString::fromStdString(job.file))) return true;
    if (!QFileInfo::exists(QString::fromStdString(job.file))) return false;
    job.file = PrintPdfFreeName(job.file);
  }
  return false;
}

// Ends the document on the printer; false when it did not get there. A document abandoned,
// or with no page, leaves nothing behind.
bool FinishPrinter(HDC dc, Job& job, bool abort) {
  DcSetPage(dc, nullptr);
  bool ok = true;
  if (job.painter && job.painter->isActive()) {
    if (abort || job.pages == 0) job.printer->abort();
    ok = job.painter->end();
  }
  job.painter.reset();
  job.printer.reset();
  if (!job.partial.empty()) {
    if (abort || job.pages == 0 || !ok || !PlaceFile(job)) {
      QFile::remove(QString::fromStdString(job.partial));
      ok = ok && (abort || job.pages == 0);
    }
    job.partial.clear();
  }
  return ok;
}

// Gives the abort procedure its turn; false once it abandons the document.
bool PollAbort(HDC dc, Job& job) {
  if (!job.abort || job.abort(dc, 0)) return true;
  FinishPrinter(dc, job, true);
  job.inDoc = job.inPage = false;
  return false;
}

HDC MakePrinterDc(LPCSTR, LPCSTR device, LPCSTR output, const void* devMode) {
  auto job = std::make_unique<Job>();
  const auto* dm = static_cast<const DEVMODE*>(devMode);
  if (device && *device)
    job->device = device;
  else if (dm)
    job->device.assign(dm->dmDeviceName, strnlen(dm->dmDeviceName, CCHDEVICENAME));
  std::vector<std::string> names = PrintPrinterNames();
  if (job->device.empty()) job->device = names.front();
  if (job->device != kPdfPrinterName &&
      std::find(names.begin(), names.end(), job->device) == names.end())
    return nullptr;
  if (output && *output)
    job->port = output;
  else if (job->device == kPdfPrinterName)
    job->port = PrintPdfDefaultPath();
  if (dm) {
    if (dm->dmFields & DM_ORIENTATION) job->landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
    if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) job->copies = dm->dmCopies;
    if ((dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperWidth > 0 &&
        dm->dmPaperLength > 0)
      job->paper = PrintPaper{dm->dmPaperWidth, dm->dmPaperLength};
  }
  QSize size = PageSize(*job);
  job->page = QImage(size, QImage::Format_RGB32);
  if (job->page.isNull()) return nullptr;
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
  FinishPrinter(dc, job, job.inDoc);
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

void kp::PrintSetPageHook(PrintPageHook hook, bool alsoSend) {
  PageCapture() = Capture{std::move(hook), alsoSend};
}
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

PrintPaper kp::PrintDefaultPaper(const std::string& device) {
  Job job;
  job.device = device;
  QPrinter probe(QPrinter::HighResolution);
  SetUp(probe, job);
  QSizeF mm = probe.pageLayout().pageSize().size(QPageSize::Millimeter);
  return PrintPaper{int(mm.width() * 10 + 0.5), int(mm.height() * 10 + 0.5)};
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
  if (Sending() && !OpenPrinter(*job)) {
    FinishPrinter(dc, *job, true);
    return SP_ERROR;
  }
  job->inDoc = true;
  return 1;
}

int StartPage(HDC dc) {
  Job* job = FindJob(dc);
  if (!job || !job->inDoc || job->inPage) return SP_ERROR | SP_NOTREPORTED;
  if (int f = TakeFailure("StartPage")) return f;
  // The printer begins the document on its first page; each further page is a new one.
  if (job->painter && job->pages > 0 && !job->printer->newPage()) {
    FinishPrinter(dc, *job, true);
    job->inDoc = false;
    return SP_ERROR;
  }
  ClearPage(*job);
  if (job->painter) {
    job->painter->resetTransform();
    job->painter->translate(job->grid);
  }
  DcSetPage(dc, job->painter.get());
  job->inPage = true;
  return 1;
}

int EndPage(HDC dc) {
  Job* job = FindJob(dc);
  if (!job || !job->inPage) return SP_ERROR;
  job->inPage = false;
  DcSetPage(dc, nullptr);
  if (int f = TakeFailure("EndPage")) return f;
  if (!PollAbort(dc, *job)) return SP_APPABORT;
  ++job->pages;
  if (PageCapture().hook) PageCapture().hook(job->device, job->doc, job->pages, job->page);
  return PollAbort(dc, *job) ? 1 : SP_APPABORT;
}

int EndDoc(HDC dc) {
  Job* job = FindJob(dc);
  if (!job || !job->inDoc) return SP_ERROR;
  if (job->inPage) EndPage(dc);
  if (!job->inDoc) return SP_APPABORT;
  job->inDoc = false;
  if (int f = TakeFailure("EndDoc")) {
    FinishPrinter(dc, *job, true);
    return f;
  }
  return FinishPrinter(dc, *job, false) ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  Job* job = FindJob(dc);
  if (!job) return SP_ERROR;
  FinishPrinter(dc, *job, true);
  job->inDoc = job->inPage = false;
  return 1;
}
