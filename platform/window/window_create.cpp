// Creating and destroying windows, and sending messages to their procedures.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdint>

#include "platform/copies.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// The live records by handle number (null once destroyed), so that WndFind, which every
// message goes through, often several times over, is an index and not a search.
std::vector<WndRecord*> g_byHandle;

// The slot of a handle in g_byHandle; past the end for handles not of ours.
size_t SlotOf(HWND h) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  // The lower bound is tested before subtracting, as the unsigned difference would wrap. A value
  // between two steps is no handle either. The first handle gives slot 0, and one two steps
  // further gives slot 2.
  if (v < kWndFirstHandle || (v - kWndFirstHandle) % kWndHandleStep != 0) return SIZE_MAX;
  return (v - kWndFirstHandle) / kWndHandleStep;
}

HWND NewHandle() {
  // Handles only count up here and are not handed out again, so a stale handle finds an empty slot
  // and not some newer window.
  std::uintptr_t h = Wnd().nextHandle;
  Wnd().nextHandle += kWndHandleStep;
  return reinterpret_cast<HWND>(h);
}

int g_cascade = 0;

// CW_USEDEFAULT places top-level windows in a cascade and gives them three quarters of the
// screen; children get zero.
void ResolveDefaults(bool child, int& x, int& y, int& cx, int& cy) {
  // The work area is the base for both the cascade and the default size.
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (x == CW_USEDEFAULT) {
    if (child) {
      // A default x replaces y as well, whatever the caller passed for it; cx does the same for cy
      // below.
      x = y = 0;
    } else {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      // The cascade starts over after eight windows: with a step of 30, the second window is
      // offset by 30 and the ninth by 0 again.
      x = work.left + step * (g_cascade % 8);
      y = work.top + step * (g_cascade % 8);
      ++g_cascade;
    }
  }
  if (cx == CW_USEDEFAULT) {
    if (child) {
      cx = cy = 0;
    } else {
      // For a work area 1600 wide and 1000 high this gives 1200 by 750.
      cx = (work.right - work.left) * 3 / 4;
      cy = (work.bottom - work.top) * 3 / 4;
    }
  }
}

HMENU LoadClassMenu(const WndClass* c, HINSTANCE instance) {
  // Without a menu loader installed, windows simply get no class menu.
  if (!Wnd().menuLoader) return nullptr;
  if (c->menuId) return Wnd().menuLoader(instance, MAKEINTRESOURCE(c->menuId));
  if (!c->menuName.empty()) return Wnd().menuLoader(instance, c->menuName.c_str());
  return nullptr;
}

WndRecord* NewRecord(WndClass* c, DWORD exStyle, LPCSTR name, DWORD style, HWND parent, HMENU menu,
                     HINSTANCE instance) {
  // The unique_ptr owns the record until the table takes it over at the end; the plain pointer w
  // stays valid through that move.
  auto rec = std::make_unique<WndRecord>();
  WndRecord* w = rec.get();
  w->handle = NewHandle();
  w->cls = c;
  // The window gets its own copy of the procedure, so subclassing one window leaves the class
  // alone, and a later change of the class procedure reaches new windows only.
  w->proc = c->proc;
  // The window starts hidden; CreateWindowEx shows it through ShowWindow once the creation
  // messages are done.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance ? instance : c->instance;
  w->text = name ? name : "";
  w->extra.assign(size_t(c->wndExtra + 3) / 4, 0);
  if (style & WS_CHILD) {
    w->parent = parent;
    // For a child the menu argument carries the control id, not a menu.
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    // The owner of a popup or overlapped window is the top-level window of the given one.
    HWND owner = parent;
    while (owner && WndFind(owner) && WndFind(owner)->parent) owner = WndFind(owner)->parent;
    w->owner = owner;
    w->menu = menu ? menu : LoadClassMenu(c, w->instance);
  }
  // The index and the owning table must both know the handle: WndFind uses the first, while WndAll
  // and the record's lifetime depend on the second.
  size_t slot = SlotOf(w->handle);
  if (g_byHandle.size() <= slot) g_byHandle.resize(slot + 1, nullptr);
  g_byHandle[slot] = w;
  Wnd().windows[w->handle] = std::move(rec);
  return w;
}

void LinkIntoTree(WndRecord* w) {
  if (w->parent) {
    // The front of a list is the top of the z-order, so a new child lies above its siblings.
    auto& kids = WndFind(w->parent)->children;
    kids.insert(kids.begin(), w->handle);
  } else {
    auto& top = Wnd().topLevel;
    auto pos = top.begin();
    // An ordinary window goes below the topmost ones: with two topmost windows at the front it
    // lands at position 2. A topmost window goes to the very front.
    if (!(w->exStyle & WS_EX_TOPMOST))
      while (pos != top.end() && (WndFind(*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
    top.insert(pos, w->handle);
  }
}

void UnlinkFromTree(WndRecord* w) {
  auto& list = w->parent && WndFind(w->parent) ? WndFind(w->parent)->children : Wnd().topLevel;
  list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
}

// The non-create messages that go to a new window before WM_CREATE.
bool SendCreationMessages(WndRecord* w, CREATESTRUCT& cs) {
  HWND h = w->handle;
  if (!(w->style & WS_CHILD)) {
    MINMAXINFO mmi;
    int cxs = GetSystemMetrics(SM_CXSCREEN), cys = GetSystemMetrics(SM_CYSCREEN);
    mmi.ptMaxSize = {cxs, cys};
    mmi.ptMaxPosition = {0, 0};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {cxs + 16, cys + 16};
    WndSend(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // A handler may destroy the window during any of these messages, which frees w, so the handle
    // is looked up again before w is used.
    if (!WndFind(h)) return false;
  }
  // A zero answer to WM_NCCREATE refuses the window; the caller then destroys it.
  if (!WndSend(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return false;
  if (!WndFind(h)) return false;
  NCCALCSIZE_PARAMS ncp;
  // With wParam FALSE the message carries a single rectangle, so the first of the array is enough.
  ncp.rgrc[0] = w->rect;
  WndSend(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&ncp.rgrc[0]));
  if (!WndFind(h)) return false;
  return true;
}

}  // namespace

// Foreign, null and destroyed handles all give null: SlotOf returns SIZE_MAX for what is off the
// grid, which fails the bounds check, and DestroyTree clears the slot of a dead window.
WndRecord* kp::WndFind(HWND hwnd) {
  size_t slot = SlotOf(hwnd);
  return slot < g_byHandle.size() ? g_byHandle[slot] : nullptr;
}

std::vector<WndRecord*> kp::WndAll() {
  std::vector<WndRecord*> all;
  for (auto& [h, rec] : Wnd().windows) all.push_back(rec.get());
  return all;  // handles grow with creation, so the map's order is creation order
}

std::vector<HWND> kp::WndTopLevel() { return Wnd().topLevel; }

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
  WndClass* c = WndFindClass(className);
  if (!c) return nullptr;
  // A child cannot exist without a live parent; other windows may have none.
  if ((style & WS_CHILD) && !WndFind(parent)) return nullptr;
  if (parent && !WndFind(parent) && parent != WndDesktopHandle()) return nullptr;
  if (parent == WndDesktopHandle()) parent = nullptr;
  bool child = (style & WS_CHILD) != 0;
  // Done before anything is stored, so the record and the CREATESTRUCT carry real coordinates and
  // not CW_USEDEFAULT.
  ResolveDefaults(child, x, y, width, height);
  WndRecord* w = NewRecord(c, exStyle, windowName, style, parent, menu, instance);
  HWND h = w->handle;
  // A negative size counts as zero, so the rectangle is not turned inside out.
  w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
  WndLayout(w);
  LinkIntoTree(w);
  WndCreatePeer(w);
  PaintInvalidateAll(w, true);

  // Lives on the stack and holds the caller's pointers, so a handler must copy whatever it needs
  // after the message returns.
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = w->instance;
  cs.hMenu = child ? menu : w->menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // Creation fails on a refusal in the earlier messages or on -1 from WM_CREATE. The handler may
  // have destroyed the window itself, hence the lookup before destroying it.
  if (!SendCreationMessages(w, cs) ||
      WndSend(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (WndFind(h)) DestroyWindow(h);
    return nullptr;
  }
  if (!WndFind(h)) return nullptr;
  w->created = true;
  WndSend(
      h, WM_SIZE, SIZE_RESTORED,
      MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
  POINT org = {w->client.left, w->client.top};
  if (WndFind(h)) WndSend(h, WM_MOVE, 0, MAKELPARAM(WORD(org.x), WORD(org.y)));
  if (child && WndFind(h) && !(exStyle & WS_EX_NOPARENTNOTIFY) && WndFind(parent))
    WndSend(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, WORD(w->id)),
            reinterpret_cast<LPARAM>(h));
  if (!WndFind(h)) return nullptr;
  // If both styles are given, maximising wins over minimising.
  if (style & WS_VISIBLE) {
    int cmd = (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
              : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                      : SW_SHOW;
    // The bits are taken off first and the state is passed as a command, leaving the change of
    // state to ShowWindow.
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    ShowWindow(h, cmd);
  }
  // Showing the window can run handlers too, so the handle is returned only if it is still alive.
  return WndFind(h) ? h : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                        instance, param);
}

namespace {

void DestroyTree(HWND h);

void DestroyOwned(HWND owner) {
  for (WndRecord* other : WndAll())
    if (other->owner == owner && !other->destroying) DestroyTree(other->handle);
}

// The parent hears WM_DESTROY first; its children are destroyed whole, each before the
// parent's WM_NCDESTROY.
void DestroyTree(HWND h) {
  WndRecord* w = WndFind(h);
  if (!w || w->destroying) return;
  // Set before any message goes out: a handler that calls DestroyWindow again gets out early, so w
  // stays valid until the erase at the end.
  w->destroying = true;
  DestroyOwned(h);
  if (Wnd().capture == h) ReleaseCapture();
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    WndApplyVisibility(w);
  }
  if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && WndFind(w->parent) &&
      !WndFind(w->parent)->destroying)
    WndSend(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, WORD(w->id)),
            reinterpret_cast<LPARAM>(h));
  WndSend(h, WM_DESTROY, 0, 0);
  // A copy, because each destroyed child removes itself from the parent's list.
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) DestroyTree(k);
  if (Wnd().focus == h || (Wnd().focus && !WndFind(Wnd().focus))) Wnd().focus = nullptr;
  if (Wnd().active == h) Wnd().active = nullptr;
  // The last message to the window; its record is still in the table, so the handler can read its
  // longs and properties.
  WndSend(h, WM_NCDESTROY, 0, 0);
  for (auto& f : w->onDestroy) f();
  UnlinkFromTree(w);
  QueueDropWindow(h);
  WndDestroyPeer(w);
  // The slot is cleared before the erase frees the record, so that WndFind cannot return a
  // dangling pointer.
  g_byHandle[SlotOf(h)] = nullptr;
  Wnd().windows.erase(h);
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  // The owner and the active state are read now, since DestroyTree frees the record and clears the
  // active window.
  HWND owner = w->owner;
  bool wasActive = Wnd().active == hwnd;
  DestroyTree(hwnd);
  // Activation goes back to the owner only if the destroyed window had it, and only if the owner
  // is still alive.
  if (wasActive && owner && WndFind(owner)) SetActiveWindow(owner);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (CopiesIsRemote(hwnd)) return CopiesIsWindow(hwnd);
  return WndFind(hwnd) != nullptr || hwnd == WndDesktopHandle();
}

int kp::g_wndProcDepth = 0;

// Calls the window's current procedure directly and returns its answer, or 0 for a dead handle.
// The record is not touched after the call, because the procedure may have destroyed it. The depth
// counter goes up by one for each nested call.
LRESULT kp::WndSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !w->proc) return 0;
  ++g_wndProcDepth;
  LRESULT r = w->proc(hwnd, msg, wParam, lParam);
  --g_wndProcDepth;
  return r;
}
