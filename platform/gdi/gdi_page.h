// Printer pages as drawing operations. A printer DC draws every call twice: into the page's
// pixels, which raster operations read, and onto the printer's painter as lines, shapes, text
// and images. A step whose result depends on what lies beneath (a raster operation other
// than a copy) reaches the painter as the pixels it changed.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/gdi/gdi_internal.h"

namespace kp {

// Paints on the target's page in device units, inside the target's clip; nothing for a
// target without a page.
void PagePaint(const DcTarget& t, const std::function<void(QPainter&)>& paint);

// Brackets a step that only works on pixels: what it changed inside `bounds` (device units)
// goes to the page as an image when the bracket ends. Nothing for a target without a page.
class PagePatch {
 public:
  PagePatch(const DcTarget& t, const QRect& bounds);
  ~PagePatch();
  PagePatch(const PagePatch&) = delete;
  PagePatch& operator=(const PagePatch&) = delete;

 private:
  const DcTarget& t_;
  QRect area_;  // device units
  QImage before_;
};

// A one-pixel pen on a page: one device unit wide, not the device's thinnest line.
QPen PageThinPen(QRgb colour);
// True when the painter draws on a printer's page.
bool PageIsPage(const QPainter& p);

}  // namespace kp
