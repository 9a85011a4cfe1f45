// The sample set of stacked profiles (demo.stp) in the map-sheet tool's form: a comment header,
// the title in single quotes, a row per line of a few grid lines over their whole records, and
// the terminator of four -1 without a line end.
//
// Usage: stp_sample samples-folder (demo.sld is read from it)
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "library/bytes.h"
#include "platform/bytes.h"
#include "survey_lines/sld.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s samples-folder\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::string sld = (folder / "demo.sld").string();
  FileByteSource source(sld.c_str());
  if (!source.IsOpen()) {
    std::fprintf(stderr, "%s: %s\n", sld.c_str(), source.OpenError().c_str());
    return 1;
  }
  SldDescription d;
  std::string reason;
  if (!SldReadDescription(source, &d, &reason)) {
    std::fprintf(stderr, "%s: %s\n", sld.c_str(), reason.c_str());
    return 1;
  }
  // Lines by grid line, in file order within each.
  std::map<long, std::vector<std::pair<int, SldLine>>> grid;
  const int size = SldLineSize(d.version[0]);
  for (int i = 0; i < d.header.lines; ++i) {
    std::vector<std::uint8_t> bytes(size_t(size), 0);
    if (!source.ReadAt(std::uint64_t(d.lineRecordsOffset) + std::uint64_t(i) * size, bytes.data(),
                       bytes.size(), "line record", &reason)) {
      std::fprintf(stderr, "%s: %s\n", sld.c_str(), reason.c_str());
      return 1;
    }
    ByteReader in(bytes.data(), bytes.size());
    SldLine l = SldDecodeLine(d.version[0], in);
    if (l.records > 0) grid[long(l.number)].push_back({i + 1, l});
  }
  const std::string path = (folder / "demo.stp").string();
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) {
    std::perror(path.c_str());
    return 1;
  }
  std::fprintf(out, "! Stacked profile sections for map sheet 1\n");
  std::fprintf(out, "! survey: %s\n! line  grid line  first last  name  records\n", d.header.title);
  std::fprintf(out, "'Sample survey, map sheet 1'\n");
  // A few sheets of paper: the first three grid lines and the first one flown in pieces.
  int kept = 0;
  bool pieces = false;
  for (const auto& [number, lines] : grid) {
    const bool split = lines.size() > 1 && !pieces;
    if (kept >= 3 && !split) continue;
    ++kept;
    pieces = pieces || split;
    for (const auto& [index, l] : lines)
      std::fprintf(out, "\t%ld\t%ld\t%ld %ld\t\t!'%s'\t%ld\n", long(index), number, 1L,
                   long(l.records), l.name, long(l.records));
  }
  std::fprintf(out, "-1 -1 -1 -1");
  return std::fclose(out) == 0 ? 0 : 1;
}
