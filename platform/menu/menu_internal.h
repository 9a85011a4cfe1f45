// What the window peers need from the menus: menu bars and popups as Qt widgets.
// The menu module installs its builder, its class-menu loader and the resource cursor loader
// into the window manager (window_internal.h) when the application object is made.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace kp {

// A Qt menu bar for `menu`, made with `parent`. Opening one of its popups sends
// WM_INITMENUPOPUP to `owner` and refreshes the popup's items from the menu; choosing an item
// posts WM_COMMAND to `owner`.
QMenuBar* MenuBuildBar(HMENU menu, HWND owner, QWidget* parent);

// A Qt popup for `menu` (refreshed the same way each time it opens). With `system` set the
// items post WM_SYSCOMMAND with the item id, unmasked, in place of WM_COMMAND.
QMenu* MenuBuildPopup(HMENU menu, HWND owner, QWidget* parent, bool system);

// The window's system menu as a Qt popup (made on first use), for peers that show it: a
// menu bar has it in its left corner; captions the platform draws itself may use it too.
QMenu* MenuBuildSystemPopup(HWND owner, QWidget* parent);

// The window's system menu as it is now, or null when none has been made.
HMENU MenuPeekSystemMenu(HWND hwnd);
// Greys the standard items of the system menu that the window's state and styles rule out
// (Restore unless minimised or maximised, ...); done before the menu opens.
void MenuUpdateSystemMenu(HWND hwnd);

// The test driver answers popup menus: the chosen command id, or 0 for none.
using MenuPopupHook = UINT (*)(HMENU menu, int x, int y, HWND owner);
void MenuSetTestPopupHook(MenuPopupHook hook);

// Shows the popup with Qt and waits for the choice (0: none); no messages but the popups'
// WM_INITMENUPOPUP. TrackPopupMenu uses it where there is a screen; the test driver drives it.
UINT MenuTrackQt(HMENU menu, UINT flags, int x, int y, HWND owner);

// Installs the hooks into the window manager now (done on its own at start-up; repeatable).
void MenuInstallHooks();

// Inside the menu module: the items of a menu, shared by the model and its Qt views.
struct MenuItem {
  UINT flags = 0;  // MF_* state and kind
  UINT id = 0;     // the command; -1 for popups
  std::string text;
  HMENU popup = nullptr;  // the submenu of a popup item
};

struct MenuData {
  std::vector<MenuItem> items;
  bool popup = false;
};

// The menu behind a handle, or null for a handle that is not (or no longer) a menu.
MenuData* MenuFind(HMENU menu);

// Makes the window's bar and system menu go when the window goes.
void MenuWatchWindow(HWND hwnd);

}  // namespace kp
