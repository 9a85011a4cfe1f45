// Tests of the colour-table editor: ramps, reversing, the palette's colour list, the picker grid.
#include "library/clredit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/clredit_calc.h"
#include "library/clredit_picker.h"
#include "library/colour.h"
#include "library/wndutil.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/globalmem.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// The vector is sized first because ClrRampColours writes n colours straight into the caller's
// buffer.
std::vector<COLORREF> Ramp(COLORREF top, COLORREF bottom, int n) {
  std::vector<COLORREF> out(n);
  ClrRampColours(top, bottom, n, out.data());
  return out;
}

// Each channel is spread on its own over the n - 1 steps. Green from 0 to 255 over three items has
// its middle at 127.5, which becomes 128; over five items 200 down to 0 falls by 50 each time.
// With COLORREF(-1) at both ends the value comes through whole, high byte included.
TEST(ClrEditRamp, SpreadsChannelsRoundingHalvesUp) {
  struct Case {
    COLORREF top, bottom;
    int n;
    std::vector<COLORREF> expected;
  } cases[] = {
      {RGB(255, 0, 0), RGB(255, 255, 0), 3, {RGB(255, 0, 0), RGB(255, 128, 0), RGB(255, 255, 0)}},
      {RGB(0, 200, 10),
       RGB(100, 0, 10),
       5,
       {RGB(0, 200, 10), RGB(25, 150, 10), RGB(50, 100, 10), RGB(75, 50, 10), RGB(100, 0, 10)}},
      {RGB(255, 255, 255), RGB(0, 0, 0), 2, {RGB(255, 255, 255), RGB(0, 0, 0)}},
      // one item: the top colour, not a division by zero
      {RGB(10, 20, 30), RGB(40, 50, 60), 1, {RGB(10, 20, 30)}},
      {COLORREF(-1), COLORREF(-1), 2, {COLORREF(-1), COLORREF(-1)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ramp(c.top, c.bottom, c.n), c.expected) << c.n;
}

// Reversal works in place. With an odd count the middle colour keeps its position, and a single
// colour is left as it was.
TEST(ClrEditSwap, ReversesSelectedColours) {
  std::vector<COLORREF> odd = {1, 2, 3, 4, 5}, even = {1, 2, 3, 4}, one = {7};
  ClrReverseColours(odd.data(), 5);
  ClrReverseColours(even.data(), 4);
  ClrReverseColours(one.data(), 1);
  EXPECT_EQ(odd, (std::vector<COLORREF>{5, 4, 3, 2, 1}));
  EXPECT_EQ(even, (std::vector<COLORREF>{4, 3, 2, 1}));
  EXPECT_EQ(one, std::vector<COLORREF>{7});
}

TEST(ClrEditPalette, DistinctColoursThenRampEnds) {
  COLORREF list[] = {RGB(1, 2, 3), COLORREF(-1), RGB(1, 2, 3), RGB(255, 255, 255), RGB(255, 0, 0)};
  COLORREF out[256];
  // Colours keep the order in which they first appear, the repeated one is listed once and
  // COLORREF(-1) is skipped. The top ramp end is already in the list, so only the bottom end is
  // added, which makes four.
  int n = ClrDistinctColours(list, 5, RGB(255, 0, 0), RGB(255, 255, 0), out, 256);
  EXPECT_EQ(
      std::vector<COLORREF>(out, out + n),
      (std::vector<COLORREF>{RGB(1, 2, 3), RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 255, 0)}));

  std::vector<COLORREF> many(300);
  // Red counts 0 to 255 and green takes the carry, so all 300 colours differ and none is dropped
  // as a duplicate.
  for (int i = 0; i < 300; ++i) many[i] = RGB(i % 256, i / 256, 0);
  // The output stops at its capacity of 256: slot 255 holds the 256th list colour, and neither
  // ramp end finds room.
  EXPECT_EQ(ClrDistinctColours(many.data(), 300, RGB(9, 9, 9), RGB(8, 8, 8), out, 256), 256);
  EXPECT_EQ(out[255], RGB(255, 0, 0));
  // With 255 list colours one slot is left. The top ramp end takes it and the bottom end is
  // dropped.
  EXPECT_EQ(ClrDistinctColours(many.data(), 255, RGB(9, 9, 9), RGB(8, 8, 8), out, 256), 256);
  EXPECT_EQ(out[255], RGB(9, 9, 9));
}

TEST(ClrPickerGrid, ColumnsRowsAndCells) {
  // A hint of -1 leaves the choice of columns to the function. 20 columns make cells 10 wide, and
  // 216 colours then need 11 rows, the last holding 16.
  ClrGrid g = ClrPickerGrid(216, -1, 200, 100);
  EXPECT_EQ(g.columns, 20);
  EXPECT_EQ(g.rows, 11);
  // Index 215 is row 10, column 15, so its left edge is 15 * 10 = 150. Row 10 starts at 10 * 100 /
  // 11 = 90.9, which gives 91.
  RECT last = ClrPickerCell(g, 215, 200, 100);
  EXPECT_EQ(last.left, 150);  // column 15 of the 11th row
  EXPECT_EQ(last.right, 160);
  EXPECT_EQ(last.top, 91);
  EXPECT_EQ(last.bottom, 100);
  // The tail is what the last row leaves free: four cells of width 10, from 160 to the right edge.
  RECT tail = ClrPickerTail(g, 216, 200, 100);
  EXPECT_EQ(tail.left, 160);
  EXPECT_EQ(tail.right, 200);
  EXPECT_EQ(tail.top, 91);

  g = ClrPickerGrid(16, 4, 200, 100);  // a fixed hint wins
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.rows, 4);
  // 16 colours fill the 4 by 4 grid exactly, so the tail is an empty rectangle.
  EXPECT_EQ(ClrPickerTail(g, 16, 200, 100).right, 0);
}

TEST(ClrPickerGrid, DegenerateSizesStayFinite) {
  // The cases are no colours, no height, no width, and one colour in a strip a single pixel wide.
  // At least one column must result each time, since later steps divide by the column count.
  for (auto [n, w, h] : {std::tuple{0, 200, 100}, {216, 200, 0}, {216, 0, 100}, {1, 1, 10000}}) {
    ClrGrid g = ClrPickerGrid(n, 0, w, h);
    EXPECT_GE(g.columns, 1);
    // The division rounds up so that a partly filled last row counts; no colours give no rows even
    // though a column remains.
    EXPECT_EQ(g.rows, n == 0 ? 0 : (n + g.columns - 1) / g.columns);
    // Point (0,0) hits colour 0 only when there is a colour and the area has both width and
    // height.
    EXPECT_EQ(ClrPickerHitTest(g, n, 0, 0, w, h), n > 0 && w > 0 && h > 0 ? 0 : -1);
    RECT cell = ClrPickerCell(g, 0, w, h);
    EXPECT_LE(cell.left, cell.right);
  }
}

TEST(ClrPickerGrid, HitTest) {
  ClrGrid g = ClrPickerGrid(216, -1, 200, 100);
  EXPECT_EQ(ClrPickerHitTest(g, 216, 0, 0, 200, 100), 0);
  // x = 199 is the last pixel inside the area and falls into column 199 / 10 = 19 of the first
  // row.
  EXPECT_EQ(ClrPickerHitTest(g, 216, 199, 0, 200, 100), 19);
  // y = 95 lies below 91, in row 10, and x = 155 in column 15, so the index is 10 * 20 + 15 = 215.
  // Ten pixels further right would be 216, which is past the last colour.
  EXPECT_EQ(ClrPickerHitTest(g, 216, 155, 95, 200, 100), 215);
  EXPECT_EQ(ClrPickerHitTest(g, 216, 165, 95, 200, 100), -1);  // the hatched rest
  EXPECT_EQ(ClrPickerHitTest(g, 216, 200, 5, 200, 100), -1);   // past the right edge
  // Negative positions need their own test: integer division would turn -3 / 10 into 0 and report
  // the first column.
  EXPECT_EQ(ClrPickerHitTest(g, 216, -3, 5, 200, 100), -1);
}

TEST(ClrPickerPlace, HalfTheEditorBesideItOnTheWorkArea) {
  const RECT screen{0, 0, 1920, 1200};
  // The picker takes half the editor's width and height, so 356 by 310 gives 178 by 155, with a
  // gap of one pixel. At the right edge 1857 + 178 passes 1920, so it goes left to 1500 - 1 - 178
  // = 1321. If neither side has room it is kept inside the work area and overlaps the editor.
  struct Case {
    const char* what;
    RECT editor, area, expected;
  } cases[] = {
      {"top left", {0, 0, 356, 310}, screen, {357, 0, 535, 155}},
      {"near the right edge: on the left", {1500, 100, 1856, 410}, screen, {1321, 100, 1499, 255}},
      {"below the bottom: moved up", {100, 1100, 456, 1410}, screen, {457, 1045, 635, 1200}},
      {"above a panel at the top", {100, 0, 456, 310}, {0, 30, 1920, 1200}, {457, 30, 635, 185}},
      {"no room either side", {0, 0, 1000, 600}, {0, 0, 1024, 768}, {0, 0, 500, 300}},
      {"work area away from 0",
       {2000, 50, 2356, 360},
       {1920, 0, 3840, 1080},
       {2357, 50, 2535, 205}},
  };
  for (const Case& c : cases) {
    RECT r = ClrPickerPlace(c.editor, c.area);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
}

// Tests drive the modal colour editor through a script that must be queued before
// ClrEditColourTable is called, as that call returns only once the dialog has closed. The teardown
// demands that every script was used, then clears what is left so that it cannot run in a later
// test.
class ClrEditDialog : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearDialogScripts();
  }
  // Reads the caller's entries and not the dialog's list, so it shows what the editor has handed
  // back.
  std::vector<COLORREF> Colours() const {
    std::vector<COLORREF> out;
    for (const ColourEntry& e : entries) out.push_back(e.colour);
    return out;
  }
  // Delivers a picked colour straight to the editor, with the colour in lParam, so a test need not
  // find and click a picker cell.
  static void Pick(HWND dlg, COLORREF colour) {
    SendMessage(dlg, kClrPickMessage, 0, LPARAM(colour));
  }
  static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }
  // Counts the rows on show in list box 101, which are fewer than the entries while inactive ones
  // are hidden.
  static int Items(HWND dlg) { return int(SendDlgItemMessage(dlg, 101, LB_GETCOUNT, 0, 0)); }

  // Entry 2 is inactive.
  ColourEntry entries[4] = {{"one", 1, RGB(1, 1, 1)},
                            {"two", 1, RGB(2, 2, 2)},
                            {"three", 0, RGB(3, 3, 3)},
                            {"four", 1, COLORREF(-1)}};
};

TEST_F(ClrEditDialog, RampOverThreeSelectedItemsThenOk) {
  TestScriptDialog("tovdlgclr", TestDialogScript()
                                    .Call([](HWND dlg) {
                                      // Rows are not entry indexes in this view: row 2 is "four",
                                      // because the inactive "three" is left out.
                                      EXPECT_EQ(Items(dlg), 3);  // only the active ones
                                      EXPECT_NE(GetDlgItem(dlg, 103), nullptr);
                                      char caption[64];
                                      GetWindowText(dlg, caption, sizeof caption);
                                      EXPECT_STREQ(caption, "Themes");
                                    })
                                    .Select(101, 0)
                                    .Select(101, 1)
                                    .Select(101, 2)
                                    .Call([](HWND dlg) {
                                      // Selecting three rows enables 107, but 113 stays disabled
                                      // until 107 has been pressed, so the script must press them
                                      // in that order.
                                      EXPECT_FALSE(Enabled(dlg, 113));
                                      EXPECT_TRUE(Enabled(dlg, 107));
                                    })
                                    .Press(107)
                                    .Call([](HWND dlg) { EXPECT_TRUE(Enabled(dlg, 113)); })
                                    .Press(113)
                                    .Press(IDOK));
  EXPECT_TRUE(ClrEditColourTable(nullptr, "Themes", 4, entries));
  // The ramp runs over the three rows shown, so the middle colour goes to "two" and the end to
  // "four"; the hidden "three" keeps its own colour.
  EXPECT_EQ(Colours(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(255, 128, 0), RGB(3, 3, 3),
                                              RGB(255, 255, 0)}));
}

TEST_F(ClrEditDialog, PickedColoursSetRampEndsWhenTheRampIsOn) {
  auto swatch = [](HWND dlg, int id) {
    // Pending paint messages are handled first, otherwise the capture could show the swatch before
    // its last change. The centre pixel stays clear of any border, and COLORREF(-1) stands for a
    // capture without an image.
    TestPumpMessages();
    TestImage image = TestCaptureWindow(GetDlgItem(dlg, id));
    return image.width > 0 ? image.ColourAt(image.width / 2, image.height / 2) : COLORREF(-1);
  };
  TestScriptDialog("tovdlgclr",
                   TestDialogScript()
                       .Call([&](HWND dlg) {
                         // Before any pick the ramp ends are red in 109 and yellow in 110.
                         EXPECT_EQ(swatch(dlg, 109), RGB(255, 0, 0));
                         EXPECT_EQ(swatch(dlg, 110), RGB(255, 255, 0));
                       })
                       .Select(101, 0)
                       .Select(101, 1)
                       .Select(101, 2)
                       .Press(107)
                       .Call([&](HWND dlg) { EXPECT_EQ(swatch(dlg, 109), RGB(255, 0, 0)); })
                       .Call([](HWND dlg) { Pick(dlg, RGB(0, 0, 0)); })
                       .Press(112)
                       .Call([&](HWND dlg) {
                         // Pressing 112 has made the bottom end the target, so this pick goes to
                         // swatch 110. The black picked before it went to the top end.
                         Pick(dlg, RGB(0, 0, 200));
                         EXPECT_EQ(swatch(dlg, 110), RGB(0, 0, 200));
                       })
                       .Press(113)
                       .Press(IDOK));
  EXPECT_TRUE(ClrEditColourTable(nullptr, "T", 4, entries));
  // Blue runs from 0 to 200 over three rows, so "two" gets 100. While the ramp is on, picks change
  // its ends and do not paint the selected rows.
  EXPECT_EQ(Colours(),
            (std::vector<COLORREF>{RGB(0, 0, 0), RGB(0, 0, 100), RGB(3, 3, 3), RGB(0, 0, 200)}));
}

TEST_F(ClrEditDialog, TwoSelectedTakeThePickedColourAndSwap) {
  TestScriptDialog("tovdlgclr", TestDialogScript()
                                    .Press(103)  // all entries
                                    .Call([](HWND dlg) {
                                      EXPECT_EQ(Items(dlg), 4);
                                      char text[32];
                                      GetDlgItemText(dlg, 103, text, sizeof text);
                                      // The button names the view that a press would bring, so it
                                      // offers the active colours while all are listed.
                                      EXPECT_STREQ(text, "&Active Colours");
                                    })
                                    .Select(101, 1)
                                    .Select(101, 2)
                                    .Call([](HWND dlg) {
                                      // Two rows are too few for a ramp, so 107 is disabled, but
                                      // they are enough for the swap on 104.
                                      EXPECT_FALSE(Enabled(dlg, 107));
                                      EXPECT_TRUE(Enabled(dlg, 104));
                                      char text[32];
                                      GetDlgItemText(dlg, 102, text, sizeof text);
                                      EXPECT_STREQ(text, "2/4 selected");
                                      // The pick paints both selected rows, "two" and "three",
                                      // giving 1, 9, 9 in the first three rows before the swap.
                                      Pick(dlg, RGB(9, 8, 7));
                                    })
                                    .Select(101, 0)
                                    .Press(104)  // 1, 9, 9, -1 reversed over the selected 0-2
                                    .Press(IDOK));
  EXPECT_TRUE(ClrEditColourTable(nullptr, "T", 4, entries));
  // Reversing the three selected rows moves the 1 from "one" to "three". "four" was not selected
  // and stays at COLORREF(-1).
  EXPECT_EQ(Colours(),
            (std::vector<COLORREF>{RGB(9, 8, 7), RGB(9, 8, 7), RGB(1, 1, 1), COLORREF(-1)}));
}

TEST_F(ClrEditDialog, ShowingAllOrActiveKeepsTheEdits) {
  // Each row's item data holds its current colour, so edits can be checked while the dialog is
  // open and the caller's entries are still unchanged.
  auto colour = [](HWND dlg, int item) {
    return COLORREF(SendDlgItemMessage(dlg, 101, LB_GETITEMDATA, item, 0));
  };
  auto toggleText = [](HWND dlg) {
    char text[32] = "";
    GetDlgItemText(dlg, 103, text, sizeof text);
    return std::string(text);
  };
  TestScriptDialog("tovdlgclr",
                   TestDialogScript()
                       .Call([&](HWND dlg) { EXPECT_EQ(toggleText(dlg), "&All Colours"); })
                       .Select(101, 0)
                       .Call([](HWND dlg) { Pick(dlg, RGB(9, 8, 7)); })  // one
                       .Press(103)  // all: one, two, three, four
                       .Call([&](HWND dlg) {
                         EXPECT_EQ(toggleText(dlg), "&Active Colours");
                         ASSERT_EQ(Items(dlg), 4);
                         // An edit made in the active view must survive the rebuilding of the list
                         // when the view changes.
                         EXPECT_EQ(colour(dlg, 0), RGB(9, 8, 7));
                       })
                       .Select(101, 1)
                       .Select(101, 2)
                       .Press(104)  // two and the inactive three swap
                       .Press(103)  // active again: one, two, four
                       .Call([&](HWND dlg) {
                         EXPECT_EQ(toggleText(dlg), "&All Colours");
                         ASSERT_EQ(Items(dlg), 3);
                         EXPECT_EQ(colour(dlg, 0), RGB(9, 8, 7));
                         // Row 1 is "two" in the active view and now holds what "three" had: the
                         // swap with an entry that is no longer listed has been kept.
                         EXPECT_EQ(colour(dlg, 1), RGB(3, 3, 3));
                       })
                       .Select(101, 0)
                       .Select(101, 1)
                       .Select(101, 2)
                       .Press(107)
                       .Press(113)  // the ramp over the three shown
                       .Press(103)
                       .Call([&](HWND dlg) {
                         // In the full view row 2 is "three". It holds the colour swapped in from
                         // "two", as the ramp touched only the rows listed at the time.
                         EXPECT_EQ(colour(dlg, 2),
                                   RGB(2, 2, 2));  // three, not shown during the ramp
                         EXPECT_EQ(colour(dlg, 3), RGB(255, 255, 0));
                       })
                       .Press(IDOK));
  EXPECT_TRUE(ClrEditColourTable(nullptr, "T", 4, entries));
  EXPECT_EQ(Colours(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(255, 128, 0), RGB(2, 2, 2),
                                              RGB(255, 255, 0)}));
}

TEST_F(ClrEditDialog, ThePickerIsHalfTheEditorBesideItOnTheWorkArea) {
  TestScriptDialog("tovdlgclr",
                   TestDialogScript()
                       .Call([](HWND dlg) {
                         HWND picker = FindWindow("tov-clrpick", nullptr);
                         ASSERT_NE(picker, nullptr);
                         RECT editor, placed, area;
                         GetWindowRect(dlg, &editor);
                         GetWindowRect(picker, &placed);
                         WndGetWorkArea(&area);
                         // The halves use integer division, so an odd editor width or height loses
                         // its last pixel here.
                         EXPECT_EQ(placed.right - placed.left, (editor.right - editor.left) / 2);
                         EXPECT_EQ(placed.bottom - placed.top, (editor.bottom - editor.top) / 2);
                         // The limits come from the work area as reported at run time, not from
                         // fixed numbers, so the check does not depend on the screen's size.
                         EXPECT_GE(placed.left, area.left);
                         EXPECT_GE(placed.top, area.top);
                         EXPECT_LE(placed.right, area.right);
                         EXPECT_LE(placed.bottom, area.bottom);
                       })
                       .Press(IDCANCEL));
  EXPECT_FALSE(ClrEditColourTable(nullptr, "T", 4, entries));
}

TEST_F(ClrEditDialog, CopyPutsTheTitleAndTheListedColours) {
  std::string copied;
  TestScriptDialog("tovdlgclr", TestDialogScript()
                                    .Press(105)
                                    .Call([&copied](HWND dlg) {
                                      ASSERT_TRUE(OpenClipboard(dlg));
                                      HANDLE data = GetClipboardData(CF_TEXT);
                                      if (data) {
                                        // The text is copied into the string before the unlock,
                                        // since the memory belongs to the clipboard.
                                        copied =
                                            static_cast<const char*>(GlobalLock(HGLOBAL(data)));
                                        GlobalUnlock(HGLOBAL(data));
                                      }
                                      CloseClipboard();
                                    })
                                    .Press(IDCANCEL));
  // Cancelling gives FALSE but does not take back the copy, which went to the clipboard when 105
  // was pressed.
  EXPECT_FALSE(ClrEditColourTable(nullptr, "Themes", 4, entries));
  std::string expected = "Themes\r\n";
  // Entry 2 is inactive and therefore not listed, and the copy follows the list: title, then
  // colour, two tabs and name on each line.
  for (int i : {0, 1, 3}) {
    char colour[kClrTextSize];
    ClrFormatColour(entries[i].colour, colour, TRUE);
    expected += std::string(colour) + "\t\t" + entries[i].name + "\r\n";
  }
  EXPECT_EQ(copied, expected);
}

TEST_F(ClrEditDialog, CancelKeepsTheEntriesAndAllActiveHidesTheToggle) {
  // This has to happen before the dialog opens: with no inactive entry there is nothing to switch
  // between, and button 103 is absent.
  entries[2].active = 1;
  TestScriptDialog("tovdlgclr", TestDialogScript()
                                    .Call([](HWND dlg) {
                                      EXPECT_EQ(GetDlgItem(dlg, 103), nullptr);
                                      EXPECT_EQ(Items(dlg), 4);
                                    })
                                    .Select(101, 3)
                                    .Call([](HWND dlg) { Pick(dlg, RGB(5, 5, 5)); })
                                    .Press(IDCANCEL));
  std::vector<COLORREF> before = Colours();
  EXPECT_FALSE(ClrEditColourTable(nullptr, "T", 4, entries));
  // The pick changed the dialog's own colours only; the caller's entries are written on OK.
  EXPECT_EQ(Colours(), before);
}

TEST_F(ClrEditDialog, PickWithNothingSelectedBeeps) {
  // The count is taken first because the check is on the increase, so beeps from earlier tests do
  // no harm.
  int beeps = MessageBeepCount();
  TestScriptDialog("tovdlgclr",
                   TestDialogScript().Call([](HWND dlg) { Pick(dlg, RGB(5, 5, 5)); }).Press(IDOK));
  std::vector<COLORREF> before = Colours();
  // A refused pick does not block OK: the editor still returns TRUE, with the entries unchanged.
  EXPECT_TRUE(ClrEditColourTable(nullptr, "T", 4, entries));
  EXPECT_EQ(Colours(), before);
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
}

TEST_F(ClrEditDialog, AClickInThePickerColoursTheSelection) {
  TestScriptDialog("tovdlgclr", TestDialogScript()
                                    .Select(101, 0)
                                    .Call([](HWND dlg) {
                                      HWND picker = FindWindow("tov-clrpick", nullptr);
                                      ASSERT_NE(picker, nullptr);
                                      EXPECT_EQ(GetWindow(picker, GW_OWNER), dlg);
                                      EXPECT_TRUE(IsWindowVisible(picker));
                                      // Client point (1,1) lies in the top left cell, so the click
                                      // picks colour 0 of the palette.
                                      SendMessage(picker, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
                                      MSG m;
                                      // Emptying the queue makes sure that a pick which was
                                      // posted, and not sent, reaches the editor before the script
                                      // presses OK.
                                      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
                                        DispatchMessage(&m);
                                    })
                                    .Press(IDOK));
  EXPECT_TRUE(ClrEditColourTable(nullptr, "T", 4, entries));
  ColourPalette first;
  PalMakeBuiltin(&first, 0);
  // The expected colour is read from built-in palette 0, the one the picker starts with, so the
  // test holds if that palette's colours change.
  EXPECT_EQ(entries[0].colour, PalGetColour(&first, 0));
  EXPECT_EQ(entries[1].colour, RGB(2, 2, 2));
}

class ClrPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    SIZE size{200, 100};
    // The assertion stops a test at once if the picker cannot be made, because the menu and every
    // later step depend on its window.
    ASSERT_TRUE(ClrPickerCreate(&picker, nullptr, nullptr, &size, WM_USER + 100));
    // FALSE asks for the window's own copy of the system menu, so the texts and check marks read
    // through it are this picker's.
    menu = GetSystemMenu(picker.hwnd, FALSE);
  }
  void TearDown() override {
    ClrPickerDelete(&picker, 0);
    // File dialog answers that were not used are dropped here so that they cannot answer a dialog
    // in the next test.
    TestClearCommonDialogAnswers();
  }
  std::string Caption() const {
    char text[128];
    GetWindowText(picker.hwnd, text, sizeof text);
    return text;
  }
  // The buffer starts empty, so an id that is not in the menu gives "" and not leftover bytes.
  std::string ItemText(UINT id) const {
    char text[128] = "";
    GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  ColourPicker picker;
  HMENU menu = nullptr;
};

TEST_F(ClrPicker, SystemMenuSwitchesPalettesAndReadout) {
  EXPECT_EQ(Caption(), PalGetBuiltinName(0));
  // GetMenuState returns -1 for an item that does not exist, so this proves that Close has been
  // taken out of the menu.
  EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(ItemText(1008), "Greys");
  EXPECT_EQ(ItemText(1009), "External file...");
  EXPECT_TRUE(GetMenuState(menu, 1000, MF_BYCOMMAND) & MF_CHECKED);

  // Palette commands start at 1000 with built-in palette 0, so 1004 selects number 4. The caption
  // and the check mark have to change together.
  SendMessage(picker.hwnd, WM_SYSCOMMAND, 1004, 0);
  EXPECT_EQ(Caption(), "Blues");
  EXPECT_FALSE(GetMenuState(menu, 1000, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, 1004, MF_BYCOMMAND) & MF_CHECKED);

  SendMessage(picker.hwnd, WM_SYSCOMMAND, 999, 0);
  // The item offers the other form: it reads RGB while the readout shows CMY, and goes back to CMY
  // after the second toggle.
  EXPECT_EQ(ItemText(999), "Display RGB(r,g,b)");
  char cmy[kClrTextSize];
  ClrFormatColour(PalGetColour(picker.palette, 0), cmy, FALSE);
  SendMessage(picker.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
  EXPECT_EQ(Caption(), std::string("Blues: ") + cmy);
  // A point far outside the client area is over no cell, so the colour readout disappears and only
  // the palette's name stays.
  SendMessage(picker.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5000, 5000));
  EXPECT_EQ(Caption(), "Blues");
  SendMessage(picker.hwnd, WM_SYSCOMMAND, 999, 0);
  EXPECT_EQ(ItemText(999), "Display CMY(c,m,y)");
}

TEST_F(ClrPicker, GridShowsPaletteColoursSelectionAndHatchedRest) {
  std::string path = std::string(::testing::TempDir()) + "/three.RGB";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("255 0 0\n0 255 0\n0 0 255\n", f);
  std::fclose(f);
  // The answer has to be waiting before the command is sent, since the file dialog opens and
  // closes inside that SendMessage.
  TestAnswerFileDialog({path});
  SendMessage(picker.hwnd, WM_SYSCOMMAND, 1009, 0);
  ClrPickerShow(&picker, TRUE);
  RECT r;
  GetClientRect(picker.hwnd, &r);
  // The grid is worked out from the picker's own column hint and client size, so these cells match
  // the ones it paints and hit-tests.
  ClrGrid g = ClrPickerGrid(3, picker.columnHint, r.right, r.bottom);
  RECT cell1 = ClrPickerCell(g, 1, r.right, r.bottom);
  TestInjectMouse(picker.hwnd, WM_LBUTTONDOWN, (cell1.left + cell1.right) / 2,
                  (cell1.top + cell1.bottom) / 2);
  TestPumpMessages();
  EXPECT_EQ(picker.selected, 1);
  // rfind with position 0 tests for a prefix only; the colour readout that follows the name is
  // left open.
  EXPECT_EQ(Caption().rfind("three.RGB: ", 0), 0u) << Caption();
  TestImage image = TestCaptureWindow(picker.hwnd);
  COLORREF expected[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int k = 0; k < 3; ++k) {
    RECT c = ClrPickerCell(g, k, r.right, r.bottom);
    EXPECT_EQ(image.ColourAt((c.left + c.right) / 2, (c.top + c.bottom) / 2), expected[k]) << k;
  }
  // The selected cell has black on its left edge and white on its right edge, like a sunken
  // button. The offsets of 3 and 4 keep the samples away from the corners, and right - 1 is the
  // last column because right is exclusive.
  EXPECT_EQ(image.ColourAt(cell1.left, cell1.top + 3), RGB(0, 0, 0));
  EXPECT_EQ(image.ColourAt(cell1.right - 1, cell1.bottom - 4), RGB(255, 255, 255));
  RECT tail = ClrPickerTail(g, 3, r.right, r.bottom);
  // Without this check an empty tail would let the loop below pass without looking at a single
  // pixel.
  ASSERT_GT(tail.right, tail.left);
  bool hatched = false;
  for (int x = tail.left; x < tail.right; ++x) {
    COLORREF c = image.ColourAt(x, (tail.top + tail.bottom) / 2);
    EXPECT_TRUE(c == GetSysColor(COLOR_BTNTEXT) || c == GetSysColor(COLOR_BTNFACE)) << x;
    hatched |= c == GetSysColor(COLOR_BTNTEXT);
  }
  // The loop accepts the button face as well, so at least one pixel in the text colour is needed
  // to tell a hatch from a plain fill.
  EXPECT_TRUE(hatched);
}

TEST_F(ClrPicker, ResizingDropsTheColumnHint) {
  ColourPalette first;
  PalMakeBuiltin(&first, 0);
  // The palette must suggest a column count of its own, otherwise the drop to -1 after the resize
  // would not show a change.
  ASSERT_GT(PalGetColumns(&first), 0);
  EXPECT_EQ(picker.columnHint, PalGetColumns(&first));
  MoveWindow(picker.hwnd, 0, 0, 300, 150, FALSE);
  // At -1 the grid no longer follows the palette's layout, and its columns are chosen to suit the
  // new window size.
  EXPECT_EQ(picker.columnHint, -1);
}

TEST_F(ClrPicker, ExternalFileAndAFailedReadThenCancelKeepsThePalette) {
  std::string path = std::string(::testing::TempDir()) + "/warm.RGB";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("255 0 0\n0 255 0\n0 0 255\n", f);
  std::fclose(f);
  TestAnswerFileDialog({path});
  SendMessage(picker.hwnd, WM_SYSCOMMAND, 1009, 0);
  EXPECT_EQ(Caption(), "warm.RGB");
  EXPECT_EQ(ItemText(1009), "External file (warm.RGB)");
  EXPECT_EQ(PalGetCount(picker.palette), 3);

  std::string bad = std::string(::testing::TempDir()) + "/bad.RGB";
  f = std::fopen(bad.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // Words in place of numbers make the file unreadable as a palette.
  std::fputs("red green blue\n", f);
  std::fclose(f);
  // Three answers serve one command: the dialog returns the bad file, the message box reports it,
  // and the dialog opens again and is cancelled by the empty list.
  TestAnswerMessageBox(IDOK);  // the unreadable file's message
  TestAnswerFileDialog({bad});
  TestAnswerFileDialog({});
  SendMessage(picker.hwnd, WM_SYSCOMMAND, 1009, 0);
  // The three colours of the first file are still in use, so the failed read has not replaced the
  // palette.
  EXPECT_EQ(PalGetCount(picker.palette), 3);
  EXPECT_EQ(TestPendingCommonDialogAnswers(), 0);

  SendMessage(picker.hwnd, WM_SYSCOMMAND, 1001, 0);
  // Going back to a built-in palette takes the file's name out of the menu item.
  EXPECT_EQ(ItemText(1009), "External file...");
}

}  // namespace
