// A top-level window standing in for the parent of controls: it logs what controls tell their
// parent (commands, owner drawing and measuring, scrolling) and a test may answer any message
// itself. The window classes of the controls are registered with it.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/user.h"

class ControlParent {
 public:
  explicit ControlParent(const char* caption = "Controls", int width = 400, int height = 300) {
    ControlsRegisterClasses();
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.cbWndExtra = sizeof(ControlParent*);
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    hwnd = CreateWindow(kClass, caption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                        nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
  }
  ~ControlParent() {
    if (IsWindow(hwnd)) SetWindowLongPtr(hwnd, 0, 0);
  }
  ControlParent(const ControlParent&) = delete;
  ControlParent& operator=(const ControlParent&) = delete;

  // A child control of class `cls` with the id, at the rectangle.
  HWND Child(const char* cls, DWORD style, int id, int x, int y, int cx, int cy,
             const char* text = "") const {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd,
                        reinterpret_cast<HMENU>(std::intptr_t(id)), nullptr, nullptr);
  }
  // How often control `id` sent notification `code` (any id when id is -1).
  int Count(int id, int code) const {
    int n = 0;
    for (const auto& c : commands) n += (id == -1 || c.first == id) && c.second == code;
    return n;
  }

  HWND hwnd = nullptr;
  std::vector<std::pair<int, int>> commands;  // WM_COMMAND: id and notification code
  std::vector<DRAWITEMSTRUCT> draws;          // WM_DRAWITEM, as sent
  std::vector<std::pair<UINT, WPARAM>> scrolls;
  int measures = 0;
  // Answers of the test's own, after the message was logged.
  std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> answers;

 private:
  static constexpr const char* kClass = "KTestControlParent";

  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ControlParent*>(GetWindowLongPtr(h, 0));
    if (!self) return DefWindowProc(h, msg, wParam, lParam);
    switch (msg) {
      case WM_COMMAND:
        self->commands.push_back(
            {GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam)});
        break;
      case WM_DRAWITEM: self->draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); break;
      case WM_MEASUREITEM: ++self->measures; break;
      case WM_HSCROLL:
      case WM_VSCROLL: self->scrolls.push_back({msg, wParam}); break;
      default: break;
    }
    auto it = self->answers.find(msg);
    if (it != self->answers.end()) return it->second(h, wParam, lParam);
    switch (msg) {
      case WM_COMMAND:
      case WM_HSCROLL:
      case WM_VSCROLL: return 0;
      case WM_DRAWITEM:
      case WM_MEASUREITEM: return TRUE;
      default: return DefWindowProc(h, msg, wParam, lParam);
    }
  }
};
