// The private-profile service: matching rules, lists, numbers, rewrites that keep the file as it
// was, and where bare and mis-cased names are found.
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Tests work on files below root_, written and read back whole, so they can compare exact bytes as
// well as looked-up values. Get and List wrap the two uses of GetPrivateProfileString: one value,
// or a zero-separated list of names.
class Profile : public TempTreeTest {
 protected:
  Profile() : TempTreeTest("profile", false) {}
  // The default "?" tells a missing key from one that is present but empty, which comes back as
  // "".
  static std::string Get(LPCSTR section, LPCSTR key, const std::string& file, LPCSTR def = "?") {
    char buffer[256];
    GetPrivateProfileString(section, key, def, buffer, sizeof buffer, file.c_str());
    return buffer;
  }
  // A zero-separated list as "a|b|" (each name followed by a bar).
  static std::string List(LPCSTR section, const std::string& file, DWORD size, DWORD* result) {
    // Filled with x so that a missing terminator shows up as stray characters in the result.
    std::string buffer(size, 'x');
    *result =
        GetPrivateProfileString(section, nullptr, "ignored", buffer.data(), size, file.c_str());
    std::string out;
    // Each step skips one name and its zero; the walk ends at an empty name, which is the list's
    // second closing zero, or at the end of the buffer.
    for (size_t i = 0; i < size && buffer[i]; i += std::strlen(&buffer[i]) + 1)
      out += std::string(&buffer[i]) + "|";
    return out;
  }
};

// Mixes CRLF and LF line ends and includes a key before the first section, repeated keys and
// sections that differ only in case, a lone quote, spaces inside brackets and a last line without
// an end.
const char kSample[] =
    "Orphan=before any section\r\n"
    "; Comment=not a key\r\n"
    "[Grid]\r\n"
    "FileName = survey.grd \r\n"
    "   ;Title=commented out\n"
    "no equals sign here\n"
    "Title=\"  Quoted title \"\n"
    "Unit='m'\n"
    "Half=\"open\n"
    "Colours=first\n"
    "COLOURS=second\n"
    "Empty=\n"
    "  [ Other Section ]  \n"
    "FileName=other.grd\n"
    "[grid]\n"
    "Late=in a second grid section\n"
    "[Last]\n"
    "Key=no final line end";

TEST_F(Profile, EntriesMatchLikeHandWrittenFilesExpect) {
  std::string file = Write("sample.ini", kSample);
  // Names match without regard to case and the first match wins, for keys and for sections: "Late"
  // stands in a second [grid] and is not found. A matching pair of quotes is removed and the
  // spaces inside it kept, while a lone quote stays part of the value.
  struct Case {
    LPCSTR section, key, expected;
  } cases[] = {
      {"Grid", "FileName", "survey.grd"},
      {"GRID", "filename", "survey.grd"},
      {"Grid", "Title", "  Quoted title "},
      {"Grid", "Unit", "m"},
      {"Grid", "Half", "\"open"},
      {"Grid", "Colours", "first"},
      {"Grid", "Empty", ""},
      {"Grid", "Comment", "?"},
      {"Grid", ";Title", "?"},
      {"Grid", "no equals sign here", "?"},
      {"Grid", "Orphan", "?"},
      {"Grid", "Late", "?"},
      {"other section", "FileName", "other.grd"},
      {"Last", "Key", "no final line end"},
      {"Missing", "Key", "?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Get(c.section, c.key, file), c.expected) << c.section << " / " << c.key;
  // A null default acts as an empty string.
  EXPECT_EQ(Get("Grid", "Nothing", file, nullptr), "");
  EXPECT_EQ(Get("Grid", "FileName", (root_ / "absent.ini").string()), "?");
}

TEST_F(Profile, ValuesAndDefaultsAreCutToTheBuffer) {
  std::string file = Write("cut.ini", "[S]\nKey=abcdefgh\n");
  char buffer[5] = "zzzz";
  // Five bytes hold four characters and the closing zero, and the returned length leaves out the
  // zero. A default is cut in the same way.
  EXPECT_EQ(GetPrivateProfileString("S", "Key", "", buffer, 5, file.c_str()), 4u);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(GetPrivateProfileString("S", "None", "123456", buffer, 5, file.c_str()), 4u);
  EXPECT_STREQ(buffer, "1234");
  EXPECT_EQ(GetPrivateProfileString("S", "Key", "", buffer, 1, file.c_str()), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST_F(Profile, NullKeyListsKeysAndNullSectionListsSections) {
  std::string file = Write("list.ini", kSample);
  DWORD result = 0;
  EXPECT_EQ(List("Grid", file, 200, &result), "FileName|Title|Unit|Half|Colours|COLOURS|Empty|");
  // Each name counts with its zero, 9 + 6 + 5 + 5 + 8 + 8 + 6 = 47; the zero that closes the list
  // is not counted. Both spellings of the repeated key are listed.
  EXPECT_EQ(result, 47u);
  EXPECT_EQ(List(nullptr, file, 200, &result), "Grid|Other Section|grid|Last|");
  EXPECT_EQ(result, 29u);

  // Cut: as many bytes as fit, two zeros at the end, size - 2; a reader that grows its buffer
  // while it gets size - 2 ends with the whole list.
  std::string buffer(12, 'x');
  // FileName and its zero take 9 bytes and one letter of Title fits before the two closing zeros,
  // which makes 10.
  EXPECT_EQ(GetPrivateProfileString("Grid", nullptr, "", buffer.data(), 12, file.c_str()), 10u);
  EXPECT_EQ(buffer, std::string("FileName\0T\0\0", 12));
  // The size grows from 12 in steps of 7. At 47 the list is still cut, as it needs 48 bytes with
  // its closing zero; at 54 the result is 47, not 52, and the loop ends.
  DWORD size = 12;
  while (List("Grid", file, size, &result), result == size - 2) size += 7;
  EXPECT_EQ(List("Grid", file, size, &result), "FileName|Title|Unit|Half|Colours|COLOURS|Empty|");

  std::string empty = Write("empty.ini", "[None]\n; only a comment\n[Next]\nA=1\n");
  buffer.assign(4, 'x');
  EXPECT_EQ(GetPrivateProfileString("None", nullptr, "", buffer.data(), 4, empty.c_str()), 0u);
  // An empty list still gets both closing zeros, so a reader that walks the names stops at once.
  EXPECT_EQ(buffer.substr(0, 2), std::string("\0\0", 2));
  EXPECT_EQ(GetPrivateProfileString("Absent", nullptr, "", buffer.data(), 4, empty.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer.data(), 4, "no-such.ini"), 0u);
}

TEST_F(Profile, NumbersAreLeadingDecimalsWithTheDefaultForMissingOrEmpty) {
  std::string file = Write("int.ini", "[N]\nA=42\nB=-7\nC=12abc\nD=abc\nE=\nF= 0x10\n");
  // Digits are read up to the first other character, so "12abc" gives 12 and "0x10" gives 0, not
  // 16. Text without leading digits is 0 as well; only a missing or empty value gives the default
  // of 99.
  struct Case {
    LPCSTR key;
    int expected;
  } cases[] = {{"A", 42}, {"B", -7}, {"C", 12}, {"D", 0}, {"E", 99}, {"F", 0}, {"G", 99}};
  for (const Case& c : cases)
    EXPECT_EQ(int(GetPrivateProfileInt("N", c.key, 99, file.c_str())), c.expected) << c.key;
}

TEST_F(Profile, WritesChangeOnlyTheLineConcerned) {
  const std::string before =
      "; kept comment\r\n"
      "[Grid]\r\n"
      "  FileName = old.grd\r\n"
      "Title=T\r\n"
      "\r\n"
      "; about the next section\r\n"
      "[Theme]\r\n"
      "Colour=1";
  std::string file = Write("edit.ini", before);
  ASSERT_TRUE(WritePrivateProfileString("GRID", "filename", "new.grd", file.c_str()));
  // The expected text is edited in step with each write and compared with the whole file, so a
  // change to any other byte fails.
  std::string expected = before;
  // The 20 is the length of the old line without its line end. The new line loses the indent and
  // the spaces around the equals sign but keeps the file's spelling of the key, not the caller's.
  expected.replace(expected.find("  FileName = old.grd"), 20, "FileName=new.grd");
  EXPECT_EQ(Read(file), expected);

  ASSERT_TRUE(WritePrivateProfileString("Grid", "Unit", "m", file.c_str()));
  // The search finds the line end after Title=T, and + 2 steps past it: a new key goes right after
  // the section's last entry, before the blank line that precedes the next section.
  expected.insert(expected.find("\r\n\r\n;") + 2, "Unit=m\r\n");
  EXPECT_EQ(Read(file), expected);

  ASSERT_TRUE(WritePrivateProfileString("Theme", "Width", "2", file.c_str()));
  // The last line had no line end, so one has to be added first or the new key would run on into
  // Colour=1.
  expected += "\r\nWidth=2\r\n";
  EXPECT_EQ(Read(file), expected);

  ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v", file.c_str()));
  // A new section goes at the end of the file, set off by a blank line.
  expected += "\r\n[New]\r\nKey=v\r\n";
  EXPECT_EQ(Read(file), expected);
  EXPECT_EQ(Get("New", "Key", file), "v");
}

TEST_F(Profile, NullValueDeletesTheKeyAndNullKeyTheSection) {
  std::string file = Write("delete.ini", "[A]\nK=1\nk=2\nOther=3\n[B]\nK=4\n[a]\nK=5\n");
  // Deleting a key removes each spelling of it, here K and k, but only in the first matching
  // section; K=5 under [a] stays.
  ASSERT_TRUE(WritePrivateProfileString("A", "K", nullptr, file.c_str()));
  EXPECT_EQ(Read(file), "[A]\nOther=3\n[B]\nK=4\n[a]\nK=5\n");
  // Deleting a section removes all sections of that name, so [A] and [a] both go, although a
  // lookup would read only the first.
  ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(Read(file), "[B]\nK=4\n");
  ASSERT_TRUE(WritePrivateProfileString("B", "Missing", nullptr, file.c_str()));
  EXPECT_EQ(Read(file), "[B]\nK=4\n");

  std::string absent = (root_ / "absent.ini").string();
  // Deleting from a file that does not exist succeeds and must not create it.
  EXPECT_TRUE(WritePrivateProfileString("B", "K", nullptr, absent.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, absent.c_str()));
  EXPECT_FALSE(fs::exists(absent));
}

TEST_F(Profile, TextsThatWouldMakeEntriesOfTheirOwnAreRefused) {
  std::string file = Write("inject.ini", "[S]\nK=1\n");
  // Written as they stand, these would read back as something else: the line break would start a
  // section [Other], and the key "A=B" would become key A with the value "B=x". The call returns
  // FALSE and leaves the file alone.
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "x\n[Other]\nEvil=1", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("S", "A=B", "x", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("S]\r\n[T", "K", "x", file.c_str()));
  EXPECT_EQ(Read(file), "[S]\nK=1\n");
  // A missing folder is not created; the write fails.
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "x", (root_ / "no-folder/x.ini").c_str()));
}

TEST_F(Profile, ANewFileIsCreatedAndAnOldOneKeepsItsModeAndLinks) {
  std::string file = (root_ / "fresh.ini").string();
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "v", file.c_str()));
  EXPECT_EQ(Read(file), "[S]\r\nK=v\r\n");

  std::string target = Write("target.ini", "[S]\nK=1\n");
  chmod(target.c_str(), 0640);
  fs::create_symlink(target, root_ / "link.ini");
  // The write must follow the link and change its target, not put a plain file in the link's
  // place.
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", (root_ / "link.ini").c_str()));
  EXPECT_TRUE(fs::is_symlink(root_ / "link.ini"));
  EXPECT_EQ(Read(target), "[S]\nK=2\n");
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // No temporary file with ".ini." in its name may remain beside the originals.
  for (const auto& entry : fs::directory_iterator(root_))
    EXPECT_EQ(entry.path().filename().string().find(".ini."), std::string::npos) << entry.path();
}

TEST_F(Profile, MisCasedNamesAreFoundAndWrittenInPlace) {
  std::string file = Write("Data/Grids/Survey.GRX", "[Grid]\nFileName=a.grd\n");
  std::string miscased = (root_ / "data/GRIDS/survey.grx").string();
  EXPECT_EQ(Get("Grid", "FileName", miscased), "a.grd");
  std::string backslashed = root_.string() + "/Data\\grids\\survey.grx";
  EXPECT_EQ(Get("Grid", "FileName", backslashed), "a.grd");

  ASSERT_TRUE(WritePrivateProfileString("Grid", "FileName", "b.grd", miscased.c_str()));
  EXPECT_EQ(Read(file), "[Grid]\nFileName=b.grd\n");
  // The misspelt path must still not exist, which shows that the write went to the file already
  // there. This needs a file system that tells case apart.
  EXPECT_FALSE(fs::exists(miscased));
}

TEST_F(Profile, BareNamesAndWinIniLiveInTheConfigurationFolder) {
  char folder[512];
  UINT length = GetWindowsDirectory(folder, sizeof folder);
  ASSERT_GT(length, 0u);
  // XDG_CONFIG_HOME has to be set when this test runs, since building a string from a null pointer
  // is undefined.
  EXPECT_EQ(std::string(folder), std::string(std::getenv("XDG_CONFIG_HOME")) + "/kestrov");
  // For a buffer that is too small the result is the size needed, closing zero included, hence
  // length + 1.
  EXPECT_EQ(GetWindowsDirectory(folder, 3), length + 1);

  ASSERT_TRUE(WriteProfileString("Kestrov", "Answer", "42"));
  char buffer[16];
  EXPECT_EQ(GetProfileString("kestrov", "answer", "", buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "42");
  EXPECT_EQ(Read(std::string(folder) + "/WIN.INI"), "[Kestrov]\r\nAnswer=42\r\n");

  ASSERT_TRUE(WritePrivateProfileString("S", "K", "v", "bare-name.ini"));
  EXPECT_TRUE(fs::exists(std::string(folder) + "/bare-name.ini"));
  // Bare names too are found whatever their case.
  EXPECT_EQ(Get("S", "K", "BARE-NAME.INI"), "v");
  fs::remove(std::string(folder) + "/bare-name.ini");
  fs::remove(std::string(folder) + "/WIN.INI");
}

}  // namespace
