// The theme legend dialogs: the layout of one block's legend (234), the items it shows (235),
// selection by name (236) and the colour mask (237).
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/types.h"

struct ThemeBlock;

// TRUE when the layout or the items changed; *itemsChanged when shown flags, colours or the
// mask changed (the palette is rebuilt and the map redrawn); *chosenTheme the index of a
// predefined theme picked from "&Theme", else -1.
BOOL ThemeLegendDialog(HWND legend, ThemeBlock* block, BOOL* itemsChanged, int* chosenTheme);
// The predefined themes of the block's table of its kind and keyed on a field the layer has;
// null with fewer than two.
HMENU ThemeLegendThemesMenu(const ThemeBlock* block);
// The colour-table editor over the items (all, or those used and shown); TRUE after OK.
BOOL ThemeLegendEditColours(HWND owner, ThemeBlock* block, BOOL all);
// The lines "colour\t\tdescription" of the used and shown items, one per line.
std::string ThemeLegendRgbText(const ThemeBlock* block);

INT_PTR DLGPROCSHAPELEGEND(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DLGPROCSHAPELEGENDSELECT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DLGPROCSHAPELEGENDSELECTTEXT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DLGPROCSHAPELEGENDSELECTMASK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
