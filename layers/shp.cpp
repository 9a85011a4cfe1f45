// The shape-file reader: opening and the header, stepping through records by their content
// length, and the accessors.
#include "layers/shp.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "layers/shp_private.h"
#include "library/paths.h"

namespace {

// Opens a shape file, checks its 100-byte header and steps through its records, trusting no length
// or count until it has been compared with the bytes present. Opening fixes the storage kind, then
// the scale, then positions at the first record; each header step moves on by the record's content
// length and leaves the offsets and counts that the data step works from. A refused file closes
// the reader. A damaged record whose extent is still known is passed on as an empty one, so
// reading can continue behind it.
std::int32_t BigEndian32(const std::uint8_t* p) {
  return std::int32_t(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                      std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]));
}

// Guards the later casts to float: NaN and infinity fail the first test, and a finite double
// beyond FLT_MAX has no defined float value.
bool FloatRange(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// Clears only what belongs to one record. The running totals, the maxima, the buffers and the file
// offsets survive, so this can run before each record.
void ResetRecord(ShapeReader* r) {
  r->recordShapeType = 0;
  std::memset(r->recordBox, 0, sizeof r->recordBox);
  r->recordParts = 0;
  r->recordPoints = 0;
  r->recordDamaged = FALSE;
  r->headerRead = FALSE;
  r->partsJoined = FALSE;
  r->pointsRead = FALSE;
  r->pointCount = 0;
  r->partCount = 0;
}

// The error is set after closing because ShpClose clears it; the other order would lose the
// reason.
BOOL Refuse(ShapeReader* r, const std::string& why) {
  std::string path = r->path;
  ShpClose(r);
  r->error = path + ": " + why;
  return FALSE;
}

// Needs the stream, path and storage kind to be set already, since the kind decides both the box
// check and the scale divisor.
BOOL ReadHeader(ShapeReader* r) {
  const std::uint64_t size = r->stream->Size();
  std::uint8_t h[kShpHeaderSize];
  std::string reason;
  if (!r->stream->ReadAt(0, h, sizeof h, "the header", &reason)) return Refuse(r, reason);
  ByteReader in(h, sizeof h);
  const std::int32_t code = BigEndian32(h);
  if (code != kShpFileCode)
    return Refuse(r, "file code " + std::to_string(code) + " is not " +
                         std::to_string(kShpFileCode) + ": not a shape file");
  // The length is stored in 16-bit words, so 50 stands for a file of 100 bytes, the bare header.
  // Going through unsigned keeps a word count with the top bit set from turning negative.
  const std::uint64_t length = std::uint64_t(std::uint32_t(BigEndian32(h + 24))) * 2;
  if (length != size)
    return Refuse(r, "the header gives a length of " + std::to_string(length) +
                         " bytes, the file has " + std::to_string(size));
  // From here on the fields are little-endian, unlike the file code and the length.
  in.Seek(32);
  r->shapeType = SHORT(in.I32());
  double b[4];  // x min, y min, x max, y max
  for (double& v : b) v = in.F64();
  static const char* const kNames[4] = {"x minimum", "y minimum", "x maximum", "y maximum"};
  for (int i = 0; i < 4; ++i)
    if (!FloatRange(b[i]))
      return Refuse(r, std::string("the header box's ") + kNames[i] + " is out of range");
  // Compact co-ordinates are steps across this box, so an inverted or single-point box cannot
  // place them. A box flat along one axis passes, with a scale of 0 on that axis.
  if (r->storage <= 2 && (b[2] < b[0] || b[3] < b[1] || (b[2] == b[0] && b[3] == b[1])))
    return Refuse(r, "a compact storage needs a header box with an extent");
  // The order changes here: the file gives both minima and then both maxima, while the rectangle
  // takes the x pair and then the y pair.
  r->box = {float(b[0]), float(b[2]), float(b[1]), float(b[3])};
  r->scaleOrigin[0] = float(b[0]);
  r->scaleOrigin[1] = float(b[1]);
  // The divisor is the largest stored value, so that value lands on the box maximum. For ".sh1"
  // and x from 100 to 610, a step is 510 / 255 = 2, and a stored 10 means 120.
  const double divisor = r->storage == 1 ? 255.0 : r->storage == 2 ? 65535.0 : 1.0;
  r->scale[0] = float((b[2] - b[0]) / divisor);
  r->scale[1] = float((b[3] - b[1]) / divisor);
  r->scaleOriginD[0] = b[0];
  r->scaleOriginD[1] = b[1];
  r->scaleD[0] = (b[2] - b[0]) / divisor;
  r->scaleD[1] = (b[3] - b[1]) / divisor;
  return TRUE;
}

// Selects the kinds laid out with a box, a part count and a point count. Reading another kind by
// that layout would take unrelated bytes for counts.
bool HasParts(std::int32_t type) {
  switch (type) {
    case 3:
    case 5:
    case 13:
    case 15:
    case 23:
    case 25:
    case 31: return true;
    default: return false;
  }
}

// Takes the record as an empty one and says why.
BOOL Damaged(ShapeReader* r, const std::string& why) {
  r->recordParts = 0;
  r->recordPoints = 0;
  r->recordDamaged = TRUE;
  r->error = ShpRecordName(r) + why;
  // TRUE although the record is bad: the caller has already set the next offset, so stepping can
  // go on.
  return TRUE;
}

// Fields are read before the content length is checked, which is harmless to the counts because
// Damaged sets both to zero again.
BOOL CheckFixedPart(ShapeReader* r, std::uint64_t content, const std::uint8_t* fixed) {
  ByteReader in(fixed + 4, kShpFixedPartSize - 4);
  for (double& v : r->recordBox) v = in.F64();
  r->recordParts = in.I32();
  r->recordPoints = in.I32();
  if (content < std::uint64_t(kShpFixedPartSize))
    return Damaged(r, "its content of " + std::to_string(content) + " bytes is shorter than " +
                          std::to_string(kShpFixedPartSize));
  for (double v : r->recordBox)
    if (!FloatRange(v)) return Damaged(r, "its box is out of range");
  // Must come before the size sum, where a negative count converted to unsigned would become
  // enormous.
  if (r->recordParts < 0 || r->recordPoints < 0)
    return Damaged(r, "it has " + std::to_string(r->recordParts) + " parts and " +
                          std::to_string(r->recordPoints) + " points");
  // Two parts and 10 points of doubles need 44 + 8 + 160 = 212 bytes; as ".sh2" words they need 44
  // + 8 + 40 = 92. Content beyond the need is accepted.
  const std::uint64_t need = std::uint64_t(kShpFixedPartSize) + 4 * std::uint64_t(r->recordParts) +
                             std::uint64_t(r->recordPoints) * ShpPointSize(r);
  if (need > content)
    return Damaged(r, std::to_string(r->recordParts) + " parts and " +
                          std::to_string(r->recordPoints) + " points need " + std::to_string(need) +
                          " bytes, its content has " + std::to_string(content));
  if (r->recordPoints > 0 && r->recordParts == 0)
    return Damaged(r, std::to_string(r->recordPoints) + " points stand in no part");
  return TRUE;
}

}  // namespace

std::string ShpRecordName(const ShapeReader* r) {
  return r->path + ": record " + std::to_string(r->recordNumber) + ": ";
}

// Two co-ordinates a point: 16 bytes for doubles, 2 for ".sh1".
int ShpPointSize(const ShapeReader* r) { return 2 * r->storage; }

SHORT ShpStorageFromName(LPCSTR path) {
  if (!path) return 8;
  if (PathHasExtension(path, ".sh1")) return 1;
  if (PathHasExtension(path, ".sh2")) return 2;
  if (PathHasExtension(path, ".sh4") || PathHasExtension(path, ".shs")) return 4;
  return 8;
}

// A reader passed in must already be constructed, because closing it releases its members.
ShapeReader* ShpNew(ShapeReader* reader) {
  if (!reader) reader = new ShapeReader;
  ShpClose(reader);
  return reader;
}

// Set bit 0 only for a reader that came from new; for one owned by the caller, closing is enough.
ShapeReader* ShpDelete(ShapeReader* reader, int flags) {
  if (!reader) return nullptr;
  ShpClose(reader);
  if (flags & 1) delete reader;
  return nullptr;
}

BOOL ShpOpen(ShapeReader* reader, LPCSTR path) {
  ShpClose(reader);
  auto file = std::make_unique<FileByteSource>(path);
  if (!file->IsOpen()) {
    reader->error = std::string(path ? path : "") + ": " + file->OpenError();
    return FALSE;
  }
  ByteSource* source = file.get();
  if (!ShpOpenSource(reader, source, path)) return FALSE;
  // Ownership moves only now because ShpOpenSource closes the reader first, which would destroy a
  // source stored earlier. On failure the local pointer frees the file.
  reader->ownedSource = std::move(file);
  return TRUE;
}

BOOL ShpOpenSource(ShapeReader* reader, ByteSource* source, LPCSTR name) {
  ShpClose(reader);
  reader->path = name ? name : "";
  if (!source) return Refuse(reader, "no file");
  reader->stream = source;
  reader->storage = ShpStorageFromName(name);
  if (!ReadHeader(reader)) return FALSE;
  reader->error.clear();
  ShpRewind(reader);
  return TRUE;
}

// Safe to repeat, and it also clears the error, so fetch the reason before closing. The path
// stays.
int ShpClose(ShapeReader* r) {
  if (!r) return 0;
  r->stream = nullptr;
  r->ownedSource.reset();
  r->storage = 8;
  r->box = {};
  r->scaleOrigin[0] = r->scaleOrigin[1] = 0;
  r->scale[0] = r->scale[1] = 0;
  r->shapeType = 0;
  r->recordsRead = 0;
  r->recordNumber = 0;
  r->dataOffset = r->nextOffset = 0;
  ResetRecord(r);
  r->maxPointCount = r->pointCapacity = 0;
  r->maxPartCount = r->partCapacity = 0;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<FloatPoint>().swap(r->points);
  std::vector<std::int32_t>().swap(r->parts);
  std::vector<std::uint8_t>().swap(r->raw);
  std::vector<std::uint8_t>().swap(r->window);
  r->windowStart = 0;
  r->windowSize = 0;
  r->error.clear();
  return 0;
}

BOOL ShpIsOpen(const ShapeReader* r) { return r && r->stream; }

SHORT ShpGetShapeType(const ShapeReader* r) { return r->shapeType; }

LPCSTR ShpGetShapeTypeName(const ShapeReader* r) {
  return r->shapeType == kShpPolyline ? "Arc" : r->shapeType == kShpPolygon ? "Polygon" : "?";
}

SHORT ShpGetStorage(const ShapeReader* r) { return r->storage; }

WorldRect* ShpGetBox(WorldRect* out, const ShapeReader* r) {
  *out = r->box;
  return out;
}

WorldRect* ShpGetRecordBox(WorldRect* out, const ShapeReader* r) {
  *out = {float(r->recordBox[0]), float(r->recordBox[2]), float(r->recordBox[1]),
          float(r->recordBox[3])};
  return out;
}

// The record totals and maxima are not reset, so they carry on over a second pass.
void ShpRewind(ShapeReader* r) {
  r->nextOffset = kShpHeaderSize;
  r->recordNumber = 0;
  ResetRecord(r);
}

BOOL ShpReadRecordHeader(ShapeReader* r) {
  ResetRecord(r);
  // Cleared first so that FALSE with an empty error can mean the end of the file.
  r->error.clear();
  if (!r->stream) return FALSE;
  const std::uint64_t size = r->stream->Size();
  if (r->nextOffset >= size) return FALSE;  // the end
  ++r->recordNumber;
  const std::uint64_t at = r->nextOffset;
  // Zeroed because the last record may be shorter than these 52 bytes; fields beyond the end then
  // read as 0.
  std::uint8_t head[kShpRecordPrefixSize + kShpFixedPartSize] = {};
  const std::uint64_t left = size - at;
  if (left < std::uint64_t(kShpRecordPrefixSize)) {
    r->error = ShpRecordName(r) + "its prefix needs 8 bytes at offset " + std::to_string(at) +
               ", " + std::to_string(left) + " remain";
    return FALSE;
  }
  const std::size_t take = std::size_t(std::min<std::uint64_t>(left, sizeof head));
  std::string reason;
  const std::uint8_t* got = ShpFetch(r, at, take, "the record", &reason);
  if (!got) {
    r->error = ShpRecordName(r) + reason;
    return FALSE;
  }
  std::memcpy(head, got, take);
  const std::uint64_t content = std::uint64_t(std::uint32_t(BigEndian32(head + 4))) * 2;
  // Checked before the next offset is set, so that offset never passes the end of the file.
  if (content > left - kShpRecordPrefixSize) {
    r->error = ShpRecordName(r) + "its content of " + std::to_string(content) +
               " bytes at offset " + std::to_string(at + kShpRecordPrefixSize) +
               " passes the end of the file (" + std::to_string(size) + " bytes)";
    return FALSE;
  }
  // A record at offset 100 with a length of 40 words has 80 bytes of content: its parts start at
  // 152 and the next record at 188.
  r->nextOffset = at + kShpRecordPrefixSize + content;
  r->dataOffset = at + kShpRecordPrefixSize + kShpFixedPartSize;
  // Set before the damage checks, so a damaged record can also be stepped over by the data step.
  r->headerRead = TRUE;
  if (content < 4) return Damaged(r, "it has no shape type");
  ByteReader in(head + kShpRecordPrefixSize, 4);
  r->recordShapeType = in.I32();
  if (!HasParts(r->recordShapeType)) return TRUE;  // a null record, or a kind not drawn
  return CheckFixedPart(r, content, head + kShpRecordPrefixSize);
}

BOOL ShpReadNextRecord(ShapeReader* r) {
  return ShpReadRecordHeader(r) && ShpReadRecordData(r, TRUE);
}

LPCSTR ShpGetError(const ShapeReader* r) { return r->error.c_str(); }
BOOL ShpIsRecordDamaged(const ShapeReader* r) { return r->recordDamaged; }
std::int32_t ShpGetRecordNumber(const ShapeReader* r) { return r->recordNumber; }
std::int32_t ShpGetRecordsRead(const ShapeReader* r) { return r->recordsRead; }
std::int32_t ShpGetPointCount(const ShapeReader* r) { return r->pointCount; }
std::int32_t ShpGetPartCount(const ShapeReader* r) { return r->partCount; }
std::int32_t ShpGetMaxPointCount(const ShapeReader* r) { return r->maxPointCount; }
std::int32_t ShpGetMaxPartCount(const ShapeReader* r) { return r->maxPartCount; }
FloatPoint* ShpGetPoints(ShapeReader* r) { return r->points.data(); }
const std::int32_t* ShpGetParts(const ShapeReader* r) { return r->parts.data(); }
