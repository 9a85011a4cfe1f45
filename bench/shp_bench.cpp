// Reading every record of a polygon shape file from the page cache through ShapeReader, beside
// shapelib's SHPReadObject over the same file; and the theme lookup drawing makes per record
// (ThemeLookupBrush over a 1,000-item theme) beside std::lower_bound over the same keys.
// The file is written once to /tmp: KESTROV_SHP_BENCH_MB megabytes (default 1024).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layers/shp.h"
#include "layers/theme.h"
#include "library/drawstyle.h"

#ifdef KESTROV_HAVE_SHAPELIB
#include <shapefil.h>
#endif

namespace {

constexpr int kParts = 3;
constexpr int kPointsPerPart = 120;

// Writes v at a fixed place, highest byte first, whatever the host's byte order: 9994, which is
// 0x270A, becomes 00 00 27 0A. The vector must already reach at + 4 bytes.
void Big32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// Appends the value's bytes as they lie in memory, so the little-endian fields of the shape format
// come out right on a little-endian host. T has to be a plain type of exactly the field's width,
// hence the std::int32_t casts at the calls.
template <typename T>
void Put(std::vector<std::uint8_t>& out, T v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

// The 100-byte header common to the .shp and .shx files. Bytes 24 to 27, the file length, stay
// zero here; the caller fills them in because the two files differ only there.
std::vector<std::uint8_t> Header(double extent) {
  std::vector<std::uint8_t> h(100, 0);
  Big32(h, 0, 9994);
  std::uint32_t version = 1000, type = 5;
  std::memcpy(&h[28], &version, 4);
  std::memcpy(&h[32], &type, 4);
  const double box[4] = {0, 0, extent, extent};
  std::memcpy(&h[36], box, 32);
  return h;
}

// The main file and its index, written once; the record count.
const std::string& BenchFile(long* records) {
  // Set while the file is written and kept beside the path, so later calls return the same count
  // without writing again.
  static long count = 0;
  static const std::string path = [] {
    const char* mb = std::getenv("KESTROV_SHP_BENCH_MB");
    // The shift turns megabytes into bytes. The size is also part of the file name, so files of
    // different sizes stand side by side.
    const long long want = (mb ? std::atoll(mb) : 1024) << 20;
    const int points = kParts * kPointsPerPart;
    // The bytes of one record after its 8-byte header: 44 for type, box and the two counts, 4 for
    // each part's start and 16 for each point. That is 44 + 12 + 5760 = 5816, so a record takes
    // 5824 bytes and the default size holds 184,365 of them.
    const std::size_t content = 44 + 4 * kParts + 16 * std::size_t(points);
    count = long(want / static_cast<long long>(content + 8));
    const std::string file = "/tmp/kestrov-shp-bench-" + std::to_string(want >> 20) + ".shp";
    FILE* shp = std::fopen(file.c_str(), "wb");
    FILE* shx = std::fopen((file.substr(0, file.size() - 4) + ".shx").c_str(), "wb");
    std::vector<std::uint8_t> h = Header(1e6);
    // Lengths and offsets in shape files count 16-bit words, hence the halving here and in the
    // record headers and index entries.
    Big32(h, 24, std::uint32_t((100 + count * (content + 8)) / 2));
    std::fwrite(h.data(), 1, h.size(), shp);
    Big32(h, 24, std::uint32_t((100 + count * 8) / 2));
    std::fwrite(h.data(), 1, h.size(), shx);
    std::mt19937 random(3);
    std::vector<std::uint8_t> record;
    for (long i = 0; i < count; ++i) {
      record.assign(8, 0);
      Big32(record, 0, std::uint32_t(i + 1));
      Big32(record, 4, std::uint32_t(content / 2));
      // A corner is at most 998,999 and the box is 1000 wide, so each record stays inside the
      // header's extent of 1e6.
      const double x0 = double(random() % 999000), y0 = double(random() % 999000);
      Put(record, std::int32_t(5));
      for (double v : {x0, y0, x0 + 1000, y0 + 1000}) Put(record, v);
      Put(record, std::int32_t(kParts));
      Put(record, std::int32_t(points));
      // Index of each part's first point: 0, 120, 240.
      for (int p = 0; p < kParts; ++p) Put(record, std::int32_t(p * kPointsPerPart));
      // Points run in rows of 100, 10 units apart. The largest offsets are 990 in x and 30 in y,
      // inside the record's box.
      for (int k = 0; k < points; ++k) {
        Put(record, x0 + double(k % 100) * 10.0);
        Put(record, y0 + double(k / 100) * 10.0);
      }
      std::fwrite(record.data(), 1, record.size(), shp);
      std::vector<std::uint8_t> entry(8);
      // Where record i begins, in words: 50 for the first, just after the header, and (100 + 5824)
      // / 2 = 2962 for the second.
      Big32(entry, 0, std::uint32_t((100 + i * long(content + 8)) / 2));
      Big32(entry, 4, std::uint32_t(content / 2));
      std::fwrite(entry.data(), 1, 8, shx);
    }
    std::fclose(shp);
    std::fclose(shx);
    return file;
  }();
  *records = count;
  return path;
}

long long FileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// Opening and closing are part of each iteration, as in the shapelib run, so both pay for the same
// steps.
void BM_ShapeReaderAllRecords(benchmark::State& state) {
  long records = 0;
  const std::string& path = BenchFile(&records);
  ShapeReader reader;
  double sum = 0;
  for (auto _ : state) {
    ShpOpen(&reader, path.c_str());
    while (ShpReadNextRecord(&reader)) {
      // Joining the parts and using the last point's x makes each record's points count in the
      // result, as the shapelib loop does with padfX.
      const FloatPoint* p = ShpJoinParts(&reader);
      sum += p[ShpGetPointCount(&reader) - 1].x;
    }
    ShpClose(&reader);
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.counters["records"] = double(records);
}
BENCHMARK(BM_ShapeReaderAllRecords)->Unit(benchmark::kMillisecond)->MinTime(3);

#ifdef KESTROV_HAVE_SHAPELIB
void BM_ShapelibReadObject(benchmark::State& state) {
  long records = 0;
  const std::string& path = BenchFile(&records);
  double sum = 0;
  for (auto _ : state) {
    SHPHandle shp = SHPOpen(path.c_str(), "rb");
    int count = 0;
    SHPGetInfo(shp, &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
      // shapelib allocates a new object for each record, so freeing it belongs to the measured
      // cost.
      SHPObject* object = SHPReadObject(shp, i);
      sum += object->padfX[object->nVertices - 1];
      SHPDestroyObject(object);
    }
    SHPClose(shp);
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ShapelibReadObject)->Unit(benchmark::kMillisecond)->MinTime(3);
#endif

// A 1,000-item Fill theme and a million record keys drawn from its items and from misses.
struct LookupData {
  ThemeTable table;
  std::vector<std::string> sorted;
  std::vector<std::string> keys;
  LookupData() {
    table.items = ThemeItemListNew(1000);
    const COLORREF colours[2] = {RGB(1, 2, 3), RGB(4, 5, 6)};
    for (int i = 0; i < 1000; ++i) {
      // 7919 shares no factor with 100000, so the 1000 numbers are all different; i = 13 gives
      // 102947 % 100000, the key UNIT-2947.
      const std::string key = "UNIT-" + std::to_string(i * 7919 % 100000);
      ThemeItemListAddFill(table.items, key.c_str(), "d", "", colours, "");
      sorted.push_back(key);
    }
    ThemeItemListSort(table.items);
    // std::lower_bound needs the keys in order.
    std::sort(sorted.begin(), sorted.end());
    std::mt19937 random(5);
    for (int i = 0; i < 1000000; ++i)
      keys.push_back(i % 10 == 0 ? "MISS-" + std::to_string(i) : sorted[random() % 1000]);
  }
};

LookupData& Lookups() {
  static LookupData data;
  return data;
}

void BM_ThemeLookupBrush(benchmark::State& state) {
  LookupData& d = Lookups();
  DrawStyle style;
  long found = 0;
  for (auto _ : state)
    for (const std::string& key : d.keys) found += ThemeLookupBrush(&d.table, key.c_str(), &style);
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * long(d.keys.size()));
}
BENCHMARK(BM_ThemeLookupBrush)->Unit(benchmark::kMillisecond);

void BM_StdLowerBound(benchmark::State& state) {
  LookupData& d = Lookups();
  long found = 0;
  for (auto _ : state)
    for (const std::string& key : d.keys) {
      auto it = std::lower_bound(d.sorted.begin(), d.sorted.end(), key);
      // lower_bound gives only the first key not less than the one sought, so a miss shows up in
      // the comparison. A MISS- key sorts before all UNIT- keys and lands on the first of them.
      found += it != d.sorted.end() && *it == key;
    }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * long(d.keys.size()));
}
BENCHMARK(BM_StdLowerBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
