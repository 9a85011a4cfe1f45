// The dialog manager: dialogs made from templates, modal and modeless, the keyboard
// interface (Tab, arrows, Enter, Esc) and the helpers that address controls by id.
#pragma once

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"  // IDOK, IDCANCEL
#include "platform/types.h"

struct DialogTemplate;

using INT_PTR = std::intptr_t;
// A dialog procedure answers TRUE when it handled the message; results other than that go
// through SetWindowLongPtr(DWL_MSGRESULT). WM_INITDIALOG answers TRUE to let the dialog
// manager give the focus to the first tab stop.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

// DM_GETDEFID answers MAKELRESULT(id, DC_HASDEFID).
constexpr WORD DC_HASDEFID = 0x534B;

// The class of dialogs made without a CLASS statement.
inline constexpr const char* WC_DIALOG = "KestrovDialog";

// Modal dialogs: the owner is disabled while the dialog runs; the result is what EndDialog
// was given, or -1 when the dialog could not be made.
INT_PTR DialogBox(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc);
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam);
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                               LPARAM initParam);
// Modeless dialogs: the program passes its messages through IsDialogMessage.
HWND CreateDialog(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM initParam);
HWND CreateDialogIndirectParam(HINSTANCE inst, const DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                               LPARAM initParam);
// Ends a modal dialog once its procedure returns (a modeless one is only hidden).
BOOL EndDialog(HWND dlg, INT_PTR result);

// The default handling of a dialog's messages: a custom dialog class's procedure calls it.
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Handles msg when it is keyboard input for dlg (or one of its controls): TRUE when it did.
BOOL IsDialogMessage(HWND dlg, LPMSG msg);

HWND GetDlgItem(HWND dlg, int id);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND dlg, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
// *translated is FALSE for an empty or non-numeric text and for a value out of range.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
// Checks `check` and unchecks every other radio button of first..last.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);

// The next (or previous) enabled, visible control with WS_TABSTOP after `ctl`, wrapping.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
// The next (or previous) enabled, visible control of ctl's group (WS_GROUP starts one), wrapping.
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
// Dialog units to pixels through the dialog's font.
BOOL MapDialogRect(HWND dlg, LPRECT rect);
