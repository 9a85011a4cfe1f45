// The records of object files in their file form: the header of both versions, the style
// records with their older layouts, and the symbol directory, encoded and decoded field by field.
#include "layers/bob.h"

#include <cstring>

#include "library/bytes.h"
#include "library/colour.h"
#include "library/projection.h"

namespace {

// An older layout's text: bytes that may fill the field, kept up to size - 1.
void ReadLooseText(const std::uint8_t* in, std::size_t n, char* out, std::size_t size) {
  // Stops at a zero, at n, or one short of size. A full 50-byte name therefore survives whole in a
  // 51-byte field, and the rest is zeroed.
  std::size_t len = 0;
  while (len < n && len + 1 < size && in[len]) ++len;
  std::memcpy(out, in, len);
  std::memset(out + len, 0, size - len);
}

void ReadRect(ByteReader& in, WorldRect* r) {
  // Both x limits come before the y limits in the file, so these reads must keep this order.
  r->xmin = in.F32();
  r->xmax = in.F32();
  r->ymin = in.F32();
  r->ymax = in.F32();
}

void WriteRect(ByteWriter& out, const WorldRect& r) {
  out.F32(r.xmin).F32(r.xmax).F32(r.ymin).F32(r.ymax);
}

// The polygon part of a style record, current layout, after its first word.
void ReadPolyPart(ByteReader& in, PolyStyle* s) {
  // The caller must have consumed the two-byte first word already. With it the part takes 103
  // bytes: 26 before the name, 51 of name and 26 reserved.
  s->shown = in.U8();
  s->fillOn = in.U8();
  s->lineColour = in.U32();
  s->lineStyle = in.I32();
  s->lineWidth = in.F32();
  s->fillColour = in.U32();
  s->patternColour = in.U32();
  s->pattern = in.I16();
  ReadFixedText(in, s->name, kBobStyleNameSize, "a style name");
  in.Skip(26, "a style's reserved bytes");
}

void WritePolyPart(ByteWriter& out, const PolyStyle& s) {
  // The base marks the current layout: a line style is written as 1000 and a polygon style as
  // 1001, while older records start below 1000.
  out.I16(std::int16_t(s.filled + kBobStyleWordBase)).U8(s.shown).U8(s.fillOn);
  out.U32(s.lineColour).I32(s.lineStyle).F32(s.lineWidth).U32(s.fillColour);
  out.U32(s.patternColour).I16(s.pattern);
  WriteFixedText(out, s.name, kBobStyleNameSize);
  out.Fill(26, 0);
}

// Assembling from single bytes makes the result independent of the host's byte order and of
// alignment; older records hold fields at odd offsets.
std::int16_t Le16(const std::uint8_t* p) { return std::int16_t(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
float LeF32(const std::uint8_t* p) {
  std::uint32_t bits = Le32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Line style and pattern of an older layout's i32 at `at`.
void OldLineAndPattern(const std::uint8_t* rec, int at, std::int16_t firstWord, PolyStyle* s) {
  // The low half is the line style and the high half the pattern. 0x00030002 with first word 1
  // gives line style 2 and, through BobOldPatternCode, pattern 2.
  std::uint32_t word = Le32(rec + at);
  std::int16_t low = std::int16_t(word & 0xFFFF);
  std::int16_t high = std::int16_t(word >> 16);
  s->lineStyle = (firstWord == 0 || firstWord == 1) ? low : 5;
  BOOL fillOff = FALSE;
  s->pattern = BobOldPatternCode(high, &fillOff);
  // May clear fillOn, so callers set that field before calling here.
  if (fillOff) s->fillOn = 0;
}

void OldPolyStyle(const std::uint8_t* rec, PolyStyle* s) {
  const std::int16_t first = Le16(rec);
  const std::uint32_t oldFill = Le32(rec + 40);
  *s = PolyStyle();
  // Older records have no separate filled word; a fill colour other than kClrNone is what makes a
  // polygon style.
  s->filled = oldFill != kClrNone ? 1 : 0;
  s->shown = first != 0;
  s->fillOn = s->filled ? rec[2] : 0;
  s->lineColour = Le32(rec + 4);
  s->lineWidth = LeF32(rec + 12);
  s->fillColour = s->filled ? oldFill : 0;
  // The pattern takes the line colour at offset 4, because this layout is read without a pattern
  // colour of its own.
  s->patternColour = s->filled ? Le32(rec + 4) : 0;
  OldLineAndPattern(rec, 8, first, s);
  ReadLooseText(rec + 52, 50, s->name, kBobStyleNameSize);
}

void OldPointStyle(const std::uint8_t* rec, PointStyle* s) {
  const std::int16_t first = Le16(rec);
  *s = PointStyle();
  // Unlike the older polygon style, a point style counts as filled whatever its fill colour.
  s->filled = 1;
  s->shown = first != 0;
  s->fillOn = rec[2];
  s->lineColour = Le32(rec + 10);
  s->lineWidth = LeF32(rec + 18);
  s->fillColour = Le32(rec + 46);
  s->patternColour = Le32(rec + 10);
  OldLineAndPattern(rec, 14, first, s);
  ReadLooseText(rec + 268, 50, s->name, kBobStyleNameSize);
  s->symbol = Le16(rec + 4);
  s->angle = LeF32(rec + 6);
  StatSummaryRead(rec + 58, &s->stats);
  s->sizeMin = LeF32(rec + 244);
  s->sizeMax = LeF32(rec + 248);
  s->valueMin = LeF32(rec + 252);
  s->valueMax = LeF32(rec + 256);
  s->exponent = LeF32(rec + 260);
  s->firstPoint = std::int32_t(Le32(rec + 264));
  // The reference starts at 319 as in the current layout, but only 20 bytes are taken from it
  // instead of 50.
  ReadLooseText(rec + 319, 20, s->symbolRef, kBobSymbolRefSize);
}

}  // namespace

// Every major other than 1 gets the current size.
int BobHeaderSize(std::uint16_t major) { return major == 1 ? kBobHeaderSizeV1 : kBobHeaderSize; }
int BobPolygonHeaderSize(std::uint16_t major) {
  return major == 1 ? kBobPolygonHeaderSizeV1 : kBobPolygonHeaderSize;
}

// The field order is the format: the fields and the 86 reserved bytes add up to the 711 of
// kBobHeaderSize, and BobDecodeHeader reads them back in the same sequence.
void BobEncodeHeader(const BobHeader& h, ByteWriter& out) {
  WriteFixedText(out, h.projection, kBobProjectionSize);
  out.I16(h.polyStyles).I16(h.textStyles).I16(h.polygons).I16(h.texts);
  out.I32(h.longestPolygon).I16(h.longestString);
  WriteRect(out, h.extent);
  WriteFixedText(out, h.title, kBobTitleSize);
  out.I16(h.patterns).I32(h.endOfRecords);
  out.I16(h.pointStyles).I16(h.points).I16(h.polygonsWithId).I16(h.symbols);
  out.Fill(86, 0);
}

BobHeader BobDecodeHeader(std::uint16_t major, ByteReader& in) {
  BobHeader h;
  if (major == 1) {
    // Version 1 stores a UTM zone number in place of the projection text; the text is built from
    // it below.
    const int zone = in.I16();
    h.polyStyles = in.I16();
    h.textStyles = in.I16();
    h.polygons = in.I16();
    h.texts = in.I16();
    // Here the longest string precedes the longest polygon, the reverse of the current layout.
    h.longestString = in.I16();
    h.longestPolygon = in.I32();
    ReadRect(in, &h.extent);
    ReadFixedText(in, h.title, kBobTitleSize, "the title");
    // After a failed read the zone can't be relied on, so the projection stays empty. Fields this
    // version lacks, such as endOfRecords and the point counts, keep their zero defaults.
    if (in.Ok()) {
      char text[64];
      ProjFormatUtm(zone, text);
      std::snprintf(h.projection, sizeof h.projection, "%s", text);
    }
    return h;
  }
  ReadFixedText(in, h.projection, kBobProjectionSize, "the projection text");
  h.polyStyles = in.I16();
  h.textStyles = in.I16();
  h.polygons = in.I16();
  h.texts = in.I16();
  h.longestPolygon = in.I32();
  h.longestString = in.I16();
  ReadRect(in, &h.extent);
  ReadFixedText(in, h.title, kBobTitleSize, "the title");
  h.patterns = in.I16();
  h.endOfRecords = in.I32();
  h.pointStyles = in.I16();
  h.points = in.I16();
  h.polygonsWithId = in.I16();
  h.symbols = in.I16();
  in.Skip(86, "the header's reserved bytes");
  return h;
}

// Older codes are one higher than current ones, with 0 for none: 3 becomes 2. A negative code
// means the same hatch with fill off, so -3 also becomes 2. Codes from 100 up or -100 down pass
// unchanged.
std::int16_t BobOldPatternCode(std::int16_t h, BOOL* fillOff) {
  if (fillOff) *fillOff = FALSE;
  if (h == 0) return -1;
  if (h >= 100 || h <= -100) return h;
  if (h > 0) return std::int16_t(h - 1);
  if (fillOff) *fillOff = TRUE;
  return std::int16_t(-h - 1);
}

// file must hold kBobPolyStyleSize bytes in either direction. Writing leaves memory untouched,
// which BobEncodePointStyle relies on for the point counterpart when it casts const away.
void BobConvertPolyStyle(std::uint8_t* file, PolyStyle* memory, BOOL toMemory) {
  if (!toMemory) {
    ByteWriter out(file, kBobPolyStyleSize);
    WritePolyPart(out, *memory);
    return;
  }
  const std::int16_t first = Le16(file);
  // The first word alone selects the layout. The reader below starts again at byte 0, so that word
  // is read a second time.
  if (first < kBobStyleWordBase) return OldPolyStyle(file, memory);
  ByteReader in(file, kBobPolyStyleSize);
  *memory = PolyStyle();
  memory->filled = std::int16_t(in.I16() - kBobStyleWordBase);
  ReadPolyPart(in, memory);
  // This reader is local and its failure never reaches the caller; the name is emptied instead,
  // which marks the style as unused.
  if (!in.Ok()) memory->name[0] = 0;
}

void BobConvertPointStyle(std::uint8_t* file, PointStyle* memory, BOOL toMemory) {
  if (!toMemory) {
    ByteWriter out(file, kBobPointStyleSize);
    // A point style begins with the complete polygon part, so its own fields start at byte 103.
    WritePolyPart(out, *memory);
    out.I16(memory->symbol).F32(memory->angle);
    std::uint8_t stats[kStatSummaryBytes];
    StatSummaryWrite(memory->stats, stats);
    out.Bytes(stats, sizeof stats);
    out.F32(memory->sizeMin).F32(memory->sizeMax).F32(memory->valueMin).F32(memory->valueMax);
    out.F32(memory->exponent).I32(memory->firstPoint);
    WriteFixedText(out, memory->symbolRef, kBobSymbolRefSize);
    return;
  }
  const std::int16_t first = Le16(file);
  if (first < kBobStyleWordBase) return OldPointStyle(file, memory);
  ByteReader in(file, kBobPointStyleSize);
  *memory = PointStyle();
  memory->filled = std::int16_t(in.I16() - kBobStyleWordBase);
  ReadPolyPart(in, memory);
  memory->symbol = in.I16();
  memory->angle = in.F32();
  std::span<const std::uint8_t> stats = in.Bytes(kStatSummaryBytes, "a style's statistics");
  // An empty span has no bytes to decode, so the statistics then keep their defaults.
  if (!stats.empty()) StatSummaryRead(stats.data(), &memory->stats);
  memory->sizeMin = in.F32();
  memory->sizeMax = in.F32();
  memory->valueMin = in.F32();
  memory->valueMax = in.F32();
  memory->exponent = in.F32();
  memory->firstPoint = in.I32();
  ReadFixedText(in, memory->symbolRef, kBobSymbolRefSize, "a symbol reference");
}

void BobEncodePolyStyle(const PolyStyle& style, ByteWriter& out) { WritePolyPart(out, style); }

PolyStyle BobDecodePolyStyle(ByteReader& in) {
  PolyStyle s;
  std::span<const std::uint8_t> bytes = in.Bytes(kBobPolyStyleSize, "a polygon style");
  if (bytes.empty()) return s;
  std::uint8_t rec[kBobPolyStyleSize];
  // The converter takes a writable pointer, so it works on a copy rather than on the reader's
  // bytes.
  std::memcpy(rec, bytes.data(), sizeof rec);
  BobConvertPolyStyle(rec, &s, TRUE);
  // Repeats the terminator test on the raw bytes, at name offset 26, because the converter can't
  // report it to this reader. Older layouts are exempt: their text may fill its field.
  if (Le16(rec) >= kBobStyleWordBase && !std::memchr(rec + 26, 0, kBobStyleNameSize))
    in.Fail("a polygon style's name is not terminated");
  return s;
}

void BobEncodeTextStyle(const TextStyle& s, ByteWriter& out) {
  // The 24 zero bytes sit between the reserved value and the angle, and the decoder must skip
  // exactly as many. The record has no layout word, so there is a single form for all versions.
  out.I16(s.shown).U32(s.colour).F32(s.height).I32(s.reserved).Fill(24, 0).F32(s.angle);
  WriteFixedText(out, s.name, kBobStyleNameSize);
}

TextStyle BobDecodeTextStyle(ByteReader& in) {
  TextStyle s;
  s.shown = in.I16();
  s.colour = in.U32();
  s.height = in.F32();
  s.reserved = in.I32();
  in.Skip(24, "a text style's reserved bytes");
  s.angle = in.F32();
  ReadFixedText(in, s.name, kBobStyleNameSize, "a text style's name");
  return s;
}

void BobEncodePointStyle(const PointStyle& style, ByteWriter& out) {
  std::uint8_t rec[kBobPointStyleSize] = {};
  // With FALSE the converter only reads the style, so casting const away changes nothing in it.
  BobConvertPointStyle(rec, const_cast<PointStyle*>(&style), FALSE);
  out.Bytes(rec, sizeof rec);
}

PointStyle BobDecodePointStyle(ByteReader& in) {
  PointStyle s;
  std::span<const std::uint8_t> bytes = in.Bytes(kBobPointStyleSize, "a point style");
  if (bytes.empty()) return s;
  std::uint8_t rec[kBobPointStyleSize];
  std::memcpy(rec, bytes.data(), sizeof rec);
  BobConvertPointStyle(rec, &s, TRUE);
  // Checks both texts of the current layout, the name at 26 and the symbol reference at 319, the
  // latter over its full 50 bytes.
  if (Le16(rec) >= kBobStyleWordBase &&
      (!std::memchr(rec + 26, 0, kBobStyleNameSize) || !std::memchr(rec + 319, 0, 50)))
    in.Fail("a point style's name or symbol reference is not terminated");
  return s;
}

void BobEncodeSymbolEntry(const BobSymbolEntry& e, ByteWriter& out) {
  // Four bytes of offset and 21 of name make up the 25 of kBobSymbolEntrySize.
  out.I32(e.offset);
  WriteFixedText(out, e.name, kBobSymbolNameSize);
}

BobSymbolEntry BobDecodeSymbolEntry(ByteReader& in) {
  BobSymbolEntry e;
  e.offset = in.I32();
  ReadFixedText(in, e.name, kBobSymbolNameSize, "a symbol name");
  return e;
}
