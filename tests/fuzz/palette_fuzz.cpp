// Palette files: a ".RGB" file for an even first byte, a ".CMY" one otherwise; every colour
// read is looked at.
#include "library/palette.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  if (size == 0) return 0;
  std::string path = FuzzWrite(data[0] % 2 ? "p.cmy" : "p.rgb",
                               {reinterpret_cast<const char*>(data) + 1, size - 1});
  ColourPalette palette;
  PalReadFile(&palette, path.c_str(), nullptr);
  FuzzCheck(PalGetCount(&palette) >= 0 && PalGetCount(&palette) <= kPalMaxColours,
            "colour count within the palette");
  for (int i = 0; i < PalGetCount(&palette); ++i) {
    SHORT r, g, b;
    PalGetColourRgb(&palette, i, &r, &g, &b);
    FuzzCheck(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255,
              "colour components 0-255");
  }
  return 0;
}
