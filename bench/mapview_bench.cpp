// The map picture: a layer of 1,000,000 polyline vertices drawn by DrawMapPicture into a
// 1600x1200 window back buffer, against QPainter drawing the same lines into a QImage; and
// the cached picture replayed, against QPainter drawing one QImage into another.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <random>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/print/printjob.h"
#include "app/startup/config.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/user.h"
#include "resources/resource_tables.h"

namespace {

// Two pairs of benchmarks work at one frame size. The first draws the same fixed lines through the
// display list and through QPainter; the second copies a finished picture to a window and from one
// QImage to another. For the display list, a layer type is registered whose callbacks hand over
// the static BenchLayer and draw it. main sets up the platform, the resources and the program
// state before any benchmark opens a window.
constexpr int kWidth = 1600, kHeight = 1200;
constexpr int kLines = 1000, kVertices = 1000;  // 1,000,000 vertices
constexpr float kSize = 100000;                 // a 100 km square of world metres

// The bench layer: random-walk lines inside the view, kept in world metres.
struct BenchLayer {
  std::vector<float> x, y;
  BenchLayer() {
    // The fixed seed gives the same lines on every run, so timings can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> start(0, kSize), step(-200, 200);
    x.resize(size_t(kLines) * kVertices);
    y.resize(x.size());
    for (int l = 0; l < kLines; ++l) {
      float px = start(random), py = start(random);
      for (int v = 0; v < kVertices; ++v) {
        // A step over the edge stops at the edge: from 50, a step of -200 gives 0. The extent
        // reported for the layer relies on this.
        px = std::clamp(px + step(random), 0.f, kSize);
        py = std::clamp(py + step(random), 0.f, kSize);
        x[size_t(l) * kVertices + v] = px;
        y[size_t(l) * kVertices + v] = py;
      }
    }
  }
};
BenchLayer& Layer() {
  static BenchLayer layer;
  return layer;
}

// The layer's drawer, as a layer module draws: a line at a time from a scratch copy (the
// primitives transform in place), the interrupt polled after each line.
int DrawBenchLayer(HDC dc, HWND window, FdlEntry*) {
  static std::vector<float> x(kVertices), y(kVertices);
  static std::vector<POINT> buffer(kVertices);
  const BenchLayer& layer = Layer();
  for (int l = 0; l < kLines; ++l) {
    std::copy_n(layer.x.begin() + size_t(l) * kVertices, kVertices, x.begin());
    std::copy_n(layer.y.begin() + size_t(l) * kVertices, kVertices, y.begin());
    MapDrawPolyline(dc, kVertices, x.data(), y.data(), buffer.data(), kVertices);
    // Returning 1 leaves the remaining lines undrawn and tells the caller that drawing was
    // interrupted.
    if (CheckDrawInterrupt(window)) return 1;
  }
  return 0;
}

HWND MakeWindow() {
  // The benchmark library may call a benchmark function several times, and a class name can be
  // registered only once, so the flag outlives the call.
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

// Adds the layer to the global display list once per process. Without the flag, each repeated call
// would append another entry and the picture would grow by a million vertices. After a failure the
// flag stays false and the next call tries again.
bool ListTheLayer(HWND window) {
  static bool listed = false;
  if (listed) return true;
  FdlLayerType row;
  row.type = kFileAsx;
  // The path is ignored: the entry is pointed at the static layer, so this callback reads no file.
  row.load = [](HWND, FdlEntry* e, LPCSTR, BOOL) -> BOOL {
    e->state = &Layer();
    return TRUE;
  };
  row.extent = [](const FdlEntry*, WorldRect* r) -> BOOL {
    *r = WorldRect{0, kSize, 0, kSize};
    return TRUE;
  };
  row.draw = DrawBenchLayer;
  listed = FdlRegisterLayerType(row) && FdlAppendEntry(window, "bench.asx", kFileAsx, "", 0);
  Config().referenceGrid = 0;  // the layer alone
  return listed;
}

void BM_DrawMapPicture(benchmark::State& state) {
  // Builds the static layer now, so that generating its vertices is not timed.
  Layer();
  HWND window = MakeWindow();
  if (!ListTheLayer(window)) {
    state.SkipWithError("the display list does not take layer types yet");
    DestroyWindow(window);
    return;
  }
  UpdateMapView(window, TRUE);
  HDC dc = GetDC(window);
  for (auto _ : state) {
    // Saving and restoring the context undoes what MapPrepareDC sets on it, so every iteration
    // starts from the same state.
    int saved = SaveDC(dc);
    RECT client;
    GetClientRect(window, &client);
    MapPrepareDC(window, dc, &client);
    benchmark::DoNotOptimize(DrawMapPicture(window, dc, nullptr));
    RestoreDC(dc, saved);
  }
  RECT client;
  GetClientRect(window, &client);
  state.counters["pixels"] = double(client.right) * client.bottom;
  ReleaseDC(window, dc);
  DestroyWindow(window);
}
BENCHMARK(BM_DrawMapPicture)->Unit(benchmark::kMillisecond);

void BM_QPainterPolylines(benchmark::State& state) {
  const BenchLayer& layer = Layer();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<QPointF> points(kVertices);
  // The shorter side decides: 1200 / 100000 is 0.012 pixels per metre, so the square fills 1200 x
  // 1200 pixels of the image.
  double scale = std::min(kWidth, kHeight) / double(kSize);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(191, 191, 191));
    // Width 0 makes a cosmetic pen, one pixel wide under any transform.
    painter.setPen(QPen(Qt::black, 0));
    for (int l = 0; l < kLines; ++l) {
      for (int v = 0; v < kVertices; ++v) {
        size_t i = size_t(l) * kVertices + v;
        // World y grows upwards and image y downwards, so y = 0 lands at 1200 and y = 100000 at 0.
        points[size_t(v)] = QPointF(layer.x[i] * scale, kHeight - layer.y[i] * scale);
      }
      painter.drawPolyline(points.data(), kVertices);
    }
    painter.end();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_QPainterPolylines)->Unit(benchmark::kMillisecond);

void BM_ReplayCachedPicture(benchmark::State& state) {
  HWND window = MakeWindow();
  // If the drawing benchmark ran earlier, its layer is still listed and is what gets painted here;
  // a run of this benchmark alone adds the grid entry so that the list is not empty.
  if (FdlGetCount() == 0) FdlAddRefGridEntry();
  Config().referenceGrid = 0;
  // A picture of the list as it stands over the bench view, cached by a complete paint.
  MapView().currentView = WorldRect{0, kSize, 0, kSize};
  // An older picture is dropped first, so the check after the paint can only find the one just
  // made.
  MapDropCachedPicture();
  HDC dc = GetDC(window);
  MapPaintFull(window, dc, FALSE);
  if (!MapHasCachedPicture()) {
    state.SkipWithError("no picture was cached");
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(MapReplayCachedPicture(window, dc));
    RECT client;
    GetClientRect(window, &client);
    state.counters["pixels"] = double(client.right) * client.bottom;
  }
  ReleaseDC(window, dc);
  MapDropCachedPicture();
  DestroyWindow(window);
}
BENCHMARK(BM_ReplayCachedPicture)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawImage(benchmark::State& state) {
  // Source and target share size and format, so the copy needs no scaling or pixel conversion.
  QImage source(kWidth, kHeight, QImage::Format_RGB32),
      target(kWidth, kHeight, QImage::Format_RGB32);
  source.fill(QColor(191, 191, 191));
  for (auto _ : state) {
    QPainter painter(&target);
    painter.drawImage(0, 0, source);
    painter.end();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_QPainterDrawImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already chosen in the environment. It has to be set
  // before PlatformInit to have effect.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  InitProgram(nullptr, TRUE);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
