// The grid's palette and level files: the first byte picks ".RGB" or ".CMY" and the colour count
// the levels are read for; colours are read with a table and counted without, and any levels
// read must be finite and increasing.
#include <cmath>

#include "library/palette.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  if (size == 0) return 0;
  std::string_view bytes{reinterpret_cast<const char*>(data) + 1, size - 1};
  std::string path = FuzzWrite(data[0] % 2 ? "g.cmy" : "g.rgb", bytes);
  LONG count = -1;
  COLORREF colours[kPalMaxColours];
  BOOL ok = PalReadPaletteFile(path.c_str(), &count, colours);
  FuzzCheck(ok ? count >= 1 && count <= kPalMaxColours : count == 0, "palette count");
  LONG counted = -1;
  FuzzCheck(PalReadPaletteFile(path.c_str(), &counted, nullptr) == ok && counted == count,
            "counting agrees with reading");

  LONG wanted = 2 + data[0] % 255;  // 2 ... 256 colours
  std::string levelsPath = FuzzWrite("g.lvl", bytes);
  float levels[kPalMaxColours];
  if (PalReadLevelsFile(levelsPath.c_str(), wanted, levels)) {
    for (LONG i = 0; i + 1 < wanted; ++i) {
      FuzzCheck(std::isfinite(levels[i]), "levels finite");
      FuzzCheck(i == 0 || levels[i] > levels[i - 1], "levels increasing");
    }
  }
  return 0;
}
