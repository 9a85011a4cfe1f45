// Annotation text: the text font, anchoring and OEM/ANSI conversion.
#include "library/rottext.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "library/msg.h"
#include "platform/gdi.h"

namespace {

// Code page 437 and Windows-1252 from 0x80 up.
constexpr unsigned char kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0xB5, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xB1, 0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F, 0x6E, 0xB2, 0x3F, 0xA0,
};
// Indexed by the byte less 0x80, like the table above. Neither table holds a 0, so a conversion
// cannot cut a string short.
constexpr unsigned char kAnsiToOem[128] = {
    0x3F, 0x3F, 0x3F, 0x9F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x53, 0x3F, 0x3F, 0x3F, 0x5A, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x73, 0x3F, 0x3F, 0x3F, 0x7A, 0x59,
    0xFF, 0xAD, 0x9B, 0x9C, 0x3F, 0x9D, 0x3F, 0x3F, 0x3F, 0x3F, 0xA6, 0xAE, 0xAA, 0x3F, 0x3F, 0x3F,
    0xF8, 0xF1, 0xFD, 0x33, 0x3F, 0xE6, 0x3F, 0xFA, 0x3F, 0x31, 0xA7, 0xAF, 0xAC, 0xAB, 0x3F, 0xA8,
    0x41, 0x41, 0x41, 0x41, 0x8E, 0x8F, 0x92, 0x80, 0x45, 0x90, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,
    0x3F, 0xA5, 0x4F, 0x4F, 0x4F, 0x4F, 0x99, 0x3F, 0x3F, 0x55, 0x55, 0x55, 0x9A, 0x59, 0x3F, 0xE1,
    0x85, 0xA0, 0x83, 0x61, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x3F, 0xA4, 0x95, 0xA2, 0x93, 0x6F, 0x94, 0xF6, 0x3F, 0x97, 0xA3, 0x96, 0x81, 0x79, 0x3F, 0x98,
};
// One text font is tracked at a time. While previousFont is set, dc and font are valid and font is
// owned here. The sine and cosine outlive a release, so they count only while a font is selected;
// mode is independent of the font.
struct TextState {
  HDC dc = nullptr;                // where the text font is selected
  HGDIOBJ previousFont = nullptr;  // null when no text font is selected
  HFONT font = nullptr;
  int capHeight = 0;
  float sine = 0;
  float cosine = 1;
  int mode = kTextConvertNone;
};

TextState g_text;

// A negative height asks GDI for the character height, without internal leading. Escapement and
// orientation are equal, so the glyphs turn with their baseline. The caller must delete the font.
HFONT MakeFont(int height, int escapement, int weight) {
  return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_LH_ANGLES, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

int CapHeightOf(HDC dc) {
  TEXTMETRIC tm;
  if (!GetTextMetrics(dc, &tm)) return 0;
  // Stands in for the height of capitals, in logical units of the DC's current mapping.
  return int(tm.tmAscent - tm.tmInternalLeading);
}

int MeasuredCapHeight(HDC dc, int height, int escapement, int weight) {
  HFONT probe = MakeFont(height, escapement, weight);
  // The old font goes back before the deletion because a GDI font must not be deleted while
  // selected in a DC.
  HGDIOBJ old = SelectObject(dc, probe);
  int m = CapHeightOf(dc);
  SelectObject(dc, old);
  DeleteObject(probe);
  return m;
}

void ConvertBytes(char* text, const unsigned char* table) {
  for (; *text; ++text) {
    auto c = static_cast<unsigned char>(*text);
    if (c >= 0x80) *text = static_cast<char>(table[c - 0x80]);
  }
}

int ValidAnchor(int anchor) { return anchor >= 0 && anchor < kTextAnchorCount ? anchor : 0; }

}  // namespace

// An unknown mode switches conversion off; the previous mode is returned so that a caller can
// restore it.
int TextSetConversion(int mode) {
  int previous = g_text.mode;
  g_text.mode = mode >= kTextConvertNone && mode <= kTextAnsiToOem ? mode : kTextConvertNone;
  return previous;
}

void TextSelectFont(HDC dc, int weight, int capHeight, float angle) {
  // Releasing first keeps previousFont the caller's own font; otherwise a second selection would
  // record our font there and lose the original.
  TextReleaseFont(dc);
  if (!std::isfinite(angle)) angle = 0;  // an angle from a damaged file places no text at random
  double radians = double(angle) * std::numbers::pi / 180;
  g_text.sine = float(std::sin(radians));
  g_text.cosine = float(std::cos(radians));
  // In y-up mappings the escapement turns the other way with the logical axes.
  float turned = GetMapMode(dc) != MM_TEXT && angle != 0 ? 360 - angle : angle;
  // GDI counts in tenths of a degree: 30 degrees becomes 300 in MM_TEXT and 3300 in other
  // mappings. The sine and cosine above keep the unturned angle.
  int escapement = int(std::fmod(turned, 360.0f) * 10);
  if (weight < 0) weight = FW_NORMAL;
  // Tiny fonts may report no cap height at all; the correction then divides by one.
  int m = MeasuredCapHeight(dc, -capHeight, escapement, weight);
  if (m < 1) m = 1;
  // Scales the request by the probe's result: a wanted cap height of 100 that measures 80 asks for
  // 125. The product is taken in double to avoid integer overflow.
  int height = int(double(capHeight) * capHeight / m + 0.5);
  // A height of 0 would make GDI choose its default size.
  if (height < 1) height = 1;
  g_text.font = MakeFont(-height, escapement, weight);
  g_text.previousFont = SelectObject(dc, g_text.font);
  g_text.dc = dc;
  // Measured again with the final font selected, since the result may differ from the request;
  // anchoring uses this value.
  g_text.capHeight = CapHeightOf(dc);
}

// The font goes back into the DC it was selected into, whichever DC the caller names: a
// font selected into another DC in between must not leave the first one holding it.
void TextReleaseFont(HDC) {
  if (!g_text.previousFont) return;
  SelectObject(g_text.dc, g_text.previousFont);
  DeleteObject(g_text.font);
  g_text.previousFont = nullptr;
  g_text.font = nullptr;
  g_text.dc = nullptr;
  g_text.capHeight = 0;
}

int TextSelectedCapHeight() { return g_text.capHeight; }

// Sets the alignment and shifts the point to where the baseline must start. The caller gets the
// previous alignment back and has to restore it.
UINT TextAlignAnchor(HDC dc, int anchor, POINT* point) {
  static constexpr UINT kColumns[3] = {TA_LEFT, TA_CENTER, TA_RIGHT};
  anchor = ValidAnchor(anchor);
  UINT previous = SetTextAlign(dc, kColumns[anchor % 3] | TA_BASELINE);
  bool selected = g_text.previousFont != nullptr;
  double m = selected ? g_text.capHeight : CapHeightOf(dc);
  // The remainder by 3 picks the column, the quotient the row: anchor 4 is centred with f = 0.5.
  // With a cap height of 20 at angle 0 in MM_TEXT, dy is 10, so the baseline drops until the point
  // sits halfway up the capitals.
  double f = 0.5 * (anchor / 3);
  // The shift runs across the baseline: for text at 90 degrees it is wholly in x. Without a
  // selected text font the text counts as horizontal.
  double dx = f * m * (selected ? g_text.sine : 0.0);
  double dy = f * m * (selected ? g_text.cosine : 1.0);
  // Outside MM_TEXT y is taken to grow upwards, so down is negative.
  if (GetMapMode(dc) != MM_TEXT) dy = -dy;
  point->x = LONG(point->x + dx);
  point->y = LONG(point->y + dy);
  return previous;
}

void TextDrawAnchored(HDC dc, int x, int y, LPCSTR text, int anchor) {
  if (!text) return;
  char* converted = TextConvertCopy(text);
  LPCSTR shown = converted ? converted : text;
  POINT p{x, y};
  UINT previous = TextAlignAnchor(dc, anchor, &p);
  TextOut(dc, int(p.x), int(p.y), shown, int(std::strlen(shown)));
  SetTextAlign(dc, previous);
  MemFree(converted);
}

void TextDrawAt(HDC dc, int x, int y, LPCSTR text, int weight, int capHeight, float angle,
                int anchor) {
  // The font is selected before drawing because anchoring reads its cap height and angle from
  // g_text.
  TextSelectFont(dc, weight, capHeight, angle);
  TextDrawAnchored(dc, x, y, text, anchor);
  TextReleaseFont(dc);
}

// Measures the converted text in the DC's current font, so the width matches what TextDrawAnchored
// draws. A failed query leaves the zeroed size and gives 0.
int TextGetExtent(HDC dc, LPCSTR text) {
  if (!text) return 0;
  char* converted = TextConvertCopy(text);
  LPCSTR shown = converted ? converted : text;
  SIZE size{};
  GetTextExtentPoint32(dc, shown, int(std::strlen(shown)), &size);
  MemFree(converted);
  return int(size.cx);
}

// Null means the original can be used as it is: conversion is off, or the text is null, empty or
// wholly printable ASCII. Otherwise the caller owns the copy and releases it with MemFree.
char* TextConvertCopy(LPCSTR text) {
  if (g_text.mode == kTextConvertNone || !text) return nullptr;
  bool plain = true;
  for (const char* p = text; *p && plain; ++p)
    plain = static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) <= 0x7E;
  if (plain) return nullptr;
  char* copy = MemStrDup(text);
  ConvertBytes(copy, g_text.mode == kTextOemToAnsi ? kOemToAnsi : kAnsiToOem);
  return copy;
}

// These single-byte conversions ignore the mode set by TextSetConversion.
BYTE TextOemCharToAnsi(BYTE c) { return c < 0x80 ? c : kOemToAnsi[c - 0x80]; }
BYTE TextAnsiCharToOem(BYTE c) { return c < 0x80 ? c : kAnsiToOem[c - 0x80]; }
