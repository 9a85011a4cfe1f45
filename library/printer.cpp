// Printer helpers over the print dialog and printer DCs.
#include "library/printer.h"

#include <cmath>
#include <cstring>
#include <string>

#include "library/bytes.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"

namespace {

// The driver, device and port texts of a DEVNAMES block, each checked against the block.
bool ReadDevNames(HGLOBAL names, std::string out[3]) {
  if (!names) return false;
  auto* p = static_cast<const char*>(GlobalLock(names));
  DWORD size = GlobalSize(names);
  bool ok = p && size >= sizeof(DEVNAMES);
  // A block that failed the check gives a reader of length 0, and the loop is then skipped.
  ByteReader offsets(p, ok ? size : 0);
  for (int i = 0; ok && i < 3; ++i) {
    WORD off = offsets.U16();
    // An offset must point past the header and inside the block; strnlen then stops a text without
    // a terminator at the block's end.
    if (off < sizeof(DEVNAMES) || off >= size)
      ok = false;
    else
      out[i].assign(p + off, strnlen(p + off, size - off));
  }
  if (p) GlobalUnlock(names);
  return ok;
}

}  // namespace

BOOL PrnRunDialog(HWND owner, PRINTDLG* pd, BOOL returnDefault, BOOL print) {
  // The handles are saved first because the whole record is reset below.
  HGLOBAL mode = pd->hDevMode, names = pd->hDevNames;
  // PrintDlg requires both handles to be null when it is asked for the default printer.
  if (returnDefault) {
    GlobalFree(mode);
    GlobalFree(names);
    mode = names = nullptr;
  }
  *pd = PRINTDLG{};
  pd->hwndOwner = owner;
  pd->hDevMode = mode;
  pd->hDevNames = names;
  pd->nCopies = 1;
  pd->Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_SHOWHELP | PD_USEDEVMODECOPIES;
  if (!print) pd->Flags |= PD_PRINTSETUP;
  if (returnDefault) pd->Flags |= PD_RETURNDEFAULT;
  return PrintDlg(pd);
}

HDC PrnCreateDC(PRINTDLG* pd) {
  std::string t[3];
  if (!ReadDevNames(pd->hDevNames, t)) return nullptr;
  void* mode = pd->hDevMode ? GlobalLock(pd->hDevMode) : nullptr;
  // A block shorter than a DEVMODE is not passed on; CreateDC then gets null and uses the driver's
  // default settings.
  if (mode && GlobalSize(pd->hDevMode) < sizeof(DEVMODE)) {
    GlobalUnlock(pd->hDevMode);
    mode = nullptr;
  }
  pd->hDC = CreateDC(t[0].c_str(), t[1].c_str(), t[2].c_str(), mode);
  if (mode) GlobalUnlock(pd->hDevMode);
  return pd->hDC;
}

// With the handles cleared, a later PrnRunDialog on the same record starts without an earlier
// choice of printer.
void PrnRelease(PRINTDLG* pd) {
  if (pd->hDC) DeleteDC(pd->hDC);
  pd->hDC = nullptr;
  GlobalFree(pd->hDevMode);
  GlobalFree(pd->hDevNames);
  pd->hDevMode = nullptr;
  pd->hDevNames = nullptr;
}

void PrnShowDeviceAndPort(HWND dialog, const PRINTDLG* pd, int deviceItem, int portItem) {
  std::string t[3];
  if (!ReadDevNames(pd->hDevNames, t)) return;
  SetDlgItemText(dialog, deviceItem, t[1].c_str());
  SetDlgItemText(dialog, portItem, t[2].c_str());
}

// HORZRES and VERTRES give the printable area in device pixels, not the whole sheet.
void PrnGetPageRect(HDC dc, RECT* rect) {
  rect->left = 0;
  rect->top = 0;
  rect->right = GetDeviceCaps(dc, HORZRES);
  rect->bottom = GetDeviceCaps(dc, VERTRES);
}

float PrintRoundScale(float denominator) {
  // 24000.4 gives 24000, while 0.3 would give 0 and is returned unchanged, so a positive scale
  // never becomes a zero divisor.
  const float r = std::floor(denominator + 0.5f);
  return r > 0 ? r : denominator;
}
