// The checks that a survey-line-data file's description fits the bytes it holds, before
// anything is allocated from its counts, and the reader of the description.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "library/bytes.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_private.h"

namespace {

// The one range check of this module: false, with the message, when value is out of range.
bool InRange(std::string* reason, const char* field, long long value, long long low,
             long long high) {
  std::string problem = RangeCheck(field, value, low, high);
  if (problem.empty()) return true;
  if (reason) *reason = problem;
  return false;
}

// Gives the offset just past the last line record, the earliest place where values can start. The
// header's count of variables leaves out X and Y, so two more records are added: 3 variables make
// 5 records. The products are taken in 64 bits because the counts come from the file.
std::int64_t DescriptionEnd(std::uint16_t major, const SldHeader& h) {
  return std::int64_t(SldVariablesOffset(major)) +
         std::int64_t(SldVariableSize(major)) * (std::int64_t(h.variables) + 2) +
         std::int64_t(SldLineSize(major)) * h.lines;
}

// Stores the text when the caller asked for one and returns false, so that a check can build its
// message and leave in one statement.
bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

}  // namespace

// Must pass before any count of the header sizes a read or an allocation, because DescriptionEnd
// and the later checks rely on counts that are bounded and not negative. A null reason is allowed:
// the verdict is the same and the message is dropped.
BOOL SldCheckHeader(std::uint16_t major, const SldHeader& h, std::uint64_t fileSize,
                    std::string* reason) {
  // The order matters: the total number of records is checked before it becomes the upper limit of
  // the longest line. The limit of SHRT_MAX - 2 keeps variables + 2 within 16 bits. The longest
  // line may be 0 in a file without lines, but with 2 lines and no records the range is 1 to 0 and
  // nothing passes.
  if (!InRange(reason, "number of lines", h.lines, 0, SHRT_MAX) ||
      !InRange(reason, "number of variables", h.variables, 0, SHRT_MAX - 2) ||
      !InRange(reason, "total number of records", h.totalRecords, 0, INT32_MAX) ||
      !InRange(reason, "longest line", h.longestLine, h.lines ? 1 : 0,
               std::min<long long>(h.totalRecords, SHRT_MAX)))
    return FALSE;
  const std::int64_t end = DescriptionEnd(major, h);
  // The end cannot be negative after the range checks above, so the conversion to unsigned keeps
  // its value.
  if (std::uint64_t(end) > fileSize)
    return Fail(reason, "the variable and line records need " + std::to_string(end) +
                            " bytes, the file has " + std::to_string(fileSize));
  return TRUE;
}

// Needs a header that passed SldCheckHeader. A slot is one float per record: X and Y take one each
// and a variable takes as many as its sample rate. With rates 1, 1, 10 and 1 a record has 13 slots
// or 52 bytes, and 1000 records need 52000 bytes after the line records.
BOOL SldCheckVariables(std::uint16_t major, const SldHeader& h, const SldVariable* table, int count,
                       std::uint64_t fileSize, std::string* reason) {
  if (!InRange(reason, "number of variable records", count, h.variables + 2, h.variables + 2))
    return FALSE;
  // Summed in 64 bits, because the limit on the sum is tested only after the loop, when many large
  // rates may already have been added.
  std::int64_t slots = 0;
  for (int i = 0; i < count; ++i) {
    const std::string field = "sample rate of variable " + std::to_string(i);
    const long long high = i < 2 ? 1 : SHRT_MAX;  // one X and one Y per record
    if (!InRange(reason, field.c_str(), table[i].sampleRate, 1, high)) return FALSE;
    slots += table[i].sampleRate;
  }
  // Bounds the slots of one record to 16 bits, which also keeps the byte count below far inside 64
  // bits, at about 2.8e14 in the extreme case.
  if (!InRange(reason, "sum of the sample rates", slots, 0, SHRT_MAX)) return FALSE;
  const std::int64_t values = 4 * std::int64_t(h.totalRecords) * slots;
  const std::int64_t room = std::int64_t(fileSize) - DescriptionEnd(major, h);
  // Only a shortage is refused; bytes left over after the values are accepted.
  if (values > room)
    return Fail(reason, "the values of " + std::to_string(h.totalRecords) + " records need " +
                            std::to_string(values) + " bytes, " + std::to_string(room) +
                            " follow the line records");
  return TRUE;
}

// Checks one line record against the header and the file. The upper limit of the longest line is a
// rule that callers depend on, since the drawing buffers are sized from that header field and not
// from each line.
BOOL SldCheckLine(const SldHeader& h, const SldLine& line, std::int32_t slotsPerRecord,
                  std::int64_t dataStart, std::uint64_t fileSize, std::string* reason) {
  if (!InRange(reason, "number of records", line.records, 1, h.longestLine)) return FALSE;
  // Taken in 64 bits: 32767 records of 32767 slots come to almost 4.3 billion bytes, more than a
  // signed 32-bit number holds.
  const std::int64_t size = 4 * std::int64_t(line.records) * slotsPerRecord;
  // The signed comparison comes first and turns away negative offsets, which would become huge
  // numbers in the unsigned sum after it.
  if (line.dataOffset < dataStart ||
      std::uint64_t(line.dataOffset) + std::uint64_t(size) > fileSize)
    return Fail(reason, "the data block of " + std::to_string(size) + " bytes at offset " +
                            std::to_string(line.dataOffset) + " lies outside the values (" +
                            std::to_string(dataStart) + " to " + std::to_string(fileSize) + ")");
  return TRUE;
}

// Reads in stages, since each stage fixes the size of the next: the version gives the record
// sizes, the header gives the counts, and the variable records give the slots that the line checks
// need. All results gather in a local description and move to out at the end, so a failure leaves
// out as it was.
BOOL SldReadDescription(ByteSource& source, SldDescription* out, std::string* reason) {
  SldDescription d;
  std::vector<std::uint8_t> bytes;
  const std::uint64_t size = source.Size();
  if (!source.Read(0, kSldVersionSize, &bytes, "the version", reason)) return FALSE;
  // The version numbers are stored low byte first: bytes 2, 0 give 2.
  d.version[0] = std::uint16_t(bytes[0] | bytes[1] << 8);
  d.version[1] = std::uint16_t(bytes[2] | bytes[3] << 8);
  const std::uint16_t major = d.version[0];
  if (!SldIsKnownVersion(major))
    return Fail(reason, "file version " + std::to_string(d.version[0]) + "." +
                            std::to_string(d.version[1]) + " is not 1, 2 or 3");
  // The two bytes beyond the header hold the flag that says whether drawing attributes were stored
  // in the file.
  if (!source.Read(kSldVersionSize, std::size_t(SldHeaderSize(major)) + 2, &bytes, "the header",
                   reason))
    return FALSE;
  ByteReader in(bytes.data(), bytes.size());
  d.header = SldDecodeHeader(major, in);
  d.attributesPresent = in.I16();
  if (!in.Ok()) return Fail(reason, "header: " + in.Error());
  // Has to stand before the variable records are read, as their number sizes the buffer and the
  // reservation.
  if (!SldCheckHeader(major, d.header, size, reason)) return FALSE;

  const int count = d.header.variables + 2;
  const std::size_t recordSize = std::size_t(SldVariableSize(major));
  if (!source.Read(std::uint64_t(SldVariablesOffset(major)), recordSize * count, &bytes,
                   "the variable records", reason))
    return FALSE;
  ByteReader vars(bytes.data(), bytes.size());
  d.variables.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    d.variables.push_back(SldDecodeVariable(major, vars));
    if (!vars.Ok()) return Fail(reason, "variable " + std::to_string(i) + ": " + vars.Error());
  }
  // The rates must be bounded before slots are assigned from them and before the largest one is
  // taken, because that value later sizes the line buffers.
  if (!SldCheckVariables(major, d.header, d.variables.data(), count, size, reason)) return FALSE;
  d.slotsPerRecord = SldSetFirstSlots(d.variables.data(), count);
  for (const SldVariable& v : d.variables)
    d.largestSampleRate = std::max(d.largestSampleRate, v.sampleRate);
  d.lineRecordsOffset = std::int32_t(SldVariablesOffset(major) + std::int64_t(recordSize) * count);
  // The line records are small beside the values: each is checked now, so that a damaged
  // file is refused at opening rather than line by line while drawing.
  SldLineLayout layout{major, &d.header, d.slotsPerRecord, d.lineRecordsOffset};
  // Index -1 makes the reader continue at position, which it moves on by one record each time. The
  // decoded lines are dropped; only the check counts here.
  std::uint64_t position = std::uint64_t(d.lineRecordsOffset);
  for (int i = 0; i < d.header.lines; ++i) {
    SldLine line;
    if (!SldReadLineRecord(source, layout, -1, &position, &line, reason)) return FALSE;
  }
  *out = std::move(d);
  return TRUE;
}

// The size is taken once, here. A failing ftello returns -1, which becomes size 0, so that any
// later read of one byte or more is refused.
SldStreamSource::SldStreamSource(FILE* stream, bool readOnly)
    : stream_(stream), readOnly_(readOnly) {
  if (stream_ && fseeko(stream_, 0, SEEK_END) == 0) {
    off_t end = ftello(stream_);
    size_ = end > 0 ? std::uint64_t(end) : 0;
  }
}

// Reads exactly n bytes or fails with a message that begins with what. A stream open for update is
// positioned before each read, because C requires a positioning call between a write and a
// following read.
bool SldStreamSource::ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
                             std::string* reason) {
  // Compares n with the bytes that remain instead of adding offset and n, a sum that could wrap
  // round. With size 100 and offset 90, a request for 20 bytes is refused because 20 > 10.
  if (!stream_ || offset > size_ || n > size_ - offset) {
    if (reason)
      *reason = std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
                std::to_string(offset) + ", " +
                std::to_string(offset > size_ ? 0 : size_ - offset) + " remain";
    return false;
  }
  // Reads in sequence need no seek, which would drop the stream's buffer.
  if ((!readOnly_ || at_ != offset) && fseeko(stream_, off_t(offset), SEEK_SET) != 0) {
    // After a failure the stream's place is unknown. The largest possible offset matches no real
    // request, so the next read seeks again.
    at_ = ~std::uint64_t(0);
    if (reason) *reason = std::string(what) + " cannot be read";
    return false;
  }
  // A read of no bytes skips fread and succeeds, even at the very end of the file.
  if (n && std::fread(out, 1, n, stream_) != n) {
    at_ = ~std::uint64_t(0);
    if (reason) *reason = std::string(what) + " cannot be read";
    return false;
  }
  at_ = offset + n;
  return true;
}

// An index of 0 or more picks a record; a negative one takes the record at *position. Both
// position and out change only on success, so a caller can retry or report without having lost its
// place.
BOOL SldReadLineRecord(ByteSource& source, const SldLineLayout& layout, int index,
                       std::uint64_t* position, SldLine* out, std::string* reason) {
  const SldHeader& h = *layout.header;
  const std::int64_t recordSize = SldLineSize(layout.major);
  const std::int64_t dataStart = layout.lineRecordsOffset + recordSize * h.lines;
  std::uint64_t at = *position;
  if (index >= 0) {
    if (!InRange(reason, "line index", index, 0, h.lines - 1)) return FALSE;
    at = std::uint64_t(layout.lineRecordsOffset + recordSize * index);
  }
  // Ends the reading in sequence: in a file of 3 lines the fourth read would start at dataStart
  // and fails here. A position left among the values by another reader fails in the same way.
  if (at < std::uint64_t(layout.lineRecordsOffset) || at + recordSize > std::uint64_t(dataStart))
    return Fail(reason, "no line record at offset " + std::to_string(at));
  // kSldLineSize must be no smaller than the record size of any known version, since recordSize
  // bytes are read into this array.
  std::uint8_t bytes[kSldLineSize];
  if (!source.ReadAt(at, bytes, std::size_t(recordSize), "a line record", reason)) return FALSE;
  ByteReader in(bytes, std::size_t(recordSize));
  SldLine line = SldDecodeLine(layout.major, in);
  std::string problem = in.Error();
  if (!in.Ok() || !SldCheckLine(h, line, layout.slotsPerRecord, dataStart, source.Size(), &problem))
    return Fail(reason, "line " + std::to_string((at - layout.lineRecordsOffset) / recordSize + 1) +
                            ": " + problem);
  *position = at + std::uint64_t(recordSize);
  *out = line;
  return TRUE;
}

// The buffer must hold count floats. The file keeps them as little-endian, so on such a machine
// the bytes are used as read.
BOOL SldReadFloatsAt(ByteSource& source, std::uint64_t offset, float* buffer, std::int64_t count,
                     std::string* reason) {
  if (count < 0) return Fail(reason, "a negative number of values");
  const std::size_t n = std::size_t(count) * 4;
  if (!source.ReadAt(offset, buffer, n, "values", reason)) return FALSE;
  // On a big-endian machine the four bytes of each float are reversed in place, 0 with 3 and 1
  // with 2.
  if constexpr (std::endian::native != std::endian::little) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < n; i += 4)
      std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
  }
  return TRUE;
}
