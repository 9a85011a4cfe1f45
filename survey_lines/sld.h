// Survey line data (.sld): the header, variable and line records of the three generations of
// the format, read and written field by field; the checks that a file's counts, rates and
// offsets fit the bytes it holds; the layer routines over an open stream and a display-list
// entry; and SldFile, the file object of the compiler and the tools.
//
// Refusals: the readers hand the reason to the caller (SldReadDescription, SldCheck...);
// SldFileOpen shows "Open/read error" captioned with the file's path, with the reason.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "library/datetime.h"
#include "library/geometry.h"
#include "library/penbrush.h"
#include "platform/types.h"
#include "survey_lines/filters.h"

class ByteSource;
class ByteReader;
class ByteWriter;
struct FdlEntry;
struct PointStyle;
struct Projection;

// Sizes of the records in the file, current layout (version 3, also 2) and version 1.
constexpr int kSldVersionSize = 4;
constexpr int kSldHeaderSize = 1276;
constexpr int kSldHeaderSizeV1 = 678;
constexpr int kSldFlagOffset = 4 + kSldHeaderSize;      // 1280
constexpr int kSldFlagOffsetV1 = 4 + kSldHeaderSizeV1;  // 682
constexpr int kSldVariableSize = 634;
constexpr int kSldVariableSizeV1 = 612;
constexpr int kSldLineSize = 184;
constexpr int kSldLineSizeV1 = 132;
constexpr int kSldTextSize = 81;
constexpr int kSldLineNameSize = 21;
constexpr int kSldProjectionSize = 500;
constexpr int kSldComments = 5;

constexpr std::uint16_t kSldMajorWritten = 3;
constexpr std::uint16_t kSldMinorWritten = 0;

// Data classes of a variable.
enum : std::int16_t {
  kSldClassNone = 0,
  kSldClassX = 1,
  kSldClassY = 2,
  kSldClassZ = 3,
  kSldClassR = 4,
  kSldClassM = 5,
  kSldClassV = 6,
  kSldClassE = 7,
  kSldClassG = 10,
};

struct SldHeader {
  std::int16_t lines = 0;
  std::int16_t variables = 0;                // measured variables, X and Y not counted
  char projection[kSldProjectionSize] = {};  // a projection text or "geographic"
  std::int16_t azimuth = 0;                  // degrees, 0 to 179
  std::int16_t lineSpacing = 0;              // metres
  std::int16_t sampleTime = 0;               // milliseconds
  std::int16_t longestLine = 0;              // records of the longest line
  std::int32_t totalRecords = 0;
  DateTime created;
  char title[kSldTextSize] = {};
  char source[kSldTextSize] = {};
  char flownBy[kSldTextSize] = {};
  char comments[kSldComments][kSldTextSize] = {};
  std::uint8_t reserved[100] = {};
};

// One variable record: index 0 is X, 1 is Y, then the measured variables.
struct SldVariable {
  std::int16_t sampleRate = 1;  // values per record
  std::int16_t dataClass = kSldClassNone;
  float dummy = 0;          // a value within FLT_EPSILON of it is undefined
  FloatRange range;         // of the defined values (radians for X, Y of geographic files)
  std::int16_t drawn = 0;   // X: flight lines drawn; variables: profile map drawn
  std::int16_t number = 0;  // from 1 in the text form's order
  float profileScale = 0;
  float profileLevel = 0;    // -12345.0: subtract the line's mean
  PenRecord profilePens[3];  // X: flight-line pens; variables: profile-map pens
  std::int16_t stacked = 0;  // plotted in stacked profiles
  std::int16_t order = 0;    // stacked-profile order slot
  float stackMin = 0;
  float stackMax = 0;
  PenRecord stackPens[3];
  SldFilterRecord profileFilter;
  SldFilterRecord stackFilter;
  char text1[kSldTextSize] = {};  // only from version-1 files
  char identifier[kSldTextSize] = {};
  char shortName[kSldTextSize] = {};
  char longName[kSldTextSize] = {};
  char units[kSldTextSize] = {};
  char text6[kSldTextSize] = {};  // only from version-1 files
  std::int16_t firstSlot = 0;     // sum of the sample rates before this record; set on reading
  std::uint8_t reserved[18] = {};
};

// One flight-line record.
struct SldLine {
  std::int32_t startRecord = 1;  // fiducial of the first record
  std::int16_t records = 0;
  std::int16_t reserved1[3] = {};
  std::int32_t number = 0;
  std::int16_t type = 0;       // 1 traverse, 2 tie, other values other
  std::int16_t direction = 0;  // 1 forward, -1 reverse, 0 unknown
  std::int16_t azimuth = 0;
  WorldRect extent;  // of the defined X and Y values
  std::int32_t dataOffset = 0;
  DateTime start;
  char name[kSldLineNameSize] = {};
  char text[kSldTextSize] = {};  // only from older files
  std::uint8_t reserved2[28] = {};
};

// Record sizes and offsets of a file of the given major version.
int SldHeaderSize(std::uint16_t major);
int SldVariableSize(std::uint16_t major);
int SldLineSize(std::uint16_t major);
int SldFlagOffset(std::uint16_t major);
// Where the variable records begin (after the flag).
inline int SldVariablesOffset(std::uint16_t major) { return SldFlagOffset(major) + 2; }
// 1, 2 or 3; anything else is refused.
BOOL SldIsKnownVersion(std::uint16_t major);

// The records in their file form, in the layout of the major version given; readers force the
// terminator of every text and convert older layouts (version 1's zone becomes its UTM text).
void SldEncodeHeader(std::uint16_t major, const SldHeader& header, ByteWriter& out);
SldHeader SldDecodeHeader(std::uint16_t major, ByteReader& in);
void SldEncodeVariable(std::uint16_t major, const SldVariable& variable, ByteWriter& out);
SldVariable SldDecodeVariable(std::uint16_t major, ByteReader& in);
void SldEncodeLine(std::uint16_t major, const SldLine& line, ByteWriter& out);
SldLine SldDecodeLine(std::uint16_t major, ByteReader& in);

// Writers at the stream's position, for the compiler and for saved attributes; TRUE when all
// bytes were written.
BOOL SldWriteVersion(FILE* stream, std::uint16_t major, std::uint16_t minor);
BOOL SldWriteHeader(FILE* stream, std::uint16_t major, const SldHeader& header);
BOOL SldWriteFlag(FILE* stream, std::int16_t attributesPresent);
BOOL SldWriteVariables(FILE* stream, std::uint16_t major, const SldVariable* table, int count);
BOOL SldWriteLine(FILE* stream, std::uint16_t major, const SldLine& line);
BOOL SldWriteFloats(FILE* stream, const float* values, std::size_t count);

// Sets each record's first value slot to the running sum of the sample rates; returns the sum
// (the values per record of all variables together).
std::int32_t SldSetFirstSlots(SldVariable* table, int count);
// The size a file of this description must have: version, header, flag, variable and line
// records, and 4 x total records x the sum of the sample rates.
std::int64_t SldFileSizeFor(std::uint16_t major, const SldHeader& header, const SldVariable* table,
                            int count);

// The checks of a file's description against the bytes it holds: counts not negative, X and Y
// sampled once per record, other rates above 0, slots within 16 bits, the longest line within
// the total, and the records and values within the file. FALSE with the reason.
BOOL SldCheckHeader(std::uint16_t major, const SldHeader& header, std::uint64_t fileSize,
                    std::string* reason);
BOOL SldCheckVariables(std::uint16_t major, const SldHeader& header, const SldVariable* table,
                       int count, std::uint64_t fileSize, std::string* reason);
// A line against the work arrays (its records within the longest line) and its data block
// against the file (after the line records, within the file's size).
BOOL SldCheckLine(const SldHeader& header, const SldLine& line, std::int32_t slotsPerRecord,
                  std::int64_t dataStart, std::uint64_t fileSize, std::string* reason);

// Everything before the line records, read and checked, and every line record checked.
struct SldDescription {
  std::uint16_t version[2] = {};
  SldHeader header;
  std::int16_t attributesPresent = 0;
  std::vector<SldVariable> variables;  // header.variables + 2, first slots set
  std::int32_t lineRecordsOffset = 0;
  std::int16_t largestSampleRate = 0;
  std::int32_t slotsPerRecord = 0;  // sum of the sample rates
};
BOOL SldReadDescription(ByteSource& source, SldDescription* out, std::string* reason);

// ---- Layer routines: an open stream and the survey-line-data entry of the display list.
// The entry keeps the version, the SldHeader as its state, the variables as firstTable, the
// line-end cache (4 floats per line) as secondTable and the line records offset as dataOffset.

// A read position over a byte source; the reason of the last failure is kept.
struct SldStream {
  ByteSource* source = nullptr;
  std::uint64_t position = 0;
  std::string error;
};

BOOL SldReadHeader(SldStream& stream, std::uint16_t major, SldHeader* header);
BOOL SldReadVariables(SldStream& stream, std::uint16_t major, SldVariable* table, int count);
// index >= 0 seeks to the index-th record; a negative index reads the next one. The line is
// checked against the entry's header and the file (a bad line fails).
BOOL SldReadLine(SldStream& stream, const FdlEntry* entry, int index, SldLine* out);
BOOL SldReadFloats(SldStream& stream, float* buffer, std::int32_t n, std::int32_t m);
// The X then Y values of a line read (and checked) by SldReadLine; projected from radians by
// the map projection when geographic.
BOOL SldReadLineXY(SldStream& stream, BOOL geographic, const SldLine& line, float* x, float* y);
BOOL SldSeekLineValue(SldStream& stream, const SldLine& line, std::int32_t firstSlot,
                      std::int32_t valueIndex);

void SldClearLineEnds(FdlEntry* entry);
BOOL SldHasLineEnds(const FdlEntry* entry, int line);
void SldSetLineEnds(FdlEntry* entry, int line, const float* x, const float* y, std::int32_t n);
BOOL SldReadLineEnds(SldStream& stream, FdlEntry* entry, BOOL project);

// The switches of the line filter (the flight-line options').
struct SldLineSwitches {
  BOOL forward = TRUE, reverse = TRUE;
  BOOL odd = TRUE, even = TRUE;
  BOOL tie = TRUE, traverse = TRUE, other = TRUE;
};
BOOL SldIsLineSelected(const SldLine& line, const SldLineSwitches& switches);

// Zeroed arrays of factor x longest line floats for each non-null out pointer, all or none;
// free them with MemFree.
BOOL SldAllocArrays(const SldHeader& header, int factor, float** a, float** b, float** c);

// Default profile-map scale and level of a data range.
void SldVarScaleFromRange(float* scale, float* level, const FloatRange& range);
// Default attributes of variable records without stored ones.
void SldApplyDefaultAttributes(SldVariable* table, int count);

// The information text (as shown by SldFileInfoText and the layer's information box).
std::string SldFormatInfoText(const std::uint16_t version[2], const SldHeader& header,
                              BOOL geographic, const WorldRect& extent, LPCSTR currentProjection);
// One row of the line list; previous is the date of the row before (year 1, month 1, day 1
// before the first).
std::string SldFormatLineRow(const SldLine& line, DateYmd* previous);

// ---- The file object of the compiler and the tools.
struct SldFile {
  char path[MAX_PATH] = {};
  FILE* stream = nullptr;
  std::unique_ptr<ByteSource> source;  // over stream while it is open
  std::uint64_t position = 0;
  std::uint16_t version[2] = {};
  std::unique_ptr<SldHeader> header;
  std::vector<SldVariable> variables;
  std::shared_ptr<PointStyle[]> styles;  // symbol styles, one per variable record
  std::vector<float> lineExtents;        // 4 per line: x0, y0, x1, y1; all zero = not filled
  std::int16_t rangeModes[2] = {-1, -1};
  std::int16_t geographic = 0;
  std::int16_t largestSampleRate = 0;
  std::int32_t slotsPerRecord = 0;
  std::int32_t lineRecordsOffset = 0;
  std::int16_t attributesChanged = 0;
  std::int16_t stylesChanged = 0;
  std::string error;  // the reason of the last failed read
  // The file as it was opened: attributes are saved only into that same file.
  std::uint64_t openedSize = 0;
  DateTime openedTime;
};

SldFile* SldFileCreate(SldFile* file);
void SldFileDelete(SldFile* file, int flags);
void SldFileClose(SldFile* file);
BOOL SldFileOpen(SldFile* file, HWND owner, LPCSTR path, Projection* projection);
// Writes the flag 1 and the variable records in the file's own layout; refused, with a box,
// when the file has changed since it was opened (recompiled: other counts or size).
BOOL SldFileSaveAttributes(SldFile* file);
BOOL SldFileOpenRead(SldFile* file);
BOOL SldFileOpenUpdate(SldFile* file);
BOOL SldFileReopen(SldFile* file, LPCSTR mode);
void SldFileCloseStream(SldFile* file);
// The line is checked as SldReadLine checks it.
BOOL SldFileReadLine(SldFile* file, int index, SldLine* out);
BOOL SldFileReadFloat(SldFile* file, float* out);
BOOL SldFileReadValues(SldFile* file, int variable, std::int32_t n, float* buffer);
BOOL SldFileReadLineXY(SldFile* file, const SldLine& line, float* x, float* y,
                       const Projection* projection);
BOOL SldFileReadLineEnds(SldFile* file, const SldLine& line, float out[4],
                         const Projection* projection);
BOOL SldFileSeekValue(SldFile* file, const SldLine& line, int variable, std::int32_t valueIndex);
BOOL SldFileCacheLineExtents(SldFile* file, const Projection* projection);
void SldFileSetLineExtent(SldFile* file, int line, const float ends[4],
                          const Projection* projection);
BOOL SldFileHasLineExtent(const SldFile* file, int line);
BOOL SldFileAllocLineBuffers(const SldFile* file, float** a, float** b, float** c);
void SldFileInitPointStyles(SldFile* file);
void SldFileInfoText(SldFile* file, HWND owner, const Projection* projection);
void SldFileGetStoredExtent(const SldFile* file, WorldRect* out);
void SldFileGetGeoExtent(const SldFile* file, WorldRect* out);
void SldFileGetExtent(const SldFile* file, WorldRect* out, const Projection* projection);
SldHeader* SldFileGetHeader(SldFile* file);
SldVariable* SldFileGetVariable(SldFile* file, int index);
int SldFileGetMaxChannels(const SldFile* file);
BOOL SldFileIsGeographic(const SldFile* file);
void SldFileDefaultAttributes(SldFile* file);
// One row per line into the combo box (with the fixed font), the first selected; TRUE when
// every line was listed.
BOOL SldFileFillLineList(SldFile* file, HWND combo);
