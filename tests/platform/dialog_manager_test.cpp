// The dialog manager: templates in dialog units, the keyboard interface of modal dialogs,
// default buttons, focus notifications, radio groups, and scripted and unscripted dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/testing/dialogs.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// What the dialog procedure heard: WM_COMMAND ids and codes, and the focus at each Tab.
struct Heard {
  // Id and notification code, in the order of arrival.
  std::vector<std::pair<int, int>> commands;
  // The value given to DialogBoxParam or CreateDialogParam, as it reached WM_INITDIALOG.
  LPARAM initParam = 0;
  // What the procedure answers to WM_INITDIALOG. When false, it first puts the focus on 31007
  // itself.
  bool initFocusDefault = true;
};
// A dialog procedure is a plain function, so it reaches the current fixture's record through this
// pointer. It is valid only between SetUp and TearDown.
Heard* g_heard = nullptr;

INT_PTR CALLBACK RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_heard->initParam = lParam;
      if (!g_heard->initFocusDefault) SetFocus(GetDlgItem(dlg, 31007));
      return g_heard->initFocusDefault;
    case WM_COMMAND: {
      int id = GET_WM_COMMAND_ID(wParam, lParam);
      int code = GET_WM_COMMAND_CMD(wParam, lParam);
      g_heard->commands.push_back({id, code});
      // Only a click ends the dialog, with the button's id as its result. Focus notifications also
      // come as WM_COMMAND and must leave it open.
      if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL || id == 9999)) EndDialog(dlg, id);
      return TRUE;
    }
    default: return FALSE;
  }
}

class DialogManager : public ::testing::Test {
 protected:
  void SetUp() override { g_heard = &heard; }
  void TearDown() override {
    // A script left over means that a dialog the test expected was never opened.
    EXPECT_EQ(TestPendingDialogScripts(), 0);
    TestClearDialogScripts();
    TestSetDialogFailureHandler(nullptr);
    // Comes before g_heard is cleared: windows that go away may still send commands to
    // RecordingProc, which uses the pointer without checking it.
    TestResetWindows();
    g_heard = nullptr;
  }
  INT_PTR Run(const char* name, LPARAM param = 0) {
    return DialogBoxParam(nullptr, name, nullptr, RecordingProc, param);
  }
  // Looks for the pair anywhere in the record, whatever its place or number of repeats.
  bool HeardCommand(int id, int code) const {
    for (auto& c : heard.commands)
      if (c.first == id && c.second == code) return true;
    return false;
  }
  Heard heard;
};

int FocusId() { return GetDlgCtrlID(GetFocus()); }

TEST_F(DialogManager, TabWalksTheTabStopsInOrderAndWraps) {
  std::vector<int> seen;
  auto note = [&](HWND) { seen.push_back(FocusId()); };
  TestDialogScript s;
  s.Call(note);
  // One note at the start, six after Tab and one after Shift+Tab make the eight entries compared
  // below.
  for (int i = 0; i < 6; ++i) s.Key(VK_TAB).Call(note);
  s.Call([](HWND) { TestInjectKey(nullptr, VK_SHIFT, true); }).Key(VK_TAB).Call(note);
  // Shift was pressed by injection and stays down until it is released here, before the button is
  // pressed.
  s.Call([](HWND) { TestInjectKey(nullptr, VK_SHIFT, false); }).Press(IDCANCEL);
  TestScriptDialog("testdlgkeys", s);
  EXPECT_EQ(Run("testdlgkeys", 77), IDCANCEL);
  EXPECT_EQ(heard.initParam, 77);
  // Edit, check box, the radio group's tab stop, the second edit, OK, Cancel, back round;
  // Shift+Tab goes back from the first edit to Cancel.
  EXPECT_EQ(seen, (std::vector<int>{31001, 31002, 31003, 31007, IDOK, IDCANCEL, 31001, IDCANCEL}));
}

TEST_F(DialogManager, EnterPressesTheDefaultButtonAndEscCancels) {
  struct Case {
    const char* name;
    int key;
    int result;
  } cases[] = {
      {"testdlgkeys", VK_RETURN, IDOK},
      {"testdlgkeys", VK_ESCAPE, IDCANCEL},
      {"testdlghidden", VK_RETURN, 9999},  // the hidden default button of the conventions
      {"testdlghidden", VK_ESCAPE, IDCANCEL},
  };
  for (const Case& c : cases) {
    // The four dialogs share one record, so a click from the case before must not satisfy this
    // one.
    heard.commands.clear();
    TestScriptDialog(c.name, TestDialogScript().Key(c.key));
    EXPECT_EQ(Run(c.name), c.result) << c.name << " key " << c.key;
    EXPECT_TRUE(HeardCommand(c.result, BN_CLICKED)) << c.name;
  }
}

TEST_F(DialogManager, EnterInAMultiLineEditWithWantReturnStaysThere) {
  std::string text;
  TestDialogScript s;
  // Edit 31012 keeps Enter for itself. Its text is read before the focus moves to 31013, where the
  // same key ends the dialog.
  s.Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, 31012)); })
      .Key(VK_RETURN)
      .Call([&](HWND dlg) {
        char buf[64] = {};
        GetDlgItemText(dlg, 31012, buf, sizeof(buf));
        text = buf;
        SetFocus(GetDlgItem(dlg, 31013));
      })
      .Key(VK_RETURN);
  TestScriptDialog("testdlghidden", s);
  EXPECT_EQ(Run("testdlghidden"), 9999);  // the edit without ES_WANTRETURN lets Enter through
  // Enter put one line break, carriage return and line feed, into the edit.
  EXPECT_EQ(text, "\r\n");
}

TEST_F(DialogManager, DefaultIdSetByMessageAndCloseMeansCancel) {
  LRESULT before = 0, after = 0;
  TestDialogScript s;
  // Reads the default id, changes it to Cancel and reads it again, so that Enter then has to press
  // Cancel although the template names OK.
  s.Call([&](HWND dlg) {
     before = SendMessage(dlg, DM_GETDEFID, 0, 0);
     SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
     after = SendMessage(dlg, DM_GETDEFID, 0, 0);
   }).Key(VK_RETURN);
  TestScriptDialog("testdlgkeys", s);
  EXPECT_EQ(Run("testdlgkeys"), IDCANCEL);
  // The id is in the low word, and DC_HASDEFID in the high word says that there is one.
  EXPECT_EQ(before, MAKELRESULT(IDOK, DC_HASDEFID));
  EXPECT_EQ(after, MAKELRESULT(IDCANCEL, DC_HASDEFID));

  // RecordingProc does not handle WM_CLOSE, so the dialog manager's own handling has to produce
  // the Cancel click.
  TestScriptDialog("testdlgkeys",
                   TestDialogScript().Call([](HWND dlg) { SendMessage(dlg, WM_CLOSE, 0, 0); }));
  EXPECT_EQ(Run("testdlgkeys"), IDCANCEL);
}

TEST_F(DialogManager, TheFocusedPushButtonLooksDefaultWhileTheDefaultIdStays) {
  std::vector<DWORD> kinds;  // OK's and Cancel's kinds at each step
  std::vector<LRESULT> ids;
  auto note = [&](HWND dlg) {
    // The button kind is only part of the style word; the mask removes the other bits.
    kinds.push_back(GetWindowLong(GetDlgItem(dlg, IDOK), GWL_STYLE) & BS_TYPEMASK);
    kinds.push_back(GetWindowLong(GetDlgItem(dlg, IDCANCEL), GWL_STYLE) & BS_TYPEMASK);
    ids.push_back(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)));
  };
  TestDialogScript s;
  // Noted three times: at the start, with the focus on Cancel, and with the focus on an edit. The
  // default look goes to Cancel and then returns to OK, while DM_GETDEFID names OK each time.
  s.Call(note)
      .Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, IDCANCEL)); })
      .Call(note)
      .Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, 31007)); })
      .Call(note)
      .Press(IDOK);
  TestScriptDialog("testdlgkeys", s);
  Run("testdlgkeys");
  EXPECT_EQ(kinds, (std::vector<DWORD>{BS_DEFPUSHBUTTON, BS_PUSHBUTTON, BS_PUSHBUTTON,
                                       BS_DEFPUSHBUTTON, BS_DEFPUSHBUTTON, BS_PUSHBUTTON}));
  EXPECT_EQ(ids, (std::vector<LRESULT>{IDOK, IDOK, IDOK}));
}

TEST_F(DialogManager, EditFocusNotificationsWhenTheFocusMoves) {
  TestDialogScript s;
  // The first edit has the focus when the dialog opens, so moving to 31007 makes it report both
  // gaining and losing it.
  s.Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, 31007)); }).Press(IDOK);
  TestScriptDialog("testdlgkeys", s);
  EXPECT_EQ(Run("testdlgkeys"), IDOK);
  EXPECT_TRUE(HeardCommand(31001, EN_SETFOCUS));
  EXPECT_TRUE(HeardCommand(31001, EN_KILLFOCUS));
  EXPECT_TRUE(HeardCommand(31007, EN_SETFOCUS));
  EXPECT_TRUE(HeardCommand(31007, EN_KILLFOCUS));  // pressing OK takes the focus away
}

TEST_F(DialogManager, InitDialogAnsweringFalseKeepsTheFocusTheProcedureGave) {
  // Makes RecordingProc set the focus to 31007 and answer FALSE, which tells the dialog manager
  // not to set it itself.
  heard.initFocusDefault = false;
  int focus = 0;
  TestScriptDialog("testdlgkeys",
                   TestDialogScript().Call([&](HWND) { focus = FocusId(); }).Press(IDOK));
  Run("testdlgkeys");
  EXPECT_EQ(focus, 31007);
}

TEST_F(DialogManager, RadioGroupsAnswerArrowsAndCheckRadioButton) {
  std::vector<UINT> after;
  auto states = [&](HWND dlg) {
    // Adds three entries per call, one for each button of the group.
    for (int id = 31003; id <= 31005; ++id) after.push_back(IsDlgButtonChecked(dlg, id));
  };
  TestDialogScript s;
  s.Call([](HWND dlg) {
     // Checks 31005 and clears the other two. The focus goes to 31003 on its own, so the arrows
     // start from there and not from the checked button.
     CheckRadioButton(dlg, 31003, 31005, 31005);
     SetFocus(GetDlgItem(dlg, 31003));
   })
      .Call(states)
      .Key(VK_DOWN)
      .Call(states)
      .Key(VK_UP)
      .Key(VK_UP)  // wraps within the group to its last button
      .Call(states)
      .Call([](HWND dlg) { EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 31005)); })
      .Press(IDCANCEL);
  TestScriptDialog("testdlgkeys", s);
  Run("testdlgkeys");
  // In threes: 31005 checked at the start, 31004 after Down, and 31005 again after two Ups, the
  // second of which wraps from 31003.
  EXPECT_EQ(after, (std::vector<UINT>{0, 0, 1, 0, 1, 0, 0, 0, 1}));
}

TEST_F(DialogManager, MnemonicsClickButtonsAndLeadLabelsToTheirFields) {
  int focus = 0;
  UINT checked = 0;
  // Builds a script step that holds or releases Alt. `down` is captured by value because the step
  // runs after this call has returned.
  auto alt = [](bool down) { return [down](HWND) { TestInjectKey(nullptr, VK_MENU, down); }; };
  TestDialogScript s;
  // Starts away from the first edit, so finding the focus there later is the work of the mnemonic.
  s.Call([](HWND dlg) { SetFocus(GetDlgItem(dlg, 31007)); })
      .Call(alt(true))
      .Key('N')
      .Call(alt(false))
      .Call([&](HWND) { focus = FocusId(); })
      .Call(alt(true))
      .Key('C')
      .Call(alt(false))
      .Call([&](HWND dlg) { checked = IsDlgButtonChecked(dlg, 31002); })
      .Press(IDCANCEL);
  TestScriptDialog("testdlgkeys", s);
  Run("testdlgkeys");
  // A label cannot take the focus, so its mnemonic passes it on.
  EXPECT_EQ(focus, 31001);  // "&Name:" leads to the edit after it
  EXPECT_EQ(checked, 1u);
  EXPECT_TRUE(HeardCommand(31002, BN_CLICKED));
}

TEST_F(DialogManager, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
  // Four units across and eight down make one base unit, so mapping the first rectangle yields the
  // base units themselves. The second is the edit's place in the template: with base units of 6 x
  // 13, its left edge 50 becomes 50 * 6 / 4 = 75.
  RECT unit = {0, 0, 4, 8}, edit = {50, 5, 150, 17}, got;
  TestScriptDialog("testdlgkeys", TestDialogScript().Call([&](HWND dlg) {
    MapDialogRect(dlg, &unit);
    MapDialogRect(dlg, &edit);
    HWND e = GetDlgItem(dlg, 31001);
    GetWindowRect(e, &got);
    // GetWindowRect answers in screen coordinates. The rectangle is converted to the dialog's as
    // two points, its corners.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&got), 2);
    EndDialog(dlg, IDOK);
  }));
  Run("testdlgkeys");
  // An 8-point sans font: base units near the original's 6 x 13.
  EXPECT_GE(unit.right, 5);
  // A range and not one value, because the font found on the machine decides the exact size. The
  // edit's place is compared exactly, with the same mapping.
  EXPECT_LE(unit.right, 8);
  EXPECT_GE(unit.bottom, 11);
  EXPECT_LE(unit.bottom, 16);
  EXPECT_EQ(got.left, edit.left);
  EXPECT_EQ(got.top, edit.top);
  EXPECT_EQ(got.right, edit.right);
  EXPECT_EQ(got.bottom, edit.bottom);
}

TEST_F(DialogManager, OwnerIsDisabledWhileAModalDialogRuns) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "DialogManagerOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("DialogManagerOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
  // Starts as TRUE, so the check below also fails if the script step never ran.
  BOOL during = TRUE;
  TestScriptDialog(
      "Keys", TestDialogScript().Call([&](HWND) { during = IsWindowEnabled(owner); }).Press(IDOK));
  EXPECT_EQ(DialogBoxParam(nullptr, "testdlgkeys", owner, RecordingProc, 0), IDOK);
  EXPECT_FALSE(during);
  // The owner has to be usable again once the call has returned.
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogManager, UnscriptedOrUnfinishedModalDialogsFailWithoutHanging) {
  std::vector<std::string> failures;
  // Collects the failures in place of the default handling. TearDown takes the handler out again.
  TestSetDialogFailureHandler([&](const std::string& m) { failures.push_back(m); });
  // With no script there is nobody to close the dialog, so it is reported and ended as cancelled.
  EXPECT_EQ(Run("testdlgkeys"), IDCANCEL);
  // This script fills in a field but presses no button, so the dialog is still open when the steps
  // run out.
  TestScriptDialog("testdlgkeys", TestDialogScript().SetText(31001, "x"));
  EXPECT_EQ(Run("testdlgkeys"), IDCANCEL);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("unscripted"), std::string::npos);
  EXPECT_NE(failures[0].find("Keys"), std::string::npos);
  EXPECT_NE(failures[1].find("still open"), std::string::npos);
  // A missing template gives -1, which differs from the ids that end a dialog.
  EXPECT_EQ(DialogBoxParam(nullptr, "no such template", nullptr, RecordingProc, 0), -1);
}

TEST_F(DialogManager, ModelessDialogsTakeKeysThroughIsDialogMessage) {
  HWND dlg = CreateDialogParam(nullptr, "testdlgkeys", nullptr, RecordingProc, 5);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(heard.initParam, 5);
  // Built by hand and addressed to a control of the dialog, as a message loop would pass it on.
  MSG msg{GetDlgItem(dlg, 31001), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessage(dlg, &msg));
  EXPECT_TRUE(HeardCommand(IDCANCEL, BN_CLICKED));
  // The same key, but for no window of this dialog, so it must be left to the caller.
  MSG other{nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessage(dlg, &other));
  DestroyWindow(dlg);
}

HBRUSH g_red = nullptr;

INT_PTR CALLBACK AnsweringProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    // The TRUE returned here only says that the message was handled. The value that SendMessage
    // returns is taken from DWL_MSGRESULT.
    case WM_USER + 7: SetWindowLongPtr(dlg, DWL_MSGRESULT, 1234); return TRUE;
    case WM_CTLCOLORSTATIC:
    // The colour messages are an exception: the brush is the return value itself, without
    // DWL_MSGRESULT.
    case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(g_red);  // answered directly
    default: return FALSE;
  }
}

TEST_F(DialogManager, ResultsThroughMsgResultAndColoursFromTheProcedure) {
  g_red = CreateSolidBrush(RGB(255, 0, 0));
  HWND dlg = CreateDialogParam(nullptr, "testdlgkeys", nullptr, AnsweringProc, 0);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(SendMessage(dlg, WM_USER + 7, 0, 0), 1234);
  // An unhandled message gives 0, not the 1234 left by the one before.
  EXPECT_EQ(SendMessage(dlg, WM_USER + 8, 0, 0), 0);
  // AnsweringProc draws nothing for this owner-drawn control, so its pixels show only the
  // background brush.
  HWND owner = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 5, 5, 40, 20, dlg,
                            reinterpret_cast<HMENU>(31099), nullptr, nullptr);
  SendMessage(owner, WM_PAINT, 0, 0);
  TestImage img = TestCaptureWindow(owner);
  ASSERT_EQ(img.width, 40);
  EXPECT_EQ(img.ColourAt(20, 10), RGB(255, 0, 0));  // the background the dialog gave
  ShowWindow(dlg, SW_SHOW);
  // Marks the whole dialog for repainting, background included, and UpdateWindow paints it before
  // the capture.
  InvalidateRect(dlg, nullptr, TRUE);
  UpdateWindow(dlg);
  EXPECT_EQ(TestCaptureWindow(dlg).ColourAt(2, 2), RGB(255, 0, 0));
  // The window goes before the brush that it paints with.
  DestroyWindow(dlg);
  DeleteObject(g_red);
}

TEST_F(DialogManager, ATemplateMenuBecomesTheDialogsMenuBar) {
  HWND dlg = CreateDialogParam(nullptr, "testdlgmenu", nullptr, RecordingProc, 0);
  ASSERT_TRUE(dlg);
  HMENU bar = GetMenu(dlg);
  ASSERT_TRUE(bar);
  // The first item of the first submenu identifies the menu named by the template.
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 31091u);
  DestroyWindow(dlg);
}

TEST_F(DialogManager, ItemNumbersReadBackAsTheOriginalReadsThem) {
  // The limits are those of 32 bits: 4294967295 is the largest unsigned value and one more fails;
  // 2147483648 is one too many for a signed read, while -2147483648 just fits. A failed read gives
  // 0 and clears the flag.
  struct Case {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  } cases[] = {
      {"12", FALSE, 12, TRUE},
      {"  -7", TRUE, UINT(-7), TRUE},
      {"-7", FALSE, 0, FALSE},
      {"12abc", TRUE, 0, FALSE},
      {"", TRUE, 0, FALSE},
      {"4294967295", FALSE, 4294967295u, TRUE},
      {"4294967296", FALSE, 0, FALSE},
      {"2147483648", TRUE, 0, FALSE},
      {"-2147483648", TRUE, 0x80000000u, TRUE},
  };
  HWND dlg = CreateDialogParam(nullptr, "testdlgkeys", nullptr, RecordingProc, 0);
  ASSERT_TRUE(dlg);
  for (const Case& c : cases) {
    SetDlgItemText(dlg, 31001, c.text);
    // Neither TRUE nor FALSE, so the comparison also shows that the call wrote the flag.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dlg, 31001, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  // The signed flag decides how the same 32 bits are written: as -42 and not as 4294967254.
  SetDlgItemInt(dlg, 31001, UINT(-42), TRUE);
  char buf[16];
  GetDlgItemText(dlg, 31001, buf, sizeof(buf));
  EXPECT_STREQ(buf, "-42");
  DestroyWindow(dlg);
}

}  // namespace
