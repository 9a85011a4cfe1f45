// The grid legend's options dialogs driven offscreen: the field rules (refused values show the
// old one again), OK without a change, the background box, and a picture legend.
#include "app/legends/grid_legend_options.h"

#include <gtest/gtest.h>

#include <string>

#include "app/legends/grid_legend.h"
#include "layers/grx.h"
#include "platform/dialog.h"
#include "platform/testing/answers.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "resources/grids_ids.h"
#include "tests/support/map_window.h"

namespace {

// Gives each test a fresh map window and a layer with the default one-band legend layout. A test
// queues its script first and then calls GridLegendOptions, because the dialog runs inside that
// call and the script has to be waiting for it.
class LegendOptions : public testing::Test {
 protected:
  void SetUp() override {
    // Windows and scripts are global to the process, so leftovers of an earlier test are dropped
    // before the map window is made.
    TestResetWindows();
    TestClearDialogScripts();
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    LegendInitGridLayout(&grid_);
  }
  void TearDown() override {
    // A script still pending means that a dialog the test expected never opened.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestResetWindows();
  }
  static std::string Text(HWND dlg, int id) {
    // Texts longer than 99 characters come back cut, which is enough for the short field values
    // compared here.
    char text[100] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
  }
  HWND map_ = nullptr;
  GridLayer grid_;
};

TEST_F(LegendOptions, ColourBarRulesRefuseAndKeepTheOldValue) {
  // A copy is needed because the dialog writes into the layout it is given by pointer.
  GridLegendLayout before = grid_.legendLayout;
  TestScriptDialog(IDD_LEGEND_COLOUR_BAR,
                   TestDialogScript()
                       .SetText(IDC_LB_INTERVAL, "0")
                       .SetText(IDC_LB_BAR_WIDTH, "0")  // the interval's field lost the focus
                       .SetText(IDC_LB_TOP_MARGIN, "0")
                       .SetText(IDC_LB_DECIMALS, "-1")
                       .SetText(IDC_LB_TOP_TITLE, std::string(100, 't'))
                       .Call([](HWND dlg) {
                         // Read while the dialog is still open: the refused 0, 0 and -1 have
                         // already been replaced by the defaults 3, 3 and 1.
                         EXPECT_EQ(Text(dlg, IDC_LB_INTERVAL), "3");
                         EXPECT_EQ(Text(dlg, IDC_LB_BAR_WIDTH), "3");
                         EXPECT_EQ(Text(dlg, IDC_LB_DECIMALS), "1");
                       })
                       .Check(IDC_LB_BACKGROUND, BST_UNCHECKED)
                       .Press(IDOK));
  // The third argument picks the dialog: 1 the colour bar, 2 the binary one, 3 the ternary one.
  // TRUE comes back only when OK changed the layout.
  ASSERT_TRUE(GridLegendOptions(map_, &grid_.legendLayout, 1, TRUE, FALSE));
  const GridLegendLayout& l = grid_.legendLayout;
  EXPECT_EQ(l.tickLabelInterval, before.tickLabelInterval);
  EXPECT_EQ(l.barWidth, before.barWidth);
  EXPECT_EQ(l.decimalPlaces, before.decimalPlaces);
  // A margin may be 0, unlike the bar width and the label interval, so this value is taken.
  EXPECT_EQ(l.topMargin, 0.0f);
  // The 100 characters typed are cut to the 80 the layout keeps.
  EXPECT_EQ(std::string(l.topTitle).size(), 80u);
  // -1 stands for no background box; any other value is its colour.
  EXPECT_EQ(l.background, -1);
}

TEST_F(LegendOptions, OkWithoutChangeCancelAndOtherKinds) {
  GridLegendLayout before = grid_.legendLayout;
  TestScriptDialog(IDD_LEGEND_COLOUR_BAR, TestDialogScript().Press(IDOK));
  EXPECT_FALSE(GridLegendOptions(map_, &grid_.legendLayout, 1, TRUE, FALSE));
  TestScriptDialog(IDD_LEGEND_COLOUR_BAR,
                   TestDialogScript().SetText(IDC_LB_LEFT_MARGIN, "2").Press(IDCANCEL));
  EXPECT_FALSE(GridLegendOptions(map_, &grid_.legendLayout, 1, TRUE, FALSE));
  EXPECT_EQ(grid_.legendLayout.leftMargin, before.leftMargin);
  // 7 is no known kind. No script is queued, as the call has to return FALSE without opening a
  // dialog.
  EXPECT_FALSE(GridLegendOptions(map_, &grid_.legendLayout, 7, TRUE, FALSE));

  // Only slots 0 and 2 are filled: the binary dialog takes its second label from slot 2, not from
  // slot 1.
  std::snprintf(grid_.legendLayout.bandLabels[0], kGrxLegendTextSize, "U");
  std::snprintf(grid_.legendLayout.bandLabels[2], kGrxLegendTextSize, "Th");
  TestScriptDialog(IDD_LEGEND_BINARY, TestDialogScript()
                                          .Call([](HWND dlg) {
                                            EXPECT_EQ(Text(dlg, IDC_LC_MODEL), "CMY");
                                            EXPECT_EQ(Text(dlg, IDC_LC_SECOND_LABEL), "Th");
                                          })
                                          .SetText(IDC_LC_SECOND_LABEL, "Thorium")
                                          .Press(IDOK));
  // With FALSE as the fourth argument the model reads CMY; the ternary call below passes TRUE and
  // finds B at the top with R and G at the base.
  ASSERT_TRUE(GridLegendOptions(map_, &grid_.legendLayout, 2, FALSE, FALSE));
  EXPECT_STREQ(grid_.legendLayout.bandLabels[2], "Thorium");

  TestScriptDialog(IDD_LEGEND_TERNARY, TestDialogScript()
                                           .Call([](HWND dlg) {
                                             EXPECT_EQ(Text(dlg, IDC_LT_TOP_COLOUR), "B");
                                             EXPECT_EQ(Text(dlg, IDC_LT_BASE_COLOURS), "R  G");
                                           })
                                           .SetText(IDC_LT_LABEL_HEIGHT, "0.1")
                                           .Press(IDOK));
  ASSERT_TRUE(GridLegendOptions(map_, &grid_.legendLayout, 3, TRUE, FALSE));
  EXPECT_FLOAT_EQ(grid_.legendLayout.labelHeight, 0.1f);
}

// TRUE as the last argument marks a picture legend: the title and interval fields are disabled and
// the background box stays usable, so OK can still report a change.
TEST_F(LegendOptions, APictureLegendOnlyChangesItsBackground) {
  TestScriptDialog(IDD_LEGEND_COLOUR_BAR,
                   TestDialogScript()
                       .Call([](HWND dlg) {
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_LB_TOP_TITLE)));
                         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_LB_INTERVAL)));
                         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_LB_BACKGROUND)));
                       })
                       .Check(IDC_LB_BACKGROUND, BST_UNCHECKED)
                       .Press(IDOK));
  ASSERT_TRUE(GridLegendOptions(map_, &grid_.legendLayout, 1, TRUE, TRUE));
  EXPECT_EQ(grid_.legendLayout.background, -1);
}

}  // namespace
