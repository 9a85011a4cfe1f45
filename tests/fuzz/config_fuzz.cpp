// The settings file KESTROV.CFG, read from the configuration folder as at start; a block that
// was accepted must encode and decode to itself.
#include <cstring>
#include <fstream>

#include "app/startup/config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  char path[MAX_PATH];
  FuzzCheck(ConfigGetPath(path, sizeof path) != nullptr, "a settings path");
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  ConfigBlock block;
  if (!ConfigRead(&block)) return 0;
  BYTE once[kConfigBlockSize], twice[kConfigBlockSize];
  ConfigEncode(block, once);
  ConfigBlock again;
  std::string problem;
  FuzzCheck(ConfigDecode(once, &again, &problem), "an accepted block decodes again");
  ConfigEncode(again, twice);
  FuzzCheck(std::memcmp(once, twice, sizeof once) == 0, "an accepted block encodes to itself");
  return 0;
}
