// The shape reader's record data: part indices checked against the points, points in the four
// storages converted to float pairs, buffers grown in large steps, and parts joined.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "layers/shp.h"
#include "layers/shp_private.h"

namespace {

// Answers TRUE on purpose: a damaged record then reads as one without points, with the reason left
// in error, while a failed fetch in ShpReadRecordData answers FALSE. Both counts go to zero
// because the buffers may hold half-converted data.
BOOL Empty(ShapeReader* r, const std::string& why) {
  r->recordDamaged = TRUE;
  r->error = ShpRecordName(r) + why;
  r->pointCount = 0;
  r->partCount = 0;
  return TRUE;
}

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
// Each byte is widened first, so that the shift by 24 cannot run into the sign bit of an int.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The part indices from the raw bytes; an empty text when they are sound: each within the
// points and none before the one ahead of it.
std::string DecodeParts(ShapeReader* r, const std::uint8_t* raw) {
  const std::int32_t n = r->recordParts, points = r->recordPoints;
  std::int32_t previous = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    // A stored value of 0x80000000 or more turns negative here and is refused by the test below,
    // since previous starts at 0.
    const std::int32_t index = std::int32_t(Le32(raw + 4 * std::size_t(i)));
    // Equal neighbours pass and make an empty part: with 10 points, 0, 4, 4 is sound, 0, 4, 3
    // fails at part 2 and an index of 10 fails as past the end. A record with parts but no points
    // fails at its first part.
    if (index < previous || index >= points)
      return "part " + std::to_string(i) + " starts at point " + std::to_string(index) +
             (index >= points ? ", past its " + std::to_string(points) + " points"
                              : ", before part " + std::to_string(i - 1));
    r->parts[std::size_t(i)] = index;
    previous = index;
  }
  return {};
}

// Infinities fail the comparison as well as NaN.
bool InFloatRange(double v) { return std::fabs(v) <= double(FLT_MAX); }  // false for NaN

// Converts the raw points into float pairs; false at the first point out of float range.
bool ConvertPoints(ShapeReader* r, const std::uint8_t* raw, std::int32_t n, std::int32_t* bad) {
  FloatPoint* out = r->points.data();
  switch (r->storage) {
    // Scaled storage with one byte per coordinate: with an origin of 100 and a scale of 0.5, a
    // byte of 20 gives 110.
    case 1:
      for (std::int32_t i = 0; i < n; ++i, raw += 2)
        out[i] = {float(r->scaleOriginD[0] + raw[0] * r->scaleD[0]),
                  float(r->scaleOriginD[1] + raw[1] * r->scaleD[1])};
      return true;
    // The same scaling on two-byte coordinates, low byte first: the bytes 0x10 0x02 give 528
    // before scaling.
    case 2:
      for (std::int32_t i = 0; i < n; ++i, raw += 4)
        out[i] = {float(r->scaleOriginD[0] + (raw[0] | raw[1] << 8) * r->scaleD[0]),
                  float(r->scaleOriginD[1] + (raw[2] | raw[3] << 8) * r->scaleD[1])};
      return true;
    case 4:
      // These are already float pairs, so they are copied whole and checked afterwards. A bad
      // point leaves the copy in the buffer, and the caller then sets the count to zero.
      std::memcpy(out, raw, std::size_t(n) * 8);
      for (std::int32_t i = 0; i < n; ++i)
        if (!InFloatRange(out[i].x) || !InFloatRange(out[i].y)) return *bad = i, false;
      return true;
    default: {
      for (std::int32_t i = 0; i < n; ++i, raw += 16) {
        double xy[2];
        // Copied out because raw need not be aligned for a double. The range is checked before
        // narrowing, as converting a double beyond float range is undefined.
        std::memcpy(xy, raw, 16);
        if (!InFloatRange(xy[0]) || !InFloatRange(xy[1])) return *bad = i, false;
        out[i] = {float(xy[0]), float(xy[1])};
      }
      return true;
    }
  }
}

constexpr std::size_t kWindowBytes = 256 * 1024;

}  // namespace

// The answer points into the window or the raw buffer, both reused by later fetches, so the bytes
// must be used up before the next call.
const std::uint8_t* ShpFetch(ShapeReader* r, std::uint64_t offset, std::size_t n, const char* what,
                             std::string* reason) {
  // Written with subtractions so that a huge offset or n cannot wrap. With a window of 500 bytes
  // from 900, a fetch at 1000 has 400 bytes left: n = 400 is served from it, 401 is not.
  if (offset >= r->windowStart && offset - r->windowStart <= r->windowSize &&
      n <= r->windowSize - (offset - r->windowStart))
    return r->window.data() + (offset - r->windowStart);
  // Larger than the window can hold: read directly into a buffer that only grows, leaving the
  // window as it was.
  if (n > kWindowBytes) {
    if (r->raw.size() < n) r->raw.resize(n);
    return r->stream->ReadAt(offset, r->raw.data(), n, what, reason) ? r->raw.data() : nullptr;
  }
  const std::uint64_t size = r->stream->Size();
  // Checked here because the read below is cut to what the stream still holds and could succeed
  // with fewer than n bytes.
  if (offset > size || n > size - offset) {
    const std::uint64_t left = offset < size ? size - offset : 0;
    *reason = std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
              std::to_string(offset) + ", " + std::to_string(left) + " remain";
    return nullptr;
  }
  r->window.resize(kWindowBytes);
  // The window starts at the requested offset, so data lying just after it can be served without
  // another read.
  r->windowStart = offset;
  r->windowSize = std::size_t(std::min<std::uint64_t>(kWindowBytes, size - offset));
  if (!r->stream->ReadAt(offset, r->window.data(), r->windowSize, what, reason)) {
    // An emptied window keeps later fetches from being served bytes of the failed read.
    r->windowSize = 0;
    return nullptr;
  }
  return r->window.data();
}

void ShpGrowPoints(ShapeReader* r, std::int32_t n) {
  if (r->pointCapacity >= n) return;
  // Adds the step, or n itself when n is larger, to the old capacity, so the result covers n
  // either way. The sum is taken in 64 bits and then capped, as it could overflow 32.
  const std::int64_t grown =
      std::int64_t(r->pointCapacity) + (n <= kShpPointStep ? kShpPointStep : n);
  r->pointCapacity = std::int32_t(std::min<std::int64_t>(grown, INT32_MAX));
  r->points.resize(std::size_t(r->pointCapacity));
}

// Grows by the same rule as ShpGrowPoints, counted in part indices.
void ShpGrowParts(ShapeReader* r, std::int32_t n) {
  if (r->partCapacity >= n) return;
  const std::int64_t grown = std::int64_t(r->partCapacity) + (n <= kShpPartStep ? kShpPartStep : n);
  r->partCapacity = std::int32_t(std::min<std::int64_t>(grown, INT32_MAX));
  r->parts.resize(std::size_t(r->partCapacity));
}

// Sets the count and makes room only; DecodeParts fills the indices later. It must run before
// ShpReadPoints, which uses partCount to size its buffer.
BOOL ShpReadParts(ShapeReader* r, BOOL /*read*/) {
  r->partCount = r->recordParts;
  r->maxPartCount = std::max(r->maxPartCount, r->partCount);
  ShpGrowParts(r, r->partCount);
  return TRUE;
}

BOOL ShpReadPoints(ShapeReader* r, BOOL /*read*/) {
  // A record without points leaves before it is counted in recordsRead. Otherwise room is made for
  // one break between parts: 10 points in 3 parts need 12 places.
  r->pointCount = r->recordPoints;
  if (r->pointCount == 0) return TRUE;
  r->maxPointCount = std::max(r->maxPointCount, r->pointCount);
  ++r->recordsRead;
  // Room for the break points the joining puts between the parts.
  ShpGrowPoints(r, r->pointCount + std::max(r->partCount, 1) - 1);
  return TRUE;
}

BOOL ShpReadRecordData(ShapeReader* r, BOOL read) {
  if (!r->stream || !r->headerRead) return FALSE;
  // Each header gives its data once: a second call without a new header answers FALSE.
  r->headerRead = FALSE;
  if (r->recordDamaged) return TRUE;
  ShpReadParts(r, read);
  ShpReadPoints(r, read);
  // When the data are skipped the counts are set, but the buffers still hold an earlier record's
  // contents and pointsRead is not set here.
  if (!read || (r->recordParts == 0 && r->recordPoints == 0)) return TRUE;
  const std::size_t partBytes = 4 * std::size_t(r->recordParts);
  // The part indices, four bytes each, stand directly before the points, so one fetch covers both:
  // 2 parts and 10 points of 16 bytes make 8 + 160 = 168 bytes.
  const std::size_t n = partBytes + std::size_t(r->recordPoints) * std::size_t(ShpPointSize(r));
  std::string reason;
  const std::uint8_t* bytes = ShpFetch(r, r->dataOffset, n, "its parts and points", &reason);
  if (!bytes) {
    r->error = ShpRecordName(r) + reason;
    r->pointCount = r->partCount = 0;
    return FALSE;
  }
  std::string why = DecodeParts(r, bytes);
  if (!why.empty()) return Empty(r, why);
  std::int32_t bad = 0;
  if (!ConvertPoints(r, bytes + partBytes, r->recordPoints, &bad))
    return Empty(r, "point " + std::to_string(bad) + " is out of range");
  // Set only once both parts and points have passed; ShpJoinParts relies on it before trusting the
  // indices.
  r->pointsRead = TRUE;
  return TRUE;
}

FloatPoint* ShpJoinParts(ShapeReader* r) {
  // Only parts read for this record are joined: skipped data leave stale indices behind.
  if (!r->pointsRead || r->partsJoined || r->partCount <= 1) return r->points.data();
  FloatPoint* p = r->points.data();
  const std::int32_t n = r->pointCount;
  // From the last part backwards, so that each part moves into room nobody still needs.
  for (std::int32_t i = r->partCount - 1; i >= 1; --i) {
    const std::int32_t start = r->parts[std::size_t(i)];
    // The indices in parts are not changed by the joining, so they still give the old positions
    // here, and afterwards too.
    const std::int32_t end = i == r->partCount - 1 ? n : r->parts[std::size_t(i) + 1];
    // Source and target overlap when a part is longer than its shift of i places, hence memmove.
    std::memmove(p + start + i, p + start, std::size_t(end - start) * sizeof(FloatPoint));
    p[start + i - 1] = kGeoBreakMax;
  }
  r->pointCount = n + r->partCount - 1;
  // Keeps a second call from shifting the points again.
  r->partsJoined = TRUE;
  return p;
}
