// Printing: the print dialog's blocks, printer DCs and jobs, the abort procedure and PDF output.
#include "platform/print.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/testing/print.h"
#include "tests/support/run_tool.h"

namespace {

// Reads one string of a DEVNAMES block, which begins with WORD offsets, counted from the block's
// start, to the driver, device and port names: which is 1 for the device and 2 for the port. The
// string is copied before the unlock because the pointer is only good while the block is locked.
std::string DevText(HGLOBAL names, int which) {
  auto* p = static_cast<const char*>(GlobalLock(names));
  WORD off[4];
  std::memcpy(off, p, sizeof off);
  std::string s = p + off[which];
  GlobalUnlock(names);
  return s;
}

// Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture owns whatever PrintDlg stores in pd, so tests must not free those handles
// themselves. It relies on a new PRINTDLG holding null handles, since TearDown also looks at them
// in tests that never got a DC.
struct PrintTest : ::testing::Test {
  PRINTDLG pd;
  void SetUp() override { TestClearPrinting(); }
  void TearDown() override {
    if (pd.hDC) DeleteDC(pd.hDC);
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    EXPECT_EQ(TestPendingPrintAnswers(), 0);
    TestClearPrinting();
  }
  // Gets the default printer's DC without a dialog. It stays in pd.hDC for TearDown to delete.
  // Call it once per test, as PD_RETURNDEFAULT refuses a record whose blocks are already filled.
  HDC DefaultDc() {
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    EXPECT_TRUE(PrintDlg(&pd));
    return pd.hDC;
  }
};

TEST_F(PrintTest, ReturnDefaultFillsBlocksWithoutADialog) {
  pd.Flags = PD_RETURNDEFAULT | PD_USEDEVMODECOPIES;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_TRUE(TestPrintDialogsSeen().empty());
  ASSERT_NE(pd.hDevNames, nullptr);
  ASSERT_NE(pd.hDevMode, nullptr);
  std::string device = DevText(pd.hDevNames, 1);
  EXPECT_FALSE(device.empty());
  EXPECT_FALSE(DevText(pd.hDevNames, 2).empty());  // the port
  auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(std::string(dm->dmDeviceName), device);
  EXPECT_EQ(dm->dmCopies, 1);
  GlobalUnlock(pd.hDevMode);
  // Blocks already there are refused rather than leaked.
  EXPECT_FALSE(PrintDlg(&pd));
}

TEST_F(PrintTest, DialogAnswersAndCancel) {
  pd.Flags = PD_PRINTSETUP | PD_NOSELECTION | PD_USEDEVMODECOPIES;
  // A cancelled dialog must return FALSE and leave the record without blocks.
  TestAnswerPrintDialog(false);
  EXPECT_FALSE(PrintDlg(&pd));
  EXPECT_EQ(pd.hDevNames, nullptr);
  TestAnswerPrintDialog(true, "", 3);
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_EQ(TestPrintDialogsSeen().size(), 2u);
  EXPECT_TRUE(TestPrintDialogsSeen()[1].setup);
  // With PD_USEDEVMODECOPIES the three copies chosen are reported in dmCopies alone, and nCopies
  // stays at 1. A caller that multiplied the two would still print three.
  EXPECT_EQ(pd.nCopies, 1);
  auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(dm->dmCopies, 3);
  GlobalUnlock(pd.hDevMode);
  // An unscripted dialog fails the test and answers Cancel, in place of waiting for a click.
  BOOL result = TRUE;
  // The macro passes only if the statement raises exactly one non-fatal failure containing this
  // text, so the driver's complaint does not fail this test.
  EXPECT_NONFATAL_FAILURE(result = PrintDlg(&pd), "unanswered print dialog");
  EXPECT_FALSE(result);
  // A second dialog is offered the printer the record already names.
  std::string device = DevText(pd.hDevNames, 1);
  TestAnswerPrintDialog(true);
  ASSERT_TRUE(PrintDlg(&pd));
  // Index 3, because the cancelled and the unanswered dialogs are recorded as well as the accepted
  // one.
  EXPECT_EQ(TestPrintDialogsSeen()[3].device, device);
}

TEST_F(PrintTest, PrinterDcHasPageFiguresAndPrintsPages) {
  TestCapturePrinting();
  HDC dc = DefaultDc();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  EXPECT_GT(w, 2000);
  EXPECT_GT(h, w);
  // Pixels over 300 dpi give inches, and 25.4 turns them into millimetres: 2400 pixels would be
  // 203.2 mm. The tolerance of 1 allows for whole millimetres.
  EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), w * 25.4 / 300, 1);

  DOCINFO di;
  di.lpszDocName = "Map";
  ASSERT_GT(StartDoc(dc, &di), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The mark spans x 0 to 50 on the first page and 100 to 150 on the second, so the probes at x
    // 20 and x 120 tell the pages apart.
    RECT r{100 * page, 100, 100 * page + 50, 150};
    FillRect(dc, &r, red);
    DeleteObject(red);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  const auto& pages = TestPrintedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].doc, "Map");
  EXPECT_EQ(pages[1].page, 2);
  EXPECT_EQ(pages[0].image.size(), QSize(w, h));
  // Each page starts white: the first page's mark is gone from the second.
  EXPECT_EQ(pages[0].image.pixel(20, 120) & 0xFFFFFF, 0xFF0000u);
  // The mask drops the alpha byte, leaving only the colour to compare.
  EXPECT_EQ(pages[0].image.pixel(120, 120) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(pages[1].image.pixel(20, 120) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(pages[1].image.pixel(120, 120) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PrintTest, LandscapeDevModeTurnsThePage) {
  pd.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&pd));
  auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  // The DC is created before the unlock because dm points into the locked block. PD_RETURNDC was
  // not asked for, so this DC is not in pd and the test deletes it itself.
  HDC dc = CreateDC("kestrov", dm->dmDeviceName, nullptr, dm);
  GlobalUnlock(pd.hDevMode);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  DeleteDC(dc);
}

int g_polls = 0;
// Answers TRUE to the first poll and FALSE to the second, which asks for the document to be
// abandoned.
BOOL StopAtSecondPoll(HDC, int) { return ++g_polls < 2; }

TEST_F(PrintTest, AbortProcIsPolledAndCanAbandonTheDocument) {
  TestCapturePrinting();
  HDC dc = DefaultDc();
  g_polls = 0;
  ASSERT_GT(SetAbortProc(dc, StopAtSecondPoll), 0);
  DOCINFO di;
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_APPABORT);
  // Exactly two polls: once the procedure has said no, it is not asked again for this document.
  EXPECT_EQ(g_polls, 2);
  EXPECT_LT(EndDoc(dc), 0);  // nothing left to end
  // The DC takes a new document afterwards.
  SetAbortProc(dc, nullptr);
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
}

TEST_F(PrintTest, ScriptedSpoolerFailuresAndOutOfOrderCalls) {
  TestCapturePrinting();
  HDC dc = DefaultDc();
  DOCINFO di;
  EXPECT_LT(StartPage(dc), 0);  // no document
  EXPECT_LT(SetAbortProc(nullptr, nullptr), 0);
  // A scripted failure is used up by one call: this StartDoc fails and the next one succeeds on
  // the same DC.
  TestFailPrintStep("StartDoc", SP_ERROR);
  EXPECT_EQ(StartDoc(dc, &di), SP_ERROR);
  ASSERT_GT(StartDoc(dc, &di), 0);
  EXPECT_LT(StartDoc(dc, &di), 0);  // one document at a time
  ASSERT_GT(StartPage(dc), 0);
  TestFailPrintStep("EndPage", SP_OUTOFDISK);
  EXPECT_EQ(EndPage(dc), SP_OUTOFDISK);
  TestFailPrintStep("EndDoc", SP_USERABORT);
  EXPECT_EQ(EndDoc(dc), SP_USERABORT);
  // The only page failed in EndPage, so it must not be counted as printed.
  EXPECT_TRUE(TestPrintedPages().empty());
}

TEST_F(PrintTest, DocumentOutputWritesAPdfFile) {
  TestCapturePrinting(true);
  HDC dc = DefaultDc();
  std::string path = ::testing::TempDir() + "kestrov_print_test.pdf";
  // A file left by an earlier run could otherwise satisfy the checks below.
  std::remove(path.c_str());
  DOCINFO di;
  di.lpszDocName = "Profile";
  di.lpszOutput = path.c_str();
  ASSERT_GT(StartDoc(dc, &di), 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    RECT black{300, 300, 900, 900};  // 2 x 2 inches at 300 dpi
    // A stock brush is not deleted after use, unlike one made with CreateSolidBrush.
    FillRect(dc, &black, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  std::string data = ReadAll(path);
  ASSERT_GT(data.size(), 100u);
  EXPECT_EQ(data.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(TestPrintedPages().size(), 2u);

  // poppler, where installed, reads the file back: two pages that hold the printable area,
  // and the square drawn at its size (at 10 dpi, 20 x 20 dark pixels).
  ToolRun info = RunOutsideTool({"pdfinfo", path});
  // Without a working pdfinfo these checks are skipped and the test can still pass; with it,
  // pdftoppm is required too.
  if (info.ok) {
    const std::string& text = info.out;
    int pages = 0;
    size_t pagesAt = text.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos);
    EXPECT_EQ(std::sscanf(text.c_str() + pagesAt, "Pages: %d", &pages), 1);
    EXPECT_EQ(pages, 2);
    double w = 0, h = 0;
    size_t at = text.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
    // PDF sizes are in points, 72 to the inch, so 2400 pixels at 300 dpi need 576 points. The
    // added 0.5 absorbs rounding in the printed figure.
    EXPECT_GE(w + 0.5, GetDeviceCaps(dc, HORZRES) * 72.0 / 300);
    EXPECT_GE(h + 0.5, GetDeviceCaps(dc, VERTRES) * 72.0 / 300);
    ToolRun pgm = RunOutsideTool({"pdftoppm", "-gray", "-r", "10", "-f", "1", "-l", "1", path});
    ASSERT_TRUE(pgm.ok);
    const std::string& image = pgm.out;
    int pw = 0, ph = 0, maxval = 0, consumed = 0;
    // A binary PGM starts with P5, width, height and the largest grey value. %n stores how many
    // characters were read and does not count towards the 3 conversions.
    ASSERT_EQ(std::sscanf(image.c_str(), "P5 %d %d %d%n", &pw, &ph, &maxval, &consumed), 3);
    // One whitespace byte ends the header, so pixels start at consumed + 1, one byte each.
    ASSERT_EQ(image.size(), size_t(consumed + 1 + pw * ph));
    int dark = 0;
    for (size_t i = consumed + 1; i < image.size(); ++i)
      dark += static_cast<unsigned char>(image[i]) < 128;
    // The tolerance lets the square's edges fall between pixels: 19 x 19 is 361 and 21 x 21 is
    // 441, both within 45 of 400.
    EXPECT_NEAR(dark, 400, 45);
  }
  std::remove(path.c_str());
}

TEST(PrintNoScript, UnknownPrinterGivesNoDc) {
  // An unknown name must give no DC at all, not one for the default printer.
  EXPECT_EQ(CreateDC("kestrov", "No Such Printer 42", "", nullptr), nullptr);
}

}  // namespace
