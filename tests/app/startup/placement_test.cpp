// Window placement over a given work area: "-ws=", "-wa=", "-aws=" and the pending move.
#include "app/startup/placement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/messages.h"
#include "platform/user.h"

namespace {

// Width and height differ, so swapped axes would show; one percent is 10 units across and 8 down.
const RECT kArea{0, 0, 1000, 800};

struct Result {
  int x, y, cx, cy, show;
};

// Parser results are ignored on purpose: a refused option leaves the placement as it was, and the
// returned rectangle then shows the fallback.
Result Place(const char* size, const char* aspect = nullptr, const char* rect = nullptr,
             const RECT& area = kArea) {
  WindowPlacement p;
  PlacementInit(&p);
  if (size) PlacementParseSize(&p, size);
  if (aspect) PlacementParseAspect(&p, aspect);
  if (rect) PlacementParseRect(&p, rect);
  POINT at;
  SIZE extent;
  int show = 0;
  GetInitialWindowRect(&p, &at, &extent, &show, &area);
  // A parsed size sets the pending flag. Working out the initial rectangle must clear it, or the
  // same placement would be applied a second time later.
  if (!p.explicitRect) {
    EXPECT_EQ(p.pending, 0);
  }
  return {int(at.x), int(at.y), int(extent.cx), int(extent.cy), show};
}

void Expect(const Result& r, const Result& e, const char* what) {
  EXPECT_EQ(r.x, e.x) << what;
  EXPECT_EQ(r.y, e.y) << what;
  EXPECT_EQ(r.cx, e.cx) << what;
  EXPECT_EQ(r.cy, e.cy) << what;
  EXPECT_EQ(r.show, e.show) << what;
}

TEST(Placement, Defaults) {
  WindowPlacement p;
  // A wrong value put in first, so that the 6 below can only come from PlacementInit.
  p.margin = 40;
  PlacementInit(&p);
  EXPECT_EQ(p.margin, 6);
  EXPECT_FLOAT_EQ(p.alignX, 0.5f);
  EXPECT_EQ(p.showCommand, SW_SHOWNORMAL);
  EXPECT_EQ(p.explicitRect, 0);
  // The margin is a percentage per side: 6 % of 1000 is 60 and of 800 is 48, which leaves 880 by
  // 704.
  Expect(Place(nullptr), {60, 48, 880, 704, SW_SHOWNORMAL}, "no option");
}

TEST(Placement, SizeAlignmentAndShowCommand) {
  struct Case {
    const char* size;
    // A leading minus gives a normal window, no minus a maximised one. The letters, in either
    // order or case, share out the space left over: "-80BR" leaves 200 by 160, all of it put left
    // and above; "-50lm" leaves 400 in height, half of it above.
    Result expected;
  } cases[] = {
      {"80", {100, 80, 800, 640, SW_SHOWMAXIMIZED}},   // maximised, restored to 80 %
      {"-80BR", {200, 160, 800, 640, SW_SHOWNORMAL}},  // bottom right
      {"-80RB", {200, 160, 800, 640, SW_SHOWNORMAL}},
      {"-50LT", {0, 0, 500, 400, SW_SHOWNORMAL}},
      {"-50lm", {0, 200, 500, 400, SW_SHOWNORMAL}},
      {"3", {60, 48, 880, 704, SW_SHOWMAXIMIZED}},  // out of 5..100: 88 %
      {"150", {60, 48, 880, 704, SW_SHOWMAXIMIZED}},
      {"-100", {0, 0, 1000, 800, SW_SHOWNORMAL}},
      {"-81", {90, 72, 820, 656, SW_SHOWNORMAL}},  // margin (100 - 81) / 2 = 9
  };
  for (const Case& c : cases) Expect(Place(c.size), c.expected, c.size);
}

TEST(Placement, AspectAndItsLimits) {
  // The aspect is height over width: 900 * 0.5 = 450, centred at (800 - 450) / 2 = 175. With
  // aspect 2 the height would be 1800, so it becomes 800 and the width 400.
  Expect(Place("-90", "0.5"), {50, 175, 900, 450, SW_SHOWNORMAL}, "half as high as wide");
  // Taller than the work area: shrunk to fit, keeping the aspect, instead of going off screen.
  Expect(Place("-90", "2"), {300, 0, 400, 800, SW_SHOWNORMAL}, "aspect 2");
  Expect(Place("-90", "x"), {50, 40, 900, 720, SW_SHOWNORMAL}, "unreadable aspect");
  Expect(Place("-90", "-1"), {50, 40, 900, 720, SW_SHOWNORMAL}, "negative aspect");
  // An aspect whose height no int holds is refused like any aspect beyond 100.
  std::ifstream huge(std::string(KESTROV_TEST_DATA) + "/placement/aspect-beyond-int.txt");
  std::string aspect;
  std::getline(huge, aspect);
  Expect(Place("-90", aspect.c_str()), {50, 40, 900, 720, SW_SHOWNORMAL}, "aspect beyond an int");
}

TEST(Placement, ExplicitRectangle) {
  // Right and bottom are inclusive: 639 - 0 + 1 = 640. Size and alignment are ignored.
  Expect(Place("-50BR", nullptr, "0:0:639:479"), {0, 0, 640, 480, SW_SHOWNORMAL}, "-aws wins");
  Expect(Place("80", nullptr, "10:20:30"), {100, 80, 800, 640, SW_SHOWMAXIMIZED}, "three numbers");
  Expect(Place(nullptr, nullptr, "100:100:50:50"), {60, 48, 880, 704, SW_SHOWNORMAL}, "inverted");
  // 16-bit co-ordinates: a larger one is refused, not wrapped to a window off the screen.
  Expect(Place(nullptr, nullptr, "0:0:40000:479"), {60, 48, 880, 704, SW_SHOWNORMAL}, "too wide");
  // Both 16-bit limits at once: 32767 + 32768 + 1 = 65536, an extent that itself no longer fits 16
  // bits.
  Expect(Place(nullptr, nullptr, "-32768:0:32767:479"), {-32768, 0, 65536, 480, SW_SHOWNORMAL},
         "widest");
  WindowPlacement p;
  PlacementInit(&p);
  ASSERT_TRUE(PlacementParseRect(&p, "0:0:639:479"));
  EXPECT_FALSE(PlacementParseRect(&p, "0:0:639"));  // a refused one keeps the last good one
  EXPECT_EQ(p.explicitRect, 1);
  EXPECT_EQ(p.rect[2], 639);
}

TEST(Placement, WorkAreaOffsetAndPendingFlag) {
  RECT area{100, 30, 1100, 830};
  // The area's origin is added after alignment: 100 + (1000 - 500) = 600, and the top stays at 30.
  Expect(Place("-50RT", nullptr, nullptr, area), {600, 30, 500, 400, SW_SHOWNORMAL}, "offset");
  WindowPlacement p;
  PlacementInit(&p);
  PlacementParseSize(&p, "-60");
  EXPECT_EQ(p.pending, 1);
  EXPECT_FALSE(PlacementParseSize(&p, "big"));  // refused: nothing changes
  EXPECT_EQ(p.pending, 1);
  // Still (100 - 60) / 2 from "-60".
  EXPECT_EQ(p.margin, 20);
}

TEST(Placement, PendingMoveAppliesOnce) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "KestrovPlacementTest";
  RegisterClass(&wc);
  HWND window = CreateWindow("KestrovPlacementTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  WindowPlacement p;
  PlacementInit(&p);
  // Nothing was parsed yet, so there is no move to make.
  EXPECT_EQ(ApplyPendingPlacement(&p, window), 0);
  PlacementParseSize(&p, "-50LT");
  EXPECT_NE(ApplyPendingPlacement(&p, window), 0);
  EXPECT_EQ(p.pending, 0);
  // The real work area varies by machine, so the expected values are derived from it.
  RECT area = PlacementGetWorkArea();
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, area.left);
  EXPECT_EQ(r.top, area.top);
  EXPECT_EQ(r.right - r.left, (area.right - area.left) / 2);
  EXPECT_EQ(ApplyPendingPlacement(&p, window), 0);
  DestroyWindow(window);
}

}  // namespace
