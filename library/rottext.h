// Annotation text: the one "Arial" font at a cap height in logical units and any angle,
// anchored to a point by one of nine codes, and the optional conversion of texts between the
// OEM set of DOS files (code page 437) and the ANSI set (Windows-1252) on the way out.
#pragma once

#include "platform/types.h"

// Conversion modes ("-textmode=").
constexpr int kTextConvertNone = 0;
constexpr int kTextOemToAnsi = 1;
constexpr int kTextAnsiToOem = 2;

// Anchor codes 0-8: column code % 3 (left, centre, right), row code / 3 (the point is on the
// baseline, half a cap height above it, at the top of the capitals). Other codes count as 0.
constexpr int kTextAnchorCount = 9;

// Returns the previous mode; a mode outside 0-2 is taken as 0.
int TextSetConversion(int mode);

// Selects the text font, releasing one still selected; a weight below 0 means normal.
void TextSelectFont(HDC dc, int weight, int capHeight, float angle);
// Puts the previous font back into the DC the text font was selected into, and deletes it.
void TextReleaseFont(HDC dc);
// The cap height of the selected text font (0 when none is selected).
int TextSelectedCapHeight();

// Draws with the selected text font at the point moved for the anchor; with no text font
// selected, with the DC's current font read as an unrotated one. The alignment is restored.
void TextDrawAnchored(HDC dc, int x, int y, LPCSTR text, int anchor);
void TextDrawAt(HDC dc, int x, int y, LPCSTR text, int weight, int capHeight, float angle,
                int anchor);
int TextGetExtent(HDC dc, LPCSTR text);
// Sets the alignment for the anchor and moves *point across the rotated baseline; returns the
// previous alignment.
UINT TextAlignAnchor(HDC dc, int anchor, POINT* point);

// A converted copy (free it with MemFree) when the mode is not 0 and the text holds a byte
// outside 0x20-0x7E; otherwise null, and the text is used as it is.
char* TextConvertCopy(LPCSTR text);
// One byte each way. Bytes below 0x80 are the same in both sets; a character the other set
// lacks becomes its plain letter when it has one (an accented capital), else '?'.
BYTE TextOemCharToAnsi(BYTE c);
BYTE TextAnsiCharToOem(BYTE c);
