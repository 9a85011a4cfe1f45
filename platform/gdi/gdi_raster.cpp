// Pixel-exact drawing: lines, raster-operation compositing, brushes and pens as pixels.
#include "platform/gdi/gdi_raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi_page.h"

using namespace kp;

namespace {

// Turns lines, Qt-painted shapes and block transfers into pixels of a target's 32-bit image.
// Coordinates arrive in device units; the clip is tested in them, and the target's origin is added
// only to reach the image. RasterLine and the layered path of RasterPaint write through a
// PixelWriter, while RasterBlt works on rows. The functions that take a Dc resolve its brush or
// pen, with the colours of that moment, into values for such calls. Of the drawing functions only
// RasterPaint also reaches the printer's page.
struct Dashes {
  int n;
  int len[6];
};

// On and off runs of the cosmetic styles, in pixels.
const Dashes* DashesOf(int style) {
  static const Dashes kDash{2, {18, 6}};
  static const Dashes kDot{2, {3, 3}};
  static const Dashes kDashDot{4, {9, 6, 3, 6}};
  static const Dashes kDashDotDot{6, {9, 3, 3, 3, 3, 3}};
  switch (style) {
    case PS_DASH: return &kDash;
    case PS_DOT: return &kDot;
    case PS_DASHDOT: return &kDashDot;
    case PS_DASHDOTDOT: return &kDashDotDot;
    default: return nullptr;
  }
}

// True when the pixel at `phase` along a styled line is in a dash.
bool InDash(const Dashes* d, int phase) {
  // Even runs are dashes, odd ones gaps. For PS_DASHDOT (total 24) a phase of 35 becomes 11,
  // passes the first run of 9 with 2 left and lands in run 1, a gap. The phase must not be
  // negative, since % keeps the sign.
  int total = 0;
  for (int i = 0; i < d->n; ++i) total += d->len[i];
  int p = phase % total;
  for (int i = 0; i < d->n; ++i) {
    if (p < d->len[i]) return (i % 2) == 0;
    p -= d->len[i];
  }
  return true;
}

bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

// The 8x8 cell of a hatch or pattern brush, in the DC's current colours. Transparent pixels
// (hatch gaps in transparent mode) leave the destination alone.
QImage BrushCell(Dc* d, GdiBrush* b) {
  QImage cell(8, 8, QImage::Format_ARGB32);
  QRgb fg = ColourToRgb(ColourResolve(d, b->lb.lbColor));
  QRgb bk = ColourToRgb(ColourResolve(d, d->st.bkColour));
  QRgb tx = ColourToRgb(ColourResolve(d, d->st.textColour));
  bool mono = DcIsMono(d);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      QRgb v;
      if (b->lb.lbStyle == BS_HATCHED) {
        // Alpha 0 marks a gap, which RasterBlt skips when it comes through DcBrushSampler; opaque
        // black is a different value and is drawn.
        v = HatchBit(int(b->lb.lbHatch), x, y) ? fg : (d->st.bkMode == OPAQUE ? bk : 0u);
      } else if (b->monoPattern) {
        v = (b->pattern.pixel(x, y) & 0xFFFFFFu) ? bk : tx;
      } else {
        v = b->pattern.pixel(x, y) | 0xFF000000u;
        if (mono) v = ColourToRgb(ColourResolve(d, ColourFromRgb(v)));
      }
      cell.setPixel(x, y, v);
    }
  }
  return cell;
}

GdiBrush* BrushOf(HGDIOBJ h) { return GdiSelectedAs<GdiBrush>(h, OBJ_BRUSH); }

// A solid brush's colour: the DC brush takes the DC's.
COLORREF SolidColour(const Dc* d, const GdiBrush* b) {
  return b->dcBrush ? d->st.dcBrushColour : b->lb.lbColor;
}

}  // namespace

// Keeps a reference to the target and a raw pointer into its image, so the target must outlive the
// writer and the image must not be reallocated or detached while it plots.
PixelWriter::PixelWriter(const DcTarget& t, int rop)
    : t_(t),
      rop_(rop),
      bits_(t.image->bits()),
      bpl_(t.image->bytesPerLine()),
      ox_(t.origin.x()),
      oy_(t.origin.y()),
      simple_(t.clip.rectCount() <= 1) {
  // An empty clip gives a box whose right is below its left, so Visible rejects every point
  // although simple_ is true.
  QRect box = t.clip.boundingRect();
  x0_ = box.left(), y0_ = box.top(), x1_ = box.right(), y1_ = box.bottom();
}

bool PixelWriter::Inside(int x, int y) const { return t_.clip.contains(QPoint(x, y)); }

// Bresenham's algorithm for all directions, with dy kept negative. From (0,0) to (3,1) err starts
// at 2 and the pixels are (0,0), (1,0) and (2,1). When a equals b nothing is drawn and the phase
// stays.
void kp::RasterLine(PixelWriter& w, QPoint a, QPoint b, int style, QRgb colour, QRgb gap,
                    bool opaque, int* phase) {
  const Dashes* dashes = DashesOf(style);
  int x = a.x(), y = a.y();
  int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
  int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
  int err = dx + dy, ph = *phase;
  const int bx = b.x(), by = b.y();
  while (x != bx || y != by) {
    if (!dashes || InDash(dashes, ph))
      w.Plot(x, y, colour);
    else if (opaque)
      w.Plot(x, y, gap);
    // Gaps and clipped pixels count too, so the dash pattern does not shift with the clip.
    ++ph;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  *phase = ph;
}

// A copy is painted into the image and then again on the page, so `paint` may run twice and must
// draw the same each time. Other operations need the old pixels, so the shape goes to a clear
// layer first and is combined pixel by pixel. There `bounds` cuts the drawing; in a copy it only
// decides whether to draw at all.
void kp::RasterPaint(const DcTarget& t, int rop, QRect bounds,
                     const std::function<void(QPainter&)>& paint) {
  if (rop == R2_NOP) return;
  QRect area = bounds & t.clip.boundingRect();
  if (area.isEmpty()) return;
  if (rop == R2_COPYPEN) {
    QPainter p(t.image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.translate(t.origin);
    p.setClipRegion(t.clip);
    paint(p);
    p.end();
    PagePaint(t, paint);
    return;
  }
  // Must come before the pixels change: the constructor saves them, and the destructor, at the end
  // of this function, sends the differences to the page.
  PagePatch patch(t, area);
  QImage layer(area.size(), QImage::Format_ARGB32);
  layer.fill(0u);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.translate(-area.topLeft());
    paint(p);
  }
  PixelWriter w(t, rop);
  for (int y = 0; y < area.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < area.width(); ++x)
      if (qAlpha(row[x]) >= 128) w.Plot(area.x() + x, area.y() + y, row[x]);
  }
}

namespace {

// The common operations, without the general truth-table walk.
inline QRgb Rop3Fast(unsigned code, QRgb p, QRgb s, QRgb d) {
  switch (code) {
    case 0x00: return 0xFF000000u;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s | 0xFF000000u;
    case 0xF0: return p | 0xFF000000u;
    case 0x55: return ~d | 0xFF000000u;
    case 0x5A: return (p ^ d) | 0xFF000000u;
    case 0x66: return (s ^ d) | 0xFF000000u;
    case 0x88: return (s & d) | 0xFF000000u;
    case 0xEE: return (s | d) | 0xFF000000u;
    case 0x33: return ~s | 0xFF000000u;
    default: return Rop3Apply(code, p, s, d);
  }
}

// A plain copy is the replay of every cached picture. Sources come as RGB32, whose pixels
// are opaque by the format's contract, so the row is copied as it stands.
void CopyOpaque(QRgb* to, const QRgb* from, int n, bool opaque) {
  if (opaque) {
    std::memmove(to, from, size_t(n) * sizeof(QRgb));
    return;
  }
  for (int i = 0; i < n; ++i) to[i] = from[i] | 0xFF000000u;
}

}  // namespace

void kp::RasterBlt(const DcTarget& t, QRect r, unsigned code, const QImage* src,
                   const std::function<QRgb(int, int)>& pat, const QRgb* solid) {
  QRect area = r & t.clip.boundingRect();
  if (area.isEmpty()) return;
  bool simple = t.clip.rectCount() <= 1;
  bool constant = !src && (code == 0x00 || code == 0xFF || (code == 0xF0 && solid));
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(t.image->scanLine(y + t.origin.y())) + t.origin.x();
    // Shifted back by r.left() so that device x indexes both rows: with r.left() at 10, srow[12]
    // is source pixel 2.
    const QRgb* srow =
        src ? reinterpret_cast<const QRgb*>(src->constScanLine(y - r.top())) - r.left() : nullptr;
    if (constant && simple) {
      std::fill(row + area.left(), row + area.right() + 1,
                Rop3Fast(code, solid ? *solid : 0u, 0u, 0u));
      continue;
    }
    if (code == 0xCC && simple) {
      CopyOpaque(row + area.left(), srow + area.left(), area.width(),
                 src->format() == QImage::Format_RGB32);
      continue;
    }
    for (int x = area.left(); x <= area.right(); ++x) {
      if (!simple && !t.clip.contains(QPoint(x, y))) continue;
      QRgb s = srow ? srow[x] : 0u;
      QRgb p = solid ? *solid : pat ? pat(x, y) : 0u;
      if (pat && !solid && qAlpha(p) == 0) continue;  // a hatch gap in transparent mode
      row[x] = Rop3Fast(code, p, s, row[x]);
    }
  }
}

bool kp::DcBrushSolid(Dc* d, HGDIOBJ h, QRgb* colour) {
  GdiBrush* b = BrushOf(h);
  // A null brush, or a handle that yields no brush, reports black and true here, while DcQtBrush
  // gives Qt::NoBrush for it. A caller that must not fill has to test for that separately.
  if (!b || b->lb.lbStyle == BS_NULL) {
    *colour = 0xFF000000u;
    return true;
  }
  if (b->lb.lbStyle != BS_SOLID) return false;
  *colour = ColourToRgb(ColourResolve(d, SolidColour(d, b)));
  return true;
}

QBrush kp::DcQtBrush(Dc* d, HGDIOBJ h) {
  GdiBrush* b = BrushOf(h);
  if (!b || b->lb.lbStyle == BS_NULL) return QBrush(Qt::NoBrush);
  if (b->lb.lbStyle == BS_SOLID)
    return QBrush(QColor(ColourToRgb(ColourResolve(d, SolidColour(d, b)))));
  QBrush brush(BrushCell(d, b));
  // The cell repeats from the device origin moved by the brush origin.
  brush.setTransform(QTransform::fromTranslate(d->st.brushOrg.x, d->st.brushOrg.y));
  return brush;
}

std::function<QRgb(int, int)> kp::DcBrushSampler(Dc* d, HGDIOBJ h) {
  GdiBrush* b = BrushOf(h);
  if (!b || b->lb.lbStyle == BS_NULL) return [](int, int) { return QRgb(0xFF000000u); };
  if (b->lb.lbStyle == BS_SOLID) {
    QRgb c = ColourToRgb(ColourResolve(d, SolidColour(d, b)));
    return [c](int, int) { return c; };
  }
  QImage cell = BrushCell(d, b);
  int ox = d->st.brushOrg.x, oy = d->st.brushOrg.y;
  return [cell, ox, oy](int x, int y) {
    // The second % keeps the index in 0..7 left of or above the brush origin: an offset of -3
    // gives -3, then 5.
    QRgb v = cell.pixel(((x - ox) % 8 + 8) % 8, ((y - oy) % 8 + 8) % 8);
    return qAlpha(v) ? (v | 0xFF000000u) : 0u;
  };
}

PenInfo kp::DcPen(Dc* d) {
  PenInfo info;
  auto* p = GdiSelectedAs<GdiPen>(d->st.pen, OBJ_PEN);
  if (!p || p->lp.lopnStyle == UINT(PS_NULL)) return info;
  info.null = false;
  info.style = int(p->lp.lopnStyle);
  info.insideFrame = info.style == PS_INSIDEFRAME;
  // Done after insideFrame is noted, so that the width below is mapped as for a solid pen instead
  // of being forced to 1.
  if (info.insideFrame) info.style = PS_SOLID;
  info.colour = ColourToRgb(ColourResolve(d, p->lp.lopnColor));
  // Styled pens are always one pixel wide; width 0 is one pixel.
  info.width = info.style == PS_SOLID ? std::max(1, MapLenX(d, p->lp.lopnWidth.x)) : 1;
  return info;
}
