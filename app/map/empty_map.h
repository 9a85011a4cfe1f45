// The map window while no layer is listed: the title bitmap over a two-colour gradient.
#pragma once

#include "platform/types.h"

void PaintEmptyMap(HWND window, HDC dc);
void FillTitleGradient(HDC dc, const RECT& rect);
// The gradient colours chosen for this run (all bits set while not chosen); tests reset them.
void GradientGetColours(COLORREF* first, COLORREF* second);
void GradientResetColours();
