// Printing: the print dialog's blocks, printer DCs and jobs, the abort procedure and PDF output.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/print.h"
#include "platform/testing/print.h"

namespace {

std::string DevText(HGLOBAL names, int which) {
  auto* p = static_cast<const char*>(GlobalLock(names));
  WORD off[4];
  std::memcpy(off, p, sizeof off);
  std::string s = p + off[which];
  GlobalUnlock(names);
  return s;
}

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
  TestAnswerPrintDialog(false);
  EXPECT_FALSE(PrintDlg(&pd));
  EXPECT_EQ(pd.hDevNames, nullptr);
  TestAnswerPrintDialog(true, "", 3);
  ASSERT_TRUE(PrintDlg(&pd));
  ASSERT_EQ(TestPrintDialogsSeen().size(), 2u);
  EXPECT_TRUE(TestPrintDialogsSeen()[1].setup);
  EXPECT_EQ(pd.nCopies, 1);
  auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(dm->dmCopies, 3);
  GlobalUnlock(pd.hDevMode);
  // A second dialog is offered the printer the record already names.
  std::string device = DevText(pd.hDevNames, 1);
  TestAnswerPrintDialog(true);
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(TestPrintDialogsSeen()[2].device, device);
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
  EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), w * 25.4 / 300, 1);

  DOCINFO di;
  di.lpszDocName = "Map";
  ASSERT_GT(StartDoc(dc, &di), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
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
  EXPECT_EQ(pages[0].image.pixel(120, 120) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(pages[1].image.pixel(20, 120) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(pages[1].image.pixel(120, 120) & 0xFFFFFF, 0xFF0000u);
}

int g_polls = 0;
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
  TestFailPrintStep("StartDoc", SP_ERROR);
  EXPECT_EQ(StartDoc(dc, &di), SP_ERROR);
  ASSERT_GT(StartDoc(dc, &di), 0);
  EXPECT_LT(StartDoc(dc, &di), 0);  // one document at a time
  ASSERT_GT(StartPage(dc), 0);
  TestFailPrintStep("EndPage", SP_OUTOFDISK);
  EXPECT_EQ(EndPage(dc), SP_OUTOFDISK);
  TestFailPrintStep("EndDoc", SP_USERABORT);
  EXPECT_EQ(EndDoc(dc), SP_USERABORT);
  EXPECT_TRUE(TestPrintedPages().empty());
}

TEST_F(PrintTest, DocumentOutputWritesAPdfFile) {
  TestCapturePrinting(true);
  HDC dc = DefaultDc();
  std::string path = ::testing::TempDir() + "kestrov_print_test.pdf";
  std::remove(path.c_str());
  DOCINFO di;
  di.lpszDocName = "Profile";
  di.lpszOutput = path.c_str();
  ASSERT_GT(StartDoc(dc, &di), 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    Rectangle(dc, 100, 100, 1000, 1000);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(data.size(), 100u);
  EXPECT_EQ(data.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(data.find("/Count 2"), std::string::npos);
  std::remove(path.c_str());
}

TEST(PrintNoScript, UnknownPrinterGivesNoDc) {
  EXPECT_EQ(CreateDC("kestrov", "No Such Printer 42", "", nullptr), nullptr);
}

}  // namespace
