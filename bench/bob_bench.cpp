// Object layers drawn into a 1600x1200 memory DC at the map's mapping: 2 million contour
// vertices at full extent and zoomed 100 times, against QPainter drawing the same lines into a
// QImage (the contours are closed loops about 400 hills); the fast point path (1 of 20 point styles
// shown) against all of them; and 100,000 named two-ring symbols with an arc and a text against as
// many built-in circles.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "library/colour.h"
#include "platform/app.h"
#include "platform/gdi.h"

namespace {

// Writes generated contours, points and symbols as object files into a temporary folder and times
// drawing them. The layer benchmarks pass a path and a zoom to DrawLayer, which opens the file,
// sets up a memory DC and the map scale, and then times BobDrawLayer. ContourLines feeds both the
// contour file and the QPainter floor, so the two draw the same loops. The folder has to last
// until the final benchmark has ended, and main removes it then.
constexpr int kWidth = 1600, kHeight = 1200;
constexpr int kContours = 2000, kVertices = 1000;  // 2,000,000 vertices
constexpr float kExtent = 100000;                  // metres across the view
constexpr int kPointStyles = 20, kPointsPerStyle = 5000;
constexpr int kSymbols = 100000;

std::string Folder() {
  static const std::string folder = [] {
    auto p = std::filesystem::temp_directory_path() / "kestrov-bob-bench";
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return folder;
}

// The flag drives three fields together: an unfilled style gets no fill colour, a filled one the
// deferred colour, which Symbol then replaces with blue.
PolyStyle Line(const char* name, bool filled = false) {
  PolyStyle s;
  s.filled = filled;
  s.fillOn = filled;
  s.lineColour = RGB(200, 0, 0);
  s.fillColour = filled ? kClrDeferred : kClrNone;
  s.patternColour = s.lineColour;
  std::snprintf(s.name, sizeof s.name, "%s", name);
  return s;
}

// Writes a file of the given styles whose records `records` writes; the header's counts are
// the caller's.
template <typename Records>
std::string WriteFile(const char* name, BobHeader h, const std::vector<PolyStyle>& polys,
                      const std::vector<TextStyle>& texts, std::vector<PointStyle> points,
                      const std::vector<BobSymbolEntry>& symbols, Records records) {
  const std::string path = Folder() + "/" + name;
  // The table sizes come from the vectors, whatever the caller's header holds. The header is a
  // copy, so the caller's own stays unchanged.
  h.polyStyles = std::int16_t(polys.size());
  h.textStyles = std::int16_t(texts.size());
  h.pointStyles = std::int16_t(points.size());
  h.symbols = std::int16_t(symbols.size());
  std::snprintf(h.projection, sizeof h.projection, "proj=utm,ellps=clrk66,zone=15");
  // The records start after the version, the header and the four tables, each table taking its
  // count times its fixed entry size.
  const long start = kBobVersionSize + kBobHeaderSize + long(polys.size()) * kBobPolyStyleSize +
                     long(texts.size()) * kBobTextStyleSize +
                     long(points.size()) * kBobPointStyleSize +
                     long(symbols.size()) * kBobSymbolEntrySize;
  // The styles are written ahead of the records, but a style's first-point offset is known only
  // once its record is reached. The first pass collects the offsets in points, and the second
  // writes them into the table. This works because both passes write records of the same lengths.
  for (int pass = 0; pass < 2; ++pass) {  // the second pass knows the first-point offsets
    FILE* f = std::fopen(path.c_str(), "wb");
    BobWriteVersion(f);
    BobWriteHeader(f, h);
    BobWritePolyStyles(f, int(polys.size()), polys.data());
    BobWriteTextStyles(f, int(texts.size()), texts.data());
    BobWritePointStyles(f, int(points.size()), points.data());
    BobWriteSymbolDirectory(f, int(symbols.size()), symbols.data());
    // The records begin at the computed offset, wherever the table writers left the file position.
    std::fseek(f, start, SEEK_SET);
    records(f, points);
    std::fclose(f);
  }
  return path;
}

std::vector<std::vector<FloatPoint>> ContourLines() {
  // A fixed seed makes each call return the same lines, which the comparison with QPainter depends
  // on.
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0, 30);
  std::vector<std::vector<FloatPoint>> lines(kContours);
  // Closed loops about the hills of a 20 x 20 grid, five to a hill, as contours lie.
  constexpr int kHills = 20;
  const float cell = kExtent / kHills;
  for (int c = 0; c < kContours; ++c) {
    // 2,000 contours at five to a hill fill exactly 400 hills. Contour 107 belongs to hill 21, in
    // column 1 and row 1, centred on 7,500 and 7,500 m.
    const int hill = c / 5;
    const float cx = cell * (float(hill % kHills) + 0.5f),
                cy = cell * (float(hill / kHills) + 0.5f);
    // The five radii are 450, 900, 1,350, 1,800 and 2,250 m. The largest stays below half a cell,
    // 2,500 m, which leaves 250 m of room for the noise.
    const float r = cell * 0.09f * float(c % 5 + 1);
    for (int v = 0; v < kVertices; ++v) {
      // Dividing by one less than the vertex count brings the last vertex round to the direction
      // of the first; the noise still keeps the two slightly apart.
      const double a = 2 * M_PI * v / (kVertices - 1);
      lines[std::size_t(c)].push_back({float(cx + (r + noise(random)) * std::cos(a)),
                                       float(cy + (r + noise(random)) * std::sin(a))});
    }
  }
  return lines;
}

std::string ContourFile() {
  static const std::string path = [] {
    BobHeader h;
    h.polygons = kContours;
    h.longestPolygon = kVertices;
    h.extent = {0, kExtent, 0, kExtent};
    return WriteFile("contours.blc", h, {Line("c")}, {}, {}, {},
                     [](FILE* f, std::vector<PointStyle>&) {
                       for (auto& line : ContourLines()) {
                         BobPolygonHeader ph;
                         ph.n = std::int32_t(line.size());
                         // The box starts inside out, with the minima at the far edge and the
                         // maxima at 0, so that the first vertex sets all four sides. That holds
                         // for coordinates between 0 and kExtent.
                         ph.extent = {kExtent, 0, kExtent, 0};
                         for (const FloatPoint& p : line) {
                           ph.extent.xmin = std::min(ph.extent.xmin, p.x);
                           ph.extent.xmax = std::max(ph.extent.xmax, p.x);
                           ph.extent.ymin = std::min(ph.extent.ymin, p.y);
                           ph.extent.ymax = std::max(ph.extent.ymax, p.y);
                         }
                         BobWritePolygon(f, ph, nullptr, line.data());
                       }
                     });
  }();
  return path;
}

PointStyle Symbol(const char* name, int symbol, const char* ref = "") {
  PointStyle s;
  // Only the PolyStyle part is assigned here, and the lines below then override some of it.
  static_cast<PolyStyle&>(s) = Line(name, true);
  s.filled = 1;
  s.fillColour = RGB(0, 0, 255);
  s.symbol = std::int16_t(symbol);
  // Equal limits give all points one size, so the circles and the named symbols are drawn for the
  // same nominal size.
  s.sizeMin = s.sizeMax = 3;
  s.exponent = 0;
  std::snprintf(s.symbolRef, sizeof s.symbolRef, "%s", ref);
  return s;
}

// 20 point styles, their points interleaved in the file.
std::string PointFile() {
  static const std::string path = [] {
    BobHeader h;
    // The header's count has 16 bits. Without the cap, 100,000 would wrap to -31,072; the file
    // still receives all 100,000 records.
    h.points = std::int16_t(std::min(32767, kPointStyles * kPointsPerStyle));
    h.extent = {0, kExtent, 0, kExtent};
    std::vector<PointStyle> styles;
    for (int i = 0; i < kPointStyles; ++i)
      styles.push_back(Symbol(("s" + std::to_string(i)).c_str(), 0));
    return WriteFile("points.bob", h, {}, {}, styles, {}, [](FILE* f, std::vector<PointStyle>& st) {
      std::mt19937 random(3);
      std::uniform_real_distribution<float> at(0, kExtent);
      for (int k = 0; k < kPointsPerStyle; ++k)
        for (int i = 0; i < kPointStyles; ++i) {
          // The position is taken just before a style's first record is written, and it reaches
          // the style table in WriteFile's second pass.
          if (k == 0) st[std::size_t(i)].firstPoint = std::int32_t(std::ftell(f));
          st[std::size_t(i)].stats.count = kPointsPerStyle;
          BobPointRecord p;
          p.style = std::int16_t(i);
          p.x = at(random), p.y = at(random);
          BobWritePoint(f, p, nullptr);
        }
    });
  }();
  return path;
}

// A symbol file of one symbol: two rings, an arc and a value label.
void SymbolLibrary() {
  TextStyle label;
  label.colour = kClrDeferred;
  label.height = 0.8f;
  std::snprintf(label.name, sizeof label.name, "lbl");
  BobSymbolEntry entry;
  std::snprintf(entry.name, sizeof entry.name, "ring");
  // This is the same sum WriteFile makes for one poly style, one text style, no point styles and
  // one symbol, so it points at the symbol's tag, the first record. Adding a style here means
  // extending the sum.
  entry.offset = kBobVersionSize + kBobHeaderSize + kBobPolyStyleSize + kBobTextStyleSize +
                 kBobSymbolEntrySize;
  BobHeader h;
  h.polygons = 3;
  h.texts = 1;
  h.longestString = 8;
  WriteFile("lib.bsy", h, {Line("r", true)}, {label}, {}, {entry},
            [](FILE* f, std::vector<PointStyle>&) {
              BobWriteTag(f, kBobTagSymbol);
              BobEllipseRecord e;
              e.width = e.height = 1;
              BobWriteEllipse(f, e, nullptr);
              // The one record is reused, so fields not set again keep their values from the
              // ellipse before.
              e.width = e.height = 0.5f;
              BobWriteEllipse(f, e, nullptr);
              e.width = e.height = 1.4f, e.start = 0, e.end = 180;
              BobWriteEllipse(f, e, nullptr);
              BobTextRecord t;
              t.x = 0.7f;
              t.anchor = 3;
              // The doubled backslash stores the two characters \v, not a vertical tab.
              BobWriteText(f, t, nullptr, "\\v");
            });
}

std::string SymbolFile(bool named) {
  // The library is written again on each call, as are the symbol files, all before the timed loop
  // starts.
  SymbolLibrary();
  BobHeader h;
  h.points = 32767;
  h.extent = {0, kExtent, 0, kExtent};
  // The named style refers to the entry "ring" of the library file lib.bsy; the other uses
  // built-in symbol 0 and no reference.
  std::vector<PointStyle> styles{named ? Symbol("n", -1, "lib:ring") : Symbol("c", 0)};
  return WriteFile(named ? "named.bob" : "circles.bob", h, {}, {}, styles, {},
                   [](FILE* f, std::vector<PointStyle>&) {
                     // The generator is created inside the writer, so both passes, and the circle
                     // and named files alike, get the same positions.
                     std::mt19937 random(4);
                     std::uniform_real_distribution<float> at(0, kExtent);
                     for (int k = 0; k < kSymbols; ++k) {
                       BobPointRecord p;
                       p.x = at(random), p.y = at(random), p.value = float(k % 100);
                       BobWritePoint(f, p, nullptr);
                     }
                   });
}

// Owns the DC and its bitmap for one benchmark. A copy would delete the same handles twice, so it
// is kept as a single local object.
struct Target {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  Target() {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    old = SelectObject(dc, bm);
    SetMapMode(dc, MM_LOMETRIC);
    SetViewportOrgEx(dc, 0, kHeight, nullptr);
  }
  ~Target() {
    // The old bitmap goes back in first, because a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
};

// The view: the whole extent on about 400 mm, or a hundredth of it.
void SetView(float zoom) {
  MapScale s;
  // At zoom 100 the span is 1,000 m and x0 is 49,500 m. The extent is square, so x0 serves for
  // both axes.
  const float span = kExtent / zoom, x0 = kExtent / 2 - span / 2;
  // Dividing by 0.4 m gives a scale of 1:250,000 at zoom 1 and 1:2,500 at zoom 100.
  s.scale = span / 0.4f;
  s.worldX = x0, s.worldY = x0;
  s.clipXmin = x0, s.clipXmax = x0 + span, s.clipYmin = x0, s.clipYmax = x0 + span;
  MapSetScale(&s);
}

void DrawLayer(benchmark::State& state, const std::string& path, float zoom,
               void (*adjust)(FdlEntry*)) {
  FdlEntry entry;
  entry.type = kFileBob;
  entry.path = path;
  if (!BobOpenHeader(nullptr, &entry, FALSE)) return state.SkipWithError("not loaded");
  // The styles exist only once the header has been read, so the adjustment has to follow the
  // opening.
  if (adjust) adjust(&entry);
  Target t;
  SetView(zoom);
  // The bitmap is not cleared between passes, so the time covers the layer's drawing alone.
  for (auto _ : state) BobDrawLayer(t.dc, nullptr, &entry);
  BobFreeEntry(&entry);
}

void BM_Contours(benchmark::State& s) {
  DrawLayer(s, ContourFile(), 1, nullptr);
  s.SetItemsProcessed(s.iterations() * kContours * kVertices);
}
// The view from 49,500 to 50,500 m lies where four hill cells meet. The nearest hill centre is
// about 2,828 m away and the loops reach about 2,250 m, so this mostly measures how fast lines
// outside the view are passed over.
void BM_ContoursZoomed100(benchmark::State& s) { DrawLayer(s, ContourFile(), 100, nullptr); }

// The floor: QPainter drawing the same lines, already in device pixels, into a QImage.
void BM_ContoursQPainter(benchmark::State& state) {
  std::vector<QPolygonF> lines;
  // 1600 / 100,000 gives 0.016 pixels per metre; the points are converted before the timed loop,
  // so that only painting is measured.
  const double k = kWidth / kExtent;
  for (auto& line : ContourLines()) {
    QPolygonF poly;
    for (const FloatPoint& p : line) poly << QPointF(p.x * k, kHeight - p.y * k);
    lines.push_back(poly);
  }
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
    painter.setPen(QPen(QColor(200, 0, 0), 0));
    for (const QPolygonF& poly : lines) painter.drawPolyline(poly);
  }
  state.SetItemsProcessed(state.iterations() * kContours * kVertices);
}

// Hides all styles but the first in the loaded entry. The file is untouched, so the run with all
// styles can use it too.
void OneStyleShown(FdlEntry* e) {
  for (int i = 1; i < kPointStyles; ++i) BobPointStyles(e)[i].shown = 0;
}
void BM_PointsAllStyles(benchmark::State& s) { DrawLayer(s, PointFile(), 1, nullptr); }
void BM_PointsOneStyleFastPath(benchmark::State& s) { DrawLayer(s, PointFile(), 1, OneStyleShown); }

void BM_BuiltInCircles(benchmark::State& s) { DrawLayer(s, SymbolFile(false), 1, nullptr); }
void BM_NamedTwoRingSymbols(benchmark::State& s) { DrawLayer(s, SymbolFile(true), 1, nullptr); }

BENCHMARK(BM_Contours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContoursZoomed100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContoursQPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsAllStyles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsOneStyleFastPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltInCircles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamedTwoRingSymbols)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The file paths are kept in statics for the whole process, so the folder goes only after the
  // last benchmark has finished.
  std::filesystem::remove_all(Folder());
  return 0;
}
