// INI reading: "@" references between description files, configuration look-up, multi-value
// entries, the error boxes, and the small helpers (weekdays checked against Python's datetime).
#include "library/ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "library/shell.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/testing/answers.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Tests write their files into the fixture's folder and pass the returned paths on, so references
// between files can be resolved against real neighbours.
class Ini : public TempTreeTest {
 protected:
  Ini() : TempTreeTest("ini") {}
  // The value, or "<none>" when IniReadString finds none (the buffer must then be empty).
  static std::string ReadString(LPCSTR section, LPCSTR key, const std::string& file,
                                int size = 64) {
    // The buffer starts with text so that a failed look-up which leaves it untouched shows up as
    // "<not emptied>". It is larger than the sizes passed in, which may also be negative.
    char buffer[128] = "stale";
    if (IniReadString(section, key, buffer, size, file.c_str())) return buffer;
    return *buffer ? "<not emptied>" : "<none>";
  }
};

// The answer is true only if the text read differs from the default, so an entry that spells out
// the default looks the same as a missing one.
TEST_F(Ini, HasValueWhenTheTextDiffersFromTheDefault) {
  std::string file = Write("has.ini", "[S]\nSame=dflt\nOther=x\n");
  char buffer[5];
  EXPECT_TRUE(IniHasValue("S", "Other", "dflt", buffer, 5, file.c_str()));
  EXPECT_STREQ(buffer, "x");
  EXPECT_FALSE(IniHasValue("S", "Same", "dflt", buffer, 5, file.c_str()));
  EXPECT_FALSE(IniHasValue("S", "Missing", "dflt", buffer, 5, file.c_str()));
  // The default is cut to "long" by the 5-byte buffer. Comparing that with the uncut default would
  // find a difference and wrongly report a value.
  EXPECT_FALSE(IniHasValue("S", "Missing", "longer default", buffer, 5, file.c_str()));
  EXPECT_STREQ(buffer, "long");
}

TEST_F(Ini, AtReferencesSendTheLookupToOtherFiles) {
  // A value starting with "@" sends the same section and key to the named file. The reference is
  // spelled "Base.GRX" while the file is base.grx, so the name must be found without regard to
  // case.
  std::string grid = Write("survey.grx", "[Grid]\nFileName=@Base.GRX\nTitle=Own\n");
  Write("base.grx", "[Grid]\nFileName=base.grd\n");
  EXPECT_EQ(ReadString("Grid", "FileName", grid), "base.grd");
  // A negative size gives the buffer length as its absolute value and turns following off, so the
  // reference itself comes back.
  EXPECT_EQ(ReadString("Grid", "FileName", grid, -64), "@Base.GRX");
  EXPECT_EQ(ReadString("Grid", "Title", grid), "Own");

  // An entry named "@" inside a section covers keys missing from that section only: [S] finds K in
  // the other file, but [T] does not find Y there.
  std::string byKey = Write("key.ini", "[S]\n@=other.ini\nOwn=1\n[T]\nX=own\n");
  Write("other.ini", "[S]\nK=from other\n[T]\nY=not followed\n");
  EXPECT_EQ(ReadString("S", "K", byKey), "from other");
  EXPECT_EQ(ReadString("T", "Y", byKey), "<none>");

  // A section named "[@]" covers the whole file, including [T], which section.ini does not have at
  // all.
  std::string bySection = Write("section.ini", "[@]\n@=common.ini\n[S]\nOwn=1\n");
  Write("common.ini", "[S]\nK=common\n[T]\nX=common x\n");
  EXPECT_EQ(ReadString("S", "K", bySection), "common");
  EXPECT_EQ(ReadString("T", "X", bySection), "common x");
  EXPECT_EQ(ReadString("S", "Absent", bySection), "<none>");

  // The result is cut to the buffer, but the file name read on the way is not.
  Write("long-name-for-a-base-file.ini", "[S]\nK=abcdefgh\n");
  std::string small = Write("small.ini", "[S]\nK=@long-name-for-a-base-file.ini\n");
  // Six bytes hold five characters and the terminator. The reference is 30 characters long, so it
  // cannot be read through the caller's buffer without losing the file name.
  EXPECT_EQ(ReadString("S", "K", small, 6), "abcde");
}

// Each step is resolved from the file that holds the reference: one/first.ini leads to
// two/second.ini, and "third.ini" is then two/third.ini. The file of that name in folder one is a
// decoy that catches resolving against the starting file.
TEST_F(Ini, ReferencesAreCompletedAgainstTheFileThatNamesThem) {
  std::string first = Write("one/first.ini", "[S]\nK=@../two/second.ini\n");
  Write("two/second.ini", "[S]\nK=@third.ini\n");
  Write("two/third.ini", "[S]\nK=beside second\n");
  Write("one/third.ini", "[S]\nK=beside first\n");
  EXPECT_EQ(ReadString("S", "K", first), "beside second");
}

TEST_F(Ini, AMissingReferencedFileIsReported) {
  std::string file = Write("dangling.ini", "[S]\nK=@gone.ini\n");
  // The answer is queued before the look-up that raises the box, and its text need only match a
  // part of the message. The full path in the message is checked afterwards.
  TestAnswerMessageBox(IDOK, "can't find input parameter file");
  EXPECT_EQ(ReadString("S", "K", file), "<none>");
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  EXPECT_NE(TestLastMessageBoxes()[0].text.find((root_ / "gone.ini").string()), std::string::npos);
}

TEST_F(Ini, CyclesOfReferencesEndWithoutAValue) {
  // The file refers to itself in other letter case, and y.ini below names x.ini as "./x.ini".
  // Detecting a cycle by comparing the names as written would miss both.
  std::string self = Write("self.ini", "[S]\n@=SELF.INI\n");
  EXPECT_EQ(ReadString("S", "K", self), "<none>");
  std::string x = Write("x.ini", "[S]\nK=@y.ini\n[@]\n@=y.ini\n");
  Write("y.ini", "[S]\nK=@./x.ini\n[@]\n@=x.ini\n");
  EXPECT_EQ(ReadString("S", "K", x), "<none>");
  EXPECT_EQ(ReadString("S", "Other", x), "<none>");
  // A cycle ends as a plain missing value, without the box that a missing file raises.
  EXPECT_TRUE(TestLastMessageBoxes().empty());
}

TEST_F(Ini, ConfigFilesAreFoundInTheConfigurationFolderThenBesideTheProgram) {
  char folder[MAX_PATH];
  ASSERT_GT(GetWindowsDirectory(folder, sizeof folder), 0u);
  // The configuration folder need not exist yet, and the file cannot be written without it.
  fs::create_directories(folder);
  std::string own = std::string(folder) + "/ini-test-own.cfg";
  std::ofstream(own) << "[S]\nK=own folder\n";
  std::string beside = std::string(PathGetProgramDir()) + "ini-test-beside.cfg";
  std::ofstream(beside) << "[S]\nK=beside the program\n";
  std::string named = Write("named.cfg", "[S]\nK=named\n");

  char buffer[64];
  EXPECT_TRUE(IniReadConfig("S", "K", "", buffer, sizeof buffer, "ini-test-own.cfg"));
  EXPECT_STREQ(buffer, "own folder");
  EXPECT_TRUE(IniReadConfig("S", "K", "", buffer, sizeof buffer, "ini-test-beside.cfg"));
  EXPECT_STREQ(buffer, "beside the program");
  // A name that carries a folder is used as it stands, without the search that bare names go
  // through.
  EXPECT_TRUE(IniReadConfig("S", "K", "", buffer, sizeof buffer, named.c_str()));
  EXPECT_STREQ(buffer, "named");
  EXPECT_FALSE(IniReadConfig("S", "None", "dflt", buffer, sizeof buffer, named.c_str()));
  // These two files lie outside the temporary tree, so the test has to remove them itself.
  fs::remove(own);
  fs::remove(beside);

  // A box that does not match is told to the parent on standard error.
  auto report = [](const std::string& m) { std::fprintf(stderr, "BOX FAILURE %s\n", m.c_str()); };
  // A missing configuration file ends the process, so the call runs in a child. For a bare name
  // two boxes are expected, one with the name and one with the path beside the program.
  TestChildResult bare = TestRunInChild([report] {
    TestSetFailureHandler(report);
    TestAnswerMessageBox(IDOK, "ini-test-missing.cfg");
    TestAnswerMessageBox(IDOK, std::string(PathGetProgramDir()) + "ini-test-missing.cfg");
    char b[8];
    IniReadConfig("S", "K", "", b, sizeof b, "ini-test-missing.cfg");
    // Reached only if the call returns. The exit code of 0 then makes the parent's check for a
    // non-zero code fail.
    std::_Exit(0);
  });
  EXPECT_NE(bare.exitCode, 0) << bare.stderrText;
  EXPECT_EQ(bare.stderrText.find("BOX FAILURE"), std::string::npos) << bare.stderrText;
  std::string missing = (root_ / "missing.cfg").string();
  // With a folder in the name there is only one place to look, and so only one box.
  TestChildResult withFolder = TestRunInChild([missing, report] {
    TestSetFailureHandler(report);
    TestAnswerMessageBox(IDOK, "can't find input config file '" + missing + "'");
    char b[8];
    IniReadConfig("S", "K", "", b, sizeof b, missing.c_str());
    std::_Exit(0);
  });
  EXPECT_NE(withFolder.exitCode, 0) << withFolder.stderrText;
  EXPECT_EQ(withFolder.stderrText.find("BOX FAILURE"), std::string::npos) << withFolder.stderrText;
}

TEST_F(Ini, ValuesAreScannedFromOneEntry) {
  std::string file = Write("values.cfg", "[Range]\nLimits=1.5, 2.5,3\nShort=7\nBlank=  \n");
  double low = 0, high = 0;
  int steps = 0;
  // The entry separates its values by commas while the format has only blanks, so the commas must
  // be taken as separators. The call succeeds when all 3 values are converted.
  EXPECT_TRUE(IniReadValues(file.c_str(), "Range", "Limits", 3, "%lf %lf %d", &low, &high, &steps));
  EXPECT_EQ(low, 1.5);
  EXPECT_EQ(high, 2.5);
  EXPECT_EQ(steps, 3);

  TestAnswerMessageBox(IDOK,
                       "while reading 2 values associated with entry 'Short=' in\n\t"
                       "section '[Range]' of '" +
                           file + "'\n\t\"7\"\n");
  // Only one of the two values is there, so the result is false and the box quotes the text that
  // was read.
  EXPECT_FALSE(IniReadValues(file.c_str(), "Range", "Short", 2, "%lf %lf", &low, &high));
  TestAnswerMessageBox(IDOK, "section '[Range]', entry 'Blank=' not found in '" + file + "'\n");
  // An entry holding only blanks is reported as not found, not as a failed conversion.
  EXPECT_FALSE(IniReadValues(file.c_str(), "Range", "Blank", 1, "%lf", &low));
}

TEST_F(Ini, RequiredEntriesAndReadErrorsAreReportedInTheirBoxes) {
  std::string file = Write("req.ini", "[S]\nK=v\n");
  char buffer[16];
  EXPECT_TRUE(IniReadRequired("S", "K", buffer, sizeof buffer, file.c_str()));
  EXPECT_STREQ(buffer, "v");
  TestAnswerMessageBox(IDOK, "[S]\nNone=???\nin file " + file);
  EXPECT_FALSE(IniReadRequired("S", "None", buffer, sizeof buffer, file.c_str()));

  TestAnswerMessageBox(IDOK, "error occurred on entry 'Colour' of section [Theme]:\nbad colour");
  EXPECT_EQ(IniReportError("a.asx", "Theme", "Colour", "bad colour"), 0);
  TestAnswerMessageBox(IDOK, "error occurred on entry '<<<all>>>' of section [Theme]:\nempty");
  // A null entry name stands for the whole section and is shown as "<<<all>>>".
  IniReportError("a.asx", "Theme", nullptr, "empty");
  const auto& boxes = TestLastMessageBoxes();
  // Three boxes for four kinds of call: the successful read at the start must have raised none.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Missing Entry");
  EXPECT_EQ(boxes[1].caption, "Error Reading File a.asx");
}

TEST_F(Ini, DayOfWeekMatchesPythonsCalendar) {
  std::ifstream table(std::string(KESTROV_TEST_DATA) + "/ini/weekdays.txt");
  ASSERT_TRUE(table);
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    int y, m, d, expected;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d", &y, &m, &d, &expected), 4) << line;
    EXPECT_EQ(DateDayOfWeek(y, m, d), expected) << line;
    ++rows;
  }
  // Without this, a table that is empty or cut short would let the test pass with little or
  // nothing compared.
  EXPECT_GT(rows, 500);
  // Month, day and negative year out of range give -1, but year 0 is valid. Days count from Sunday
  // as 0: 1 January of year 0 is a Saturday, 6, and 1 March comes 31 + 29 = 60 days later, so (6 +
  // 60) % 7 = 3.
  struct Case {
    LONG y, m, d;
    int expected;
  } cases[] = {{2000, 13, 1, -1}, {2000, 0, 1, -1}, {2000, 1, 0, -1}, {2000, 1, 32, -1},
               {-1, 1, 1, -1},    {0, 1, 1, 6},     {0, 3, 1, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(DateDayOfWeek(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m;
  // The calendar repeats every 400 years, however large the year.
  EXPECT_EQ(DateDayOfWeek(2000000000, 3, 1), DateDayOfWeek(2000, 3, 1));
  // The year reduces to 47 + 400 = 447, which has the same calendar. Multiplying the full year by
  // 365 in 32 bits would overflow.
  EXPECT_EQ(DateDayOfWeek(INT32_MAX, 12, 31), DateDayOfWeek(INT32_MAX % 400 + 400, 12, 31));
}

TEST_F(Ini, SmallHelpers) {
  // The counter is shared by the whole process, so it is set before the first number is checked.
  // Each call returns the current value and then steps it.
  SetNextUniqueId(0);
  EXPECT_EQ(GetNextUniqueId(), 0);
  EXPECT_EQ(GetNextUniqueId(), 1);
  EXPECT_EQ(GetNextUniqueId(), 2);
  SetNextUniqueId(INT32_MAX);
  EXPECT_EQ(GetNextUniqueId(), INT32_MAX);
  // After the largest value the counter wraps to the smallest. Plain signed addition would be
  // undefined there.
  EXPECT_EQ(GetNextUniqueId(), INT32_MIN);

  SHORT a = 1, b = -2;
  SwapShorts(&a, &b);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 1);
  float f = 1.5f, g = -0.25f;
  SwapFloats(&f, &g);
  EXPECT_EQ(f, -0.25f);
  EXPECT_EQ(g, 1.5f);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string stamp = TimeFormatNow();
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{2,3}\.\d\d\.\d\d \d\d:\d\d:\d\d)")))
      << stamp;
  // The stamp starts with tm_year, the years since 1900, so it has three digits from 2000 on: 2024
  // shows as 124.
  EXPECT_EQ(stamp.substr(0, stamp.find('.')), std::to_string(local.tm_year));
}

}  // namespace

namespace {

TEST(IniKeyListTest, GrowsUntilTheWholeListFits) {
  char dir[] = "/tmp/kestrov_keys_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string file = std::string(dir) + "/menu.ini";
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs("[Empty]\n[Menu]\n", f);
  for (int i = 0; i < 300; ++i) std::fprintf(f, "item%03d=value\n", i);  // 2400 bytes of names
  std::fclose(f);
  IniKeyList list;
  IniKeyListNew(&list);
  const char* keys = IniReadSectionKeys(&list, "Menu", file.c_str());
  int count = 0;
  // The names lie one after another, each with its own terminator, and an empty name ends the
  // list. Each step skips the name and its terminator, 8 bytes here.
  for (const char* k = keys; *k; k += std::strlen(k) + 1) ++count;
  EXPECT_EQ(count, 300);
  EXPECT_STREQ(keys, "item000");
  // The same list is used again after the long one, so names left from [Menu] must not show
  // through; a section without keys gives an empty list, not null.
  keys = IniReadSectionKeys(&list, "Empty", file.c_str());
  EXPECT_EQ(keys[0], '\0');
  IniKeyListDelete(&list, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
