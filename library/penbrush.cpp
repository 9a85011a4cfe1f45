// Pen and brush records and their file form.
#include "library/penbrush.h"

#include <cstring>

// Fills pen and brush records and moves them to and from bytes. Encoder and decoder handle the
// fields in the same order and widths, so each pair has to change together.
PenRecord* SetPenRecord(PenRecord* record, COLORREF colour, int style) {
  record->colour = colour;
  // The cast keeps the low 16 bits and extends their sign: 0x8001 is stored as -32767.
  record->style = std::int16_t(style);
  record->reserved1 = record->reserved2 = 0;
  return record;
}

BrushRecord* SetBrushRecord(BrushRecord* record, COLORREF colour) {
  record->colour = colour;
  std::memset(record->reserved, 0, sizeof record->reserved);
  return record;
}

void PenRecordEncode(const PenRecord& record, ByteWriter& out) {
  // The widths 4 + 4 + 2 + 2 make up the 12 bytes of the record.
  out.U32(record.colour).I32(record.style).I16(record.reserved1).I16(record.reserved2);
}

PenRecord PenRecordDecode(ByteReader& in) {
  PenRecord record;
  record.colour = in.U32();
  record.style = in.I32();
  record.reserved1 = in.I16();
  record.reserved2 = in.I16();
  return record;
}

void BrushRecordEncode(const BrushRecord& record, ByteWriter& out) {
  out.U32(record.colour).Bytes(record.reserved, sizeof record.reserved);
}

BrushRecord BrushRecordDecode(ByteReader& in) {
  BrushRecord record;
  record.colour = in.U32();
  std::span<const std::uint8_t> reserved = in.Bytes(sizeof record.reserved);
  // With an empty span the reserved bytes keep the zeros of their initialiser.
  if (!reserved.empty()) std::memcpy(record.reserved, reserved.data(), sizeof record.reserved);
  return record;
}
