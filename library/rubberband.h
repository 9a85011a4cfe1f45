// The zoom/pan rubber band: a modal loop in which the user steers an XOR band over a window
// with the mouse and the keyboard to choose a view, an x or y range, or an area.
#pragma once

#include "platform/types.h"

struct PenRecord;

// Kinds of band.
constexpr int kRubberXRange = 0;
constexpr int kRubberYRange = 1;
constexpr int kRubberRect = 2;

// The band and the modes that decide how a movement changes it.
struct RubberBand {
  int kind = kRubberRect;
  BOOL freeAspect = FALSE;
  BOOL zoom = TRUE;
  float aspect = 1.0f;  // height / width, held unless freeAspect
  RECT band;
  int step = 1;
};

// The starting band: the rectangle inset by a tenth of its width and height on each side.
RECT RubberInitialBand(const RECT& client);

// Outcome of a movement.
constexpr int kRubberRefused = 0;
constexpr int kRubberMoved = 1;
constexpr int kRubberMovedAfterSlowing = 2;  // step fell from 20 to 1 (the caller beeps)

// Applies a movement of (dx, dy) steps, zooming about the centre or panning. A refused
// movement leaves the band as it was, but may have slowed the step.
int RubberApplyMove(RubberBand* rb, int dx, int dy);

// What a key does to the band in the current mode: kRubberKeyMove with (dx, dy),
// kRubberKeyNothing, or kRubberKeyHelp for a key with no meaning.
constexpr int kRubberKeyNothing = 0;
constexpr int kRubberKeyMove = 1;
constexpr int kRubberKeyHelp = 2;
int RubberKeyMovement(int vk, BOOL zoom, int* dx, int* dy);

// Steers the band over hwnd; mode 0 x range, 1 y range, 2 rectangle of the window's aspect,
// 3 rectangle whose aspect TAB may free. labelPos -1 for no size label, else 0-8. The band
// is written to *out (client co-ordinates) on select and on cancel; TRUE when selected.
// While a band runs, a second call answers FALSE at once and writes nothing.
BOOL ViewZoomPanCursor(HWND hwnd, int mode, int labelPos, WORD zoomStyle, COLORREF zoomColour,
                       WORD panStyle, COLORREF panColour, RECT* out);

// The same with settings pens, which get the colour and style the user cycled to;
// *pensChanged is TRUE when either changed.
BOOL ViewZoomPanCursorPens(HWND hwnd, int mode, int labelPos, PenRecord* zoomPen, PenRecord* panPen,
                           RECT* out, BOOL* pensChanged);

// A free-aspect area in the window's logical co-ordinates, within its client area; TRUE
// when the user selected a non-empty area.
BOOL ViewSelectArea(HWND hwnd, WORD zoomStyle, COLORREF zoomColour, WORD panStyle,
                    COLORREF panColour, RECT* out);
