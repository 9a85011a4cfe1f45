// The colour picker popup "tov-clrpick".
#include "library/clredit_picker.h"

#include <cstring>
#include <string>
#include <vector>

#include "library/clredit_calc.h"
#include "library/colour.h"
#include "library/msg.h"
#include "library/paths.h"
#include "library/shell.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

// Shows a palette as a grid of colours in a popup window and posts the clicked colour to the
// window that owns it. ClrPickerCreate prepares the object and opens the window, and WM_CREATE
// then fills the system menu and loads the first built-in palette. Menu choices go through
// Command, which replaces the palette and brings menu, caption, logical palette and grid into line
// with it. Painting and hit testing compute the grid afresh from the client size, so they follow a
// resize without stored positions.
constexpr char kExternalText[] = "External file...";

std::string PaletteName(const ColourPicker* p) {
  // A palette from a file is shown by its file name without the folder; command tells the two
  // kinds apart, so it must be up to date before the caption is set.
  if (p->command == int(kClrPickerExternal)) return PathGetFileName(p->palette->name.c_str());
  return p->palette->name;
}

void SetCaption(ColourPicker* p, int index) {
  std::string text = PaletteName(p);
  // An index outside the palette, such as -1 from a failed hit test, leaves just the palette name.
  if (index >= 0 && index < PalGetCount(p->palette)) {
    char colour[64];
    ClrFormatColour(PalGetColour(p->palette, index), colour, p->rgbReadout);
    text += ": ";
    text += colour;
  }
  SetWindowText(p->hwnd, text.c_str());
}

RECT Client(const ColourPicker* p) {
  RECT r{0, 0, 0, 0};
  GetClientRect(p->hwnd, &r);
  return r;
}

ClrGrid Grid(const ColourPicker* p) {
  RECT r = Client(p);
  // A column hint above 0 fixes the columns; otherwise they follow from the shape of the client
  // area.
  return ClrPickerGrid(PalGetCount(p->palette), p->columnHint, r.right, r.bottom);
}

int HitTest(const ColourPicker* p, LPARAM lParam) {
  RECT r = Client(p);
  return ClrPickerHitTest(Grid(p), PalGetCount(p->palette), GET_X_LPARAM(lParam),
                          GET_Y_LPARAM(lParam), r.right, r.bottom);
}

// Entry k of the logical palette has to be colour k of the shown palette, because PaintGrid picks
// its brushes by index. Duplicates are therefore kept, and the function must run after each change
// of palette.
void RebuildPalette(ColourPicker* p) {
  int n = PalGetCount(p->palette);
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (n > 0 ? n : 1));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  for (int k = 0; k < n; ++k) {
    COLORREF c = PalGetColour(p->palette, k);
    lp->palPalEntry[k] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  }
  if (p->logPalette) DeleteObject(p->logPalette);
  p->logPalette = CreatePalette(lp);
  if (!p->logPalette) MsgBeep();
}

// Black on the left and top, white on the right and bottom, which makes the cell look pressed in.
// LineTo leaves out its end point, and right and bottom lie just outside the rectangle, hence the
// offsets of 1 and 2. Stock pens need no deleting.
void SunkenEdge(HDC dc, const RECT& r) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, r.left, r.bottom - 2, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 2, r.top);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, r.left + 1, r.bottom - 1, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, old);
}

void PaintGrid(ColourPicker* p, HDC dc) {
  RECT client = Client(p);
  int n = PalGetCount(p->palette);
  ClrGrid g = Grid(p);
  p->columns = g.columns;
  p->rows = g.rows;
  HPALETTE old = p->logPalette ? SelectPalette(dc, p->logPalette, FALSE) : nullptr;
  RealizePalette(dc);
  for (int k = 0; k < n; ++k) {
    RECT cell = ClrPickerCell(g, k, client.right, client.bottom);
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(WORD(k)));
    FillRect(dc, &cell, brush);
    DeleteObject(brush);
  }
  // Drawn after the cells, whose filling would cover the edge.
  if (p->selected >= 0 && p->selected < n)
    SunkenEdge(dc, ClrPickerCell(g, p->selected, client.right, client.bottom));
  RECT tail = ClrPickerTail(g, n, client.right, client.bottom);
  if (tail.right > tail.left) {
    HBRUSH hatch = CreateHatchBrush(HS_FDIAGONAL, GetSysColor(COLOR_BTNTEXT));
    COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The gaps of a hatch brush are filled with the background colour only in opaque mode; mode
    // and colour are put back afterwards.
    int oldMode = SetBkMode(dc, OPAQUE);
    FillRect(dc, &tail, hatch);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBk);
    DeleteObject(hatch);
  }
  // A palette cannot be deleted while it is selected, and RebuildPalette deletes this one later.
  if (old) SelectPalette(dc, old, FALSE);
}

// The palette file chosen by the user; offered again while a file cannot be read. The file is
// read into a scratch palette so that a failed read followed by Cancel keeps the one shown.
bool ChoosePaletteFile(ColourPicker* p) {
  static const char filters[] =
      "RGB Palettes *.RGB\0*.RGB\0CMY Palettes *.CMY\0*.CMY\0All files *.*\0*.*\0";
  char dir[261];
  std::snprintf(dir, sizeof dir, "%s", PathGetProgramDir());
  PathStripTrailingSlash(dir);
  for (;;) {
    char file[261] = "";
    OPENFILENAME ofn;
    ofn.hwndOwner = p->hwnd;
    ofn.lpstrFilter = filters;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir;
    ofn.lpstrTitle = "Select Palette";
    // OFN_NOCHANGEDIR keeps the dialog from changing the program's current directory.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileName(&ofn)) return false;
    ColourPalette scratch;
    if (PalReadFile(&scratch, file, nullptr)) {
      *p->palette = scratch;
      return true;
    }
  }
}

// Moves the check mark from the old command to the new one. The external entry shows the file name
// while it is chosen and gets its plain text back when it is left, so the old command is needed
// until p->command is overwritten.
void MarkCommand(ColourPicker* p, int command) {
  HMENU menu = GetSystemMenu(p->hwnd, FALSE);
  if (p->command >= 0) CheckMenuItem(menu, UINT(p->command), MF_BYCOMMAND | MF_UNCHECKED);
  if (p->command == int(kClrPickerExternal))
    ModifyMenu(menu, kClrPickerExternal, MF_BYCOMMAND | MF_STRING, kClrPickerExternal,
               kExternalText);
  p->command = command;
  if (command == int(kClrPickerExternal)) {
    std::string text =
        std::string("External file") + " (" + PathGetFileName(p->palette->name.c_str()) + ")";
    ModifyMenu(menu, kClrPickerExternal, MF_BYCOMMAND | MF_STRING, kClrPickerExternal,
               text.c_str());
  }
  // Comes last because ModifyMenu replaces the entry and with it the check mark.
  CheckMenuItem(menu, UINT(command), MF_BYCOMMAND | MF_CHECKED);
}

void ToggleReadout(ColourPicker* p) {
  p->rgbReadout = !p->rgbReadout;
  // The menu entry names the form the next click switches to, not the one now shown.
  ModifyMenu(GetSystemMenu(p->hwnd, FALSE), kClrPickerReadout, MF_BYCOMMAND | MF_STRING,
             kClrPickerReadout, p->rgbReadout ? "Display CMY(c,m,y)" : "Display RGB(r,g,b)");
}

void Command(ColourPicker* p, int command) {
  if (command == int(kClrPickerReadout)) {
    ToggleReadout(p);
    return;
  }
  if (command == int(kClrPickerExternal)) {
    // After Cancel nothing has changed yet, so palette, menu mark and caption stay as they are.
    if (!ChoosePaletteFile(p)) return;
    p->columnHint = PalGetColumns(p->palette);
  } else {
    // Menu ids run on from kClrPickerFirstPalette, so the difference is the index of the built-in
    // palette.
    PalMakeBuiltin(p->palette, command - int(kClrPickerFirstPalette));
    p->columnHint = PalGetColumns(p->palette);
  }
  // The mark is set before the caption, since the name in the caption depends on p->command.
  MarkCommand(p, command);
  SetCaption(p, -1);
  RebuildPalette(p);
  InvalidateRect(p->hwnd, nullptr, TRUE);
}

void BuildMenu(ColourPicker* p) {
  HMENU menu = GetSystemMenu(p->hwnd, FALSE);
  // Takes the standard entries except Move and Size out of the window's own copy of the system
  // menu.
  for (WPARAM sc : {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE, SC_TASKLIST})
    DeleteMenu(menu, UINT(sc), MF_BYCOMMAND);
  AppendMenu(menu, MF_STRING, kClrPickerReadout, "Display CMY(c,m,y)");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  for (int i = 0; i < PalGetBuiltinCount(); ++i)
    AppendMenu(menu, MF_STRING, kClrPickerFirstPalette + i, PalGetBuiltinName(i));
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kClrPickerExternal, kExternalText);
  // Acts as if the first built-in palette had been chosen, so the picker has colours, a checked
  // entry and a caption before it is first painted.
  Command(p, int(kClrPickerFirstPalette));
}

void Click(ColourPicker* p, LPARAM lParam) {
  int k = HitTest(p, lParam);
  // A click on the hatched rest of the last row also gives -1 and just beeps.
  if (k < 0) {
    MsgBeep();
    return;
  }
  SetCaption(p, k);
  p->selected = k;
  // Posted, not sent, so the click is finished here before the owner acts on it. The index travels
  // in wParam and the colour in lParam, which is what the editor reads.
  PostMessage(GetWindow(p->hwnd, GW_OWNER), p->notifyMessage, WPARAM(k),
              LPARAM(PalGetColour(p->palette, k)));
  InvalidateRect(p->hwnd, nullptr, TRUE);
}

void Realize(ColourPicker* p) {
  if (!p->logPalette) return;
  HDC dc = GetDC(p->hwnd);
  HPALETTE old = SelectPalette(dc, p->logPalette, FALSE);
  // Repaints only when realizing has mapped some entries anew.
  if (RealizePalette(dc) > 0) InvalidateRect(p->hwnd, nullptr, TRUE);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(p->hwnd, dc);
}

}  // namespace

LRESULT ColourPicker::handler(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ClrPickerHandleMessage(this, msg, wParam, lParam);
}

LRESULT ClrPickerHandleMessage(ColourPicker* p, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: BuildMenu(p); return 0;
    case WM_SIZE:
      // The WM_SIZE that comes with creation keeps the palette's own column count. A later one
      // sets the hint to -1, and the grid then follows the window's shape.
      if (p->sizeJustSet)
        p->sizeJustSet = FALSE;
      else
        p->columnHint = -1;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(p->hwnd, &ps);
      PaintGrid(p, dc);
      EndPaint(p->hwnd, &ps);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The picker's own ids are taken as one range from kClrPickerReadout to kClrPickerExternal;
      // other system commands, such as moving, go to DefWindowProc.
      if (wParam >= kClrPickerReadout && wParam <= kClrPickerExternal) {
        Command(p, int(wParam));
        return 0;
      }
      break;
    case WM_MOUSEMOVE: SetCaption(p, HitTest(p, lParam)); return 0;
    case WM_LBUTTONDOWN: Click(p, lParam); return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: Realize(p); return 0;
    default: break;
  }
  return DefWindowProc(p->hwnd, msg, wParam, lParam);
}

// Uses the object passed in, or allocates one for null.
ColourPicker* ClrPickerNew(ColourPicker* picker) { return picker ? picker : new ColourPicker; }

// Frees both palettes before CTovWindowDelete gets the object, which must not be used afterwards.
// Null is accepted.
void ClrPickerDelete(ColourPicker* picker, int flags) {
  if (!picker) return;
  if (picker->palette) picker->palette = PalDelete(picker->palette, 1);
  if (picker->logPalette) DeleteObject(picker->logPalette);
  picker->logPalette = nullptr;
  CTovWindowDelete(picker, flags & 1);
}

BOOL ClrPickerCreate(ColourPicker* picker, HWND owner, const POINT* position, const SIZE* size,
                     UINT notifyMessage) {
  // These fields must be set before the window is created: WM_CREATE already loads a palette into
  // p->palette, and the first WM_SIZE reads sizeJustSet.
  picker->palette = PalNew(nullptr);
  picker->notifyMessage = notifyMessage;
  picker->sizeJustSet = TRUE;
  WndClassInfo cls;
  WndClassInfoNew(&cls);
  cls.className = "tov-clrpick";
  WndCreateInfo info;
  WndCreateInfoNew(&info);
  info.parent = owner;
  info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  info.title = "";
  info.x = position ? position->x : CW_USEDEFAULT;
  info.y = position ? position->y : CW_USEDEFAULT;
  info.width = size ? size->cx : CW_USEDEFAULT;
  info.height = size ? size->cy : CW_USEDEFAULT;
  HINSTANCE inst = owner ? HINSTANCE(GetWindowLongPtr(owner, GWLP_HINSTANCE)) : nullptr;
  return CTovWindowCreate(picker, inst, &cls, &info);
}

void ClrPickerShow(ColourPicker* picker, BOOL show) {
  HWND hwnd = picker->hwnd;
  // Both sides are reduced to true or false first, as a BOOL may be any non-zero value. Nothing
  // happens without a window or when the state is already right.
  if (!hwnd || (IsWindowVisible(hwnd) != FALSE) == (show != FALSE)) return;
  // SW_SHOWNA shows the window without activating it, so the editor keeps the focus.
  ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
  EnableWindow(hwnd, show);
}
