// The stacked profile of one line of 25,000 records with 8 variables sampled 4 times a record
// (100,000 samples each, 800,000 points) drawn by StpDrawAll into a 1600x1200 window back
// buffer, from a survey file in the page cache; against QPainter drawing the same 800,000
// points as 8 polylines into a QImage. Also the flight-line pick over 10,000 lines with their
// end points cached.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/pick/pick.h"
#include "app/startup/config.h"
#include "app/startup/program.h"
#include "layers/fdl.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/resource_tables.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp.h"

namespace {

// The timed loops run over data prepared beforehand, so file writing, window creation and listing
// stay out of the figures. Two of the benchmarks share one route: WriteSurvey puts a generated
// .sld in /tmp, MakeWindow supplies a window, ListSurvey makes the survey the sole content of the
// layer list, and then the loop starts. The layer list is shared by the whole process, so it is
// emptied before a survey is added and again when a run completes. The Qt benchmark uses no survey
// file and takes its samples straight from Value.
constexpr int kWidth = 1600, kHeight = 1200;
constexpr int kRecords = 25000;
constexpr int kVariables = 8;
constexpr int kRate = 4;

// Depends on nothing but k and j, so repeated runs draw identical curves. The sines add at most
// 120 either way to an offset of 10 * k: over the measured variables 2 to 9 the result stays
// between -100 and 210, inside the -150 to 250 stack range set in WriteSurvey.
float Value(int k, int j) {
  return float(100.0 * std::sin(j * 0.001 * (k + 1)) + 20.0 * std::sin(j * 0.37) + 10.0 * k);
}

// A survey file of `lines` lines of `records` records each, every measured variable sampled
// `rate` times; lines run east, 100 m apart.
std::string WriteSurvey(const char* name, int lines, int records, int variables, int rate) {
  // X and Y take indexes 0 and 1, so the measured variables start at index 2 and the vector is two
  // longer than their count.
  std::vector<SldVariable> vars(size_t(variables) + 2);
  for (int k = 0; k < variables + 2; ++k) {
    SldVariable& v = vars[size_t(k)];
    v.sampleRate = std::int16_t(k < 2 ? 1 : rate);
    v.dataClass = std::int16_t(k == 0 ? kSldClassX : k == 1 ? kSldClassY : kSldClassM);
    v.dummy = -99999.0f;
    std::snprintf(v.shortName, sizeof v.shortName, "V%d", k);
    std::snprintf(v.units, sizeof v.units, "u");
    v.stacked = k >= 2;
    v.order = std::int16_t(k >= 2 ? k : 0);
    v.stackMin = -150, v.stackMax = 250;
    v.range = FloatRange{-150, 250};
    v.drawn = k < 2;
  }
  vars[0].range = FloatRange{500000, float(500000 + 10.0 * records)};
  vars[1].range = FloatRange{3000000, float(3000000 + 100.0 * lines)};
  // A slot is one float per record. X and Y need one each and a measured variable needs `rate`, so
  // the profile survey has 2 + 8 * 4 = 34 slots and a line takes 4 * 25,000 * 34 = 3,400,000
  // bytes.
  const std::int32_t slotCount = SldSetFirstSlots(vars.data(), int(vars.size()));
  SldHeader h;
  h.lines = std::int16_t(lines);
  h.variables = std::int16_t(variables);
  std::strcpy(h.projection, "proj=utm ellps=clrk66 zone=15");
  h.azimuth = 90;
  h.lineSpacing = 100;
  h.longestLine = std::int16_t(records);
  h.totalRecords = lines * records;
  std::strcpy(h.title, "Bench survey");
  const std::string path = std::string("/tmp/kestrov-stp-bench-") + name + ".sld";
  FILE* out = std::fopen(path.c_str(), "wb");
  SldWriteVersion(out, kSldMajorWritten, kSldMinorWritten);
  SldWriteHeader(out, 3, h);
  SldWriteFlag(out, 1);
  SldWriteVariables(out, 3, vars.data(), int(vars.size()));
  const std::int64_t perLine = 4LL * records * slotCount;
  // The first data block follows the variables and the line records. The offsets are fixed here,
  // before the lines are written, so the order and sizes of the writes must match this sum or
  // dataOffset would point at the wrong bytes.
  const std::int64_t first = std::int64_t(SldVariablesOffset(3)) +
                             kSldVariableSize * (variables + 2) + kSldLineSize * lines;
  for (int i = 0; i < lines; ++i) {
    SldLine line;
    line.records = std::int16_t(records);
    line.number = i + 1;
    line.type = 1;
    line.direction = 1;
    line.azimuth = 90;
    // A line runs due east, so its lowest and highest Y are equal and the extent has no height.
    line.extent = WorldRect{500000, float(500000 + 10.0 * (records - 1)),
                            float(3000000 + 100.0 * i), float(3000000 + 100.0 * i)};
    line.dataOffset = std::int32_t(first + perLine * i);
    std::snprintf(line.name, sizeof line.name, "L%d", i + 1);
    SldWriteLine(out, 3, line);
  }
  std::vector<float> block(size_t(records) * slotCount);
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < records; ++j) {
      // Co-ordinates here are whole numbers below 2^24, which a float holds exactly, so
      // neighbouring records stay exactly 10 m apart.
      block[size_t(j)] = float(500000 + 10.0 * j);
      block[size_t(records + j)] = float(3000000 + 100.0 * i);
    }
    // Data is stored by variable, not by record: a variable's samples lie together from records *
    // firstSlot on. The values do not depend on i, so the lines differ only in Y.
    for (int k = 2; k < variables + 2; ++k)
      for (int j = 0; j < records * rate; ++j)
        block[size_t(records) * vars[size_t(k)].firstSlot + size_t(j)] = Value(k, j);
    SldWriteFloats(out, block.data(), block.size());
  }
  std::fclose(out);
  return path;
}

HWND MakeWindow() {
  // The benchmark library may call a benchmark function several times while it settles on an
  // iteration count. A window class outlives its windows and cannot be registered twice under one
  // name, hence the flag.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "KRbench";
    RegisterClass(&wc);
    registered = true;
  }
  HWND window = CreateWindow("KRbench", "bench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  return window;
}

bool ListSurvey(HWND window, const std::string& path) {
  // Emptying the list first means the entry FdlFindType finds is the survey added here, not one
  // left by another benchmark.
  FdlRemoveAll();
  return FdlAddFile(window, path.c_str(), "", FALSE, 0) && FdlFindType(kFileSld) >= 0;
}

void BM_StpDrawAll(benchmark::State& state) {
  // Static, so the file is written on the first call and reused when the function is called again.
  static const std::string path = WriteSurvey("profile", 1, kRecords, kVariables, kRate);
  HWND window = MakeWindow();
  if (!ListSurvey(window, path)) {
    state.SkipWithError("the bench survey was not listed");
    DestroyWindow(window);
    return;
  }
  StpLineSet* set = StpBuildLineList(0);
  FloatRange extent;
  StpGetRangeExtent(*set, &extent);
  HDC dc = GetDC(window);
  for (auto _ : state) {
    // The scale is shared state. Its X range is set to the whole line before each drawing, so each
    // pass covers all the records; the other settings are kept as read.
    StpScale s = StpGetScale();
    s.xOrigin = extent.min, s.xEnd = extent.max;
    StpSetScale(s);
    // Saving and restoring keeps pens, mapping and clipping chosen by one drawing from carrying
    // over into the next.
    const int saved = SaveDC(dc);
    benchmark::DoNotOptimize(StpDrawAll(window, dc, *set, nullptr, ""));
    RestoreDC(dc, saved);
  }
  state.counters["points"] = double(kRecords) * kRate * kVariables;
  ReleaseDC(window, dc);
  StpFreeLineList(set);
  DestroyWindow(window);
  FdlRemoveAll();
}
BENCHMARK(BM_StpDrawAll)->Unit(benchmark::kMillisecond);

void BM_QPainterProfiles(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const int n = kRecords * kRate;
  std::vector<std::vector<QPointF>> curves(kVariables, std::vector<QPointF>(size_t(n)));
  // Eight panels of 150 pixels. A value maps to (value + 150) / 400 of its panel, so 210 lands at
  // 0.9 and -100 at 0.125, and no curve leaves its own panel.
  const double panel = double(kHeight) / kVariables;
  for (int k = 0; k < kVariables; ++k)
    for (int j = 0; j < n; ++j)
      curves[size_t(k)][size_t(j)] =
          QPointF(100 + (kWidth - 200) * double(j) / n,
                  kHeight - (k * panel + panel * (Value(k + 2, j) + 150) / 400.0));
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(191, 191, 191));
    painter.setPen(QPen(Qt::black, 0));
    for (const std::vector<QPointF>& c : curves) painter.drawPolyline(c.data(), int(c.size()));
    painter.end();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_QPainterProfiles)->Unit(benchmark::kMillisecond);

void BM_PickFlightLine(benchmark::State& state) {
  static const std::string path = WriteSurvey("pick", 10000, 2, 1, 1);
  HWND window = MakeWindow();
  if (!ListSurvey(window, path)) {
    state.SkipWithError("the bench survey was not listed");
    DestroyWindow(window);
    return;
  }
  FlightLineOptionsSetDefaults();
  FdlEntry* entry = FdlGetEntry(FdlFindType(kFileSld));
  SldLine line;
  // In Y the click lies midway between the lines at 3,500,000 and 3,500,100, and in X 113 m east
  // of the lines' ends at 500,010.
  const FloatPoint click{500123, 3500050};
  PickNearestFlightLine(entry, click, FALSE, &line);  // fills the end-point cache
  for (auto _ : state) benchmark::DoNotOptimize(PickNearestFlightLine(entry, click, FALSE, &line));
  state.counters["lines"] = 10000;
  DestroyWindow(window);
  FdlRemoveAll();
}
BENCHMARK(BM_PickFlightLine)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a value already in the environment, so the platform can be chosen
  // from outside. It must be set before Qt starts.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  InitProgram(nullptr, TRUE);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
