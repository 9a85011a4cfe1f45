// List boxes: single, multiple and extended selection, the LB_ERR cases, item data, sorting
// and searching, tab stops, and owner drawing with WM_MEASUREITEM / WM_DRAWITEM.
#include "platform/controls/control_listbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/control_parent.h"

namespace {

// The parent paints owner-drawn items red and deletes the item the Delete key names.
class ListBox : public ::testing::Test {
 protected:
  // Installs the parent's answers before a test makes a list, since a list with fixed-height owner
  // drawing asks for its item height during creation. The handlers capture the fixture, so a test
  // sees the keys they collect.
  void SetUp() override {
    parent.answers[WM_VKEYTOITEM] = [this](HWND, WPARAM wParam, LPARAM lParam) -> LRESULT {
      keys.push_back({LOWORD(wParam), HIWORD(wParam)});
      // Answer -1 lets the list handle the key as usual, and -2 tells it that the parent has done
      // everything.
      if (LOWORD(wParam) != VK_DELETE) return -1;
      // The list's handle arrives in lParam and the caret index in the high word of wParam.
      SendMessage(reinterpret_cast<HWND>(lParam), LB_DELETESTRING, HIWORD(wParam), 0);
      return -2;
    };
    parent.answers[WM_MEASUREITEM] = [this](HWND, WPARAM, LPARAM lParam) -> LRESULT {
      // Read when the list asks, so a test wanting another height must set the field before
      // calling Make.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = itemHeight;
      return TRUE;
    };
    parent.answers[WM_DRAWITEM] = [](HWND, WPARAM, LPARAM lParam) -> LRESULT {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      RECT r = dis->rcItem;
      FillRect(dis->hDC, &r, red);
      DeleteObject(red);
      return TRUE;
    };
  }
  void TearDown() override { TestResetWindows(); }
  HWND Make(DWORD style, int id = 5, int height = 100) {
    return parent.Child("LISTBOX", style, id, 10, 10, 120, height);
  }
  static LRESULT Add(HWND lb, const char* s) {
    return SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  // Has room for 16 indices. LB_ERR, the answer of a single-selection list, becomes an empty
  // vector.
  static std::vector<int> SelItems(HWND lb) {
    std::vector<int> out(16);
    LRESULT n = SendMessage(lb, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
  }
  // Asks the list where the item is and clicks 5 pixels from its left edge at half height, with
  // keys carrying the Shift or Control flags. The item must be scrolled into view, or the point
  // lies outside the window. A failed ASSERT leaves this helper, not the calling test.
  static void Click(HWND lb, int item, WPARAM keys = 0) {
    RECT r;
    ASSERT_EQ(SendMessage(lb, LB_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    SendMessage(lb, WM_LBUTTONDOWN, MK_LBUTTON | keys,
                MAKELPARAM(WORD(r.left + 5), WORD((r.top + r.bottom) / 2)));
    SendMessage(lb, WM_LBUTTONUP, keys, MAKELPARAM(WORD(r.left + 5), WORD((r.top + r.bottom) / 2)));
  }
  int Count(int id, int code) const { return parent.Count(id, code); }
  ControlParent parent{"Lists"};
  // Depends on parent being declared before it.
  HWND owner = parent.hwnd;
  UINT itemHeight = 20;
  std::vector<std::pair<int, int>> keys;  // WM_VKEYTOITEM: key and caret
};

TEST_F(ListBox, SingleSelectionAndItsErrorCases) {
  HWND lb = Make(LBS_SORT);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(Add(lb, "pear"), 0);
  EXPECT_EQ(Add(lb, "Apple"), 0);  // sorted without regard to case
  // The order is now Apple, fig, pear, so index 2 selected below is pear.
  EXPECT_EQ(Add(lb, "fig"), 1);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(lb, LB_GETSEL, 2, 0), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETSEL, 1, 0), 0);
  // Two kinds of refusal: messages for multiple selection sent to a single-selection list, and
  // indices past the end, where 3 is the first invalid one.
  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
  } errors[] = {
      {LB_GETSELCOUNT, 0, 0},  {LB_GETSELITEMS, 4, 0}, {LB_SETSEL, TRUE, 0},
      {LB_SETCURSEL, 3, 0},    {LB_GETTEXTLEN, 3, 0},  {LB_GETITEMDATA, 7, 0},
      {LB_DELETESTRING, 3, 0}, {LB_SETITEMDATA, 3, 1}, {LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 1)}};
  for (const Case& c : errors)
    EXPECT_EQ(SendMessage(lb, c.msg, c.w, c.l), LB_ERR) << std::hex << c.msg;
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);  // the failed calls changed nothing
  // Deleting an item before the selection moves it; deleting the selection clears it.
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 2);
  // Removing Apple moves pear, still selected, from 2 to 1.
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  // The answer is the count left, here fig alone, while the selection is gone.
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 1, 0), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // Index -1 clears the selection and answers LB_ERR even on success.
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
}

TEST_F(ListBox, MultipleSelection) {
  HWND lb = Make(LBS_MULTIPLESEL | LBS_NOTIFY);
  for (const char* s : {"a", "b", "c", "d", "e"}) Add(lb, s);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
  // For LB_SETSEL the on or off value is in wParam and the index in lParam.
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, TRUE, 3), LB_OKAY);
  EXPECT_EQ(SelItems(lb), (std::vector<int>{0, 3}));
  // The low word is the first index and the high word the last, both included. Adding 1 and 2 to
  // the selected 0 and 3 makes four.
  EXPECT_EQ(SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 2)), LB_OKAY);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 4);
  int two[2] = {-1, -1};
  // With room for two of the four selected items, the list writes the first two indices, 0 and 1,
  // and answers 2.
  EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(two)), 2);
  EXPECT_EQ(two[1], 1);
  // LB_SETCURSEL belongs to single-selection lists and is refused here.
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR);
  // A click toggles one item and tells the parent.
  Click(lb, 3);
  // Item 3 was selected, so the click switched it off and left the others alone.
  EXPECT_EQ(SelItems(lb), (std::vector<int>{0, 1, 2}));
  // Just the click is counted; the selection changes made by messages before it sent no notice.
  EXPECT_EQ(Count(5, LBN_SELCHANGE), 1);
  // Index -1 addresses every item at once.
  EXPECT_EQ(SendMessage(lb, LB_SETSEL, FALSE, -1), LB_OKAY);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ListBox, ExtendedSelectionFollowsShiftAndControlClicks) {
  HWND lb = Make(LBS_EXTENDEDSEL | LBS_NOTIFY);
  for (const char* s : {"a", "b", "c", "d", "e"}) Add(lb, s);
  // A plain click selects one item and sets the anchor from which a Shift click extends.
  Click(lb, 1);
  EXPECT_EQ(SelItems(lb), (std::vector<int>{1}));
  Click(lb, 3, MK_SHIFT);
  EXPECT_EQ(SelItems(lb), (std::vector<int>{1, 2, 3}));
  // Control toggles the clicked item alone: 2 leaves the range 1 to 3, so 1 and 3 remain.
  Click(lb, 2, MK_CONTROL);
  EXPECT_EQ(SelItems(lb), (std::vector<int>{1, 3}));
  // Without a modifier key the click replaces the whole selection.
  Click(lb, 4);
  EXPECT_EQ(SelItems(lb), (std::vector<int>{4}));
  EXPECT_EQ(Count(5, LBN_SELCHANGE), 4);
  EXPECT_EQ(GetFocus(), lb);  // a click takes the focus
}

TEST_F(ListBox, ItemDataTextsAndSearches) {
  HWND lb = Make(0);
  Add(lb, "Alpha");
  Add(lb, "beta");
  Add(lb, "alphabet");
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("gamma")), 1);
  // Index -1 appends: after Alpha, gamma, beta and alphabet the new item gets index 4.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("last")), 4);
  // The list has five items, so index 9 is refused rather than treated as an append.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 2, 0x12345678), LB_OKAY);
  // Shifts the items down by one: first 0, Alpha 1, gamma 2, beta 3, alphabet 4, last 5. The
  // indices from here on use this order.
  SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first"));
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), 0x12345678);  // data moves with its item
  char buf[32];
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "beta");
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 4, 0), 8);
  auto find = [&](UINT msg, int start, const char* s) {
    return SendMessage(lb, msg, WPARAM(start), reinterpret_cast<LPARAM>(s));
  };
  EXPECT_EQ(find(LB_FINDSTRING, -1, "ALPHA"), 1);
  EXPECT_EQ(find(LB_FINDSTRING, 1, "alpha"), 4);  // searching starts after `start`
  // From 4 the search passes "last", starts again at the top and reaches Alpha at 1.
  EXPECT_EQ(find(LB_FINDSTRING, 4, "alpha"), 1);  // and wraps
  EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "ALPHABET"), 4);
  // The exact search wants the whole text, so the prefix that LB_FINDSTRING would accept finds
  // nothing.
  EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "alph"), LB_ERR);
  // Finds by prefix and also selects, which the next line confirms.
  EXPECT_EQ(find(LB_SELECTSTRING, -1, "ga"), 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(lb, LB_RESETCONTENT, 0, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBox, KeysMoveTheSelection) {
  HWND lb = Make(LBS_NOTIFY);
  for (const char* s : {"a", "b", "c"}) Add(lb, s);
  // With nothing selected yet, Down lands on the first item.
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
  SendMessage(lb, WM_KEYDOWN, VK_END, 0);
  // Already on the last item, so the key has nowhere to go and must not send a notice.
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  SendMessage(lb, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  // Down, End and Up each moved the selection, which gives three notices.
  EXPECT_EQ(Count(5, LBN_SELCHANGE), 3);  // the key that changed nothing told nobody
}

// TRUE for WM_INITDIALOG lets the dialog manager set the initial focus; FALSE for the rest leaves
// those messages to its default handling.
INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(ListBox, KeyboardInputGoesToTheParentFirst) {
  HWND lb = Make(LBS_WANTKEYBOARDINPUT | LBS_EXTENDEDSEL);
  for (const char* s : {"a", "b", "c"}) Add(lb, s);
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);  // answered -1: the list moves on as usual
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(lb, WM_KEYDOWN, VK_DELETE, 0);  // answered -2: the parent did it all
  ASSERT_EQ(keys.size(), 3u);
  // The two Down keys put the caret on 0 and then on 1, so Delete names item 1, "b".
  EXPECT_EQ(keys[2], std::make_pair(int(VK_DELETE), 1));
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
  char buf[8];
  SendMessage(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  // "b" was removed once and no more: the list still holds "a" and "c".
  EXPECT_STREQ(buf, "c");
}

TEST_F(ListBox, AFullListRefusesMoreItems) {
  HWND lb = Make(0);
  // Keeps the long fill from repainting the list for each item.
  SendMessage(lb, WM_SETREDRAW, FALSE, 0);
  // ASSERT stops at the first wrong index instead of reporting thousands of failures.
  for (int i = 0; i < 32767; ++i) ASSERT_EQ(Add(lb, "x"), i);
  EXPECT_EQ(Add(lb, "one too many"), LB_ERRSPACE);
  // The parent is told of the lack of room although the list was made without LBS_NOTIFY.
  EXPECT_EQ(Count(5, LBN_ERRSPACE), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 32767);
}

// With redrawing off a refill touches nothing on screen; once it is back on, the list is
// drawn, scrolled and barred just as one filled with redrawing on.
TEST_F(ListBox, ARefillWithRedrawOffEndsAsAPlainFill) {
  // LBS_NOINTEGRALHEIGHT stops the lists from trimming their height to whole items, so both keep
  // the height they were given.
  HWND quiet = Make(WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 5, 80);
  HWND plain = Make(WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, 6, 80);
  // Longer than the new texts, so any leftover characters or old width would show in the
  // comparison.
  for (int i = 0; i < 3; ++i) Add(quiet, "an old item whose text is longer than the new ones");
  SendMessage(quiet, WM_SETREDRAW, FALSE, 0);
  SendMessage(quiet, LB_RESETCONTENT, 0, 0);
  // Both lists get the same messages in the same order; the one difference is that quiet has
  // redrawing off.
  for (HWND lb : {quiet, plain}) {
    for (int i = 0; i < 40; ++i) Add(lb, ("item " + std::to_string(i)).c_str());
    SendMessage(lb, LB_SETHORIZONTALEXTENT, 300, 0);
    SendMessage(lb, LB_SETTOPINDEX, 30, 0);
    SendMessage(lb, LB_SETCURSEL, 33, 0);
  }
  SendMessage(quiet, WM_SETREDRAW, TRUE, 0);
  for (HWND lb : {quiet, plain}) SendMessage(lb, WM_PAINT, 0, 0);
  // Compares the complete images, so scroll position, selection and bars must match to the pixel.
  EXPECT_EQ(TestCaptureWindow(quiet).pixels, TestCaptureWindow(plain).pixels);
  char text[64] = {};
  EXPECT_EQ(SendMessage(quiet, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_STREQ(text, "item 0");  // the spare storage of the old texts holds nothing of them
  // Looks into the list's internal state, because the bars' ranges and visibility can't be read
  // from the picture alone.
  kp::LbState* a = kp::LbFind(quiet);
  kp::LbState* b = kp::LbFind(plain);
  ASSERT_TRUE(a && b && a->vbar && a->hbar);
  EXPECT_EQ(a->top, 30);
  EXPECT_FALSE(a->vbar->isHidden());
  EXPECT_FALSE(a->hbar->isHidden());
  EXPECT_EQ(a->vbar->maximum(), b->vbar->maximum());
  // The vertical bar counts in items, so its value equals the top index.
  EXPECT_EQ(a->vbar->value(), 30);
  EXPECT_EQ(a->hbar->maximum(), b->hbar->maximum());
  EXPECT_EQ(a->vbar->geometry(), b->vbar->geometry());
}

TEST_F(ListBox, TabStopsAreInDialogUnitsOfTheListFont) {
  HWND dlg = CreateDialogParam(nullptr, "testdlglists", owner, QuietProc, 0);
  ASSERT_TRUE(dlg);
  HWND lb = GetDlgItem(dlg, 31024);
  // Given in dialog units, not pixels; 40 must be scaled by the font before it can be compared
  // with the picture.
  int stops[1] = {40};
  EXPECT_EQ(SendMessage(lb, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)), TRUE);
  SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\tX"));
  SendMessage(lb, WM_PAINT, 0, 0);
  TestImage img = TestCaptureWindow(lb);
  ASSERT_GT(img.width, 0);
  int first = -1;
  // Goes column by column through the top 12 rows and stops at the first dark pixel, a red value
  // under 128, which is the left edge of the X.
  for (int x = 0; x < img.width && first < 0; ++x)
    for (int y = 0; y < 12 && first < 0; ++y)
      if (GetRValue(img.ColourAt(x, y)) < 128) first = x;
  // Converts the same 40 units to pixels with the dialog's own measure, so the test holds whatever
  // size the font has.
  RECT tab = {0, 0, 40, 0};
  MapDialogRect(dlg, &tab);
  // The item's text starts 2 pixels in; the X starts at the stop, or a pixel after it.
  EXPECT_GE(first, 2 + tab.right);
  // Allows two pixels beyond the stop, as a letter's ink may begin a little inside its cell.
  EXPECT_LE(first, 2 + tab.right + 2);
}

TEST_F(ListBox, DropDownCombosAreOneFieldHighUntilOpened) {
  HWND dlg = CreateDialogParam(nullptr, "testdlglists", owner, QuietProc, 0);
  ASSERT_TRUE(dlg);
  // Turns 60 dialog units into pixels, the height the opened combo is expected to have.
  RECT open = {0, 0, 60, 60};
  MapDialogRect(dlg, &open);
  HWND cb = GetDlgItem(dlg, 31026);
  RECT closed, dropped;
  GetWindowRect(cb, &closed);
  // The window itself must be much lower than the opened height, yet tall enough for one line of
  // text.
  EXPECT_LT(closed.bottom - closed.top, open.bottom / 2);
  EXPECT_GT(closed.bottom - closed.top, 10);
  EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)),
            CB_OKAY);
  // The full height is still known while the list is closed, and is reported through this message.
  EXPECT_EQ(dropped.bottom - dropped.top, open.bottom);
}

TEST_F(ListBox, OwnerDrawnItemsAreMeasuredAndDrawnInTheirRectangles) {
  HWND lb = Make(LBS_OWNERDRAWFIXED | WS_VSCROLL | WS_HSCROLL, 7, 50);
  // With LBS_OWNERDRAWFIXED one answer serves the whole list, so the parent is asked once, before
  // there are items.
  EXPECT_EQ(parent.measures, 1);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 20);
  for (LPARAM data : {11, 22, 33, 44}) SendMessage(lb, LB_ADDSTRING, 0, data);  // no strings: data
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 1, 0), 22);
  // Without strings the search compares data values, and 33 is the third item.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), 33), 2);
  parent.draws.clear();
  SendMessage(lb, WM_PAINT, 0, 0);
  // The list is 50 pixels high and an item 20, so at least two items should be drawn.
  ASSERT_GE(parent.draws.size(), 2u);
  RECT client;
  GetClientRect(lb, &client);
  // The list isn't scrolled, so the draws run from item 0 downwards. For i = 1 that means data 22
  // and a rectangle from 20 to 40.
  for (size_t i = 0; i < parent.draws.size(); ++i) {
    const DRAWITEMSTRUCT& d = parent.draws[i];
    EXPECT_EQ(d.CtlType, ODT_LISTBOX);
    EXPECT_EQ(d.CtlID, 7u);
    EXPECT_EQ(d.itemID, i);
    EXPECT_EQ(d.itemAction, UINT(ODA_DRAWENTIRE));
    EXPECT_EQ(d.itemData, DWORD_PTR(11 * (i + 1)));
    EXPECT_EQ(d.rcItem.top, LONG(20 * i));
    EXPECT_EQ(d.rcItem.bottom, LONG(20 * i + 20));
    EXPECT_EQ(d.rcItem.left, 0);
    EXPECT_GT(d.rcItem.right, 60);
    // With no horizontal extent set yet, an item is no wider than the visible area.
    EXPECT_LE(d.rcItem.right, client.right);
    EXPECT_EQ(d.hwndItem, lb);
  }
  TestImage img = TestCaptureWindow(lb);
  ASSERT_GT(img.height, 30);
  // Row 25 lies in the second item, so red there shows that the parent's brush reached the list's
  // own pixels.
  EXPECT_EQ(img.ColourAt(5, 25), RGB(255, 0, 0));

  // Cleared before each step, so the last draw recorded belongs to that step.
  parent.draws.clear();
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  ASSERT_FALSE(parent.draws.empty());
  EXPECT_EQ(parent.draws.back().itemID, 1u);
  // A selection change asks for a redraw marked as such, not as a complete draw, and the state
  // already holds the new selection.
  EXPECT_EQ(parent.draws.back().itemAction, UINT(ODA_SELECT));
  EXPECT_TRUE(parent.draws.back().itemState & ODS_SELECTED);
  parent.draws.clear();
  SetFocus(lb);
  ASSERT_FALSE(parent.draws.empty());
  // Gaining the focus is reported as an action of its own, with the focus bit set in the state.
  EXPECT_EQ(parent.draws.back().itemAction, UINT(ODA_FOCUS));
  EXPECT_TRUE(parent.draws.back().itemState & ODS_FOCUS);

  // Scrolled sideways, items are drawn from left of the view.
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 400, 0);
  SendMessage(lb, WM_HSCROLL, SB_PAGEDOWN, 0);
  parent.draws.clear();
  SendMessage(lb, WM_PAINT, 0, 0);
  ASSERT_FALSE(parent.draws.empty());
  EXPECT_LT(parent.draws[0].rcItem.left, -50);
  // The rectangle keeps the full extent of 400 and is merely shifted left, so the parent can draw
  // from its left edge without knowing the scroll position.
  EXPECT_EQ(parent.draws[0].rcItem.right - parent.draws[0].rcItem.left, 400);
  // Returns to the left edge, so the vertical check below starts from an unshifted view.
  SendMessage(lb, WM_HSCROLL, SB_TOP, 0);
  RECT back;
  SendMessage(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(back.left, 0);

  // Scrolled down, the top item is drawn at the top.
  EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 2, 0), LB_OKAY);
  // Four items of 20 pixels don't fit in this list, so it can scroll until item 2 is on top.
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 2);
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // Item rectangles are relative to the visible area, so item 2 moves from 40 to 0.
  EXPECT_EQ(r.top, 0);
}

}  // namespace
