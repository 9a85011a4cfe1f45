// Printer helpers: the print and set-up dialogs, the printer DC, and device texts for dialogs.
#pragma once

#include "platform/print.h"
#include "platform/types.h"

// Fills the record and runs PrintDlg (the set-up dialog unless `print`; the default printer
// without a dialog with `returnDefault`); returns its result. Device blocks the record
// holds are kept, so the dialog starts at the printer chosen before (with `returnDefault`
// they are freed and filled anew).
BOOL PrnRunDialog(HWND owner, PRINTDLG* pd, BOOL returnDefault, BOOL print);
// Creates the printer DC from the record's DEVNAMES and DEVMODE and stores it there; null
// when the record names no printer that can be had.
HDC PrnCreateDC(PRINTDLG* pd);
// Deletes the DC and frees the DEVMODE and DEVNAMES blocks; each is cleared.
void PrnRelease(PRINTDLG* pd);
// Sets the two dialog items to the device name and output port (nothing without DEVNAMES).
void PrnShowDeviceAndPort(HWND dialog, const PRINTDLG* pd, int deviceItem, int portItem);
// (0, 0, HORZRES, VERTRES) of the printer DC.
void PrnGetPageRect(HDC dc, RECT* rect);
// The nearest whole denominator (the largest integer not above denominator + 0.5); a value that
// would not be positive is returned as it is.
float PrintRoundScale(float denominator);
