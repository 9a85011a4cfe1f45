// The records of survey line data in their file form: three layouts of the header, variable
// and line records, encoded and decoded field by field, and the writers over a stream.
#include "survey_lines/sld.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "library/bytes.h"
#include "library/projection.h"

namespace {

// Turns the version, header, variable and line records into bytes and back, one field after
// another, so the order of the calls is the file layout and the padding of the structs plays no
// part. The major version picks the layout, and the helpers cover the runs of fields that the
// layouts share. Each decoder fills a fresh record and reports no failure itself; that state stays
// with the ByteReader. The stream writers pass their encoder to WriteRecord. A field changed on
// the reading side must change in the same place on the writing side.
void ReadDateTime(ByteReader& in, DateTime* when) {
  when->date.year = in.I16();
  when->date.month = in.I16();
  when->date.day = in.I16();
  when->time.hour = in.I16();
  when->time.minute = in.I16();
  when->time.hundredths = in.I16();
}

void WriteDateTime(ByteWriter& out, const DateTime& when) {
  out.I16(when.date.year).I16(when.date.month).I16(when.date.day);
  out.I16(when.time.hour).I16(when.time.minute).I16(when.time.hundredths);
}

void ReadRange(ByteReader& in, FloatRange* range) {
  range->min = in.F32();
  range->max = in.F32();
}

// Both x limits come before the y limits, not corner by corner; SldEncodeLine writes the same
// order.
void ReadRect(ByteReader& in, WorldRect* rect) {
  rect->xmin = in.F32();
  rect->xmax = in.F32();
  rect->ymin = in.F32();
  rect->ymax = in.F32();
}

void ReadFilter(ByteReader& in, SldFilterRecord* f) {
  f->passes = in.I16();
  f->filterType = in.I16();
  f->plotMode = in.I16();
  f->clipMode = in.I16();
}

void WriteFilter(ByteWriter& out, const SldFilterRecord& f) {
  out.I16(f.passes).I16(f.filterType).I16(f.plotMode).I16(f.clipMode);
}

// The texts after the header's counts, the same in every layout.
void ReadHeaderTexts(ByteReader& in, SldHeader* h) {
  // Eight texts of 81 bytes, 648 in all: title, source, flown by and five comments.
  ReadFixedText(in, h->title, kSldTextSize, "the title");
  ReadFixedText(in, h->source, kSldTextSize, "the source");
  ReadFixedText(in, h->flownBy, kSldTextSize, "flown by");
  for (auto& comment : h->comments) ReadFixedText(in, comment, kSldTextSize, "a comment");
}

void WriteHeaderTexts(ByteWriter& out, const SldHeader& h) {
  WriteFixedText(out, h.title, kSldTextSize);
  WriteFixedText(out, h.source, kSldTextSize);
  WriteFixedText(out, h.flownBy, kSldTextSize);
  for (const auto& comment : h.comments) WriteFixedText(out, comment, kSldTextSize);
}

// Offsets 16 to 127 of the current variable record (version 1: 14 to 125).
void ReadVariableAttributes(ByteReader& in, SldVariable* v) {
  v->drawn = in.I16();
  v->number = in.I16();
  v->profileScale = in.F32();
  v->profileLevel = in.F32();
  // The 112 bytes of this block are 12 before these pens, 12 between the two sets of pens and 16
  // for the filters, which leaves 72, or 12 for each of the six pens.
  for (PenRecord& pen : v->profilePens) pen = PenRecordDecode(in);
  v->stacked = in.I16();
  v->order = in.I16();
  v->stackMin = in.F32();
  v->stackMax = in.F32();
  for (PenRecord& pen : v->stackPens) pen = PenRecordDecode(in);
  ReadFilter(in, &v->profileFilter);
  ReadFilter(in, &v->stackFilter);
}

void WriteVariableAttributes(ByteWriter& out, const SldVariable& v) {
  out.I16(v.drawn).I16(v.number).F32(v.profileScale).F32(v.profileLevel);
  for (const PenRecord& pen : v.profilePens) PenRecordEncode(pen, out);
  out.I16(v.stacked).I16(v.order).F32(v.stackMin).F32(v.stackMax);
  for (const PenRecord& pen : v.stackPens) PenRecordEncode(pen, out);
  WriteFilter(out, v.profileFilter);
  WriteFilter(out, v.stackFilter);
}

void ReadVariableTexts(ByteReader& in, SldVariable* v) {
  // The order of this list is the order in the file, and WriteVariableTexts must keep the same
  // one. The six texts take 486 bytes.
  for (char* text : {v->text1, v->identifier, v->shortName, v->longName, v->units, v->text6})
    ReadFixedText(in, text, kSldTextSize, "a variable's text");
}

void WriteVariableTexts(ByteWriter& out, const SldVariable& v) {
  for (const char* text : {v.text1, v.identifier, v.shortName, v.longName, v.units, v.text6})
    WriteFixedText(out, text, kSldTextSize);
}

// Encodes into a zeroed block of exactly size bytes before it touches the stream, so a record
// whose encoding fails leaves nothing in the file. A short write returns FALSE, but part of the
// record may have gone out. A size of 0 succeeds on an open stream.
template <typename Encode>
BOOL WriteRecord(FILE* stream, std::size_t size, Encode encode) {
  std::vector<std::uint8_t> bytes(size);
  ByteWriter out(bytes.data(), size);
  encode(out);
  return out.Ok() && stream && std::fwrite(bytes.data(), 1, size, stream) == size;
}

}  // namespace

// Any major other than 1 gets the current size, here and in the functions below; they do not
// refuse unknown versions, so SldIsKnownVersion has to be asked first.
int SldHeaderSize(std::uint16_t major) { return major == 1 ? kSldHeaderSizeV1 : kSldHeaderSize; }
int SldVariableSize(std::uint16_t major) {
  return major == 1 ? kSldVariableSizeV1 : kSldVariableSize;
}
int SldLineSize(std::uint16_t major) { return major == 1 ? kSldLineSizeV1 : kSldLineSize; }
int SldFlagOffset(std::uint16_t major) { return major == 1 ? kSldFlagOffsetV1 : kSldFlagOffset; }
BOOL SldIsKnownVersion(std::uint16_t major) { return major >= 1 && major <= 3; }

SldHeader SldDecodeHeader(std::uint16_t major, ByteReader& in) {
  SldHeader h;
  h.lines = in.I16();
  h.variables = in.I16();
  if (major == 1) {
    // Version 1 stores 2 bytes of zone where later layouts store 500 bytes of text. With the 100
    // reserved bytes at the end, that is the whole difference between 678 and 1276.
    int zone = in.I16();
    ProjFormatUtm(zone, h.projection);
  } else {
    ReadFixedText(in, h.projection, kSldProjectionSize, "the projection text");
  }
  h.azimuth = in.I16();
  h.lineSpacing = in.I16();
  h.sampleTime = in.I16();
  h.longestLine = in.I16();
  h.totalRecords = in.I32();
  ReadDateTime(in, &h.created);
  ReadHeaderTexts(in, &h);
  if (major != 1) {
    std::span<const std::uint8_t> reserved = in.Bytes(sizeof h.reserved, "reserved");
    // An empty span leaves the zeros of the fresh header in place.
    if (!reserved.empty()) std::memcpy(h.reserved, reserved.data(), sizeof h.reserved);
  }
  return h;
}

void SldEncodeHeader(std::uint16_t major, const SldHeader& h, ByteWriter& out) {
  out.I16(h.lines).I16(h.variables);
  if (major == 1) {
    // The zone is all a version-1 header keeps of its projection: the number after "zone=".
    const char* zone = std::strstr(h.projection, "zone=");
    // For "zone=17 " the pointer moves 5 characters on to the 17, and atoi stops at the blank. A
    // projection without a zone, such as "geographic", is stored as 0.
    out.I16(std::int16_t(zone ? std::atoi(zone + 5) : 0));
  } else {
    WriteFixedText(out, h.projection, kSldProjectionSize);
  }
  out.I16(h.azimuth).I16(h.lineSpacing).I16(h.sampleTime).I16(h.longestLine).I32(h.totalRecords);
  WriteDateTime(out, h.created);
  WriteHeaderTexts(out, h);
  if (major != 1) out.Bytes(h.reserved, sizeof h.reserved);
}

SldVariable SldDecodeVariable(std::uint16_t major, ByteReader& in) {
  SldVariable v;
  if (major == 1) {
    // Version 1 has no rate field; its variables hold one value per record.
    v.sampleRate = 1;
    v.dataClass = in.I16();
    v.dummy = in.F32();
    ReadRange(in, &v.range);
    ReadVariableAttributes(in, &v);
    ReadVariableTexts(in, &v);
    return v;
  }
  v.sampleRate = in.I16();
  v.dataClass = in.I16();
  v.dummy = in.F32();
  ReadRange(in, &v.range);
  ReadVariableAttributes(in, &v);
  ReadVariableTexts(in, &v);
  // Read only to move past its 2 bytes. firstSlot stays 0 until SldSetFirstSlots is run over the
  // table.
  in.I16();  // the stored first slot: recomputed from the rates
  std::span<const std::uint8_t> reserved = in.Bytes(sizeof v.reserved, "reserved");
  if (!reserved.empty()) std::memcpy(v.reserved, reserved.data(), sizeof v.reserved);
  return v;
}

void SldEncodeVariable(std::uint16_t major, const SldVariable& v, ByteWriter& out) {
  // Version 1 drops the rate, and SldDecodeVariable will take it as 1, so only variables sampled
  // once per record survive that layout.
  if (major != 1) out.I16(v.sampleRate);
  out.I16(v.dataClass).F32(v.dummy).F32(v.range.min).F32(v.range.max);
  WriteVariableAttributes(out, v);
  WriteVariableTexts(out, v);
  // Written as it stands, so SldSetFirstSlots must have run on the table before it is encoded.
  if (major != 1) out.I16(v.firstSlot).Bytes(v.reserved, sizeof v.reserved);
}

SldLine SldDecodeLine(std::uint16_t major, ByteReader& in) {
  SldLine l;
  if (major == 1) {
    // Version 1 keeps no first fiducial, so its lines count from 1.
    l.startRecord = 1;
    l.records = in.I16();
    l.number = in.I16();
    l.type = in.I16();
    l.direction = in.I16();
    l.azimuth = in.I16();
    ReadRect(in, &l.extent);
    l.dataOffset = in.I32();
    ReadDateTime(in, &l.start);
    ReadFixedText(in, l.name, 9, "the line name");
    ReadFixedText(in, l.text, kSldTextSize, "the line text");
    return l;
  }
  l.startRecord = in.I32();
  l.records = in.I16();
  for (auto& r : l.reserved1) r = in.I16();
  l.number = in.I32();
  l.type = in.I16();
  l.direction = in.I16();
  l.azimuth = in.I16();
  ReadRect(in, &l.extent);
  l.dataOffset = in.I32();
  ReadDateTime(in, &l.start);
  // Versions 2 and 3 agree up to here, at 54 bytes, and both end at 184: version 2 with 9 + 81 +
  // 40, version 3 with 21 + 81 + 28. That is why SldLineSize needs only two sizes.
  if (major == 2) {
    ReadFixedText(in, l.name, 9, "the line name");
    ReadFixedText(in, l.text, kSldTextSize, "the line text");
    in.Skip(40, "reserved");
  } else {
    ReadFixedText(in, l.name, kSldLineNameSize, "the line name");
    ReadFixedText(in, l.text, kSldTextSize, "the line text");
    std::span<const std::uint8_t> reserved = in.Bytes(sizeof l.reserved2, "reserved");
    if (!reserved.empty()) std::memcpy(l.reserved2, reserved.data(), sizeof l.reserved2);
  }
  return l;
}

void SldEncodeLine(std::uint16_t major, const SldLine& l, ByteWriter& out) {
  if (major == 1) {
    // The line number is narrowed to 16 bits here, so one above 32767 does not survive version 1.
    // The start record and reserved1 are not stored at all.
    out.I16(l.records).I16(std::int16_t(l.number)).I16(l.type).I16(l.direction).I16(l.azimuth);
  } else {
    out.I32(l.startRecord).I16(l.records);
    for (auto r : l.reserved1) out.I16(r);
    out.I32(l.number).I16(l.type).I16(l.direction).I16(l.azimuth);
  }
  out.F32(l.extent.xmin).F32(l.extent.xmax).F32(l.extent.ymin).F32(l.extent.ymax);
  out.I32(l.dataOffset);
  WriteDateTime(out, l.start);
  if (major == 1 || major == 2) {
    WriteFixedText(out, l.name, 9);
    WriteFixedText(out, l.text, kSldTextSize);
    if (major == 2) out.Fill(40, 0);
  } else {
    WriteFixedText(out, l.name, kSldLineNameSize);
    WriteFixedText(out, l.text, kSldTextSize);
    out.Bytes(l.reserved2, sizeof l.reserved2);
  }
}

BOOL SldWriteVersion(FILE* stream, std::uint16_t major, std::uint16_t minor) {
  return WriteRecord(stream, kSldVersionSize, [&](ByteWriter& out) { out.U16(major).U16(minor); });
}

BOOL SldWriteHeader(FILE* stream, std::uint16_t major, const SldHeader& header) {
  return WriteRecord(stream, SldHeaderSize(major),
                     [&](ByteWriter& out) { SldEncodeHeader(major, header, out); });
}

BOOL SldWriteFlag(FILE* stream, std::int16_t attributesPresent) {
  return WriteRecord(stream, 2, [&](ByteWriter& out) { out.I16(attributesPresent); });
}

BOOL SldWriteVariables(FILE* stream, std::uint16_t major, const SldVariable* table, int count) {
  // A negative count would become a huge size in the cast below.
  if (count < 0) return FALSE;
  const std::size_t size = std::size_t(SldVariableSize(major));
  return WriteRecord(stream, size * std::size_t(count), [&](ByteWriter& out) {
    for (int i = 0; i < count; ++i) SldEncodeVariable(major, table[i], out);
  });
}

BOOL SldWriteLine(FILE* stream, std::uint16_t major, const SldLine& line) {
  return WriteRecord(stream, SldLineSize(major),
                     [&](ByteWriter& out) { SldEncodeLine(major, line, out); });
}

BOOL SldWriteFloats(FILE* stream, const float* values, std::size_t count) {
  if (!stream) return FALSE;
  // On a little-endian machine the floats in memory already have the file's byte order and go out
  // without a copy; elsewhere they are encoded one by one.
  if constexpr (std::endian::native == std::endian::little) {
    return std::fwrite(values, sizeof(float), count, stream) == count;
  } else {
    return WriteRecord(stream, 4 * count, [&](ByteWriter& out) {
      for (std::size_t i = 0; i < count; ++i) out.F32(values[i]);
    });
  }
}

std::int32_t SldSetFirstSlots(SldVariable* table, int count) {
  std::int32_t sum = 0;
  for (int i = 0; i < count; ++i) {
    // Rates of 1, 1, 10 and 1 give the slots 0, 1, 2 and 12, and the sum 13. The slot is cut to 16
    // bits while the sum keeps 32, so a caller can detect a table too wide for the slots by the
    // returned value.
    table[i].firstSlot = std::int16_t(sum);
    sum += table[i].sampleRate;
  }
  return sum;
}

std::int64_t SldFileSizeFor(std::uint16_t major, const SldHeader& header, const SldVariable* table,
                            int count) {
  // Summed in 64 bits, as are the products below, because 4 x records x rates can pass the 32-bit
  // range.
  std::int64_t rates = 0;
  for (int i = 0; i < count; ++i) rates += table[i].sampleRate;
  // count takes in X and Y, unlike header.variables. Version 3 with 3 variables at rate 1, one
  // line and 100 records gives 1282 + 1902 + 184 + 1200 = 4568 bytes.
  return std::int64_t(SldVariablesOffset(major)) + std::int64_t(SldVariableSize(major)) * count +
         std::int64_t(SldLineSize(major)) * header.lines +
         4 * std::int64_t(header.totalRecords) * rates;
}
