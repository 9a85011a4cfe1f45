// Tests of the colour-table editor: ramps, reversing, the palette's colour list, the picker grid.
#include <gtest/gtest.h>

#include <vector>

#include "library/clredit_calc.h"

namespace {

std::vector<COLORREF> Ramp(COLORREF top, COLORREF bottom, int n) {
  std::vector<COLORREF> out(n);
  ClrRampColours(top, bottom, n, out.data());
  return out;
}

TEST(ClrEditRamp, SpreadsChannelsRoundingHalvesUp) {
  struct Case {
    COLORREF top, bottom;
    int n;
    std::vector<COLORREF> expected;
  } cases[] = {
      {RGB(255, 0, 0), RGB(255, 255, 0), 3, {RGB(255, 0, 0), RGB(255, 128, 0), RGB(255, 255, 0)}},
      {RGB(0, 200, 10), RGB(100, 0, 10), 5,
       {RGB(0, 200, 10), RGB(25, 150, 10), RGB(50, 100, 10), RGB(75, 50, 10), RGB(100, 0, 10)}},
      {RGB(255, 255, 255), RGB(0, 0, 0), 2, {RGB(255, 255, 255), RGB(0, 0, 0)}},
      // one item: the top colour, not a division by zero
      {RGB(10, 20, 30), RGB(40, 50, 60), 1, {RGB(10, 20, 30)}},
      {COLORREF(-1), COLORREF(-1), 2, {COLORREF(-1), COLORREF(-1)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ramp(c.top, c.bottom, c.n), c.expected) << c.n;
}

TEST(ClrEditSwap, ReversesSelectedColours) {
  std::vector<COLORREF> odd = {1, 2, 3, 4, 5}, even = {1, 2, 3, 4}, one = {7};
  ClrReverseColours(odd.data(), 5);
  ClrReverseColours(even.data(), 4);
  ClrReverseColours(one.data(), 1);
  EXPECT_EQ(odd, (std::vector<COLORREF>{5, 4, 3, 2, 1}));
  EXPECT_EQ(even, (std::vector<COLORREF>{4, 3, 2, 1}));
  EXPECT_EQ(one, std::vector<COLORREF>{7});
}

TEST(ClrEditPalette, DistinctColoursThenRampEnds) {
  COLORREF list[] = {RGB(1, 2, 3), COLORREF(-1), RGB(1, 2, 3), RGB(255, 255, 255), RGB(255, 0, 0)};
  COLORREF out[256];
  int n = ClrDistinctColours(list, 5, RGB(255, 0, 0), RGB(255, 255, 0), out, 256);
  EXPECT_EQ(std::vector<COLORREF>(out, out + n),
            (std::vector<COLORREF>{RGB(1, 2, 3), RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 255, 0)}));

  std::vector<COLORREF> many(300);
  for (int i = 0; i < 300; ++i) many[i] = RGB(i % 256, i / 256, 0);
  EXPECT_EQ(ClrDistinctColours(many.data(), 300, RGB(9, 9, 9), RGB(8, 8, 8), out, 256), 256);
  EXPECT_EQ(out[255], RGB(255, 0, 0));
  EXPECT_EQ(ClrDistinctColours(many.data(), 255, RGB(9, 9, 9), RGB(8, 8, 8), out, 256), 256);
  EXPECT_EQ(out[255], RGB(9, 9, 9));
}

TEST(ClrPickerGrid, ColumnsRowsAndCells) {
  ClrGrid g = ClrPickerGrid(216, -1, 200, 100);
  EXPECT_EQ(g.columns, 20);
  EXPECT_EQ(g.rows, 11);
  RECT last = ClrPickerCell(g, 215, 200, 100);
  EXPECT_EQ(last.left, 150);  // column 15 of the 11th row
  EXPECT_EQ(last.right, 160);
  EXPECT_EQ(last.top, 91);
  EXPECT_EQ(last.bottom, 100);
  RECT tail = ClrPickerTail(g, 216, 200, 100);
  EXPECT_EQ(tail.left, 160);
  EXPECT_EQ(tail.right, 200);
  EXPECT_EQ(tail.top, 91);

  g = ClrPickerGrid(16, 4, 200, 100);  // a fixed hint wins
  EXPECT_EQ(g.columns, 4);
  EXPECT_EQ(g.rows, 4);
  EXPECT_EQ(ClrPickerTail(g, 16, 200, 100).right, 0);
}

TEST(ClrPickerGrid, DegenerateSizesStayFinite) {
  for (auto [n, w, h] : {std::tuple{0, 200, 100}, {216, 200, 0}, {216, 0, 100}, {1, 1, 10000}}) {
    ClrGrid g = ClrPickerGrid(n, 0, w, h);
    EXPECT_GE(g.columns, 1);
    EXPECT_EQ(g.rows, n == 0 ? 0 : (n + g.columns - 1) / g.columns);
    EXPECT_EQ(ClrPickerHitTest(g, n, 0, 0, w, h), n > 0 && w > 0 && h > 0 ? 0 : -1);
    RECT cell = ClrPickerCell(g, 0, w, h);
    EXPECT_LE(cell.left, cell.right);
  }
}

TEST(ClrPickerGrid, HitTest) {
  ClrGrid g = ClrPickerGrid(216, -1, 200, 100);
  EXPECT_EQ(ClrPickerHitTest(g, 216, 0, 0, 200, 100), 0);
  EXPECT_EQ(ClrPickerHitTest(g, 216, 199, 0, 200, 100), 19);
  EXPECT_EQ(ClrPickerHitTest(g, 216, 155, 95, 200, 100), 215);
  EXPECT_EQ(ClrPickerHitTest(g, 216, 165, 95, 200, 100), -1);  // the hatched rest
  EXPECT_EQ(ClrPickerHitTest(g, 216, 200, 5, 200, 100), -1);   // past the right edge
  EXPECT_EQ(ClrPickerHitTest(g, 216, -3, 5, 200, 100), -1);
}

}  // namespace
