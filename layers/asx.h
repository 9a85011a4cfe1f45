// Shape layers: a shape file drawn by fixed attributes or by theme tables keyed on a field of
// its dBase table, described by an ".asx" file.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The arrow drawn on each arc of a shape layer.
struct ArrowSpec {
  std::int16_t position = 0;    // 1 at the end, 2 in the middle, otherwise none
  std::int16_t reversed = 0;    // the arc's direction taken backwards
  float headHalfAngle = 0;      // degrees
  float backAngle = 0;          // degrees
  std::int32_t penColour = 0;   // kClrDeferred: the record's line colour
  std::int32_t fillColour = 0;  // likewise
  float headLength = 0;         // mm on paper; negative: ground metres
};
