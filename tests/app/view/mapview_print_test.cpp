// The map picture on paper: DrawMapPicture with no window onto the test printer's PDF, read
// back by poppler (pdfinfo for the page, pdftoppm for where the grid lines fall).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/config.h"
#include "app/view/mapview.h"
#include "layers/fdl.h"
#include "library/printer.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/testing/print.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Prints a 10 km square view to a PDF, turns the page into grey pixels and measures where the ink
// is. Print sets the view, then the scale, then the clip, and hands back the scale; Render and
// DarkRuns turn the page into line positions, which the first test compares with positions worked
// out from that scale. The conversions there use a plain 10 pixels a millimetre, so they have to
// change together with kDpi.
constexpr int kDpi = 254;                     // 10 pixels a millimetre
constexpr double kMarginMm = 10 * 25.4 / 72;  // the PDF printer's 10-point margins

struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  // The cast keeps bytes from 128 up positive where char is signed; otherwise white paper would
  // count as dark. The caller keeps x and y inside the image.
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[size_t(y) * width + x]); }
};

// The centres of the dark runs along a row (or a column).
std::vector<double> DarkRuns(const Grey& g, int fixed, bool alongRow) {
  std::vector<double> runs;
  int n = alongRow ? g.width : g.height, start = -1;
  // One step past the end counts as light, so a run that touches the edge is closed too.
  for (int i = 0; i <= n; ++i) {
    bool dark = i < n && (alongRow ? g.At(i, fixed) : g.At(fixed, i)) < 128;
    if (dark && start < 0) start = i;
    if (!dark && start >= 0) {
      // Pixels 10 to 12 dark give start 10 and i 13, so the centre is 11.
      runs.push_back((start + i - 1) / 2.0);
      start = -1;
    }
  }
  return runs;
}

class MapPrintTest : public TempTreeTest {
 protected:
  MapPrintTest() : TempTreeTest("mapview-print", false) {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestClearPrinting();
    FdlRemoveAll();
    FdlAddRefGridEntry();
    if (!FdlGetEntry(0)) GTEST_SKIP() << "the display list holds no entries yet";
    MapViewReset();
    Config().referenceGrid = 1;
    Config().gridLine = PenRecord{RGB(0, 0, 0), PS_SOLID};
    Config().gridCentralMeridian = PenRecord{RGB(0, 0, 0), PS_SOLID};
    Config().mapBackground = RGB(128, 128, 128);
  }
  void TearDown() override {
    PrnRelease(&pd_);
    FdlRemoveAll();
    MapViewReset();
    Config().mapBackground = 0x00BFBFBF;
    EXPECT_EQ(TestPendingPrintAnswers(), 0);
    TestClearPrinting();
    TempTreeTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string Tool(const std::vector<std::string>& args) {
    ToolRun run = RunOutsideTool(args);
    EXPECT_TRUE(run.ok) << args[0] << " (poppler-utils) did not run on " << args.back();
    return run.out;
  }
  // A 10 km square view printed on A4; the scale, in metres a millimetre, comes back.
  double Print(const std::string& pdf, BOOL plotBackground) {
    TestAnswerPdfPrintDialog(pdf, 210, 297);
    EXPECT_TRUE(PrnRunDialog(nullptr, &pd_, FALSE, FALSE));
    HDC dc = PrnCreateDC(&pd_);
    EXPECT_NE(dc, nullptr);
    // ASSERT macros need a void function, so a failure is handed on as 0, which both tests reject.
    if (!dc) return 0;
    DOCINFO di;
    di.lpszDocName = "Kestrov Map";
    EXPECT_GT(StartDoc(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    MapView().currentView = WorldRect{490000, 500000, 5000000, 5010000};
    MapView().printPlotBackground = plotBackground;
    EXPECT_TRUE(MapSetViewScale(nullptr, dc));
    MapSetMapMode(nullptr, dc);
    MapScale scale;
    MapGetScale(&scale);
    scale.clipXmin = 490000, scale.clipXmax = 500000;
    scale.clipYmin = 5000000, scale.clipYmax = 5010000;
    MapSetScale(&scale);
    EXPECT_EQ(DrawMapPicture(nullptr, dc, nullptr), 1);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // At 1:50000 this gives 50 metres a millimetre.
    return scale.scale / 1000;
  }
  Grey Render(const std::string& pdf) {
    std::string data = Tool({"pdftoppm", "-gray", "-r", std::to_string(kDpi), "-aa", "no",
                             "-aaVector", "no", "-f", "1", "-l", "1", pdf});
    Grey g;
    int maxval = 0, consumed = 0;
    // %n is not counted among the 3 results, and it stops before the single whitespace byte that
    // ends the header, hence the + 1. The size must match exactly, at one byte a pixel.
    if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxval, &consumed) == 3 &&
        data.size() == size_t(consumed + 1) + size_t(g.width) * g.height)
      g.pixels = data.substr(size_t(consumed + 1));
    EXPECT_FALSE(g.pixels.empty()) << "pdftoppm gave no grey image of " << pdf;
    // Drops a size read from the header too, so that no width or height stands without its pixels.
    if (g.pixels.empty()) g = Grey{};
    return g;
  }
  PRINTDLG pd_;
};

TEST_F(MapPrintTest, GridLinesFallWhereTheScalePutsThem) {
  std::string pdf = Path("map.pdf");
  double metresPerMm = Print(pdf, FALSE);
  ASSERT_GT(metresPerMm, 0);
  std::string info = Tool({"pdfinfo", pdf});
  int pages = 0;
  double w = 0, h = 0;
  char paper[32] = "";
  size_t at = info.find("Pages:");
  if (at != std::string::npos) pages = std::atoi(info.c_str() + at + 6);
  at = info.find("Page size:");
  if (at != std::string::npos)
    std::sscanf(info.c_str() + at, "Page size: %lf x %lf pts (%31[^)])", &w, &h, paper);
  EXPECT_EQ(pages, 1);
  // 210 mm / 25.4 * 72 is 595.28 points, and 297 mm is 841.89.
  EXPECT_NEAR(w, 595.28, 0.5);
  EXPECT_NEAR(h, 841.89, 0.5);
  EXPECT_STREQ(paper, "A4");
  Grey g = Render(pdf);
  ASSERT_NEAR(g.width, 2100, 1);
  ASSERT_NEAR(g.height, 2970, 1);
  // At 50 metres a millimetre, x = 491000 lies 20 mm in from the margin: (3.53 + 20) * 10, about
  // column 235.
  auto column = [&](double x) { return (kMarginMm + (x - 490000) / metresPerMm) * 10; };
  // Rows count from the top; the picture's y starts at the bottom of the printable area.
  auto row = [&](double y) { return g.height - (kMarginMm + (y - 5000000) / metresPerMm) * 10; };
  // Between the lines: nine vertical lines at 491..499 km (none on the view's edges).
  std::vector<double> vertical = DarkRuns(g, int(row(5004500)), true);
  ASSERT_EQ(vertical.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(vertical[size_t(k)], column(491000 + 1000 * k), 3) << k;
  std::vector<double> horizontal = DarkRuns(g, int(column(494500)), false);
  ASSERT_EQ(horizontal.size(), 9u);
  // Rows run down while y grows upwards, so the last run, index 8, is the 5001 km line.
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(horizontal[size_t(8 - k)], row(5001000 + 1000 * k), 3) << k;
  // No background on paper without "Plot background colour": lines and labels only.
  long ink = 0;
  for (unsigned char c : g.pixels) ink += c < 250;
  EXPECT_LT(double(ink) / double(g.pixels.size()), 0.02);
}

TEST_F(MapPrintTest, TheBackgroundIsPlottedWhenAsked) {
  std::string pdf = Path("background.pdf");
  ASSERT_GT(Print(pdf, TRUE), 0);
  Grey g = Render(pdf);
  ASSERT_FALSE(g.pixels.empty());
  long grey = 0;
  for (unsigned char c : g.pixels) grey += std::abs(int(c) - 128) <= 8;
  // A square as wide as the printable area would cover about 66% of the sheet, the whole printable
  // area about 94%, so this limit requires background beyond the 10 km square.
  EXPECT_GT(double(grey) / double(g.pixels.size()), 0.8);
}

}  // namespace
