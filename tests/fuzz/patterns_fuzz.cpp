// Pattern tables: binary records (first byte odd, the second the record count asked for) or
// the text form. Every pattern gets a brush, and a table read from text must read back the same.
#include <cstdio>
#include <cstring>

#include "library/patterns.h"
#include "platform/gdi.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void Walk(const PatternTable& table) {
  for (int i = 0; i < SymPatternTableCount(&table); ++i) {
    BOOL inverted = FALSE;
    SymPatternTableFind(&table, SymPatternTableGetName(&table, i), &inverted);
    if (HBRUSH brush = SymPatternTableCreateBrush(&table, i)) DeleteObject(brush);
  }
}

// What is written as text reads back as the same records.
void CheckRoundTrip(const PatternTable& table) {
  if (SymPatternTableCount(&table) == 0) return;
  std::string path = FuzzFolder() + "/again.pat";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  BOOL written = SymPatternTableWriteText(&table, out, nullptr, nullptr);
  std::fclose(out);
  if (!written) return;
  PatternTable again;
  SymPatternTableReadTextFile(&again, path.c_str(), nullptr, nullptr);
  FuzzCheck(again.count == table.count, "text form reads back the same count");
  // The pixels are the low byte of each row; a text row longer than eight characters leaves
  // bits above them that the text form does not keep.
  for (int k = 0; k < table.count; ++k)
    for (int row = 0; row < kPatRows; ++row) {
      const int at = k * kPatRecordSize + 2 * row;
      FuzzCheck(again.records[at] == table.records[at], "text form reads back the same pixels");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  if (size < 2) return 0;
  const bool binary = data[0] % 2;
  std::string path = FuzzWrite("p.pat", {reinterpret_cast<const char*>(data) + 2, size - 2});
  PatternTable table;
  if (binary) {
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
      SymPatternTableReadBinary(&table, in, data[1]);
      std::fclose(in);
    }
  } else {
    const char* start = data[1] % 2 ? "#patterns" : nullptr;
    SymPatternTableReadTextFile(&table, path.c_str(), start, data[1] % 4 > 1 ? "#end" : nullptr);
  }
  Walk(table);
  // Binary records may carry bits the text form has no room for.
  if (!binary) CheckRoundTrip(table);
  return 0;
}
