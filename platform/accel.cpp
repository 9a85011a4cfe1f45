// Accelerator tables: keys that become commands before the message is translated.
#include <map>
#include <memory>
#include <vector>

#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/user.h"

namespace {

// Keeps accelerator tables in one process-wide map and turns matching key messages into
// WM_COMMAND. Tables are built from an array or from a resource, which goes through the same
// creation path, and are found again by a handle that is just a counter value. A message loop
// offers each message to TranslateAccelerator first and, on 1, must not translate or dispatch it.
struct Accels {
  std::map<std::uintptr_t, std::vector<ACCEL>> tables;
  std::uintptr_t next = 0xAC000;  // handles are never reused
};
Accels& A() {
  static Accels a;
  return a;
}

// Null for an unknown or destroyed handle; otherwise the pointer holds until that table is
// destroyed.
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
    // Modifiers must match exactly, so an entry for Ctrl+S doesn't fire on Ctrl+Shift+S.
    return bool(a.fVirt & FSHIFT) == Down(VK_SHIFT) && bool(a.fVirt & FCONTROL) == Down(VK_CONTROL) &&
           bool(a.fVirt & FALT) == alt;
  }
  if (!charMsg || a.key != WORD(m.wParam)) return false;
  // Shift and Ctrl aren't compared here, as the character code already reflects them.
  return bool(a.fVirt & FALT) == (m.message == WM_SYSCHAR);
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
  for (int i = 0; i < t->count; ++i) v.push_back(ACCEL{t->entries[i].fVirt, t->entries[i].key, t->entries[i].cmd});
  return CreateAcceleratorTable(v.data(), int(v.size()));
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
  const std::vector<ACCEL>* t = Find(table);
  if (!t || !msg || !hwnd) return 0;
  // The first matching entry wins, so order matters among duplicates.
  for (const ACCEL& a : *t) {
    if (!Matches(a, *msg)) continue;
    // The 1 in the high word marks the command as coming from an accelerator. The table isn't read
    // after the send, so the handler may destroy it.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
