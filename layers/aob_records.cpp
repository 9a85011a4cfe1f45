// File layouts of the header, the style tables and the point scan of the object compiler.
#include <cstring>
#include <functional>
#include <vector>

#include "layers/aob_private.h"

namespace {

// Lays out the header and the style tables byte by byte, and reads finished records back to
// collect one style's point values. The encoders append to a growing byte buffer in a fixed field
// order, lowest byte first, so the layout depends neither on struct padding nor on the machine.
// Each must yield exactly the size given in the private header, because the tables are later
// overwritten in place. The scan walks from tag to tag using fixed body sizes, which must agree
// with what the object writers emit.
constexpr int kStyleFirstWordBias = 1000;  // marks the current style layout

std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// These counts have 16-bit fields, so a larger one is stored as 32767 rather than wrapping to a
// negative number.
int Saturate(long count) { return count > 32767 ? 32767 : static_cast<int>(count); }

}  // namespace

void AobBytes::I16(int value) {
  // Keeps the low 16 bits, so -1 is stored as FF FF and words with the top bit set pass through
  // unchanged.
  auto v = static_cast<std::uint16_t>(value);
  bytes_.push_back(static_cast<std::uint8_t>(v));
  bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void AobBytes::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void AobBytes::I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
void AobBytes::F32(float value) { U32(FloatBits(value)); }

void AobBytes::Chars(const std::string& text, int size) {
  // At least one zero always ends the field: a 51-byte field holds up to 50 characters.
  std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : size - 1;
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<long>(n));
  Zeros(size - static_cast<int>(n));
}

bool AobBytes::Write(FILE* stream) const {
  // An empty buffer counts as success; fwrite with a size of zero returns 0 and would look like a
  // failure.
  return bytes_.empty() || std::fwrite(bytes_.data(), bytes_.size(), 1, stream) == 1;
}

// Yields kAobHeaderSize (711) bytes, which from offset 4 end at 715, where the tables begin. A new
// field has to come out of the closing zeros.
void AobEncodeHeader(const AobHeader& h, AobBytes* out) {
  out->Chars(h.projection, 500);
  out->I16(Saturate(h.polyStyles));
  out->I16(Saturate(h.textStyles));
  out->I16(Saturate(h.polygons));
  out->I16(Saturate(h.texts));
  out->I32(h.longestPolygon);
  out->I16(Saturate(h.longestString));
  out->F32(h.extent.xmin);
  out->F32(h.extent.xmax);
  out->F32(h.extent.ymin);
  out->F32(h.extent.ymax);
  out->Chars(h.title, 81);
  out->I16(Saturate(h.patterns));
  out->I32(h.endOfRecords);
  out->I16(Saturate(h.pointStyles));
  out->I16(Saturate(h.points));
  out->I16(Saturate(h.withId));
  out->I16(Saturate(h.symbols));
  out->Zeros(86);
}

void AobEncodePolyStyle(const AobPolyStyle& s, AobBytes* out) {
  out->I16(s.filled + kStyleFirstWordBias);
  out->Byte(s.shown);
  out->Byte(s.fillOn);
  out->U32(s.line);
  out->I32(s.lineStyle);
  out->F32(s.width);
  out->U32(s.fill);
  out->U32(s.pattern);
  out->I16(s.patternCode);
  out->Chars(s.name, 51);
  out->Zeros(26);
}

void AobEncodeTextStyle(const AobTextStyle& s, AobBytes* out) {
  out->I16(s.shown);
  out->U32(s.colour);
  out->F32(s.height);
  out->I32(-1);
  out->Zeros(24);
  out->F32(s.angle);
  out->Chars(s.name, 51);
}

// The first 103 bytes repeat the polygon style layout, with constants for line style and width and
// the line colour as pattern colour. The point fields follow and bring the total to 369.
void AobEncodePointStyle(const AobPointStyle& s, AobBytes* out) {
  out->I16(s.inUse + kStyleFirstWordBias);
  out->Byte(s.shown);
  out->Byte(s.fillOn);
  out->U32(s.line);
  out->I32(0);
  out->F32(1.0f);
  out->U32(s.fill);
  out->U32(s.line);
  out->I16(-1);
  out->Chars(s.name, 51);
  out->Zeros(26);
  out->I16(s.symbol);
  out->F32(s.angle);
  // Zeroed first, so bytes that StatSummaryWrite leaves alone have a fixed value in the file.
  std::uint8_t stats[186] = {};
  StatSummaryWrite(s.stats, stats);
  out->Raw(stats, sizeof stats);
  out->F32(s.smin);
  out->F32(s.smax);
  out->F32(s.zmin);
  out->F32(s.zmax);
  out->F32(s.e);
  out->I32(s.firstPoint);
  out->Chars(s.reference, 50);
}

namespace {

// The cast restores the sign: FF FF gives 65535 and then -1. The scan relies on this to spot
// marked style indexes.
int I16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
std::int32_t I32At(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

}  // namespace

namespace {

// Reads at offsets through a 1 MB window, so that skipping a polygon costs no system call.
class Window {
 public:
  explicit Window(FILE* stream) : stream_(stream), buffer_(1 << 20) {}
  bool Get(long long at, std::size_t n, std::uint8_t* out) {
    // Refills when the wanted bytes are not wholly inside the window, starting at the requested
    // offset. The window begins empty, so the first call always reads. Requests must not exceed
    // the buffer size.
    if (at < base_ || at + static_cast<long long>(n) > base_ + static_cast<long long>(length_)) {
      if (std::fseek(stream_, static_cast<long>(at), SEEK_SET) != 0) return false;
      length_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
      base_ = at;
      if (length_ < n) return false;
    }
    std::memcpy(out, buffer_.data() + (at - base_), n);
    return true;
  }

 private:
  FILE* stream_;
  std::vector<std::uint8_t> buffer_;
  long long base_ = 0;
  std::size_t length_ = 0;
};

}  // namespace

// The stream must stand on a tag byte at entry. Reading moves its position, so the caller has to
// seek before using it again.
bool AobScanPoints(FILE* stream, long long end, int style,
                   const std::function<void(float value)>& found) {
  long long at = std::ftell(stream);
  if (at < 0) return false;
  Window window(stream);
  std::uint8_t b[49];
  while (at < end) {
    if (!window.Get(at, 1, b)) return false;
    // Copied out because the body is read into the same buffer.
    const int tag = b[0];
    ++at;
    // Fixed bytes after the tag. A point has style 2, position 8, value 4, length 2, angle word 2
    // and 14 zeros, making 32. Tag 'Y' has no body; other tags without a size end the scan as
    // damaged.
    std::size_t body = tag == 'P'   ? 26
                       : tag == 'T' ? 14
                       : tag == 'S' ? 32
                       : tag == 'E' ? 48
                       : tag == 'R' ? 40
                                    : 0;
    if (tag != 'Y' && body == 0) return false;
    if (body && !window.Get(at, body, b)) return false;
    at += static_cast<long long>(body);
    long skip = 0;
    switch (tag) {
      case 'P': {
        long n = I32At(b + 2);
        if (n < 0) return false;
        // Each vertex takes 8 bytes, and a negative style index means that an id field comes
        // first. With an id and 100 vertices, 851 bytes are skipped.
        skip = (I16At(b) < 0 ? kAobIdSize : 0) + 8L * n;
        break;
      }
      case 'T': skip = (I16At(b) < 0 ? 8 : 0) + I16At(b + 12); break;
      case 'S':
        if (I16At(b) == style) {
          float value;
          std::uint32_t bits = static_cast<std::uint32_t>(I32At(b + 10));
          std::memcpy(&value, &bits, 4);
          found(value);
        }
        skip = I16At(b + 14);
        break;
      case 'E': skip = I16At(b + 30); break;
      case 'R': skip = I16At(b + 22); break;
      default: break;
    }
    // A negative length would move the scan backwards, perhaps for ever, so it is treated as
    // damage.
    if (skip < 0) return false;
    at += skip;
  }
  return true;
}
