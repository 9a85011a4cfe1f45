// File layouts of the header, the style tables and the point scan of the object compiler.
#include <cstring>
#include <functional>

#include "layers/aob_private.h"

namespace {

constexpr int kStyleFirstWordBias = 1000;  // marks the current style layout

std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

int Saturate(long count) { return count > 32767 ? 32767 : static_cast<int>(count); }

}  // namespace

void AobBytes::I16(int value) {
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
  std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : size - 1;
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<long>(n));
  Zeros(size - static_cast<int>(n));
}

bool AobBytes::Write(FILE* stream) const {
  return bytes_.empty() || std::fwrite(bytes_.data(), bytes_.size(), 1, stream) == 1;
}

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

bool ReadBytes(FILE* stream, std::uint8_t* out, std::size_t n) {
  return std::fread(out, 1, n, stream) == n;
}
int I16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
std::int32_t I32At(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

}  // namespace

bool AobScanPoints(FILE* stream, long long end, int style,
                   const std::function<void(float value)>& found) {
  std::uint8_t b[48];
  for (;;) {
    long long at = std::ftell(stream);
    if (at < 0) return false;
    if (at >= end) return true;
    int tag = std::fgetc(stream);
    if (tag == EOF) return true;
    long skip = 0;
    switch (tag) {
      case 'P': {
        if (!ReadBytes(stream, b, 26)) return false;
        long n = I32At(b + 2);
        if (n < 0) return false;
        skip = (I16At(b) < 0 ? kAobIdSize : 0) + 8L * n;
        break;
      }
      case 'T':
        if (!ReadBytes(stream, b, 14)) return false;
        skip = (I16At(b) < 0 ? 8 : 0) + I16At(b + 12);
        break;
      case 'S': {
        if (!ReadBytes(stream, b, 32)) return false;
        if (I16At(b) == style) {
          float value;
          std::uint32_t bits = static_cast<std::uint32_t>(I32At(b + 10));
          std::memcpy(&value, &bits, 4);
          found(value);
        }
        skip = I16At(b + 14);
        break;
      }
      case 'E':
        if (!ReadBytes(stream, b, 48)) return false;
        skip = I16At(b + 30);
        break;
      case 'R':
        if (!ReadBytes(stream, b, 40)) return false;
        skip = I16At(b + 22);
        break;
      case 'Y': break;
      default: return false;
    }
    if (skip < 0 || std::fseek(stream, skip, SEEK_CUR) != 0) return false;
  }
}
