// The point and polygon picks over a large object file, each against one buffered read of the
// same file in the same run: 1 million points of one style, and 100,000 polygons of 200
// points with ids. The click finds nothing, so every record is looked at. The *OverRead runs
// give the same-run ratio under a loaded machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/resource_tables.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kPolygons = 100000, kPolygonPoints = 200;
constexpr float kExtent = 100000;

std::string Folder() {
  static const std::string folder = [] {
    auto p = std::filesystem::temp_directory_path() / "kestrov-pick-bench";
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return folder;
}

BobHeader Header() {
  BobHeader h;
  std::snprintf(h.projection, sizeof h.projection, "proj=utm,ellps=clrk66,zone=15");
  h.extent = {0, kExtent, 0, kExtent};
  h.longestString = 12;
  return h;
}

// Points on a grid, none within the tolerance of the click at the centre's offset.
std::string WritePoints() {
  const std::string path = Folder() + "/points.bob";
  BobHeader h = Header();
  h.pointStyles = 1;
  h.points = 32767;
  PointStyle s;
  s.filled = 1;
  s.sizeMin = s.sizeMax = 2;
  s.valueMax = 1;
  s.stats.count = kPoints;
  std::snprintf(s.name, sizeof s.name, "holes");
  FILE* f = std::fopen(path.c_str(), "wb");
  BobWriteVersion(f);
  BobWriteHeader(f, h);
  const long stylesAt = std::ftell(f);
  BobWritePointStyles(f, 1, &s);
  s.firstPoint = std::int32_t(std::ftell(f));
  for (int i = 0; i < kPoints; ++i) {
    BobPointRecord r;
    r.x = float(i % 1000) * 100, r.y = float(i / 1000) * 100, r.value = 1;
    char id[16];
    std::snprintf(id, sizeof id, "P%d", i);
    BobWritePoint(f, r, id);
  }
  std::fseek(f, stylesAt, SEEK_SET);
  BobWritePointStyles(f, 1, &s);
  std::fclose(f);
  return path;
}

// 200-point rings of 50 m across on a 316 x 316 grid.
std::string WritePolygons() {
  const std::string path = Folder() + "/polygons.bob";
  BobHeader h = Header();
  h.polyStyles = 1;
  h.polygons = 32767;
  h.polygonsWithId = 32767;
  h.longestPolygon = kPolygonPoints;
  PolyStyle s;
  s.filled = 1;
  s.fillColour = RGB(255, 0, 0);
  std::snprintf(s.name, sizeof s.name, "area");
  FILE* f = std::fopen(path.c_str(), "wb");
  BobWriteVersion(f);
  BobWriteHeader(f, h);
  BobWritePolyStyles(f, 1, &s);
  std::vector<FloatPoint> ring(kPolygonPoints);
  for (int i = 0; i < kPolygons; ++i) {
    const float x0 = float(i % 316) * 316, y0 = float(i / 316) * 316;
    for (int k = 0; k < kPolygonPoints; ++k) {
      const double a = 6.283185307179586 * k / (kPolygonPoints - 1);
      ring[size_t(k)] = {x0 + 25 + float(25 * std::cos(a)), y0 + 25 + float(25 * std::sin(a))};
    }
    BobPolygonHeader ph;
    ph.n = kPolygonPoints;
    ph.extent = {x0, x0 + 50, y0, y0 + 50};
    BobPolygonId id;
    std::snprintf(id.text, sizeof id.text, "A%d", i);
    BobWritePolygon(f, ph, &id, ring.data());
  }
  std::fclose(f);
  return path;
}

HWND MakeWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "KRpickbench";
  RegisterClass(&wc);
  HWND window = CreateWindow("KRpickbench", "bench", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                             nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  return window;
}

struct Fixture {
  HWND window = nullptr;
  POINT click{};
};

Fixture& Setup() {
  static Fixture f = [] {
    Fixture x;
    x.window = MakeWindow();
    MapScale s;  // 1:1000 around a place no point or polygon is near
    s.scale = 1000;
    s.worldX = 50270, s.worldY = 50270;
    s.clipXmin = 50270, s.clipXmax = 50370, s.clipYmin = 50270, s.clipYmax = 50370;
    MapSetScale(&s);
    float wx = 50310, wy = 50310;
    MapWorldToLogical(1, &wx, &wy);
    x.click = {LONG(wx), LONG(wy)};
    HDC dc = GetDC(x.window);
    MapSetMapMode(x.window, dc);
    LPtoDP(dc, &x.click, 1);
    ReleaseDC(x.window, dc);
    return x;
  }();
  return f;
}

// Each file is written when a benchmark first needs it (the polygons take 160 MB).
const std::string& Points() {
  static const std::string path = WritePoints();
  return path;
}
const std::string& Polygons() {
  static const std::string path = WritePolygons();
  return path;
}

void List(const std::string& path) {
  FdlRemoveAll();
  FdlAddFile(nullptr, path.c_str(), "", FALSE, 0);
  MapView().pointPickTolerance = MapView().linePickTolerance = 5;
}

// The floor: the whole file through stdio in 64 KB reads, the size of the pick's blocks.
std::size_t ReadFile(const std::string& path, std::vector<char>& buffer) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::size_t total = 0;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) total += n;
  std::fclose(f);
  return total;
}

void BufferedRead(benchmark::State& state, const std::string& path) {
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) benchmark::DoNotOptimize(ReadFile(path, buffer));
  state.SetBytesProcessed(std::int64_t(state.iterations()) *
                          std::int64_t(std::filesystem::file_size(path)));
}

// A read of the file and a pick over it in turn, each iteration, their order swapped every
// time: the ratio of the two is taken under the same load of the machine, which other work
// shares. Counters: the median of each (ms) and the median of the pairs' ratios; and the
// fastest of each and their ratio, the nearest this run came to an idle machine.
void PairedWithRead(benchmark::State& state, const std::string& path,
                    const std::function<int()>& pick) {
  using Clock = std::chrono::steady_clock;
  std::vector<char> buffer(1 << 16);
  std::vector<double> reads, picks, ratios;
  for (auto _ : state) {
    const bool readFirst = reads.size() % 2 == 0;
    double times[2];
    for (int step = 0; step < 2; ++step) {
      const bool reading = (step == 0) == readFirst;
      const Clock::time_point t0 = Clock::now();
      if (reading)
        benchmark::DoNotOptimize(ReadFile(path, buffer));
      else
        benchmark::DoNotOptimize(pick());
      times[reading ? 0 : 1] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    reads.push_back(times[0]);
    picks.push_back(times[1]);
    ratios.push_back(times[1] / times[0]);
  }
  const auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["read_ms"] = median(reads);
  state.counters["pick_ms"] = median(picks);
  state.counters["ratio"] = median(ratios);
  if (reads.empty()) return;
  const double fastestRead = *std::min_element(reads.begin(), reads.end());
  const double fastestPick = *std::min_element(picks.begin(), picks.end());
  state.counters["min_read_ms"] = fastestRead;
  state.counters["min_pick_ms"] = fastestPick;
  state.counters["min_ratio"] = fastestPick / fastestRead;
}

void BM_ReadPointFile(benchmark::State& state) { BufferedRead(state, Points()); }

void BM_PickPoint(benchmark::State& state) {
  Fixture& f = Setup();
  List(Points());
  for (auto _ : state) benchmark::DoNotOptimize(PickPoint(f.window, f.click));
}

void BM_PickPointOverRead(benchmark::State& state) {
  Fixture& f = Setup();
  List(Points());
  PairedWithRead(state, Points(), [&] { return PickPoint(f.window, f.click); });
}

void BM_ReadPolygonFile(benchmark::State& state) { BufferedRead(state, Polygons()); }

void BM_PickPolygon(benchmark::State& state) {
  Fixture& f = Setup();
  List(Polygons());
  for (auto _ : state) benchmark::DoNotOptimize(PickFeature(f.window, f.click, TRUE));
}

void BM_PickPolygonOverRead(benchmark::State& state) {
  Fixture& f = Setup();
  List(Polygons());
  PairedWithRead(state, Polygons(), [&] { return PickFeature(f.window, f.click, TRUE); });
}

BENCHMARK(BM_ReadPointFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickPointOverRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPolygonFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickPolygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickPolygonOverRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  InitProgram(nullptr, TRUE);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FdlRemoveAll();
  std::filesystem::remove_all(Folder());
  return 0;
}
