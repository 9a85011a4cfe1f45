// Rectangle and point helpers. Rectangles exclude their right and bottom edges.
#pragma once

#include "platform/types.h"

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT r);
BOOL CopyRect(LPRECT dest, LPCRECT src);
BOOL InflateRect(LPRECT r, int dx, int dy);
BOOL OffsetRect(LPRECT r, int dx, int dy);
// FALSE and an empty result when the two do not overlap.
BOOL IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b);
// An empty rectangle adds nothing; FALSE when the result is empty.
BOOL UnionRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL EqualRect(LPCRECT a, LPCRECT b);
BOOL IsRectEmpty(LPCRECT r);  // no area: right <= left or bottom <= top
BOOL PtInRect(LPCRECT r, POINT p);
