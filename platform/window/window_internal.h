// Inside the platform: the window table, window records, Qt peers, the hooks through which
// menus, dialogs and controls attach to windows, and the state the window manager's own
// sources share (the queue, input, painting, dropped files).
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"
#include "platform/user.h"

class QKeyEvent;

namespace kp {

struct DcScreenWindow;

class WndPeer;

struct WndClass {
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;  // empty when none or numeric
  UINT menuId = 0;       // numeric menu resource, or 0
  std::vector<LONG_PTR> clsBytes;
  // Supplies the Qt widget of a window of this class (controls); null: the standard peer.
  std::function<QWidget*(HWND hwnd, QWidget* parentPeer)> peerFactory;
};

struct WndScrollInfo {
  int min = 0;
  int max = 0;
  int pos = 0;
  bool shown = true;
};

// One window. Rectangles: `rect` is the window rectangle in the parent's client co-ordinates
// (screen co-ordinates for top-level windows); `client` is the client area inside it, in
// the same co-ordinates.
struct WndRecord {
  HWND handle = nullptr;
  WndClass* cls = nullptr;
  WNDPROC proc = nullptr;  // the current procedure: the class's or a subclass
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;       // children only
  HWND owner = nullptr;        // popups and overlapped windows
  std::vector<HWND> children;  // top of z-order first
  UINT_PTR id = 0;             // child id (the hMenu argument of a child)
  HMENU menu = nullptr;        // top-level menu bar
  HMENU sysMenu = nullptr;     // the system menu, once asked for (menu module)
  HINSTANCE instance = nullptr;
  std::string text;
  RECT rect;
  RECT client;
  RECT normalRect;              // the restored rectangle while minimised or maximised
  std::vector<LONG_PTR> extra;  // window extra bytes: one pointer-sized slot per 4 bytes
  LONG_PTR userData = 0;
  std::map<std::string, HANDLE> props;
  HFONT font = nullptr;
  HCURSOR classCursorOverride = nullptr;
  WndScrollInfo scroll[3];  // SB_HORZ, SB_VERT, SB_CTL
  bool created = false;     // WM_CREATE answered
  bool destroying = false;  // DestroyWindow under way
  bool acceptFiles = false;
  bool redraw = true;   // WM_SETREDRAW
  bool ownPeer = true;  // the standard peer (not a factory's widget)
  bool minimized = false;
  bool maximized = false;
  std::vector<HDC> dcs;  // live DCs over `buffer`
  // Painting
  QImage buffer;   // the client area's pixels
  QRegion update;  // client co-ordinates
  bool erasePending = false;
  bool inPaint = false;
  bool drawnThroughDc = false;  // drawn into through GetDC (a static shows it until new text)
  // The widget that shows the window: the standard WndPeer or a factory's widget. For a
  // top-level window it is the top-level widget; `clientWidget` receives input and shows the
  // buffer (the same widget for children).
  QPointer<QWidget> peer;
  QPointer<QWidget> clientWidget;
  // Called when the scroll values of a bar change (controls of the scroll-bar class).
  std::function<void(int bar)> onScrollChanged;
  // Called just before the record goes away (after WM_NCDESTROY).
  std::vector<std::function<void()>> onDestroy;
};

// The record of a live window, or null (also for handles of destroyed windows).
WndRecord* WndFind(HWND hwnd);
// Records of all live windows, in creation order.
std::vector<WndRecord*> WndAll();
// Top-level windows, top of z-order first.
std::vector<HWND> WndTopLevel();

// Classes
WndClass* WndFindClass(LPCSTR name);
// Lets a class (a control class, a dialog class) supply its own Qt peer. The factory is called
// during CreateWindow, before WM_NCCREATE; the widget it returns becomes the window's peer and
// is parented and placed by the window manager. May be set before or after RegisterClass.
void WndSetPeerFactory(LPCSTR className,
                       std::function<QWidget*(HWND, QWidget* parentPeer)> factory);

// The widget children of hwnd are placed in (its client widget), or null.
QWidget* WndClientWidget(HWND hwnd);
// The window whose peer (or client widget) is this widget, or null.
HWND WndFromWidget(const QWidget* widget);

// Menus: the menu module builds the menu bar of a top-level window. The window manager calls
// the installed builder when a window with a class or given menu is created, from WndSetMenu
// and from WndRebuildMenuBar; the builder returns a new menu-bar widget (a QMenuBar made with
// `parent`), or null for no bar. The window manager places it and deletes the previous one.
using WndMenuBarBuilder = std::function<QWidget*(HWND hwnd, HMENU menu, QWidget* parent)>;
// The menu module installs these (MenuInstallHooks, called by PlatformInit).
void WndSetMenuBarBuilder(WndMenuBarBuilder builder);
// Loads a class menu by resource name or id (the menu module installs it; null: no menus).
using WndMenuLoader = std::function<HMENU(HINSTANCE instance, LPCSTR name)>;
void WndSetMenuLoader(WndMenuLoader loader);
HMENU WndGetMenu(HWND hwnd);
void WndSetMenu(HWND hwnd, HMENU menu);  // stores and rebuilds the bar; client size changes
void WndRebuildMenuBar(HWND hwnd);       // DrawMenuBar

// Cursors: resource cursors and icons come from the resource module.
using WndResourceCursorLoader = std::function<HCURSOR(HINSTANCE instance, LPCSTR name, bool icon)>;
void WndSetResourceCursorLoader(WndResourceCursorLoader loader);
// A cursor handle for a Qt cursor (resource loaders make theirs with it).
HCURSOR WndMakeCursor(const QCursor& cursor);
const QCursor* WndCursorOf(HCURSOR cursor);

// Sends a message to the window's procedure, as SendMessage does (also for dialogs and
// controls that need to send before the window is fully made).
LRESULT WndSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Input from Qt widgets that are not WndPeers (control widgets): the control module forwards
// events it wants the program to see as messages (mouse, keys) through here, so that
// subclass procedures see them first. Without a subclass nothing is sent and the answer is
// false. With one, the message goes through the subclass chain; when it reaches the class's
// own procedure (through CallWindowProc) that procedure is not called and the answer is
// false: the widget acts on the event itself. True: a subclass kept the message.
bool WndDeliverInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Window geometry changed from the Qt side (a factory widget resized by the user).
void WndPeerGeometryChanged(HWND hwnd);

// Focus: the window module follows Qt's focus and sends WM_SETFOCUS/WM_KILLFOCUS; control
// widgets that take the focus themselves report it here.
void WndFocusChanged(HWND newFocus);

// Runs the message loop (GetMessage, TranslateMessage, DispatchMessage) until *done becomes
// true or WM_QUIT arrives, which is posted again for the outer loop; false then.
bool WndRunModalLoop(const bool* done);

// State reset for tests: destroys every window, drops queued messages and timers, releases
// capture and focus, clears the key state. Classes stay registered.
void WndResetForTests();

// The window manager's own state and helpers (for the sources of platform/window/).
// Handles are numbered from kWndFirstHandle in steps of kWndHandleStep and never reused.
constexpr std::uintptr_t kWndFirstHandle = 0x20000;
constexpr std::uintptr_t kWndHandleStep = 4;
struct WndGlobals {
  std::map<HWND, std::unique_ptr<WndRecord>> windows;
  std::map<std::string, std::unique_ptr<WndClass>> classes;  // by lower-cased name
  std::map<std::string, std::function<QWidget*(HWND, QWidget*)>> pendingFactories;
  std::vector<HWND> topLevel;  // z-order, top first
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  std::uintptr_t nextHandle = kWndFirstHandle;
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
// Posts the releases of Shift, Ctrl and Alt that are held by our count but not by the
// keyboard (a release that went to a menu the Alt key opened); ownVk is the event's own key.
void InputReleaseStaleModifiers(HWND hwnd, bool shift, bool control, bool alt, int ownVk);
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
// URLs dropped on a window's peer at a client point (the local files among them).
void WndDropFromQt(HWND hwnd, const QList<QUrl>& urls, QPoint clientPoint);
// The virtual key of a Qt key event, or 0.
int WndVkFromQt(const QKeyEvent* e);
// Visits the visible windows top first, for the screen DC (installed by WndInstallPlatformHooks).
void WndProvideScreenWindows(const std::function<void(const DcScreenWindow&)>& visit);
void WndInstallPlatformHooks();
// The desktop session is ending: WM_QUERYENDSESSION to every top-level window, then
// WM_ENDSESSION with the outcome. False when a window refused.
bool WndEndSession();

}  // namespace kp
