// Cutting far-away geometry down to the area that can be seen, so that huge co-ordinates
// (a map zoomed far in) cost nothing and never overflow the rasteriser.
#pragma once

#include <QPolygonF>
#include <QRectF>

namespace kp {

// Clips the segment a-b to r; false when nothing of it lies inside. `t0` and `t1` tell how
// far along the original segment the kept part starts and ends (0..1).
bool ClipSegment(QPointF* a, QPointF* b, const QRectF& r, double* t0 = nullptr,
                 double* t1 = nullptr);
// Clips a closed ring to the convex rectangle r (winding inside r is kept).
QPolygonF ClipRing(const QPolygonF& ring, const QRectF& r);
// True when every point lies within `limit` of r (no clipping needed).
bool WithinReach(const QPolygonF& pts, const QRectF& r, double limit);

}  // namespace kp
