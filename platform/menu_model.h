// Inside the menu module: the items of a menu, shared by the model and its Qt views.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct MenuItem {
  UINT flags = 0;          // MF_* state and kind
  UINT id = 0;             // the command; -1 for popups
  std::string text;
  HMENU popup = nullptr;   // the submenu of a popup item
};

struct MenuData {
  std::vector<MenuItem> items;
  bool popup = false;
};

// The menu behind a handle, or null for a handle that is not (or no longer) a menu.
MenuData* MenuFind(HMENU menu);

// Makes the window's bar and system menu go when the window goes.
void MenuWatchWindow(HWND hwnd);
