// Rectangle fills, frames, inversions and focus marks; single pixels; flood fill.
#include <QPainterPath>

#include "platform/gdi/gdi_page.h"
#include "platform/gdi/gdi_raster.h"
#include "platform/user.h"

using namespace kp;

namespace {

// Raster operation bytes hold one result bit for each mix of pattern, source and destination. 0xF0
// follows the pattern; 0x55 is the destination inverted.
constexpr unsigned kPatCopy = 0xF0;
constexpr unsigned kDstInvert = 0x55;
constexpr int kMaxSysColourBrush = 31;

QRect DevRect(const Dc* d, LPCRECT r) {
  return MapRectToDevice(d, r->left, r->top, r->right, r->bottom);
}

// Small handle values are not objects but a system colour index plus one, so 5 means colour 4.
// They must be recognised before any handle lookup.
bool IsSysColourBrush(HBRUSH b) {
  auto v = reinterpret_cast<std::uintptr_t>(b);
  return v >= 1 && v <= kMaxSysColourBrush;
}

// A brush as a pattern: one colour, or a sampler of its cell; and as a Qt brush for a page.
struct Pat {
  std::function<QRgb(int, int)> sample;
  // When true, colour holds the brush and sample stays empty, so callers have to test this before
  // calling sample.
  bool solid = false;
  QRgb colour = 0;
  QBrush qt;
};

Pat BrushSampler(Dc* d, HBRUSH b) {
  Pat p;
  if (IsSysColourBrush(b)) {
    p.solid = true;
    p.colour =
        ColourToRgb(ColourResolve(d, GetSysColor(int(reinterpret_cast<std::uintptr_t>(b) - 1))));
  } else if (!(p.solid = DcBrushSolid(d, b, &p.colour))) {
    p.sample = DcBrushSampler(d, b);
    p.qt = DcQtBrush(d, b);
  }
  // Set for solid brushes of either origin, so that qt is filled in whichever branch ran.
  if (p.solid) p.qt = QBrush(QColor(p.colour));
  return p;
}

// Remakes the brush when a metafile plays: it may be gone by then.
std::function<HBRUSH()> BrushMaker(HBRUSH b) {
  if (IsSysColourBrush(b)) return [b] { return b; };
  // The maker is built while recording, when the brush is known to exist; the returned lambda no
  // longer needs the original handle.
  auto make = GdiCopyMaker(b);
  return [make] {
    HGDIOBJ h = make();
    GdiPlayAdopt(h);
    return static_cast<HBRUSH>(h);
  };
}

bool KnownBrush(HBRUSH b) { return IsSysColourBrush(b) || GdiFindAs<GdiBrush>(b, OBJ_BRUSH); }

// Applies a raster operation to a device rectangle on every target. An empty rectangle does
// nothing.
void Pattern(Dc* d, const QRect& r, unsigned code, const Pat& pat) {
  if (r.isEmpty()) return;
  DcForTargets(d, [&](const DcTarget& t) {
    // A plain fill can be given to the page as a Qt brush, alongside the same fill of the image.
    // Other operations depend on the pixels beneath, so they are worked out in the image with a
    // PagePatch in scope around the change.
    if (t.page && code == kPatCopy) {
      RasterBlt(t, r, code, nullptr, pat.sample, pat.solid ? &pat.colour : nullptr);
      PagePaint(t, [&](QPainter& p) { p.fillRect(r, pat.qt); });
      return;
    }
    PagePatch patch(t, r);
    RasterBlt(t, r, code, nullptr, pat.sample, pat.solid ? &pat.colour : nullptr);
  });
}

GdiCall RectCall(const char* name, LPCRECT r) {
  return GdiCall{name, {r->left, r->top, r->right, r->bottom}, {}, {}};
}

}  // namespace

int FillRect(HDC dc, LPCRECT r, HBRUSH brush) {
  Dc* d = DcFind(dc);
  if (!d || !r || !KnownBrush(brush)) return FALSE;
  GdiCall c = RectCall("FillRect", r);
  RECT rc = *r;
  // On a metafile the drawing stops here. Playback works from the copied rectangle and a brush
  // from the maker, and maps coordinates by the DC it plays to.
  if (GdiRecord(d, c, [rc, make = BrushMaker(brush)](HDC t) { FillRect(t, &rc, make()); }))
    return TRUE;
  Pattern(d, DevRect(d, r), kPatCopy, BrushSampler(d, brush));
  GdiNotify(d, c);
  return TRUE;
}

int FrameRect(HDC dc, LPCRECT r, HBRUSH brush) {
  Dc* d = DcFind(dc);
  if (!d || !r || !KnownBrush(brush)) return FALSE;
  GdiCall c = RectCall("FrameRect", r);
  RECT rc = *r;
  if (GdiRecord(d, c, [rc, make = BrushMaker(brush)](HDC t) { FrameRect(t, &rc, make()); }))
    return TRUE;
  QRect box = DevRect(d, r);
  if (box.isEmpty()) return TRUE;
  auto pat = BrushSampler(d, brush);
  // The frame is one device pixel wide at any scale, as the box is mapped first. A 10 by 6 box
  // less its 8 by 4 inside leaves 28 pixels; a box up to two pixels wide or high has no inside and
  // is filled whole.
  QRegion ring = QRegion(box) - QRegion(box.adjusted(1, 1, -1, -1));
  for (const QRect& part : ring) Pattern(d, part, kPatCopy, pat);
  GdiNotify(d, c);
  return TRUE;
}

BOOL InvertRect(HDC dc, LPCRECT r) {
  Dc* d = DcFind(dc);
  if (!d || !r) return FALSE;
  GdiCall c = RectCall("InvertRect", r);
  RECT rc = *r;
  if (GdiRecord(d, c, [rc](HDC t) { InvertRect(t, &rc); })) return TRUE;
  // The operation reads only the destination, so an empty Pat is enough. Inverting the same
  // rectangle twice brings the pixels back.
  Pattern(d, DevRect(d, r), kDstInvert, Pat{});
  GdiNotify(d, c);
  return TRUE;
}

void DrawFocusRect(HDC dc, LPCRECT r) {
  Dc* d = DcFind(dc);
  if (!d || !r) return;
  GdiCall c = RectCall("DrawFocusRect", r);
  RECT rc = *r;
  if (GdiRecord(d, c, [rc](HDC t) { DrawFocusRect(t, &rc); })) return;
  QRect box = DevRect(d, r);
  if (box.isEmpty()) return;
  // The rectangles of a region do not overlap, so no corner is XORed twice and thereby undone.
  QRegion ring = QRegion(box) - QRegion(box.adjusted(1, 1, -1, -1));
  DcForTargets(d, [&](const DcTarget& t) {
    PagePatch patch(t, box);
    PixelWriter w(t, R2_XORPEN);
    for (const QRect& part : ring)
      for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
          if (((x + y) & 1) == 0) w.Plot(x, y, 0xFFFFFFFFu);
  });
  GdiNotify(d, c);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  Dc* d = DcFind(dc);
  if (!d) return CLR_INVALID;
  GdiCall c{"SetPixel", {x, y, long(colour)}, {}, {}};
  if (GdiRecord(d, c, [=](HDC t) { SetPixel(t, x, y, colour); })) return colour;
  POINT p = MapLpToDp(d, POINT{x, y});
  COLORREF rgb = ColourResolve(d, colour);
  bool drawn = false;
  DcForTargets(d, [&](const DcTarget& t) {
    PixelWriter w(t, R2_COPYPEN);
    // A target whose clip hides the pixel is skipped. The result is CLR_INVALID only when no
    // target showed it.
    if (!w.Visible(p.x, p.y)) return;
    w.Plot(p.x, p.y, ColourToRgb(rgb));
    PagePaint(t,
              [&](QPainter& pp) { pp.fillRect(QRect(p.x, p.y, 1, 1), QColor(ColourToRgb(rgb))); });
    drawn = true;
  });
  GdiNotify(d, c);
  return drawn ? rgb : CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Dc* d = DcFind(dc);
  if (!d) return CLR_INVALID;
  POINT p = MapLpToDp(d, POINT{x, y});
  for (const DcTarget& t : DcTargets(d))
    if (t.clip.contains(QPoint(p.x, p.y)))
      return ColourFromRgb(t.image->pixel(p.x + t.origin.x(), p.y + t.origin.y()));
  return CLR_INVALID;
}

// Fills with the current brush every pixel connected to (x, y) that is not the border colour.
BOOL FloodFill(HDC dc, int x, int y, COLORREF border) {
  Dc* d = DcFind(dc);
  if (!d || d->kind == DcKind::Meta || d->kind == DcKind::Screen) return FALSE;
  std::vector<DcTarget> targets = DcTargets(d);
  if (targets.empty()) return FALSE;
  const DcTarget& t = targets.front();
  POINT p = MapLpToDp(d, POINT{x, y});
  QRgb stop = ColourToRgb(ColourResolve(d, border));
  auto px = [&](int X, int Y) {
    // The top byte is forced on so that stray alpha in the image cannot make a border pixel differ
    // from stop.
    return t.image->pixel(X + t.origin.x(), Y + t.origin.y()) | 0xFF000000u;
  };
  // A start outside the clip or on the border colour itself fills nothing and fails.
  if (!t.clip.contains(QPoint(p.x, p.y)) || px(p.x, p.y) == stop) return FALSE;
  QRect box = t.clip.boundingRect();
  std::vector<char> seen(std::size_t(box.width()) * box.height(), 0);
  // An explicit stack avoids deep recursion on large areas. A pixel may be pushed by several
  // neighbours; seen lets only the first visit through.
  std::vector<QPoint> stack{QPoint(p.x, p.y)}, fill;
  while (!stack.empty()) {
    QPoint q = stack.back();
    stack.pop_back();
    // This test must come before the index below, as it keeps q inside the box that seen covers.
    // In a box 100 wide at (10, 20), pixel (12, 21) has index 102.
    if (!t.clip.contains(q)) continue;
    char& s = seen[std::size_t(q.y() - box.y()) * box.width() + (q.x() - box.x())];
    if (s || px(q.x(), q.y()) == stop) continue;
    s = 1;
    fill.push_back(q);
    stack.insert(stack.end(), {QPoint(q.x() + 1, q.y()), QPoint(q.x() - 1, q.y()),
                               QPoint(q.x(), q.y() + 1), QPoint(q.x(), q.y() - 1)});
  }
  // Painting starts only after the whole area is collected, so the new colours cannot influence
  // the search.
  Pat pat = BrushSampler(d, static_cast<HBRUSH>(d->st.brush));
  QRect filled;
  for (const QPoint& q : fill) filled |= QRect(q, QSize(1, 1));
  PagePatch patch(t, filled);
  PixelWriter w(t, R2_COPYPEN);
  for (const QPoint& q : fill) {
    QRgb v = pat.solid ? pat.colour : pat.sample(q.x(), q.y());
    // Where the brush's sample is fully transparent the pixel keeps its old colour.
    if (qAlpha(v)) w.Plot(q.x(), q.y(), v);
  }
  DcNotifyDrawn(d);
  return TRUE;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  Dc* d = DcFind(dc);
  auto* g = GdiFindAs<GdiRegion>(rgn, OBJ_REGION);
  if (!d || !g || !KnownBrush(brush) || d->kind == DcKind::Meta) return FALSE;
  // The brush is resolved once and used for every rectangle of the region.
  auto pat = BrushSampler(d, brush);
  for (const QRect& r : g->rgn) Pattern(d, r, kPatCopy, pat);
  GdiNotify(d, GdiCall{"FillRgn", {}, {}, {}});
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
  Dc* d = DcFind(dc);
  // The DC is looked up here only to get its current brush; FillRgn does the remaining checks, so
  // a metafile DC or an unknown region gives FALSE.
  return d ? FillRgn(dc, rgn, static_cast<HBRUSH>(d->st.brush)) : FALSE;
}
