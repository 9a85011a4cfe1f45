// Compiling object text: about 100 MB of generated contours and point blocks (polygons of 2,000
// points, blocks of 1,000 points of one style) compiled on one core, beside a loop that reads
// the same file's lines and converts their numbers with std::from_chars.
// KESTROV_AOB_BENCH_MB sets the size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "layers/aob.h"
#include "platform/msgbox.h"

namespace {

// Times the object-text compiler against a plain read of the same generated file. InputPath writes
// that file on its first call and returns the same path afterwards, so both benchmarks work on
// identical bytes and their throughput can be compared directly. The size in megabytes may come
// from the environment; text that is not a number counts as 0 and leaves just the header lines in
// the file.
long long Megabytes() {
  const char* mb = std::getenv("KESTROV_AOB_BENCH_MB");
  return mb ? std::atoll(mb) : 100;
}

// The static's initialiser writes the file once per process, and the process id in the name keeps
// parallel runs apart.
const std::string& InputPath() {
  static const std::string path = [] {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("kestrov-aob-bench-" + std::to_string(getpid()) + ".aob"))
                           .string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs(
        "#BeginStyleTable\n#PolyStyle contour 1 solid blue none\n"
        "#PointStyle sample Circle 0 red none 1 4 0 0 1\n#EndStyleTable\n"
        "#Projection proj=utm,ellps=clrk66,zone=15\n",
        out);
    // A megabyte is 1,000,000 bytes here. The length is tested between blocks, so the file ends
    // with a whole block and can pass the target by up to one.
    const long long target = Megabytes() * 1000000;
    char line[64];
    for (long k = 0; std::ftell(out) < target; ++k) {
      // Blocks 7, 15, 23 and so on hold points; the other seven of each eight are polygons.
      if (k % 8 == 7) {
        std::fputs("#BeginPoint sample\n", out);
        for (int i = 0; i < 1000; ++i) {
          std::snprintf(line, sizeof line, "%.2f %.2f %.3f\n", 546000 + i * 7.5, 5478000 + k * 3.25,
                        100 + 50 * std::sin(i * 0.01 + k));
          std::fputs(line, out);
        }
        std::fputs("#EndPoint\n", out);
        continue;
      }
      std::fputs("#BeginPolygon contour\n", out);
      for (int i = 0; i < 2000; ++i) {
        // The angle ends at 1999 * 0.003 = 5.997, short of a full turn, so the last point does not
        // repeat the first.
        std::snprintf(line, sizeof line, "%.2f %.2f\n", 546000 + 4000 * std::cos(i * 0.003 + k),
                      5478000 + 4000 * std::sin(i * 0.003) + k);
        std::fputs(line, out);
      }
      std::fputs("#EndPolygon\n", out);
    }
    std::fclose(out);
    std::atexit([] { std::filesystem::remove(InputPath()); });
    return path;
  }();
  return path;
}

// Answers No at once, so that a message box cannot hold up a timed run.
int NoBox(HWND, LPCSTR, LPCSTR, UINT) { return IDNO; }

void BM_AobCompile(benchmark::State& state) {
  MessageBoxSetTestHook(NoBox);
  const std::string& input = InputPath();
  long long bytes = std::filesystem::file_size(input);
  AobSink sink;
  // A compile error marks the benchmark as failed with the error's own text.
  sink.error = [&state](const AobError& e) {
    state.SkipWithError(e.text.c_str());
    return IDNO;
  };
  AobOptions options;
  options.report = FALSE;
  for (auto _ : state)
    if (!AobCompileCore(input.c_str(), nullptr, sink, options, nullptr))
      state.SkipWithError("compile failed");
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["MB"] = double(bytes) / 1e6;
  // Built from the same arguments as the compile, so it names the file just written.
  std::filesystem::remove(AobOutputPath(input.c_str(), nullptr));
}
BENCHMARK(BM_AobCompile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the file's lines read and every blank-separated token converted to a float.
void BM_ReadLinesFromChars(benchmark::State& state) {
  const std::string& input = InputPath();
  char* line = nullptr;
  std::size_t capacity = 0;
  for (auto _ : state) {
    std::FILE* in = std::fopen(input.c_str(), "rb");
    float sum = 0;
    // getline reuses the buffer and grows it when needed, so one free after all iterations is
    // enough.
    for (ssize_t n; (n = getline(&line, &capacity, in)) > 0;) {
      const char* p = line;
      const char* end = line + n;
      while (p < end) {
        while (p < end && (*p == ' ' || *p == '\n')) ++p;
        const char* start = p;
        while (p < end && *p != ' ' && *p != '\n') ++p;
        float value = 0;
        // A token that is not a number, such as "#EndPoint", leaves value at 0 and adds nothing to
        // the sum.
        std::from_chars(start, p, value);
        sum += value;
      }
    }
    std::fclose(in);
    benchmark::DoNotOptimize(sum);
  }
  std::free(line);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<long long>(std::filesystem::file_size(input)));
}
BENCHMARK(BM_ReadLinesFromChars)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
