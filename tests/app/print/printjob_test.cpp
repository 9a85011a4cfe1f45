// Print-job control: a whole job, Cancel, failures reported in words, and the interrupt check.
#include "app/print/printjob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/printer.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/testing/print.h"
#include "platform/user.h"

namespace {

std::string ItemText(HWND dlg, int id) {
  char text[256] = "";
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}
std::string Title(HWND w) {
  char text[256] = "";
  GetWindowText(w, text, sizeof text);
  return text;
}

// Global because a window procedure is a plain function and has no test object to write to. It
// holds titles from earlier tests until it is cleared.
std::vector<std::string> g_titles;
// Notes each new title in order and passes the message on, so the window's text still changes as
// usual.
LRESULT CALLBACK TitleRecorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) g_titles.push_back(reinterpret_cast<const char*>(lp));
  return DefWindowProc(w, msg, wp, lp);
}

// Each test gets a fresh owner window and a DC for captured printing. Leftovers are cleared before
// capture is switched on, and TearDown fails the test if a queued answer was never used.
struct PrintJobTest : ::testing::Test {
  HWND owner = nullptr;
  PRINTDLG pd;
  HDC dc = nullptr;
  void SetUp() override {
    TestResetWindows();
    TestClearAnswers();
    TestClearPrinting();
    TestCapturePrinting();
    WNDCLASS wc{};
    wc.lpfnWndProc = TitleRecorder;
    wc.lpszClassName = "TestPrintOwner";
    RegisterClass(&wc);
    owner = CreateWindow("TestPrintOwner", "Map", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
    ASSERT_TRUE(PrnRunDialog(owner, &pd, TRUE, TRUE));
    dc = PrnCreateDC(&pd);
    ASSERT_NE(dc, nullptr);
  }
  void TearDown() override {
    PrnRelease(&pd);
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearPrinting();
    TestResetWindows();
  }
  // After a job, whatever its end: no dialog, the owner usable, nothing active.
  void ExpectIdle() {
    EXPECT_EQ(PrintJobDialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(PrintIsActive());
  }
};

TEST_F(PrintJobTest, OnePageJobWithItsStatusLines) {
  ASSERT_EQ(PrintStartJob(owner, dc, "Map print"), 1);
  HWND dlg = PrintJobDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(Title(dlg), "Kestrov: Printing");
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_TRUE(PrintIsActive());
  PrintShowPrinter(&pd);
  EXPECT_FALSE(ItemText(dlg, IDC_PRINT_PRINTER).empty());
  EXPECT_FALSE(ItemText(dlg, IDC_PRINT_PORT).empty());
  PrintShowPageCount(2, 5);
  EXPECT_EQ(ItemText(dlg, IDC_PRINT_PAGE), "2 of 5");
  // A number of zero or below in either place must blank the line. "2 of 5" is written first each
  // time, so an update that did nothing would be noticed.
  for (auto [i, n] : {std::pair{0L, 5L}, {3L, 0L}, {-1L, 4L}}) {
    PrintShowPageCount(2, 5);
    PrintShowPageCount(i, n);
    EXPECT_EQ(ItemText(dlg, IDC_PRINT_PAGE), "") << i << " of " << n;
  }
  PrintSetStatusText(IDC_PRINT_STATUS2, "Drawing grids");
  EXPECT_EQ(ItemText(dlg, IDC_PRINT_STATUS2), "Drawing grids");
  // With no Cancel and no Esc waiting, the poll must let the drawing go on.
  EXPECT_EQ(CheckDrawInterrupt(owner), 0);
  Rectangle(dc, 10, 10, 100, 100);
  EXPECT_EQ(PrintEndJob(owner, dc), 1);
  ExpectIdle();
  ASSERT_EQ(TestPrintedPages().size(), 1u);
  EXPECT_EQ(TestPrintedPages()[0].doc, "Map print");
  EXPECT_TRUE(TestLastMessageBoxes().empty());
  PrintSetStatusText(IDC_PRINT_STATUS1, "late");  // no job: nothing happens
}

TEST_F(PrintJobTest, CancelStopsDrawingAndEndsTheJobSilently) {
  ASSERT_EQ(PrintStartJob(owner, dc, "Map print"), 1);
  EXPECT_TRUE(ABORTPROCPRINTING(dc, 0));
  // The abort procedure is what dispatches the Cancel to the dialog.
  PostMessage(PrintJobDialog(), WM_COMMAND, IDCANCEL, 0);
  // FALSE tells the printing side to stop. By then the dialog is gone and the owner enabled, even
  // before PrintEndJob is called.
  EXPECT_FALSE(ABORTPROCPRINTING(dc, 0));
  EXPECT_EQ(PrintJobDialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(CheckDrawInterrupt(owner), 1);
  // A cancelled job still has to be ended. That counts as success, with no page and no message,
  // because the user asked for it.
  EXPECT_EQ(PrintEndJob(owner, dc), 1);
  ExpectIdle();
  EXPECT_TRUE(TestPrintedPages().empty());
  EXPECT_TRUE(TestLastMessageBoxes().empty());
  // The next job starts with the cancel forgotten.
  ASSERT_EQ(PrintStartJob(owner, dc, "Again"), 1);
  EXPECT_EQ(CheckDrawInterrupt(owner), 0);
  EXPECT_EQ(PrintEndJob(owner, dc), 1);
  EXPECT_EQ(TestPrintedPages().size(), 1u);
  // A drawing loop's poll hears a Cancel pressed while it draws.
  ASSERT_EQ(PrintStartJob(owner, dc, "Third"), 1);
  PostMessage(PrintJobDialog(), WM_COMMAND, IDCANCEL, 0);
  // Here the abort procedure is not called at all, so the poll itself has to dispatch the posted
  // Cancel.
  EXPECT_EQ(CheckDrawInterrupt(owner), 1);
  EXPECT_EQ(PrintEndJob(owner, dc), 1);
  EXPECT_EQ(TestPrintedPages().size(), 1u);
  ExpectIdle();
}

TEST_F(PrintJobTest, DialogIsShownAndItsCancelTakesAClickWhileTheOwnerIsDisabled) {
  // The owner is really shown, and the click goes through the widget instead of a posted command,
  // so a dialog blocked along with its disabled owner would fail here.
  ShowWindow(owner, SW_SHOWNORMAL);
  ASSERT_EQ(PrintStartJob(owner, dc, "Map print"), 1);
  HWND dlg = PrintJobDialog();
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_TRUE(TestWidgetShown(dlg));
  EXPECT_TRUE(TestClickWidget(GetDlgItem(dlg, IDCANCEL)));
  EXPECT_EQ(CheckDrawInterrupt(owner), 1);
  EXPECT_EQ(PrintEndJob(owner, dc), 1);
  ExpectIdle();
  EXPECT_TRUE(TestPrintedPages().empty());
}

TEST_F(PrintJobTest, FailuresAreReportedInWords) {
  // One failing step each. Clearing SP_NOTREPORTED in a spooler code means the user has already
  // been told, so the last case must show no second box.
  struct Case {
    const char* step;
    int result;
    const char* text;     // null: no box
    const char* caption;  // null: the document name
  } cases[] = {
      {"StartDoc", SP_ERROR, "StartDoc Error", nullptr},
      {"StartPage", SP_ERROR, "StartPage Error", nullptr},
      {"EndPage", SP_OUTOFDISK, "Out of disk space for spooling", "EndPage Error"},
      {"EndDoc", SP_ERROR, "General error", "EndDoc Error"},
      {"EndDoc", SP_OUTOFDISK & ~SP_NOTREPORTED, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.result));
    // Starts each case afresh, so the box count below belongs to that case alone.
    TestClearAnswers();
    TestFailPrintStep(c.step, c.result);
    if (c.text) TestAnswerMessageBox(IDOK, c.text);
    // True for the End steps: their failure shows only after a successful start, in PrintEndJob.
    // When a Start step fails, PrintStartJob returns 0 and has already cleaned up, so PrintEndJob
    // is not called.
    bool starts = std::string(c.step).rfind("Start", 0) != 0;
    int started = PrintStartJob(owner, dc, "Doc");
    EXPECT_EQ(started, starts ? 1 : 0);
    if (started) {
      EXPECT_EQ(PrintEndJob(owner, dc), 0);
    }
    ExpectIdle();
    ASSERT_EQ(TestLastMessageBoxes().size(), c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(TestLastMessageBoxes()[0].caption, c.caption ? c.caption : "Doc");
      EXPECT_EQ(TestLastMessageBoxes()[0].style & MB_ICONMASK, MB_ICONERROR);
    }
  }
  // After every failure the DC still takes a job.
  ASSERT_EQ(PrintStartJob(owner, dc, "Doc"), 1);
  EXPECT_EQ(PrintEndJob(owner, dc), 1);
}

// Map printing runs one job per page: each page becomes a file of its own.
TEST_F(PrintJobTest, EachJobWritesItsOwnFile) {
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "kestrov_printjob_files";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The fixture's printer setup is released before pd is filled again, so that TearDown releases
  // only the second one.
  PrnRelease(&pd);
  TestCapturePrinting(true);
  TestAnswerPdfPrintDialog((dir / "map.pdf").string());
  ASSERT_TRUE(PrnRunDialog(owner, &pd, FALSE, TRUE));
  dc = PrnCreateDC(&pd);
  ASSERT_NE(dc, nullptr);
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(PrintStartJob(owner, dc, "Kestrov Map"), 1);
    Rectangle(dc, 100, 100, 100 + 100 * page, 200);
    EXPECT_EQ(PrintEndJob(owner, dc), 1);
  }
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files.push_back(e.path().filename().string());
  // Directory order is unspecified. After sorting, "map-2.pdf" comes before "map.pdf", because '-'
  // sorts before '.'.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"map-2.pdf", "map.pdf"}));
  EXPECT_EQ(TestPrintedPages().size(), 2u);
  std::filesystem::remove_all(dir);
}

TEST(PrintSpoolerErrorText, Words) {
  EXPECT_STREQ(PrintSpoolerErrorText(SP_APPABORT), "Aborted by print-cancel function");
  EXPECT_STREQ(PrintSpoolerErrorText(SP_USERABORT), "Terminated by user with Print Manager");
  EXPECT_STREQ(PrintSpoolerErrorText(SP_OUTOFMEMORY), "Insufficient memory for spooling");
  EXPECT_STREQ(PrintSpoolerErrorText(-9), "Unknown error");
  // Null means that nothing should be shown, as the failure was already reported; an unknown code
  // still gets words.
  EXPECT_EQ(PrintSpoolerErrorText(SP_APPABORT & ~SP_NOTREPORTED), nullptr);
}

TEST_F(PrintJobTest, EscapeFlashesTheTitleAndInterruptsOnce) {
  g_titles.clear();
  DWORD start = GetTickCount();
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(CheckDrawInterrupt(owner), 1);
  // The notice must stay up long enough to be read, so the call itself takes at least 200 ms
  // before it puts the old title back.
  EXPECT_GE(GetTickCount() - start, 200u);
  EXPECT_EQ(g_titles, (std::vector<std::string>{">>>>>>>>>> INTERRUPTED <<<<<<<<<<", "Map"}));
  EXPECT_EQ(Title(owner), "Map");
  EXPECT_EQ(CheckDrawInterrupt(owner), 0);
  PostMessage(owner, WM_KEYDOWN, 'A', 0);
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  // Each poll takes one key from the queue, so the Esc behind 'A' is found only by the next call.
  EXPECT_EQ(CheckDrawInterrupt(owner), 0);  // 'A' was taken, not ESC
  EXPECT_EQ(CheckDrawInterrupt(owner), 1);
}

}  // namespace
