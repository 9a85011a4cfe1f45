// Colours and palettes: COLORREF resolution through the selected palette, monochrome
// mapping, logical palettes, and the decoding of byte texts for display.
#include <QStringDecoder>
#include <algorithm>

#include "platform/gdi/gdi_internal.h"

using namespace kp;

namespace {}  // namespace

// Turns COLORREF values into the colours a DC shows, manages logical palettes and decodes byte
// texts. Palette references are looked up in the DC's selected palette, or in the default one when
// that is not found. This counter rises whenever SetPaletteEntries runs on a palette it may
// change, so a cache of resolved colours must compare it as well as the palette handle, which
// stays the same.
unsigned kp::g_paletteGeneration = 0;

namespace {

GdiPalette* PaletteOf(Dc* d) {
  auto* p = GdiSelectedAs<GdiPalette>(d->st.palette, OBJ_PAL);
  return p ? p : GdiSelectedAs<GdiPalette>(GetStockObject(DEFAULT_PALETTE), OBJ_PAL);
}

COLORREF EntryColour(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// Squared distance, enough for comparing; the differences are taken as long because they may be
// negative.
long Distance(COLORREF a, COLORREF b) {
  long dr = long(GetRValue(a)) - GetRValue(b);
  long dg = long(GetGValue(a)) - GetGValue(b);
  long db = long(GetBValue(a)) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

COLORREF kp::ColourResolve(Dc* d, COLORREF c) {
  COLORREF rgb = c & 0xFFFFFFu;
  // A high byte of 1 marks a palette index in the low 16 bits: 0x01000003 takes entry 3. An index
  // past the end gives black, and other high bytes are dropped.
  if ((c >> 24) == 1) {
    GdiPalette* p = PaletteOf(d);
    std::size_t i = c & 0xFFFFu;
    rgb = (p && i < p->entries.size()) ? EntryColour(p->entries[i]) : RGB(0, 0, 0);
  }
  // Comes after the palette lookup, so that palette colours are reduced too. Grey 128 sums to 384
  // and turns white; pure red sums to 255 and turns black.
  if (DcIsMono(d)) {
    int sum = GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb);
    return sum >= 384 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
  return rgb;
}

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels must be
// swapped, not cast.
QRgb kp::ColourToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF kp::ColourFromRgb(QRgb v) { return RGB(BYTE(qRed(v)), BYTE(qGreen(v)), BYTE(qBlue(v))); }

QString kp::GdiDecodeText(const char* text, int count) {
  if (!text || count <= 0) return QString();
  QByteArray bytes(text, count);
  // Stateless makes a sequence cut off at the end count as an error instead of being held back for
  // a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(bytes);
  // Text that is not valid UTF-8 is decoded again from the start, byte by byte: a lone 0xE9
  // becomes U+00E9, and 0x80 becomes U+20AC through the table.
  if (!utf8.hasError()) return s;
  // Windows-1252: Latin-1 except for the printable characters it puts at 0x80-0x9F.
  static const char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    out.append(b >= 0x80 && b < 0xA0 ? QChar(kHigh[b - 0x80]) : QChar(b));
  }
  return out;
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 256 || lp->palVersion != 0x300)
    return nullptr;
  auto p = std::make_unique<GdiPalette>();
  p->type = OBJ_PAL;
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(GdiAddObject(std::move(p)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background) {
  Dc* d = DcFind(dc);
  auto* p = GdiFindAs<GdiPalette>(pal, OBJ_PAL);
  if (!d || !p) return nullptr;
  GdiCall c{"SelectPalette", {long(p->entries.size()), background}, {}, {}};
  // The entries are copied for the recording, so replay builds its own palette and does not depend
  // on this handle or on later changes to it.
  std::vector<PALETTEENTRY> entries = p->entries;
  // The result is not tested: the palette is selected below even when the call was recorded, so
  // later colour lookups on this DC use it.
  GdiRecord(d, c, [entries, background](HDC t) {
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(entries.size());
    std::copy(entries.begin(), entries.end(), lp->palPalEntry);
    HPALETTE h = CreatePalette(lp);
    GdiPlayAdopt(h);
    SelectPalette(t, h, background);
  });
  HGDIOBJ old = d->st.palette;
  // The new palette is referenced before the old one is released; selecting the same palette again
  // could otherwise drop its last reference.
  GdiRef(pal);
  d->st.palette = pal;
  GdiUnref(old);
  GdiNotify(d, c);
  return static_cast<HPALETTE>(old);
}

// A true-colour device shows every logical colour as it is: realising maps all entries.
UINT RealizePalette(HDC dc) {
  Dc* d = DcFind(dc);
  if (!d) return GDI_ERROR;
  GdiCall c{"RealizePalette", {}, {}, {}};
  GdiRecord(d, c, [](HDC t) { RealizePalette(t); });
  GdiPalette* p = PaletteOf(d);
  GdiNotify(d, c);
  return p ? UINT(p->entries.size()) : 0;
}

// Reports only whether the DC exists; no pixels are changed.
int UpdateColors(HDC dc) { return DcFind(dc) ? TRUE : FALSE; }

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries) {
  auto* p = GdiFindAs<GdiPalette>(pal, OBJ_PAL);
  if (!p) return 0;
  // Without a buffer the call returns the palette's size, whatever `start` and `count` say.
  if (!entries) return UINT(p->entries.size());
  UINT n = 0;
  // Stops at the palette's end: with 16 entries, start 14 and count 5, two are copied and 2 is
  // returned.
  for (; n < count && start + n < p->entries.size(); ++n) entries[n] = p->entries[start + n];
  return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto* p = GdiFindAs<GdiPalette>(pal, OBJ_PAL);
  // Stock palettes are refused; PaletteOf falls back on one of them for DCs without a palette of
  // their own.
  if (!p || !entries || p->stock) return 0;
  UINT n = 0;
  for (; n < count && start + n < p->entries.size(); ++n) p->entries[start + n] = entries[n];
  ++g_paletteGeneration;
  return n;
}

// The device has no hardware palette; it reports the default palette's colours.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  return GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), start, count,
                           entries);
}

UINT GetSystemPaletteUse(HDC) { return SYSPAL_STATIC; }

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF colour) {
  auto* p = GdiFindAs<GdiPalette>(pal, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  for (UINT i = 1; i < p->entries.size(); ++i)
    if (Distance(EntryColour(p->entries[i]), colour & 0xFFFFFFu) <
        Distance(EntryColour(p->entries[best]), colour & 0xFFFFFFu))
      best = i;
  return best;
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
  Dc* d = DcFind(dc);
  // Follows the same path as drawing, so a monochrome DC answers only black or white.
  return d ? ColourResolve(d, colour) : CLR_INVALID;
}
