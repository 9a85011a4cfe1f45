// Theme tables: the input is the table, then "=====" and the colour table it may name as
// "four.rgb", then "=====" and the pattern table "three.pat". Every theme is selected, its items
// looked up and shown, and the theme saved.
#include "layers/theme.h"
#include "library/drawstyle.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  auto parts = FuzzSplit(data, size, 3);
  const std::string path = FuzzWrite("t.dbf", parts[0]);
  FuzzWrite("four.rgb", parts.size() > 1 ? parts[1] : std::string_view());
  FuzzWrite("three.pat", parts.size() > 2 ? parts[2] : std::string_view());
  ThemeTable table;
  if (!ThemeReadTable(&table, (FuzzFolder() + "/t.asx").c_str(), path.c_str())) return 0;
  for (int theme = 0; theme < ThemeGetCount(&table); ++theme) {
    if (!ThemeLoadItems(&table, theme, FALSE)) continue;
    DrawStyle style;
    for (int n = 0; n < ThemeGetItemCount(&table); ++n) {
      const std::string key = ThemeGetItemKey(&table, n);
      FuzzCheck(ThemeLookupBrush(&table, key.c_str(), &style), "an item's own key is found");
      ThemeLookupPen(&table, key.c_str(), &style);
      ThemeGetItemDesc(&table, n, 0);
    }
    ThemeWriteDbf(&table, (FuzzFolder() + "/saved.dbf").c_str(), TRUE);
  }
  return 0;
}
