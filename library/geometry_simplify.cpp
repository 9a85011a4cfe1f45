// Polyline simplifiers: thinning by distance to the chord, and fitting straight runs.
#include <cmath>
#include <vector>

#include "library/geometry.h"

namespace {

double Dist2(double ax, double ay, double bx, double by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// A point next to a ring break ends or starts a ring and is kept; a chord to a break marker
// would measure against a point at infinity.
bool BesideBreak(std::int32_t i, std::int32_t n, const FloatPoint* p) {
  return (i > 0 && GeoIsBreak(p[i - 1])) || (i + 1 < n && GeoIsBreak(p[i + 1]));
}

}  // namespace

std::int32_t GeoThinPolyline(std::int32_t n, FloatPoint* points, float percent) {
  if (percent <= 0 || n <= 0) return n;
  double fraction = percent / 100.0;
  std::int32_t kept = 0;
  for (std::int32_t i = 1; i < n; ++i) {
    const FloatPoint& p = points[i];
    bool keep = i >= n - 2 || GeoIsBreak(p) || BesideBreak(i, n, points);
    if (!keep) {
      const FloatPoint& a = points[kept];
      const FloatPoint& b = points[i + 1];
      FloatPoint foot;
      keep = !GeoPerpendicularFoot(p, a, b, &foot) ||
             Dist2(p.x, p.y, foot.x, foot.y) > fraction * Dist2(a.x, a.y, b.x, b.y);
    }
    if (keep) points[++kept] = p;
  }
  return kept + 1;
}

namespace {

struct Vec {
  double x = 0, y = 0;
};

// Unit normal of the line through the origin that best fits the points (their principal axis).
Vec PrincipalNormal(const std::vector<Vec>& run) {
  double sxx = 0, syy = 0, sxy = 0;
  for (const Vec& p : run) {
    sxx += p.x * p.x;
    syy += p.y * p.y;
    sxy += p.x * p.y;
  }
  if (std::fabs(sxy) <= FLT_EPSILON) return sxx >= syy ? Vec{0, 1} : Vec{1, 0};
  double t = ((sxx - syy) - std::sqrt((sxx - syy) * (sxx - syy) + 4 * sxy * sxy)) / (2 * sxy);
  double len = std::sqrt(t * t + 1);
  return {t / len, 1 / len};
}

Vec NormalThrough(const Vec& p) {
  double len = std::hypot(p.x, p.y);
  if (len <= FLT_EPSILON) return {0, 0};
  return {-p.y / len, p.x / len};
}

bool AllFit(const std::vector<Vec>& run, const Vec& normal, double tolerance) {
  for (const Vec& p : run)
    if (std::fabs(normal.x * p.x + normal.y * p.y) > tolerance) return false;
  return true;
}

}  // namespace

// The output needs room for n points: every corner starts a run one point further on.
std::int32_t GeoFitStraightRuns(std::int32_t n, const FloatPoint* points, float tolerance,
                                FloatPoint* out) {
  if (std::fabs(tolerance) <= FLT_EPSILON || n <= 0) return 0;
  double tol = std::fabs(tolerance);
  std::int32_t count = 0;
  out[count++] = points[0];
  Vec origin{points[0].x, points[0].y};
  Vec lastNormal{0, 0};
  std::vector<Vec> run;
  std::int32_t start = 1;
  for (std::int32_t j = start; j < n; ++j) {
    run.push_back({points[j].x - origin.x, points[j].y - origin.y});
    Vec normal = j == n - 1 ? NormalThrough(run.back()) : PrincipalNormal(run);
    if (AllFit(run, normal, tol)) {
      lastNormal = normal;
      continue;
    }
    // The corner is the last fitted point dropped onto the last fitted line.
    const Vec& q = run[run.size() - 2];
    double d = lastNormal.x * q.x + lastNormal.y * q.y;
    Vec corner{origin.x + q.x - d * lastNormal.x, origin.y + q.y - d * lastNormal.y};
    out[count++] = {float(corner.x), float(corner.y)};
    origin = corner;
    start = j - 1 > start ? j - 1 : j;
    run.clear();
    j = start - 1;
  }
  if (n > 1) out[count++] = points[n - 1];
  return count;
}
