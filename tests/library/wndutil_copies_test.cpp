// The window utilities that work on every copy's windows of one class, and copy data sent to
// other copies. The other copy is played by the platform's copies test executable.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/wndutil.h"
#include "tests/platform/copies_support.h"

namespace {

using namespace copies_test;

class WndUtilCopiesTest : public TwoCopiesTest {
 protected:
  static void SetUpTestSuite() {
    auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    StartCopies((dir / "platform_copies_test").string());
  }
};

TEST_F(WndUtilCopiesTest, WindowsOfOneClassAreTiledAndSizedAcrossCopies) {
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

TEST_F(WndUtilCopiesTest, CopyDataIsBroadcastToTheOtherCopyAndAnswered) {
  EXPECT_EQ(WndBroadcastCopyData(own_, 3, "id", 3), 1);
  ASSERT_EQ(g_received.size(), 1u);  // its acknowledgement, sent while we waited
  EXPECT_EQ(g_received[0].sender, peerWindow_);
  const std::int32_t size[2] = {640, 480};
  EXPECT_EQ(WndSendCopyData(peerWindow_, own_, 2, size, 8),
            Digest(2, std::string(reinterpret_cast<const char*>(size), 8)));
  EXPECT_EQ(SendMessage(peerWindow_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
}

}  // namespace
