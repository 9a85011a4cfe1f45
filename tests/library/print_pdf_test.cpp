// Printed PDF files read back with poppler: pages as drawing operations (text pdftotext
// finds, no page images), the paper chosen, raster operations and bitmaps as images, and one
// file for each document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/printer.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/print/print_internal.h"
#include "platform/testing/print.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// A grey image as pdftoppm renders a page.
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[size_t(y) * width + x]); }
  // The number of pixels in [x0, x1) x [y0, y1) darker than mid-grey.
  int Dark(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) < 128;
    return n;
  }
};

// One image that pdfimages lists.
struct ListedImage {
  int page = 0, width = 0, height = 0;
};

class PdfPrintTest : public TempTreeTest {
 protected:
  PdfPrintTest() : TempTreeTest("print-pdf", false) {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestClearPrinting();
  }
  void TearDown() override {
    PrnRelease(&pd_);
    EXPECT_EQ(TestPendingPrintAnswers(), 0);
    TestClearPrinting();
    TempTreeTest::TearDown();
  }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  // What a tool writes on its standard output; a tool that fails fails the test.
  std::string Tool(const std::vector<std::string>& args) {
    ToolRun run = RunOutsideTool(args);
    EXPECT_TRUE(run.ok) << args[0] << " (poppler-utils) did not run on " << args.back();
    return run.out;
  }
  std::string Text(const std::string& pdf, int page) {
    return Tool({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
  }
  Grey Render(const std::string& pdf, int page, int dpi) {
    std::string p = std::to_string(page);
    std::string data =
        Tool({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", p, "-l", p, pdf});
    Grey g;
    int maxval = 0, consumed = 0;
    if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxval, &consumed) == 3 &&
        data.size() == size_t(consumed + 1) + size_t(g.width) * g.height)
      g.pixels = data.substr(size_t(consumed + 1));
    EXPECT_FALSE(g.pixels.empty()) << "pdftoppm gave no grey image of " << pdf;
    if (g.pixels.empty()) g = Grey{};
    return g;
  }
  std::vector<ListedImage> Images(const std::string& pdf) {
    std::istringstream lines(Tool({"pdfimages", "-list", pdf}));
    std::vector<ListedImage> out;
    std::string line;
    while (std::getline(lines, line)) {
      ListedImage im;
      int num = 0;
      char type[16] = "";
      if (std::sscanf(line.c_str(), "%d %d %15s %d %d", &im.page, &num, type, &im.width,
                      &im.height) == 5 &&
          std::string(type) == "image")
        out.push_back(im);
    }
    return out;
  }
  // "Pages:" and "Page size:" of pdfinfo, in points.
  void Info(const std::string& pdf, int* pages, double* w, double* h, std::string* name) {
    std::string text = Tool({"pdfinfo", pdf});
    size_t at = text.find("Pages:");
    *pages = at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 6);
    at = text.find("Page size:");
    char paper[32] = "";
    *w = *h = 0;
    if (at != std::string::npos)
      std::sscanf(text.c_str() + at, "Page size: %lf x %lf pts (%31[^)])", w, h, paper);
    *name = paper;
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_))
      names.insert(e.path().filename().string());
    return names;
  }

  // A one-page document with a text on it.
  void PrintText(HDC dc, const char* text) {
    DOCINFO di;
    di.lpszDocName = "Note";
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    TextOut(dc, 300, 300, text, int(std::strlen(text)));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
  }

  PRINTDLG pd_;
};

TEST_F(PdfPrintTest, TwoPagesOfTextAndLinesOnThePaperChosen) {
  std::string pdf = Path("map.pdf");
  TestAnswerPdfPrintDialog(pdf, 148, 210);  // A5
  ASSERT_TRUE(PrnRunDialog(nullptr, &pd_, FALSE, FALSE));
  HDC dc = PrnCreateDC(&pd_);
  ASSERT_NE(dc, nullptr);
  const int horzRes = GetDeviceCaps(dc, HORZRES);
  EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), 148 - 7, 1);  // less Qt's margins of 10 points
  EXPECT_NEAR(GetDeviceCaps(dc, VERTSIZE), 210 - 7, 1);

  DOCINFO di;
  di.lpszDocName = "Map";
  ASSERT_GT(StartDoc(dc, &di), 0);
  const char* texts[] = {"Kestrov page one", "Kestrov page two"};
  for (const char* text : texts) {
    ASSERT_GT(StartPage(dc), 0);
    RECT box{300, 300, 900, 900};  // 2 x 2 inches at 300 dpi
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    MoveToEx(dc, 300, 1200, nullptr);
    LineTo(dc, 1500, 1200);
    TextOut(dc, 300, 1500, text, int(std::strlen(text)));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);

  int pages = 0;
  double w = 0, h = 0;
  std::string paper;
  Info(pdf, &pages, &w, &h, &paper);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(paper, "A5");
  EXPECT_NEAR(w, 148 / 25.4 * 72, 1);
  EXPECT_NEAR(h, 210 / 25.4 * 72, 1);
  EXPECT_NE(Text(pdf, 1).find(texts[0]), std::string::npos);
  EXPECT_NE(Text(pdf, 2).find(texts[1]), std::string::npos);
  EXPECT_EQ(Text(pdf, 2).find(texts[0]), std::string::npos);
  EXPECT_TRUE(Images(pdf).empty()) << "the pages hold images";
  // A page image of 300 dpi took 186 KB; shapes and a font subset take a few.
  EXPECT_LT(std::filesystem::file_size(pdf), 20000u);

  // The square in its place at 30 dpi: device (0, 0) is the corner of the printable area,
  // whose margins are equal.
  Grey g = Render(pdf, 2, 30);
  ASSERT_EQ(g.width, int(w * 30 / 72 + 0.5));
  double margin = (w / 72 * 30 - horzRes / 10.0) / 2;
  int x0 = int(margin + 30 + 0.5), x1 = int(margin + 90 + 0.5);
  EXPECT_EQ(g.Dark(x0 + 1, x0 + 1, x1 - 1, x1 - 1), (x1 - x0 - 2) * (x1 - x0 - 2));
  EXPECT_EQ(g.Dark(x0 - 3, x0 - 3, x1 + 3, x0 - 1), 0);
  EXPECT_EQ(g.Dark(x1 + 1, x0 - 3, x1 + 3, x1 + 3), 0);
  // The one-pixel line (1/300 inch) still shows at 30 dpi.
  int lineY = int(margin + 120 + 0.5);
  EXPECT_LT(g.At(x0 + 60, lineY), 250);
  EXPECT_EQ(g.Dark(x0 + 20, lineY - 4, x0 + 100, lineY - 2), 0);
}

TEST_F(PdfPrintTest, EachDocumentGetsItsOwnFile) {
  HDC dc = CreateDC("kestrov", kp::kPdfPrinterName, Path("kestrov-print.pdf").c_str(), nullptr);
  ASSERT_NE(dc, nullptr);
  PrintText(dc, "first");
  PrintText(dc, "second");
  EXPECT_EQ(Files(), (std::set<std::string>{"kestrov-print.pdf", "kestrov-print-2.pdf"}));
  EXPECT_NE(Text(Path("kestrov-print.pdf"), 1).find("first"), std::string::npos);
  EXPECT_NE(Text(Path("kestrov-print-2.pdf"), 1).find("second"), std::string::npos);

  // An abandoned document and one without pages leave nothing, not even a partial file.
  DOCINFO di;
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  TextOut(dc, 300, 300, "lost", 4);
  EXPECT_GT(AbortDoc(dc), 0);
  ASSERT_GT(StartDoc(dc, &di), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(Files().size(), 2u);
  DeleteDC(dc);

  // A name the user gave over an existing file (the dialog asked) is replaced by the next
  // document; the one after gets a free name again.
  TestAnswerPdfPrintDialog(Path("kestrov-print.pdf"));
  ASSERT_TRUE(PrnRunDialog(nullptr, &pd_, FALSE, TRUE));
  dc = PrnCreateDC(&pd_);
  ASSERT_NE(dc, nullptr);
  PrintText(dc, "third");
  PrintText(dc, "fourth");
  EXPECT_NE(Text(Path("kestrov-print.pdf"), 1).find("third"), std::string::npos);
  EXPECT_NE(Text(Path("kestrov-print-3.pdf"), 1).find("fourth"), std::string::npos);
  EXPECT_EQ(Files().size(), 3u);
}

TEST_F(PdfPrintTest, RasterOperationsAndBitmapsBecomeImages) {
  HDC dc = CreateDC("kestrov", kp::kPdfPrinterName, Path("rops.pdf").c_str(), nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFO di;
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  RECT box{300, 300, 900, 900};
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Inverting reads the page beneath: the square's corner turns white, the paper black.
  PatBlt(dc, 600, 600, 600, 600, DSTINVERT);
  // A 2 x 2 bitmap stretched over 2 x 2 inches: white, black / black, white.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  const BYTE bits[] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0};
  StretchDIBits(dc, 300, 1500, 600, 600, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
  TextOut(dc, 1200, 300, "selectable", 10);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);

  std::string pdf = Path("rops.pdf");
  std::vector<ListedImage> images = Images(pdf);
  ASSERT_EQ(images.size(), 2u);
  // The inversion as the pixels it changed; the bitmap at its own resolution.
  EXPECT_EQ(images[0].width, 600);
  EXPECT_EQ(images[0].height, 600);
  EXPECT_EQ(images[1].width, 2);
  EXPECT_EQ(images[1].height, 2);
  EXPECT_NE(Text(pdf, 1).find("selectable"), std::string::npos);

  Grey g = Render(pdf, 1, 30);
  int m = int(10.0 / 72 * 30 + 0.5);  // the margin of 10 points
  auto at = [&](int deviceX, int deviceY) { return g.At(m + deviceX / 10, m + deviceY / 10); };
  EXPECT_LT(at(450, 450), 128);    // the square
  EXPECT_GT(at(750, 750), 128);    // its inverted corner
  EXPECT_LT(at(1050, 1050), 128);  // the inverted paper
  EXPECT_GT(at(450, 1650), 128);   // the bitmap's cells
  EXPECT_LT(at(750, 1650), 128);
  EXPECT_LT(at(450, 1950), 128);
  EXPECT_GT(at(750, 1950), 128);
}

// Pixels of `a` that `b` cannot match within a pixel's reach (different rasterisers place
// edges half a pixel apart), inside `r`.
int Unmatched(const QImage& a, const QImage& b, const QRect& r) {
  auto near = [](QRgb x, QRgb y) {
    return std::abs(qRed(x) - qRed(y)) < 80 && std::abs(qGreen(x) - qGreen(y)) < 80 &&
           std::abs(qBlue(x) - qBlue(y)) < 80;
  };
  int n = 0;
  for (int y = r.top() + 1; y < r.bottom(); ++y)
    for (int x = r.left() + 1; x < r.right(); ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = near(a.pixel(x, y), b.pixel(x + dx, y + dy));
      n += !found;
    }
  return n;
}

// Every kind of drawing lands on paper as it lands on the page's pixels: each step draws in
// its own cell, and the PDF, rendered at the printer's resolution, shows each cell as the
// pixels do.
TEST_F(PdfPrintTest, PaperShowsWhatThePixelsShow) {
  const int kCell = 600;
  HBITMAP mono = nullptr;
  const WORD checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x0F, 0x0F, 0xF0, 0xF0};
  struct Step {
    const char* name;
    std::function<void(HDC)> draw;
  } steps[] = {
      {"wide pen and solid brush",
       [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 9, RGB(0, 0, 200));
         HBRUSH brush = CreateSolidBrush(RGB(250, 200, 0));
         SelectObject(dc, pen);
         SelectObject(dc, brush);
         Rectangle(dc, 50, 50, 500, 300);
         Ellipse(dc, 100, 320, 540, 560);
       }},
      {"hatches, opaque and clear",
       [](HDC dc) {
         SelectObject(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0)));
         SetBkColor(dc, RGB(200, 255, 200));
         Ellipse(dc, 20, 20, 560, 280);
         SetBkMode(dc, TRANSPARENT);
         SetPolyFillMode(dc, WINDING);
         SelectObject(dc, CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0)));
         const POINT star[] = {{280, 300}, {400, 560}, {60, 400}, {500, 400}, {160, 560}};
         Polygon(dc, star, 5);
       }},
      {"pen styles",
       [](HDC dc) {
         SetBkColor(dc, RGB(255, 220, 0));
         int styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_SOLID};
         for (int i = 0; i < 5; ++i) {
           SelectObject(dc, CreatePen(styles[i], 1, RGB(0, 0, 0)));
           SetBkMode(dc, i % 2 ? TRANSPARENT : OPAQUE);
           const POINT line[] = {{30, 40 + 100 * i}, {560, 60 + 100 * i}, {300, 90 + 100 * i}};
           Polyline(dc, line, 3);
         }
       }},
      {"arcs",
       [](HDC dc) {
         SelectObject(dc, CreateSolidBrush(RGB(0, 160, 255)));
         Pie(dc, 20, 20, 280, 280, 280, 150, 150, 20);
         Chord(dc, 300, 20, 560, 280, 560, 150, 300, 150);
         Arc(dc, 20, 300, 280, 560, 20, 430, 280, 430);
         RoundRect(dc, 300, 300, 560, 560, 80, 80);
       }},
      {"text",
       [](HDC dc) {
         HFONT font =
             CreateFont(-60, 0, 300, 300, 400, 0, 0, 0, 0, 0, CLIP_LH_ANGLES, 0, 0, "Arial");
         SelectObject(dc, font);
         SetTextColor(dc, RGB(0, 0, 160));
         TextOut(dc, 40, 400, "Tilted", 6);
         SetBkColor(dc, RGB(255, 255, 0));
         RECT r{40, 450, 400, 520};
         SelectObject(dc, CreateFont(-50, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman"));
         ExtTextOut(dc, 40, 460, ETO_OPAQUE | ETO_CLIPPED, &r, "Clipped and opaque", 18, nullptr);
         RECT box{300, 20, 580, 300};
         DrawText(dc, "Words wrapped in a box, centred", -1, &box, DT_WORDBREAK | DT_CENTER);
       }},
      {"raster operations",
       [](HDC dc) {
         RECT r{40, 40, 300, 300};
         FillRect(dc, &r, CreateSolidBrush(RGB(0, 128, 0)));
         SelectObject(dc, CreatePen(PS_SOLID, 5, RGB(255, 255, 255)));
         SetROP2(dc, R2_XORPEN);
         MoveToEx(dc, 20, 20, nullptr);
         LineTo(dc, 560, 400);
         SetROP2(dc, R2_NOT);
         SelectObject(dc, GetStockObject(BLACK_PEN));
         Rectangle(dc, 200, 200, 560, 560);
         SetROP2(dc, R2_COPYPEN);
         RECT focus{60, 420, 180, 540};
         DrawFocusRect(dc, &focus);
       }},
      {"transparent bitmap and pattern",
       [&](HDC dc) {
         mono = CreateBitmap(8, 8, 1, 1, checker);
         RECT r{20, 20, 560, 560};
         FillRect(dc, &r, CreatePatternBrush(mono));
         HDC mem = CreateCompatibleDC(dc);
         SelectObject(mem, mono);
         SetTextColor(dc, RGB(0, 0, 0));
         SetBkColor(dc, RGB(255, 255, 255));
         StretchBlt(dc, 100, 100, 400, 400, mem, 0, 0, 8, 8, SRCAND);
         StretchBlt(dc, 100, 100, 400, 400, mem, 0, 0, 8, 8, SRCPAINT);
         DeleteDC(mem);
       }},
      {"clip region",
       [](HDC dc) {
         POINT org;
         GetViewportOrgEx(dc, &org);
         HRGN rgn = CreateEllipticRgn(org.x + 40, org.y + 40, org.x + 560, org.y + 400);
         SelectClipRgn(dc, rgn);
         for (int x = 0; x < 600; x += 30) {
           MoveToEx(dc, x, 0, nullptr);
           LineTo(dc, 600 - x, 600);
         }
         RECT all{0, 0, 600, 300};
         FillRect(dc, &all, CreateHatchBrush(HS_CROSS, RGB(0, 0, 255)));
         SelectClipRgn(dc, nullptr);
         DeleteObject(rgn);
       }},
      {"tenths of a millimetre, y up",
       [](HDC dc) {
         POINT org;
         GetViewportOrgEx(dc, &org);
         SetMapMode(dc, MM_LOMETRIC);
         SetViewportOrgEx(dc, org.x, org.y + 560, nullptr);
         SelectObject(dc, CreateSolidBrush(RGB(120, 0, 120)));
         Rectangle(dc, 20, 20, 300, 200);
         SelectObject(
             dc, CreateFont(-60, 0, 900, 900, 400, 0, 0, 0, 0, 0, CLIP_LH_ANGLES, 0, 0, "Arial"));
         TextOut(dc, 400, 50, "Up", 2);
       }},
  };
  TestCapturePrinting(true);
  HDC dc = CreateDC("kestrov", kp::kPdfPrinterName, Path("all.pdf").c_str(), nullptr);
  ASSERT_NE(dc, nullptr);
  const int across = GetDeviceCaps(dc, HORZRES) / kCell;
  DOCINFO di;
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  std::vector<QRect> cells;
  for (const Step& step : steps) {
    int i = int(cells.size());
    cells.push_back(QRect((i % across) * kCell, (i / across) * kCell, kCell, kCell));
    int saved = SaveDC(dc);
    SetViewportOrgEx(dc, cells.back().x(), cells.back().y(), nullptr);
    step.draw(dc);
    RestoreDC(dc, saved);
  }
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  DeleteObject(mono);
  ASSERT_EQ(TestPrintedPages().size(), 1u);
  const QImage& pixels = TestPrintedPages()[0].image;

  // Each cell rendered at four times the printer's resolution, where poppler takes images
  // pixel for pixel rather than smoothing them, and sampled back at the printer's pixels.
  // The printable area starts 10 points in, at whole 300ths of an inch: 42 pixels.
  const int kScale = 4;
  for (size_t i = 0; i < cells.size(); ++i) {
    const QRect& cell = cells[i];
    std::string data =
        Tool({"pdftoppm", "-r", std::to_string(300 * kScale), "-aa", "no", "-aaVector", "no", "-x",
              std::to_string((42 + cell.x()) * kScale), "-y",
              std::to_string((42 + cell.y()) * kScale), "-W", std::to_string(kCell * kScale), "-H",
              std::to_string(kCell * kScale), Path("all.pdf")});
    QImage render =
        QImage::fromData(reinterpret_cast<const uchar*>(data.data()), int(data.size()), "PPM");
    ASSERT_EQ(render.size(), QSize(kCell * kScale, kCell * kScale)) << steps[i].name;
    QImage paper(kCell, kCell, QImage::Format_RGB32);
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        paper.setPixel(x, y, render.pixel(x * kScale + kScale / 2, y * kScale + kScale / 2));
    QImage drawn = pixels.copy(cell);
    QRect all(0, 0, kCell, kCell);
    int missing = Unmatched(drawn, paper, all), extra = Unmatched(paper, drawn, all);
    EXPECT_LT(missing + extra, kCell * kCell / 2000)
        << steps[i].name << ": " << missing << " pixels not on paper, " << extra
        << " on paper only";
  }
}

TEST_F(PdfPrintTest, QtDialogProposesTheProgramsFileAndSetUpSaysOk) {
  Write("kestrov-print.pdf", "an earlier printout");
  kp::PrintDialogRequest req;
  req.setup = true;
  req.device = kp::kPdfPrinterName;
  req.port = Path("kestrov-print.pdf");
  QPrinter printer(QPrinter::HighResolution);
  std::unique_ptr<QPrintDialog> dlg = kp::PrintMakeQtDialog(req, &printer, nullptr);
  auto* file = dlg->findChild<QLineEdit*>("filename");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->text().toStdString(), Path("kestrov-print-2.pdf"));
  std::vector<std::string> buttons;
  for (auto* box : dlg->findChildren<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
      buttons.push_back(ok->text().toStdString());
  EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
}

}  // namespace
