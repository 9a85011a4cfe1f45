// The colour-table editor dialog "tovdlgclr".
#include "library/clredit.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/clipboard.h"
#include "library/clredit_calc.h"
#include "library/clredit_picker.h"
#include "library/msg.h"
#include "library/wndutil.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/rect.h"
#include "platform/user.h"

namespace {

// Runs a modal dialog in which the colours of named entries are edited in an owner-drawn list. A
// ColourEditState on the caller's stack is tied to the window in WM_INITDIALOG and reached by the
// later messages through State. While the user works, the item data of the list holds the current
// colours of the shown entries; KeepListColours brings them back to the working colours before a
// refill and before OK writes them to the entries. A colour clicked in the picker arrives as a
// message and goes through Picked. Changed colours need a new palette before they are painted.
enum {
  kIdList = 101,
  kIdCount = 102,
  kIdShowAll = 103,
  kIdSwap = 104,
  kIdCopy = 105,
  kIdRamp = 107,
  kIdRampText = 108,
  kIdTopSwatch = 109,
  kIdBottomSwatch = 110,
  kIdSetTop = 111,
  kIdSetBottom = 112,
  kIdApplyRamp = 113
};

// Lives in ClrEditColourTable for as long as the modal dialog runs. It owns the palette and the
// picker, which are released there after the dialog has ended; title and entries are borrowed from
// the caller.
struct ColourEditState {
  LPCSTR title = "";
  int count = 0;
  ColourEntry* entries = nullptr;
  std::vector<COLORREF> colours;  // the edited colours of all entries, shown or not
  ColourPicker* picker = nullptr;
  HPALETTE palette = nullptr;
  BOOL showAll = FALSE;
  COLORREF rampTop = RGB(255, 0, 0);
  COLORREF rampBottom = RGB(255, 255, 0);
};

// Null until WM_INITDIALOG has stored the pointer, so messages that come earlier find no state.
ColourEditState* State(HWND dlg) {
  return reinterpret_cast<ColourEditState*>(GetWindowLongPtr(dlg, GWLP_USERDATA));
}

LRESULT List(HWND dlg, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessage(dlg, kIdList, msg, wParam, lParam);
}

// Decides which entries have a list item. FillList and KeepListColours must get the same answers
// from it, or colours would go to the wrong entries.
bool Shown(const ColourEditState* st, int i) { return st->showAll || st->entries[i].active; }

// Indexes of the selected items. LB_GETSELCOUNT gives -1 for a single-selection list, which ends
// here as an empty result.
std::vector<int> SelectedItems(HWND dlg) {
  int n = int(List(dlg, LB_GETSELCOUNT));
  std::vector<int> items(n > 0 ? n : 0);
  if (n > 0) List(dlg, LB_GETSELITEMS, WPARAM(n), LPARAM(items.data()));
  return items;
}

COLORREF ItemColour(HWND dlg, int item) { return COLORREF(List(dlg, LB_GETITEMDATA, item)); }

// Builds the logical palette from the colours now in the list and the two ramp ends, so it has to
// run after the item data has changed. If creation fails, the palette is null and the painting
// code goes on without one.
void RebuildPalette(HWND dlg, ColourEditState* st) {
  int n = int(List(dlg, LB_GETCOUNT));
  std::vector<COLORREF> colours(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) colours[i] = ItemColour(dlg, i);
  COLORREF distinct[256];
  int count = ClrDistinctColours(colours.data(), n, st->rampTop, st->rampBottom, distinct, 256);
  // LOGPALETTE already contains one entry, so the block has room for one more than count.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count > 0 ? count : 1));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(count);
  for (int i = 0; i < count; ++i) {
    lp->palPalEntry[i] =
        PALETTEENTRY{GetRValue(distinct[i]), GetGValue(distinct[i]), GetBValue(distinct[i]), 0};
  }
  if (st->palette) DeleteObject(st->palette);
  st->palette = CreatePalette(lp);
  if (!st->palette) MsgBeep();
}

// Swap needs at least 2 selected items, a ramp at least 3. The ramp box can stay checked while it
// is disabled, which is why the count is tested again for the ramp controls.
void UpdateEnabling(HWND dlg) {
  int n = int(List(dlg, LB_GETSELCOUNT)), all = int(List(dlg, LB_GETCOUNT));
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d selected", n, all);
  SetDlgItemText(dlg, kIdCount, text);
  EnableWindow(GetDlgItem(dlg, kIdSwap), n > 1);
  EnableWindow(GetDlgItem(dlg, kIdRamp), n > 2);
  BOOL ramp = IsDlgButtonChecked(dlg, kIdRamp) == BST_CHECKED && n > 2;
  for (int id : {kIdSetTop, kIdSetBottom, kIdTopSwatch, kIdBottomSwatch, kIdRampText, kIdApplyRamp})
    EnableWindow(GetDlgItem(dlg, id), ramp);
}

void FillList(HWND dlg, ColourEditState* st) {
  // Drawing is off while the list is refilled, to avoid flicker; the list must then be
  // invalidated, as switching drawing back on does not repaint it by itself.
  List(dlg, WM_SETREDRAW, FALSE);
  List(dlg, LB_RESETCONTENT);
  for (int i = 0; i < st->count; ++i) {
    if (!Shown(st, i)) continue;
    int item = int(List(dlg, LB_ADDSTRING, 0, LPARAM(st->entries[i].name)));
    if (item >= 0) List(dlg, LB_SETITEMDATA, item, LPARAM(st->colours[size_t(i)]));
  }
  List(dlg, WM_SETREDRAW, TRUE);
  InvalidateRect(GetDlgItem(dlg, kIdList), nullptr, TRUE);
  // The refill has dropped the selection and replaced the item data, so the buttons and the
  // palette are brought up to date last.
  UpdateEnabling(dlg);
  RebuildPalette(dlg, st);
}

// Draws straight onto the control, outside its own paint handling. The rectangle is shrunk by one
// pixel on each side to spare the frame, and the control is validated at the end so that it does
// not paint over the colour.
void PaintSwatch(HWND dlg, ColourEditState* st, int id, COLORREF colour) {
  HWND ctl = GetDlgItem(dlg, id);
  if (!ctl) return;
  UpdateWindow(ctl);  // its own pending paint first, so that it does not cover the swatch
  HDC dc = GetDC(ctl);
  HPALETTE old = st->palette ? SelectPalette(dc, st->palette, FALSE) : nullptr;
  RealizePalette(dc);
  RECT r;
  GetClientRect(ctl, &r);
  InflateRect(&r, -1, -1);
  HBRUSH brush =
      CreateSolidBrush(PALETTERGB(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(ctl, dc);
  ValidateRect(ctl, nullptr);
}

void PaintSwatches(HWND dlg, ColourEditState* st) {
  PaintSwatch(dlg, st, kIdTopSwatch, st->rampTop);
  PaintSwatch(dlg, st, kIdBottomSwatch, st->rampBottom);
}

void Refresh(HWND dlg, ColourEditState* st) {
  // The palette comes first, because the swatches and the list items are painted with it.
  RebuildPalette(dlg, st);
  InvalidateRect(GetDlgItem(dlg, kIdList), nullptr, TRUE);
  PaintSwatches(dlg, st);
}

// Spreads the colours over the selected items in list order, the first getting top and the last
// bottom. With equal ends the whole selection gets one colour, which is how Picked uses it. Only
// the item data changes; the entries wait for OK.
void ApplyRamp(HWND dlg, ColourEditState* st, COLORREF top, COLORREF bottom) {
  std::vector<int> items = SelectedItems(dlg);
  if (items.empty()) {
    MsgBeep();
    return;
  }
  std::vector<COLORREF> colours(items.size());
  ClrRampColours(top, bottom, int(items.size()), colours.data());
  for (size_t k = 0; k < items.size(); ++k) List(dlg, LB_SETITEMDATA, items[k], LPARAM(colours[k]));
  Refresh(dlg, st);
}

void Swap(HWND dlg, ColourEditState* st) {
  std::vector<int> items = SelectedItems(dlg);
  if (items.empty()) {
    MsgBeep();
    return;
  }
  std::vector<COLORREF> colours(items.size());
  // All colours are read before one is written. Selected items 2, 5 and 9 with colours A, B and C
  // end up with C, B and A.
  for (size_t k = 0; k < items.size(); ++k) colours[k] = ItemColour(dlg, items[k]);
  ClrReverseColours(colours.data(), int(colours.size()));
  for (size_t k = 0; k < items.size(); ++k) List(dlg, LB_SETITEMDATA, items[k], LPARAM(colours[k]));
  Refresh(dlg, st);
}

// The list's colours back into the working colours, before the list is refilled or taken.
void KeepListColours(HWND dlg, ColourEditState* st) {
  // Walks entries and list items side by side: with entries 0 and 2 shown, items 0 and 1 go to
  // colours 0 and 2. This needs a list that keeps the order of insertion and the showAll value it
  // was filled with.
  int item = 0, n = int(List(dlg, LB_GETCOUNT));
  for (int i = 0; i < st->count && item < n; ++i) {
    if (Shown(st, i)) st->colours[size_t(i)] = ItemColour(dlg, item++);
  }
}

// Hidden entries are written too; they have the colour they were loaded with or the one kept when
// they were last shown.
void TakeColours(HWND dlg, ColourEditState* st) {
  KeepListColours(dlg, st);
  for (int i = 0; i < st->count; ++i) st->entries[i].colour = st->colours[size_t(i)];
}

void Picked(HWND dlg, ColourEditState* st, COLORREF colour) {
  HWND ramp = GetDlgItem(dlg, kIdRamp);
  // With a usable ramp the colour just becomes one of its ends, chosen by the radio buttons, and
  // the items wait for the apply button. Otherwise it goes to the selected items at once.
  if (IsDlgButtonChecked(dlg, kIdRamp) == BST_CHECKED && IsWindowEnabled(ramp)) {
    (IsDlgButtonChecked(dlg, kIdSetBottom) == BST_CHECKED ? st->rampBottom : st->rampTop) = colour;
    Refresh(dlg, st);
  } else {
    ApplyRamp(dlg, st, colour, colour);
  }
}

void ToggleShowAll(HWND dlg, ColourEditState* st) {
  // Must come before showAll is flipped, since the list still shows the old choice of entries.
  KeepListColours(dlg, st);
  st->showAll = !st->showAll;
  SetDlgItemText(dlg, kIdShowAll, st->showAll ? "&Active Colours" : "&All Colours");
  FillList(dlg, st);
  PaintSwatches(dlg, st);
}

// The picker stands beside the dialog; without it the ramp and swap tools still work.
void MakePicker(HWND dlg, ColourEditState* st) {
  RECT r;
  GetWindowRect(dlg, &r);
  RECT area;
  WndGetWorkArea(&area);
  RECT place = ClrPickerPlace(r, area);
  POINT position{place.left, place.top};
  SIZE size{place.right - place.left, place.bottom - place.top};
  st->picker = ClrPickerNew(nullptr);
  if (!ClrPickerCreate(st->picker, dlg, &position, &size, kClrPickMessage)) {
    // Clearing the pointer keeps ClrEditColourTable from deleting the picker a second time.
    ClrPickerDelete(st->picker, 1);
    st->picker = nullptr;
    return;
  }
  ClrPickerShow(st->picker, TRUE);
}

BOOL InitDialog(HWND dlg, ColourEditState* st) {
  // Stored first, because filling the list below can already send messages that need the state.
  SetWindowLongPtr(dlg, GWLP_USERDATA, LONG_PTR(st));
  SetWindowText(dlg, st->title);
  st->colours.resize(size_t(st->count));
  for (int i = 0; i < st->count; ++i) st->colours[size_t(i)] = st->entries[i].colour;
  CheckRadioButton(dlg, kIdSetTop, kIdSetBottom, kIdSetTop);
  int active = 0;
  for (int i = 0; i < st->count; ++i) active += st->entries[i].active ? 1 : 0;
  // The toggle is of use only when some entries are active and others are not. With 3 of 8 active
  // the list starts with those 3 and the button stays; with 0 or 8 active everything is shown and
  // the button goes.
  st->showAll = active == 0 || active == st->count;
  if (st->showAll) DestroyWindow(GetDlgItem(dlg, kIdShowAll));
  FillList(dlg, st);
  MakePicker(dlg, st);
  return TRUE;
}

void DrawItemText(const DRAWITEMSTRUCT* item, int left) {
  HDC dc = item->hDC;
  bool selected = item->itemState & ODS_SELECTED;
  RECT r = item->rcItem;
  r.left = left;
  LRESULT length = SendMessage(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0);
  // One character more than the length, for the terminator that LB_GETTEXT writes; the resize
  // below cuts it off again.
  std::string text(length > 0 ? size_t(length) + 1 : 1, '\0');
  if (length > 0) SendMessage(item->hwndItem, LB_GETTEXT, item->itemID, LPARAM(text.data()));
  text.resize(std::strlen(text.c_str()));
  COLORREF oldText =
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF oldBk = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // ETO_OPAQUE fills the rest of the row with the background colour, so a changed selection needs
  // no separate erasing.
  ExtTextOut(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(), UINT(text.size()),
             nullptr);
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
}

void DrawSwatch(const DRAWITEMSTRUCT* item, ColourEditState* st, int width) {
  HDC dc = item->hDC;
  const RECT& r = item->rcItem;
  COLORREF c = COLORREF(item->itemData);
  HPALETTE old = st->palette ? SelectPalette(dc, st->palette, FALSE) : nullptr;
  RealizePalette(dc);
  // An entry without a colour (-1) is hatched; taken as a plain colour it would look like white.
  HBRUSH brush = c == COLORREF(-1)
                     ? CreateHatchBrush(HS_DIAGCROSS, GetSysColor(COLOR_WINDOWTEXT))
                     : CreateSolidBrush(PALETTERGB(GetRValue(c), GetGValue(c), GetBValue(c)));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, r.left, r.top, r.left + width, r.bottom);
  SelectObject(dc, oldPen);
  // The brush has to leave the device context before it can be deleted.
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  if (old) SelectPalette(dc, old, FALSE);
}

void DrawItem(ColourEditState* st, const DRAWITEMSTRUCT* item) {
  // An empty list box that gets the focus sends item -1.
  if (int(item->itemID) < 0) return;
  // A row 16 pixels high gets a swatch 48 wide, and its text starts 50 from the left.
  int width = 3 * (item->rcItem.bottom - item->rcItem.top);
  if (item->itemAction & ODA_DRAWENTIRE) {
    DrawSwatch(item, st, width);
    DrawItemText(item, item->rcItem.left + width + 2);
    if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
  } else if (item->itemAction & ODA_SELECT) {
    // The swatch looks the same selected or not, so only the text is drawn again.
    DrawItemText(item, item->rcItem.left + width + 2);
  } else if (item->itemAction & ODA_FOCUS) {
    // DrawFocusRect inverts the pixels, so the same call draws the frame and takes it away.
    DrawFocusRect(item->hDC, &item->rcItem);
  }
}

void Command(HWND dlg, ColourEditState* st, int id, int code) {
  switch (id) {
    case IDOK:
      TakeColours(dlg, st);
      EndDialog(dlg, TRUE);
      break;
    case IDCANCEL: EndDialog(dlg, FALSE); break;
    // Enabling a swatch repaints its frame over the colour, so the swatches follow.
    case kIdList:
      if (code == LBN_SELCHANGE) {
        UpdateEnabling(dlg);
        PaintSwatches(dlg, st);
      }
      break;
    case kIdRamp:
      UpdateEnabling(dlg);
      PaintSwatches(dlg, st);
      break;
    case kIdShowAll: ToggleShowAll(dlg, st); break;
    case kIdSwap: Swap(dlg, st); break;
    case kIdCopy:
      // Copies the items now listed, with their edited colours, under the title as a header;
      // hidden entries are left out.
      ClipCopyListBoxText(dlg, GetDlgItem(dlg, kIdList), st->title, 0, -1, FALSE, TRUE);
      break;
    case kIdSetTop:
    case kIdSetBottom: CheckRadioButton(dlg, kIdSetTop, kIdSetBottom, id); break;
    case kIdApplyRamp: ApplyRamp(dlg, st, st->rampTop, st->rampBottom); break;
    default: break;
  }
}

void RealizeIn(HWND dlg, ColourEditState* st) {
  if (!st->palette) return;
  HDC dc = GetDC(dlg);
  HPALETTE old = SelectPalette(dc, st->palette, FALSE);
  // RealizePalette returns how many entries were mapped anew; a repaint is needed only if there
  // were some.
  if (RealizePalette(dc) > 0) InvalidateRect(dlg, nullptr, TRUE);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(dlg, dc);
}

}  // namespace

INT_PTR __TOVDLGPROCCLREDIT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam is the state pointer that ClrEditColourTable gave to DialogBoxParam.
  if (msg == WM_INITDIALOG) return InitDialog(dlg, reinterpret_cast<ColourEditState*>(lParam));
  ColourEditState* st = State(dlg);
  if (!st) return FALSE;
  switch (msg) {
    // FALSE leaves the dialog's own painting to the dialog manager.
    case WM_PAINT: PaintSwatches(dlg, st); return FALSE;
    case WM_DRAWITEM: DrawItem(st, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMMAND: Command(dlg, st, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: RealizeIn(dlg, st); return TRUE;
    case kClrPickMessage: Picked(dlg, st, COLORREF(lParam)); return TRUE;
    default: return FALSE;
  }
}

BOOL ClrEditColourTable(HWND parent, LPCSTR title, int count, ColourEntry* entries) {
  if (count < 0 || (count > 0 && !entries)) return FALSE;
  ColourEditState st;
  st.title = title ? title : "";
  st.count = count;
  st.entries = entries;
  HINSTANCE inst = parent ? HINSTANCE(GetWindowLongPtr(parent, GWLP_HINSTANCE)) : nullptr;
  if (!inst) inst = PlatformGetInstance();
  INT_PTR result = DialogBoxParam(inst, "tovdlgclr", parent, __TOVDLGPROCCLREDIT, LPARAM(&st));
  // Released only now, when no more dialog messages can use the picker or the palette.
  if (st.picker) ClrPickerDelete(st.picker, 1);
  if (st.palette) DeleteObject(st.palette);
  // Cancel gives 0 and a dialog that cannot be created gives 0 or -1, so both return FALSE.
  return result == TRUE;
}
