// Conversions between the RGB, CMY, CMYK, HLS and HSV colour models. Components are 0-255;
// hue is scaled so that 255 stands for 360 degrees. Inputs outside 0-255 are clamped and
// fractions truncated.
#pragma once

#include "platform/types.h"

struct ClrRgb {
  SHORT r, g, b;
};
struct ClrCmy {
  SHORT c, m, y;
};
struct ClrCmyk {
  SHORT c, m, y, k;
};
struct ClrHls {
  SHORT h, l, s;
};
struct ClrHsv {
  SHORT h, s, v;
};

void ClrRgbToHls(const ClrRgb& in, ClrHls* out);
void ClrHlsToRgb(const ClrHls& in, ClrRgb* out);
void ClrRgbToHsv(const ClrRgb& in, ClrHsv* out);
void ClrHsvToRgb(const ClrHsv& in, ClrRgb* out);
void ClrRgbToCmy(const ClrRgb& in, ClrCmy* out);  // each component 255 minus itself
void ClrCmyToRgb(const ClrCmy& in, ClrRgb* out);
void ClrCmyToCmyk(const ClrCmy& in, ClrCmyk* out);  // k the least of c, m, y, taken from each
void ClrCmykToCmy(const ClrCmyk& in, ClrCmy* out);
void ClrRgbToCmyk(const ClrRgb& in, ClrCmyk* out);
void ClrCmykToRgb(const ClrCmyk& in, ClrRgb* out);
