// Annotation text: cap height against the font file, rotation that reads the same in y-down
// and y-up mappings, anchoring, and the OEM/ANSI tables against the C library's iconv.
#include "library/rottext.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/msg.h"
#include "platform/gdi.h"
#include "platform/testing/recorder.h"
#include "tests/support/memory_dc.h"

namespace {

// A logical unit of MM_LOMETRIC is 0.1 mm and an inch has 254 of them, so a cap height of 200
// units comes to about 75.6 pixels.
constexpr double kPixelsPerUnit = 96.0 / 254.0;  // 0.1 mm at 96 dpi

// A white 32-bit bitmap; y-up mode puts the logical origin at the bottom left.
struct MemDc : MemoryDc {
  MemDc(int width, int height, bool yUp) : MemoryDc(width, height) {
    SetBkMode(dc, TRANSPARENT);
    if (yUp) {
      SetMapMode(dc, MM_LOMETRIC);
      // In MM_LOMETRIC y grows upwards from the origin, which starts at the top left. Without
      // moving it down by the bitmap's height, positive y would fall above the bitmap and nothing
      // would be drawn in it.
      SetViewportOrgEx(dc, 0, h, nullptr);
    }
  }
  POINT ToLogical(int x, int y) const {
    POINT p{x, y};
    DPtoLP(dc, &p, 1);
    return p;
  }
};

// Bounds and centre of gravity of ink in device pixels. The bounds are inclusive, so an extent is
// the difference plus one. They start inside out so that the first point sets all four; without
// ink they stay that way.
struct Box {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9, cx = 0, cy = 0;
};
Box BoxOf(const std::vector<POINT>& ink) {
  Box b;
  for (const POINT& p : ink) {
    b.left = std::min(b.left, double(p.x)), b.right = std::max(b.right, double(p.x));
    b.top = std::min(b.top, double(p.y)), b.bottom = std::max(b.bottom, double(p.y));
    b.cx += p.x, b.cy += p.y;
  }
  if (!ink.empty()) b.cx /= double(ink.size()), b.cy /= double(ink.size());
  return b;
}

// The main axis of the ink, in degrees counter-clockwise as seen on the device.
double AxisDegrees(const std::vector<POINT>& ink) {
  // Takes the second moments of the ink about its centre of gravity; half the atan2 angle is the
  // direction of greatest spread. An axis has no sense of direction, so the result lies within -90
  // to 90 and text at 30 and at 210 degrees gives the same value.
  Box b = BoxOf(ink);
  double xx = 0, yy = 0, xy = 0;
  for (const POINT& p : ink) {
    // Device y grows downwards; the sign is turned so that angles count counter-clockwise.
    double dx = p.x - b.cx, dy = -(p.y - b.cy);
    xx += dx * dx, yy += dy * dy, xy += dx * dy;
  }
  return 0.5 * std::atan2(2 * xy, xx - yy) * 180 / M_PI;
}

// Capitals per cell height, from the font file the platform draws "Arial" with: Windows
// reports ascent minus internal leading as em minus the OS/2 descent.
double CapitalsPerCapHeight() {
  std::ifstream f("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                  std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), {});
  // Font files are big-endian. at() throws when an offset lies past the data, as it does when the
  // file could not be opened.
  auto u16 = [&](size_t o) { return unsigned(b.at(o) << 8 | b.at(o + 1)); };
  auto u32 = [&](size_t o) { return size_t(u16(o)) << 16 | u16(o + 2); };
  size_t os2 = 0, head = 0;
  // The table directory starts at byte 12 with 16 bytes per entry: the tag first, the table's file
  // offset 8 bytes in.
  for (unsigned i = 0; i < u16(4); ++i) {
    size_t rec = 12 + 16 * i;
    std::string tag(b.begin() + long(rec), b.begin() + long(rec) + 4);
    if (tag == "OS/2") os2 = u32(rec + 8);
    if (tag == "head") head = u32(rec + 8);
  }
  // Zero makes the caller's check for a ratio above 0.8 fail.
  if (!os2 || !head) return 0;
  double em = u16(head + 18), capHeight = u16(os2 + 88), winDescent = u16(os2 + 76);
  return capHeight / (em - winDescent);
}

TEST(RotText, CapitalsFollowTheCapHeightInMetricMapping) {
  double ratio = CapitalsPerCapHeight();
  ASSERT_GT(ratio, 0.8);
  for (int cap : {40, 200}) {
    MemDc m(400, 300, true);
    TextDrawAt(m.dc, 50, 100, "HHH", FW_NORMAL, cap, 0, 0);
    Box b = BoxOf(m.InkPoints());
    double expected = cap * ratio * kPixelsPerUnit;
    // H has flat ends on the baseline and at the cap height, so its ink measures the cap height
    // without the overshoot of round letters.
    EXPECT_NEAR(b.bottom - b.top + 1, expected, 1.5) << "cap " << cap;
    // The baseline is at the point.
    EXPECT_NEAR(b.bottom + 1, 300 - 100 * kPixelsPerUnit, 1.0) << "cap " << cap;
  }
}

TEST(RotText, FontIsMadeSoItsCapHeightIsTheOneAsked) {
  MemDc m(10, 10, true);
  HGDIOBJ before = GetCurrentObject(m.dc, OBJ_FONT);
  for (int cap : {0, 1, 2, 3, 40, 125}) {
    TextSelectFont(m.dc, -1, cap, 30);
    // Below 3 units the height reached is left open; selecting and releasing the font must still
    // work.
    if (cap >= 3) {
      EXPECT_NEAR(TextSelectedCapHeight(), cap, 1) << cap;
    }
    EXPECT_NE(GetCurrentObject(m.dc, OBJ_FONT), before);
    TextReleaseFont(m.dc);
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), before);
    EXPECT_EQ(TextSelectedCapHeight(), 0);
  }
  TextReleaseFont(m.dc);  // nothing selected: nothing happens
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), before);

  // A font selected into another DC first gives the first one its own font back.
  MemDc other(10, 10, false);
  HGDIOBJ otherBefore = GetCurrentObject(other.dc, OBJ_FONT);
  TextSelectFont(m.dc, 400, 40, 0);
  TextSelectFont(other.dc, 400, 40, 0);
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), before);
  EXPECT_NE(GetCurrentObject(other.dc, OBJ_FONT), otherBefore);
  TextReleaseFont(other.dc);
  EXPECT_EQ(GetCurrentObject(other.dc, OBJ_FONT), otherBefore);
}

TEST(RotText, AnglesReadTheSameOnDeviceInBothMappings) {
  for (bool yUp : {false, true}) {
    for (float angle : {0.0f, 30.0f, 90.0f, 135.0f, 210.0f}) {
      MemDc m(400, 400, yUp);
      POINT at = m.ToLogical(200, 200);
      // 40 units of 0.1 mm are about 15.1 pixels.
      int cap = yUp ? 40 : 15;  // about the same size on the device
      TextDrawAt(m.dc, int(at.x), int(at.y), "HHHHHHHHHH", FW_BOLD, cap, angle, 0);
      auto ink = m.InkPoints();
      ASSERT_FALSE(ink.empty());
      // Folds the angle into the range of an axis: 135 becomes -45 and 210 becomes 30. The second
      // remainder, below, makes -90 and 90 count as equal.
      double axis = AxisDegrees(ink), want = std::remainder(double(angle), 180.0);
      EXPECT_NEAR(std::remainder(axis - want, 180.0), 0, 3) << yUp << " " << angle;
      // Left-anchored: the text runs away from the point in the direction of the angle.
      Box b = BoxOf(ink);
      double a = angle * M_PI / 180;
      // Projects the way from the point to the ink's centre onto the text direction, with the y
      // term negated for y-down pixels. This tells 210 degrees from 30, which the axis cannot.
      EXPECT_GT((b.cx - 200) * std::cos(a) - (b.cy - 200) * std::sin(a), 20) << yUp << " " << angle;
    }
  }
}

// For anchors 0 to 8 in the table, the remainder by 3 picks left, centre or right, and the
// quotient by 3 counts half cap heights to move. Anchor 7 is centred and moves one cap height; at
// 30 degrees in y-up that is (sin 30, -cos 30) = (0.5, -0.866). Anchors -1 and 12 act like 0, and
// a NaN angle like 0 degrees.
TEST(RotText, AnchorSetsAlignmentAndMovesAcrossTheBaseline) {
  struct Case {
    bool yUp;
    float angle;
    int anchor;
    UINT align;
    double fx, fy;  // the move in cap heights
  } cases[] = {
      {false, 0, 0, TA_LEFT, 0, 0},          {false, 0, 8, TA_RIGHT, 0, 1},
      {true, 0, 8, TA_RIGHT, 0, -1},         {true, 0, 5, TA_RIGHT, 0, -0.5},
      {true, 90, 4, TA_CENTER, 0.5, 0},      {false, 90, 4, TA_CENTER, 0.5, 0},
      {true, 30, 7, TA_CENTER, 0.5, -0.866}, {false, 0, 12, TA_LEFT, 0, 0},
      {false, 0, -1, TA_LEFT, 0, 0},         {false, NAN, 8, TA_RIGHT, 0, 1},
  };
  for (const Case& c : cases) {
    MemDc m(10, 10, c.yUp);
    TextSelectFont(m.dc, 400, 100, c.angle);
    // The moves are checked against the height the font really got, which may differ slightly from
    // the 100 asked for.
    int cap = TextSelectedCapHeight();
    SetTextAlign(m.dc, TA_BOTTOM);
    POINT p{1000, 2000};
    // The return value is the alignment that was set before, so a caller can put it back. The new
    // one stays in force, and p is moved in place.
    EXPECT_EQ(TextAlignAnchor(m.dc, c.anchor, &p), TA_BOTTOM);
    EXPECT_EQ(GetTextAlign(m.dc), c.align | TA_BASELINE) << c.anchor;
    EXPECT_NEAR(p.x, 1000 + c.fx * cap, 1) << c.angle << " " << c.anchor;
    EXPECT_NEAR(p.y, 2000 + c.fy * cap, 1) << c.angle << " " << c.anchor;
    TextReleaseFont(m.dc);
  }
}

TEST(RotText, CentreMiddleAt90DegreesOnPixels) {
  MemDc m(400, 400, true);
  POINT at = m.ToLogical(200, 200);
  TextSelectFont(m.dc, 400, 100, 90);
  int cap = TextSelectedCapHeight();
  SetTextAlign(m.dc, TA_BOTTOM);
  TextDrawAnchored(m.dc, int(at.x), int(at.y), "HHHH", 4);
  TextReleaseFont(m.dc);
  // Unlike TextAlignAnchor, the drawing call restores the alignment itself.
  EXPECT_EQ(GetTextAlign(m.dc), TA_BOTTOM);
  Box b = BoxOf(m.InkPoints());
  // The text runs upwards, its baseline half a cap height right of the point.
  EXPECT_NEAR(b.right + 1, 200 + 0.5 * cap * kPixelsPerUnit, 1.5);
  EXPECT_NEAR((b.top + b.bottom + 1) / 2, 200, 1.5);
  EXPECT_GT(b.bottom - b.top, 2 * (b.right - b.left));
}

TEST(RotText, WithoutTextFontTheCurrentFontIsAnchoredUnrotated) {
  MemDc m(10, 10, false);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, &tm);
  POINT p{10, 10};
  // Anchor 6 is left-aligned, one full cap height down. With no text font selected, that height
  // comes from the metrics of the DC's current font.
  TextAlignAnchor(m.dc, 6, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10 + tm.tmAscent - tm.tmInternalLeading);
}

// Converts a single byte. An empty result means the target set lacks the character; byte 0 gives a
// string of length one holding a NUL, so callers must test the size.
std::string Iconv(const char* from, const char* to, unsigned char c) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return "open failed";
  char in[1] = {char(c)}, out[8];
  char *ip = in, *op = out;
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == size_t(-1) ? std::string() : std::string(out, size_t(op - out));
}

TEST(RotText, TablesAgreeWithIconvWhereBothSetsHaveTheCharacter) {
  int mapped[2] = {0, 0};
  // An int, because an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    auto b = static_cast<unsigned char>(c);
    std::string ansi = Iconv("IBM437", "WINDOWS-1252", b);
    ASSERT_NE(ansi, "open failed");
    BYTE got = TextOemCharToAnsi(b);
    if (ansi.size() == 1) {
      EXPECT_EQ(got, static_cast<unsigned char>(ansi[0])) << "OEM " << c;
      ++mapped[0];
    } else {
      // A character the other set lacks must become a question mark or a plain letter or digit.
      EXPECT_TRUE(got == '?' || std::isalnum(got)) << "OEM " << c;
    }
    std::string oem = Iconv("WINDOWS-1252", "IBM437", b);
    if (oem.size() == 1) {
      EXPECT_EQ(TextAnsiCharToOem(b), static_cast<unsigned char>(oem[0])) << "ANSI " << c;
      ++mapped[1];
    } else {
      EXPECT_TRUE(TextAnsiCharToOem(b) == '?' || std::isalnum(TextAnsiCharToOem(b))) << c;
    }
  }
  // The 128 ASCII codes map to themselves, so this asks for more than 40 matches in the upper
  // half; otherwise a converter that refused those codes would let the loop pass.
  EXPECT_GT(mapped[0], 128 + 40);
  EXPECT_GT(mapped[1], 128 + 40);
  EXPECT_EQ(TextAnsiCharToOem(0xC9), 0x90);  // É
  EXPECT_EQ(TextAnsiCharToOem(0xC0), 'A');   // À is missing from 437
}

TEST(RotText, ConversionCopiesOnlyTextsThatNeedIt) {
  EXPECT_EQ(TextSetConversion(kTextOemToAnsi), kTextConvertNone);
  // Null means the text can be used as it is; otherwise the caller owns the copy and frees it with
  // MemFree.
  EXPECT_EQ(TextConvertCopy("Plain ASCII 123"), nullptr);
  // A hex escape takes in all hex digits that follow, so the letter after one must not be a to f;
  // r ends it here.
  char* copy = TextConvertCopy("Z\x82rich \x9A");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "Z\xE9rich \xDC");
  MemFree(copy);

  MemDc m(200, 50, false);
  {
    GdiRecorder rec(m.dc);
    TextDrawAnchored(m.dc, 5, 30, "\x82t\x82", 0);
    auto outs = rec.Named("TextOut");
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].text, "\xE9t\xE9");
  }
  // Measured while OEM is converted to ANSI. Further down the ANSI bytes are measured with
  // conversion off; equal widths show that the extent is taken from the converted text.
  int converted = TextGetExtent(m.dc, "\x82\x82\x82");
  EXPECT_EQ(TextSetConversion(kTextAnsiToOem), kTextOemToAnsi);
  copy = TextConvertCopy("\xE9");
  EXPECT_STREQ(copy, "\x82");
  MemFree(copy);
  EXPECT_EQ(TextSetConversion(7), kTextAnsiToOem);
  EXPECT_EQ(TextConvertCopy("\x82"), nullptr);  // an unknown mode converts nothing
  EXPECT_EQ(TextGetExtent(m.dc, "\xE9\xE9\xE9"), converted);
  // The mode outlasts the call, so it is put back for tests that run later in the same process.
  TextSetConversion(kTextConvertNone);
}

}  // namespace
