// The map's projection object: texts, agreement checks, the automatic choice and the
// transforms every layer, tool and read-out goes through.
#include "library/projection.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/geometry.h"
#include "library/msg.h"
#include "library/strings.h"
#include "platform/msgbox.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr int kMismatchCaption = 1420;

void LowerCase(LPSTR text) {
  for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

// Copies into a text slot; false, and the slot untouched, when the text does not fit.
bool CopyToSlot(LPCSTR text, char* slot) {
  size_t len = std::strlen(text);
  if (len >= static_cast<size_t>(kProjTextSize)) return false;
  std::memcpy(slot, text, len + 1);
  return true;
}

bool EngineReady(const Projection* proj) { return proj->engine && proj->engine->forward; }

// False when the point became undefined.
bool TransformPoint(const ProjEngine* eng, int mode, float* x, float* y) {
  if (GeoIsBreak(*x, *y)) return true;
  double a = *x, b = *y, u, v;
  if (mode == kProjForwardRadians) a *= kRadToDeg, b *= kRadToDeg;
  bool defined = mode == kProjForward || mode == kProjForwardRadians
                     ? ProjEngForward(eng, a, b, &u, &v)
                     : ProjEngInverse(eng, a, b, &u, &v);
  // Beyond the range of a float is no place either.
  if (defined && (std::fabs(u) > FLT_MAX || std::fabs(v) > FLT_MAX)) defined = false;
  *x = defined ? static_cast<float>(u) : HUGE_VALF;
  *y = defined ? static_cast<float>(v) : HUGE_VALF;
  return defined;
}

}  // namespace

void StrSetEmpty(LPSTR text) { text[0] = '\0'; }

LPSTR StrCopyTo(LPCSTR source, LPSTR destination) {
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

Projection* ProjNew(Projection* proj) {
  if (!proj) proj = new Projection;
  *proj = Projection();
  proj->engine = ProjEngNew(nullptr);
  return proj;
}

void ProjDelete(Projection* proj, int flags) {
  if (!proj) return;
  ProjEngDelete(proj->engine, 1);
  proj->engine = nullptr;
  if (flags & 1) delete proj;
}

BOOL ProjIsTextBlank(LPCSTR text) { return StrIsBlank(text); }

BOOL ProjIsGeographic(LPCSTR text) { return text && strcasecmp(text, "geographic") == 0; }

BOOL ProjIsLongLatKeyword(LPCSTR text) {
  static const char* const kKeywords[] = {"#LongLat", "#LongLatDMS", "#LongLatDegrees",
                                          "#LatLong", "#LatLongDMS", "#LatLongDegrees"};
  if (!text) return FALSE;
  for (const char* k : kKeywords)
    if (strcasecmp(text, k) == 0) return TRUE;
  return FALSE;
}

void ProjSetGeographic(LPSTR buffer) { std::strcpy(buffer, "geographic"); }

BOOL ProjCheckText(LPCSTR text) {
  ProjEngine eng;
  return ProjEngParse(&eng, text) == 1;
}

BOOL ProjNormalizeText(LPSTR text) {
  StrSqueezeToCommas(text);
  if (ProjIsLongLatKeyword(text)) {
    ProjSetGeographic(text);
    return TRUE;
  }
  LowerCase(text);
  return ProjCheckText(text);
}

int ProjFormatUtm(int zone, LPSTR buffer) {
  return std::snprintf(buffer, 32, "proj=utm,ellps=clrk66,zone=%d", zone);
}

// Geographic texts pass the normalisation but are no projection: the engine could not
// start on them, so they never become current.
int ProjSetCurrent(Projection* proj, LPSTR text) {
  if (!ProjNormalizeText(text) || ProjIsGeographic(text)) return 0;
  if (!CopyToSlot(text, proj->current)) return 0;
  proj->changed = 1;
  return 1;
}

BOOL ProjIsCurrentBlank(const Projection* proj) { return StrIsBlank(proj->current); }
LPCSTR ProjGetCurrent(const Projection* proj) { return proj->current; }
BOOL ProjIsPendingBlank(const Projection* proj) { return StrIsBlank(proj->pending); }
void ProjClearPending(Projection* proj) { StrSetEmpty(proj->pending); }
void ProjClearChanged(Projection* proj) { proj->changed = 0; }
BOOL ProjIsChanged(const Projection* proj) { return proj->changed; }

void ProjClearCurrent(Projection* proj) {
  StrSetEmpty(proj->current);
  proj->automatic = 0;
}

int ProjCheckMismatch(Projection* proj, LPCSTR text) {
  // The caller's text stays as it is; the comparison is between normalised texts, so that
  // blanks or capitals alone raise no warning.
  char copy[kProjTextSize];
  if (!text || !CopyToSlot(text, copy)) return 1;
  StrSqueezeToCommas(copy);
  if (ProjIsGeographic(copy) || ProjIsLongLatKeyword(copy)) return 0;
  if (ProjIsCurrentBlank(proj)) return ProjSetCurrent(proj, copy) ? 0 : 1;
  LowerCase(copy);
  if (strcasecmp(copy, proj->current) == 0) return 0;
  if (proj->automatic) {
    if (!ProjSetCurrent(proj, copy)) return 1;
    proj->automatic = 0;
    return 0;
  }
  const char* caption = StrLoadResource(kMismatchCaption);
  if (!caption || !*caption) caption = "Warning: possible projection mismatch.  Continue anyway?";
  int answer = MsgBoxF(nullptr, caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING | MB_TASKMODAL,
                       "New: (%s)\nis not same as\nCurrent: (%s)", text, proj->current);
  return answer == IDNO ? 1 : 0;
}

// The pending text is checked now, so that it can never stop the engine from starting
// once it becomes current.
int ProjSetPending(Projection* proj, LPCSTR text) {
  char copy[kProjTextSize];
  if (!text || !CopyToSlot(text, copy)) return 0;
  if (!ProjNormalizeText(copy) || ProjIsGeographic(copy)) return 0;
  if (!ProjIsPendingBlank(proj) && strcasecmp(proj->pending, copy) != 0) return 0;
  if (!ProjIsCurrentBlank(proj) && ProjCheckMismatch(proj, copy)) return 0;
  std::strcpy(proj->pending, copy);
  proj->changed = 1;
  return 1;
}

int ProjApplyPending(Projection* proj) {
  if (ProjIsPendingBlank(proj)) return 1;
  std::strcpy(proj->current, proj->pending);
  proj->automatic = 0;  // the user's text, no longer a made-up one
  proj->changed = 1;
  StrSetEmpty(proj->pending);
  return 0;
}

BOOL StartProjection(Projection* proj) {
  char text[kProjTextSize + 1] = "+";
  std::strcpy(text + 1, proj->current);
  if (ProjEngParse(proj->engine, text)) return TRUE;
  MsgError("StartProjection", "failed: the projection (%s) cannot be used", proj->current);
  return FALSE;
}

std::int32_t ProjTransformPairs(const Projection* proj, int mode, std::int32_t count,
                                float* pairs) {
  if (!EngineReady(proj)) return 0;
  std::int32_t undefined = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (!TransformPoint(proj->engine, mode, &pairs[2 * i], &pairs[2 * i + 1])) ++undefined;
  return undefined;
}

std::int32_t ProjTransformXY(const Projection* proj, int mode, std::int32_t count, float* x,
                             float* y) {
  if (!EngineReady(proj)) return 0;
  std::int32_t undefined = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (!TransformPoint(proj->engine, mode, &x[i], &y[i])) ++undefined;
  return undefined;
}

void ProjForwardBox(const Projection* proj, WorldRect* box, BOOL radians) {
  if (EngineReady(proj)) ProjEngForwardExtent(proj->engine, box, radians);
}

void ProjInverseBox(const Projection* proj, WorldRect* box) {
  if (EngineReady(proj)) ProjEngInverseExtent(proj->engine, box);
}

namespace {

double RoundHalfUp(double v) { return std::floor(v + 0.5); }

// "%g" of the absolute value with the hemisphere letter of the sign; a longitude of 0 has
// none, a latitude of 0 is north.
void FormatAngle(char* out, size_t size, double v, bool longitude) {
  const char* letter = longitude ? (v < 0 ? "E" : v > 0 ? "W" : "") : (v < 0 ? "S" : "N");
  std::snprintf(out, size, "%g%s", std::fabs(v), letter);
}

void MakeConicParallels(const WorldRect& box, double* lat1, double* lat2) {
  double d = box.ymax - box.ymin;
  *lat1 = box.ymin + d / 6;
  *lat2 = box.ymax - d / 6;
  double r1 = RoundHalfUp(*lat1), r2 = RoundHalfUp(*lat2);
  if (r1 < r2) *lat1 = r1, *lat2 = r2;
  if (std::fabs(std::fabs(*lat1) - std::fabs(*lat2)) <= FLT_EPSILON) *lat2 = *lat1 + 1;
}

}  // namespace

void ProjMakeAutomatic(Projection* proj, const WorldRect& box) {
  ProjClearCurrent(proj);
  // An empty or unreadable box still gets a projection that the engine can start on.
  WorldRect b = box;
  if (!(b.xmin <= b.xmax && b.ymin <= b.ymax && std::isfinite(b.xmin) && std::isfinite(b.xmax) &&
        std::isfinite(b.ymin) && std::isfinite(b.ymax)))
    b = WorldRect();
  b.ymin = std::fmax(-90.f, std::fmin(90.f, b.ymin));
  b.ymax = std::fmax(-90.f, std::fmin(90.f, b.ymax));
  double centre = (b.xmin < -90 && b.xmax > 90) ? ProjWrapLongitude((b.xmin + 360.0 + b.xmax) / 2)
                                                : (double(b.xmin) + b.xmax) / 2;
  centre = RoundHalfUp(ProjWrapLongitude(centre));
  char lon[32], lat1[32], lat2[32];
  // The box's longitudes are positive west: a positive centre is written with "W".
  FormatAngle(lon, sizeof lon, centre, true);
  char* text = proj->current;
  std::snprintf(text, kProjTextSize, "proj=tmerc,ellps=clrk66,lon_0=%s,lat_0=0", lon);
  if (double(b.xmax) - b.xmin > 12) {
    double p1, p2;
    MakeConicParallels(b, &p1, &p2);
    FormatAngle(lat1, sizeof lat1, p1, false);
    FormatAngle(lat2, sizeof lat2, p2, false);
    char conic[kProjTextSize];
    std::snprintf(conic, sizeof conic, "proj=lcc,ellps=clrk66,lon_0=%s,lat_0=0,lat_1=%s,lat_2=%s",
                  lon, lat1, lat2);
    // Parallels at a pole make no cone: the transverse Mercator stands then.
    if (ProjCheckText(conic)) std::strcpy(text, conic);
  }
  proj->automatic = 1;
  proj->changed = 1;
}
