// Byte sources: a file read at offsets, and bytes in memory.
#include "library/bytes.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "library/files.h"

namespace {

// Serves reads at given offsets from a file or from memory, and converts fixed-size text fields.
// Both sources test the range with Fits before touching any data, and report a miss through
// ShortRead, whose false result they return directly. ByteSource::Read adds a vector sized to the
// request on top of the virtual ReadAt.
bool ShortRead(std::uint64_t offset, std::size_t n, std::uint64_t size, const char* what,
               std::string* reason) {
  if (reason) {
    std::uint64_t left = offset < size ? size - offset : 0;
    *reason = std::string(what) + " needs " + std::to_string(n) + " bytes at offset " +
              std::to_string(offset) + ", " + std::to_string(left) + " remain";
  }
  return false;
}

// Written as a subtraction because offset + n could wrap. For offset 10, n 5 and size 12, 5 <= 2
// fails. The first test keeps size - offset from going below zero.
bool Fits(std::uint64_t offset, std::size_t n, std::uint64_t size) {
  return offset <= size && n <= size - offset;
}

}  // namespace

bool ByteSource::Read(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out,
                      const char* what, std::string* reason) {
  // Checked before the vector grows, so that a count read from a file never allocates past it.
  if (!Fits(offset, n, Size())) return ShortRead(offset, n, Size(), what, reason);
  out->resize(n);
  return ReadAt(offset, out->data(), n, what, reason);
}

FileByteSource::FileByteSource(const char* path) {
  stream_ = path ? FileOpen(path, "rb") : nullptr;
  if (!stream_) {
    openError_ = path ? std::strerror(errno) : "no file name";
    return;
  }
  long long size = FileGetStreamSize(stream_);
  // A size of 0 or a failed query counts as empty, so reads of one byte or more are refused.
  size_ = size > 0 ? std::uint64_t(size) : 0;
}

FileByteSource::~FileByteSource() {
  if (stream_) std::fclose(stream_);
}

bool FileByteSource::ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
                            std::string* reason) {
  if (!stream_ || !Fits(offset, n, size_)) return ShortRead(offset, n, size_, what, reason);
  // Seeks for every read, so calls do not depend on the position an earlier one left.
  if (fseeko(stream_, off_t(offset), SEEK_SET) != 0 || std::fread(out, 1, n, stream_) != n) {
    if (reason) *reason = std::string(what) + " cannot be read";
    return false;
  }
  return true;
}

bool MemoryByteSource::ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
                              std::string* reason) {
  if (!Fits(offset, n, size_)) return ShortRead(offset, n, size_, what, reason);
  // An empty source may have a null pointer, which memcpy must not be given even for 0 bytes.
  if (n) std::memcpy(out, data_ + offset, n);
  return true;
}

void ReadFixedText(ByteReader& in, char* out, std::size_t size, const char* what) {
  std::span<const std::uint8_t> bytes = in.Bytes(size, what);
  // When the reader yields no bytes the field is zeroed, so the caller still gets an empty text.
  if (bytes.empty()) return std::memset(out, 0, size), void();
  std::memcpy(out, bytes.data(), size);
  if (!std::memchr(out, 0, size))
    in.Fail(std::string(what) + " is not terminated within " + std::to_string(size) + " bytes");
  out[size - 1] = 0;
}

void WriteFixedText(ByteWriter& out, const char* text, std::size_t size) {
  // The size must be at least 1. In a field of 8, "abc" gives 3 bytes and 5 zeros; ten letters
  // give 7 bytes and 1 zero.
  std::size_t n = strnlen(text, size - 1);
  out.Bytes(text, n).Fill(size - n, 0);
}
