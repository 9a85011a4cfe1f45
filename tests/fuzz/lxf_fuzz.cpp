// libFuzzer entry for the flight-line text compiler: the bytes become an .lxf file, compiled
// without boxes; an output must exist exactly when the compilation succeeded, at its size.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/files.h"
#include "survey_lines/lxf.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzNewInput();
  std::string input =
      FuzzWrite("input.lxf", std::string_view(reinterpret_cast<const char*>(data), size));
  std::string output = LxfOutputPath(input.c_str());
  std::filesystem::remove(output);
  LxfResult result;
  BOOL ok = LxfCompileCore(input.c_str(), output.c_str(), LxfSink(), &result);
  FuzzCheck(bool(ok) == std::filesystem::exists(output),
            "an output exactly when the compilation succeeded");
  if (ok)
    FuzzCheck(FileGetSize(output.c_str()) == result.size,
              "the output has the size of its description");
  return 0;
}
