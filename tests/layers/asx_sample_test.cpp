// The build's sample shape themes: the files shapelib's shpdump reads as described, and
// themes.fdl opened in the map window as a user would: the geology under the flight lines,
// the streams, the information box, the alternate colours and language, a quiet close.
#include <gtest/gtest.h>

#include <string>

#include "app/map/mapwnd.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"

namespace {

const std::string kSamples = KESTROV_SAMPLES_DIR;

TEST(AsxSample, ShapelibReadsTheGeologyAndTheStreamsAsDescribed) {
  ToolRun geology = RunOutsideTool({"shpdump", "-validate", kSamples + "/geology.shp"});
  ASSERT_TRUE(geology.ok);
  EXPECT_NE(geology.out.find("Shapefile Type: Polygon   # of Shapes: 10"), std::string::npos);
  EXPECT_NE(geology.out.find("Shape:0 (Polygon)  nVertices=12, nParts=2"), std::string::npos);
  EXPECT_NE(geology.out.find("Shape:4 (Polygon)  nVertices=10, nParts=2"), std::string::npos);
  EXPECT_NE(geology.out.find("Shape:7 (NullShape)"), std::string::npos);
  ToolRun streams = RunOutsideTool({"shpdump", kSamples + "/streams.shp"});
  ASSERT_TRUE(streams.ok);
  EXPECT_NE(streams.out.find("Shapefile Type: Arc   # of Shapes: 4"), std::string::npos);
  ToolRun rows = RunOutsideTool({"dbfdump", kSamples + "/geology.dbf"});
  ASSERT_TRUE(rows.ok);
  EXPECT_NE(rows.out.find("Not mapped"), std::string::npos);
}

class AsxSampleMap : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    FdlRemoveAll();
    Options().altColours = Options().altLanguage = FALSE;
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    ShowWindow(map_, SW_SHOW);
    TestPumpMessages();
    ASSERT_EQ(FdlReadListFile(map_, (kSamples + "/themes.fdl").c_str()), 1);
    ASSERT_EQ(FdlCountType(kFileAsx), 2);
    UpdateMapView(map_, TRUE);
  }
  void TearDown() override {
    FdlRemoveAll();
    EXPECT_TRUE(TestLastMessageBoxes().empty()) << TestLastMessageBoxes().front().text;
    Options().altColours = Options().altLanguage = FALSE;
    TestResetWindows();
    TestClearAnswers();
  }
  TestImage Paint() {
    InvalidateRect(map_, nullptr, FALSE);
    UpdateWindow(map_);
    TestPumpMessages();
    return TestCaptureWindow(map_);
  }
  static int Count(const TestImage& image, COLORREF c) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) n += image.ColourAt(x, y) == c;
    return n;
  }
  FdlEntry* Entry(int n) {
    for (int i = 0, k = 0; i < FdlGetCount(); ++i)
      if (FdlGetEntry(i)->type == kFileAsx && k++ == n) return FdlGetEntry(i);
    return nullptr;
  }
  HWND map_ = nullptr;
};

TEST_F(AsxSampleMap, GeologyUnderTheFlightLinesStreamsOverThemAndTheAlternateColours) {
  const COLORREF till = RGB(235, 225, 180), till2 = RGB(230, 220, 170);
  const COLORREF creek = RGB(40, 110, 220), creek2 = RGB(0, 160, 160);
  TestImage image = Paint();
  EXPECT_GT(Count(image, till), 1000);
  EXPECT_GT(Count(image, creek), 30);
  EXPECT_EQ(Count(image, till2), 0);
  // 503: every theme takes its second colours, and back.
  ASSERT_TRUE(FdlAnyThemeHasColour2());
  SendMessage(map_, WM_COMMAND, IDM_ALT_COLOURS, 0);
  ASSERT_TRUE(Options().altColours);
  image = Paint();
  EXPECT_EQ(Count(image, till), 0);
  EXPECT_GT(Count(image, till2), 1000);
  EXPECT_GT(Count(image, creek2), 30);
  SendMessage(map_, WM_COMMAND, IDM_ALT_COLOURS, 0);
  EXPECT_GT(Count(Paint(), till), 1000);
}

TEST_F(AsxSampleMap, InformationTitlesAndLanguage) {
  TestAnswerMessageBox(IDOK, "No. of Items: 9\nLongest Arc/Polygon: 12 (2 parts)\n");
  ShowFileInfo(map_, Entry(0), FALSE);
  TestClearAnswers();
  EXPECT_STREQ(FdlGetTitle(Entry(0)), "Surficial geology");
  EXPECT_STREQ(FdlGetTitle(Entry(1)), "Streams");
  SendMessage(map_, WM_COMMAND, IDM_ALT_LANGUAGE, 0);  // 502
  ASSERT_TRUE(Options().altLanguage);
  EXPECT_STREQ(FdlGetTitle(Entry(0)), "G\xC3\xA9ologie de surface");
  EXPECT_STREQ(FdlGetTitle(Entry(1)), "Cours d'eau");
  EXPECT_EQ(AsxLayerOf(Entry(1))->geographic, 1);
  EXPECT_EQ(AsxLayerOf(Entry(1))->arrow.position, 2);
}

}  // namespace
