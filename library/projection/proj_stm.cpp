// Transverse Mercator on the sphere of radius R x k, closed form both ways.
#include "library/projection/proj_internal.h"

using namespace proj;

void ProjStmForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  double phi = lat * kDegToRad, dl = DeltaLon(eng, lon);
  double rk = eng->R * eng->k;
  double B = std::cos(phi) * std::sin(dl);
  // On the equator 90 degrees from the central meridian x is unbounded.
  *x = std::fabs(std::fabs(B) - 1) <= kEps ? 0 : rk * std::log((1 + B) / (1 - B)) / 2;
  *y = rk * (std::atan2(std::tan(phi), std::cos(dl)) - eng->lat0 * kDegToRad);
}

void ProjStmInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  double rk = eng->R * eng->k;
  double D = y / rk + eng->lat0 * kDegToRad;
  double xr = x / rk;
  *lat = std::asin(std::sin(D) / std::cosh(xr)) * kRadToDeg;
  *lon = eng->lon0 + std::atan2(std::sinh(xr), std::cos(D)) * kRadToDeg;
}
