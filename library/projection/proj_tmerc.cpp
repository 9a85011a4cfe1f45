// Transverse Mercator on the ellipsoid (tmerc and utm): Krueger's series in the third
// flattening n, to the sixth order. Good to nanometres within 3,900 km of the central
// meridian and usable round the poles to the far side; it loosens only near the singular
// points on the equator about 82 degrees out (forward and inverse part by 0.2 m at 75
// degrees, tens of metres at 80), and the band about them is outside the domain. The older
// series in powers of the longitude difference erred by a centimetre at 6 degrees and put
// points on the wrong side of the map past 90.
#include "library/projection/proj_internal.h"

using namespace proj;

namespace {

constexpr int kOrder = 6;

// Normalised easting beyond which the series no longer represents the projection: the
// point is outside its domain. The series diverge at the projection's singular points on
// the equator, (1 - e) 90 degrees out (eta' of about 2.74), so the limit holds for eta'
// as well as eta: beyond it a point would be placed thousands of kilometres astray.
constexpr double kEtaMax = 2.623395162778;

// Coefficients of n^1 ... n^6 (columns) of the terms in sin(2 j ...), j = 1 ... 6 (rows).
// alpha: conformal sphere to the projection; beta: back again.
const double kAlpha[kOrder][kOrder] = {
    {1. / 2, -2. / 3, 5. / 16, 41. / 180, -127. / 288, 7891. / 37800},
    {0, 13. / 48, -3. / 5, 557. / 1440, 281. / 630, -1983433. / 1935360},
    {0, 0, 61. / 240, -103. / 140, 15061. / 26880, 167603. / 181440},
    {0, 0, 0, 49561. / 161280, -179. / 168, 6601661. / 7257600},
    {0, 0, 0, 0, 34729. / 80640, -3418889. / 1995840},
    {0, 0, 0, 0, 0, 212378941. / 319334400},
};
const double kBeta[kOrder][kOrder] = {
    {-1. / 2, 2. / 3, -37. / 96, 1. / 360, 81. / 512, -96199. / 604800},
    {0, -1. / 48, -1. / 15, 437. / 1440, -46. / 105, 1118711. / 3870720},
    {0, 0, -17. / 480, 37. / 840, 209. / 4480, -5569. / 90720},
    {0, 0, 0, -4397. / 161280, 11. / 504, 830251. / 7257600},
    {0, 0, 0, 0, -4583. / 161280, 108847. / 3991680},
    {0, 0, 0, 0, 0, -20648693. / 638668800},
};
// Geodetic latitude to conformal latitude, and back.
const double kToConformal[kOrder][kOrder] = {
    {-2, 2. / 3, 4. / 3, -82. / 45, 32. / 45, 4642. / 4725},
    {0, 5. / 3, -16. / 15, -13. / 9, 904. / 315, -1522. / 945},
    {0, 0, -26. / 15, 34. / 21, 8. / 5, -12686. / 2835},
    {0, 0, 0, 1237. / 630, -12. / 5, -24832. / 14175},
    {0, 0, 0, 0, -734. / 315, 109598. / 31185},
    {0, 0, 0, 0, 0, 444337. / 155925},
};
const double kToGeodetic[kOrder][kOrder] = {
    {2, -2. / 3, -2, 116. / 45, 26. / 45, -2854. / 675},
    {0, 7. / 3, -8. / 5, -227. / 45, 2704. / 315, 2323. / 945},
    {0, 0, 56. / 15, -136. / 35, -1262. / 105, 73814. / 2835},
    {0, 0, 0, 4279. / 630, -332. / 35, -399572. / 14175},
    {0, 0, 0, 0, 4174. / 315, -144838. / 6237},
    {0, 0, 0, 0, 0, 601676. / 22275},
};

void Coefficients(const double (&table)[kOrder][kOrder], double n, double* out) {
  for (int j = 0; j < kOrder; ++j) {
    double v = 0;
    for (int p = kOrder - 1; p >= 0; --p) v = v * n + table[j][p];
    out[j] = v * n;
  }
}

// sum c_j sin(2 j t), j = 1 ... 6, from sin 2t and cos 2t (Clenshaw).
double SinSeries(const double* c, double s2, double c2) {
  double x = 2 * c2, b1 = 0, b2 = 0;
  for (int j = kOrder - 1; j >= 0; --j) {
    double b = c[j] + x * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  return b1 * s2;
}

// sum c_j sin(2 j z) for the complex z = xi + i eta, from the sines and cosines of 2 xi and
// the hyperbolic ones of 2 eta (Clenshaw in complex arithmetic).
void ComplexSinSeries(const double* c, double s2x, double c2x, double sh2y, double ch2y,
                      double* dxi, double* deta) {
  double xr = 2 * c2x * ch2y, xi = -2 * s2x * sh2y;  // 2 cos 2z
  double b1r = 0, b1i = 0, b2r = 0, b2i = 0;
  for (int j = kOrder - 1; j >= 0; --j) {
    double br = c[j] + xr * b1r - xi * b1i - b2r;
    double bi = xr * b1i + xi * b1r - b2i;
    b2r = b1r, b2i = b1i;
    b1r = br, b1i = bi;
  }
  double sr = s2x * ch2y, si = c2x * sh2y;  // sin 2z
  *dxi = b1r * sr - b1i * si;
  *deta = b1r * si + b1i * sr;
}

double ConformalLatitude(const ProjEngine* eng, double phi) {
  double s = std::sin(phi), c = std::cos(phi);
  return phi + SinSeries(eng->tmToConformal, 2 * s * c, c * c - s * s);
}

// sinh and cosh through one call, accurate for small arguments too.
void SinhCosh(double v, double* sh, double* ch) {
  double u = std::expm1(std::fabs(v)), e = u + 1;
  double s = (u + u / e) / 2;
  *sh = std::copysign(s, v);
  *ch = s + 1 / e;
}

// Only the pole itself is a special point: the series are regular everywhere else.
constexpr double kPoleEps = 1e-12;

void Undefined(double* a, double* b) { *a = *b = HUGE_VAL; }

}  // namespace

int ProjTmercSetup(ProjEngine* eng) {
  double n = (eng->a - eng->b) / (eng->a + eng->b), n2 = n * n;
  Coefficients(kAlpha, n, eng->tmAlpha);
  Coefficients(kBeta, n, eng->tmBeta);
  Coefficients(kToConformal, n, eng->tmToConformal);
  Coefficients(kToGeodetic, n, eng->tmToGeodetic);
  double rectifying = eng->a / (1 + n) * (1 + n2 / 4 + n2 * n2 / 64 + n2 * n2 * n2 / 256);
  eng->tmScale = eng->k * rectifying;
  // The origin latitude's xi, on the central meridian where xi' is the conformal latitude.
  double chi0 = ConformalLatitude(eng, eng->lat0 * kDegToRad);
  eng->tmXi0 = chi0 + SinSeries(eng->tmAlpha, std::sin(2 * chi0), std::cos(2 * chi0));
  return std::isfinite(eng->tmScale) && eng->tmScale > 0 && std::isfinite(eng->tmXi0);
}

void ProjTmercForward(const ProjEngine* eng, double lon, double lat, double* x, double* y) {
  double phi = lat * kDegToRad;
  if (std::fabs(std::fabs(phi) - kHalfPi) <= kPoleEps) {
    *x = 0;
    *y = eng->tmScale * (std::copysign(kHalfPi, phi) - eng->tmXi0);
    return;
  }
  double lam = DeltaLon(eng, lon);
  double sp = std::sin(phi), cp = std::cos(phi);
  // The conformal latitude chi = phi + d; d stays below 0.004 radians, so that short Taylor
  // series give its sine and cosine to the last bit.
  double d = SinSeries(eng->tmToConformal, 2 * sp * cp, cp * cp - sp * sp), d2 = d * d;
  double sd = d * (1 - d2 / 6 * (1 - d2 / 20)), cd = 1 - d2 / 2 * (1 - d2 / 12);
  double sc = sp * cd + cp * sd, cc = cp * cd - sp * sd;
  double sl = std::sin(lam), cl = std::cos(lam);
  // The spherical transverse Mercator of the conformal sphere: xi', eta'.
  // With r = sqrt(1 - (cos chi sin lambda)^2), cosh eta' = 1 / r and sinh eta' its multiple.
  double ccl = cc * cl, r = std::sqrt(sc * sc + ccl * ccl), ch = 1 / r;
  double sh = sl * cc * ch, ash = std::fabs(sh);
  double eta1 = std::copysign(std::log1p(ash + ash * ash / (1 + ch)), sh);
  // Also the singular point on the equator 90 degrees out, where r is 0.
  if (!(std::fabs(eta1) <= kEtaMax)) return Undefined(x, y);
  double xi1 = std::atan2(sc, ccl);
  double sx = sc * ch, cx = ccl * ch;
  double dxi, deta;
  ComplexSinSeries(eng->tmAlpha, 2 * sx * cx, (cx - sx) * (cx + sx), 2 * sh * ch, ch * ch + sh * sh,
                   &dxi, &deta);
  double xi = xi1 + dxi, eta = eta1 + deta;
  if (!(std::fabs(eta) <= kEtaMax) || !std::isfinite(xi)) return Undefined(x, y);
  *x = eng->tmScale * eta;
  *y = eng->tmScale * (xi - eng->tmXi0);
}

void ProjTmercInverse(const ProjEngine* eng, double x, double y, double* lon, double* lat) {
  double xi = y / eng->tmScale + eng->tmXi0, eta = x / eng->tmScale;
  // The forward's image: the normalised easting within its limit, and xi within [-pi, pi]
  // (farther north or south the inverse would give a place whose image lies elsewhere); the
  // slack keeps the equator beyond 90 degrees, which maps onto xi = pi itself.
  if (!(std::fabs(eta) <= kEtaMax) || !(std::fabs(xi) <= kPi + 1e-9)) return Undefined(lon, lat);
  double sxi = std::sin(xi), cxi = std::cos(xi), sh2y, ch2y;
  SinhCosh(2 * eta, &sh2y, &ch2y);
  double dxi, deta;
  ComplexSinSeries(eng->tmBeta, 2 * sxi * cxi, (cxi - sxi) * (cxi + sxi), sh2y, ch2y, &dxi, &deta);
  double xi1 = xi + dxi, eta1 = eta + deta;
  // A place the forward would not bring back here.
  if (!(std::fabs(eta1) <= kEtaMax)) return Undefined(lon, lat);
  double sx = std::sin(xi1), cx = std::cos(xi1), sh, ch;
  SinhCosh(eta1, &sh, &ch);
  // chi = asin(sin xi' / cosh eta'), through atan2 for accuracy near the poles.
  double q = std::sqrt(sh * sh + cx * cx), r = std::sqrt(sx * sx + q * q);
  double chi = std::atan2(sx, q), lam = std::atan2(sh, cx);
  double sc = sx / r, cc = q / r;
  double phi = chi + SinSeries(eng->tmToGeodetic, 2 * sc * cc, (cc - sc) * (cc + sc));
  if (std::fabs(std::fabs(phi) - kHalfPi) <= kPoleEps) {
    *lat = phi < 0 ? -90 : 90;
    *lon = eng->lon0;
    return;
  }
  *lat = phi * kRadToDeg;
  *lon = eng->lon0 + lam * kRadToDeg;
}
