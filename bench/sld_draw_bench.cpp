// The survey layer's flight lines: 10,000,000 records in 400 lines of 25,000 (a generated .sld
// in /tmp, X, Y and a field), drawn by the layer's drawer into a 1600x1200 window back buffer
// at the full extent and zoomed 100 times; beside them the floor of the same run: reading the
// 80 MB of co-ordinates with fread, and QPainter drawing the merged polylines into a QImage.
// Opening the layer is checked to read no data block (the bytes read, from /proc/self/io), and
// each drawing prints a hash of its picture, so that a faster drawing is seen to draw the same
// pixels. The survey file is kept in /tmp for later runs.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/config.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/resource_tables.h"
#include "survey_lines/flight_line_options.h"
#include "survey_lines/sld.h"
#include "survey_lines/sld_layer_type.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1200;
constexpr int kLines = 400, kRecords = 25000;  // a line's record count is 16-bit
constexpr float kX0 = 480000, kY0 = 4400000;   // UTM zone 14 metres
constexpr float kSpacing = 100, kStep = 1.2f;  // 40 km of lines 30 km long

std::int64_t g_firstBlock = 0;  // offset of the first data block

// North-south lines flown both ways, drifting 500 m east over their length with a few metres
// of navigation noise, as a real survey's are.
float LineX(int line, int r) {
  return kX0 + kSpacing * float(line) + 0.02f * float(r) + 4.0f * std::sin(float(r) * 0.013f);
}
float LineY(int line, int r) {
  const int along = line % 2 ? kRecords - 1 - r : r;
  return kY0 + kStep * float(along);
}

const std::string& SurveyPath() {
  static const std::string path = [] {
    std::string file = "/tmp/kestrov-sld-draw-bench.sld";
    std::vector<SldVariable> vars(3);
    vars[0].dataClass = kSldClassX, vars[1].dataClass = kSldClassY;
    vars[2].dataClass = kSldClassM;
    for (SldVariable& v : vars) v.dummy = -99999.99f;
    std::strcpy(vars[2].shortName, "Field");
    const std::int32_t perRecord = SldSetFirstSlots(vars.data(), int(vars.size()));
    SldHeader h;
    h.lines = kLines;
    h.variables = 1;
    std::strcpy(h.projection, "proj=utm,ellps=clrk66,zone=14");
    h.lineSpacing = std::int16_t(kSpacing);
    h.longestLine = kRecords;
    h.totalRecords = kLines * kRecords;
    std::strcpy(h.title, "Drawing benchmark");
    vars[0].range = {LineX(0, 0) - 10, LineX(kLines - 1, kRecords - 1) + 10};
    vars[1].range = {kY0, kY0 + kStep * kRecords};
    vars[2].range = {56000, 58000};
    const std::int64_t perLine = 4LL * kRecords * perRecord;
    g_firstBlock = std::int64_t(SldVariablesOffset(3)) + 634LL * 3 + 184LL * kLines;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {  // made by an earlier run
      std::fseek(in, 0, SEEK_END);
      const long long size = std::ftell(in);
      std::fclose(in);
      if (size == g_firstBlock + perLine * kLines) return file;
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    SldWriteVersion(out, kSldMajorWritten, kSldMinorWritten);
    SldWriteHeader(out, 3, h);
    SldWriteFlag(out, 0);
    SldWriteVariables(out, 3, vars.data(), int(vars.size()));
    for (int i = 0; i < kLines; ++i) {
      SldLine line;
      line.records = kRecords;
      line.number = 10 * (i + 1);
      line.type = 1;
      line.direction = i % 2 ? -1 : 1;
      line.extent = {LineX(i, 0) - 5, LineX(i, kRecords - 1) + 5, kY0, kY0 + kStep * kRecords};
      line.dataOffset = std::int32_t(g_firstBlock + perLine * i);
      std::snprintf(line.name, sizeof line.name, "L%d", 10 * (i + 1));
      SldWriteLine(out, 3, line);
    }
    std::vector<float> values(std::size_t(kRecords) * perRecord);
    for (int i = 0; i < kLines; ++i) {
      for (int r = 0; r < kRecords; ++r) {
        values[std::size_t(r)] = LineX(i, r);
        values[std::size_t(kRecords + r)] = LineY(i, r);
        values[std::size_t(2 * kRecords + r)] = 57000 + 40 * std::sin(float(r) * 0.003f + i);
      }
      SldWriteFloats(out, values.data(), values.size());
    }
    std::fclose(out);
    return file;
  }();
  return path;
}

// Bytes this process has read through read(2) so far.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

HWND MakeWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "KRsldbench";
  RegisterClass(&wc);
  HWND window = CreateWindow("KRsldbench", "bench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  return window;
}

// The survey listed once, in a window of its own; how many bytes the opening read.
struct Bench {
  HWND window = nullptr;
  FdlEntry* entry = nullptr;
  long long openBytes = -1;
  WorldRect full;
};

Bench& TheBench() {
  static Bench b = [] {
    Bench b;
    const std::string& path = SurveyPath();
    b.window = MakeWindow();
    SldRegisterLayerType();
    Config().referenceGrid = 0;  // the layer alone
    const long long before = BytesRead();
    if (FdlAddFile(b.window, path.c_str(), "", FALSE, 0))
      b.entry = FdlGetEntry(FdlFindType(kFileSld));
    b.openBytes = BytesRead() - before;
    UpdateMapView(b.window, TRUE);
    b.full = MapView().currentView;
    return b;
  }();
  return b;
}

void Zoom(const Bench& b, float factor) {
  const float cx = (b.full.xmin + b.full.xmax) / 2, cy = (b.full.ymin + b.full.ymax) / 2;
  const float hw = (b.full.xmax - b.full.xmin) / (2 * factor);
  const float hh = (b.full.ymax - b.full.ymin) / (2 * factor);
  MapView().currentView = WorldRect{cx - hw, cx + hw, cy - hh, cy + hh};
}

// The layer drawn as the map picture draws it: the DC prepared for the view, then the layer.
void DrawLayer(benchmark::State& state, float zoom, bool labels) {
  Bench& b = TheBench();
  if (!b.entry) return state.SkipWithError("the survey was not listed");
  // Opening reads the header, the variable and the line records, never a data block: at
  // most the stream's one buffer beyond them.
  if (b.openBytes < 0 || b.openBytes > g_firstBlock + BUFSIZ)
    return state.SkipWithError(("opening read " + std::to_string(b.openBytes) + " bytes").c_str());
  FlightLineOptionsSetDefaults();
  FlightOptions().lineLabels = labels ? 1 : 0;
  Zoom(b, zoom);
  HDC dc = GetDC(b.window);
  RECT client;
  GetClientRect(b.window, &client);
  int result = 0;
  const long long before = BytesRead();
  for (auto _ : state) {
    const int saved = SaveDC(dc);
    RECT r = client;
    MapPrepareDC(b.window, dc, &r);
    MapFillBackground(b.window, dc);
    result = SldDrawLayer(dc, b.window, b.entry);
    RestoreDC(dc, saved);
  }
  state.counters["MB_read"] =
      double(BytesRead() - before) / 1e6 / double(std::max<long long>(1, state.iterations()));
  state.counters["open_bytes"] = double(b.openBytes);
  state.counters["records_bytes"] = double(g_firstBlock);
  state.counters["pixels"] = double(client.right) * client.bottom;
  if (result != 0) state.SkipWithError("interrupted");
  // A hash of the picture, so that a faster drawing can be seen to draw the same pixels.
  std::uint32_t hash = 2166136261u;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) hash = (hash ^ GetPixel(dc, x, y)) * 16777619u;
  std::fprintf(stderr, "zoom %g%s: picture %08x\n", double(zoom), labels ? " with labels" : "",
               unsigned(hash));
  ReleaseDC(b.window, dc);
  Zoom(b, 1);
}

void BM_SldDrawFullExtent(benchmark::State& s) { DrawLayer(s, 1, false); }
void BM_SldDrawZoomed100(benchmark::State& s) { DrawLayer(s, 100, false); }
void BM_SldDrawFullExtentWithLabels(benchmark::State& s) { DrawLayer(s, 1, true); }
BENCHMARK(BM_SldDrawFullExtent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SldDrawZoomed100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SldDrawFullExtentWithLabels)->Unit(benchmark::kMillisecond);

// The floor, first part: every line's X and Y read with fread into the work arrays.
void BM_FloorFreadCoordinates(benchmark::State& state) {
  TheBench();
  std::vector<float> x(kRecords), y(kRecords);
  const std::int64_t perLine = 4LL * kRecords * 3;
  for (auto _ : state) {
    FILE* f = std::fopen(SurveyPath().c_str(), "rb");
    for (int i = 0; i < kLines; ++i) {
      fseeko(f, off_t(g_firstBlock + perLine * i), SEEK_SET);
      if (std::fread(x.data(), 4, kRecords, f) != std::size_t(kRecords) ||
          std::fread(y.data(), 4, kRecords, f) != std::size_t(kRecords))
        return state.SkipWithError("fread");
      benchmark::DoNotOptimize(x.data());
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * 8LL * kLines * kRecords);
}
BENCHMARK(BM_FloorFreadCoordinates)->Unit(benchmark::kMillisecond);

// The device points of the full view, merged as the map merges them: one point per device
// pixel, and a run in one column cut to its first, lowest, highest and last point.
std::vector<std::vector<QPoint>> MergedLines() {
  Bench& b = TheBench();
  const WorldRect v = b.full;
  const double sx = kWidth / double(v.xmax - v.xmin), sy = kHeight / double(v.ymax - v.ymin);
  const double s = std::min(sx, sy);
  std::vector<std::vector<QPoint>> lines;
  for (int i = 0; i < kLines; ++i) {
    std::vector<QPoint> dev;
    for (int r = 0; r < kRecords; ++r)
      dev.emplace_back(int((LineX(i, r) - v.xmin) * s), int(kHeight - (LineY(i, r) - v.ymin) * s));
    std::vector<QPoint> out;
    auto keep = [&](const QPoint& p) {
      if (out.empty() || out.back() != p) out.push_back(p);
    };
    for (std::size_t start = 0; start < dev.size();) {
      std::size_t end = start + 1, low = start, high = start;
      for (; end < dev.size() && dev[end].x() == dev[start].x(); ++end) {
        if (dev[end].y() < dev[low].y()) low = end;
        if (dev[end].y() > dev[high].y()) high = end;
      }
      keep(dev[start]);
      keep(dev[std::min(low, high)]);
      keep(dev[std::max(low, high)]);
      keep(dev[end - 1]);
      start = end;
    }
    lines.push_back(std::move(out));
  }
  return lines;
}

// The floor, second part: QPainter drawing the merged polylines into a QImage.
void BM_FloorQPainterMergedPolylines(benchmark::State& state) {
  static const std::vector<std::vector<QPoint>> lines = MergedLines();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  long long points = 0;
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setPen(QPen(Qt::red, 0));
    points = 0;
    for (const std::vector<QPoint>& line : lines) {
      painter.drawPolyline(line.data(), int(line.size()));
      points += long(line.size());
    }
    painter.end();
    benchmark::ClobberMemory();
  }
  state.counters["points"] = double(points);
}
BENCHMARK(BM_FloorQPainterMergedPolylines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  InitProgram(nullptr, TRUE);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
