// The theme legend windows: one per themed block of a shape layer, laid out in cell heights,
// listing the theme's items as cells or line samples that run the items' pick actions.
#include "app/legends/theme_legend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/legends/grid_legend.h"
#include "app/legends/theme_legend_dialog.h"
#include "app/map/mapdraw.h"
#include "app/map/mapscale.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick_menu.h"
#include "app/startup/config.h"
#include "app/startup/options.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "app/view/shared_palette.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "layers/theme.h"
#include "library/colour.h"
#include "library/drawstyle.h"
#include "library/msg.h"
#include "library/rottext.h"
#include "library/shell.h"
#include "library/strings.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/user.h"
#include "resources/map_ids.h"

namespace {

// Runs the legend windows of the theme blocks. A window receives its block at creation and keeps
// it in this state, whose pointer sits in the window's extra bytes until WM_NCDESTROY. The block
// holds the handle, mode, layout, menu id and hit cells, and must outlive the window.
// LegendDrawTheme records the hit cells while painting; the hit test, cursor and pick action read
// them afterwards. A theme's menu command finds its block by the id that ThemeLegendBuildMenu gave
// it, and ThemeLegendShow then creates, shows or hides the window.
struct LegendWindowState {
  ThemeBlock* block = nullptr;
  bool firstPaint = true;
};

// Null means DefaultRunner; LegendSetActionRunner puts another runner in its place.
LegendActionRunner g_runner = nullptr;
// Grows by one with each creation attempt, so legends under the same map get different child ids.
int g_nextChildId = 2000;

// Where "&Legends" stands in the menu bar: found once, replaced in place.
HMENU g_legendsBar = nullptr;
// The position counts within this parent menu, which may be a submenu of the bar. Both are used
// again only while ThemeLegendBuildMenu finds them still valid.
HMENU g_legendsParent = nullptr;
int g_legendsPosition = -1;

// Null before OnCreate has stored the state and after WM_NCDESTROY has cleared it, so callers must
// allow for messages outside that span.
LegendWindowState* StateOf(HWND window) {
  return reinterpret_cast<LegendWindowState*>(GetWindowLongPtr(window, 0));
}

// A shape layer's state (none for a stand-in layer of the tests under the same type).
ShapeLayer* ShapeOf(FdlEntry* entry) { return AsxLayerOf(entry); }

// Calls f for the fill, pattern and line blocks that have a table, in layer order, and passes over
// entries that are not shape layers. The callback can therefore use block->table without a test,
// but not legendWindow, which may be null.
template <typename F>
void ForEachThemedBlock(F f) {
  for (int i = 0; i < FdlGetCount(); ++i) {
    FdlEntry* entry = FdlGetEntry(i);
    ShapeLayer* layer = ShapeOf(entry);
    if (!layer) continue;
    for (int kind = 0; kind < 3; ++kind) {
      ThemeBlock* block = AsxBlock(layer, kind);
      if (block->table) f(entry, layer, block);
    }
  }
}

FdlEntry* EntryOf(const ThemeBlock* block) { return FdlGetEntry(FdlFindById(block->layerId)); }

// Fill, pattern and line take slots 0, 1 and 2 from the left edge, or -3, -2 and -1 from the right
// edge, so the three keep the same order on either side.
int SlotOf(int kind, BOOL right) {
  const int slot = kind == kThemeFill ? 0 : kind == kThemePattern ? 1 : 2;
  return right ? slot - 3 : slot;
}

// A null path gives an empty string and a path without a separator comes back whole;
// "maps/roads.shp" gives "roads.shp".
std::string FilePart(LPCSTR path) {
  std::string p = path ? path : "";
  const std::size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::string WindowTitle(const ThemeBlock* block) {
  std::string title = FilePart(ThemeGetLayerFileName(block->table));
  FdlEntry* entry = EntryOf(block);
  if (ShapeLayer* layer = ShapeOf(entry))
    title += std::string(" - ") + ViewChooseLanguageText(layer->title, layer->title2);
  return title;
}

// LegendDrawTheme sizes its rows and its cell array by ThemeCountShownItems when not all items are
// shown, so this test has to agree with that count.
bool Listed(const ThemeTable* table, int n, BOOL all) {
  return all || (ThemeIsItemUsed(table, n) && ThemeIsItemShown(table, n));
}

int Round(double v) { return int(std::lround(v)); }

// Brings the window's style into line with the layout, then repaints. The style is set here
// because the background can be changed in the setup dialog while the window exists.
void Refresh(HWND legend) {
  const ThemeBlock* block = StateOf(legend) ? StateOf(legend)->block : nullptr;
  HWND map = GetParent(legend);
  const bool transparent = block && block->legendLayout.background == -1;
  LONG_PTR ex = GetWindowLongPtr(legend, GWL_EXSTYLE);
  ex = transparent ? ex | WS_EX_TRANSPARENT : ex & ~LONG_PTR(WS_EX_TRANSPARENT);
  SetWindowLongPtr(legend, GWL_EXSTYLE, ex);
  // A transparent legend shows the map beneath: that part of the map paints again first.
  if (transparent && map) {
    RECT r;
    GetWindowRect(legend, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // InvalidateRect expects the map's client coordinates, while GetWindowRect gives screen ones.
    for (POINT& p : corners) ScreenToClient(map, &p);
    RECT beneath = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    InvalidateRect(map, &beneath, FALSE);
  }
  InvalidateRect(legend, nullptr, FALSE);
}

void OnCreate(HWND window, const CREATESTRUCT* create) {
  auto* state = new LegendWindowState;
  // The block arrives as the last argument of CreateWindowEx in ThemeLegendCreate. The state must
  // be stored before the menu work, which may return early.
  state->block = static_cast<ThemeBlock*>(create->lpCreateParams);
  SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(state));
  HMENU system = GetSystemMenu(window, FALSE);
  if (!system) return;
  DeleteMenu(system, UINT(SC_MAXIMIZE), MF_BYCOMMAND);
  DeleteMenu(system, UINT(SC_TASKLIST), MF_BYCOMMAND);
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  AppendMenu(system, MF_STRING | MF_CHECKED, kLegendSysCaption, "&Caption");
  AppendMenu(system, MF_STRING, kLegendSysRefresh, "&Refresh");
  AppendMenu(system, MF_STRING, kLegendSysSetup, "&Setup legend...");
}

void OnPaint(HWND window, ThemeBlock* block) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint enclose all the branches, even those that draw nothing; without them
  // Windows would go on sending WM_PAINT.
  HDC dc = BeginPaint(window, &ps);
  LegendWindowState* state = StateOf(window);
  if (state->firstPaint) {
    // The map beneath is drawn before the first real paint of a transparent legend.
    state->firstPaint = false;
    PostMessage(window, kThemeLegendRefreshMessage, 0, 0);
  } else if (MapState().legendPaintingSuspended) {
    // The area counts as painted after EndPaint, so the flag records that this legend was passed
    // over.
    MapState().legendPaintSkipped = TRUE;
  } else if (block) {
    MapSetMapMode(window, dc);
    RECT client;
    GetClientRect(window, &client);
    DPtoLP(dc, reinterpret_cast<POINT*>(&client), 2);
    LegendDrawTheme(window, dc, client, block);
  }
  EndPaint(window, &ps);
}

// The dialog reports three things: whether the layout changed, whether colours did, and which
// theme was chosen, or -1 for none. Changed colours need the shared palette rebuilt before the map
// is redrawn.
void OnSetup(HWND window, ThemeBlock* block) {
  BOOL coloursChanged = FALSE;
  int chosen = -1;
  const BOOL changed = ThemeLegendDialog(window, block, &coloursChanged, &chosen);
  HWND map = Program().mapWindow;
  if (changed) PostMessage(window, kThemeLegendRefreshMessage, 0, 0);
  if (changed && coloursChanged && map) {
    MapBuildPalette(nullptr);
    MapRedraw(map);
  }
  if (chosen >= 0 && map) {
    // The index is looked up only after the dialog has closed, because the layer list may have
    // changed meanwhile. The message is posted, not sent, so this handler is finished with the
    // block before the map acts on the choice.
    const int index = FdlFindById(block->layerId);
    if (index < 0) return;  // the layer went while the dialog ran
    PostMessage(map, kThemeLegendSelectMessage, WPARAM(index),
                MAKELPARAM(chosen, ThemeGetType(block->table)));
  }
}

LRESULT OnSysCommand(HWND window, ThemeBlock* block, WPARAM wParam, LPARAM lParam) {
  // Only SC_CLOSE is compared without the low four bits, which Windows keeps for itself; the
  // legend's own ids need all their bits to match.
  const UINT id = UINT(wParam & 0xFFF0) == SC_CLOSE ? UINT(SC_CLOSE) : UINT(wParam);
  switch (id) {
    case kLegendSysCaption: {
      HMENU system = GetSystemMenu(window, FALSE);
      const bool checked = (GetMenuState(system, kLegendSysCaption, MF_BYCOMMAND) & MF_CHECKED);
      // checked is the state before the click, so the tick is set to its opposite and the title is
      // emptied if it was on.
      CheckMenuItem(system, kLegendSysCaption,
                    MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
      SetWindowText(window, checked ? "" : FilePart(ThemeGetLayerFileName(block->table)).c_str());
      return 0;
    }
    case kLegendSysRefresh: PostMessage(window, kThemeLegendRefreshMessage, 0, 0); return 0;
    case kLegendSysSetup: OnSetup(window, block); return 0;
    case SC_CLOSE:
      // A block with a menu id is closed by the command of its own menu line; without one it is
      // hidden directly. On the direct path the window is hidden, not destroyed.
      if (Program().mapWindow && block->legendMenuId > 0)
        PostMessage(Program().mapWindow, WM_COMMAND, WPARAM(block->legendMenuId), 0);
      else
        ThemeLegendShow(block, IDM_LEGENDS_HIDE_ALL);
      return 0;
  }
  return DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
}

void RealisePalette(HWND window) {
  HPALETTE palette = MapGetSharedPalette();
  if (!palette) return;
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  // RealizePalette returns how many entries were remapped; with none, the pixels on screen still
  // have the right colours and no repaint is needed.
  if (RealizePalette(dc) > 0) InvalidateRect(window, nullptr, FALSE);
  SelectPalette(dc, old, TRUE);
  ReleaseDC(window, dc);
}

int DefaultRunner(HWND owner, LPCSTR actions, LPCSTR defaultFile, POINT at) {
  return PickRunActionMenu(owner, 0, actions, defaultFile, nullptr, nullptr, nullptr, nullptr, at,
                           nullptr, 0);
}

// Menus: the popup (and position) that holds command 315.
bool FindCommand(HMENU menu, UINT id, HMENU* parent, int* position) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (GetMenuItemID(menu, i) == id) {
      *parent = menu;
      *position = i;
      return true;
    }
    if (HMENU sub = GetSubMenu(menu, i); sub && FindCommand(sub, id, parent, position)) return true;
  }
  return false;
}

// Blocks without a menu line hold -1 and are ruled out before the cast to UINT. Null means that no
// block has this id.
ThemeBlock* BlockOfMenuId(UINT id) {
  ThemeBlock* found = nullptr;
  ForEachThemedBlock([&](FdlEntry*, ShapeLayer*, ThemeBlock* block) {
    if (!found && block->legendMenuId > 0 && UINT(block->legendMenuId) == id) found = block;
  });
  return found;
}

}  // namespace

void LegendSetActionRunner(LegendActionRunner runner) { g_runner = runner; }

// The legend is a sixth of the map's height wide and a third high. With a map of 1000 by 600 that
// is 100 by 200: on the left, slots start at x = 0, 101 and 202; on the right, at 697, 798 and
// 899. On the left, each cascade step moves the window one frame width right and one frame height
// down, so legends of the same kind do not cover each other exactly.
RECT ThemeLegendPlace(int kind, int cascade, BOOL right, int mapWidth, int mapHeight) {
  const int width = mapHeight / 6, height = mapHeight / 3;
  const int slot = SlotOf(kind, right);
  int x = (right ? mapWidth : 0) + slot * (width + 1);
  int y = 0;
  const int d = right ? -cascade : cascade;
  x += d * GetSystemMetrics(SM_CXFRAME);
  y += d * GetSystemMetrics(SM_CYFRAME);
  return RECT{x, y, x + width, y + height};
}

// Counts the layers ahead of this one that have a theme of the same kind. If layers 0 and 2 have
// fill themes and layer 1 has none, a fill block of layer 3 gets 2. A layer that is not in the
// list gives 0, since the loop does not run.
int ThemeLegendCascadeIndex(const ThemeBlock* block) {
  const int own = FdlFindById(block->layerId);
  const int kind = block->table ? ThemeGetType(block->table) : -1;
  int n = 0;
  for (int i = 0; i < own; ++i) {
    FdlEntry* entry = FdlGetEntry(i);
    ShapeLayer* layer = ShapeOf(entry);
    if (!layer || kind < 0) continue;
    if (AsxBlock(layer, kind)->table) ++n;
  }
  return n;
}

// Replaces any window the block already has. Mode -1, no table or no map leaves the block without
// a window and returns FALSE.
BOOL ThemeLegendCreate(HWND map, ThemeBlock* block) {
  if (block->legendWindow && IsWindow(block->legendWindow)) {
    // The hit cells belong to the old window's pixels, so they go with it.
    LegendFreeItemRects(block);
    DestroyWindow(block->legendWindow);
  }
  block->legendWindow = nullptr;
  if (block->legendMode == -1 || !block->table || !map) return FALSE;
  RECT client;
  GetClientRect(map, &client);
  const RECT place = ThemeLegendPlace(ThemeGetType(block->table), ThemeLegendCascadeIndex(block),
                                      Options().legendsRight, client.right, client.bottom);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU |
                      WS_MINIMIZEBOX | WS_THICKFRAME;
  const int id = g_nextChildId++;
  HWND window =
      CreateWindowEx(WS_EX_TRANSPARENT, kThemeLegendClass, WindowTitle(block).c_str(), style,
                     place.left, place.top, place.right - place.left, place.bottom - place.top, map,
                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetAppInstance(), block);
  if (!window) {
    block->legendMode = 0;
    return FALSE;
  }
  block->legendWindow = window;
  BringWindowToTop(window);
  // Creating a legend must not take the keyboard from the map.
  SetFocus(map);
  return TRUE;
}

// Show All and Hide All force a state, a negative command restores the state kept in legendMode,
// and any other command toggles. Mode -1 bars the legend altogether. The result and the stored
// mode come from the window as it really is, so a failed creation ends as mode 0.
BOOL ThemeLegendShow(ThemeBlock* block, int command) {
  if (block->legendMode == -1) return FALSE;
  // A handle whose window is gone is dropped here, so the code below can take a non-null handle as
  // a live window.
  if (block->legendWindow && !IsWindow(block->legendWindow)) block->legendWindow = nullptr;
  const bool visible = block->legendWindow && IsWindowVisible(block->legendWindow);
  bool show;
  if (command == int(IDM_LEGENDS_SHOW_ALL))
    show = true;
  else if (command == int(IDM_LEGENDS_HIDE_ALL))
    show = false;
  else if (command < 0)
    show = block->legendMode == 1;
  else
    show = !visible;
  if (show && !block->legendWindow) {
    ThemeLegendCreate(Program().mapWindow, block);
  } else if (block->legendWindow && show != visible) {
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(block->legendWindow, show ? SW_SHOWNA : SW_HIDE);
  }
  const bool now = block->legendWindow && IsWindowVisible(block->legendWindow);
  block->legendMode = now ? 1 : 0;
  return now;
}

// Brings windows into line with the stored modes, so a block with mode 1 whose window was
// destroyed gets a new one here.
void ThemeLegendRefreshWindows() {
  ForEachThemedBlock([](FdlEntry*, ShapeLayer*, ThemeBlock* block) {
    if (ThemeLegendShow(block, -1)) InvalidateRect(block->legendWindow, nullptr, FALSE);
  });
}

// Repaints existing windows only; unlike ThemeLegendRefreshWindows it neither creates one nor
// changes a mode.
void ThemeLegendInvalidateAll() {
  ForEachThemedBlock([](FdlEntry*, ShapeLayer*, ThemeBlock* block) {
    if (block->legendWindow && IsWindow(block->legendWindow))
      InvalidateRect(block->legendWindow, nullptr, FALSE);
  });
}

// The unit is one cell height. Five rows with gaps of 0.5 and margins of 0.5 at top and bottom
// make 1 + 5 + 2 = 8; a title 1 high with 0.5 below it makes 9.5. LegendDrawTheme divides the real
// height by this sum, so whatever it lays out vertically must be counted here too.
float LegendThemeHeightInCells(const ThemeLegendLayout& l, int rows, BOOL title, BOOL bottomTitle) {
  float h = l.topMargin + l.bottomMargin + float(rows);
  if (rows > 1) h += float(rows - 1) * l.rowGap;
  if (title) h += l.titleHeight + l.belowTitle;
  if (bottomTitle) h += l.aboveBottomTitle + l.bottomTitleHeight;
  return h;
}

// Draws the legend into rect, in logical units with y growing upwards. A null window means paper:
// the box gets a black outline and no hit cells are allocated. The background comes first, then
// the items column by column, then the titles.
void LegendDrawTheme(HWND window, HDC dc, const RECT& rect, ThemeBlock* block) {
  ThemeTable* table = block->table;
  if (!table) return;
  const ThemeLegendLayout& l = block->legendLayout;
  // Hit cells are in the window's pixels: a page must not replace them.
  if (window) LegendFreeItemRects(block);
  HPALETTE palette = MapGetSharedPalette(), oldPalette = nullptr;
  if (palette) {
    oldPalette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  const int total = ThemeGetItemCount(table);
  const int m = l.showAllItems ? total : ThemeCountShownItems(table);
  const int rows = LegendThemeRows(l, m);
  LPCSTR title = ViewChooseLanguageText(l.title, l.title2);
  LPCSTR bottom = ViewChooseLanguageText(l.bottomTitle, l.bottomTitle2);
  const BOOL hasTitle = !StrIsBlank(title), hasBottom = !StrIsBlank(bottom);
  const double top = rect.top, left = rect.left;
  // Top minus bottom, because y grows upwards. A rectangle given the other way round comes out
  // negative and ends at the test for room below.
  const double height = double(rect.top) - double(rect.bottom);
  const float cells = LegendThemeHeightInCells(l, rows, hasTitle, hasBottom);

  if (l.background != -1) {
    HBRUSH brush = CreateSolidBrush(SymPaletteColour(COLORREF(l.background)));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(window ? NULL_PEN : BLACK_PEN));
    if (window) {
      // One tenth of a millimetre is less than a pixel: the box reaches the window's last
      // column and row only when it is one pixel further in device units.
      POINT corner[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
      LPtoDP(dc, corner, 2);
      // The corners are already in device units, so the mapping is switched to plain pixels for
      // this one box. It must be restored, since all later drawing is in logical units.
      const int saved = SaveDC(dc);
      SetMapMode(dc, MM_TEXT);
      SetViewportOrgEx(dc, 0, 0, nullptr);
      SetWindowOrgEx(dc, 0, 0, nullptr);
      Rectangle(dc, std::min(corner[0].x, corner[1].x), std::min(corner[0].y, corner[1].y),
                std::max(corner[0].x, corner[1].x) + 1, std::max(corner[0].y, corner[1].y) + 1);
      RestoreDC(dc, saved);
    } else {
      Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.bottom - 1);
    }
    // The brush must be out of the device context before it is deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  // Nothing to lay out (no rows, no margins, no titles) or no room: the box alone.
  if (!(cells > 0) || !(height > 0) || total <= 0) {
    if (oldPalette) SelectPalette(dc, oldPalette, TRUE);
    return;
  }
  // e is one cell height in logical units: a height of 950 over 9.5 cells gives 100. The layout's
  // sizes are all multiplied by it, so the contents scale with the window's height.
  const double e = height / cells;
  const double cellW = l.cellWidth * e;
  const bool lines = block->shapeType == kShapeArc;

  // Line legends record no hit cells, so a right click in them finds no item and opens the setup.
  if (window && !lines && m > 0) {
    POINT size[2] = {{0, 0}, {Round(cellW), Round(e)}};
    // LPtoDP adds the origin as well as the scale, so a size in pixels is the difference of two
    // converted points.
    LPtoDP(dc, size, 2);
    block->legendCellWidth = std::int16_t(std::abs(size[1].x - size[0].x));
    block->legendCellHeight = std::int16_t(std::abs(size[1].y - size[0].y));
    block->legendItems = static_cast<LegendItemRect*>(MemCalloc(m, sizeof(LegendItemRect)));
  }

  TextSelectFont(dc, 300, Round(l.labelHeight * e), 0);
  SetBkMode(dc, TRANSPARENT);
  const double x0 = left + l.leftMargin * e;
  // y marks the bottom edge of a cell, hence the last "- e". With e = 100, a top margin of 0.5, a
  // title of 1 and 0.5 below it, the first cell runs from top - 200 down to top - 300.
  const double y0 = top - (l.topMargin + (hasTitle ? l.titleHeight + l.belowTitle : 0)) * e - e;
  double x = x0, y = y0;
  int inColumn = 0, widest = 0;
  const int kind = ThemeGetType(table);
  const COLORREF mapBackground = Config().mapBackground;
  for (int n = 0; n < total; ++n) {
    if (!Listed(table, n, l.showAllItems)) continue;
    const COLORREF colour = ThemeGetItemColour(table, n, -1);
    const int cx = Round(x), cy = Round(y), cw = Round(cellW), ch = Round(e);
    if (lines) {
      if (l.cellBorders) {
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, cx, cy + ch, cx + cw, cy);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
      }
      const int lineStyle = ThemeGetItemLineStyle(table, n);
      // A solid line is a tenth of a cell thick, at most 10 units and at least 1. Other styles get
      // width 0, because CreatePen draws dashes and dots only with thin pens.
      const int width = lineStyle == 0 ? Round(std::min(e / 10.0, 10.0)) : 1;
      HPEN pen = CreatePen(lineStyle, lineStyle == 0 ? std::max(width, 1) : 0,
                           SymPaletteColour(colour == kClrNone ? 0 : colour));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      // The sample runs at half the cell's height and leaves a tenth of its width free at either
      // end.
      MoveToEx(dc, Round(x + 0.1 * cellW), Round(y + e / 2), nullptr);
      LineTo(dc, Round(x + 0.9 * cellW), Round(y + e / 2));
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    } else {
      DrawStyle style;
      SymDrawStyleInit(&style);
      ThemeGetItemBrush(table, n, &style);
      style.penColour = l.cellBorders ? RGB(0, 0, 0) : kClrNone;
      style.penStyle = SHORT(l.cellBorders ? 0 : kDrawPenNone);
      if (kind == kThemePattern) {
        style.patternColour = colour;
        // The hatch value decides whether the pattern stands alone or over a filled ground. The
        // ground is the legend's background or, when the legend has none, the map's, so the sample
        // looks as it does on the map.
        if (std::abs(int(style.hatch)) < 100) {
          style.fillOn = 0;
          style.fillColour = kClrNone;
        } else {
          style.fillOn = 1;
          style.fillColour = l.background != -1 ? COLORREF(l.background) : mapBackground;
        }
      } else {
        style.fillColour = colour;
        // An item without a colour is left unfilled.
        style.fillOn = colour != kClrNone;
        style.hatch = kDrawHatchPlain;
      }
      SymDrawStyleSelect(&style, dc, ThemeGetPatternTable(table));
      Rectangle(dc, cx, cy + ch, cx + cw, cy);
      // Must follow the drawing and come before the next item, whose style is selected afresh.
      SymDrawStyleRestore(&style);
      // The count test stops the writes at m entries.
      if (block->legendItems && block->legendItemCount < m) {
        POINT corner = {cx, cy};
        LPtoDP(dc, &corner, 1);
        LegendItemRect& cell = block->legendItems[block->legendItemCount++];
        cell.x = std::int16_t(corner.x);
        cell.y = std::int16_t(corner.y);
        // Hidden items are skipped, so a cell's place in the array is not its item number. With
        // item 1 hidden, the second cell stands for item 2, and the pick code needs that number.
        cell.rowOrder = std::int16_t(n);
      }
    }
    char colourText[kClrTextSize];
    LPCSTR label = block->debugFlag      ? ClrFormatColour(colour, colourText, TRUE)
                   : l.descriptionLabels ? ThemeGetItemDesc(table, n, 0)
                                         : ThemeGetItemKey(table, n);
    SetTextColor(dc, RGB(0, 0, 0));
    if (l.labelsInside) {
      TextDrawAnchored(dc, Round(x + cellW / 2), Round(y + e / 2), label, 4);
    } else {
      TextDrawAnchored(dc, Round(x + cellW + l.labelGap * e), Round(y + e / 2), label, 3);
      // The widest label of the column decides where the next column starts.
      widest = std::max(widest, TextGetExtent(dc, label));
    }
    if (++inColumn >= rows) {
      inColumn = 0;
      // With a cell width of 200, a gap of 50 and a widest label of 340, the next column starts
      // 200 + 50 + 50 + 340 = 640 further right. With labels inside the cells it starts 250
      // further.
      x += cellW + l.labelGap * e;
      if (!l.labelsInside) x += l.labelGap * e + widest;
      widest = 0;
      // The next column starts again at the top row, and widest is cleared so that a long label
      // does not push later columns apart.
      y = y0;
    } else {
      y -= l.rowGap * e + e;
    }
  }
  TextReleaseFont(dc);

  const int slot = -1;
  if (hasTitle && l.titleHeight * e > 0) {
    SetTextColor(dc, SymPaletteColour(ThemeGetTitleColour(table, slot)));
    TextDrawAt(dc, Round(x0), Round(top - l.topMargin * e), title, 300, Round(l.titleHeight * e), 0,
               6);
  }
  if (hasBottom && l.bottomTitleHeight * e > 0) {
    COLORREF c = ThemeGetBTitleColour(table, slot);
    // A bottom title without a colour of its own takes that of the main title.
    if (c == kClrNone) c = ThemeGetTitleColour(table, slot);
    SetTextColor(dc, SymPaletteColour(c));
    TextDrawAt(dc, Round(x0), Round(rect.bottom + l.bottomMargin * e), bottom, 300,
               Round(l.bottomTitleHeight * e), 0, 0);
  }
  if (oldPalette) SelectPalette(dc, oldPalette, TRUE);
}

// Works in client pixels, where y grows downwards and c.y is the cell's bottom edge. A cell at
// (10, 60) of 20 by 16 is hit for x from 10 to 30 and y from 44 to 60, edges included. Returns the
// place in legendItems, not the item number, or -1.
int LegendHitThemeItem(const ThemeBlock* block, POINT p) {
  for (int i = 0; i < block->legendItemCount; ++i) {
    const LegendItemRect& c = block->legendItems[i];
    if (p.x >= c.x && p.x <= c.x + block->legendCellWidth && p.y >= c.y - block->legendCellHeight &&
        p.y <= c.y)
      return i;
  }
  return -1;
}

// TRUE means that the click fell on a cell, even when its item has no action and just beeps. FALSE
// lets the window procedure open the setup dialog instead.
BOOL LegendPickThemeItem(ThemeBlock* block, POINT point) {
  const int hit = LegendHitThemeItem(block, point);
  if (hit < 0) return FALSE;
  const LegendItemRect& cell = block->legendItems[hit];
  LPCSTR action = ThemeGetItemPickAction(block->table, cell.rowOrder);
  // "notfound" answers for an item that is gone: no action either.
  if (StrIsBlank(action) || std::strcmp(action, "notfound") == 0) {
    MessageBeep(UINT(-1));
    return TRUE;
  }
  const std::string actions = action;  // the action may change the table under it
  const std::string file = ThemeGetDbfName(block->table);
  // The menu opens at the middle of the cell, not where the click fell: a cell at (10, 60) of 20
  // by 16 gives (20, 52).
  POINT at = {cell.x + block->legendCellWidth / 2, cell.y - block->legendCellHeight / 2};
  BOOL& popupAtPoint = Options().pickMenuAtPoint;
  const BOOL saved = popupAtPoint;
  // The option is switched on for this one run and put back afterwards, so the user's setting is
  // kept.
  popupAtPoint = TRUE;
  (g_runner ? g_runner : DefaultRunner)(block->legendWindow, actions.c_str(), file.c_str(), at);
  popupAtPoint = saved;
  return TRUE;
}

// Outside the cells the window can be dragged, and the move cursor says so. On a cell without an
// action it returns FALSE, and DefWindowProc then sets the cursor.
BOOL LegendSetPickCursor(ThemeBlock* block, POINT point) {
  const int hit = LegendHitThemeItem(block, point);
  if (hit < 0) {
    SetCursor(LoadCursor(GetAppInstance(), MAKEINTRESOURCE(IDCUR_LEGEND_MOVE)));
    return TRUE;
  }
  LPCSTR action = ThemeGetItemPickAction(block->table, block->legendItems[hit].rowOrder);
  if (StrIsBlank(action) || std::strcmp(action, "notfound") == 0) return FALSE;
  SetCursor(LoadCursor(GetAppInstance(), MAKEINTRESOURCE(IDCUR_LEGEND_SIZE)));
  return TRUE;
}

void LegendRecordThemePlaces(HWND map) {
  ForEachThemedBlock([map](FdlEntry*, ShapeLayer*, ThemeBlock* block) {
    LegendRecordPlace(map, block->legendWindow, &block->legendPlace);
  });
}

// Puts the visible legends on paper at the world rectangles in legendPlace. An empty rectangle
// means that no place is known, and that legend is left out.
void LegendDrawThemesOnPaper(HDC dc) {
  ForEachThemedBlock([dc](FdlEntry*, ShapeLayer*, ThemeBlock* block) {
    if (!block->legendWindow || !IsWindowVisible(block->legendWindow)) return;
    const WorldRect& p = block->legendPlace;
    if (!(p.xmax > p.xmin) || !(p.ymax > p.ymin)) return;
    // ymax comes first so that it lands in rect.top, the upper edge that LegendDrawTheme expects.
    float x[2] = {p.xmin, p.xmax}, y[2] = {p.ymax, p.ymin};
    MapWorldToLogical(2, x, y);
    const RECT rect = {Round(x[0]), Round(y[0]), Round(x[1]), Round(y[1])};
    LegendDrawTheme(nullptr, dc, rect, block);
  });
}

// Loads another theme into the block of the given kind. If there is no such layer, table or theme,
// it returns before the block's layout, window and mode are touched.
void ThemeLegendSelectTheme(HWND window, int index, int theme, int kind) {
  ShapeLayer* layer = ShapeOf(FdlGetEntry(index));
  if (!layer || kind < 0 || kind > 2) return;
  ThemeBlock* block = AsxBlock(layer, kind);
  if (!block->table || !ThemeLoadItems(block->table, theme, FALSE)) return;
  block->keyField = std::int16_t(ThemeGetKeyField(block->table));
  (kind == kThemeKindLine   ? layer->lineChanged
   : kind == kThemeKindFill ? layer->fillChanged
                            : layer->patternChanged) = 1;
  // The new theme can have a different number of items, so the layout is set up again after
  // loading, when the count is known.
  LegendInitThemeLayout(block, ThemeGetItemCount(block->table));
  if (block->legendWindow) {
    LegendFreeItemRects(block);
    if (IsWindow(block->legendWindow)) DestroyWindow(block->legendWindow);
    block->legendWindow = nullptr;
    // The window is gone but was wanted, so mode 1 makes the next ThemeLegendRefreshWindows create
    // it anew. A block that had no window keeps its mode.
    block->legendMode = 1;
  }
  MapBuildPalette(nullptr);
  MapRedraw(window);
}

// Rebuilds the "&Legends" popup and hands out new menu ids, so ids from an earlier build no longer
// hold.
void ThemeLegendBuildMenu(HWND window) {
  HMENU bar = GetMenu(window);
  if (!bar) return;
  // Once a popup stands in place of the command, it can no longer be found by its id, so the
  // remembered place is used until the bar, the parent or the item count rules it out.
  if (bar != g_legendsBar || !IsMenu(g_legendsParent) ||
      g_legendsPosition >= GetMenuItemCount(g_legendsParent)) {
    g_legendsBar = g_legendsParent = nullptr;
    if (!FindCommand(bar, IDM_LEGENDS, &g_legendsParent, &g_legendsPosition)) return;
    g_legendsBar = bar;
  }
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, IDM_LEGENDS_SHOW_ALL, "&Show All");
  AppendMenu(popup, MF_STRING, IDM_LEGENDS_HIDE_ALL, "&Hide All");
  AppendMenu(popup, MF_STRING | MF_GRAYED, 0,
             "(Note: right-click in legend windows to customize view)");
  AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
  UINT next = IDM_FIRST_THEME_LEGEND;
  int items = 0;
  ForEachThemedBlock([&](FdlEntry*, ShapeLayer*, ThemeBlock* block) {
    // Cleared first, so that a block left out below does not answer to an id that now belongs to
    // another.
    block->legendMenuId = -1;
    if (block->legendMode == -1) return;
    // Ids past the range would run other commands.
    if (next > kLastThemeLegendId) return;
    block->legendMenuId = std::int16_t(next);
    char text[300];
    // snprintf cuts a long title or file name to fit the buffer and still ends it with a null.
    std::snprintf(text, sizeof text, "'%s' (%s)", ThemeGetTitle(block->table, ThemeGetLanguage()),
                  FilePart(ThemeGetLayerFileName(block->table)).c_str());
    AppendMenu(popup, MF_STRING, next++, text);
    ++items;
  });
  // DeleteMenu also destroys the popup of the last build, so rebuilding does not pile up menus.
  DeleteMenu(g_legendsParent, UINT(g_legendsPosition), MF_BYPOSITION);
  if (items > 0) {
    InsertMenu(g_legendsParent, UINT(g_legendsPosition), MF_BYPOSITION | MF_POPUP,
               reinterpret_cast<UINT_PTR>(popup), "&Legends");
  } else {
    // With no themes listed, the popup never joins a menu and has to be destroyed by hand. The
    // greyed item gets the command id back, so a search can find it again.
    DestroyMenu(popup);
    InsertMenu(g_legendsParent, UINT(g_legendsPosition), MF_BYPOSITION | MF_STRING | MF_GRAYED,
               IDM_LEGENDS, "&Legends");
  }
  DrawMenuBar(window);
}

// The id goes unchanged to each themed block, where Show All and Hide All are told apart.
void LegendsOnCommand(HWND, UINT id) {
  ForEachThemedBlock(
      [id](FdlEntry*, ShapeLayer*, ThemeBlock* block) { ThemeLegendShow(block, int(id)); });
}

// Returns FALSE for ids outside the legend range and for those without a block, which tells the
// caller that the command was not handled here.
BOOL ThemeLegendCommand(HWND, UINT id) {
  if (id < IDM_FIRST_THEME_LEGEND || id > kLastThemeLegendId) return FALSE;
  ThemeBlock* block = BlockOfMenuId(id);
  if (!block) return FALSE;
  ThemeLegendShow(block, int(id));
  return TRUE;
}

// The tick shows whether the window is visible, while the line is enabled only when the layer
// itself is shown.
void ThemeLegendCheckItem(HMENU popup, UINT id) {
  ThemeBlock* block = BlockOfMenuId(id);
  if (!block) return;
  const bool visible = block->legendWindow && IsWindowVisible(block->legendWindow);
  CheckMenuItem(popup, id, MF_BYCOMMAND | (visible ? MF_CHECKED : MF_UNCHECKED));
  FdlEntry* entry = EntryOf(block);
  EnableMenuItem(popup, id, MF_BYCOMMAND | (entry && entry->shown ? MF_ENABLED : MF_GRAYED));
}

// Messages can come before the state exists and after it is freed, so state and block are tested
// where they are needed; otherwise DefWindowProc answers.
LRESULT WNDPROCSHAPELEGEND(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LegendWindowState* state = message == WM_CREATE ? nullptr : StateOf(window);
  ThemeBlock* block = state ? state->block : nullptr;
  switch (message) {
    case WM_CREATE: OnCreate(window, reinterpret_cast<const CREATESTRUCT*>(lParam)); return 0;
    case WM_NCDESTROY:
      delete state;
      // The slot is cleared with the delete, so that a later StateOf gives null and not a freed
      // pointer.
      SetWindowLongPtr(window, 0, 0);
      break;
    case WM_PAINT:
      if (!state) break;
      OnPaint(window, block);
      return 0;
    // Claims the background as erased, so that Windows does not wipe it before the paint and a
    // transparent legend keeps the map beneath.
    case WM_ERASEBKGND: return 1;
    case WM_MOVE:
      if (block && block->legendLayout.background == -1) {
        // Without a background the window still carries the map pixels of its old place, so the
        // map beneath the new one has to be painted again.
        PostMessage(window, kThemeLegendRefreshMessage, 0, 0);
        if (Program().mapWindow) SetFocus(Program().mapWindow);
      }
      break;
    case WM_SETCURSOR:
      if (block && LOWORD(lParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        if (LegendSetPickCursor(block, p)) return TRUE;
      }
      break;
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProc(window, message, wParam, lParam);
      // Taken for the caption while the button is down, the client area drags the window;
      // otherwise it stays HTCLIENT and the cell cursors work.
      if (hit == HTCLIENT && (GetKeyState(VK_LBUTTON) & 0x8000)) return HTCAPTION;
      return hit;
    }
    case WM_RBUTTONDOWN:
      if (!block) break;
      // The words are cast to SHORT to keep the sign of the coordinates. A click that hits no cell
      // opens the setup dialog through the system command.
      if (!LegendPickThemeItem(block, POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}))
        PostMessage(window, WM_SYSCOMMAND, kLegendSysSetup, 0);
      return 0;
    case WM_SYSCOMMAND:
      if (!block) break;
      return OnSysCommand(window, block, wParam, lParam);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: RealisePalette(window); return 0;
    case kThemeLegendRefreshMessage: Refresh(window); return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
