// The map projection engine: a parsed projection text ("proj=utm,ellps=clrk66,zone=20") with
// its ellipsoid and constants, run forward (degrees to metres) and inverse; angle helpers.
#pragma once

#include "platform/types.h"

struct WorldRect;
struct ProjEngine;

// One projection's routine: forward takes (longitude, latitude) in degrees, east positive,
// and gives metres before the false easting and northing; inverse the other way round. A
// point outside the projection's domain comes out as HUGE_VAL (or any non-finite value).
using ProjRoutine = void (*)(const ProjEngine* eng, double in1, double in2, double* out1,
                             double* out2);

enum ProjType : SHORT {
  kProjStm = 0,
  kProjTmerc = 1,
  kProjUtm = 2,
  kProjLcc = 3,
  kProjLaea = 4,
  kProjVandg = 5,
  kProjAeqd = 6,
  kProjAea = 7,
};

enum ProjAspect : SHORT {
  kProjSouthPolar = 0,
  kProjNorthPolar = 1,
  kProjEquatorial = 2,
  kProjOblique = 3,
};

struct ProjEngine {
  const char* text = nullptr;  // reserved
  SHORT type = -1;
  SHORT lonSign = 1;  // -1: the caller's longitudes are positive west
  double a = 0, b = 0;
  double R = 0;  // -1: (a + b) / 2 and 0: a, until the ellipsoid set-up
  double lat0 = 0, lon0 = 0;
  double x0 = 0, y0 = 0;
  double e = 0, e2 = 0, ep2 = 0, e1 = 0;
  double k = 1;
  SHORT zone = 0;
  double e4 = 0, e6 = 0;
  double M0 = 0;
  double lat1 = 0, lat2 = 0;
  // Set-up constants of the conic and azimuthal projections.
  double sinLat0 = 0, cosLat0 = 1, sinLat1 = 0, cosLat1 = 1, sinLat2 = 0, cosLat2 = 1;
  double n = 0, F = 0, rho0 = 0;
  SHORT failed = 0;
  SHORT aspect = kProjEquatorial;
  double C = 0;
  ProjRoutine forward = nullptr;
  ProjRoutine inverse = nullptr;
  // The meridian-distance and footpoint series, precomputed from e2 and e1.
  double mdCoef[4] = {0, 0, 0, 0};
  double fpCoef[4] = {0, 0, 0, 0};
  // Transverse Mercator (tmerc, utm): the series coefficients in the third flattening, the
  // scale times the rectifying radius, and xi of the origin latitude.
  double tmAlpha[6] = {}, tmBeta[6] = {}, tmToConformal[6] = {}, tmToGeodetic[6] = {};
  double tmScale = 0, tmXi0 = 0;
};

ProjEngine* ProjEngNew(ProjEngine* eng);
void ProjEngDelete(ProjEngine* eng, int flags);

// 1 when the text is valid and the engine ready, else 0 (nothing is reported).
int ProjEngParse(ProjEngine* eng, LPCSTR text);
// Forward and inverse give TRUE for a point of the projection. FALSE when the point is
// undefined: outside the projection's domain (for a transverse Mercator the band about its
// singular points on the equator, 81 to 99 degrees either side of the central meridian and
// up to 8.4 degrees north and south, and map points beyond the edge of its map), a latitude
// beyond a pole, a point a projection cannot place, not a number, or no projection parsed.
// Both outputs are then HUGE_VAL, never a wrong point: callers skip such points (not drawn,
// no read-out).
BOOL ProjEngForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
BOOL ProjEngInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
// The rectangle (longitudes x, latitudes y) becomes the bounding box of its projection;
// undefined samples are left out, and a rectangle with none defined becomes empty
// (FLT_MAX, -FLT_MAX).
void ProjEngForwardExtent(const ProjEngine* eng, WorldRect* rect, BOOL radians);
// The rectangle in metres becomes the geographic box of its inverse-projected corners and
// top and bottom edges, undefined samples left out as above.
void ProjEngInverseExtent(const ProjEngine* eng, WorldRect* rect);
void ProjEngSetAspect(ProjEngine* eng, double lat);
// Copies the next comma-separated token into buffer and moves the cursor past its comma.
// 1 for a token, 0 at the end of the text, -1 for a token longer than kProjTokenMax.
constexpr int kProjTokenMax = 30;
int ProjEngNextToken(LPCSTR* cursor, char* buffer, int size);
void ProjEngSetupEllipsoid(ProjEngine* eng);

// Angle helpers.
double ProjWrapLongitude(double degrees);
double ProjParseNumber(LPCSTR text, LPCSTR* end);
BOOL ProjParseAngle(LPCSTR text, double* degrees, BOOL longitude);
int ProjGetUtmZone(double longitude, double* centralMeridian);
double ProjGetUtmCentralMeridian(int zone);
double ProjDmsToDegrees(float d, float m, float s);
void ProjDegreesToDms(double degrees, SHORT* d, SHORT* m, SHORT* s);
