// The survey layer drawn on a recorded memory DC: flight lines broken at gaps, culled and
// chosen by the options, fast mode from the line-end cache, ESC between lines, ticks and their
// fiducial labels, line labels, profile maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/lxf.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr const char* kU = "-99999.99";

// One north-going line at easting x0: its fiducials from `start`, northings 1 km apart, and
// for every record a field value; "U" in a position makes it undefined.
struct TestLine {
  std::string name;
  int number = 1;
  int type = 1;
  int start = 1;
  std::vector<std::string> x, y;
  std::vector<std::string> field;
  std::vector<std::string> counts;  // four a record
};

TestLine NorthLine(int number, double x0, int n, int start = 1) {
  TestLine l;
  l.name = "L" + std::to_string(number);
  l.number = number;
  l.start = start;
  for (int i = 0; i < n; ++i) {
    std::ostringstream xs, ys, fs;
    xs << x0;
    ys << 6000000 + 1000 * i;
    fs << 50000 + i;
    l.x.push_back(xs.str());
    l.y.push_back(ys.str());
    l.field.push_back(fs.str());
    for (int k = 0; k < 4; ++k) l.counts.push_back(std::to_string(4 * i + k));
  }
  return l;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += (s.empty() ? "" : " ") + t;
  return s + "\n";
}

std::string SurveyText(const std::vector<TestLine>& lines) {
  std::ostringstream t;
  t << "#LXFVersion\n1 0\n#Title\nDrawing test\n#DataSource\ntests\n#FlownBy\nnobody\n"
       "#Comment\nnone\n#DateCreated\n2024 5 17 13 45 30\n#Azimuth\n0\n#LineSpacing\n1000\n"
       "#SampleTime\n100\n#NLine\n"
    << lines.size()
    << "\n#NVariable\n4\n#Projection\nproj=utm ellps=clrk66 zone=14\n#End\n"
       "#var_DataClass\nX\nY\nM\nR\n#var_Undefined\n-99999.99\n-99999.99\n-99999.99\n-1\n"
       "#var_Ident\nx\ny\nmag\ncount\n#var_ShortName\nEasting\nNorthing\nField\nCount\n"
       "#var_LongName\nEasting\nNorthing\nField\nCount\n#var_Units\nm\nm\nnT\nc\n"
       "#var_SampleRate\n1\n1\n1\n4\n#var_Transform\n1 0\n1 0\n1 0\n1 0\n#End\n";
  for (const TestLine& l : lines) {
    t << "#line_Name\n"
      << l.name << "\n#line_Npt\n"
      << l.x.size() << "\n#line_GridLine\n"
      << l.number << "\n#line_Type\n"
      << l.type << "\n#line_StartRecord\n"
      << l.start << "\n#line_TimeStart\n2024 5 17 14 0 0\n#End\n"
      << Join(l.x) << Join(l.y) << Join(l.field) << Join(l.counts);
  }
  return t.str();
}

class SldDrawTest : public TempTreeTest {
 protected:
  SldDrawTest() : TempTreeTest("slddraw") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    SldRegisterLayerType();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    FlightLineOptionsSetDefaults();
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateBitmap(400, 300, 1, 32, nullptr);
    old_ = SelectObject(dc_, bm_);
    SetMapMode(dc_, MM_LOMETRIC);
    rec_ = std::make_unique<GdiRecorder>(dc_);
  }
  void TearDown() override {
    rec_.reset();
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
    FlightLineOptionsSetDefaults();
    FdlRemoveAll();
    FdlUnregisterLayerType(kFileSld);
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  // Compiles the lines into a survey and lists it.
  FdlEntry* Load(const std::vector<TestLine>& lines) {
    const std::string input = Write("survey.lxf", SurveyText(lines));
    path_ = (std::filesystem::path(input).parent_path() / "survey.sld").string();
    LxfSink sink;
    sink.stop = [](LPCSTR caption, const std::string& text) { ADD_FAILURE() << caption << text; };
    sink.warn = sink.stop;
    sink.show = [](int, const std::string&) {};
    sink.poll = [](long long) -> BOOL { return TRUE; };
    EXPECT_TRUE(LxfCompileCore(input.c_str(), path_.c_str(), sink, nullptr));
    EXPECT_TRUE(FdlAddFile(nullptr, path_.c_str(), "", FALSE, 0));
    FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
    EXPECT_NE(e, nullptr);
    return e;
  }
  // 1:100000 (1 km is 100 logical units) over the view.
  void View(WorldRect v) {
    MapScale s;
    s.scale = 100000;
    s.worldX = v.xmin, s.worldY = v.ymin;
    s.clipXmin = v.xmin, s.clipXmax = v.xmax, s.clipYmin = v.ymin, s.clipYmax = v.ymax;
    MapSetScale(&s);
    rec_->Clear();
  }
  static WorldRect Rect(float x0, float x1, float y0, float y1) {
    WorldRect r;
    r.xmin = x0, r.xmax = x1, r.ymin = y0, r.ymax = y1;
    return r;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const GdiCall& c : rec_->Named("TextOut")) t.push_back(c.text);
    return t;
  }
  // Ticks are drawn as MoveToEx and LineTo, the lines as Polyline.
  int Ticks() const { return rec_->Count("LineTo"); }
  // The point lists of the polylines drawn (MoveToEx/LineTo runs count as one).
  std::vector<std::vector<POINT>> Polylines() const {
    std::vector<std::vector<POINT>> out;
    for (const GdiCall& c : rec_->Calls()) {
      if (c.name == "Polyline") out.push_back(c.points);
      if (c.name == "MoveToEx") out.push_back({POINT{LONG(c.args[0]), LONG(c.args[1])}});
      if (c.name == "LineTo" && !out.empty())
        out.back().push_back(POINT{LONG(c.args[0]), LONG(c.args[1])});
    }
    return out;
  }

  Projection* saved_ = nullptr;
  std::string path_;
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::unique_ptr<GdiRecorder> rec_;
};

TEST_F(SldDrawTest, FlightLinesInTheXRecordsPenBrokenAtUndefinedPositions) {
  TestLine gap = NorthLine(1, 501000, 6);
  gap.x[2] = kU;  // an undefined easting breaks the line
  gap.y[3] = kU;  // and an undefined northing
  FdlEntry* e = Load({gap, NorthLine(2, 503000, 3)});
  auto* vars = static_cast<SldVariable*>(e->firstTable);
  vars[0].profilePens[0].colour = RGB(0, 128, 0);
  Options().mapPenWidths[0] = 3;
  View(Rect(500000, 510000, 5999000, 6009000));
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  Options().mapPenWidths[0] = 0;

  std::vector<GdiCall> pens = rec_->Named("SelectObject.Pen");
  ASSERT_FALSE(pens.empty());
  EXPECT_EQ(pens[0].args[1], 3);
  EXPECT_EQ(pens[0].args[2], long(RGB(0, 128, 0)));
  // Records 0-1 and 4-5 of the first line, all of the second; never a point at the dummy.
  std::vector<std::vector<POINT>> lines = Polylines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[1].size(), 2u);
  EXPECT_EQ(lines[2].size(), 3u);
  EXPECT_EQ(lines[0][0].x, 100);
  EXPECT_EQ(lines[0][0].y, 100);
  EXPECT_EQ(lines[1][0].y, 500);
  EXPECT_EQ(lines[2][0].x, 300);
  // The line-end cache holds the first and last defined positions.
  const float* ends = static_cast<const float*>(e->secondTable);
  EXPECT_EQ(ends[0], 501000.0f);
  EXPECT_EQ(ends[1], 6000000.0f);
  EXPECT_EQ(ends[3], 6005000.0f);
}

TEST_F(SldDrawTest, LinesOutsideTheClipOrNotChosenAreSkipped) {
  FdlEntry* e = Load({NorthLine(1, 501000, 3), NorthLine(2, 503000, 3), NorthLine(3, 590000, 3)});
  View(Rect(500000, 510000, 5999000, 6009000));
  FlightOptions().odd = 0;
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  std::vector<std::vector<POINT>> lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][0].x, 300);
  // The far line was never read: nothing of it is cached.
  EXPECT_FALSE(SldHasLineEnds(e, 2));

  // The X record's switch off draws no flight lines.
  FlightOptions().odd = 1;
  static_cast<SldVariable*>(e->firstTable)[0].drawn = 0;
  rec_->Clear();
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  EXPECT_TRUE(Polylines().empty());
}

// Fast mode reads the positions once, to fill the cache; later drawings take the cache alone,
// as the file's positions changed behind it show.
TEST_F(SldDrawTest, FastModeDrawsTheCachedEndsAndReadsOnce) {
  FdlEntry* e = Load({NorthLine(1, 501000, 4)});
  FlightOptions().drawingMode = kFlightFast;
  FlightOptions().fastDrawing = 1;
  View(Rect(500000, 510000, 5999000, 6009000));
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  std::vector<std::vector<POINT>> lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0][0].y, 100);
  EXPECT_EQ(lines[0][1].y, 400);
  EXPECT_EQ(rec_->Named("TextOut").size(), 1u);  // the line label; no ticks

  // Every easting of the file moved by 2 km.
  SldLine line;
  {
    FileByteSource file(path_.c_str());
    SldStream stream;
    stream.source = &file;
    ASSERT_TRUE(SldReadLine(stream, e, 0, &line));
  }
  std::string bytes;
  {
    std::ifstream in(path_, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (int i = 0; i < 4; ++i) {
    const float moved = 503000.0f;
    std::memcpy(&bytes[std::size_t(line.dataOffset) + 4 * i], &moved, 4);
  }
  Write("survey.sld", bytes);

  rec_->Clear();
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][0].x, 100);  // the cache, not the file

  FlightOptions().drawingMode = kFlightNoTicks;
  FlightOptions().fastDrawing = 0;
  rec_->Clear();
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 4u);
  EXPECT_EQ(lines[0][0].x, 300);
}

TEST_F(SldDrawTest, EscapeAfterTheSecondLineEndsTheLayer) {
  FdlEntry* e = Load({NorthLine(1, 501000, 3), NorthLine(2, 502000, 3), NorthLine(3, 503000, 3),
                      NorthLine(4, 504000, 3)});
  HWND window =
      CreateWindow("STATIC", "map", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  int drawn = 0;
  GdiSetCallSink(dc_, [&](const GdiCall& c) {
    if (c.name == "Polyline" && ++drawn == 2) PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  View(Rect(500000, 510000, 5999000, 6009000));
  EXPECT_EQ(SldDrawLayer(dc_, window, e), 1);
  GdiSetCallSink(dc_, {});
  EXPECT_EQ(drawn, 2);
  DestroyWindow(window);
}

struct TickCase {
  int records;
  int start;
  float tickInterval, labelInterval;
  int ticks;
  std::vector<std::string> labels;
};

TEST_F(SldDrawTest, TicksAndFiducialLabels) {
  const TickCase cases[] = {
      {1, 7, 100, 100, 1, {"7"}},             // one record: one tick, first and last
      {5, 98, 2, 4, 3, {"100", "102"}},       // 98 first (short), 100, 102 last
      {5, 98, 2, 0, 3, {}},                   // no labels, no font
      {12, 1, 5, 10, 4, {"10", "12"}},        // 1, 5, 10, 12
      {4, 100, 100, 100, 2, {"100", "103"}},  // the first labelled on the interval
  };
  FlightOptions().lineLabels = 0;
  FlightOptions().drawingMode = kFlightTicks;
  for (const TickCase& t : cases) {
    SCOPED_TRACE(std::to_string(t.records) + " from " + std::to_string(t.start));
    FdlRemoveAll();
    FdlEntry* e = Load({NorthLine(1, 501000, t.records, t.start)});
    FlightOptions().tickInterval = t.tickInterval;
    FlightOptions().labelInterval = t.labelInterval;
    View(Rect(500000, 510000, 5999000, 6020000));
    EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
    EXPECT_EQ(Ticks(), t.ticks);
    EXPECT_EQ(Texts(), t.labels);
    EXPECT_EQ(rec_->Count("SelectObject.Font") > 0, !t.labels.empty());
  }
}

TEST_F(SldDrawTest, TicksAndLabelsOnlyAtDefinedPositions) {
  TestLine l = NorthLine(7, 501000, 4, 1);
  l.x[0] = kU;  // the first record has no position
  FdlEntry* e = Load({l});
  FlightOptions().drawingMode = kFlightTicks;
  FlightOptions().tickInterval = 1;
  FlightOptions().labelInterval = 0;
  FlightOptions().labelContent = kFlightLabelNumber;
  FlightOptions().labelDate = 1;
  View(Rect(500000, 510000, 5999000, 6009000));
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(Ticks(), 3);
  for (const GdiCall& c : rec_->Named("MoveToEx")) EXPECT_GT(c.args[0], 50);
  std::vector<GdiCall> texts = rec_->Named("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "7 (2024.05.17)");
  // Beside the second record (1 km east, 2 km north of the view's corner), not the dummy's.
  EXPECT_NEAR(texts[0].args[0], 100, 100);
  EXPECT_NEAR(texts[0].args[1], 200, 100);
}

class SldProfileTest : public SldDrawTest {
 protected:
  // Only the profile maps of the variables given, level 0 and scale 1000 (a value of v is
  // drawn v metres beside the line), in their own pens.
  SldVariable* Profiles(FdlEntry* e, std::initializer_list<int> drawn) {
    auto* vars = static_cast<SldVariable*>(e->firstTable);
    vars[0].drawn = 0;
    FlightOptions().lineLabels = 0;
    for (int k : drawn) {
      vars[k].drawn = 1;
      vars[k].profileLevel = 0;
      vars[k].profileScale = 1000;
      vars[k].profilePens[0].colour = RGB(0, 0, 10 * k);
    }
    View(Rect(500000, 510000, 5999000, 6020000));
    return vars;
  }
};

TEST_F(SldProfileTest, PositiveValuesLeftOfTheLineAndGaps) {
  TestLine l = NorthLine(1, 501000, 5);
  l.field = {"0", "500", "-500", kU, "0"};
  l.x[4] = kU;  // no position: no point
  TestLine south = NorthLine(2, 505000, 3);
  std::reverse(south.y.begin(), south.y.end());  // flown south
  south.field = {"500", "500", "500"};
  FdlEntry* e = Load({l, south});
  Options().mapPenWidths[1] = 2;
  Profiles(e, {2});
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  Options().mapPenWidths[1] = 0;
  std::vector<std::vector<POINT>> lines = Polylines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 3u);  // records 0-2: a gap at 3, no position at 4
  EXPECT_EQ(lines[0][0].x, 100);
  EXPECT_EQ(lines[0][1].x, 50);  // 500 m west of a line of azimuth 0
  EXPECT_EQ(lines[0][2].x, 150);
  ASSERT_EQ(lines[1].size(), 3u);
  EXPECT_EQ(lines[1][0].x, 450);  // the line's azimuth sets the side, not its direction
  std::vector<GdiCall> pens = rec_->Named("SelectObject.Pen");
  ASSERT_FALSE(pens.empty());
  EXPECT_EQ(pens[0].args[1], 2);
  EXPECT_EQ(pens[0].args[2], long(RGB(0, 0, 20)));
}

TEST_F(SldProfileTest, FortyPointsAtRateFourAndOnePenPerMap) {
  FdlEntry* e = Load({NorthLine(1, 501000, 10)});
  SldVariable* vars = Profiles(e, {2, 3});
  vars[2].profileScale = vars[3].profileScale = 1e9f;  // offsets below a unit
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  std::vector<std::vector<POINT>> lines = Polylines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 10u);
  ASSERT_EQ(lines[1].size(), 40u);
  // Records 0 to 9 in quarters (1 km is 100 units), the last interval extrapolated.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(lines[1][i].y, 100 + 25 * i) << i;
  std::vector<long> colours;
  for (const GdiCall& c : rec_->Named("SelectObject.Pen")) colours.push_back(c.args[2]);
  EXPECT_NE(std::find(colours.begin(), colours.end(), long(RGB(0, 0, 20))), colours.end());
  EXPECT_NE(std::find(colours.begin(), colours.end(), long(RGB(0, 0, 30))), colours.end());
}

TEST_F(SldProfileTest, OneValuedLevelledToTheMeanAndAllUndefined) {
  TestLine flat = NorthLine(1, 501000, 3);
  flat.field = {"7", "7", "7"};
  TestLine none = NorthLine(2, 503000, 3);
  none.field = {kU, kU, kU};
  FdlEntry* e = Load({flat, none});
  SldVariable* vars = Profiles(e, {2});
  vars[2].profileScale = 0;  // a variable of one value: offsets 0, not infinite
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  std::vector<std::vector<POINT>> lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);  // nothing for the undefined line
  for (const POINT& p : lines[0]) EXPECT_EQ(p.x, 100);

  vars[2].profileScale = 1000;  // levelled to the mean: 7 - 7 = 0 metres
  vars[2].profileLevel = -12345.0f;
  rec_->Clear();
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  for (const POINT& p : lines[0]) EXPECT_EQ(p.x, 100);
}

// Symbol maps: the styles start hidden, named after the variable, over its range; shown, a
// circle at every defined value sized by the curve, and none outside the range by default.
TEST_F(SldProfileTest, SymbolMapsSizedByValueAndHiddenOutsideTheRange) {
  TestLine l = NorthLine(1, 501000, 4);
  l.field[1] = kU;  // no symbol for an undefined value
  FdlEntry* e = Load({l});
  SldVariable* vars = Profiles(e, {});
  auto* styles = static_cast<PointStyle*>(e->thirdTable);
  ASSERT_NE(styles, nullptr);
  EXPECT_STREQ(styles[2].name, "Field");
  EXPECT_EQ(styles[2].shown, 0);
  EXPECT_EQ(styles[2].valueMin, vars[2].range.min);
  EXPECT_EQ(styles[2].valueMax, 50003.0f);
  EXPECT_EQ(styles[2].fillColour, RGB(255, 0, 0));
  EXPECT_EQ(e->symbolBelowMin, -1);
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(rec_->Count("Ellipse"), 0);  // hidden by default
  // The tools' file object makes the same styles.
  SldFile file;
  ASSERT_TRUE(SldFileOpen(&file, nullptr, path_.c_str(), nullptr));
  ASSERT_NE(file.styles, nullptr);
  EXPECT_STREQ(file.styles[3].name, "Count");
  EXPECT_EQ(file.styles[3].sizeMax, 8.0f);
  EXPECT_EQ(file.rangeModes[0], -1);
  SldFileClose(&file);

  styles[2].shown = 1;
  styles[2].valueMin = 50002;  // 50000 lies below the range
  styles[2].valueMax = 50003;
  styles[2].sizeMin = 4;
  styles[2].sizeMax = 8;
  rec_->Clear();
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  std::vector<GdiCall> circles = rec_->Named("Ellipse");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].args[2] - circles[0].args[0], 40);         // 50002: 4 mm at 1:100000
  EXPECT_EQ(circles[1].args[2] - circles[1].args[0], 80);         // 50003: 8 mm
  EXPECT_EQ((circles[0].args[3] + circles[0].args[1]) / 2, 300);  // 3 km north of the corner
  bool red = false;
  for (const GdiCall& c : rec_->Named("SelectObject.Brush")) red |= (c.args[1] & 0xFFFFFF) == 255;
  EXPECT_TRUE(red);
  // Clipped below the range: the value there gets Smin.
  e->symbolBelowMin = 0;
  rec_->Clear();
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  circles = rec_->Named("Ellipse");
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0].args[2] - circles[0].args[0], 40);
  EXPECT_EQ((circles[0].args[3] + circles[0].args[1]) / 2, 100);
}

TEST_F(SldProfileTest, SymbolMapOfAVariableAtFourValuesARecord) {
  FdlEntry* e = Load({NorthLine(1, 501000, 3)});
  Profiles(e, {});
  auto* styles = static_cast<PointStyle*>(e->thirdTable);
  styles[3].shown = 1;
  styles[3].exponent = 0;  // every symbol Smax
  styles[3].symbol = 1;    // squares
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  EXPECT_EQ(rec_->Count("Polygon") + rec_->Count("Polyline"), 12);
}

}  // namespace
