// libFuzzer entry for the intersection-table header reader: the first four bytes are the
// end-of-records offset an object file's header would give, the rest the file's bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "layers/shi.h"
#include "library/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::uint32_t offset = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                         std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
  MemoryByteSource source(data, size);
  ShiHeader header;
  std::string reason;
  ShiReadHeaderFrom(source, offset, &header, &reason);
  return 0;
}
