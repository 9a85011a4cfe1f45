// Little-endian fields and where readers get their bytes: the checked reader and writer and the
// range check (from platform/bytes.h, which the platform shares), and the byte sources, a file
// or bytes in memory, so that tests and fuzz targets feed a reader without touching the disk.
// Every binary reader goes through these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bytes.h"

// Random access to the bytes a reader works on. A read that cannot be made whole fails with
// the reason and copies nothing.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // The n bytes at `offset` into `out`; false with the reason ("what needs 40 bytes at offset
  // 14, 6 remain") when they are not all there.
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
                      std::string* reason) = 0;
  // n bytes at `offset` into a vector resized to fit.
  bool Read(std::uint64_t offset, std::size_t n, std::vector<std::uint8_t>* out, const char* what,
            std::string* reason);
};

// A file opened through FileOpen (so stored names are found in any letter case).
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const char* path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;
  // False when the file could not be opened; OpenError then says why.
  bool IsOpen() const { return stream_ != nullptr; }
  const std::string& OpenError() const { return openError_; }
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
              std::string* reason) override;

 private:
  FILE* stream_ = nullptr;
  std::uint64_t size_ = 0;
  std::string openError_;
};

// Bytes in memory, not owned.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
              std::string* reason) override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A fixed text field of size bytes. One without its terminator fails the reader (a damaged
// file, named by what); the last byte is forced to it all the same, so the text always ends.
void ReadFixedText(ByteReader& in, char* out, std::size_t size, const char* what = "a text");
// The text cut to size - 1 bytes, the rest of the field zeros.
void WriteFixedText(ByteWriter& out, const char* text, std::size_t size);
