// Reading every value of a survey-line-data file from the page cache through SldFile (line
// records, X and Y, each variable's values), beside plain fread of the same file. The file is
// written once to /tmp by the program's writer: KESTROV_SLD_BENCH_MB megabytes (default 256);
// a gigabyte scales from it, the page cache holding both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/msg.h"
#include "survey_lines/sld.h"

namespace {

// Multiplied by the slots of a record, this gives the number of floats in a line's data block.
constexpr int kRecords = 25000;  // a line's record count is 16-bit
constexpr int kVariables = 8;    // measured, one of them sampled 4 times

const std::string& BenchFile() {
  static const std::string path = [] {
    const char* mb = std::getenv("KESTROV_SLD_BENCH_MB");
    const long long want = (mb ? std::atoll(mb) : 256) << 20;
    std::vector<SldVariable> vars(kVariables + 2);
    // The table has two entries more than the measured variables, so the last index, 9, is the
    // variable sampled 4 times.
    vars[kVariables + 1].sampleRate = 4;
    // The result is used as the number of floats per record, so the sample rate has to be set
    // before this call.
    const std::int32_t slots = SldSetFirstSlots(vars.data(), int(vars.size()));
    const long long perLine = 4LL * kRecords * slots;
    SldHeader h;
    // At least one line is written, even when the size asked for is smaller than one line's data.
    h.lines = std::int16_t(std::max(1LL, want / perLine));
    h.variables = kVariables;
    std::strcpy(h.projection, "proj=utm,ellps=clrk66,zone=20");
    h.longestLine = kRecords;
    h.totalRecords = h.lines * kRecords;
    std::string file = "/tmp/kestrov-sld-bench-" + std::to_string(want >> 20) + ".sld";
    FILE* out = std::fopen(file.c_str(), "wb");
    SldWriteVersion(out, kSldMajorWritten, kSldMinorWritten);
    SldWriteHeader(out, 3, h);
    SldWriteFlag(out, 0);
    SldWriteVariables(out, 3, vars.data(), int(vars.size()));
    // Where the values begin: after the variable table, 634 bytes for each of 10 entries, and the
    // line table, 184 bytes a line. It is worked out beforehand because each line record carries
    // the offset of its data.
    const std::int64_t first =
        std::int64_t(SldVariablesOffset(3)) + 634LL * (kVariables + 2) + 184LL * h.lines;
    for (int i = 0; i < h.lines; ++i) {
      SldLine line;
      line.records = kRecords;
      line.number = i + 1;
      line.dataOffset = std::int32_t(first + perLine * i);
      SldWriteLine(out, 3, line);
    }
    // One block of kRecords * slots floats, exactly perLine bytes, is written for every line. That
    // keeps the blocks at the offsets stored above.
    std::vector<float> values(std::size_t(kRecords) * slots);
    for (std::size_t j = 0; j < values.size(); ++j) values[j] = float(j % 1000);
    for (int i = 0; i < h.lines; ++i) SldWriteFloats(out, values.data(), values.size());
    std::fclose(out);
    return file;
  }();
  return path;
}

long long FileSize() {
  FILE* f = std::fopen(BenchFile().c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  long long size = std::ftell(f);
  std::fclose(f);
  return size;
}

// A read shorter than the 1 MB buffer ends the loop, so the last partial block is still read.
void FreadWholeFile(benchmark::State& state) {
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    FILE* f = std::fopen(BenchFile().c_str(), "rb");
    while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size())
      benchmark::DoNotOptimize(buffer.data());
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * FileSize());
}
BENCHMARK(FreadWholeFile)->Unit(benchmark::kMillisecond);

// Opening the file and allocating the line buffers stay outside the timed loop. Each iteration
// opens the stream again, walks all lines and closes it.
void SldReadEveryValue(benchmark::State& state) {
  SldFile file;
  if (!SldFileOpen(&file, nullptr, BenchFile().c_str(), nullptr))
    return state.SkipWithError("open");
  float *x = nullptr, *y = nullptr, *v = nullptr;
  SldFileAllocLineBuffers(&file, &x, &y, &v);
  double sum = 0;
  for (auto _ : state) {
    SldFileOpenRead(&file);
    for (int i = 0; i < file.header->lines; ++i) {
      SldLine line;
      if (!SldFileReadLine(&file, i, &line) || !SldFileReadLineXY(&file, line, x, y, nullptr))
        return state.SkipWithError("line");
      // The header counts only the measured variables. Entries 0 and 1 come before them, so the
      // measured ones run from 2 to 9.
      for (int var = 2; var < file.header->variables + 2; ++var) {
        if (!SldFileSeekValue(&file, line, var, 0) ||
            !SldFileReadValues(&file, var, line.records, v))
          return state.SkipWithError("values");
        // One value of each variable goes into the sum, which gives the reads a result that is
        // used.
        sum += v[line.records - 1];
      }
    }
    SldFileCloseStream(&file);
    benchmark::DoNotOptimize(sum);
  }
  MemFree(x), MemFree(y), MemFree(v);
  state.SetBytesProcessed(state.iterations() * FileSize());
}
BENCHMARK(SldReadEveryValue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
