// The compiler's own records: styles as it builds them, and their file layouts written field by
// field (little-endian), the header, the record bodies, and a scanner of the records it wrote.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/geometry.h"
#include "library/stats.h"
#include "platform/types.h"

constexpr long kAobHeaderOffset = 4;
constexpr long kAobTablesOffset = 715;
constexpr int kAobHeaderSize = 711;
constexpr int kAobPolyStyleSize = 103;
constexpr int kAobTextStyleSize = 93;
constexpr int kAobPointStyleSize = 369;
constexpr int kAobDirectorySize = 25;
constexpr int kAobIdSize = 51;

class AobBytes {
 public:
  void I16(int value);
  void I32(std::int32_t value);
  void U32(std::uint32_t value);
  void F32(float value);
  void Chars(const std::string& text, int size);  // zero-filled, cut to size - 1
  void Byte(int value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
  void Clear() { bytes_.clear(); }
  void Zeros(int n) { bytes_.insert(bytes_.end(), n, 0); }
  void Raw(const std::uint8_t* data, std::size_t n) { bytes_.insert(bytes_.end(), data, data + n); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  bool Write(FILE* stream) const;

 private:
  std::vector<std::uint8_t> bytes_;
};

struct AobPolyStyle {
  std::int16_t filled = 0;
  std::uint8_t shown = 1, fillOn = 0;
  COLORREF line = 0;
  std::int32_t lineStyle = 0;
  float width = 1;
  COLORREF fill = 0xFFFFFFFFu, pattern = 0;
  std::int16_t patternCode = -1;
  std::string name;
  bool used = false;
};

struct AobTextStyle {
  std::int16_t shown = 1;
  COLORREF colour = 0;
  float height = 0, angle = 0;
  std::string name;
  bool used = false;
};

struct AobPointStyle {
  std::int16_t inUse = 1;
  std::uint8_t shown = 1, fillOn = 0;
  COLORREF line = 0, fill = 0xFFFFFFFFu;
  std::int16_t symbol = 0;
  float angle = 0;
  StatSummary stats;
  StatSums sums;
  float smin = 0, smax = 0, zmin = 0, zmax = 0, e = 0;
  std::int32_t firstPoint = 0;
  std::string reference;
  std::string name;
  bool used = false;
};

struct AobHeader {
  std::string projection;
  long polyStyles = 0, textStyles = 0, polygons = 0, texts = 0, pointStyles = 0, points = 0;
  long withId = 0, symbols = 0, patterns = 0;
  std::int32_t longestPolygon = 0;
  long longestString = 0;
  WorldRect extent;
  std::string title = "<untitled>";
  std::int32_t endOfRecords = 0;
};

void AobEncodeHeader(const AobHeader& header, AobBytes* out);
void AobEncodePolyStyle(const AobPolyStyle& style, AobBytes* out);
void AobEncodeTextStyle(const AobTextStyle& style, AobBytes* out);
void AobEncodePointStyle(const AobPointStyle& style, AobBytes* out);

// Scans the records this compiler wrote from the current position to end, handing every point
// record's style and value to found; false on a damaged record.
bool AobScanPoints(FILE* stream, long long end, int style,
                   const std::function<void(float value)>& found);
