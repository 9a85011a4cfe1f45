// The header of a flight-line intersection table: it names the survey-line-data file the table
// was computed for and fingerprints it by date, time and size, so that a table is used only
// with its own survey.
//
// Readers hand the reason of a refusal to the caller (ShiReadHeader's reason), which decides
// whether to show it; ShiAskUseInvalid is the one box of this module.
#pragma once

#include <cstdint>
#include <string>

#include "library/datetime.h"
#include "platform/types.h"

class ByteSource;
struct FdlEntry;

constexpr int kShiNameSize = 261;    // char[261] in the file, zero-terminated
constexpr int kShiHeaderSize = 281;  // name, DateTime at 261, i32 size at 273, i32 count at 277
constexpr int kShiRecordSize = 16;   // one intersection record after the header

struct ShiHeader {
  std::string name;        // file-name part of the survey file; empty: no table
  DateTime when;           // that file's date and time (two-second steps)
  std::int32_t size = 0;   // that file's size in bytes
  std::int32_t count = 0;  // intersection records following the header
};

// Results of ShiCompareHeader.
enum : int { kShiNoTable = 1, kShiValid = 2, kShiInvalid = 3 };

// The header of the listed survey file (name, size, date); count is left as it was. The result
// of reading the file's date (0 when the file cannot be examined).
int ShiMakeHeader(const FdlEntry* sld, ShiHeader* out);
int ShiMakeHeaderForPath(LPCSTR path, ShiHeader* out);

// The 281 bytes of a header, little-endian.
void ShiEncodeHeader(const ShiHeader& header, std::uint8_t out[kShiHeaderSize]);
// FALSE, with the reason, when the name is not terminated or a field is out of range.
BOOL ShiDecodeHeader(const std::uint8_t in[kShiHeaderSize], ShiHeader* out, std::string* reason);

// The header stored at endOfRecords in an object file's bytes. A file without a table
// (endOfRecords 0 or the size) gives an empty name and the file's size, and succeeds. FALSE,
// with the reason, when the header or its records do not fit in the file or it is damaged.
BOOL ShiReadHeaderFrom(ByteSource& source, std::uint64_t endOfRecords, ShiHeader* out,
                       std::string* reason);
// The same for an object entry, at the end-of-records offset its module gives.
BOOL ShiReadHeader(FdlEntry* object, ShiHeader* out, std::string* reason = nullptr);

// kShiNoTable when stored names no file; kShiValid when names (without case), sizes, dates and
// times agree; else kShiInvalid.
int ShiCompareHeader(const ShiHeader& current, const ShiHeader& stored);

// The Yes/No question (No the default) over an invalid table; 1 when the table is to be
// ignored (No), 0 to use it anyway.
int ShiAskUseInvalid(HWND window, const FdlEntry* object, const ShiHeader& current,
                     const ShiHeader& stored);
