// libFuzzer entry for the stacked profiles' crossing reader: the first four bytes are the
// end-of-items offset an object file's header would give, the rest the file's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "library/bytes.h"
#include "survey_lines/stp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::uint32_t offset = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                         std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
  MemoryByteSource source(data, size);
  std::vector<StpCrossing> out;
  std::string reason;
  StpReadCrossings(source, offset, 1, {0, 1, 2}, 3, 4, &out, &reason);
  return 0;
}
