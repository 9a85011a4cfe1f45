// Selections of dBase records and record-number lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/dbf.h"
#include "platform/testing/answers.h"

namespace {

// Checks how a selection text such as "Name=smith" or "#3" is parsed, formatted back and turned
// into a list of record numbers, and how the cursor of such a list moves. The parsing cases need
// no table, while the selecting cases run against one survey table opened read-only. Texts count
// records from 1 and lists count them from 0. The cursor test builds its list by hand and fills it
// to its limit.
std::string Fixture(const std::string& name) {
  return std::string(KESTROV_TEST_DATA) + "/dbf/" + name;
}

// Copies just the first count entries, since the storage behind a list can be larger than the part
// in use.
std::vector<LONG> Entries(const RecordNumberList* list) {
  return std::vector<LONG>(list->entries.begin(), list->entries.begin() + list->count);
}

TEST(DbfSelection, ParseAndFormat) {
  const struct {
    const char* text;
    bool valid;
    SHORT kind;
    const char* field;
    const char* value;
    LONG number;
    const char* formatted;
  } cases[] = {
      {"Name==smith", true, kDbfSelectFirst, "Name", "smith", 0, "Name==smith"},
      {"Name = smith", true, kDbfSelectEqual, "Name", "smith", 0, "Name=smith"},
      {"Name~ mit ", true, kDbfSelectContains, "Name", "mit ", 0, "Name~mit "},
      {"a~b=c", true, kDbfSelectEqual, "a~b", "c", 0, "a~b=c"},
      {"#3", true, kDbfSelectNumber, "", "", 3, "#3"},
      {"#-1", true, kDbfSelectNewRecord, "", "", -1, "#-1"},
      {"#0", false, 0, "", "", 0, nullptr},
      {"#-2", false, 0, "", "", 0, nullptr},
      {"#x", false, 0, "", "", 0, nullptr},
      {"Name smith", false, 0, "", "", 0, nullptr},
  };
  // Blanks around the operator go, but those at the end of the value stay, as in "mit ". In
  // "a~b=c" the equals sign splits the text although the tilde comes first.
  for (const auto& c : cases) {
    // The parser gets a copy, so the literal that DbfIsValidSelection reads next is unchanged
    // whatever the parser does to its text.
    std::string text = c.text;
    DbfSelection s;
    EXPECT_EQ(DbfParseSelection(text.data(), &s), c.valid ? TRUE : FALSE) << c.text;
    EXPECT_EQ(DbfIsValidSelection(c.text), c.valid ? TRUE : FALSE) << c.text;
    // Refused rows have a null formatted text, which must not reach the string comparison below.
    if (!c.valid) continue;
    EXPECT_EQ(s.kind, c.kind) << c.text;
    EXPECT_EQ(s.field, c.field) << c.text;
    EXPECT_EQ(s.value, c.value) << c.text;
    // Zero marks the rows that select by field, where the number is left unchecked; no valid row
    // has number 0, as "#0" is refused.
    if (c.number) {
      EXPECT_EQ(s.number, c.number) << c.text;
    }
    std::string formatted;
    DbfFormatSelection(&s, &formatted);
    EXPECT_EQ(formatted, c.formatted);
  }
}

TEST(DbfSelection, SelectRecords) {
  TestClearAnswers();
  DbfFile table;
  ASSERT_TRUE(DbfOpen(&table, Fixture("survey.dbf").c_str(), nullptr, TRUE));
  // Names: SMITH, Jones, smithers, Smith.
  const struct {
    const char* text;
    bool list;
    std::vector<LONG> entries;
  } cases[] = {
      {"Name==smith", true, {0}},
      {"Name=smith", true, {0, 3}},
      {"NAME~MIT", true, {0, 2, 3}},
      {"name~mit", true, {0, 2, 3}},
      {"Amount=12.5", true, {0}},
      {"Name=nobody", true, {}},
      {"#3", true, {2}},
      {"#4", true, {3}},
      {"#5", false, {}},
      {"#-1", true, {-1}},
      {"#0", false, {}},
      {"Missing=x", false, {}},
  };
  // "==" stops at the first match, "=" takes each equal record and "~" looks inside the text, all
  // without regard to case. No match gives an empty list, but an unknown field or a number past
  // the table gives null: "#4" is entry 3, and "#5" fails with four records.
  for (const auto& c : cases) {
    RecordNumberList* list = DbfSelectRecords(&table, c.text);
    EXPECT_EQ(list != nullptr, c.list) << c.text;
    if (list) {
      EXPECT_EQ(Entries(list), c.entries) << c.text;
    }
    // Runs for refused rows as well, so a null list must be accepted. The 1 goes with lists handed
    // out by pointer; a list on the stack is given 0.
    RecListDelete(list, 1);
  }
  EXPECT_TRUE(DbfCheckSelection(&table, "count=3"));
  // The check does not compare the number with the record count: "#9" passes although the table
  // has four records.
  EXPECT_TRUE(DbfCheckSelection(&table, "#9"));
  EXPECT_FALSE(DbfCheckSelection(&table, "Missing=x"));
  EXPECT_FALSE(DbfCheckSelection(&table, "nothing"));
  DbfClose(&table);
}

TEST(RecordNumberListTest, CursorAndLimit) {
  RecordNumberList list;
  // The cursor of a new list stands before the first entry. The current entry then reads as 0,
  // which is also a valid record number, so the position has to tell the two apart.
  EXPECT_EQ(RecListGetPosition(&list), -1);
  EXPECT_FALSE(RecListNext(&list));
  EXPECT_EQ(RecListGetCurrent(&list), 0);
  // Doubled values keep entry and position apart: position 1 holds 2.
  for (LONG i = 0; i < kRecListMaxCount; ++i) ASSERT_TRUE(RecListAppend(&list, i * 2));
  EXPECT_FALSE(RecListAppend(&list, 1));
  EXPECT_EQ(RecListGetCount(&list), 16382);
  EXPECT_EQ(list.capacity % 20, 0);
  EXPECT_TRUE(RecListNext(&list));
  EXPECT_TRUE(RecListAtStart(&list));
  // A failed step back leaves the cursor on entry 0, so the next step forward reaches entry 1.
  EXPECT_FALSE(RecListPrev(&list));
  EXPECT_TRUE(RecListNext(&list));
  EXPECT_EQ(RecListGetCurrent(&list), 2);
  EXPECT_TRUE(RecListPrev(&list));
  EXPECT_EQ(RecListGetPosition(&list), 0);
  // The step that fails at the end leaves the cursor on the last entry instead of moving past it.
  while (RecListNext(&list)) {
  }
  EXPECT_TRUE(RecListAtEnd(&list));
  EXPECT_EQ(RecListGetCurrent(&list), 2 * (kRecListMaxCount - 1));
  RecListRewind(&list);
  EXPECT_EQ(RecListGetPosition(&list), -1);
  RecListDelete(&list, 0);
  EXPECT_EQ(RecListGetCount(&list), 0);
}

}  // namespace
