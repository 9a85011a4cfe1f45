// libFuzzer entry for the survey-line-data readers: the input is a whole .sld file. It is
// read by the description reader and the layer routines from memory (every line, its X and Y,
// every variable's values and the line ends, into arrays sized from the header), and opened
// as a file by SldFile, which must agree.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/msg.h"
#include "survey_lines/sld.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void ReadEveryLine(MemoryByteSource& source, SldDescription& d) {
  FdlEntry entry;
  entry.version[0] = d.version[0];
  entry.version[1] = d.version[1];
  entry.state = &d.header;
  entry.firstTable = d.variables.data();
  entry.dataOffset = d.lineRecordsOffset;
  std::vector<float> ends(std::size_t(d.header.lines) * 4);
  entry.secondTable = ends.data();
  float *x = nullptr, *y = nullptr, *v = nullptr;
  SldAllocArrays(d.header, 1, &x, &y, nullptr);
  SldAllocArrays(d.header, d.largestSampleRate, &v, nullptr, nullptr);
  SldStream stream{&source, 0, {}};
  for (int i = 0; i < d.header.lines; ++i) {
    SldLine line;
    if (!SldReadLine(stream, &entry, i, &line)) continue;
    FuzzCheck(line.records >= 1 && line.records <= d.header.longestLine, "a line over the arrays");
    SldReadLineXY(stream, FALSE, line, x, y);
    for (const SldVariable& var : d.variables)
      if (SldSeekLineValue(stream, line, var.firstSlot, 0))
        SldReadFloats(stream, v, line.records, var.sampleRate);
  }
  SldReadLineEnds(stream, &entry, FALSE);
  MemFree(x), MemFree(y), MemFree(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzNewInput();
  MemoryByteSource source(data, size);
  SldDescription d;
  std::string reason;
  const bool read = SldReadDescription(source, &d, &reason);
  if (read) ReadEveryLine(source, d);

  std::string path =
      FuzzWrite("f.sld", std::string_view(reinterpret_cast<const char*>(data), size));
  SldFile file;
  const bool opened = SldFileOpen(&file, nullptr, path.c_str(), nullptr);
  FuzzCheck(opened == read, "the file object and the description reader disagree");
  SldFileClose(&file);
  return 0;
}
