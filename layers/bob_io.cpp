// Reading object files' tables and records over a byte source, every size checked against the
// bytes there, and writing them at a stream's position.
#include <cstring>

#include "layers/bob.h"
#include "library/bytes.h"

namespace {

// Reads `size` bytes at the stream's position and decodes them; the position moves on only
// when the bytes were there and the decoder did not fail.
template <typename Decode>
BOOL ReadRecord(BobStream& s, std::size_t size, const char* what, Decode decode) {
  // The comma expression sets the error and then yields FALSE.
  if (!s.source) return s.error = "no file", FALSE;
  // Fixed records on the stack; only point lists and strings take the heap.
  std::uint8_t small[64];
  // Declared outside the branch because `bytes` points into it until the decoder has run.
  std::vector<std::uint8_t> large;
  std::uint8_t* bytes = small;
  if (size > sizeof small) {
    if (!s.source->Read(s.position, size, &large, what, &s.error)) return FALSE;
    bytes = large.data();
  } else if (!s.source->ReadAt(s.position, small, size, what, &s.error)) {
    return FALSE;
  }
  // The reader spans this one record only, so its limit is the record's end and not the file's.
  ByteReader in(bytes, size);
  decode(in);
  // On failure the position still stands at the record's start, which is the offset the message
  // gives. The decoder may already have stored some fields in the caller's variables by then, so
  // these count only after TRUE.
  if (!in.Ok()) {
    s.error = std::string(what) + " at offset " + std::to_string(s.position) + ": " + in.Error();
    return FALSE;
  }
  s.position += size;
  return TRUE;
}

// Moves over n bytes without reading them, or leaves the position alone and fails. Comparing n
// with the remainder avoids a sum that could wrap, and the first test keeps the subtraction from
// going below zero. With 100 bytes and position 90, n = 10 passes and n = 11 fails with "10
// remain".
BOOL SkipBytes(BobStream& s, std::uint64_t n, const char* what) {
  if (!s.source) return s.error = "no file", FALSE;
  const std::uint64_t size = s.source->Size();
  if (s.position > size || n > size - s.position) {
    s.error = std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
              std::to_string(s.position) + ", " +
              std::to_string(s.position > size ? 0 : size - s.position) + " remain";
    return FALSE;
  }
  s.position += n;
  return TRUE;
}

// Lengths come from signed 16-bit fields. A negative one must stop here, before a cast to an
// unsigned size makes it huge.
BOOL CheckLength(BobStream& s, int length, const char* what) {
  if (length >= 0) return TRUE;
  s.error = std::string(what) + " length " + std::to_string(length) + " at offset " +
            std::to_string(s.position) + " is below 0";
  return FALSE;
}

// Encodes the whole record in memory and writes it with one call, so a failed encoder puts nothing
// in the stream. `size` must match what the encoder emits, because all of those bytes are written.
// A short write counts as failure.
template <typename Encode>
BOOL WriteRecord(FILE* stream, std::size_t size, Encode encode) {
  std::vector<std::uint8_t> bytes(size);
  ByteWriter out(bytes.data(), size);
  encode(out);
  return out.Ok() && stream && std::fwrite(bytes.data(), 1, size, stream) == size;
}

// Reads `count` records of `size` bytes each. An empty result can mean an empty table or a
// failure, and only `ok` tells them apart.
template <typename T, typename Decode>
std::vector<T> ReadTable(BobStream& s, int count, std::size_t size, const char* what, BOOL* ok,
                         Decode decode) {
  std::vector<T> table;
  *ok = TRUE;
  // A count of zero or less is an empty table and a success, and the stream does not move.
  if (count <= 0) return table;
  // The whole table must be there before it is sized.
  const std::uint64_t total = std::uint64_t(count) * size;
  // SkipBytes serves here only as a length check, so the position is saved and put back before the
  // records are read. A damaged count thus fails before memory is taken for it.
  const std::uint64_t at = s.position;
  if (!SkipBytes(s, total, what)) return *ok = FALSE, table;
  s.position = at;
  table.resize(std::size_t(count));
  // If one record fails, those already decoded are dropped and the caller gets an empty table; the
  // position stays after the last good record.
  for (T& item : table)
    if (!ReadRecord(s, size, what, [&](ByteReader& in) { item = decode(in); }))
      return *ok = FALSE, std::vector<T>();
  return table;
}

// The stored length includes the terminator: "abc" gives 4. An empty or null text gives 0, or 1
// with countEmpty, when the record is followed by a lone zero byte as in BobWriteText.
std::int16_t StringLength(LPCSTR text, BOOL countEmpty) {
  std::size_t n = text ? std::strlen(text) : 0;
  if (n == 0 && !countEmpty) return 0;
  return std::int16_t(std::min<std::size_t>(n + 1, 32767));
}

}  // namespace

// The first number is the major version, which the header and polygon readers need to know the
// size of their records.
BOOL BobReadVersion(BobStream& s, std::uint16_t version[2]) {
  return ReadRecord(s, kBobVersionSize, "the version", [&](ByteReader& in) {
    version[0] = in.U16();
    version[1] = in.U16();
  });
}

// Without a place to store the header it is only stepped over, but its bytes must still be there.
BOOL BobReadHeader(BobStream& s, std::uint16_t major, BobHeader* header) {
  if (!header) return SkipBytes(s, std::uint64_t(BobHeaderSize(major)), "the header");
  return ReadRecord(s, std::size_t(BobHeaderSize(major)), "the header",
                    [&](ByteReader& in) { *header = BobDecodeHeader(major, in); });
}

// Tests the values of a decoded header, which BobReadHeader does not do itself, so the caller has
// to run it. The first field out of range is the one reported, and `reason` may be null.
BOOL BobCheckHeader(const BobHeader& h, std::uint64_t fileSize, std::string* reason) {
  std::string problem;
  // The problem is tested before each check so that a later field cannot overwrite the first
  // message.
  for (auto [field, value] : {std::pair{"polygon styles", int(h.polyStyles)},
                              {"text styles", int(h.textStyles)},
                              {"point styles", int(h.pointStyles)},
                              {"patterns", int(h.patterns)},
                              {"symbols", int(h.symbols)},
                              {"longest string", int(h.longestString)}})
    if (problem.empty()) problem = RangeCheck(field, value, 0, 32767);
  if (problem.empty()) problem = RangeCheck("longest polygon", h.longestPolygon, 0, 0x7FFFFFFF);
  // The file size itself is allowed, for files whose records run to the very end.
  if (problem.empty())
    problem = RangeCheck("end-of-records offset", h.endOfRecords, 0, (long long)fileSize);
  if (!problem.empty() && reason) *reason = "the header's " + problem;
  return problem.empty();
}

// The stream must already stand at the table, as nothing here seeks to it; after a success it
// stands right behind it. The same holds for the three readers that follow.
std::vector<PolyStyle> BobReadPolyStyles(BobStream& s, int count, BOOL* ok) {
  return ReadTable<PolyStyle>(s, count, kBobPolyStyleSize, "a polygon style", ok,
                              [](ByteReader& in) { return BobDecodePolyStyle(in); });
}

std::vector<TextStyle> BobReadTextStyles(BobStream& s, int count, BOOL* ok) {
  return ReadTable<TextStyle>(s, count, kBobTextStyleSize, "a text style", ok,
                              [](ByteReader& in) { return BobDecodeTextStyle(in); });
}

std::vector<PointStyle> BobReadPointStyles(BobStream& s, int count, BOOL* ok) {
  return ReadTable<PointStyle>(s, count, kBobPointStyleSize, "a point style", ok,
                               [](ByteReader& in) { return BobDecodePointStyle(in); });
}

std::vector<BobSymbolEntry> BobReadSymbolDirectory(BobStream& s, int count, BOOL* ok) {
  return ReadTable<BobSymbolEntry>(s, count, kBobSymbolEntrySize, "a symbol directory entry", ok,
                                   [](ByteReader& in) { return BobDecodeSymbolEntry(in); });
}

// Leaves the position just behind the tag, where the readers and skippers of the records expect
// it.
BOOL BobReadTag(BobStream& s, std::uint8_t* tag) {
  return ReadRecord(s, 1, "a record tag", [&](ByteReader& in) { *tag = in.U8(); });
}

// Reads what follows a polygon's tag: the fixed header and, where the style word calls for it, the
// id block. On success the position is at the first point, so BobReadPoints or
// BobSkipPolygonPoints has to come next.
BOOL BobReadPolygonHeader(BobStream& s, std::uint16_t major, BobPolygonHeader* header,
                          BobPolygonId* id) {
  std::int16_t word = 0;
  const BOOL v1 = major == 1;
  BOOL ok = ReadRecord(s, std::size_t(BobPolygonHeaderSize(major)), "a polygon header",
                       [&](ByteReader& in) {
                         word = in.I16();
                         header->n = in.I32();
                         // Version 1 records have no step, so nothing is read for it and it is set
                         // to 0.
                         header->step = v1 ? 0.0f : in.F32();
                         header->extent.xmin = in.F32();
                         header->extent.xmax = in.F32();
                         header->extent.ymin = in.F32();
                         header->extent.ymax = in.F32();
                       });
  if (!ok) return FALSE;
  // The position has already moved past the header, so the record's start is worked out again for
  // the messages.
  const std::uint64_t at = s.position - std::uint64_t(BobPolygonHeaderSize(major));
  if (header->n < 0) {
    s.error = "polygon at offset " + std::to_string(at) + ": point count " +
              std::to_string(header->n) + " is below 0";
    return FALSE;
  }
  header->style = word;
  // Emptied in advance, so that an empty text tells the caller the polygon has no id.
  if (id) id->text[0] = 0;
  // After version 1 a negative style word means an id block follows, and holds the style as -style
  // - 1: -1 is style 0, -5 is style 4. The offset of one lets style 0 be marked as well. A version
  // 1 word is kept as it is.
  if (!v1 && word < 0) {
    header->style = std::int16_t(-word - 1);
    // Read into a local block so that its bytes are consumed even when the caller wants no id, and
    // so that the caller's copy changes only after a full read.
    BobPolygonId block;
    if (!ReadRecord(s, kBobPolygonIdSize, "a polygon id", [&](ByteReader& in) {
          std::span<const std::uint8_t> b = in.Bytes(kBobPolygonIdSize);
          // An empty span means the reader ran short; ReadRecord sees that through Ok() and
          // reports it.
          if (b.empty()) return;
          std::memcpy(block.text, b.data(), kBobPolygonIdSize);
          // Forces a terminator, as the file's block may be filled to its last byte.
          block.text[kBobPolygonIdSize - 1] = 0;
        }))
      return FALSE;
    if (id) *id = block;
  }
  // The points must be in the file before anyone sizes a buffer for them.
  const std::uint64_t size = s.source->Size();
  // The std::min keeps the remainder from going below zero. The count is known not to be negative
  // here, so the cast to 64 bits keeps its value.
  if (std::uint64_t(header->n) * kBobPointSize > size - std::min(size, s.position)) {
    s.error = "polygon at offset " + std::to_string(at) + ": " + std::to_string(header->n) +
              " points do not fit in the file";
    return FALSE;
  }
  return TRUE;
}

// `points` must have room for n entries. The list is read in one piece, so the position moves past
// all of the points or does not move at all. Zero or fewer points succeed without touching
// anything.
BOOL BobReadPoints(BobStream& s, FloatPoint* points, std::int32_t n) {
  if (n <= 0) return TRUE;
  return ReadRecord(s, std::size_t(n) * kBobPointSize, "polygon points", [&](ByteReader& in) {
    for (std::int32_t i = 0; i < n; ++i) {
      points[i].x = in.F32();
      points[i].y = in.F32();
    }
  });
}

BOOL BobSkipPolygonPoints(BobStream& s, std::int32_t n) {
  // Refused before the cast, which would turn -1 into an enormous count.
  if (n < 0) return s.error = "negative point count", FALSE;
  return SkipBytes(s, std::uint64_t(n) * kBobPointSize, "polygon points");
}

// The header has to be decoded even for a skip, since the number of points to pass over is in it.
// Passing no id still steps over the id block.
BOOL BobSkipPolygon(BobStream& s, std::uint16_t major) {
  BobPolygonHeader header;
  return BobReadPolygonHeader(s, major, &header, nullptr) && BobSkipPolygonPoints(s, header.n);
}

// `length` includes the terminator, and 0 means that no bytes are stored at all. The text is
// emptied first, so a failure does not leave an old value behind.
BOOL BobReadString(BobStream& s, int length, std::string* text) {
  if (text) text->clear();
  if (!CheckLength(s, length, "a string")) return FALSE;
  if (length == 0) return TRUE;
  // A skip checks only that the bytes exist, not that a terminator is among them.
  if (!text) return SkipBytes(s, std::uint64_t(length), "a string");
  return ReadRecord(s, std::size_t(length), "a string", [&](ByteReader& in) {
    std::span<const std::uint8_t> b = in.Bytes(std::size_t(length));
    if (b.empty()) return;
    // The text ends at the first zero, but the position moves by the full length: a length of 8
    // holding "abc" and a zero gives "abc" and moves on 8 bytes.
    const void* end = std::memchr(b.data(), 0, b.size());
    // Leaves the decoder with an error set, so ReadRecord returns FALSE and the position stays at
    // the start of the string.
    if (!end) return (void)in.Fail("the string is not terminated");
    text->assign(reinterpret_cast<const char*>(b.data()),
                 static_cast<const std::uint8_t*>(end) - b.data());
  });
}

// Reads the fixed header, then the height and angle if the record has its own, then the string, in
// the order BobWriteText puts them. If a later part fails, the position stays behind the parts
// already read.
BOOL BobReadText(BobStream& s, BobTextRecord* header, BobTextBlock* block, std::string* text) {
  std::int16_t word = 0;
  if (!ReadRecord(s, kBobTextHeaderSize, "a text record", [&](ByteReader& in) {
        word = in.I16();
        header->x = in.F32();
        header->y = in.F32();
        header->anchor = in.I16();
        header->length = in.I16();
      }))
    return FALSE;
  // The same marking as for polygon ids, here without a version test: -3 means style 2 with its
  // own height and angle behind the header.
  header->style = word < 0 ? std::int16_t(-word - 1) : word;
  // Without a block in the record the caller receives this default one, so the sign of the style
  // word alone decides whether the values come from the file.
  BobTextBlock own;
  if (word < 0 &&
      !ReadRecord(s, kBobTextBlockSize, "a text's height and angle", [&](ByteReader& in) {
        own.height = in.F32();
        own.angle = in.F32();
      }))
    return FALSE;
  if (block) *block = own;
  return BobReadString(s, header->length, text);
}

BOOL BobSkipText(BobStream& s) {
  BobTextRecord header;
  // The null pointers drop the values, but each part is still passed over, the string by the
  // length in the header.
  return BobReadText(s, &header, nullptr, nullptr);
}

// `p` is filled before the string is read, because its length field says how many bytes follow.
// With a null text the string is only stepped over.
BOOL BobReadPoint(BobStream& s, BobPointRecord* p, std::string* text) {
  return ReadRecord(s, kBobPointRecordSize, "a point record",
                    [&](ByteReader& in) {
                      p->style = in.I16();
                      p->x = in.F32();
                      p->y = in.F32();
                      p->value = in.F32();
                      p->length = in.I16();
                      p->angleWord = in.U16();
                      // These 14 bytes are not interpreted, and BobWritePoint fills them with
                      // zeros. The fields above take 18 bytes, which makes 32 for the fixed part.
                      in.Skip(14);
                    }) &&
         BobReadString(s, p->length, text);
}

BOOL BobSkipPoint(BobStream& s) {
  BobPointRecord p;
  return BobReadPoint(s, &p, nullptr);
}

// Works like BobReadPoint: the fixed part first, then as many string bytes as its length field
// says.
BOOL BobReadEllipse(BobStream& s, BobEllipseRecord* e, std::string* text) {
  return ReadRecord(s, kBobEllipseRecordSize, "an ellipse record",
                    [&](ByteReader& in) {
                      e->style = in.I16();
                      e->x = in.F32();
                      e->y = in.F32();
                      e->width = in.F32();
                      e->height = in.F32();
                      e->start = in.F32();
                      e->end = in.F32();
                      e->rotation = in.F32();
                      e->length = in.I16();
                      // Two words and seven floats take 32 bytes, and these 16 bring the fixed
                      // part to 48.
                      in.Skip(16);
                    }) &&
         BobReadString(s, e->length, text);
}

BOOL BobSkipEllipse(BobStream& s) {
  BobEllipseRecord e;
  return BobReadEllipse(s, &e, nullptr);
}

BOOL BobReadRectangle(BobStream& s, BobRectangleRecord* r, std::string* text) {
  return ReadRecord(s, kBobRectangleRecordSize, "a rectangle record",
                    [&](ByteReader& in) {
                      r->style = in.I16();
                      r->x = in.F32();
                      r->y = in.F32();
                      r->width = in.F32();
                      r->height = in.F32();
                      r->rotation = in.F32();
                      r->length = in.I16();
                      // Two words and five floats take 24 bytes, and these 16 bring the fixed part
                      // to 40. They must be passed over, or the string would be read from the
                      // wrong place.
                      in.Skip(16);
                    }) &&
         BobReadString(s, r->length, text);
}

BOOL BobSkipRectangle(BobStream& s) {
  BobRectangleRecord r;
  return BobReadRectangle(s, &r, nullptr);
}

// Expects the tag to be read already and moves to the next one. Only polygons need the version, as
// the other records are read the same way for each.
BOOL BobSkipRecord(BobStream& s, std::uint16_t major, std::uint8_t tag) {
  switch (tag) {
    case kBobTagPolygon: return BobSkipPolygon(s, major);
    case kBobTagText: return BobSkipText(s);
    case kBobTagPoint: return BobSkipPoint(s);
    case kBobTagEllipse: return BobSkipEllipse(s);
    case kBobTagRectangle: return BobSkipRectangle(s);
    // Nothing is passed over for this tag: the next byte is taken as a tag again.
    case kBobTagSymbol: return TRUE;
    default:
      // An unknown record has no known size, so the scan cannot go on behind it. The offset is one
      // less because the tag itself has been consumed.
      s.error = "unknown record type " + std::to_string(tag) + " at offset " +
                std::to_string(s.position - 1);
      return FALSE;
  }
}

namespace {

// The end of the scan: the end-of-records offset when it is positive and within the file.
std::uint64_t ScanEnd(const BobStream& s, std::uint64_t endOfRecords) {
  // Without a source the size is 0, so the scans below end at once with 0 and not with an error.
  const std::uint64_t size = s.source ? s.source->Size() : 0;
  // In a file of 1000 bytes an offset of 800 ends the scan at 800, while 0, 1000 and 5000 all give
  // 1000.
  return endOfRecords > 0 && endOfRecords < size ? endOfRecords : size;
}

}  // namespace

// Returns 1 for a polygon, 0 at the end of the records and -1 on an error described in the stream.
// After a 1 the position is at the points, which the caller must read or skip before the next
// call, or their bytes would be taken for tags.
int BobReadNextPolygon(BobStream& s, std::uint16_t major, std::uint64_t endOfRecords,
                       BobPolygonHeader* header, BobPolygonId* id) {
  const std::uint64_t end = ScanEnd(s, endOfRecords);
  // The end is tested only between records, so one that starts before it is read in full.
  while (s.position < end) {
    std::uint8_t tag = 0;
    if (!BobReadTag(s, &tag)) return -1;
    if (tag == kBobTagPolygon) return BobReadPolygonHeader(s, major, header, id) ? 1 : -1;
    if (!BobSkipRecord(s, major, tag)) return -1;
  }
  return 0;
}

// Gives 1, 0 or -1 like BobReadNextPolygon, but the whole record with its string has been read by
// then, so the next call can follow directly.
int BobReadNextPoint(BobStream& s, std::uint16_t major, std::uint64_t endOfRecords, int style,
                     BobPointRecord* point, std::string* text) {
  const std::uint64_t end = ScanEnd(s, endOfRecords);
  while (s.position < end) {
    std::uint8_t tag = 0;
    if (!BobReadTag(s, &tag)) return -1;
    if (tag != kBobTagPoint) {
      if (!BobSkipRecord(s, major, tag)) return -1;
      continue;
    }
    if (!BobReadPoint(s, point, text)) return -1;
    // A negative style accepts every point. A point of another style has already overwritten
    // `point` and `text`, so after a 0 they may hold one that did not match.
    if (style < 0 || point->style == style) return 1;
  }
  return 0;
}

// The version written is fixed, whatever version the data was read from; the writers below use a
// single layout to go with it.
BOOL BobWriteVersion(FILE* stream) {
  return WriteRecord(stream, kBobVersionSize,
                     [](ByteWriter& out) { out.U16(kBobMajorWritten).U16(kBobMinorWritten); });
}

BOOL BobWriteHeader(FILE* stream, const BobHeader& header) {
  return WriteRecord(stream, kBobHeaderSize,
                     [&](ByteWriter& out) { BobEncodeHeader(header, out); });
}

namespace {

// Encodes all entries into one buffer and writes it with one call. `table` must hold `count`
// entries.
template <typename T, typename Encode>
BOOL WriteTable(FILE* stream, int count, const T* table, std::size_t size, Encode encode) {
  // An empty table writes nothing and succeeds as long as there is a stream, which mirrors
  // ReadTable taking a count of 0 as success.
  if (count <= 0 || !table) return stream != nullptr;
  return WriteRecord(stream, size * std::size_t(count), [&](ByteWriter& out) {
    for (int i = 0; i < count; ++i) encode(table[i], out);
  });
}

}  // namespace

BOOL BobWritePolyStyles(FILE* stream, int count, const PolyStyle* table) {
  return WriteTable(stream, count, table, kBobPolyStyleSize, BobEncodePolyStyle);
}
BOOL BobWriteTextStyles(FILE* stream, int count, const TextStyle* table) {
  return WriteTable(stream, count, table, kBobTextStyleSize, BobEncodeTextStyle);
}
BOOL BobWritePointStyles(FILE* stream, int count, const PointStyle* table) {
  return WriteTable(stream, count, table, kBobPointStyleSize, BobEncodePointStyle);
}
BOOL BobWriteSymbolDirectory(FILE* stream, int count, const BobSymbolEntry* table) {
  return WriteTable(stream, count, table, kBobSymbolEntrySize, BobEncodeSymbolEntry);
}

BOOL BobWriteTag(FILE* stream, std::uint8_t tag) {
  return stream && std::fputc(tag, stream) != EOF;
}

// Writes the tag as well, so BobWriteTag must not be called before it; this holds for the other
// record writers too. `points` must hold h.n entries.
BOOL BobWritePolygon(FILE* stream, const BobPolygonHeader& h, const BobPolygonId* id,
                     const FloatPoint* points) {
  // An id with empty text is treated as none, so its block is left out and the style keeps its
  // sign.
  const BOOL withId = id && id->text[0];
  // The size must agree with what the encoder emits below. A negative point count is taken as 0,
  // in line with the loop, which then does not run.
  const std::size_t size = 1 + kBobPolygonHeaderSize + (withId ? kBobPolygonIdSize : 0) +
                           std::size_t(std::max(h.n, 0)) * kBobPointSize;
  return WriteRecord(stream, size, [&](ByteWriter& out) {
    // With an id, style 4 is stored as -5, which BobReadPolygonHeader turns back into 4. The style
    // must not be negative, or the sign would no longer tell whether an id follows.
    out.U8(kBobTagPolygon).I16(withId ? std::int16_t(-h.style - 1) : h.style).I32(h.n);
    out.F32(h.step).F32(h.extent.xmin).F32(h.extent.xmax).F32(h.extent.ymin).F32(h.extent.ymax);
    if (withId) {
      // Stopping one byte short of the block leaves at least one zero at its end, and the fill
      // clears the rest.
      std::size_t n = strnlen(id->text, kBobPolygonIdSize - 1);
      out.Bytes(id->text, n).Fill(kBobPolygonIdSize - n, 0);
    }
    for (std::int32_t i = 0; i < h.n; ++i) out.F32(points[i].x).F32(points[i].y);
  });
}

// An empty or null text writes no bytes, which fits the length of 0 that the point, ellipse and
// rectangle records store for it.
BOOL BobWriteString(FILE* stream, LPCSTR text) {
  if (!text || !*text) return stream != nullptr;
  const std::size_t n = std::strlen(text) + 1;
  return stream && std::fwrite(text, 1, n, stream) == n;
}

BOOL BobWriteText(FILE* stream, const BobTextRecord& h, const BobTextBlock* block, LPCSTR text) {
  const BOOL own = block != nullptr;
  // The length is taken from the text and h.length is ignored. An empty text gets length 1, and
  // the lone zero byte written at the end is that one byte.
  const std::int16_t length = StringLength(text, TRUE);
  return WriteRecord(stream, 1 + kBobTextHeaderSize + (own ? kBobTextBlockSize : 0),
                     [&](ByteWriter& out) {
                       out.U8(kBobTagText).I16(own ? std::int16_t(-h.style - 1) : h.style);
                       out.F32(h.x).F32(h.y).I16(h.anchor).I16(length);
                       // The height and angle stand between the header and the string, and the
                       // negative style word above is what tells the reader to expect them.
                       if (own) out.F32(block->height).F32(block->angle);
                     }) &&
         (text && *text ? BobWriteString(stream, text) : std::fputc(0, stream) != EOF);
}

// The length field of `p` is not used; the length comes from the text, so the two cannot disagree.
// The string follows only if the fixed part was written.
BOOL BobWritePoint(FILE* stream, const BobPointRecord& p, LPCSTR text) {
  return WriteRecord(stream, 1 + kBobPointRecordSize,
                     [&](ByteWriter& out) {
                       out.U8(kBobTagPoint).I16(p.style).F32(p.x).F32(p.y).F32(p.value);
                       // The 14 zeros stand for the bytes BobReadPoint skips and keep the record
                       // at its fixed size.
                       out.I16(StringLength(text, FALSE)).U16(p.angleWord).Fill(14, 0);
                     }) &&
         BobWriteString(stream, text);
}

BOOL BobWriteEllipse(FILE* stream, const BobEllipseRecord& e, LPCSTR text) {
  return WriteRecord(stream, 1 + kBobEllipseRecordSize,
                     [&](ByteWriter& out) {
                       out.U8(kBobTagEllipse).I16(e.style).F32(e.x).F32(e.y);
                       out.F32(e.width).F32(e.height).F32(e.start).F32(e.end).F32(e.rotation);
                       // Takes the length from the text rather than from `e`; the 16 zeros match
                       // the bytes BobReadEllipse skips.
                       out.I16(StringLength(text, FALSE)).Fill(16, 0);
                     }) &&
         BobWriteString(stream, text);
}

// The fields must keep the order in which BobReadRectangle takes them, as nothing in the record
// names them.
BOOL BobWriteRectangle(FILE* stream, const BobRectangleRecord& r, LPCSTR text) {
  return WriteRecord(stream, 1 + kBobRectangleRecordSize,
                     [&](ByteWriter& out) {
                       out.U8(kBobTagRectangle).I16(r.style).F32(r.x).F32(r.y);
                       out.F32(r.width).F32(r.height).F32(r.rotation);
                       out.I16(StringLength(text, FALSE)).Fill(16, 0);
                     }) &&
         BobWriteString(stream, text);
}
