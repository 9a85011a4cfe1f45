// Angle helpers of the projection engine: longitude wrap, angle texts with hemisphere
// letters, UTM zones and degrees-minutes-seconds.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/projection/proj_engine.h"

double ProjWrapLongitude(double degrees) {
  if (degrees < -180) return degrees + 360;
  if (degrees > 180) return degrees - 360;
  return degrees;
}

double ProjParseNumber(LPCSTR text, LPCSTR* end) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  bool dot = false;
  while (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && !dot)) {
    if (*p == '.') dot = true;
    ++p;
  }
  if (end) *end = p;
  char span[64];
  size_t len = static_cast<size_t>(p - text);
  if (len >= sizeof span) len = sizeof span - 1;
  std::memcpy(span, text, len);
  span[len] = '\0';
  char* stop = nullptr;
  double value = std::strtod(span, &stop);
  return stop == span ? 0 : value;
}

namespace {

bool HasDigit(const char* from, const char* to) {
  for (const char* p = from; p < to; ++p)
    if (std::isdigit(static_cast<unsigned char>(*p))) return true;
  return false;
}

bool EndsValue(char c) { return c == '\0' || c == ','; }

}  // namespace

// Hemisphere letters are taken in either case, since stored texts are lower-cased.
BOOL ProjParseAngle(LPCSTR text, double* degrees, BOOL longitude) {
  const char* end = nullptr;
  double value = ProjParseNumber(text, &end);
  // An empty number ("lon_0=" or "lon_0=W") is no angle at all.
  if (!HasDigit(text, end) || std::fabs(value) == DBL_MAX) return FALSE;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*end)));
  if (EndsValue(c)) {
    *degrees = value;
    return TRUE;
  }
  bool positive = longitude ? c == 'E' : c == 'N';
  bool negative = longitude ? c == 'W' : c == 'S';
  // Nothing may follow the letter: "1e2" is not one degree east.
  if ((!positive && !negative) || value < 0 || !EndsValue(end[1])) return FALSE;
  *degrees = negative ? -value : value;
  return TRUE;
}

int ProjGetUtmZone(double longitude, double* centralMeridian) {
  double lon = ProjWrapLongitude(longitude);
  if (lon >= 180) lon = -180;
  double z = std::floor((lon + 180) / 6) + 1;
  int zone = !(z >= 1) ? 1 : z > 60 ? 60 : static_cast<int>(z);
  if (centralMeridian) *centralMeridian = ProjGetUtmCentralMeridian(zone);
  return zone;
}

double ProjGetUtmCentralMeridian(int zone) { return std::abs(zone) * 6.0 - 183; }

double ProjDmsToDegrees(float d, float m, float s) {
  double v = std::fabs(d) + std::fabs(m) / 60.0 + std::fabs(s) / 3600.0;
  return (d < 0 || m < 0 || s < 0) ? -v : v;
}

// The sign goes on the first field that is not zero, so that an angle between -1 and 0
// keeps it and reads back through ProjDmsToDegrees.
void ProjDegreesToDms(double degrees, SHORT* d, SHORT* m, SHORT* s) {
  double a = std::fabs(degrees);
  double whole = std::floor(a);
  double rem = (a - whole) * 60;
  double minutes = std::floor(rem);
  double seconds = std::floor((rem - minutes) * 60 + 0.5);
  if (seconds >= 60) seconds -= 60, minutes += 1;
  if (minutes >= 60) minutes -= 60, whole += 1;
  *d = static_cast<SHORT>(whole);
  *m = static_cast<SHORT>(minutes);
  *s = static_cast<SHORT>(seconds);
  if (degrees >= 0) return;
  SHORT* first = *d ? d : *m ? m : s;
  *first = static_cast<SHORT>(-*first);
}
