// Pick-action texts and information files: the input is an action text, then "=====" and a
// ".aoi" file beside the layer. The text is parsed (counts and kinds must agree), its menu
// lines built, and the sections of its info actions read, with and without an error stream.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/pick/pick_actions.h"
#include "library/msg.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  auto parts = FuzzSplit(data, size, 2);
  const std::string text(parts.empty() ? std::string_view() : parts[0]);
  const std::string layer = FuzzWrite("layer.bob", "");
  const std::string aoi = FuzzWrite("layer.aoi", parts.size() > 1 ? parts[1] : std::string_view());
  PickActionList list;
  const int n = PickActionsParse(&list, layer.c_str(), std::string(text.c_str()).c_str());
  FuzzCheck(n == -1 || (n > 0 && n == int(list.actions.size()) && n == list.count),
            "count agrees with the actions");
  if (n <= 0) return 0;
  PickActionsBuildMenu(&list, "Choices are:", 1000);
  int reads = 0;
  static FILE* errors = std::fopen("/dev/null", "w");
  for (const PickAction& a : list.actions) {
    FuzzCheck(a.kind >= -1 && a.kind <= 8, "a known kind");
    FuzzCheck(!PickActionMenuText(a).empty(), "a menu line");
    if (a.kind != 0 || reads++ >= 4) continue;
    for (FILE* stream : {errors, static_cast<FILE*>(nullptr)}) {
      LPSTR section = AoiReadSection(nullptr, aoi.c_str(), a.key.c_str(), "fuzz", stream);
      FuzzCheck(!section || section[0] == '#', "a section starts with its id");
      MemFree(section);
    }
  }
  PickActionsClear(&list);
  return 0;
}
