// Point symbol scale factors: the plot's axes on degenerate data, points of unsorted values,
// the read-outs against scipy.stats.norm, Ok's checks, and dialog 206 run on a compiled file.
#include "layers/point_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "layers/aob.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/recorder.h"
#include "platform/user.h"
#include "resources/objects_ids.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Checks the point scale plot's arithmetic by calling its functions directly, then drives the
// dialog built on them. The dialog tests share a fixture that compiles a small text file, opens
// the result into entry_ and hands the dialog a copy of its first point style.
// EditPointScaleFactors runs the dialog to its end before returning, so the script and any message
// box answer must be queued before that call. Its result is 1 after an accepted Ok and 0 after
// Cancel. Style values are written to the copy, while the rules for values outside the range are
// stored on entry_.
TEST(PointScaleAxes, DegenerateDataGivesFiniteFactors) {
  struct Case {
    std::vector<float> values;
    bool log10;
  } cases[] = {{{}, false},       {{5}, false}, {{3, 3, 3}, false},  {{0, -2, 0}, true},
               {{-4, -4}, false}, {{0}, false}, {{1, 10, 100}, true}};
  for (const Case& c : cases) {
    // Empty, single, equal and non-positive log data have no width of their own, so a factor of
    // size over range would divide by zero. The checks below hold the axes to a widened range,
    // with a quantile axis symmetric about 0 and reaching at least 1.
    PointScalePlot p = PointScaleAxes(c.values, c.log10, 200, 120);
    EXPECT_TRUE(std::isfinite(p.xFactor) && p.xFactor > 0) << c.values.size();
    EXPECT_TRUE(std::isfinite(p.yFactor) && p.yFactor > 0) << c.values.size();
    EXPECT_LT(p.xMin, p.xMax);
    EXPECT_GE(p.yMax, 1);
    EXPECT_EQ(p.yMin, -p.yMax);
  }
  // The limits are powers of ten: log10 of 1 is 0 and log10 of 100 is 2.
  PointScalePlot logs = PointScaleAxes({1, 10, 100}, true, 200, 120);
  EXPECT_EQ(logs.xMin, 0);
  EXPECT_EQ(logs.xMax, 2);
  EXPECT_EQ(PointScaleX(-5, true), 0) << "0 or less plots at 0";
}

// The points come back from the largest value to the smallest. Here 9 is first, at the full width
// of 100, and 1 is last, at x 0, whatever the input order.
TEST(PointScalePoints, UnsortedValuesComeOutInRankOrder) {
  std::vector<float> values = {3, 9, 1, 7, 5};
  PointScalePlot p = PointScaleAxes(values, false, 100, 100);
  std::vector<POINT> points = PointScalePoints(values, p, false);
  ASSERT_EQ(points.size(), 5u);
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_LT(points[i].x, points[i - 1].x) << "values decrease";
    EXPECT_GT(points[i].y, points[i - 1].y) << "quantiles go down the plot";
  }
  EXPECT_EQ(points.front().x, 100);
  EXPECT_EQ(points.back().x, 0);
}

TEST(PointScaleAt, ReadoutsAgreeWithScipy) {
  PointScalePlot p = PointScaleAxes(
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, false, 200, 120);
  std::string heights;
  std::vector<PointScaleReadout> got;
  for (int y : {0, 17, 45, 60, 77, 119}) {
    got.push_back(PointScaleAt(p, false, 50, y));
    // The text keeps six decimals, so a quantile is off by at most 5e-7. The normal density stays
    // below 0.4, which moves the probability by less than 2e-7, well inside the 1e-6 tolerance.
    heights += std::to_string(got.back().quantile) + ",";
  }
  ToolRun run = RunOutsideTool(
      {"/usr/bin/python3", "-c",
       "import scipy.stats\nfor q in [" + heights + "]: print(repr(scipy.stats.norm.cdf(q)))\n"});
  if (!run.ok) GTEST_SKIP() << "python3-scipy is not installed";
  std::istringstream in(run.out);
  for (const PointScaleReadout& r : got) {
    double want;
    in >> want;
    EXPECT_NEAR(r.probability, want, 1e-6) << r.quantile;
  }
  // The read-out inverts the axis mapping: pixel offset over factor, added to the left limit.
  EXPECT_NEAR(got[0].z, p.xMin + 50 / p.xFactor, 1e-9);
  // The axis runs from power 0 to power 3 over 300 pixels, so pixel 100 is power 1, which reads
  // back as 10.
  PointScalePlot logs = PointScaleAxes({1, 1000}, true, 300, 100);
  EXPECT_NEAR(PointScaleAt(logs, true, 100, 0).z, 10, 1e-9) << "10 to the plotted power";
}

// Equal Z limits pass only with E at 0, and a size of 0 agrees with either sign, as in 0 and -3.
// Two negative sizes are accepted as well.
TEST(PointScaleCheck, TheThreeRules) {
  struct Case {
    float smin, smax, zmin, zmax, e;
    const char* message;  // "" accepted
  } cases[] = {
      {1, 4, 5, 5, 0, ""},
      {1, 4, 5, 5, 1, "Error: if E is not 0, Zmin can not equal Zmax"},
      {1, 4, 6, 5, 1, "Error: Zmin must be less than Zmax"},
      {0, -3, 0, 5, 1, ""},
      {-1, 3, 0, 5, 1, "Error: Dmin & Dmax must have the same sign"},
      {-1, -3, 0, 5, 1, ""},
  };
  for (const Case& c : cases) {
    std::string got = PointScaleCheck(c.smin, c.smax, c.zmin, c.zmax, c.e);
    if (!*c.message) {
      EXPECT_EQ(got, "");
    } else {
      // Matches the start of the message only, so the text may go on after the expected words.
      EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
    }
  }
}

class PointScaleDialogTest : public TempTreeTest {
 protected:
  PointScaleDialogTest() : TempTreeTest("pscale") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestClearDialogScripts();
    // The first style gets the values 7, 2 and 9. The style named empty does own one point, of
    // value 1, which must not leak into the first style's count or range.
    std::string in =
        Write("p.aob",
              "#BeginStyleTable\n#PointStyle au Circle 0 red none 1 4 0 10 1\n"
              "#PointStyle empty Circle 0 red none 1 4 0 10 1\n#EndStyleTable\n"
              "#Projection proj=utm,ellps=clrk66,zone=15\n"
              "#Point au 1 1 7\n#Point au 2 2 2\n#Point au 3 3 9\n#Point empty 4 4 1\n");
    AobSink sink;
    sink.error = [](const AobError& e) {
      ADD_FAILURE() << e.text;
      return IDNO;
    };
    sink.warn = [](LPCSTR, const std::string&) {};
    ASSERT_TRUE(AobCompileCore(in.c_str(), nullptr, sink, AobOptions(), nullptr));
    FdlInitEntry(&entry_);
    entry_.type = kFileBob;
    // The compile was given no output name, so the path is derived here from the same arguments.
    entry_.path = AobOutputPath(in.c_str(), nullptr);
    ASSERT_TRUE(BobOpenHeader(nullptr, &entry_, FALSE));
  }
  void TearDown() override {
    BobFreeEntry(&entry_);
    // A script still pending means that a dialog the test expected never opened.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TempTreeTest::TearDown();
  }
  FdlEntry entry_;
};

// Zmin 12 lies above the style's Zmax of 10, so Ok raises the message box and leaves the dialog
// open. That is why the script needs Cancel to finish. The hide choice made before the refusal
// must not reach entry_ either.
TEST_F(PointScaleDialogTest, RefusedOkThenCancelChangesNothing) {
  PointStyle copy = BobPointStyles(&entry_)[0];
  TestDialogScript script;
  script.Call([](HWND dlg) {
    char text[40];
    GetDlgItemText(dlg, IDC_PSC_N, text, sizeof text);
    EXPECT_STREQ(text, "3");
    GetDlgItemText(dlg, IDC_PSC_RANGE, text, sizeof text);
    EXPECT_STREQ(text, "[ 2 , 9 ]");
    EXPECT_EQ(SendDlgItemMessage(dlg, IDC_PSC_PERCENTILES, LB_GETCOUNT, 0, 0), 20);
  });
  script.Check(IDC_PSC_BELOW_HIDE, BST_CHECKED);
  script.SetText(IDC_PSC_ZMIN, "12");
  script.Press(IDOK);
  script.Press(IDCANCEL);
  TestAnswerMessageBox(IDOK, "Error: Zmin must be less than Zmax");
  TestScriptDialog(IDD_POINT_SCALE, script);
  EXPECT_EQ(EditPointScaleFactors(nullptr, nullptr, &entry_, &copy, 0), 0);
  EXPECT_EQ(entry_.symbolBelowMin, 1) << "the refused Ok stored nothing";
  EXPECT_EQ(copy.valueMin, 0);
}

TEST_F(PointScaleDialogTest, OkStoresTheCurveAndTheRules) {
  PointStyle copy = BobPointStyles(&entry_)[0];
  TestDialogScript script;
  script.Check(IDC_PSC_BELOW_HIDE, BST_CHECKED);
  script.Check(IDC_PSC_ABOVE_CLIP, BST_CHECKED);
  script.SetText(IDC_PSC_ZMAX, "5234567");
  script.Press(IDC_PSC_COLOURS);
  script.Press(IDOK);
  TestScriptDialog(IDD_POINT_SCALE, script);
  EXPECT_EQ(EditPointScaleFactors(nullptr, nullptr, &entry_, &copy, 0), 1);
  // Hide is stored as -1 and clip as 0; an untouched entry holds 1, as the refused Ok test shows.
  EXPECT_EQ(entry_.symbolBelowMin, -1);
  EXPECT_EQ(entry_.symbolAboveMax, 0);
  // Exact equality is fair because a float holds every whole number up to 16777216.
  EXPECT_EQ(copy.valueMax, 5234567.0f);
}

TEST_F(PointScaleDialogTest, FieldsShowTheShortestExactText) {
  PointStyle copy = BobPointStyles(&entry_)[0];
  copy.valueMax = 5234567;
  copy.sizeMin = 0.1f;
  TestDialogScript script;
  script.Call([](HWND dlg) {
    char text[40];
    GetDlgItemText(dlg, IDC_PSC_ZMAX, text, sizeof text);
    EXPECT_STREQ(text, "5234567");
    GetDlgItemText(dlg, IDC_PSC_SMIN, text, sizeof text);
    EXPECT_STREQ(text, "0.1");
  });
  script.Press(IDCANCEL);
  TestScriptDialog(IDD_POINT_SCALE, script);
  EXPECT_EQ(EditPointScaleFactors(nullptr, nullptr, &entry_, &copy, 0), 0);
}

TEST_F(PointScaleDialogTest, StyleWithoutPointsHasNoPlot) {
  // A survey-line symbol style: no values counted.
  PointStyle copy = BobPointStyles(&entry_)[0];
  // Clearing the statistics on the copy is enough to disable the plot and the percentile list,
  // while the scale fields remain editable.
  copy.stats = StatSummary();
  TestDialogScript script;
  script.Call([](HWND dlg) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_PSC_PLOT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_PSC_PERCENTILES)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_PSC_ZMIN)));
  });
  script.Press(IDCANCEL);
  TestScriptDialog(IDD_POINT_SCALE, script);
  EditPointScaleFactors(nullptr, "Point scale factors for 'x'", &entry_, &copy, 0);
}

}  // namespace

namespace {

// The plot's quantile grid: numbers at the left edge for the lines other than 0, which has
// the letters "n" over "q".
TEST_F(PointScaleDialogTest, ThePlotLabelsItsQuantileLines) {
  PointStyle copy = BobPointStyles(&entry_)[0];
  std::vector<std::string> texts;
  TestDialogScript script;
  // The lambda runs inside EditPointScaleFactors, so texts is still alive when it is filled, and
  // the checks wait until that call has returned.
  script.Call([&texts](HWND dlg) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory DC holds only a 1 by 1 monochrome bitmap, so a real surface is selected before
    // painting.
    HBITMAP bm = CreateBitmap(300, 200, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    {
      // The inner block ends the recorder's life before the DC it watches is taken apart.
      GdiRecorder rec(dc);
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_STATIC;
      item.CtlID = IDC_PSC_PLOT;
      item.hwndItem = GetDlgItem(dlg, IDC_PSC_PLOT);
      item.hDC = dc;
      item.rcItem = RECT{0, 0, 300, 200};
      // Sends the owner-draw request by hand, so the dialog paints its plot into the recorded DC
      // at a known 300 by 200 size.
      SendMessage(dlg, WM_DRAWITEM, IDC_PSC_PLOT, reinterpret_cast<LPARAM>(&item));
      for (const GdiCall& c : rec.Named("TextOut")) texts.push_back(c.text);
    }
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  });
  script.Press(IDCANCEL);
  TestScriptDialog(IDD_POINT_SCALE, script);
  EXPECT_EQ(EditPointScaleFactors(nullptr, nullptr, &entry_, &copy, 0), 0);
  // Three points put the plot between -1 and 1: lines at 0 and 1 (-1 is its lower edge).
  EXPECT_NE(std::find(texts.begin(), texts.end(), "n"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "q"), texts.end());
  // The search compares whole strings, so a label of -1 would not count as 1.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "1"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "0"), texts.end());
}

}  // namespace
