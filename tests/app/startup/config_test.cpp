// The settings block against fixtures packed from its documented layout, and the settings file:
// wrong sizes, damaged values, saving, run-only overrides and other copies' saves.
#include "app/startup/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, which then shows up as a mismatch in the comparisons.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const char* name) {
  return ReadBytes(fs::path(KESTROV_TEST_DATA) / "config" / name);
}

// Lets the tests compare two blocks over every stored byte instead of field by field.
std::string Encoded(const ConfigBlock& block) {
  BYTE bytes[kConfigBlockSize];
  ConfigEncode(block, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// ConfigDecode gets a pointer without a length, so the string must hold a whole block. A refusal
// fails the test with the decoder's own words, but the block is still returned.
ConfigBlock Decoded(const std::string& bytes) {
  ConfigBlock block;
  std::string problem;
  EXPECT_TRUE(ConfigDecode(reinterpret_cast<const BYTE*>(bytes.data()), &block, &problem))
      << problem;
  return block;
}

// Gives each test a settings home of its own, named after the process id so that test processes
// running side by side do not meet. Message boxes are answered from a queue filled beforehand;
// TearDown expects it empty, so a box that was expected but never shown fails the test.
class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("kestrov-config-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    // Only the home folder exists at this point. Store creates the program's folder when a test
    // needs a file, and the failed-write test puts a plain file in its place.
    file_ = home_ / "kestrov" / "KESTROV.CFG";
    TestClearAnswers();
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home_);
    EXPECT_EQ(TestPendingAnswers(), 0);
  }
  void Store(const std::string& bytes) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << bytes;
  }
  // Expects the save question and the confirmation, then saves.
  void Save(ConfigBlock* block) {
    // The answers are queued in the order the boxes appear: first the question, then the
    // confirmation naming the file.
    TestAnswerMessageBox(IDYES, "Save changes to KESTROV.CFG ?");
    TestAnswerMessageBox(IDOK, file_.string());
    EXPECT_TRUE(ConfigSaveIfChanged(nullptr, block));
  }
  fs::path home_;
  fs::path file_;
};

TEST(ConfigBlockForm, MatchesTheIndependentlyPackedFixtures) {
  ConfigBlock defaults;
  ConfigSetDefaults(&defaults);
  EXPECT_EQ(Encoded(defaults), Fixture("defaults.cfg"));
  std::string custom = Fixture("custom.cfg");
  ConfigBlock b = Decoded(custom);
  // Decoding and encoding again must give back the same bytes, so no stored field is lost on the
  // way, including those not checked by name below.
  EXPECT_EQ(Encoded(b), custom);
  EXPECT_FLOAT_EQ(b.monitorScaleX, 1.25f);
  EXPECT_FLOAT_EQ(b.monitorScaleY, 0.75f);
  EXPECT_EQ(b.mapBackground, 0x00102030u);
  EXPECT_EQ(b.referenceGrid, 0);
  EXPECT_EQ(b.gridCentralMeridian.colour, 0x00FF00u);
  EXPECT_EQ(b.gridCentralMeridian.style, 3);
  EXPECT_EQ(b.unusedBrush.colour, 0x0A0B0Cu);
  EXPECT_EQ(b.profileBackground, 0x00405060u);
  EXPECT_EQ(b.axisLine.style, 6);
  EXPECT_EQ(b.directionArrow.colour, 0x050505u);
  EXPECT_EQ(b.profilePanCursor.colour, 0x666666u);
}

TEST(ConfigBlockForm, BadValuesAreRefused) {
  std::string good = Fixture("defaults.cfg");
  // Each case overwrites a few bytes at an offset in a good block. The strings carry explicit
  // lengths because they contain zero bytes. Numbers are stored low byte first: 07 00 at offset 14
  // is reported as switch 7, and FF FF at offset 182 as pen style 65535, not -1.
  struct Case {
    int offset;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {0, std::string("\0\0\xC0\x7F", 4), "monitor scale factors nan, 1"},  // NaN
      {4, std::string("\0\0\0\0", 4), "monitor scale factors 1, 0"},
      {0, std::string("\0\x50\xC3\x47", 4), "monitor scale factors 100000, 1"},
      {14, std::string("\x07\0", 2), "reference grid switch 7"},
      {20, std::string("\x09\0", 2), "pen style 9"},
      {182, std::string("\xFF\xFF", 2), "pen style 65535"},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes.replace(size_t(c.offset), c.bytes.size(), c.bytes);
    ConfigBlock block;
    // A marker value: a decoder that filled the block before finding the bad value would overwrite
    // it.
    block.mapBackground = 7;
    std::string problem;
    EXPECT_FALSE(ConfigDecode(reinterpret_cast<const BYTE*>(bytes.data()), &block, &problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(block.mapBackground, 7u);  // untouched
  }
}

TEST_F(ConfigFile, PathKeepsTheFolderAndUpperCasesTheName) {
  char path[MAX_PATH];
  ASSERT_NE(ConfigGetPath(path, sizeof path), nullptr);
  EXPECT_EQ(fs::path(path), file_);
  // A buffer too short for the path gives null rather than a cut path.
  EXPECT_EQ(ConfigGetPath(path, 5), nullptr);
  unsetenv("XDG_CONFIG_HOME");
  // Copied into a string before setenv, which may invalidate the pointer getenv returned.
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/Home/User", 1);
  EXPECT_STREQ(ConfigGetPath(path, sizeof path), "/Home/User/.config/kestrov/KESTROV.CFG");
  setenv("HOME", home.c_str(), 1);
}

TEST_F(ConfigFile, WrongSizeIsMovedAsideWithAWordAndDefaultsApply) {
  fs::path aside = file_.string() + ".bad";
  for (size_t size : {0u, 189u, 191u}) {
    // Builds exactly size bytes: 189 is the fixture one byte short, and 191 is those 189 bytes
    // plus two zeros.
    std::string bytes = Fixture("custom.cfg").substr(0, std::min<size_t>(size, 189)) +
                        std::string(size > 189 ? size - 189 : 0, '\0');
    Store(bytes);
    TestAnswerMessageBox(IDOK, "has " + std::to_string(size) + " bytes, not 190");
    ConfigBlock block;
    EXPECT_FALSE(ConfigRead(&block));
    EXPECT_FALSE(fs::exists(file_)) << size;
    EXPECT_EQ(TestLastMessageBoxes().back().caption, "Kestrov configuration file");
    EXPECT_NE(TestLastMessageBoxes().back().text.find("moved to '" + aside.string() + "'"),
              std::string::npos);
    std::ifstream kept(aside, std::ios::binary);
    // The rounds share one ".bad" name, so from the second round on this also shows that the newer
    // file replaces the one set aside before.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes)
        << size;  // nothing lost
    EXPECT_EQ(Encoded(block), Fixture("defaults.cfg"));
  }
  // The last round moved the file away, so this read finds none. No answer is queued, as a missing
  // file is no mistake; the grid switch is 1 by default but 0 in the custom fixture.
  ConfigBlock block;
  EXPECT_FALSE(ConfigRead(&block));  // no file at all
  EXPECT_EQ(block.referenceGrid, 1);
}

TEST_F(ConfigFile, ReadClearsTheChangedFlags) {
  std::string bytes = Fixture("custom.cfg");
  // Bytes 8 and 76 hold the map and profile changed flags. Set in a file, they must not survive
  // reading, or an unchanged block would bring up the save question.
  bytes[8] = 1;
  bytes[76] = 1;
  Store(bytes);
  ConfigBlock block;
  EXPECT_TRUE(ConfigRead(&block));
  EXPECT_EQ(block.mapChanged, 0);
  EXPECT_EQ(block.profileChanged, 0);
  EXPECT_EQ(block.mapBackground, 0x00102030u);
}

TEST_F(ConfigFile, DamagedBlockIsReportedAndKept) {
  std::string bytes = Fixture("custom.cfg");
  // The size is right and only the first scale factor is bad, so unlike a file of the wrong size
  // this one stays where it is.
  bytes.replace(0, 4, std::string("\0\0\0\0", 4));
  Store(bytes);
  TestAnswerMessageBox(IDOK, "monitor scale factors 0, 0.75");
  ConfigBlock block;
  EXPECT_FALSE(ConfigRead(&block));
  EXPECT_EQ(Encoded(block), Fixture("defaults.cfg"));
  EXPECT_EQ(ReadBytes(file_), bytes);  // left for the user to look at
}

TEST_F(ConfigFile, SavedWholeWhenChangedAndAgreed) {
  ConfigBlock block;
  ConfigRead(&block);
  EXPECT_EQ(ConfigSaveIfChanged(nullptr, &block), 0);  // nothing changed: no question
  block.topTitles.colour = 0x0000FF;
  block.profileChanged = 1;
  TestAnswerMessageBox(IDNO, "Save changes to KESTROV.CFG ?");
  // Answering no must leave the changed flag set, since the Save below relies on being asked
  // again.
  EXPECT_EQ(ConfigSaveIfChanged(nullptr, &block), 0);
  EXPECT_FALSE(fs::exists(file_));
  Save(&block);
  EXPECT_EQ(block.profileChanged, 0);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Kestrov configuration file updated");
  std::string written = ReadBytes(file_);
  ASSERT_EQ(written.size(), 190u);
  EXPECT_EQ(written[76], 1);  // the flag as it stood when written
  ConfigBlock expected;
  ConfigSetDefaults(&expected);
  expected.topTitles.colour = 0x0000FF;
  // The block is encoded before its flags are cleared, so the file holds 1 while the block in
  // memory already holds 0.
  expected.profileChanged = 1;
  EXPECT_EQ(written, Encoded(expected));
}

TEST_F(ConfigFile, RunOnlyOverridesAreNotSaved) {
  Store(Fixture("defaults.cfg"));
  ConfigRead();
  ConfigOverrideMapBackground(0x000000FF);
  ConfigOverrideReferenceGrid(0);
  EXPECT_EQ(Config().mapBackground, 0x000000FFu);
  // An override takes effect in memory without setting a changed flag, so there is nothing to ask
  // about.
  EXPECT_EQ(ConfigSaveIfChanged(nullptr), 0);  // no setting changed: file untouched, no box
  EXPECT_EQ(ReadBytes(file_), Fixture("defaults.cfg"));
  Config().monitorScaleX = 1.5f;  // calibrated in this run
  Config().mapChanged = 1;
  Save(nullptr);
  ConfigBlock saved = Decoded(ReadBytes(file_));
  EXPECT_FLOAT_EQ(saved.monitorScaleX, 1.5f);
  // Saving the map part writes the stored colour and grid switch in place of the overrides, while
  // the scale set in the same run goes through.
  EXPECT_EQ(saved.mapBackground, 0x00BFBFBFu);
  EXPECT_EQ(saved.referenceGrid, 1);
  // A colour the user then picks in the editor is saved.
  Config().mapBackground = 0x00123456;
  Config().mapChanged = 1;
  Save(nullptr);
  EXPECT_EQ(Decoded(ReadBytes(file_)).mapBackground, 0x00123456u);
  ConfigRead();
}

TEST_F(ConfigFile, AnotherCopysSaveOfTheOtherPartSurvives) {
  Store(Fixture("defaults.cfg"));
  ConfigBlock mine;
  ConfigRead(&mine);
  ConfigBlock other = Decoded(Fixture("defaults.cfg"));
  other.axisNumbers.colour = 0x00ABCDEF;
  Store(Encoded(other));  // saved by another copy meanwhile
  // This block was read before the other copy saved, so its axis numbers are out of date. With
  // only mapChanged set, the save must take just the map part from here and the rest from the
  // file; writing the whole block would undo the other copy's colour.
  mine.gridLine.colour = 0x000000FF;
  mine.mapChanged = 1;
  Save(&mine);
  ConfigBlock saved = Decoded(ReadBytes(file_));
  EXPECT_EQ(saved.gridLine.colour, 0x000000FFu);
  EXPECT_EQ(saved.axisNumbers.colour, 0x00ABCDEFu);
}

TEST_F(ConfigFile, FailedWriteIsReportedAndKeepsTheFlags) {
  // A plain file with the folder's name makes the write fail whatever the user's permissions are.
  std::ofstream(home_ / "kestrov") << "a file where the folder should be";
  ConfigBlock block;
  ConfigRead(&block);
  block.mapChanged = 1;
  TestAnswerMessageBox(IDYES, "Save changes to KESTROV.CFG ?");
  TestAnswerMessageBox(IDOK, "while writing item 1 of config file");
  EXPECT_FALSE(ConfigSaveIfChanged(nullptr, &block));
  // The flag stays set, so the change still counts as unsaved and a later call can try again.
  EXPECT_EQ(block.mapChanged, 1);
}

}  // namespace
