// A window class that logs every message it receives (a test may answer some itself), and a
// fixture with top-level and child windows of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/user.h"

// Records the traffic of windows so that a test can check which messages arrived and in what
// order. A window of either class sends its messages to one procedure, which appends them to a
// shared log and then lets a test's handler or the default procedure answer. Log and handlers are
// process-wide statics, so the fixture empties them before a test and the queries filter the log
// by window or by message.
struct SeenMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message reaching the class procedure is logged; a test may answer some itself.
struct WindowLog {
  static std::vector<SeenMessage>& Seen() {
    static std::vector<SeenMessage> seen;
    return seen;
  }
  static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& Handlers() {
    static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> handlers;
    return handlers;
  }
  // The message is logged before it is answered, so a handler already finds it in Seen(). A
  // handler's result replaces DefWindowProc altogether. It must not erase its own entry while it
  // runs, as that would destroy the function being called.
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Seen().push_back({h, m, w, l});
    auto it = Handlers().find(m);
    if (it != Handlers().end()) return it->second(h, w, l);
    return DefWindowProc(h, m, w, l);
  }
  static std::vector<UINT> MessagesOf(HWND h) {
    std::vector<UINT> out;
    for (const SeenMessage& s : Seen())
      if (s.hwnd == h) out.push_back(s.msg);
    return out;
  }
  static std::vector<SeenMessage> Only(UINT msg) {
    std::vector<SeenMessage> out;
    for (const SeenMessage& s : Seen())
      if (s.msg == msg) out.push_back(s);
    return out;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "KTestLog";
  static constexpr const char* kDblClass = "KTestLogDbl";
  void SetUp() override {
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowLog::Proc;
    wc.cbWndExtra = 8;
    // A system colour given as a class brush is its index plus one, which keeps colour 0 apart
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kDblClass;
    RegisterClass(&wc);
    WindowLog::Seen().clear();
    WindowLog::Handlers().clear();
  }
  void TearDown() override {
    // The windows go first, while the handlers a test installed are still in place.
    TestResetWindows();
    WindowLog::Handlers().clear();
  }
  HWND TopLevel(int x = 10, int y = 20, int cx = 300, int cy = 200,
                DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateWindow(kClass, "Top", style | WS_VISIBLE, x, y, cx, cy, nullptr, nullptr, nullptr,
                        nullptr);
  }
  HWND Child(HWND parent, int id, int x, int y, int cx, int cy, DWORD style = 0) {
    return CreateWindow(kClass, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(std::uintptr_t(id)), nullptr, nullptr);
  }
};
