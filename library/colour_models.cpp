// Conversions between the RGB, CMY, CMYK, HLS and HSV colour models (hexcone models).
#include "library/colour_models.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Converts colours between five models with functions that share no state. Values are clamped to
// 0-255, the hue conversions work in fractions and degrees, and their results are truncated, so a
// round trip can lose a step. HLS and HSV share HexconeHue on the way from RGB but have separate
// ways back, while CMYK and RGB meet by way of CMY.
int Clamp(int v) { return std::clamp(v, 0, 255); }
double Unit(int v) { return Clamp(v) / 255.0; }
// Scales a 0-1 value back to 0-255, truncated.
SHORT Byte(double v) { return SHORT(std::clamp(int(v * 255.0), 0, 255)); }
SHORT HueByte(double degrees) { return SHORT(std::clamp(int(degrees * 255.0 / 360.0), 0, 255)); }

// Hue in degrees of the hexcone from the largest component; 0 for a grey.
double HexconeHue(double r, double g, double b, double max, double delta) {
  double h;
  // max is a copy of one of the three, so the exact comparison works. delta must not be zero; both
  // callers keep greys out and use hue 0 for them.
  if (r == max)
    h = (g - b) / delta;
  else if (g == max)
    h = 2.0 + (b - r) / delta;
  else
    h = 4.0 + (r - g) / delta;
  h *= 60.0;
  // A red maximum with more blue than green comes out negative: magenta gives -60, which becomes
  // 300.
  return h < 0.0 ? h + 360.0 : h;
}

// Gives one channel from its angle: it rises from m1 to m2 over 0-60 degrees, stays at m2 up to
// 180, falls until 240 and then stays at m1.
double HlsValue(double m1, double m2, double angle) {
  if (angle < 0.0) angle += 360.0;
  if (angle > 360.0) angle -= 360.0;
  if (angle < 60.0) return m1 + (m2 - m1) * angle / 60.0;
  if (angle < 180.0) return m2;
  if (angle < 240.0) return m1 + (m2 - m1) * (240.0 - angle) / 60.0;
  return m1;
}

}  // namespace

void ClrRgbToHls(const ClrRgb& in, ClrHls* out) {
  double r = Unit(in.r), g = Unit(in.g), b = Unit(in.b);
  double max = std::max({r, g, b}), min = std::min({r, g, b});
  double l = (max + min) / 2.0, h = 0.0, s = 0.0;
  double delta = max - min;
  if (delta > FLT_EPSILON) {
    // Pure red has l = 0.5 and delta = 1, so s = 1 / (2 - 1 - 0) = 1.
    s = l < 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
    h = HexconeHue(r, g, b, max, delta);
  }
  *out = {HueByte(h), Byte(l), Byte(s)};
}

void ClrHlsToRgb(const ClrHls& in, ClrRgb* out) {
  double hue = std::clamp(in.h * 360.0 / 255.0, 0.0, 360.0);
  double l = Unit(in.l), s = Unit(in.s);
  if (s <= FLT_EPSILON) {
    SHORT v = Byte(l);
    *out = {v, v, v};
    return;
  }
  double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  double m1 = 2.0 * l - m2;
  *out = {Byte(HlsValue(m1, m2, hue + 120.0)), Byte(HlsValue(m1, m2, hue)),
          Byte(HlsValue(m1, m2, hue - 120.0))};
}

void ClrRgbToHsv(const ClrRgb& in, ClrHsv* out) {
  int r = Clamp(in.r), g = Clamp(in.g), b = Clamp(in.b);
  int max = std::max({r, g, b}), min = std::min({r, g, b});
  double s = max == 0 ? 0.0 : double(max - min) / max;
  double h = s == 0.0 ? 0.0 : HexconeHue(r, g, b, max, max - min);
  *out = {HueByte(h), Byte(s), SHORT(max)};
}

void ClrHsvToRgb(const ClrHsv& in, ClrRgb* out) {
  double h = Clamp(in.h) * 360.0 / 255.0;
  // 360 degrees is red again; unwrapped, sector 6 would be clamped to row 5 and give magenta.
  if (h >= 360.0) h = 0.0;
  double s = Unit(in.s), v = Unit(in.v);
  if (s <= FLT_EPSILON) {
    SHORT value = SHORT(Clamp(in.v));
    *out = {value, value, value};
    return;
  }
  double sector = h / 60.0;
  int i = int(std::floor(sector));
  double f = sector - i;
  double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
  // Row i holds red, green and blue for 60-degree sector i: h = 85 is 120 degrees, so row 2 with f
  // = 0 gives green at full s and v.
  double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  const double* c = rgb[std::clamp(i, 0, 5)];
  *out = {Byte(c[0]), Byte(c[1]), Byte(c[2])};
}

void ClrRgbToCmy(const ClrRgb& in, ClrCmy* out) {
  *out = {SHORT(255 - Clamp(in.r)), SHORT(255 - Clamp(in.g)), SHORT(255 - Clamp(in.b))};
}

void ClrCmyToRgb(const ClrCmy& in, ClrRgb* out) {
  *out = {SHORT(255 - Clamp(in.c)), SHORT(255 - Clamp(in.m)), SHORT(255 - Clamp(in.y))};
}

void ClrCmyToCmyk(const ClrCmy& in, ClrCmyk* out) {
  int c = Clamp(in.c), m = Clamp(in.m), y = Clamp(in.y);
  // (200, 150, 50) gives k = 50 and leaves (150, 100, 0).
  int k = std::min({c, m, y});
  *out = {SHORT(c - k), SHORT(m - k), SHORT(y - k), SHORT(k)};
}

void ClrCmykToCmy(const ClrCmyk& in, ClrCmy* out) {
  int k = Clamp(in.k);
  *out = {SHORT(Clamp(in.c + k)), SHORT(Clamp(in.m + k)), SHORT(Clamp(in.y + k))};
}

void ClrRgbToCmyk(const ClrRgb& in, ClrCmyk* out) {
  ClrCmy cmy;
  ClrRgbToCmy(in, &cmy);
  ClrCmyToCmyk(cmy, out);
}

void ClrCmykToRgb(const ClrCmyk& in, ClrRgb* out) {
  ClrCmy cmy;
  ClrCmykToCmy(in, &cmy);
  ClrCmyToRgb(cmy, out);
}
