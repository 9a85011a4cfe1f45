// Dialog field helpers, list-box selections, menu toggles and popup-menu values.
#include <gtest/gtest.h>

#include <string>

#include "library/colour.h"
#include "library/dlgfield.h"
#include "library/menus.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// Drives the dialog helpers through the controls of a test dialog: a text or selection is set, the
// helper is called, and the result, the caller's variable and the text then shown are compared.
// The field readers report through a status control, so its text is part of what is checked.
// Windows are global state and are reset around the tests that make them. The menu tests build
// their own menus, and the last one also draws into a bitmap in memory.
INT_PTR NoProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class FieldsTest : public testing::Test {
 protected:
  void SetUp() override {
    TestResetWindows();
    // The template has to supply the ids used below: 101 to 103 for the number and colour fields,
    // 104 for the status text, 105 and 106 for the list boxes.
    dialog_ = CreateDialog(nullptr, "testdlgfields", nullptr, NoProc);
    // A fatal failure in SetUp keeps the test body from running with a null dialog.
    ASSERT_NE(dialog_, nullptr);
    status_ = GetDlgItem(dialog_, 104);
  }
  void TearDown() override { TestResetWindows(); }
  std::string Text(int id) {
    char text[64] = {};
    GetDlgItemText(dialog_, id, text, sizeof text);
    return text;
  }
  HWND dialog_ = nullptr;
  HWND status_ = nullptr;
};

// Extra check handed to the float reader. It sees the parsed value, and what it writes into
// message ends up in the status control.
BOOL RefuseNegative(float* value, char* message) {
  if (*value >= 0) return TRUE;
  std::snprintf(message, 100, "must not be negative");
  return FALSE;
}

TEST_F(FieldsTest, NumbersTakeTheirNormalFormOrSnapBack) {
  // A leading number is enough, so "12abc" gives 12, and an empty field counts as 0. Text without
  // a leading number is refused.
  struct Case {
    const char* typed;
    BOOL good;
    SHORT stored;
    const char* shown;
  } cases[] = {{"007", TRUE, 7, "7"},
               {"12abc", TRUE, 12, "12"},
               {"", TRUE, 0, "0"},
               {"abc", FALSE, 5, "5"},
               {"32767", TRUE, 32767, "32767"},
               {"-32768", TRUE, -32768, "-32768"},
               // beyond 16 bits: refused, not wrapped (70000 would be 4464)
               {"70000", FALSE, 5, "5"},
               {"-32769", FALSE, 5, "5"},
               {"99999999999999999999", FALSE, 5, "5"}};
  for (const Case& c : cases) {
    // The old value is 5, so a refused text must leave 5 in the variable and put "5" back into the
    // field.
    SHORT value = 5;
    SetDlgItemText(dialog_, 101, c.typed);
    EXPECT_EQ(DlgReadIntField(dialog_, 101, "Width", &value, nullptr, status_), c.good) << c.typed;
    EXPECT_EQ(value, c.stored) << c.typed;
    EXPECT_EQ(Text(101), c.shown) << c.typed;
  }
  // The last case was refused, so its message is still there, with the field name taken from the
  // argument.
  EXPECT_EQ(Text(104), "Invalid numeric value for 'Width'");

  float scale = 2.5f;
  SetDlgItemText(dialog_, 102, "1e3");
  EXPECT_TRUE(DlgReadFloatField(dialog_, 102, "Scale", &scale, RefuseNegative, status_));
  EXPECT_EQ(Text(102), "1000");
  // A successful read clears the message left by the Width field.
  EXPECT_EQ(Text(104), "");
  SetDlgItemText(dialog_, 102, "-4");
  EXPECT_FALSE(DlgReadFloatField(dialog_, 102, "Scale", &scale, RefuseNegative, status_));
  // The value goes back to the last accepted one, 1000, not to the initial 2.5.
  EXPECT_EQ(scale, 1000.0f);
  EXPECT_EQ(Text(102), "1000");
  EXPECT_EQ(Text(104), "must not be negative");
}

TEST_F(FieldsTest, FloatsMustBeFiniteAndFit) {
  struct Case {
    const char* typed;
    BOOL good;
    float stored;
    const char* shown;
  } cases[] = {{"nan", FALSE, 2.5f, "2.5"},          {"NaN", FALSE, 2.5f, "2.5"},
               {"inf", FALSE, 2.5f, "2.5"},          {"-Infinity", FALSE, 2.5f, "2.5"},
               {"1e39", FALSE, 2.5f, "2.5"},         {"-1e39", FALSE, 2.5f, "2.5"},
               {"3.4e38", TRUE, 3.4e38f, "3.4e+38"}, {" -0.125x", TRUE, -0.125f, "-0.125"}};
  for (const Case& c : cases) {
    float value = 2.5f;
    SetDlgItemText(dialog_, 102, c.typed);
    EXPECT_EQ(DlgReadFloatField(dialog_, 102, "Scale", &value, nullptr, status_), c.good)
        << c.typed;
    EXPECT_EQ(value, c.stored) << c.typed;
    EXPECT_EQ(Text(102), c.shown) << c.typed;
    EXPECT_EQ(Text(104), c.good ? "" : "Invalid numeric value for 'Scale'") << c.typed;
  }
}

TEST_F(FieldsTest, ColoursParseQuietlyAndShowTheirRgbForm) {
  COLORREF colour = RGB(1, 2, 3);
  SetDlgItemText(dialog_, 103, "");
  EXPECT_TRUE(DlgReadColourField(dialog_, 103, &colour, kClrContextFill, status_));
  // An empty text is a valid entry meaning no colour, so it overwrites the earlier RGB(1, 2, 3).
  EXPECT_EQ(colour, kClrNone);
  char none[kClrTextSize];
  EXPECT_EQ(Text(103), ClrFormatColour(kClrNone, none, TRUE));

  SetDlgItemText(dialog_, 103, "rgb(10,20,30)");
  EXPECT_TRUE(DlgReadColourField(dialog_, 103, &colour, kClrContextLine, status_));
  EXPECT_EQ(colour, RGB(10, 20, 30));
  SetDlgItemText(dialog_, 103, "no such colour");
  EXPECT_FALSE(DlgReadColourField(dialog_, 103, &colour, kClrContextLine, status_));
  // A refused text leaves the last accepted colour in place.
  EXPECT_EQ(colour, RGB(10, 20, 30));
  EXPECT_EQ(Text(104), "Invalid colour");
  EXPECT_TRUE(TestLastMessageBoxes().empty());  // fields report without boxes
}

TEST_F(FieldsTest, SelectionsAreListsOfIndices) {
  HWND many = GetDlgItem(dialog_, 105);
  for (const char* item : {"a b.grx", "c.grx", "d e f.grx", "g.grx"})
    SendMessage(many, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendMessage(many, LB_SETSEL, TRUE, 0);
  SendMessage(many, LB_SETSEL, TRUE, 2);
  LbSelection set;
  LbSelNew(&set);
  // The result is the number of selected items. Their indices, 0 and 2, are then read by position,
  // and -1 marks the end.
  EXPECT_EQ(LbSelFetch(&set, dialog_, 105), 2);
  EXPECT_EQ(LbSelGet(&set, 0), 0);
  EXPECT_EQ(LbSelGet(&set, 1), 2);
  EXPECT_EQ(LbSelGet(&set, 2), -1);

  HWND single = GetDlgItem(dialog_, 106);
  SendMessage(single, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  // With nothing selected in this list the result is -1, not 0, and the two indices from the
  // earlier fetch are gone.
  EXPECT_EQ(LbSelFetch(&set, dialog_, 106), -1);
  EXPECT_EQ(LbSelGet(&set, 0), -1);
  LbSelDelete(&set, 0);
}

TEST(PopupMenuTest, ValuesBelongToTheFirstHundredItems) {
  PopupMenu popup;
  MenuPopupNew(&popup, 10000);
  MenuPopupBegin(&popup, "Copies of %s", "Kestrov");
  // Item i gets the id 10000 + i and the value 500 + i, as long as i is below 100.
  for (int i = 0; i < 120; ++i) MenuPopupAddItem(&popup, 500 + i, 0, "item %d", i);
  // The title counts as an item too: 120 + 1.
  EXPECT_EQ(GetMenuItemCount(popup.menu), 121);
  EXPECT_EQ(MenuPopupGetValue(&popup, 10000), 500);
  EXPECT_EQ(MenuPopupGetValue(&popup, 10099), 599);
  // Id 10100 lies just past the hundred stored values and gives 0.
  EXPECT_EQ(MenuPopupGetValue(&popup, 10100), 0);
  EXPECT_EQ(MenuPopupGetValue(&popup, UINT(-1)), 0);
  // With the title at position 0, position 120 is item 119. Its id is 10100 rather than 10119, so
  // choosing it yields no value.
  EXPECT_EQ(GetMenuItemID(popup.menu, 120), 10100u);
  MenuPopupClear(&popup);
}

TEST(MenuHelpersTest, ToggleAndCheckBoxCells) {
  TestResetWindows();
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "TestMenuHelpers";
  RegisterClass(&wc);
  HWND window = CreateWindow("TestMenuHelpers", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 77, "Toggle");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Menu");
  SetMenu(window, bar);
  // The result is the new state: checked after the first call, unchecked after the second. The
  // item sits in a submenu, so the search must go below the bar.
  EXPECT_TRUE(MenuToggleItem(window, 77));
  EXPECT_FALSE(MenuToggleItem(window, 77));

  CheckBoxBitmap cells;
  CheckBmpNew(&cells);
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory DC holds a bitmap of one pixel, so a larger one must be selected before anything
  // can be drawn and read back.
  HBITMAP target = CreateBitmap(64, 64, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  POINT at{0, 0};
  CheckBmpDrawCheck(&cells, dc, &at, TRUE, 2);  // column 3 of row 2
  // The point goes in as 0, 0 and comes back holding the size of the cell.
  EXPECT_EQ(at.x, cells.cellWidth);
  EXPECT_EQ(at.y, cells.cellHeight);
  // Pushed cells have a grey face; the three-state mark is grey as well.
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(192, 192, 192));
  // The bitmap must leave the DC before it is deleted, since GDI does not delete one that is still
  // selected.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  CheckBmpDelete(&cells, 0);
  TestResetWindows();
}

}  // namespace
