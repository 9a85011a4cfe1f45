// Fonts: face substitution, sizes through the mapping, rotation handedness, metrics.
#include "platform/gdi/gdi_font.h"

#include <strings.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <cmath>
#include <cstring>

using namespace kp;

namespace {

// Turns the LOGFONT selected in a DC into a Qt font at device pixel size, and answers metric and
// face name queries about it. CreateFont and CreateFontIndirect only store the description as a
// GDI object; sizing waits for FontRealise, because the pixel size depends on the mapping the DC
// has at that moment. FontRealise looks in a small shared cache and calls Realise on a miss.
// GetTextMetrics takes the unrotated result and converts its pixels back to logical units.
struct Substitute {
  const char* face;
  const char* family;
};

// Whole names are compared, without regard to case, so a longer name such as "Arial Black" is not
// substituted and goes on to Qt as it is.
const Substitute kFaces[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Tms Rmn", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},
};

// Cell height over character height of a family (ascent plus descent over the em).
double CellRatio(const QString& family) {
  // Remembers just the last family asked for. The test for a positive ratio keeps the initial
  // empty name from matching before anything was measured.
  static QString lastFamily;
  static double lastRatio = 0;
  if (family == lastFamily && lastRatio > 0) return lastRatio;
  QFont f(family);
  // Measuring at 1000 pixels makes the ratio fine enough to be reused at small sizes.
  f.setPixelSize(1000);
  QFontMetricsF m(f);
  double r = (m.ascent() + m.descent()) / 1000.0;
  lastFamily = family;
  // A ratio of 0.5 or less is taken as unusable metrics and replaced by 1.15, which also keeps the
  // division in Realise away from zero.
  lastRatio = r > 0.5 ? r : 1.15;
  return lastRatio;
}

}  // namespace

QString kp::FontFamilyFor(const LOGFONT& lf) {
  // The extra zero byte ends the string even when the name fills the whole lfFaceName field.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  for (const Substitute& s : kFaces)
    if (strcasecmp(face, s.face) == 0) return QString::fromLatin1(s.family);
  if (face[0]) return GdiDecodeText(face, int(std::strlen(face)));
  // Without a face name the choice falls to the pitch in the low two bits and the family in the
  // high four; anything neither fixed, modern nor roman becomes the sans serif.
  if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
    return QStringLiteral("Liberation Mono");
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return QStringLiteral("Liberation Serif");
  return QStringLiteral("Liberation Sans");
}

// The inverse of the mapping scale, with the sign dropped because metrics are lengths. With a
// window extent of 1440 and a viewport extent of 96, 16 pixels give 240 units.
int kp::FontToLogicalX(const Dc* d, double dev) {
  return int(std::lround(std::abs(dev * d->st.winExt.cx / double(d->st.vpExt.cx))));
}
int kp::FontToLogicalY(const Dc* d, double dev) {
  return int(std::lround(std::abs(dev * d->st.winExt.cy / double(d->st.vpExt.cy))));
}

namespace {

// What a realised font depends on.
struct FontKey {
  // Compared byte for byte, including what follows the end of the face name, so two equal-looking
  // fonts may miss each other; that costs one more realisation and nothing else.
  LOGFONT lf;
  bool stock;
  // Signed scales: the sign of sy decides which way rotated text turns.
  double sx, sy;
  int extra;
  bool angle;
  bool operator==(const FontKey& o) const {
    return std::memcmp(&lf, &o.lf, sizeof lf) == 0 && stock == o.stock && sx == o.sx &&
           sy == o.sy && extra == o.extra && angle == o.angle;
  }
};

RealFont Realise(Dc* d, const GdiFont* f, bool withAngle);

}  // namespace

// Labels draw one after another in the same font: the last few realisations are kept.
RealFont kp::FontRealise(Dc* d, bool withAngle) {
  auto* f = GdiSelectedAs<GdiFont>(d->st.font, OBJ_FONT);
  // With no usable font selected, the system font stands in. The lookup also finds a font whose
  // deletion is pending, so it still draws while selected.
  if (!f) f = GdiSelectedAs<GdiFont>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
  FontKey key{f->lf, f->stock, MapScaleX(d), MapScaleY(d), d->st.charExtra, withAngle};
  // Shared by all DCs, so Realise may read nothing from the DC that the key does not cover. A new
  // dependency there needs a new key field, or stale fonts come back.
  static std::vector<std::pair<FontKey, RealFont>> cache;
  for (auto& [k, v] : cache)
    if (k == key) return v;
  RealFont r = Realise(d, f, withAngle);
  // Drops the entry added first, not the one used least recently.
  if (cache.size() >= 8) cache.erase(cache.begin());
  cache.emplace_back(key, r);
  return r;
}

namespace {

RealFont Realise(Dc* d, const GdiFont* f, bool withAngle) {
  RealFont r;
  r.lf = f->lf;
  const LOGFONT& lf = r.lf;
  QString family = FontFamilyFor(lf);
  // Stock fonts are sized in device pixels whatever the mapping.
  double h = f->stock ? std::abs(lf.lfHeight) : std::abs(lf.lfHeight * MapScaleY(d));
  // A zero height means a default cell of 16 device pixels, whatever the mapping.
  if (lf.lfHeight == 0) h = 16;
  // A positive height is that of the cell and a negative one that of the character. At scale 1 and
  // a ratio of 1.15, 16 gives an em of 14 (13.9 rounded), while -16 gives 16.
  if (lf.lfHeight > 0 || lf.lfHeight == 0) h /= CellRatio(family);
  int em = std::max(1, int(std::lround(h)));
  QFont font(family);
  font.setPixelSize(em);
  font.setWeight(QFont::Weight(std::clamp(lf.lfWeight ? int(lf.lfWeight) : 400, 100, 900)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferFullHinting);
  // A width asks for an average character width, reached by stretching. It is measured after
  // weight and italics are set, since they change it: wanting 9 where the font averages 6 gives a
  // stretch of 150.
  if (lf.lfWidth != 0) {
    QFontMetricsF m(font);
    double want = std::abs(lf.lfWidth * MapScaleX(d));
    if (m.averageCharWidth() > 0)
      font.setStretch(std::clamp(int(std::lround(100.0 * want / m.averageCharWidth())), 1, 4000));
  }
  if (d->st.charExtra) font.setLetterSpacing(QFont::AbsoluteSpacing, MapLenX(d, d->st.charExtra));
  QFontMetrics m(font);
  r.font = font;
  r.ascent = m.ascent();
  r.descent = m.descent();
  r.em = em;
  // Escapement is in tenths of a degree; whole turns leave the angle at 0.
  if (withAngle && lf.lfEscapement % 3600 != 0) {
    double a = lf.lfEscapement / 10.0;
    // Handedness: with CLIP_LH_ANGLES the angle turns the way the logical y axis does.
    bool yUp = MapScaleY(d) < 0;
    if ((lf.lfClipPrecision & CLIP_LH_ANGLES) && yUp) a = -a;
    // Folds the angle into the range above -180 up to 180: 2700 tenths become 270 and then -90.
    a = std::fmod(a, 360.0);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    r.angle = a;
  }
  return r;
}

}  // namespace

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Reduced to 0 or 1 before narrowing, as a flag of 0x100 would turn into 0 in a byte.
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strikeOut != 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto f = std::make_unique<GdiFont>();
  f->type = OBJ_FONT;
  f->lf = *lf;
  // Later code runs strlen on the stored name, so the last byte is forced to zero even if the
  // caller filled the field.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(GdiAddObject(std::move(f)));
}

BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm) {
  Dc* d = DcFind(dc);
  if (!d || !tm) return FALSE;
  RealFont r = FontRealise(d, false);
  QFontMetrics m(r.font);
  *tm = TEXTMETRIC{};
  tm->tmAscent = FontToLogicalY(d, r.ascent);
  tm->tmDescent = FontToLogicalY(d, r.descent);
  // Summed from the rounded parts, so height equals ascent plus descent exactly, as callers
  // placing baselines expect.
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max(0, tm->tmHeight - FontToLogicalY(d, r.em));
  tm->tmExternalLeading = FontToLogicalY(d, std::max(0, m.leading()));
  tm->tmAveCharWidth = FontToLogicalX(d, m.averageCharWidth());
  tm->tmMaxCharWidth = FontToLogicalX(d, m.maxWidth());
  tm->tmWeight = r.lf.lfWeight ? r.lf.lfWeight : FW_NORMAL;
  tm->tmItalic = r.lf.lfItalic;
  tm->tmUnderlined = r.lf.lfUnderline;
  tm->tmStruckOut = r.lf.lfStrikeOut;
  tm->tmCharSet = r.lf.lfCharSet;
  // Asks about the font Qt really matched, which may differ from the requested pitch.
  bool fixed = QFontInfo(r.font).fixedPitch();
  // The low bit set means a variable pitch; 4: an outline font.
  tm->tmPitchAndFamily = BYTE((fixed ? 0 : 1) | 4 | (r.lf.lfPitchAndFamily & 0xF0));
  tm->tmDigitizedAspectX = d->caps.dpiX;
  tm->tmDigitizedAspectY = d->caps.dpiY;
  return TRUE;
}

// Gives the name the font was created with, not its substitute. For "Arial", a null buffer returns
// 6, counting the terminator; a size of 4 stores "Ari" and returns 3.
int GetTextFace(HDC dc, int size, LPSTR face) {
  Dc* d = DcFind(dc);
  if (!d) return 0;
  auto* f = GdiSelectedAs<GdiFont>(d->st.font, OBJ_FONT);
  const char* name = f ? f->lf.lfFaceName : "";
  int n = int(std::strlen(name));
  if (!face) return n + 1;
  if (size <= 0) return 0;
  int k = std::min(n, size - 1);
  std::memcpy(face, name, size_t(k));
  face[k] = 0;
  return k;
}
