// The colour-table editor: a modal dialog that edits the colours of a list of named items,
// with swap, copy, an active/all toggle and a colour ramp over the selected items.
#pragma once

#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/types.h"

struct ColourEntry {
  LPCSTR name = "";                // owned by the caller
  SHORT active = 1;                // inactive entries are hidden unless all are shown
  COLORREF colour = COLORREF(-1);  // -1: none
};

// The message a colour picker posts to the dialog; lParam is the colour.
constexpr UINT kClrPickMessage = WM_USER + 100;

// TRUE after OK (the entries' colours were replaced), FALSE after Cancel (untouched).
BOOL ClrEditColourTable(HWND parent, LPCSTR title, int count, ColourEntry* entries);
INT_PTR __TOVDLGPROCCLREDIT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
