// Point symbols, arrows and the drawing-style selector: the geometry in both y directions, and
// the pixels drawn into a memory bitmap.
#include "library/symbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/colour.h"
#include "library/drawstyle.h"
#include "library/linestyle.h"
#include "library/patterns.h"
#include "library/symbols_items.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/user.h"

namespace {

// Checks symbol and arrow outlines as plain numbers, then draws them into a 140 x 100 memory
// bitmap and reads single pixels back. The geometry tests pass a yDown flag and compare the points
// for y growing downwards and upwards. The pixel tests share the SymbolPixels fixture, which owns
// the DC and the bitmap, and several of them clear to red so that untouched pixels stand out.
// Drawing styles go through select, draw and restore in that order, and the owner-draw tests hand
// a filled DRAWITEMSTRUCT straight to the drawing functions without a control behind it.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The corners lie on the circle of radius 10 at 45 degrees, so half a side is 10 * cos 45 = 7.07.
// The fifth point repeats the first and closes the outline.
TEST(SymbolGeometry, SquareHasAxisParallelSides) {
  POINT p[kSymMaxVertices];
  ASSERT_EQ(SymSymbolVertices(kSymSquare, {100, 100}, 10, 0.0f, true, p), 5);
  EXPECT_EQ(p[0].y, p[1].y);
  EXPECT_EQ(p[1].x, p[2].x);
  EXPECT_EQ(p[2].y, p[3].y);
  EXPECT_EQ(p[3].x, p[0].x);
  EXPECT_EQ(p[4].x, p[0].x);
  EXPECT_EQ(p[4].y, p[0].y);
  EXPECT_EQ(p[0].x, 107);  // int(7.07 + 100 + 0.5)
}

// Four points are three corners and the first one again. Point 0 is the apex, and points 1 and 2
// are the ends of the base.
TEST(SymbolGeometry, TrianglePointsUpInBothDirections) {
  POINT down[kSymMaxVertices], up[kSymMaxVertices];
  ASSERT_EQ(SymSymbolVertices(kSymTriangle, {0, 0}, 10, 0.0f, true, down), 4);
  ASSERT_EQ(SymSymbolVertices(kSymTriangle, {0, 0}, 10, 0.0f, false, up), 4);
  // On the screen y grows downwards: the apex has the smallest y; on paper the largest.
  EXPECT_EQ(down[0].x, 0);
  EXPECT_LT(down[0].y, down[1].y);
  EXPECT_EQ(down[1].y, down[2].y);
  EXPECT_EQ(up[0].x, 0);
  // A positive coordinate rounds exactly, int(10 + 0.5) = 10, while a negative one is cut towards
  // zero, so the two directions are not perfect mirror images.
  EXPECT_EQ(up[0].y, 10);
  EXPECT_GT(up[0].y, up[1].y);
  EXPECT_EQ(up[1].y, up[2].y);
  // Turned by 90 degrees counter-clockwise the apex points left in both.
  SymSymbolVertices(kSymTriangle, {0, 0}, 10, 90.0f, true, down);
  SymSymbolVertices(kSymTriangle, {0, 0}, 10, 90.0f, false, up);
  EXPECT_EQ(down[0].x, -9);  // int(-10 + 0.5): truncated towards zero
  EXPECT_EQ(up[0].x, -9);
}

// Eleven points are five tips and five notches in turn, then the first tip again: even indexes lie
// on the outer radius, odd ones on the inner. The radius of 1000 keeps coordinate rounding small
// beside the ratio under test, and the tolerances absorb what is left of it.
TEST(SymbolGeometry, StarInnerRadiusAndPlus) {
  POINT p[kSymMaxVertices];
  ASSERT_EQ(SymSymbolVertices(kSymStar, {0, 0}, 1000, 0.0f, false, p), 11);
  EXPECT_NEAR(std::hypot(p[1].x, p[1].y), 381.966, 1.0);
  EXPECT_NEAR(std::hypot(p[2].x, p[2].y), 1000, 1.5);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 1000);
  // The inner radius is the outer one times sin 18 / cos 36 = 0.309 / 0.809 = 0.382, which gives
  // the 381.966 expected above for 1000.
  EXPECT_NEAR(10 * std::sin(18 * M_PI / 180) / std::cos(36 * M_PI / 180), 3.82, 0.005);
  // Points 0 and 2 are the right and left ends of the horizontal stroke.
  ASSERT_EQ(SymSymbolVertices(kSymPlus, {5, 5}, 10, 0.0f, true, p), 5);
  EXPECT_EQ(p[0].x, 15);
  EXPECT_EQ(p[0].y, 5);
  EXPECT_EQ(p[2].x, -4);  // int(-10 + 5 + 0.5)
  // A circle has no corners, so the count is 0 and a caller must draw it some other way than as a
  // polygon.
  EXPECT_EQ(SymSymbolVertices(kSymCircle, {0, 0}, 10, 0.0f, true, p), 0);
}

// One arrow and where its two ends must land. Both points are offsets from the anchor, given in
// the y direction that the case itself uses.
struct ArrowCase {
  // Says which part of the shaft sits on the anchor: 1 the tail, 2 the middle, 3 the tip. The -2
  // case expects the same ends as 2.
  int kind;
  bool yDown;
  // Degrees counter-clockwise as seen by the viewer, so at 90 the tip has y +20 when y grows
  // upwards and -20 when it grows downwards.
  float angle;
  POINT tail;  // point 0
  POINT tip;   // point 3
};

// Size 10 as a symbol: length 20, head 8 long at 30 degrees, back edge at 45 degrees.
TEST(SymbolGeometry, ArrowKindsAndDirections) {
  const ArrowCase cases[] = {
      {1, false, 0, {0, 0}, {20, 0}},   {1, true, 0, {0, 0}, {20, 0}},
      {3, false, 0, {20, 0}, {0, 0}},   {3, true, 0, {20, 0}, {0, 0}},
      {2, false, 0, {-10, 0}, {10, 0}}, {-2, true, 0, {-10, 0}, {10, 0}},
      {1, false, 90, {0, 0}, {0, 20}},  {1, true, 90, {0, 0}, {0, -20}},
      {3, true, 90, {0, -20}, {0, 0}},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.yDown ? " down " : " up ") + std::to_string(c.angle));
    // The outline runs from the tail (0) to the notch (1), round the head by one barb (2), the tip
    // (3) and the other barb (4), and back to the notch (5).
    POINT p[6];
    // Starts at a value that the check below rejects, so a call that leaves the radius unset
    // fails.
    int radius = -1;
    SymArrowPoints({100, 200}, c.kind, 20, c.angle, 8, 30.0f, 45.0f, c.yDown, p, &radius);
    EXPECT_EQ(p[0].x - 100, c.tail.x);
    EXPECT_EQ(p[0].y - 200, c.tail.y);
    EXPECT_EQ(p[3].x - 100, c.tip.x);
    EXPECT_EQ(p[3].y - 200, c.tip.y);
    // The 4 is half the width of the head, 8 * sin 30.
    EXPECT_EQ(radius, 1);  // int(4 / 4)
    EXPECT_EQ(p[1].x, p[5].x);
    EXPECT_EQ(p[1].y, p[5].y);
  }
  // The head at angle 0: back-edge notch 6.93 - 4 = 2.93 before the tip.
  POINT p[6];
  int radius;
  SymArrowPoints({0, 0}, 1, 20, 0.0f, 8, 30.0f, 45.0f, false, p, &radius);
  // The head reaches 8 * cos 30 = 6.93 back from the tip at 20, so the barbs are at 13.07. The
  // back edge runs forward again by 4 / tan 45 = 4, which puts the notch at 17.07.
  EXPECT_EQ(p[1].x, 17);
  EXPECT_EQ(p[2].x, 13);
  EXPECT_EQ(p[2].y, 4);
  // The lower barb is at -4, whereas int(-4 + 0.5) would give -3, so arrow points must not be
  // rounded the way the symbol vertices above are.
  EXPECT_EQ(p[4].y, -4);
  // A back edge along the shaft has no notch, and nothing overflows.
  for (float back : {0.0f, 180.0f, 90.0f}) {
    // The notch offset 4 / tan(back) has a zero divisor at 0 and a nearly zero one at 180, while
    // at 90 the offset itself is 0. In these three cases the notch must fall level with the barbs,
    // at x 13.
    SymArrowPoints({0, 0}, 1, 20, 0.0f, 8, 30.0f, back, false, p, &radius);
    EXPECT_EQ(p[1].x, 13) << back;
  }
}

// A memory DC over a white bitmap, in MM_TEXT.
class SymbolPixels : public testing::Test {
 protected:
  // A new memory DC holds a 1 x 1 monochrome bitmap, so nothing useful can be drawn until a real
  // one is selected. The bitmap has 32 bits per pixel whatever the screen uses, so colours read
  // back exactly.
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    Clear(kWhite);
  }
  void TearDown() override {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Clear(COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    // FillRect leaves out the right and bottom edges, so this rectangle covers the bitmap exactly.
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  // Masks off the top byte so that the result compares equal to an RGB value. Outside the bitmap
  // GetPixel returns CLR_INVALID, which the mask turns into white, so test points must stay inside
  // 140 x 100.
  COLORREF Pixel(int x, int y) { return GetPixel(dc_, x, y) & 0xFFFFFFu; }
  // Wide enough for the longest arrow below: radius 30 means a length of 60, which reaches from x
  // 70 to 130.
  static constexpr int kWidth = 140;
  static constexpr int kHeight = 100;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A pixel to look at after drawing one symbol type. Cases of the same type must stand together,
// because the test redraws when the type changes from one case to the next.
struct PixelCase {
  int type;
  POINT at;
  COLORREF expected;
};

// Each symbol of radius 30 at (70, 50), black outline, blue fill: pixels it must cover and
// pixels it must leave.
TEST_F(SymbolPixels, EverySymbolCoversItsShape) {
  // The points sit a few pixels either side of the computed edges. Half the square's side is 21.2,
  // so it ends near x 91: 88 is blue and 97 white. The triangle's base lies at 50 + 15 = 65, so y
  // 62 is blue and 70 white. The star's lower notch is 11.5 below the centre, so y 72 is white.
  const PixelCase cases[] = {
      {kSymCircle, {70, 50}, kBlue},       {kSymCircle, {95, 50}, kBlue},
      {kSymCircle, {70, 23}, kBlue},       {kSymCircle, {94, 74}, kWhite},
      {kSymSquare, {88, 68}, kBlue},       {kSymSquare, {70, 50}, kBlue},
      {kSymSquare, {97, 50}, kWhite},      {kSymSquare, {70, 23}, kWhite},
      {kSymTriangle, {70, 30}, kBlue},     {kSymTriangle, {70, 62}, kBlue},
      {kSymTriangle, {70, 70}, kWhite},    {kSymTriangle, {50, 30}, kWhite},
      {kSymPlus, {70, 50}, kBlack},        {kSymPlus, {95, 50}, kBlack},
      {kSymPlus, {70, 25}, kBlack},        {kSymPlus, {80, 60}, kWhite},
      {kSymStar, {70, 50}, kBlue},         {kSymStar, {70, 32}, kBlue},
      {kSymStar, {58, 34}, kWhite},        {kSymStar, {70, 72}, kWhite},
      {kSymArrowTip, {78, 52}, kBlue},     {kSymArrowTip, {110, 50}, kBlack},
      {kSymArrowTip, {60, 50}, kWhite},    {kSymArrowTip, {82, 60}, kWhite},
      {kSymArrowTail, {124, 51}, kBlue},   {kSymArrowTail, {90, 50}, kBlack},
      {kSymArrowTail, {60, 50}, kWhite},   {kSymArrowTail, {134, 50}, kWhite},
      {kSymArrowMiddle, {94, 51}, kBlue},  {kSymArrowMiddle, {50, 50}, kBlack},
      {kSymArrowMiddle, {30, 50}, kWhite}, {kSymArrowMiddle, {104, 50}, kWhite},
      {kSymCirclePlus, {70, 50}, kBlack},  {kSymCirclePlus, {80, 60}, kBlue},
      {kSymCirclePlus, {96, 76}, kWhite},  {kSymCircleDot, {70, 50}, kBlack},
      {kSymCircleDot, {72, 51}, kBlack},   {kSymCircleDot, {80, 60}, kBlue},
      {kSymEllipseH, {95, 50}, kBlue},     {kSymEllipseH, {70, 40}, kBlue},
      {kSymEllipseH, {70, 74}, kWhite},    {kSymEllipseV, {70, 74}, kBlue},
      {kSymEllipseV, {95, 50}, kWhite},    {kSymEllipseV, {60, 50}, kBlue},
  };
  // Matches no type in the table, so the first case draws too.
  int drawn = -100;
  for (const PixelCase& c : cases) {
    if (c.type != drawn) {
      Clear(kWhite);
      SymDrawSymbol(dc_, {70, 50}, c.type, 30, 0.0f, kBlack, PS_SOLID, kBlue, kClrNone,
                    kDrawHatchPlain, nullptr);
      drawn = c.type;
    }
    EXPECT_EQ(Pixel(c.at.x, c.at.y), c.expected)
        << SymGetSymbolTypeNameByValue(c.type) << " at " << c.at.x << "," << c.at.y;
  }
}

// In a y-up mapping the same symbols look the same: the triangle's apex and an arrow turned
// by 90 degrees point up on the page.
TEST_F(SymbolPixels, SymbolsLookTheSameWithYUp) {
  for (bool yUp : {false, true}) {
    SCOPED_TRACE(yUp ? "y up" : "MM_TEXT");
    Clear(kWhite);
    if (yUp) {
      // The window and viewport extents can be set only in a scalable mapping mode, so the mode
      // comes first. Extents of 1 and -1 flip y without scaling, and the origin puts logical y 0
      // on the bottom row of the bitmap.
      SetMapMode(dc_, MM_ANISOTROPIC);
      SetWindowExtEx(dc_, 1, 1, nullptr);
      SetViewportExtEx(dc_, 1, -1, nullptr);
      SetViewportOrgEx(dc_, 0, kHeight - 1, nullptr);
    }
    // With y up, logical 100 - 1 - 50 = 49 is device row 50, so both passes draw at the same
    // place.
    POINT centre{70, yUp ? kHeight - 1 - 50 : 50};
    SymDrawSymbol(dc_, centre, kSymTriangle, 30, 0.0f, kBlack, PS_SOLID, kBlue, kClrNone,
                  kDrawHatchPlain, nullptr);
    SymDrawSymbol(dc_, {centre.x + 45, centre.y}, kSymArrowTail, 20, 90.0f, kBlack, PS_SOLID, kRed,
                  kClrNone, kDrawHatchPlain, nullptr);
    // GetPixel takes logical coordinates, so the mapping must be back to MM_TEXT before the pixels
    // are read. The mode change does not reset the viewport origin, which needs its own call.
    SetMapMode(dc_, MM_TEXT);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    EXPECT_EQ(Pixel(70, 30), kBlue);
    EXPECT_EQ(Pixel(70, 70), kWhite);
    // The shaft is 40 long from y 50, so the tip is at 10 and the head reaches down to about 24.
    EXPECT_EQ(Pixel(115, 14), kRed);  // the head, near the top
    EXPECT_EQ(Pixel(115, 60), kWhite);
  }
}

TEST_F(SymbolPixels, ArrowsWithAnchorCircleAndOtherTypes) {
  // The negated arrow type draws the arrow with a circle at its anchor. Radius 30 gives a head of
  // 24 with half width 12, hence a circle radius of 3 and its top at y 47.
  SymDrawSymbol(dc_, {70, 50}, -kSymArrowTail, 30, 0.0f, kBlack, PS_SOLID, kBlue, kClrNone,
                kDrawHatchPlain, nullptr);
  EXPECT_EQ(Pixel(70, 47), kBlack);  // the circle of radius int(12 / 4) around the anchor
  EXPECT_EQ(Pixel(69, 49), kBlue);
  Clear(kWhite);
  // None of these values may draw anything. The bitmap is not cleared between them, so ink from
  // one of them would still be there at the end.
  for (int type : {12, -1, -3, 100})
    SymDrawSymbol(dc_, {70, 50}, type, 30, 0.0f, kBlack, PS_SOLID, kBlue, kClrNone, kDrawHatchPlain,
                  nullptr);
  // The grid passes through (70, 49), next to the symbols' centre, so a filled shape there would
  // be noticed.
  for (int x = 0; x < kWidth; x += 7)
    for (int y = 0; y < kHeight; y += 7) ASSERT_EQ(Pixel(x, y), kWhite) << x << "," << y;
}

TEST_F(SymbolPixels, ArrowWithoutPenColourHasNoOutline) {
  // The tip is at x 120 and the barbs are 40 * cos 30 = 34.6 behind it. The notch is near 105, so
  // the points at 110 and 116 lie in the solid part of the head.
  SymDrawArrow(dc_, {20, 50}, 1, 100, 0.0f, 40, 30.0f, 45.0f, 5, kClrNone, kRed);
  EXPECT_EQ(Pixel(50, 50), kWhite);  // no shaft
  EXPECT_EQ(Pixel(110, 51), kRed);
  EXPECT_EQ(Pixel(116, 50), kRed);  // near the tip: filled, not outlined in white
}

TEST_F(SymbolPixels, DottedWidePenIsThinWithTransparentGaps) {
  Clear(kRed);
  DrawStyle style;
  SymDrawStyleInit(&style);
  style.penColour = kBlack;
  style.penStyle = PS_DOT;
  style.penWidth = 5;
  // An opaque blue background is set on purpose: if the select left it in force, the gaps between
  // the dots would come out blue instead of showing the red ground.
  SetBkMode(dc_, OPAQUE);
  SetBkColor(dc_, kBlue);
  COLORREF text = GetTextColor(dc_);
  SymDrawStyleSelect(&style, dc_, nullptr);
  MoveToEx(dc_, 10, 50, nullptr);
  LineTo(dc_, 130, 50);
  // Restoring hands back the text colour that the DC had before the select.
  EXPECT_EQ(SymDrawStyleRestore(&style), text);
  int black = 0, red = 0;
  for (int x = 12; x < 128; ++x) {
    COLORREF c = Pixel(x, 50);
    black += c == kBlack;
    red += c == kRed;
    ASSERT_TRUE(c == kBlack || c == kRed) << x;
    // A pen five pixels wide would cover rows 48 to 52, so these two rows show that the line is
    // one pixel wide.
    ASSERT_EQ(Pixel(x, 48), kRed) << x;
    ASSERT_EQ(Pixel(x, 52), kRed) << x;
  }
  EXPECT_GT(black, 20);
  EXPECT_GT(red, 20);
  EXPECT_EQ(GetBkMode(dc_), OPAQUE);
  EXPECT_EQ(GetBkColor(dc_) & 0xFFFFFFu, kBlue);
  // The select writes the reduced width into the record and the restore leaves it there. The null
  // dc marks the style as no longer selected.
  EXPECT_EQ(style.penWidth, 1);
  EXPECT_EQ(style.dc, nullptr);
}

TEST_F(SymbolPixels, HatchOnColouredGroundOrTransparent) {
  Clear(kWhite);
  DrawStyle style;
  style.penStyle = kDrawPenNone;
  style.patternColour = kRed;
  style.hatch = HS_HORIZONTAL;
  style.fillColour = kBlue;
  // With fillOn set, the gaps between the hatch lines take fillColour. With 0, what was there
  // before shows through.
  style.fillOn = 1;
  SymDrawStyleSelect(&style, dc_, nullptr);
  Rectangle(dc_, 0, 0, 40, 40);
  style.fillOn = 0;
  SymDrawStyleSelect(&style, dc_, nullptr);  // selecting again restores first
  Rectangle(dc_, 60, 0, 100, 40);
  SymDrawStyleRestore(&style);
  int red = 0, blue = 0, white = 0;
  // A column of pixels crosses the horizontal hatch lines. The 34 rows keep clear of the
  // rectangle's edges, and the gaps must far outnumber the lines.
  for (int y = 2; y < 36; ++y) {
    COLORREF left = Pixel(20, y), right = Pixel(80, y);
    red += left == kRed;
    blue += left == kBlue;
    white += right == kWhite;
    EXPECT_TRUE(right == kWhite || right == kRed) << y;
  }
  EXPECT_GT(red, 2);
  EXPECT_GT(blue, 20);
  EXPECT_GT(white, 20);
}

// Builds a request to draw the whole of row 0 of a list box. Tests overwrite the fields that
// differ, such as CtlType for a button or itemID for an empty list.
DRAWITEMSTRUCT Item(HDC dc, RECT r, DWORD_PTR data, UINT state = 0) {
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_LISTBOX;
  item.itemID = 0;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hDC = dc;
  item.rcItem = r;
  // Carries the value to show: a pen style, a pattern number or a symbol type, depending on the
  // function called.
  item.itemData = data;
  return item;
}

TEST_F(SymbolPixels, OwnerDrawnLineStyles) {
  Clear(kRed);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFFu;
  COLORREF window = GetSysColor(COLOR_WINDOW) & 0xFFFFFFu;
  COLORREF grey = GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFFu;
  DRAWITEMSTRUCT solid = Item(dc_, {0, 0, 100, 20}, PS_SOLID);
  OdDrawLineStyleItem(&solid);
  EXPECT_EQ(Pixel(3, 10), text);
  EXPECT_EQ(Pixel(96, 10), text);
  EXPECT_EQ(Pixel(1, 10), window);
  EXPECT_EQ(Pixel(50, 3), window);
  EXPECT_EQ(Pixel(50, 9) == text || Pixel(50, 11) == text, true);  // two pixels wide
  DRAWITEMSTRUCT dash = Item(dc_, {0, 20, 100, 40}, PS_DASH, ODS_DISABLED);
  OdDrawLineStyleItem(&dash);
  int greys = 0, gaps = 0;
  // Counts the dashes and the gaps in one pass. A disabled item is drawn in grey, and row 29 below
  // shows that a dashed line is one pixel wide.
  for (int x = 3; x < 97; ++x) greys += Pixel(x, 30) == grey, gaps += Pixel(x, 30) == window;
  EXPECT_GT(greys, 10);
  EXPECT_GT(gaps, 5);
  EXPECT_EQ(Pixel(50, 29), window);
  DRAWITEMSTRUCT none = Item(dc_, {0, 40, 100, 60}, kDrawPenNone);
  OdDrawLineStyleItem(&none);
  int inked = 0;
  for (int x = 0; x < 100; ++x)
    for (int y = 40; y < 60; ++y) inked += Pixel(x, y) != window;
  EXPECT_GT(inked, 10);  // "<none>"
  EXPECT_EQ(Pixel(3, 50), window);
  // No item: only the focus, which leaves the rest as it was.
  DRAWITEMSTRUCT empty = Item(dc_, {0, 60, 100, 80}, PS_SOLID, ODS_FOCUS);
  // An item number of -1 is what Windows sends for a list box that has the focus but no items.
  empty.itemID = UINT(-1);
  OdDrawLineStyleItem(&empty);
  EXPECT_EQ(Pixel(50, 70), kRed);
  int focus = 0;
  for (int x = 1; x < 99; ++x) focus += Pixel(x, 61) != kRed;
  EXPECT_GT(focus, 20);  // the dotted focus rectangle, inset by 1
}

TEST_F(SymbolPixels, OwnerDrawnFillsSymbolsAndButtons) {
  PatternTable table;
  ASSERT_EQ(SymPatternTableLoadResource(&table, nullptr, kPatResourceId, kPatResourceType), 52);
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFFu;
  COLORREF window = GetSysColor(COLOR_WINDOW) & 0xFFFFFFu;
  // In a checkerboard, neighbours in a row differ and diagonal neighbours are equal, which the
  // checks below test without relying on which colour comes first.
  DRAWITEMSTRUCT fill = Item(dc_, {0, 0, 40, 40}, 139);  // the checkerboard
  OdDrawFillItem(&fill, &table);
  EXPECT_EQ(Pixel(1, 20), window);
  EXPECT_EQ(Pixel(2, 20), text);  // the outline
  EXPECT_NE(Pixel(20, 20), Pixel(21, 20));
  EXPECT_EQ(Pixel(20, 20), Pixel(21, 21));
  for (int x = 4; x < 36; ++x) ASSERT_TRUE(Pixel(x, 20) == text || Pixel(x, 20) == window);

  DRAWITEMSTRUCT symbol = Item(dc_, {50, 0, 70, 20}, kSymCircle);
  OdDrawSymbolItem(&symbol);
  EXPECT_EQ(Pixel(60, 10), RGB(0, 255, 255));
  EXPECT_EQ(Pixel(60, 1), kBlue);

  Clear(kRed);
  DRAWITEMSTRUCT button = Item(dc_, {0, 0, 40, 30}, 0);
  button.CtlType = ODT_BUTTON;
  OdDrawButtonFace(&button);
  EXPECT_EQ(Pixel(0, 0), kRed);  // open corners
  // From the outside in, the left edge has a frame in the text colour at x 0 and a highlight at x
  // 1. On the right the frame is at 39, so the shadow is at 38.
  EXPECT_EQ(Pixel(0, 15), GetSysColor(COLOR_BTNTEXT) & 0xFFFFFFu);
  EXPECT_EQ(Pixel(1, 15), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFFu);
  EXPECT_EQ(Pixel(38, 15), GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFFu);
  EXPECT_EQ(Pixel(20, 15), GetSysColor(COLOR_BTNFACE) & 0xFFFFFFu);

  EXPECT_EQ(ClrShadeStockBrush(0), LTGRAY_BRUSH);
  EXPECT_EQ(ClrShadeStockBrush(5), BLACK_BRUSH);
  // An index below 0 gives dark grey.
  EXPECT_EQ(ClrShadeStockBrush(-1), DKGRAY_BRUSH);
}

// Given no record, SymDrawStyleInit supplies one, which goes back through SymDrawStyleDelete with
// flag 1. A savedBkMode of -1 means that nothing has been saved, and restoring such a style
// returns 0.
TEST(DrawStyleRecord, InitAndHasColour) {
  DrawStyle* style = SymDrawStyleInit(nullptr);
  EXPECT_EQ(style->penWidth, 1);
  EXPECT_EQ(style->savedBkMode, -1);
  EXPECT_FALSE(SymDrawStyleHasColour(style));
  style->patternColour = kBlack;
  EXPECT_TRUE(SymDrawStyleHasColour(style));
  EXPECT_EQ(SymDrawStyleRestore(style), 0u);
  EXPECT_EQ(SymDrawStyleDelete(style, 1), nullptr);
}

}  // namespace
