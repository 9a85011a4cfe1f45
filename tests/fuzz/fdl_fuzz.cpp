// libFuzzer entry for the File Display List reader: the bytes become a list file in a
// temporary folder, read as the program reads one, then the list is emptied again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "layers/fdl.h"
#include "platform/msgbox.h"

namespace {
int AnswerNo(HWND, LPCSTR, LPCSTR, UINT) { return IDNO; }  // every box: No / Cancel, shown nowhere
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string path = [] {
    MessageBoxSetTestHook(AnswerNo);
    char folder[] = "/tmp/kestrov_fdl_fuzz_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return std::string(folder) + "/input.fdl";
  }();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  FdlReadListFile(nullptr, path.c_str());
  FdlRemoveAll();
  return 0;
}
