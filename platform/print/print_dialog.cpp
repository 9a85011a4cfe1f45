// The print and printer set-up dialogs over QPrintDialog, with DEVNAMES and DEVMODE blocks.
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstring>

#include "platform/globalmem.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/print/print_internal.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

PrintDialogHook& DialogHook() {
  static PrintDialogHook hook;
  return hook;
}

struct Chosen {
  std::string device, port;
  bool isDefault = false;
  bool landscape = false;
  int copies = 1;
};

std::string PortOf(const std::string& device) {
  return device == kPdfPrinterName ? PrintPdfDefaultPath() : std::string("CUPS");
}

// The device a record names through its DEVNAMES, or "" when it has none.
std::string RecordDevice(const PRINTDLG& pd) {
  std::string name;
  if (!pd.hDevNames) return name;
  auto* p = static_cast<const char*>(GlobalLock(pd.hDevNames));
  DWORD size = GlobalSize(pd.hDevNames);
  if (p && size >= sizeof(DEVNAMES)) {
    WORD off;
    std::memcpy(&off, p + 2, 2);
    if (off < size) name.assign(p + off, strnlen(p + off, size - off));
  }
  if (p) GlobalUnlock(pd.hDevNames);
  return name;
}

HGLOBAL MakeDevNames(const Chosen& c) {
  const std::string texts[3] = {kPrintDriverName, c.device, c.port};
  DWORD size = sizeof(DEVNAMES);
  for (const auto& t : texts) size += DWORD(t.size() + 1);
  if (size > 0xFFFF) return nullptr;
  HGLOBAL h = GlobalAlloc(GHND, size);
  auto* p = static_cast<char*>(GlobalLock(h));
  if (!p) return nullptr;
  WORD off = sizeof(DEVNAMES);
  DEVNAMES dn;
  WORD* fields[3] = {&dn.wDriverOffset, &dn.wDeviceOffset, &dn.wOutputOffset};
  for (int i = 0; i < 3; ++i) {
    *fields[i] = off;
    std::memcpy(p + off, texts[i].c_str(), texts[i].size() + 1);
    off = WORD(off + texts[i].size() + 1);
  }
  dn.wDefault = c.isDefault ? DN_DEFAULTPRN : 0;
  const WORD words[4] = {dn.wDriverOffset, dn.wDeviceOffset, dn.wOutputOffset, dn.wDefault};
  std::memcpy(p, words, sizeof words);
  GlobalUnlock(h);
  return h;
}

HGLOBAL MakeDevMode(const Chosen& c) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODE));
  auto* p = static_cast<DEVMODE*>(GlobalLock(h));
  if (!p) return nullptr;
  *p = DEVMODE{};
  std::strncpy(p->dmDeviceName, c.device.c_str(), CCHDEVICENAME - 1);
  p->dmFields = DM_ORIENTATION | DM_COPIES;
  p->dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  p->dmCopies = short(std::clamp(c.copies, 1, 999));
  GlobalUnlock(h);
  return h;
}

// The real dialog; false on Cancel.
bool RunQtDialog(const PrintDialogRequest& req, HWND owner, Chosen* c) {
  QPrinter printer(QPrinter::HighResolution);
  if (req.device == kPdfPrinterName) printer.setOutputFormat(QPrinter::PdfFormat);
  else printer.setPrinterName(QString::fromStdString(req.device));
  QPrintDialog dlg(&printer, owner ? WndClientWidget(owner) : nullptr);
  QAbstractPrintDialog::PrintDialogOptions opts = QAbstractPrintDialog::PrintToFile;
  if (!(req.flags & PD_NOSELECTION)) opts |= QAbstractPrintDialog::PrintSelection;
  if (!(req.flags & PD_NOPAGENUMS)) opts |= QAbstractPrintDialog::PrintPageRange;
  dlg.setOptions(opts);
  if (req.setup) dlg.setWindowTitle("Print Setup");
  if (dlg.exec() != QDialog::Accepted) return false;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    c->device = kPdfPrinterName;
    c->port = printer.outputFileName().toStdString();
    if (c->port.empty()) c->port = PrintPdfDefaultPath();
  } else {
    c->device = printer.printerName().toStdString();
    c->port = PortOf(c->device);
  }
  c->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  c->copies = printer.copyCount();
  return true;
}

}  // namespace

void kp::PrintSetDialogHook(PrintDialogHook hook) { DialogHook() = std::move(hook); }

BOOL PrintDlg(LPPRINTDLG pd) {
  PrintInstallPrinterDcs();
  if (!pd) return FALSE;
  std::vector<std::string> names = PrintPrinterNames();
  Chosen c;
  c.device = names.front();
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (pd->hDevMode || pd->hDevNames) return FALSE;
  } else {
    PrintDialogRequest req;
    req.setup = pd->Flags & PD_PRINTSETUP;
    req.flags = pd->Flags;
    req.printers = names;
    std::string named = RecordDevice(*pd);
    req.device = named.empty() ? c.device : named;
    if (DialogHook()) {
      PrintDialogAnswer a = DialogHook()(req);
      if (!a.ok) return FALSE;
      c.device = a.device.empty() ? req.device : a.device;
      c.copies = a.copies;
    } else if (QGuiApplication::platformName() == "offscreen") {
      return FALSE;  // nobody could answer it
    } else if (!RunQtDialog(req, pd->hwndOwner, &c)) {
      return FALSE;
    }
  }
  if (c.port.empty()) c.port = PortOf(c.device);
  c.isDefault = c.device == names.front();
  HGLOBAL names_ = MakeDevNames(c), mode = MakeDevMode(c);
  if (!names_ || !mode) {
    GlobalFree(names_);
    GlobalFree(mode);
    return FALSE;
  }
  GlobalFree(pd->hDevNames);
  GlobalFree(pd->hDevMode);
  pd->hDevNames = names_;
  pd->hDevMode = mode;
  if (pd->Flags & PD_USEDEVMODECOPIES) pd->nCopies = 1;
  else pd->nCopies = WORD(std::clamp(c.copies, 1, 0xFFFF));
  if (pd->Flags & PD_RETURNDC) {
    auto* dm = GlobalLock(mode);
    pd->hDC = CreateDC(kPrintDriverName, c.device.c_str(), c.port.c_str(), dm);
    GlobalUnlock(mode);
  }
  return TRUE;
}
