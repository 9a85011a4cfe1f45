// Pixel-exact drawing: raster operations, one-pixel lines, and Qt-painted shapes laid onto
// the pixels through a raster operation.
#pragma once

#include <QPainter>
#include <cstdint>
#include <functional>

#include "platform/gdi/gdi_internal.h"

namespace kp {

// The binary raster operation `rop` (R2_*) of a pen colour over a destination pixel.
inline QRgb Rop2Apply(int rop, QRgb pen, QRgb dst) {
  unsigned code = unsigned(rop - 1) & 15u;
  std::uint32_t p = pen, d = dst, r = 0;
  if (code & 1u) r |= ~p & ~d;
  if (code & 2u) r |= ~p & d;
  if (code & 4u) r |= p & ~d;
  if (code & 8u) r |= p & d;
  return (r & 0xFFFFFFu) | 0xFF000000u;
}

// The ternary raster operation whose truth table is `code` (bits 16-23 of a ROP code) of
// pattern, source and destination.
inline QRgb Rop3Apply(unsigned code, QRgb pat, QRgb src, QRgb dst) {
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(code & (1u << i))) continue;
    std::uint32_t t = (i & 4u) ? pat : ~pat;
    t &= (i & 2u) ? src : ~src;
    t &= (i & 1u) ? dst : ~dst;
    r |= t;
  }
  return (r & 0xFFFFFFu) | 0xFF000000u;
}

// Writes single pixels of one target through a raster operation, inside its clip.
class PixelWriter {
 public:
  PixelWriter(const DcTarget& t, int rop);
  bool Visible(int x, int y) const {
    if (x < x0_ || x > x1_ || y < y0_ || y > y1_) return false;
    return simple_ || Inside(x, y);
  }
  void Plot(int x, int y, QRgb colour) {
    if (!Visible(x, y)) return;
    QRgb* px = reinterpret_cast<QRgb*>(bits_ + std::ptrdiff_t(y + oy_) * bpl_) + (x + ox_);
    *px = rop_ == R2_COPYPEN ? (colour | 0xFF000000u) : Rop2Apply(rop_, colour, *px);
  }

 private:
  bool Inside(int x, int y) const;
  const DcTarget& t_;
  int rop_;
  uchar* bits_;
  std::ptrdiff_t bpl_;
  int ox_, oy_;
  int x0_, y0_, x1_, y1_;  // the clip's bounding box, inclusive
  bool simple_;
};

// A one-pixel line from a to b (device units), b excluded, in a cosmetic pen style; gaps are
// drawn in `gap` when `opaque`. `phase` carries the style across joined segments.
void RasterLine(PixelWriter& w, QPoint a, QPoint b, int style, QRgb colour, QRgb gap, bool opaque,
                int* phase);

// Paints a shape with Qt (antialiasing off) inside `bounds` (device units) onto the target,
// through `rop`. The painter draws in device units.
void RasterPaint(const DcTarget& t, int rop, QRect bounds,
                 const std::function<void(QPainter&)>& paint);

// Applies a ternary raster operation on the rectangle `r` (device units) of the target:
// `src`, when given, holds the source pixels of `r` from its top-left corner; `pat(x, y)`
// gives the pattern pixel at a device point (null: no pattern); `solid`, when given, is a
// pattern of one colour.
void RasterBlt(const DcTarget& t, QRect r, unsigned code, const QImage* src,
               const std::function<QRgb(int, int)>& pat, const QRgb* solid = nullptr);
// True (and the colour) when the brush is one colour; the null brush counts as black.
bool DcBrushSolid(Dc* d, HGDIOBJ brush, QRgb* colour);

// The current brush of the DC as a Qt brush (Qt::NoBrush for the null brush): solid, hatched
// over the background per the background mode, or an 8x8 pattern.
QBrush DcQtBrush(Dc* d, HGDIOBJ brush);
// The pixel of the DC's brush at a device point (for raster operations with a pattern);
// transparent (alpha 0) in the gaps of a hatch in transparent mode.
std::function<QRgb(int, int)> DcBrushSampler(Dc* d, HGDIOBJ brush);

struct PenInfo {
  bool null = true;
  int style = PS_SOLID;
  int width = 1;  // device pixels
  QRgb colour = 0xFF000000u;
  bool insideFrame = false;
};
PenInfo DcPen(Dc* d);

}  // namespace kp
