// 1,000,000 polyline vertices drawn into a 1600x1200 memory DC in the map's y-up mapping,
// as they are and cut first to the points that change the pixels (the cutting timed too).
// Survey-like lines cross the view with many points to a pixel column; the random walk
// steps a few pixels each way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/map/mapdraw.h"
#include "platform/app.h"
#include "platform/gdi.h"

namespace {

constexpr int kWidth = 1600, kHeight = 1200;
constexpr int kLines = 40, kVertices = 25000;  // 1,000,000 vertices

struct Lines {
  std::vector<std::vector<POINT>> lines;
};

// Logical units: LOMETRIC, so the view is about 4233 x 3175 units at 96 dpi.
Lines MakeLines(bool survey) {
  std::mt19937 random(5);
  Lines out;
  POINT far{kWidth, kHeight};
  HDC probe = CreateCompatibleDC(nullptr);
  SetMapMode(probe, MM_LOMETRIC);
  SetViewportOrgEx(probe, 0, kHeight, nullptr);
  POINT zero{0, 0};
  DPtoLP(probe, &zero, 1);
  DPtoLP(probe, &far, 1);
  DeleteDC(probe);
  const int w = int(far.x - zero.x), h = int(zero.y - far.y);
  std::normal_distribution<float> noise(0, 30);
  std::uniform_int_distribution<int> step(-20, 20);
  for (int l = 0; l < kLines; ++l) {
    std::vector<POINT> line(kVertices);
    int x = std::uniform_int_distribution<int>(0, w)(random), y = h / 2;
    for (int v = 0; v < kVertices; ++v) {
      if (survey) {  // west to east across the view with a noisy profile
        x = int(long(w) * v / kVertices);
        y = int(float(h) * float(l + 1) / float(kLines + 1) + noise(random));
      } else {
        x = std::clamp(x + step(random), 0, w);
        y = std::clamp(y + step(random), 0, h);
      }
      line[size_t(v)] = POINT{x, y};
    }
    out.lines.push_back(std::move(line));
  }
  return out;
}

void Draw(benchmark::State& state, bool survey, bool reduce) {
  static const Lines surveyLines = MakeLines(true), walkLines = MakeLines(false);
  const Lines& set = survey ? surveyLines : walkLines;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ oldBm = SelectObject(dc, bm);
  SetMapMode(dc, MM_LOMETRIC);
  SetViewportOrgEx(dc, 0, kHeight, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  std::vector<POINT> buffer(kVertices);
  long kept = 0;
  for (auto _ : state) {
    kept = 0;
    for (const std::vector<POINT>& line : set.lines) {
      std::copy(line.begin(), line.end(), buffer.begin());
      int n = int(line.size());
      if (reduce) n = int(MapReducePolyline(dc, buffer.data(), n));
      Polyline(dc, buffer.data(), n);
      kept += n;
    }
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = double(kLines) * kVertices;
  state.counters["drawn"] = double(kept);
  state.SetItemsProcessed(state.iterations() * kLines * kVertices);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldBm);
  DeleteDC(dc);
  DeleteObject(bm);
}

void BM_SurveyLines(benchmark::State& s) { Draw(s, true, false); }
void BM_SurveyLinesReduced(benchmark::State& s) { Draw(s, true, true); }
void BM_RandomWalk(benchmark::State& s) { Draw(s, false, false); }
void BM_RandomWalkReduced(benchmark::State& s) { Draw(s, false, true); }

BENCHMARK(BM_SurveyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyLinesReduced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomWalkReduced)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
