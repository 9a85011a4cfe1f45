// Helpers for multiple-selection list boxes, the check-box bitmap of owner-drawn lists, the
// menu bar and system menu, and popup menus whose items carry a value each.
#pragma once

#include <cstdarg>

#include "platform/types.h"

// The selected items of a multiple-selection list box: a list of indices, never a text.
struct LbSelection {
  int count = 0;  // -1 when the list box allows a single selection only
  SHORT* items = nullptr;
};
LbSelection* LbSelNew(LbSelection* set);
void LbSelDelete(LbSelection* set, int flags);
void LbSelClear(LbSelection* set);
int LbSelQueryCount(LbSelection* set, HWND dialog, int id);  // a negative id: the dialog itself
int LbSelFetch(LbSelection* set, HWND dialog, int id);
int LbSelCount(const LbSelection* set);
int LbSelGet(const LbSelection* set, int i);  // -1 outside 0 .. count-1

// The check-box bitmap: columns unchecked, checked, pushed, pushed and checked; rows check
// box, radio button, three-state box.
struct CheckBoxBitmap {
  HBITMAP bitmap = nullptr;
  int cellWidth = 0;
  int cellHeight = 0;
};
CheckBoxBitmap* CheckBmpNew(CheckBoxBitmap* bitmap);
void CheckBmpDelete(CheckBoxBitmap* bitmap, int flags);
LONG CheckBmpGetCellSize(const CheckBoxBitmap* bitmap);
int CheckBmpDrawCheck(const CheckBoxBitmap* bitmap, HDC dc, POINT* point, BOOL pushed, int state);
int CheckBmpDrawRadio(const CheckBoxBitmap* bitmap, HDC dc, POINT* point, BOOL pushed,
                      BOOL checked);
int CheckBmpDrawCell(const CheckBoxBitmap* bitmap, HDC dc, POINT* point, int column, int row);

// Menu-bar and system-menu items by command id.
void MenuCheckItem(HWND window, UINT id, BOOL check);
void MenuEnableItem(HWND window, UINT id, BOOL enable);
BOOL MenuToggleItem(HWND window, UINT id);  // TRUE when the item is now checked
void MenuDeleteItem(HWND window, UINT id);
void MenuAppendSysItem(HWND window, UINT id, LPCSTR text);
void MenuRemoveSysItem(HWND window, UINT id);
void MenuCheckSysItem(HWND window, UINT id, BOOL check);
BOOL MenuToggleSysItem(HWND window, UINT id);

// A popup menu builder: item k gets command id first + k and carries a value (the first 100).
struct PopupMenu {
  HMENU menu = nullptr;
  int count = 0;
  LONG* values = nullptr;
  char* text = nullptr;
  UINT firstId = 0;
};
constexpr int kPopupMaxValues = 100;
PopupMenu* MenuPopupNew(PopupMenu* popup, UINT firstId);
PopupMenu* MenuPopupInit(PopupMenu* popup);
void MenuPopupBegin(PopupMenu* popup, LPCSTR titleFormat, ...)
    __attribute__((format(printf, 2, 3)));
void MenuPopupAddItem(PopupMenu* popup, LONG value, UINT flags, LPCSTR format, ...)
    __attribute__((format(printf, 4, 5)));
void MenuPopupAddSeparator(PopupMenu* popup);
LPSTR MenuPopupFormat(PopupMenu* popup, LPCSTR format, va_list args);
void MenuPopupTrack(PopupMenu* popup, HWND owner, POINT screenPoint, UINT flags);
LONG MenuPopupGetValue(const PopupMenu* popup, UINT id);
void MenuPopupClear(PopupMenu* popup);
