// Grid descriptions over a band file: the input is g.grx, then "=====" and band.bin, the file
// it may name. A description that loads is read at its corners, centre and edges, scanned for
// its range and counted into a histogram, all within the band file it has.
#include <string>

#include "layers/fdl.h"
#include "layers/grx.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzNewInput();
  auto parts = FuzzSplit(data, size, 2);
  FuzzWrite("band.bin", parts.size() > 1 ? parts[1] : std::string_view());
  FuzzWrite("sixteen.rgb", "0 0 0\n255 0 0\n0 255 0\n0 0 255\n");
  FdlEntry entry;
  entry.type = kFileGrx;
  entry.path = FuzzWrite("g.grx", parts.empty() ? std::string_view() : parts[0]);
  if (!GrxLoadLayer(nullptr, &entry, "", FALSE)) return 0;
  GridLayer* g = GrxLayerOf(&entry);
  FuzzCheck(g != nullptr, "a loaded layer has its state");
  FuzzCheck(g->columns >= 1 && g->rows >= 1, "a loaded grid has cells");
  FuzzCheck(g->cellSize[0] > 0 && g->cellSize[1] > 0, "a loaded grid's cells have a size");
  WorldRect e;
  GrxGetGridExtent(*g, &e);
  const float xs[] = {e.xmin, (e.xmin + e.xmax) / 2, e.xmax, e.xmin - 1};
  const float ys[] = {e.ymin, (e.ymin + e.ymax) / 2, e.ymax, e.ymax + 1};
  for (float x : xs)
    for (float y : ys) {
      int column, row;
      float value;
      BOOL undefined;
      if (GrxGetValueAt(*g, x, y, &column, &row, &value, &undefined))
        FuzzCheck(column >= 0 && column < g->columns && row >= 0 && row < g->rows,
                  "a value is read from a cell of the grid");
    }
  if (g->fileCount == 1) {
    GrxScanRange(g);
    GrxBuildHistogram(nullptr, g, -1000, 1000);
  }
  GrxFreeLayer(&entry);
  return 0;
}
