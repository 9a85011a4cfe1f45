// The theme legend dialogs. Dialog 234 edits a copy of the layout, which OK puts back; the
// item settings (shown flags, colours, mask) change in place in the sub-dialogs and stay after
// Cancel, which is why they are reported apart.
#include "app/legends/theme_legend_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/desktop/help.h"
#include "app/map/mapdraw.h"
#include "app/startup/options.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "layers/theme.h"
#include "library/clipboard.h"
#include "library/clredit.h"
#include "library/colour.h"
#include "library/dlgfield.h"
#include "library/shell.h"
#include "library/strings.h"
#include "library/wndutil.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/legends_ids.h"

namespace {

constexpr int kHelpTopicLegend = 9039;

// What the dialogs of this file share: `ThemeLegendDialog` fills it before dialog 234 opens and
// reads the outcome from it once that dialog has closed. Layout edits gather in `copy`, while item
// edits go straight to `block` and are only noted in `changed`. The dialog procedures get nothing
// through lParam, so they rely on `block` being set.
struct DialogState {
  ThemeBlock* block = nullptr;
  // May be null; the debug controls are then treated as for a layer without the debug flag.
  FdlEntry* entry = nullptr;
  ThemeLegendLayout copy;
  // Owned here: built before the dialog runs, destroyed after it. Null when there is no choice of
  // themes to offer, which greys the theme button.
  HMENU themes = nullptr;
  BOOL changed = FALSE;  // items changed in place
  // Index of the theme picked from the menu, in the table's own numbering; -1 while none is
  // picked.
  int chosen = -1;
  HWND list = nullptr;  // dialog 235's list while dialog 236 runs
  HBRUSH red = nullptr, yellow = nullptr, white = nullptr;  // the diagram's
};

// One instance for all dialogs, so only one theme legend dialog can be open at a time.
DialogState g_dialog;

// The validators here return TRUE to accept the value, or FALSE after putting the reason into
// `message`, which needs room for 100 characters. A NaN fails the comparison and is refused too.
BOOL NonNegative(float* v, char* message) {
  if (*v >= 0) return TRUE;
  std::snprintf(message, 100, "must be 0 or more");
  return FALSE;
}
BOOL Positive(float* v, char* message) {
  if (*v > 0) return TRUE;
  std::snprintf(message, 100, "must be above 0");
  return FALSE;
}
// Zero is refused because an `itemsPerColumn` of 0 means that the columns box is off.
BOOL PositiveInt(SHORT* v, char* message) {
  if (*v > 0) return TRUE;
  std::snprintf(message, 100, "must be above 0");
  return FALSE;
}

// Ties an edit control to the layout member it shows and the rule for its value. Filling the
// dialog, reading a field that loses the focus and the final read all walk the same table, so a
// new float field needs just a row here and its control.
struct FloatField {
  int id;
  float ThemeLegendLayout::*field;
  DlgFloatValidator rule;
};
// Only the label height and the cell width must be above zero; margins, gaps and title heights may
// be 0.
const FloatField kFloatFields[] = {
    {IDC_TL_LEFT_MARGIN, &ThemeLegendLayout::leftMargin, NonNegative},
    {IDC_TL_TOP_MARGIN, &ThemeLegendLayout::topMargin, NonNegative},
    {IDC_TL_BOTTOM_MARGIN, &ThemeLegendLayout::bottomMargin, NonNegative},
    {IDC_TL_TITLE_HEIGHT, &ThemeLegendLayout::titleHeight, NonNegative},
    {IDC_TL_BTITLE_HEIGHT, &ThemeLegendLayout::bottomTitleHeight, NonNegative},
    {IDC_TL_BELOW_TITLE, &ThemeLegendLayout::belowTitle, NonNegative},
    {IDC_TL_ABOVE_BTITLE, &ThemeLegendLayout::aboveBottomTitle, NonNegative},
    {IDC_TL_LABEL_HEIGHT, &ThemeLegendLayout::labelHeight, Positive},
    {IDC_TL_CELL_WIDTH, &ThemeLegendLayout::cellWidth, Positive},
    {IDC_TL_ROW_GAP, &ThemeLegendLayout::rowGap, NonNegative},
    {IDC_TL_LABEL_GAP, &ThemeLegendLayout::labelGap, NonNegative},
};

// Returns the buffer inside `l` itself, so callers can show the title or read new text straight
// into it. Only the titles of the language in use are reached; those of the other one stay as they
// were.
char* TitleField(ThemeLegendLayout& l, bool bottom) {
  const bool second = Options().altLanguage;
  return bottom ? (second ? l.bottomTitle2 : l.bottomTitle) : (second ? l.title2 : l.title);
}

// Reads, for example, "12/20 items (5 active)": used, total and shown. It has to be called again
// whenever the shown flags change.
void ShowCounts(HWND dialog, const ThemeTable* table) {
  DlgSetItemTextF(dialog, IDC_TL_COUNTS, "%d/%d items (%d active)", ThemeCountUsedItems(table),
                  ThemeGetItemCount(table), ThemeCountShownItems(table));
}

void InitLayoutDialog(HWND dialog) {
  DialogState& s = g_dialog;
  ThemeTable* table = s.block->table;
  std::string file = ThemeGetLayerFileName(table);
  // Cuts the path after its last separator of either kind: in "maps/roads.shp" the slash is at 4,
  // so five characters go and "roads.shp" remains. A name without a separator is kept whole.
  if (std::size_t cut = file.find_last_of("/\\"); cut != std::string::npos) file.erase(0, cut + 1);
  WndSetTextF(dialog, "Legend for '%s' (%s: %s)", file.c_str(), ThemeGetName(table),
              ThemeGetTitle(table, ThemeGetLanguage()));
  for (int id : {IDC_TL_TITLE, IDC_TL_BTITLE}) {
    // 100 characters: what the layout keeps.
    SendDlgItemMessage(dialog, id, EM_LIMITTEXT, 100, 0);
    SetDlgItemText(dialog, id, TitleField(s.copy, id == IDC_TL_BTITLE));
  }
  for (const FloatField& f : kFloatFields) DlgSetFloatField(dialog, f.id, s.copy.*f.field);
  CheckDlgButton(dialog, IDC_TL_INSIDE, s.copy.labelsInside ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_TL_BORDERS, s.copy.cellBorders ? BST_CHECKED : BST_UNCHECKED);
  // A background of -1 means none; any other value is a colour and ticks the box.
  CheckDlgButton(dialog, IDC_TL_WHITE, s.copy.background != -1 ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dialog, IDC_TL_KEY, IDC_TL_DESC,
                   s.copy.descriptionLabels ? IDC_TL_DESC : IDC_TL_KEY);
  const bool columns = s.copy.itemsPerColumn > 0;
  CheckDlgButton(dialog, IDC_TL_COLUMNS, columns ? BST_CHECKED : BST_UNCHECKED);
  // With columns off the disabled field still shows 10, so that ticking the box starts from a
  // usable count.
  DlgSetLongField(dialog, IDC_TL_PER_COLUMN, columns ? s.copy.itemsPerColumn : 10);
  EnableWindow(GetDlgItem(dialog, IDC_TL_PER_COLUMN), columns);
  CheckDlgButton(dialog, IDC_TL_ALL, s.copy.showAllItems ? BST_CHECKED : BST_UNCHECKED);
  // These settings belong to the block, not to the layout copy, and are offered only for an entry
  // with its debug flag set. `ReadLayoutDialog` must test the same condition: a destroyed check
  // box reads as unticked and would clear the flags.
  if (s.entry && s.entry->debug) {
    CheckDlgButton(dialog, IDC_TL_RGB, s.block->debugFlag ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_TL_LOOKUP,
                   s.block->showLookupFailures ? BST_CHECKED : BST_UNCHECKED);
  } else {
    for (int id : {IDC_TL_RGB, IDC_TL_LOOKUP, IDC_TL_COPY_RGB})
      DestroyWindow(GetDlgItem(dialog, id));
  }
  EnableWindow(GetDlgItem(dialog, IDC_TL_THEME), s.themes != nullptr);
  // The layer's fixed attributes have no dialog in this version.
  EnableWindow(GetDlgItem(dialog, IDC_TL_FIXED), FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_TL_SAVE), ThemeGetType(table) == kThemeFill);
  ShowCounts(dialog, table);
}

// Takes one edit control into the layout copy. It is called for whatever control loses the focus,
// so an id that is neither in the table nor the column count, such as a title, is simply passed
// over.
void ReadField(HWND dialog, int id) {
  DialogState& s = g_dialog;
  for (const FloatField& f : kFloatFields)
    if (f.id == id) DlgReadFloatField(dialog, id, nullptr, &(s.copy.*f.field), f.rule, nullptr);
  // The count is taken only while the box is ticked; otherwise leaving the field would store a
  // number and turn the columns on.
  if (id == IDC_TL_PER_COLUMN && IsDlgButtonChecked(dialog, IDC_TL_COLUMNS)) {
    // The dialog field works on a SHORT of its own, preset with the present count, or 10 if there
    // is none yet.
    SHORT n = s.copy.itemsPerColumn > 0 ? s.copy.itemsPerColumn : 10;
    DlgReadIntField(dialog, id, nullptr, &n, PositiveInt, nullptr);
    s.copy.itemsPerColumn = n;
  }
}

// Brings the whole dialog into the copy before it closes with OK. The fields are read again
// although each is read on losing the focus, because the one being edited may still have it, as
// when a theme is picked from the menu.
void ReadLayoutDialog(HWND dialog) {
  DialogState& s = g_dialog;
  // 101 is the 100 characters the edit control allows plus the terminating zero.
  GetDlgItemText(dialog, IDC_TL_TITLE, TitleField(s.copy, false), 101);
  GetDlgItemText(dialog, IDC_TL_BTITLE, TitleField(s.copy, true), 101);
  for (const FloatField& f : kFloatFields) ReadField(dialog, f.id);
  s.copy.labelsInside = IsDlgButtonChecked(dialog, IDC_TL_INSIDE) ? 1 : 0;
  s.copy.cellBorders = IsDlgButtonChecked(dialog, IDC_TL_BORDERS) ? 1 : 0;
  // Ticking the box gives white only when there was no background before; a colour already in the
  // layout survives, since the box can't show which one it is.
  if (!IsDlgButtonChecked(dialog, IDC_TL_WHITE))
    s.copy.background = -1;
  else if (s.copy.background == -1)
    s.copy.background = RGB(255, 255, 255);
  s.copy.descriptionLabels = IsDlgButtonChecked(dialog, IDC_TL_DESC) ? 1 : 0;
  if (IsDlgButtonChecked(dialog, IDC_TL_COLUMNS)) {
    if (s.copy.itemsPerColumn <= 0) s.copy.itemsPerColumn = 10;
    ReadField(dialog, IDC_TL_PER_COLUMN);
  } else {
    s.copy.itemsPerColumn = 0;
  }
  s.copy.showAllItems = IsDlgButtonChecked(dialog, IDC_TL_ALL) ? 1 : 0;
  if (s.entry && s.entry->debug) {
    s.block->debugFlag = IsDlgButtonChecked(dialog, IDC_TL_RGB) ? 1 : 0;
    const std::int16_t lookup = IsDlgButtonChecked(dialog, IDC_TL_LOOKUP) ? 1 : 0;
    // This flag is outside the layout copy, so the comparison in `ThemeLegendDialog` can't notice
    // it. Marking the items as changed is what reports it to the caller.
    if (lookup != s.block->showLookupFailures) s.changed = TRUE;
    s.block->showLookupFailures = lookup;
  }
}

void CopyRgb(HWND dialog) {
  const std::string text = ThemeLegendRgbText(g_dialog.block);
  const std::string header =
      std::string(ThemeGetTitle(g_dialog.block->table, ThemeGetLanguage())) + "\r\n";
  if (!ClipPutText(dialog, header.c_str(), text.c_str(), FALSE)) MessageBeep(UINT(-1));
}

// Opens the menu with its corner at the middle of the button: one spanning 100 to 180 across and
// 40 to 60 down gives the point (140, 50). The choice is not returned here but reaches the dialog
// as a WM_COMMAND with the theme's menu id.
void OpenThemes(HWND dialog) {
  if (!g_dialog.themes) return;
  RECT r;
  GetWindowRect(GetDlgItem(dialog, IDC_TL_THEME), &r);
  TrackPopupMenu(g_dialog.themes, TPM_LEFTALIGN | TPM_LEFTBUTTON, (r.left + r.right) / 2,
                 (r.top + r.bottom) / 2, 0, dialog, nullptr);
}

// Dialog 235's lines: the used items, keyed, with the description when it says more.
void FillSelectList(HWND list, const ThemeTable* table) {
  const int n = ThemeGetItemCount(table);
  for (int i = 0; i < n; ++i) {
    if (!ThemeIsItemUsed(table, i)) continue;
    std::string line = ThemeGetItemKey(table, i);
    LPCSTR desc = ThemeGetItemDesc(table, i, 0);
    // Key "A1" with description "Clay" gives "A1 (Clay)"; key "clay" with "Clay" gives just
    // "clay", as case is ignored.
    if (StrCompareNoCase(desc, line.c_str()) != 0) line += std::string(" (") + desc + ")";
    const int at = int(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())));
    // Unused items are skipped and a sorted list box places lines by their text, so a row number
    // is no item index. The index travels with the row and is what OK uses to find the item again.
    SendMessage(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    SendMessage(list, LB_SETSEL, ThemeIsItemShown(table, i), LPARAM(at));
  }
  // Selecting rows may have scrolled the list; it opens at its first line.
  SendMessage(list, LB_SETTOPINDEX, 0, 0);
}

// Must be called after code changes the selection, because LB_SETSEL sends no LBN_SELCHANGE. The
// mask button is enabled only while at least one row is left unselected.
void ShowSelectCount(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_TLS_LIST);
  const int selected = int(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  const int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  DlgSetItemTextF(dialog, IDC_TLS_COUNT, "%d/%d selected", selected, count);
  EnableWindow(GetDlgItem(dialog, IDC_TLS_MASK), selected != count);
}

// Creates the brush on first use and returns the same one afterwards. The colour counts only on
// that first call, so a slot must always be asked for with the same colour.
HBRUSH Solid(HBRUSH* brush, COLORREF colour) {
  if (!*brush) *brush = CreateSolidBrush(colour);
  return *brush;
}

// Must run before the state is reset for the next dialog, or the handles would be lost. Clearing
// them makes a second call harmless and lets `Solid` create them anew.
void FreeDiagramBrushes(DialogState& s) {
  for (HBRUSH* b : {&s.red, &s.yellow, &s.white}) {
    if (*b) DeleteObject(*b);
    *b = nullptr;
  }
}

// The diagram's statics by id; null leaves a control to the default colours.
HBRUSH DiagramBrush(HDC dc, HWND control) {
  DialogState& s = g_dialog;
  const int id = GetDlgCtrlID(control);
  switch (id) {
    case IDC_TL_DIAGRAM_COLUMN_GAP1:
    case IDC_TL_DIAGRAM_COLUMN_GAP2: return HBRUSH(GetStockObject(LTGRAY_BRUSH));
    case IDC_TL_DIAGRAM_TOP_MARGIN:
    case IDC_TL_DIAGRAM_BOTTOM_MARGIN:
    case IDC_TL_DIAGRAM_LEFT_MARGIN:
    case IDC_TL_DIAGRAM_LABEL_GAP: return Solid(&s.red, RGB(255, 0, 0));
    case IDC_TL_DIAGRAM_BOX:
    case IDC_TL_DIAGRAM_ITEMS: return Solid(&s.white, RGB(255, 255, 255));
    case IDC_TL_DIAGRAM_TITLE:
    case IDC_TL_DIAGRAM_LABEL:
    case IDC_TL_DIAGRAM_BTITLE:
      SetTextColor(dc, RGB(0, 0, 0));
      // Without this the text would be drawn on a box of the device context's background colour
      // instead of on the white brush.
      SetBkMode(dc, TRANSPARENT);
      return Solid(&s.white, RGB(255, 255, 255));
    case IDC_TL_DIAGRAM_BELOW_TITLE:
    case IDC_TL_DIAGRAM_ABOVE_BTITLE:
    case IDC_TL_DIAGRAM_ROW_GAP: return Solid(&s.yellow, RGB(255, 255, 0));
  }
  if (id >= IDC_TL_DIAGRAM_FIRST_CELL && id <= IDC_TL_DIAGRAM_LAST_CELL) {
    static const int stock[4] = {LTGRAY_BRUSH, BLACK_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH};
    // Neighbouring cells differ because the two low bits of the id choose the brush: 0 light grey,
    // 1 black, 2 grey, 3 dark grey, then round again. Stock brushes are not ours to delete.
    return HBRUSH(GetStockObject(stock[id & 3]));
  }
  // The label strokes: unnamed statics no more than 2 pixels across.
  if (id == -1 || id == 0xFFFF) {
    RECT r;
    GetClientRect(control, &r);
    if (r.right <= 2 || r.bottom <= 2) return HBRUSH(GetStockObject(BLACK_BRUSH));
  }
  return nullptr;
}

}  // namespace

// Every line, the last included, ends in a line break; with no item both used and shown the text
// is empty.
std::string ThemeLegendRgbText(const ThemeBlock* block) {
  std::string text;
  const ThemeTable* table = block->table;
  const int n = ThemeGetItemCount(table);
  for (int i = 0; i < n; ++i) {
    if (!ThemeIsItemUsed(table, i) || !ThemeIsItemShown(table, i)) continue;
    char colour[kClrTextSize];
    ClrFormatColour(ThemeGetItemColour(table, i, -1), colour, TRUE);
    text += std::string(colour) + "\t\t" + ThemeGetItemDesc(table, i, 0) + "\r\n";
  }
  return text;
}

HMENU ThemeLegendThemesMenu(const ThemeBlock* block) {
  const ThemeTable* table = block->table;
  if (!table) return nullptr;
  const int kind = ThemeGetType(table), current = ThemeGetSelected(table);
  std::vector<int> themes;
  // Collects the table's own indices, which may have gaps. With 0, 3 and 5 fitting and 3 selected,
  // the menu ids are the first theme id plus 0, plus 3 (greyed) and plus 5, so the dialog gets the
  // index back by subtraction.
  for (int i = 0; i < ThemeGetCount(table); ++i)
    if (ThemeGetTypeAt(table, i) == kind && ThemeHasKeyFieldAt(table, i)) themes.push_back(i);
  if (themes.size() < 2) return nullptr;
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING | MF_GRAYED, IDM_TL_THEMES_HEADING, "Available predefined themes:");
  AppendMenu(menu, MF_SEPARATOR, IDM_TL_THEMES_SEPARATOR, nullptr);
  for (int i : themes)
    AppendMenu(menu, MF_STRING | (i == current ? MF_GRAYED : 0), UINT(IDM_TL_FIRST_THEME + i),
               ThemeGetTitleAt(table, i));
  return menu;
}

BOOL ThemeLegendEditColours(HWND owner, ThemeBlock* block, BOOL all) {
  ThemeTable* table = block->table;
  const int n = ThemeGetItemCount(table);
  // Runs parallel to `entries`: it tells which item an edited colour belongs to. If only items 0,
  // 2 and 5 are active and `all` is FALSE, entry 1 is written back to item 2.
  std::vector<int> rows;
  std::vector<ColourEntry> entries;
  for (int i = 0; i < n; ++i) {
    const bool active = ThemeIsItemUsed(table, i) && ThemeIsItemShown(table, i);
    if (!all && !active) continue;
    ColourEntry e;
    e.name = ThemeGetItemDesc(table, i, 0);
    e.active = active ? 1 : 0;
    e.colour = ThemeGetItemColour(table, i, -1);
    entries.push_back(e);
    rows.push_back(i);
  }
  if (entries.empty()) return FALSE;
  // The editor works on the collected entries, so leaving it without OK keeps the table's colours
  // untouched.
  if (!ClrEditColourTable(owner, ThemeGetTitle(table, ThemeGetLanguage()), int(entries.size()),
                          entries.data()))
    return FALSE;
  for (std::size_t k = 0; k < rows.size(); ++k)
    ThemeSetItemColour(table, rows[k], entries[k].colour);
  return TRUE;
}

// Both results are set before the first return, so the caller can read them even when there is no
// block or table. The return value can be TRUE after Cancel as well, since item changes are
// already in the block; the layout and the chosen theme count only after OK.
BOOL ThemeLegendDialog(HWND legend, ThemeBlock* block, BOOL* itemsChanged, int* chosenTheme) {
  *itemsChanged = FALSE;
  *chosenTheme = -1;
  if (!block || !block->table) return FALSE;
  DialogState& s = g_dialog;
  s = DialogState();
  s.block = block;
  s.entry = FdlGetEntry(FdlFindById(block->layerId));
  s.copy = block->legendLayout;
  // Needed before the dialog starts, because its initialisation enables the theme button by this
  // menu.
  s.themes = ThemeLegendThemesMenu(block);
  const INT_PTR result = DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_THEME_LEGEND), legend,
                                        DLGPROCSHAPELEGEND, 0);
  BOOL layoutChanged = FALSE;
  // OK without a difference is no layout change. The comparison takes the whole structure, so a
  // new layout member is covered without further code.
  if (result == IDOK && std::memcmp(&s.copy, &block->legendLayout, sizeof s.copy) != 0) {
    block->legendLayout = s.copy;
    layoutChanged = TRUE;
  }
  if (s.themes) DestroyMenu(s.themes);
  s.themes = nullptr;
  // Only now, with the dialog gone, can no control still be painting with these brushes.
  FreeDiagramBrushes(s);
  *itemsChanged = s.changed;
  *chosenTheme = result == IDOK ? s.chosen : -1;
  return layoutChanged || s.changed;
}

INT_PTR DLGPROCSHAPELEGEND(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState& s = g_dialog;
  switch (message) {
    case WM_INITDIALOG: InitLayoutDialog(dialog); return TRUE;
    case WM_CTLCOLORSTATIC:
      // For this message a dialog procedure returns the brush itself; null hands the control to
      // the default painting.
      return INT_PTR(DiagramBrush(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // Tested before the ids, so that an edit control losing the focus is not taken for a
      // command. Menu picks carry code 0 and pass on.
      if (code == EN_KILLFOCUS) {
        ReadField(dialog, id);
        return TRUE;
      }
      // The menu's ids are the first theme id plus an index below the table's theme count. A pick
      // closes the dialog as OK does, so layout edits made before it are kept too.
      if (id >= IDM_TL_FIRST_THEME && id < IDM_TL_FIRST_THEME + ThemeGetCount(s.block->table)) {
        s.chosen = id - IDM_TL_FIRST_THEME;
        ReadLayoutDialog(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      switch (id) {
        case IDOK:
          ReadLayoutDialog(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_TL_NEXT:
          // Enter takes the focus on to the next field; the one left is read as it loses it.
          SendMessage(dialog, WM_NEXTDLGCTL, 0, FALSE);
          return TRUE;
        case IDC_TL_COLUMNS:
          EnableWindow(GetDlgItem(dialog, IDC_TL_PER_COLUMN),
                       IsDlgButtonChecked(dialog, IDC_TL_COLUMNS));
          return TRUE;
        case IDC_TL_SUBSET:
          if (DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_THEME_LEGEND_SELECT), dialog,
                             DLGPROCSHAPELEGENDSELECT, 0) == IDOK) {
            // The sub-dialog has already written the shown flags, so this holds even if dialog 234
            // is then cancelled.
            s.changed = TRUE;
            ShowCounts(dialog, s.block->table);
          }
          return TRUE;
        case IDC_TL_COLOURS:
          // TRUE lists every item, including the unused and hidden ones.
          if (ThemeLegendEditColours(dialog, s.block, TRUE)) s.changed = TRUE;
          return TRUE;
        case IDC_TL_THEME: OpenThemes(dialog); return TRUE;
        case IDC_TL_SAVE: ThemeSaveAsDbf(dialog, s.block->table, TRUE); return TRUE;
        case IDC_TL_COPY_RGB: CopyRgb(dialog); return TRUE;
        case IDC_TL_HELP: HelpShowCommonDialogTopic(dialog, kHelpTopicLegend); return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

INT_PTR DLGPROCSHAPELEGENDSELECT(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  DialogState& s = g_dialog;
  HWND list = GetDlgItem(dialog, IDC_TLS_LIST);
  switch (message) {
    case WM_INITDIALOG:
      FillSelectList(list, s.block->table);
      ShowSelectCount(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_TLS_LIST:
          if (HIWORD(wParam) == LBN_SELCHANGE) ShowSelectCount(dialog);
          return TRUE;
        case IDC_TLS_INVERT: {
          // Changing the selection can scroll the list, so the top row is remembered and put back
          // after the loop.
          const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
          const int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
          for (int i = 0; i < count; ++i)
            SendMessage(list, LB_SETSEL, SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0 ? 0 : 1,
                        LPARAM(i));
          SendMessage(list, LB_SETTOPINDEX, WPARAM(top), 0);
          ShowSelectCount(dialog);
          return TRUE;
        }
        case IDC_TLS_TEXT:
          // Dialog 236 works on this dialog's list, not on one of its own, and finds it here; the
          // handle is cleared once that dialog has closed.
          s.list = list;
          if (DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_THEME_LEGEND_TEXT), dialog,
                             DLGPROCSHAPELEGENDSELECTTEXT, 0) == IDOK)
            s.changed = TRUE;
          s.list = nullptr;
          ShowSelectCount(dialog);
          return TRUE;
        case IDC_TLS_MASK:
          if (DialogBoxParam(GetAppInstance(), MAKEINTRESOURCE(IDD_THEME_LEGEND_MASK), dialog,
                             DLGPROCSHAPELEGENDSELECTMASK, 0) == IDOK)
            s.changed = TRUE;
          return TRUE;
        case IDC_TLS_HELP: HelpShowCommonDialogTopic(dialog, kHelpTopicLegend); return TRUE;
        case IDOK: {
          const int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
          // At least one item must stay shown. With none selected the dialog remains open and no
          // flag has been touched yet.
          if (SendMessage(list, LB_GETSELCOUNT, 0, 0) <= 0) {
            MessageBox(dialog, "you must select at least 1 item", "0 Selections",
                       MB_OK | MB_ICONERROR);
            return TRUE;
          }
          ThemeTable* table = s.block->table;
          // First hides every item, then shows the selected rows. Unused items have no row in the
          // list and so end up hidden.
          for (int n = 0; n < ThemeGetItemCount(table); ++n) ThemeSetItemShown(table, n, FALSE);
          for (int i = 0; i < count; ++i)
            if (SendMessage(list, LB_GETSEL, WPARAM(i), 0) > 0)
              ThemeSetItemShown(table, int(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)), TRUE);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Selects rows of dialog 235's list by their text. It touches only the selection; the shown flags
// follow when dialog 235 itself ends with OK.
INT_PTR DLGPROCSHAPELEGENDSELECTTEXT(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, IDC_TLT_GROUP, ThemeGetName(g_dialog.block->table));
      CheckRadioButton(dialog, IDC_TLT_DOES, IDC_TLT_DOES_NOT, IDC_TLT_DOES);
      CheckRadioButton(dialog, IDC_TLT_CONTAIN, IDC_TLT_END, IDC_TLT_CONTAIN);
      SendDlgItemMessage(dialog, IDC_TLT_TEXT, EM_LIMITTEXT, 99, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK) {
        char text[100] = {};
        GetDlgItemText(dialog, IDC_TLT_TEXT, text, sizeof text);
        // A blank text is ignored and the dialog stays open.
        if (StrIsBlank(text)) return TRUE;
        // 0 matches anywhere in the text, 1 at its start, 2 at its end.
        const int mode = IsDlgButtonChecked(dialog, IDC_TLT_START) ? 1
                         : IsDlgButtonChecked(dialog, IDC_TLT_END) ? 2
                                                                   : 0;
        const int selected = LbSelectMatching(
            g_dialog.list, text, mode, IsDlgButtonChecked(dialog, IDC_TLT_RETAIN),
            IsDlgButtonChecked(dialog, IDC_TLT_DOES_NOT), IsDlgButtonChecked(dialog, IDC_TLT_CASE));
        // Ends with OK only when the call reports a count above zero, even if the user pressed OK.
        EndDialog(dialog, selected > 0 ? IDOK : IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Edits the mask directly in the block. `maskMode` and `maskColour` are set as a pair: 0 with -1
// for no mask, 1 with a colour for a mask.
INT_PTR DLGPROCSHAPELEGENDSELECTMASK(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ThemeBlock* block = g_dialog.block;
  // The colour and its label can be used only while the mask button is chosen; both radio buttons
  // lead here, so either click brings them up to date.
  auto enable = [dialog](bool mask) {
    EnableWindow(GetDlgItem(dialog, IDC_TLM_LABEL), mask);
    EnableWindow(GetDlgItem(dialog, IDC_TLM_COLOUR), mask);
  };
  switch (message) {
    case WM_INITDIALOG: {
      const bool mask = block->maskMode != 0;
      CheckRadioButton(dialog, IDC_TLM_NORMAL, IDC_TLM_MASK, mask ? IDC_TLM_MASK : IDC_TLM_NORMAL);
      SendDlgItemMessage(dialog, IDC_TLM_COLOUR, EM_LIMITTEXT, 20, 0);
      char text[kClrTextSize] = {};
      if (mask) ClrFormatColour(COLORREF(block->maskColour), text, TRUE);
      SetDlgItemText(dialog, IDC_TLM_COLOUR, text);
      enable(mask);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_TLM_NORMAL:
        case IDC_TLM_MASK: enable(IsDlgButtonChecked(dialog, IDC_TLM_MASK)); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDOK: {
          if (!IsDlgButtonChecked(dialog, IDC_TLM_MASK)) {
            block->maskMode = 0;
            block->maskColour = -1;
            EndDialog(dialog, IDOK);
            return TRUE;
          }
          // 20 characters, as the edit control is limited to, and the terminating zero.
          char text[21] = {};
          GetDlgItemText(dialog, IDC_TLM_COLOUR, text, sizeof text);
          COLORREF colour = 0;
          // No box for a bad colour: the dialog stays open.
          if (StrIsBlank(text) || !ClrFindNamedColour(text, TRUE, &colour)) return TRUE;
          // Kept as a signed number so that -1 can stand for no colour; RGB(255, 128, 0) becomes
          // 33023.
          block->maskColour = std::int32_t(colour);
          block->maskMode = 1;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}
