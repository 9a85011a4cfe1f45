// Map-space drawing primitives over the map scale transform.
#include "app/map/mapdraw.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "library/msg.h"
#include "library/rottext.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// A segment is never cut into more steps than this, whatever its length and the step.
constexpr double kMaxSegmentSteps = 1000000;

POINT ToPoint(float x, float y) { return POINT{LONG(x), LONG(y)}; }

// The loop of WorldRectIncludePoint over lanes of eight, which the compiler turns into vector
// minimums: a NaN is never taken and the rest is the same whatever the order, so the extent is
// the one WorldRectIncludePoint gives (up to the sign of a zero). Every point of every line
// drawn passes here.
WorldRect ExtentOf(std::int32_t n, const float* x, const float* y) {
  WorldRect r;
  WorldRectSetEmpty(&r);
  constexpr int kLanes = 8;
  float xmin[kLanes], xmax[kLanes], ymin[kLanes], ymax[kLanes];
  for (int k = 0; k < kLanes; ++k)
    xmin[k] = r.xmin, xmax[k] = r.xmax, ymin[k] = r.ymin, ymax[k] = r.ymax;
  std::int32_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) {
      xmin[k] = std::min(xmin[k], x[i + k]), xmax[k] = std::max(xmax[k], x[i + k]);
      ymin[k] = std::min(ymin[k], y[i + k]), ymax[k] = std::max(ymax[k], y[i + k]);
    }
  for (; i < n; ++i) WorldRectIncludePoint(&r, x[i], y[i]);
  for (int k = 0; k < kLanes; ++k) {
    r.xmin = std::min(r.xmin, xmin[k]), r.xmax = std::max(r.xmax, xmax[k]);
    r.ymin = std::min(r.ymin, ymin[k]), r.ymax = std::max(r.ymax, ymax[k]);
  }
  return r;
}

// Logical POINTs for the polygon drawer, kept between calls so that drawing does not allocate
// each time.
std::vector<POINT>& Scratch(std::int32_t n) {
  static std::vector<POINT> points;
  if (points.size() < std::size_t(n)) points.resize(std::size_t(n));
  return points;
}

void DrawOneRing(HDC dc, const POINT* pts, int n, BOOL filled) {
  if (filled)
    Polygon(dc, pts, n);
  else
    Polyline(dc, pts, n);
}

void DrawRings(HDC dc, const POINT* pts, const INT* counts, int rings, BOOL filled) {
  if (filled) {
    int old = SetPolyFillMode(dc, ALTERNATE);
    PolyPolygon(dc, pts, counts, rings);
    SetPolyFillMode(dc, old);
    return;
  }
  for (int r = 0; r < rings; ++r) {
    Polyline(dc, pts, counts[r]);
    pts += counts[r];
  }
}

void Append(PointBuffer* buffer, const FloatPoint& p) { buffer->points[buffer->count++] = p; }

int Reallocate(PointBuffer* buffer, std::int64_t capacity) {
  if (capacity > INT32_MAX)
    MsgFatalExitF("Insufficient memory for points (%lld)", (long long)capacity);
  buffer->points = static_cast<FloatPoint*>(
      MemReallocArray(buffer->points, long(capacity), long(sizeof(FloatPoint))));
  buffer->capacity = std::int32_t(capacity);
  return buffer->points != nullptr;
}

void AppendStepped(PointBuffer* buffer, const FloatPoint& from, const FloatPoint& to, float step) {
  double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
  double k = std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step);
  if (!(k >= 1)) k = 1;  // also a NaN or a negative step
  k = std::min(k, kMaxSegmentSteps);
  auto steps = std::int32_t(k);
  PointBufferReserve(buffer, steps + 1);
  for (std::int32_t j = 1; j < steps; ++j)
    Append(buffer, {float(from.x + j * (dx / k)), float(from.y + j * (dy / k))});
  Append(buffer, to);
  Append(buffer, to);
}

// Clipping before the transform. Logical co-ordinates are held to +-32767, which would bend a
// segment towards a far vertex and shift far polygon edges: what lies well outside the clip
// window is cut off in world co-ordinates first. The margin keeps the cut edges out of sight.
struct ClipBox {
  double xmin, xmax, ymin, ymax;
};

bool GetClipBoxWithMargin(ClipBox* box) {
  MapScale s;
  MapGetScale(&s);
  if (!(s.clipXmin < s.clipXmax && s.clipYmin < s.clipYmax)) return false;
  double m = 0.1 * std::max(double(s.clipXmax) - s.clipXmin, double(s.clipYmax) - s.clipYmin);
  *box = {s.clipXmin - m, s.clipXmax + m, s.clipYmin - m, s.clipYmax + m};
  return true;
}

bool Within(const ClipBox& box, const WorldRect& r) {
  return r.xmin >= box.xmin && r.xmax <= box.xmax && r.ymin >= box.ymin && r.ymax <= box.ymax;
}

bool IsDrawable(double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && !GeoIsBreak(float(x), float(y));
}

// Liang-Barsky: the part of a-b inside the box as parameters t0 <= t1; false when none.
bool ClipSegment(const ClipBox& box, double ax, double ay, double bx, double by, double* t0,
                 double* t1) {
  double dx = bx - ax, dy = by - ay;
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {ax - box.xmin, box.xmax - ax, ay - box.ymin, box.ymax - ay};
  *t0 = 0, *t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0)
      *t0 = std::max(*t0, r);
    else
      *t1 = std::min(*t1, r);
    if (*t0 > *t1) return false;
  }
  return true;
}

POINT WorldToLogicalPoint(double x, double y) {
  float lx = float(x), ly = float(y);
  MapWorldToLogical(1, &lx, &ly);
  return ToPoint(lx, ly);
}

// The parts of a polyline inside the box, each handed to `piece` as world points.
template <typename Piece>
void ClipPolyline(const ClipBox& box, std::int32_t n, const float* x, const float* y, Piece piece) {
  std::vector<FloatPoint> run;
  auto flush = [&] {
    if (run.size() >= 2) piece(run);
    run.clear();
  };
  for (std::int32_t i = 1; i < n; ++i) {
    double ax = x[i - 1], ay = y[i - 1], bx = x[i], by = y[i];
    double t0, t1;
    if (!IsDrawable(ax, ay) || !IsDrawable(bx, by) || !ClipSegment(box, ax, ay, bx, by, &t0, &t1)) {
      flush();
      continue;
    }
    if (t0 > 0) flush();
    if (run.empty()) run.push_back({float(ax + t0 * (bx - ax)), float(ay + t0 * (by - ay))});
    run.push_back({float(ax + t1 * (bx - ax)), float(ay + t1 * (by - ay))});
    if (t1 < 1) flush();
  }
  flush();
}

// Sutherland-Hodgman against one side of the box; a closed ring stays closed.
template <typename Inside, typename Cross>
void ClipRingSide(std::vector<FloatPoint>* ring, Inside inside, Cross cross) {
  std::vector<FloatPoint> out;
  const std::vector<FloatPoint>& in = *ring;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const FloatPoint& a = in[(i + in.size() - 1) % in.size()];
    const FloatPoint& b = in[i];
    bool ia = inside(a), ib = inside(b);
    if (ib) {
      if (!ia) out.push_back(cross(a, b));
      out.push_back(b);
    } else if (ia) {
      out.push_back(cross(a, b));
    }
  }
  ring->swap(out);
}

void ClipRing(const ClipBox& box, std::vector<FloatPoint>* ring) {
  auto at = [](const FloatPoint& a, const FloatPoint& b, double t) {
    return FloatPoint{float(a.x + t * (double(b.x) - a.x)), float(a.y + t * (double(b.y) - a.y))};
  };
  auto onX = [&](double edge) {
    return [=](const FloatPoint& a, const FloatPoint& b) {
      return at(a, b, (edge - a.x) / (double(b.x) - a.x));
    };
  };
  auto onY = [&](double edge) {
    return [=](const FloatPoint& a, const FloatPoint& b) {
      return at(a, b, (edge - a.y) / (double(b.y) - a.y));
    };
  };
  ClipRingSide(
      ring, [&](const FloatPoint& p) { return p.x >= box.xmin; }, onX(box.xmin));
  ClipRingSide(
      ring, [&](const FloatPoint& p) { return p.x <= box.xmax; }, onX(box.xmax));
  ClipRingSide(
      ring, [&](const FloatPoint& p) { return p.y >= box.ymin; }, onY(box.ymin));
  ClipRingSide(
      ring, [&](const FloatPoint& p) { return p.y <= box.ymax; }, onY(box.ymax));
}

// The rings of an interleaved list cut to the box, separated by break markers and ended by
// one (so that no ring counts as closed by its neighbour's points).
std::vector<FloatPoint>& ClipRings(const ClipBox& box, std::int32_t n, const FloatPoint* points,
                                   BOOL filled) {
  static std::vector<FloatPoint> out;
  out.clear();
  std::vector<FloatPoint> ring;
  auto emit = [&](const std::vector<FloatPoint>& r) {
    if (r.size() < 2) return;
    out.insert(out.end(), r.begin(), r.end());
    out.push_back(kGeoBreakMin);
  };
  auto finish = [&] {
    if (filled) {
      ClipRing(box, &ring);
      emit(ring);
    } else {
      std::vector<float> xs, ys;
      for (const FloatPoint& p : ring) xs.push_back(p.x), ys.push_back(p.y);
      ClipPolyline(box, std::int32_t(ring.size()), xs.data(), ys.data(), emit);
    }
    ring.clear();
  };
  for (std::int32_t i = 0; i < n; ++i) {
    if (GeoIsBreak(points[i]) || !std::isfinite(points[i].x) || !std::isfinite(points[i].y))
      finish();
    else
      ring.push_back(points[i]);
  }
  finish();
  return out;
}

WorldRect ExtentOfPairs(std::int32_t n, const FloatPoint* points) {
  WorldRect r;
  WorldRectSetEmpty(&r);
  for (std::int32_t i = 0; i < n; ++i)
    if (!GeoIsBreak(points[i])) WorldRectIncludePoint(&r, points[i].x, points[i].y);
  return r;
}

}  // namespace

void MapLineToPoint(HDC dc, float x, float y, SHORT draw) {
  MapWorldToLogical(1, &x, &y);
  if (draw)
    LineTo(dc, int(x), int(y));
  else
    MoveToEx(dc, int(x), int(y), nullptr);
}

namespace {

// A solid one-pixel pen copied onto a display's pixels: lines between integer device points,
// each without its last pixel, drawn the same whatever their order.
bool ThinCopyPen(HDC dc) {
  if (GetROP2(dc) != R2_COPYPEN || GetDeviceCaps(dc, TECHNOLOGY) != DT_RASDISPLAY) return false;
  LOGPEN pen{};
  HGDIOBJ obj = GetCurrentObject(dc, OBJ_PEN);
  if (!obj || GetObjectType(obj) != OBJ_PEN || !GetObject(obj, sizeof pen, &pen)) return false;
  if (pen.lopnStyle != UINT(PS_SOLID)) return false;
  if (pen.lopnWidth.x <= 0) return true;
  POINT ends[2] = {{0, 0}, {pen.lopnWidth.x, 0}};
  LPtoDP(dc, ends, 2);
  return std::abs(ends[1].x - ends[0].x) <= 1 && std::abs(ends[1].y - ends[0].y) <= 1;
}

}  // namespace

std::int32_t MapReducePolyline(HDC dc, POINT* points, std::int32_t n) {
  if (!points || n < 3 || !ThinCopyPen(dc)) return n;
  // Repeats of one logical point are one device point: dropped before the costly mapping
  // (a survey line has many records to a logical unit at small scales). What is kept below
  // depends only on the distinct points in their order, so the result is the same.
  std::int32_t distinct = 1;
  for (std::int32_t i = 1; i < n; ++i)
    if (points[i].x != points[distinct - 1].x || points[i].y != points[distinct - 1].y)
      points[distinct++] = points[i];
  n = distinct;
  thread_local std::vector<POINT> dev;
  dev.assign(points, points + n);
  if (!LPtoDP(dc, dev.data(), int(n))) return n;
  std::int32_t out = 0;
  POINT last{};  // device point of the last kept one
  auto keep = [&](std::int32_t i) {
    if (out > 0 && dev[std::size_t(i)].x == last.x && dev[std::size_t(i)].y == last.y) return;
    last = dev[std::size_t(i)];
    points[out++] = points[i];
  };
  std::int32_t start = 0;
  while (start < n) {
    const int column = dev[std::size_t(start)].x;
    std::int32_t end = start + 1, low = start, high = start;
    for (; end < n && dev[std::size_t(end)].x == column; ++end) {
      if (dev[std::size_t(end)].y < dev[std::size_t(low)].y) low = end;
      if (dev[std::size_t(end)].y > dev[std::size_t(high)].y) high = end;
    }
    const int lastY = dev[std::size_t(end - 1)].y;
    // The line's own last pixel is left out, so a final run ending on an extreme it has
    // passed before would lose that pixel: such a run keeps all its points.
    if (end == n && end - start > 2 &&
        (lastY == dev[std::size_t(low)].y || lastY == dev[std::size_t(high)].y)) {
      for (std::int32_t i = start; i < end; ++i) keep(i);
    } else {
      keep(start);
      keep(std::min(low, high));
      keep(std::max(low, high));
      keep(end - 1);
    }
    start = end;
  }
  return out;
}

void MapDrawPolyline(HDC dc, std::int32_t n, float* x, float* y, POINT* buffer,
                     std::int32_t bufferSize) {
  bool always = n < 0;
  if (n == INT32_MIN || !x || !y) return;
  if (always) n = -n;
  if (n == 0) return;
  // Vertices alone miss a line whose segments cross the view from outside it.
  WorldRect extent = ExtentOf(n, x, y);
  ClipBox box;
  if (GetClipBoxWithMargin(&box) && !Within(box, extent)) {
    if (always || MapRectInClip(extent))
      ClipPolyline(box, n, x, y, [=](const std::vector<FloatPoint>& run) {
        auto count = std::int32_t(run.size());
        if (buffer && bufferSize >= count) {
          for (std::int32_t i = 0; i < count; ++i)
            buffer[i] = WorldToLogicalPoint(run[i].x, run[i].y);
          Polyline(dc, buffer, int(MapReducePolyline(dc, buffer, count)));
          return;
        }
        POINT first = WorldToLogicalPoint(run[0].x, run[0].y);
        MoveToEx(dc, first.x, first.y, nullptr);
        for (std::int32_t i = 1; i < count; ++i) {
          POINT p = WorldToLogicalPoint(run[i].x, run[i].y);
          LineTo(dc, p.x, p.y);
        }
      });
    MapWorldToLogical(n, x, y);  // the caller's points are transformed in either case
    return;
  }
  std::int32_t inside = MapWorldToLogical(n, x, y);
  if (!inside && !always && !MapRectInClip(extent)) return;
  if (buffer && bufferSize >= n) {
    for (std::int32_t i = 0; i < n; ++i) buffer[i] = ToPoint(x[i], y[i]);
    Polyline(dc, buffer, int(MapReducePolyline(dc, buffer, n)));
    return;
  }
  MoveToEx(dc, int(x[0]), int(y[0]), nullptr);
  for (std::int32_t i = 1; i < n; ++i) LineTo(dc, int(x[i]), int(y[i]));
}

void MapDrawPolylineGaps(HDC dc, std::int32_t n, float* x, float* y, float dummy,
                         const float* values, POINT* buffer, std::int32_t bufferSize) {
  if (!x || !y || !values) return;
  auto gap = [&](std::int32_t i) { return std::fabs(values[i] - dummy) <= FLT_EPSILON; };
  std::int32_t i = 0;
  while (i < n) {
    while (i < n && gap(i)) ++i;
    std::int32_t start = i;
    while (i < n && !gap(i)) ++i;
    if (i - start >= 2) MapDrawPolyline(dc, i - start, x + start, y + start, buffer, bufferSize);
  }
}

std::int32_t MapPointsToRings(std::int32_t n, FloatPoint* points, POINT* out, INT** counts) {
  *counts = nullptr;
  if (n <= 0) return 0;
  const FloatPoint first = points[0], last = points[n - 1];
  // Markers at both ends are not a closed outline.
  bool closed = n > 1 && !GeoIsBreak(first) && !GeoIsBreak(last) &&
                std::fabs(last.x - first.x) <= FLT_EPSILON &&
                std::fabs(last.y - first.y) <= FLT_EPSILON;
  std::int32_t breaks = 0;
  MapPairsToLogical(n, points, &breaks);
  if (breaks == 0) {
    for (std::int32_t i = 0; i < n; ++i) out[i] = ToPoint(points[i].x, points[i].y);
    return n >= 2 ? 1 : 0;
  }
  auto* ringCounts = static_cast<INT*>(MemAlloc(long(breaks + 1) * long(sizeof(INT))));
  std::int32_t rings = 0, written = 0, run = 0;
  // Leading, trailing and doubled markers leave rings of no or one point: the drawing calls
  // refuse those, so they are dropped with their point.
  auto endRing = [&](std::int32_t count) {
    if (count >= 2)
      ringCounts[rings++] = INT(count);
    else
      written -= count;
  };
  for (std::int32_t i = 0; i < n; ++i) {
    if (GeoIsBreak(points[i])) {
      endRing(run);
      run = 0;
      continue;
    }
    out[written++] = ToPoint(points[i].x, points[i].y);
    ++run;
  }
  endRing(closed ? run - 1 : run);
  if (rings == 0) ringCounts = static_cast<INT*>(MemFree(ringCounts));
  *counts = ringCounts;
  return rings;
}

void MapDrawPolygon(HDC dc, std::int32_t n, FloatPoint* points, BOOL filled) {
  if (n <= 0 || n > kMapPolygonPointLimit || !points) return;
  ClipBox box;
  if (GetClipBoxWithMargin(&box) && !Within(box, ExtentOfPairs(n, points))) {
    std::vector<FloatPoint>& clipped = ClipRings(box, n, points, filled);
    std::int32_t breaks = 0;
    MapPairsToLogical(n, points, &breaks);  // the caller's points are transformed in either case
    if (clipped.size() < 2) return;
    points = clipped.data();
    n = std::int32_t(clipped.size());
  }
  POINT* pts = Scratch(n).data();
  INT* counts = nullptr;
  std::int32_t rings = MapPointsToRings(n, points, pts, &counts);
  if (rings == 0) return;
  if (!counts)
    DrawOneRing(dc, pts, int(n), filled);
  else if (rings == 1)
    DrawOneRing(dc, pts, counts[0], filled);
  else
    DrawRings(dc, pts, counts, int(rings), filled);
  MemFree(counts);
}

PointBuffer* PointBufferCreate(PointBuffer* buffer) {
  if (!buffer) buffer = static_cast<PointBuffer*>(MemAlloc(long(sizeof(PointBuffer))));
  *buffer = PointBuffer{};
  return buffer;
}

void PointBufferDelete(PointBuffer* buffer, int flags) {
  if (!buffer) return;
  MemFree(buffer->points);
  *buffer = PointBuffer{};
  if (flags & 1) MemFree(buffer);
}

FloatPoint* PointBufferPoints(PointBuffer* buffer) { return buffer->points; }

int PointBufferReserve(PointBuffer* buffer, std::int32_t extra) {
  std::int64_t needed = std::int64_t(buffer->count) + std::max<std::int32_t>(extra, 0);
  if (buffer->capacity < needed) return Reallocate(buffer, needed);
  return buffer->points != nullptr;
}

int PointBufferGrow(PointBuffer* buffer, std::int32_t index, std::int32_t total) {
  if (buffer->count < buffer->capacity) return buffer->points != nullptr;
  double estimate = (double(buffer->count) + 1) * total * 1.1 / (double(index) + 1);
  auto capacity = std::int64_t(std::min(estimate, double(INT32_MAX) + 1));
  return Reallocate(buffer, std::max<std::int64_t>(capacity, std::int64_t(buffer->count) + 1));
}

std::int32_t PointBufferDensify(PointBuffer* buffer, std::int32_t n, const FloatPoint* points,
                                float step) {
  if (step == 0 || n <= 0 || !points) return 0;
  buffer->count = 0;
  const FloatPoint* previous = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    const FloatPoint& p = points[i];
    if (previous && !GeoIsBreak(p)) {
      AppendStepped(buffer, *previous, p, step);
    } else {
      PointBufferGrow(buffer, i, n);
      Append(buffer, p);
    }
    previous = GeoIsBreak(p) ? nullptr : &p;
  }
  return buffer->count;
}

LPCSTR ViewChooseLanguageText(LPCSTR primary, LPCSTR alternate) {
  if (Options().altLanguage && alternate) {
    for (const char* p = alternate; *p; ++p)
      if (!std::isspace(static_cast<unsigned char>(*p))) return alternate;
  }
  return primary ? primary : "";
}

void ViewDrawMapText(HDC dc, float x, float y, LPCSTR text, SHORT anchor) {
  MapWorldToLogical(1, &x, &y);
  TextDrawAnchored(dc, int(x), int(y), text, anchor);
}

void ViewDrawRotatedMapText(HDC dc, float x, float y, LPCSTR text, SHORT height, SHORT weight,
                            float angle, SHORT anchor) {
  MapWorldToLogical(1, &x, &y);
  TextDrawAt(dc, int(x), int(y), text, weight, height, angle, anchor);
}

void PrintGetPageSizeMm(HDC dc, int* width, int* height) {
  if (width) *width = GetDeviceCaps(dc, HORZSIZE);
  if (height) *height = GetDeviceCaps(dc, VERTSIZE);
}

void PrintGetPageSizePixels(HDC dc, int* width, int* height) {
  if (width) *width = GetDeviceCaps(dc, HORZRES);
  if (height) *height = GetDeviceCaps(dc, VERTRES);
}

void ViewGetOutputSizeMm(HWND window, HDC dc, const ConfigBlock& config, float size[2]) {
  int mmX = 0, mmY = 0;
  PrintGetPageSizeMm(dc, &mmX, &mmY);
  if (!window) {
    size[0] = float(mmX);
    size[1] = float(mmY);
    return;
  }
  int pxX = 0, pxY = 0;
  PrintGetPageSizePixels(dc, &pxX, &pxY);
  RECT client{};
  GetClientRect(window, &client);
  // Pixels per millimetre as a fraction: whole pixels would be a quarter off at 96 dpi.
  double perMmX = mmX > 0 ? double(pxX) / mmX : 0, perMmY = mmY > 0 ? double(pxY) / mmY : 0;
  size[0] = perMmX > 0 ? float((client.right - client.left) / perMmX * config.monitorScaleX) : 0;
  size[1] = perMmY > 0 ? float((client.bottom - client.top) / perMmY * config.monitorScaleY) : 0;
}
