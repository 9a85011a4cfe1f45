// The program-wide map scale transform.
#include "app/map/mapscale.h"

#include <algorithm>
#include <cmath>

#include "library/msg.h"

// The loops over every point drawn also in a variant for wider vectors, where the processor
// has them; the same operations in the same order, so the same values.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KESTROV_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define KESTROV_WIDE_LOOP
#endif

namespace {

MapScale g_scale;

// Points cannot be placed without a scale; reaching here without one is a fault of the
// program, never of its data.
void RequireScale(const char* text) {
  if (!(g_scale.scale > 0)) MsgFatalExit("mapscale", text);
}

// The unchecked conversions put everything on the paper offset when there is no scale,
// rather than at infinity.
double ToPaperFactor() { return g_scale.scale > 0 ? 1000.0 / g_scale.scale : 0.0; }

float ToPaperX(float x) {
  return float((double(x) - g_scale.worldX) * ToPaperFactor() + g_scale.paperX);
}
float ToPaperY(float y) {
  return float((double(y) - g_scale.worldY) * ToPaperFactor() + g_scale.paperY);
}

bool InClip(float x, float y) {
  return g_scale.clipXmin <= x && x <= g_scale.clipXmax && g_scale.clipYmin <= y &&
         y <= g_scale.clipYmax;
}

// The same transform over arrays, from a copy of the scale taken once: the arrays are floats
// like the scale's fields, so the compiler cannot keep those in registers otherwise, and every
// point of every line drawn passes here.
struct WorldToPaper {
  MapScale s = g_scale;
  double factor = ToPaperFactor();
  int InClip(float x, float y) const {
    return (s.clipXmin <= x) & (x <= s.clipXmax) & (s.clipYmin <= y) & (y <= s.clipYmax);
  }
  float X(float x) const { return float((double(x) - s.worldX) * factor + s.paperX); }
  float Y(float y) const { return float((double(y) - s.worldY) * factor + s.paperY); }
};

// Truncation toward zero after adding a half is what the drawing code has always done; it
// places negative co-ordinates up to one unit off, which is kept. A clamped value stays at
// the limit on both sides. Written as selections rather than branches, so that the array
// loops vectorise.
inline float PaperToLogical(float mm) {
  const double v = double(mm) * 10, limit = kMapLogicalLimit;
  const double c = v > -limit ? std::min(v, limit) : -limit;  // a NaN too
  const auto r = float(int(c + 0.5));
  return std::isnan(v) ? 0.0f : v <= -limit ? -kMapLogicalLimit : r;
}

}  // namespace

void MapSetScale(const MapScale* scale) { g_scale = *scale; }

MapScale* MapGetScale(MapScale* scale) {
  *scale = g_scale;
  return scale;
}

float MapViewScaleFor(const WorldRect& view, float outputWidthMm, float outputHeightMm) {
  if (!(outputWidthMm > 0 && outputHeightMm > 0)) return 0;
  double width = double(view.xmax) - view.xmin, height = double(view.ymax) - view.ymin;
  if (!(width >= 0 && height >= 0)) return 0;  // also the empty form and NaN
  double n = 1000.0 * std::max(width / outputWidthMm, height / outputHeightMm);
  if (!(n > 0) || !std::isfinite(float(n))) return 0;
  return float(n);
}

int MapSetViewScaleFor(const WorldRect& view, float outputWidthMm, float outputHeightMm) {
  float n = MapViewScaleFor(view, outputWidthMm, outputHeightMm);
  if (!(n > 0)) return FALSE;
  g_scale.scale = n;
  g_scale.worldX = view.xmin;
  g_scale.worldY = view.ymin;
  g_scale.paperX = g_scale.paperY = 0;
  return TRUE;
}

std::int32_t MapWorldToPaper(std::int32_t n, float* x, float* y) {
  RequireScale("undefined 1");
  const WorldToPaper t;
  std::int32_t inside = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    inside += t.InClip(x[i], y[i]);
    x[i] = t.X(x[i]);
    y[i] = t.Y(y[i]);
  }
  return inside;
}

void MapPaperToWorld(std::int32_t n, float* x, float* y) {
  RequireScale("undefined 3");
  double factor = g_scale.scale / 1000.0;
  for (std::int32_t i = 0; i < n; ++i) {
    x[i] = float((double(x[i]) - g_scale.paperX) * factor + g_scale.worldX);
    y[i] = float((double(y[i]) - g_scale.paperY) * factor + g_scale.worldY);
  }
}

float MapPaperToLogical(float mm) { return PaperToLogical(mm); }

KESTROV_WIDE_LOOP std::int32_t MapWorldToLogical(std::int32_t n, float* x, float* y) {
  RequireScale("undefined 1");
  const WorldToPaper t;
  std::int32_t inside = 0;
  for (std::int32_t i = 0; i < n; ++i) inside += t.InClip(x[i], y[i]);
  for (std::int32_t i = 0; i < n; ++i) x[i] = PaperToLogical(t.X(x[i]));
  for (std::int32_t i = 0; i < n; ++i) y[i] = PaperToLogical(t.Y(y[i]));
  return inside;
}

void MapLogicalToWorld(std::int32_t n, float* x, float* y) {
  for (std::int32_t i = 0; i < n; ++i) {
    x[i] /= 10;
    y[i] /= 10;
  }
  MapPaperToWorld(n, x, y);
}

std::int32_t MapPairsToLogical(std::int32_t n, FloatPoint* points, std::int32_t* breaks) {
  RequireScale("undefined 2");
  std::int32_t inside = 0, found = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    FloatPoint& p = points[i];
    if (GeoIsBreak(p)) {
      ++found;
      continue;
    }
    inside += InClip(p.x, p.y);
    p.x = MapPaperToLogical(ToPaperX(p.x));
    p.y = MapPaperToLogical(ToPaperY(p.y));
  }
  if (breaks) *breaks = found;
  return inside;
}

float MapWorldToPaperLength(float metres) { return float(metres * ToPaperFactor()); }

float MapPaperToWorldLength(float mm) { return float(double(mm) * g_scale.scale / 1000.0); }

void MapRectToPaper(WorldRect* rect) {
  *rect = {ToPaperX(rect->xmin), ToPaperX(rect->xmax), ToPaperY(rect->ymin), ToPaperY(rect->ymax)};
}

void MapRectPaperSize(const WorldRect& rect, float* width, float* height) {
  float xs[2] = {ToPaperX(rect.xmin), ToPaperX(rect.xmax)};
  float ys[2] = {ToPaperY(rect.ymin), ToPaperY(rect.ymax)};
  *width = std::fabs(xs[1] - xs[0]);
  *height = std::fabs(ys[1] - ys[0]);
}

int MapRectInClip(const WorldRect& rect) {
  return rect.xmax >= g_scale.clipXmin && rect.xmin <= g_scale.clipXmax &&
         rect.ymax >= g_scale.clipYmin && rect.ymin <= g_scale.clipYmax;
}

int MapPointInClip(float x, float y) { return InClip(x, y); }
