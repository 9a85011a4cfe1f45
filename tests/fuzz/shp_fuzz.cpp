// Shape main files from memory: the first byte chooses the storage (doubles, floats, words or
// bytes), the rest is the file. Every record is read, joined and skipped again.
#include "layers/shp.h"
#include "library/bytes.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  if (size < 1) return 0;
  static const char* const kNames[4] = {"f.shp", "f.sh4", "f.sh2", "f.sh1"};
  MemoryByteSource source(data + 1, size - 1);
  ShapeReader reader;
  if (!ShpOpenSource(&reader, &source, kNames[data[0] & 3])) return 0;
  for (int pass = 0; pass < 2; ++pass) {
    ShpRewind(&reader);
    while (ShpReadRecordHeader(&reader)) {
      if (!ShpReadRecordData(&reader, pass == 0)) break;
      ShpJoinParts(&reader);
      FuzzCheck(std::size_t(ShpGetPointCount(&reader)) <= reader.points.size(),
                "joined points within the buffer");
      FuzzCheck(ShpGetPointCount(&reader) <= std::int32_t(size), "points within the input");
    }
  }
  ShpClose(&reader);
  return 0;
}
