// Edit controls: texts in the program's bytes, selection, replacement, limits, lines and
// soft line breaks, the modified flag, typed keys and the change notifications.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/control_parent.h"

namespace {

// Checks the platform's edit control through window messages, injected keys and the notifications
// its parent records. Make creates an edit under the shared ControlParent, Text reads the whole
// contents back, and commands and Count look at what the parent heard. Tests that care about
// notifications clear commands after creation and focus changes, so that setup noise isn't
// counted. Typed keys travel through the message queue, so TestPumpMessages has to run before
// their effect is read.
class Edit : public ::testing::Test {
 protected:
  void TearDown() override { TestResetWindows(); }
  HWND Make(DWORD style, int width = 150, int height = 20, int id = 3) {
    return parent.Child("EDIT", WS_BORDER | style, id, 5, 5, width, height);
  }
  static std::string Text(HWND e) {
    int n = GetWindowTextLength(e);
    // One byte more than the length leaves room for the terminator, which the resize then drops.
    // An empty field gives n = 0 and a one-byte buffer.
    std::string s(size_t(n) + 1, '\0');
    GetWindowText(e, s.data(), n + 1);
    s.resize(size_t(n));
    return s;
  }
  int Count(int code) const { return parent.Count(-1, code); }
  ControlParent parent{"Edits"};
  HWND owner = parent.hwnd;
  // An alias into parent, which must therefore be declared first.
  std::vector<std::pair<int, int>>& commands = parent.commands;
};

TEST_F(Edit, TextsReadBackInTheProgramsBytes) {
  HWND e = Make(0);
  // The last text is already valid UTF-8 and must still come back as the same two bytes, not
  // merged into a single E9.
  for (const char* s : {"", "12.5", "caf\xE9 \x80", "caf\xC3\xA9"}) {
    SetWindowText(e, s);
    EXPECT_EQ(Text(e), s);
  }
  char small[4];
  EXPECT_EQ(GetWindowText(e, small, sizeof(small)), 3);  // cut to the room, terminated
  EXPECT_STREQ(small, "caf");
  // The first text sets an empty field to empty, so a change is required just for the other three.
  EXPECT_GE(Count(EN_CHANGE), 3);
}

TEST_F(Edit, AFieldMadeWithATextReportsNoChange) {
  // Created directly because Make has no parameter for an initial text.
  HWND e = CreateWindow("EDIT", "12.5", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, owner,
                        reinterpret_cast<HMENU>(9), nullptr, nullptr);
  EXPECT_EQ(Text(e), "12.5");
  EXPECT_EQ(Count(EN_CHANGE), 0);
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(Edit, SelectionAndReplacement) {
  HWND e = Make(0);
  SetWindowText(e, "abcdef");
  // Positions lie between characters: 1 to 3 selects "bc", which EM_REPLACESEL then swaps for
  // "XYZ".
  SendMessage(e, EM_SETSEL, 1, 3);
  DWORD a = 0, b = 0;
  LRESULT r = SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  EXPECT_EQ(r, MAKELRESULT(1, 3));
  SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("XYZ"));
  EXPECT_EQ(Text(e), "aXYZdef");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  SendMessage(e, EM_SETSEL, 0, -1);
  // Both pointers may be null; the range then comes back packed in the result alone. An end of -1
  // meant the end of the text, here 7.
  r = SendMessage(e, EM_GETSEL, 0, 0);
  EXPECT_EQ(r, MAKELRESULT(0, 7));
  SetWindowText(e, "new");
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));  // setting the text is no user change
}

TEST_F(Edit, TypedKeysAreLimitedAndNotified) {
  HWND e = Make(ES_UPPERCASE);
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  SetFocus(e);
  commands.clear();
  // The limit of 5 counts the upper-cased letters and digits together, so "345" is dropped and
  // "ABC12" remains.
  TestTypeChars(e, "abc12345");
  TestPumpMessages();
  EXPECT_EQ(Text(e), "ABC12");
  EXPECT_GE(Count(EN_CHANGE), 5);
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  TestInjectKey(e, VK_BACK, true);
  TestInjectKey(e, VK_BACK, false);
  TestPumpMessages();
  EXPECT_EQ(Text(e), "ABC1");
  // Read-only stops typed input and also shows as a style bit, which is checked last.
  SendMessage(e, EM_SETREADONLY, TRUE, 0);
  TestTypeChars(e, "z");
  TestPumpMessages();
  EXPECT_EQ(Text(e), "ABC1");
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & ES_READONLY);
}

TEST_F(Edit, MultiLineLinesAndSoftBreaks) {
  HWND e = Make(ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 150, 80);
  commands.clear();
  SetWindowText(e, "first\r\nsecond\r\nthird");
  EXPECT_EQ(Count(EN_CHANGE), 0);  // a multi-line edit reports only the user's changes
  EXPECT_EQ(Text(e), "first\r\nsecond\r\nthird");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  char line[16];
  WORD room = 4;
  // EM_GETLINE reads the room from the first WORD of the buffer before overwriting it with text.
  std::memcpy(line, &room, sizeof(room));
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 4);  // not terminated
  EXPECT_EQ(std::string(line, 4), "seco");
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 15);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 9, 0), 1);

  // A narrow wrapping edit: soft breaks show as "\r\r\n" only with EM_FMTLINES on.
  HWND w = Make(ES_MULTILINE, 60, 80, 4);
  std::string words = "alpha beta gamma delta epsilon";
  SetWindowText(w, words.c_str());
  EXPECT_GT(SendMessage(w, EM_GETLINECOUNT, 0, 0), 1);
  // The text wraps on screen, yet soft breaks stay out of it until they are asked for.
  EXPECT_EQ(Text(w), words);
  SendMessage(w, EM_FMTLINES, TRUE, 0);
  std::string soft = Text(w);
  EXPECT_NE(soft.find("\r\r\n"), std::string::npos);
  std::string back;
  for (size_t i = 0; i < soft.size(); ++i) {
    // The step of 2 plus the loop's own increment skips the three characters of a soft break.
    if (soft.compare(i, 3, "\r\r\n") == 0)
      i += 2;
    else
      back += soft[i];
  }
  EXPECT_EQ(back, words);  // soft breaks replace nothing and lose nothing
}

// Clearing a clear multi-line field is skipped; one with something to undo or a user's
// change is still cleared of both.
TEST_F(Edit, ClearingAMultiLineFieldForgetsUndoAndChanges) {
  HWND e = Make(ES_MULTILINE, 150, 60);
  SetWindowText(e, "");
  // Clears a field that is already clear, the case that may be skipped.
  SetWindowText(e, "");
  EXPECT_EQ(Text(e), "");
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  // TRUE makes the replacement undoable, as a user's typing would be.
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("typed"));
  SendMessage(e, EM_SETSEL, 0, -1);
  // Leaves the field empty but with undo history and the modified flag. A skip decided by the
  // empty text alone would fail below.
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
  ASSERT_EQ(Text(e), "");
  ASSERT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  SetWindowText(e, "");
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  // With the history gone, undo must not bring "typed" back.
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "");
}

TEST_F(Edit, FocusNotificationsAndDialogCodes) {
  HWND a = Make(0, 150, 20, 7);
  HWND b = Make(ES_MULTILINE | ES_WANTRETURN, 150, 40, 8);
  SetFocus(a);
  SetFocus(b);
  EXPECT_EQ(commands[0], std::make_pair(7, int(EN_SETFOCUS)));
  // Searches the list instead of fixing positions, as the order of these two notices isn't under
  // test.
  EXPECT_NE(std::find(commands.begin(), commands.end(), std::make_pair(7, int(EN_KILLFOCUS))),
            commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), std::make_pair(8, int(EN_SETFOCUS))),
            commands.end());
  // The dialog manager passes the key message in lParam. An edit with ES_WANTRETURN claims Enter
  // for itself; the single-line edit leaves it to the dialog.
  MSG enter{b, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(SendMessage(b, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) &
              DLGC_WANTALLKEYS);
  enter.hwnd = a;
  EXPECT_FALSE(SendMessage(a, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) &
               DLGC_WANTALLKEYS);
  EXPECT_TRUE(SendMessage(a, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL);
}

}  // namespace
