// The survey-line-data layer through the display list: loading, information, extents, saving
// attributes only into the file loaded, a declined projection, damaged files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "survey_lines/sld_layer_type.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Loads small survey files through the display list and checks the resulting entry, the message
// boxes raised and the bytes left on disk. The fixture gives each test a temporary folder, an
// empty list and its own projection; tests copy or alter a fixture file there, add it with
// FdlAddFile and then read or edit the entry's tables in place. Answers to message boxes are
// prepared before the call that raises them, in the order the boxes come. Removing an entry with
// RemoveFile is what leads to the save question, so edits are tested by removing the entry and
// comparing or reloading the file.
const std::string kData = std::string(KESTROV_TEST_DATA) + "/sld/";

// Binary mode keeps every byte, so offsets and whole-file comparisons hold. A file that can't be
// opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// cs2cs's projected points of "lon lat" lines, degrees east.
std::vector<double> Cs2cs(const std::string& folder, const std::string& input, const char* to) {
  const std::string in = folder + "/cs2cs.in";
  // The unnamed stream is closed at the end of this statement, so the input is on disk before the
  // tool reads it.
  std::ofstream(in) << input;
  std::vector<std::string> args = {"cs2cs", "-f", "%.3f", "+proj=longlat", "+ellps=clrk66"};
  std::istringstream words(std::string("+to ") + to);
  for (std::string w; words >> w;) args.push_back(w);
  ToolRun run = RunOutsideTool(args, in);
  EXPECT_TRUE(run.ok);
  std::vector<double> values;
  std::istringstream result(run.out);
  // Each position yields three numbers (easting, northing, height), so callers step through the
  // result by three.
  for (double v; result >> v;) values.push_back(v);
  return values;
}

// Overwrites four bytes in the machine's own byte order; at + 4 must not pass the end of the
// string, which isn't checked here.
void PutFloat(std::string* bytes, std::size_t at, float v) { std::memcpy(&(*bytes)[at], &v, 4); }

class SldLayerTest : public TempTreeTest {
 protected:
  SldLayerTest() : TempTreeTest("sldlayer") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    SldRegisterLayerType();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
  }
  void TearDown() override {
    // Entries go first, while their layer type is still registered and the projection they were
    // loaded under still exists.
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileSld);
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  std::string Copy(const std::string& name) { return Write(name, ReadAll(kData + name)); }
  // Looked up afresh on each call, because tests remove and reload the survey; a pointer kept from
  // before a removal would be stale. Call it only after a successful add, as FdlFindType gives -1
  // when no survey is listed.
  FdlEntry* Survey() { return FdlGetEntry(FdlFindType(kFileSld)); }
  // This is the loaded entry's own table, so assignments through it change the attributes that a
  // later save writes.
  SldVariable* Variables() { return static_cast<SldVariable*>(Survey()->firstTable); }

  Projection* saved_ = nullptr;
};

TEST_F(SldLayerTest, ListedThroughTheListWithTitleExtentAndInformation) {
  std::string path = Copy("good_v3.sld");
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  FdlEntry* e = Survey();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->version[0], 3);
  // 1282 + 4 * 634 = 3818: four records of 634 bytes follow the first 1282 bytes.
  EXPECT_EQ(e->dataOffset, 1282 + 4 * 634);
  EXPECT_EQ(e->symbolBelowMin, -1);
  EXPECT_EQ(e->symbolAboveMax, -1);
  EXPECT_STREQ(FdlGetTitle(e), "Kestrov test survey");
  EXPECT_EQ(SldSurveyAzimuth(), 0.0f);
  WorldRect extent;
  ASSERT_TRUE(FdlGetExtent(e, &extent));
  EXPECT_EQ(extent.xmin, 500000.0f);
  EXPECT_EQ(extent.xmax, 500030.0f);
  EXPECT_EQ(extent.ymin, 6000000.0f);
  EXPECT_EQ(extent.ymax, 6000103.0f);
  EXPECT_EQ(FdlIsGeographic(e, &extent), 0);

  // Stored without attributes: red flight lines, no profile maps.
  EXPECT_EQ(Variables()[0].drawn, 1);
  EXPECT_EQ(Variables()[0].profilePens[0].colour, 255u);
  EXPECT_EQ(Variables()[2].drawn, 0);

  TestAnswerMessageBox(IDOK);
  ShowFileInfo(nullptr, e, FALSE);
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  const TestMessageBoxSeen& box = TestLastMessageBoxes()[0];
  EXPECT_EQ(box.caption, path);
  EXPECT_NE(box.text.find("No. of lines: 2\n"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("Easting Extent: [500000, 500030] m\n"), std::string::npos);

  // The projection hook empties the line-end cache.
  auto* ends = static_cast<float*>(e->secondTable);
  // A non-zero mark, so that the zero found afterwards proves the hook cleared the cache and not
  // that it was empty all along.
  ends[0] = 1;
  FdlProjectionChanged();
  EXPECT_EQ(ends[0], 0.0f);
}

// A geographic survey (radians, longitude positive west) on a UTM map: its extent is the box
// of the corners cs2cs projects (west of the central meridian no edge bulges past them).
TEST_F(SldLayerTest, AGeographicSurveysExtentAgreesWithCs2cs) {
  char utm[] = "proj=utm,ellps=clrk66,zone=14";
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  Program().projection->automatic = 0;
  ASSERT_TRUE(StartProjection(Program().projection));  // as the view does
  std::string bytes = ReadAll(kData + "good_v3.sld");
  // The whole field is cleared first, because the new text is shorter than the field: nothing of
  // the old projection may remain after it, and the zeros end the string.
  std::memset(&bytes[8], 0, kSldProjectionSize);
  std::memcpy(&bytes[8], "geographic", 10);
  const double r = 1 / 57.29577951308232;
  // The first two variable records start at 1282 and 1916, and each keeps its range minimum 8
  // bytes in with the maximum 4 bytes later. So x is 1290 and y is 1924.
  const std::size_t x = 1282 + 8, y = x + 634;
  PutFloat(&bytes, x, float(99.5 * r));
  // The larger stored longitude is the western edge, so it ends up as the smaller easting. 99.5
  // degrees is stored as about 1.7366 radians.
  PutFloat(&bytes, x + 4, float(100.5 * r));
  PutFloat(&bytes, y, float(40 * r));
  PutFloat(&bytes, y + 4, float(41 * r));
  std::string path = Write("geo.sld", bytes);
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  WorldRect extent;
  ASSERT_TRUE(FdlGetExtent(Survey(), &extent));
  // cs2cs counts longitude positive east, so 99.5 and 100.5 west are given as negative numbers.
  std::vector<double> v = Cs2cs(root_.string(), "-100.5 40\n-99.5 40\n-100.5 41\n-99.5 41\n",
                                "+proj=utm +ellps=clrk66 +zone=14");
  ASSERT_EQ(v.size(), 12u);
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
  for (int i = 0; i < 4; ++i) {
    xmin = std::min(xmin, v[3 * i]), xmax = std::max(xmax, v[3 * i]);
    ymin = std::min(ymin, v[3 * i + 1]), ymax = std::max(ymax, v[3 * i + 1]);
  }
  EXPECT_NEAR(extent.xmin, xmin, 1.0);
  EXPECT_NEAR(extent.xmax, xmax, 1.0);
  EXPECT_NEAR(extent.ymin, ymin, 1.0);
  EXPECT_NEAR(extent.ymax, ymax, 1.0);
  WorldRect box;
  ASSERT_EQ(FdlIsGeographic(Survey(), &box), 1);
  // The geographic box comes back in degrees but still positive west; the tolerance covers the
  // rounding of radians held as floats.
  EXPECT_NEAR(box.xmin, 99.5, 1e-4);
  EXPECT_NEAR(box.ymax, 41, 1e-4);
}

TEST_F(SldLayerTest, AttributesAreSavedOnlyIntoTheFileLoaded) {
  for (int major : {1, 3}) {
    SCOPED_TRACE(major);
    const std::string name = "good_v" + std::to_string(major) + ".sld";
    std::string path = Copy(name);
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    Variables()[2].drawn = 1;
    Variables()[2].profileScale = 7.25f;
    // This flag is what makes the removal below ask about saving; changing the table alone doesn't
    // set it.
    Survey()->firstChanged = 1;
    TestAnswerMessageBox(IDYES, "Save changes");
    ASSERT_TRUE(RemoveFile(FdlFindType(kFileSld)));
    ASSERT_EQ(FdlFindType(kFileSld), -1);

    // Loaded again, the attributes saved hold.
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    EXPECT_EQ(Variables()[2].drawn, 1);
    EXPECT_EQ(Variables()[2].profileScale, 7.25f);
    // A variable that wasn't edited must come through the save unchanged.
    EXPECT_EQ(Variables()[0].drawn, 1);

    // Recompiled meanwhile: refused with a message, the new file untouched.
    std::string other = ReadAll(kData + "good_v2.sld") + "extra";
    Write(name, other);
    Variables()[2].profileScale = 9.5f;
    // The other flag is used this time, so both are shown to lead to the save question.
    Survey()->secondChanged = 1;
    TestAnswerMessageBox(IDYES, "Save changes");
    TestAnswerMessageBox(IDOK, "has changed since it was opened");
    // The removal succeeds although the save is refused, so the next version starts with no survey
    // listed.
    ASSERT_TRUE(RemoveFile(FdlFindType(kFileSld)));
    EXPECT_EQ(ReadAll(path), other);
  }
}

TEST_F(SldLayerTest, ARewriteOfTheSameSizeAndDateIsRefusedByItsCounts) {
  std::string path = Copy("good_v3.sld");
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  // The date is taken before the rewrite and put back after it, and one byte is replaced in place,
  // so neither date nor size can reveal the change.
  const auto when = std::filesystem::last_write_time(path);
  std::string changed = ReadAll(path);
  // Byte 4 is the low byte of the line count, which goes from 2 to 1.
  changed[4] = 1;  // one line fewer: the rest of the file no longer fits its description
  Write("good_v3.sld", changed);
  std::filesystem::last_write_time(path, when);
  Survey()->firstChanged = 1;
  TestAnswerMessageBox(IDYES, "Save changes");
  TestAnswerMessageBox(IDOK, "has changed since it was opened");
  ASSERT_TRUE(RemoveFile(FdlFindType(kFileSld)));
  EXPECT_EQ(ReadAll(path), changed);
}

TEST_F(SldLayerTest, UnchangedAttributesAskNothing) {
  std::string path = Copy("good_v3.sld");
  const std::string before = ReadAll(path);
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  Survey()->thirdChanged = 1;  // symbol styles live only in memory
  ASSERT_TRUE(RemoveFile(FdlFindType(kFileSld)));
  EXPECT_EQ(ReadAll(path), before);
}

// The layer says nothing after the question; the list reports the file it could not add.
TEST_F(SldLayerTest, ADeclinedProjectionLeavesNoLayerAndSaysNothingMore) {
  char current[] = "proj=utm,ellps=clrk66,zone=14";
  ASSERT_TRUE(ProjSetCurrent(Program().projection, current));
  Program().projection->automatic = 0;
  std::string path = Copy("good_v3.sld");
  // The layer's question comes first and the list's own report, which names the path, second.
  TestAnswerMessageBox(IDNO, "is not same as");
  TestAnswerMessageBox(IDOK, path);
  EXPECT_FALSE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  ASSERT_EQ(TestLastMessageBoxes().size(), 2u);
  EXPECT_EQ(TestLastMessageBoxes()[1].caption, "Can't add file to display list");
  EXPECT_EQ(FdlFindType(kFileSld), -1);

  // The same file loads once the answer is yes, so it was the answer and not the file that stopped
  // it before.
  TestAnswerMessageBox(IDYES, "is not same as");
  EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
}

TEST_F(SldLayerTest, DamagedFilesAreRefusedNamingTheFile) {
  for (const char* name :
       {"cut_header_lines.sld", "negative_lines.sld", "rate2_x.sld", "line_over_longest.sld",
        "block_beyond_file.sld", "unterminated_title.sld", "version_7.sld", "short_v1.sld",
        "short_v2.sld"}) {
    SCOPED_TRACE(name);
    std::string path = Copy(name);
    TestAnswerMessageBox(IDOK, "Open/read error");
    TestAnswerMessageBox(IDOK, path);  // the list's own refusal
    EXPECT_FALSE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    // Counted from the end: the last box is the list's refusal, the one before it the layer's
    // error, captioned with the path.
    const auto& boxes = TestLastMessageBoxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2].caption, path);
    EXPECT_EQ(FdlFindType(kFileSld), -1);
  }
}

// Bytes changed at random: every load is refused, leaving no layer, or gives a
// layer whose every line reads within its cache and arrays.
TEST_F(SldLayerTest, MutatedFilesAreRefusedOrLoadWithinTheirArrays) {
  // Which boxes a mutated file raises can't be foreseen, so none are answered beforehand and the
  // failures reported to this handler are dropped. It is reset after the loops.
  TestSetFailureHandler([&](const std::string&) {});
  // A constant seed starts the same sequence of numbers on each run, so a failure can be repeated.
  std::mt19937 random(20261228);
  int loaded = 0, refused = 0;
  for (int major : {1, 3}) {
    const std::string good = ReadAll(kData + "good_v" + std::to_string(major) + ".sld");
    for (int round = 0; round < 400; ++round) {
      std::string bytes = good;
      for (int k = 1 + int(random() % 4); k > 0; --k) {
        // Half of the positions fall in bytes 0 to 39 or 1280 to 1319, around the start of the
        // header and of the first variable record, where counts and rates matter most. The rest
        // fall anywhere in the file.
        const std::size_t at =
            random() % 2 ? random() % 40 + (random() % 2 ? 1280 : 0) : random() % bytes.size();
        // One byte in four becomes 0xFF or 0, extremes that turn counts negative, huge or empty;
        // the others are random.
        bytes[at % bytes.size()] = char(random() % 4 ? random() : (random() % 2 ? 0xFF : 0));
      }
      // About one file in eight is also cut short, possibly to nothing.
      if (random() % 8 == 0) bytes.resize(random() % bytes.size());
      std::string path = Write("m.sld", bytes);
      TestClearAnswers();
      if (!FdlAddFile(nullptr, path.c_str(), "", FALSE, 0)) {
        ++refused;
        EXPECT_EQ(FdlFindType(kFileSld), -1);
        continue;
      }
      ++loaded;
      FileByteSource file(path.c_str());
      SldStream stream;
      stream.source = &file;
      // An accepted file is read further through its entry, so that wrong counts that slipped past
      // loading would show up here.
      SldReadLineEnds(stream, Survey(), FALSE);
      FdlRemoveAll();
    }
  }
  TestSetFailureHandler(nullptr);
  TestClearAnswers();
  // Of the 800 rounds, both outcomes must be well represented; otherwise a loader that refused or
  // accepted everything would pass.
  EXPECT_GT(loaded, 50);
  EXPECT_GT(refused, 50);
}

}  // namespace
