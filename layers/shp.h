// The shape-file reader: the main file of a shape theme (".shp") or one of its compact forms
// (".shs", ".sh4" floats, ".sh2" words, ".sh1" bytes scaled to the header box), read one
// record at a time into float point pairs, over a byte source (a file or bytes in memory).
//
// The reader shows no box: a refused file or record leaves its reason in ShpGetError (naming
// the file and the record), and the caller decides whether to show it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/bytes.h"
#include "library/geometry.h"
#include "platform/types.h"

constexpr int kShpFileCode = 9994;
constexpr int kShpHeaderSize = 100;
constexpr int kShpRecordPrefixSize = 8;
constexpr int kShpFixedPartSize = 44;  // shape type, box, part and point counts
constexpr int kShpNull = 0;
constexpr int kShpPolyline = 3;
constexpr int kShpPolygon = 5;
// Buffers grow in these steps, so that one buffer serves most records.
constexpr std::int32_t kShpPointStep = 5000;
constexpr std::int32_t kShpPartStep = 500;

struct ShapeReader {
  std::unique_ptr<ByteSource> ownedSource;  // the file opened by ShpOpen
  ByteSource* stream = nullptr;             // the bytes read; null while closed
  std::string path;                         // for messages
  SHORT storage = 8;                        // 1, 2, 4 or 8 bytes a co-ordinate
  WorldRect box;
  float scaleOrigin[2] = {};    // x and y minimum of the header box
  float scale[2] = {};          // per axis; divided by 255 (kind 1) or 65535 (kind 2)
  double scaleOriginD[2] = {};  // the same in full precision, for the conversion
  double scaleD[2] = {};
  SHORT shapeType = 0;
  std::int32_t recordsRead = 0;
  // The current record, from its fixed part.
  std::int32_t recordShapeType = 0;
  double recordBox[4] = {};  // x min, y min, x max, y max
  std::int32_t recordParts = 0;
  std::int32_t recordPoints = 0;
  std::int32_t recordNumber = 0;  // 1-based position in the file, for messages
  // Where the current record's parts start and where the next record starts.
  std::uint64_t dataOffset = 0;
  std::uint64_t nextOffset = 0;
  BOOL recordDamaged = FALSE;  // read as an empty record; ShpGetError says why
  BOOL headerRead = FALSE;     // the current record's data are still to be read or skipped
  BOOL partsJoined = FALSE;
  BOOL pointsRead = FALSE;  // the current record's parts and points are in the buffers
  std::int32_t pointCount = 0;
  std::int32_t maxPointCount = 0;
  std::int32_t pointCapacity = 0;
  std::vector<FloatPoint> points;
  std::int32_t partCount = 0;
  std::int32_t maxPartCount = 0;
  std::int32_t partCapacity = 0;
  std::vector<std::int32_t> parts;
  std::vector<std::uint8_t> raw;  // a record's bytes as stored, when larger than the window
  // The bytes around the read position, so that small records cost no read of their own.
  std::vector<std::uint8_t> window;
  std::uint64_t windowStart = 0;
  std::size_t windowSize = 0;
  std::string error;
};

// A reader (allocated for null): closed, no buffers.
ShapeReader* ShpNew(ShapeReader* reader);
// Closes; bit 0 of flags frees the object. Returns null.
ShapeReader* ShpDelete(ShapeReader* reader, int flags);

// Opens a main file, the storage kind from its extension. FALSE (the reader closed, the
// reason in ShpGetError) when the file is missing, its header short or damaged: a code other
// than 9994, a length field that is not half its size, a box that is not finite or, for the
// compact forms, empty.
BOOL ShpOpen(ShapeReader* reader, LPCSTR path);
// The same over bytes the caller keeps alive until ShpClose; name gives the storage kind by its
// extension and names the file in messages.
BOOL ShpOpenSource(ShapeReader* reader, ByteSource* source, LPCSTR name);
// Closes the file and frees both buffers; the reader can be opened again. Returns 0.
int ShpClose(ShapeReader* reader);
BOOL ShpIsOpen(const ShapeReader* reader);

SHORT ShpGetShapeType(const ShapeReader* reader);
LPCSTR ShpGetShapeTypeName(const ShapeReader* reader);  // "Arc", "Polygon" or "?"
SHORT ShpGetStorage(const ShapeReader* reader);
WorldRect* ShpGetBox(WorldRect* out, const ShapeReader* reader);
WorldRect* ShpGetRecordBox(WorldRect* out, const ShapeReader* reader);

// Positions at the first record.
void ShpRewind(ShapeReader* reader);
// The next record's prefix and fixed part. FALSE at the end of the file (ShpGetError empty)
// or when the record cannot be stepped over: its prefix or content passes the end. A record
// whose counts or part indices do not fit its content is taken as an empty record, with
// ShpIsRecordDamaged and the reason set, so that the records stay in step with their rows.
// A null record is an empty one.
BOOL ShpReadRecordHeader(ShapeReader* reader);
// The current record's parts and points (read 0 steps over them). FALSE when there is no
// current record or its points cannot be read.
BOOL ShpReadRecordData(ShapeReader* reader, BOOL read);
// Header and data; FALSE at the end or on an error.
BOOL ShpReadNextRecord(ShapeReader* reader);
// Joins the parts into one list with a break point (FLT_MAX, FLT_MAX) between consecutive
// parts; the point count grows by parts - 1. Returns the point buffer.
FloatPoint* ShpJoinParts(ShapeReader* reader);

// The reason of the last refusal, or of the current record's damage; "" when none.
LPCSTR ShpGetError(const ShapeReader* reader);
BOOL ShpIsRecordDamaged(const ShapeReader* reader);
// 1-based number of the current record.
std::int32_t ShpGetRecordNumber(const ShapeReader* reader);

std::int32_t ShpGetRecordsRead(const ShapeReader* reader);
std::int32_t ShpGetPointCount(const ShapeReader* reader);
std::int32_t ShpGetPartCount(const ShapeReader* reader);
std::int32_t ShpGetMaxPointCount(const ShapeReader* reader);
std::int32_t ShpGetMaxPartCount(const ShapeReader* reader);
FloatPoint* ShpGetPoints(ShapeReader* reader);
const std::int32_t* ShpGetParts(const ShapeReader* reader);

// The storage kind of a main file's name: 1 ".sh1", 2 ".sh2", 4 ".sh4" or ".shs", else 8.
SHORT ShpStorageFromName(LPCSTR path);
