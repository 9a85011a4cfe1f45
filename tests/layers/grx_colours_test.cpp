// The grid colours dialog, driven offscreen over a grid layer in memory: a palette of another
// size forcing linear levels (and dropping the levels file), Cancel keeping everything, level
// text applied, and the composite refusal.
#include "layers/grx_colours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layers/fdl.h"
#include "layers/grx.h"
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
    for (int i = 0; i < 16; ++i) p16 += std::to_string(i * 16) + " 0 0\n";
    std::string p32;
    for (int i = 0; i < 32; ++i) p32 += "0 " + std::to_string(i * 8) + " 0\n";
    Write("p16.rgb", p16);
    p32_ = Write("p32.rgb", p32);
    std::string levels = "!15 levels\n";
    for (int i = 1; i < 16; ++i) levels += std::to_string(i * 10) + "\n";
    levels_ = Write("g.lvl", levels);

    grid_ = new GridLayer;
    grid_->columns = 10;
    grid_->rows = 10;
    grid_->range[0] = 0;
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
                         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_GC_LEVELS_SAVE)));
                       })
                       .Press(IDOK));
  ASSERT_TRUE(EditGridColours(map_, &entry_));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Palette not same size as current");
  EXPECT_EQ(grid_->colourCount, 32);
  EXPECT_EQ(grid_->colours[31], std::int32_t(RGB(0, 248, 0)));
  for (int k = 1; k < 32; ++k) EXPECT_FLOAT_EQ(grid_->levels[k - 1], 10.0f * k) << k;
  EXPECT_STREQ(grid_->levelsFile, "");  // a 15-level file would break the next load
  EXPECT_EQ(entry_.firstChanged, 1);
  EXPECT_EQ(entry_.secondChanged, 1);
}

TEST_F(GridColoursDialog, CancelKeepsTheGridAndOkWithoutChangeReportsNone) {
  GridLayer before = *grid_;
  TestAnswerFileDialog({p32_});
  TestAnswerMessageBox(IDOK);
  TestScriptDialog(IDD_GRID_COLOURS, TestDialogScript().Press(IDC_GC_PALETTE_NEW).Press(IDCANCEL));
  EXPECT_FALSE(EditGridColours(map_, &entry_));
  EXPECT_EQ(grid_->colourCount, 16);
  EXPECT_EQ(std::memcmp(grid_->levels, before.levels, sizeof before.levels), 0);
  EXPECT_STREQ(grid_->paletteFile, before.paletteFile);
  EXPECT_EQ(entry_.firstChanged, 0);

  TestScriptDialog(IDD_GRID_COLOURS, TestDialogScript().Press(IDOK));
  EXPECT_FALSE(EditGridColours(map_, &entry_));
  EXPECT_EQ(entry_.secondChanged, 0);
}

TEST_F(GridColoursDialog, RangeTextGivesTheLevelsAndBadTextStaysInTextMode) {
  // 17 colours, as a grid with a 17-colour palette.
  grid_->colourCount = 17;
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
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(grid_->levels[i], 10.0f * i) << i;
  EXPECT_EQ(grid_->levelsEdited, 1);
  EXPECT_EQ(entry_.secondChanged, 1);
}

TEST_F(GridColoursDialog, CompositesAreRefused) {
  grid_->fileCount = 3;
  TestAnswerMessageBox(IDOK, std::string("Grid attributes do not apply to composite images"));
  EXPECT_FALSE(EditGridColours(map_, &entry_));
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "g.grx");
}

}  // namespace
