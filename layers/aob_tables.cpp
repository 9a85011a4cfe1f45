// The object compiler's style tables: written at the end of the style table, and again at the
// end with unused styles undefined, the point statistics finished and the percentiles built.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "layers/aob_compiler.h"

// Writes the style tables, pattern records and symbol directory in one fixed order, and prepares
// the final values for them. The same routine runs when the style table closes and again at the
// end, where it overwrites the first copy. Both runs must therefore produce the same number of
// bytes, so entries may be changed in between but not added or removed. Finishing completes the
// statistics first, then reads the points back for percentiles, and only then rewrites the tables.
bool AobCompiler::WriteTables() {
  AobBytes b;
  for (const auto& s : polyStyles_) AobEncodePolyStyle(s, &b);
  for (const auto& s : textStyles_) AobEncodeTextStyle(s, &b);
  for (const auto& s : pointStyles_) AobEncodePointStyle(s, &b);
  if (header_.patterns > 0 && patterns_.records)
    b.Raw(patterns_.records, static_cast<std::size_t>(header_.patterns) * 32);
  for (const auto& d : directory_) {
    b.I32(d.offset);
    b.Chars(d.name, 21);
  }
  // The directory's place is kept for every symbol counted, defined or not yet.
  for (long i = static_cast<long>(directory_.size()); i < symbolCapacity_; ++i) {
    b.I32(0);
    b.Zeros(21);
  }
  return Write(b);
}

void AobCompiler::WarnUnused() {
  std::string poly, text, point;
  auto add = [](std::string* list, const std::string& name) {
    if (!list->empty()) *list += ", ";
    *list += name;
  };
  // Unused styles are blanked but stay in place, as erasing one would shift the indexes held in
  // the records and shorten the table. This happens even when no report is wanted.
  for (auto& s : polyStyles_)
    if (!s.used) {
      add(&poly, s.name);
      s.name.clear();
      s.shown = 0;
      s.fillOn = 0;
    }
  for (auto& s : textStyles_)
    if (!s.used) {
      add(&text, s.name);
      s.name.clear();
      s.shown = 0;
    }
  for (auto& s : pointStyles_)
    if (!s.used) {
      add(&point, s.name);
      s.name.clear();
      s.shown = 0;
      s.fillOn = 0;
    }
  if (!options_.report || (poly.empty() && text.empty() && point.empty())) return;
  std::string message;
  if (!poly.empty()) message += "Polygon: \n" + poly + "\n";
  if (!text.empty()) message += "Text: \n" + text + "\n";
  if (!point.empty()) message += "Point: \n" + point + "\n";
  Warn("Warning: unused styles", message);
}

bool AobCompiler::FinishTables(long long end) {
  // The directory was given room for symbolCapacity_ entries, so a different number would leave
  // blank entries or run into the records behind it.
  if (static_cast<long>(directory_.size()) != symbolCapacity_) {
    Fail("Error: " + std::to_string(directory_.size()) + " of " + std::to_string(symbolCapacity_) +
         " #BeginSymbol lines were read");
    return false;
  }
  if (!symbols_ && !pointStyles_.empty()) {
    for (auto& s : pointStyles_) {
      StatFinish(&s.stats, &s.sums);
      // Limits of 0 and 0 mean automatic, and are replaced by the range of the data if there is
      // any.
      if (s.zmin == 0 && s.zmax == 0 && s.stats.count > 0) {
        s.zmin = s.stats.range.min;
        s.zmax = s.stats.range.max;
      }
      if (s.e != 0 && std::fabs(s.zmax - s.zmin) < FLT_EPSILON) {
        // Widened evenly about the value, so that negative and zero values keep an order.
        float half = std::fabs(s.zmin) > 0 ? 0.5f * std::fabs(s.zmin) : 0.5f;
        s.zmin -= half;
        s.zmax += half;
      }
    }
    if (!BuildPercentiles(end)) return false;
    if (options_.geochemistry && sink_.ask &&
        sink_.ask("Point data types",
                  "If these #Points are geochemistry data, I will only enable\nthe FIRST set for "
                  "initial plotting (you can select any set(s) later)\nSo, is this geochemistry "
                  "data?"))
      for (std::size_t i = 1; i < pointStyles_.size(); ++i) pointStyles_[i].shown = 0;
  }
  Flush();
  // The seek is also required by the C library, since the percentile scan has just read from this
  // stream and writing comes next.
  std::fseek(out_, kAobTablesOffset, SEEK_SET);
  return WriteTables();
}

bool AobCompiler::BuildPercentiles(long long end) {
  std::vector<float> values;
  Flush();
  // The same stream was being written, so it must be flushed before it can be read.
  if (std::fflush(out_) != 0) return false;
  for (std::size_t i = 0; i < pointStyles_.size(); ++i) {
    AobPointStyle& s = pointStyles_[i];
    // Styles without points have nothing to scan.
    if (s.stats.count <= 0 || s.firstPoint <= 0) continue;
    if (sink_.show)
      sink_.show(1, std::to_string(i + 1) + " of " + std::to_string(pointStyles_.size()) + ": " +
                        s.name + " (" + std::to_string(s.stats.count) + ")");
    values.clear();
    // Starting at the style's first point passes over earlier records. Each style gets its own
    // pass, so only one style's values are in memory at a time.
    std::fseek(out_, s.firstPoint, SEEK_SET);
    if (!AobScanPoints(out_, end, static_cast<int>(i), [&](float v) { values.push_back(v); }))
      return false;
    // The percentile table reads its values in decreasing order; they come in file order.
    std::sort(values.begin(), values.end(), std::greater<float>());
    StatSetPercentiles(static_cast<std::int32_t>(values.size()), values.data(), &s.stats);
  }
  return true;
}
