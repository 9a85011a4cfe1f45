// Clipboard copies: a window area as bitmap, DIB and palette; texts, edit-control texts and
// list-box lines as text; and string helpers for texts of any length.
#pragma once

#include "platform/types.h"

// The user drags an area of the window; it is copied and the outcome reported in a box.
// TRUE after a copy.
BOOL ClipCopyWindowArea(HWND hwnd, WORD zoomStyle, COLORREF zoomColour, WORD panStyle,
                        COLORREF panColour);
// Copies a rectangle of the window's client area as CF_BITMAP, with CF_DIB and CF_PALETTE
// when they can be made. FALSE for a rectangle without area or when nothing could be copied.
BOOL ClipCopyRect(HWND hwnd, const RECT& rect);

// Puts prefix + text on the clipboard (null prefix: none); with append, after the text the
// clipboard holds (FALSE when it holds none).
BOOL ClipPutText(HWND owner, LPCSTR prefix, LPCSTR text, BOOL append);
// Moveable zeroed global memory holding the three texts joined (null texts are empty).
HGLOBAL ClipJoinText(LPCSTR first, LPCSTR second, LPCSTR third);
// The selection of an edit control, or its whole text with wrapped lines as separate lines.
BOOL ClipCopyEditText(HWND edit, LPCSTR prefix, BOOL append);
// Lines first to last (last < 0: to the end) of a list box, after an optional header line,
// each "colour\t\t" first with the colour flag (the item data as an RGB colour text).
BOOL ClipCopyListBoxText(HWND owner, HWND list, LPCSTR header, int first, int last, BOOL append,
                         BOOL colours);

DWORD HugeStrLen(LPCSTR text);
// The first `c` in text; c 0 finds the terminator. Null when absent.
LPCSTR HugeStrChr(LPCSTR text, int c);
LPSTR HugeStrCpy(LPSTR dest, LPCSTR src);
LPSTR HugeStrCat(LPSTR dest, LPCSTR src);
