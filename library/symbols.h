// The point-symbol painter: the twelve built-in symbol types (circle, square, triangle, plus,
// star, arrows, ellipses) at any size and angle, and the arrow painter. Symbols look the same in
// MM_TEXT (y down) and in the y-up mapping modes.
#pragma once

#include "platform/types.h"

struct PatternTable;

// Draws symbol type (kSym* of library/linestyle.h; -5, -6 and -11 are arrows with a small circle
// at the centre) of radius size, turned by angle degrees counter-clockwise as seen. The pen,
// fill, pattern colours and the hatch code are those of a DrawStyle; the fill is on when the
// fill colour is not none. Any other type draws nothing.
void SymDrawSymbol(HDC dc, POINT centre, int type, int size, float angle, COLORREF penColour,
                   int penStyle, COLORREF fillColour, COLORREF patternColour, int hatch,
                   const PatternTable* table);

// Draws an arrow of length along angle degrees: kind 1 with its tail at the anchor, 2 centred on
// it, 3 with its tip at it; a negative kind adds a circle at the anchor. The head is headLength
// long with sides headHalfAngle degrees off the shaft and a back edge notched at backAngle
// degrees. A pen colour of none draws no outline or shaft; a fill colour of none no fill.
void SymDrawArrow(HDC dc, POINT anchor, int kind, int length, float angle, int headLength,
                  float headHalfAngle, float backAngle, int shaftWidth, COLORREF penColour,
                  COLORREF fillColour);

// The geometry behind the painters, in logical co-ordinates.
constexpr int kSymMaxVertices = 11;
// The vertex list of a Square, Triangle, Plus or 5-Star (the last point repeats the first);
// returns the number of points, 0 for another type. yDown is the MM_TEXT case.
int SymSymbolVertices(int type, POINT centre, int size, float angle, bool yDown,
                      POINT out[kSymMaxVertices]);
// The six points of an arrow (shaft from 0 to 1, head 1 to 5, 3 the tip), placed at the anchor.
// *circleRadius gets the anchor circle's radius (drawn for a negative kind).
void SymArrowPoints(POINT anchor, int kind, int length, float angle, int headLength,
                    float headHalfAngle, float backAngle, bool yDown, POINT out[6],
                    int* circleRadius);
