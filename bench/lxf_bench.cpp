// Compiling flight-line text: a generated survey of about 102 MB (110 lines of 25,000 records,
// X, Y, a field and an altitude) compiled on one core, beside std::from_chars over the same text.
// KESTROV_LXF_BENCH_LINES sets the number of lines (0.93 MB each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "survey_lines/lxf.h"

namespace {

// Generates one survey text per process and times two ways of reading it: LxfCompileCore from file
// to file, and a bare token loop over the same characters in memory. InputPath writes the text on
// its first call and afterwards returns the same path, so both benchmarks work on identical input.
// Both report their rate from the size of that text, which makes the two figures comparable.
constexpr int kRecords = 25000;

int Lines() {
  const char* lines = std::getenv("KESTROV_LXF_BENCH_LINES");
  return lines ? std::atoi(lines) : 110;
}

// Appends the value with two decimals and a space, so 400000 becomes "400000.00 ". The largest
// value generated here, about 6187492.50, fits the 32-byte buffer easily.
void Put(std::string* out, double value) {
  char buffer[32];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  out->append(buffer, end);
  out->push_back(' ');
}

const std::string& InputPath() {
  static const std::string path = [] {
    // The process id in the name keeps runs going on at the same time from writing to one file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("kestrov-lxf-bench-" + std::to_string(getpid()) + ".lxf"))
                           .string();
    const int lines = Lines();
    std::string text =
        "#Title\nBenchmark survey\n#Azimuth\n0\n#LineSpacing\n200\n#SampleTime\n100\n#NLine\n" +
        std::to_string(lines) +
        "\n#NVariable\n4\n#Projection\nproj=utm,ellps=clrk66,zone=14\n#End\n"
        "#var_DataClass\nX\nY\nM\nE\n#var_Undefined\n-99999.99\n-99999.99\n-99999.99\n-99999.99\n"
        "#var_Ident\nx\ny\nmag\nalt\n#var_ShortName\nx\ny\nmag\nalt\n#var_"
        "LongName\nx\ny\nmag\nalt\n"
        "#var_Units\nm\nm\nnT\nm\n#End\n";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    for (int l = 0; l < lines; ++l) {
      // Names go up in tens: l = 0 gives L10 and l = 1 gives L20. Assigning here also discards the
      // previous line's text, so only one line is held in memory at a time.
      text = "#line_Name\nL" + std::to_string(l * 10 + 10) + "\n#line_Npt\n" +
             std::to_string(kRecords) + "\n#line_GridLine\n" + std::to_string(l * 10 + 10) +
             "\n#line_TimeStart\n2024 5 17 14 0 0\n#End\n";
      // Values are stored by variable, not by record: all 25,000 x values, then all y, the field
      // and the altitude, in the order the header declares them.
      for (int v = 0; v < 4; ++v) {
        for (int r = 0; r < kRecords; ++r) {
          double value = v == 0   ? 400000 + l * 200 + 3 * std::sin(r * 0.01)
                         : v == 1 ? 6000000 + r * 7.5
                         : v == 2 ? 57000 + 40 * std::sin(r * 0.003 + l)
                                  : 120 + 10 * std::cos(r * 0.002);
          Put(&text, value);
          // Every tenth value ends its row, the newline replacing the space that Put added. As
          // 25,000 is a multiple of ten, the newline after the loop leaves a blank line between
          // blocks.
          if (r % 10 == 9) text.back() = '\n';
        }
        text.push_back('\n');
      }
      std::fwrite(text.data(), 1, text.size(), out);
    }
    std::fclose(out);
    std::atexit([] { std::filesystem::remove(InputPath()); });
    return path;
  }();
  return path;
}

void BM_LxfCompile(benchmark::State& state) {
  const std::string& input = InputPath();
  std::string output = input + ".sld";
  long long bytes = std::filesystem::file_size(input);
  for (auto _ : state) {
    LxfResult result;
    if (!LxfCompileCore(input.c_str(), output.c_str(), LxfSink(), &result))
      state.SkipWithError("compile failed");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["MB"] = double(bytes) / 1e6;
  std::filesystem::remove(output);
}
BENCHMARK(BM_LxfCompile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: every white-space separated token of the text parsed as a float from memory.
void BM_FromCharsSameText(benchmark::State& state) {
  // The text is loaded before the timed loop, so this floor contains no file access.
  std::ifstream in(InputPath(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  for (auto _ : state) {
    const char* p = text.data();
    const char* end = p + text.size();
    float sum = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      const char* start = p;
      while (p < end && *p != ' ' && *p != '\n') ++p;
      // Header words such as "#End" do not parse and leave the value at 0, so they cost a scan but
      // add nothing to the sum.
      float value = 0;
      std::from_chars(start, p, value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(BM_FromCharsSameText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
