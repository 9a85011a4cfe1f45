// Mapping modes: window and viewport origins and extents, logical to device and back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"

using namespace kp;

namespace {

// Rounds num/den to the nearest integer, halves away from zero, as the mapping does.
long RoundDiv(long long num, long long den) {
  // Moves the sign into the numerator, so the code below tests one sign only.
  if (den < 0) num = -num, den = -den;
  // A zero extent gives 0 instead of a division trap.
  if (den == 0) return 0;
  // The same quotient in 32 bits where it fits: every point drawn passes here, and a 64-bit
  // division costs several times as much.
  if (num > -0x80000000LL && num < 0x80000000LL && den < 0x80000000LL) {
    const auto a = std::uint32_t(num >= 0 ? num : -num), d = std::uint32_t(den);
    const std::uint32_t q = (a + d / 2) / d;  // below 2^32: a and d / 2 are below 2^31
    return num >= 0 ? long(q) : -long(q);
  }
  // Works on the magnitude because integer division cuts towards zero: -7 over 2 becomes -((7 + 1)
  // / 2) = -4, mirroring 7 over 2 = 4.
  return num >= 0 ? long((num + den / 2) / den) : -long((-num + den / 2) / den);
}

// Device and logical co-ordinates are 32-bit: a result beyond stays at the edge.
LONG Clamp32(long long v) { return LONG(std::clamp<long long>(v, -0x7FFFFFFFLL, 0x7FFFFFFFLL)); }

bool Scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// Keeps one unit the same size on both axes, shrinking the viewport extent of the axis
// with the larger scale.
void FitIsotropic(DcState& s) {
  // The window extents must not be zero here; SetSize refuses zeros before calling. With a window
  // of 100 by 100 and a viewport of 200 by 100 the scales are 2 and 1, so the viewport width
  // shrinks to 100. The sign of the shrunk extent is kept, and with it the direction of the axis.
  if (s.mapMode != MM_ISOTROPIC) return;
  double sx = std::abs(double(s.vpExt.cx) / s.winExt.cx);
  double sy = std::abs(double(s.vpExt.cy) / s.winExt.cy);
  if (sx < sy) {
    long v = std::lround(std::abs(double(s.winExt.cy)) * sx);
    s.vpExt.cy = s.vpExt.cy < 0 ? -v : v;
  } else if (sy < sx) {
    long v = std::lround(std::abs(double(s.winExt.cx)) * sy);
    s.vpExt.cx = s.vpExt.cx < 0 ? -v : v;
  }
}

// Logical units in an inch for the fixed modes. The 0 for other modes tells MapSetDefaultExtents
// that there is no fixed scale.
int UnitsPerInch(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}

}  // namespace

void kp::MapSetDefaultExtents(Dc* d) {
  DcState& s = d->st;
  // Isotropic mode starts out with the extents of MM_LOMETRIC, which SetSize can then change.
  int units = UnitsPerInch(s.mapMode == MM_ISOTROPIC ? MM_LOMETRIC : s.mapMode);
  if (s.mapMode == MM_TEXT) {
    s.winExt = SIZE{1, 1};
    s.vpExt = SIZE{1, 1};
  } else if (units) {
    s.winExt = SIZE{units, units};
    // The negative height makes logical y grow upwards. In MM_TWIPS at 96 dpi, y = 1440 lands at
    // -96, one inch above the origin.
    s.vpExt = SIZE{d->caps.dpiX, -d->caps.dpiY};
  }
}

// Widened to 64 bits before subtracting, so distant points do not overflow. The viewport origin is
// added after rounding, so moving it shifts a drawing by whole pixels without changing its shape.
POINT kp::MapLpToDp(const Dc* d, POINT p) {
  const DcState& s = d->st;
  return POINT{
      Clamp32(RoundDiv(((long long)p.x - s.winOrg.x) * s.vpExt.cx, s.winExt.cx) + s.vpOrg.x),
      Clamp32(RoundDiv(((long long)p.y - s.winOrg.y) * s.vpExt.cy, s.winExt.cy) + s.vpOrg.y)};
}

// The same steps with the extents exchanged. Going there and back is not exact: at 1440 units to
// 96 pixels, 7 units round to pixel 0, which maps back to 0.
POINT kp::MapDpToLp(const Dc* d, POINT p) {
  const DcState& s = d->st;
  return POINT{
      Clamp32(RoundDiv(((long long)p.x - s.vpOrg.x) * s.winExt.cx, s.vpExt.cx) + s.winOrg.x),
      Clamp32(RoundDiv(((long long)p.y - s.vpOrg.y) * s.winExt.cy, s.vpExt.cy) + s.winOrg.y)};
}

// Lengths leave out the origins and the axis direction; only the scale counts.
int kp::MapLenX(const Dc* d, int len) {
  return int(std::labs(RoundDiv((long long)len * d->st.vpExt.cx, d->st.winExt.cx)));
}
int kp::MapLenY(const Dc* d, int len) {
  return int(std::labs(RoundDiv((long long)len * d->st.vpExt.cy, d->st.winExt.cy)));
}
// Not rounded, unlike the point and length mapping, so font sizes can round once at the end.
double kp::MapScaleX(const Dc* d) { return double(d->st.vpExt.cx) / d->st.winExt.cx; }
double kp::MapScaleY(const Dc* d) { return double(d->st.vpExt.cy) / d->st.winExt.cy; }

// The corners are sorted after mapping, since a negative scale swaps them. Width is the plain
// difference: edges at 0 and 10 cover pixels 0 to 9, and equal edges give an empty rectangle.
QRect kp::MapRectToDevice(const Dc* d, int l, int t, int r, int b) {
  POINT a = MapLpToDp(d, POINT{l, t});
  POINT c = MapLpToDp(d, POINT{r, b});
  int x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x);
  int y0 = std::min(a.y, c.y), y1 = std::max(a.y, c.y);
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

int SetMapMode(HDC dc, int mode) {
  Dc* d = DcFind(dc);
  if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  GdiCall c{"SetMapMode", {mode}, {}, {}};
  // The result of GdiRecord is not used: a metafile DC is changed as well, so that later queries
  // on it see the new mode.
  GdiRecord(d, c, [mode](HDC t) { SetMapMode(t, mode); });
  int old = d->st.mapMode;
  d->st.mapMode = mode;
  // Anisotropic keeps the extents of the mode before it.
  if (mode != MM_ANISOTROPIC) MapSetDefaultExtents(d);
  GdiNotify(d, c);
  return old;
}

int GetMapMode(HDC dc) {
  Dc* d = DcFind(dc);
  return d ? d->st.mapMode : 0;
}

namespace {

using PointField = POINT DcState::*;
using SizeField = SIZE DcState::*;

// Shared by the four origin setters. `again` is the public function to call at replay; an offset
// is recorded as an offset, so it moves whatever origin the playing DC has then.
BOOL SetPoint(HDC dc, const char* name, PointField f, int x, int y, bool offset, LPPOINT old,
              BOOL (*again)(HDC, int, int, LPPOINT)) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  GdiCall c{name, {x, y}, {}, {}};
  GdiRecord(d, c, [again, x, y](HDC t) { again(t, x, y, nullptr); });
  POINT& p = d->st.*f;
  if (old) *old = p;
  p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
  GdiNotify(d, c);
  return TRUE;
}

BOOL SetSize(HDC dc, const char* name, SizeField f, int x, int y, LPSIZE old,
             BOOL (*again)(HDC, int, int, LPSIZE)) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  SIZE& s = d->st.*f;
  // Filled in before the checks, so the caller gets the old extent even when the call is ignored
  // or refused.
  if (old) *old = s;
  if (!Scalable(d->st.mapMode)) return TRUE;  // the fixed modes ignore extents
  // Both extents serve as divisors, in one direction of the mapping or the other.
  if (x == 0 || y == 0) return FALSE;
  GdiCall c{name, {x, y}, {}, {}};
  GdiRecord(d, c, [again, x, y](HDC t) { again(t, x, y, nullptr); });
  s = SIZE{x, y};
  // Runs after either extent changes, so order matters in isotropic mode: the viewport is fitted
  // to the window extent of that moment. Setting the window first keeps the viewport from being
  // shrunk for the old one.
  FitIsotropic(d->st);
  GdiNotify(d, c);
  return TRUE;
}

BOOL GetPoint(HDC dc, PointField f, LPPOINT out) {
  Dc* d = DcFind(dc);
  if (!d || !out) return FALSE;
  *out = d->st.*f;
  return TRUE;
}

BOOL GetSize(HDC dc, SizeField f, LPSIZE out) {
  Dc* d = DcFind(dc);
  if (!d || !out) return FALSE;
  *out = d->st.*f;
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return SetPoint(dc, "SetWindowOrgEx", &DcState::winOrg, x, y, false, old, SetWindowOrgEx);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return SetPoint(dc, "SetViewportOrgEx", &DcState::vpOrg, x, y, false, old, SetViewportOrgEx);
}
BOOL OffsetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return SetPoint(dc, "OffsetWindowOrgEx", &DcState::winOrg, x, y, true, old, OffsetWindowOrgEx);
}
BOOL OffsetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return SetPoint(dc, "OffsetViewportOrgEx", &DcState::vpOrg, x, y, true, old, OffsetViewportOrgEx);
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT p) { return GetPoint(dc, &DcState::winOrg, p); }
BOOL GetViewportOrgEx(HDC dc, LPPOINT p) { return GetPoint(dc, &DcState::vpOrg, p); }
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old) {
  return SetSize(dc, "SetWindowExtEx", &DcState::winExt, x, y, old, SetWindowExtEx);
}
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old) {
  return SetSize(dc, "SetViewportExtEx", &DcState::vpExt, x, y, old, SetViewportExtEx);
}
BOOL GetWindowExtEx(HDC dc, LPSIZE s) { return GetSize(dc, &DcState::winExt, s); }
BOOL GetViewportExtEx(HDC dc, LPSIZE s) { return GetSize(dc, &DcState::vpExt, s); }

// Converts in place. A count of zero or less succeeds and touches nothing, even with a null array;
// LPtoDP follows the same rule.
BOOL DPtoLP(HDC dc, LPPOINT pts, int count) {
  Dc* d = DcFind(dc);
  if (!d || (count > 0 && !pts)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = MapDpToLp(d, pts[i]);
  return TRUE;
}

BOOL LPtoDP(HDC dc, LPPOINT pts, int count) {
  Dc* d = DcFind(dc);
  if (!d || (count > 0 && !pts)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = MapLpToDp(d, pts[i]);
  return TRUE;
}
