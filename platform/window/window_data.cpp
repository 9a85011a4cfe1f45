// Window longs, properties, text, relations and enumeration.
#include <algorithm>
#include <cstring>

#include "platform/copies.h"
#include "platform/window/window_internal.h"

using namespace kp;

// Reads and changes what a window's record holds while the window lives, and answers how windows
// relate to each other. Longs, properties and relations come straight from the record, whereas
// text is asked for and set by messages, so a window procedure can supply its own. Relations rest
// on the shared top-level list and on each record's list of children, both ordered from the top of
// the z-order down; SetParent moves handles between them, and GetWindow and the enumerations walk
// them. Several of the queries also take in the top-level windows of other running copies.
HWND kp::WndDesktopHandle() { return reinterpret_cast<HWND>(std::uintptr_t(0x10000)); }
HWND GetDesktopWindow() { return WndDesktopHandle(); }

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  if (CopiesIsRemote(hwnd)) return CopiesGetWindowLongPtr(hwnd, index);
  WndRecord* w = WndFind(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // Gives the parent of a child and the owner of any other window, as GetParent does.
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWL_STYLE: return LONG_PTR(w->style);
    case GWL_EXSTYLE: return LONG_PTR(w->exStyle);
    case GWL_USERDATA: return w->userData;
    case GWL_ID: return LONG_PTR(w->id);
    default: break;
  }
  // Negative indexes name the fixed fields above; the others are byte offsets into the extra
  // bytes, with one slot per four. Index 8 is slot 2, and indexes 9 to 11 reach that same slot.
  if (index >= 0 && size_t(index / 4) < w->extra.size()) return w->extra[size_t(index / 4)];
  return 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return 0;
  // Read first, so that the previous value can be returned after the switch has replaced it.
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWL_HWNDPARENT:
      // Only the owner of a top-level window changes here. A child keeps its parent, as moving it
      // also means changing the lists, which SetParent does.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWL_STYLE: {
      DWORD keep = WS_VISIBLE | WS_CHILD;  // changed through ShowWindow and SetParent only
      // The two kept bits come from the old style and the rest from the new value: writing 0 to a
      // visible child leaves WS_VISIBLE | WS_CHILD set.
      w->style = (DWORD(value) & ~keep) | (w->style & keep);
      // The layout is worked out again after the style has changed.
      WndLayout(w);
      break;
    }
    case GWL_EXSTYLE: w->exStyle = DWORD(value); break;
    case GWL_USERDATA: w->userData = value; break;
    case GWL_ID: w->id = UINT_PTR(value); break;
    default:
      if (index >= 0 && size_t(index / 4) < w->extra.size())
        w->extra[size_t(index / 4)] = value;
      else
        return 0;
  }
  return old;
}

LONG_PTR GetWindowLong(HWND hwnd, int index) { return GetWindowLongPtr(hwnd, index); }
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
  return SetWindowLongPtr(hwnd, index, value);
}
WORD GetWindowWord(HWND hwnd, int index) { return WORD(GetWindowLongPtr(hwnd, index)); }
WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  return WORD(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !name) return FALSE;
  // Names are stored in lower case, so "Data" and "data" are one property, and setting it again
  // replaces the old handle.
  w->props[WndLower(name)] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(WndLower(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  WndRecord* w = WndFind(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(WndLower(name));
  if (it == w->props.end()) return nullptr;
  // The handle is returned to the caller, as the table only stored it.
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!WndFind(hwnd)) return FALSE;
  // Success is the procedure's answer. DefWindowProc stores the text and returns TRUE; null is
  // sent as an empty string.
  return WndSend(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied before anything else, so the caller has a valid string even if the window is gone or
  // its procedure writes nothing.
  buffer[0] = '\0';
  if (CopiesIsRemote(hwnd)) return CopiesGetWindowText(hwnd, buffer, size);
  if (!WndFind(hwnd)) return 0;
  return int(WndSend(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (CopiesIsRemote(hwnd)) return CopiesGetWindowTextLength(hwnd);
  if (!WndFind(hwnd)) return 0;
  return int(WndSend(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

HWND GetParent(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return nullptr;
  return w->parent ? w->parent : w->owner;
}

// Climbs from hwnd by parent links. A window is not its own child, and being owned does not count.
BOOL IsChild(HWND parent, HWND hwnd) {
  for (WndRecord* w = WndFind(hwnd); w && w->parent; w = WndFind(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

HWND SetParent(HWND child, HWND newParent) {
  WndRecord* w = WndFind(child);
  if (newParent == WndDesktopHandle()) newParent = nullptr;
  // Refuses a window as its own parent or under one of its descendants, which would close a loop
  // that the climbing in IsChild could not leave.
  if (!w || (newParent && !WndFind(newParent)) || newParent == child || IsChild(child, newParent))
    return nullptr;
  // A window without a parent reports the desktop as its old one, so null is left to mean failure.
  HWND old = w->parent ? w->parent : GetDesktopWindow();
  auto& oldList = w->parent ? WndFind(w->parent)->children : Wnd().topLevel;
  // Taken out of the old list before w->parent changes, so that the handle is never in two lists.
  oldList.erase(std::remove(oldList.begin(), oldList.end(), child), oldList.end());
  w->parent = newParent;
  if (newParent) {
    w->style |= WS_CHILD;
    // A child has a parent and no owner, so the old owner must not stay behind.
    w->owner = nullptr;
    auto& kids = WndFind(newParent)->children;
    kids.insert(kids.begin(), child);
  } else {
    w->style &= ~WS_CHILD;
    Wnd().topLevel.insert(Wnd().topLevel.begin(), child);
  }
  // Only a move from one parent to another keeps the widget. On becoming a child or a top-level
  // window, or when there is no peer yet, it is built anew.
  if (newParent && old != GetDesktopWindow() && w->peer) {
    w->peer->setParent(WndClientWidget(newParent));  // a child keeps its widget and state
  } else {
    WndDestroyPeer(w);
    WndCreatePeer(w);
  }
  // Both are applied again, since the widget has a new parent or is new itself.
  WndApplyGeometry(w);
  WndApplyVisibility(w);
  return old;
}

namespace {

// A live window is in exactly this list, which is what GetWindow relies on when it searches for
// it.
const std::vector<HWND>* SiblingList(WndRecord* w) {
  if (w->parent) return &WndFind(w->parent)->children;
  return &Wnd().topLevel;
}

}  // namespace

// The other running copies' top-level windows follow this copy's own in the z-order.
HWND GetWindow(HWND hwnd, UINT cmd) {
  if (hwnd == WndDesktopHandle()) {
    if (cmd != GW_CHILD) return nullptr;
    HWND remote = CopiesFirstWindow();  // a fresh list for the walk that starts here
    return Wnd().topLevel.empty() ? remote : Wnd().topLevel.front();
  }
  if (CopiesIsRemote(hwnd)) {
    // The own windows come before the remote ones, so the first of the whole order is the own
    // front window if there is one.
    if (cmd == GW_HWNDFIRST && !Wnd().topLevel.empty()) return Wnd().topLevel.front();
    HWND r = CopiesGetWindow(hwnd, cmd);
    // Stepping back from the first remote window leads to the last own one, joining the two lists.
    if (!r && cmd == GW_HWNDPREV && !Wnd().topLevel.empty()) return Wnd().topLevel.back();
    return r;
  }
  WndRecord* w = WndFind(hwnd);
  if (!w) return nullptr;
  if (!w->parent && !Wnd().topLevel.empty()) {
    // Called for its refresh of the remote list, not for its result: asking for the first window
    // starts a new walk.
    if (cmd == GW_HWNDFIRST) CopiesFirstWindow();
    bool last = hwnd == Wnd().topLevel.back();
    // Only here does a walk cross into the remote windows: the last of all is remote if there is
    // one, and after the last own window comes the first remote one. With none, the own list
    // answers below.
    if (cmd == GW_HWNDLAST || (cmd == GW_HWNDNEXT && last)) {
      std::vector<HWND> remote = CopiesWindows();
      if (!remote.empty()) return cmd == GW_HWNDLAST ? remote.back() : remote.front();
    }
  }
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  const std::vector<HWND>& list = *SiblingList(w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : WndDesktopHandle(), GW_CHILD); }
HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  // Walks a copy, since the callback may create, destroy or reorder windows; those that died
  // meanwhile are skipped.
  std::vector<HWND> list = Wnd().topLevel;
  for (HWND h : list)
    if (WndFind(h) && !proc(h, lParam)) return FALSE;
  for (HWND h : CopiesWindows())
    if (CopiesIsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

namespace {

bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  WndRecord* w = WndFind(parent);
  if (!w) return true;
  std::vector<HWND> kids = w->children;
  for (HWND k : kids) {
    // An earlier callback may have destroyed this window. Each child is reported before its own
    // descendants, and a callback that returns false ends the whole walk.
    if (!WndFind(k)) continue;
    if (!proc(k, lParam)) return false;
    if (!EnumDescendants(k, proc, lParam)) return false;
  }
  return true;
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!parent || parent == WndDesktopHandle()) return EnumWindows(proc, lParam);
  return EnumDescendants(parent, proc, lParam) ? TRUE : FALSE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  WndClass* c = className ? WndFindClass(className) : nullptr;
  for (HWND h : Wnd().topLevel) {
    // A class unknown here cannot match an own window, but another copy may have registered it, so
    // the search goes on below.
    if (className && !c) break;
    WndRecord* w = WndFind(h);
    if (c && w->cls != c) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  // Class names compare without regard to case, as for our own classes.
  for (HWND h : CopiesWindows()) {
    char buf[256];
    if (className &&
        (!CopiesGetClassName(h, buf, sizeof buf) || WndLower(buf) != WndLower(className)))
      continue;
    if (windowName && (CopiesGetWindowText(h, buf, sizeof buf), std::string(buf) != windowName))
      continue;
    return h;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  // Only children have an id; for a top-level window the answer is 0.
  return w && w->parent ? int(w->id) : 0;
}

bool kp::WndEndSession() {
  std::vector<HWND> asked;
  bool agreed = true;
  for (HWND h : std::vector<HWND>(Wnd().topLevel)) {
    if (!WndFind(h)) continue;
    // Noted before asking, so that the window that refuses also hears the outcome. With three
    // windows, if the second refuses, the first two get WM_ENDSESSION with FALSE and the third
    // gets nothing.
    asked.push_back(h);
    if (!WndSend(h, WM_QUERYENDSESSION, 0, 0)) {
      agreed = false;
      break;
    }
  }
  for (HWND h : asked)
    if (WndFind(h)) WndSend(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
  return agreed;
}
