// DrawText: lines, word wrapping, tabs, mnemonic prefixes and alignment in a rectangle.
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_font.h"
#include "platform/gdi/gdi_raster.h"

using namespace kp;

namespace {

struct Line {
  QString text;
  int prefixAt = -1;  // index of the character a '&' underlines
};

// Turns "Save &As" into "Save As" with prefixAt 5. A doubled & becomes a single one with no
// underline, a lone & at the end stays as text, and when several characters are marked the last
// one wins.
Line StripPrefix(const QString& s, bool noPrefix) {
  Line l;
  if (noPrefix) {
    l.text = s;
    return l;
  }
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
      ++i;
      if (s[i] != QLatin1Char('&')) l.prefixAt = int(l.text.size());
    }
    l.text.append(s[i]);
  }
  return l;
}

// Measures in device pixels, with tab stops at multiples of tab; 0 or less leaves tabs to the
// font. DrawText repeats this walk when it paints, so the two must change together or alignment
// and underlines drift.
int Width(const QFontMetrics& m, const QString& s, int tab) {
  if (tab <= 0) return m.horizontalAdvance(s);
  int pos = 0;
  QStringList parts = s.split(QLatin1Char('\t'));
  for (int i = 0; i < parts.size(); ++i) {
    // Moves to the next stop, always at least one pixel on: with stops every 48, both 48 and 50 go
    // to 96.
    if (i > 0) pos = (pos / tab + 1) * tab;
    pos += m.horizontalAdvance(parts[i]);
  }
  return pos;
}

// Breaks a paragraph at spaces so that each line fits `width` where it can.
void Wrap(const QFontMetrics& m, const QString& para, int width, int tab,
          std::vector<QString>* out) {
  QString line;
  int i = 0;
  while (i < para.size()) {
    int j = i;
    while (j < para.size() && para[j] != QLatin1Char(' ')) ++j;
    QString word = para.mid(i, j - i);
    QString tryLine = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // A line that is still empty takes its word whatever the width, so a word too long for the box
    // stands alone and is not split.
    if (!line.isEmpty() && Width(m, tryLine, tab) > width) {
      out->push_back(line);
      line = word;
    } else {
      line = tryLine;
    }
    // Steps over one space only. A second space gives an empty word, which keeps double spaces
    // inside a line.
    i = j + 1;
  }
  // An empty paragraph still yields one empty line, so blank lines keep their height.
  out->push_back(line);
}

std::vector<QString> Paragraphs(const QString& s, bool single) {
  // Line breaks are deleted without a space in their place, which joins the words on either side.
  if (single) {
    QString t = s;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return {t};
  }
  QString t = s;
  // The pair must be replaced before lone carriage returns, or each CR LF would count as two
  // breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  std::vector<QString> out;
  for (const QString& p : t.split(QLatin1Char('\n'))) out.push_back(p);
  return out;
}

}  // namespace

int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  Dc* d = DcFind(dc);
  if (!d || !rect || !text) return 0;
  // A negative count means that the text ends at its null byte.
  if (count < 0) count = int(std::strlen(text));
  GdiCall c{"DrawText",
            {rect->left, rect->top, rect->right, rect->bottom, long(format)},
            {},
            std::string(text, size_t(count))};
  RECT rc = *rect;
  // A measuring call draws nothing, so it is not recorded and goes on to measure even on a
  // metafile DC. The lambda owns copies of the text and rectangle, since the caller's may be gone
  // at playback.
  if (!(format & DT_CALCRECT) && GdiRecord(d, c, [rc, format, s = c.text](HDC t) mutable {
        DrawText(t, s.data(), int(s.size()), &rc, format);
      }))
    return 0;
  RealFont f = FontRealise(d, false);
  QFontMetrics m(f.font);
  // Stops are eight average characters apart. Zero switches expansion off in Width, Wrap and the
  // painting below.
  int tab = (format & DT_EXPANDTABS) ? 8 * m.averageCharWidth() : 0;
  int lineH = f.ascent + f.descent + ((format & DT_EXTERNALLEADING) ? std::max(0, m.leading()) : 0);
  QRect box = MapRectToDevice(d, rect->left, rect->top, rect->right, rect->bottom);
  bool single = format & DT_SINGLELINE;
  std::vector<QString> raw;
  for (const QString& p : Paragraphs(GdiDecodeText(text, count), single)) {
    if (!single && (format & DT_WORDBREAK))
      Wrap(m, p, box.width(), tab, &raw);
    else
      raw.push_back(p);
  }
  std::vector<Line> lines;
  int widest = 0;
  for (const QString& r : raw) {
    lines.push_back(StripPrefix(r, format & DT_NOPREFIX));
    widest = std::max(widest, Width(m, lines.back().text, tab));
  }
  int height = lineH * int(lines.size());
  int logicalH = FontToLogicalY(d, height);
  if (format & DT_CALCRECT) {
    int lw = FontToLogicalX(d, widest);
    // Only right and bottom change. The sizes are logical, and on an axis that runs backwards they
    // are subtracted so that the rectangle still extends the way the text does.
    rect->right = rect->left + (MapScaleX(d) < 0 ? -lw : lw);
    rect->bottom = rect->top + (MapScaleY(d) < 0 ? -logicalH : logicalH);
    return logicalH;
  }
  int y = box.top();
  // Vertical placement applies to single lines only. In a box 20 high a line of 16 starts 2 down.
  // With both flags set DT_BOTTOM wins, and its + 1 is needed because QRect's bottom is the last
  // row inside.
  if (single && (format & DT_VCENTER)) y = box.top() + (box.height() - lineH) / 2;
  if (single && (format & DT_BOTTOM)) y = box.bottom() + 1 - lineH;
  QRgb fg = ColourToRgb(ColourResolve(d, d->st.textColour));
  QRgb bk = ColourToRgb(ColourResolve(d, d->st.bkColour));
  bool opaque = d->st.bkMode == OPAQUE;
  DcForTargets(d, [&](const DcTarget& t) {
    RasterPaint(
        t, R2_COPYPEN, (format & DT_NOCLIP) ? t.clip.boundingRect() : box, [&](QPainter& p) {
          // Intersecting keeps any clip the painter already has; replacing it could let text out
          // of the target's area.
          if (!(format & DT_NOCLIP)) p.setClipRect(box, Qt::IntersectClip);
          p.setFont(f.font);
          p.setPen(QColor(fg));
          int ly = y;
          for (const Line& l : lines) {
            int w = Width(m, l.text, tab);
            int x = box.left();
            if (format & DT_CENTER)
              x = box.left() + (box.width() - w) / 2;
            else if (format & DT_RIGHT)
              x = box.right() + 1 - w;
            // The background covers just the line's own width, not the whole box.
            if (opaque) p.fillRect(QRect(x, ly, w, lineH), QColor(bk));
            int pos = 0;
            QStringList parts = tab > 0 ? l.text.split(QLatin1Char('\t')) : QStringList{l.text};
            for (int i = 0; i < parts.size(); ++i) {
              if (i > 0) pos = (pos / tab + 1) * tab;
              // Qt places text by its baseline, so the ascent is added to the top of the line.
              p.drawText(QPoint(x + pos, ly + f.ascent), parts[i]);
              pos += m.horizontalAdvance(parts[i]);
            }
            if (l.prefixAt >= 0) {
              // The underline starts where the text before the marked character ends, tabs
              // included, one pixel below the baseline.
              int ux = x + Width(m, l.text.left(l.prefixAt), tab);
              int uw = m.horizontalAdvance(l.text.mid(l.prefixAt, 1));
              p.fillRect(QRect(ux, ly + f.ascent + 1, uw, 1), QColor(fg));
            }
            ly += lineH;
          }
        });
  });
  GdiNotify(d, c);
  return logicalH;
}
