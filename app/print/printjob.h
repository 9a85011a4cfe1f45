// Print-job control: one page per job on a printer DC, the cancel dialog with its status
// lines, the abort procedure, and the interrupt check every long drawing loop polls.
#pragma once

#include "platform/dialog.h"
#include "platform/print.h"
#include "platform/types.h"
#include "resources/printjob_ids.h"

// Starts a one-page document; 1 when the page was started (the owner is then disabled).
int PrintStartJob(HWND owner, HDC dc, LPCSTR docName);
// Ends the page and the document; 1 when the job ended or had been cancelled.
int PrintEndJob(HWND owner, HDC dc);
// The words for a spooler result the caller must report, or null.
LPCSTR PrintSpoolerErrorText(int result);
void PrintCloseJobDialog(HWND owner);
BOOL CALLBACK ABORTPROCPRINTING(HDC dc, int error);
INT_PTR CALLBACK DLGPROCCANCELPRINTING(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
void PrintShowPrinter(const PRINTDLG* pd);
void PrintShowPageCount(long i, long n);
void PrintSetStatusText(int item, LPCSTR text);
int PrintIsActive();
// 1 when the drawing should stop: ESC over the window, or Cancel pressed in a running job.
int CheckDrawInterrupt(HWND window);
// The cancel dialog of the running job, or null.
HWND PrintJobDialog();
