// libFuzzer entry for the object compiler: the bytes are an .aob text, and after a line
// "=====" the text of "part.inc", which the first may include. Compiled without boxes; an
// output must exist exactly when the compile succeeded, and an object file made must load.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "layers/aob.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "platform/msgbox.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzNewInput();
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string_view text = all, part;
  if (std::size_t cut = all.find("\n=====\n"); cut != std::string_view::npos) {
    text = all.substr(0, cut + 1);
    part = all.substr(cut + 7);
  }
  FuzzWrite("part.inc", part);
  std::string input = FuzzWrite("input.aob", text);
  std::string output = AobOutputPath(input.c_str(), nullptr);
  std::filesystem::remove(output);
  AobSink sink;
  sink.error = [](const AobError&) { return IDNO; };
  AobOptions options;
  options.verifyAoi = FALSE;
  BOOL ok = AobCompileCore(input.c_str(), nullptr, sink, options, nullptr);
  FuzzCheck(bool(ok) == std::filesystem::exists(output),
            "an output exactly when the compile succeeded");
  if (ok) {
    FileByteSource source(output.c_str());
    FdlEntry entry;
    FdlInitEntry(&entry);
    entry.type = kFileBob;
    entry.path = output;
    std::string reason;
    FuzzCheck(BobLoadHeader(&entry, &source, &reason), "the compiled file loads");
    BobFreeEntry(&entry);
  }
  return 0;
}
