// Bitmaps, device-independent bitmaps and colour gradients.
#pragma once

#include "platform/types.h"

// Fills the rectangle with 256 bands from the first colour to the second: horizontal bands
// from top to bottom, or vertical stripes from left to right with the horizontal flag.
void ClrFillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF second, BOOL horizontal);

// Draws a bitmap resource centred in the rectangle; pixels of the transparent colour leave
// what lies beneath. FALSE when the bitmap cannot be loaded.
BOOL DibDrawResourceCentred(HDC dc, const RECT& rect, int bitmapId, COLORREF transparent);
