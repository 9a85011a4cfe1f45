// Test driver core over the window manager's own input and queue paths.
#include "platform/testing/driver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <map>

#include "platform/testing/driver_internal.h"
#include "platform/user.h"
#include "platform/window/window_internal.h"

using namespace kp;

// Call once per process, since installing the answers appends a test listener each time.
void TestInstallDriver() {
  kp::TestInstallAnswers();
  kp::TestInstallDialogs();
  kp::TestInstallCommonDialogs();
  kp::TestInstallPrint();
}

// Returns the exit code carried by WM_QUIT, or -1 when the queue has run dry or the limit is
// reached.
int TestPumpMessages() {
  // A procedure that never validates its window would be sent WM_PAINT for ever.
  constexpr int kLimit = 100000;
  MSG m;
  for (int n = 0; n < kLimit; ++n) {
    // An empty queue is not yet the end: Qt events still waiting may put new messages into it.
    // They are delivered and the queue is tried once more; a message found then goes on to be
    // dispatched below.
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents();
      if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return -1;
    }
    // Returns at once, so messages behind WM_QUIT are not dispatched by this call.
    if (m.message == WM_QUIT) return int(m.wParam);
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return -1;
}

void TestInjectMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
  InputPostMouse(hwnd, msg, x, y, keys, 0);
}

void TestInjectWheel(HWND hwnd, int x, int y, int delta, WPARAM keys) {
  InputPostMouse(hwnd, WM_MOUSEWHEEL, x, y, keys, delta);
}

void TestInjectKey(HWND hwnd, int vk, bool down) {
  // The high bit of GetAsyncKeyState tells that the key is down. With Alt held, F is sent with
  // `alt` true, while the Alt key itself never is.
  bool alt = (GetAsyncKeyState(VK_MENU) & 0x8000) && vk != VK_MENU;
  InputPostKey(hwnd, vk, down, alt, 0);
}

namespace {

int VkOfChar(unsigned char c) {
  // Virtual key codes of letters equal their capital ASCII codes: 'a' gives 97 - 97 + 65 = 65, the
  // A key.
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  switch (c) {
    case ' ': return VK_SPACE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\t': return VK_TAB;
    case '\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    case '.': return VK_OEM_PERIOD;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    default: return VK_OEM_2;  // any key: the character travels with it
  }
}

}  // namespace

void TestTypeChars(HWND hwnd, const std::string& text) {
  // Read as unsigned, so bytes above 127 do not turn negative.
  for (unsigned char c : text) {
    int vk = VkOfChar(c);
    // The Enter key produces a carriage return in Win32, so a newline in the text is sent as one.
    unsigned ch = c == '\n' ? '\r' : c;
    InputPostKey(hwnd, vk, true, false, ch);
    InputPostKey(hwnd, vk, false, false, 0);
  }
}

void TestDropFiles(HWND hwnd, const std::vector<std::string>& paths, POINT point) {
  WndDropFiles(hwnd, paths, point);
}

bool TestWidgetShown(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  QWidget* widget = w ? w->peer.data() : nullptr;
  // Only a top-level widget can be minimized, so the question goes to the window that contains
  // this one.
  return widget && widget->isVisible() && !widget->window()->isMinimized();
}

// Clicks the middle of the widget, (100, 20) for one of 200 by 40. The events go straight to the
// widget, so its handlers have run by the time this returns.
bool TestClickWidget(HWND hwnd) {
  WndRecord* w = WndFind(hwnd);
  QWidget* widget = w ? w->peer.data() : nullptr;
  if (!widget || !widget->isVisible() || !widget->isEnabled()) return false;
  QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Qt gives the buttons held after the event, so the release names the left button but holds
  // none.
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  // Handling the press may destroy the window and its widget, so the handle is looked up again
  // before the release.
  if (WndFind(hwnd)) QApplication::sendEvent(widget, &release);
  return true;
}

// Takes the smaller of client area and buffer in each direction, so no pixel is read outside the
// buffer. An unknown window gives the default image. Alpha is forced to opaque: 0x00123456 becomes
// 0xFF123456.
TestImage TestCaptureWindow(HWND hwnd) {
  TestImage img;
  WndRecord* w = WndFind(hwnd);
  if (!w) return img;
  RECT rc;
  GetClientRect(hwnd, &rc);
  img.width = std::min<int>(rc.right, w->buffer.width());
  img.height = std::min<int>(rc.bottom, w->buffer.height());
  img.pixels.resize(size_t(img.width) * size_t(img.height));
  for (int y = 0; y < img.height; ++y) {
    auto* line = reinterpret_cast<const std::uint32_t*>(w->buffer.constScanLine(y));
    for (int x = 0; x < img.width; ++x)
      img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = line[x] | 0xFF000000u;
  }
  return img;
}

namespace {

// The vectors belong to the caller and must stay alive while calls can still be recorded into
// them.
std::map<HWND, std::vector<GdiCall>*> g_recording;

void InstallRecorder() {
  // The window is looked up each time the hook runs, so starting or stopping a recording takes
  // effect without changing the hook.
  WndSetDcHook([](HWND hwnd, HDC dc) {
    auto it = g_recording.find(hwnd);
    if (it == g_recording.end()) return;
    std::vector<GdiCall>* into = it->second;
    GdiSetCallSink(dc, [into](const GdiCall& c) { into->push_back(c); });
  });
}

}  // namespace

void TestRecordWindow(HWND hwnd, std::vector<GdiCall>* calls) {
  // Recording a window again replaces its vector; the earlier one is not cleared.
  g_recording[hwnd] = calls;
  InstallRecorder();
}

void TestStopRecordingWindow(HWND hwnd) { g_recording.erase(hwnd); }

void TestAdvanceClock(DWORD ms) { QueueAdvanceClock(ms); }

void TestResetWindows() {
  // Cleared as well, so that a later window with the same handle value does not record into an old
  // test's vector.
  g_recording.clear();
  WndResetForTests();
}
