// The sample survey's ground: the area flown and the buried sources whose field every sample
// (flight lines, grid, contours) is computed from.
#pragma once

#include <cmath>
#include <vector>

namespace demo {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEast0 = 546000, kNorth0 = 5478000;  // south-west corner, UTM zone 15
constexpr int kUtmZone = 15;                          // on Clarke 1866
constexpr int kTraverses = 32;
constexpr double kSpacing = 250, kLength = 8000;  // traverses 250 m apart, 8 km long

// A buried magnetised sphere (a point dipole along the Earth's field).
struct Source {
  double east, north, depth, moment;  // m below ground, A m2
};

struct Survey {
  std::vector<Source> sources;
  double tx, ty, tz;  // unit vector of the Earth's field (east, north, up)
  Survey() {
    const double inclination = 72 * kPi / 180, declination = 4 * kPi / 180;
    tx = std::cos(inclination) * std::sin(declination);
    ty = std::cos(inclination) * std::cos(declination);
    tz = -std::sin(inclination);
    sources = {{kEast0 + 2300, kNorth0 + 2900, 180, 3.0e7},
               {kEast0 + 5600, kNorth0 + 5200, 260, 6.5e7},
               {kEast0 + 6100, kNorth0 + 1500, 120, 0.9e7}};
    // A dyke striking north-east, as a row of small sources.
    for (int k = 0; k < 24; ++k)
      sources.push_back({kEast0 + 900 + k * 150, kNorth0 + 4300 + k * 140, 90, 0.25e7});
  }
  // Total-field anomaly in nT at a height above flat ground.
  double Anomaly(double e, double n, double height) const {
    double sum = 0;
    for (const Source& s : sources) {
      const double rx = e - s.east, ry = n - s.north, rz = height + s.depth;
      const double r2 = rx * rx + ry * ry + rz * rz, r = std::sqrt(r2);
      const double mr = s.moment * (tx * rx + ty * ry + tz * rz) / r;
      const double tr = (tx * rx + ty * ry + tz * rz) / r;
      sum += 100.0 * (3 * mr * tr - s.moment) / (r2 * r);  // 1e-7 T x 1e9 nT
    }
    return sum;
  }
  // A VLF response in percent over a conductor along northing 3400 + easting / 4.
  static double Vlf(double e, double n) {
    const double d = (n - kNorth0 - 3400 - (e - kEast0) * 0.25) * 0.97, h = 140;
    return 30 * d * h / (d * d + h * h) + 2 * std::sin(e / 700);
  }
  static double Count(double e, double n, double height) {
    const double de = e - kEast0 - 4200, dn = n - kNorth0 - 6000;
    const double granite = std::exp(-(de * de + dn * dn) / (1600.0 * 1600.0));
    return (650 + 900 * granite) * std::exp(-0.007 * (height - 80));
  }
};

}  // namespace demo
