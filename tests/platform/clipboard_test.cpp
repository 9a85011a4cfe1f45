// The clipboard: formats kept in process, text and pictures published to the desktop, text
// from another program read back, ownership and the open/close discipline.
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

// Tests the platform's clipboard layer and the movable global memory blocks it stores, with the
// test driver standing in for the desktop and for other programs. Text builds the blocks that the
// tests hand to SetClipboardData, and ClipText reads text back through a complete open, get and
// close cycle, so the clipboard must be closed before it is called. Change notices reach a window
// as posted messages: CountNotices adds them to the shared g_notices, and NoticesAfter resets that
// counter, makes a change and pumps the queue before reading it.
HGLOBAL Text(const char* text) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, DWORD(std::strlen(text) + 1));
  std::strcpy(static_cast<char*>(GlobalLock(mem)), text);
  GlobalUnlock(mem);
  return mem;
}

// Passes a null window to open and returns an empty string when no CF_TEXT is held. A failed open
// is reported, but the read still goes on.
std::string ClipText() {
  std::string result;
  EXPECT_TRUE(OpenClipboard(nullptr));
  if (HGLOBAL mem = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
    // The string copies the bytes while the block is locked; the handle belongs to the clipboard,
    // so it is unlocked but not freed.
    result = static_cast<const char*>(GlobalLock(mem));
    GlobalUnlock(mem);
  }
  CloseClipboard();
  return result;
}

TEST(GlobalMemory, BlocksKeepTheirBytesAcrossLocksAndGrow) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
  ASSERT_NE(mem, nullptr);
  auto* p = static_cast<BYTE*>(GlobalLock(mem));
  p[0] = 7;
  // The refused call must leave the block usable, since the same handle is unlocked and grown
  // next.
  EXPECT_EQ(GlobalReAlloc(mem, 8, GMEM_ZEROINIT), nullptr) << "a locked block cannot move";
  // FALSE is the good answer here: the single lock was released and the count fell to zero.
  EXPECT_FALSE(GlobalUnlock(mem));
  ASSERT_EQ(GlobalReAlloc(mem, 8, GMEM_ZEROINIT), mem);
  EXPECT_EQ(GlobalSize(mem), 8u);
  // The handle stays the same but the bytes may have moved, so the pointer is fetched again.
  p = static_cast<BYTE*>(GlobalLock(mem));
  EXPECT_EQ(p[0], 7);
  // Byte 7 lies in the added part, bytes 4 to 7, which GMEM_ZEROINIT clears.
  EXPECT_EQ(p[7], 0);
  GlobalUnlock(mem);
  // GlobalFree answers null on success. Afterwards the stale handle must neither lock nor report a
  // size.
  EXPECT_EQ(GlobalFree(mem), nullptr);
  EXPECT_EQ(GlobalLock(mem), nullptr);
  EXPECT_EQ(GlobalSize(mem), 0u);
}

TEST(Clipboard, TextIsKeptAndPublishedDecodedAsTheRestOfThePlatform) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  // On success the clipboard takes over the block, which is why the test doesn't free it.
  ASSERT_NE(SetClipboardData(CF_TEXT, Text("Caf\xe9\r\n1")), nullptr);  // Windows-1252
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(ClipText(), "Caf\xe9\r\n1") << "the program gets back its own bytes";
  // The desktop receives UTF-8 with plain line feeds: byte E9 becomes C3 A9, and CR LF becomes LF.
  EXPECT_EQ(ClipboardDesktopText(), "Caf\xc3\xa9\n1");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));

  ClipboardSetDesktopText("from\nelsewhere \xc3\xa9");
  // Coming in, LF grows to CR LF, while the accented letter stays as the two UTF-8 bytes C3 A9 and
  // isn't folded into E9.
  EXPECT_EQ(ClipText(), "from\r\nelsewhere \xc3\xa9");
  EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST(Clipboard, BitmapDibAndPaletteAreHeldAndThePictureReachesTheDesktop) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  PatBlt(mem, 0, 0, 3, 2, WHITENESS);
  // The marked pixel is in the last column of the bottom row, so a picture published upside down
  // would show it at (2, 0) and fail below.
  SetPixel(mem, 2, 1, RGB(10, 20, 30));
  // The bitmap is taken out of the device context before the clipboard is given it, because a
  // bitmap should not be selected anywhere when it is handed over.
  SelectObject(mem, old);
  DeleteDC(mem);
  LOGPALETTE lp;
  lp.palNumEntries = 1;
  HPALETTE palette = CreatePalette(&lp);
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, 40);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
  EXPECT_EQ(SetClipboardData(CF_DIB, dib), dib);
  EXPECT_EQ(SetClipboardData(CF_PALETTE, palette), palette);
  // A format number the clipboard doesn't take is refused, and the block remains held under CF_DIB
  // alone.
  EXPECT_EQ(SetClipboardData(77, dib), nullptr);
  CloseClipboard();
  for (UINT f : {CF_BITMAP, CF_DIB, CF_PALETTE}) EXPECT_TRUE(IsClipboardFormatAvailable(f)) << f;
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  SIZE size = ClipboardDesktopImageSize();
  EXPECT_EQ(size.cx, 3);
  EXPECT_EQ(size.cy, 2);
  EXPECT_EQ(ClipboardDesktopPixel(2, 1), RGB(10, 20, 30));
  EXPECT_EQ(ClipboardDesktopPixel(0, 0), RGB(255, 255, 255));

  // Emptying frees what the clipboard held.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  // A size of 0 and an object type of 0 are how freed handles show themselves.
  EXPECT_EQ(GlobalSize(dib), 0u);
  EXPECT_EQ(GetObjectType(bitmap), 0);
}

TEST(Clipboard, OnlyTheOpenerUsesItAndOnlyWhileOpen) {
  // No window is created for these values; the test needs just two different non-null handles.
  HWND a = reinterpret_cast<HWND>(0x1), b = reinterpret_cast<HWND>(0x2);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, Text("x")), nullptr);
  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_FALSE(OpenClipboard(b));
  EXPECT_TRUE(EmptyClipboard());
  CloseClipboard();
  // Emptying while a had the clipboard open made a the owner, and ownership outlasts the close.
  EXPECT_EQ(GetClipboardOwner(), a);
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(b));
  CloseClipboard();
}

// Kept at namespace scope because a window procedure is a plain function and can't capture a
// test's locals.
int g_notices = 0;
LRESULT CALLBACK CountNotices(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CLIPBOARDUPDATE) ++g_notices;
  return DefWindowProc(h, m, w, l);
}

// How many notices the window got once the posted messages ran.
int NoticesAfter(auto change) {
  g_notices = 0;
  change();
  // Notices are posted rather than sent, so without pumping the count would still be 0.
  TestPumpMessages();
  return g_notices;
}

TEST(Clipboard, ListenersHearOfEveryChangeOnceAndNothingElse) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CountNotices;
  wc.lpszClassName = "KTestClipListener";
  RegisterClass(&wc);
  HWND hwnd = CreateWindow("KTestClipListener", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(AddClipboardFormatListener(hwnd));
  EXPECT_TRUE(AddClipboardFormatListener(hwnd)) << "twice is still one listener";
  EXPECT_FALSE(AddClipboardFormatListener(nullptr));
  // Emptying and setting both alter the contents, yet one open and close cycle must yield a single
  // notice.
  auto ours = [] {
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Text("ours"));
    CloseClipboard();
  };
  EXPECT_EQ(NoticesAfter(ours), 1);
  EXPECT_EQ(NoticesAfter([] { ClipboardSetDesktopText("another program's"); }), 1);
  EXPECT_EQ(NoticesAfter([] { ClipText(); }), 0) << "reading changes nothing";
  EXPECT_TRUE(RemoveClipboardFormatListener(hwnd));
  EXPECT_FALSE(RemoveClipboardFormatListener(hwnd));
  EXPECT_EQ(NoticesAfter(ours), 0);

  // Registered again so that destroying the window has a listener entry to drop.
  AddClipboardFormatListener(hwnd);
  DestroyWindow(hwnd);
  EXPECT_EQ(NoticesAfter(ours), 0);
  EXPECT_FALSE(RemoveClipboardFormatListener(hwnd)) << "dropped with its window";
  TestResetWindows();
}

}  // namespace
