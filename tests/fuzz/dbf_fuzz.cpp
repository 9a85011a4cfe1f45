// dBase tables and their memo files: the input is the table, then "=====" and the memo file
// (either memo style). Every record, field and memo is read, and a selection is run.
#include <cstring>

#include "library/dbf.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  auto parts = FuzzSplit(data, size, 2);
  std::string path = FuzzWrite("t.dbf", parts[0]);
  FuzzWrite("t.dbt", parts.size() > 1 ? parts[1] : std::string_view());
  DbfFile table;
  int version = 0;
  if (DbfOpen(&table, path.c_str(), &version, TRUE)) {
    const int fields = DbfGetFieldCount(&table);
    char text[kDbfTextSize];
    DbfRewind(&table);
    while (DbfReadNext(&table, TRUE)) {
      for (int f = 0; f < fields; ++f) {
        DbfGetFieldText(&table, f, text);
        FuzzCheck(std::strlen(text) < sizeof text, "field text within its buffer");
        DbfGetFieldBool(&table, f);
        if (DbfIsMemoField(&table, f)) {
          DbfGetMemoLength(&table, f);
          DbfReadMemo(&table, f, "#|");
        }
      }
    }
    DbfReadLast(&table);
    if (fields > 0) {
      std::string selection = std::string(DbfGetFieldName(&table, 0)) + "~a";
      if (RecordNumberList* list = DbfSelectRecords(&table, selection.c_str()))
        RecListDelete(list, 1);
    }
  }
  DbfClose(&table);
  return 0;
}
