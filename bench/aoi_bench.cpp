// AoiReadSection looking for the last section of a 100 MB information file (lines of 60 to
// 200 characters, sections of 20 lines with comments among them), beside the floor of the
// same run: one std::getline pass over the file. The file is made once in /tmp and kept.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/pick/pick_actions.h"
#include "library/msg.h"

namespace {

constexpr long kBytes = 100L << 20;

const std::string& FilePath() {
  static const std::string path = [] {
    std::string file = "/tmp/kestrov-aoi-bench.aoi";
    std::ifstream probe(file, std::ios::binary | std::ios::ate);
    if (probe && probe.tellg() >= kBytes) return file;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    long written = 0;
    for (int section = 0; written < kBytes; ++section) {
      std::string block = "#S" + std::to_string(section) + "\n";
      for (int line = 0; line < 20; ++line) {
        if (line % 7 == 3) block += "; a comment inside the section\n";
        block += std::string(60 + (section * 7 + line * 13) % 140, char('a' + line)) + "\n";
      }
      out << block;
      written += long(block.size());
    }
    out << "#LAST\nthe section looked for\n";
    return file;
  }();
  return path;
}

void BM_AoiReadSectionLast(benchmark::State& state) {
  const std::string& path = FilePath();
  for (auto _ : state) {
    LPSTR text = AoiReadSection(nullptr, path.c_str(), "last", "", stderr);
    benchmark::DoNotOptimize(text);
    MemFree(text);
  }
}
BENCHMARK(BM_AoiReadSectionLast)->Unit(benchmark::kMillisecond);

void BM_FloorGetlinePass(benchmark::State& state) {
  const std::string& path = FilePath();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    long lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_FloorGetlinePass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
