// Shared state and helpers of the window manager's own sources (not for other modules).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/window_internal.h"
#include "platform/user.h"

struct WndGlobals {
  std::map<HWND, std::unique_ptr<WndRecord>> windows;
  std::map<std::string, std::unique_ptr<WndClass>> classes;  // by lower-cased name
  std::map<std::string, std::function<QWidget*(HWND, QWidget*)>> pendingFactories;
  std::vector<HWND> topLevel;  // z-order, top first
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  std::uintptr_t nextHandle = 0x20000;
  WndMenuBarBuilder menuBarBuilder;
  WndMenuLoader menuLoader;
  WndResourceCursorLoader cursorLoader;
};
WndGlobals& Wnd();

std::string WndLower(LPCSTR text);
HWND WndDesktopHandle();

// Non-client insets of a window from its styles: left, top (caption included), right, bottom.
RECT WndNcInsets(const WndRecord* w);
int WndMenuBarHeight(const WndRecord* w);
// The frame the desktop draws round a top-level window (its own insets until the desktop
// has said).
RECT WndDesktopFrame(const WndRecord* w);
// Recomputes `client` from `rect`, resizes the back buffer and moves the Qt widgets.
void WndLayout(WndRecord* w);
void WndResizeBuffer(WndRecord* w);
// Changes reported by the Qt side (the user moved, sized, minimised or maximised a window).
void WndSetRectFromPeer(WndRecord* w, const RECT& r);
void WndSetStateFromPeer(WndRecord* w, bool minimized, bool maximized);
// Pushes rect, visibility and z-order of a record to its Qt widgets.
void WndApplyGeometry(WndRecord* w);
void WndApplyVisibility(WndRecord* w);
void WndApplyEnabled(WndRecord* w);
// The widget that shows the client area (input and back buffer).
void WndCreatePeer(WndRecord* w);
void WndDestroyPeer(WndRecord* w);
void WndSetCaption(WndRecord* w);
void WndRaisePeer(WndRecord* w);
// The system menu's Move and Size: a loop of keys and mouse moves until Enter, Esc or a click.
void WndTrackMoveSize(HWND hwnd, bool sizing);
// The client area's origin in screen co-ordinates.
POINT WndClientOrigin(const WndRecord* w);
// The visible, enabled window under a screen point (deepest child), or null.
HWND WndHit(POINT screen);

// Window procedures (and timer procedures) running now; widgets of destroyed windows are
// deleted only when none is, so that no Qt event handler still on the stack loses its widget.
extern int g_wndProcDepth;

// Queue side
void QueuePost(const MSG& msg);
void QueuePostFront(const MSG& msg);
void QueueWake();
void QueueAdvanceClock(DWORD ms);
DWORD QueueNow();
void QueueDropWindow(HWND hwnd);  // posted messages and timers of a destroyed window
void QueueReset();
void QueueNoteKeyState(const MSG& msg);  // after a message left the queue
void InputReset();
// Builds a mouse message for a window from a client point and posts it.
void InputPostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys, int wheel);
// Key messages for a window from a virtual key; `ch` is the character TranslateMessage makes
// (0: worked out from the key and the shift state).
void InputPostKey(HWND hwnd, int vk, bool down, bool alt, unsigned ch);
WPARAM InputMouseKeys();
// A button of the mouse as the hardware has it now (GetAsyncKeyState).
void InputNoteButton(int vk, bool down);
void InputNoteCursor(POINT screen);
void PaintInvalidateAll(WndRecord* w, bool erase);
void PaintReset();
HWND PaintFindDirty(HWND filter);
void DropReset();
// Called with each DC made over a window's back buffer (the test driver's recorder).
void WndSetDcHook(std::function<void(HWND, HDC)> hook);
void WndDropFiles(HWND hwnd, const std::vector<std::string>& files, POINT clientPoint);
void WndInstallPlatformHooks();
// The desktop session is ending: WM_QUERYENDSESSION to every top-level window, then
// WM_ENDSESSION with the outcome. False when a window refused.
bool WndEndSession();
