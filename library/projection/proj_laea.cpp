// Lambert azimuthal equal-area on the sphere of radius R, centred on (lon_0, lat_1).
#include "library/projection/proj_internal.h"

using namespace proj;

int ProjLaeaSetup(ProjEngine* eng) {
  double p1 = eng->lat1 * kDegToRad;
  eng->sinLat1 = std::sin(p1);
  eng->cosLat1 = std::cos(p1);
  return 1;
}

void ProjLaeaForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  double phi = lat * kDegToRad, dl = DeltaLon(eng, lon);
  double s = std::sin(phi), c = std::cos(phi), cl = std::cos(dl);
  // The sum is 1 plus the cosine of the angular distance from the centre: 2 at the centre (kp =
  // 1), 1 at 90 degrees (kp = 1.414), falling towards 0 at the antipode.
  double kp = std::sqrt(2 / (1 + eng->sinLat1 * s + eng->cosLat1 * c * cl));
  *x = eng->R * kp * c * std::sin(dl);
  *y = eng->R * kp * (eng->cosLat1 * s - eng->sinLat1 * c * cl);
}

void ProjLaeaInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  double rho = std::sqrt(x * x + y * y);
  // At the centre the division by rho below would be 0/0.
  if (rho <= kEps) {
    *lon = eng->lon0;
    *lat = eng->lat1;
    return;
  }
  double arg = rho / (2 * eng->R);
  // Inverts rho = 2 R sin(c / 2): rho = 1.414 R gives arg 0.707 and c = 90 degrees.
  double c = 2 * std::asin(arg > 1 ? 1 : arg);
  double sc = std::sin(c), cc = std::cos(c);
  double sphi = cc * eng->sinLat1 + y * sc * eng->cosLat1 / rho;
  *lat = std::asin(sphi > 1 ? 1 : sphi < -1 ? -1 : sphi) * kRadToDeg;
  double dl;
  // With cosLat1 = 0 and sinLat1 = 1 or -1 the general formula reduces to these polar forms, sin c
  // cancelling out.
  if (eng->aspect == kProjNorthPolar)
    dl = std::atan2(x, -y);
  else if (eng->aspect == kProjSouthPolar)
    dl = std::atan2(x, y);
  else
    dl = std::atan2(x * sc, rho * eng->cosLat1 * cc - y * eng->sinLat1 * sc);
  *lon = eng->lon0 + dl * kRadToDeg;
}
