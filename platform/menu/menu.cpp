// Menus as data: items, popups, states and texts, and the menus that belong to windows.
#include "platform/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/menu/menu_internal.h"
#include "platform/resource.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// These are the only state bits an item may keep. MakeItem masks the caller's flags with them, so
// lookup bits such as MF_BYPOSITION never end up in a stored item.
constexpr UINT kStateFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;
// GetMenuItemID gives this both for a popup item and for a bad position; GetSubMenu tells the two
// apart.
constexpr UINT kNoId = 0xFFFFFFFFu;

// Owns each menu by handle. Submenus are linked by handle only, so taking an item out of its
// parent does not free the popup it names.
struct Menus {
  std::map<std::uintptr_t, std::unique_ptr<MenuData>> table;
  std::uintptr_t next = 0x4D000;  // handles are never reused
};
Menus& M() {
  static Menus m;
  return m;
}

// The item `item` names: a position in `menu`, or the first item with that command
// anywhere below it.
bool Locate(HMENU menu, UINT item, UINT flags, MenuData*& owner, size_t& index) {
  // A null or destroyed handle fails here, and `owner` and `index` stay as the caller set them.
  MenuData* m = MenuFind(menu);
  if (!m) return false;
  if (flags & MF_BYPOSITION) {
    // The position is unsigned, so -1 arrives as 0xFFFFFFFF and is refused like any other position
    // past the end.
    if (item >= m->items.size()) return false;
    owner = m;
    index = item;
    return true;
  }
  // The search goes depth first in item order: a command inside the popup at position 0 wins over
  // the same command at position 1. Popup items themselves are never matched by command, only
  // entered.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.popup) {
      if (Locate(it.popup, item, flags, owner, index)) return true;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      // The owner is the menu that holds the item directly, which may be a popup several levels
      // below `menu`; callers must index into it and not into `menu`.
      owner = m;
      index = i;
      return true;
    }
  }
  return false;
}

// True when `inner` is `outer` or one of the popups below it.
bool Contains(HMENU outer, HMENU inner) {
  if (outer == inner) return true;
  MenuData* m = MenuFind(outer);
  if (!m) return false;
  for (const MenuItem& it : m->items)
    if (it.popup && Contains(it.popup, inner)) return true;
  return false;
}

// The item for `menu`; a popup must be a live menu that does not hold `menu` itself.
bool MakeItem(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text, MenuItem& out) {
  out = MenuItem{};
  out.flags = flags & (kStateFlags | MF_SEPARATOR | MF_POPUP | MF_BITMAP);
  if (flags & MF_POPUP) {
    out.popup = reinterpret_cast<HMENU>(id);
    // If A already holds B, adding A to B is refused because Contains(A, B) is true; adding A to
    // itself fails too. The recursive walks here have no other guard against a cycle.
    if (!MenuFind(out.popup) || Contains(out.popup, menu)) return false;
    out.id = kNoId;
  } else {
    out.id = UINT(id);
  }
  if (flags & MF_SEPARATOR) {
    // A separator keeps only its break bits, so checks and greying passed along with it are
    // dropped.
    out.flags = MF_SEPARATOR | (out.flags & (MF_MENUBREAK | MF_MENUBARBREAK));
    out.id = 0;
  } else if (!(flags & MF_BITMAP) && text) {
    out.text = text;
  }
  return true;
}

// Destroys a menu and the popups below it. The data is moved out and the entry erased before the
// recursion, so the item list stays alive while the table changes. A null or dead handle does
// nothing.
void DestroyTree(HMENU menu) {
  auto it = M().table.find(reinterpret_cast<std::uintptr_t>(menu));
  if (it == M().table.end()) return;
  std::unique_ptr<MenuData> data = std::move(it->second);
  M().table.erase(it);
  for (const MenuItem& i : data->items)
    if (i.popup) DestroyTree(i.popup);
}

// Window menus go with their window.
void WatchWindow(HWND hwnd) {
  static std::set<HWND> watched;
  WndRecord* w = WndFind(hwnd);
  // The window is looked up before the insert, so an unknown handle is not remembered. The insert
  // fails for a window already watched, which keeps it to one callback.
  if (!w || !watched.insert(hwnd).second) return;
  // The callback captures the handle and looks the record up again when it runs, so it holds no
  // record pointer.
  w->onDestroy.push_back([hwnd] {
    watched.erase(hwnd);
    if (WndRecord* r = WndFind(hwnd)) {
      // A bar lent by a window that still shows it stays with that window.
      bool lent = false;
      for (WndRecord* other : WndAll())
        lent = lent || (other != r && !other->parent && other->menu == r->menu);
      if (!lent) DestroyTree(r->menu);
      DestroyTree(r->sysMenu);
      r->menu = nullptr;
      r->sysMenu = nullptr;
    }
  });
}

// The SC_ codes serve as command ids, by which MenuUpdateSystemMenu later finds the items. In the
// texts "&" marks the mnemonic and the tab sets off the shortcut.
HMENU MakeSystemMenu() {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  return m;
}

}  // namespace

// The pointer stays good while other menus come and go, because each MenuData has its own
// allocation; it dies with its own menu.
MenuData* kp::MenuFind(HMENU menu) {
  auto it = M().table.find(reinterpret_cast<std::uintptr_t>(menu));
  return it == M().table.end() ? nullptr : it->second.get();
}

void kp::MenuWatchWindow(HWND hwnd) { WatchWindow(hwnd); }

HMENU CreateMenu() {
  HMENU h = reinterpret_cast<HMENU>(M().next++);
  M().table[reinterpret_cast<std::uintptr_t>(h)] = std::make_unique<MenuData>();
  return h;
}

HMENU CreatePopupMenu() {
  HMENU h = CreateMenu();
  MenuFind(h)->popup = true;
  return h;
}

BOOL DestroyMenu(HMENU menu) {
  if (!MenuFind(menu)) return FALSE;
  DestroyTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return MenuFind(menu) != nullptr; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  MenuData* m = MenuFind(menu);
  MenuItem item;
  // Both checks come before the menu is touched, so a failed call leaves it unchanged.
  if (!m || !MakeItem(menu, flags, id, text, item)) return FALSE;
  m->items.push_back(std::move(item));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  MenuData* m = MenuFind(menu);
  MenuItem item;
  if (!m || !MakeItem(menu, flags, id, text, item)) return FALSE;
  if ((flags & MF_BYPOSITION) && position >= m->items.size()) {  // -1 or past the end appends
    m->items.push_back(std::move(item));
    return TRUE;
  }
  MenuData* owner = nullptr;
  size_t index = 0;
  // By command, the new item goes in front of the match and into the menu that holds the match,
  // which may be a nested popup. Without a match nothing is inserted.
  if (!Locate(menu, position, flags, owner, index)) return FALSE;
  owner->items.insert(owner->items.begin() + std::ptrdiff_t(index), std::move(item));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  MenuData* owner = nullptr;
  size_t index = 0;
  MenuItem item;
  if (!Locate(menu, position, flags, owner, index) || !MakeItem(menu, flags, id, text, item))
    return FALSE;
  // The old popup handle is read before the item is overwritten. The popup is then destroyed,
  // unless the new item names the same one.
  HMENU old = owner->items[index].popup;
  owner->items[index] = std::move(item);
  if (old && old != owner->items[index].popup) DestroyTree(old);
  return TRUE;
}

// Only detaches the item: a popup it held stays alive under its handle and can be added elsewhere.
// DeleteMenu destroys the popup as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, owner, index)) return FALSE;
  owner->items.erase(owner->items.begin() + std::ptrdiff_t(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, owner, index)) return FALSE;
  // Read before the erase, which destroys the item and with it the only copy of the handle held
  // here.
  HMENU popup = owner->items[index].popup;
  owner->items.erase(owner->items.begin() + std::ptrdiff_t(index));
  if (popup) DestroyTree(popup);
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, owner, index)) return MENU_ERROR;
  UINT& f = owner->items[index].flags;
  // The earlier state is the return value, so it has to be taken before the next line replaces the
  // bit.
  DWORD before = f & MF_CHECKED;
  f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
  return before;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, owner, index)) return MENU_ERROR;
  UINT& f = owner->items[index].flags;
  UINT before = f & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so passing neither enables the item. Other bits in `flags`,
  // such as the lookup mode, are masked away.
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return before;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, owner, index)) return MENU_ERROR;
  const MenuItem& it = owner->items[index];
  if (!it.popup) return it.flags;
  int count = GetMenuItemCount(it.popup);
  // A popup reports its item count in bits 8 to 15: 3 items give 0x0300. The low-byte mask clears
  // room for the count, and the cap of 255 keeps it within that byte.
  return (it.flags & 0xFF) | MF_POPUP | (UINT(std::min(count, 255)) << 8);
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int room, UINT flags) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, owner, index)) {
    if (buffer && room > 0) buffer[0] = 0;
    return 0;
  }
  const std::string& text = owner->items[index].text;
  // A null buffer asks for the length, which does not include the closing zero.
  if (!buffer) return int(text.size());
  if (room <= 0) return 0;
  // One byte is kept for the closing zero: a 9-byte text with room for 5 gives 4 bytes and the
  // zero, and 4 is returned.
  size_t n = std::min(text.size(), size_t(room - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return int(n);
}

int GetMenuItemCount(HMENU menu) {
  MenuData* m = MenuFind(menu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuData* m = MenuFind(menu);
  if (!m || position < 0 || size_t(position) >= m->items.size()) return kNoId;
  const MenuItem& it = m->items[size_t(position)];
  return it.popup ? kNoId : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuData* m = MenuFind(menu);
  if (!m || position < 0 || size_t(position) >= m->items.size()) return nullptr;
  return m->items[size_t(position)].popup;
}

HMENU GetMenu(HWND hwnd) { return WndGetMenu(hwnd); }

BOOL SetMenu(HWND hwnd, HMENU menu) {
  WndRecord* w = WndFind(hwnd);
  // Child windows are refused. A null menu is accepted, but a handle that is not a live menu is
  // not.
  if (!w || w->parent || (menu && !MenuFind(menu))) return FALSE;
  WatchWindow(hwnd);
  WndSetMenu(hwnd, menu);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w || w->parent) return FALSE;
  WndRebuildMenuBar(hwnd);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return nullptr;
  WatchWindow(hwnd);
  // Reverting drops the program's changes with the menu itself; the next call without `revert`
  // builds a standard one.
  if (revert) {
    DestroyTree(w->sysMenu);
    w->sysMenu = nullptr;
    return nullptr;
  }
  // An existing menu is returned as it stands, so items the program added are still there on later
  // calls.
  if (!MenuFind(w->sysMenu)) w->sysMenu = MakeSystemMenu();
  return w->sysMenu;
}

void kp::MenuUpdateSystemMenu(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !MenuFind(w->sysMenu)) return;
  // Minimised wins: for a window that is both, `max` is false, so Restore and Move are enabled and
  // Size and Minimize are greyed.
  bool min = w->minimized, max = w->maximized && !min;
  auto set = [&](WPARAM id, bool on) {
    // The result is ignored on purpose of the lookup: an item the program has removed is not found
    // and nothing changes.
    EnableMenuItem(w->sysMenu, UINT(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  set(SC_RESTORE, min || max);
  set(SC_MOVE, !max);
  set(SC_SIZE, (w->style & WS_THICKFRAME) && !min && !max);
  set(SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) && !min);
  set(SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) && !max);
}

// Unlike GetSystemMenu this never creates a menu, so it can be used to compare handles without
// side effects.
HMENU kp::MenuPeekSystemMenu(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  return w && MenuFind(w->sysMenu) ? w->sysMenu : nullptr;
}

HMENU LoadMenu(HINSTANCE inst, LPCSTR nameOrId) {
  HRSRC res = FindResource(inst, nameOrId, RT_MENU);
  const ResourceEntry* e = ResourceEntryOf(res);
  if (!e || !e->object) return nullptr;
  const auto* t = static_cast<const MenuTemplate*>(e->object);
  // A stack of open menus, where the index is the depth and entry 0 is the menu returned.
  std::vector<HMENU> levels{CreateMenu()};
  for (int i = 0; i < t->count; ++i) {
    const MenuTemplateItem& it = t->items[i];
    if (it.level < 0 || size_t(it.level) >= levels.size())
      continue;  // the compiler never writes these
    // Cutting the stack back closes the deeper popups. For a popup at level 0, an item at level 1
    // and an item at level 0, the sizes here are 1, 2 and 1, so the last item lands in the top
    // menu again.
    levels.resize(size_t(it.level) + 1);
    HMENU parent = levels.back();
    if (it.flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      AppendMenu(parent, it.flags, reinterpret_cast<UINT_PTR>(sub), it.text);
      levels.push_back(sub);
    } else {
      AppendMenu(parent, it.flags, it.id, it.text);
    }
  }
  return levels.front();
}
