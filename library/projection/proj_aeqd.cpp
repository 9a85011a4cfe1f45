// Azimuthal equidistant on the ellipsoid, polar aspects, from the meridian distance.
#include "library/projection/proj_internal.h"

using namespace proj;

// Complete admits only the polar aspects, so rho is the meridian distance from the chosen pole: Mp
// - M is 0 at 90 degrees, Mp + M is 0 at -90.
void ProjAeqdForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  double Mp = MeridianDistance(eng, kHalfPi);
  double M = MeridianDistance(eng, lat * kDegToRad);
  double dl = DeltaLon(eng, lon);
  bool north = eng->aspect == kProjNorthPolar;
  double rho = north ? Mp - M : Mp + M;
  *x = rho * std::sin(dl);
  *y = (north ? -rho : rho) * std::cos(dl);
}

void ProjAeqdInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  double Mp = MeridianDistance(eng, kHalfPi);
  double rho = std::sqrt(x * x + y * y);
  bool north = eng->aspect == kProjNorthPolar;
  // Undoes the forward rho: M is Mp - rho in the north and rho - Mp in the south.
  double phi = FootpointLatitude(eng, north ? Mp - rho : rho - Mp);
  *lat = phi * kRadToDeg;
  *lon = eng->lon0 + (north ? std::atan2(x, -y) : std::atan2(x, y)) * kRadToDeg;
}
