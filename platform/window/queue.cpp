// The message queue and loop: posted messages and input in one queue, WM_PAINT and WM_TIMER
// made when they are due, waiting in Qt's event loop.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/copies.h"
#include "platform/window/window_internal.h"

using namespace kp;

namespace {

// Supplies GetMessage and PeekMessage with one message at a time from four sources, tried by
// PeekOne in this order: the posted queue, the quit flag, dirty windows and due timers. WM_QUIT,
// WM_PAINT and WM_TIMER are made on the spot when nothing ahead of them is waiting. ProcessQt runs
// Qt's events first, which may post more, and sleeps in Qt's loop when a caller has to wait.
// QueueWake ends that sleep after a post, and QueueNow is the one clock behind time stamps and
// timers.
struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  DWORD due = 0;
};

std::deque<MSG> g_posted;
std::vector<Timer> g_timers;
bool g_quit = false;
int g_quitCode = 0;
DWORD g_clockOffset = 0;
UINT_PTR g_nextThreadTimer = 0x7F00;
MSG g_current;
QTimer* g_waker = nullptr;
bool g_wakePending = false;  // the event loop was woken and has not run since

const auto g_start = std::chrono::steady_clock::now();

// The signed difference keeps the order right when the clock wraps at 2^32 ms: now 5 and due
// 0xFFFFFFFE give 7, which is due. The two times must lie less than 2^31 ms apart.
bool Due(DWORD due, DWORD now) { return LONG(now - due) >= 0; }

bool IsInput(UINT m) {
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST);
}

bool InRange(UINT m, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); }

// A window filter takes the window and its descendants; -1 takes messages without a window.
bool ForWindow(HWND target, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
  return target == filter || IsChild(filter, target);
}

bool TakePosted(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
    if (!ForWindow(it->hwnd, filter) || !InRange(it->message, lo, hi)) continue;
    *out = *it;
    if (remove) {
      g_posted.erase(it);
      QueueNoteKeyState(*out);
    }
    return true;
  }
  return false;
}

bool TakeTimer(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  if (!InRange(WM_TIMER, lo, hi)) return false;
  DWORD now = QueueNow();
  for (Timer& t : g_timers) {
    if (!Due(t.due, now) || !ForWindow(t.hwnd, filter)) continue;
    *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {}};
    GetCursorPos(&out->pt);
    // The next tick counts from now, not from the missed due time, so a 10 ms timer left alone for
    // 50 ms ticks once, not five times.
    if (remove) t.due = now + t.elapse;
    return true;
  }
  return false;
}

bool PeekOne(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  if (TakePosted(out, filter, lo, hi, remove)) return true;
  // Quit ignores the window and range filters, but waits until no posted message matches them.
  if (g_quit) {
    *out = MSG{nullptr, WM_QUIT, WPARAM(g_quitCode), 0, QueueNow(), {}};
    if (remove) g_quit = false;
    return true;
  }
  if (InRange(WM_PAINT, lo, hi)) {
    // WM_PAINT is not used up by being taken: it comes back, ahead of the timers, as long as
    // PaintFindDirty still names a window.
    if (HWND h = PaintFindDirty(filter == reinterpret_cast<HWND>(-1) ? nullptr : filter)) {
      if (filter != reinterpret_cast<HWND>(-1)) {
        *out = MSG{h, WM_PAINT, 0, 0, QueueNow(), {}};
        return true;
      }
    }
  }
  return TakeTimer(out, filter, lo, hi, remove);
}

void ProcessQt(bool wait) {
  if (!QCoreApplication::instance()) return;
  // Pending deleteLater calls are carried out only at depth zero, as a callback still on the stack
  // may be using the object.
  if (g_wndProcDepth == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Cleared before the events run: a post made by one of them must be able to wake the loop, or
  // the wait below could sleep with a message queued.
  g_wakePending = false;
  if (!wait) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  if (!g_timers.empty()) {
    DWORD now = QueueNow();
    LONG soonest = 0x7FFFFFFF;
    for (const Timer& t : g_timers) soonest = std::min(soonest, LONG(t.due - now));
    if (!g_waker) {
      g_waker = new QTimer(QCoreApplication::instance());
      g_waker->setSingleShot(true);
      g_waker->setTimerType(Qt::PreciseTimer);
    }
    // No slot is connected; the expiry merely ends the wait below. With now 1000 and due 1200 it
    // runs for 200 ms, and the negative difference of an overdue timer becomes 0.
    g_waker->start(std::max<LONG>(0, soonest));
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace

DWORD kp::QueueNow() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  g_start);
  return DWORD(ms.count()) + g_clockOffset + 1000;
}

DWORD GetTickCount() { return QueueNow(); }

void kp::QueueAdvanceClock(DWORD ms) { g_clockOffset += ms; }

// One wake-up is enough until the loop has looked again: each costs a system call, and a
// dialog refilling its controls asks for one at every change.
void kp::QueueWake() {
  if (g_wakePending) return;
  if (auto* d = QAbstractEventDispatcher::instance()) {
    d->wakeUp();
    g_wakePending = true;
  }
}

void kp::QueuePost(const MSG& msg) {
  // Merges only with the very last entry, so move, click, move stays three messages and the click
  // keeps its place.
  if (msg.message == WM_MOUSEMOVE && !g_posted.empty() && g_posted.back().message == WM_MOUSEMOVE &&
      g_posted.back().hwnd == msg.hwnd) {
    g_posted.back() = msg;  // only the latest position matters
  } else {
    g_posted.push_back(msg);
  }
  QueueWake();
}

void kp::QueuePostFront(const MSG& msg) {
  g_posted.push_front(msg);
  QueueWake();
}

// DragFinish has to come before the erase, because the queued wParam is what leads to the drop
// object. It does not touch g_posted, so the walk stays valid.
void kp::QueueDropWindow(HWND hwnd) {
  for (const MSG& m : g_posted)  // names of dropped files nobody will ask for
    if (m.hwnd == hwnd && m.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(m.wParam));
  g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(),
                                [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                 g_posted.end());
  g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 g_timers.end());
}

// The clock offset is kept, so time does not jump back. Drops named in the cleared messages are
// left to DropReset.
void kp::QueueReset() {
  g_posted.clear();
  g_timers.clear();
  g_quit = false;
  g_quitCode = 0;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : WndTopLevel()) PostMessage(h, msg, wParam, lParam);
    return TRUE;
  }
  if (CopiesIsRemote(hwnd)) return CopiesPostMessage(hwnd, msg, wParam, lParam);
  if (hwnd && !WndFind(hwnd)) return FALSE;
  MSG m{hwnd, msg, wParam, lParam, QueueNow(), {}};
  GetCursorPos(&m.pt);
  QueuePost(m);
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : WndTopLevel()) WndSend(h, msg, wParam, lParam);
    return 0;
  }
  if (CopiesIsRemote(hwnd)) return CopiesSendMessage(hwnd, msg, wParam, lParam);
  return WndSend(hwnd, msg, wParam, lParam);
}

BOOL InSendMessage() { return FALSE; }

void PostQuitMessage(int exitCode) {
  g_quit = true;
  g_quitCode = exitCode;
  QueueWake();
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  ProcessQt(false);
  MSG m;
  if (!PeekOne(&m, hwnd, lo, hi, (flags & PM_REMOVE) != 0)) return FALSE;
  if (msg) *msg = m;
  if (flags & PM_REMOVE) g_current = m;
  return TRUE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  MSG m;
  ProcessQt(false);
  while (!PeekOne(&m, hwnd, lo, hi, true)) ProcessQt(true);
  g_current = m;
  if (msg) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  MSG m;
  ProcessQt(false);
  while (!PeekOne(&m, nullptr, 0, 0, false)) ProcessQt(true);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // The raised depth keeps ProcessQt from carrying out deferred deletes if the callback runs a
    // message loop of its own.
    ++g_wndProcDepth;
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    --g_wndProcDepth;
    return 0;
  }
  if (!msg->hwnd) return 0;
  return WndSend(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return g_current.time; }
// Negative positions survive as 16-bit values: x = -5 is packed as 0xFFFB, which GET_X_LPARAM
// reads back as -5.
LONG GetMessagePos() { return MAKELONG(WORD(SHORT(g_current.pt.x)), WORD(SHORT(g_current.pt.y))); }

DWORD GetQueueStatus(UINT flags) {
  UINT kinds = 0;
  for (const MSG& m : g_posted) {
    if (m.message == WM_MOUSEMOVE)
      kinds |= QS_MOUSEMOVE;
    else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
      kinds |= QS_MOUSEBUTTON;
    else if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
      kinds |= QS_KEY;
    else
      kinds |= QS_POSTMESSAGE;
  }
  if (PaintFindDirty(nullptr)) kinds |= QS_PAINT;
  DWORD now = QueueNow();
  for (const Timer& t : g_timers)
    if (Due(t.due, now)) kinds |= QS_TIMER;
  kinds &= flags;
  return DWORD(MAKELONG(WORD(kinds), WORD(kinds)));
}

BOOL GetInputState() {
  ProcessQt(false);
  return std::any_of(g_posted.begin(), g_posted.end(),
                     [](const MSG& m) { return IsInput(m.message); });
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd && !WndFind(hwnd)) return 0;
  UINT elapse = std::max<UINT>(elapseMs, 10);  // the shortest interval a timer keeps
  for (Timer& t : g_timers) {
    // The same window and id re-arm the existing timer. A null window with id 0 names no timer, so
    // it adds a new one.
    if (t.hwnd == hwnd && t.id == id && (hwnd || id)) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = QueueNow() + elapse;
      return hwnd ? (id ? id : 1) : id;
    }
  }
  Timer t{hwnd, id, elapse, proc, QueueNow() + elapse};
  if (!hwnd) t.id = g_nextThreadTimer++;
  g_timers.push_back(t);
  QueueWake();
  // 0 would mean failure, so a window timer with id 0 is answered with 1, yet it is stored, ticks
  // and has to be killed as 0.
  return hwnd ? (id ? id : 1) : t.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto it = std::find_if(g_timers.begin(), g_timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == g_timers.end()) return FALSE;
  g_timers.erase(it);
  return TRUE;
}

bool kp::WndRunModalLoop(const bool* done) {
  MSG m;
  // The flag is looked at only between messages: if it is set while GetMessage waits, the loop
  // ends after the next message.
  while (!*done) {
    if (!GetMessage(&m, nullptr, 0, 0)) {
      // GetMessage used up the quit flag, so it is set again for the loop outside this one.
      PostQuitMessage(int(m.wParam));
      return false;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return true;
}
