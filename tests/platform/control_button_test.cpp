// Buttons, check boxes and radio buttons, owner-drawn buttons, combo boxes, statics and
// scroll bars: their state messages and the notifications their parents hear.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"
#include "tests/support/control_parent.h"

namespace {

// Drives the platform's buttons, combo boxes, statics and scroll bars through window messages and
// checks both the state they report and what their parent hears. The fixture's ControlParent owns
// the controls, answers their questions and records notifications, measure requests and draw
// requests, which the tests then read. SetUp installs the measuring answer before a test makes a
// control, because owner-drawn combos ask for heights while they are being created. Make places
// children under that parent, and TearDown resets the windows so that a later test starts without
// them.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    heard.answers[WM_MEASUREITEM] = [](HWND, WPARAM, LPARAM lParam) -> LRESULT {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // An itemID of -1 asks about the selection field, other values about list items. The heights
      // 18 and 24 differ so that a test can tell which answer was used.
      mis->itemHeight = mis->itemID == UINT(-1) ? 18 : 24;
      return TRUE;
    };
  }
  void TearDown() override { TestResetWindows(); }
  HWND Make(const char* cls, DWORD style, int id, const char* text = "") {
    // The id picks one of eight rows 25 pixels apart, so 20-pixel-high controls don't overlap: id
    // 11 gives 11 % 8 = 3 and y = 85. Ids that differ by 8 share a row.
    return heard.Child(cls, style, id, 10, 10 + 25 * (id % 8), 100, 20, text);
  }
  int Count(int id, int code) const { return heard.Count(id, code); }
  ControlParent heard;
  // Initialised from heard, so it must stay declared after it.
  HWND owner = heard.hwnd;
};

TEST_F(Controls, CheckBoxesKeepTheirStateAsTheirKindSays) {
  struct Case {
    DWORD style;
    std::vector<UINT> afterClicks;  // BM_GETCHECK after each of three clicks
  } cases[] = {
      {BS_CHECKBOX, {0, 0, 0}},  // the program checks it itself
      {BS_AUTOCHECKBOX, {1, 0, 1}},
      {BS_AUTO3STATE, {1, 2, 0}},
  };
  // A fresh id for each kind keeps the click counts of the three boxes apart.
  int id = 1;
  for (const Case& c : cases) {
    HWND b = Make("BUTTON", c.style, id);
    std::vector<UINT> got;
    for (int i = 0; i < 3; ++i) {
      SendMessage(b, BM_CLICK, 0, 0);
      got.push_back(UINT(SendMessage(b, BM_GETCHECK, 0, 0)));
    }
    EXPECT_EQ(got, c.afterClicks) << "style " << c.style;
    // The parent hears of each click even for BS_CHECKBOX, whose state stays 0, since that notice
    // is the program's cue to set the check itself.
    EXPECT_EQ(Count(id, BN_CLICKED), 3);
    ++id;
  }
  HWND plain = Make("BUTTON", BS_CHECKBOX, 9);
  SendMessage(plain, BM_SETCHECK, BST_INDETERMINATE, 0);  // only 3-state boxes have a third state
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
  SendMessage(plain, BM_SETSTATE, TRUE, 0);
  // Pushing is separate from checking: BM_GETSTATE reports both bits together, and the check
  // survives.
  EXPECT_EQ(SendMessage(plain, BM_GETSTATE, 0, 0), LRESULT(BST_CHECKED | BST_PUSHED));
}

TEST_F(Controls, AutoRadioButtonsUncheckTheirGroupOnly) {
  HWND a = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 11);
  HWND b = Make("BUTTON", BS_AUTORADIOBUTTON, 12);
  HWND c = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 13);  // the next group
  // Groups run in dialog order, which the dialog manager gives controls as it makes them.
  for (HWND h : {a, b, c}) SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Checked first, in the second group, so the clicks below would reveal an uncheck that crossed
  // the WS_GROUP border.
  SendMessage(c, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(a, BM_CLICK, 0, 0);
  SendMessage(b, BM_CLICK, 0, 0);
  // The click on a had checked it; the click on b then cleared it as a member of the same group.
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(Count(12, BN_CLICKED), 1);
}

TEST_F(Controls, DisabledButtonsDoNotClick) {
  HWND b = Make("BUTTON", BS_PUSHBUTTON, 20, "Go");
  EnableWindow(b, FALSE);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Count(20, BN_CLICKED), 0);
  // The dialog code tells the dialog manager whether this is the default button, and it is
  // answered even while the button is disabled.
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  // BM_SETSTYLE changes the kind of an existing button, and the dialog code must follow.
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(Controls, OwnerDrawnButtonsAskTheParentWithTheirState) {
  HWND b = Make("BUTTON", BS_OWNERDRAW, 21);
  // Drops the draws from creation, so the next entry comes from the state change.
  heard.draws.clear();
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  ASSERT_FALSE(heard.draws.empty());
  // Refers into the recorded list, so it is read before the next message can add to that list.
  const DRAWITEMSTRUCT& d = heard.draws.back();
  EXPECT_EQ(d.CtlType, ODT_BUTTON);
  EXPECT_EQ(d.CtlID, 21u);
  EXPECT_TRUE(d.itemState & ODS_SELECTED);
  // The rectangle is in the button's own coordinates and covers the 100 by 20 pixels that Make
  // asks for.
  EXPECT_EQ(d.rcItem.right, 100);
  EXPECT_EQ(d.rcItem.bottom, 20);
  SendMessage(b, BM_SETSTATE, FALSE, 0);
  SetFocus(b);
  EXPECT_TRUE(heard.draws.back().itemState & ODS_FOCUS);
  EXPECT_FALSE(heard.draws.back().itemState & ODS_SELECTED);
  EnableWindow(b, FALSE);
  // Sending WM_PAINT draws at once, without waiting for the message queue.
  SendMessage(b, WM_PAINT, 0, 0);
  EXPECT_TRUE(heard.draws.back().itemState & ODS_DISABLED);
}

TEST_F(Controls, ComboBoxSelectionAndItems) {
  // CBS_SORT orders without regard to case: geographic 0, Lambert 1, UTM 2. The indices below rest
  // on that order.
  HWND cb = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT, 30);
  for (const char* s : {"UTM", "Lambert", "geographic"})
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);  // nothing chosen until someone chooses
  char buf[32];
  SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "geographic");
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 2, 0), 2);
  // For a drop-down list the window text is the text of the selected item.
  GetWindowText(cb, buf, sizeof(buf));
  EXPECT_STREQ(buf, "UTM");
  // A start of -1 searches from the first item. The whole string must match but case doesn't
  // count, so "lambert" finds Lambert at 1.
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("lambert")),
            1);
  // CB_SELECTSTRING needs just the beginning of the text, and it moves the selection from 2 to 0.
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("geo")), 0);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(cb, CB_SETITEMDATA, 1, 77), CB_OKAY);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 9, 0), CB_ERR);
  // Index -1 clears the selection and answers CB_ERR even though it worked; the next line shows
  // the result.
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, WPARAM(-1), 0), CB_ERR);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  // The answer is the number of items left, two of three.
  EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(Count(30, CBN_SELCHANGE), 0);  // the program's own changes are not notified
}

TEST_F(Controls, OwnerDrawnComboWithoutStringsKeepsDataAndHeights) {
  // Without CBS_HASSTRINGS the lParam of an added item is its data and isn't read as a pointer to
  // text.
  HWND cb = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 32);
  EXPECT_EQ(heard.measures, 2);  // the selection field and the list items
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, WPARAM(-1), 0), 18);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0), 24);
  for (LPARAM v : {5, 0, 1}) SendMessage(cb, CB_ADDSTRING, 0, v);  // values, never sorted
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 0, 0), 5);
  // Searching compares the data values: 1 was added third, so it is at index 2.
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, WPARAM(-1), 1), 2);
  DWORD_PTR data = 0;
  // For such a combo CB_GETLBTEXT copies out the item's data, so the buffer must hold a DWORD_PTR
  // and the answer is its size.
  EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(&data)),
            LRESULT(sizeof(data)));
  EXPECT_EQ(data, 1u);
}

TEST_F(Controls, DropDownComboKeepsTheTypedText) {
  HWND cb = Make("COMBOBOX", CBS_DROPDOWN, 31);
  SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  SetWindowText(cb, "caf\xE9");  // Windows-1252 bytes read back as they were set
  char buf[16];
  // The length leaves out the terminator and counts E9 as one byte.
  EXPECT_EQ(GetWindowText(cb, buf, sizeof(buf)), 4);
  EXPECT_STREQ(buf, "caf\xE9");
  // Text set into the field doesn't select an item.
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Controls, StaticsHoldTextAndPaintFrames) {
  HWND text = Make("STATIC", SS_LEFT, 40, "&Scale:");
  char buf[16];
  GetWindowText(text, buf, sizeof(buf));
  // The ampersand is only a drawing mark for the shortcut letter, so the stored text keeps it.
  EXPECT_STREQ(buf, "&Scale:");
  HWND frame = Make("STATIC", SS_BLACKFRAME, 41);
  SendMessage(frame, WM_PAINT, 0, 0);
  TestImage img = TestCaptureWindow(frame);
  ASSERT_EQ(img.width, 100);
  // The window is 100 pixels wide, so columns 0 and 99 are the two side lines of the frame.
  EXPECT_EQ(img.ColourAt(0, 5), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(img.ColourAt(99, 5), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(qAlpha(kp::WndFind(frame)->buffer.pixel(50, 10)),
            0);  // a frame's inside shows what lies under it
  // What the program draws through GetDC stays in the static's pixels.
  HDC dc = GetDC(frame);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The bar covers columns 1 to 39 and rows 1 to 18, inside the frame lines, so the pixel checked
  // at (20, 10) falls within it.
  RECT bar = {1, 1, 40, 19};
  FillRect(dc, &bar, red);
  DeleteObject(red);
  ReleaseDC(frame, dc);
  EXPECT_EQ(TestCaptureWindow(frame).ColourAt(20, 10), RGB(255, 0, 0));
}

// A text static drawn into by its owner (a histogram in an empty label) shows the drawing,
// also after its own paint came later, until its text is set again.
TEST_F(Controls, ATextStaticShowsWhatItsOwnerDrewIntoIt) {
  HWND label = Make("STATIC", SS_LEFT, 43, "");
  // Lets the messages from creation run first, so they can't be mistaken for the later repaint.
  TestPumpMessages();
  HDC dc = GetDC(label);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT bar = {1, 1, 40, 19};
  FillRect(dc, &bar, red);
  DeleteObject(red);
  ReleaseDC(label, dc);
  InvalidateRect(label, nullptr, TRUE);  // its own paint, erasing, comes after
  TestPumpMessages();
  // Grabs what the widget really shows, not the pixel buffer that was drawn into.
  auto shown = [label] { return kp::WndFind(label)->peer->grab().toImage().pixelColor(20, 10); };
  EXPECT_EQ(shown(), QColor(255, 0, 0));
  SetWindowText(label, "Text");
  TestPumpMessages();
  // Compares for a difference only, because the pixel may be background or part of a letter.
  EXPECT_NE(shown(), QColor(255, 0, 0));
}

TEST_F(Controls, ScrollBarControlsKeepRangeAndPosition) {
  HWND sb = Make("SCROLLBAR", SBS_HORZ, 50);
  SendMessage(sb, SBM_SETRANGE, 0, 100);
  // SBM_SETPOS answers the previous position, here the initial 0.
  EXPECT_EQ(SendMessage(sb, SBM_SETPOS, 150, TRUE), 0);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 100);  // held within the range
  // With SB_CTL the window function addresses the control itself, so it and the SBM_ messages must
  // share one position.
  SetScrollPos(sb, SB_CTL, 30, TRUE);
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 30);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 30);
  // Starting from -1 shows that both ends were really written.
  int lo = -1, hi = -1;
  SendMessage(sb, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
}

}  // namespace
