// The layer routines over an open stream and the survey-line-data entry of the display list:
// records, values, the line-end cache, the line filter and the work arrays.
#include <cstring>

#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/msg.h"
#include "library/projection.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_private.h"

namespace {

// Reads survey line data through an open stream and looks after the cache of line ends held in a
// display-list entry. The entry's untyped pointers are read as the header, the variable table and
// four floats per line, and LayoutOf turns them into the layout that SldReadLine needs. The
// readers share stream.position and stream.error: a reader starts where the last one stopped
// unless it is given an offset. The cache holds ends as they were given to SldSetLineEnds,
// projected if the caller asked for it, so it has to be cleared when the projection changes.
const SldHeader* HeaderOf(const FdlEntry* entry) {
  return static_cast<const SldHeader*>(entry->state);
}

float* EndsOf(const FdlEntry* entry) { return static_cast<float*>(entry->secondTable); }

SldLineLayout LayoutOf(const FdlEntry* entry) {
  SldLineLayout layout;
  layout.major = entry->version[0];
  layout.header = HeaderOf(entry);
  const auto* vars = static_cast<const SldVariable*>(entry->firstTable);
  const int count = layout.header ? layout.header->variables + 2 : 0;
  // The variable table has two more records than the header counts, and a record's slots end where
  // its last variable ends: a last firstSlot of 6 with a sampleRate of 4 gives 10 slots.
  if (vars && count > 0)
    layout.slotsPerRecord = vars[count - 1].firstSlot + vars[count - 1].sampleRate;
  layout.lineRecordsOffset = entry->dataOffset;
  return layout;
}

// Guards access to the ends table, whose size was fixed by the header's line count; a null entry
// must be ruled out by the caller.
bool ValidLine(const FdlEntry* entry, int line) {
  const SldHeader* h = HeaderOf(entry);
  return h && EndsOf(entry) && line >= 0 && line < h->lines;
}

}  // namespace

BOOL SldReadHeader(SldStream& stream, std::uint16_t major, SldHeader* header) {
  if (!stream.source) return FALSE;
  const std::size_t size = std::size_t(SldHeaderSize(major));
  std::vector<std::uint8_t> bytes;
  if (!stream.source->Read(stream.position, size, &bytes, "the header", &stream.error))
    return FALSE;
  // The position moves past the header even when the header is then rejected, or when a null
  // header asks only to skip it.
  stream.position += size;
  if (!header) return TRUE;
  ByteReader in(bytes.data(), bytes.size());
  SldHeader h = SldDecodeHeader(major, in);
  if (!in.Ok()) return stream.error = in.Error(), FALSE;
  // *header is written only after this check, so a failure leaves the caller's record as it was.
  if (!SldCheckHeader(major, h, stream.source->Size(), &stream.error)) return FALSE;
  *header = h;
  return TRUE;
}

// The table must have room for count records, X and Y included. Unlike SldReadHeader, the position
// moves only after every check has passed, so a failed call can be repeated from the same place.
BOOL SldReadVariables(SldStream& stream, std::uint16_t major, SldVariable* table, int count) {
  if (!stream.source || count < 2) return FALSE;
  const std::size_t size = std::size_t(SldVariableSize(major)) * std::size_t(count);
  std::vector<std::uint8_t> bytes;
  if (!stream.source->Read(stream.position, size, &bytes, "the variable records", &stream.error))
    return FALSE;
  ByteReader in(bytes.data(), bytes.size());
  std::vector<SldVariable> vars;
  for (int i = 0; i < count; ++i) vars.push_back(SldDecodeVariable(major, in));
  if (!in.Ok()) return stream.error = in.Error(), FALSE;
  // Only the rates can be checked without the header; the values are checked line by line.
  SldHeader unbounded;
  // Undoes the +2 for X and Y, so count must be at least 2; a count of 7 gives 5 variables.
  unbounded.variables = std::int16_t(count - 2);
  if (!SldCheckVariables(major, unbounded, vars.data(), count, ~std::uint64_t(0) >> 2,
                         &stream.error))
    return FALSE;
  SldSetFirstSlots(vars.data(), count);
  std::copy(vars.begin(), vars.end(), table);
  stream.position += size;
  return TRUE;
}

BOOL SldReadLine(SldStream& stream, const FdlEntry* entry, int index, SldLine* out) {
  if (!stream.source || !entry || !HeaderOf(entry)) return FALSE;
  return SldReadLineRecord(*stream.source, LayoutOf(entry), index, &stream.position, out,
                           &stream.error);
}

BOOL SldReadFloats(SldStream& stream, float* buffer, std::int32_t n, std::int32_t m) {
  if (!stream.source || n < 0 || m < 0) return FALSE;
  // The product is formed in 64 bits: 50000 by 50000 is 2500000000, which a 32-bit integer can't
  // hold.
  const std::int64_t count = std::int64_t(n) * m;
  if (!SldReadFloatsAt(*stream.source, stream.position, buffer, count, &stream.error)) return FALSE;
  stream.position += std::uint64_t(count) * 4;
  return TRUE;
}

BOOL SldReadLineXY(SldStream& stream, BOOL geographic, const SldLine& line, float* x, float* y) {
  if (!stream.source || line.records < 0) return FALSE;
  // A line's values lie in blocks, all X first and then all Y, so the second read simply carries
  // on from the first. Both arrays need room for line.records floats.
  stream.position = std::uint64_t(line.dataOffset);
  if (!SldReadFloats(stream, x, line.records, 1) || !SldReadFloats(stream, y, line.records, 1))
    return FALSE;
  if (geographic) ProjTransformXY(Program().projection, kProjForwardRadians, line.records, x, y);
  return TRUE;
}

// Values are stored slot by slot, not record by record. With dataOffset 1000, 50 records,
// firstSlot 2 and valueIndex 10 the place is 1000 + 4 * (50 * 2 + 10) = 1440. On failure the
// position stays unchanged.
BOOL SldSeekLineValue(SldStream& stream, const SldLine& line, std::int32_t firstSlot,
                      std::int32_t valueIndex) {
  const std::int64_t at =
      std::int64_t(line.dataOffset) + 4 * (std::int64_t(line.records) * firstSlot + valueIndex);
  if (!stream.source || at < 0 || std::uint64_t(at) > stream.source->Size()) return FALSE;
  stream.position = std::uint64_t(at);
  return TRUE;
}

void SldClearLineEnds(FdlEntry* entry) {
  const SldHeader* h = entry ? HeaderOf(entry) : nullptr;
  if (h && EndsOf(entry)) std::memset(EndsOf(entry), 0, sizeof(float) * 4 * std::size_t(h->lines));
}

// Four zeros mean "not cached", so a line that really starts and ends at 0, 0 is just read again.
BOOL SldHasLineEnds(const FdlEntry* entry, int line) {
  if (!ValidLine(entry, line)) return FALSE;
  const float* e = EndsOf(entry) + 4 * line;
  return e[0] != 0 || e[1] != 0 || e[2] != 0 || e[3] != 0;
}

// Keeps the first and last of n points; with n = 1 both ends are the same point.
void SldSetLineEnds(FdlEntry* entry, int line, const float* x, const float* y, std::int32_t n) {
  if (!ValidLine(entry, line) || n < 1) return;
  float* e = EndsOf(entry) + 4 * line;
  e[0] = x[0];
  e[1] = y[0];
  e[2] = x[n - 1];
  e[3] = y[n - 1];
}

BOOL SldReadLineEnds(SldStream& stream, FdlEntry* entry, BOOL project) {
  const SldHeader* h = entry ? HeaderOf(entry) : nullptr;
  if (!stream.source || !h || !EndsOf(entry)) return FALSE;
  for (int i = 0; i < h->lines; ++i) {
    // Lines already cached are skipped, which is why SldReadLine gets the explicit index i below.
    // After a failure the ends found so far stay cached and a later call resumes with the rest.
    if (SldHasLineEnds(entry, i)) continue;
    SldLine line;
    if (!SldReadLine(stream, entry, i, &line)) return FALSE;
    const std::uint64_t x = std::uint64_t(line.dataOffset), n = std::uint64_t(line.records);
    float v[4];  // x0, x1, y0, y1
    // Four single floats are read instead of the whole line. With 100 records they lie at x, x +
    // 396, x + 400 and x + 796: first and last X, then first and last Y.
    if (!SldReadFloatsAt(*stream.source, x, &v[0], 1, &stream.error) ||
        !SldReadFloatsAt(*stream.source, x + 4 * (n - 1), &v[1], 1, &stream.error) ||
        !SldReadFloatsAt(*stream.source, x + 4 * n, &v[2], 1, &stream.error) ||
        !SldReadFloatsAt(*stream.source, x + 4 * (2 * n - 1), &v[3], 1, &stream.error))
      return FALSE;
    float xs[2] = {v[0], v[1]}, ys[2] = {v[2], v[3]};
    if (project) ProjTransformXY(Program().projection, kProjForwardRadians, 2, xs, ys);
    SldSetLineEnds(entry, i, xs, ys, 2);
  }
  return TRUE;
}

BOOL SldIsLineSelected(const SldLine& line, const SldLineSwitches& s) {
  const bool direction = (line.direction == 1 && s.forward) || (line.direction == -1 && s.reverse);
  // Comparing with 0 and not with 1 keeps negative odd numbers odd, as -3 % 2 is -1.
  const bool odd = line.number % 2 != 0;
  const bool parity = odd ? s.odd : s.even;
  const bool type = line.type == 2 ? s.tie : line.type == 1 ? s.traverse : s.other;
  return direction && parity && type;
}

BOOL SldAllocArrays(const SldHeader& header, int factor, float** a, float** b, float** c) {
  // The header's longest line and the factor have been checked against the file's size.
  const long count = std::max(1L, long(factor) * header.longestLine);
  if (factor < 1 || header.longestLine < 0) return FALSE;
  for (float** out : {a, b, c})
    if (out) *out = static_cast<float*>(MemCalloc(count, sizeof(float)));
  return TRUE;
}
