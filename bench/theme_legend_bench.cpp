// A theme legend of 500 items (Fill theme, every item listed, 10 rows per column) drawn into a
// 2400x600 memory DC as on paper, against QPainter drawing the same white box, filling and
// outlining the same cells and writing the same labels into a QImage. The files are written
// once into a temporary folder.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/legends/theme_legend.h"
#include "app/startup/program.h"
#include "layers/asx.h"
#include "library/dbf.h"
#include "library/projection.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "samples/shape_write.h"

namespace {

using shapewrite::WriteDbf;

// Folder writes a one-polygon layer with its attribute and theme tables, and the legend benchmark
// loads it, takes the fill theme out of the loaded layer and draws that repeatedly. The layer is
// loaded straight into a local entry, without the layer list, so the benchmark must unload it
// itself. The Qt benchmark reads no files: it recomputes the labels and colours from the item
// number, using the same formulas as the theme table, and lays the cells out by its own
// arithmetic.
constexpr int kWidth = 2400, kHeight = 600, kItems = 500;

// Zero padding gives the 500 keys one length, K000 to K499.
std::string Key(int i) {
  char t[16];
  std::snprintf(t, sizeof t, "K%03d", i);
  return t;
}

std::string Folder() {
  // Runs once in the process: the folder is cleared of an earlier run's files, filled, and its
  // path handed out on later calls.
  static std::string folder = [] {
    const std::string f =
        (std::filesystem::temp_directory_path() / "kestrov_legend_bench").string();
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    // The ring repeats its first point to close and runs clockwise, as a shapefile's outer ring
    // does.
    shapewrite::Part ring = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    std::vector<shapewrite::Record> records = {shapewrite::Record{{ring}}};
    shapewrite::Write(f + "/one.shp", 5, records);
    WriteDbf(f + "/one.dbf", {{'C', "UNIT", 8}}, {{"K000"}});
    std::vector<std::vector<std::string>> rows = {{"UNIT", "Type", "Fill"},
                                                  {"UNIT", "Title", "Five hundred", "black"}};
    // The colours repeat after 256 items, since both components are taken modulo 256. Item 300
    // gets rgb(44,52,90), the same as item 44.
    for (int i = 0; i < kItems; ++i)
      rows.push_back(
          {"UNIT", Key(i), "Unit " + Key(i),
           "rgb(" + std::to_string(i % 256) + "," + std::to_string((i * 7) % 256) + ",90)"});
    WriteDbf(f + "/themes.dbf",
             {{'C', "KEY", 12},
              {'C', "ITEM", 12},
              {'C', "DESC", 20},
              {'C', "COLOUR", 22},
              {'C', "STYLE", 20}},
             rows);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the layer is loaded.
    std::ofstream(f + "/one.asx") << "[ShapeFile]\nFileName=one.shp\n"
                                     "Projection=proj=utm,ellps=clrk66,zone=15\n"
                                     "[Display]\nFill=@UNIT,themes.dbf,showall\n"
                                     "Attributes=one.dbf\n";
    return f;
  }();
  return folder;
}

void BM_LegendDrawTheme(benchmark::State& state) {
  // This program's main does not call InitProgram, so a projection is made here if there is none
  // yet.
  if (!Program().projection) Program().projection = ProjNew(nullptr);
  FdlEntry entry;
  entry.type = kFileAsx;
  entry.path = Folder() + "/one.asx";
  if (!AsxLoadLayer(nullptr, &entry, "", FALSE)) {
    state.SkipWithError("layer not loaded");
    return;
  }
  // Points into the loaded layer, so it may be used only until AsxUnloadLayer.
  ThemeBlock* block = &AsxLayerOf(&entry)->fillTheme;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  // In this mode Y grows upwards, so the origin moves to the bottom left corner of the bitmap.
  // Both calls must come before DPtoLP, which turns the pixel rectangle into logical units through
  // them, treating the RECT as two corner points.
  SetMapMode(dc, MM_LOMETRIC);
  SetViewportOrgEx(dc, 0, kHeight, nullptr);
  RECT r = {0, 0, kWidth, kHeight};
  DPtoLP(dc, reinterpret_cast<POINT*>(&r), 2);
  for (auto _ : state) {
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    LegendDrawTheme(nullptr, dc, r, block);
  }
  state.counters["items"] = kItems;
  // A bitmap cannot be deleted while a DC holds it, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  AsxUnloadLayer(nullptr, &entry);
}

// The same 50 columns of 10 cells with a label right of each, and the title.
void BM_QPainterSameCells(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  // The legend's height in cell heights: 0.9 above the cells, 10 cells with 9 gaps of 0.1, and 0.9
  // below, 12.7 in all. A cell is thus 600 / 12.7, about 47 pixels, and the font 33 pixels.
  const double cells = 0.2 + 0.5 + 0.2 + 10 + 9 * 0.1 + 0.2 + 0.5 + 0.2;
  const double e = kHeight / cells;
  QFont font("Arial");
  font.setPixelSize(int(0.5 * e / 0.7));
  font.setWeight(QFont::Light);
  std::vector<QString> labels;
  std::vector<QColor> colours;
  for (int i = 0; i < kItems; ++i) {
    labels.push_back(QString::fromStdString("Unit " + Key(i)));
    colours.emplace_back(i % 256, (i * 7) % 256, 90);
  }
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    const QFontMetrics metrics(font);
    // The legend's white box, outlined on paper.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The outline adds a pixel to the right and bottom, hence the 1 taken off each side.
    p.drawRect(QRect(0, 0, kWidth - 1, kHeight - 1));
    double x = 0.2 * e;
    double y = (0.2 + 0.5 + 0.2) * e;
    int widest = 0;
    for (int i = 0; i < kItems; ++i) {
      p.setPen(Qt::black);
      p.setBrush(colours[std::size_t(i)]);
      p.drawRect(QRectF(x, y, 2 * e, e));
      p.drawText(QPointF(x + 2.2 * e, y + 0.75 * e), labels[std::size_t(i)]);
      widest = std::max(widest, metrics.horizontalAdvance(labels[std::size_t(i)]));
      // After the tenth row the next column starts beyond this one's widest label. Rows step by
      // 1.1 cells, so the tenth ends at 0.9 + 9.9 + 1 = 11.8 of the 12.7.
      if (i % 10 == 9) {
        x += 2 * e + 0.4 * e + widest;
        y = (0.2 + 0.5 + 0.2) * e;
        widest = 0;
      } else {
        y += 1.1 * e;
      }
    }
    p.drawText(QPointF(0.2 * e, 0.7 * e), "Five hundred");
  }
  benchmark::DoNotOptimize(image.bits());
  state.counters["items"] = kItems;
}

BENCHMARK(BM_LegendDrawTheme)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterSameCells)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  PlatformInit(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
