// Window classes: registration, class information and class longs, peer factories.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/copies.h"
#include "platform/window/window_internal.h"

using namespace kp;

// Keeps the table of window classes that windows are created from, and reads or changes class data
// through a window of the class. Registration copies the caller's structure into a WndClass held
// in the shared globals under a normalised key; lookup, unregistering and peer factories go
// through that same key. Windows hold a plain pointer to their class, so the class must outlive
// them, and a class long changed through one window is seen by the others of its class. Registered
// message names form a separate table with its own numbers.
WndGlobals& kp::Wnd() {
  static WndGlobals g;
  return g;
}

std::string kp::WndLower(LPCSTR text) {
  std::string s = text ? text : "";
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

namespace {

// Class names given as atoms (small numbers) are kept as "#n".
std::string ClassKey(LPCSTR name) {
  // Null has to be caught first: it would otherwise pass as a small number and become the key
  // "#0".
  if (!name) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return WndLower(name);
}

// Keeps the letter case as registered, which the key loses, so that GetClassName can give it back.
std::string ClassDisplayName(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return name;
}

WORD g_nextAtom = 0xC000;

}  // namespace

WndClass* kp::WndFindClass(LPCSTR name) {
  if (!name) return nullptr;
  auto it = Wnd().classes.find(ClassKey(name));
  return it == Wnd().classes.end() ? nullptr : it->second.get();
}

WORD RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  // The counts become array sizes here and in each new window, so negative ones are refused; a
  // window may have up to 40 * 1024 = 40960 extra bytes.
  if (wc->cbWndExtra < 0 || wc->cbClsExtra < 0 || wc->cbWndExtra > 40 * 1024) return 0;
  std::string key = ClassKey(wc->lpszClassName);
  // A duplicate fails and leaves the first class in place, since windows may already point to it.
  if (Wnd().classes.count(key)) return 0;
  auto c = std::make_unique<WndClass>();
  c->name = ClassDisplayName(wc->lpszClassName);
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  if (wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName))
    c->menuId = UINT(reinterpret_cast<std::uintptr_t>(wc->lpszMenuName));
  else if (wc->lpszMenuName)
    c->menuName = wc->lpszMenuName;
  // One slot per four bytes, rounded up: 10 bytes give (10 + 3) / 4 = 3 slots, reached with
  // indexes 0 to 11.
  c->clsBytes.assign(size_t(wc->cbClsExtra + 3) / 4, 0);
  // Picks up a factory that was set before the class was registered.
  auto pending = Wnd().pendingFactories.find(key);
  if (pending != Wnd().pendingFactories.end()) c->peerFactory = pending->second;
  Wnd().classes[key] = std::move(c);
  return g_nextAtom++;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
  auto it = Wnd().classes.find(ClassKey(className));
  if (it == Wnd().classes.end()) return FALSE;
  // Erasing the class frees it, and a record still pointing to it would be left dangling, so a
  // single window is enough to refuse.
  for (auto& [h, rec] : Wnd().windows)
    if (rec->cls == it->second.get()) return FALSE;  // still in use
  Wnd().classes.erase(it);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc) {
  WndClass* c = WndFindClass(className);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // A menu name points into the class's own string, so the caller may use it only while the class
  // stays registered.
  wc->lpszMenuName = c->menuId             ? MAKEINTRESOURCE(c->menuId)
                     : c->menuName.empty() ? nullptr
                                           : c->menuName.c_str();
  wc->lpszClassName = className;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  if (CopiesIsRemote(hwnd)) return CopiesGetClassName(hwnd, buffer, size);
  WndRecord* w = WndFind(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // One byte is kept for the terminator: "Button" with size 4 copies 3 characters, "But", and
  // returns 3.
  int n = std::min<int>(int(w->cls->name.size()), size - 1);
  std::memcpy(buffer, w->cls->name.data(), size_t(n));
  buffer[n] = '\0';
  return n;
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  switch (index) {
    case GCL_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(c->background);
    case GCL_HCURSOR: return reinterpret_cast<LONG_PTR>(c->cursor);
    case GCL_HICON: return reinterpret_cast<LONG_PTR>(c->icon);
    case GCL_HMODULE: return reinterpret_cast<LONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return c->wndExtra;
    case GCL_CBCLSEXTRA: return c->clsExtra;
    case GCL_WNDPROC: return reinterpret_cast<LONG_PTR>(c->proc);
    case GCL_STYLE: return LONG_PTR(c->style);
    default: break;
  }
  if (index >= 0 && size_t(index / 4) < c->clsBytes.size()) return c->clsBytes[size_t(index / 4)];
  return 0;
}

LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  // Read before the switch overwrites it. A result of 0 can mean either an old value of 0 or an
  // index that was not accepted.
  LONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCL_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCL_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = UINT(value); break;
    default:
      if (index >= 0 && size_t(index / 4) < c->clsBytes.size())
        c->clsBytes[size_t(index / 4)] = value;
      else
        return 0;
  }
  return old;
}

LONG_PTR GetClassLong(HWND hwnd, int index) { return GetClassLongPtr(hwnd, index); }
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
  return SetClassLongPtr(hwnd, index, value);
}

void kp::WndSetPeerFactory(LPCSTR className, std::function<QWidget*(HWND, QWidget*)> factory) {
  // Kept by key even when the class exists already, so the factory also applies if the class is
  // unregistered and registered again.
  Wnd().pendingFactories[ClassKey(className)] = factory;
  if (WndClass* c = WndFindClass(className)) c->peerFactory = factory;
}

UINT RegisterWindowMessage(LPCSTR name) {
  static std::map<std::string, UINT> names;
  if (!name || !*name) return 0;
  std::string key = WndLower(name);
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  // Numbers follow the count of known names: the first gets 0xC000, the second 0xC001, and after
  // 0xFFFF new names fail with 0. This works because names are not removed from the table.
  UINT id = 0xC000 + UINT(names.size());
  if (id > 0xFFFF) return 0;
  names[key] = id;
  return id;
}
