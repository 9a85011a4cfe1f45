// Albers equal-area conic on the ellipsoid with two standard parallels; the inverse goes
// through the authalic latitude.
#include "library/projection/proj_internal.h"

using namespace proj;

namespace {

// The q of the equal-area formulas, for a sine of latitude s. The full form divides by 2e, so a
// near-sphere takes its limit: as e goes to 0 the logarithm part tends to s and the sum to 2s.
double AeaQ(const ProjEngine* eng, double s) {
  if (eng->e < 1e-10) return 2 * s;
  double es = eng->e * s;
  return (1 - eng->e2) * (s / (1 - es * es) - std::log((1 - es) / (1 + es)) / (2 * eng->e));
}

// Radius of a parallel from its q, carrying the sign of n. A difference rounded below zero counts
// as 0, which keeps the root real.
double AeaRho(const ProjEngine* eng, double q) {
  double v = eng->C - eng->n * q;
  return eng->a * std::sqrt(v > 0 ? v : 0) / eng->n;
}

}  // namespace

int ProjAeaSetup(ProjEngine* eng) {
  // Equal parallels would make n 0 / 0, and opposite ones such as 30 and -30 would make it 0,
  // which AeaRho divides by.
  if (std::fabs(eng->lat1 - eng->lat2) <= kEps || std::fabs(eng->lat1 + eng->lat2) <= kEps)
    return 0;
  double p0 = eng->lat0 * kDegToRad, p1 = eng->lat1 * kDegToRad, p2 = eng->lat2 * kDegToRad;
  eng->sinLat0 = std::sin(p0), eng->cosLat0 = std::cos(p0);
  eng->sinLat1 = std::sin(p1), eng->cosLat1 = std::cos(p1);
  eng->sinLat2 = std::sin(p2), eng->cosLat2 = std::cos(p2);
  double m1 = eng->cosLat1 / std::sqrt(1 - eng->e2 * eng->sinLat1 * eng->sinLat1);
  double m2 = eng->cosLat2 / std::sqrt(1 - eng->e2 * eng->sinLat2 * eng->sinLat2);
  double q1 = AeaQ(eng, eng->sinLat1), q2 = AeaQ(eng, eng->sinLat2);
  eng->n = (m1 * m1 - m2 * m2) / (q2 - q1);
  eng->C = m1 * m1 + eng->n * q1;
  eng->F = eng->C;
  // The radius at lat_0 puts y = 0 there on the central meridian.
  eng->rho0 = AeaRho(eng, AeaQ(eng, eng->sinLat0));
  return std::isfinite(eng->n) && eng->n != 0 && std::isfinite(eng->rho0);
}

void ProjAeaForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  if (eng->failed) {
    *x = *y = 0;
    return;
  }
  double rho = AeaRho(eng, AeaQ(eng, std::sin(lat * kDegToRad)));
  double theta = eng->n * DeltaLon(eng, lon);
  *x = rho * std::sin(theta);
  *y = eng->rho0 - rho * std::cos(theta);
}

void ProjAeaInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  if (eng->failed) {
    *lon = eng->lon0;
    *lat = eng->lat0;
    return;
  }
  // With n negative the forward radii are negative too; flipping both arguments keeps atan2 from
  // giving a theta half a turn off.
  double sign = eng->n < 0 ? -1 : 1;
  double dy = eng->rho0 - y;
  double rho = std::sqrt(x * x + dy * dy);
  double theta = std::atan2(sign * x, sign * dy);
  double q = (eng->C - rho * rho * eng->n * eng->n / (eng->a * eng->a)) / eng->n;
  double qp = AeaQ(eng, 1);
  double ratio = q / qp;
  // Rounding at a pole can push the ratio just past 1, where asin gives NaN.
  double beta = std::asin(ratio > 1 ? 1 : ratio < -1 ? -1 : ratio);
  double e2 = eng->e2, e4 = eng->e4, e6 = eng->e6;
  double phi = beta + (e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040) * std::sin(2 * beta) +
               (23 * e4 / 360 + 251 * e6 / 3780) * std::sin(4 * beta) +
               (761 * e6 / 45360) * std::sin(6 * beta);
  *lat = phi * kRadToDeg;
  *lon = eng->lon0 + theta / eng->n * kRadToDeg;
}
