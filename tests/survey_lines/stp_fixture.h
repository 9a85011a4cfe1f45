// A small survey compiled for the stacked-profile tests: lines of given positions with a field
// channel (class M), an altitude (class R) and a count channel of four samples a record, listed
// as the survey layer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapwnd.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/lxf.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"
#include "survey_lines/stp.h"
#include "tests/support/temp_tree.h"

// Builds a small survey as text, compiles it to a binary survey and loads it as a layer, so the
// profile tests run on data that can be worked out by hand. StpLineOf fills the text values of one
// line, StpSurveyText wraps the lines in their headers, and Load carries that text through the
// compiler into the layer list. The fixture shares the projection, the layer list and the drawing
// options with the code under test, so SetUp puts them into a known state, and TearDown removes
// the layers and gives the projection back.
constexpr const char* kStpU = "-99999.99";

struct StpTestLine {
  std::string name;
  int number = 1;
  int azimuth = 0;
  int start = 1;
  // Values are kept as text in file order. counts must hold four entries for each entry of x,
  // since the header gives that channel a sample rate of 4.
  std::vector<std::string> x, y, field, alt, counts;
};

// A line from (x0, y0) stepping (dx, dy) metres a record; field 50000 + i, altitude 100 + i,
// counts 4i .. 4i+3.
inline StpTestLine StpLineOf(const std::string& name, int number, double x0, double y0, double dx,
                             double dy, int n, int azimuth = 0) {
  StpTestLine l;
  l.name = name;
  l.number = number;
  l.azimuth = azimuth;
  for (int i = 0; i < n; ++i) {
    std::ostringstream xs, ys;
    // The stream default of six significant digits would write a northing of 3000025 as
    // 3.00002e+06, so twelve are asked for.
    xs.precision(12);
    ys.precision(12);
    xs << x0 + dx * i;
    ys << y0 + dy * i;
    l.x.push_back(xs.str());
    l.y.push_back(ys.str());
    l.field.push_back(std::to_string(50000 + i));
    l.alt.push_back(std::to_string(100 + i));
    for (int k = 0; k < 4; ++k) l.counts.push_back(std::to_string(4 * i + k));
  }
  return l;
}

inline std::string StpJoin(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += (s.empty() ? "" : " ") + t;
  return s + "\n";
}

inline std::string StpSurveyText(const std::vector<StpTestLine>& lines) {
  std::ostringstream t;
  // The five entries of each #var_ block stand in the order X, Y, field, altitude, count; the rows
  // of values that end each line follow the same order, so both must change together.
  t << "#LXFVersion\n1 0\n#Title\nProfile test\n#DataSource\ntests\n#FlownBy\nnobody\n"
       "#Comment\nnone\n#DateCreated\n2024 5 17 13 45 30\n#Azimuth\n0\n#LineSpacing\n1000\n"
       "#SampleTime\n100\n#NLine\n"
    << lines.size()
    << "\n#NVariable\n5\n#Projection\nproj=utm ellps=clrk66 zone=15\n#End\n"
       "#var_DataClass\nX\nY\nM\nR\nR\n#var_Undefined\n-99999.99\n-99999.99\n-99999.99\n"
       "-99999.99\n-1\n#var_Ident\nx\ny\nmag\nalt\ncount\n#var_ShortName\nEasting\nNorthing\n"
       "Field\nAltitude\nCount\n#var_LongName\nEasting\nNorthing\nField\nAltitude\nCount\n"
       "#var_Units\nm\nm\nnT\nm\nc\n#var_SampleRate\n1\n1\n1\n1\n4\n#var_Transform\n1 0\n1 0\n"
       "1 0\n1 0\n1 0\n#End\n";
  for (const StpTestLine& l : lines) {
    t << "#line_Name\n"
      << l.name << "\n#line_Npt\n"
      << l.x.size() << "\n#line_GridLine\n"
      << l.number << "\n#line_Type\n1\n#line_Direction\n1\n#line_Azimuth\n"
      << l.azimuth << "\n#line_StartRecord\n"
      << l.start << "\n#line_TimeStart\n2024 5 17 14 0 0\n#End\n"
      << StpJoin(l.x) << StpJoin(l.y) << StpJoin(l.field) << StpJoin(l.alt) << StpJoin(l.counts);
  }
  return t.str();
}

class StpSurveyTest : public TempTreeTest {
 protected:
  explicit StpSurveyTest(const char* name) : TempTreeTest(name) {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    SldRegisterLayerType();
    saved_ = Program().projection;
    // The old projection is set aside, not freed; TearDown deletes this new one before it puts the
    // old one back.
    Program().projection = ProjNew(nullptr);
    FlightLineOptionsSetDefaults();
    StpSetDrawingDefaults();
    MapState().mergeSameGridLine = TRUE;
  }
  void TearDown() override {
    FlightLineOptionsSetDefaults();
    StpSetDrawingDefaults();
    // Layers go while their type is still registered.
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileSld);
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  FdlEntry* Load(const std::vector<StpTestLine>& lines, const char* name = "survey") {
    const std::string input = Write(std::string(name) + ".lxf", StpSurveyText(lines));
    const std::string path =
        (std::filesystem::path(input).parent_path() / (std::string(name) + ".sld")).string();
    LxfSink sink;
    sink.stop = [](LPCSTR caption, const std::string& text) { ADD_FAILURE() << caption << text; };
    sink.warn = sink.stop;
    sink.show = [](int, const std::string&) {};
    sink.poll = [](long long) -> BOOL { return TRUE; };
    // EXPECT and not ASSERT: a fatal gtest assertion needs a function returning void, so after a
    // failure Load still goes on and can return null.
    EXPECT_TRUE(LxfCompileCore(input.c_str(), path.c_str(), sink, nullptr));
    EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
    EXPECT_NE(e, nullptr);
    return e;
  }
  static SldVariable* Vars(FdlEntry* e) { return static_cast<SldVariable*>(e->firstTable); }

  Projection* saved_ = nullptr;
};
