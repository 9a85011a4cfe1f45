// The grid layer over a 4000 x 4000 float grid (64 MB, 32 colours) and a three-band byte
// composite of the same size, from the page cache: drawing at full extent into a 1600 x 1200
// back buffer, a 100-times zoom into a corner, the composite ten times closer, the range scan
// and the histogram, each beside its floor (reading the file and classifying with
// std::upper_bound into bytes; reading it in 1 MB blocks, paired with each scan in the same
// iteration). The peak RSS increase of each run is reported as "rss_kb".
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/view/shared_palette.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "platform/app.h"
#include "platform/gdi.h"

namespace {

constexpr int kSize = 4000;
constexpr int kColours = 32;

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The bench's files live in $TMPDIR (else /tmp) and are kept between runs; one of the wrong
// size (a run cut off, a full disk) is written again, beside it first.
std::string WriteFile(const std::string& name, int bytes, int salt) {
  const char* dir = std::getenv("TMPDIR");
  const std::string path =
      std::string(dir && *dir ? dir : "/tmp") + "/kestrov-grx-bench-" + name + ".bin";
  const long long size = (long long)kSize * kSize * bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    const long long have = std::ftell(f);
    std::fclose(f);
    if (have == size) return path;
  }
  const std::string part = path + ".part";
  FILE* out = std::fopen(part.c_str(), "wb");
  std::vector<unsigned char> line(std::size_t(kSize) * bytes);
  bool ok = out != nullptr;
  for (int r = 0; ok && r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) {
      if (bytes == 4) {
        float v = float((c * 7 + r * 3 + salt) % 1000) * 0.1f;
        std::memcpy(&line[std::size_t(c) * 4], &v, 4);
      } else {
        // Each band its own slope: the image has tens of thousands of colours, as one does.
        line[std::size_t(c)] = (unsigned char)((c * (salt + 1) + r * 2 + salt * 40) & 0xFF);
      }
    }
    ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  }
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    std::fprintf(stderr, "cannot write %s (set TMPDIR to a folder with %lld bytes free)\n",
                 path.c_str(), size);
    std::exit(1);
  }
  return path;
}

GridLayer* FloatGrid() {
  static GridLayer* g = [] {
    auto* grid = new GridLayer;
    std::snprintf(grid->bandFiles[0], kGrxPathSize, "%s", WriteFile("float", 4, 0).c_str());
    grid->columns = kSize, grid->rows = kSize, grid->valueBytes = 4, grid->valueType = kGrxFloat;
    grid->undefined = -9999, grid->cellSize[0] = grid->cellSize[1] = 25;
    grid->origin[0] = grid->lowerLeft[0] = 500000, grid->origin[1] = grid->lowerLeft[1] = 5000000;
    grid->range[0] = 0, grid->range[1] = 99.9f;
    grid->colourCount = kColours;
    for (int i = 0; i < kColours; ++i)
      grid->colours[i] = std::int32_t(RGB(i * 8, 255 - i * 8, 128));
    GrxLinearLevels(grid);
    return grid;
  }();
  return g;
}

GridLayer* Composite() {
  static GridLayer* g = [] {
    auto* grid = new GridLayer(*FloatGrid());
    grid->fileCount = 3, grid->colourCount = 0, grid->valueBytes = 1, grid->valueType = kGrxU8;
    for (int i = 0; i < 3; ++i)
      std::snprintf(grid->bandFiles[i], kGrxPathSize, "%s",
                    WriteFile("band" + std::to_string(i), 1, i).c_str());
    return grid;
  }();
  return g;
}

// A 1600 x 1200 back buffer in the map's mapping, the view scaled to show `view`.
struct Target {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(1600, 1200, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  explicit Target(const WorldRect& view) {
    SetMapMode(dc, MM_LOMETRIC);
    SetViewportOrgEx(dc, 0, 1199, nullptr);
    POINT corners[2] = {{0, 0}, {1600, 1200}};
    DPtoLP(dc, corners, 2);
    const float width = float(std::abs(corners[1].x - corners[0].x)) / 10;
    const float height = float(std::abs(corners[1].y - corners[0].y)) / 10;
    if (!MapSetViewScaleFor(view, width, height)) std::abort();
    MapScale s;
    MapGetScale(&s);
    s.clipXmin = view.xmin, s.clipXmax = view.xmax, s.clipYmin = view.ymin, s.clipYmax = view.ymax;
    MapSetScale(&s);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
};

WorldRect FullView() { return WorldRect{500000, 600000, 5000000, 5100000}; }
WorldRect CornerView() { return WorldRect{500000, 501000, 5000000, 5001000}; }

void Draw(benchmark::State& state, GridLayer* g, const WorldRect& view) {
  FdlAddRefGridEntry();
  MapBuildPalette(g);
  Target target(view);
  FdlEntry entry;
  entry.type = kFileGrx;
  entry.state = g;
  const long before = PeakRssKb();
  for (auto _ : state) benchmark::DoNotOptimize(GrxDrawLayer(target.dc, nullptr, &entry));
  state.counters["cells"] = double(GrxLastDrawCounts().cellsFilled);
  state.counters["fills"] = double(GrxLastDrawCounts().fills);
  state.counters["values"] = double(GrxLastDrawCounts().valuesRead);
  state.counters["lines"] = double(GrxLastDrawCounts().linesDrawn);
  state.counters["rss_kb"] = double(PeakRssKb() - before);
  entry.state = nullptr;
}

// The floor of drawing: every line read, every value classified into a byte.
void DrawFloor(benchmark::State& state) {
  const GridLayer* g = FloatGrid();
  std::vector<float> line(kSize);
  std::vector<unsigned char> classes(kSize);
  const float* levels = g->levels;
  for (auto _ : state) {
    FILE* f = std::fopen(g->bandFiles[0], "rb");
    for (int r = 0; r < kSize; ++r) {
      if (std::fread(line.data(), 4, kSize, f) != std::size_t(kSize)) break;
      for (int c = 0; c < kSize; ++c)
        classes[std::size_t(c)] =
            (unsigned char)(std::upper_bound(levels, levels + kColours - 1, line[std::size_t(c)]) -
                            levels);
      benchmark::DoNotOptimize(classes.data());
    }
    std::fclose(f);
  }
}
BENCHMARK(DrawFloor)->Unit(benchmark::kMillisecond);

void DrawFullExtent(benchmark::State& state) { Draw(state, FloatGrid(), FullView()); }
BENCHMARK(DrawFullExtent)->Unit(benchmark::kMillisecond);

void DrawCompositeFullExtent(benchmark::State& state) { Draw(state, Composite(), FullView()); }
BENCHMARK(DrawCompositeFullExtent)->Unit(benchmark::kMillisecond);

void DrawCornerZoom(benchmark::State& state) { Draw(state, FloatGrid(), CornerView()); }
BENCHMARK(DrawCornerZoom)->Unit(benchmark::kMillisecond);

// Ten times closer: cells of three pixels, one fill each in its own colour.
void DrawCompositeZoom(benchmark::State& state) {
  Draw(state, Composite(), WorldRect{545000, 555000, 5045000, 5055000});
}
BENCHMARK(DrawCompositeZoom)->Unit(benchmark::kMillisecond);

// The floor of the scans: the file read in 1 MB blocks.
void ReadBlocks() {
  static std::vector<char> buffer(1 << 20);
  FILE* f = std::fopen(FloatGrid()->bandFiles[0], "rb");
  while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size())
    benchmark::DoNotOptimize(buffer.data());
  std::fclose(f);
}

void BlockRead(benchmark::State& state) {
  for (auto _ : state) ReadBlocks();
}
BENCHMARK(BlockRead)->Unit(benchmark::kMillisecond);

template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A scan and its floor in the same iteration, in turn first, so that load from elsewhere falls
// on both; the time is the scan's, "ratio" the median of scan over floor.
template <typename Scan>
void Paired(benchmark::State& state, Scan scan) {
  std::vector<double> scans, floors, ratios;
  bool floorFirst = true;
  ReadBlocks();  // its buffer is not the scan's memory
  const long before = PeakRssKb();
  for (auto _ : state) {
    double s = 0, f = 0;
    if (floorFirst) f = Seconds(ReadBlocks);
    s = Seconds(scan);
    if (!floorFirst) f = Seconds(ReadBlocks);
    floorFirst = !floorFirst;
    state.SetIterationTime(s);
    scans.push_back(s), floors.push_back(f), ratios.push_back(s / f);
  }
  state.counters["scan_ms"] = Median(scans) * 1e3;
  state.counters["floor_ms"] = Median(floors) * 1e3;
  state.counters["ratio"] = Median(ratios);
  state.counters["rss_kb"] = double(PeakRssKb() - before);
}

void ScanRange(benchmark::State& state) {
  Paired(state, [] { benchmark::DoNotOptimize(GrxScanRange(FloatGrid())); });
}
BENCHMARK(ScanRange)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

void Histogram(benchmark::State& state) {
  Paired(state, [] { benchmark::DoNotOptimize(GrxBuildHistogram(nullptr, FloatGrid(), 0, 100)); });
}
BENCHMARK(Histogram)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
