// A geographic survey (degrees in the text, radians longitude positive west in the file) drawn
// on a UTM map: the flight line's points, its cached ends and the culling by its projected
// extent, against the positions cs2cs gives for the same longitudes and latitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/gdi_record.h"
#include "platform/testing/recorder.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/lxf.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr const char* kUtm = "+proj=utm +ellps=clrk66 +zone=14";
constexpr float kScale = 10000;  // 1:10000: a metre is one logical unit (0.1 mm)

// Longitudes west and latitudes of the line drawn; the fourth position is undefined. A second
// line lies 150 km east, out of the view.
const double kLon[] = {99.90, 99.88, 99.86, 99.84, 99.82, 99.80};
const double kLat[] = {40.00, 40.02, 40.04, 40.06, 40.08, 40.10};
constexpr int kGap = 3;

std::string Values(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += (s.empty() ? "" : " ") + t;
  return s + "\n";
}

std::string GeographicSurvey() {
  std::vector<std::string> lon, lat, far, field;
  for (int i = 0; i < 6; ++i) {
    std::ostringstream a, b;
    a.precision(10), b.precision(10);
    a << kLon[i], b << kLat[i];
    lon.push_back(i == kGap ? "-99999.99" : a.str());
    lat.push_back(b.str());
    far.push_back("98.0");
    field.push_back(std::to_string(50000 + i));
  }
  std::ostringstream t;
  t << "#Title\nGeographic\n#Azimuth\n0\n#LineSpacing\n1000\n#SampleTime\n100\n#NLine\n2\n"
       "#NVariable\n3\n#Projection\n#LongLatDegrees\n#End\n"
       "#var_DataClass\nX\nY\nM\n#var_Undefined\n-99999.99\n-99999.99\n-99999.99\n"
       "#var_Ident\nlon\nlat\nmag\n#var_ShortName\nLon\nLat\nField\n"
       "#var_LongName\nLon\nLat\nField\n#var_Units\ndeg\ndeg\nnT\n#End\n";
  const std::vector<std::string>* xs[] = {&lon, &far};
  for (int l = 0; l < 2; ++l) {
    t << "#line_Name\nL" << l + 1 << "\n#line_Npt\n6\n#line_GridLine\n"
      << l + 1 << "\n#line_Type\n1\n#line_TimeStart\n2024 5 17 14 0 0\n#End\n"
      << Values(*xs[l]) << Values(lat) << Values(field);
  }
  return t.str();
}

// cs2cs's eastings and northings of the line's positions (east-positive longitudes given).
std::vector<double> Cs2csPositions(const std::string& folder) {
  std::ostringstream in;
  in.precision(10);
  for (int i = 0; i < 6; ++i) in << -kLon[i] << " " << kLat[i] << "\n";
  const std::string file = folder + "/cs2cs.in";
  std::ofstream(file) << in.str();
  std::vector<std::string> args = {"cs2cs", "-f", "%.3f", "+proj=longlat", "+ellps=clrk66", "+to"};
  std::istringstream words(kUtm);
  for (std::string w; words >> w;) args.push_back(w);
  ToolRun run = RunOutsideTool(args, file);
  EXPECT_TRUE(run.ok) << "cs2cs";
  std::vector<double> out;
  std::istringstream result(run.out);
  for (double e, n, z; result >> e >> n >> z;) out.push_back(e), out.push_back(n);
  return out;
}

class SldGeoDrawTest : public TempTreeTest {
 protected:
  SldGeoDrawTest() : TempTreeTest("sldgeodraw") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    SldRegisterLayerType();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    char utm[] = "proj=utm,ellps=clrk66,zone=14";
    ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
    Program().projection->automatic = 0;
    ASSERT_TRUE(StartProjection(Program().projection));
    FlightLineOptionsSetDefaults();
    FlightOptions().lineLabels = 0;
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
  FdlEntry* Load() {
    const std::string input = Write("geo.lxf", GeographicSurvey());
    const std::string output = (root_ / "geo.sld").string();
    LxfSink sink;
    sink.stop = [](LPCSTR caption, const std::string& text) { ADD_FAILURE() << caption << text; };
    sink.warn = sink.stop;
    sink.show = [](int, const std::string&) {};
    sink.poll = [](long long) -> BOOL { return TRUE; };
    EXPECT_TRUE(LxfCompileCore(input.c_str(), output.c_str(), sink, nullptr));
    EXPECT_TRUE(FdlAddFile(nullptr, output.c_str(), "", FALSE, 0));
    return FdlGetEntry(FdlFindType(kFileSld));
  }
  // The view: its lower-left corner at (x0, y0), the clip window 1 km around the line.
  void View(double x0, double y0, double x1, double y1) {
    MapScale s;
    s.scale = kScale;
    s.worldX = float(x0), s.worldY = float(y0);
    s.clipXmin = float(x0), s.clipXmax = float(x1), s.clipYmin = float(y0), s.clipYmax = float(y1);
    MapSetScale(&s);
    rec_->Clear();
  }
  std::vector<std::vector<POINT>> Polylines() const {
    std::vector<std::vector<POINT>> out;
    for (const GdiCall& c : rec_->Named("Polyline")) out.push_back(c.points);
    return out;
  }

  Projection* saved_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::unique_ptr<GdiRecorder> rec_;
};

TEST_F(SldGeoDrawTest, TheDrawnLineAndItsCachedEndsLieWhereCs2csProjectsThem) {
  FdlEntry* e = Load();
  ASSERT_NE(e, nullptr);
  const std::vector<double> en = Cs2csPositions(root_.string());
  ASSERT_EQ(en.size(), 12u);
  double xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
  for (int i = 0; i < 6; ++i) {
    xmin = std::min(xmin, en[2 * i]), xmax = std::max(xmax, en[2 * i]);
    ymin = std::min(ymin, en[2 * i + 1]), ymax = std::max(ymax, en[2 * i + 1]);
  }
  const double x0 = std::floor(xmin) - 1000, y0 = std::floor(ymin) - 1000;
  View(x0, y0, xmax + 1000, ymax + 1000);
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);

  // Broken at the undefined longitude. Lines are culled by their projected extents: the stored
  // ones are radians, far from any UTM view, so the line drawn was projected and the one
  // 150 km east was left out.
  const std::vector<std::vector<POINT>> lines = Polylines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 3u);
  ASSERT_EQ(lines[1].size(), 2u);
  const int index[2][3] = {{0, 1, 2}, {4, 5, -1}};
  // A metre a unit; float northings near 4.4e6 hold half a metre, and points are truncated.
  for (int l = 0; l < 2; ++l)
    for (std::size_t k = 0; k < lines[l].size(); ++k) {
      const int i = index[l][k];
      SCOPED_TRACE(i);
      EXPECT_NEAR(double(lines[l][k].x), en[2 * i] - x0, 2.0);
      EXPECT_NEAR(double(lines[l][k].y), en[2 * i + 1] - y0, 2.0);
    }

  // The line-end cache holds the first and last positions in map metres.
  ASSERT_TRUE(SldHasLineEnds(e, 0));
  EXPECT_FALSE(SldHasLineEnds(e, 1));
  const float* ends = static_cast<const float*>(e->secondTable);
  EXPECT_NEAR(ends[0], en[0], 1.0);
  EXPECT_NEAR(ends[1], en[1], 1.0);
  EXPECT_NEAR(ends[2], en[10], 1.0);
  EXPECT_NEAR(ends[3], en[11], 1.0);

  // Fast mode draws those two ends.
  FlightOptions().drawingMode = kFlightFast;
  FlightOptions().fastDrawing = 1;
  rec_->Clear();
  EXPECT_EQ(SldDrawLayer(dc_, nullptr, e), 0);
  const std::vector<std::vector<POINT>> fast = Polylines();
  ASSERT_EQ(fast.size(), 1u);
  ASSERT_EQ(fast[0].size(), 2u);
  EXPECT_NEAR(double(fast[0][0].x), en[0] - x0, 2.0);
  EXPECT_NEAR(double(fast[0][1].y), en[11] - y0, 2.0);
}

}  // namespace
