// Stacked-profile sets and export: spec files as a table and as damaged fixtures (with a
// byte-mutation sweep), the print dialog's fit and checks, a set printed as one PDF file per
// section read back by poppler, the kept print options on the page, the export's proposed
// names and written text (golden, and read back by numpy against the struct-based reader),
// the order and background dialogs, and print and export from a window of the sample survey.
#include "survey_lines/stp_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapdraw.h"
#include "app/startup/config.h"
#include "library/printer.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/testing/print.h"
#include "platform/user.h"
#include "resources/map_ids.h"
#include "resources/stp_print_ids.h"
#include "survey_lines/stp_draw_private.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"
#include "tests/survey_lines/stp_fixture.h"

namespace {

// Tests the path from a spec text to paper or to an export file. The parser tests work on text
// alone, against the record counts of three imaginary lines; the others compile a survey or load
// the sample one before they call the code under test. Dialogs, message boxes and the printer are
// answered by queued replies, so a reply has to be set up before the call that opens its dialog.
// Printed pages and exported rows are read back by outside programs and compared with figures
// worked out from the survey's spacing.
const std::vector<int> kRecords = {800, 300, 500};
const std::string kSldStructFolder = std::string(KESTROV_TEST_DATA) + "/sld";

// Reads in binary so that carriage returns and other odd bytes reach the parser unchanged. A file
// that cannot be opened comes back as an empty string.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KESTROV_TEST_DATA) + "/stpspec/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Describe(const StpSpec& spec) {
  std::ostringstream o;
  o << spec.maps << " maps";
  for (const StpSpecSection& s : spec.sections) {
    o << " | " << s.title << ":";
    for (const StpSpecNode& n : s.nodes)
      o << " " << n.line << "[" << n.first << "," << n.last << "]";
  }
  return o.str();
}

TEST(StpSpecParse, AcceptedFiles) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"the tool's form, no final line end", Fixture("tool_form.stp"),
       "1 maps | Map sheet 12: 0[0,799] 1[0,299] | Map sheet 12: 2[4,399]"},
      {"titles only", Fixture("titles_only.stp"), "2 maps"},
      {"equal keys across maps are new sections",
       "\"A\"\n1 5 1 2\n-1 -1 -1 -1\n  'B'  \n2 5 3 4\r\n", "2 maps | A: 0[0,1] | B: 1[2,3]"},
      {"the end of file ends the map; comments and blanks anywhere",
       "T\n\n; c\n3 1 1 500 trailing words\n  ! c\n3 2 2 2", "1 maps | T: 2[0,499] | T: 2[1,1]"},
      {"a key returning later starts a section again", "T\n1 1 1 1\n2 2 1 1\n3 1 1 1\n",
       "1 maps | T: 0[0,0] | T: 1[0,0] | T: 2[0,0]"},
      {"the terminator's other numbers are not checked", "T\n1 1 1 1\n99 -1 0 0\n",
       "1 maps | T: 0[0,0]"},
      {"nothing at all", "", "0 maps"},
  };
  for (const Case& c : cases) {
    StpSpec spec;
    StpSpecError e;
    EXPECT_TRUE(StpParseSpec(c.text, kRecords, &spec, &e)) << c.what << ": " << e.message;
    EXPECT_EQ(Describe(spec), c.expected) << c.what;
  }
}

TEST(StpSpecParse, RefusedFilesNameTheMessageAndTheFileLine) {
  struct Case {
    const char* fixture;
    const char* message;
    long line;
  } cases[] = {
      {"past_end.stp", "Invalid record number(s) for line", 2},
      {"reversed.stp", "Invalid record number(s) for line", 2},
      {"not_numbers.stp", "Read error on line number & record limits", 3},
      {"huge.stp", "Read error on line number & record limits", 2},
      {"junk.stp", "Read error on line number & record limits", 2},
      {"bad_line.stp", "Invalid line (subscript)", 2},
      {"long_line.stp", "Line too long", 2},
  };
  for (const Case& c : cases) {
    StpSpec spec;
    StpSpecError e;
    EXPECT_FALSE(StpParseSpec(Fixture(c.fixture), kRecords, &spec, &e)) << c.fixture;
    EXPECT_EQ(e.message, c.message) << c.fixture;
    EXPECT_EQ(e.fileLine, c.line) << c.fixture;
    EXPECT_TRUE(spec.sections.empty()) << c.fixture;
  }
  // Records 1 to 1000 of a line of 800: the figures of the "npt" box count from 0.
  StpSpec spec;
  StpSpecError e;
  ASSERT_FALSE(StpParseSpec(Fixture("past_end.stp"), kRecords, &spec, &e));
  EXPECT_TRUE(e.badRange);
  EXPECT_EQ(e.first, 0);
  EXPECT_EQ(e.last, 999);
  EXPECT_EQ(e.line, 0);
  EXPECT_EQ(e.records, 800);
  // The offending row is kept as typed, in the file's own counting from 1, while first, last and
  // line above have already been moved down by one.
  EXPECT_EQ(e.text, "1 10 1 1000");
}

// Every byte of a good file changed, dropped or doubled: each result is either a spec whose
// nodes lie inside their lines or a refusal naming a line of the file.
TEST(StpSpecParse, MutatedBytesAreRefusedOrSound) {
  const std::string good = Fixture("tool_form.stp");
  // One more than the newlines, because the last row may lack a line end. A mutation can add at
  // most one newline, hence the limit of lines + 1 on the reported row below.
  const long lines = 1 + long(std::count(good.begin(), good.end(), '\n'));
  std::mt19937 random(17);
  int refused = 0, accepted = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    for (int kind = 0; kind < 4; ++kind) {
      std::string t = good;
      if (kind == 0) t[i] = char(random() & 0xff);
      if (kind == 1) t.erase(i, 1);
      if (kind == 2) t.insert(i, 1, t[i]);
      // Characters that matter to this format: sign, digit, row end, quote and NUL. The NUL
      // written in the literal is its fifth character, so % 5 can pick it.
      if (kind == 3) t[i] = "-9\n'\0"[random() % 5];
      StpSpec spec;
      StpSpecError e;
      if (StpParseSpec(t, kRecords, &spec, &e)) {
        ++accepted;
        for (const StpSpecSection& s : spec.sections)
          for (const StpSpecNode& n : s.nodes) {
            ASSERT_GE(n.line, 0);
            ASSERT_LT(n.line, int(kRecords.size()));
            ASSERT_LE(0, n.first);
            ASSERT_LE(n.first, n.last);
            ASSERT_LT(n.last, kRecords[size_t(n.line)]);
          }
      } else {
        ++refused;
        ASSERT_FALSE(e.message.empty());
        ASSERT_GE(e.fileLine, 1);
        ASSERT_LE(e.fileLine, lines + 1);
        ASSERT_TRUE(spec.sections.empty());
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

TEST(StpPrintRoundScale, NearestWholeDenominatorUnlessNotPositive) {
  // A half goes up, 2.5 to 3. 0.3 would round to 0, which is no usable denominator, so it comes
  // back unrounded, as does -5.
  const float cases[][2] = {{2.4f, 2}, {2.5f, 3}, {49999.6f, 50000}, {0.3f, 0.3f}, {-5, -5}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(PrintRoundScale(c[0]), c[1]) << c[0];
}

TEST(StpXldName, ProposedNames) {
  // In these cases up to three characters of the survey's name stand before a short line name, all
  // in lower case: "1050" in survey.sld gives "sur" + "1050". The names of eight and ten
  // characters get no prefix. Characters unfit for a file name drop out of the line name, so "L
  // 1.5" contributes "l15".
  const char* cases[][3] = {
      {"1050", "survey.sld", "sur1050.xld"},
      {"ABCDEFGH", "survey.sld", "abcdefgh.xld"},
      {"LONGNAME99", "survey.sld", "longname99.xld"},
      {"12345", "ab.sld", "ab12345.xld"},  // never the dot of a short name
      {"L 1.5", "Survey.SLD", "surl15.xld"},
      {"a/b*c", "x.sld", "xabc.xld"},
      {"(7)-@", "q~r.sld", "q~r(7)-@.xld"},
  };
  for (const auto& c : cases) EXPECT_EQ(StpXldDefaultName(c[0], c[1]), c[2]) << c[0] << " " << c[1];
  std::string kept = "a b.c/d_^$~!#%&-{}()@'`\"e";
  StrKeepFileNameChars(&kept);
  EXPECT_EQ(kept, "abcd_^$~!#%&-{}()@'`e");
}

TEST(StpOrderRows, RowsAndMoves) {
  // Five variables in the fixture's slot order. An order list holds slot numbers, and a negative
  // one means that the variable is superimposed on a plotted one above it: -4 is Count drawn over
  // Field. Slot 0 could not carry the mark, but it holds X.
  std::vector<SldVariable> t(5);
  const char* names[] = {"X", "Y", "Field", "Altitude", "Count"};
  const char* units[] = {"m", "m", "nT", " ", "c"};
  for (int i = 0; i < 5; ++i) {
    std::snprintf(t[size_t(i)].shortName, kSldTextSize, "%s", names[i]);
    std::snprintf(t[size_t(i)].units, kSldTextSize, "%s", units[i]);
    t[size_t(i)].stacked = 1;
  }
  t[3].stacked = 0;
  // Count superimposed below the unplotted Altitude names Field, the nearest plotted above.
  EXPECT_EQ(StpOrderRows(t.data(), {2, 3, -4}),
            (std::vector<std::string>{"Field (nT)", "not plotted  (Altitude)",
                                      "Count (c)\t(superimpose on 'Field')"}));
  // Here the unplotted Altitude itself is superimposed, and slot 9 lies past the five variables;
  // it still gets a row, with "?" for its name.
  EXPECT_EQ(StpOrderRows(t.data(), {2, -3, 9}),
            (std::vector<std::string>{"Field (nT)",
                                      "not plotted  (Altitude)\t(superimpose on "
                                      "'Field')",
                                      "not plotted  (?)"}));
  // Up from the second row: the superimposed slot may not stay superimposed on the first.
  std::vector<int> order = {2, -4, 3};
  EXPECT_TRUE(StpOrderMove(&order, 1, -1));
  EXPECT_EQ(order, (std::vector<int>{4, 2, 3}));
  // The first row cannot go up nor the last one down; the call returns false and leaves the order
  // as it was, which the last check relies on.
  EXPECT_FALSE(StpOrderMove(&order, 0, -1));
  EXPECT_FALSE(StpOrderMove(&order, 2, 1));
  EXPECT_TRUE(StpOrderMove(&order, 1, 1));
  EXPECT_EQ(order, (std::vector<int>{4, 3, 2}));
}

// ---- On a compiled survey.

class StpSetTest : public StpSurveyTest {
 protected:
  StpSetTest() : StpSurveyTest("stpset") {}
  void SetUp() override {
    StpSurveyTest::SetUp();
    ConfigSetDefaults(&Config());
    TestClearPrinting();
    TestClearDialogScripts();
  }
  void TearDown() override {
    // A script still queued means that a dialog the test counted on was never opened. This has to
    // be checked before the clearing below empties the queue.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearDialogScripts();
    TestClearPrinting();
    StpSurveyTest::TearDown();
  }
  // The profile width of A4 across with no margins.
  float PageWidth() {
    PRINTDLG pd;
    // A page 297 mm wide and 210 mm high. The answer is queued here and used up by PrnRunDialog on
    // the next line, so this helper should be called while no other print answer is waiting.
    TestAnswerPdfPrintDialog((root_ / "probe.pdf").string(), 297, 210);
    EXPECT_TRUE(PrnRunDialog(nullptr, &pd, FALSE, TRUE));
    HDC dc = PrnCreateDC(&pd);
    EXPECT_NE(dc, nullptr);
    int page[2];
    PrintGetPageSizeMm(dc, &page[0], &page[1]);
    StpScale zero;
    zero.leftMargin = zero.rightMargin = zero.topMargin = zero.bottomMargin = 0;
    // StpComputeLayout takes the paper size but no margins, so the zero margins are handed over
    // through the shared scale first.
    StpSetScale(zero);
    StpLayout layout;
    const FdlEntry* e = FdlGetEntry(FdlFindType(kFileSld));
    EXPECT_TRUE(StpComputeLayout(dc, static_cast<const SldVariable*>(e->firstTable),
                                 static_cast<const SldHeader*>(e->state)->variables, float(page[0]),
                                 float(page[1]), &layout));
    PrnRelease(&pd);
    return layout.profileWidth;
  }
  static std::string Field(HWND dlg, int id) {
    char text[64] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
  }
  // Lines of 800, 300 and 500 records; grid lines 10, 10 and 20.
  void LoadThree() {
    // Records lie 25 m apart along y, so a line of n records is (n - 1) x 25 m long: 19975 m, 7475
    // m and 12475 m.
    Load({StpLineOf("L10", 10, 500000, 3000000, 0, 25, 800),
          StpLineOf("L20", 10, 501000, 3000000, 0, 25, 300),
          StpLineOf("L30", 20, 502000, 3000000, 0, 25, 500)});
  }
  std::string Tool(const std::vector<std::string>& args) {
    ToolRun run = RunOutsideTool(args);
    EXPECT_TRUE(run.ok) << args[0] << " did not run";
    return run.out;
  }
};

TEST_F(StpSetTest, DamagedFileIsReportedOnceWithTheOfferToEdit) {
  LoadThree();
  const std::string path = Write("bad.stp", Fixture("past_end.stp"));
  // The box for the bad range comes before the general one and shows the figures counted from 0,
  // so records 1 to 1000 appear as 0.999.
  TestAnswerMessageBox(IDOK, "[0.999] i=0 n=800");
  TestAnswerMessageBox(IDNO,
                       "Invalid record number(s) for line\nLine 2: 1 10 1 1000\n"
                       "Do you want to edit file\n" +
                           path + " ?");
  StpSpec spec;
  EXPECT_FALSE(StpReadSpecFile(nullptr, path.c_str(), &spec));
  ASSERT_EQ(TestLastMessageBoxes().size(), 2u);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, "npt");
  EXPECT_EQ(TestLastMessageBoxes()[1].caption, "Error in stacked profile spec file");
}

TEST_F(StpSetTest, TitlesOnlyHaveNoSections) {
  LoadThree();
  const std::string path = Write("empty.stp", Fixture("titles_only.stp"));
  TestAnswerFileDialog({path});
  TestAnswerMessageBox(IDOK, "There are no stacked profile sections");
  StpPrintSpecSet(nullptr);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, path);
  EXPECT_EQ(TestPendingPrintAnswers(), 0);
}

// Three sections, each a job of its own: three one-page PDF files, all at the scale fitted to
// the longest section, which just fits the profile width.
TEST_F(StpSetTest, ThreeSectionsPrintAsThreePdfFiles) {
  LoadThree();
  const std::string path = Write("set.stp",
                                 "! two maps\n'North sheet'\n1 10 1 800\n2 10 1 300\n3 20 1 200\n"
                                 "-1 -1 -1 -1\n\"South sheet\"\n3 20 201 500\n-1 -1 -1 -1\n");
  const std::string pdf = (root_ / "set.pdf").string();
  TestAnswerFileDialog({path});
  TestAnswerMessageBox(IDYES,
                       "3 stacked profile sections (2 maps)\n>>>Note: the paper tray MUST "
                       "contain 3 pieces of paper!<<<");
  TestAnswerPdfPrintDialog(pdf, 297, 210);
  TestScriptDialog(IDD_STP_PRINT, TestDialogScript().Press(IDC_STP_SETUP).Press(IDOK));
  StpPrintSpecSet(nullptr);
  ASSERT_FALSE(TestDialogsSeen().empty());
  EXPECT_EQ(TestDialogsSeen().back().caption,
            "Print Layout for Longest Stacked Profile of Set (1 of 3)");
  // Listed before PageWidth is called, as that helper names a probe.pdf in the same folder.
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(root_))
    if (f.path().extension() == ".pdf") files.push_back(f.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  // A set, so that equal scale texts fall together: a size of 1 at the end proves that the three
  // pages share one scale.
  std::set<std::string> scales;
  std::string titles;
  for (const std::string& f : files) {
    const std::string info = Tool({"pdfinfo", f});
    int pages = 0;
    const size_t p = info.find("Pages:");
    ASSERT_NE(p, std::string::npos);
    std::sscanf(info.c_str() + p, "Pages: %d", &pages);
    EXPECT_EQ(pages, 1) << f;
    const std::string text = Tool({"pdftotext", "-layout", f, "-"});
    const size_t at = text.find("Scale 1: ");
    ASSERT_NE(at, std::string::npos) << f;
    // The layout output separates columns by runs of spaces, while the grouped number holds single
    // ones, as in "50 000"; two spaces therefore mark the end of the scale.
    scales.insert(text.substr(at, text.find("  ", at) - at));
    titles += text.find("North sheet") != std::string::npos ? "N" : "";
    titles += text.find("South sheet") != std::string::npos ? "S" : "";
  }
  EXPECT_EQ(scales.size(), 1u);
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, "NNS");
  // Line L10 runs 799 x 25 m; the profile width of the same paper with no margins.
  const float width = PageWidth();
  // "Scale 1: 25 000" collapses to "125000", and dropping the first digit leaves 25000.
  std::string digits;
  for (char c : *scales.begin())
    if (c >= '0' && c <= '9') digits += c;
  const double n = std::stod(digits.substr(1));  // past the "1" of "1:"
  // Ground length in mm over n is the length on paper. The fit uses the rounded denominator + 1:
  // rounding moves it by at most 0.5, so n is above the exact value and the line fits, while n - 2
  // is below it and the line would be too long.
  EXPECT_LE(799 * 25 * 1000 / n, width);
  EXPECT_GT(799 * 25 * 1000 / (n - 2), width);
}

// Fit gives the rounded denominator + 1 for the shown range; bad scales and margins are
// refused with the old value kept; every opening starts with zero margins.
TEST_F(StpSetTest, PrintDialogFitsAndChecksItsFields) {
  LoadThree();
  StpLineSet* set = StpBuildLineList(2);  // L30: 499 x 25 m
  ASSERT_NE(set, nullptr);
  // Measured before the answers below are queued, because PageWidth uses a print answer of its
  // own.
  const float width = PageWidth();
  const float expected = PrintRoundScale(499 * 25 * 1000.0f / width) + 1;
  std::string fitted, left, scale, top;
  TestAnswerPdfPrintDialog((root_ / "one.pdf").string(), 297, 210);
  // The three boxes match the three bad entries of the script in turn: a left margin of 600 on a
  // page 297 mm wide, a scale of 0, and a top margin that takes 205 of the 210 mm height.
  TestAnswerMessageBox(IDOK, "Invalid margin");
  TestAnswerMessageBox(IDOK, "Invalid map scale");
  TestAnswerMessageBox(IDOK, "Invalid margin");  // no room left for the panels
  // Each bad entry is followed by Fit, which triggers the check, and then by a read of the field
  // to see the old value back. The last entry is valid and goes straight to OK, so the margin is
  // taken without another fit.
  TestScriptDialog(IDD_STP_PRINT, TestDialogScript()
                                      .Press(IDC_STP_SETUP)
                                      .Call([&](HWND dlg) { fitted = Field(dlg, IDC_STP_SCALE); })
                                      .SetText(IDC_STP_LEFT, "600")
                                      .Press(IDC_STP_FIT)
                                      .Call([&](HWND dlg) { left = Field(dlg, IDC_STP_LEFT); })
                                      .SetText(IDC_STP_SCALE, "0")
                                      .Press(IDC_STP_FIT)
                                      .Call([&](HWND dlg) { scale = Field(dlg, IDC_STP_SCALE); })
                                      .SetText(IDC_STP_TOP, "205")
                                      .Press(IDC_STP_FIT)
                                      .Call([&](HWND dlg) { top = Field(dlg, IDC_STP_TOP); })
                                      .SetText(IDC_STP_LEFT, "12.5")
                                      .Press(IDOK));
  FloatRange r;
  StpGetRangeExtent(*set, &r);
  StpScale job;
  // The margin of 30 given here must not show in the dialog: the left field is later read back as
  // 0.
  job.xOrigin = r.min, job.xEnd = r.max, job.leftMargin = 30;
  PRINTDLG pd;
  ASSERT_TRUE(StpPrintDialog(nullptr, *set, nullptr, &pd, &job));
  EXPECT_NE(pd.hDC, nullptr);
  PrnRelease(&pd);
  EXPECT_EQ(std::stof(fitted), expected);
  EXPECT_EQ(std::stof(left), 0);
  EXPECT_EQ(std::stof(scale), expected);
  EXPECT_EQ(std::stof(top), 0);
  // Still the fitted scale, although the new left margin makes the profile area narrower: OK does
  // not fit again.
  EXPECT_EQ(job.scale, expected);
  EXPECT_EQ(job.leftMargin, 12.5f);
  EXPECT_EQ(job.rightMargin, 0);
  // Cancel Print returns nothing.
  TestScriptDialog(IDD_STP_PRINT, TestDialogScript().Press(IDCANCEL));
  EXPECT_FALSE(StpPrintDialog(nullptr, *set, nullptr, &pd, &job));
  StpFreeLineList(set);
}

// The preview paints itself: the page on blue with a sketch of the panels in white.
TEST_F(StpSetTest, PrintDialogShowsThePreview) {
  LoadThree();
  StpLineSet* set = StpBuildLineList(2);
  ASSERT_NE(set, nullptr);
  TestAnswerPdfPrintDialog((root_ / "one.pdf").string(), 297, 210);
  int blue = 0, white = 0, width = 0;
  TestScriptDialog(IDD_STP_PRINT, TestDialogScript()
                                      .Press(IDC_STP_SETUP)
                                      .Call([&](HWND dlg) {
                                        // Painting waits in the message queue; without pumping,
                                        // the capture could come before the preview has drawn
                                        // itself.
                                        TestPumpMessages();
                                        TestImage img =
                                            TestCaptureWindow(GetDlgItem(dlg, IDC_STP_PREVIEW));
                                        width = img.width;
                                        for (int y = 0; y < img.height; ++y)
                                          for (int x = 0; x < img.width; ++x) {
                                            blue += img.ColourAt(x, y) == RGB(0, 0, 255);
                                            white += img.ColourAt(x, y) == RGB(255, 255, 255);
                                          }
                                      })
                                      .Press(IDCANCEL));
  FloatRange r;
  StpGetRangeExtent(*set, &r);
  StpScale job;
  job.xOrigin = r.min, job.xEnd = r.max;
  PRINTDLG pd;
  EXPECT_FALSE(StpPrintDialog(nullptr, *set, nullptr, &pd, &job));
  EXPECT_GT(width, 0);
  EXPECT_GT(blue, 1000);
  EXPECT_GT(white, 50);
  StpFreeLineList(set);
}

// The kept options: "Print 'scale'" unchecked leaves the scale text off the page (the bar
// stays); "Plot background colour" fills the page with the profile background.
TEST_F(StpSetTest, KeptOptionsReachThePage) {
  LoadThree();
  StpLineSet* set = StpBuildLineList(2);
  ASSERT_NE(set, nullptr);
  Config().profileBackground = RGB(255, 255, 0);
  // A copy, because StpPrintKeptOptions gives access to shared options that outlast the test; they
  // are written back at the end.
  const StpPrintOptions kept = StpPrintKeptOptions();
  // The two runs switch the options in opposite ways, so each is seen both on and off, and a
  // mix-up of the two would fail.
  struct Case {
    BOOL printScale, background;
  } cases[] = {{TRUE, FALSE}, {FALSE, TRUE}};
  for (const Case& c : cases) {
    StpPrintKeptOptions().printScale = c.printScale;
    StpPrintKeptOptions().background = c.background;
    const std::string pdf = (root_ / ("opt" + std::to_string(c.printScale) + ".pdf")).string();
    TestAnswerPdfPrintDialog(pdf, 297, 210);
    PRINTDLG pd;
    ASSERT_TRUE(PrnRunDialog(nullptr, &pd, FALSE, TRUE));
    ASSERT_NE(PrnCreateDC(&pd), nullptr);
    FloatRange r;
    StpGetRangeExtent(*set, &r);
    StpScale job;
    job.scale = 50000, job.xOrigin = r.min, job.xEnd = r.max;
    EXPECT_EQ(StpPrintJobs(nullptr, &pd, job, {set}, {"Options"}), 1);
    PrnRelease(&pd);
    const std::string text = Tool({"pdftotext", "-layout", pdf, "-"});
    EXPECT_EQ(text.find("Scale 1: 50 000") != std::string::npos, bool(c.printScale));
    EXPECT_NE(text.find("Options"), std::string::npos);
    // The middle of the page's top: yellow only with the background.
    const std::string ppm = Tool({"pdftoppm", "-r", "10", pdf});
    int w = 0, h = 0, maxval = 0, consumed = 0;
    // The image comes on standard output as binary PPM. %n stores the header length and does not
    // count as a field, hence 3. One whitespace byte follows the maximum value, which is the + 1
    // below.
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed), 3);
    // Three bytes a pixel, row by row. At 10 dots an inch the page is about 117 by 83 pixels, so
    // this is row 8, column 58.
    const size_t at = size_t(consumed + 1) + 3 * (size_t(h / 10) * size_t(w) + size_t(w / 2));
    ASSERT_LT(at + 2, ppm.size());
    // Yellow has a low blue byte where white paper has a high one. The cast is needed where char
    // is signed: a byte of 255 would otherwise compare as -1.
    const bool yellow = (unsigned char)ppm[at + 2] < 100 && (unsigned char)ppm[at] > 200;
    EXPECT_EQ(yellow, bool(c.background));
  }
  StpPrintKeptOptions() = kept;
  StpFreeLineList(set);
}

TEST_F(StpSetTest, NoAnswerPrintsNothing) {
  LoadThree();
  const std::string path = Write("set.stp", Fixture("tool_form.stp"));
  TestAnswerFileDialog({path});
  TestAnswerMessageBox(IDNO, "2 stacked profile sections (1 maps)");
  StpPrintSpecSet(nullptr);
  EXPECT_EQ(TestPrintDialogsSeen().size(), 0u);
}

// ---- Export.

class StpXldTest : public StpSurveyTest {
 protected:
  StpXldTest() : StpSurveyTest("stpxld") {}
  // Field and the four-sample count plotted; the altitude not.
  StpLineSet* Build() {
    // Both lines carry grid line number 7 and the fixture merges equal numbers, so one list holds
    // two nodes. The first runs at a slant and the second southwards, so the rows cover changing
    // eastings and falling northings.
    FdlEntry* e = Load({StpLineOf("1050", 7, 500000.5, 5234567.8, 0.5, 25.1, 30),
                        StpLineOf("B", 7, 501000, 5234000, 0, -25, 25)});
    // Two plotted channels give eight columns: record number, one Field value, four Count samples,
    // X and Y.
    Vars(e)[2].stacked = 1, Vars(e)[3].stacked = 0, Vars(e)[4].stacked = 1;
    StpLineSet* set = StpBuildLineList(0);
    EXPECT_NE(set, nullptr);
    EXPECT_EQ(set->nodes.size(), 2u);
    return set;
  }
};

TEST_F(StpXldTest, ZoomedLineAndHiddenLineGolden) {
  StpLineSet* set = Build();
  ASSERT_NE(set, nullptr);
  // Bounds are 0-based and inclusive, so 10 to 12 is three records.
  set->nodes[0].firstRecord = 10, set->nodes[0].lastRecord = 12;
  set->nodes[1].firstRecord = -1, set->nodes[1].lastRecord = -1;
  const std::string out = (root_ / "Out.XLD").string();
  std::string reason;
  ASSERT_TRUE(StpWriteXld(*set, out, nullptr, &reason)) << reason;
  const std::string got = Read(out);
  const std::string golden = Fixture("zoomed.xld");
  EXPECT_EQ(got, golden);
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
  StpFreeLineList(set);
}

// numpy reads the rows back: 11 rows for records 10 to 20, the fiducials, and every X and Y
// the same float as in the survey's source text.
TEST_F(StpXldTest, NumpyReadsTheRowsBackToTheSameFloats) {
  StpLineSet* set = Build();
  ASSERT_NE(set, nullptr);
  set->nodes[0].firstRecord = 10, set->nodes[0].lastRecord = 20;
  set->nodes[1].firstRecord = 0, set->nodes[1].lastRecord = 24;
  const std::string out = (root_ / "both.xld").string();
  std::string reason;
  ASSERT_TRUE(StpWriteXld(*set, out, nullptr, &reason)) << reason;
  // The expected rows come from the survey file read on its own (the struct-based reader).
  const std::string script =
      "import sys, numpy as np\n"
      "sys.path.insert(0, sys.argv[3])\n"
      "import sld_struct\n"
      "rows = [l for l in open(sys.argv[1]) if l[:1].isdigit()]\n"
      "a = np.genfromtxt(rows, delimiter=',', dtype=np.float64)\n"
      "s = sld_struct.read(sys.argv[2])\n"
      "want = []\n"
      "for i, first, last in ((0, 10, 20), (1, 0, 24)):\n"
      "    l = s['lines'][i]\n"
      "    for r in range(first, last + 1):\n"
      "        row = [l['start'] + r]\n"
      "        for k in (2, 4, 0, 1):\n"
      "            m = s['variables'][k]['rate']\n"
      "            row += l['values'][k][r * m:(r + 1) * m]\n"
      "        want.append(row)\n"
      "want = np.array(want, dtype=np.float64)\n"
      "print(a.shape, int(a[0, 0]), int(a[11, 0]))\n"
      "print(bool((a[:, 0] == want[:, 0]).all()), "
      "bool((np.float32(a[:, 1:]) == np.float32(want[:, 1:])).all()))\n";
  // The arguments are the export, the compiled survey and the folder of the reader module. Lines
  // that start with a digit are data rows. The expected columns take variables 2, 4, 0 and 1, that
  // is Field, Count, X and Y, with as many values a record as the variable's rate, so record 10 of
  // Count takes samples 40 to 43.
  const std::string py = Write("check.py", script);
  ToolRun run = RunOutsideTool(
      {"/usr/bin/python3", py, out, (root_ / "survey.sld").string(), kSldStructFolder});
  ASSERT_TRUE(run.ok) << "python3-numpy did not run";
  // 11 + 25 rows of eight columns. The record number adds the line's start of 1 to the 0-based
  // record, so the first row shows 11; row 11 is the first of the second line and shows 1. Values
  // are compared as 32-bit floats, since the decimal text need not match in 64 bits.
  EXPECT_EQ(run.out, "(36, 8) 11 1\nTrue True\n");
  StpFreeLineList(set);
}

TEST_F(StpXldTest, CancelledExportKeepsTheOldFile) {
  StpLineSet* set = Build();
  ASSERT_NE(set, nullptr);
  const std::string out = Write("old.xld", "the old export\n");
  int calls = 0;
  std::string reason;
  // The callback lets four calls pass and returns FALSE on the fifth, which ends the export
  // partway.
  EXPECT_FALSE(StpWriteXld(
      *set, out, [&]() -> BOOL { return ++calls < 5; }, &reason));
  EXPECT_EQ(reason, "cancelled");
  EXPECT_EQ(Read(out), "the old export\n");
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
  // A folder that does not exist: refused, nothing made.
  EXPECT_FALSE(StpWriteXld(*set, (root_ / "no" / "x.xld").string(), nullptr, &reason));
  StpFreeLineList(set);
}

}  // namespace

namespace {

// The build's sample set against the build's sample survey: one map, four sections, the grid
// line flown in two pieces as one section of two.
class StpSampleSetTest : public StpSurveyTest {
 protected:
  StpSampleSetTest() : StpSurveyTest("stpsample") {}
};

TEST_F(StpSampleSetTest, TheSampleSetReadsAgainstTheSampleSurvey) {
  const std::string samples = KESTROV_SAMPLES_DIR;
  ASSERT_TRUE(FdlAddFile(nullptr, (samples + "/demo.sld").c_str(), "", FALSE, 0));
  StpSpec spec;
  ASSERT_TRUE(StpReadSpecFile(nullptr, (samples + "/demo.stp").c_str(), &spec));
  EXPECT_EQ(spec.maps, 1);
  ASSERT_EQ(spec.sections.size(), 4u);
  EXPECT_EQ(spec.sections[3].nodes.size(), 2u);
  for (const StpSpecSection& s : spec.sections) EXPECT_EQ(s.title, "Sample survey, map sheet 1");
}

}  // namespace

namespace {

// Dialogs 250 and 217 on the compiled survey (Field, Altitude, Count in slots 2, 3, 4).
class StpOrderDialogTest : public StpSurveyTest {
 protected:
  StpOrderDialogTest() : StpSurveyTest("stporder") {}
  void SetUp() override {
    StpSurveyTest::SetUp();
    TestClearDialogScripts();
    entry_ = Load({StpLineOf("A", 7, 500000, 3000000, 0, 25, 20)});
    // Order starts as the slot numbers, all positive, so the list opens as Field, Altitude, Count
    // with nothing superimposed.
    for (int k = 2; k <= 4; ++k) Vars(entry_)[k].stacked = 1, Vars(entry_)[k].order = short(k);
    // Cleared so that a mark found later comes from the dialog under test and not from this
    // preparation.
    entry_->firstChanged = 0;
  }
  void TearDown() override {
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearDialogScripts();
    StpBackgroundDisplayType() = 2;
    StpSurveyTest::TearDown();
  }
  static std::string Text(HWND dlg, int id) {
    char t[128] = {};
    GetDlgItemText(dlg, id, t, sizeof t);
    return t;
  }
  static std::string Row(HWND dlg, int row) {
    char t[256] = {};
    // LB_GETTEXT takes no buffer size, so the buffer has to be larger than the longest row. For a
    // row that does not exist the text stays empty.
    SendDlgItemMessage(dlg, IDC_STO_LIST, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(t));
    return t;
  }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }
  FdlEntry* entry_ = nullptr;
};

TEST_F(StpOrderDialogTest, SuperimposeRemoveAndMove) {
  std::vector<std::string> seen;
  // Takes one snapshot: the first two rows, the label of the superimpose button, and one letter
  // each for the enabled Superimpose, Up and Down buttons, with a dash for a disabled one.
  auto state = [&](HWND dlg) {
    seen.push_back(Row(dlg, 0) + "|" + Row(dlg, 1) + "|" + Text(dlg, IDC_STO_SUPERIMPOSE) + "|" +
                   (Enabled(dlg, IDC_STO_SUPERIMPOSE) ? "S" : "-") +
                   (Enabled(dlg, IDC_STO_UP) ? "U" : "-") +
                   (Enabled(dlg, IDC_STO_DOWN) ? "D" : "-"));
  };
  // Superimpose is pressed, undone by a double click and pressed again, so that Up then meets a
  // superimposed row. The script runs inside StpEditOrder and so has to be queued before that
  // call.
  TestScriptDialog(IDD_STP_ORDER, TestDialogScript()
                                      .Call(state)
                                      .Select(IDC_STO_LIST, 0)
                                      .Call(state)
                                      .Select(IDC_STO_LIST, 1)
                                      .Press(IDC_STO_SUPERIMPOSE)
                                      .Call(state)
                                      .DoubleClick(IDC_STO_LIST, 1)
                                      .Call(state)
                                      .Press(IDC_STO_SUPERIMPOSE)
                                      .Press(IDC_STO_UP)
                                      .Call(state)
                                      .Press(IDOK));
  EXPECT_EQ(StpEditOrder(nullptr, entry_), 1);
  // Without a selection the three buttons are disabled. The first row can only go down, for it has
  // nothing above it to pass or to lie on.
  const std::vector<std::string> expected = {
      "Field (nT)|Altitude (m)|&Superimpose on variable above|---",
      "Field (nT)|Altitude (m)|&Superimpose on variable above|--D",
      "Field (nT)|Altitude (m)\t(superimpose on 'Field')|&Remove superposition|SUD",
      "Field (nT)|Altitude (m)|&Superimpose on variable above|SUD",
      // Up took the superimposed Altitude to the first row, where it cannot stay superimposed.
      "Altitude (m)|Field (nT)|&Superimpose on variable above|--D",
  };
  EXPECT_EQ(seen, expected);
  // Field and Altitude have exchanged their values and both are positive, as the mark was dropped
  // on the way up; Count was not touched.
  EXPECT_EQ(Vars(entry_)[2].order, 3);
  EXPECT_EQ(Vars(entry_)[3].order, 2);
  EXPECT_EQ(Vars(entry_)[4].order, 4);
  EXPECT_EQ(entry_->firstChanged, 1);
  entry_->firstChanged = 0;  // no save offer at the end
}

TEST_F(StpOrderDialogTest, OkWithoutAChangeAndCancelMarkNothing) {
  TestScriptDialog(IDD_STP_ORDER, TestDialogScript().Press(IDOK));
  EXPECT_EQ(StpEditOrder(nullptr, entry_), 0);
  TestScriptDialog(
      IDD_STP_ORDER,
      TestDialogScript().Select(IDC_STO_LIST, 2).Press(IDC_STO_SUPERIMPOSE).Press(IDCANCEL));
  EXPECT_EQ(StpEditOrder(nullptr, entry_), 0);
  // Count was superimposed in the dialog, yet its order stays 4 and not -4, since Cancel throws
  // the edit away.
  EXPECT_EQ(Vars(entry_)[4].order, 4);
  EXPECT_EQ(entry_->firstChanged, 0);
}

TEST_F(StpOrderDialogTest, BackgroundTypeDialog) {
  std::string fill;
  bool fillEnabled = true;
  UINT between = 0;
  TestScriptDialog(IDD_STP_BACKGROUND, TestDialogScript()
                                           .Call([&](HWND dlg) {
                                             fill = Text(dlg, IDC_STB_FILL);
                                             fillEnabled = Enabled(dlg, IDC_STB_FILL);
                                             between = IsDlgButtonChecked(dlg, IDC_STB_BETWEEN);
                                           })
                                           .Press(IDOK));
  // The dialog works through the pointer on this copy. OK alone returns 0; choosing the axes
  // returns 1 and sets the copy to 1.
  int type = StpBackgroundDisplayType();
  EXPECT_EQ(StpEditBackgroundType(nullptr, &type), 0);
  EXPECT_EQ(fill, "<<under construction>>");
  EXPECT_FALSE(fillEnabled);
  EXPECT_EQ(between, UINT(BST_CHECKED));
  TestScriptDialog(IDD_STP_BACKGROUND, TestDialogScript().Press(IDC_STB_AXES).Press(IDOK));
  EXPECT_EQ(StpEditBackgroundType(nullptr, &type), 1);
  EXPECT_EQ(type, 1);
}

}  // namespace

namespace {

// A geographic survey: longitudes positive west in the text and the file, written east
// positive in degrees by the full factor.
class StpXldGeoTest : public StpSurveyTest {
 protected:
  StpXldGeoTest() : StpSurveyTest("stpxldgeo") {}
};

TEST_F(StpXldGeoTest, DegreesEastPositiveByTheFullFactor) {
  const double lon[] = {98.123456, 98.223456, 98.323456}, lat[] = {49.5, 49.6, 49.7};
  std::ostringstream t;
  t.precision(10);
  t << "#Title\nGeographic\n#Azimuth\n0\n#LineSpacing\n1000\n#SampleTime\n100\n#NLine\n1\n"
       "#NVariable\n3\n#Projection\n#LongLatDegrees\n#End\n"
       "#var_DataClass\nX\nY\nM\n#var_Undefined\n-99999.99\n-99999.99\n-99999.99\n"
       "#var_Ident\nlon\nlat\nmag\n#var_ShortName\nLon\nLat\nField\n"
       "#var_LongName\nLon\nLat\nField\n#var_Units\ndeg\ndeg\nnT\n#End\n"
       "#line_Name\nG1\n#line_Npt\n3\n#line_GridLine\n1\n#line_Type\n2\n#line_Direction\n-1\n"
       "#line_TimeStart\n2024 5 17 14 0 0\n#End\n"
    << lon[0] << " " << lon[1] << " " << lon[2] << "\n"
    << lat[0] << " " << lat[1] << " " << lat[2] << "\n50000 50001 50002\n";
  const std::string input = Write("geo.lxf", t.str());
  const std::string sld = (root_ / "geo.sld").string();
  LxfSink sink;
  sink.stop = [](LPCSTR caption, const std::string& text) { ADD_FAILURE() << caption << text; };
  sink.warn = sink.stop;
  sink.show = [](int, const std::string&) {};
  sink.poll = [](long long) -> BOOL { return TRUE; };
  ASSERT_TRUE(LxfCompileCore(input.c_str(), sld.c_str(), sink, nullptr));
  ASSERT_TRUE(FdlAddFile(nullptr, sld.c_str(), "", FALSE, 0));
  StpSpecSection all;
  all.nodes.push_back({0, 0, 2});
  StpLineSet* set = StpSectionLineSet(all);
  ASSERT_NE(set, nullptr);
  const std::string out = (root_ / "geo.xld").string();
  std::string reason;
  ASSERT_TRUE(StpWriteXld(*set, out, nullptr, &reason)) << reason;
  const std::string text = Read(out);
  EXPECT_NE(text.find("\"Line G1, type=tie, direction=reverse\"\n"), std::string::npos) << text;
  // The rows begin right after the title; 9 is the length of the searched text: seven letters, the
  // quote and the newline. Reading into a char with >> takes the comma between two numbers.
  std::istringstream rows(text.substr(text.find("reverse\"\n") + 9));
  for (int i = 0; i < 3; ++i) {
    double rec = 0, field = 0, x = 0, y = 0;
    char c1, c2, c3;
    ASSERT_TRUE(rows >> rec >> c1 >> field >> c2 >> x >> c3 >> y) << i;
    // The text gives no start record, and the numbering then begins at 1.
    EXPECT_EQ(rec, i + 1);
    // 57.2958 in place of the full factor is 3.5e-5 degrees off here.
    EXPECT_NEAR(x, -lon[i], 1.2e-5) << i;
    // A factor of 57.2958 would be about 1.8e-5 degrees off at these latitudes, still outside the
    // limit.
    EXPECT_NEAR(y, lat[i], 1.2e-5) << i;
  }
  StpFreeLineList(set);
}

}  // namespace

namespace {

// Commands 101 and 102 of a stacked-profile window of the sample survey.
class StpWindowPrintTest : public TempTreeTest {
 protected:
  StpWindowPrintTest() : TempTreeTest("stpwindowprint") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    FdlRemoveAll();
    TestClearPrinting();
    TestClearDialogScripts();
    MapState() = MapWindowState{};
    StpSetDrawingDefaults();
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    ASSERT_TRUE(FdlAddFile(map_, KESTROV_SAMPLES_DIR "/demo.sld", "", FALSE, 0));
    TestPumpMessages();
  }
  void TearDown() override {
    // Profile windows go first, while the layers they draw from are still in the list.
    StpDestroyAllWindows(map_);
    FdlRemoveAll();
    TestResetWindows();
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearDialogScripts();
    TestClearPrinting();
    TempTreeTest::TearDown();
  }
  HWND map_ = nullptr;
};

TEST_F(StpWindowPrintTest, PrintAndExportFromTheWindow) {
  HWND w = StpCreateWindow(map_, 0);
  ASSERT_NE(w, nullptr);
  TestPumpMessages();
  const std::string pdf = (root_ / "line.pdf").string();
  TestAnswerPdfPrintDialog(pdf, 297, 210);
  TestScriptDialog(IDD_STP_PRINT, TestDialogScript().Press(IDC_STP_SETUP).Press(IDOK));
  // The command runs both dialogs and the printing before it returns, so the PDF can be read at
  // once.
  EXPECT_EQ(StpOnCommand(w, IDM_STP_PRINT), 1);
  ToolRun text = RunOutsideTool({"pdftotext", "-layout", pdf, "-"});
  ASSERT_TRUE(text.ok) << "pdftotext (poppler-utils)";
  EXPECT_NE(text.out.find("Line 1010"), std::string::npos);
  EXPECT_NE(text.out.find("Scale 1: "), std::string::npos);
  ASSERT_FALSE(TestDialogsSeen().empty());
  EXPECT_EQ(TestDialogsSeen().back().caption, "Print stacked profiles");

  // The path keeps the case the user typed.
  const std::string xld = (root_ / "Line1010.XLD").string();
  TestAnswerFileDialog({xld});
  TestAnswerMessageBox(IDOK, xld);
  EXPECT_EQ(StpOnCommand(w, IDM_STP_EXPORT), 1);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "SLD data successfully exported");
  const std::string written = Read(xld);
  // Header and its blank line, names, dummies; the line's blank and title; its 670 rows.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 11 + 2 + 2 + 670);
  // Cancel in the save dialog ends without a message.
  TestAnswerFileDialog({});
  EXPECT_EQ(StpOnCommand(w, IDM_STP_EXPORT), 1);
}

}  // namespace
