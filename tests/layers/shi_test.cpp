// The intersection-table header: its bytes, the fingerprint of a survey file (checked against
// coreutils), the comparison, damaged headers, and the statuses the display list gives its
// object layers.
#include "layers/shi.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "layers/fdl.h"
#include "library/bytes.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/fake_layers.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Runs a program from its argument vector; its standard output.
std::string RunTool(const std::vector<std::string>& args) {
  ToolRun run = RunOutsideTool(args);
  EXPECT_TRUE(run.ok) << args[0];
  return run.out;
}

ShiHeader Header(const char* name, std::int32_t size, DateTime when, std::int32_t count = 0) {
  ShiHeader h;
  h.name = name;
  h.size = size;
  h.when = when;
  h.count = count;
  return h;
}

constexpr DateTime kWhen = {{2024, 3, 5}, {14, 7, 3000}};

TEST(ShiHeaderBytes, FieldsSitAtTheirOffsets) {
  ShiHeader h = Header("survey.sld", 0x01020304, kWhen, 7);
  std::uint8_t bytes[kShiHeaderSize];
  ShiEncodeHeader(h, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes)), "survey.sld");
  EXPECT_EQ(bytes[261] | bytes[262] << 8, 2024);
  EXPECT_EQ(bytes[271] | bytes[272] << 8, 3000);  // hundredths, the last DateTime field
  EXPECT_EQ(bytes[273], 0x04);
  EXPECT_EQ(bytes[276], 0x01);
  EXPECT_EQ(bytes[277], 7);
  ShiHeader back;
  std::string reason;
  ASSERT_TRUE(ShiDecodeHeader(bytes, &back, &reason)) << reason;
  EXPECT_EQ(back.name, "survey.sld");
  EXPECT_EQ(back.size, h.size);
  EXPECT_EQ(back.count, 7);
  EXPECT_EQ(ShiCompareHeader(h, back), kShiValid);
}

class ShiFileTest : public TempTreeTest {
 protected:
  ShiFileTest() : TempTreeTest("shi") {}
};

// coreutils make the survey file and say what its size and date are.
TEST_F(ShiFileTest, TheFingerprintIsTheFilesSizeAndDateInTwoSecondSteps) {
  std::string path = (root_ / "Survey.SLD").string();
  RunTool({"truncate", "-s", "123457", path});
  RunTool({"touch", "-d", "2023-11-28 09:41:37", path});
  std::string stat = RunTool({"stat", "-c", "%s %Y", path});
  long long size = 0, seconds = 0;
  ASSERT_EQ(std::sscanf(stat.c_str(), "%lld %lld", &size, &seconds), 2);
  ShiHeader h;
  h.count = 99;
  ASSERT_EQ(ShiMakeHeaderForPath(path.c_str(), &h), 1);
  EXPECT_EQ(h.name, "survey.sld");  // the file-name part, lower case
  EXPECT_EQ(h.size, size);
  EXPECT_EQ(h.count, 99);  // left as it was
  time_t t = time_t(seconds);
  struct tm local;
  localtime_r(&t, &local);
  EXPECT_EQ(h.when.date.year, local.tm_year + 1900);
  EXPECT_EQ(h.when.date.month, 11);
  EXPECT_EQ(h.when.date.day, 28);
  EXPECT_EQ(h.when.time.hour, 9);
  EXPECT_EQ(h.when.time.minute, 41);
  EXPECT_EQ(h.when.time.hundredths, 3600);  // 37 s down to 36

  // One second later lands in the same two-second step; two seconds later does not.
  ShiHeader stored = h;
  RunTool({"touch", "-d", "2023-11-28 09:41:36", path});
  ShiMakeHeaderForPath(path.c_str(), &h);
  EXPECT_EQ(ShiCompareHeader(h, stored), kShiValid);
  RunTool({"touch", "-d", "2023-11-28 09:41:39", path});
  ShiMakeHeaderForPath(path.c_str(), &h);
  EXPECT_EQ(ShiCompareHeader(h, stored), kShiInvalid);
}

TEST(ShiCompare, NameWithoutCaseSizeDateAndTime) {
  ShiHeader current = Header("survey.sld", 5000, kWhen);
  DateTime otherDay = kWhen, otherTime = kWhen;
  otherDay.date.day = 6;
  otherTime.time.hundredths = 3200;
  struct Row {
    const char* what;
    ShiHeader stored;
    int result;
  } rows[] = {
      {"no table", Header("", 5000, kWhen), kShiNoTable},
      {"the same", Header("survey.sld", 5000, kWhen), kShiValid},
      {"names in another case", Header("SURVEY.SLD", 5000, kWhen), kShiValid},
      {"another size", Header("survey.sld", 5001, kWhen), kShiInvalid},
      {"another name", Header("other.sld", 5000, kWhen), kShiInvalid},
      {"same size, another date", Header("survey.sld", 5000, otherDay), kShiInvalid},
      {"same size, another time", Header("survey.sld", 5000, otherTime), kShiInvalid},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ShiCompareHeader(current, row.stored), row.result) << row.what;
}

std::vector<std::uint8_t> Fixture(const std::string& name) {
  FileByteSource source((std::string(KESTROV_TEST_DATA) + "/shi/" + name).c_str());
  std::vector<std::uint8_t> bytes;
  std::string reason;
  EXPECT_TRUE(source.Read(0, std::size_t(source.Size()), &bytes, "fixture", &reason)) << name;
  return bytes;
}

// The end-of-records offset the fixtures carry at byte 0 (where an object file's header would
// give it).
std::uint64_t EndOfRecords(const std::vector<std::uint8_t>& bytes) {
  ByteReader r(bytes.data(), bytes.size());
  return std::uint64_t(std::uint32_t(r.I32()));
}

TEST(ShiFixtures, DamagedHeadersAreRefusedWithoutReadingOutsideTheFile) {
  struct Row {
    const char* fixture;
    bool read;
    const char* name;    // when read: the name ("" no table)
    const char* reason;  // when refused
  } rows[] = {
      {"valid.bob", true, "survey.sld", nullptr},
      {"no_table_offset_zero.bob", true, "", nullptr},
      {"no_table_offset_at_size.bob", true, "", nullptr},
      {"short_header.bob", false, nullptr, "needs 281 bytes"},
      {"unterminated_name.bob", false, nullptr, "not terminated"},
      {"count_beyond_file.bob", false, nullptr, "1000 intersections need 16000 bytes, 32 remain"},
      {"negative_count.bob", false, nullptr, "intersection count -1 is below 0"},
      {"negative_size.bob", false, nullptr, "survey file size -5 is below 0"},
      {"offset_beyond_file.bob", false, nullptr, "past the end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fixture);
    std::vector<std::uint8_t> bytes = Fixture(row.fixture);
    MemoryByteSource source(bytes.data(), bytes.size());
    ShiHeader h;
    std::string reason;
    EXPECT_EQ(ShiReadHeaderFrom(source, EndOfRecords(bytes), &h, &reason) != 0, row.read) << reason;
    if (row.read) {
      EXPECT_EQ(h.name, row.name);
      if (!*row.name) {
        EXPECT_EQ(h.size, std::int32_t(bytes.size()));  // no table: the file's size
      }
    } else {
      EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
    }
  }
}

// Every byte of a valid file changed in turn: the reader answers, and what it accepts fits.
TEST(ShiFixtures, MutatedHeadersNeverReadOutsideTheFile) {
  const std::vector<std::uint8_t> valid = Fixture("valid.bob");
  for (size_t i = 0; i < valid.size(); ++i) {
    for (std::uint8_t value :
         {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(valid[i] ^ 0x80)}) {
      std::vector<std::uint8_t> bytes = valid;
      bytes[i] = value;
      MemoryByteSource source(bytes.data(), bytes.size());
      ShiHeader h;
      std::string reason;
      std::uint64_t offset = EndOfRecords(bytes);
      if (ShiReadHeaderFrom(source, offset, &h, &reason)) {
        EXPECT_GE(h.count, 0);
        if (!h.name.empty()) {
          EXPECT_LE(offset + kShiHeaderSize + std::uint64_t(h.count) * kShiRecordSize,
                    bytes.size());
          EXPECT_LT(h.name.size(), size_t(kShiNameSize));
        }
      } else {
        EXPECT_FALSE(reason.empty());
      }
    }
  }
}

// The statuses the list gives its object layers.
class ShiListTest : public TempTreeTest {
 protected:
  ShiListTest() : TempTreeTest("shilist") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    FakeLayers::Reset();
    FakeLayers::Register();
    survey_ = Write("Lines.sld", std::string(5000, 'l'));
    ShiMakeHeaderForPath(survey_.c_str(), &current_);
  }
  void TearDown() override {
    FdlRemoveAll();
    FakeLayers::UnregisterAll();
    TempTreeTest::TearDown();
  }
  // An object file whose table was made for `stored`, at offset 16.
  std::string ObjectFile(const std::string& name, const ShiHeader& stored) {
    std::string bytes(16, 'r');
    std::uint8_t header[kShiHeaderSize];
    ShiEncodeHeader(stored, header);
    bytes.append(reinterpret_cast<char*>(header), sizeof header);
    bytes.append(size_t(stored.count) * kShiRecordSize, 'i');
    FakeLayers::EndOfRecords()[name] = 16;
    return Write(name, bytes);
  }
  std::int16_t Status(const std::string& path) {
    for (int i = 0; i < FdlGetCount(); ++i)
      if (FdlGetEntry(i)->path == path) return FdlGetEntry(i)->sldIntersection;
    return -1;
  }
  std::string survey_;
  ShiHeader current_;
};

TEST_F(ShiListTest, StatusesFollowTheListedSurvey) {
  ShiHeader stale = current_;
  stale.when.date.year = std::int16_t(stale.when.date.year - 1);  // the survey processed again
  std::string noTable = Write("plain.bob", "no table\n");
  std::string valid = ObjectFile("valid.bob", current_);
  std::string invalid = ObjectFile("stale.bob", stale);
  std::string damaged = Write("damaged.bob", std::string(20, 'd'));
  FakeLayers::EndOfRecords()["damaged.bob"] = 10;  // a header that does not fit

  for (const std::string& path : {noTable, valid, invalid, damaged})
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  EXPECT_EQ(Status(valid), kSldNoSurvey);

  // The question for the invalid table comes once; No ignores it.
  TestAnswerMessageBox(IDNO, "This BOB file contains an intersection table for:\n\tlines.sld\n");
  ASSERT_TRUE(FdlAddFile(nullptr, survey_.c_str(), "", FALSE, 0));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, invalid);
  EXPECT_TRUE(TestLastMessageBoxes().back().style & MB_DEFBUTTON2);
  EXPECT_EQ(Status(noTable), kSldNoTable);
  EXPECT_EQ(Status(valid), kSldValid);
  EXPECT_EQ(Status(invalid), kSldInvalid);
  EXPECT_EQ(Status(damaged), kSldInvalid);  // a damaged table is never used, and not asked about

  // Later appends keep the answer without asking again.
  std::string more = Write("more.bob", "x");
  ASSERT_TRUE(FdlAddFile(nullptr, more.c_str(), "", FALSE, 0));
  EXPECT_EQ(Status(invalid), kSldInvalid);

  // Removing the survey: no survey listed, for every object layer.
  RemoveFile(FdlFindType(kFileSld));
  EXPECT_EQ(Status(valid), kSldNoSurvey);
  EXPECT_EQ(Status(invalid), kSldNoSurvey);

  // Listed again it is a new survey entry: asked again; Yes uses the table, and stays so.
  TestAnswerMessageBox(IDYES, "So do you want to take a chance and use it anyway ?");
  ASSERT_TRUE(FdlAddFile(nullptr, survey_.c_str(), "", FALSE, 0));
  EXPECT_EQ(Status(invalid), kSldInvalidUsed);
  for (int i = 0; i < FdlGetCount(); ++i)
    if (FdlGetEntry(i)->path == more) RemoveFile(i);  // another layer goes
  EXPECT_EQ(Status(invalid), kSldInvalidUsed);
}

}  // namespace
