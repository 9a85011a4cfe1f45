// The projection engine: the text parser with its parameter states, the ellipsoids, the
// table from type to routines, and the prologue and epilogue shared by every projection.
#include "library/projection/proj_engine.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "library/geometry.h"
#include "library/projection/proj_internal.h"

using namespace proj;

namespace {

// Parameter keys in the order they are recognised (by their first characters).
enum Key { kEllps, kA, kB, kZone, kX0, kY0, kLon0, kLat0, kLat1, kLat2, kK, kKeyCount };
// Must stay in the order of Key. MatchKey compares only as many characters as the name has, so
// "k_0=0.9996" is read as k.
const char* const kKeyNames[kKeyCount] = {"ellps", "a",     "b",     "zone",  "x_0", "y_0",
                                          "lon_0", "lat_0", "lat_1", "lat_2", "k"};

// States: 0 not allowed, 1 required, 2 accepted and ignored, 3 optional.
struct ProjKind {
  const char* name;
  ProjType type;
  // One state per Key, in that order. ProjEngParse works on a copy, because reading a parameter
  // changes its state.
  signed char states[kKeyCount];
  ProjRoutine forward, inverse;
  int (*setup)(ProjEngine*);
};

// A row decides which texts are legal: utm requires zone and refuses lon_0 and k, which follow
// from the zone and the type. A null setup means that Complete has no further constants to derive.
const ProjKind kKinds[] = {
    {"stm", kProjStm, {3, 3, 0, 0, 3, 3, 1, 0, 0, 0, 3}, ProjStmForward, ProjStmInverse, nullptr},
    {"tmerc",
     kProjTmerc,
     {3, 3, 3, 0, 3, 3, 1, 3, 0, 0, 3},
     ProjTmercForward,
     ProjTmercInverse,
     ProjTmercSetup},
    {"utm",
     kProjUtm,
     {3, 3, 3, 1, 3, 3, 0, 0, 0, 0, 0},
     ProjTmercForward,
     ProjTmercInverse,
     ProjTmercSetup},
    {"lcc",
     kProjLcc,
     {3, 3, 3, 0, 3, 3, 1, 3, 1, 1, 3},
     ProjLccForward,
     ProjLccInverse,
     ProjLccSetup},
    {"laea",
     kProjLaea,
     {0, 1, 0, 0, 3, 3, 1, 3, 1, 0, 3},
     ProjLaeaForward,
     ProjLaeaInverse,
     ProjLaeaSetup},
    {"vandg",
     kProjVandg,
     {3, 3, 0, 0, 0, 0, 1, 0, 0, 0, 3},
     ProjVandgForward,
     ProjVandgInverse,
     nullptr},
    {"aeqd",
     kProjAeqd,
     {3, 3, 3, 0, 0, 0, 1, 1, 0, 0, 3},
     ProjAeqdForward,
     ProjAeqdInverse,
     nullptr},
    {"aea",
     kProjAea,
     {3, 3, 3, 0, 3, 3, 1, 1, 1, 1, 3},
     ProjAeaForward,
     ProjAeaInverse,
     ProjAeaSetup},
};

// An R of -1 asks ProjEngSetupEllipsoid for the mean of the two axes. The first entry of the table
// doubles as the default when both axes are 0, so its place matters.
struct Ellipsoid {
  const char* name;
  double a, b, R;
};

const Ellipsoid kEllipsoids[] = {
    {"clrk66", 6378206.4, 6356583.8, 6371204.0},
    {"intl", 6378388.0, 6378388.0 * std::sqrt(0.9932773299776667), -1},
    {"grs80", 6378137.0, 6378137.0 * std::sqrt(0.9933056199770992), -1},
    {"wgs84", 6378137.0, 6378137.0 * std::sqrt(0.9933056200098587), -1},
};

bool StartsWithNoCase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// The first token starting with "proj" decides, wherever it stands in the text. Overlong tokens
// are passed over here, since ReadParameters rejects the text for them later.
const ProjKind* FindKind(LPCSTR text) {
  const char* cursor = text;
  char token[kProjTokenMax + 1];
  int got;
  while ((got = ProjEngNextToken(&cursor, token, sizeof token)) != 0) {
    if (got < 0 || !StartsWithNoCase(token, "proj")) continue;
    const char* eq = std::strchr(token, '=');
    if (!eq) return nullptr;
    for (const ProjKind& kind : kKinds)
      if (strcasecmp(eq + 1, kind.name) == 0) return &kind;
    return nullptr;
  }
  return nullptr;
}

void SetDefaults(ProjEngine* eng, const ProjKind* kind) {
  ProjEngine fresh;
  // The sign was set by ProjEngParse before this reset and has to survive it.
  fresh.lonSign = eng->lonSign;
  *eng = fresh;
  eng->type = kind->type;
  eng->forward = kind->forward;
  eng->inverse = kind->inverse;
  // Starting values that x_0 and k in the text may replace where the row of the type allows them.
  eng->x0 = (kind->type == kProjTmerc || kind->type == kProjUtm) ? 500000 : 0;
  eng->k = kind->type == kProjStm ? 0.926 : kind->type == kProjUtm ? 0.9996 : 1;
}

// A finite number read like "%lg" from the start of the value.
bool ReadDouble(const char* value, double* out) {
  char* end = nullptr;
  double v = std::strtod(value, &end);
  // strtod also accepts "inf" and "nan", which would spread through the derived values. On failure
  // the target keeps its value.
  if (end == value || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ReadValue(ProjEngine* eng, int key, const char* value, bool* hadEllps) {
  switch (key) {
    case kEllps:
      for (const Ellipsoid& ell : kEllipsoids) {
        if (strcasecmp(value, ell.name) != 0) continue;
        // A named ellipsoid sets all three sizes at once; hadEllps then lets CheckParameters
        // refuse an a or b beside it.
        eng->a = ell.a, eng->b = ell.b, eng->R = ell.R;
        *hadEllps = true;
        return true;
      }
      return false;
    case kA: return ReadDouble(value, &eng->a);
    case kB: return ReadDouble(value, &eng->b);
    case kK: return ReadDouble(value, &eng->k);
    case kX0: return ReadDouble(value, &eng->x0);
    case kY0: return ReadDouble(value, &eng->y0);
    case kZone: {
      char* end = nullptr;
      long zone = std::strtol(value, &end, 10);
      // The sign carries the hemisphere, negative for south, so 0 names no zone.
      if (end == value || zone == 0 || zone < -60 || zone > 60) return false;
      eng->zone = static_cast<SHORT>(zone);
      return true;
    }
    case kLon0: return ProjParseAngle(value, &eng->lon0, TRUE);
    case kLat0: return ProjParseAngle(value, &eng->lat0, FALSE);
    case kLat1: return ProjParseAngle(value, &eng->lat1, FALSE);
    case kLat2: return ProjParseAngle(value, &eng->lat2, FALSE);
  }
  return false;
}

int MatchKey(const char* token) {
  for (int key = 0; key < kKeyCount; ++key)
    if (StartsWithNoCase(token, kKeyNames[key])) return key;
  return -1;
}

// Reads every key=value token; false on the first that breaks the rules.
bool ReadParameters(ProjEngine* eng, LPCSTR text, signed char* states, bool* hadEllps, bool* seen) {
  const char* cursor = text;
  char token[kProjTokenMax + 1];
  int got;
  while ((got = ProjEngNextToken(&cursor, token, sizeof token)) != 0) {
    const char* eq = std::strchr(token, '=');
    // An empty token has no '=' either, so a doubled comma rejects the text, while a trailing one
    // just ends the loop.
    if (got < 0 || !eq) return false;
    if (StartsWithNoCase(token, "proj")) continue;
    int key = MatchKey(token);
    // State 0 also marks a key already read, so "zone=17,zone=18" fails at its second zone.
    if (key < 0 || states[key] == 0) return false;
    if (states[key] == 2) continue;
    if (!ReadValue(eng, key, eq + 1, hadEllps)) return false;
    seen[key] = true;
    // k keeps its state and may be repeated; the last value wins.
    if (key != kK) states[key] = 0;
  }
  return true;
}

// The rules that hold once every token is read.
bool CheckParameters(const ProjKind* kind, const signed char* states, bool hadEllps,
                     const bool* seen) {
  // Reading a required key clears its state, so a 1 left over means the key never came.
  for (int key = 0; key < kKeyCount; ++key)
    if (states[key] == 1) return false;
  // The size comes either from ellps or from the axes, and one of them is needed:
  // "proj=utm,zone=17" alone is refused. Without ellps, b must accompany a wherever the type
  // accepts b.
  if (hadEllps) return !seen[kA] && !seen[kB];
  return seen[kA] && (kind->states[kB] == 0 || seen[kB]);
}

// Steps after the parameters: the derived values, the ellipsoid and the projection's set-up.
bool Complete(ProjEngine* eng, const ProjKind* kind) {
  // Zero passes here, because ProjEngSetupEllipsoid fills in an axis of 0.
  if (eng->a < 0 || eng->b < 0) return false;
  // The transverse Mercators and the conformal conic divide by their scale.
  if ((kind->type == kProjStm || kind->type == kProjTmerc || kind->type == kProjLcc) &&
      !(eng->k > 0))
    return false;
  // Zone 17 gives 17 * 6 - 183 = -81. In a southern zone the false northing set here replaces a
  // y_0 from the text.
  if (kind->type == kProjUtm) {
    eng->lon0 = ProjGetUtmCentralMeridian(eng->zone);
    if (eng->zone < 0) eng->y0 = 10000000;
  }
  // laea takes its centre from lat_1, aeqd from lat_0.
  if (kind->type == kProjLaea) ProjEngSetAspect(eng, eng->lat1);
  if (kind->type == kProjAeqd) {
    ProjEngSetAspect(eng, eng->lat0);
    // Only the polar aspects are implemented: any other centre would map every point to 0.
    if (eng->aspect != kProjNorthPolar && eng->aspect != kProjSouthPolar) return false;
  }
  // Needs lat0 already read, for M0, and must precede the set-up routine, which works from the
  // eccentricity; ProjAeaSetup, for one, reads e and e2.
  ProjEngSetupEllipsoid(eng);
  // b > a would give an imaginary eccentricity.
  if (eng->b > eng->a) return false;
  if (!kind->setup) return true;
  // Stays raised if the set-up gives up; ProjEngParse then resets the whole engine.
  eng->failed = 1;
  if (!kind->setup(eng)) return false;
  eng->failed = 0;
  return true;
}

}  // namespace

// With null the engine comes from the heap and is freed by ProjEngDelete with flag 1. Given
// storage is reset in place and remains the caller's, to be deleted without that flag.
ProjEngine* ProjEngNew(ProjEngine* eng) {
  if (!eng) return new ProjEngine;
  *eng = ProjEngine();
  return eng;
}

void ProjEngDelete(ProjEngine* eng, int flags) {
  if (eng && (flags & 1)) delete eng;
}

// Returns 1 for a token, 0 at the end and -1 for one that is too long or was cut to fit. The
// cursor moves on even after -1, so a caller may continue. From "proj=utm,zone=17" the first call
// yields "proj=utm" and leaves the cursor at "zone=17".
int ProjEngNextToken(LPCSTR* cursor, char* buffer, int size) {
  const char* p = *cursor;
  if (!p || !*p) return 0;
  const char* comma = std::strchr(p, ',');
  size_t len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
  *cursor = comma ? comma + 1 : p + len;
  size_t room = size > 0 ? static_cast<size_t>(size) - 1 : 0;
  size_t copy = len < room ? len : room;
  if (size > 0) {
    std::memcpy(buffer, p, copy);
    buffer[copy] = '\0';
  }
  return len > static_cast<size_t>(kProjTokenMax) || copy < len ? -1 : 1;
}

// Latitude in degrees; only a value within kEps of a pole or the equator counts as that aspect.
void ProjEngSetAspect(ProjEngine* eng, double lat) {
  if (std::fabs(lat + 90) <= kEps)
    eng->aspect = kProjSouthPolar;
  else if (std::fabs(lat - 90) <= kEps)
    eng->aspect = kProjNorthPolar;
  else if (std::fabs(lat) <= kEps)
    eng->aspect = kProjEquatorial;
  else
    eng->aspect = kProjOblique;
}

void ProjEngSetupEllipsoid(ProjEngine* eng) {
  // An axis of 0 means not given. A single given axis is copied to the other, which makes a
  // sphere.
  if (eng->a == 0 && eng->b == 0) {
    eng->a = kEllipsoids[0].a;
    eng->b = kEllipsoids[0].b;
    if (eng->R == 0) eng->R = kEllipsoids[0].R;
  } else if (eng->b == 0) {
    eng->b = eng->a;
  } else if (eng->a == 0) {
    eng->a = eng->b;
  }
  // Resolved only after the axes are filled in, since both cases read them.
  if (eng->R == -1)
    eng->R = (eng->a + eng->b) / 2;
  else if (eng->R == 0)
    eng->R = eng->a;
  double ratio = eng->b / eng->a;
  // For clrk66 the ratio 6356583.8 / 6378206.4 gives e2 of about 0.006769; a sphere gives 0.
  eng->e2 = 1 - ratio * ratio;
  eng->e = std::sqrt(eng->e2);
  eng->ep2 = eng->e2 / (1 - eng->e2);
  double root = std::sqrt(1 - eng->e2);
  eng->e1 = (1 - root) / (1 + root);
  double e2 = eng->e2, e4 = e2 * e2, e6 = e4 * e2;
  eng->e4 = e4;
  eng->e6 = e6;
  // Series for the meridian distance, cut off after e to the sixth. On a sphere the first
  // coefficient is 1 and the others are 0, leaving the plain arc.
  eng->mdCoef[0] = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
  eng->mdCoef[1] = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
  eng->mdCoef[2] = 15 * e4 / 256 + 45 * e6 / 1024;
  eng->mdCoef[3] = 35 * e6 / 3072;
  double e1 = eng->e1, e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
  // Series in e1 for the way back, from meridian distance to footpoint latitude.
  eng->fpCoef[0] = 3 * e1 / 2 - 27 * e1_3 / 32;
  eng->fpCoef[1] = 21 * e1_2 / 16 - 55 * e1_4 / 32;
  eng->fpCoef[2] = 151 * e1_3 / 96;
  eng->fpCoef[3] = 1097 * e1_4 / 512;
  // Comes last, once the values above are settled.
  eng->M0 = MeridianDistance(eng, eng->lat0 * kDegToRad);
}

int ProjEngParse(ProjEngine* eng, LPCSTR text) {
  if (!eng || !text) return 0;
  eng->lonSign = 1;
  // A leading '+' means the caller counts longitudes opposite to the text: with lon_0=-81 in the
  // text, the caller's 81 lies on the central meridian.
  if (*text == '+') {
    eng->lonSign = -1;
    ++text;
  }
  // The type is found before any parameter is read, because the defaults and the allowed keys
  // depend on it.
  const ProjKind* kind = FindKind(text);
  if (!kind) return 0;
  SetDefaults(eng, kind);
  signed char states[kKeyCount];
  std::memcpy(states, kind->states, sizeof states);
  bool hadEllps = false, seen[kKeyCount] = {};
  if (ReadParameters(eng, text, states, &hadEllps, seen) &&
      CheckParameters(kind, states, hadEllps, seen) && Complete(eng, kind))
    return 1;
  // A rejected text leaves no projection behind.
  SHORT sign = eng->lonSign;
  *eng = ProjEngine();
  eng->lonSign = sign;
  return 0;
}

namespace {

// Both coordinates become infinite together, the pair that ProjIsUndefined tests for once stored
// as floats.
BOOL Undefined(double* a, double* b) {
  *a = *b = HUGE_VAL;
  return FALSE;
}

// Latitudes a rounding beyond a pole (a float of pi / 2 radians is 90.0000025 degrees) are
// taken as the pole; farther ones are no place.
constexpr double kPoleSlack = kEps * kRadToDeg;

}  // namespace

BOOL ProjEngForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  // Written as a negated <= so that a NaN latitude is refused too.
  if (!eng->forward || !(std::fabs(lat) <= 90 + kPoleSlack) || !std::isfinite(lon))
    return Undefined(x, y);
  lat = std::fmax(-90.0, std::fmin(90.0, lat));
  eng->forward(eng, lon * eng->lonSign, lat, x, y);
  // Tested before the false origin is added, so a point the routine could not place never looks
  // like a real one.
  if (!std::isfinite(*x) || !std::isfinite(*y)) return Undefined(x, y);
  *x += eng->x0;
  *y += eng->y0;
  return TRUE;
}

BOOL ProjEngInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  if (!eng->inverse || !std::isfinite(x) || !std::isfinite(y)) return Undefined(lon, lat);
  // The routines work without the false origin, so it comes off first, mirroring the forward
  // order.
  eng->inverse(eng, x - eng->x0, y - eng->y0, lon, lat);
  if (!std::isfinite(*lon) || !std::isfinite(*lat)) return Undefined(lon, lat);
  *lon = ProjWrapLongitude(*lon) * eng->lonSign;
  return TRUE;
}

namespace {

// Only a rectangle with real, ordered ends is transformed: an empty one stays empty.
bool IsUsableRect(const WorldRect& r) {
  // The empty box (FLT_MAX, -FLT_MAX) is finite; it is the order test that stops it.
  return std::isfinite(r.xmin) && std::isfinite(r.xmax) && std::isfinite(r.ymin) &&
         std::isfinite(r.ymax) && r.xmin <= r.xmax && r.ymin <= r.ymax;
}

struct Box {
  // The ends start inverted, so the first point included sets all four.
  double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
  void Include(double x, double y) {
    // A single infinite sample would otherwise stretch the box without limit.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    xmin = std::fmin(xmin, x), xmax = std::fmax(xmax, x);
    ymin = std::fmin(ymin, y), ymax = std::fmax(ymax, y);
  }
  void Store(WorldRect* r) const {
    // Nothing was included, so an inverted rectangle is stored, which IsUsableRect refuses in a
    // later transform.
    if (xmin > xmax) {
      *r = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
      return;
    }
    r->xmin = static_cast<float>(xmin), r->xmax = static_cast<float>(xmax);
    r->ymin = static_cast<float>(ymin), r->ymax = static_cast<float>(ymax);
  }
};

}  // namespace

void ProjEngForwardExtent(const ProjEngine* eng, WorldRect* rect, BOOL radians) {
  if (!IsUsableRect(*rect)) return;
  double f = radians ? kRadToDeg : 1;
  double lon0 = rect->xmin * f, lon1 = rect->xmax * f;
  double lat0 = rect->ymin * f, lat1 = rect->ymax * f;
  Box box;
  double x, y;
  const double corners[4][2] = {{lon0, lat0}, {lon1, lat0}, {lon0, lat1}, {lon1, lat1}};
  for (const auto& c : corners) {
    // The result can be ignored: a point that failed is infinite, and Include drops it.
    ProjEngForward(eng, c[0], c[1], &x, &y);
    box.Include(x, y);
  }
  // Parallels bulge between the corners, most on the central meridian and on the edge nearer
  // the equator (the upper one in the southern hemisphere): both edges are sampled, and the
  // central meridian where it crosses the box.
  double centre = eng->lon0 * eng->lonSign;
  // centre is in the caller's sign, like the box: lon_0=-81 with lonSign -1 gives 81, inside a box
  // from 75 to 90. Strict tests suffice, as the ends are sampled anyway.
  bool crossed = centre > lon0 && centre < lon1;
  for (double edge : {lat0, lat1}) {
    for (int i = 0; i < 10; ++i) {
      // Dividing by 9 makes the ten samples include both ends: from 72 to 81 they fall on each
      // whole degree.
      ProjEngForward(eng, lon0 + (lon1 - lon0) * i / 9, edge, &x, &y);
      box.Include(x, y);
    }
    if (!crossed) continue;
    ProjEngForward(eng, centre, edge, &x, &y);
    box.Include(x, y);
  }
  box.Store(rect);
}

void ProjEngInverseExtent(const ProjEngine* eng, WorldRect* rect) {
  if (!IsUsableRect(*rect)) return;
  Box box;
  double lon, lat;
  // Besides the corners, the top and bottom edges: on the central meridian (x = x_0) the top
  // edge of a transverse Mercator or conic map reaches farther north than at its corners.
  double x0 = rect->xmin, x1 = rect->xmax;
  // The false easting is the map x of the central meridian: with x_0 = 500000, a box from 400000
  // to 700000 crosses it.
  bool crossed = eng->x0 > x0 && eng->x0 < x1;
  for (double y : {double(rect->ymin), double(rect->ymax)}) {
    for (int i = 0; i < 10; ++i) {
      // ProjEngInverse returns longitudes in the caller's sign, so the box needs no further
      // conversion.
      ProjEngInverse(eng, x0 + (x1 - x0) * i / 9, y, &lon, &lat);
      box.Include(lon, lat);
    }
    if (!crossed) continue;
    ProjEngInverse(eng, eng->x0, y, &lon, &lat);
    box.Include(lon, lat);
  }
  box.Store(rect);
}
