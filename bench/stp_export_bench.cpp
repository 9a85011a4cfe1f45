// The export of shown stacked-profile records (.xld): 1,000,000 records of 8 variables (40 lines
// of 25,000 records) from a survey file in the page cache, written to /tmp; against
// std::to_chars of the same numbers (fiducial, 8 values, X and Y a record) into a buffer.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/program.h"
#include "layers/fdl.h"
#include "platform/app.h"
#include "platform/resource.h"
#include "resources/resource_tables.h"
#include "survey_lines/sld.h"
#include "survey_lines/stp.h"
#include "survey_lines/stp_print.h"

namespace {

// Both benchmarks format the same fiducials, values and co-ordinates, so their difference is what
// the export adds around the bare number conversion. The export side goes through the layer list:
// WriteSurvey makes the file, FdlAddFile lists it, a section naming the wanted records becomes a
// line set, and StpWriteXld writes that set over and over. The conversion side needs no survey and
// rebuilds the numbers from Value and the co-ordinate formulas, which must therefore stay in step
// with those in WriteSurvey.
constexpr int kLines = 40;
constexpr int kRecords = 25000;
constexpr int kVariables = 8;

// The same k and j give the same number on any line, which lets the conversion benchmark keep one
// line's values and use them for all 40.
float Value(int k, int j) {
  return float(100.0 * std::sin(j * 0.001 * (k + 1)) + 20.0 * std::sin(j * 0.37) + 10.0 * k);
}

std::string WriteSurvey() {
  std::vector<SldVariable> vars(size_t(kVariables) + 2);
  for (int k = 0; k < kVariables + 2; ++k) {
    SldVariable& v = vars[size_t(k)];
    v.dataClass = std::int16_t(k == 0 ? kSldClassX : k == 1 ? kSldClassY : kSldClassM);
    v.dummy = -99999.0f;
    std::snprintf(v.shortName, sizeof v.shortName, "V%d", k);
    std::snprintf(v.units, sizeof v.units, "u");
    v.stacked = k >= 2;
    v.order = std::int16_t(k >= 2 ? k : 0);
  }
  // With one sample a record, X, Y and the 8 measured variables make 10 slots: 1,000,000 bytes a
  // line, 40 MB of data in all, well within the 32-bit dataOffset.
  const std::int32_t slots = SldSetFirstSlots(vars.data(), int(vars.size()));
  SldHeader h;
  h.lines = kLines;
  h.variables = kVariables;
  std::strcpy(h.projection, "proj=utm ellps=clrk66 zone=15");
  h.longestLine = kRecords;
  h.totalRecords = kLines * kRecords;
  std::strcpy(h.title, "Bench survey");
  const std::string path = "/tmp/kestrov-stp-export-bench.sld";
  FILE* out = std::fopen(path.c_str(), "wb");
  SldWriteVersion(out, kSldMajorWritten, kSldMinorWritten);
  SldWriteHeader(out, 3, h);
  SldWriteFlag(out, 1);
  SldWriteVariables(out, 3, vars.data(), int(vars.size()));
  const std::int64_t perLine = 4LL * kRecords * slots;
  const std::int64_t first = std::int64_t(SldVariablesOffset(3)) +
                             kSldVariableSize * (kVariables + 2) + kSldLineSize * kLines;
  for (int i = 0; i < kLines; ++i) {
    SldLine line;
    line.records = kRecords;
    line.number = i + 1;
    line.type = 1;
    line.direction = 1;
    line.extent = WorldRect{500000, float(500000 + 10.0 * (kRecords - 1)),
                            float(3000000 + 100.0 * i), float(3000000 + 100.0 * i)};
    line.dataOffset = std::int32_t(first + perLine * i);
    std::snprintf(line.name, sizeof line.name, "L%d", i + 1);
    SldWriteLine(out, 3, line);
  }
  std::vector<float> block(size_t(kRecords) * slots);
  for (int i = 0; i < kLines; ++i) {
    for (int j = 0; j < kRecords; ++j) {
      block[size_t(j)] = float(500000 + 10.0 * j);
      block[size_t(kRecords + j)] = float(3000000 + 100.0 * i);
    }
    // The variable's index k serves directly as its slot, which holds only while each variable has
    // one sample a record. Variable 2 then starts at float 50,000 of the block.
    for (int k = 2; k < kVariables + 2; ++k)
      for (int j = 0; j < kRecords; ++j)
        block[size_t(kRecords) * size_t(k) + size_t(j)] = Value(k, j);
    SldWriteFloats(out, block.data(), block.size());
  }
  std::fclose(out);
  return path;
}

void BM_StpWriteXld(benchmark::State& state) {
  static const std::string path = WriteSurvey();
  FdlRemoveAll();
  if (!FdlAddFile(nullptr, path.c_str(), "", FALSE, 0)) {
    state.SkipWithError("the bench survey was not listed");
    return;
  }
  StpSpecSection all;
  // A node gives a line's index and its first and last record, 0 to 24,999, so the 40 nodes select
  // all 1,000,000 records.
  for (int i = 0; i < kLines; ++i) all.nodes.push_back({i, 0, kRecords - 1});
  StpLineSet* set = StpSectionLineSet(all);
  std::string reason;
  for (auto _ : state)
    if (!StpWriteXld(*set, "/tmp/kestrov-stp-export-bench.xld", nullptr, &reason))
      state.SkipWithError(reason.c_str());
  state.counters["records"] = double(kLines) * kRecords;
  StpFreeLineList(set);
  // The export is deleted after the run, while the survey stays in /tmp because the static path is
  // used again on a later call.
  std::remove("/tmp/kestrov-stp-export-bench.xld");
  FdlRemoveAll();
}
BENCHMARK(BM_StpWriteXld)->Unit(benchmark::kMillisecond);

void BM_ToCharsSameNumbers(benchmark::State& state) {
  // About 125 bytes for each of the 1,000,000 records. The vector zeroes its memory here, so the
  // cost of first touching those pages falls outside the timed loop.
  std::vector<char> buffer(size_t(120) * 1024 * 1024);
  // The numbers made once, as the export reads them from the file.
  std::vector<float> values(size_t(kRecords) * kVariables);
  // Values are laid out record by record, in the order they are written out: record 1 of variable
  // 3 is at 1 * 8 + 1 = 9.
  for (int j = 0; j < kRecords; ++j)
    for (int k = 2; k < kVariables + 2; ++k)
      values[size_t(j) * kVariables + size_t(k - 2)] = Value(k, j);
  for (auto _ : state) {
    char* p = buffer.data();
    char* end = buffer.data() + buffer.size();
    for (int i = 0; i < kLines; ++i)
      for (int j = 0; j < kRecords; ++j) {
        // Fiducials count from 1 and start again on each line.
        p = std::to_chars(p, end, j + 1).ptr;
        for (int k = 2; k < kVariables + 2; ++k) {
          *p++ = ',';
          p = std::to_chars(p, end, values[size_t(j) * kVariables + size_t(k - 2)]).ptr;
        }
        *p++ = ',';
        // Without a format argument to_chars picks the shortest text that reads back as the same
        // float, so the first X comes out as 5e+05 but the next as 500010.
        p = std::to_chars(p, end, float(500000 + 10.0 * j)).ptr;
        *p++ = ',';
        p = std::to_chars(p, end, float(3000000 + 100.0 * i)).ptr;
        *p++ = '\n';
      }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_ToCharsSameNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before PlatformInit so that Qt can start without a display; a value already in the
  // environment wins.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  ResourceRegisterTable(ProgramResourceTable());
  InitProgram(nullptr, TRUE);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
