// Segment and ring clipping against a rectangle.
#include "platform/gdi/gdi_clip.h"

using namespace kp;

// Cuts segments and rings to a rectangle in floating point. ClipSegment narrows the range t0 to t1
// of the segment's parameter edge by edge, and leaves both points untouched when it returns false.
// ClipRing sends the ring through four passes, one for each side, each working on the output of
// the last. WithinReach is the cheap test that tells whether clipping can be skipped.
bool kp::ClipSegment(QPointF* a, QPointF* b, const QRectF& r, double* t0out, double* t1out) {
  double x0 = a->x(), y0 = a->y(), dx = b->x() - x0, dy = b->y() - y0;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - r.left(), r.right() - x0, y0 - r.top(), r.bottom() - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    // Running from x = -10 to 30 against 0 to 20, the left edge gives t0 = 10 / 40 = 0.25 and the
    // right t1 = 30 / 40 = 0.75.
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  *b = QPointF(x0 + t1 * dx, y0 + t1 * dy);
  *a = QPointF(x0 + t0 * dx, y0 + t0 * dy);
  if (t0out) *t0out = t0;
  if (t1out) *t1out = t1;
  return true;
}

namespace {

// One Sutherland-Hodgman pass against the half-plane `inside`.
template <class Inside, class Cross>
QPolygonF Pass(const QPolygonF& in, Inside inside, Cross cross) {
  QPolygonF out;
  if (in.isEmpty()) return out;
  // Starting from the last point makes the closing edge count too.
  QPointF prev = in.back();
  bool prevIn = inside(prev);
  for (const QPointF& cur : in) {
    bool curIn = inside(cur);
    if (curIn != prevIn) out << cross(prev, cur);
    if (curIn) out << cur;
    prev = cur;
    prevIn = curIn;
  }
  return out;
}

QPointF AtX(QPointF a, QPointF b, double x) {
  // Called only for points on opposite sides of x, so the divisor is not zero.
  double t = (x - a.x()) / (b.x() - a.x());
  return QPointF(x, a.y() + t * (b.y() - a.y()));
}

QPointF AtY(QPointF a, QPointF b, double y) {
  double t = (y - a.y()) / (b.y() - a.y());
  return QPointF(a.x() + t * (b.x() - a.x()), y);
}

}  // namespace

// A ring wholly beyond one side comes out empty.
QPolygonF kp::ClipRing(const QPolygonF& ring, const QRectF& r) {
  QPolygonF p = ring;
  double l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  p = Pass(
      p, [&](QPointF q) { return q.x() >= l; }, [&](QPointF a, QPointF c) { return AtX(a, c, l); });
  p = Pass(
      p, [&](QPointF q) { return q.x() <= rr; },
      [&](QPointF a, QPointF c) { return AtX(a, c, rr); });
  p = Pass(
      p, [&](QPointF q) { return q.y() >= t; }, [&](QPointF a, QPointF c) { return AtY(a, c, t); });
  p = Pass(
      p, [&](QPointF q) { return q.y() <= b; }, [&](QPointF a, QPointF c) { return AtY(a, c, b); });
  return p;
}

bool kp::WithinReach(const QPolygonF& pts, const QRectF& r, double limit) {
  QRectF reach = r.adjusted(-limit, -limit, limit, limit);
  for (const QPointF& p : pts)
    if (!reach.contains(p)) return false;
  return true;
}
