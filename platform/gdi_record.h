// Recorded drawing calls: what a metafile holds, and what a test can watch a DC draw.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

// One call as made on a DC, with its arguments in logical units. Object selections are
// recorded with the object's description (pen: style, width, colour; brush: style, colour,
// hatch; font: height, width, escapement, weight, italic, underline; the face in `text`).
struct GdiCall {
  std::string name;        // the function, e.g. "LineTo", "SelectObject.Pen"
  std::vector<long> args;  // its scalar arguments in order
  std::vector<POINT> points;
  std::string text;
};

// Every call made on `dc` is passed to `sink` (after it is drawn); an empty sink stops it.
void GdiSetCallSink(HDC dc, std::function<void(const GdiCall&)> sink);
// The calls a metafile holds.
std::vector<GdiCall> GdiMetaFileCalls(HMETAFILE mf);
