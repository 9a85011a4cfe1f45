// Transverse Mercator on the ellipsoid (tmerc and utm): the series in powers of the
// longitude difference, and its inverse through the footpoint latitude.
#include "library/projection/proj_internal.h"

using namespace proj;

void ProjTmercForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  double phi = lat * kDegToRad, dl = DeltaLon(eng, lon);
  double s = std::sin(phi), c = std::cos(phi);
  double M = MeridianDistance(eng, phi, s, c);
  if (NearPole(phi)) {
    *x = 0;
    *y = eng->k * (M - eng->M0);
    return;
  }
  double t = s / c, T = t * t, C = eng->ep2 * c * c, A = dl * c;
  double N = eng->a / std::sqrt(1 - eng->e2 * s * s);
  double A2 = A * A, A3 = A2 * A, A4 = A2 * A2, A5 = A4 * A, A6 = A4 * A2;
  double ep2 = eng->ep2;
  *x = eng->k * N *
       (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * ep2) * A5 / 120);
  *y = eng->k * (M - eng->M0 +
                 N * t *
                     (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                      (61 - 58 * T + T * T + 600 * C - 330 * ep2) * A6 / 720));
}

void ProjTmercInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  double phi1 = FootpointLatitude(eng, eng->M0 + y / eng->k);
  if (NearPole(phi1)) {
    *lat = y < 0 ? -90 : 90;
    *lon = eng->lon0;
    return;
  }
  double s = std::sin(phi1), c = std::cos(phi1), t = s / c;
  double ep2 = eng->ep2, w = 1 - eng->e2 * s * s, sw = std::sqrt(w);
  double C1 = ep2 * c * c, T1 = t * t;
  double N1 = eng->a / sw, R1 = eng->a * (1 - eng->e2) / (w * sw);
  double D = x / (N1 * eng->k);
  double D2 = D * D, D3 = D2 * D, D4 = D2 * D2, D5 = D4 * D, D6 = D4 * D2;
  double phi = phi1 - (N1 * t / R1) *
                          (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * ep2) * D4 / 24 +
                           (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * ep2 - 3 * C1 * C1) *
                               D6 / 720);
  double dl = (D - (1 + 2 * T1 + C1) * D3 / 6 +
               (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * ep2 + 24 * T1 * T1) * D5 / 120) /
              c;
  *lat = phi * kRadToDeg;
  *lon = eng->lon0 + dl * kRadToDeg;
}
