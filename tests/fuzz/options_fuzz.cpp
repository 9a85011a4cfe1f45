// Option texts: each line of the input is one option, given on the command line when the
// first byte is even, else as a line of a list file. The parsed values are then used as the
// map window would use them.
#include <cstring>
#include <string>

#include "app/startup/options.h"
#include "app/startup/placement.h"
#include "app/startup/program.h"
#include "library/projection.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

char g_title[kTitleBufferSize];
char g_titleAlt[kTitleBufferSize];

void StartProgramState() {
  ProgramState& program = Program();
  if (!program.projection) program.projection = ProjNew(nullptr);
  ProjClearPending(program.projection);
  ProjClearCurrent(program.projection);
  program.mapTitle = g_title;
  program.mapTitleAlt = g_titleAlt;
  g_title[0] = g_titleAlt[0] = '\0';
  OptionsSetDefaults(&Options());
  PlacementInit(&Placement());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  if (size == 0) return 0;
  StartProgramState();
  const bool fromList = data[0] % 2;
  std::string list = FuzzFolder() + "/options.lst";
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    int ending = 0, quickView = 0;
    ApplyOption(nullptr, line.c_str(), fromList ? list.c_str() : nullptr,
                fromList ? nullptr : &ending, fromList ? nullptr : &quickView);
    start = end + 1;
  }
  FuzzCheck(std::strlen(g_title) < kTitleBufferSize && std::strlen(g_titleAlt) < kTitleBufferSize,
            "titles fit");
  POINT position;
  SIZE extent;
  int show = 0;
  GetInitialWindowRect(&Placement(), &position, &extent, &show);
  return 0;
}
