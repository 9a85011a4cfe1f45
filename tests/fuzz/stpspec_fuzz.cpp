// libFuzzer entry for the stacked-profile spec files: the bytes are the file's text, read
// against a survey of three lines of 800, 300 and 500 records.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "survey_lines/stp_print.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> records = {800, 300, 500};
  StpSpec spec;
  StpSpecError error;
  if (StpParseSpec(std::string_view(reinterpret_cast<const char*>(data), size), records, &spec,
                   &error)) {
    for (const StpSpecSection& s : spec.sections)
      for (const StpSpecNode& n : s.nodes)
        if (n.line < 0 || n.line >= 3 || n.first < 0 || n.first > n.last ||
            n.last >= records[size_t(n.line)])
          std::abort();
  } else if (error.fileLine < 1 || error.message.empty()) {
    std::abort();
  }
  return 0;
}
