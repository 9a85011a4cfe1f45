// The polygon crossings of a window's lines, from the flight-line intersection tables that
// object files carry after their items.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "layers/fdl.h"
#include "layers/shi.h"
#include "library/bytes.h"
#include "library/msg.h"
#include "survey_lines/stp.h"

namespace {

// Gathers where a window's flight lines cross polygons, from the tables stored behind the items of
// object files. The builder collects the window's line indices, walks the object layers whose
// intersection status allows use, and has the reader decode and check each table from
// little-endian bytes. A table counts whole or not at all: records collect in a local list and are
// passed on only once the last has been checked. The finished list is owned by the caller and
// returned through StpFreeCrossings.
std::int16_t Word(const std::uint8_t* b) { return std::int16_t(b[0] | (b[1] << 8)); }
// Each byte is widened to unsigned before its shift, so a top byte of 128 or more does not run
// into the sign bit of an int.
float Float(const std::uint8_t* b) {
  return std::bit_cast<float>(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                              (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24));
}

}  // namespace

BOOL StpReadCrossings(ByteSource& source, std::uint64_t endOfRecords, int layer,
                      const std::vector<std::int16_t>& lineIndices, int lineCount, int styleCount,
                      std::vector<StpCrossing>* out, std::string* reason) {
  ShiHeader header;
  std::string why;
  if (!ShiReadHeaderFrom(source, endOfRecords, &header, &why)) {
    if (reason) *reason = why;
    return FALSE;
  }
  if (header.name.empty() || header.count <= 0) return TRUE;
  std::vector<StpCrossing> found;
  const std::uint64_t start = endOfRecords + kShiHeaderSize;
  for (std::int32_t r = 0; r < header.count; ++r) {
    std::uint8_t b[kShiRecordSize];
    // The record number is widened to 64 bits before the multiplication, so the offset is not
    // computed in 32 bits.
    if (!source.ReadAt(start + std::uint64_t(r) * kShiRecordSize, b, sizeof b,
                       "intersection record", &why)) {
      if (reason) *reason = why;
      return FALSE;
    }
    StpCrossing c;
    // The record's first word is not read; the layer's place in the current list stands in for it.
    c.layer = std::int16_t(layer);
    c.lineIndex = Word(b + 2);
    c.polygon = Word(b + 4);
    c.style = Word(b + 6);
    c.firstRecord = Float(b + 8);
    c.lastRecord = Float(b + 12);
    std::string bad;
    // Records of lines outside this window are checked too, so one bad record anywhere rejects the
    // table. With 4 styles, indices 0 to 3 pass; a negative styleCount drops the upper limit, but
    // a negative style still fails.
    if (c.lineIndex < 0 || c.lineIndex >= lineCount)
      bad = "line index " + std::to_string(c.lineIndex);
    else if (c.style < 0 || (styleCount >= 0 && c.style >= styleCount))
      bad = "polygon style index " + std::to_string(c.style);
    else if (c.polygon < 0)
      bad = "polygon number " + std::to_string(c.polygon + 1);
    else if (!std::isfinite(c.firstRecord) || !std::isfinite(c.lastRecord))
      bad = "record range";
    if (!bad.empty()) {
      if (reason)
        *reason =
            "intersection record " + std::to_string(r + 1) + ": the " + bad + " is out of range";
      return FALSE;
    }
    // A record is added once per match, so lineIndices should name each line once.
    for (std::int16_t line : lineIndices)
      if (line == c.lineIndex) found.push_back(c);
  }
  out->insert(out->end(), found.begin(), found.end());
  return TRUE;
}

std::vector<StpCrossing>* StpBuildCrossings(const StpLineSet& set) {
  const FdlEntry* survey = FdlGetEntry(FdlFindType(kFileSld));
  const auto* header = survey ? static_cast<const SldHeader*>(survey->state) : nullptr;
  if (!header) return nullptr;
  std::vector<std::int16_t> lines;
  for (const StpLine& n : set.nodes) lines.push_back(n.lineIndex);
  auto* all = new std::vector<StpCrossing>;
  // The loop index is stored in each crossing as its layer, so the result fits the layer list only
  // in its present order.
  for (int i = 0; i < FdlGetCount(); ++i) {
    FdlEntry* e = FdlGetEntry(i);
    if (!e || e->type != kFileBob ||
        (e->sldIntersection != kSldValid && e->sldIntersection != kSldInvalidUsed))
      continue;
    const std::int64_t end = FdlAskEntry(e, FdlAsk::EndOfRecords, 0);
    FileByteSource file(e->path.c_str());
    std::string reason;
    std::vector<StpCrossing> found;
    if (!file.IsOpen())
      reason = file.OpenError();
    else if (end < 0)
      reason = "negative end-of-records offset";
    else
      StpReadCrossings(file, std::uint64_t(end), i, lines, header->lines, StpObjectStyleCount(e),
                       &found, &reason);
    // The reason text, not the reader's result, decides here; it also covers a file that did not
    // open and a negative offset.
    if (!reason.empty()) {
      MsgError(e->path.c_str(), "The flight-line intersection table is not used: %s.",
               reason.c_str());
      continue;
    }
    all->insert(all->end(), found.begin(), found.end());
  }
  // An empty list becomes null, so callers need to test only the pointer.
  if (all->empty()) {
    delete all;
    return nullptr;
  }
  return all;
}

void StpFreeCrossings(std::vector<StpCrossing>* crossings) { delete crossings; }
