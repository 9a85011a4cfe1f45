// Drawing object and contour layers, and the primitives other layers share with them: point
// symbols, arrows on the map and on arcs. Paper positions and sizes are millimetres (negative
// sizes are ground metres); the map picture's device unit is 0.1 mm.
#pragma once

#include "library/geometry.h"
#include "platform/types.h"

struct ArrowSpec;

// Millimetres on paper to device units of the map picture, clamped to the 16-bit range.
int BobMmToDevice(float mm);
// A size in mm, or a negative size in ground metres converted through the map scale, in mm.
float BobGroundSizeToPaper(float size);

// An arrow at a paper position (SymDrawArrow's kinds and angles); lengths and width in mm.
void MapDrawArrow(HDC dc, const float position[2], int kind, float length, float angle,
                  float headLength, float headHalfAngle, float backAngle, float penWidth,
                  COLORREF penColour, COLORREF fillColour);
// The arrow of an arc from six of its world points: first, second, the one before the middle,
// the middle, the one before the last, the last.
void AsxDrawArcArrow(HDC dc, const ArrowSpec& arrow, const FloatPoint points[6]);
