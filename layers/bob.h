// Object files (.bob objects, .blc contours, .bsy symbol libraries): the header, the style
// tables, the symbol directory and the tagged records, read and written field by field; the
// layer operations of the display list for types 3, 4 and 6.
//
// Refusals: the record readers hand the reason to the caller (BobStream::error); the layer
// operations (BobOpenHeader, BobDrawLayer, BobShowFileInfo) show it in one box naming the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/geometry.h"
#include "library/stats.h"
#include "platform/types.h"

class ByteSource;
class ByteReader;
class ByteWriter;
struct FdlEntry;
struct PatternTable;
struct DrawStyle;

// Sizes of the file's parts.
constexpr int kBobVersionSize = 4;
constexpr int kBobHeaderOffset = 4;
constexpr int kBobHeaderSize = 711;
constexpr int kBobHeaderSizeV1 = 113;
constexpr int kBobPolyStyleSize = 103;
constexpr int kBobTextStyleSize = 93;
constexpr int kBobPointStyleSize = 369;
constexpr int kBobPatternSize = 32;
constexpr int kBobSymbolEntrySize = 25;
constexpr int kBobPolygonHeaderSize = 26;
constexpr int kBobPolygonHeaderSizeV1 = 22;
constexpr int kBobPolygonIdSize = 51;
constexpr int kBobPointSize = 8;  // f32 x, f32 y
constexpr int kBobTextHeaderSize = 14;
constexpr int kBobTextBlockSize = 8;
constexpr int kBobPointRecordSize = 32;
constexpr int kBobEllipseRecordSize = 48;
constexpr int kBobRectangleRecordSize = 40;

// Text fields.
constexpr int kBobProjectionSize = 500;
constexpr int kBobTitleSize = 81;
constexpr int kBobStyleNameSize = 51;
constexpr int kBobSymbolRefSize = 50;
constexpr int kBobSymbolNameSize = 21;

// The file's first style word is the memory one plus this; below it is an older layout.
constexpr int kBobStyleWordBase = 1000;
// Written as the 32-bit value 2 (major 2, minor 0); major 1 is the first layout.
constexpr std::uint16_t kBobMajorWritten = 2;
constexpr std::uint16_t kBobMinorWritten = 0;

// Record tags.
constexpr std::uint8_t kBobTagPolygon = 'P';
constexpr std::uint8_t kBobTagText = 'T';
constexpr std::uint8_t kBobTagPoint = 'S';
constexpr std::uint8_t kBobTagEllipse = 'E';
constexpr std::uint8_t kBobTagRectangle = 'R';
constexpr std::uint8_t kBobTagSymbol = 'Y';

// A point angle word: bit 15 set = the point has its own angle, bits 0-14 its degrees.
constexpr std::uint16_t kBobOwnAngle = 0x8000;
// Built-in symbol type of a point style that refers to a symbol of a symbol file.
constexpr std::int16_t kBobExternalSymbol = -1;

struct BobHeader {
  char projection[kBobProjectionSize] = {};  // a projection text or "geographic"
  std::int16_t polyStyles = 0;
  std::int16_t textStyles = 0;
  std::int16_t polygons = 0;  // ellipses and rectangles counted here too
  std::int16_t texts = 0;
  std::int32_t longestPolygon = 0;  // points of the largest polygon, breaks included
  std::int16_t longestString = 0;   // terminator included
  WorldRect extent;                 // degrees when geographic
  char title[kBobTitleSize] = {};
  std::int16_t patterns = 0;      // stored in the file; 0: the program's table
  std::int32_t endOfRecords = 0;  // 0 in the file: to its end (set to the size on loading)
  std::int16_t pointStyles = 0;
  std::int16_t points = 0;
  std::int16_t polygonsWithId = 0;
  std::int16_t symbols = 0;  // entries of the symbol directory
};

// A polygon or line style; also the first part of a point style.
struct PolyStyle {
  std::int16_t filled = 0;  // 1 polygon style (a fill colour given), 0 line style
  std::uint8_t shown = 1;
  std::uint8_t fillOn = 0;
  COLORREF lineColour = 0;            // kClrDeferred allowed in symbol files
  std::int32_t lineStyle = 0;         // 0-4 solid ... dash-dot-dot, 5 none
  float lineWidth = 1;                // as written in the source
  COLORREF fillColour = 0xFFFFFFFFu;  // all bits set: none
  COLORREF patternColour = 0;         // the line colour, from the compiler
  std::int16_t pattern = -1;          // -1 none, 0-5 hatch, 100 + i pattern i; -(100 + i) swapped
  char name[kBobStyleNameSize] = {};  // empty: an unused style
};

struct TextStyle {
  std::int16_t shown = 1;
  COLORREF colour = 0;  // kClrDeferred inside symbols: the referring point style's
  float height = 0;     // mm on paper; negative: ground metres
  std::int32_t reserved = -1;
  float angle = 0;  // degrees
  char name[kBobStyleNameSize] = {};
};

// A point style (in use is the polygon part's `filled` word); also a flight-line symbol map's.
struct PointStyle : PolyStyle {
  std::int16_t symbol = 0;                 // built-in type 0-11, or kBobExternalSymbol
  float angle = 0;                         // default angle, degrees
  StatSummary stats;                       // of the style's point values; count = its point records
  float sizeMin = 0;                       // Smin at Zmin, mm (negative: ground metres)
  float sizeMax = 0;                       // Smax at Zmax
  float valueMin = 0;                      // Zmin
  float valueMax = 0;                      // Zmax
  float exponent = 0;                      // E; 0: every symbol Smax
  std::int32_t firstPoint = 0;             // file offset of the style's first 'S' tag; 0 none
  char symbolRef[kBobSymbolRefSize] = {};  // "filename:symbolname"
};

struct BobSymbolEntry {
  std::int32_t offset = 0;  // of the symbol's 'Y' tag
  char name[kBobSymbolNameSize] = {};
};

struct BobPolygonHeader {
  std::int16_t style = 0;  // the index (the file's complemented word already undone)
  std::int32_t n = 0;      // points, breaks included
  float step = 0;          // interpolation step; 0 none
  WorldRect extent;        // radians when geographic
};
struct BobPolygonId {
  char text[kBobPolygonIdSize] = {};  // empty: no id block
};

struct BobTextRecord {
  std::int16_t style = 0;  // the index (complemented in the file when a block follows)
  float x = 0, y = 0;
  std::int16_t anchor = 0;  // 0-8
  std::int16_t length = 0;  // string bytes, terminator included
};
struct BobTextBlock {
  float height = 0;  // 0: no block (the style's height and angle)
  float angle = 0;
};

struct BobPointRecord {
  std::int16_t style = 0;
  float x = 0, y = 0;
  float value = 0;
  std::int16_t length = 0;  // 0 without an id, else its length + 1
  std::uint16_t angleWord = 0;
};

struct BobEllipseRecord {
  std::int16_t style = 0;  // a polygon style
  float x = 0, y = 0;
  float width = 0, height = 0;  // full axes; mm, negative ground metres
  float start = 0, end = 0;     // degrees; equal: the whole ellipse
  float rotation = 0;           // kept, not drawn
  std::int16_t length = 0;
};

struct BobRectangleRecord {
  std::int16_t style = 0;
  float x = 0, y = 0;
  float width = 0, height = 0;
  float rotation = 0;
  std::int16_t length = 0;
};

// A read position over the bytes of an object file, with the end of its record stream; the
// reason of the last failure is kept.
struct BobStream {
  ByteSource* source = nullptr;
  std::uint64_t position = 0;
  std::string error;
};

// ---- Record forms. Decoders force the terminator of every text (one without it fails the
// reader) and convert older layouts; encoders always write the current layout.
int BobHeaderSize(std::uint16_t major);
int BobPolygonHeaderSize(std::uint16_t major);
void BobEncodeHeader(const BobHeader& header, ByteWriter& out);
BobHeader BobDecodeHeader(std::uint16_t major, ByteReader& in);
void BobEncodePolyStyle(const PolyStyle& style, ByteWriter& out);
PolyStyle BobDecodePolyStyle(ByteReader& in);
void BobEncodeTextStyle(const TextStyle& style, ByteWriter& out);
TextStyle BobDecodeTextStyle(ByteReader& in);
void BobEncodePointStyle(const PointStyle& style, ByteWriter& out);
PointStyle BobDecodePointStyle(ByteReader& in);
void BobEncodeSymbolEntry(const BobSymbolEntry& entry, ByteWriter& out);
BobSymbolEntry BobDecodeSymbolEntry(ByteReader& in);
// The pattern code of an older style's high word h; *fillOff set when it switches fill off.
std::int16_t BobOldPatternCode(std::int16_t h, BOOL* fillOff);
// Converts between the file form of one style (kBobPolyStyleSize or kBobPointStyleSize
// bytes) and memory; toMemory FALSE writes the current layout.
void BobConvertPolyStyle(std::uint8_t* file, PolyStyle* memory, BOOL toMemory);
void BobConvertPointStyle(std::uint8_t* file, PointStyle* memory, BOOL toMemory);

// ---- Readers over a stream. Every count, length and offset is checked against the bytes
// the file holds before anything is sized from it.
BOOL BobReadVersion(BobStream& stream, std::uint16_t version[2]);
// Reads (header given) or skips (null) the header of the version's layout.
BOOL BobReadHeader(BobStream& stream, std::uint16_t major, BobHeader* header);
// Checks counts and offsets of a header read against the file's size; FALSE with the reason.
BOOL BobCheckHeader(const BobHeader& header, std::uint64_t fileSize, std::string* reason);
std::vector<PolyStyle> BobReadPolyStyles(BobStream& stream, int count, BOOL* ok);
std::vector<TextStyle> BobReadTextStyles(BobStream& stream, int count, BOOL* ok);
std::vector<PointStyle> BobReadPointStyles(BobStream& stream, int count, BOOL* ok);
std::vector<BobSymbolEntry> BobReadSymbolDirectory(BobStream& stream, int count, BOOL* ok);

// Records, the stream positioned after the tag. A polygon's points (n x 8 bytes) follow its
// header; `id` (may be null) is cleared when there is no id block.
BOOL BobReadTag(BobStream& stream, std::uint8_t* tag);
BOOL BobReadPolygonHeader(BobStream& stream, std::uint16_t major, BobPolygonHeader* header,
                          BobPolygonId* id);
BOOL BobReadPoints(BobStream& stream, FloatPoint* points, std::int32_t n);
BOOL BobSkipPolygonPoints(BobStream& stream, std::int32_t n);
BOOL BobSkipPolygon(BobStream& stream, std::uint16_t major);
// Strings: `text` null skips; otherwise it receives the string (terminated; a stored string
// without its terminator fails).
BOOL BobReadString(BobStream& stream, int length, std::string* text);
BOOL BobReadText(BobStream& stream, BobTextRecord* header, BobTextBlock* block, std::string* text);
BOOL BobSkipText(BobStream& stream);
BOOL BobReadPoint(BobStream& stream, BobPointRecord* point, std::string* text);
BOOL BobSkipPoint(BobStream& stream);
BOOL BobReadEllipse(BobStream& stream, BobEllipseRecord* ellipse, std::string* text);
BOOL BobSkipEllipse(BobStream& stream);
BOOL BobReadRectangle(BobStream& stream, BobRectangleRecord* rectangle, std::string* text);
BOOL BobSkipRectangle(BobStream& stream);
// Skips the body of any record kind after its tag; FALSE for an unknown tag.
BOOL BobSkipRecord(BobStream& stream, std::uint16_t major, std::uint8_t tag);

// Scanning from the stream's position to endOfRecords (0: the end of the file): 1 at the next
// record of the kind (a point of `style`, any style for -1), 0 at the end; -1 on a damaged
// record or an unknown tag, with the reason in stream.error.
int BobReadNextPolygon(BobStream& stream, std::uint16_t major, std::uint64_t endOfRecords,
                       BobPolygonHeader* header, BobPolygonId* id);
int BobReadNextPoint(BobStream& stream, std::uint16_t major, std::uint64_t endOfRecords, int style,
                     BobPointRecord* point, std::string* text);

// ---- Writers at a stream's position; TRUE when every byte was written.
BOOL BobWriteVersion(FILE* stream);
BOOL BobWriteHeader(FILE* stream, const BobHeader& header);
// A count of 0 or less skips the table's place instead.
BOOL BobWritePolyStyles(FILE* stream, int count, const PolyStyle* table);
BOOL BobWriteTextStyles(FILE* stream, int count, const TextStyle* table);
BOOL BobWritePointStyles(FILE* stream, int count, const PointStyle* table);
BOOL BobWriteSymbolDirectory(FILE* stream, int count, const BobSymbolEntry* table);
BOOL BobWriteTag(FILE* stream, std::uint8_t tag);
// Writes tag, header (style complemented when id is given and not empty) and the points.
BOOL BobWritePolygon(FILE* stream, const BobPolygonHeader& header, const BobPolygonId* id,
                     const FloatPoint* points);
// Each writes its tag and sets the length field from the string (null or "" for none).
BOOL BobWriteText(FILE* stream, const BobTextRecord& header, const BobTextBlock* block,
                  LPCSTR text);
BOOL BobWritePoint(FILE* stream, const BobPointRecord& point, LPCSTR text);
BOOL BobWriteEllipse(FILE* stream, const BobEllipseRecord& ellipse, LPCSTR text);
BOOL BobWriteRectangle(FILE* stream, const BobRectangleRecord& rectangle, LPCSTR text);
BOOL BobWriteString(FILE* stream, LPCSTR text);

// ---- What the layer keeps: entry->state is the BobHeader, firstTable the PolyStyle array,
// secondTable the TextStyle array, thirdTable the PointStyle array, symbols the directory.
// Null when another loader is registered for the entry's type (its state is not a header).
const BobHeader* BobHeaderOf(const FdlEntry* entry);
BobHeader* BobHeaderOf(FdlEntry* entry);
PolyStyle* BobPolyStyles(const FdlEntry* entry);
TextStyle* BobTextStyles(const FdlEntry* entry);
PointStyle* BobPointStyles(const FdlEntry* entry);
BobSymbolEntry* BobSymbols(const FdlEntry* entry);
BOOL BobIsGeographic(const FdlEntry* entry);

// Loads an object file's version, header, tables, patterns and directory from source into the
// entry (FdlInitEntry first); null source succeeds at once. FALSE with the reason; the entry is
// left freed.
BOOL BobLoadHeader(FdlEntry* entry, ByteSource* source, std::string* reason);
// Opens and loads entry->path; checks the projection when asked (a declined mismatch gives
// FALSE silently). Other failures show "Open/read error" captioned with the path.
BOOL BobOpenHeader(HWND window, FdlEntry* entry, BOOL checkProjection);
BOOL BobGetHeader(HWND window, FdlEntry* entry);
// Offers to save changed styles ("Object drawing attributes have changed"), then frees.
void BobRemoveFile(HWND window, FdlEntry* entry);
void BobFreeEntry(FdlEntry* entry);
BOOL BobWriteStyles(FdlEntry* entry);
// Writes the in-memory header back; a version-1 file is refused (FALSE).
BOOL BobRewriteHeader(FdlEntry* entry);
std::string BobFormatFileInfo(const FdlEntry* entry);
void BobShowFileInfo(HWND window, FdlEntry* entry);
LPCSTR BobGetTitle(const FdlEntry* entry);
BOOL BobGetExtent(const FdlEntry* entry, WorldRect* extent);
BOOL BobIsEmpty(const BobHeader& header);
BOOL BobStateIsOwn(const FdlEntry* entry);
// The list's row of types 3, 4 and 6.
void BobRegisterLayerTypes();

// Polygon style to pen and brush: fill and pattern only for a filled style.
void BobStyleToDrawStyle(const PolyStyle& style, DrawStyle* out);
// Splits "filename:symbolname" at the last ':' (a drive letter stays with the file); FALSE,
// both empty, without one.
BOOL SplitSymbolSpec(LPCSTR reference, std::string* file, std::string* name);
// The path with its extension replaced by ".aoi", the case kept.
std::string BobMakeAoiName(LPCSTR path);
