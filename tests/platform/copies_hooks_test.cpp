// Other copies' windows through the ordinary window calls, and the window utilities that work
// on every copy's windows of one class. The other copy is played by the copies test executable.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/wndutil.h"
#include "tests/platform/copies_support.h"

namespace {

using namespace copies_test;

class CopiesHooksTest : public TwoCopiesTest {
 protected:
  static void SetUpTestSuite() {
    auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    StartCopies((dir / "platform_copies_test").string());
  }
};

TEST_F(CopiesHooksTest, TopLevelWalkReachesTheOtherCopyAfterOurOwnWindows) {
  std::vector<HWND> walk;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) walk.push_back(h);
  ASSERT_GE(walk.size(), 2u);
  EXPECT_EQ(walk.back(), peerWindow_);
  EXPECT_TRUE(std::none_of(walk.begin(), walk.end() - 1, [](HWND h) { return CopiesIsRemote(h); }));
  EXPECT_EQ(GetWindow(peerWindow_, GW_HWNDFIRST), walk.front());
  EXPECT_EQ(GetWindow(walk.front(), GW_HWNDLAST), peerWindow_);
  EXPECT_EQ(GetWindow(peerWindow_, GW_HWNDPREV), walk[walk.size() - 2]);

  std::vector<HWND> listed;
  EnumWindows([](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
              reinterpret_cast<LPARAM>(&listed));
  EXPECT_EQ(listed, walk);

  char text[64];
  EXPECT_GT(GetClassName(peerWindow_, text, sizeof text), 0);
  EXPECT_STREQ(text, kClass);
  EXPECT_EQ(GetWindowTextLength(peerWindow_), 6);
  GetWindowText(peerWindow_, text, sizeof text);
  EXPECT_STREQ(text, "Copy B");
  EXPECT_TRUE(IsWindow(peerWindow_));
  EXPECT_TRUE(IsWindowVisible(peerWindow_));
  EXPECT_NE(GetWindowLongPtr(peerWindow_, GWL_HINSTANCE), GetWindowLongPtr(own_, GWL_HINSTANCE));
  EXPECT_EQ(FindWindow(kClass, "Copy B"), peerWindow_);
  EXPECT_EQ(FindWindow(nullptr, "Copy B"), peerWindow_);
}

TEST_F(CopiesHooksTest, WindowsOfOneClassAreTiledAndSizedAcrossCopies) {
  EXPECT_EQ(WndTileClass(nullptr, nullptr, kClass, TRUE, FALSE), 2);
  ShowWindow(peerWindow_, SW_SHOWMAXIMIZED);
  ASSERT_EQ(WndTileClass(nullptr, nullptr, kClass, TRUE, TRUE), 2);
  EXPECT_FALSE(IsZoomed(peerWindow_));  // restored before it was placed
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  auto rectOf = [](HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  int x = MulDiv(1, width, 2);
  EXPECT_EQ(rectOf(own_), (std::vector<LONG>{0, 0, width / 2, height}));
  EXPECT_EQ(rectOf(peerWindow_), (std::vector<LONG>{x, 0, x + width / 2, height}));

  SIZE size;
  size.cx = 250;
  EXPECT_EQ(WndSizeClass(own_, nullptr, &size), 2);
  EXPECT_EQ(rectOf(own_), (std::vector<LONG>{0, 0, 250, height}));
  EXPECT_EQ(rectOf(peerWindow_), (std::vector<LONG>{x, 0, x + 250, height}));

  ShowWindow(peerWindow_, SW_MINIMIZE);
  EXPECT_EQ(WndTileClass(nullptr, nullptr, kClass, TRUE, FALSE), 1);  // minimised ones are left out
  ShowWindow(peerWindow_, SW_RESTORE);
}

TEST_F(CopiesHooksTest, CopyDataIsBroadcastToTheOtherCopyAndAnswered) {
  EXPECT_EQ(WndBroadcastCopyData(own_, 3, "id", 3), 1);
  ASSERT_EQ(g_received.size(), 1u);  // its acknowledgement, sent while we waited
  EXPECT_EQ(g_received[0].sender, peerWindow_);
  const std::int32_t size[2] = {640, 480};
  EXPECT_EQ(WndSendCopyData(peerWindow_, own_, 2, size, 8),
            Digest(2, std::string(reinterpret_cast<const char*>(size), 8)));
  EXPECT_EQ(SendMessage(peerWindow_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
}

}  // namespace
