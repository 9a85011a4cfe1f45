// Van der Grinten on the sphere of radius R, with the algebraic (cubic) inverse.
#include "library/projection/proj_internal.h"

using namespace proj;

void ProjVandgForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  double phi = lat * kDegToRad, dl = DeltaLon(eng, lon);
  double piR = kPi * eng->R;
  // On the equator theta is 0 and the 2 / st below would divide by zero.
  if (std::fabs(phi) <= kEps) {
    *x = eng->R * dl;
    *y = 0;
    return;
  }
  double ratio = std::fabs(2 * phi / kPi);
  double theta = std::asin(ratio > 1 ? 1 : ratio);
  // A is infinite on the central meridian and G is 0/0 at a pole. Both lie on the axis x = 0:
  // latitude 45 gives theta = 30 degrees and y = 0.268 piR, a pole y = piR.
  if (std::fabs(dl) <= kEps || NearPole(phi)) {
    *x = 0;
    *y = std::copysign(piR * std::tan(theta / 2), phi);
    return;
  }
  double A = std::fabs(kPi / dl - dl / kPi) / 2, A2 = A * A;
  double st = std::sin(theta), ct = std::cos(theta);
  double G = ct / (st + ct - 1), P = G * (2 / st - 1), P2 = P * P, Q = A2 + G;
  double den = P2 + A2, gp = G - P2;
  *x = std::copysign(piR * (A * gp + std::sqrt(A2 * gp * gp - den * (G * G - P2))) / den, dl);
  *y = std::copysign(piR * (P * Q - A * std::sqrt((A2 + 1) * den - Q * Q)) / den, phi);
}

void ProjVandgInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  double piR = kPi * eng->R;
  double X = x / piR, Y = y / piR, X2 = X * X, Y2 = Y * Y, r2 = X2 + Y2;
  if (std::fabs(X) <= kEps && std::fabs(Y) <= kEps) {
    *lon = eng->lon0;
    *lat = 0;
    return;
  }
  // The equator maps to y = 0; the cubic below loses up to centimetres there.
  if (std::fabs(Y) <= 1e-10) {
    *lat = 0;
    *lon = eng->lon0 + X * kPi * kRadToDeg;
    return;
  }
  // The latitude is a root of a cubic with these coefficients, solved by cosines for the absolute
  // value of y; the sign returns at the end. At the pole (X = 0, Y = 1) they are -2, -4 and 8, arg
  // is -1 and phi pi/2, so rounding there could leave the domain of acos without the clamp.
  double c1 = -std::fabs(Y) * (1 + r2);
  double c2 = c1 - 2 * Y2 + X2;
  double c3 = -2 * c1 + 1 + 2 * Y2 + r2 * r2;
  double d = Y2 / c3 + (2 * c2 * c2 * c2 / (c3 * c3 * c3) - 9 * c1 * c2 / (c3 * c3)) / 27;
  double a1 = (c1 - c2 * c2 / (3 * c3)) / c3;
  double m1 = 2 * std::sqrt(-a1 / 3);
  double arg = 3 * d / (a1 * m1);
  double theta1 = std::acos(arg > 1 ? 1 : arg < -1 ? -1 : arg) / 3;
  double phi = kPi * (-m1 * std::cos(theta1 + kPi / 3) - c2 / (3 * c3));
  *lat = std::copysign(phi, y) * kRadToDeg;
  // The longitude formula divides by X.
  if (std::fabs(X) <= kEps) {
    *lon = eng->lon0;
    return;
  }
  // The numerator is not negative, so dl takes the sign of X. On the rim, X = 0.8 and Y = 0.6 give
  // 1.6 / 1.6, hence 180 degrees.
  double dl = kPi * (r2 - 1 + std::sqrt(1 + 2 * (X2 - Y2) + r2 * r2)) / (2 * X);
  *lon = eng->lon0 + dl * kRadToDeg;
}
