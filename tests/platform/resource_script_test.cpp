// The test script (resources/test.rc) compiled into the program and loaded back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

std::string Load(UINT id, int room) {
  char buf[256];
  // The filler shows a text left without its terminator: strlen would run on through the Zs and
  // differ from the returned length. `room` may be less than the 256 bytes really there.
  std::memset(buf, 'Z', sizeof buf);
  int n = LoadString(nullptr, id, buf, room);
  EXPECT_EQ(n, int(std::strlen(buf))) << "id " << id << " room " << room;
  return buf;
}

TEST(ResourceStrings, LoadsTextsAndEscapes) {
  EXPECT_EQ(Load(30000, 256), "First part &");  // the "&" continuation is the loader's business
  EXPECT_EQ(Load(30001, 256), "and the second.");
  EXPECT_EQ(Load(30002, 256), "Tab\there, a \"quote\", a \"doubled\" one, octal A and hex B");
  EXPECT_EQ(Load(30003, 256), "joined literals");
}

TEST(ResourceStrings, TruncatesToRoomMinusOne) {
  struct Case {
    int room;
    const char* text;
  } cases[] = {{1, ""},
               {2, "a"},
               {4, "and"},
               {15, "and the second"},
               {16, "and the second."},
               {100, "and the second."}};
  // The room counts the terminator. "and the second." has 15 characters: room 16 holds it whole,
  // room 15 drops the full stop, room 1 leaves just the terminator.
  for (const auto& c : cases) EXPECT_EQ(Load(30001, c.room), c.text) << "room " << c.room;

  char buf[4] = {'x', 'y', 'z', 0};
  // No room or no buffer gives 0, and the buffer keeps its old contents.
  EXPECT_EQ(LoadString(nullptr, 30001, buf, 0), 0);
  EXPECT_EQ(buf[0], 'x') << "room 0 writes nothing";
  EXPECT_EQ(LoadString(nullptr, 30001, nullptr, 10), 0);
  // An unknown id still writes a terminator, or the check in Load would fail on the filler.
  EXPECT_EQ(Load(31999, 10), "") << "an id without a string";
}

TEST(ResourceRaw, CustomTypeBytesAndPrivateCopies) {
  const BYTE want[] = {1, 2, 1, 2, 3, 4, 'a', 'b'};
  // A numeric type may be given as a number or as text after "#"; both must find the same entry.
  for (LPCSTR type : {MAKEINTRESOURCE(1001), static_cast<LPCSTR>("#1001")}) {
    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(30003), type);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(SizeofResource(nullptr, r), sizeof want);
    HGLOBAL a = LoadResource(nullptr, r);
    HGLOBAL b = LoadResource(nullptr, r);
    auto* pa = static_cast<BYTE*>(LockResource(a));
    auto* pb = static_cast<BYTE*>(LockResource(b));
    EXPECT_EQ(std::memcmp(pa, want, sizeof want), 0);
    pa[0] = 99;  // each load may be changed in place without touching the others
    EXPECT_EQ(pb[0], 1);
    FreeResource(a);
    FreeResource(b);
  }
  // Equal handles show that the two spellings name one entry, for the id as well as for the type.
  EXPECT_EQ(FindResource(nullptr, "#30003", MAKEINTRESOURCE(1001)),
            FindResource(nullptr, MAKEINTRESOURCE(30003), "#1001"));
  // The id exists, but under type 1001: type and id together form the key.
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(30003), RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(30999), MAKEINTRESOURCE(1001)), nullptr);
  EXPECT_EQ(FindResource(nullptr, nullptr, RT_RCDATA), nullptr);
  // Null passes through the chain, so a failed find can be handed on to the load and lock calls.
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(ResourceRaw, NamesAreCaseBlindAndImagesKeepTheirShape) {
  HRSRC data = FindResource(nullptr, "TestData", RT_RCDATA);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, data), 70u);

  // A bitmap is a packed DIB: the file without its 14-byte header.
  HRSRC bmp = FindResource(nullptr, MAKEINTRESOURCE(30004), RT_BITMAP);
  ASSERT_NE(bmp, nullptr);
  // Of these 56 bytes 40 are the header; the 16 left hold two rows of two 24-bit pixels, 6 bytes
  // padded to 8.
  ASSERT_EQ(SizeofResource(nullptr, bmp), 70u - 14u);
  HGLOBAL h = LoadResource(nullptr, bmp);
  auto* p = static_cast<const BYTE*>(LockResource(h));
  // Reading one byte of a wider field works because the values are below 256 and stored low byte
  // first.
  EXPECT_EQ(p[0], 40);   // header size
  EXPECT_EQ(p[4], 2);    // width
  EXPECT_EQ(p[14], 24);  // bits per pixel
  FreeResource(h);
  const ResourceImage* img = ResourceLoadBitmapImage(MAKEINTRESOURCE(30004));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->size, 56u);

  const ResourceImage* cur = ResourceLoadCursorImage(MAKEINTRESOURCE(30005));
  ASSERT_NE(cur, nullptr);
  EXPECT_EQ(cur->hotspot.x, 3);
  EXPECT_EQ(cur->hotspot.y, 5);
  // The id is present in both cases, but the image loaders look only among resources of their own
  // kind.
  EXPECT_EQ(ResourceLoadCursorImage(MAKEINTRESOURCE(30004)), nullptr);
  EXPECT_EQ(ResourceLoadIconImage(MAKEINTRESOURCE(30005)), nullptr);

  // The window manager's LoadCursor makes one cursor of it, however often it is asked.
  HCURSOR c = LoadCursor(PlatformGetInstance(), MAKEINTRESOURCE(30005));
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(LoadCursor(PlatformGetInstance(), MAKEINTRESOURCE(30005)), c);
  EXPECT_EQ(LoadCursor(PlatformGetInstance(), MAKEINTRESOURCE(30004)), nullptr);
}

TEST(ResourceDialog, TemplateHoldsStylesFromExpressions) {
  const DialogTemplate* d = FindDialogTemplate(nullptr, "TESTDLG");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->caption, "Test dialog");
  EXPECT_STREQ(d->fontName, "MS Sans Serif");
  EXPECT_EQ(d->pointSize, 8);
  EXPECT_EQ(d->x, 10);
  EXPECT_EQ(d->cy, 100);
  EXPECT_EQ(d->style, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  ASSERT_EQ(d->itemCount, 7);
  const DialogItemTemplate* it = d->items;

  EXPECT_STREQ(it[0].className, "STATIC");
  EXPECT_EQ(it[0].id, -1);
  EXPECT_EQ(it[0].style, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP);
  // An edit control gets a border by default; the script's NOT takes that bit out again, so it is
  // absent here.
  EXPECT_EQ(it[1].style, WS_CHILD | WS_VISIBLE | ES_LEFT | WS_TABSTOP | ES_AUTOHSCROLL)
      << "NOT WS_BORDER";
  EXPECT_STREQ(it[1].text, "");
  EXPECT_EQ(it[2].id, IDOK);
  EXPECT_EQ(it[2].style, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
  EXPECT_EQ(it[3].style, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_DISABLED);
  EXPECT_EQ(it[4].style, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP);
  EXPECT_EQ(it[4].exStyle, WS_EX_CLIENTEDGE);
  EXPECT_EQ(it[4].cx, 60);
  EXPECT_STREQ(it[5].className, "TESTCLASS");
  EXPECT_EQ(it[5].style, WS_CHILD);
  EXPECT_EQ(it[6].style, WS_CHILD | WS_VISIBLE | LBS_NOTIFY | WS_BORDER | LBS_SORT | WS_VSCROLL);

  const DialogTemplate* empty = FindDialogTemplate(nullptr, MAKEINTRESOURCE(30002));
  ASSERT_NE(empty, nullptr);
  // A dialog without controls, font or caption: the font name stays null while the caption is an
  // empty string, so the two need different tests for "not given".
  EXPECT_EQ(empty->itemCount, 0);
  EXPECT_EQ(empty->fontName, nullptr);
  EXPECT_STREQ(empty->caption, "");
  EXPECT_EQ(empty->style, WS_POPUP | WS_BORDER | WS_SYSMENU);
  // A longer name that begins like an existing one must not match.
  EXPECT_EQ(FindDialogTemplate(nullptr, "testdlgx"), nullptr);
}

}  // namespace
