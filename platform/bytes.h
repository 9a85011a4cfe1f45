// Little-endian fields over a span of bytes, checked against its end: the reader and writer
// of every binary format, and the range check whose message names the field, the value and
// its limit. Header-only and free of any other dependency, so that both the platform and
// the layers above it use the same one (library/bytes.h adds the byte sources).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

// Empty when `value` lies in [low, high]; otherwise "record count 70000 exceeds 65535" or
// "width 0 is below 1".
inline std::string RangeCheck(const char* field, long long value, long long low, long long high) {
  if (value >= low && value <= high) return {};
  const bool over = value > high;
  return std::string(field) + " " + std::to_string(value) + (over ? " exceeds " : " is below ") +
         std::to_string(over ? high : low);
}

// Reads fields in order from a span it does not own. The first read that would pass the end
// puts the reader in a failed state with the reason; from then on every read gives 0 (or an
// empty span) and the position stays where the failure was, so a record can be read whole and
// checked once.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}
  explicit ByteReader(std::span<const std::uint8_t> bytes)
      : ByteReader(bytes.data(), bytes.size()) {}

  std::uint8_t U8() { return std::uint8_t(Take(1)); }
  std::uint16_t U16() { return std::uint16_t(Take(2)); }
  std::uint32_t U32() { return std::uint32_t(Take(4)); }
  std::uint64_t U64() { return Take(8); }
  std::int16_t I16() { return std::int16_t(U16()); }
  std::int32_t I32() { return std::int32_t(U32()); }
  std::int64_t I64() { return std::int64_t(U64()); }
  float F32() {
    std::uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double F64() {
    std::uint64_t bits = Take(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // The next n bytes in place, or an empty span when they are not all there.
  std::span<const std::uint8_t> Bytes(std::size_t n, const char* what = "data") {
    if (!Need(n, what)) return {};
    std::span<const std::uint8_t> out(data_ + pos_, n);
    pos_ += n;
    return out;
  }
  bool Skip(std::size_t n, const char* what = "data") {
    if (!Need(n, what)) return false;
    pos_ += n;
    return true;
  }
  // Moves to an offset from the start; an offset past the end fails.
  bool Seek(std::size_t at, const char* what = "offset") {
    if (failed_) return false;
    if (at > size_)
      return Fail(std::string(what) + " " + std::to_string(at) + " is past the end (" +
                  std::to_string(size_) + " bytes)");
    pos_ = at;
    return true;
  }

  // True when n more bytes are there; otherwise fails with "<what> needs 40 bytes at offset
  // 14, 6 remain".
  bool Need(std::size_t n, const char* what) {
    if (failed_) return false;
    if (n <= Remaining()) return true;
    return Fail(std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
                std::to_string(pos_) + ", " + std::to_string(Remaining()) + " remain");
  }
  // RangeCheck as a step of reading: fails with its message when the value is out of range.
  bool Check(const char* field, long long value, long long low, long long high) {
    if (failed_) return false;
    std::string problem = RangeCheck(field, value, low, high);
    return problem.empty() || Fail(problem);
  }
  // Puts the reader in the failed state; the first reason is kept. Always false.
  bool Fail(std::string reason) {
    if (!failed_) error_ = std::move(reason);
    failed_ = true;
    return false;
  }

  bool Ok() const { return !failed_; }
  const std::string& Error() const { return error_; }
  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return size_; }
  std::size_t Remaining() const { return size_ - pos_; }

 private:
  std::uint64_t Take(std::size_t n) {
    if (!Need(n, "field")) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return v;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string error_;
};

// Writes fields in order into a span it does not own; a write that would pass the end writes
// nothing and fails the writer.
class ByteWriter {
 public:
  ByteWriter(void* data, std::size_t size)
      : data_(static_cast<std::uint8_t*>(data)), size_(data ? size : 0) {}
  explicit ByteWriter(std::span<std::uint8_t> bytes) : ByteWriter(bytes.data(), bytes.size()) {}

  ByteWriter& U8(std::uint8_t v) { return Put(v, 1); }
  ByteWriter& U16(std::uint16_t v) { return Put(v, 2); }
  ByteWriter& U32(std::uint32_t v) { return Put(v, 4); }
  ByteWriter& U64(std::uint64_t v) { return Put(v, 8); }
  ByteWriter& I16(std::int16_t v) { return Put(std::uint16_t(v), 2); }
  ByteWriter& I32(std::int32_t v) { return Put(std::uint32_t(v), 4); }
  ByteWriter& I64(std::int64_t v) { return Put(std::uint64_t(v), 8); }
  ByteWriter& F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return Put(bits, 4);
  }
  ByteWriter& F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return Put(bits, 8);
  }
  ByteWriter& Bytes(const void* bytes, std::size_t n) {
    if (Room(n) && n) std::memcpy(data_ + pos_, bytes, n), pos_ += n;
    return *this;
  }
  ByteWriter& Fill(std::size_t n, std::uint8_t value) {
    if (Room(n) && n) std::memset(data_ + pos_, value, n), pos_ += n;
    return *this;
  }
  // Moves to an offset from the start (at most the end).
  ByteWriter& Seek(std::size_t at) {
    if (at > size_) failed_ = true;
    if (!failed_) pos_ = at;
    return *this;
  }

  bool Ok() const { return !failed_; }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return size_ - pos_; }

 private:
  bool Room(std::size_t n) {
    if (!failed_ && n > Remaining()) failed_ = true;
    return !failed_;
  }
  ByteWriter& Put(std::uint64_t v, std::size_t n) {
    if (!Room(n)) return *this;
    for (std::size_t i = 0; i < n; ++i) data_[pos_ + i] = std::uint8_t(v >> (8 * i));
    pos_ += n;
    return *this;
  }

  std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};
