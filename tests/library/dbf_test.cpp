// Reading dBase tables and memos: tables written by GDAL and python3-dbf, version bytes,
// field texts, and a clean refusal of every damaged fixture.
#include "library/dbf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace fs = std::filesystem;

namespace {

// Checks reading of dBase tables: opening, walking records, field texts, yes/no values and memos.
// The tests share a fixture with one table object, which is closed after each test. Tables come
// from stored fixtures, are written on the spot with DbfWriter, or are copies with single bytes
// changed. Refusals show a message box, so a test queues its answer before the call that raises
// it. After a refused open the table object must act as closed and be ready for the next open.
std::string Fixture(const std::string& name) {
  return std::string(KESTROV_TEST_DATA) + "/dbf/" + name;
}

// Holds the table and version that the tests work on. Answers are cleared before each test, and
// one left over at the end fails it, since the box it was meant for did not appear.
class DbfRead : public ::testing::Test {
 protected:
  void SetUp() override { TestClearAnswers(); }
  void TearDown() override {
    // Runs also after tests that closed the table themselves or had their open refused, so closing
    // twice must do no harm.
    DbfClose(&table_);
    EXPECT_EQ(TestPendingAnswers(), 0);
  }
  void Open(const std::string& name) {
    ASSERT_TRUE(DbfOpen(&table_, Fixture(name).c_str(), &version_, TRUE));
  }
  // Reads the record and the field in one call. It uses EXPECT because the ASSERT macros return
  // without a value, which a function returning a string can't do.
  std::string Text(LONG record, int field) {
    char text[kDbfTextSize];
    EXPECT_TRUE(DbfGetRecordFieldText(&table_, record, field, text));
    return text;
  }
  DbfFile table_;
  // Starts at 99, a value no test expects, so an open that leaves it unwritten is noticed.
  int version_ = 99;
};

TEST_F(DbfRead, TableWrittenByGdal) {
  Open("survey.dbf");
  EXPECT_EQ(version_, -1);  // a version is reported only when it is not ours
  EXPECT_TRUE(DbfIsReadOnly(&table_));
  EXPECT_EQ(DbfGetFieldCount(&table_), 5);
  EXPECT_EQ(DbfGetRecordCount(&table_), 4);
  // The leading 1 is the deletion mark in front of each record; the rest are the widths of the
  // five fields.
  EXPECT_EQ(DbfGetRecordLength(&table_), 1 + 10 + 8 + 8 + 12 + 4);
  EXPECT_EQ(DbfGetLongestFieldLength(&table_), 12);
  EXPECT_EQ(DbfGetLongestNameLength(&table_), 8);
  // Names match without regard to case but only as a whole: "NORTH" does not find the northing
  // field.
  EXPECT_EQ(DbfFindField(&table_, "northing"), 3);
  EXPECT_EQ(DbfFindField(&table_, "NORTH"), -1);
  EXPECT_STREQ(DbfGetFieldName(&table_, 2), "AMOUNT");
  // An index outside the fields gives a neutral value for each getter: an empty name, type 0 or
  // length -1.
  EXPECT_STREQ(DbfGetFieldName(&table_, 5), "");
  EXPECT_EQ(DbfGetFieldType(&table_, 2), 'N');
  EXPECT_EQ(DbfGetFieldType(&table_, -1), 0);
  EXPECT_EQ(DbfGetFieldLength(&table_, 9), -1);

  // Numbers lose trailing zeros but never a digit; quotes and blanks go.
  EXPECT_EQ(Text(0, 0), "SMITH");
  EXPECT_EQ(Text(0, 1), "abc");
  EXPECT_EQ(Text(0, 2), "12.5");
  EXPECT_EQ(Text(0, 3), "5234567.12");
  EXPECT_EQ(Text(0, 4), "12");
  EXPECT_EQ(Text(1, 3), "456789.12");
  EXPECT_EQ(Text(2, 2), "-0.5");
  EXPECT_EQ(Text(2, 3), "0");
  // Record -1 gives an empty text and leaves the current record at 2, the last one read above.
  EXPECT_EQ(Text(-1, 0), "");
  EXPECT_EQ(DbfGetRecordNumber(&table_), 2);

  // The old text must be gone after the failure, so that a caller who ignores the result does not
  // show a stale value.
  char text[kDbfTextSize] = "old";
  EXPECT_FALSE(DbfGetFieldText(&table_, 5, text));
  EXPECT_STREQ(text, "");
}

TEST_F(DbfRead, WalkSeekAndDeletionMarks) {
  Open("survey.dbf");
  LONG seen = 0;
  DbfRewind(&table_);
  EXPECT_EQ(DbfGetRecordNumber(&table_), -1);
  // The second argument switches between 0 and 1 from record to record; the walk must go the same
  // way with both.
  while (DbfReadNext(&table_, seen % 2)) {
    EXPECT_EQ(DbfGetRecordNumber(&table_), seen);
    EXPECT_FALSE(DbfIsDeleted(&table_));
    ++seen;
  }
  EXPECT_EQ(seen, 4);
  EXPECT_TRUE(DbfReadLast(&table_));
  EXPECT_EQ(DbfGetRecordNumber(&table_), 3);
  EXPECT_FALSE(DbfReadRecord(&table_, 4, TRUE));
  EXPECT_FALSE(DbfReadRecord(&table_, -2, TRUE));
  EXPECT_TRUE(DbfSeekRecord(&table_, 1));
  EXPECT_TRUE(DbfReadNext(&table_, TRUE));
  EXPECT_EQ(Text(1, 0), "Jones");
  // Position -1 can be sought, but the read after it fails. That differs from DbfRewind, after
  // which the number is also -1 and the walk starts at record 0.
  EXPECT_TRUE(DbfSeekRecord(&table_, -1));
  EXPECT_FALSE(DbfReadNext(&table_, TRUE));
  EXPECT_FALSE(DbfSeekRecord(&table_, 4));
  EXPECT_FALSE(DbfSeekRecord(&table_, -2));
  // Record -1 is a new, blank record.
  EXPECT_TRUE(DbfReadRecord(&table_, -1, TRUE));
  char text[kDbfTextSize];
  EXPECT_TRUE(DbfGetFieldText(&table_, 0, text));
  EXPECT_STREQ(text, "");
}

TEST_F(DbfRead, BooleansAndNames) {
  // The process number in the name keeps test runs at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("kestrov-dbfbool-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "flags.dbf").string();
  DbfWriter writer;
  DbfFieldSpec spec[] = {{'C', "FLAG", 14}};
  ASSERT_TRUE(DbfWriterCreate(&writer, path.c_str(), 1, spec));
  const char* values[] = {"", "y", "T", "1", "n", "yes", "0", "  t  ", "averylongvalue"};
  for (const char* v : values) {
    DbfWriterSetField(&writer, 0, v);
    ASSERT_TRUE(DbfWriterAppend(&writer));
  }
  ASSERT_TRUE(DbfWriterClose(&writer));
  ASSERT_TRUE(DbfOpen(&table_, path.c_str(), nullptr, TRUE));
  // An empty field counts as true. Otherwise a single y, t or 1 in either case does, once the
  // blanks around it are gone; "yes" is longer than one letter and is false.
  const BOOL expected[] = {TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE};
  for (LONG i = 0; i < 9; ++i) {
    ASSERT_TRUE(DbfReadRecord(&table_, i, TRUE));
    EXPECT_EQ(DbfGetFieldBool(&table_, 0), expected[i]) << values[i];
  }
  char name[kDbfMaxNameLength + 1];
  // Works on the record the loop read last, number 8, whose 14 letters are cut to the ten that a
  // field name can have.
  EXPECT_TRUE(DbfGetFieldTextAsName(&table_, 0, name));
  EXPECT_STREQ(name, "averylongv");
  DbfClose(&table_);
  fs::remove_all(dir);
}

TEST_F(DbfRead, NumbersKeepEveryDigitAndFitTheirField) {
  fs::path dir = fs::temp_directory_path() / ("kestrov-dbfnum-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "numbers.dbf").string();
  DbfWriter writer;
  DbfFieldSpec spec[] = {{'N', "N", 14}, {'F', "F", 20}, {'N', "SHORT", 3}, {'C', "C", 14}};
  // Each row names the field to fill, the text put into it and the text expected back. Only
  // numeric fields are reformatted: 12.50 loses its zero in an N field and keeps it in a C field.
  // A numeric field full of asterisks is no number and comes back as it is.
  const struct {
    int field;
    const char* stored;
    const char* read;
  } cases[] = {
      {0, "         12.50", "12.5"},
      {0, "            12", "12"},
      {0, "    5234567.12", "5234567.12"},
      {0, "0.1", "0.1"},
      {0, "       1.0E+03", "1000"},
      {0, "**************", "**************"},
      {1, "  1234567890123.4567", "1234567890123.4567"},  // past what 15 digits hold
      {1, "3", "3"},
      {1, "  -0.000001", "-1e-06"},
      {2, "1e5", "1e5"},  // 100000 would not fit the field
      {3, "12.50", "12.50"},
      {3, "\"  quoted \"", "quoted"},
  };
  ASSERT_TRUE(DbfWriterCreate(&writer, path.c_str(), 4, spec));
  // Case i becomes record i, which is what lets the loop below find its record by the index alone.
  for (const auto& c : cases) {
    DbfWriterSetField(&writer, c.field, c.stored);
    ASSERT_TRUE(DbfWriterAppend(&writer));
  }
  ASSERT_TRUE(DbfWriterClose(&writer));
  ASSERT_TRUE(DbfOpen(&table_, path.c_str(), nullptr, TRUE));
  for (LONG i = 0; i < LONG(std::size(cases)); ++i)
    EXPECT_EQ(Text(i, cases[i].field), cases[i].read) << i;
  DbfClose(&table_);
  fs::remove_all(dir);
}

TEST_F(DbfRead, VersionBytes) {
  fs::path dir = fs::temp_directory_path() / ("kestrov-dbfver-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string path = (dir / "v.dbf").string();
  const struct {
    unsigned char byte;
    int version;
    bool opens;
  } cases[] = {
      {0x03, -1, true}, {0x83, -1, true}, {0x8B, -1, true}, {0x30, 0, false}, {0xF5, -3, false}};
  // The versions in the refused rows match the low three bits of the byte read as a signed number:
  // 0x30 gives 0, and 0xF5 gives 5 - 8 = -3. The accepted bytes 0x03, 0x83 and 0x8B all have 3 in
  // those bits and report -1.
  for (const auto& c : cases) {
    fs::copy_file(Fixture("survey.dbf"), path, fs::copy_options::overwrite_existing);
    {
      // Opening for both input and output keeps the rest of the file, where output alone would
      // empty it. The block closes the stream, so the new byte is on disk before the table is
      // opened.
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.put(char(c.byte));
    }
    // Queued only for rows that are refused: an answer for a table that opens would still be
    // pending at the end and fail the test.
    if (!c.opens) TestAnswerMessageBox(IDOK, "can't open " + path);
    int version = 99;
    EXPECT_EQ(DbfOpen(&table_, path.c_str(), &version, FALSE), c.opens ? TRUE : FALSE);
    EXPECT_EQ(version, c.version) << int(c.byte);
    EXPECT_EQ(DbfGetFieldCount(&table_), c.opens ? 5 : -1);
    // FALSE holds for both outcomes, after a writable open and after a refused one.
    EXPECT_EQ(DbfIsReadOnly(&table_), FALSE);
    DbfClose(&table_);
  }
  fs::remove_all(dir);
}

TEST_F(DbfRead, DamagedFilesAreRefusedWithTheirName) {
  const struct {
    const char* file;
    const char* reason;
    int version = -1;  // only a foreign version byte is reported as a version
  } cases[] = {
      {"damaged_version_0x30.dbf", "unsupported table version byte 0x30", 0},
      {"damaged_header_length_short.dbf", "header length 20"},
      {"damaged_header_length_past_end.dbf", "header length 4000"},
      {"damaged_record_length_zero.dbf", "record length 0"},
      {"damaged_field_past_record.dbf", "field 2 runs past the record length 12"},
      {"damaged_count_past_end.dbf", "1000 records of 12 bytes"},
      {"damaged_count_huge.dbf", "4294967295 records of 12 bytes"},
      {"damaged_truncated_header.dbf", "the file is too short"},
      {"damaged_not_a_table.dbf", ""},
  };
  // The box must name the file and the damage. The last row has an empty reason, so only the file
  // name is expected there.
  for (const auto& c : cases) {
    std::string path = Fixture(c.file);
    TestAnswerMessageBox(IDOK, "can't open " + path + "\n" + c.reason);
    int version = 99;
    EXPECT_FALSE(DbfOpen(&table_, path.c_str(), &version, TRUE)) << c.file;
    EXPECT_EQ(version, c.version) << c.file;
    // A refused table answers like a closed one: no field count, and reads and writes that fail.
    // The next round opens the same object without a close in between.
    EXPECT_EQ(DbfGetFieldCount(&table_), -1);
    EXPECT_FALSE(DbfReadNext(&table_, TRUE));
    EXPECT_FALSE(DbfWriteRecord(&table_, TRUE));
  }
  // A missing file: the look-up box, then the open box.
  TestAnswerMessageBox(IDOK, "can't find input DBF file");
  TestAnswerMessageBox(IDOK, "can't open");
  int version = 99;
  EXPECT_FALSE(DbfOpen(&table_, Fixture("missing.dbf").c_str(), &version, TRUE));
  EXPECT_EQ(version, -1);
}

TEST_F(DbfRead, MemosWithoutBlockHeaders) {
  Open("MEMO_PLAIN.DBF");  // names from DOS machines: the table and its memo file in any case
  EXPECT_TRUE(DbfIsMemoField(&table_, 1));
  EXPECT_FALSE(DbfIsMemoField(&table_, 0));
  ASSERT_TRUE(DbfReadRecord(&table_, 0, TRUE));
  EXPECT_EQ(DbfGetMemoLength(&table_, 1), 10);
  EXPECT_STREQ(DbfReadMemo(&table_, 1, "|"), "first memo");
  ASSERT_TRUE(DbfReadRecord(&table_, 1, TRUE));
  EXPECT_EQ(DbfGetMemoLength(&table_, 1), 600);
  EXPECT_EQ(std::string(DbfReadMemo(&table_, 1, nullptr)), std::string(600, 'x'));
  ASSERT_TRUE(DbfReadRecord(&table_, 2, TRUE));
  // Without a format the memo comes back as stored. With "#|" the leading bar goes, the line break
  // becomes a blank and the bar between the words becomes a line break.
  EXPECT_STREQ(DbfReadMemo(&table_, 1, nullptr), "|one\r\ntwo|three");
  EXPECT_STREQ(DbfReadMemo(&table_, 1, "#|"), "one two\r\nthree");
  ASSERT_TRUE(DbfReadRecord(&table_, 3, TRUE));
  // An empty memo is an empty string of length 0. Null is kept for a field that leads to no memo,
  // as the last two checks show.
  EXPECT_STREQ(DbfReadMemo(&table_, 1, "|"), "");
  EXPECT_EQ(DbfGetMemoLength(&table_, 1), 0);
  // A field that holds no block number has no memo.
  EXPECT_EQ(DbfOpenMemo(&table_, 0, FALSE), nullptr);
  EXPECT_EQ(DbfReadMemo(&table_, 0, nullptr), nullptr);
}

TEST_F(DbfRead, MemosWithBlockHeaders) {
  Open("memo_headed.dbf");
  const struct {
    LONG record;
    LONG length;
    const char* start;
  } cases[] = {
      {0, 13, "with a header"}, {1, 0, ""}, {2, 70000, "yyyy"},  // past 64 KB, not cut
      {3, -1, nullptr},                                          // a length below its own header
      {4, -1, nullptr},  // a length past the end of the file
      {5, -1, nullptr},  // a block outside the file
  };
  // Length and text must agree: where the length is -1 the memo is null, and an empty memo has
  // length 0 and a text.
  for (const auto& c : cases) {
    ASSERT_TRUE(DbfReadRecord(&table_, c.record, TRUE));
    EXPECT_EQ(DbfGetMemoLength(&table_, 1), c.length) << c.record;
    LPCSTR memo = DbfReadMemo(&table_, 1, nullptr);
    if (!c.start) {
      EXPECT_EQ(memo, nullptr) << c.record;
      continue;
    }
    ASSERT_NE(memo, nullptr) << c.record;
    // The size is taken up to the first zero byte, so a memo of 70000 bytes that was cut or broken
    // by a zero would fail here. The text itself is compared in its first four characters only.
    EXPECT_EQ(std::string(memo).size(), size_t(c.length));
    EXPECT_EQ(std::string(memo).substr(0, 4), std::string(c.start).substr(0, 4));
  }
  ASSERT_TRUE(DbfReadRecord(&table_, 0, TRUE));
  FILE* memo = DbfOpenMemo(&table_, 1, TRUE);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(ftell(memo), 512);
  // The stream belongs to the caller, who closes it apart from the table.
  std::fclose(memo);
}

// Every byte of a table's header and first record changed in turn: each open either refuses
// the file with a box or gives texts, memos and selections from inside the file.
TEST_F(DbfRead, ChangedBytesNeverReachOutsideTheFile) {
  fs::path dir = fs::temp_directory_path() / ("kestrov-dbfmut-" + std::to_string(getpid()));
  fs::create_directories(dir);
  int boxes = 0;
  // Which changes lead to a refusal is not known beforehand, so no answers can be queued. The
  // handler takes the boxes and counts them instead.
  TestSetFailureHandler([&](const std::string&) { ++boxes; });
  for (const char* name : {"survey", "memo_headed"}) {
    std::string source = Fixture(std::string(name) + ".dbf");
    std::string path = (dir / (std::string(name) + ".dbf")).string();
    // Copied once, before the loops, because only the table is changed and the memo file stays as
    // it was.
    if (fs::exists(Fixture(std::string(name) + ".dbt")))
      fs::copy_file(Fixture(std::string(name) + ".dbt"), dir / (std::string(name) + ".dbt"),
                    fs::copy_options::overwrite_existing);
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // For the survey table 260 bytes are enough: 32 + 5 * 32 + 1 = 193 for the header and 43 for
    // the first record make 236. A shorter file is changed up to its end.
    size_t span = std::min(bytes.size(), size_t(260));
    int opened = 0;
    for (size_t at = 0; at < span; ++at) {
      for (unsigned char value : {0x00, 0x0D, 0x7F, 0xFF}) {
        std::string changed = bytes;
        changed[at] = char(value);
        // The unnamed stream is closed at the end of this statement, so the whole changed table is
        // written before it is opened.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
        if (!DbfOpen(&table_, path.c_str(), nullptr, TRUE)) continue;
        ++opened;
        char text[kDbfTextSize];
        while (DbfReadNext(&table_, TRUE)) {
          for (int f = 0; f < DbfGetFieldCount(&table_); ++f) {
            ASSERT_TRUE(DbfGetFieldText(&table_, f, text));
            // Whatever length the changed header gives a field, its text must not be longer than
            // that.
            ASSERT_LE(std::strlen(text), size_t(DbfGetFieldLength(&table_, f)));
            // Called for each field, memo or not, with the results ignored: a changed block number
            // may well give -1 or null, and the calls only have to come back.
            DbfGetMemoLength(&table_, f);
            DbfReadMemo(&table_, f, "|");
          }
        }
        // A change in the field name can make the selection fail, so the list passed on may be
        // null.
        RecListDelete(DbfSelectRecords(&table_, "NAME~m"), 1);
        DbfClose(&table_);
      }
    }
    // Keeps the test from passing emptily: if nearly all changed tables were refused, the reads
    // above would hardly run. With 260 bytes and four values there are 1040 tries.
    EXPECT_GT(opened, 100) << name;
  }
  // The handler refers to the local counter, so it has to be removed before this function returns.
  TestSetFailureHandler(nullptr);
  TestClearAnswers();
  EXPECT_GT(boxes, 0);
  fs::remove_all(dir);
}

}  // namespace
