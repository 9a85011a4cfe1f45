// The 12-byte pen and brush records of the settings block and of stored display attributes,
// with their little-endian file form.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int kPenRecordSize = 12;
constexpr int kBrushRecordSize = 12;

struct PenRecord {
  COLORREF colour = 0;
  std::int32_t style = 0;  // a pen style, sign-extended from 16 bits; readers use the low 16
  std::int16_t reserved1 = 0;
  std::int16_t reserved2 = 0;
};

// A fill or text colour.
struct BrushRecord {
  COLORREF colour = 0;
  BYTE reserved[8] = {};
};

PenRecord* SetPenRecord(PenRecord* record, COLORREF colour, int style);
BrushRecord* SetBrushRecord(BrushRecord* record, COLORREF colour);

// The file form: 12 bytes each; reserved fields are kept as read (Set... clears them).
void PenRecordEncode(const PenRecord& record, BYTE* out);
PenRecord PenRecordDecode(const BYTE* in);
void BrushRecordEncode(const BrushRecord& record, BYTE* out);
BrushRecord BrushRecordDecode(const BYTE* in);

// Little-endian fields of file records.
void PutLe16(BYTE* out, std::uint16_t value);
void PutLe32(BYTE* out, std::uint32_t value);
void PutLeFloat(BYTE* out, float value);
std::uint16_t GetLe16(const BYTE* in);
std::uint32_t GetLe32(const BYTE* in);
float GetLeFloat(const BYTE* in);
