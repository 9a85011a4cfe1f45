// Printing: the print dialog, printer device names and modes, and print jobs on a printer DC.
#pragma once

#include "platform/types.h"

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;

// The block hDevNames holds: offsets (from the block's start) of zero-ended texts.
struct DEVNAMES {
  WORD wDriverOffset = 0;
  WORD wDeviceOffset = 0;
  WORD wOutputOffset = 0;
  WORD wDefault = 0;  // DN_DEFAULTPRN: the system's default printer
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

constexpr int CCHDEVICENAME = 32;
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// The block hDevMode holds (the part of it this system keeps).
struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME] = {};
  WORD dmSpecVersion = 0;
  WORD dmDriverVersion = 0;
  WORD dmSize = sizeof(DEVMODE);
  WORD dmDriverExtra = 0;
  DWORD dmFields = 0;
  short dmOrientation = DMORIENT_PORTRAIT;
  short dmPaperLength = 0;  // tenths of a millimetre, portrait
  short dmPaperWidth = 0;
  short dmCopies = 1;
};

struct PRINTDLG {
  DWORD lStructSize = sizeof(PRINTDLG);
  HWND hwndOwner = nullptr;
  HGLOBAL hDevMode = nullptr;   // in/out: DEVMODE; the caller frees it
  HGLOBAL hDevNames = nullptr;  // in/out: DEVNAMES; the caller frees it
  HDC hDC = nullptr;            // out with PD_RETURNDC
  DWORD Flags = 0;
  WORD nFromPage = 0;
  WORD nToPage = 0;
  WORD nMinPage = 0;
  WORD nMaxPage = 0;
  WORD nCopies = 1;  // with PD_USEDEVMODECOPIES the copies go into the DEVMODE and this stays 1
  HINSTANCE hInstance = nullptr;
  LPARAM lCustData = 0;
};
using LPPRINTDLG = PRINTDLG*;

// TRUE when a printer was chosen (or, with PD_RETURNDEFAULT, the default one filled in);
// FALSE on Cancel or when there is nothing to show the dialog on. PD_RETURNDEFAULT needs
// hDevMode and hDevNames null. There is always a printer: where the system has none, one
// named "PDF" writes each document to a PDF file (its port).
BOOL PrintDlg(LPPRINTDLG pd);

// The printer DC: CreateDC(driver, device, port, DEVMODE) with the texts of a DEVNAMES.
// Pages reach the printer as drawing operations, at the printer's resolution. The PDF
// printer writes each document to its own file: the port, or where a file of that name
// exists, the name with a number added ("kestrov-print-2.pdf").
struct DOCINFO {
  int cbSize = sizeof(DOCINFO);
  LPCSTR lpszDocName = nullptr;
  LPCSTR lpszOutput = nullptr;  // a file to write to in place of the printer (PDF)
};

// Spooler results: negative; bit SP_NOTREPORTED set when the caller must tell the user.
constexpr int SP_NOTREPORTED = 0x4000;
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_USERABORT = -3;
constexpr int SP_OUTOFDISK = -4;
constexpr int SP_OUTOFMEMORY = -5;

// Called between pages with the DC and 0 (or a spooler error); FALSE abandons the document.
using ABORTPROC = BOOL (*)(HDC dc, int error);

int SetAbortProc(HDC dc, ABORTPROC proc);   // > 0 on success
int StartDoc(HDC dc, const DOCINFO* info);  // the job number (> 0), or SP_ERROR
int StartPage(HDC dc);                      // > 0, or a spooler result
int EndPage(HDC dc);                        // > 0, or a spooler result
int EndDoc(HDC dc);                         // > 0, or a spooler result
int AbortDoc(HDC dc);
