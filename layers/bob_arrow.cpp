#include <algorithm>
#include <cmath>

#include "layers/bob_draw.h"
#include "library/symbols.h"

int BobMmToDevice(float mm) {
  float units = std::clamp(mm * 10.0f, -32767.0f, 32767.0f);
  if (std::isnan(units)) return 0;
  return int(units + 0.5f);
}

void MapDrawArrow(HDC dc, const float position[2], int kind, float length, float angle,
                  float headLength, float headHalfAngle, float backAngle, float penWidth,
                  COLORREF penColour, COLORREF fillColour) {
  POINT anchor{BobMmToDevice(position[0]), BobMmToDevice(position[1])};
  SymDrawArrow(dc, anchor, kind, BobMmToDevice(length), angle, BobMmToDevice(headLength),
               headHalfAngle, backAngle, BobMmToDevice(penWidth), penColour, fillColour);
}
