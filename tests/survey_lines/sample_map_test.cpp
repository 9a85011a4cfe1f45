// The build's sample survey as ./run shows it: demo.fdl in the map window gives the survey's
// caption and a picture of the reference grid with red flight lines and their labels;
// profiles.fdl adds the field's profile maps; the compiler of the Tools menu makes the same
// demo.sld again from the sample's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/startup/config.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"
#include "platform/testing/driver.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "survey_lines/sld.h"
#include "tests/support/map_window.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kSamples = KESTROV_SAMPLES_DIR;

class SampleMapTest : public TempTreeTest {
 protected:
  SampleMapTest() : TempTreeTest("samplemap") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    FdlRemoveAll();
    MapViewReset();
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    Config().referenceGrid = 1;
    ShowWindow(map_, SW_SHOW);
    TestPumpMessages();
    // The samples copied, so that nothing is written beside the build's.
    for (const auto& f : std::filesystem::directory_iterator(kSamples))
      if (f.is_regular_file() && f.path().filename().string().rfind("kestrov_", 0) != 0)
        Write(f.path().filename().string(), Read(f.path().string()));
    // The survey alone, as demo.fdl lists it among the other samples.
    Write("survey.fdl", "demo.sld\n");
  }
  void TearDown() override {
    FdlRemoveAll();
    MapViewReset();
    TestResetWindows();
    TempTreeTest::TearDown();
  }
  // The list read as ./run reads it, the view reset to the survey; the picture's calls.
  std::vector<GdiCall> Open(const char* list) {
    FdlRemoveAll();
    EXPECT_TRUE(FdlReadListFile(map_, (root_ / list).string().c_str()));
    UpdateMapView(map_, TRUE);
    HDC dc = GetDC(map_);
    std::vector<GdiCall> calls;
    {
      GdiRecorder rec(dc);
      const int saved = SaveDC(dc);
      RECT client;
      GetClientRect(map_, &client);
      EXPECT_TRUE(MapPrepareDC(map_, dc, &client));
      EXPECT_EQ(DrawMapPicture(map_, dc, nullptr), 1);
      RestoreDC(dc, saved);
      calls = rec.Calls();
    }
    ReleaseDC(map_, dc);
    return calls;
  }
  static int Count(const std::vector<GdiCall>& calls, const char* name) {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const GdiCall& c) { return c.name == name; }));
  }
  HWND map_ = nullptr;
};

// The reference grid heads the list, so it is drawn first and the survey over it.
TEST_F(SampleMapTest, TheSurveyShowsTheGridThenRedFlightLinesAndTheirLabels) {
  const std::vector<GdiCall> calls = Open("survey.fdl");
  FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
  ASSERT_NE(e, nullptr);
  const auto* header = static_cast<const SldHeader*>(e->state);
  EXPECT_EQ(MapSetCaption(map_), std::string("Kestrov 1.75: ") + header->title);

  // The grid's kilometre labels; then the X record's red pen, a polyline or more for each
  // line, and a label for each line.
  std::size_t red = calls.size(), lastGridLabel = 0;
  int polylines = 0, before = 0;
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const GdiCall& c = calls[i];
    const bool after = i > red;
    if (c.name == "SelectObject.Pen" && c.args[2] == long(RGB(255, 0, 0)) && !after) red = i;
    if (c.name == "TextOut" && c.text.ends_with("km")) lastGridLabel = i;
    if (c.name == "Polyline") ++(after ? polylines : before);
    if (c.name == "TextOut" && after) labels.push_back(c.text);
  }
  ASSERT_LT(red, calls.size());
  EXPECT_GT(red, lastGridLabel);
  EXPECT_GT(lastGridLabel, 0u) << "no reference grid";
  EXPECT_EQ(before, 0);
  EXPECT_GE(polylines, header->lines);
  ASSERT_EQ(int(labels.size()), header->lines);
  SldLine first;
  SldStream stream;
  FileByteSource file(e->path.c_str());
  stream.source = &file;
  ASSERT_TRUE(SldReadLine(stream, e, 0, &first));
  EXPECT_EQ(labels[0], first.name);
}

TEST_F(SampleMapTest, ProfilesAddTheFieldsProfileMaps) {
  const int demo = Count(Open("survey.fdl"), "Polyline");
  const std::vector<GdiCall> calls = Open("profiles.fdl");
  const auto* vars =
      static_cast<const SldVariable*>(FdlGetEntry(FdlFindType(kFileSld))->firstTable);
  ASSERT_TRUE(vars[2].drawn);
  // A profile for each line beside its flight line, in the field's own pen.
  EXPECT_GE(Count(calls, "Polyline"), demo + demo / 2);
  bool fieldPen = false;
  for (const GdiCall& c : calls)
    fieldPen |= c.name == "SelectObject.Pen" && c.args[2] == long(vars[2].profilePens[0].colour) &&
                c.args[2] != long(RGB(255, 0, 0));
  EXPECT_TRUE(fieldPen);
}

TEST_F(SampleMapTest, TheToolsCompilerMakesTheSampleAgain) {
  const std::string input = (root_ / "again" / "demo.lxf").string();
  Write("again/demo.lxf", Read((root_ / "demo.lxf").string()));
  const MapCommand* row = MapFindCommand(IDM_COMPILE_FLIGHT_LINES);
  ASSERT_NE(row, nullptr);
  TestClearCommonDialogAnswers();
  TestAnswerFileDialog({input});
  TestAnswerMessageBox(IDOK, "File Version: 3.0");  // the new file's information
  row->run(map_, IDM_COMPILE_FLIGHT_LINES);
  const std::string made = Read((root_ / "again" / "demo.sld").string());
  ASSERT_FALSE(made.empty());
  EXPECT_TRUE(made == Read(kSamples + "/demo.sld"));
}

}  // namespace
