// Print-job control: starts and ends each one-page job, runs the cancel dialog, and reports
// spooler failures in words.
#include "app/print/printjob.h"

#include <cstdio>

#include "app/view/copies.h"
#include "library/msg.h"
#include "library/printer.h"
#include "library/wndutil.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/user.h"

namespace {

// Runs one print job at a time, with its state in g_job. PrintStartJob holds back the other
// copies, opens the modeless cancel dialog, installs the abort procedure and starts the document
// and its page. The caller then draws, polling CheckDrawInterrupt, and calls PrintEndJob. Messages
// are pumped during the drawing so that Cancel can set the flag that stops it. A failed start and
// every way out of PrintEndJob pass through PrintCloseJobDialog, which enables the owner and lets
// the copies go on.
struct JobState {
  HWND dialog = nullptr;
  HWND owner = nullptr;
  DLGPROC dialogProc = nullptr;
  ABORTPROC abortProc = nullptr;
  bool active = false;
  bool cancelled = false;
  bool holdingCopies = false;
};
JobState g_job;

const char kInterruptedTitle[] = ">>>>>>>>>> INTERRUPTED <<<<<<<<<<";

int FailStart(HWND owner, LPCSTR docName, LPCSTR error) {
  // Closed before the box waits for an answer, so that the owner is enabled and the other copies
  // are released by then.
  PrintCloseJobDialog(owner);
  MsgBoxF(owner, docName, MB_OK | MB_ICONERROR, "%s", error);
  return 0;
}

int FailEnd(HWND owner, LPCSTR error, int result) {
  PrintCloseJobDialog(owner);
  // No text means there is nothing left to tell the user, so the job ends without a box.
  if (LPCSTR text = PrintSpoolerErrorText(result))
    MsgBoxF(owner, error, MB_OK | MB_ICONERROR, "%s", text);
  return 0;
}

}  // namespace

int PrintStartJob(HWND owner, HDC dc, LPCSTR docName) {
  if (!docName) docName = "";
  g_job.cancelled = false;
  g_job.owner = owner;
  // The abort procedure pumps while pages are drawn: a view from another copy would print the
  // later pages of another area, a close would release the layers being drawn. They wait.
  if (!g_job.holdingCopies) CopiesHold(TRUE);
  // Remembers the hold so that it is taken once and released once, even if a job is started while
  // the last one still has it.
  g_job.holdingCopies = true;
  g_job.dialogProc = DLGPROCCANCELPRINTING;
  g_job.abortProc = ABORTPROCPRINTING;
  g_job.dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_PRINTING), owner, g_job.dialogProc);
  // Windows wants the abort procedure set before StartDoc.
  if (SetAbortProc(dc, g_job.abortProc) <= 0)
    return FailStart(owner, docName, "SetAbortProc Error");
  DOCINFO info;
  info.cbSize = 10;
  info.lpszDocName = docName;
  info.lpszOutput = nullptr;
  if (StartDoc(dc, &info) <= 0) return FailStart(owner, docName, "StartDoc Error");
  if (StartPage(dc) <= 0) {
    AbortDoc(dc);  // so that the DC takes the next job
    return FailStart(owner, docName, "StartPage Error");
  }
  // Set only once the page has started: the status functions and the Cancel check do nothing
  // before.
  g_job.active = true;
  if (owner) EnableWindow(owner, FALSE);
  return 1;
}

int PrintEndJob(HWND owner, HDC dc) {
  // Cleared first, so status updates stop while the job is being closed.
  g_job.active = false;
  if (g_job.cancelled) {
    AbortDoc(dc);  // the abort procedure may not have been asked since the cancel
    PrintCloseJobDialog(owner);
    return 1;
  }
  int result = EndPage(dc);
  if (result <= 0) {
    AbortDoc(dc);
    return FailEnd(owner, "EndPage Error", result);
  }
  result = EndDoc(dc);
  if (result <= 0) return FailEnd(owner, "EndDoc Error", result);
  PrintCloseJobDialog(owner);
  return 1;
}

LPCSTR PrintSpoolerErrorText(int result) {
  // The spooler clears this bit when the user has already been told. SP_ERROR is -1, with every
  // bit set, so it is reported; a result of 0 is not.
  if (!(result & SP_NOTREPORTED)) return nullptr;
  switch (result) {
    case SP_ERROR: return "General error";
    case SP_APPABORT: return "Aborted by print-cancel function";
    case SP_USERABORT: return "Terminated by user with Print Manager";
    case SP_OUTOFDISK: return "Out of disk space for spooling";
    case SP_OUTOFMEMORY: return "Insufficient memory for spooling";
    default: return "Unknown error";
  }
}

void PrintCloseJobDialog(HWND owner) {
  // The owner is enabled before the dialog goes. With the owner still disabled, Windows would
  // activate some other window.
  if (owner) EnableWindow(owner, TRUE);
  // The handle is already null when Cancel has destroyed the dialog.
  if (g_job.dialog) DestroyWindow(g_job.dialog);
  g_job.dialog = nullptr;
  g_job.dialogProc = nullptr;
  g_job.abortProc = nullptr;
  if (g_job.holdingCopies) CopiesHold(FALSE);
  g_job.holdingCopies = false;
}

BOOL CALLBACK ABORTPROCPRINTING(HDC, int) {
  WndPumpMessages(nullptr, g_job.dialog);
  // Zero tells Windows to abandon the job.
  return !g_job.cancelled;
}

INT_PTR CALLBACK DLGPROCCANCELPRINTING(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetFocus(dlg);
      // With Close greyed, the dialog is left through IDCANCEL, which sets the flag.
      EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      SetWindowText(dlg, "Kestrov: Printing");
      g_job.cancelled = false;
      return FALSE;  // it took the focus itself
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      g_job.cancelled = true;
      // Enabled before the dialog is destroyed, for the same reason as in PrintCloseJobDialog.
      if (g_job.owner) EnableWindow(g_job.owner, TRUE);
      DestroyWindow(dlg);
      // The null handle makes PrintIsActive answer 0 and keeps PrintCloseJobDialog from destroying
      // the window twice. The cancelled flag stays set for PrintEndJob.
      g_job.dialog = nullptr;
      return TRUE;
  }
  return FALSE;
}

void PrintShowPrinter(const PRINTDLG* pd) {
  if (!g_job.active || !g_job.dialog || !pd || !pd->hDevNames) return;
  PrnShowDeviceAndPort(g_job.dialog, pd, IDC_PRINT_PRINTER, IDC_PRINT_PORT);
}

void PrintShowPageCount(long i, long n) {
  if (!g_job.active || !g_job.dialog) return;
  char text[64] = "";
  // A count that is not positive blanks the line.
  if (i > 0 && n > 0) std::snprintf(text, sizeof text, "%ld of %ld", i, n);
  SetDlgItemText(g_job.dialog, IDC_PRINT_PAGE, text);
}

void PrintSetStatusText(int item, LPCSTR text) {
  if (PrintIsActive()) SetDlgItemText(g_job.dialog, item, text ? text : "");
}

int PrintIsActive() { return g_job.active && g_job.dialog ? 1 : 0; }

HWND PrintJobDialog() { return g_job.dialog; }

int CheckDrawInterrupt(HWND window) {
  bool escape = WndPeekKeyDown(window, VK_ESCAPE);
  // The title is swapped for a moment as a sign that ESC was heard. Without a window the answer is
  // the same, only nothing is shown.
  if (escape && window) {
    char title[256] = "";
    GetWindowText(window, title, sizeof title);
    SetWindowText(window, kInterruptedTitle);
    TimeBusyWait(200);
    SetWindowText(window, title);
  }
  // While a page is drawn nothing else dispatches messages: this is where Cancel is heard.
  if (g_job.active && g_job.dialog) ABORTPROCPRINTING(nullptr, 0);
  // Tested apart from the pumping, because Cancel clears the dialog handle. Later calls no longer
  // pump but still answer 1 until PrintEndJob clears the active flag.
  if (g_job.active && g_job.cancelled) return 1;
  return escape ? 1 : 0;
}
