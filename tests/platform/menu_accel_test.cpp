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
std::vector<UINT>& Messages() {
  static std::vector<UINT> m;
  return m;
}
bool g_greyOpen = false;  // the window greys "Open" whenever its popup is set up
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) Commands().push_back(w);
  if (m == WM_COMMAND || m == WM_INITMENU || m == WM_INITMENUPOPUP) Messages().push_back(m);
  if (m == WM_INITMENUPOPUP)
    EnableMenuItem(reinterpret_cast<HMENU>(w), 30101,
                   MF_BYCOMMAND | (g_greyOpen ? MF_GRAYED : MF_ENABLED));
  return DefWindowProc(h, m, w, l);
}

class AccelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "KTestAccelOwner";
    RegisterClass(&wc);
    hwnd_ = CreateWindow("KTestAccelOwner", "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                         100, nullptr, nullptr, nullptr, nullptr);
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
      {{VK_CONTROL, 'O'}, {MAKEWPARAM(30101, 1)}},           // "O", VIRTKEY, CONTROL
      {{'O'}, {}},                                           // no Ctrl: an ordinary key
      {{VK_CONTROL, VK_SHIFT, 'O'}, {}},                     // modifiers must match exactly
      {{VK_CONTROL, 'S'}, {MAKEWPARAM(30102, 1)}},           // "^S": the control character
      {{'X'}, {MAKEWPARAM(30105, 1)}},                       // "x": the character typed
      {{VK_SHIFT, 'X'}, {}},                                 // "X" is another character
      {{VK_MENU, VK_SHIFT, VK_F5}, {MAKEWPARAM(30110, 1)}},  // VK_F5, VIRTKEY, SHIFT, ALT
      {{VK_SHIFT, VK_F5}, {}},
      {{VK_CONTROL, 'B'}, {MAKEWPARAM(30111, 1)}},  // "^B", VIRTKEY
  };
  for (const auto& c : cases) {
    Commands().clear();
    Press(c.keys);
    EXPECT_EQ(Commands(), c.commands)
        << "keys starting " << c.keys.front() << ", " << c.keys.size() << " keys";
  }
}

TEST_F(AccelTest, MenuItemsAreSetUpFirstAndGreyedOnesSendNothing) {
  SetMenu(hwnd_, LoadMenu(nullptr, MAKEINTRESOURCE(30000)));
  Messages().clear();
  g_greyOpen = false;
  Press({VK_CONTROL, 'O'});
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}));

  g_greyOpen = true;  // as the map greys its commands while they cannot run
  Commands().clear();
  MSG key{hwnd_, WM_KEYDOWN, 'O', 0, 0, {}};
  TestInjectKey(hwnd_, VK_CONTROL, true);
  Loop();
  EXPECT_EQ(TranslateAccelerator(hwnd_, table_, &key), 1) << "the key is still taken";
  EXPECT_TRUE(Commands().empty());

  // "^B" is "Two", inactive in the nested popup "Recent": both popups are set up, no command.
  Messages().clear();
  Press({'B'});
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP}));
  TestInjectKey(hwnd_, VK_CONTROL, false);
  Loop();

  // A command that is no item of the menu needs no setting up.
  ACCEL f2{FVIRTKEY, VK_F2, 42};
  HACCEL own = CreateAcceleratorTable(&f2, 1);
  MSG press{hwnd_, WM_KEYDOWN, VK_F2, 0, 0, {}};
  Messages().clear();
  EXPECT_EQ(TranslateAccelerator(hwnd_, own, &press), 1);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_COMMAND}));
  DestroyAcceleratorTable(own);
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
