// Regions and clipping: region objects in device units, the DC's clip region, and the
// visibility tests.
#include <QPainterPath>
#include <QPolygon>

#include "platform/gdi/gdi_internal.h"

using namespace kp;

namespace {

// Keeps region objects and a DC's clip as QRegion values in device units. Handles are resolved to
// objects first, and a call that cannot resolve a handle it needs fails without changing anything.
// The DC holds its own copy of the clip, with hasClip telling an empty clip (nothing visible) from
// none (the whole surface). Calls that take or return logical coordinates convert them through the
// DC's mapping. The base clip is not part of the stored clip; GetClipBox, PtVisible and
// RectVisible intersect with it when they are asked.
GdiRegion* RegionOf(HRGN h) { return GdiFindAs<GdiRegion>(h, OBJ_REGION); }

// Accepts corners in either order and leaves out the right and bottom edges, which QRect counts as
// inside. Box(10, 5, 2, 9) covers x 2..9 and y 5..8; equal edges give an empty rectangle.
QRect Box(int l, int t, int r, int b) {
  return QRect(QPoint(std::min(l, r), std::min(t, b)),
               QPoint(std::max(l, r) - 1, std::max(t, b) - 1));
}

int Kind(const QRegion& r) {
  // Tested first, because an empty region has no rectangles and would otherwise count as complex.
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN NewRegion(const QRegion& r) {
  auto g = std::make_unique<GdiRegion>();
  g->type = OBJ_REGION;
  g->rgn = r;
  return static_cast<HRGN>(GdiAddObject(std::move(g)));
}

// The DC's clip in device units: its own region, or the whole surface when it has none.
QRegion CurrentClip(Dc* d) {
  if (d->st.hasClip) return d->st.clip;
  return QRegion(QRect(0, 0, DcWidth(d), DcHeight(d)));
}

int SetClip(Dc* d, const QRegion& r) {
  d->st.hasClip = true;
  d->st.clip = r;
  return Kind(r);
}

RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(QRegion(Box(l, t, r, b))); }
HRGN CreateRectRgnIndirect(LPCRECT r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  return NewRegion(QRegion(Box(l, t, r, b), QRegion::Ellipse));
}

HRGN CreatePolygonRgn(const POINT* pts, int n, int mode) {
  if (!pts || n < 3) return nullptr;
  QPolygon poly;
  for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
  return NewRegion(QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  GdiRegion* g = RegionOf(h);
  if (!g) return FALSE;
  g->rgn = QRegion(Box(l, t, r, b));
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  GdiRegion *gd = RegionOf(dest), *ga = RegionOf(a), *gb = RegionOf(b);
  if (!gd || !ga || (mode != RGN_COPY && !gb)) return ERROR;
  // Built apart from the destination, so `dest` may be the same region as `a` or `b`, and an
  // unknown mode leaves it untouched.
  QRegion r;
  switch (mode) {
    case RGN_AND: r = ga->rgn & gb->rgn; break;
    case RGN_OR: r = ga->rgn | gb->rgn; break;
    case RGN_XOR: r = ga->rgn ^ gb->rgn; break;
    case RGN_DIFF: r = ga->rgn - gb->rgn; break;
    case RGN_COPY: r = ga->rgn; break;
    default: return ERROR;
  }
  gd->rgn = r;
  return Kind(r);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  GdiRegion *ga = RegionOf(a), *gb = RegionOf(b);
  return ga && gb && ga->rgn == gb->rgn;
}

int OffsetRgn(HRGN h, int dx, int dy) {
  GdiRegion* g = RegionOf(h);
  if (!g) return ERROR;
  g->rgn.translate(dx, dy);
  return Kind(g->rgn);
}

int GetRgnBox(HRGN h, LPRECT r) {
  GdiRegion* g = RegionOf(h);
  if (!g || !r) return ERROR;
  *r = g->rgn.isEmpty() ? RECT{} : ToRect(g->rgn.boundingRect());
  return Kind(g->rgn);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  GdiRegion* g = RegionOf(h);
  return g && g->rgn.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN h, LPCRECT r) {
  GdiRegion* g = RegionOf(h);
  return g && r && g->rgn.intersects(Box(r->left, r->top, r->right, r->bottom));
}

int SelectClipRgn(HDC dc, HRGN rgn) {
  Dc* d = DcFind(dc);
  if (!d) return ERROR;
  // A null handle removes the clip; one that is not null but finds no region is an error.
  GdiRegion* g = rgn ? RegionOf(rgn) : nullptr;
  if (rgn && !g) return ERROR;
  QRegion copy = g ? g->rgn : QRegion();
  GdiCall c{"SelectClipRgn", {}, {}, {}};
  for (const QRect& r : copy)
    c.points.insert(c.points.end(),
                    {POINT{r.left(), r.top()}, POINT{r.right() + 1, r.bottom() + 1}});
  // The replay makes a temporary region and deletes it at once, which works because selecting
  // copies it. `has` is captured because a null handle and an empty region both give no points,
  // yet one lifts the clip and the other hides everything.
  GdiRecord(d, c, [copy, has = g != nullptr](HDC t) {
    HRGN h = has ? NewRegion(copy) : nullptr;
    SelectClipRgn(t, h);
    if (h) DeleteObject(h);
  });
  int kind;
  if (!g) {
    d->st.hasClip = false;
    d->st.clip = QRegion();
    kind = SIMPLEREGION;
  } else {
    kind = SetClip(d, copy);
  }
  GdiNotify(d, c);
  return kind;
}

int GetClipRgn(HDC dc, HRGN rgn) {
  Dc* d = DcFind(dc);
  GdiRegion* g = RegionOf(rgn);
  if (!d || !g) return -1;
  if (!d->st.hasClip) return 0;
  g->rgn = d->st.clip;
  return 1;
}

namespace {

int ClipRect(HDC dc, const char* name, int l, int t, int r, int b, bool exclude,
             int (*again)(HDC, int, int, int, int)) {
  Dc* d = DcFind(dc);
  if (!d) return ERROR;
  GdiCall c{name, {l, t, r, b}, {}, {}};
  // Replays the public call with the logical coordinates, so the mapping of the DC it is replayed
  // on applies, not this one's.
  GdiRecord(d, c, [=](HDC h) { again(h, l, t, r, b); });
  QRegion box(MapRectToDevice(d, l, t, r, b));
  // Without a clip this starts from the whole surface, so excluding the left 10 columns of a
  // 100-pixel-wide surface leaves a clip of the other 90.
  QRegion cur = CurrentClip(d);
  int kind = SetClip(d, exclude ? cur - box : cur & box);
  GdiNotify(d, c);
  return kind;
}

}  // namespace

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
  return ClipRect(dc, "IntersectClipRect", l, t, r, b, false, IntersectClipRect);
}
int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
  return ClipRect(dc, "ExcludeClipRect", l, t, r, b, true, ExcludeClipRect);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  Dc* d = DcFind(dc);
  if (!d) return ERROR;
  // With no clip there is nothing to move, and none is created.
  if (!d->st.hasClip) return SIMPLEREGION;
  d->st.clip.translate(MapLenX(d, dx) * (MapScaleX(d) < 0 ? -1 : 1),
                       MapLenY(d, dy) * (MapScaleY(d) < 0 ? -1 : 1));
  return Kind(d->st.clip);
}

int GetClipBox(HDC dc, LPRECT rect) {
  Dc* d = DcFind(dc);
  if (!d || !rect) return ERROR;
  QRegion vis = CurrentClip(d);
  if (d->hasBaseClip) vis &= d->baseClip;
  if (vis.isEmpty()) {
    *rect = RECT{};
    return NULLREGION;
  }
  QRect b = vis.boundingRect();
  POINT a = MapDpToLp(d, POINT{b.left(), b.top()});
  // The exclusive corner is mapped, not the last pixel: a clip over columns 0..99 converts 0 and
  // 100, which keeps its full width.
  POINT z = MapDpToLp(d, POINT{b.right() + 1, b.bottom() + 1});
  // In the logical orientation of the DC: in a y-up mode top is above bottom.
  *rect = RECT{std::min(a.x, z.x), a.y, std::max(a.x, z.x), z.y};
  if (MapScaleY(d) > 0 && rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
  return Kind(vis);
}

BOOL PtVisible(HDC dc, int x, int y) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  POINT p = MapLpToDp(d, POINT{x, y});
  QRegion vis = CurrentClip(d);
  if (d->hasBaseClip) vis &= d->baseClip;
  return vis.contains(QPoint(p.x, p.y));
}

BOOL RectVisible(HDC dc, LPCRECT r) {
  Dc* d = DcFind(dc);
  if (!d || !r) return FALSE;
  QRegion vis = CurrentClip(d);
  if (d->hasBaseClip) vis &= d->baseClip;
  return vis.intersects(MapRectToDevice(d, r->left, r->top, r->right, r->bottom));
}
