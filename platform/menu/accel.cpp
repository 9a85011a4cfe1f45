// Accelerator tables: keys that become commands before the message is translated.
#include <map>
#include <memory>
#include <vector>

#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

struct Accels {
  std::map<std::uintptr_t, std::vector<ACCEL>> tables;
  std::uintptr_t next = 0xAC000;  // handles are never reused
};
Accels& A() {
  static Accels a;
  return a;
}

const std::vector<ACCEL>* Find(HACCEL table) {
  auto it = A().tables.find(reinterpret_cast<std::uintptr_t>(table));
  return it == A().tables.end() ? nullptr : &it->second;
}

bool Down(int vk) { return GetKeyState(vk) < 0; }

bool Matches(const ACCEL& a, const MSG& m) {
  bool keyMsg = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  bool charMsg = m.message == WM_CHAR || m.message == WM_SYSCHAR;
  if (a.fVirt & FVIRTKEY) {
    if (!keyMsg || a.key != WORD(m.wParam)) return false;
    bool alt = (m.lParam & (LPARAM(1) << 29)) || Down(VK_MENU);  // the context bit: Alt is held
    return bool(a.fVirt & FSHIFT) == Down(VK_SHIFT) &&
           bool(a.fVirt & FCONTROL) == Down(VK_CONTROL) && bool(a.fVirt & FALT) == alt;
  }
  if (!charMsg || a.key != WORD(m.wParam)) return false;
  return bool(a.fVirt & FALT) == (m.message == WM_SYSCHAR);
}

// Collects the popups from `menu` down to the one that holds command `cmd`, outer first.
bool PathTo(HMENU menu, UINT cmd, std::vector<std::pair<HMENU, int>>& path) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) {
      if (GetMenuItemID(menu, i) == cmd) return true;
      continue;
    }
    path.emplace_back(sub, i);
    if (PathTo(sub, cmd, path)) return true;
    path.pop_back();
  }
  return false;
}

// A command that is an item of the window's menu goes only when the item is enabled once
// the window has set its items up, as it does when the user opens the menu.
bool MenuAllows(HWND hwnd, UINT cmd) {
  HMENU bar = GetMenu(hwnd);
  std::vector<std::pair<HMENU, int>> path;
  if (!bar || !PathTo(bar, cmd, path)) return true;
  if (IsWindowEnabled(hwnd) && !GetCapture()) {
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    for (const auto& [popup, index] : path)
      SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                  MAKELPARAM(WORD(index), 0));
  }
  UINT state = GetMenuState(bar, cmd, MF_BYCOMMAND);
  return state == MENU_ERROR || !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (count < 0 || (count > 0 && !entries)) return nullptr;
  HACCEL h = reinterpret_cast<HACCEL>(A().next++);
  A().tables[reinterpret_cast<std::uintptr_t>(h)].assign(entries, entries + count);
  return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return A().tables.erase(reinterpret_cast<std::uintptr_t>(table)) ? TRUE : FALSE;
}

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR nameOrId) {
  const ResourceEntry* e = ResourceEntryOf(FindResource(inst, nameOrId, RT_ACCELERATOR));
  if (!e || !e->object) return nullptr;
  const auto* t = static_cast<const AccelTemplate*>(e->object);
  std::vector<ACCEL> v;
  for (int i = 0; i < t->count; ++i)
    v.push_back(ACCEL{t->entries[i].fVirt, t->entries[i].key, t->entries[i].cmd});
  return CreateAcceleratorTable(v.data(), int(v.size()));
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
  const std::vector<ACCEL>* t = Find(table);
  if (!t || !msg || !hwnd) return 0;
  for (const ACCEL& a : *t) {
    if (!Matches(a, *msg)) continue;
    if (MenuAllows(hwnd, a.cmd)) SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;  // the key was an accelerator even when its item is greyed
  }
  return 0;
}
