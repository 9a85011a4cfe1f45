// Painting the empty map (gradient and title bitmap) into a 1600x1200 back buffer.
#include <benchmark/benchmark.h>

#include "app/map/empty_map.h"
#include "library/bitmaps.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "resources/map_ids.h"
#include "resources/resource_tables.h"

namespace {

// Repaints a whole memory bitmap in each iteration, the gradient first because it would cover a
// title drawn before it. The device context and bitmap are made once, outside the timed loop. The
// title is found by resource id, so main registers the resource table before running the
// benchmark.
void BM_PaintEmptyMap(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(1600, 1200, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT client{0, 0, 1600, 1200};
  for (auto _ : state) {
    FillTitleGradient(dc, client);
    DibDrawResourceCentred(dc, client, IDB_TITLE, RGB(255, 0, 0));
    benchmark::ClobberMemory();
  }
  // The bitmap is deselected first, since GDI does not delete one still selected into a context.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
BENCHMARK(BM_PaintEmptyMap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
