// Lambert conformal conic on the ellipsoid with two standard parallels; the scale k
// multiplies every radius (rho0 included), as a scale on the standard parallels.
#include "library/projection/proj_internal.h"

using namespace proj;

namespace {

double LccM(const ProjEngine* eng, double s, double c) {
  return c / std::sqrt(1 - eng->e2 * s * s);
}

double LccT(const ProjEngine* eng, double phi, double s) {
  double es = eng->e * s;
  return std::tan(kPi / 4 - phi / 2) / std::pow((1 - es) / (1 + es), eng->e / 2);
}

}  // namespace

int ProjLccSetup(ProjEngine* eng) {
  if (std::fabs(eng->lat1 + eng->lat2) <= kEps) return 0;
  double p0 = eng->lat0 * kDegToRad, p1 = eng->lat1 * kDegToRad, p2 = eng->lat2 * kDegToRad;
  eng->sinLat0 = std::sin(p0), eng->cosLat0 = std::cos(p0);
  eng->sinLat1 = std::sin(p1), eng->cosLat1 = std::cos(p1);
  eng->sinLat2 = std::sin(p2), eng->cosLat2 = std::cos(p2);
  double m1 = LccM(eng, eng->sinLat1, eng->cosLat1);
  double t1 = LccT(eng, p1, eng->sinLat1);
  if (std::fabs(eng->lat1 - eng->lat2) <= kEps) {
    eng->n = eng->sinLat1;
  } else {
    double m2 = LccM(eng, eng->sinLat2, eng->cosLat2);
    double t2 = LccT(eng, p2, eng->sinLat2);
    eng->n = (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
  }
  eng->F = m1 / (eng->n * std::pow(t1, eng->n));
  eng->rho0 = eng->k * eng->a * eng->F * std::pow(LccT(eng, p0, eng->sinLat0), eng->n);
  return std::isfinite(eng->n) && std::isfinite(eng->F) && std::isfinite(eng->rho0);
}

void ProjLccForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  if (eng->failed) {
    *x = *y = 0;
    return;
  }
  double phi = lat * kDegToRad;
  double rho = eng->k * eng->a * eng->F * std::pow(LccT(eng, phi, std::sin(phi)), eng->n);
  double theta = eng->n * DeltaLon(eng, lon);
  *x = rho * std::sin(theta);
  *y = eng->rho0 - rho * std::cos(theta);
}

void ProjLccInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  if (eng->failed) {
    *lon = eng->lon0;
    *lat = eng->lat0;
    return;
  }
  double sign = eng->n < 0 ? -1 : 1;
  double dy = eng->rho0 - y;
  double rho = sign * std::sqrt(x * x + dy * dy);
  double theta = std::atan2(sign * x, sign * dy);
  double t = std::pow(rho / (eng->k * eng->a * eng->F), 1 / eng->n);
  double phi = kHalfPi - 2 * std::atan(t);
  // Steps of FLT_EPSILON still leave millimetres, so the iteration goes on to 1e-12 radians;
  // it converges in a handful of steps, and the cap guards against input that never settles.
  for (int i = 0; i < 30; ++i) {
    double es = eng->e * std::sin(phi);
    double next = kHalfPi - 2 * std::atan(t * std::pow((1 - es) / (1 + es), eng->e / 2));
    double step = std::fabs(next - phi);
    phi = next;
    if (!(step > 1e-12)) break;
  }
  *lat = phi * kRadToDeg;
  *lon = eng->lon0 + theta / eng->n * kRadToDeg;
}
