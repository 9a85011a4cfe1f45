// The grid colours dialog, driven offscreen over a grid layer in memory: a palette of another
// size forcing linear levels (and dropping the levels file), Cancel keeping everything, level
// text applied, and the composite refusal.
#include "layers/grx_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layers/fdl.h"
#include "layers/grid_levels.h"
#include "layers/grx.h"
#include "library/palette.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/grids_ids.h"
#include "tests/support/map_window.h"
#include "tests/support/temp_tree.h"

namespace {

// Drives the colours dialog by script over a GridLayer built in memory and checks what reaches the
// grid and its list entry. SetUp writes two palettes and a levels file, fills the grid to match
// the smaller palette and points entry_.state at it; the fixture owns the grid and deletes it in
// TearDown. Each test queues file choices, message answers and a dialog script, then calls
// EditGridColours, which runs through them, or GrxSaveLevels directly. TearDown fails a test whose
// dialog scripts or file choices were not used up.
class GridColoursDialog : public TempTreeTest {
 protected:
  GridColoursDialog() : TempTreeTest("gridcolours") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    TestClearDialogScripts();
    TestClearCommonDialogAnswers();
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    std::string p16;
    // Red climbs by 16 in this palette and green by 8 in the next, so a colour in the grid shows
    // which file it came from.
    for (int i = 0; i < 16; ++i) p16 += std::to_string(i * 16) + " 0 0\n";
    std::string p32;
    for (int i = 0; i < 32; ++i) p32 += "0 " + std::to_string(i * 8) + " 0\n";
    Write("p16.rgb", p16);
    p32_ = Write("p32.rgb", p32);
    // A palette of n colours is divided by n - 1 levels, hence 15 for the 16 colours here.
    std::string levels = "!15 levels\n";
    for (int i = 1; i < 16; ++i) levels += std::to_string(i * 10) + "\n";
    levels_ = Write("g.lvl", levels);

    grid_ = new GridLayer;
    grid_->columns = 10;
    grid_->rows = 10;
    grid_->range[0] = 0;
    // A range of 0 to 320 makes 32 linear classes exactly 10 wide, which keeps the expected levels
    // whole numbers.
    grid_->range[1] = 320;
    grid_->colourCount = 16;
    for (int i = 0; i < 15; ++i) grid_->levels[i] = float((i + 1) * 10);
    std::snprintf(grid_->paletteFile, kGrxPathSize, "%s", (root_ / "p16.rgb").c_str());
    std::snprintf(grid_->levelsFile, kGrxPathSize, "%s", levels_.c_str());
    std::snprintf(grid_->bandFiles[0], kGrxPathSize, "%s", (root_ / "g.flt").c_str());
    std::snprintf(grid_->grxPath, kGrxPathSize, "%s", (root_ / "g.grx").c_str());
    std::snprintf(grid_->units, kGrxTextSize, "nT");
    entry_.type = kFileGrx;
    entry_.path = grid_->grxPath;
    entry_.state = grid_;
  }
  void TearDown() override {
    delete grid_;
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    EXPECT_EQ(TestPendingCommonDialogAnswers(), 0);
    TestResetWindows();
    TempTreeTest::TearDown();
  }
  HWND map_ = nullptr;
  GridLayer* grid_ = nullptr;
  FdlEntry entry_;
  std::string p32_, levels_;
};

// Picking 32 colours for a 16-colour grid leaves 15 levels where 31 are needed, so the dialog
// warns and spreads new ones evenly over the range.
TEST_F(GridColoursDialog, APaletteOfAnotherSizeForcesLinearLevelsAndDropsTheFile) {
  TestAnswerFileDialog({p32_});
  TestAnswerMessageBox(IDOK, std::string("New palette p32.rgb has 32 colours\nCurrent palette "
                                         "p16.rgb has 16 colours."));
  TestScriptDialog(IDD_GRID_COLOURS,
                   TestDialogScript()
                       .Press(IDC_GC_PALETTE_NEW)
                       .Call([](HWND dlg) {
                         char text[40];
                         GetDlgItemText(dlg, IDC_GC_PALETTE_COUNT, text, 40);
                         EXPECT_STREQ(text, "(32 colours)");
                         // The new levels are in no file yet, so saving them must be on offer.
                         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_GC_LEVELS_SAVE)));
                       })
                       .Press(IDOK));
  ASSERT_TRUE(EditGridColours(map_, &entry_));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Palette not same size as current");
  EXPECT_EQ(grid_->colourCount, 32);
  EXPECT_EQ(grid_->colours[31], std::int32_t(RGB(0, 248, 0)));
  // Level k is 0 + k * 320 / 32, so the first is 10 and the last, k = 31, is 310.
  for (int k = 1; k < 32; ++k) EXPECT_FLOAT_EQ(grid_->levels[k - 1], 10.0f * k) << k;
  EXPECT_STREQ(grid_->levelsFile, "");  // a 15-level file would break the next load
  EXPECT_EQ(entry_.firstChanged, 1);
  EXPECT_EQ(entry_.secondChanged, 1);
}

TEST_F(GridColoursDialog, CancelKeepsTheGridAndOkWithoutChangeReportsNone) {
  // A copy by value, so the comparisons below do not look at the grid being edited.
  GridLayer before = *grid_;
  TestAnswerFileDialog({p32_});
  TestAnswerMessageBox(IDOK);
  TestScriptDialog(IDD_GRID_COLOURS, TestDialogScript().Press(IDC_GC_PALETTE_NEW).Press(IDCANCEL));
  EXPECT_FALSE(EditGridColours(map_, &entry_));
  EXPECT_EQ(grid_->colourCount, 16);
  // Compares the whole array, including the entries past the 15 in use.
  EXPECT_EQ(std::memcmp(grid_->levels, before.levels, sizeof before.levels), 0);
  EXPECT_STREQ(grid_->paletteFile, before.paletteFile);
  EXPECT_EQ(entry_.firstChanged, 0);

  // A second run on the same entry with nothing edited: OK by itself must not report a change.
  TestScriptDialog(IDD_GRID_COLOURS, TestDialogScript().Press(IDOK));
  EXPECT_FALSE(EditGridColours(map_, &entry_));
  EXPECT_EQ(entry_.secondChanged, 0);
}

// In range mode the first number is the lowest level and each later line gives a count and the
// level that group ends on. OK in text mode applies the text and returns to the normal controls; a
// second OK closes the dialog.
TEST_F(GridColoursDialog, RangeTextGivesTheLevelsAndBadTextStaysInTextMode) {
  // 17 colours, as a grid with a 17-colour palette.
  grid_->colourCount = 17;
  // In the first text the second group would end on 40, below the 50 already reached, and the
  // message quotes that pair.
  TestAnswerMessageBox(IDOK, std::string("40  <=  50"));
  TestScriptDialog(
      IDD_GRID_COLOURS,
      TestDialogScript()
          .Press(IDC_GC_RANGE)
          .Call([](HWND dlg) {
            char text[40];
            GetDlgItemText(dlg, IDC_GC_TEXT, text, sizeof text);
            EXPECT_EQ(std::string(text).substr(0, 16), "!groups by RANGE");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_GC_PALETTE_NEW)));
          })
          .SetText(IDC_GC_TEXT, "0\r\n5 50\r\n10 40\r\n")
          .Press(IDOK)  // refused: still in text mode
          .Call([](HWND dlg) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_GC_TEXT))); })
          .SetText(IDC_GC_TEXT, "!start\r\n0\r\n5 50\r\n10 150\r\n")
          .Press(IDOK)
          .Call([](HWND dlg) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_GC_LEVELS_SAVE))); })
          .Press(IDOK));
  ASSERT_TRUE(EditGridColours(map_, &entry_));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Levels not monotonically increasing");
  // 0, then 5 levels up to 50 (10, 20, 30, 40, 50), then 10 up to 150 (60 to 150) make 1 + 5 + 10
  // = 16 levels, as 17 colours need. The "!start" line adds none.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(grid_->levels[i], 10.0f * i) << i;
  // Typed levels that have not been saved leave this mark set; the saving test below expects it
  // cleared.
  EXPECT_EQ(grid_->levelsEdited, 1);
  EXPECT_EQ(entry_.secondChanged, 1);
}

// Levels saved through the save dialog: its title, filters and ".lvl" added to a bare name;
// the file reads back to the same levels (a UTM-sized level too), and becomes the grid's.
// Cancel and a file that cannot be written leave the grid's levels file as it was.
TEST_F(GridColoursDialog, SavedLevelsReadBackAndBecomeTheGridsFile) {
  // Floats near five million step by 0.5, so multiples of 2.5 are held exactly. Written with six
  // significant digits, neighbouring levels would merge in the file.
  for (int i = 0; i < 15; ++i) grid_->levels[i] = 5010600.0f + 2.5f * float(i);
  TestAnswerFileDialog({(root_ / "saved").string()});
  const std::string saved = (root_ / "saved.lvl").string();
  // The chosen name has no extension, so expecting the full path here also checks that ".lvl" was
  // added.
  TestAnswerMessageBox(IDOK, saved);
  ASSERT_TRUE(GrxSaveLevels(map_, grid_));
  const TestFileDialogSeen& seen = TestFileDialogsSeen().back();
  EXPECT_TRUE(seen.save);
  EXPECT_EQ(seen.title, "Specify .lvl File in Which to Save Data Levels");
  EXPECT_NE(seen.filter.find("*.lvl"), std::string::npos);
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Data levels saved to...");
  EXPECT_STREQ(grid_->levelsFile, saved.c_str());
  std::ifstream in(saved);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text.substr(0, text.find('\n')), "!15 data levels for 16 colours for g.flt");
  float back[kGrxMaxLevels];
  ASSERT_TRUE(PalReadLevelsFile(saved.c_str(), 16, back));
  // Exact equality, because the text must carry enough digits to restore the same float.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(back[i], grid_->levels[i]) << i;

  // An empty list of names stands for Cancel in the file dialog.
  TestAnswerFileDialog({});
  EXPECT_FALSE(GrxSaveLevels(map_, grid_));
  TestAnswerFileDialog({(root_ / "no such folder" / "x.lvl").string()});
  TestAnswerMessageBox(IDOK, std::string("could not be written"));
  EXPECT_FALSE(GrxSaveLevels(map_, grid_));
  EXPECT_STREQ(grid_->levelsFile, saved.c_str());
}

// In the dialog: levels typed as text enable "&Save"; saving names the file, disables "&Save"
// again and marks the levels changed, so OK commits the saved file.
TEST_F(GridColoursDialog, SaveInTheDialogKeepsTheTypedLevelsInTheirFile) {
  std::string typed;
  for (int i = 1; i < 16; ++i) typed += std::to_string(i * 7) + "\r\n";
  const std::string saved = (root_ / "typed.lvl").string();
  TestAnswerFileDialog({saved});
  TestAnswerMessageBox(IDOK, saved);
  // Saving starts out disabled because the levels match g.lvl. The first OK takes in the typed
  // text, Save then writes it, and the last OK commits to the grid.
  TestScriptDialog(IDD_GRID_COLOURS,
                   TestDialogScript()
                       .Call([](HWND dlg) {
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_GC_LEVELS_SAVE)));
                       })
                       .Press(IDC_GC_INDIVIDUAL)
                       .SetText(IDC_GC_TEXT, typed)
                       .Press(IDOK)
                       .Press(IDC_GC_LEVELS_SAVE)
                       .Call([](HWND dlg) {
                         char name[80];
                         GetDlgItemText(dlg, IDC_GC_LEVELS_NAME, name, sizeof name);
                         EXPECT_STREQ(name, "typed.lvl");
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_GC_LEVELS_SAVE)));
                       })
                       .Press(IDOK));
  ASSERT_TRUE(EditGridColours(map_, &entry_));
  EXPECT_STREQ(grid_->levelsFile, saved.c_str());
  // The levels now live in a file, so they no longer count as edited, yet the entry still reports
  // a change because they differ from before.
  EXPECT_EQ(grid_->levelsEdited, 0);
  EXPECT_EQ(entry_.secondChanged, 1);
  float back[kGrxMaxLevels];
  ASSERT_TRUE(PalReadLevelsFile(saved.c_str(), 16, back));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(back[i], float((i + 1) * 7)) << i;
}

// The mouse over the histogram's bars names the colour class under it with its two levels
// ("..." beyond the first and the last) and the units; the text changes only with the class,
// and leaving the histogram forgets it.
TEST_F(GridColoursDialog, TheMouseOverTheHistogramReadsOutTheClassUnderIt) {
  auto readout = [](HWND dlg) {
    char text[120];
    GetDlgItemText(dlg, IDC_GC_READOUT, text, sizeof text);
    return std::string(text);
  };
  // The dialog point over the middle of class i's bar.
  auto over = [this](HWND dlg, int i) {
    HWND histogram = GetDlgItem(dlg, IDC_GC_HISTOGRAM);
    RECT r;
    GetClientRect(histogram, &r);
    int left, width;
    GrxClassGeometry(16, grid_->levels, r.right - 4, i, &left, &width);
    POINT p{left + width / 2, r.bottom / 2};
    MapWindowPoints(histogram, dlg, &p, 1);
    return p;
  };
  auto move = [](HWND dlg, POINT p) { TestInjectMouse(dlg, WM_MOUSEMOVE, p.x, p.y); };
  std::vector<std::string> seen;
  // Each step reads the text left by the move in the step before it, then makes the next move.
  TestScriptDialog(IDD_GRID_COLOURS,
                   TestDialogScript()
                       .Call([&](HWND dlg) {
                         EXPECT_EQ(readout(dlg),
                                   "<<<move cursor in histogram above to see values>>");
                         move(dlg, over(dlg, 2));
                       })
                       .Call([&](HWND dlg) {
                         seen.push_back(readout(dlg));
                         // Puts a marker in the readout: if the same class were written again, the
                         // marker would be gone at the next step.
                         SetDlgItemText(dlg, IDC_GC_READOUT, "unchanged");
                         move(dlg, over(dlg, 2));  // the same class: not written again
                       })
                       .Call([&](HWND dlg) {
                         seen.push_back(readout(dlg));
                         move(dlg, over(dlg, 0));
                       })
                       .Call([&](HWND dlg) {
                         seen.push_back(readout(dlg));
                         move(dlg, over(dlg, 15));
                       })
                       .Call([&](HWND dlg) {
                         seen.push_back(readout(dlg));
                         move(dlg, POINT{2, 2});  // outside the histogram
                       })
                       .Call([&](HWND dlg) { move(dlg, over(dlg, 15)); })
                       .Call([&](HWND dlg) { seen.push_back(readout(dlg)); })
                       .Press(IDCANCEL));
  EXPECT_FALSE(EditGridColours(map_, &entry_));
  // Class index i is shown as colour i + 1 between levels[i - 1] and levels[i]. Index 2 gives
  // colour 3 from 20 to 30; index 0 has no lower level and index 15 no upper one.
  const std::vector<std::string> expected = {
      "Colour   3,  Level=[             20 ,             30 ] (nT)",
      "unchanged",
      "Colour   1,  Level=[            ... ,             10 ] (nT)",
      "Colour  16,  Level=[            150 ,            ... ] (nT)",
      "Colour  16,  Level=[            150 ,            ... ] (nT)",
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(GridColoursDialog, CompositesAreRefused) {
  // Three band files make the grid a composite. No dialog script is queued, since the refusal has
  // to come before the dialog opens.
  grid_->fileCount = 3;
  TestAnswerMessageBox(IDOK, std::string("Grid attributes do not apply to composite images"));
  EXPECT_FALSE(EditGridColours(map_, &entry_));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "g.grx");
}

}  // namespace
