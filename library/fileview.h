// A file's bytes for a reader that walks much of a large file: mapped read-only where the
// system allows, so that the walk reads them where they lie instead of copying them, and read
// from the file otherwise. A file shortened by another program while it is mapped does not end
// the program: its lost pages read as zeros and Shrank() says so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "library/bytes.h"

class FileView final : public ByteSource {
 public:
  // Opened through FileOpen (stored names are found in any letter case); with map false, or
  // when the file cannot be mapped, bytes come only through ReadAt.
  explicit FileView(const char* path, bool map = true);
  ~FileView() override;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  bool IsOpen() const { return stream_ != nullptr; }
  const std::string& OpenError() const { return openError_; }
  std::uint64_t Size() const override { return size_; }
  // Copies from the mapping or reads the file; fails once the mapped file has shrunk.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
              std::string* reason) override;

  // The whole file, or null when it is not mapped.
  const std::uint8_t* Data() const { return data_; }
  // Asks for the pages of [offset, offset + n) to be mapped now, in one step rather than a
  // fault at a time, as a walk over them is about to begin.
  void WillRead(std::uint64_t offset, std::uint64_t n) const;
  // True once a mapped page was found gone (the file was shortened since it was opened).
  bool Shrank() const;

 private:
  FILE* stream_ = nullptr;
  std::uint64_t size_ = 0;
  std::string openError_;
  const std::uint8_t* data_ = nullptr;
  int slot_ = -1;  // in the table the bus-error handler looks faults up in
};
