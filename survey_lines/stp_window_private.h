// What the stacked-profile window's sources share: measuring, the per-window scale and the
// hold on paints while printing.
#pragma once

#include <vector>

#include "platform/types.h"

// The window's scale becomes the current one (before measuring, zooming, printing).
void StpMakeScaleCurrent(HWND window);
POINT StpDeviceToLogical(HWND window, POINT point);
void StpMeasureBegin(HWND window, POINT point);
void StpMeasureTrack(HWND window, POINT point);
void StpMeasureEnd(HWND window, POINT point);
// Metres between two logical x of the window at its own scale.
long StpMeasuredMetres(HWND window, int x1, int x2);
// While on, paints of every stacked-profile window wait; each waiting one is invalidated when
// it goes off.
void StpSetPrinting(bool on);
// The stacked-profile windows of the instance of `window`, in window order.
std::vector<HWND> StpListWindows(HWND window);
