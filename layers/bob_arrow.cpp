// Sizes between paper and ground, and the arrows of the map and of shape arcs.
#include <algorithm>
#include <cmath>

#include "app/map/mapscale.h"
#include "layers/asx.h"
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

float BobGroundSizeToPaper(float size) {
  if (!(size < 0)) return size;
  return MapWorldToPaperLength(-size);
}

namespace {

// The anchor and the point the arrow points away from, by the setting's position; FALSE for
// no arrow.
bool ArrowEnds(const ArrowSpec& arrow, const FloatPoint points[6], FloatPoint* at,
               FloatPoint* from) {
  int a, f;
  if (arrow.position == 1) {
    a = arrow.reversed ? 0 : 5;
    f = arrow.reversed ? 1 : 4;
  } else if (arrow.position == 2) {
    a = arrow.reversed ? 2 : 3;
    f = arrow.reversed ? 3 : 2;
  } else {
    return false;
  }
  *at = points[a];
  *from = points[f];
  return true;
}

}  // namespace

void AsxDrawArcArrow(HDC dc, const ArrowSpec& arrow, const FloatPoint points[6]) {
  FloatPoint at, from;
  if (!ArrowEnds(arrow, points, &at, &from)) return;
  // A tip-anchored arrow takes the direction of its shaft, back towards the point before; atan2
  // throughout, so that an arc heading due south points south, not north.
  const double dx = double(from.x) - at.x, dy = double(from.y) - at.y;
  const float angle = float(std::atan2(dy, dx) * 180.0 / 3.14159265358979323846);
  const int head = BobMmToDevice(BobGroundSizeToPaper(arrow.headLength));
  FloatPoint anchor = at;
  std::int32_t breaks = 0;
  MapPairsToLogical(1, &anchor, &breaks);
  POINT tip{int(anchor.x), int(anchor.y)};
  SymDrawArrow(dc, tip, 3, 0, angle, head, arrow.headHalfAngle, arrow.backAngle, 1,
               COLORREF(arrow.penColour), COLORREF(arrow.fillColour));
}
