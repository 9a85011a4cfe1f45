// Pen and brush records and the little-endian field helpers of their file form.
#include "library/penbrush.h"

#include <cstring>

PenRecord* SetPenRecord(PenRecord* record, COLORREF colour, int style) {
  record->colour = colour;
  record->style = std::int16_t(style);
  record->reserved1 = record->reserved2 = 0;
  return record;
}

BrushRecord* SetBrushRecord(BrushRecord* record, COLORREF colour) {
  record->colour = colour;
  std::memset(record->reserved, 0, sizeof record->reserved);
  return record;
}

void PutLe16(BYTE* out, std::uint16_t value) {
  out[0] = BYTE(value);
  out[1] = BYTE(value >> 8);
}

void PutLe32(BYTE* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = BYTE(value >> (8 * i));
}

void PutLeFloat(BYTE* out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutLe32(out, bits);
}

std::uint16_t GetLe16(const BYTE* in) { return std::uint16_t(in[0] | (in[1] << 8)); }

std::uint32_t GetLe32(const BYTE* in) {
  return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
         std::uint32_t(in[3]) << 24;
}

float GetLeFloat(const BYTE* in) {
  std::uint32_t bits = GetLe32(in);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void PenRecordEncode(const PenRecord& record, BYTE* out) {
  PutLe32(out, record.colour);
  PutLe32(out + 4, std::uint32_t(record.style));
  PutLe16(out + 8, std::uint16_t(record.reserved1));
  PutLe16(out + 10, std::uint16_t(record.reserved2));
}

PenRecord PenRecordDecode(const BYTE* in) {
  PenRecord record;
  record.colour = GetLe32(in);
  record.style = std::int32_t(GetLe32(in + 4));
  record.reserved1 = std::int16_t(GetLe16(in + 8));
  record.reserved2 = std::int16_t(GetLe16(in + 10));
  return record;
}

void BrushRecordEncode(const BrushRecord& record, BYTE* out) {
  PutLe32(out, record.colour);
  std::memcpy(out + 4, record.reserved, sizeof record.reserved);
}

BrushRecord BrushRecordDecode(const BYTE* in) {
  BrushRecord record;
  record.colour = GetLe32(in);
  std::memcpy(record.reserved, in + 4, sizeof record.reserved);
  return record;
}
