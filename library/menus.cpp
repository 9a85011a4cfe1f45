// List-box selections, the check-box bitmap, menu-bar and popup-menu helpers.
#include "library/menus.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "library/msg.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/user.h"

namespace {

// Wraps four separate jobs of the user interface: copying a list box's selection into a record,
// painting check marks from a bitmap, changing menu items by command id, and building popup menus.
// The bitmap is drawn once by CheckBmpNew, after which the draw calls only copy cells out of it. A
// popup runs through MenuPopupNew, MenuPopupBegin, the items and MenuPopupTrack. Tracking destroys
// the menu but keeps the values, so MenuPopupGetValue can still translate the chosen id until the
// next MenuPopupBegin or MenuPopupClear.
constexpr int kCell = 13;  // the cells of our check-box bitmap
// Room for 200 characters and the terminator; longer item texts are cut.
constexpr int kPopupTextSize = 201;

HWND ListOf(HWND dialog, int id) { return id < 0 ? dialog : GetDlgItem(dialog, id); }

UINT CheckFlag(BOOL on) { return MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED); }

// Draws one cell: a box (rows 0, 2) or a circle (row 1), pressed cells on grey, a tick or dot
// when checked, and a grey fill for the indeterminate three-state box.
void DrawCheckCell(HDC dc, int column, int row) {
  const int x = column * kCell, y = row * kCell;
  // The column is checked + 2 x pushed, the same sum that CheckBmpDrawCheck and CheckBmpDrawRadio
  // form.
  const bool checked = column == 1 || column == 3;
  const bool pushed = column >= 2;
  HBRUSH face = CreateSolidBrush(pushed ? RGB(192, 192, 192) : RGB(255, 255, 255));
  HPEN frame = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, face);
  HGDIOBJ oldPen = SelectObject(dc, frame);
  // The one-pixel inset leaves a margin, so neighbouring cells do not touch in the bitmap.
  if (row == 1)
    Ellipse(dc, x + 1, y + 1, x + kCell - 1, y + kCell - 1);
  else
    Rectangle(dc, x + 1, y + 1, x + kCell - 1, y + kCell - 1);
  if (checked) {
    HBRUSH mark = CreateSolidBrush(row == 2 ? RGB(128, 128, 128) : RGB(0, 0, 0));
    SelectObject(dc, mark);
    if (row == 1) {
      Ellipse(dc, x + 4, y + 4, x + 9, y + 9);
    } else if (row == 2) {
      RECT r{x + 3, y + 3, x + kCell - 3, y + kCell - 3};
      FillRect(dc, &r, mark);
    } else {
      POINT tick[] = {{x + 3, y + 6}, {x + 5, y + 9}, {x + 10, y + 3}};
      Polyline(dc, tick, 3);
      // The same tick one pixel lower makes the stroke thicker.
      POINT tick2[] = {{x + 3, y + 7}, {x + 5, y + 10}, {x + 10, y + 4}};
      Polyline(dc, tick2, 3);
    }
    // The mark brush must leave the device context before it can be deleted.
    SelectObject(dc, face);
    DeleteObject(mark);
  }
  // The old brush and pen go back first, because GDI objects must not be deleted while selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(face);
  DeleteObject(frame);
}

}  // namespace

// A given record is overwritten without freeing its items, so one already in use must go through
// LbSelClear first.
LbSelection* LbSelNew(LbSelection* set) {
  if (!set) set = new LbSelection;
  *set = LbSelection{};
  return set;
}

void LbSelClear(LbSelection* set) {
  set->items = static_cast<SHORT*>(MemFree(set->items));
  set->count = 0;
}

void LbSelDelete(LbSelection* set, int flags) {
  if (!set) return;
  LbSelClear(set);
  if (flags & 1) delete set;
}

// Asks the list box directly and leaves the record untouched, unlike LbSelFetch.
int LbSelQueryCount(LbSelection*, HWND dialog, int id) {
  return int(SendMessage(ListOf(dialog, id), LB_GETSELCOUNT, 0, 0));
}

int LbSelFetch(LbSelection* set, HWND dialog, int id) {
  LbSelClear(set);
  HWND list = ListOf(dialog, id);
  int count = int(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  // A single-selection list box answers with LB_ERR, which is stored as -1 and leaves items null.
  set->count = count < 0 ? -1 : count;
  if (count > 0) {
    // The message fills an array of int while the record keeps SHORT, hence the detour through a
    // temporary vector.
    std::vector<int> indices(size_t(count), 0);
    int got = int(
        SendMessage(list, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(indices.data())));
    if (got < 0) got = 0;
    set->items = static_cast<SHORT*>(MemCalloc(count, sizeof(SHORT)));
    for (int i = 0; i < got; ++i) set->items[i] = SHORT(indices[size_t(i)]);
    // The number really delivered replaces the one announced, so LbSelGet does not read entries
    // that were never filled.
    set->count = got;
  }
  return set->count;
}

int LbSelCount(const LbSelection* set) { return set->count; }

int LbSelGet(const LbSelection* set, int i) {
  // With a count of -1 this test rejects every index, so the null items are not read.
  if (i < 0 || i >= set->count) return -1;
  return set->items[i];
}

CheckBoxBitmap* CheckBmpNew(CheckBoxBitmap* bitmap) {
  if (!bitmap) bitmap = new CheckBoxBitmap;
  *bitmap = CheckBoxBitmap{};
  HDC dc = CreateCompatibleDC(nullptr);
  // Four columns by three rows of 13-pixel cells, 52 x 39 pixels at 32 bits each.
  HBITMAP cells = CreateBitmap(4 * kCell, 3 * kCell, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, cells);
  RECT all{0, 0, 4 * kCell, 3 * kCell};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) DrawCheckCell(dc, column, row);
  // The bitmap must be released from this device context before CheckBmpDrawCell can select it
  // into another.
  SelectObject(dc, old);
  DeleteDC(dc);
  // The record owns the bitmap from here on; CheckBmpDelete destroys it.
  bitmap->bitmap = cells;
  bitmap->cellWidth = kCell;
  bitmap->cellHeight = kCell;
  return bitmap;
}

void CheckBmpDelete(CheckBoxBitmap* bitmap, int flags) {
  if (!bitmap) return;
  if (bitmap->bitmap) DeleteObject(bitmap->bitmap);
  // Clearing the handle lets a record that is kept be deleted again without destroying the bitmap
  // twice.
  bitmap->bitmap = nullptr;
  if (flags & 1) delete bitmap;
}

LONG CheckBmpGetCellSize(const CheckBoxBitmap* bitmap) {
  // The width is in the low word and the height in the high word.
  return MAKELONG(WORD(bitmap->cellWidth), WORD(bitmap->cellHeight));
}

int CheckBmpDrawCell(const CheckBoxBitmap* bitmap, HDC dc, POINT* point, int column, int row) {
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap->bitmap);
  BitBlt(dc, point->x, point->y, bitmap->cellWidth, bitmap->cellHeight, source,
         column * bitmap->cellWidth, row * bitmap->cellHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  // The point moves on both axes, so the caller can go on to the right or below and must restore
  // the other coordinate: (10, 20) becomes (23, 33).
  point->x += bitmap->cellWidth;
  point->y += bitmap->cellHeight;
  return bitmap->cellHeight;
}

int CheckBmpDrawCheck(const CheckBoxBitmap* bitmap, HDC dc, POINT* point, BOOL pushed, int state) {
  // State 2 is the indeterminate one: pushed, it gives column 1 + 2 = 3 in row 2. Any other
  // nonzero state counts as checked in row 0.
  int column = (state != 0 ? 1 : 0) + 2 * (pushed ? 1 : 0);
  return CheckBmpDrawCell(bitmap, dc, point, column, state == 2 ? 2 : 0);
}

int CheckBmpDrawRadio(const CheckBoxBitmap* bitmap, HDC dc, POINT* point, BOOL pushed,
                      BOOL checked) {
  return CheckBmpDrawCell(bitmap, dc, point, (checked ? 1 : 0) + 2 * (pushed ? 1 : 0), 1);
}

void MenuCheckItem(HWND window, UINT id, BOOL check) {
  CheckMenuItem(GetMenu(window), id, CheckFlag(check));
}

void MenuEnableItem(HWND window, UINT id, BOOL enable) {
  EnableMenuItem(GetMenu(window), id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

BOOL MenuToggleItem(HWND window, UINT id) {
  HMENU menu = GetMenu(window);
  // The new state is the opposite of what the menu shows now, so no separate flag has to be kept
  // in step.
  BOOL now = !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED);
  CheckMenuItem(menu, id, CheckFlag(now));
  return now;
}

void MenuDeleteItem(HWND window, UINT id) { DeleteMenu(GetMenu(window), id, MF_BYCOMMAND); }

void MenuAppendSysItem(HWND window, UINT id, LPCSTR text) {
  // FALSE asks for the window's own copy of the system menu, which may be changed; TRUE would
  // reset it to the default.
  AppendMenu(GetSystemMenu(window, FALSE), MF_STRING, id, text);
}

void MenuRemoveSysItem(HWND window, UINT id) {
  // RemoveMenu only detaches the item, whereas DeleteMenu in MenuDeleteItem would also destroy a
  // submenu under it.
  RemoveMenu(GetSystemMenu(window, FALSE), id, MF_BYCOMMAND);
}

void MenuCheckSysItem(HWND window, UINT id, BOOL check) {
  CheckMenuItem(GetSystemMenu(window, FALSE), id, CheckFlag(check));
}

BOOL MenuToggleSysItem(HWND window, UINT id) {
  HMENU menu = GetSystemMenu(window, FALSE);
  BOOL now = !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED);
  CheckMenuItem(menu, id, CheckFlag(now));
  return now;
}

// Resets the fields without freeing anything, so it suits a fresh record; MenuPopupClear is the
// call for one in use.
PopupMenu* MenuPopupInit(PopupMenu* popup) {
  if (!popup) popup = new PopupMenu;
  *popup = PopupMenu{};
  return popup;
}

PopupMenu* MenuPopupNew(PopupMenu* popup, UINT firstId) {
  popup = MenuPopupInit(popup);
  popup->firstId = firstId;
  return popup;
}

// Needs the buffer that MenuPopupBegin allocates, and each call overwrites the text of the one
// before.
LPSTR MenuPopupFormat(PopupMenu* popup, LPCSTR format, va_list args) {
  std::vsnprintf(popup->text, kPopupTextSize, format, args);
  return popup->text;
}

// Leaves firstId alone, so the same record can be filled again with the same ids.
void MenuPopupClear(PopupMenu* popup) {
  if (popup->menu) DestroyMenu(popup->menu);
  popup->menu = nullptr;
  popup->text = MemFreeString(popup->text);
  popup->values = static_cast<LONG*>(MemFree(popup->values));
  popup->count = 0;
}

void MenuPopupBegin(PopupMenu* popup, LPCSTR titleFormat, ...) {
  MenuPopupClear(popup);
  popup->text = static_cast<char*>(MemCalloc(kPopupTextSize, 1));
  popup->values = static_cast<LONG*>(MemCalloc(kPopupMaxValues, sizeof(LONG)));
  popup->menu = CreatePopupMenu();
  if (!titleFormat) return;
  va_list args;
  va_start(args, titleFormat);
  MenuPopupFormat(popup, titleFormat, args);
  va_end(args);
  // The title is a disabled entry with id -1 and is not counted, so the first real item still gets
  // firstId. An empty title adds nothing.
  if (popup->text[0]) AppendMenu(popup->menu, MF_STRING | MF_DISABLED, UINT_PTR(-1), popup->text);
}

void MenuPopupAddItem(PopupMenu* popup, LONG value, UINT flags, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  MenuPopupFormat(popup, format, args);
  va_end(args);
  UINT id = popup->firstId + UINT(popup->count);
  AppendMenu(popup->menu, MF_STRING | flags, id, popup->text);
  // After 100 values count stands still, so further items share the id firstId + 100, for which
  // MenuPopupGetValue gives 0.
  if (popup->count < kPopupMaxValues) popup->values[popup->count++] = value;
}

void MenuPopupAddSeparator(PopupMenu* popup) { AppendMenu(popup->menu, MF_SEPARATOR, 0, nullptr); }

void MenuPopupTrack(PopupMenu* popup, HWND owner, POINT screenPoint, UINT flags) {
  if (!popup->menu) return;
  TrackPopupMenu(popup->menu, flags, screenPoint.x, screenPoint.y, 0, owner, nullptr);
  DestroyMenu(popup->menu);
  // The menu serves one display; showing it again takes a new MenuPopupBegin.
  popup->menu = nullptr;
}

LONG MenuPopupGetValue(const PopupMenu* popup, UINT id) {
  // Without this test the unsigned subtraction below would wrap round for smaller ids.
  if (id < popup->firstId) return 0;
  UINT k = id - popup->firstId;
  // With firstId 500 and three items, id 502 yields values[2] and id 503 yields 0, which an item
  // may also carry as its real value.
  return k < UINT(popup->count) ? popup->values[k] : 0;
}
