// Dialog 205 offscreen: its rows and lists, the edit group following the selection, "Set" and
// the combo boxes acting on every selected row, the N field of several rows, the controls
// removed for profile maps, and OK against Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/testing/dialogs.h"
#include "platform/user.h"
#include "resources/filters_ids.h"
#include "survey_lines/filters.h"

namespace {

// Drives the filter dialog with queued scripts and compares what it shows, and what it leaves in
// the entries, with what is expected. A test builds a script of selections, texts, presses and
// callbacks, and Run queues it and then opens the dialog on the fixture's entries. The callbacks
// look at the live controls through the static helpers, and the entries are checked after the
// dialog has returned. The script must be queued before the dialog opens, and the teardown expects
// the queue to be used up.
class FilterDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    TestClearDialogScripts();
    // A filter's numbers are passes, type, plot mode and clip mode: {1, 2, 1, 4} shows as 1 pass,
    // 9 S-G, step, clip both. The four rows differ so that a change to the wrong row is noticed.
    // CNT has null units.
    entries_ = {
        {"MAG", "nT", {3, 0, 0, 0}},
        {"ALT", "m", {1, 2, 1, 4}},
        {"CNT", nullptr, {0, 1, 0, 2}},
        {"VLF", "%", {0, 0, 1, 1}},
    };
  }
  void TearDown() override {
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    // Clears what a failed test left queued, so that it cannot run in the next test's dialog.
    TestClearDialogScripts();
  }
  // Returns the dialog's own result: 1 in the tests that end with OK, 0 in those that end with
  // Cancel. The dialog works on entries_ itself, so the tests read the outcome there.
  int Run(TestDialogScript script, BOOL profileMaps) {
    TestScriptDialog(IDD_FILTERS, std::move(script));
    return EditFilterSettings(nullptr, "Filters & data modes for stacked profiles: demo.sld",
                              int(entries_.size()), entries_.data(), profileMaps);
  }
  static std::vector<std::string> Rows(HWND dlg) {
    std::vector<std::string> rows;
    HWND list = GetDlgItem(dlg, IDC_FILTER_LIST);
    int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      rows.push_back(text);
    }
    return rows;
  }
  static std::vector<int> Selected(HWND dlg) {
    std::vector<int> rows;
    HWND list = GetDlgItem(dlg, IDC_FILTER_LIST);
    // LB_GETSEL gives a negative number on an error, so a plain test for non-zero would count a
    // failed query as a selected row.
    for (int i = 0, n = int(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
      if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0) rows.push_back(i);
    return rows;
  }
  static std::string ComboText(HWND dlg, int id) {
    HWND box = GetDlgItem(dlg, id);
    LRESULT i = SendMessage(box, CB_GETCURSEL, 0, 0);
    // A negative index means that the box has no current entry. The visible "(none)" keeps that
    // apart from the clip mode called "none".
    if (i < 0) return "(none)";
    char text[64] = {};
    SendMessage(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  static std::vector<std::string> ComboItems(HWND dlg, int id) {
    std::vector<std::string> items;
    HWND box = GetDlgItem(dlg, id);
    for (int i = 0, n = int(SendMessage(box, CB_GETCOUNT, 0, 0)); i < n; ++i) {
      char text[64] = {};
      SendMessage(box, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }
  static std::string Passes(HWND dlg) {
    char text[30] = {};
    GetDlgItemText(dlg, IDC_FILTER_PASSES, text, sizeof text);
    return text;
  }
  // Walks the control ids from the group box up to the last control of the group, which relies on
  // those ids being consecutive. For profile maps the walk stops at the type box, because the plot
  // and clip controls are taken out of that dialog and would count as disabled. A partly enabled
  // group fails the expectation and is returned as false.
  static bool GroupEnabled(HWND dlg, bool stacked) {
    int enabled = 0, all = 0;
    for (int id = IDC_FILTER_GROUP; id <= (stacked ? IDC_FILTER_CLIP : IDC_FILTER_TYPE);
         ++id, ++all)
      enabled += IsWindowEnabled(GetDlgItem(dlg, id)) ? 1 : 0;
    EXPECT_TRUE(enabled == 0 || enabled == all) << "the group is enabled as one";
    return enabled == all;
  }
  static void Deselect(HWND dlg, int row) {
    HWND list = GetDlgItem(dlg, IDC_FILTER_LIST);
    SetFocus(list);
    SendMessage(list, LB_SETSEL, FALSE, row);
    // LB_SETSEL changes the selection without notifying the parent, so the notification a click
    // would cause is sent by hand. Without it the dialog would not update its edit group.
    SendMessage(dlg, WM_COMMAND, MAKE_WM_COMMAND_WPARAM(IDC_FILTER_LIST, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(list));
  }
  std::vector<SldFilterEntry> entries_;
};

TEST_F(FilterDialogTest, ShowsTheRowsCaptionAndListsAndTheGroupFollowsTheSelection) {
  TestDialogScript script;
  script.Call([&](HWND dlg) {
    char caption[128] = {};
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "Filters & data modes for stacked profiles: demo.sld");
    std::vector<std::string> rows = Rows(dlg);
    ASSERT_EQ(rows.size(), entries_.size());
    for (int i = 0; i < int(rows.size()); ++i)
      EXPECT_EQ(rows[size_t(i)], SldFilterRowText(entries_.data(), int(entries_.size()), i, FALSE));
    EXPECT_EQ(rows[1], "ALT (m)            1  (9 S-G)    [step ]   [clip both]");
    EXPECT_EQ(ComboItems(dlg, IDC_FILTER_TYPE),
              (std::vector<std::string>{"5 S-G", "7 S-G", "9 S-G"}));
    EXPECT_EQ(ComboItems(dlg, IDC_FILTER_PLOT), (std::vector<std::string>{"point", "step"}));
    EXPECT_EQ(ComboItems(dlg, IDC_FILTER_CLIP),
              (std::vector<std::string>{"none", "wrap", "clip min", "clip max", "clip both"}));
    EXPECT_FALSE(GroupEnabled(dlg, true)) << "nothing selected";
    EXPECT_EQ(Passes(dlg), "");
  });
  // Selecting in this list adds to the selection, so the later step on row 2 leaves rows 1 and 2
  // selected together.
  script.Select(IDC_FILTER_LIST, 1).Call([&](HWND dlg) {
    EXPECT_TRUE(GroupEnabled(dlg, true));
    EXPECT_EQ(Passes(dlg), "1");
    EXPECT_EQ(ComboText(dlg, IDC_FILTER_TYPE), "9 S-G");
    EXPECT_EQ(ComboText(dlg, IDC_FILTER_PLOT), "step");
    EXPECT_EQ(ComboText(dlg, IDC_FILTER_CLIP), "clip both");
  });
  // Two rows: the first entries, and no number of passes.
  script.Select(IDC_FILTER_LIST, 2).Call([&](HWND dlg) {
    EXPECT_TRUE(GroupEnabled(dlg, true));
    EXPECT_EQ(Passes(dlg), "");
    EXPECT_EQ(ComboText(dlg, IDC_FILTER_TYPE), "5 S-G");
    EXPECT_EQ(ComboText(dlg, IDC_FILTER_PLOT), "point");
    EXPECT_EQ(ComboText(dlg, IDC_FILTER_CLIP), "none");
    // Taking the rows out one by one ends with an empty selection, which must grey the group
    // again, just as when the dialog opened.
    Deselect(dlg, 1);
    Deselect(dlg, 2);
    EXPECT_FALSE(GroupEnabled(dlg, true));
  });
  // Help must leave the dialog open, so that the Cancel after it is still used.
  script.Press(IDC_FILTER_HELP).Press(IDCANCEL);
  EXPECT_EQ(Run(std::move(script), FALSE), 0);
}

TEST_F(FilterDialogTest, SetAndTheComboBoxesChangeEverySelectedRowAndKeepTheSelection) {
  TestDialogScript script;
  // Row 2 is left out on purpose: it is the control that shows whether a change spills over to a
  // row that is not selected.
  script.Select(IDC_FILTER_LIST, 0).Select(IDC_FILTER_LIST, 1).Select(IDC_FILTER_LIST, 3);
  // Leaving the field presses "Set".
  script.SetText(IDC_FILTER_PASSES, "2").Select(IDC_FILTER_LIST, 3).Call([&](HWND dlg) {
    EXPECT_EQ(Selected(dlg), (std::vector<int>{0, 1, 3}));
    std::vector<std::string> rows = Rows(dlg);
    for (int i : {0, 1, 3})
      EXPECT_NE(rows[size_t(i)].find("  2  ("), std::string::npos) << rows[size_t(i)];
    EXPECT_NE(rows[2].find("  0  (7 S-G)"), std::string::npos) << rows[2];
  });
  // The combo boxes act as soon as an entry is picked, with no "Set" in between. The indexes are
  // the stored codes: type 2 is 9 S-G, plot 1 is step and clip 1 is wrap.
  script.Select(IDC_FILTER_TYPE, 2).Select(IDC_FILTER_PLOT, 1).Select(IDC_FILTER_CLIP, 1);
  script.Call([&](HWND dlg) {
    EXPECT_EQ(Selected(dlg), (std::vector<int>{0, 1, 3}));
    EXPECT_NE(Rows(dlg)[0].find("(9 S-G)    [step ]   [wrap     ]"), std::string::npos)
        << Rows(dlg)[0];
  });
  script.Press(IDOK);
  EXPECT_EQ(Run(std::move(script), FALSE), 1);
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    const SldFilterRecord& f = entries_[size_t(i)].filter;
    EXPECT_EQ(f.passes, 2);
    EXPECT_EQ(f.filterType, 2);
    EXPECT_EQ(f.plotMode, 1);
    EXPECT_EQ(f.clipMode, 1);
  }
  // Still the starting {0, 1, 0, 2} of the CNT row.
  const SldFilterRecord& untouched = entries_[2].filter;
  EXPECT_EQ(untouched.passes, 0);
  EXPECT_EQ(untouched.filterType, 1);
  EXPECT_EQ(untouched.plotMode, 0);
  EXPECT_EQ(untouched.clipMode, 2);
}

// With several rows the field is empty, and passing through it sets nothing: neither the
// number the first row showed nor a 0 for the empty field. A bad number is refused.
TEST_F(FilterDialogTest, TheFieldOfSeveralRowsIsEmptyAndEmptySetsNothing) {
  TestDialogScript script;
  script.Select(IDC_FILTER_LIST, 0).Call([&](HWND dlg) { EXPECT_EQ(Passes(dlg), "3"); });
  // Focus goes into the empty field here and leaves it with the next list step. If leaving it
  // stored something, row 0 would lose its 3 or row 1 its 1.
  script.Select(IDC_FILTER_LIST, 1).Call([&](HWND dlg) {
    EXPECT_EQ(Passes(dlg), "");
    SetFocus(GetDlgItem(dlg, IDC_FILTER_PASSES));
  });
  script.Select(IDC_FILTER_LIST, 0).Press(IDC_FILTER_SET);
  // The refused word is cleared from the field and the rows keep their numbers.
  script.SetText(IDC_FILTER_PASSES, "many").Press(IDC_FILTER_SET).Call([&](HWND dlg) {
    EXPECT_EQ(Passes(dlg), "");
  });
  // Blanks count as an empty field, so OK still closes the dialog with 1 and no number of passes
  // is written.
  script.SetText(IDC_FILTER_PASSES, "  ").Press(IDOK);
  EXPECT_EQ(Run(std::move(script), FALSE), 1);
  EXPECT_EQ(entries_[0].filter.passes, 3);
  EXPECT_EQ(entries_[1].filter.passes, 1);
}

// The same entries with the map flag set. The modes are hidden, not reset: ALT keeps step (1) and
// clip both (4) while its passes and type change.
TEST_F(FilterDialogTest, ProfileMapsHaveNoPlotOrClipMode) {
  TestDialogScript script;
  script.Call([&](HWND dlg) {
    for (int id : {IDC_FILTER_PLOT_HEADING, IDC_FILTER_CLIP_HEADING, IDC_FILTER_PLOT_LABEL,
                   IDC_FILTER_PLOT, IDC_FILTER_CLIP_LABEL, IDC_FILTER_CLIP})
      EXPECT_EQ(GetDlgItem(dlg, id), nullptr) << id;
    for (const std::string& row : Rows(dlg)) EXPECT_EQ(row.find('['), std::string::npos) << row;
    EXPECT_EQ(Rows(dlg)[1], "ALT (m)            1  (9 S-G)");
  });
  script.Select(IDC_FILTER_LIST, 1).Call([&](HWND dlg) { EXPECT_TRUE(GroupEnabled(dlg, false)); });
  // There is no press of "Set" here, yet the 4 must reach the entry once OK is pressed.
  script.Select(IDC_FILTER_TYPE, 0).SetText(IDC_FILTER_PASSES, "4").Press(IDOK);
  EXPECT_EQ(Run(std::move(script), TRUE), 1);
  EXPECT_EQ(entries_[1].filter.passes, 4);
  EXPECT_EQ(entries_[1].filter.filterType, 0);
  EXPECT_EQ(entries_[1].filter.plotMode, 1) << "kept";
  EXPECT_EQ(entries_[1].filter.clipMode, 4) << "kept";
}

TEST_F(FilterDialogTest, CancelLeavesTheEntriesAsTheyWere) {
  std::vector<SldFilterEntry> before = entries_;
  TestDialogScript script;
  script.Select(IDC_FILTER_LIST, 0).Select(IDC_FILTER_LIST, 2);
  script.SetText(IDC_FILTER_PASSES, "7").Press(IDC_FILTER_SET).Select(IDC_FILTER_TYPE, 2);
  // The row already shows the new 7 passes and 9 S-G while the dialog is open, so the unchanged
  // entries afterwards prove that Cancel discards edits that had taken effect on screen.
  script.Call([&](HWND dlg) { EXPECT_NE(Rows(dlg)[0].find("  7  (9 S-G)"), std::string::npos); });
  script.Press(IDCANCEL);
  EXPECT_EQ(Run(std::move(script), FALSE), 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    EXPECT_EQ(entries_[i].filter.passes, before[i].filter.passes) << i;
    EXPECT_EQ(entries_[i].filter.filterType, before[i].filter.filterType) << i;
  }
}

}  // namespace
