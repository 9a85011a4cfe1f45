// Text output: TextOut and its relatives, extents, tabs and DrawText.
#include <QPainterPath>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/gdi/gdi_font.h"
#include "platform/gdi/gdi_raster.h"

using namespace kp;

namespace {

// Device-pixel advance of a text, with tabs expanded from `origin` (device pixels) when
// `tabs` is given (logical stops; none: every 8 average widths; one: that interval).
struct TabStops {
  std::vector<int> stops;  // device pixels from the tab origin
  // Spacing of regular stops; 0 when only the listed stops count.
  int interval = 0;
};

TabStops MakeTabs(Dc* d, const QFontMetrics& m, int n, const int* tabs) {
  TabStops t;
  if (n <= 0 || !tabs) {
    t.interval = 8 * m.averageCharWidth();
  } else if (n == 1) {
    t.interval = MapLenX(d, tabs[0]);
  } else {
    for (int i = 0; i < n; ++i) t.stops.push_back(MapLenX(d, tabs[i]));
  }
  // A single stop of zero or less would leave tabs without a usable interval, so it falls back to
  // the default spacing.
  if (t.stops.empty() && t.interval <= 0) t.interval = 8 * m.averageCharWidth();
  return t;
}

int NextTab(const TabStops& t, int pos) {
  // Takes the first listed stop beyond `pos`, so the list is expected in ascending order.
  for (int s : t.stops)
    if (s > pos) return s;
  // A text already on a stop goes to the next one: with interval 40, position 39 gives 40 and
  // position 40 gives 80.
  if (t.interval > 0) return (pos / t.interval + 1) * t.interval;
  // Past the last listed stop a tab still moves on by one pixel.
  return pos + 1;
}

// `start` is the distance from the tab origin, and the result excludes it. With interval 40 and
// letters 10 wide, "a\tb" from 0 ends at 50; from 20 it also ends at 50 and returns 30.
int Advance(const QFontMetrics& m, const QString& s, const TabStops* tabs, int start = 0) {
  if (!tabs) return m.horizontalAdvance(s);
  int pos = start;
  QStringList parts = s.split(QLatin1Char('\t'));
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0) pos = NextTab(*tabs, pos);
    pos += m.horizontalAdvance(parts[i]);
  }
  return pos - start;
}

// Where the text's start sits on its baseline, relative to the reference point, in the
// text's own (rotated) frame: x along the baseline, y down across it.
QPointF Anchor(UINT align, int width, const RealFont& f) {
  double x = 0;
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit. The wider values must
  // be compared in full and tested first.
  if ((align & TA_CENTER) == TA_CENTER)
    x = -width / 2.0;
  else if (align & TA_RIGHT)
    x = -width;
  double y = f.ascent;  // TA_TOP
  if ((align & TA_BASELINE) == TA_BASELINE)
    y = 0;
  else if (align & TA_BOTTOM)
    y = -f.descent;
  // Keeps the start on a whole pixel: a centred text 15 wide starts at -8, not -7.5.
  return QPointF(std::floor(x), y);
}

// One text ready to draw, in device units. `dx` and `tabs` are borrowed, so what they point to
// must outlive DrawJob; when both are set, `dx` wins.
struct TextJob {
  QPoint ref;  // device
  QString text;
  const std::vector<int>* dx = nullptr;  // device advances per character
  const TabStops* tabs = nullptr;
  int tabOrigin = 0;  // device, relative to ref
  bool opaqueRect = false;
  QRect rect;  // device: ETO_OPAQUE fill and ETO_CLIPPED clip
  bool clipped = false;
};

// Chooses between `dx`, tabs and plain text in the same order as DrawJob, so that the width
// matches what is drawn.
int JobWidth(const TextJob& j, const QFontMetrics& m) {
  if (j.dx) {
    int w = 0;
    for (int v : *j.dx) w += v;
    return w;
  }
  return j.tabs ? Advance(m, j.text, j.tabs, -j.tabOrigin) : m.horizontalAdvance(j.text);
}

// Draws one text; returns its advance in device pixels.
int DrawJob(Dc* d, const TextJob& j) {
  RealFont f = FontRealise(d);
  QFontMetrics m(f.font);
  int width = JobWidth(j, m);
  // Centred and right-aligned text need the full width before the start can be placed.
  QPointF at = Anchor(d->st.textAlign, width, f);
  QRgb text = ColourToRgb(ColourResolve(d, d->st.textColour));
  QRgb bk = ColourToRgb(ColourResolve(d, d->st.bkColour));
  bool opaque = d->st.bkMode == OPAQUE;
  DcForTargets(d, [&](const DcTarget& t) {
    // Without a clip rectangle the text's reach is not worked out, so the whole visible area
    // counts as touched.
    QRect bounds = j.clipped ? j.rect : t.clip.boundingRect();
    RasterPaint(t, R2_COPYPEN, bounds | j.rect, [&](QPainter& p) {
      // The rectangle is filled and clipped before the painter turns, so it stays upright in
      // device units even for rotated text.
      if (j.opaqueRect) p.fillRect(j.rect, QColor(bk));
      if (j.clipped) p.setClipRect(j.rect, Qt::IntersectClip);
      p.translate(j.ref);
      // Qt turns clockwise for positive angles, while the font's angle counts counter-clockwise.
      p.rotate(-f.angle);
      p.setFont(f.font);
      // Painted after the rotation, so the background band turns with the text.
      if (opaque)
        p.fillRect(QRectF(at.x(), at.y() - f.ascent, width, f.ascent + f.descent), QColor(bk));
      p.setPen(QColor(text));
      if (j.dx) {
        double x = at.x();
        // Each character is placed on its own at the sum of the advances before it; one beyond the
        // end of `dx` adds nothing.
        for (int i = 0; i < j.text.size(); ++i) {
          p.drawText(QPointF(x, at.y()), j.text.mid(i, 1));
          x += i < int(j.dx->size()) ? (*j.dx)[size_t(i)] : 0;
        }
      } else if (j.tabs) {
        int pos = -j.tabOrigin;
        QStringList parts = j.text.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
          if (i > 0) pos = NextTab(*j.tabs, pos);
          p.drawText(QPointF(at.x() + pos + j.tabOrigin, at.y()), parts[i]);
          pos += m.horizontalAdvance(parts[i]);
        }
      } else {
        p.drawText(at, j.text);
      }
    });
  });
  return width;
}

// The reference point of a text call, honouring TA_UPDATECP; after drawing, moves the
// current position along the baseline by the advance.
QPoint RefPoint(Dc* d, int x, int y) {
  POINT lp = (d->st.textAlign & TA_UPDATECP) ? d->st.cur : POINT{x, y};
  POINT p = MapLpToDp(d, lp);
  return QPoint(p.x, p.y);
}

void UpdateCp(Dc* d, QPoint ref, int width, double angle) {
  if (!(d->st.textAlign & TA_UPDATECP)) return;
  // TA_CENTER masks both horizontal bits, leaving left, right or centre. Centred text does not
  // move the position.
  UINT h = d->st.textAlign & TA_CENTER;
  if (h == TA_CENTER) return;
  double a = angle * M_PI / 180.0;
  int w = h == TA_RIGHT ? -width : width;
  // Right-aligned text moves the position backwards. The y part is subtracted because device y
  // grows downwards: from (100,100), width 50 at 90 degrees ends at (100,50).
  POINT dev{LONG(std::lround(ref.x() + w * std::cos(a))),
            LONG(std::lround(ref.y() - w * std::sin(a)))};
  d->st.cur = MapDpToLp(d, dev);
}

// Measures in device pixels and converts the totals to logical units at the end.
SIZE ExtentOf(Dc* d, const QString& s, const TabStops* tabs) {
  RealFont f = FontRealise(d, false);
  QFontMetrics m(f.font);
  int w = tabs ? Advance(m, s, tabs) : m.horizontalAdvance(s);
  return SIZE{FontToLogicalX(d, w), FontToLogicalY(d, f.ascent + f.descent)};
}

// A null text or negative count gives an empty string. The length is passed explicitly, so zero
// bytes inside the text are kept.
GdiCall TextCall(const char* name, std::vector<long> args, const char* text, int n) {
  return GdiCall{
      name, std::move(args), {}, std::string(text ? text : "", text ? size_t(std::max(0, n)) : 0)};
}

}  // namespace

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                const int* dx) {
  Dc* d = DcFind(dc);
  if (!d || (count && !text)) return FALSE;
  GdiCall c = TextCall("ExtTextOut", {x, y, long(options)}, text, int(count));
  if (rect) c.points = {POINT{rect->left, rect->top}, POINT{rect->right, rect->bottom}};
  // The replay may run after the caller's array and rectangle are gone, so both are copied. The
  // captured `dx` only tells whether there was an array and is not read through.
  std::vector<int> dxv = dx ? std::vector<int>(dx, dx + count) : std::vector<int>{};
  std::optional<RECT> rc;
  if (rect) rc = *rect;
  if (GdiRecord(d, c, [=, s = c.text](HDC t) {
        ExtTextOut(t, x, y, options, rc ? &*rc : nullptr, s.data(), UINT(s.size()),
                   dx ? dxv.data() : nullptr);
      }))
    return TRUE;
  TextJob j;
  j.ref = RefPoint(d, x, y);
  j.text = GdiDecodeText(text, int(count));
  std::vector<int> devDx;
  if (dx) {
    for (UINT i = 0; i < count; ++i) devDx.push_back(MapLenX(d, dx[i]));
    j.dx = &devDx;
  }
  // Without a rectangle the opaque and clipped options have no effect.
  if (rect) {
    j.rect = MapRectToDevice(d, rect->left, rect->top, rect->right, rect->bottom);
    j.opaqueRect = options & ETO_OPAQUE;
    j.clipped = options & ETO_CLIPPED;
  }
  int w = DrawJob(d, j);
  // UpdateCp makes the same check; doing it here avoids realising the font again when it isn't
  // needed.
  if (d->st.textAlign & TA_UPDATECP) UpdateCp(d, j.ref, w, FontRealise(d).angle);
  GdiNotify(d, c);
  return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  Dc* d = DcFind(dc);
  if (!d || count < 0) return FALSE;
  // The sink is set aside so that the inner ExtTextOut is not reported as a second call. On a Meta
  // DC it stays in place, and no TextOut is reported afterwards.
  auto sink = std::move(d->sink);
  bool meta = d->kind == DcKind::Meta;
  if (meta) d->sink = sink;
  BOOL ok = ExtTextOut(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
  d->sink = std::move(sink);
  if (!meta) GdiNotify(d, TextCall("TextOut", {x, y}, text, count));
  return ok;
}

LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int nTabs, const int* tabs,
                   int tabOrigin) {
  Dc* d = DcFind(dc);
  if (!d || count < 0 || (count && !text)) return 0;
  GdiCall c = TextCall("TabbedTextOut", {x, y, nTabs, tabOrigin}, text, count);
  // An empty copy stands for absent stops, so a replay falls back to the default spacing.
  std::vector<int> tv =
      tabs && nTabs > 0 ? std::vector<int>(tabs, tabs + nTabs) : std::vector<int>{};
  // A recorded call is not measured, so it returns 0 rather than a size.
  if (GdiRecord(d, c, [=, s = c.text](HDC t) {
        TabbedTextOut(t, x, y, s.data(), int(s.size()), int(tv.size()), tv.data(), tabOrigin);
      }))
    return 0;
  RealFont f = FontRealise(d, false);
  QFontMetrics m(f.font);
  TabStops stops = MakeTabs(d, m, nTabs, tabs);
  TextJob j;
  j.ref = RefPoint(d, x, y);
  j.text = GdiDecodeText(text, count);
  j.tabs = &stops;
  POINT org = MapLpToDp(d, POINT{tabOrigin, y});
  j.tabOrigin = j.ref.x() - org.x;
  int w = DrawJob(d, j);
  UpdateCp(d, j.ref, w, 0);
  GdiNotify(d, c);
  // Width in the low word and height in the high one, in logical units.
  return MAKELONG(WORD(FontToLogicalX(d, w)), WORD(FontToLogicalY(d, f.ascent + f.descent)));
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) {
  Dc* d = DcFind(dc);
  if (!d || !size || count < 0 || (count && !text)) return FALSE;
  *size = ExtentOf(d, GdiDecodeText(text, count), nullptr);
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint(dc, text, count, size);
}

// Packs the size into 16-bit halves: 80 by 16 gives 0x00100050. Failure gives 0.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
  SIZE s;
  if (!GetTextExtentPoint(dc, text, count, &s)) return 0;
  return DWORD(MAKELONG(WORD(s.cx), WORD(s.cy)));
}

// Tabs are measured from the start of the text, as no origin is passed in.
DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int nTabs, const int* tabs) {
  Dc* d = DcFind(dc);
  if (!d || count < 0 || (count && !text)) return 0;
  RealFont f = FontRealise(d, false);
  QFontMetrics m(f.font);
  TabStops stops = MakeTabs(d, m, nTabs, tabs);
  SIZE s = ExtentOf(d, GdiDecodeText(text, count), &stops);
  return DWORD(MAKELONG(WORD(s.cx), WORD(s.cy)));
}

// `widths` must hold last - first + 1 entries: 65 to 67 fills three. Codes above 0xFF are refused,
// since each is decoded as a single byte.
BOOL GetCharWidth(HDC dc, UINT first, UINT last, LPINT widths) {
  Dc* d = DcFind(dc);
  if (!d || !widths || last < first || last > 0xFF) return FALSE;
  QFontMetrics m(FontRealise(d, false).font);
  for (UINT ch = first; ch <= last; ++ch) {
    char c = char(ch);
    widths[ch - first] = FontToLogicalX(d, m.horizontalAdvance(GdiDecodeText(&c, 1)));
  }
  return TRUE;
}
