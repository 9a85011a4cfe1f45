// Raster operations on rectangles: BitBlt, StretchBlt, PatBlt, DIBs to the device, and
// the rectangle fills, frames and inversions.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gdi/gdi_dib.h"
#include "platform/gdi/gdi_page.h"
#include "platform/gdi/gdi_raster.h"
#include "platform/user.h"

using namespace kp;

namespace {

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

unsigned RopCode(DWORD rop) { return (rop >> 16) & 0xFFu; }
bool UsesSource(unsigned code) { return (((code >> 2) ^ code) & 0x33u) != 0; }
bool UsesPattern(unsigned code) { return (((code >> 4) ^ code) & 0x0Fu) != 0; }

// A device rectangle with signed extents, from logical corners. A negative extent runs
// back from its start pixel: (7, -8) covers pixels 0 to 7.
struct Span {
  QPoint p0;
  int w = 0, h = 0;
  QRect Normal() const {
    return QRect(w < 0 ? p0.x() + w + 1 : p0.x(), h < 0 ? p0.y() + h + 1 : p0.y(), std::abs(w),
                 std::abs(h));
  }
};

// The same pixels, walked the other way along one axis.
Span Reversed(Span s, bool alongX) {
  if (alongX) {
    s.p0.rx() += s.w < 0 ? s.w + 1 : s.w - 1;
    s.w = -s.w;
  } else {
    s.p0.ry() += s.h < 0 ? s.h + 1 : s.h - 1;
    s.h = -s.h;
  }
  return s;
}

Span DevSpan(const Dc* d, int x, int y, int w, int h) {
  POINT a = MapLpToDp(d, POINT{x, y});
  POINT b = MapLpToDp(d, POINT{x + w, y + h});
  return Span{QPoint(a.x, a.y), b.x - a.x, b.y - a.y};
}

// The source of a blit: an image region, and how its pixels turn into the destination's.
struct BlitSource {
  QImage image;  // the source rectangle only (copied, so a DC may blit onto itself)
  bool mono = false;
  COLORREF bk = RGB(255, 255, 255);
};

// The source in the destination's colours: monochrome black takes the text colour and
// white the background colour; colour turns monochrome by the source's background colour.
QImage Converted(Dc* dest, const BlitSource& src) {
  bool destMono = DcIsMono(dest);
  if (src.mono == destMono) return src.image;
  QRgb text = ColourToRgb(ColourResolve(dest, dest->st.textColour));
  QRgb bk = ColourToRgb(ColourResolve(dest, dest->st.bkColour));
  QRgb srcBk = ColourToRgb(src.bk & 0xFFFFFFu);
  QImage out(src.image.size(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(src.image.constScanLine(y));
    QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      QRgb p = in[x] | kBlack;
      o[x] = src.mono ? ((p & 0xFFFFFFu) ? bk : text) : (p == srcBk ? kWhite : kBlack);
    }
  }
  return out;
}

// Source index ranges for each destination pixel along one axis, reversed when mirrored.
std::vector<std::pair<int, int>> Ranges(int dn, int sn, bool flip) {
  std::vector<std::pair<int, int>> r(static_cast<size_t>(dn));
  for (int i = 0; i < dn; ++i) {
    int k = flip ? dn - 1 - i : i;
    int a = int((long long)k * sn / dn), b = int((long long)(k + 1) * sn / dn);
    int mid = int(((long long)k * 2 + 1) * sn / (2LL * dn));
    r[size_t(i)] = {std::min(a, sn - 1), std::max(b, a + 1)};
    if (b <= a + 1) r[size_t(i)] = {std::min(mid, sn - 1), std::min(mid, sn - 1) + 1};
  }
  return r;
}

// The source scaled to the destination's size: nearest pixels, or on shrinking in the
// BLACKONWHITE and WHITEONBLACK modes the AND or OR of the pixels that merge.
QImage Scaled(const QImage& img, QSize size, bool flipX, bool flipY, int mode) {
  if (img.size() == size && !flipX && !flipY) return img;
  auto xs = Ranges(size.width(), img.width(), flipX),
       ys = Ranges(size.height(), img.height(), flipY);
  bool merge = mode == BLACKONWHITE || mode == WHITEONBLACK;
  QImage out(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      auto [x0, x1] = xs[size_t(x)];
      auto [y0, y1] = ys[size_t(y)];
      if (!merge || (x1 - x0 == 1 && y1 - y0 == 1)) {
        o[x] = img.pixel((x0 + x1 - 1) / 2, (y0 + y1 - 1) / 2);
        continue;
      }
      QRgb v = mode == BLACKONWHITE ? 0xFFFFFFFFu : 0xFF000000u;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          v = mode == BLACKONWHITE ? (v & img.pixel(sx, sy)) : (v | img.pixel(sx, sy));
      o[x] = v;
    }
  }
  return out;
}

// A blit on a page where its result does not depend on what lies beneath: a copied source
// as an image (at its own resolution, or the device's where that is less), a pattern or a
// constant as a fill. False when the operation needs the pixels beneath.
bool PageBlit(Dc* d, const DcTarget& t, const Span& dst, const BlitSource* src, unsigned code,
              const QImage& scaled) {
  QRect area = dst.Normal();
  if (code == 0xCC && src) {
    QImage image = scaled;
    if (src->image.width() * qint64(src->image.height()) < area.width() * qint64(area.height()))
      image = Converted(d, *src).mirrored(dst.w < 0, dst.h < 0);
    PagePaint(t, [&](QPainter& p) { p.drawImage(QRectF(area), image); });
    return true;
  }
  if (src && UsesSource(code)) return false;
  QBrush brush;
  switch (code) {
    case 0x00: brush = QBrush(Qt::black); break;
    case 0xFF: brush = QBrush(Qt::white); break;
    case 0xF0: {
      QRgb solid;
      brush =
          DcBrushSolid(d, d->st.brush, &solid) ? QBrush(QColor(solid)) : DcQtBrush(d, d->st.brush);
      break;
    }
    default: return false;
  }
  PagePaint(t, [&](QPainter& p) { p.fillRect(area, brush); });
  return true;
}

// Lays `src` (may be empty when the operation needs none) onto the destination span.
void Blit(Dc* d, const Span& dst, const BlitSource* src, DWORD rop) {
  unsigned code = RopCode(rop);
  QRect area = dst.Normal();
  if (area.isEmpty()) return;
  std::function<QRgb(int, int)> p;
  QImage s;
  if (src && UsesSource(code))
    s = Scaled(Converted(d, *src), area.size(), dst.w < 0, dst.h < 0, d->st.stretchMode);
  QRgb solid;
  bool isSolid = false;
  if (UsesPattern(code)) {
    isSolid = DcBrushSolid(d, d->st.brush, &solid);
    if (!isSolid) p = DcBrushSampler(d, d->st.brush);
  }
  const QImage* sp = s.isNull() ? nullptr : &s;
  DcForTargets(d, [&](const DcTarget& t) {
    std::optional<PagePatch> patch;
    if (t.page && !PageBlit(d, t, dst, src, code, s)) patch.emplace(t, area);
    RasterBlt(t, area, code, sp, p, isSolid ? &solid : nullptr);
  });
}

// The pixels of a source DC in a device rectangle, with the extents' signs folded into the
// destination span (a source running backwards mirrors the copy).
bool TakeSource(Dc* s, Span span, BlitSource* out, Span* dst) {
  if (!s->image || s->kind == DcKind::Screen) return false;
  QRect r = span.Normal();
  if (r.isEmpty()) return false;
  // Parts outside the source image come out black.
  // The whole image is shared, not copied: a blit onto itself detaches it when it writes.
  QRect area = r.translated(s->origin);
  out->image = area == s->image->rect() ? *s->image : s->image->copy(area);
  out->image = out->image.convertToFormat(QImage::Format_RGB32);
  out->mono = DcIsMono(s);
  out->bk = ColourResolve(s, s->st.bkColour);
  if (span.w < 0) *dst = Reversed(*dst, true);
  if (span.h < 0) *dst = Reversed(*dst, false);
  return true;
}

GdiCall Call(const char* name, std::vector<long> args) {
  return GdiCall{name, std::move(args), {}, {}};
}

// Replays a blit recorded with its source pixels.
std::function<void(HDC)> ReplayBlit(BlitSource src, int x, int y, int w, int h, DWORD rop) {
  return [=](HDC t) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(src.image.width(), src.image.height(), 1, src.mono ? 1 : 32, nullptr);
    if (auto* b = GdiFindAs<GdiBitmap>(bm, OBJ_BITMAP)) b->image = src.image.copy();
    HGDIOBJ old = SelectObject(mem, bm);
    SetBkColor(mem, src.bk);
    StretchBlt(t, x, y, w, h, mem, 0, 0, src.image.width(), src.image.height(), rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
  };
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC srcDc, int xs, int ys, int ws, int hs,
                DWORD rop) {
  Dc* d = DcFind(dest);
  if (!d) return FALSE;
  unsigned code = RopCode(rop);
  Dc* s = UsesSource(code) ? DcFind(srcDc) : nullptr;
  if (UsesSource(code) && !s) return FALSE;
  GdiCall c = Call("StretchBlt", {x, y, w, h, xs, ys, ws, hs, long(rop)});
  Span dst = DevSpan(d, x, y, w, h);
  BlitSource src;
  if (s) {
    Span srcSpan = DevSpan(s, xs, ys, ws, hs);
    if (!TakeSource(s, srcSpan, &src, &dst)) return FALSE;
  }
  if (GdiRecord(d, c, ReplayBlit(src, x, y, w, h, rop))) return TRUE;
  Blit(d, dst, s ? &src : nullptr, rop);
  GdiNotify(d, c);
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  Dc* d = DcFind(dest);
  if (!d) return FALSE;
  auto sink = std::move(d->sink);
  BOOL ok = StretchBlt(dest, x, y, w, h, src, xs, ys, w, h, rop);
  d->sink = std::move(sink);
  if (ok && d->kind != DcKind::Meta) GdiNotify(d, Call("BitBlt", {x, y, w, h, xs, ys, long(rop)}));
  return ok;
}

namespace {

// The colour of the last solid brush a fast fill resolved, while nothing it depends on changed.
struct SolidCache {
  const Dc* dc = nullptr;
  HGDIOBJ brush = nullptr, palette = nullptr, bitmap = nullptr;
  unsigned generation = 0;
  QRgb colour = 0;
};

// PATCOPY of a solid brush onto a DC's own 32-bit image, unrecorded, clipped to at most one
// rectangle: written straight into the pixels. A layer may make millions of these a picture.
bool FastSolidFill(Dc* d, int x, int y, int w, int h, DWORD rop) {
  // A few hundred brushes alternate in a grid picture: one slot each, by handle.
  static SolidCache brushColours[256];
  if (RopCode(rop) != 0xF0 || GdiListening(d) || d->kind == DcKind::Screen || d->page ||
      d->printer || !d->image || d->image->depth() != 32 || d->image->isNull())
    return false;
  static const HGDIOBJ dcBrush = GetStockObject(DC_BRUSH);
  QRgb colour;
  if (d->st.brush == dcBrush) {
    // A new colour nearly every call: resolved each time, not cached.
    if (DcIsMono(d)) return false;
    colour = ColourToRgb(ColourResolve(d, d->st.dcBrushColour));
  } else {
    SolidCache& cache = brushColours[(reinterpret_cast<std::uintptr_t>(d->st.brush) >> 2) & 0xFF];
    if (cache.dc != d || cache.brush != d->st.brush || cache.palette != d->st.palette ||
        cache.bitmap != d->st.bitmap || cache.generation != g_paletteGeneration) {
      if (DcIsMono(d) || !DcBrushSolid(d, d->st.brush, &colour)) return false;
      cache = SolidCache{d, d->st.brush, d->st.palette, d->st.bitmap, g_paletteGeneration, colour};
    }
    colour = cache.colour;
  }
  QRect area = MapRectToDevice(d, x, y, x + w, y + h);
  if (d->hasBaseClip) {
    if (d->baseClip.rectCount() > 1) return false;
    area &= d->baseClip.boundingRect();
  }
  if (d->st.hasClip) {
    if (d->st.clip.rectCount() > 1) return false;
    area &= d->st.clip.boundingRect();
  }
  area.translate(d->origin);
  area &= d->image->rect();
  if (!area.isEmpty()) {
    colour |= 0xFF000000u;
    const qsizetype stride = d->image->bytesPerLine();
    uchar* bits = d->image->bits() + area.top() * stride;
    for (int row = area.top(); row <= area.bottom(); ++row, bits += stride)
      std::fill_n(reinterpret_cast<QRgb*>(bits) + area.left(), area.width(), colour);
  }
  DcNotifyDrawn(d);
  return true;
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  Dc* d = DcFind(dc);
  if (!d || UsesSource(RopCode(rop))) return FALSE;
  if (FastSolidFill(d, x, y, w, h, rop)) return TRUE;
  GdiCall c = Call("PatBlt", {x, y, w, h, long(rop)});
  if (GdiRecord(d, c, [=](HDC t) { PatBlt(t, x, y, w, h, rop); })) return TRUE;
  // A pattern fills its rectangle as FillRect does, whichever way the extents run.
  QRect r = MapRectToDevice(d, x, y, x + w, y + h);
  Blit(d, Span{r.topLeft(), r.width(), r.height()}, nullptr, rop);
  GdiNotify(d, c);
  return TRUE;
}

int StretchDIBits(HDC dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                  LPCVOID bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Dc* d = DcFind(dc);
  if (!d || !info) return 0;
  BlitSource src;
  if (!DibDecode(d, info, usage, bits, 0, UINT(std::abs(info->bmiHeader.biHeight)), &src.image))
    return 0;
  // Source co-ordinates of a bottom-up DIB count from its bottom row.
  int height = src.image.height();
  int top = info->bmiHeader.biHeight > 0 ? height - ys - hs : ys;
  QRect sr(std::min(xs, xs + ws), std::min(top, top + hs), std::abs(ws), std::abs(hs));
  if (sr.isEmpty()) return 0;
  src.image = src.image.copy(sr);
  Span dst = DevSpan(d, xd, yd, wd, hd);
  if (ws < 0) dst = Reversed(dst, true);
  if (hs < 0) dst = Reversed(dst, false);
  GdiCall c = Call("StretchDIBits", {xd, yd, wd, hd, xs, ys, ws, hs, long(rop)});
  if (GdiRecord(d, c, ReplayBlit(src, xd, yd, wd, hd, rop))) return std::abs(hs);
  Blit(d, dst, &src, rop);
  GdiNotify(d, c);
  return std::abs(hs);
}

int SetDIBitsToDevice(HDC dc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT startScan,
                      UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT usage) {
  Dc* d = DcFind(dc);
  if (!d || !info || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return 0;
  BlitSource src;
  if (!DibDecode(d, info, usage, bits, startScan, lines, &src.image)) return 0;
  int height = src.image.height();
  int top = info->bmiHeader.biHeight > 0 ? height - ys - int(h) : ys;
  src.image = src.image.copy(QRect(xs, top, int(w), int(h)));
  // The size is in device pixels; only the position is logical.
  POINT p = MapLpToDp(d, POINT{xd, yd});
  Span dst{QPoint(p.x, p.y), int(w), int(h)};
  GdiCall c =
      Call("SetDIBitsToDevice", {xd, yd, long(w), long(h), xs, ys, long(startScan), long(lines)});
  if (d->kind == DcKind::Meta) {
    GdiRecord(d, c, ReplayBlit(src, xd, yd, int(w), int(h), SRCCOPY));
    return int(lines);
  }
  Blit(d, dst, &src, SRCCOPY);
  GdiNotify(d, c);
  return int(lines);
}
