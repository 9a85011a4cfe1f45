// What the survey-line-data sources share: a byte source over an open stream and the line
// read that both families of routines make.
#pragma once

#include <cstdio>
#include <string>

#include "library/bytes.h"
#include "survey_lines/sld.h"

// Over a stream it does not own; the size is taken when made. A stream opened for reading
// only is read in sequence without seeking; one open for update may be written by its owner
// between reads, so every read seeks.
class SldStreamSource final : public ByteSource {
 public:
  SldStreamSource(FILE* stream, bool readOnly);
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n, const char* what,
              std::string* reason) override;

 private:
  FILE* stream_;
  bool readOnly_;
  std::uint64_t size_ = 0;
  std::uint64_t at_ = ~std::uint64_t(0);  // where the stream stands, when known
};

// Where a file's line records lie and what a line is checked against.
struct SldLineLayout {
  std::uint16_t major = 3;
  const SldHeader* header = nullptr;
  std::int32_t slotsPerRecord = 0;
  std::int64_t lineRecordsOffset = 0;
};

// index >= 0: the index-th record; negative: the record at *position. *position then stands
// after it. FALSE, with the reason, on a short read or a line that fails its check.
BOOL SldReadLineRecord(ByteSource& source, const SldLineLayout& layout, int index,
                       std::uint64_t* position, SldLine* out, std::string* reason);
// n x m floats at offset into buffer (little-endian in the file).
BOOL SldReadFloatsAt(ByteSource& source, std::uint64_t offset, float* buffer, std::int64_t count,
                     std::string* reason);
