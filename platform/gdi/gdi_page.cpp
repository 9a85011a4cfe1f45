// Drawing on a printer's page beside its pixels.
#include "platform/gdi/gdi_page.h"

#include <QPaintDevice>
#include <algorithm>

namespace kp {

namespace {

QRect ImageArea(const DcTarget& t) { return QRect(-t.origin, t.image->size()); }

void ClipTo(QPainter& p, const DcTarget& t) {
  // The whole page needs no clip path in the output.
  if (t.clip.rectCount() == 1 && t.clip.boundingRect() == ImageArea(t)) return;
  p.setClipRegion(t.clip);
}

// The box of the pixels that differ between two images of one size; empty when none does.
QRect Changed(const QImage& a, const QImage& b) {
  int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    int first = 0;
    while (first < a.width() && ra[first] == rb[first]) ++first;
    if (first == a.width()) continue;
    int last = a.width() - 1;
    while (ra[last] == rb[last]) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = y;
  }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

}  // namespace

void PagePaint(const DcTarget& t, const std::function<void(QPainter&)>& paint) {
  if (!t.page) return;
  QPainter& p = *t.page;
  p.save();
  p.translate(t.origin);
  ClipTo(p, t);
  paint(p);
  p.restore();
}

PagePatch::PagePatch(const DcTarget& t, const QRect& bounds) : t_(t) {
  if (!t.page) return;
  area_ = bounds & t.clip.boundingRect() & ImageArea(t);
  if (!area_.isEmpty()) before_ = t.image->copy(area_.translated(t.origin));
}

PagePatch::~PagePatch() {
  if (before_.isNull()) return;
  QImage after = t_.image->copy(area_.translated(t_.origin));
  QRect box = Changed(before_, after);
  if (box.isEmpty()) return;
  // Unchanged pixels stay clear, so that what the page holds there keeps its own form.
  QImage patch(box.size(), QImage::Format_ARGB32);
  bool whole = true;
  for (int y = 0; y < box.height(); ++y) {
    const QRgb* ra = reinterpret_cast<const QRgb*>(before_.constScanLine(y + box.y())) + box.x();
    const QRgb* rb = reinterpret_cast<const QRgb*>(after.constScanLine(y + box.y())) + box.x();
    QRgb* out = reinterpret_cast<QRgb*>(patch.scanLine(y));
    for (int x = 0; x < box.width(); ++x) {
      bool changed = ra[x] != rb[x];
      out[x] = changed ? (rb[x] | 0xFF000000u) : 0u;
      whole = whole && changed;
    }
  }
  if (whole) patch = patch.convertToFormat(QImage::Format_RGB32);
  QPoint at = area_.topLeft() + box.topLeft();
  PagePaint(t_, [&](QPainter& p) { p.drawImage(at, patch); });
}

QPen PageThinPen(QRgb colour) {
  QPen pen(QColor(colour), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  return pen;
}

bool PageIsPage(const QPainter& p) {
  const QPaintDevice* device = p.device();
  return device && device->devType() == QInternal::Printer;
}

}  // namespace kp
