// Colour texts, named colours, symbol-type and line-style words, and the colour models.
#include "library/colour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "library/colour_models.h"
#include "library/linestyle.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace {

// The fill flag selects the context, which decides whether "None" is a valid colour. The expected
// value matters only when ok is TRUE.
struct ParseCase {
  const char* text;
  BOOL fill;
  BOOL ok;
  COLORREF expected;
};

// Letters give the order of the channels and digits after % are tenths, cut down to whole numbers:
// gbr%123 is green 25, blue 51, red 76. Missing digits count as leading zeros, so rgb%5 is blue
// 127. In cmy%900 cyan 229 leaves red at 255 - 229 = 26.
TEST(ColourText, NamesAndModelForms) {
  const ParseCase cases[] = {
      {"dred", FALSE, TRUE, RGB(127, 0, 0)},
      {"DRED", FALSE, TRUE, RGB(127, 0, 0)},
      {"DRed", TRUE, TRUE, RGB(127, 0, 0)},
      {"lgrey", FALSE, TRUE, RGB(191, 191, 191)},
      {"None", TRUE, TRUE, kClrNone},
      {"none", FALSE, FALSE, 0},
      {"deferred", TRUE, FALSE, 0},
      {"RGB/CMY(r,g,b)  (r=g=b=[0,255])", TRUE, FALSE, 0},
      {"bgr(0,0,255)", FALSE, TRUE, RGB(255, 0, 0)},
      {"rgb( 1, 2 ,3 )", FALSE, TRUE, RGB(1, 2, 3)},
      {"yMc(255,0,0)", FALSE, TRUE, RGB(255, 255, 0)},
      {"cmy%900", FALSE, TRUE, RGB(26, 255, 255)},
      {"rgb%5", FALSE, TRUE, RGB(0, 0, 127)},
      {"gbr%123", FALSE, TRUE, RGB(76, 25, 51)},
      {"rgb(300,0,0)", FALSE, FALSE, 0},
      {"rgc(1,2,3)", FALSE, FALSE, 0},
      {"rgb(1,2)", FALSE, FALSE, 0},
      {"rrg(1,2,3)", FALSE, FALSE, 0},
      {"rgb(1,2,3)x", FALSE, FALSE, 0},
      {"rgb(-1,2,3)", FALSE, FALSE, 0},
      {"rgb%1000", FALSE, FALSE, 0},
      {"rgb%", FALSE, FALSE, 0},
      {"rgy(1,2,3)", FALSE, FALSE, 0},
      {"", TRUE, FALSE, 0},
  };
  for (const ParseCase& c : cases) {
    // The odd starting value shows that a rejected text leaves the caller's colour untouched.
    COLORREF colour = 0x12345678;
    EXPECT_EQ(ClrFindNamedColour(c.text, c.fill, &colour), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(colour, c.expected) << c.text;
      // Good texts pass the box-showing parser silently, in either context.
      COLORREF again = 0;
      EXPECT_TRUE(ClrParseColour(c.text, c.fill ? kClrContextFill : kClrContextLine, &again, 3));
      EXPECT_EQ(again, c.expected) << c.text;
    } else {
      EXPECT_EQ(colour, 0x12345678u) << c.text;
    }
  }
}

TEST(ColourText, DeferredOnlyInNegativeContexts) {
  for (int context : {-1, -2, -3}) {
    COLORREF colour = 0;
    EXPECT_TRUE(ClrParseColour("DEFERRED", context, &colour, 0)) << context;
    EXPECT_EQ(colour, kClrDeferred);
  }
  COLORREF colour = 0;
  EXPECT_TRUE(ClrParseColour("none", -2, &colour, 0));
  EXPECT_EQ(colour, kClrNone);
}

TEST(ColourText, BadTextsShowTheListOfNames) {
  // Answers left by an earlier test would be used up by the wrong box, so the queue is emptied at
  // both ends.
  TestClearAnswers();
  COLORREF colour = 7;
  // Each answer is queued just before the call that shows its box, together with a piece of the
  // text expected there.
  TestAnswerMessageBox(IDOK,
                       "Valid line colours are:\nRGB/CMY(r,g,b)  (r=g=b=[0,255])\n"
                       "Black\tWhite\nRed\tDRed\n");
  EXPECT_FALSE(ClrParseColour("None", kClrContextLine, &colour, 7));
  TestAnswerMessageBox(IDOK, "LGray\tDGray\nLGrey\tDGrey\nNone");
  EXPECT_FALSE(ClrParseColour("deferred", kClrContextFill, &colour, 0));
  TestAnswerMessageBox(IDOK, "Valid line styles are:\nSolid\tDash\nDot\tDash-Dot\nDash-Dot-Dot");
  EXPECT_EQ(SymParseLineStyle("dashed", 12), -1);
  TestAnswerMessageBox(IDOK, "Arrow-Tail\tArrow-Middle\nCircle-plus\tCircle-dot\n");
  SymReportBadSymbolType("Hexagon", 0);
  EXPECT_EQ(colour, 7u);
  const auto& seen = TestLastMessageBoxes();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].caption, "Error: invalid line colour 'None' on line 7");
  // The list of line colours must not offer "None", which is valid for fills only.
  EXPECT_EQ(seen[0].text.find("None"), std::string::npos);
  // Line number 0 means that no line is known, so the caption ends without "on line".
  EXPECT_EQ(seen[1].caption, "Error: invalid fill colour 'deferred'");
  EXPECT_EQ(seen[2].caption, "Error: invalid line style 'dashed' on line 12");
  EXPECT_NE(seen[3].text.find("filename:symbolname"), std::string::npos);
  EXPECT_EQ(TestPendingAnswers(), 0);
  TestClearAnswers();
}

TEST(ColourText, Format) {
  char text[kClrTextSize];
  // The Gray and Grey spellings share one value, and formatting settles on the Gray one.
  EXPECT_STREQ(ClrFormatColour(RGB(191, 191, 191), text, TRUE), "LGray");
  EXPECT_STREQ(ClrFormatColour(RGB(127, 127, 127), text, TRUE), "DGray");
  EXPECT_STREQ(ClrFormatColour(RGB(86, 52, 18), text, TRUE), "RGB(86,52,18)");
  // CMY is the complement of each channel: 255 - 86 = 169, 255 - 52 = 203 and 255 - 18 = 237.
  EXPECT_STREQ(ClrFormatColour(RGB(86, 52, 18), text, FALSE), "CMY(169,203,237)");
  EXPECT_STREQ(ClrFormatColour(kClrDeferred, text, TRUE), "deferred");
  EXPECT_STREQ(ClrFormatColour(kClrNone, text, TRUE), "None");
  EXPECT_STREQ(ClrFormatColour(0x01FF0000, text, TRUE), "Blue");  // flags in the high byte
}

TEST(ColourText, EveryNamedColourRoundTrips) {
  char text[kClrTextSize];
  for (int i = 1; i < ClrGetNamedColourCount(); ++i) {
    COLORREF colour = 0;
    ASSERT_TRUE(ClrFindNamedColour(ClrGetNamedColourName(i), TRUE, &colour));
    EXPECT_EQ(colour, ClrGetNamedColourValue(i));
    ClrFormatColour(colour, text, TRUE);
    COLORREF back = 0;
    ASSERT_TRUE(ClrFindNamedColour(text, TRUE, &back)) << text;
    // Values are compared and not names, because two spellings of one colour come back as the same
    // text.
    EXPECT_EQ(back, colour) << ClrGetNamedColourName(i);
  }
  // 4099 is 16 * 256 + 3, so each step adds 3 to red and 16 to green, with carries into blue. That
  // samples about 4100 colours across the whole range without trying all 16 million.
  for (int v = 0; v < 256 * 256 * 256; v += 4099) {
    for (BOOL rgb : {TRUE, FALSE}) {
      COLORREF back = 0;
      ASSERT_TRUE(ClrFindNamedColour(ClrFormatColour(COLORREF(v), text, rgb), FALSE, &back));
      EXPECT_EQ(back, COLORREF(v)) << text;
    }
  }
}

TEST(ColourWords, SymbolTypesAndLineStyles) {
  EXPECT_EQ(SymGetSymbolTypeCount(), 12);
  // A type's value is not its place in the list: "Arrow-Middle" stands at index 7 but has value
  // 11, while value 7 is "Circle-plus".
  EXPECT_EQ(SymFindSymbolType("arrow-middle"), 11);
  EXPECT_EQ(SymFindSymbolType("5-STAR"), 4);
  EXPECT_EQ(SymFindSymbolType("filename:symbolname"), -1);
  EXPECT_STREQ(SymGetSymbolTypeName(7), "Arrow-Middle");
  // An index past the end gives an empty name, whereas an unknown value gives "?". Value -1 is
  // taken by the file and symbol form.
  EXPECT_STREQ(SymGetSymbolTypeName(12), "");
  EXPECT_STREQ(SymGetSymbolTypeNameByValue(7), "Circle-plus");
  EXPECT_STREQ(SymGetSymbolTypeNameByValue(-1), "filename:symbolname");
  EXPECT_STREQ(SymGetSymbolTypeNameByValue(12), "?");
  EXPECT_EQ(SymGetLongestSymbolTypeName(), 12);  // "Arrow-Middle"
  // Goes from index to name to value and back to a name; the std::string on one side makes this a
  // comparison of texts, not of pointers.
  for (int i = 0; i < SymGetSymbolTypeCount(); ++i)
    EXPECT_EQ(SymGetSymbolTypeNameByValue(SymFindSymbolType(SymGetSymbolTypeName(i))),
              std::string(SymGetSymbolTypeName(i)));
  EXPECT_EQ(SymGetLineStyleCount(), 5);
  EXPECT_EQ(SymParseLineStyle("dash-dot-DOT", 1), 4);
  EXPECT_STREQ(SymGetLineStyleName(2), "Dot");
  EXPECT_STREQ(SymGetLineStyleName(5), "");
  EXPECT_STREQ(SymGetLineStyleNameByValue(-1), "?");
}

TEST(ColourModels, SimpleModels) {
  ClrCmy cmy;
  ClrRgbToCmy({10, 200, 255}, &cmy);
  EXPECT_EQ(cmy.c, 245);
  EXPECT_EQ(cmy.m, 55);
  EXPECT_EQ(cmy.y, 0);
  ClrCmyk cmyk;
  // Black is the smallest of the three, 90, and is taken off each: 110, 30 and 0 remain.
  ClrCmyToCmyk({200, 120, 90}, &cmyk);
  EXPECT_EQ(cmyk.c, 110);
  EXPECT_EQ(cmyk.m, 30);
  EXPECT_EQ(cmyk.y, 0);
  EXPECT_EQ(cmyk.k, 90);
  ClrRgb rgb;
  // Black is added back before the complement: 255 - (110 + 90) = 55, 255 - (30 + 90) = 135 and
  // 255 - 90 = 165.
  ClrCmykToRgb({110, 30, 0, 90}, &rgb);
  EXPECT_EQ(rgb.r, 55);
  EXPECT_EQ(rgb.g, 135);
  EXPECT_EQ(rgb.b, 165);
  ClrCmykToCmy({200, 0, 0, 100}, &cmy);  // sums are clamped
  EXPECT_EQ(cmy.c, 255);
  ClrHsv hsv;
  // 300 becomes 255 and -5 becomes 0, so the input is pure red with hue 0 and full saturation.
  ClrRgbToHsv({300, -5, 0}, &hsv);  // inputs outside 0-255 are clamped
  EXPECT_EQ(hsv.h, 0);
  EXPECT_EQ(hsv.s, 255);
  EXPECT_EQ(hsv.v, 255);
}

// Expected values from Python's colorsys (tests/data/colour/make_models.py); truncation may
// differ by one.
TEST(ColourModels, AgreeWithColorsys) {
  std::ifstream in(KESTROV_TEST_DATA "/colour/models.txt");
  ASSERT_TRUE(in) << "models.txt missing";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string kind, k1, k2;
    int a, b, c, x, y, z, p, q, r;
    // k1 takes the word between the two groups of numbers, which is read past and not checked.
    f >> kind >> a >> b >> c >> k1 >> x >> y >> z;
    SCOPED_TRACE(line);
    if (kind == "rgb") {
      // An rgb line carries a second group of results, so one input checks both HLS and HSV.
      f >> k2 >> p >> q >> r;
      ClrHls hls;
      ClrRgbToHls({SHORT(a), SHORT(b), SHORT(c)}, &hls);
      // A hue of 255 and one of 0 are the same angle.
      EXPECT_LE(std::min(std::abs(hls.h - x), 255 - std::abs(hls.h - x)), 1);
      EXPECT_NEAR(hls.l, y, 1);
      EXPECT_NEAR(hls.s, z, 1);
      ClrHsv hsv;
      ClrRgbToHsv({SHORT(a), SHORT(b), SHORT(c)}, &hsv);
      EXPECT_LE(std::min(std::abs(hsv.h - p), 255 - std::abs(hsv.h - p)), 1);
      EXPECT_NEAR(hsv.s, q, 1);
      // The value is simply the largest channel, with nothing to truncate, so it has to match
      // exactly.
      EXPECT_EQ(hsv.v, r);
    } else {
      ClrRgb rgb;
      if (kind == "hls")
        ClrHlsToRgb({SHORT(a), SHORT(b), SHORT(c)}, &rgb);
      else
        ClrHsvToRgb({SHORT(a), SHORT(b), SHORT(c)}, &rgb);
      EXPECT_NEAR(rgb.r, x, 1);
      EXPECT_NEAR(rgb.g, y, 1);
      EXPECT_NEAR(rgb.b, z, 1);
    }
    ++checked;
  }
  // A file that is empty or cut short would otherwise pass, as the loop would compare little or
  // nothing.
  EXPECT_GT(checked, 1000);
}

}  // namespace
