// Lines and shapes: current position, polylines, polygons, rectangles, ellipses and arcs.
#include <QPainterPath>
#include <cmath>
#include <optional>

#include "platform/gdi/gdi_clip.h"
#include "platform/gdi/gdi_page.h"
#include "platform/gdi/gdi_raster.h"

using namespace kp;

namespace {

// Maps one logical point to a whole device pixel. The stroking and path code below works on such
// points, so mapping happens before any clipping or width handling.
QPoint Dev(const Dc* d, int x, int y) {
  POINT p = MapLpToDp(d, POINT{x, y});
  return QPoint(p.x, p.y);
}

std::vector<POINT> Points(const POINT* pts, int n) { return std::vector<POINT>(pts, pts + n); }

// A one-pixel pen is Qt's cosmetic line on pixels, and one device unit wide on a page.
QPen QtPen(const PenInfo& pen, bool dashes, bool page = false) {
  QPen p(QColor(pen.colour), pen.width <= 1 ? 0 : pen.width, Qt::SolidLine, Qt::RoundCap,
         Qt::RoundJoin);
  if (page && pen.width <= 1) p = PageThinPen(pen.colour);
  if (!dashes) return p;
  // Qt measures dash patterns in pen widths and reads them as dash, gap, dash, gap. At width 1,
  // {18, 6} gives 18 pixels of line and 6 of gap. Other styles leave the pen solid.
  switch (pen.style) {
    case PS_DASH: p.setDashPattern({18, 6}); break;
    case PS_DOT: p.setDashPattern({3, 3}); break;
    case PS_DASHDOT: p.setDashPattern({9, 6, 3, 6}); break;
    case PS_DASHDOTDOT: p.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
  }
  return p;
}

constexpr double kReach = 1 << 14;  // device pixels beyond the visible area drawn unclipped

// A one-pixel line cut to what `box` shows; the pen style keeps its phase along the line.
void LineClipped(PixelWriter& w, const QRect& box, QPoint a, QPoint b, const PenInfo& pen, QRgb gap,
                 bool opaque, int* phase) {
  // Steps along the longer axis, which is the unit the style phase counts in: (0,0) to (10,4)
  // counts 10.
  int major = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
  // The two extra pixels put cut ends just outside the box, so rounding them to whole pixels does
  // not show.
  QRectF guard = QRectF(box).adjusted(-2, -2, 2, 2);
  if (guard.contains(a) && guard.contains(b)) {
    RasterLine(w, a, b, pen.style, pen.colour, gap, opaque, phase);
    return;
  }
  // Cutting works on fractions. Lines wholly inside take the branch above, where their exact
  // integer ends decide which pixels are hit.
  QPointF fa(a), fb(b);
  double t0 = 0, t1 = 1;
  if (ClipSegment(&fa, &fb, guard, &t0, &t1)) {
    // The cut piece starts further along the pattern. From x = -1002 to 998 with the guard's left
    // edge at -2, t0 is 0.5 and major 2000, so it starts 1000 steps in. It uses a copy, because
    // the caller's phase moves on by the full major even when nothing of the line shows.
    int p = *phase + int(t0 * major);
    RasterLine(w, fa.toPoint(), fb.toPoint(), pen.style, pen.colour, gap, opaque, &p);
  }
  *phase += major;
}

// The segments of a wide line that come near `box`, each cut to its reach.
std::vector<QPolygon> NearPieces(const QPolygon& poly, bool closed, const QRect& box, int width) {
  // A line near enough comes back as one polygon, which keeps its joins. Callers recognise this
  // case by a single piece with as many points as they passed in.
  if (WithinReach(QPolygonF(poly), QRectF(box), kReach)) return {poly};
  std::vector<QPolygon> out;
  // The margin of twice the width keeps the round caps at the cut ends out of view.
  QRectF guard = QRectF(box).adjusted(-2 * width, -2 * width, 2 * width, 2 * width);
  int n = int(poly.size());
  // When closed, one extra turn joins the last point to the first through i % n: three points give
  // 0-1, 1-2 and 2-0. Segments that miss the guard add nothing, so the result may be empty.
  for (int i = 1; i < n + (closed ? 1 : 0); ++i) {
    QPointF a = poly[i - 1], b = poly[i % n];
    if (ClipSegment(&a, &b, guard)) out.push_back(QPolygon({a.toPoint(), b.toPoint()}));
  }
  return out;
}

// A one-pixel line on a page: through the centres of the pixels the line takes.
void PageThinStroke(const DcTarget& t, const std::vector<QPoint>& pts, bool closed,
                    const PenInfo& pen, QRgb gap, bool opaque) {
  QPolygon poly(QList<QPoint>(pts.begin(), pts.end()));
  std::vector<QPolygon> pieces = NearPieces(poly, closed, t.clip.boundingRect(), 1);
  bool whole = pieces.size() == 1 && pieces[0].size() == poly.size();
  PagePaint(t, [&](QPainter& p) {
    // Pixel (3,4) has its centre at (3.5,4.5), hence the half-pixel shift.
    p.translate(0.5, 0.5);
    p.setBrush(Qt::NoBrush);
    auto draw = [&] {
      if (whole && closed)
        p.drawPolygon(poly);
      else
        for (const QPolygon& piece : pieces) p.drawPolyline(piece);
    };
    // In opaque mode the gaps of a styled pen show the background colour. A solid line in that
    // colour goes first and the dashes go over it, so this order matters.
    if (opaque && pen.style != PS_SOLID) {
      p.setPen(PageThinPen(gap));
      draw();
    }
    p.setPen(QtPen(pen, true, true));
    draw();
  });
}

// Strokes joined device points: one-pixel pens exactly, wider ones with Qt.
void Stroke(Dc* d, const std::vector<QPoint>& pts, bool closed) {
  PenInfo pen = DcPen(d);
  // A null pen or a single point draws nothing, and the targets are not visited at all.
  if (pen.null || pts.size() < 2) return;
  QRgb gap = ColourToRgb(ColourResolve(d, d->st.bkColour));
  bool opaque = d->st.bkMode == OPAQUE;
  int rop = d->st.rop2;
  DcForTargets(d, [&](const DcTarget& t) {
    QRect box = t.clip.boundingRect();
    if (pen.width <= 1) {
      // Needed only for page targets with a raster operation other than a plain copy. It is
      // declared before the writer, so it is set up first and destroyed after the writer is gone.
      std::optional<PagePatch> patch;
      if (t.page && rop != R2_COPYPEN) {
        QPolygon all(QList<QPoint>(pts.begin(), pts.end()));
        patch.emplace(t, all.boundingRect());
      }
      PixelWriter w(t, rop);
      // One phase runs through all segments, so the pattern carries on round corners: after a
      // 10-step segment the next begins at 10. It restarts at 0 for each target, which keeps the
      // pattern the same in every window the line crosses.
      int phase = 0;
      for (std::size_t i = 1; i < pts.size(); ++i)
        LineClipped(w, box, pts[i - 1], pts[i], pen, gap, opaque, &phase);
      if (closed) LineClipped(w, box, pts.back(), pts.front(), pen, gap, opaque, &phase);
      if (t.page && rop == R2_COPYPEN) PageThinStroke(t, pts, closed, pen, gap, opaque);
      return;
    }
    QPolygon poly(QList<QPoint>(pts.begin(), pts.end()));
    std::vector<QPolygon> pieces = NearPieces(poly, closed, box, pen.width);
    bool whole = pieces.size() == 1 && pieces[0].size() == poly.size();
    QRect bounds;
    for (const QPolygon& piece : pieces) bounds |= piece.boundingRect();
    // The stroke reaches half its width beyond the points; a full width on each side also leaves
    // room for rounding.
    bounds.adjust(-pen.width, -pen.width, pen.width, pen.width);
    RasterPaint(t, rop, bounds, [&](QPainter& p) {
      // No dashes are asked for, so wide pens stroke solid here whatever their style, and the gap
      // colour plays no part.
      p.setPen(QtPen(pen, false));
      p.setBrush(Qt::NoBrush);
      if (whole && closed)
        p.drawPolygon(poly);
      else
        for (const QPolygon& piece : pieces) p.drawPolyline(piece);
    });
  });
}

// Fills and outlines a Qt path in device units, in one pass so a raster operation sees
// each pixel once.
void PaintPath(Dc* d, const QPainterPath& path, const QPainterPath& line, bool fill, bool outline) {
  QBrush brush = fill ? DcQtBrush(d, d->st.brush) : QBrush(Qt::NoBrush);
  PenInfo pen = outline ? DcPen(d) : PenInfo{};
  // With neither brush nor pen there is nothing to paint, so no target is touched.
  if (brush.style() == Qt::NoBrush && pen.null) return;
  // The painted area must take in the outline as well as the fill: a pen 5 wide grows the bounds
  // by 6 on each side.
  int grow = pen.null ? 1 : pen.width + 1;
  QRect bounds = path.boundingRect().toAlignedRect().adjusted(-grow, -grow, grow, grow);
  QRgb gap = ColourToRgb(ColourResolve(d, d->st.bkColour));
  bool opaqueGaps = d->st.bkMode == OPAQUE && pen.style != PS_SOLID;
  DcForTargets(d, [&](const DcTarget& t) {
    RasterPaint(t, d->st.rop2, bounds, [&](QPainter& p) {
      // The fill uses `path` without a pen. The outline follows separately along `line`, which may
      // lie half a pixel further in.
      p.setPen(Qt::NoPen);
      p.setBrush(brush);
      p.drawPath(path);
      if (pen.null) return;
      p.setBrush(Qt::NoBrush);
      bool page = PageIsPage(p);
      // Same order as for thin page lines: first a solid outline in the background colour, then
      // the dashed pen on top, so the gaps come out filled.
      if (opaqueGaps) {
        PenInfo solid = pen;
        solid.colour = gap;
        p.setPen(QtPen(solid, false, page));
        p.drawPath(line);
      }
      p.setPen(QtPen(pen, true, page));
      p.drawPath(line);
    });
  });
}

// A shape's bounding box in device units, right and bottom excluded: the area its fill
// covers. Its outline runs through the centres of the outermost pixels; an inside-frame pen
// moves inwards.
QRectF ShapeBox(Dc* d, int l, int t, int r, int b) {
  QRect box = MapRectToDevice(d, l, t, r, b);
  PenInfo pen = DcPen(d);
  QRectF f(box);
  if (!pen.null && pen.insideFrame && pen.width > 1) {
    // Moving the box in by half the pen's width keeps the stroke within the shape: a pen 6 wide
    // moves each side by 3.
    qreal h = pen.width / 2.0;
    f.adjust(h, h, -h, -h);
  }
  return f;
}

// A box from 0 to 10 covers pixels 0 to 9. The outline then runs from 0.5 to 9.5, the centres of
// the first and last pixel.
QRectF LineBox(const QRectF& box) { return box.adjusted(0.5, 0.5, -0.5, -0.5); }

// Degrees counter-clockwise from the positive x axis, as Qt's arcs count them. Device y grows
// downwards, so the y difference is reversed: a point straight above the centre gives 90.
double AngleOf(QPointF c, QPoint p) {
  return std::atan2(c.y() - p.y(), p.x() - c.x()) * 180.0 / M_PI;
}

enum class ArcKind { Arc, Pie, Chord };

// The start and end points only give directions from the centre, so they need not lie on the
// ellipse.
BOOL ArcShape(Dc* d, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  QRectF box = ShapeBox(d, l, t, r, b);
  QPointF c = box.center();
  double a0 = AngleOf(c, Dev(d, xs, ys));
  double a1 = AngleOf(c, Dev(d, xe, ye));
  // The arc runs counter-clockwise from start to end, so the span must end up positive. Start 90
  // and end 0 give -90, raised to 270; equal directions give 0, raised to 360, the full ellipse.
  double span = a1 - a0;
  while (span <= 0) span += 360.0;
  // Built twice with the same angles, once on the fill's box and once on the outline's.
  auto shape = [&](const QRectF& bx) {
    QPainterPath path;
    if (kind == ArcKind::Pie) {
      path.moveTo(bx.center());
      path.arcTo(bx, a0, span);
      path.closeSubpath();
    } else {
      // Moves to the arc's first point without drawing, since arcTo would otherwise join it to the
      // path's current position with a line.
      path.arcMoveTo(bx, a0);
      path.arcTo(bx, a0, span);
      if (kind == ArcKind::Chord) path.closeSubpath();
    }
    return path;
  };
  PaintPath(d, shape(box), shape(LineBox(box)), kind != ArcKind::Arc, true);
  return TRUE;
}

GdiCall Call(const char* name, std::vector<long> args, std::vector<POINT> pts = {}) {
  return GdiCall{name, std::move(args), std::move(pts), {}};
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  GdiCall c = Call("MoveToEx", {x, y});
  // The result is ignored on purpose of flow: a recording DC must still move its own position and
  // fill `old`. The replay passes null, because the caller's pointer may no longer be valid by
  // then.
  GdiRecord(d, c, [x, y](HDC h) { MoveToEx(h, x, y, nullptr); });
  if (old) *old = d->st.cur;
  d->st.cur = POINT{x, y};
  GdiNotify(d, c);
  return TRUE;
}

// Packs the old position with x in the low word and y in the high one, each cut to 16 bits: (3,5)
// gives 0x00050003. A result of 0 means failure or an old position of (0,0).
DWORD MoveTo(HDC dc, int x, int y) {
  POINT old;
  if (!MoveToEx(dc, x, y, &old)) return 0;
  return DWORD(MAKELONG(WORD(old.x), WORD(old.y)));
}

BOOL LineTo(HDC dc, int x, int y) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  GdiCall c = Call("LineTo", {x, y});
  // A recorded line is not drawn, yet the position moves all the same so that later calls start
  // from the right point.
  if (GdiRecord(d, c, [x, y](HDC h) { LineTo(h, x, y); })) {
    d->st.cur = POINT{x, y};
    return TRUE;
  }
  Stroke(d, {Dev(d, d->st.cur.x, d->st.cur.y), Dev(d, x, y)}, false);
  // Moved only after the stroke, which takes its start from the old position.
  d->st.cur = POINT{x, y};
  GdiNotify(d, c);
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* pts, int n) {
  Dc* d = DcFind(dc);
  if (!d || !pts || n < 2) return FALSE;
  std::optional<GdiCall> c;
  // The points are copied only when something listens. The recorded call keeps its own copy, since
  // `pts` belongs to the caller. The current position is neither used nor changed.
  if (GdiListening(d)) {
    c = Call("Polyline", {n}, Points(pts, n));
    if (GdiRecord(d, *c, [v = c->points](HDC h) { Polyline(h, v.data(), int(v.size())); }))
      return TRUE;
  }
  std::vector<QPoint> dev;
  dev.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) dev.push_back(Dev(d, pts[i].x, pts[i].y));
  Stroke(d, dev, false);
  if (c) GdiNotify(d, *c);
  return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* pts, DWORD n) {
  Dc* d = DcFind(dc);
  // One point is enough, because the line starts at the current position.
  if (!d || !pts || n < 1) return FALSE;
  std::optional<GdiCall> c;
  if (GdiListening(d)) {
    c = Call("PolylineTo", {long(n)}, Points(pts, int(n)));
    if (GdiRecord(d, *c, [v = c->points](HDC h) { PolylineTo(h, v.data(), DWORD(v.size())); })) {
      d->st.cur = pts[n - 1];
      return TRUE;
    }
  }
  std::vector<QPoint> dev{Dev(d, d->st.cur.x, d->st.cur.y)};
  for (DWORD i = 0; i < n; ++i) dev.push_back(Dev(d, pts[i].x, pts[i].y));
  Stroke(d, dev, false);
  d->st.cur = pts[n - 1];
  if (c) GdiNotify(d, *c);
  return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* pts, const INT* counts, int polygons) {
  Dc* d = DcFind(dc);
  if (!d || !pts || !counts || polygons < 1) return FALSE;
  // Every count is checked before anything is recorded or drawn, so a bad ring leaves no partial
  // result.
  long total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += counts[i];
  }
  std::optional<GdiCall> c;
  if (GdiListening(d)) {
    // The arguments are the number of polygons followed by each count: two triangles give {2, 3,
    // 3}.
    std::vector<long> args{polygons};
    args.insert(args.end(), counts, counts + polygons);
    c = Call("PolyPolygon", args, Points(pts, int(total)));
    std::vector<INT> cv(counts, counts + polygons);
    if (GdiRecord(d, *c, [v = c->points, cv](HDC h) {
          PolyPolygon(h, v.data(), cv.data(), int(cv.size()));
        }))
      return TRUE;
  }
  // All rings share one path so that the fill mode applies across them: in the odd-even mode a
  // ring inside another leaves a hole.
  QPainterPath path;
  path.setFillRule(d->st.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  std::vector<std::vector<QPoint>> rings;
  QRectF guard(0, 0, DcWidth(d), DcHeight(d));
  const POINT* p = pts;
  for (int i = 0; i < polygons; ++i) {
    std::vector<QPoint> ring;
    for (int k = 0; k < counts[i]; ++k, ++p) ring.push_back(Dev(d, p->x, p->y));
    QPolygonF shape(QPolygon(QList<QPoint>(ring.begin(), ring.end())));
    // Far-reaching rings are cut for the fill only, 64 pixels outside the DC so the cut edges stay
    // out of view. `rings` keeps the uncut points; otherwise the outline would follow the cut
    // edges.
    if (!WithinReach(shape, guard, kReach))
      shape = ClipRing(shape, guard.adjusted(-64, -64, 64, 64));
    path.addPolygon(shape);
    path.closeSubpath();
    rings.push_back(std::move(ring));
  }
  PaintPath(d, path, path, true, false);
  // Outlines go through Stroke ring by ring, after the whole fill, so one-pixel pens get the exact
  // line drawing.
  for (auto& ring : rings) Stroke(d, ring, true);
  if (c) GdiNotify(d, *c);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int n) {
  Dc* d = DcFind(dc);
  if (!d || !pts || n < 2) return FALSE;
  if (!GdiListening(d)) return PolyPolygon(dc, pts, &n, 1);
  GdiCall c = Call("Polygon", {n}, Points(pts, n));
  if (GdiRecord(d, c, [v = c.points](HDC h) { Polygon(h, v.data(), int(v.size())); })) return TRUE;
  auto sink = std::move(d->sink);  // one call is reported, not the PolyPolygon it becomes
  BOOL ok = PolyPolygon(dc, pts, &n, 1);
  // Put back before the notification, so that the sink hears of the Polygon call.
  d->sink = std::move(sink);
  GdiNotify(d, c);
  return ok;
}

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  GdiCall c = Call("Rectangle", {l, t, r, b});
  if (GdiRecord(d, c, [=](HDC h) { Rectangle(h, l, t, r, b); })) return TRUE;
  QRect box = MapRectToDevice(d, l, t, r, b);
  PenInfo pen = DcPen(d);
  // With a pen the outline takes the outermost pixels; without, the fill stops one pixel
  // short of the right and bottom edges.
  int inset = pen.null ? 0 : (pen.insideFrame ? pen.width : 1);
  // For a box over pixels 0 to 9, no pen fills 0 to 8, while a one-pixel pen fills 1 to 8 and
  // leaves 0 and 9 to the outline.
  QRect inner = pen.null ? box.adjusted(0, 0, -1, -1) : box.adjusted(inset, inset, -inset, -inset);
  QBrush brush = DcQtBrush(d, d->st.brush);
  if (brush.style() != Qt::NoBrush && !inner.isEmpty()) {
    DcForTargets(d, [&](const DcTarget& tg) {
      RasterPaint(tg, d->st.rop2, inner, [&](QPainter& p) { p.fillRect(inner, brush); });
    });
  }
  if (!pen.null && box.width() > 0 && box.height() > 0) {
    if (pen.width <= 1) {
      // QRect's right and bottom are the last pixels inside, so the line falls on the box's
      // outermost pixels.
      int x1 = box.right(), y1 = box.bottom();
      Stroke(d, {box.topLeft(), QPoint(x1, box.top()), QPoint(x1, y1), QPoint(box.left(), y1)},
             true);
    } else {
      // The band is centred on the outermost pixels. With width 5 and a box over 0 to 9, the outer
      // edge spans -2 to 11: the left band covers -2 to 2, the right one 7 to 11.
      int w = pen.width, lo = w / 2;
      QRect outer = pen.insideFrame ? box
                                    : QRect(box.left() - lo, box.top() - lo, box.width() - 1 + w,
                                            box.height() - 1 + w);
      // The region's rectangles do not overlap, so a raster operation hits each pixel once,
      // corners included. When the box is too small for a hole, the inner rectangle is empty and
      // the whole outer area is filled.
      QRegion ring = QRegion(outer) - QRegion(outer.adjusted(w, w, -w, -w));
      QBrush pb(QColor(pen.colour));
      DcForTargets(d, [&](const DcTarget& tg) {
        RasterPaint(tg, d->st.rop2, outer, [&](QPainter& p) {
          for (const QRect& rr : ring) p.fillRect(rr, pb);
        });
      });
    }
  }
  GdiNotify(d, c);
  return TRUE;
}

BOOL RoundRect(HDC dc, int l, int t, int r, int b, int w, int h) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  GdiCall c = Call("RoundRect", {l, t, r, b, w, h});
  if (GdiRecord(d, c, [=](HDC hd) { RoundRect(hd, l, t, r, b, w, h); })) return TRUE;
  QRectF box = ShapeBox(d, l, t, r, b);
  QPainterPath path, line;
  // `w` and `h` are the full width and height of the corner ellipse, so their halves are the
  // radii: 15 device pixels give 7.5.
  path.addRoundedRect(box, MapLenX(d, w) / 2.0, MapLenY(d, h) / 2.0);
  line.addRoundedRect(LineBox(box), MapLenX(d, w) / 2.0, MapLenY(d, h) / 2.0);
  PaintPath(d, path, line, true, true);
  GdiNotify(d, c);
  return TRUE;
}

BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
  Dc* d = DcFind(dc);
  if (!d) return FALSE;
  GdiCall c = Call("Ellipse", {l, t, r, b});
  if (GdiRecord(d, c, [=](HDC h) { Ellipse(h, l, t, r, b); })) return TRUE;
  QRectF box = ShapeBox(d, l, t, r, b);
  QPainterPath path, line;
  path.addEllipse(box);
  line.addEllipse(LineBox(box));
  PaintPath(d, path, line, true, true);
  GdiNotify(d, c);
  return TRUE;
}

// The three functions differ only in name and kind. `Name` also becomes the text of the reported
// call and the function that a replay calls, so it must match the public name exactly.
#define KESTROV_ARC_FN(Name, Kind)                                                         \
  BOOL Name(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {          \
    Dc* d = DcFind(dc);                                                                    \
    if (!d) return FALSE;                                                                  \
    GdiCall c = Call(#Name, {l, t, r, b, xs, ys, xe, ye});                                 \
    if (GdiRecord(d, c, [=](HDC h) { Name(h, l, t, r, b, xs, ys, xe, ye); })) return TRUE; \
    ArcShape(d, ArcKind::Kind, l, t, r, b, xs, ys, xe, ye);                                \
    GdiNotify(d, c);                                                                       \
    return TRUE;                                                                           \
  }
KESTROV_ARC_FN(Arc, Arc)
KESTROV_ARC_FN(Pie, Pie)
KESTROV_ARC_FN(Chord, Chord)
#undef KESTROV_ARC_FN
