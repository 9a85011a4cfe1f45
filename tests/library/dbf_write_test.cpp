// Updating dBase tables in place and creating new ones, checked by shapelib's dbfdump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "library/dbf.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/run_tool.h"

namespace fs = std::filesystem;

namespace {

// Checks changes to existing dBase tables and the making of new ones. Each test works in its own
// temporary directory, on copies of fixtures or on tables made there, and reads the result back
// through the library. The outside tools dbfdump and ogrinfo then read some of the same files,
// which catches mistakes that the library's reader and writer have in common. Without those tools
// the library's own checks still count.
std::string Fixture(const std::string& name) {
  return std::string(KESTROV_TEST_DATA) + "/dbf/" + name;
}

// Looks in three fixed directories and not along PATH, and takes a tool only if it may be run.
bool HaveTool(const char* tool) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + tool).c_str(), X_OK) == 0) return true;
  return false;
}

std::string DbfDump(const std::string& path) { return RunOutsideTool({"dbfdump", path}).out; }

// Gives each test an empty directory. It is removed before the test too, since a run that was
// broken off may have left one under the same process number.
class DbfWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    TestClearAnswers();
    dir_ = fs::temp_directory_path() / ("kestrov-dbfwrite-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The table is closed before its directory goes, also when a failed check ended the test
    // early.
    DbfClose(&table_);
    fs::remove_all(dir_);
    EXPECT_EQ(TestPendingAnswers(), 0);
  }
  // Tests write to the copy, so the stored fixture stays as it is. Copying one fixture twice in a
  // test fails, because copy_file does not replace a file unless told to.
  std::string Copy(const std::string& fixture) {
    std::string path = (dir_ / fixture).string();
    fs::copy_file(Fixture(fixture), path);
    return path;
  }
  std::string Text(LONG record, int field) {
    char text[kDbfTextSize];
    EXPECT_TRUE(DbfGetRecordFieldText(&table_, record, field, text));
    return text;
  }
  fs::path dir_;
  DbfFile table_;
};

TEST_F(DbfWrite, RewriteAndAppendRecords) {
  std::string path = Copy("survey.dbf");
  ASSERT_TRUE(DbfOpen(&table_, path.c_str(), nullptr, FALSE));
  ASSERT_FALSE(DbfIsReadOnly(&table_));
  // Nothing read yet: a rewrite has no record to go over.
  EXPECT_FALSE(DbfWriteRecord(&table_, FALSE));
  ASSERT_TRUE(DbfReadRecord(&table_, 1, TRUE));
  // The text is longer than the ten characters of the field and is cut to "Jonesborou", yet the
  // call succeeds; only an unknown field is refused.
  EXPECT_TRUE(DbfSetFieldText(&table_, 0, "Jonesborough-long"));
  EXPECT_FALSE(DbfSetFieldText(&table_, 7, "x"));
  EXPECT_TRUE(DbfWriteRecord(&table_, FALSE));
  EXPECT_TRUE(DbfReadRecord(&table_, -1, TRUE));
  // The blank record -1 has no place in the file, so it can't be rewritten. With TRUE it is
  // appended, becomes record 4 and is then the current record.
  EXPECT_FALSE(DbfWriteRecord(&table_, FALSE));
  DbfSetFieldText(&table_, 0, "Added");
  DbfSetFieldText(&table_, 3, "6000000.25");
  EXPECT_TRUE(DbfWriteRecord(&table_, TRUE));
  EXPECT_EQ(DbfGetRecordCount(&table_), 5);
  EXPECT_EQ(DbfGetRecordNumber(&table_), 4);
  DbfRewind(&table_);
  // Rewinding gives up the current record, so a rewrite is refused again.
  EXPECT_FALSE(DbfWriteRecord(&table_, FALSE));
  DbfClose(&table_);

  // Opened anew so that the checks read what reached the file, not what the first table object
  // still held.
  ASSERT_TRUE(DbfOpen(&table_, path.c_str(), nullptr, TRUE));
  EXPECT_EQ(DbfGetRecordCount(&table_), 5);
  EXPECT_EQ(Text(1, 0), "Jonesborou");
  EXPECT_EQ(Text(1, 3), "456789.12");
  EXPECT_EQ(Text(4, 0), "Added");
  EXPECT_EQ(Text(4, 3), "6000000.25");
  EXPECT_EQ(Text(0, 0), "SMITH");
  EXPECT_FALSE(DbfWriteRecord(&table_, TRUE));  // read-only
  DbfClose(&table_);
  // Skipping comes after the library's own checks, so these have run even where dbfdump is
  // missing.
  if (!HaveTool("dbfdump")) GTEST_SKIP() << "dbfdump is not installed";
  std::string dump = DbfDump(path);
  EXPECT_NE(dump.find("Jonesborou"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Added"), std::string::npos) << dump;
  EXPECT_NE(dump.find("6000000.25"), std::string::npos) << dump;
}

TEST_F(DbfWrite, NewTableReadByShapelibAndGdal) {
  std::string path = (dir_ / "legend.dbf").string();
  DbfFieldSpec specs[] = {{'C', "Key", 6}, {'C', "Item", 8}, {'N', "Value", 12}};
  // This writer is made by DbfWriterNew and so ends with DbfWriterDelete and 1; the writers on the
  // stack in other tests are only closed.
  DbfWriter* writer = DbfWriterNew(nullptr);
  ASSERT_TRUE(DbfWriterCreate(writer, path.c_str(), 3, specs));
  EXPECT_FALSE(fs::exists(path));  // made at the first append
  const char* rows[][3] = {
      {"zone", "Type", "1"}, {"zone", "Title with more", "-5234567"}, {"zone", "", ""}};
  for (auto& row : rows) {
    // "Title with more" is too long for its eight characters and is cut to "Title wi" while the
    // call still succeeds.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(DbfWriterSetField(writer, i, row[i]));
    ASSERT_TRUE(DbfWriterAppend(writer));
  }
  EXPECT_FALSE(DbfWriterSetField(writer, 3, "x"));
  EXPECT_TRUE(DbfWriterClose(writer));
  DbfWriterDelete(writer, 1);

  ASSERT_TRUE(DbfOpen(&table_, path.c_str(), nullptr, TRUE));
  EXPECT_EQ(DbfGetRecordCount(&table_), 3);
  // One byte for the deletion mark and 6 + 8 + 12 for the fields.
  EXPECT_EQ(DbfGetRecordLength(&table_), 27);
  EXPECT_EQ(Text(1, 1), "Title wi");
  EXPECT_EQ(Text(1, 2), "-5234567");
  EXPECT_EQ(Text(2, 1), "");
  EXPECT_EQ(table_.header[0], 3);
  // The third header byte of a dBase table is the month of the last update, so it must lie between
  // 1 and 12.
  EXPECT_EQ(table_.header[2] >= 1 && table_.header[2] <= 12, true);
  DbfClose(&table_);
  if (HaveTool("ogrinfo")) {
    std::string info = RunOutsideTool({"ogrinfo", "-ro", "-al", "-q", path}).out;
    for (const char* expected : {"Key (String) = zone", "Item (String) = Title wi",
                                 "Value (Integer64) = -5234567", "Item (String) = (null)"})
      EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
  }
  if (!HaveTool("dbfdump")) GTEST_SKIP() << "dbfdump is not installed";
  std::istringstream dump(DbfDump(path));
  std::vector<std::vector<std::string>> lines;
  // Splitting at blanks makes the column widths of the dump unimportant, but it also turns "Title
  // wi" into two words in the expected lines.
  for (std::string line; std::getline(dump, line);) {
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<std::string>(words),
                       std::istream_iterator<std::string>());
  }
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"Key", "Item", "Value"},
                                                          {"zone", "Type", "1"},
                                                          {"zone", "Title", "wi", "-5234567"},
                                                          {"zone", "(NULL)", "(NULL)"}}));
}

TEST_F(DbfWrite, WriterRefusals) {
  std::string path = (dir_ / "bad.dbf").string();
  // The first field of each pair is valid, so a refusal must come from the second: a name of
  // twelve letters, an unknown type, a length of 256 or no name. Later calls pass a count of 1 and
  // use only the valid one.
  const DbfFieldSpec bad[][2] = {
      {{'C', "Key", 6}, {'C', "TwelveLetter", 4}},
      {{'C', "Key", 6}, {'E', "Kind", 4}},
      {{'C', "Key", 6}, {'C', "Long", 256}},
      {{'C', "Key", 6}, {'C', nullptr, 4}},
  };
  DbfWriter writer;
  for (const auto& specs : bad) {
    EXPECT_FALSE(DbfWriterCreate(&writer, path.c_str(), 2, specs));
    // After a refused create the writer must not take records.
    EXPECT_FALSE(DbfWriterAppend(&writer));
  }
  // Each field is within its own limit of 255, but the record is 300 * 255 + 1 = 76501 bytes, more
  // than a 16-bit record length can hold.
  std::vector<DbfFieldSpec> wide(300, DbfFieldSpec{'C', "Wide", 255});  // records past 64 KB
  EXPECT_FALSE(DbfWriterCreate(&writer, path.c_str(), int(wide.size()), wide.data()));
  // A table without records is never made.
  ASSERT_TRUE(DbfWriterCreate(&writer, path.c_str(), 1, bad[0]));
  // Closing without a record counts as success although no file comes of it.
  EXPECT_TRUE(DbfWriterClose(&writer));
  EXPECT_FALSE(fs::exists(path));

  // An old table stays when replacing it is refused, and until the new one is complete.
  std::string old = Copy("survey.dbf");
  TestAnswerMessageBox(IDNO, "Output DBF file '" + old + "' already exists");
  EXPECT_FALSE(DbfWriterCreate(&writer, old.c_str(), 1, bad[0]));
  TestAnswerMessageBox(IDYES, "already exists");
  ASSERT_TRUE(DbfWriterCreate(&writer, old.c_str(), 1, bad[0]));
  DbfWriterSetField(&writer, 0, "new");
  ASSERT_TRUE(DbfWriterAppend(&writer));
  // The new record is already appended, yet the old name still gives the four old records: the new
  // table takes its place only when the writer is closed.
  ASSERT_TRUE(DbfOpen(&table_, old.c_str(), nullptr, TRUE));
  EXPECT_EQ(DbfGetRecordCount(&table_), 4);
  DbfClose(&table_);
  EXPECT_TRUE(DbfWriterClose(&writer));
  ASSERT_TRUE(DbfOpen(&table_, old.c_str(), nullptr, TRUE));
  EXPECT_EQ(DbfGetRecordCount(&table_), 1);
  EXPECT_EQ(Text(0, 0), "new");
  EXPECT_EQ(fs::directory_entry(dir_).exists(), true);
  // Only the replaced table may be left in the directory: no working file from the writer and no
  // bad.dbf from the refused calls.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
