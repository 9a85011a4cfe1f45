// Accelerator tables: keys typed into a window become WM_COMMAND in the message loop.
#include <gtest/gtest.h>

#include <vector>

#include "platform/menu.h"
#include "platform/testing/driver.h"
#include "platform/user.h"

namespace {

std::vector<WPARAM>& Commands() {
  static std::vector<WPARAM> c;
  return c;
}
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) Commands().push_back(w);
  return DefWindowProc(h, m, w, l);
}

class AccelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "KTestAccelOwner";
    RegisterClass(&wc);
    hwnd_ = CreateWindow("KTestAccelOwner", "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                         nullptr, nullptr, nullptr);
    SetFocus(hwnd_);
    table_ = LoadAccelerators(nullptr, MAKEINTRESOURCE(30001));
    ASSERT_NE(table_, nullptr);
    Commands().clear();
  }
  void TearDown() override {
    DestroyAcceleratorTable(table_);
    TestResetWindows();
  }
  // The program's main loop: accelerators first, then translation and dispatch.
  void Loop() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAccelerator(hwnd_, table_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  void Press(std::vector<int> keys) {
    for (int k : keys) TestInjectKey(hwnd_, k, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) TestInjectKey(hwnd_, *it, false);
    Loop();
  }
  HWND hwnd_ = nullptr;
  HACCEL table_ = nullptr;
};

TEST_F(AccelTest, KeysBecomeCommandsWithCodeOne) {
  struct Case {
    std::vector<int> keys;
    std::vector<WPARAM> commands;
  } cases[] = {
      {{VK_CONTROL, 'O'}, {MAKEWPARAM(30101, 1)}},              // "O", VIRTKEY, CONTROL
      {{'O'}, {}},                                              // no Ctrl: an ordinary key
      {{VK_CONTROL, VK_SHIFT, 'O'}, {}},                        // modifiers must match exactly
      {{VK_CONTROL, 'S'}, {MAKEWPARAM(30102, 1)}},              // "^S": the control character
      {{'X'}, {MAKEWPARAM(30105, 1)}},                          // "x": the character typed
      {{VK_SHIFT, 'X'}, {}},                                    // "X" is another character
      {{VK_MENU, VK_SHIFT, VK_F5}, {MAKEWPARAM(30110, 1)}},     // VK_F5, VIRTKEY, SHIFT, ALT
      {{VK_SHIFT, VK_F5}, {}},
      {{VK_CONTROL, 'B'}, {MAKEWPARAM(30111, 1)}},              // "^B", VIRTKEY
  };
  for (const auto& c : cases) {
    Commands().clear();
    Press(c.keys);
    EXPECT_EQ(Commands(), c.commands) << "keys starting " << c.keys.front() << ", " << c.keys.size() << " keys";
  }
}

TEST_F(AccelTest, TableHandlesAndMessagesThatAreNotKeys) {
  MSG paint{hwnd_, WM_PAINT, 'O', 0, 0, {}};
  EXPECT_EQ(TranslateAccelerator(hwnd_, table_, &paint), 0);
  ACCEL one{FVIRTKEY, VK_F2, 42};
  HACCEL own = CreateAcceleratorTable(&one, 1);
  MSG f2{hwnd_, WM_KEYDOWN, VK_F2, 0, 0, {}};
  EXPECT_EQ(TranslateAccelerator(hwnd_, own, &f2), 1);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(42, 1)}));
  EXPECT_TRUE(DestroyAcceleratorTable(own));
  EXPECT_FALSE(DestroyAcceleratorTable(own));
  EXPECT_EQ(TranslateAccelerator(hwnd_, own, &f2), 0) << "a destroyed table translates nothing";
  EXPECT_EQ(TranslateAccelerator(nullptr, table_, &f2), 0);
  EXPECT_EQ(LoadAccelerators(nullptr, MAKEINTRESOURCE(30999)), nullptr);
}

}  // namespace
