// Printer helpers: the dialog record, the DC made from its blocks, release and device texts.
#include "library/printer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/testing/driver.h"
#include "platform/testing/print.h"
#include "platform/user.h"

namespace {

// The printer helpers run against a test platform, and one PRINTDLG carries all state from call to
// call. PrnRunDialog fills its blocks, PrnCreateDC makes a DC from them and keeps it in hDC, and
// PrnRelease gives everything back and clears the handles. Dialog answers are queued before the
// call, and the dialogs shown are recorded with their flags for checking afterwards.
INT_PTR CALLBACK NoDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct PrinterTest : ::testing::Test {
  PRINTDLG pd;
  void SetUp() override { TestClearPrinting(); }
  void TearDown() override {
    PrnRelease(&pd);
    // An answer left over means that a dialog the test expected was never shown.
    EXPECT_EQ(TestPendingPrintAnswers(), 0);
    TestClearPrinting();
    TestResetWindows();
  }
};

TEST_F(PrinterTest, RunDialogFlagsForSetUpPrintAndDefault) {
  TestAnswerPrintDialog(true);
  ASSERT_TRUE(PrnRunDialog(nullptr, &pd, FALSE, FALSE));
  TestAnswerPrintDialog(false);
  EXPECT_FALSE(PrnRunDialog(nullptr, &pd, FALSE, TRUE));
  ASSERT_EQ(TestPrintDialogsSeen().size(), 2u);
  // Both forms share these bits. A last argument of FALSE adds PD_PRINTSETUP, while TRUE adds
  // nothing.
  const DWORD base = PD_NOSELECTION | PD_NOPAGENUMS | PD_SHOWHELP | PD_USEDEVMODECOPIES;
  EXPECT_EQ(TestPrintDialogsSeen()[0].flags, base | PD_PRINTSETUP);
  EXPECT_TRUE(TestPrintDialogsSeen()[0].setup);
  EXPECT_EQ(TestPrintDialogsSeen()[1].flags, base);
  EXPECT_NE(pd.hDevNames, nullptr);  // the cancelled dialog kept the chosen printer
  EXPECT_EQ(pd.nCopies, 1);
  // The default printer comes without a dialog, even over blocks already held.
  ASSERT_TRUE(PrnRunDialog(nullptr, &pd, TRUE, TRUE));
  EXPECT_EQ(TestPrintDialogsSeen().size(), 2u);
  EXPECT_EQ(pd.Flags & PD_RETURNDEFAULT, PD_RETURNDEFAULT);
}

TEST_F(PrinterTest, CreateDcPageRectAndRelease) {
  EXPECT_EQ(PrnCreateDC(&pd), nullptr);  // no printer chosen yet
  ASSERT_TRUE(PrnRunDialog(nullptr, &pd, TRUE, TRUE));
  HDC dc = PrnCreateDC(&pd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(pd.hDC, dc);
  RECT r;
  PrnGetPageRect(dc, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetDeviceCaps(dc, HORZRES));
  EXPECT_EQ(r.bottom, GetDeviceCaps(dc, VERTRES));
  EXPECT_GT(r.bottom, r.right);
  // PrnRelease clears the field, so the handle is copied first. A size of 0 for it afterwards
  // shows that the block itself was freed.
  HGLOBAL names = pd.hDevNames;
  PrnRelease(&pd);
  EXPECT_EQ(pd.hDC, nullptr);
  EXPECT_EQ(pd.hDevNames, nullptr);
  EXPECT_EQ(pd.hDevMode, nullptr);
  EXPECT_EQ(GlobalSize(names), 0u);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);  // the DC is gone
  PrnRelease(&pd);                           // twice is harmless
}

TEST_F(PrinterTest, DamagedDevNamesGiveNoDc) {
  pd.hDevNames = GlobalAlloc(GHND, 12);
  auto* p = static_cast<unsigned char*>(GlobalLock(pd.hDevNames));
  // GHND zeroes the block, and bytes 2 and 3 hold the second WORD of DEVNAMES, the device offset.
  // It becomes 200 in a block of 12 bytes.
  p[2] = 200;  // the device text lies outside the block
  GlobalUnlock(pd.hDevNames);
  EXPECT_EQ(PrnCreateDC(&pd), nullptr);
}

TEST_F(PrinterTest, ShowDeviceAndPort) {
  HWND dlg = CreateDialog(nullptr, "tovdlgprogprint", nullptr, NoDlgProc);
  ASSERT_NE(dlg, nullptr);
  char text[300] = "unchanged";
  SetDlgItemText(dlg, 105, text);
  PrnShowDeviceAndPort(dlg, &pd, 105, 106);  // no DEVNAMES: nothing
  GetDlgItemText(dlg, 105, text, sizeof text);
  EXPECT_STREQ(text, "unchanged");
  ASSERT_TRUE(PrnRunDialog(nullptr, &pd, TRUE, TRUE));
  PrnShowDeviceAndPort(dlg, &pd, 105, 106);
  auto* p = static_cast<const char*>(GlobalLock(pd.hDevNames));
  WORD off[3];
  // DEVNAMES starts with the driver, device and port offsets, counted from the start of the block,
  // so off[1] belongs to control 105 and off[2] to 106.
  std::memcpy(off, p, sizeof off);
  GetDlgItemText(dlg, 105, text, sizeof text);
  EXPECT_STREQ(text, p + off[1]);
  GetDlgItemText(dlg, 106, text, sizeof text);
  EXPECT_STREQ(text, p + off[2]);
  EXPECT_GT(std::strlen(text), 0u);
  // The lock is held until here because p points into the block during the comparisons.
  GlobalUnlock(pd.hDevNames);
  DestroyWindow(dlg);
}

}  // namespace
