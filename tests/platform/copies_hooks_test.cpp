// Other copies' windows through the ordinary window calls. The other copy is played by the
// copies test executable.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/copies_support.h"

namespace {

using namespace copies_test;

// Checks that the ordinary window calls of this process also cover a window owned by a second
// process. The suite setup takes the copies test executable from the folder of the running one and
// passes it to StartCopies, which fills own_ and peerWindow_ before the test runs. The test then
// compares a GW_HWNDNEXT walk with EnumWindows and asks the found handle for its class, caption
// and instance.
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
  // The remote window comes last, after this process's own, and the GW_HWNDPREV check below relies
  // on that.
  EXPECT_EQ(walk.back(), peerWindow_);
  EXPECT_TRUE(std::none_of(walk.begin(), walk.end() - 1, [](HWND h) { return CopiesIsRemote(h); }));
  EXPECT_EQ(GetWindow(peerWindow_, GW_HWNDFIRST), walk.front());
  EXPECT_EQ(GetWindow(walk.front(), GW_HWNDLAST), peerWindow_);
  EXPECT_EQ(GetWindow(peerWindow_, GW_HWNDPREV), walk[walk.size() - 2]);

  std::vector<HWND> listed;
  // The vector travels through the LPARAM, and returning TRUE keeps the enumeration going.
  EnumWindows(
      [](HWND h, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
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

}  // namespace
