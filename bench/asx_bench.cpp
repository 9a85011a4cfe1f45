// Shape layers: 100,000 polygons of 100 vertices (10 million) with a 1,000-item Fill theme
// and a Pattern theme, drawn into a 1600x1200 memory DC over the whole layer and zoomed 100
// times in, against QPainter filling the same rings with the same brushes into a QImage; and
// AsxGetRecordStyle over 1,000,000 keys of the 1,000-item Fill theme, against std::lower_bound
// over the same keys. The files are written once into a temporary folder.
#include <benchmark/benchmark.h>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "layers/asx.h"
#include "library/dbf.h"
#include "library/projection.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "samples/shape_write.h"

namespace {

using shapewrite::WriteDbf;

// Builds a synthetic polygon layer and times two things on it, drawing and the look-up of record
// styles, each beside a simple floor. Files() writes the shapes, attributes and themes on its
// first call and keeps the rings, item numbers and colours in memory, from which the QPainter run
// fills the same polygons. Layer keeps one .asx file loaded for its lifetime, and View sets the
// map scale that the drawing uses. main prepares the platform before a benchmark runs.
constexpr int kWidth = 1600, kHeight = 1200;
constexpr int kPolygons = 100000, kVertices = 100, kItems = 1000;
constexpr double kSide = 100000;  // metres: 316 x 316 cells of 316 m

// Zero padding makes text order equal number order: item 7 gives K0007, ahead of K0010. Each key
// for an item is five characters long, which the style benchmark relies on when it overwrites a
// key in place.
std::string Key(int i) {
  char t[16];
  std::snprintf(t, sizeof t, "K%04d", i % 10000);
  return t;
}

// rings and keys run in step, one entry per polygon, while colours is indexed by the item number
// found in keys.
struct Data {
  std::string folder;
  std::vector<std::vector<QPointF>> rings;
  std::vector<int> keys;  // item of each polygon
  std::vector<QColor> colours;
};

const Data& Files() {
  static Data d = [] {
    Data out;
    out.folder = (std::filesystem::temp_directory_path() / "kestrov_asx_bench").string();
    std::filesystem::remove_all(out.folder);
    std::filesystem::create_directories(out.folder);
    // The fixed seed gives the same shapes and items in each run, so timings stay comparable.
    std::mt19937 random(7);
    std::vector<shapewrite::Record> records;
    std::vector<std::vector<std::string>> rows;
    // Rounding up gives 317 cells a side of about 315.5 m, and 317 * 317 = 100,489 places hold the
    // 100,000 polygons.
    const int perSide = int(std::ceil(std::sqrt(double(kPolygons))));
    const double cell = kSide / perSide;
    for (int i = 0; i < kPolygons; ++i) {
      // Polygon 317 falls in column 0 of row 1, so its centre is half a cell from the left edge
      // and one and a half cells up.
      const double cx = (i % perSide + 0.5) * cell, cy = (i / perSide + 0.5) * cell;
      shapewrite::Part ring;
      std::vector<QPointF> q;
      // 99 points go round the centre and the repeated first point makes the hundredth vertex.
      for (int v = 0; v < kVertices - 1; ++v) {
        // The negative angle runs clockwise, the direction a shapefile expects of an outer ring.
        const double a = -2 * M_PI * v / (kVertices - 1);
        // The radius stays between 0.35 and 0.45 of a cell, below one half, so neighbouring
        // polygons never touch.
        const double r = cell * (0.35 + 0.1 * std::uniform_real_distribution<double>(0, 1)(random));
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
      }
      ring.push_back(ring.front());
      for (const auto& p : ring) q.push_back(QPointF(p.x, p.y));
      records.push_back({{ring}});
      out.rings.push_back(q);
      const int item = int(random() % kItems);
      out.keys.push_back(item);
      rows.push_back({Key(item)});
    }
    shapewrite::Write(out.folder + "/big.shp", 5, records);
    WriteDbf(out.folder + "/big.dbf", {{'C', "UNIT", 8}}, rows);
    // Both themes share one table and are told apart by the KEY column, UNIT for the fills and
    // UNIT:p for the patterns.
    std::vector<std::vector<std::string>> theme = {{"UNIT", "Type", "Fill"},
                                                   {"UNIT", "Title", "Units", "black"},
                                                   {"UNIT:p", "Type", "Pattern"},
                                                   {"UNIT:p", "Title", "Hatches", "black"}};
    // The order must match the Qt brush styles in DrawQPainter, since both lists are indexed by
    // the item modulo 6.
    static const char* const hatches[] = {"#-", "#|", "#\\", "#/", "#+", "#X"};
    for (int i = 0; i < kItems; ++i) {
      char colour[32];
      // Item 7 gives 259, 637 and 371, which wrap to rgb(3,125,115). The theme and the QPainter
      // colours take the same three numbers.
      const int r = (i * 37) % 256, g = (i * 91) % 256, b = (i * 53) % 256;
      std::snprintf(colour, sizeof colour, "rgb(%d,%d,%d)", r, g, b);
      out.colours.push_back(QColor(r, g, b));
      theme.push_back({"UNIT", Key(i), "d", colour, ""});
      theme.push_back({"UNIT:p", Key(i), "d", "black", hatches[i % 6]});
    }
    WriteDbf(out.folder + "/themes.dbf",
             {{'C', "KEY", 8},
              {'C', "ITEM", 8},
              {'C', "DESC", 10},
              {'C', "COLOUR", 22},
              {'C', "STYLE", 4}},
             theme);
    std::ofstream(out.folder + "/big.asx")
        << "[ShapeFile]\nFileName=big.shp\nProjection=proj=utm,ellps=clrk66,zone=15\n"
           "[Display]\nFill=@UNIT,themes.dbf\nPattern=@UNIT:p,themes.dbf\nAttributes=big.dbf\n";
    // The second layer uses the same shapes and attributes but has no Pattern theme, so the style
    // look-up is timed on the fills alone.
    std::ofstream(out.folder + "/fill.asx")
        << "[ShapeFile]\nFileName=big.shp\nProjection=proj=utm,ellps=clrk66,zone=15\n"
           "[Display]\nFill=@UNIT,themes.dbf\nAttributes=big.dbf\n";
    return out;
  }();
  return d;
}

struct Layer {
  FdlEntry entry;
  explicit Layer(const char* name = "big.asx") {
    // InitProgram does not run here, so the first Layer has to create the program's projection.
    if (!Program().projection) Program().projection = ProjNew(nullptr);
    entry.type = kFileAsx;
    entry.path = Files().folder + "/" + name;
    AsxLoadLayer(nullptr, &entry, "", FALSE);
    // Every record with a fill and a hatch, whatever the conditions.
    if (ShapeLayer* l = AsxLayerOf(&entry)) l->fillOnlyIfPattern = l->patternOnlyIfFill = 0;
  }
  ~Layer() { AsxUnloadLayer(nullptr, &entry); }
};

void View(double zoom) {
  // The height follows the bitmap's shape: at zoom 1 the view is 100,000 m by 75,000 m, centred on
  // the layer.
  const double w = kSide / zoom, h = w * kHeight / kWidth;
  MapScale s;
  // At zoom 1 this is 100,000,000 mm of ground over 423.36 mm of bitmap, a scale of about
  // 1:236,200; zoom 100 gives about 1:2,362.
  s.scale = float(w * 1000 / (kWidth * 0.2646));  // 96 dpi: a pixel is 0.2646 mm
  s.worldX = float(kSide / 2 - w / 2), s.worldY = float(kSide / 2 - h / 2);
  s.clipXmin = s.worldX, s.clipXmax = float(s.worldX + w);
  s.clipYmin = s.worldY, s.clipYmax = float(s.worldY + h);
  MapSetScale(&s);
}

void DrawAsx(benchmark::State& state, double zoom) {
  Files();
  Layer layer;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  SetMapMode(dc, MM_LOMETRIC);
  // MM_LOMETRIC counts y upwards, so the origin moves to the bottom edge to bring positive y into
  // the bitmap.
  SetViewportOrgEx(dc, 0, kHeight, nullptr);
  View(zoom);
  for (auto _ : state) {
    // Each pass starts from white, and the clearing is part of the measured time.
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    AsxDrawLayer(dc, nullptr, &layer.entry);
  }
  state.counters["vertices"] = double(kPolygons) * kVertices;
  // The bitmap must leave the DC before it is deleted.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

void DrawQPainter(benchmark::State& state) {
  const Data& d = Files();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  // The height cancels out and leaves 1600 / 100,000 = 0.016 pixels per metre.
  const double scale = kHeight / (kSide * kHeight / kWidth);
  static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                           Qt::FDiagPattern, Qt::BDiagPattern,
                                           Qt::CrossPattern, Qt::DiagCrossPattern};
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < d.rings.size(); ++i) {
      QPolygonF ring;
      // Image rows count downwards, hence the flipped y. The conversion sits inside the timed loop
      // and counts towards the result.
      for (const QPointF& q : d.rings[i]) ring << QPointF(q.x() * scale, kHeight - q.y() * scale);
      QPainterPath path;
      path.setFillRule(Qt::OddEvenFill);
      path.addPolygon(ring);
      const int item = d.keys[i];
      p.fillPath(path, QBrush(d.colours[std::size_t(item)]));
      // The hatch goes on second, because the solid fill would cover it.
      p.fillPath(path, QBrush(Qt::black, hatches[item % 6]));
    }
  }
}

void BM_AsxDrawWhole(benchmark::State& s) { DrawAsx(s, 1); }
void BM_AsxDrawZoomed100(benchmark::State& s) { DrawAsx(s, 100); }
void BM_QPainterSameRings(benchmark::State& s) { DrawQPainter(s); }

// The record styles of 1,000,000 keys of the Fill theme alone, written into the attribute
// table's record buffer.
void BM_AsxGetRecordStyle(benchmark::State& state) {
  Files();
  Layer layer("fill.asx");
  DbfFile table;
  DbfOpen(&table, (Files().folder + "/big.dbf").c_str(), nullptr, TRUE);
  // Record 0 fills the buffer once; the loop then replaces just the key characters and leaves the
  // rest of the record as it was read.
  DbfReadRecord(&table, 0, TRUE);
  std::vector<std::string> keys;
  std::mt19937 random(3);
  for (int i = 0; i < 1000000; ++i) keys.push_back(Key(int(random() % kItems)));
  ShapeLayer* l = AsxLayerOf(&layer.entry);
  const int offset = table.fields[0].offset + 1;
  long found = 0;
  for (auto _ : state) {
    // Starting again from zero makes the reported counter the total of one pass, not of all
    // iterations.
    found = 0;
    for (const std::string& k : keys) {
      std::memcpy(&table.record[std::size_t(offset)], k.data(), k.size());
      DrawStyle style;
      SymDrawStyleInit(&style);
      found += AsxGetRecordStyle(&table, l, &style);
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["drawn"] = double(found);
  DbfClose(&table);
}

void BM_LowerBoundSameKeys(benchmark::State& state) {
  std::vector<std::string> items;
  for (int i = 0; i < kItems; ++i) items.push_back(Key(i));
  std::sort(items.begin(), items.end());
  std::vector<std::string> keys;
  // The same seed and formula as in the style benchmark produce the same million keys in the same
  // order.
  std::mt19937 random(3);
  for (int i = 0; i < 1000000; ++i) keys.push_back(Key(int(random() % kItems)));
  for (auto _ : state) {
    long found = 0;
    for (const std::string& k : keys) {
      auto at = std::lower_bound(items.begin(), items.end(), k);
      // lower_bound gives the first item not below the key, so the equality test is what decides a
      // match.
      found += at != items.end() && *at == k;
    }
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_AsxDrawWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterSameRings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsxDrawZoomed100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsxGetRecordStyle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerBoundSameKeys)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
  // when its application object is created, so it is set before PlatformInit.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
