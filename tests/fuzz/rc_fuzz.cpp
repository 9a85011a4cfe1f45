// The resource compiler's script reader: the input is a script (it may #include "b.h", the
// part after "=====", and name files beside it); what parses is checked and written out.
#include <sstream>

#include "platform/rc/rc_parser.h"
#include "platform/rc/rc_writer.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = FuzzSplit(data, size, 2);
  std::string script = FuzzWrite("a.rc", parts[0]);
  FuzzWrite("b.h", parts.size() > 1 ? parts[1] : std::string_view());
  try {
    RcScript out;
    RcParseScript(script, {FuzzFolder()}, out);
    RcCheckDuplicates(out);
    std::ostringstream source, depends;
    RcWriteSource(out, "FuzzTable", source);
    RcWriteDepfile(out, "table.cpp", depends);
  } catch (const RcError&) {
    // A refused script, reported as file:line by the compiler.
  }
  return 0;
}
