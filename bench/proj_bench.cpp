// UTM forward and inverse of a million points through the projection engine, beside the
// same points through PROJ's library (its exact default and its +approx series).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "library/projection/proj_engine.h"

#ifdef KESTROV_HAVE_PROJ
#include <proj.h>
#endif

namespace {

// Each vector below holds this many entries, and each iteration handles all of them, so items
// processed is iterations times this count.
constexpr int kPoints = 1000000;

struct Points {
  std::vector<double> lon, lat, x, y;
  // The vectors get their full size here because the loop below stores by index. The seed is
  // fixed, so each run sees the same points.
  Points() : lon(kPoints), lat(kPoints), x(kPoints), y(kPoints) {
    std::mt19937_64 rng(20);
    // Six degrees of longitude, -66 to -60, are the whole width of UTM zone 20, whose central
    // meridian is -63. No point lies more than 3 degrees from it.
    std::uniform_real_distribution<double> dlon(-66, -60), dlat(0, 80);
    ProjEngine eng;
    ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=20");
    for (int i = 0; i < kPoints; ++i) {
      lon[i] = dlon(rng);
      lat[i] = dlat(rng);
      // The projected x and y are kept as the input of the inverse runs, both the engine's and
      // PROJ's.
      ProjEngForward(&eng, lon[i], lat[i], &x[i], &y[i]);
    }
  }
};

// Built on the first call and shared afterwards. The benchmarks call it before their timed loop,
// so making the points is not measured.
const Points& TestPoints() {
  static const Points points;
  return points;
}

void EngineUtmForward(benchmark::State& state) {
  const Points& p = TestPoints();
  ProjEngine eng;
  ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=20");
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) ProjEngForward(&eng, p.lon[i], p.lat[i], &x[i], &y[i]);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(EngineUtmForward)->Unit(benchmark::kMillisecond);

void EngineUtmInverse(benchmark::State& state) {
  const Points& p = TestPoints();
  ProjEngine eng;
  // The same definition that produced p.x and p.y, so the inverse leads back to the original
  // degrees.
  ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=20");
  std::vector<double> lon(kPoints), lat(kPoints);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) ProjEngInverse(&eng, p.x[i], p.y[i], &lon[i], &lat[i]);
    benchmark::DoNotOptimize(lon.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(EngineUtmInverse)->Unit(benchmark::kMillisecond);

#ifdef KESTROV_HAVE_PROJ

// PROJ takes radians here: the conversion from degrees is left out of its time.
void ProjUtm(benchmark::State& state, const char* definition, PJ_DIRECTION direction) {
  const Points& p = TestPoints();
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create(ctx, definition);
  if (!pj) {
    state.SkipWithError("PROJ refused the definition");
    proj_context_destroy(ctx);
    return;
  }
  std::vector<double> a(kPoints), b(kPoints);
  for (auto _ : state) {
    // proj_trans_generic writes its results over its input, so a and b must be filled again before
    // each pass; otherwise the second pass would transform the first one's output. The refill is
    // kept out of the time.
    state.PauseTiming();
    for (int i = 0; i < kPoints; ++i) {
      a[i] = direction == PJ_FWD ? p.lon[i] * M_PI / 180 : p.x[i];
      b[i] = direction == PJ_FWD ? p.lat[i] * M_PI / 180 : p.y[i];
    }
    state.ResumeTiming();
    // The strides are one double because the coordinates lie in two separate arrays. Height and
    // time are not passed.
    proj_trans_generic(pj, direction, a.data(), sizeof(double), kPoints, b.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  // The transformation goes before the context it was created in.
  proj_destroy(pj);
  proj_context_destroy(ctx);
}

constexpr const char* kExact = "+proj=utm +zone=20 +ellps=clrk66";
constexpr const char* kApprox = "+proj=utm +zone=20 +ellps=clrk66 +approx";
BENCHMARK_CAPTURE(ProjUtm, ForwardExact, kExact, PJ_FWD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjUtm, InverseExact, kExact, PJ_INV)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjUtm, ForwardApprox, kApprox, PJ_FWD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjUtm, InverseApprox, kApprox, PJ_INV)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

BENCHMARK_MAIN();
