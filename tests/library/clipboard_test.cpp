// Clipboard copies: a window area as bitmap and DIB, texts put and appended, list-box lines
// with their clamps and colours, and edit-control texts whole or selected.
#include "library/clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "library/colour.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// Copies the clipboard's text out before unlocking, because the handle still belongs to the
// clipboard and is not freed here. It opens and closes the clipboard itself, so a caller must not
// be holding it open. "(none)" comes back when no text format is there, which keeps missing text
// apart from an empty string.
std::string ClipText() {
  std::string result = "(none)";
  OpenClipboard(nullptr);
  if (auto mem = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
    result = static_cast<const char*>(GlobalLock(mem));
    GlobalUnlock(mem);
  }
  CloseClipboard();
  return result;
}

class Clip : public ::testing::Test {
 protected:
  void SetUp() override {
    ControlsRegisterClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ClipTestParent";
    // The result is ignored: if the class is still registered from an earlier test the call fails,
    // and the window can be created from it all the same.
    RegisterClass(&wc);
    owner = CreateWindow("ClipTestParent", "Clip", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                         nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { TestResetWindows(); }
  HWND owner = nullptr;
};

TEST_F(Clip, AreaGoesAsBitmapAndDibWithoutAPaletteOnATrueColourDisplay) {
  ASSERT_TRUE(ClipPutText(owner, nullptr, "kept", FALSE));
  // Left equals right, so the width is 0 although the height is 30; one empty side is enough for
  // the copy to be refused.
  RECT empty{10, 10, 10, 40};
  EXPECT_FALSE(ClipCopyRect(owner, empty));
  EXPECT_EQ(ClipText(), "kept") << "a rectangle without area leaves the clipboard alone";

  HDC dc = GetDC(owner);
  RECT all{0, 0, 300, 200};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // A uniform white ground lets the single odd pixel set below prove both the offset and the
  // contents of the copy.
  FillRect(dc, &all, white);
  DeleteObject(white);
  SetPixel(dc, 12, 21, RGB(200, 10, 20));
  ReleaseDC(owner, dc);
  RECT area{10, 20, 16, 24};
  ASSERT_TRUE(ClipCopyRect(owner, area));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_PALETTE));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardOwner(), owner);
  // The handles fetched from here on stay the clipboard's property, so both formats are examined
  // before CloseClipboard and neither is deleted or freed.
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  BITMAP bm;
  GetObject(bitmap, sizeof bm, &bm);
  // Right and bottom are exclusive: 16 - 10 gives 6 columns and 24 - 20 gives 4 rows.
  EXPECT_EQ(bm.bmWidth, 6);
  EXPECT_EQ(bm.bmHeight, 4);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  // Window pixel (12,21) less the area's corner (10,20) lands at (2,1). The mask drops the high
  // byte so that only the three channels are compared.
  EXPECT_EQ(GetPixel(mem, 2, 1) & 0xFFFFFF, RGB(200, 10, 20));
  EXPECT_EQ(GetPixel(mem, 0, 0) & 0xFFFFFF, RGB(255, 255, 255));
  // The bitmap has to leave the memory DC before that DC is deleted, since the clipboard goes on
  // owning it.
  SelectObject(mem, old);
  DeleteDC(mem);
  auto dib = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
  auto* h = static_cast<LPBITMAPINFOHEADER>(GlobalLock(dib));
  EXPECT_EQ(h->biWidth, 6);
  EXPECT_EQ(h->biHeight, 4);
  GlobalUnlock(dib);
  CloseClipboard();
  EXPECT_EQ(ClipboardDesktopPixel(2, 1), RGB(200, 10, 20));
}

TEST_F(Clip, ChosenAreaIsCopiedAndConfirmedAndACancelCopiesNothing) {
  ASSERT_TRUE(ClipPutText(owner, nullptr, "kept", FALSE));
  // The key is posted before the call because the selection takes its input inside
  // ClipCopyWindowArea; the waiting Escape ends it there.
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(ClipCopyWindowArea(owner, PS_SOLID, RGB(0, 0, 0), PS_DOT, RGB(0, 0, 0)));
  EXPECT_EQ(ClipText(), "kept");

  PostMessage(owner, WM_KEYDOWN, VK_RETURN, 0);
  // The answer must be registered before the call that shows the box. The count of 0 pending
  // answers afterwards proves that the confirmation appeared.
  TestAnswerMessageBox(IDOK, "Selected area copied");
  EXPECT_TRUE(ClipCopyWindowArea(owner, PS_SOLID, RGB(0, 0, 0), PS_DOT, RGB(0, 0, 0)));
  EXPECT_EQ(TestPendingAnswers(), 0);
  ASSERT_FALSE(TestLastMessageBoxes().empty());
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Clipboard");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // The starting band: a tenth in from each side of the client area.
  RECT client;
  GetClientRect(owner, &client);
  ASSERT_TRUE(OpenClipboard(nullptr));
  BITMAP bm;
  GetObject(GetClipboardData(CF_BITMAP), sizeof bm, &bm);
  CloseClipboard();
  // A tenth off both sides leaves eight tenths, so a client width of 290 would give 232; the
  // margin of 2 absorbs rounding at the two edges.
  EXPECT_NEAR(bm.bmWidth, client.right * 8 / 10, 2);
  EXPECT_NEAR(bm.bmHeight, client.bottom * 8 / 10, 2);
}

TEST_F(Clip, TextIsPutOrAppendedAndAppendingNeedsText) {
  ASSERT_TRUE(ClipPutText(owner, nullptr, "first", FALSE));
  // The middle argument goes in front of the new text, whether it is appended or replaces the old:
  // here it separates the two parts, and below it yields "> new".
  ASSERT_TRUE(ClipPutText(owner, "\r\n", "second", TRUE));
  EXPECT_EQ(ClipText(), "first\r\nsecond");
  EXPECT_EQ(ClipboardDesktopText(), "first\nsecond");
  ASSERT_TRUE(ClipPutText(owner, "> ", "new", FALSE));
  EXPECT_EQ(ClipText(), "> new");

  RECT area{0, 0, 4, 4};
  ASSERT_TRUE(ClipCopyRect(owner, area));
  // The bitmap copy has removed the text, so there is nothing to append to and the call fails
  // before it empties the clipboard.
  EXPECT_FALSE(ClipPutText(owner, nullptr, "more", TRUE));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "a failed append leaves the bitmap";

  HGLOBAL joined = ClipJoinText("a", nullptr, "bc");
  // A null part counts as empty, so "a" and "bc" make three characters plus the terminating zero.
  EXPECT_EQ(GlobalSize(joined), 4u);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(joined)), "abc");
  GlobalFree(joined);
  EXPECT_EQ(HugeStrLen("abc"), 3u);
  const char* text = "abc";
  // Searching for 0 finds the terminator, as strchr does, and not null.
  EXPECT_EQ(HugeStrChr(text, 0), text + 3);
  EXPECT_EQ(HugeStrChr(text, 'z'), nullptr);
}

TEST_F(Clip, ListBoxLinesAreClampedAndCarryTheirColours) {
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, owner, nullptr,
                           nullptr, nullptr);
  const COLORREF colours[] = {RGB(1, 2, 3), RGB(255, 0, 0), RGB(0, 128, 255)};
  for (int i = 0; i < 3; ++i) {
    std::string item = "item" + std::to_string(i);
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(item.c_str()));
    // The item data carries the line's colour, which is where the coloured copy below gets its RGB
    // texts.
    SendMessage(list, LB_SETITEMDATA, WPARAM(i), LPARAM(colours[i]));
  }
  // With three items, first index 5 is brought down to 2 and the range ends there too, so just the
  // last line is copied.
  ASSERT_TRUE(ClipCopyListBoxText(owner, list, nullptr, 5, -1, FALSE, FALSE));
  EXPECT_EQ(ClipText(), "item2\r\n");
  // First index -3 is raised to 0, giving items 0 and 1. The heading gets a line of its own, and
  // the earlier "item2" line stays in front because this call appends.
  ASSERT_TRUE(ClipCopyListBoxText(owner, list, "Head", -3, 1, TRUE, TRUE));
  char c0[kClrTextSize], c1[kClrTextSize];
  ClrFormatColour(colours[0], c0, TRUE);
  ClrFormatColour(colours[1], c1, TRUE);
  EXPECT_EQ(ClipText(),
            "item2\r\nHead\r\n" + std::string(c0) + "\t\titem0\r\n" + c1 + "\t\titem1\r\n");
  ASSERT_TRUE(ClipCopyListBoxText(owner, list, nullptr, 0, 99, FALSE, FALSE));
  EXPECT_EQ(ClipText(), "item0\r\nitem1\r\nitem2\r\n");
}

TEST_F(Clip, EditTextGoesWholeWithWrappedLinesOrAsTheSelection) {
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 80, 100, owner,
                           nullptr, nullptr, nullptr);
  const std::string text = "alpha beta gamma delta epsilon zeta eta theta\r\nomega";
  SetWindowText(edit, text.c_str());
  ASSERT_TRUE(ClipCopyEditText(edit, nullptr, FALSE));
  std::string copied = ClipText();
  // The control is only 80 pixels wide, so the text must wrap. A wrapped line ends in CR CR LF,
  // while the break typed before "omega" is a plain CR LF.
  EXPECT_NE(copied.find("\r\r\n"), std::string::npos) << copied;
  std::string joined = copied;
  // Taking out just the soft breaks has to restore the original text, hard break included.
  for (size_t at; (at = joined.find("\r\r\n")) != std::string::npos;) joined.erase(at, 3);
  EXPECT_EQ(joined, text) << "every character, the last one included";
  char plain[200];
  GetWindowText(edit, plain, sizeof plain);
  EXPECT_EQ(std::string(plain), text) << "soft breaks are turned off again";

  // "alpha " fills offsets 0 to 5, and the end offset is exclusive, so 6 to 10 selects "beta".
  SendMessage(edit, EM_SETSEL, 6, 10);
  ASSERT_TRUE(ClipCopyEditText(edit, "[", TRUE));
  EXPECT_EQ(ClipText(), copied + "[beta");
}

}  // namespace
