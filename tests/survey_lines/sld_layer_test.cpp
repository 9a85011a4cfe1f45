// The survey-line-data layer through the display list: loading, information, extents, saving
// attributes only into the file loaded, a declined projection, damaged files.
#include "survey_lines/sld_layer_type.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kData = std::string(KESTROV_TEST_DATA) + "/sld/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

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
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileSld);
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  std::string Copy(const std::string& name) { return Write(name, ReadAll(kData + name)); }
  FdlEntry* Survey() { return FdlGetEntry(FdlFindType(kFileSld)); }
  SldVariable* Variables() { return static_cast<SldVariable*>(Survey()->firstTable); }

  Projection* saved_ = nullptr;
};

TEST_F(SldLayerTest, ListedThroughTheListWithTitleExtentAndInformation) {
  std::string path = Copy("good_v3.sld");
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  FdlEntry* e = Survey();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->version[0], 3);
  EXPECT_EQ(e->dataOffset, 1282 + 4 * 634);
  EXPECT_EQ(e->symbolBelowMin, -1);
  EXPECT_EQ(e->symbolAboveMax, -1);
  EXPECT_STREQ(FdlGetTitle(e), "Kestrov test survey");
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
  ends[0] = 1;
  FdlProjectionChanged();
  EXPECT_EQ(ends[0], 0.0f);
}

TEST_F(SldLayerTest, AGeographicSurveyGivesItsBoxInDegrees) {
  std::string bytes = ReadAll(kData + "good_v3.sld");
  std::memset(&bytes[8], 0, kSldProjectionSize);
  std::memcpy(&bytes[8], "geographic", 10);
  std::string path = Write("geo.sld", bytes);
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  WorldRect box;
  ASSERT_EQ(FdlIsGeographic(Survey(), &box), 1);
  EXPECT_FLOAT_EQ(box.xmin, float(500000.0 * 57.29577951308232));
  EXPECT_FLOAT_EQ(box.ymax, float(6000103.0 * 57.29577951308232));
}

TEST_F(SldLayerTest, AttributesAreSavedOnlyIntoTheFileLoaded) {
  for (int major : {1, 3}) {
    SCOPED_TRACE(major);
    const std::string name = "good_v" + std::to_string(major) + ".sld";
    std::string path = Copy(name);
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    Variables()[2].drawn = 1;
    Variables()[2].profileScale = 7.25f;
    Survey()->firstChanged = 1;
    TestAnswerMessageBox(IDYES, "Save changes");
    ASSERT_TRUE(RemoveFile(FdlFindType(kFileSld)));
    ASSERT_EQ(FdlFindType(kFileSld), -1);

    // Loaded again, the attributes saved hold.
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    EXPECT_EQ(Variables()[2].drawn, 1);
    EXPECT_EQ(Variables()[2].profileScale, 7.25f);
    EXPECT_EQ(Variables()[0].drawn, 1);

    // Recompiled meanwhile: refused with a message, the new file untouched.
    std::string other = ReadAll(kData + "good_v2.sld") + "extra";
    Write(name, other);
    Variables()[2].profileScale = 9.5f;
    Survey()->secondChanged = 1;
    TestAnswerMessageBox(IDYES, "Save changes");
    TestAnswerMessageBox(IDOK, "has changed since it was opened");
    ASSERT_TRUE(RemoveFile(FdlFindType(kFileSld)));
    EXPECT_EQ(ReadAll(path), other);
  }
}

TEST_F(SldLayerTest, ARewriteOfTheSameSizeAndDateIsRefusedByItsCounts) {
  std::string path = Copy("good_v3.sld");
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  const auto when = std::filesystem::last_write_time(path);
  std::string changed = ReadAll(path);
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
  TestAnswerMessageBox(IDNO, "is not same as");
  TestAnswerMessageBox(IDOK, path);
  EXPECT_FALSE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  ASSERT_EQ(TestLastMessageBoxes().size(), 2u);
  EXPECT_EQ(TestLastMessageBoxes()[1].caption, "Can't add file to display list");
  EXPECT_EQ(FdlFindType(kFileSld), -1);

  TestAnswerMessageBox(IDYES, "is not same as");
  EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
}

TEST_F(SldLayerTest, DamagedFilesAreRefusedNamingTheFile) {
  for (const char* name : {"cut_header_lines.sld", "negative_lines.sld", "rate2_x.sld",
                           "line_over_longest.sld", "block_beyond_file.sld",
                           "unterminated_title.sld", "version_7.sld", "short_v1.sld",
                           "short_v2.sld"}) {
    SCOPED_TRACE(name);
    std::string path = Copy(name);
    TestAnswerMessageBox(IDOK, "Open/read error");
    TestAnswerMessageBox(IDOK, path);  // the list's own refusal
    EXPECT_FALSE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    const auto& boxes = TestLastMessageBoxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[boxes.size() - 2].caption, path);
    EXPECT_EQ(FdlFindType(kFileSld), -1);
  }
}

}  // namespace
