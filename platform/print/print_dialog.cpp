// The print and printer set-up dialogs over QPrintDialog, with DEVNAMES and DEVMODE blocks.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/print.h"
#include "platform/print/print_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// The static lives inside the function, so it is constructed on first use; PrintSetDialogHook
// assigns through the returned reference and PrintDlg tests and calls it. While it is empty,
// PrintDlg goes on to the Qt dialog.
PrintDialogHook& DialogHook() {
  static PrintDialogHook hook;
  return hook;
}

// Carries the choice from the default printer, the hook or the Qt dialog to MakeDevNames and
// MakeDevMode. An empty port or a paper side of zero or less means "not given"; PrintDlg fills
// those in before the blocks are built.
struct Chosen {
  std::string device, port;
  bool isDefault = false;
  bool landscape = false;
  int copies = 1;
  PrintPaper paper;
};

std::string PortOf(const std::string& device) {
  return device == kPdfPrinterName ? PrintPdfDefaultPath() : std::string("CUPS");
}

// The file the PDF printer's names start from: the record's, or the program's own.
std::string PdfBase(const PrintDialogRequest& req) {
  return req.device == kPdfPrinterName && !req.port.empty() ? req.port : PrintPdfDefaultPath();
}

// Text `which` (0 driver, 1 device, 2 port) of the record's DEVNAMES, or "" when it has none.
std::string RecordText(const PRINTDLG& pd, int which) {
  std::string text;
  if (!pd.hDevNames) return text;
  auto* p = static_cast<const char*>(GlobalLock(pd.hDevNames));
  DWORD size = GlobalSize(pd.hDevNames);
  if (p && size >= sizeof(DEVNAMES)) {
    ByteReader in(p, size);
    // The three offsets are consecutive 16-bit values, so `which` = 2 skips 4 bytes and reads
    // wOutputOffset.
    in.Skip(2 * which);
    WORD off = in.U16();
    // An offset outside the block yields "", and strnlen stops at the block's end, so a text
    // without its final zero cannot run past it.
    if (off < size) text.assign(p + off, strnlen(p + off, size - off));
  }
  if (p) GlobalUnlock(pd.hDevNames);
  return text;
}

// Orientation and paper of the record's DEVMODE, when it has them.
void RecordMode(const PRINTDLG& pd, PrintDialogRequest* req) {
  // A block shorter than DEVMODE is ignored whole, which leaves the request's own orientation and
  // paper in place.
  if (!pd.hDevMode || GlobalSize(pd.hDevMode) < sizeof(DEVMODE)) return;
  auto* dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
  if (!dm) return;
  if (dm->dmFields & DM_ORIENTATION) req->landscape = dm->dmOrientation == DMORIENT_LANDSCAPE;
  if ((dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH))
    req->paper = PrintPaper{dm->dmPaperWidth, dm->dmPaperLength};
  GlobalUnlock(pd.hDevMode);
}

HGLOBAL MakeDevNames(const Chosen& c) {
  const std::string texts[3] = {kPrintDriverName, c.device, c.port};
  DWORD size = sizeof(DEVNAMES);
  for (const auto& t : texts) size += DWORD(t.size() + 1);
  // The offsets are 16-bit, so a larger block could not be addressed. The null result makes
  // PrintDlg return FALSE.
  if (size > 0xFFFF) return nullptr;
  HGLOBAL h = GlobalAlloc(GHND, size);
  auto* p = static_cast<char*>(GlobalLock(h));
  if (!p) return nullptr;
  WORD off = sizeof(DEVNAMES);
  DEVNAMES dn;
  WORD* fields[3] = {&dn.wDriverOffset, &dn.wDeviceOffset, &dn.wOutputOffset};
  // Packs the texts behind the 8-byte header, each with its zero. With a driver name of 4
  // characters, device "Office" and port "CUPS", the offsets are 8, 13 and 20, and the end, 25,
  // equals the size computed above.
  for (int i = 0; i < 3; ++i) {
    *fields[i] = off;
    std::memcpy(p + off, texts[i].c_str(), texts[i].size() + 1);
    off = WORD(off + texts[i].size() + 1);
  }
  dn.wDefault = c.isDefault ? DN_DEFAULTPRN : 0;
  ByteWriter(p, size)
      .U16(dn.wDriverOffset)
      .U16(dn.wDeviceOffset)
      .U16(dn.wOutputOffset)
      .U16(dn.wDefault);
  GlobalUnlock(h);
  return h;
}

HGLOBAL MakeDevMode(const Chosen& c) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODE));
  auto* p = static_cast<DEVMODE*>(GlobalLock(h));
  if (!p) return nullptr;
  *p = DEVMODE{};
  // At most 31 characters are copied over the zeroed struct, so the last byte stays zero and ends
  // the text. A longer name is cut here, but is whole in the DEVNAMES block.
  std::strncpy(p->dmDeviceName, c.device.c_str(), CCHDEVICENAME - 1);
  p->dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERWIDTH | DM_PAPERLENGTH;
  p->dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // The fields are shorts, so each side is held to 1..32767 tenths of a millimetre before the
  // cast.
  p->dmPaperWidth = short(std::clamp(c.paper.width, 1, 0x7FFF));
  p->dmPaperLength = short(std::clamp(c.paper.length, 1, 0x7FFF));
  p->dmCopies = short(std::clamp(c.copies, 1, 999));
  GlobalUnlock(h);
  return h;
}

// The PDF printer's file as the user left it: the proposal keeps the names going from their
// base; a file named over an existing one was agreed to be replaced (the dialog asks).
void TakeFile(const PrintDialogRequest& req, const std::string& file, const std::string& proposal,
              Chosen* c) {
  // Storing the base instead of the numbered proposal stops numbers from piling up: if "a.pdf"
  // exists and the offered "a-2.pdf" is accepted unchanged, the port stays "a.pdf".
  if (file.empty() || file == proposal) {
    c->port = PdfBase(req);
    return;
  }
  c->port = file;
  if (QFileInfo::exists(QString::fromStdString(file))) PrintAllowReplace(file);
}

// The real dialog; false on Cancel.
bool RunQtDialog(const PrintDialogRequest& req, HWND owner, Chosen* c) {
  QPrinter printer(QPrinter::HighResolution);
  // PrintMakeQtDialog computes its proposal by the same expression. The two must stay alike,
  // because TakeFile recognises an untouched name by comparing them.
  std::string proposal = PrintPdfFreeName(PdfBase(req));  // what the dialog offers
  // The dialog keeps a pointer to the printer, so the printer is declared first and destroyed
  // last.
  std::unique_ptr<QPrintDialog> dlg =
      PrintMakeQtDialog(req, &printer, owner ? WndClientWidget(owner) : nullptr);
  if (dlg->exec() != QDialog::Accepted) return false;
  // The printer is asked again here because the user may have switched between PDF and a real
  // printer, so req.device no longer decides.
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    c->device = kPdfPrinterName;
    TakeFile(req, printer.outputFileName().toStdString(), proposal, c);
  } else {
    c->device = printer.printerName().toStdString();
    c->port = PortOf(c->device);
  }
  c->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  QSizeF mm = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
  // Converts to tenths of a millimetre, rounded: 215.9 x 279.4 mm becomes 2159 x 2794. The page
  // size does not include the orientation, which travels separately in `landscape`.
  c->paper = PrintPaper{int(mm.width() * 10 + 0.5), int(mm.height() * 10 + 0.5)};
  c->copies = printer.copyCount();
  return true;
}

}  // namespace

// Builds the dialog without running it. The caller owns the result and must keep the printer alive
// as long as the dialog.
std::unique_ptr<QPrintDialog> kp::PrintMakeQtDialog(const PrintDialogRequest& req,
                                                    QPrinter* printer, QWidget* parent) {
  QString proposal = QString::fromStdString(PrintPdfFreeName(PdfBase(req)));
  if (req.device == kPdfPrinterName) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(proposal);
  } else {
    printer->setPrinterName(QString::fromStdString(req.device));
  }
  if (req.paper.width > 0 && req.paper.length > 0)
    printer->setPageSize(
        QPageSize(QSizeF(req.paper.width / 10.0, req.paper.length / 10.0), QPageSize::Millimeter));
  printer->setPageOrientation(req.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  auto dlg = std::make_unique<QPrintDialog>(printer, parent);
  QAbstractPrintDialog::PrintDialogOptions opts = QAbstractPrintDialog::PrintToFile;
  if (!(req.flags & PD_NOSELECTION)) opts |= QAbstractPrintDialog::PrintSelection;
  if (!(req.flags & PD_NOPAGENUMS)) opts |= QAbstractPrintDialog::PrintPageRange;
  dlg->setOptions(opts);
  if (req.setup) {
    dlg->setWindowTitle("Print Setup");
    // Set-up chooses a printer; nothing prints when it closes.
    for (auto* box : dlg->findChildren<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText("OK");
  }
  // Choosing the PDF printer in the dialog offers the program's file name, not Qt's.
  auto* printers = dlg->findChild<QComboBox*>("printers");
  // These are object names inside Qt's own dialog. If either widget is not found, the connection
  // below is skipped and Qt's file name handling stays as it is.
  auto* file = dlg->findChild<QLineEdit*>("filename");
  if (printers && file)
    QObject::connect(printers, &QComboBox::currentIndexChanged, file, [file, proposal] {
      // The lambda holds its own copy of the proposal, since it runs after this function has
      // returned.
      if (file->isEnabled()) file->setText(proposal);
    });
  return dlg;
}

void kp::PrintSetDialogHook(PrintDialogHook hook) { DialogHook() = std::move(hook); }

// The record is written only after both new blocks exist, so Cancel or a failed allocation leaves
// the caller's handles and fields as they were.
BOOL PrintDlg(LPPRINTDLG pd) {
  PrintInstallPrinterDcs();
  if (!pd) return FALSE;
  std::vector<std::string> names = PrintPrinterNames();
  Chosen c;
  // The first name counts as the default printer, here and for isDefault below; front() needs the
  // list to be non-empty.
  c.device = names.front();
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (pd->hDevMode || pd->hDevNames) return FALSE;
  } else {
    PrintDialogRequest req;
    req.setup = pd->Flags & PD_PRINTSETUP;
    req.flags = pd->Flags;
    req.printers = names;
    std::string named = RecordText(*pd, 1);
    req.device = named.empty() ? c.device : named;
    // A port belongs to the device stored with it, so it is read only when the record names one.
    if (!named.empty()) req.port = RecordText(*pd, 2);
    RecordMode(*pd, &req);
    if (DialogHook()) {
      PrintDialogAnswer a = DialogHook()(req);
      if (!a.ok) return FALSE;
      c.device = a.device.empty() ? req.device : a.device;
      c.copies = a.copies;
      // The orientation is taken from the record here, not from the hook's answer.
      c.landscape = req.landscape;
      c.paper = a.paper.width > 0 && a.paper.length > 0 ? a.paper : req.paper;
      // With an empty proposal, every file the hook names counts as the user's own choice; no file
      // falls back to the base name.
      if (c.device == kPdfPrinterName) TakeFile(req, a.file, "", &c);
    } else if (QGuiApplication::platformName() == "offscreen") {
      return FALSE;  // nobody could answer it
    } else if (!RunQtDialog(req, pd->hwndOwner, &c)) {
      return FALSE;
    }
  }
  if (c.port.empty()) c.port = PortOf(c.device);
  if (c.paper.width <= 0 || c.paper.length <= 0) c.paper = PrintDefaultPaper(c.device);
  c.isDefault = c.device == names.front();
  HGLOBAL names_ = MakeDevNames(c), mode = MakeDevMode(c);
  if (!names_ || !mode) {
    GlobalFree(names_);
    GlobalFree(mode);
    return FALSE;
  }
  // The old blocks were needed for the request and are released only now. Copies the caller kept
  // of these handles are dead afterwards; it must read them from the record again.
  GlobalFree(pd->hDevNames);
  GlobalFree(pd->hDevMode);
  pd->hDevNames = names_;
  pd->hDevMode = mode;
  if (pd->Flags & PD_USEDEVMODECOPIES)
    pd->nCopies = 1;
  else
    pd->nCopies = WORD(std::clamp(c.copies, 1, 0xFFFF));
  if (pd->Flags & PD_RETURNDC) {
    // CreateDC gets the same device, port and mode that the returned blocks hold, and the mode
    // stays locked for the length of the call.
    auto* dm = GlobalLock(mode);
    pd->hDC = CreateDC(kPrintDriverName, c.device.c_str(), c.port.c_str(), dm);
    GlobalUnlock(mode);
  }
  return TRUE;
}
