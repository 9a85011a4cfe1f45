// What the projection files share with the engine: constants, the meridian distance and
// its footpoint series, and each projection's set-up and routines.
#pragma once

#include <cfloat>
#include <cmath>

#include "library/projection/proj_engine.h"

namespace proj {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kDegToRad = kPi / 180;
constexpr double kRadToDeg = 57.29577951308232;
// About 1.19e-7, compared in whatever unit is at hand: radians in NearPole (some 0.76 m on the
// ground for an Earth-sized sphere), degrees in ProjLccSetup, metres in ProjLaeaInverse.
constexpr double kEps = FLT_EPSILON;

// Meridian distance (metres) of the latitude phi (radians) whose sine and cosine are given.
inline double MeridianDistance(const ProjEngine* eng, double phi, double s, double c) {
  // The sines of 4 phi and 6 phi come from the double-angle and addition formulas, so no
  // trigonometric call is made here; s and c must therefore belong to the same phi. mdCoef has to
  // be filled beforehand.
  const double* m = eng->mdCoef;
  double s2 = 2 * s * c, c2 = c * c - s * s;
  double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  double s6 = s4 * c2 + c4 * s2;
  return eng->a * (m[0] * phi - m[1] * s2 + m[2] * s4 - m[3] * s6);
}

inline double MeridianDistance(const ProjEngine* eng, double phi) {
  return MeridianDistance(eng, phi, std::sin(phi), std::cos(phi));
}

// Footpoint latitude (radians) of the meridian distance M.
inline double FootpointLatitude(const ProjEngine* eng, double M) {
  const double* f = eng->fpCoef;
  // Dividing by the linear term of MeridianDistance leaves an angle that already agrees at the
  // equator and the poles: at phi = pi/2 the sine terms vanish, M is a * m[0] * pi/2 and mu is
  // pi/2 again. The sine series corrects the latitudes between.
  double mu = M / (eng->a * eng->mdCoef[0]);
  double s2 = std::sin(2 * mu), c2 = std::cos(2 * mu);
  double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  double s6 = s4 * c2 + c4 * s2, s8 = 2 * s4 * c4;
  return mu + f[0] * s2 + f[1] * s4 + f[2] * s6 + f[3] * s8;
}

// The longitude difference from lon_0 in radians, wrapped once.
inline double DeltaLon(const ProjEngine* eng, double lon) {
  // The wrap follows the subtraction, so neighbours across the 180 degree meridian stay close: lon
  // 179 with lon_0 -179 differs by 358, which one turn brings to -2.
  return ProjWrapLongitude(lon - eng->lon0) * kDegToRad;
}

// Takes radians and accepts either pole, from both sides of the limit.
inline bool NearPole(double phi) { return std::fabs(std::fabs(phi) - kHalfPi) <= kEps; }

}  // namespace proj

void ProjStmForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
void ProjStmInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
// A set-up fills the constants its routines read, so it has to run first. ProjTmercSetup and
// ProjLccSetup return 0 when the parameters give no usable constants.
int ProjTmercSetup(ProjEngine* eng);
void ProjTmercForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
void ProjTmercInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
int ProjLccSetup(ProjEngine* eng);
void ProjLccForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
void ProjLccInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
int ProjLaeaSetup(ProjEngine* eng);
void ProjLaeaForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
void ProjLaeaInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
void ProjVandgForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
void ProjVandgInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
void ProjAeqdForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
void ProjAeqdInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
int ProjAeaSetup(ProjEngine* eng);
void ProjAeaForward(const ProjEngine* eng, double lon, double lat, double* x, double* y);
void ProjAeaInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat);
