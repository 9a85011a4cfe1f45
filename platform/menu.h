// Menus, system menus, popup menus and accelerator tables.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

// Item flags (AppendMenu, InsertMenu, ModifyMenu, GetMenuState) and how an item is named.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;  // not selectable, yet drawn in normal colours
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_MOUSESELECT = 0x8000;
// GetMenuState and friends answer this for an item that does not exist.
constexpr UINT MENU_ERROR = 0xFFFFFFFFu;

// TrackPopupMenu
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its popups.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// With MF_POPUP the id is the popup's HMENU cast to UINT_PTR; the menu then owns the popup.
// Texts: "&x" underlines x, "&&" is a literal "&", and text after "\t" is shown on the right.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
// DeleteMenu destroys a popup item's menu; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// Both return the previous state (MF_CHECKED or MF_UNCHECKED; MF_ENABLED, MF_GRAYED or
// MF_DISABLED), or MENU_ERROR (-1 as a DWORD) when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags; for a popup item the low byte of its flags and the number of its items in
// the next byte. MENU_ERROR when the item does not exist.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the item's text (with its "&" and "\t") like LoadString; returns its length.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int room, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command id at a position; -1 (as UINT) for a popup or a position out of range.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);

// The menu bar of a window. SetMenu shows the new bar; the window destroys its menu when it
// is destroyed, unless another window shows the same bar: a window (a dialog) may show its
// owner's bar, and SetMenu(hwnd, nullptr) hands it back undestroyed. DrawMenuBar rebuilds the
// bar after items of the bar itself changed.
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);

// The window's own system menu, made on first use with SC_RESTORE, SC_MOVE, SC_SIZE,
// SC_MINIMIZE, SC_MAXIMIZE, a separator and SC_CLOSE. Its items send WM_SYSCOMMAND with the
// item id as given. With revert TRUE the standard menu comes back and the result is null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Shows the popup at a screen point; WM_INITMENUPOPUP is sent to the owner first. The chosen
// item is posted to the owner as WM_COMMAND (or, with TPM_RETURNCMD, returned instead);
// returns nonzero when an item was chosen. A menu closed without a choice sends WM_MENUSELECT
// with 0xFFFF in the high word of wParam and a null lParam. TPM_NONOTIFY sends neither
// message. Under the test driver the choice comes from its script.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

HMENU LoadMenu(HINSTANCE inst, LPCSTR nameOrId);

// Accelerators
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};
using LPACCEL = ACCEL*;

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR nameOrId);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// On WM_KEYDOWN/WM_SYSKEYDOWN a virtual-key entry matches the key and exactly the pressed
// Shift, Ctrl and Alt keys; on WM_CHAR a character entry matches the character. A match sends
// WM_COMMAND (id, 1) to `hwnd` and returns nonzero. When the command is an item of the
// window's menu, the window first hears WM_INITMENU and WM_INITMENUPOPUP (for each popup on
// the way to the item), as if the user opened the menu, and a greyed or disabled item sends
// nothing (the key is still taken).
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
