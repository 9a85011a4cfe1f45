// The 12-byte pen and brush records of the settings block and of stored display attributes,
// with their little-endian file form.
#pragma once

#include <cstdint>

#include "library/bytes.h"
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

// The file form: 12 bytes each, written or read at the position of the writer or reader;
// reserved fields are kept as read (Set... clears them).
void PenRecordEncode(const PenRecord& record, ByteWriter& out);
PenRecord PenRecordDecode(ByteReader& in);
void BrushRecordEncode(const BrushRecord& record, ByteWriter& out);
BrushRecord BrushRecordDecode(ByteReader& in);
