// Input: mouse and key messages from Qt events and from the test driver, the key state,
// TranslateMessage, and the cursor position.
#include <QCursor>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <cctype>

#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Turns mouse and key input into queued messages and answers questions about keys and the cursor.
// Input updates g_async at once, while g_sync follows only when QueueNoteKeyState is told of a
// message, so a program working through old messages sees the keys as they were then.
// TranslateMessage uses g_sync, or a character stored beside the key message, to put a character
// message at the front of the queue. Cursor positions are kept in screen co-ordinates and
// converted for the window that gets the message.
std::array<BYTE, 256> g_sync{};   // as of the last message taken from the queue
std::array<BYTE, 256> g_async{};  // as of the last input event
POINT g_cursor{0, 0};
// Meaningful only while g_clipping is true.
RECT g_clip{0, 0, 0, 0};
bool g_clipping = false;
// Characters of Qt key events that the key code alone does not give (layouts, dead keys).
std::array<unsigned, 256> g_charRing{};
// Only the low 8 bits choose a slot, so the 257th stored character overwrites the first; a key
// message must be translated before that.
unsigned g_charNext = 0;
// Marks a key message whose bits 16 to 23 hold a slot of g_charRing in place of a scan code.
constexpr LPARAM kRingFlag = LPARAM(1) << 25;

void SetKey(std::array<BYTE, 256>& keys, int vk, bool down) {
  BYTE& k = keys[size_t(vk & 0xFF)];
  // The toggle bit flips only when the key goes from up to down, so auto-repeat leaves it alone.
  // Press, release, press, release gives 0x81, 0x01, 0x80, 0x00.
  if (down && !(k & 0x80)) k ^= 0x01;
  k = BYTE(down ? (k | 0x80) : (k & ~0x80));
}

int ButtonOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return VK_MBUTTON;
    // Moves and the wheel give 0, which callers take as no button change. Double clicks count as
    // presses, as they replace the second button-down message.
    default: return 0;
  }
}

bool IsButtonUp(UINT msg) {
  return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
}

// The character a key makes on a US layout with the given shift and caps state.
unsigned CharOf(int vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives a control character, whatever shift and caps say: Ctrl+C gives 3.
    if (ctrl) return unsigned(vk - 'A' + 1);
    // Shift and caps lock cancel each other, so both together give a lower-case letter.
    return unsigned((shift != caps) ? vk : std::tolower(vk));
  }
  // With Ctrl held, keys other than letters make no character, not even Return or Tab.
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') return unsigned(shift ? ")!@#$%^&*("[vk - '0'] : vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return unsigned('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace

WPARAM kp::InputMouseKeys() {
  WPARAM k = 0;
  if (g_async[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (g_async[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (g_async[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (g_async[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (g_async[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// Records the button state without posting a message.
void kp::InputNoteButton(int vk, bool down) { SetKey(g_async, vk, down); }
void kp::InputNoteCursor(POINT screen) { g_cursor = screen; }

void kp::InputPostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys, int wheel) {
  WndRecord* w = WndFind(hwnd);
  if (!w) return;
  POINT screen{x, y};
  // The point arrives in hwnd's client co-ordinates and goes to the screen first, since the
  // message may end up at another window.
  ClientToScreen(hwnd, &screen);
  g_cursor = screen;
  if (int b = ButtonOf(msg)) SetKey(g_async, b, !IsButtonUp(msg));
  HWND target = hwnd;
  // The wheel goes to the focus window rather than the capture, and carries screen co-ordinates,
  // not client ones.
  if (msg == WM_MOUSEWHEEL) {
    target = Wnd().focus ? Wnd().focus : hwnd;
    PostMessage(target, msg, MAKEWPARAM(WORD(keys), WORD(SHORT(wheel))),
                MAKELPARAM(WORD(SHORT(screen.x)), WORD(SHORT(screen.y))));
    return;
  }
  // The capture window gets the message wherever the mouse is. Its local co-ordinates may then be
  // negative, which the SHORT casts below preserve in 16 bits.
  if (Wnd().capture && WndFind(Wnd().capture)) target = Wnd().capture;
  POINT local = screen;
  ScreenToClient(target, &local);
  MSG m{target,     msg,   keys, MAKELPARAM(WORD(SHORT(local.x)), WORD(SHORT(local.y))),
        QueueNow(), screen};
  QueuePost(m);
}

void kp::InputPostKey(HWND hwnd, int vk, bool down, bool alt, unsigned ch) {
  if (!hwnd) hwnd = Wnd().focus ? Wnd().focus : Wnd().active;
  // This must be read before SetKey marks the key as down, or every press would look like a
  // repeat.
  bool repeat = down && (g_async[size_t(vk & 0xFF)] & 0x80);
  SetKey(g_async, vk, down);
  // The key state is recorded above even when no window can take the message.
  if (!hwnd || !WndFind(hwnd)) return;
  bool sys = alt || vk == VK_MENU || vk == VK_F10;
  // Ctrl together with Alt makes ordinary key messages, as AltGr is commonly reported that way;
  // Alt itself and F10 stay system keys.
  if (sys && (g_async[VK_CONTROL] & 0x80) && vk != VK_MENU && vk != VK_F10) sys = false;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lp = 1;
  if (ch) {
    unsigned slot = g_charNext++ & 0xFF;
    g_charRing[slot] = ch;
    lp |= (LPARAM(slot) << 16) | kRingFlag;
  }
  if (alt) lp |= LPARAM(1) << 29;
  if (repeat) lp |= LPARAM(1) << 30;
  // A release always reports the key as previously down (bit 30) and in transition (bit 31).
  if (!down) lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  MSG m{hwnd, msg, WPARAM(vk), lp, QueueNow(), g_cursor};
  QueuePost(m);
}

void kp::InputReleaseStaleModifiers(HWND hwnd, bool shift, bool control, bool alt, int ownVk) {
  const std::pair<int, bool> keys[] = {{VK_SHIFT, shift}, {VK_CONTROL, control}, {VK_MENU, alt}};
  // A modifier recorded as down but no longer held gets a key-up message, so both tables recover
  // from a release that was not seen. The key named by ownVk is left out.
  for (const auto& [vk, held] : keys)
    if (vk != ownVk && !held && (g_async[size_t(vk)] & 0x80))
      InputPostKey(hwnd, vk, false, false, 0);
}

void kp::QueueNoteKeyState(const MSG& m) {
  if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) SetKey(g_sync, int(m.wParam), true);
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) SetKey(g_sync, int(m.wParam), false);
  } else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
    // Button state joins g_sync here, before the window procedure handles the message.
    if (int b = ButtonOf(m.message)) SetKey(g_sync, b, !IsButtonUp(m.message));
    // The cursor shape is settled before the window hears of the mouse.
    if (m.hwnd && WndFind(m.hwnd) && !Wnd().capture && m.message != WM_MOUSEWHEEL)
      WndSend(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
              MAKELPARAM(HTCLIENT, WORD(m.message)));
  }
}

BOOL TranslateMessage(const MSG* m) {
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  unsigned ch;
  // A stored character takes precedence over the US layout, except under Ctrl, where the control
  // character is worked out from the key code.
  if (m->lParam & kRingFlag) {
    ch = g_charRing[size_t((m->lParam >> 16) & 0xFF)];
    if (g_sync[VK_CONTROL] & 0x80) ch = CharOf(int(m->wParam), false, false, true);
  } else {
    ch = CharOf(int(m->wParam), (g_sync[VK_SHIFT] & 0x80) != 0, (g_sync[VK_CAPITAL] & 1) != 0,
                (g_sync[VK_CONTROL] & 0x80) != 0);
  }
  // Zero means the key makes no character, and a code above 0xFF is not posted either.
  if (!ch || ch > 0xFF) return FALSE;
  UINT msg = m->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  MSG c{m->hwnd, msg, WPARAM(ch), m->lParam & ~kRingFlag, m->time, m->pt};
  // The character goes ahead of everything already waiting, so it arrives before the matching
  // key-up.
  QueuePostFront(c);
  return TRUE;
}

SHORT GetKeyState(int vk) {
  BYTE k = g_sync[size_t(vk & 0xFF)];
  // A held key sets the top bit and so makes the result negative; bit 0 is the toggle, so caps
  // lock on but not held gives 1.
  return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) { return SHORT((g_async[size_t(vk & 0xFF)] & 0x80) ? 0x8000 : 0); }

void kp::InputReset() {
  g_sync.fill(0);
  g_async.fill(0);
  g_clipping = false;
}

BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  *p = g_cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (g_clipping) {
    // The right and bottom edges are exclusive: a clip from 0 to 100 allows at most 99. The inner
    // max keeps the upper bound from falling below the lower one for an empty rectangle, which
    // std::clamp requires.
    x = std::clamp<int>(x, g_clip.left, std::max(g_clip.left, g_clip.right - 1));
    y = std::clamp<int>(y, g_clip.top, std::max(g_clip.top, g_clip.bottom - 1));
  }
  g_cursor = {x, y};
  QCursor::setPos(x, y);
  HWND target = Wnd().capture ? Wnd().capture : WndHit(g_cursor);
  if (target) {
    POINT local = g_cursor;
    ScreenToClient(target, &local);
    // The move is posted from here, to the capture window or the one under the new position,
    // without waiting for an event from Qt.
    QueuePost(MSG{target, WM_MOUSEMOVE, InputMouseKeys(),
                  MAKELPARAM(WORD(SHORT(local.x)), WORD(SHORT(local.y))), QueueNow(), g_cursor});
  }
  return TRUE;
}

BOOL ClipCursor(LPCRECT rect) {
  // The rectangle is copied, and null ends the clipping. The cursor does not move now; the limit
  // is applied in SetCursorPos.
  g_clipping = rect != nullptr;
  if (rect) g_clip = *rect;
  return TRUE;
}

int kp::WndVkFromQt(const QKeyEvent* e) {
  int k = e->key();
  bool pad = (e->modifiers() & Qt::KeypadModifier) != 0;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  // Qt uses the same key codes for both rows of digits, so the keypad modifier tells them apart.
  if (k >= Qt::Key_0 && k <= Qt::Key_9)
    return pad ? VK_NUMPAD0 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Clear: return VK_CLEAR;  // pad 5 without Num Lock
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Qt names the symbol typed, while a virtual key names the physical key. Off the pad, an
    // asterisk is therefore the 8 key of a US layout, and the shifted symbols below share a code
    // with their unshifted partners.
    case Qt::Key_Asterisk: return pad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return pad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return pad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return pad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return pad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Zero stands for a key with no virtual key code here.
    default: return 0;
  }
}
