// The clipboard: formats kept in this process and published to the desktop's clipboard.
#pragma once

#include <string>

#include "platform/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;

// FALSE while another owner has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every format held and makes the opener the owner. Needs the clipboard open.
BOOL EmptyClipboard();
// The clipboard takes the data: a global block for CF_TEXT (bytes, zero-terminated) and
// CF_DIB (a packed DIB), an HBITMAP for CF_BITMAP, an HPALETTE for CF_PALETTE. Text and the
// picture reach the desktop too. Null on failure (the caller keeps the data then).
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's own handle (not to be freed); text another program placed comes as a
// CF_TEXT block in UTF-8, a picture as a CF_BITMAP. Needs the clipboard open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

// Change notices: each listening window is posted WM_CLIPBOARDUPDATE (no parameters) after the
// clipboard's contents changed, by this program or another. A window is dropped from the
// listeners when it is destroyed; Remove answers FALSE for a window that was not listening.
constexpr UINT WM_CLIPBOARDUPDATE = 0x031D;
BOOL AddClipboardFormatListener(HWND hwnd);
BOOL RemoveClipboardFormatListener(HWND hwnd);

// For tests: what the desktop's clipboard holds now (text in UTF-8; the picture's size,
// 0 x 0 when none, and its pixel colours), and text placed there as if by another program.
std::string ClipboardDesktopText();
SIZE ClipboardDesktopImageSize();
COLORREF ClipboardDesktopPixel(int x, int y);
void ClipboardSetDesktopText(const std::string& utf8);
