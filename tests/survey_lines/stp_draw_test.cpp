// The stacked-profile picture: bar lengths, direction words, plotted ranges, the slot walk and
// the layout as tables; then whole drawings on recorded calls (the panels' order, a
// superimposed axis, the floating window, clipping, steps, wrapping, ticks, titles, scale bar
// and arrow), and a printed page read back by poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/startup/config.h"
#include "app/view/mapview.h"
#include "layers/bob.h"
#include "library/drawstyle.h"
#include "library/printer.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/testing/driver.h"
#include "platform/testing/print.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_draw_private.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"
#include "tests/survey_lines/stp_fixture.h"

namespace {

TEST(StpDrawTables, BarLengthsDirectionWordsAndPlottedRanges) {
  struct Bar {
    float scale, longest;
    long metres;
    float mm;
  } bars[] = {
      {50000, 0.15f * 266.7f, 2000, 40},  // 2 km is the first to fit in 40 mm
      {10000, 40, 200, 20},
      {1000000, 40, 20000, 20},
      {100, 40, 2, 20},
      {50000, 0.01f, 0, 0},  // nothing fits
      {0, 40, 0, 0},
  };
  for (const Bar& b : bars) {
    long metres = -1;
    float mm = -1;
    StpNiceBarLength(b.scale, b.longest, &metres, &mm);
    EXPECT_EQ(metres, b.metres) << b.scale;
    EXPECT_NEAR(mm, b.mm, 1e-3) << b.scale;
  }
  EXPECT_STREQ(StpDirectionWord(0), "N");
  EXPECT_STREQ(StpDirectionWord(90), "E");
  EXPECT_STREQ(StpDirectionWord(45), "NE");
  EXPECT_STREQ(StpDirectionWord(135), "SE");

  struct Range {
    float min, max;    // stored
    float dmin, dmax;  // data of the shown records (dmin > dmax: none defined)
    float lo, hi;      // plotted
  } ranges[] = {
      {2000, 2000, 50123, 50700, 49600, 51600},  // floating window moved down by W/4
      {2000, 2000, 50123, 51500, 50100, 52100},  // a span over W/2 stays
      {0, 100, 5, 50, 0, 100},                   // a fixed range
      {0, 0, 7, 7, 6.5f, 7.5f},                  // a constant channel: one unit
      {0, 0, 3, 9, 3, 9},                        // no window: the data's range
      {-5, -5, 3, 9, 3, 9},                      // nor a negative one
      {2000, 2000, FLT_MAX, -FLT_MAX, 0, 0},     // all undefined: unset
      {FLT_MAX, -FLT_MAX, 1, 2, 0, 0},           // an empty stored range: unset
  };
  for (const Range& r : ranges) {
    SldVariable v;
    v.stackMin = r.min, v.stackMax = r.max;
    FloatRange got = StpPlotRange(v, FloatRange{r.dmin, r.dmax});
    EXPECT_FLOAT_EQ(got.min, r.lo) << r.min << " " << r.dmin;
    EXPECT_FLOAT_EQ(got.max, r.hi) << r.min << " " << r.dmin;
  }
}

TEST(StpDrawTables, CrossingEndsBetweenTheRecordsPaperX) {
  const float px[] = {0, 10, 20, 40, 80};
  struct Case {
    int first, last;
    float cf, cl, x1, x2;
  } cases[] = {
      {0, 4, 1.5f, 3.25f, 15, 50},  // between records
      {0, 4, -2, 9, 0, 80},         // held to the shown records
      {1, 3, 0, 4, 10, 40},         // of a zoomed line
      {0, 4, 4, 4, 80, 80},
  };
  for (const Case& c : cases) {
    float x1 = -1, x2 = -1;
    StpCrossingToPaper(c.first, c.last, px, c.cf, c.cl, &x1, &x2);
    EXPECT_FLOAT_EQ(x1, c.x1);
    EXPECT_FLOAT_EQ(x2, c.x2);
  }
}

TEST(StpDrawTables, TheSlotWalkSkipsSlotsOfNoPlottedVariable) {
  SldVariable t[7];
  for (SldVariable& v : t) v.stacked = 1;
  // Slots of records 2..6: 3, -2, 0, 9, 6 (record 6 is not plotted).
  const int orders[] = {0, 0, 3, -2, 0, 9, 6};
  for (int k = 0; k < 7; ++k) t[k].order = std::int16_t(orders[k]);
  t[6].stacked = 0;
  std::vector<StpSlot> walk = StpPanelOrder(t, 5);
  ASSERT_EQ(walk.size(), 2u);  // from the lowest panel up
  EXPECT_EQ(walk[0].variable, 2);
  EXPECT_TRUE(walk[0].superimposed);
  EXPECT_EQ(walk[1].variable, 3);
  EXPECT_FALSE(walk[1].superimposed);
  // A superimposed top slot has no panel to join and opens its own.
  t[2].order = -3;
  t[3].order = 2;
  walk = StpPanelOrder(t, 5);
  ASSERT_EQ(walk.size(), 2u);
  EXPECT_FALSE(walk[1].superimposed);
}

class StpDrawTest : public StpSurveyTest {
 protected:
  StpDrawTest() : StpSurveyTest("stpdraw") {}
  void SetUp() override {
    StpSurveyTest::SetUp();
    ConfigSetDefaults(&Config());
    dc_ = CreateCompatibleDC(nullptr);
    bm_ = CreateBitmap(1200, 900, 1, 32, nullptr);
    old_ = SelectObject(dc_, bm_);
  }
  void TearDown() override {
    rec_.reset();
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bm_);
    StpBackgroundDisplayType() = 2;
    StpSurveyTest::TearDown();
  }
  // Draws as a print at 1:scale over the whole of the set's X range.
  void Draw(StpLineSet* set, float scale = 50000) {
    FloatRange extent;
    StpGetRangeExtent(*set, &extent);
    StpScale s;
    s.scale = scale, s.xOrigin = extent.min, s.xEnd = extent.max;
    StpSetScale(s);
    rec_.reset();  // a recorder's end stops the DC's recording
    rec_ = std::make_unique<GdiRecorder>(dc_);
    EXPECT_TRUE(StpDrawAll(nullptr, dc_, *set, nullptr, "Printed title"));
  }
  const GdiCall* Text(const std::string& text) const {
    for (const GdiCall& c : rec_->Calls())
      if (c.name == "TextOut" && c.text == text) return &c;
    return nullptr;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const GdiCall& c : rec_->Named("TextOut")) t.push_back(c.text);
    return t;
  }
  // The polylines drawn with a pen of this colour.
  std::vector<std::vector<POINT>> Curves(COLORREF colour) const {
    std::vector<std::vector<POINT>> out;
    long pen = -1;
    for (const GdiCall& c : rec_->Calls()) {
      if (c.name == "SelectObject.Pen") pen = c.args.size() > 2 ? c.args[2] : -1;
      if (c.name == "Polyline" && pen == long(colour)) out.push_back(c.points);
    }
    return out;
  }
  // The layout of the last drawing.
  static StpLayout Layout() { return StpLastLayout(); }
  // Only this variable is plotted, with its pen in this colour.
  static void PlotOnly(FdlEntry* e, int k, COLORREF colour) {
    for (int i = 2; i < 5; ++i) Vars(e)[i].stacked = i == k;
    Vars(e)[k].stackPens[0].colour = colour;
    Vars(e)[k].stackPens[0].style = PS_SOLID;
  }

  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::unique_ptr<GdiRecorder> rec_;
};

TEST_F(StpDrawTest, PanelsFromTheLastSlotUpAndASuperimposedAxisOnTheRight) {
  FdlEntry* e = Load({StpLineOf("A", 7, 500000, 3000000, 0, 100, 40)});
  StpLineSet* set = StpBuildLineList(0);
  ASSERT_NE(set, nullptr);
  Draw(set);
  // Slots 2, 3, 4 in file order: Count (the last) lowest, Field on top.
  ASSERT_TRUE(Text("Field") && Text("Altitude") && Text("Count"));
  EXPECT_LT(Text("Count")->args[1], Text("Altitude")->args[1]);
  EXPECT_LT(Text("Altitude")->args[1], Text("Field")->args[1]);
  EXPECT_TRUE(Text("(nT)"));
  EXPECT_TRUE(Text(kStpRecordLabel));

  // Altitude joins Field's panel: its axis stands at the right edge, its labels beyond it.
  Vars(e)[3].order = -3;
  Draw(set);
  const StpLayout l = Layout();
  EXPECT_EQ(l.panels, 2);
  EXPECT_EQ(l.plotted, 3);
  const int right = StpMm(l.leftEdge + l.profileWidth);
  ASSERT_TRUE(Text("Altitude"));
  EXPECT_GT(Text("Altitude")->args[0], right);
  EXPECT_LT(Text("Field")->args[0], StpMm(l.leftEdge));
  EXPECT_EQ(Text("Altitude")->args[1], Text("Field")->args[1]);  // one panel
  StpFreeLineList(set);
}

TEST_F(StpDrawTest, TheFloatingWindowClipAtTheMaximumAndSteps) {
  // Field 50000.. 50039: the class's 2000 window floats to 49500..51500.
  FdlEntry* e = Load({StpLineOf("A", 7, 500000, 3000000, 0, 100, 40)});
  StpLineSet* set = StpBuildLineList(0);
  ASSERT_NE(set, nullptr);
  Vars(e)[2].stackMin = Vars(e)[2].stackMax = 2000;  // the default of class M
  PlotOnly(e, 2, RGB(1, 2, 3));
  Draw(set);
  EXPECT_TRUE(Text("49500"));
  EXPECT_TRUE(Text("51500"));

  // Altitude 100..139 with a fixed 0..100 clipped at the maximum: 100 and above at the top.
  PlotOnly(e, 3, RGB(4, 5, 6));
  Vars(e)[3].stackMin = 0, Vars(e)[3].stackMax = 100;
  Vars(e)[3].stackFilter.clipMode = kSldClipMax;
  Vars(e)[3].stackFilter.plotMode = kSldPlotPoint;
  Draw(set);
  const StpLayout l = Layout();
  std::vector<std::vector<POINT>> curves = Curves(RGB(4, 5, 6));
  ASSERT_EQ(curves.size(), 1u);
  const int top = StpMm(l.baseY + l.panelHeight);
  for (const POINT& p : curves[0]) EXPECT_EQ(p.y, top);

  // Steps: a vertical then a horizontal move to each new point.
  Vars(e)[3].stackFilter.clipMode = kSldClipNone;
  Vars(e)[3].stackMax = 200;
  Vars(e)[3].stackFilter.plotMode = kSldPlotStep;
  Draw(set);
  curves = Curves(RGB(4, 5, 6));
  ASSERT_EQ(curves.size(), 1u);
  const std::vector<POINT>& c = curves[0];
  ASSERT_EQ(c.size(), 2u * 40 - 1);
  for (size_t i = 1; i + 1 < c.size(); i += 2) {
    EXPECT_EQ(c[i].y, c[i - 1].y);  // along at the old value
    EXPECT_EQ(c[i].x, c[i + 1].x);  // then up to the new one
    EXPECT_LT(c[i].y, c[i + 1].y);
  }
  StpFreeLineList(set);
}

TEST_F(StpDrawTest, WrapFoldsIntoThePanelWithDottedJoinsAndUndefinedValuesDrop) {
  StpTestLine line = StpLineOf("A", 7, 500000, 3000000, 0, 100, 6);
  line.alt = {"10", "30", "55", "70", kStpU, "20"};
  FdlEntry* e = Load({line});
  StpLineSet* set = StpBuildLineList(0);
  ASSERT_NE(set, nullptr);
  PlotOnly(e, 3, RGB(7, 8, 9));
  Vars(e)[3].stackMin = 0, Vars(e)[3].stackMax = 40;
  Vars(e)[3].stackFilter.clipMode = kSldClipWrap;
  Vars(e)[3].stackFilter.plotMode = kSldPlotPoint;
  Draw(set);
  const StpLayout l = Layout();
  const int bottom = StpMm(l.baseY), top = StpMm(l.baseY + l.panelHeight);
  std::vector<std::vector<POINT>> runs = Curves(RGB(7, 8, 9));
  // 10, 30 | fold at the top | 55, 70 | undefined: a move to the bottom | 20.
  ASSERT_EQ(runs.size(), 3u);
  ASSERT_EQ(runs[0].size(), 3u);
  EXPECT_EQ(runs[0][2].y, top);
  EXPECT_EQ(runs[1].front().y, bottom);
  EXPECT_EQ(runs[1].size(), 3u);
  EXPECT_EQ(runs[2].front().y, bottom);  // from the undefined value's place
  EXPECT_EQ(runs[2].back().y, StpMm(l.baseY + l.panelHeight * 0.5f));
  // One dotted join in the axis colour, from the top down to the bottom.
  int dotted = 0;
  for (const GdiCall& c : rec_->Named("SelectObject.Pen"))
    if (c.args[0] == PS_DOT && c.args[2] == long(Config().axisLine.colour)) ++dotted;
  EXPECT_EQ(dotted, 1);
  StpFreeLineList(set);
}

TEST_F(StpDrawTest, TicksAtTheIntervalTitlesScaleBarAndArrow) {
  // Three pieces of grid line 7 going north-east, 13 335 m long: 266.7 mm at 1:50 000.
  const double step = 13335.0 / 40 / std::sqrt(2.0);
  Load({StpLineOf("A", 7, 500000, 3000000, step, step, 41, 45),
        StpLineOf("B", 7, 500000, 3000000, step, step, 41, 45),
        StpLineOf("C", 7, 500000, 3000000, step, step, 41, 45)});
  FlightOptions().drawingMode = kFlightTicks;
  FlightOptions().tickInterval = 5;
  FlightOptions().labelInterval = 10;
  StpLineSet* set = StpBuildLineList(0);
  ASSERT_NE(set, nullptr);
  Draw(set);
  const StpLayout l = Layout();
  EXPECT_NEAR(l.profileWidth, 266.7f, 0.1f);  // printing: the paper length of the range
  std::vector<std::string> t = Texts();
  auto has = [&](const char* s) { return std::find(t.begin(), t.end(), s) != t.end(); };
  // Labels at the first and last records (fiducials 1 and 41) and every 10.
  for (const char* s : {"1", "10", "20", "30", "40", "41"}) EXPECT_TRUE(has(s)) << s;
  EXPECT_FALSE(has("5"));
  EXPECT_TRUE(has("Line 7 (A/B/C)"));
  EXPECT_TRUE(has("Scale 1: 50 000"));
  EXPECT_TRUE(has("2 km"));
  EXPECT_TRUE(has("Printed title"));
  EXPECT_TRUE(has("Profile test"));
  ASSERT_TRUE(has("NE"));
  // The arrow points right: its head's tip is right of everything else of it.
  std::vector<GdiCall> polygons = rec_->Named("Polygon");
  ASSERT_FALSE(polygons.empty());
  const std::vector<POINT>& head = polygons.back().points;
  const auto tip =
      std::max_element(head.begin(), head.end(), [](POINT a, POINT b) { return a.x < b.x; });
  const float r = l.leftEdge + l.profileWidth;
  EXPECT_NEAR(tip->x, StpMm(r), 3);
  EXPECT_GT(tip->x, Text("NE")->args[0]);
  StpFreeLineList(set);
}

class StpPrintTest : public StpDrawTest {
 protected:
  void SetUp() override {
    StpDrawTest::SetUp();
    TestClearPrinting();
  }
  void TearDown() override {
    PrnRelease(&pd_);
    TestClearPrinting();
    StpDrawTest::TearDown();
  }
  std::string Tool(const std::vector<std::string>& args) {
    ToolRun run = RunOutsideTool(args);
    EXPECT_TRUE(run.ok) << args[0] << " (poppler-utils) did not run";
    return run.out;
  }
  PRINTDLG pd_;
};

TEST_F(StpPrintTest, APrintedPageReadBackByPoppler) {
  Load({StpLineOf("A", 7, 500000, 3000000, 0, 250, 41)});  // 10 km north
  StpLineSet* set = StpBuildLineList(0);
  ASSERT_NE(set, nullptr);
  const std::string pdf = (root_ / "profiles.pdf").string();
  TestAnswerPdfPrintDialog(pdf, 297, 210);  // A4 across
  ASSERT_TRUE(PrnRunDialog(nullptr, &pd_, FALSE, FALSE));
  HDC dc = PrnCreateDC(&pd_);
  ASSERT_NE(dc, nullptr);
  DOCINFO di;
  di.lpszDocName = "Kestrov Stacked Profiles";
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  FloatRange extent;
  StpGetRangeExtent(*set, &extent);
  StpScale s;
  s.scale = 50000, s.xOrigin = extent.min, s.xEnd = extent.max;
  s.leftMargin = 10, s.bottomMargin = 10;
  StpSetScale(s);
  EXPECT_TRUE(StpDrawAll(nullptr, dc, *set, nullptr, "Printed title"));
  const double hres = GetDeviceCaps(dc, HORZRES) * 254.0 / 300;
  const double vres = GetDeviceCaps(dc, VERTRES) * 254.0 / 300;
  const StpLayout l = StpLastLayout();
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  const std::string info = Tool({"pdfinfo", pdf});
  double w = 0, h = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos);
  std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h);
  EXPECT_NEAR(w, 297 / 25.4 * 72, 1);
  EXPECT_NEAR(h, 210 / 25.4 * 72, 1);
  const std::string text = Tool({"pdftotext", "-layout", pdf, "-"});
  for (const char* s : {"Scale 1: 50 000", "Line 7", "Printed title", "Profile test", "Field",
                        "(nT)", "Line record no.", "1 km", "N"})
    EXPECT_NE(text.find(s), std::string::npos) << s;

  // The lowest panel's frame at its millimetres: the Y axis at the left edge and the base
  // line under the panel, 200 mm long at 1:50 000.
  const std::string grey = Tool({"pdftoppm", "-gray", "-r", "254", pdf});
  int gw = 0, gh = 0, maxval = 0, consumed = 0;
  ASSERT_EQ(std::sscanf(grey.c_str(), "P5 %d %d %d%n", &gw, &gh, &maxval, &consumed), 3);
  const std::string px = grey.substr(size_t(consumed + 1));
  ASSERT_EQ(px.size(), size_t(gw) * gh);
  auto dark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < gw && y < gh && (unsigned char)px[size_t(y) * gw + x] < 160;
  };
  // 254 dpi: 10 pixels a millimetre. The printable area (300 dpi) is centred on the page.
  const double mx = (gw - hres) / 2, my = (gh - vres) / 2;
  auto near = [&](double xmm, double ymm) {  // y from the bottom of the printable area
    const int x = int(mx + xmm * 10 + 0.5), y = int(my + vres - ymm * 10 + 0.5);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (dark(x + dx, y + dy)) return true;
    return false;
  };
  EXPECT_NEAR(l.profileWidth, 200.0f, 0.01f);
  EXPECT_TRUE(near(l.leftEdge, l.baseY + l.panelHeight * 0.5));  // the axis
  EXPECT_TRUE(near(l.leftEdge + 100, l.baseY));                  // the base line
  EXPECT_TRUE(near(l.leftEdge + 199, l.baseY));
  EXPECT_FALSE(near(l.leftEdge + 100, l.baseY + l.panelHeight * 0.03));  // nothing just above
  StpFreeLineList(set);
}

}  // namespace

namespace {

// Windows painted for degenerate lines: one record, and a stationary line of a constant channel.
class StpPaintTest : public StpSurveyTest {
 protected:
  StpPaintTest() : StpSurveyTest("stppaint") {}
  void SetUp() override {
    StpSurveyTest::SetUp();
    TestResetWindows();
    MapState() = MapWindowState{};
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
  }
  void TearDown() override {
    StpDestroyAllWindows(map_);
    FdlRemoveAll();
    TestResetWindows();
    StpSurveyTest::TearDown();
  }
  HWND map_ = nullptr;
};

TEST_F(StpPaintTest, OneRecordAndConstantLinesPaintAtADefinedScale) {
  StpTestLine still = StpLineOf("S", 2, 500000, 3000000, 0, 0, 12);  // never moves
  for (std::string& v : still.alt) v = "0";                          // a constant channel
  still.field.assign(12, kStpU);                                     // nothing defined
  FdlEntry* e = Load({StpLineOf("ONE", 1, 500000, 3000000, 0, 25, 1), still});
  Vars(e)[3].stackMin = Vars(e)[3].stackMax = 0;  // as the compiler copies a flat range
  Vars(e)[2].stackMin = FLT_MAX, Vars(e)[2].stackMax = -FLT_MAX;
  for (int line : {0, 1}) {
    HWND w = StpCreateWindow(map_, line);
    ASSERT_NE(w, nullptr);
    std::vector<GdiCall> calls;
    TestRecordWindow(w, &calls);
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    TestStopRecordingWindow(w);
    const StpLineSet* set = StpGetLineSet(w);
    EXPECT_GT(set->scale.scale, 0) << line;
    EXPECT_LE(set->scale.xOrigin, set->scale.xEnd - 2.0f) << line;  // widened by 1 m each side
    int texts = 0;
    for (const GdiCall& c : calls) {
      if (c.name != "TextOut") continue;
      ++texts;
      EXPECT_EQ(c.text.find("e+38"), std::string::npos) << c.text;
      EXPECT_EQ(c.text.find("nan"), std::string::npos) << c.text;
      EXPECT_EQ(c.text.find("inf"), std::string::npos) << c.text;
    }
    EXPECT_GT(texts, 5) << line;
    DestroyWindow(w);
  }
}

}  // namespace

namespace {

// A band takes the crossing's polygon style of its object layer; a style beyond the table, or
// a layer without styles, gives none.
TEST(StpBandStyles, TheObjectLayersPolygonStylesByIndex) {
  BobHeader header;
  header.polyStyles = 2;
  PolyStyle styles[2];
  styles[1].filled = 1, styles[1].fillOn = 1, styles[1].fillColour = 0x00FF00;
  FdlEntry entry;
  entry.state = &header;
  EXPECT_EQ(StpObjectStyleCount(&entry), -1);  // no table loaded
  entry.firstTable = styles;
  EXPECT_EQ(StpObjectStyleCount(&entry), 2);
  DrawStyle style;
  ASSERT_TRUE(StpBandStyle(&entry, 1, &style));
  EXPECT_EQ(style.fillColour, COLORREF(0x00FF00));
  EXPECT_TRUE(style.fillOn);
  EXPECT_FALSE(StpBandStyle(&entry, 2, &style));
  EXPECT_FALSE(StpBandStyle(&entry, -1, &style));
  entry.state = nullptr, entry.firstTable = nullptr;  // not the entry's to free
}

}  // namespace
