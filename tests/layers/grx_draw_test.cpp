// The grid layer drawn into a memory DC and probed by pixels (every storage form, the direct
// colour index, levels with "Undefined=0", CMY composites, partial reads, ESC, short files),
// and the two scans against numpy's histogram and classes over the same file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/program.h"
#include "app/view/shared_palette.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "library/projection.h"
#include "library/wndutil.h"
#include "platform/gdi_record.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/user.h"
#include "tests/support/memory_dc.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kData = std::string(KESTROV_TEST_DATA) + "/grx/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Colour i of sixteen.rgb.
COLORREF Sixteen(int i) { return RGB(i * 16, 255 - i * 16, i * 8); }

class GrxDrawTest : public TempTreeTest {
 protected:
  GrxDrawTest() : TempTreeTest("grxdraw") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    GrxRegisterLayerType();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    SetMapMode(out_.dc, MM_LOMETRIC);
    SetViewportOrgEx(out_.dc, 0, out_.h - 1, nullptr);
    View(WorldRect{499900, 500600, 4999900, 5000300});
  }
  void TearDown() override {
    FdlRemoveAll();
    MapDeletePalette();
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  // 1:10000 over the view: 100 m is 100 logical units.
  static void View(WorldRect v) {
    MapScale s;
    s.scale = 10000;
    s.worldX = v.xmin, s.worldY = v.ymin;
    s.clipXmin = v.xmin, s.clipXmax = v.xmax, s.clipYmin = v.ymin, s.clipYmax = v.ymax;
    MapSetScale(&s);
  }
  // Lists the grid alone, builds the shared palette and draws it on a white page.
  FdlEntry* List(const std::string& path) {
    FdlRemoveAll();
    EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0)) << path;
    MapBuildPalette(nullptr);
    return FdlGetEntry(FdlFindGridLayer());
  }
  int Draw(FdlEntry* e, HWND window = nullptr) {
    out_.Fill(RGB(255, 255, 255));
    return e ? GrxDrawLayer(out_.dc, window, e) : -1;
  }
  // The pixel at the centre of a world point.
  COLORREF At(float x, float y) const {
    float px = x, py = y;
    MapWorldToLogical(1, &px, &py);
    POINT p{LONG(px), LONG(py)};
    LPtoDP(out_.dc, &p, 1);
    return out_.DevicePixel(p.x, p.y);
  }
  COLORREF Cell(int column, int row, float width = 100, float height = 50) const {
    return At(500000 + width * (column + 0.5f), 5000000 + height * (row + 0.5f));
  }
  // A one-band byte grid of one row over the values given, with the extra lines.
  std::string ByteGrid(const std::string& name, const std::vector<unsigned char>& values,
                       const std::string& extra, const std::string& display = "") {
    Write(name + ".bin", std::string(values.begin(), values.end()));
    Write("sixteen.rgb", ReadAll(kData + "sixteen.rgb"));
    return Write(name + ".grx",
                 "[GridFile]\nFileName=" + name +
                     ".bin\nGridStore=LL, row, 1, U, 0\nGridSize=" + std::to_string(values.size()) +
                     ", 1\nOrigin=500000, 5000000\nCellSize=100, 50\n" + extra +
                     "UTMZone=18\n[Display]\nPalette=sixteen.rgb\nLegend=none\n" + display);
  }

  MemoryDc out_{400, 300};
  Projection* saved_ = nullptr;
};

// Every storage corner, order and byte order draws the same picture, the lowest value in the
// first colour in the south-west cell and the highest in the last colour in the north-east.
TEST_F(GrxDrawTest, EveryStorageFormDrawsTheSamePicture) {
  FdlEntry* e = List(kData + "ll_row_lsb.grx");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Draw(e), 0);
  EXPECT_EQ(Cell(0, 0), Sixteen(0));
  EXPECT_EQ(Cell(4, 2), Sixteen(15));
  EXPECT_EQ(Cell(2, 1), Sixteen(8));                   // 100 is the eighth linear level itself
  EXPECT_EQ(At(500550, 5000075), RGB(255, 255, 255));  // east of the grid
  EXPECT_EQ(GrxLastDrawCounts().cellsFilled, 15);
  const std::vector<COLORREF> reference = out_.Pixels();
  for (const char* corner : {"ll", "lr", "ur", "ul"})
    for (const char* order : {"row", "col"})
      for (const char* bytes : {"lsb", "msb"}) {
        std::string name = std::string(corner) + "_" + order + "_" + bytes;
        SCOPED_TRACE(name);
        e = List(kData + name + ".grx");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Draw(e), 0);
        EXPECT_TRUE(out_.Pixels() == reference);
      }
}

// A byte grid whose range matches its palette takes each value as its colour number; a value
// past the palette (a "Range" that understates the data) is left out, not read past the
// brushes.
TEST_F(GrxDrawTest, TheDirectColourIndexStaysInsideThePalette) {
  FdlEntry* e = List(ByteGrid("direct", {0, 7, 15, 200}, "Undefined=255\nRange=0, 15\n"));
  ASSERT_NE(e, nullptr);
  Draw(e);
  EXPECT_EQ(Cell(0, 0), Sixteen(0));
  EXPECT_EQ(Cell(1, 0), Sixteen(7));
  EXPECT_EQ(Cell(2, 0), Sixteen(15));
  EXPECT_EQ(Cell(3, 0), RGB(255, 255, 255));
}

// With a levels file the values go through the levels; "Undefined=0" hides only the cells
// that hold 0, not the first colour class.
TEST_F(GrxDrawTest, UndefinedZeroHidesOnlyUndefinedCellsNotTheFirstClass) {
  std::string levels;
  for (int i = 0; i < 15; ++i) levels += std::to_string(2 * i + 2) + "\n";
  Write("even.lvl", levels);
  FdlEntry* e =
      List(ByteGrid("levels", {0, 1, 2, 5, 40}, "Undefined=0\nRange=0, 15\n", "Levels=even.lvl\n"));
  ASSERT_NE(e, nullptr);
  Draw(e);
  EXPECT_EQ(Cell(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(Cell(1, 0), Sixteen(0));
  EXPECT_EQ(Cell(2, 0), Sixteen(1));
  EXPECT_EQ(Cell(3, 0), Sixteen(2));
  EXPECT_EQ(Cell(4, 0), Sixteen(15));
}

// A CMY composite: each band's low byte from 255; a cell with one band undefined is still
// painted, a cell with all three undefined is not.
TEST_F(GrxDrawTest, CmyCompositesPaintEveryCellWithADefinedBand) {
  Write("c.bin", std::string("\x0a\x00\x00", 3));
  Write("m.bin", std::string("\x14\xff\x00", 3));
  Write("y.bin", std::string("\x1e\x07\x00", 3));
  std::string path = Write("cmy.grx",
                           "[GridFile]\nComposite=cmy c.bin m.bin y.bin\nGridStore=LL, row, 1, U, "
                           "0\nGridSize=3, 1\nOrigin=500000, 5000000\nCellSize=100, 50\n"
                           "Undefined=0\nUTMZone=18\n[Display]\nLegend=none\n");
  FdlEntry* e = List(path);
  ASSERT_NE(e, nullptr);
  Draw(e);
  EXPECT_EQ(Cell(0, 0), RGB(245, 235, 225));
  EXPECT_EQ(Cell(1, 0), RGB(255, 0, 248));
  EXPECT_EQ(Cell(2, 0), RGB(255, 255, 255));
}

// Only the visible lines and the visible part of each are read; a whole view reads every
// value once with one seek.
TEST_F(GrxDrawTest, AZoomReadsOnlyTheVisibleCells) {
  Write("scan.bin", ReadAll(kData + "scan.bin"));
  Write("sixteen.rgb", ReadAll(kData + "sixteen.rgb"));
  std::string path = Write("scan.grx",
                           "[GridFile]\nFileName=scan.bin\nGridStore=LL, row, 4, F, 0\nGridSize="
                           "30, 40\nOrigin=500000, 5000000\nCellSize=10, 10\nUndefined=-9999\n"
                           "Range=-10, 110\nUTMZone=18\n[Display]\nPalette=sixteen.rgb\n"
                           "Legend=none\n");
  FdlEntry* e = List(path);
  ASSERT_NE(e, nullptr);
  View(WorldRect{499000, 501000, 4999000, 5001000});
  Draw(e);
  EXPECT_EQ(GrxLastDrawCounts().valuesRead, 1200);
  EXPECT_EQ(GrxLastDrawCounts().seeks, 1);
  EXPECT_EQ(GrxLastDrawCounts().cellsFilled, 1200 - 4);  // four undefined
  // Two cells by two at the north-east corner, one more line and value around them.
  View(WorldRect{500280, 500300, 5000380, 5000400});
  Draw(e);
  EXPECT_EQ(GrxLastDrawCounts().linesDrawn, 3);
  EXPECT_EQ(GrxLastDrawCounts().valuesRead, 9);
  EXPECT_EQ(GrxLastDrawCounts().seeks, 3);
  // Nothing of the grid in view: nothing is read.
  View(WorldRect{600000, 600100, 5000000, 5000100});
  Draw(e);
  EXPECT_EQ(GrxLastDrawCounts().valuesRead, 0);
}

// Cells smaller than a pixel, in every storage form, with undefined cells and gaps between
// cells: merging neighbours, leaving out what the next cell or line paints over and setting
// lines of pixel-sized cells as rows of pixels give the same pixels as one fill per cell in
// storage order, with the shared palette or without.
TEST_F(GrxDrawTest, ShortcutsDrawTheSamePixelsAsOneFillPerCell) {
  Write("scan.bin", ReadAll(kData + "scan.bin"));
  Write("sixteen.rgb", ReadAll(kData + "sixteen.rgb"));
  struct Case {
    const char* store;
    float width, height, scale;
  } cases[] = {
      {"LL, row, 4, F, 0", 10, 10, 10000},
      {"UR, row, 4, F, 0", 10, 10, 10000},
      {"LR, col, 4, F, 0", 10, 10, 10000},
      {"UL, col, 4, F, 0", 10, 10, 10000},
      {"LL, row, 4, F, 0", 10, 10, 100000},  // a cell a tenth of a millimetre
      {"UR, col, 4, F, 0", 10, 10, 60000},
      {"UL, col, 4, F, 0", 1.04f, 2.06f, 1000},  // short cells: gaps of one unit between them
      {"LR, row, 4, F, 0", 3, 7, 3300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.store) + " " + std::to_string(c.scale));
    // The origin is the named corner of a grid whose south-west corner is (500000, 5000000).
    const bool right = c.store[1] == 'R', upper = c.store[0] == 'U';
    char place[200];
    std::snprintf(place, sizeof place, "Origin=%.9g, %.9g\nCellSize=%.9g, %.9g\n",
                  500000 + (right ? 30 * c.width : 0), 5000000 + (upper ? 40 * c.height : 0),
                  c.width, c.height);
    std::string path =
        Write("scan.grx", std::string("[GridFile]\nFileName=scan.bin\nGridStore=") + c.store +
                              "\nGridSize=30, 40\n" + place +
                              "Undefined=-9999\nRange=-10, 110\nUTMZone=18\n[Display]\n"
                              "Palette=sixteen.rgb\nLegend=none\n");
    FdlEntry* e = List(path);
    ASSERT_NE(e, nullptr);
    MapScale s;
    s.scale = c.scale;
    s.worldX = 499999, s.worldY = 4999999;
    s.clipXmin = 499999, s.clipXmax = 500500, s.clipYmin = 4999999, s.clipYmax = 5000500;
    MapSetScale(&s);
    GrxSetDrawShortcuts(FALSE);
    Draw(e);
    const long long each = GrxLastDrawCounts().fills;
    EXPECT_EQ(each, 1196);
    const std::vector<COLORREF> reference = out_.Pixels();
    GrxSetDrawShortcuts(TRUE);
    Draw(e);
    EXPECT_TRUE(out_.Pixels() == reference);
    EXPECT_LE(GrxLastDrawCounts().fills, each);
    EXPECT_GT(out_.Ink().count, 0);
    // Without the shared palette the brushes and rows take the grid's colours themselves.
    MapDeletePalette();
    Draw(e);
    EXPECT_TRUE(out_.Pixels() == reference);
  }
}

// A composite in RGB or CMY, a band absent, cells with one band or all three undefined, in
// storage forms and cell sizes from several pixels to a fraction of one: lines set as rows of
// pixels and cells merged or left out give the same pixels as one fill per cell.
TEST_F(GrxDrawTest, CompositeShortcutsDrawTheSamePixelsAsOneFillPerCell) {
  std::string bands[3];
  long painted = 0;
  for (int i = 0; i < 1200; ++i) {
    unsigned char v[3] = {(unsigned char)(i * 37 % 256), (unsigned char)((i * 91 + 17) % 256),
                          (unsigned char)((i * 53 + 5) % 256)};
    if (i % 29 == 3) v[0] = v[1] = v[2] = 0;  // a gap
    if (i % 13 == 5) v[1] = 0;                // painted all the same
    for (int b = 0; b < 3; ++b) bands[b] += char(v[b]);
    painted += (v[0] || v[1] || v[2]) ? 1 : 0;
  }
  for (int b = 0; b < 3; ++b) Write("band" + std::to_string(b) + ".bin", bands[b]);
  struct Case {
    const char* composite;
    const char* store;
    float width, height, scale;
    bool pixelSized;
  } cases[] = {
      {"rgb band0.bin band1.bin band2.bin", "LL, row, 1, U, 0", 10, 10, 10000, false},
      {"cmy band0.bin band1.bin band2.bin", "UR, col, 1, U, 0", 10, 10, 10000, false},
      {"rgb band0.bin band1.bin band2.bin", "LL, row, 1, U, 0", 10, 10, 100000, true},
      {"cmy band0.bin band1.bin band2.bin", "UR, row, 1, U, 0", 10, 10, 60000, true},
      {"rgb band0.bin none band2.bin", "LR, col, 1, U, 0", 10, 10, 30000, true},
      {"cmy band0.bin band1.bin band2.bin", "UL, col, 1, U, 0", 10, 10, 45000, true},
      {"rgb band0.bin band1.bin none", "UL, row, 1, U, 0", 1.04f, 2.06f, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.composite) + " " + c.store + " " + std::to_string(c.scale));
    const bool right = c.store[1] == 'R', upper = c.store[0] == 'U';
    char place[200];
    std::snprintf(place, sizeof place, "Origin=%.9g, %.9g\nCellSize=%.9g, %.9g\n",
                  500000 + (right ? 30 * c.width : 0), 5000000 + (upper ? 40 * c.height : 0),
                  c.width, c.height);
    std::string path =
        Write("image.grx", std::string("[GridFile]\nComposite=") + c.composite +
                               "\nGridStore=" + c.store + "\nGridSize=30, 40\n" + place +
                               "Undefined=0\nUTMZone=18\n[Display]\n"
                               "Legend=none\n");
    FdlEntry* e = List(path);
    ASSERT_NE(e, nullptr);
    MapScale s;
    s.scale = c.scale;
    s.worldX = 499999, s.worldY = 4999999;
    s.clipXmin = 499999, s.clipXmax = 500500, s.clipYmin = 4999999, s.clipYmax = 5000500;
    MapSetScale(&s);
    GrxSetDrawShortcuts(FALSE);
    Draw(e);
    const long long each = GrxLastDrawCounts().fills;
    const bool bandAbsent = std::strstr(c.composite, "none") != nullptr;
    if (!bandAbsent) {
      EXPECT_EQ(each, painted);
    }
    const std::vector<COLORREF> reference = out_.Pixels();
    GrxSetDrawShortcuts(TRUE);
    Draw(e);
    EXPECT_TRUE(out_.Pixels() == reference);
    if (c.pixelSized) {
      EXPECT_LT(GrxLastDrawCounts().fills * 10, each);  // rows, not cells
    }
    EXPECT_GT(out_.Ink().count, 0);
  }
}

// ESC stops the drawing between lines; a short band file is drawn as far as it goes.
TEST_F(GrxDrawTest, EscapeAndShortFilesEndTheDrawingEarly) {
  Write("scan.bin", ReadAll(kData + "scan.bin"));
  Write("sixteen.rgb", ReadAll(kData + "sixteen.rgb"));
  std::string path = Write("scan.grx",
                           "[GridFile]\nFileName=scan.bin\nGridStore=LL, row, 4, F, 0\nGridSize="
                           "30, 40\nOrigin=500000, 5000000\nCellSize=10, 10\nUndefined=-9999\n"
                           "Range=-10, 110\nUTMZone=18\n[Display]\nPalette=sixteen.rgb\n"
                           "Legend=none\n");
  FdlEntry* e = List(path);
  ASSERT_NE(e, nullptr);
  HWND window =
      CreateWindow("STATIC", "map", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  bool posted = false;
  GdiSetCallSink(out_.dc, [&](const GdiCall& c) {
    if (c.name == "PatBlt" && !posted) {
      posted = true;
      PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    }
  });
  EXPECT_EQ(Draw(e, window), 1);
  GdiSetCallSink(out_.dc, nullptr);
  EXPECT_EQ(GrxLastDrawCounts().linesDrawn, 1);
  DestroyWindow(window);

  // Ten and a half lines of forty.
  Write("scan.bin", ReadAll(kData + "scan.bin").substr(0, 30 * 4 * 10 + 60));
  TestAnswerMessageBox(IDOK, "actual size=1 260 bytes)");
  e = List(path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Draw(e), 0);
  EXPECT_EQ(GrxLastDrawCounts().linesDrawn, 10);
}

// The range scan and the histogram of a float grid agree with numpy over the same file; the
// highest value falls into the last bin, values beyond the span are counted apart.
TEST_F(GrxDrawTest, ScanAndHistogramAgreeWithNumpy) {
  std::istringstream expected(ReadAll(kData + "scan_expected.txt"));
  std::string word;
  double low, high;
  long undefined, below, above;
  expected >> word >> low >> word >> high >> word >> undefined >> word >> below >> word >> above;
  std::vector<long> bins(2000);
  expected >> word;
  for (long& b : bins) expected >> b;
  std::vector<float> levels(6);
  expected >> word;
  for (float& l : levels) expected >> l;
  std::vector<int> classes(1200);
  expected >> word;
  for (int& c : classes) expected >> c;
  ASSERT_TRUE(expected);

  GridLayer g;
  std::snprintf(g.bandFiles[0], kGrxPathSize, "%s", (kData + "scan.bin").c_str());
  g.columns = 30, g.rows = 40, g.valueBytes = 4, g.valueType = kGrxFloat, g.undefined = -9999;
  ASSERT_TRUE(GrxScanRange(&g));
  EXPECT_EQ(g.range[0], float(low));
  EXPECT_EQ(g.range[1], float(high));

  ASSERT_TRUE(GrxBuildHistogram(nullptr, &g, 0, 100));
  EXPECT_EQ(g.histogramValid, 1);
  EXPECT_EQ(g.undefinedCount, undefined);
  EXPECT_EQ(g.belowCount, below);
  EXPECT_EQ(g.aboveCount, above);
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(g.histogram[i], bins[std::size_t(i)]) << "bin " << i;
  EXPECT_GE(g.histogram[1999], 1);  // 100 itself

  // A span of no width is refused and leaves the counts as they were.
  EXPECT_FALSE(GrxBuildHistogram(nullptr, &g, 50, 50));
  EXPECT_FALSE(GrxBuildHistogram(nullptr, &g, 60, 50));
  EXPECT_EQ(g.histogramLow, 0);
  EXPECT_EQ(g.histogramHigh, 100);

  // The classes of the defined values, as numpy's searchsorted gives them.
  std::vector<float> v(1200);
  std::string bytes = ReadAll(kData + "scan.bin");
  std::memcpy(v.data(), bytes.data(), bytes.size());
  std::vector<float> c = v;
  float marker = ClassifyValuesByLevels(long(c.size()), c.data(), -9999, 6, levels.data());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == -9999) {
      EXPECT_EQ(c[i], marker);
    } else {
      EXPECT_EQ(c[i], float(classes[i])) << v[i];
    }
  }
}

// A band file that cannot be read gives no range and no histogram.
TEST_F(GrxDrawTest, ScansOfAMissingOrShortFileFail) {
  GridLayer g;
  std::string bytes = ReadAll(kData + "scan.bin");
  std::string path = Write("short.bin", bytes.substr(0, 500));
  std::snprintf(g.bandFiles[0], kGrxPathSize, "%s", path.c_str());
  g.columns = 30, g.rows = 40, g.valueBytes = 4, g.valueType = kGrxFloat, g.undefined = -9999;
  BOOL complete = TRUE;
  EXPECT_FALSE(GrxScanRange(&g, &complete));
  EXPECT_FALSE(complete);
  EXPECT_FALSE(GrxBuildHistogram(nullptr, &g, 0, 100));
  EXPECT_EQ(g.histogramValid, 0);
  std::snprintf(g.bandFiles[0], kGrxPathSize, "%s", (root_ / "none.bin").c_str());
  TestAnswerMessageBox(IDOK, "can't open grid file");
  EXPECT_FALSE(GrxScanRange(&g));
}

// The shared palette: the grid's colours first and in order, duplicates kept, then the map
// background; an empty list has none.
TEST_F(GrxDrawTest, TheSharedPaletteLeadsWithTheGridColours) {
  EXPECT_FALSE(MapBuildPalette(nullptr));
  EXPECT_EQ(MapGetSharedPalette(), nullptr);
  GridLayer g;
  g.colourCount = 256;
  for (int i = 0; i < 256; ++i) g.colours[i] = std::int32_t(RGB(i % 200, 0, 0));
  Write("sixteen.rgb", ReadAll(kData + "sixteen.rgb"));
  List(ByteGrid("p", {1, 2}, "Undefined=0\nRange=0, 15\n"));
  ASSERT_TRUE(MapBuildPalette(&g));
  EXPECT_EQ(MapSharedPaletteCount(), 256);  // full: the background is left out
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(MapGetSharedPalette(), 0, 256, entries), 256u);
  EXPECT_EQ(entries[201].peRed, 1);  // the duplicate of colour 1
  g.colourCount = 200;
  ASSERT_TRUE(MapBuildPalette(&g));
  EXPECT_EQ(MapSharedPaletteCount(), 201);
  ASSERT_TRUE(MapBuildPalette(nullptr));  // the listed grid's sixteen
  EXPECT_EQ(MapSharedPaletteCount(), 17);
  ASSERT_EQ(GetPaletteEntries(MapGetSharedPalette(), 0, 17, entries), 17u);
  EXPECT_EQ(RGB(entries[15].peRed, entries[15].peGreen, entries[15].peBlue), Sixteen(15));
}

}  // namespace
