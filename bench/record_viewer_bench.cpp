// Stepping with "&>>" through 10,000 selected records of a 12-field table in the record
// viewer (dialog 223, offscreen, driven by the test driver), beside the floor of the same run:
// DbfReadRecord and DbfGetFieldText of the same fields for the same records. The table is
// made once in /tmp and kept for later runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/pick/record_viewer.h"
#include "app/startup/program.h"
#include "library/dbf.h"
#include "platform/app.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/resource_tables.h"
#include "resources/viewer_ids.h"

namespace {

constexpr int kRecords = 10000;
// Fields 0, 3, 6 and 9 are numeric and the other eight are text, from the f % 3 test used for both
// the specs and the values.
constexpr int kFields = 12;

const std::string& TablePath() {
  static const std::string path = [] {
    std::string file = "/tmp/kestrov-record-viewer-bench.dbf";
    // A file left by an earlier run is removed, and the table is written afresh once per process.
    std::remove(file.c_str());
    DbfFieldSpec specs[kFields];
    // The specs point into these names, F00 to F11, so the array has to outlive the loop that
    // fills it.
    static char names[kFields][8];
    for (int f = 0; f < kFields; ++f) {
      std::snprintf(names[f], sizeof names[f], "F%02d", f);
      specs[f] = {f % 3 == 0 ? 'N' : 'C', names[f], SHORT(f % 3 == 0 ? 12 : 24)};
    }
    DbfWriter writer;
    DbfWriterCreate(&writer, file.c_str(), kFields, specs);
    for (int r = 0; r < kRecords; ++r) {
      DbfWriterBlankRecord(&writer);
      // The longest values fit their fields: 5415007.5 takes 9 of 12 characters, and "unit
      // 9999/11" takes 12 of 24.
      for (int f = 0; f < kFields; ++f) {
        char text[32];
        if (f % 3 == 0)
          std::snprintf(text, sizeof text, "%.1f", 5400000.0 + r * 1.5 + f);
        else
          std::snprintf(text, sizeof text, "unit %d/%d", r, f);
        DbfWriterSetField(&writer, f, text);
      }
      // This must follow the loop, which has just put "unit r/1" into the same field.
      DbfWriterSetField(&writer, 1, "same");  // the selection matches every record
      DbfWriterAppend(&writer);
    }
    DbfWriterClose(&writer);
    return file;
  }();
  return path;
}

// Only the stepping counts: the script takes the time itself and hands it over through seconds, so
// opening the viewer, selecting the records and closing are left out.
void BM_RecordViewerStep10000(benchmark::State& state) {
  const std::string& path = TablePath();
  for (auto _ : state) {
    double seconds = 0;
    TestDialogScript script;
    script.Call([&seconds](HWND dlg) {
      auto start = std::chrono::steady_clock::now();
      // Starting at 1 gives 9,999 presses, the steps from the first record to the last.
      // SendMessage returns only after the dialog has handled the press, so the clock covers the
      // work of each step.
      for (int i = 1; i < kRecords; ++i)
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_RV_NEXT, BN_CLICKED), 0);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    script.Press(IDOK);
    // The script has to be registered before ShowDbfRecords brings up the dialog it drives.
    TestScriptDialog(IDD_RECORD_VIEWER, script);
    ShowDbfRecords(nullptr, "", path.c_str(), "", "", "F01=same", -1, "", FALSE, nullptr, nullptr,
                   nullptr);
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_RecordViewerStep10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the table and selecting the records happen before the timed loop.
void BM_FloorReadAndFormatFields(benchmark::State& state) {
  const std::string& path = TablePath();
  DbfFile table;
  DbfOpen(&table, path.c_str(), nullptr, TRUE);
  RecordNumberList* list = DbfSelectRecords(&table, "F01=same");
  for (auto _ : state) {
    size_t total = 0;
    // Entry 0 is skipped to match the viewer's run, where the first record is already showing
    // before the clock starts.
    for (int i = 1; i < RecListGetCount(list); ++i) {
      DbfReadRecord(&table, list->entries[size_t(i)], TRUE);
      for (int f = 0; f < kFields; ++f) {
        char text[kDbfTextSize];
        DbfGetFieldText(&table, f, text);
        // Using one character of each text gives the loop a result that depends on the formatting.
        total += text[0];
      }
    }
    benchmark::DoNotOptimize(total);
  }
  RecListDelete(list, 1);
  DbfClose(&table);
}
BENCHMARK(BM_FloorReadAndFormatFields)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
  // when the application starts, so this comes before PlatformInit.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  TestInstallDriver();
  ResourceRegisterTable(ProgramResourceTable());
  InitProgram(nullptr, TRUE);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
