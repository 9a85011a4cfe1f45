// The File Display List dialog: the run, the dialog procedure, its commands and buttons, the
// owner-drawn lines and the layer-order strip.
#include "layers/fdl_dialog.h"

#include <string>

#include "app/desktop/help.h"
#include "app/startup/options.h"
#include "app/startup/placement.h"
#include "app/startup/program.h"
#include "app/view/shared_palette.h"
#include "layers/fdl_dialog_internal.h"
#include "library/bitmaps.h"
#include "library/menus.h"
#include "library/projection.h"
#include "library/shell.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "resources/fdl_ids.h"

namespace {

// Serves both the Help button and the starting value of the run's helpTopic, which adding or
// saving files replaces with a topic of its own.
constexpr int kHelpTopicList = 9012;

// Points at the FdlDialogRun on the stack of FdlRunListDialog, so it is valid only while that call
// lasts. Most helpers use it without a null check and must run inside the dialog.
FdlDialogRun* g_run = nullptr;

BOOL HasSelection() { return SendMessage(g_run->list, LB_GETSELCOUNT, 0, 0) > 0; }

void Enable(int id, BOOL enable) {
  if (HWND control = GetDlgItem(g_run->dlg, id)) EnableWindow(control, enable);
}

// Clear when no selected entry is marked (or none is selected), marked when all are, grey
// otherwise.
void ShowDebugMarks() {
  HWND box = GetDlgItem(g_run->dlg, IDC_FDL_DEBUG);
  if (!box) return;
  // Takes a fresh copy of the list's selection; the count and lines read below come from it.
  LbSelFetch(g_run->selection, g_run->dlg, IDC_FDL_LIST);
  int marked = 0, count = LbSelCount(g_run->selection);
  for (int i = 0; i < count; ++i) {
    const FdlEntry* entry = FdlGetEntry(FdlDlgEntryIndex(LbSelGet(g_run->selection, i)));
    if (entry && entry->debug) ++marked;
  }
  // Testing marked == 0 first leaves the box clear for an empty selection, where marked == count
  // holds too. With three lines selected, one mark gives grey and three give checked.
  UINT state = marked == 0 ? BST_UNCHECKED : marked == count ? BST_CHECKED : BST_INDETERMINATE;
  SendMessage(box, BM_SETCHECK, state, 0);
}

void ToggleDebug() {
  UINT state = IsDlgButtonChecked(g_run->dlg, IDC_FDL_DEBUG);
  // Only a clear box gives 1; checked and grey both give 0, so a mixed selection ends up with one
  // common value.
  int value = state == BST_UNCHECKED ? 1 : 0;
  CheckDlgButton(g_run->dlg, IDC_FDL_DEBUG, value ? BST_CHECKED : BST_UNCHECKED);
  FdlDlgSetDebug(value);
}

BOOL InitDialog(HWND dlg) {
  // The dialog and list handles must be stored before filling the list or updating the buttons,
  // since both reach the controls through g_run.
  g_run->dlg = dlg;
  g_run->list = GetDlgItem(dlg, IDC_FDL_LIST);
  WndSetSystemFont(dlg, IDC_FDL_LIST, FALSE);
  DragAcceptFiles(dlg, TRUE);
  if (!Options().debug) DestroyWindow(GetDlgItem(dlg, IDC_FDL_DEBUG));
  FdlDlgFillList();
  FdlDlgUpdateButtons();
  CheckDlgButton(dlg, IDC_FDL_ADJUST_VIEW,
                 Program().adjustViewOnReturn ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void MeasureItem(MEASUREITEMSTRUCT* item) {
  // Windows can ask for the item height before WM_INITDIALOG, when no list handle is stored yet,
  // so this relies only on the check bitmaps made before the dialog opens, or on 13 without them.
  // A cell of 13 and a text height of 16 give lines of 18.
  int cell = g_run && g_run->checks ? g_run->checks->cellHeight : 13;
  int text = HIWORD(GetDialogBaseUnits());
  item->itemHeight = UINT((cell > text ? cell : text) + 2);
}

// The space bar toggles Show/Hide, DEL removes; other keys get the list's own handling.
LRESULT KeyToItem(int vk) {
  if (vk == VK_SPACE) {
    // Going through FdlDlgCommand, as a double click does, also brings the buttons up to date
    // afterwards. The -2 tells the list box that the key is dealt with; -1 asks for its default
    // action.
    FdlDlgCommand(IDC_FDL_LIST, LBN_DBLCLK);
    return -2;
  }
  if (vk == VK_DELETE) {
    FdlDlgCommand(IDC_FDL_REMOVE, BN_CLICKED);
    return -2;
  }
  return -1;
}

void PaintArrow(HDC dc, const RECT& r) {
  // Right of the label, which reads up the left side.
  int half = (r.right - r.left) / 6 > 1 ? (r.right - r.left) / 6 : 2;
  // The arrow keeps to the right edge: a strip from 0 to 30 gives half = 5 and mid = 23.
  int mid = r.right - half - 2;
  int base = r.bottom - 2;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  MoveToEx(dc, mid - half, base, nullptr);
  // LineTo leaves out its end point, so the extra 1 makes the base line symmetrical about mid.
  LineTo(dc, mid + half + 1, base);
  MoveToEx(dc, mid, base, nullptr);
  LineTo(dc, mid, r.top + 3 * half);
  POINT head[3] = {
      {mid, r.top + 1}, {mid - half - 1, r.top + 3 * half}, {mid + half + 1, r.top + 3 * half}};
  Polygon(dc, head, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

int ListFontHeight() {
  HFONT font = reinterpret_cast<HFONT>(SendMessage(g_run->list, WM_GETFONT, 0, 0));
  LOGFONT lf{};
  // A negative lfHeight is a character height and a positive one a cell height; only the size
  // matters here. A list without a font of its own answers null and gets 13.
  if (font && GetObject(font, sizeof lf, &lf) && lf.lfHeight != 0)
    return lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  return 13;
}

}  // namespace

FdlDialogRun* FdlDlgRun() { return g_run; }

void FdlDlgUpdateButtons() {
  BOOL selected = HasSelection();
  BOOL listed = FdlGetCount() > 0;
  Enable(IDC_FDL_ADD, TRUE);
  Enable(IDC_FDL_REMOVE, selected);
  Enable(IDC_FDL_FILE_INFO, selected);
  Enable(IDC_FDL_SHOW_HIDE, selected);
  Enable(IDC_FDL_DETAILS, listed);
  Enable(IDC_FDL_CLEAR, listed);
  Enable(IDC_FDL_SAVE, listed);
  Enable(IDC_FDL_UP, FdlDlgCanMove(-1));
  Enable(IDC_FDL_DOWN, FdlDlgCanMove(1));
  if (Options().debug) ShowDebugMarks();
}

void FdlDlgCycleDetails() {
  int& mode = Options().listTextMode;
  // Steps 0, 1, 2 and back to 0; a value outside that range also restarts at 0. The mode lives in
  // the options, so it outlasts the dialog.
  mode = mode >= 2 || mode < 0 ? 0 : mode + 1;
  FdlDlgRefresh();
}

void FdlDlgCommand(int id, int code) {
  HWND dlg = g_run->dlg;
  switch (id) {
    case IDOK:
      // The check box is remembered on OK only; Cancel leaves the earlier setting.
      Program().adjustViewOnReturn = IsDlgButtonChecked(dlg, IDC_FDL_ADJUST_VIEW) == BST_CHECKED;
      EndDialog(dlg, IDOK);
      return;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return;
    case IDC_FDL_LIST:
      // A selection change does nothing itself but must reach the button update at the end; other
      // list notifications return early.
      if (code == LBN_DBLCLK)
        FdlDlgShowHide();
      else if (code != LBN_SELCHANGE)
        return;
      break;
    case IDC_FDL_ADD: FdlDlgAddFiles(); break;
    case IDC_FDL_REMOVE: FdlDlgRemove(); break;
    case IDC_FDL_SHOW_HIDE: FdlDlgShowHide(); break;
    case IDC_FDL_FILE_INFO: FdlDlgFileInfo(); break;
    case IDC_FDL_CLEAR:
      FdlRemoveAll();
      g_run->changed = TRUE;
      g_run->adjustView = TRUE;
      FdlDlgFillList();
      break;
    case IDC_FDL_SAVE: FdlDlgSaveList(); break;
    case IDC_FDL_UP: FdlDlgMoveSelection(-1); break;
    case IDC_FDL_DOWN: FdlDlgMoveSelection(1); break;
    case IDC_FDL_DETAILS: FdlDlgCycleDetails(); break;
    // Returns without the button update, because ToggleDebug sets the box itself and the selection
    // stays the same.
    case IDC_FDL_DEBUG: ToggleDebug(); return;
    case IDC_FDL_HELP: HelpShowCommonDialogTopic(dlg, kHelpTopicList); return;
    default: return;
  }
  FdlDlgUpdateButtons();
}

void FdlDlgDrawItem(const DRAWITEMSTRUCT* item) {
  // An empty list box can ask for its focus to be drawn with item -1, which has no entry or text.
  if (int(item->itemID) < 0 || !g_run) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  BOOL selected = (item->itemState & ODS_SELECTED) != 0;
  HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(dc, &r, back);
  DeleteObject(back);
  int left = r.left + 2;
  if (g_run->checks && g_run->checks->bitmap) {
    // Centres the check cell vertically: a line of 18 with a cell of 13 starts it 2 pixels down.
    POINT at{left, r.top + (r.bottom - r.top - g_run->checks->cellHeight) / 2};
    CheckBmpDrawCheck(g_run->checks, dc, &at, FALSE,
                      FdlIsShown(FdlDlgEntryIndex(int(item->itemID))) ? 1 : 0);
    left += g_run->checks->cellWidth;
  }
  LRESULT length = SendMessage(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0);
  // A failed length query is negative and yields an empty text. LB_GETTEXT also writes a closing
  // NUL, which lands on the string's own terminator.
  std::string text(size_t(length > 0 ? length : 0), '\0');
  if (length > 0)
    SendMessage(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
  RECT textRect{left + 4, r.top, r.right, r.bottom};
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text.c_str(), int(text.size()), &textRect,
           DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
  SetBkMode(dc, oldMode);
  // DrawFocusRect inverts pixels, so it comes last, and the full background fill above is what
  // clears an earlier rectangle.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

// Blue at the top to cyan in the middle to dark green at the bottom, an upward arrow, and the
// label reading upwards from the bottom left.
void FdlDlgPaintStripInto(HDC dc, RECT r) {
  InflateRect(&r, -2, -2);
  // The inset can leave nothing, or an inverted rectangle, when the strip is four pixels or less
  // in either direction.
  if (r.right <= r.left || r.bottom <= r.top) return;
  int middle = (r.top + r.bottom) / 2;
  ClrFillGradient(dc, RECT{r.left, r.top, r.right, middle}, RGB(0, 0, 255), RGB(0, 255, 255),
                  FALSE);
  ClrFillGradient(dc, RECT{r.left, middle, r.right, r.bottom}, RGB(0, 255, 255), RGB(0, 127, 0),
                  FALSE);
  PaintArrow(dc, r);
  // Angles are in tenths of a degree, so 900 turns the text a quarter turn anticlockwise and it
  // runs upwards from its starting point.
  HFONT font = CreateFont(ListFontHeight(), 0, 900, 900, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  static const char kLabel[] = "Map layers  (Z)";
  TextOut(dc, r.left, r.bottom - 4, kLabel, int(sizeof kLabel - 1));
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  // The font must be out of the DC before it is deleted.
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void FdlDlgPaintStrip() {
  HWND strip = GetDlgItem(g_run->dlg, IDC_FDL_STRIP);
  if (!strip) return;
  RECT r;
  GetClientRect(strip, &r);
  HDC dc = GetDC(strip);
  FdlDlgPaintStripInto(dc, r);
  ReleaseDC(strip, dc);
}

INT_PTR DLGPROCFILES(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (!g_run) return FALSE;
  // The test for 0 keeps a help message that was never registered from matching WM_NULL.
  if (msg != 0 && msg == Program().commdlgHelpMessage) {
    HelpShowCommonDialogTopic(dlg, g_run->helpTopic);
    return TRUE;
  }
  switch (msg) {
    case WM_INITDIALOG: return InitDialog(dlg);
    // FALSE leaves the painting of the dialog itself to the default handling, which validates it;
    // the strip follows through the posted message.
    case WM_PAINT: PostMessage(dlg, kFdlPaintStripMessage, 0, 0); return FALSE;
    case kFdlPaintStripMessage: FdlDlgPaintStrip(); return TRUE;
    case WM_DRAWITEM: {
      // The strip is owner-drawn as well, so that the static's own repaint keeps it.
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_STATIC)
        FdlDlgPaintStripInto(item->hDC, item->rcItem);
      else
        FdlDlgDrawItem(item);
      return TRUE;
    }
    // For this message the dialog manager passes the procedure's return value straight to the list
    // box, so -1 and -2 need no DWLP_MSGRESULT.
    case WM_VKEYTOITEM: return INT_PTR(KeyToItem(LOWORD(wParam)));
    case WM_DROPFILES: FdlDlgDropFiles(reinterpret_cast<HDROP>(wParam)); return TRUE;
    case WM_COMMAND: FdlDlgCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    default: return FALSE;
  }
}

BOOL FdlRunListDialog(HWND window, BOOL* adjustView) {
  FdlDialogRun run;
  run.window = window;
  run.helpTopic = kHelpTopicList;
  // Both counts are taken before any edit, for comparison once the dialog has closed.
  int geographic = FdlCountGeographic(TRUE);
  int projected = FdlCountGeographic(FALSE);
  Projection* projection = Program().projection;
  // Clearing the flag here makes the later ProjIsChanged test cover only what happens from now on.
  if (projection) ProjClearChanged(projection);
  run.selection = LbSelNew(nullptr);
  run.checks = CheckBmpNew(nullptr);
  FdlDialogRun* outer = g_run;
  g_run = &run;
  HINSTANCE instance = window ? HINSTANCE(GetWindowLongPtr(window, GWLP_HINSTANCE)) : nullptr;
  if (!instance) instance = GetAppInstance();
  // The result is ignored: edits act on the display list at once, so Cancel does not undo them and
  // run.changed counts either way.
  DialogBoxParam(instance, MAKEINTRESOURCE(IDD_FILE_DISPLAY_LIST), window, DLGPROCFILES, 0);
  g_run = outer;
  LbSelDelete(run.selection, 1);
  CheckBmpDelete(run.checks, 1);
  // The palette and any pending window placement are handled once, after the dialog, rather than
  // at each edit.
  if (run.changed) {
    MapBuildPalette(nullptr);
    if (window) ApplyPendingPlacement(&Placement(), window);
  }
  BOOL adjust = run.adjustView;
  // A map that held only geographic layers and has gained a projected one needs a new view: counts
  // of 2 and 0 before, then 1 projected after, set adjust.
  if (geographic > 0 && projected == 0 && FdlCountGeographic(FALSE) > 0) adjust = TRUE;
  if (projection && ProjIsChanged(projection)) adjust = TRUE;
  if (adjustView) *adjustView = adjust;
  return run.changed;
}
