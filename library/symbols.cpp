// The point-symbol and arrow painters and their geometry.
#include "library/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/colour.h"
#include "library/drawstyle.h"
#include "library/linestyle.h"
#include "platform/gdi.h"

namespace {

// Turns a symbol type, size and angle into integer points and paints them with GDI. The geometry
// functions work on plain numbers and take the y direction as a flag; the painters read that flag
// from the mapping mode of the device context. SymDrawSymbol selects pen and brush through a
// DrawStyle, dispatches on the type and restores the style at the end. Arrow types go on to
// SymDrawArrow, which selects its own pen and brush on top and puts the previous ones back before
// that restore.
constexpr double kPi = 3.14159265358979323846;
constexpr double kEpsilon = 1.1920929e-7;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Truncates towards zero. Values a rounding error short of a whole number (8 x sin 30 degrees)
// count as that number; degenerate arrow heads are kept far inside the int range.
LONG Trunc(double v) {
  // The nudge points away from zero on both sides, so 3.9999999999 becomes 4 and -3.9999999999
  // becomes -4.
  v += v >= 0 ? 1e-9 : -1e-9;
  // The clamp comes before the cast because converting a double outside the LONG range is
  // undefined.
  return LONG(std::clamp(v, -1.0e8, 1.0e8));
}

// Turns integer points about (0, 0), rounding to the nearest, and moves them to the anchor.
void RotateAndPlace(POINT* pts, int n, double degrees, POINT anchor) {
  double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  for (int i = 0; i < n; ++i) {
    double x = pts[i].x, y = pts[i].y;
    // Adding 0.5 and taking the floor sends halves upwards: 2.5 gives 3 and -2.5 gives -2. Both
    // results need the unturned x and y, hence the copies above.
    pts[i].x = LONG(std::floor(x * c - y * s + 0.5)) + anchor.x;
    pts[i].y = LONG(std::floor(x * s + y * c + 0.5)) + anchor.y;
  }
}

bool IsYDown(HDC dc) { return GetMapMode(dc) == MM_TEXT; }

void DrawEllipseAt(HDC dc, POINT c, int rx, int ry) {
  Ellipse(dc, c.x - rx, c.y - ry, c.x + rx, c.y + ry);
}

void DrawCentreDot(HDC dc, POINT c, int size, COLORREF penColour, int penStyle,
                   COLORREF fillColour) {
  COLORREF colour = penColour;
  // The dot falls back from the pen colour to the fill colour, and then to black, so it has a
  // colour even when the symbol has neither.
  if (colour == kClrNone || penStyle == kDrawPenNone) colour = fillColour;
  if (colour == kClrNone) colour = RGB(0, 0, 0);
  HBRUSH dot = CreateSolidBrush(SymPaletteColour(colour));
  HGDIOBJ old = SelectObject(dc, dot);
  double r = size * 0.1;
  Ellipse(dc, Trunc(c.x - r), Trunc(c.y - r), Trunc(c.x + r), Trunc(c.y + r));
  // The old brush goes back first, since GDI does not delete an object that is still selected.
  SelectObject(dc, old);
  DeleteObject(dot);
}

void DrawVertexSymbol(HDC dc, int type, POINT c, int size, float angle) {
  POINT pts[kSymMaxVertices];
  int n = SymSymbolVertices(type, c, size, angle, IsYDown(dc), pts);
  if (type == kSymPlus) {
    // The vertices lie a quarter turn apart, so 0 with 2 and 1 with 3 are the opposite ends of the
    // two strokes.
    MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
    LineTo(dc, pts[2].x, pts[2].y);
    MoveToEx(dc, pts[1].x, pts[1].y, nullptr);
    LineTo(dc, pts[3].x, pts[3].y);
  } else if (n > 0) {
    Polygon(dc, pts, n);
  }
}

int ArrowKindOf(int type) {
  // The sign of the type asks for the anchor circle; it is stripped for the comparison and put
  // back on the kind.
  int kind = std::abs(type) == kSymArrowTip ? 3 : std::abs(type) == kSymArrowTail ? 1 : 2;
  return type < 0 ? -kind : kind;
}

}  // namespace

int SymSymbolVertices(int type, POINT centre, int size, float angle, bool yDown,
                      POINT out[kSymMaxVertices]) {
  int n;
  double start;
  switch (type) {
    // n counts the closing point, so the step is 360 / (n - 1): the square has 5 points 90 degrees
    // apart starting at 45, the star 11 points 36 degrees apart.
    case kSymSquare: n = 5, start = 45; break;
    case kSymTriangle: n = 4, start = 90; break;
    case kSymPlus: n = 5, start = 0; break;
    case kSymStar: n = 11, start = 90; break;
    default: return 0;
  }
  double k = yDown ? -1.0 : 1.0;
  // The radius of the star's inner corners, which puts its edges on the straight lines of a
  // pentagram. The factor is about 0.382, so size 100 gives 38.2.
  double inner = size * std::sin(Radians(18)) / std::cos(Radians(36));
  for (int i = 0; i < n; ++i) {
    double a = Radians(360.0 / (n - 1) * i + start + angle);
    double r = (type == kSymStar && i % 2 == 1) ? inner : size;
    out[i].x = Trunc(r * std::cos(a) + centre.x + 0.5);
    out[i].y = Trunc(k * r * std::sin(a) + centre.y + 0.5);
  }
  return n;
}

void SymArrowPoints(POINT anchor, int kind, int length, float angle, int headLength,
                    float headHalfAngle, float backAngle, bool yDown, POINT out[6],
                    int* circleRadius) {
  // hs is half the width of the head and hc its extent along the shaft: a head length of 10 at 30
  // degrees gives 5 and 8.66.
  double hs = headLength * std::sin(Radians(headHalfAngle));
  double hc = headLength * std::cos(Radians(headHalfAngle));
  double back = hc;
  // A back edge along the shaft (0 or 180 degrees) has no notch to compute.
  double b = Radians(backAngle);
  // With hs 5, hc 8.66 and a back angle of 45 degrees the notch lies 3.66 behind the tip. At 90
  // degrees the cosine test fails and back stays hc, a straight back edge.
  if (std::fabs(std::cos(b)) > kEpsilon && std::fabs(std::sin(b)) > kEpsilon)
    back = hc - hs / std::tan(b);
  double L = length;
  double pts[6][2] = {{0, 0}, {L - back, 0}, {L - hc, hs}, {L, 0}, {L - hc, -hs}, {L - back, 0}};
  double shift = 0.0, turn = angle;
  switch (std::abs(kind)) {
    case 2: shift = 0.5; break;
    // The full shift puts the tip on the anchor and the half turn swings the shaft round it, so
    // the shaft still leaves the anchor in the direction of angle.
    case 3: shift = 1.0, turn += 180.0; break;
    default: break;
  }
  for (int i = 0; i < 6; ++i) {
    out[i].x = Trunc(pts[i][0]);
    out[i].y = Trunc(pts[i][1]);
    if (shift != 0.0) out[i].x = Trunc(out[i].x - L * shift);
    if (yDown) out[i].y = -out[i].y;
  }
  // Mirroring y reverses the sense of rotation, so the angle is negated to keep the turn
  // counter-clockwise as seen.
  if (yDown) turn = -turn;
  RotateAndPlace(out, 6, turn, anchor);
  *circleRadius = Trunc(hs / 4);
}

void SymDrawArrow(HDC dc, POINT anchor, int kind, int length, float angle, int headLength,
                  float headHalfAngle, float backAngle, int shaftWidth, COLORREF penColour,
                  COLORREF fillColour) {
  POINT pts[6];
  int radius = 0;
  SymArrowPoints(anchor, kind, length, angle, headLength, headHalfAngle, backAngle, IsYDown(dc),
                 pts, &radius);
  bool outline = penColour != kClrNone;
  if (length != 0 && outline) {
    HPEN shaft = CreatePen(PS_SOLID, shaftWidth, SymPaletteColour(penColour));
    HGDIOBJ old = SelectObject(dc, shaft);
    Polyline(dc, pts, 2);
    SelectObject(dc, old);
    DeleteObject(shaft);
  }
  HPEN pen = outline
                 ? CreatePen(PS_SOLID, fillColour == kClrNone ? 1 : 0, SymPaletteColour(penColour))
                 : nullptr;
  HBRUSH brush = fillColour == kClrNone ? nullptr : CreateSolidBrush(SymPaletteColour(fillColour));
  // Stock null objects stand in for a missing outline or fill, so Polygon does not use whatever
  // the caller had selected.
  HGDIOBJ oldPen = SelectObject(dc, pen ? pen : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, brush ? brush : GetStockObject(NULL_BRUSH));
  Polygon(dc, pts + 1, 5);
  if (kind < 0) DrawEllipseAt(dc, anchor, radius, radius);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

void SymDrawSymbol(HDC dc, POINT centre, int type, int size, float angle, COLORREF penColour,
                   int penStyle, COLORREF fillColour, COLORREF patternColour, int hatch,
                   const PatternTable* table) {
  DrawStyle style;
  style.penColour = penColour;
  style.penStyle = SHORT(penStyle);
  style.fillColour = fillColour;
  style.fillOn = fillColour != kClrNone;
  style.patternColour = patternColour;
  style.hatch = SHORT(hatch);
  SymDrawStyleSelect(&style, dc, table);
  int s = size;
  switch (type) {
    case kSymCircle: DrawEllipseAt(dc, centre, s, s); break;
    case kSymSquare:
    case kSymTriangle:
    case kSymPlus:
    case kSymStar: DrawVertexSymbol(dc, type, centre, s, angle); break;
    case kSymCirclePlus:
      DrawEllipseAt(dc, centre, s, s);
      DrawVertexSymbol(dc, kSymPlus, centre, s, angle);
      break;
    case kSymCircleDot:
      DrawEllipseAt(dc, centre, s, s);
      DrawCentreDot(dc, centre, s, penColour, penStyle, fillColour);
      break;
    case kSymEllipseH: DrawEllipseAt(dc, centre, s, int(s * 0.6)); break;
    case kSymEllipseV: DrawEllipseAt(dc, centre, int(s * 0.6), s); break;
    case kSymArrowTip:
    case kSymArrowTail:
    case kSymArrowMiddle:
    case -kSymArrowTip:
    case -kSymArrowTail:
    case -kSymArrowMiddle:
      // The arrow's measures follow from the size: 20 gives length 40, head 16 and shaft width 2.
      // The width is at least 1.
      SymDrawArrow(dc, centre, ArrowKindOf(type), 2 * s, angle, int(s * 0.8), 30.0f, 45.0f,
                   std::max(1, int(s * 0.1)), penColour, fillColour);
      break;
    default: break;
  }
  SymDrawStyleRestore(&style);
}
