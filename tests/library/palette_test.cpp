// ColourPalette: the built-in palettes and the ".RGB"/".CMY" palette files.
#include "library/palette.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace {

namespace fs = std::filesystem;

// Exercises ColourPalette from its built-in tables to palettes loaded from disk. The built-in
// tests need no files, while the others write text into a temporary folder and load it with
// PalReadFile. The fixture empties the queue of message box answers before each test and expects
// it to be used up afterwards, so a warning that never appears fails the test. A palette that
// cannot be loaded must end up empty, whatever it held before.
class PaletteFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("kestrov_palette_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    TestClearAnswers();
  }
  void TearDown() override {
    // This has to come before the clearing below, which would hide an answer nobody asked for.
    EXPECT_EQ(TestPendingAnswers(), 0);
    TestClearAnswers();
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir_;
};

// The second colour is there to catch a wrong step or direction that the two ends alone would
// miss.
struct BuiltinCase {
  int index;
  const char* name;
  int count;
  int columns;
  COLORREF first;
  COLORREF second;
  COLORREF last;
};

// The single-hue palettes climb from 0 to 255 in steps of 5, which gives 255 / 5 + 1 = 52 colours.
// The cube has six steps for each of three inks, 6 * 6 * 6 = 216. A column count of -1 means the
// palette sets none.
TEST(PaletteBuiltin, CountsColumnsAndEnds) {
  const BuiltinCase cases[] = {
      {0, "VMK Colours", 216, 18, RGB(255, 255, 255), RGB(255, 230, 255), RGB(0, 0, 0)},
      {1, "Simple Colours", 30, 4, RGB(64, 64, 64), RGB(128, 128, 128), RGB(0, 0, 0)},
      {2, "Reds", 52, -1, RGB(0, 0, 0), RGB(5, 0, 0), RGB(255, 0, 0)},
      {3, "Greens", 52, -1, RGB(0, 0, 0), RGB(0, 5, 0), RGB(0, 255, 0)},
      {4, "Blues", 52, -1, RGB(0, 0, 0), RGB(0, 0, 5), RGB(0, 0, 255)},
      {5, "Cyans", 52, -1, RGB(0, 0, 0), RGB(0, 5, 5), RGB(0, 255, 255)},
      {6, "Magentas", 52, -1, RGB(0, 0, 0), RGB(5, 0, 5), RGB(255, 0, 255)},
      {7, "Yellows", 52, -1, RGB(0, 0, 0), RGB(5, 5, 0), RGB(255, 255, 0)},
      {8, "Greys", 52, -1, RGB(0, 0, 0), RGB(5, 5, 5), RGB(255, 255, 255)},
  };
  EXPECT_EQ(PalGetBuiltinCount(), 9);
  ColourPalette* palette = PalNew(nullptr);
  for (const BuiltinCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PalMakeBuiltin(palette, c.index));
    EXPECT_STREQ(PalGetName(palette), c.name);
    EXPECT_STREQ(PalGetBuiltinName(c.index), c.name);
    EXPECT_EQ(PalGetCount(palette), c.count);
    EXPECT_EQ(PalGetColumns(palette), c.columns);
    EXPECT_EQ(PalGetColour(palette, 0), c.first);
    EXPECT_EQ(PalGetColour(palette, 1), c.second);
    EXPECT_EQ(PalGetColour(palette, c.count - 1), c.last);
  }
  // Simple colours: 4 greys, reds, greens, blues, cyans, magentas, yellows, then white.
  PalMakeBuiltin(palette, 1);
  // The groups have four shades each: greys at 0 to 3, reds at 4 to 7 with pure red last, and
  // cyans from 16 with the palest first.
  EXPECT_EQ(PalGetColour(palette, 7), RGB(255, 0, 0));
  EXPECT_EQ(PalGetColour(palette, 16), RGB(191, 255, 255));
  EXPECT_EQ(PalGetColour(palette, 28), RGB(255, 255, 255));
  // The cube: magenta innermost, then cyan, yellow outermost.
  PalMakeBuiltin(palette, 0);
  // Magenta takes six entries, so cyan advances every 6 and yellow every 36. One step lowers a
  // component from 255 to 230.
  EXPECT_EQ(PalGetColour(palette, 6), RGB(230, 255, 255));
  EXPECT_EQ(PalGetColour(palette, 36), RGB(255, 255, 230));
  SHORT r, g, b;
  PalGetColourRgb(palette, 5, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 255);
  // Valid indexes are 0 to 8, so 9 is the first one refused.
  EXPECT_FALSE(PalMakeBuiltin(palette, 9));
  EXPECT_STREQ(PalGetBuiltinName(9), "");
  EXPECT_EQ(PalDelete(palette, 1), nullptr);
}

TEST(PaletteBuiltin, AddStopsAt256) {
  ColourPalette palette;
  PalNew(&palette);
  // The asserts show that the 256th colour still fits. The two calls after the loop would add a
  // 257th and must leave the count alone.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(PalAddColour(&palette, COLORREF(i)));
  EXPECT_FALSE(PalAddRgb(&palette, 1, 2, 3));
  EXPECT_FALSE(PalAddCmy(&palette, 1, 2, 3));
  EXPECT_EQ(PalGetCount(&palette), 256);
  PalClear(&palette);
  EXPECT_EQ(PalGetCount(&palette), 0);
  // Clearing also forgets the column count, not only the colours.
  EXPECT_EQ(PalGetColumns(&palette), -1);
}

// Every built-in palette written as an RGB file and as a CMY file reads back the same.
TEST_F(PaletteFiles, BuiltinsRoundTripThroughFiles) {
  // One palette receives every file in turn, so each load must replace what the previous one left.
  ColourPalette source, back;
  for (int i = 0; i < PalGetBuiltinCount(); ++i) {
    PalMakeBuiltin(&source, i);
    // The two texts also differ in form: "!" or ";" comments, and spaces, tabs or commas between
    // values.
    std::string rgb = "! " + source.name + "\n", cmy = "; cmy form\n\n";
    for (int k = 0; k < source.count; ++k) {
      COLORREF c = source.colours[k];
      rgb += std::to_string(GetRValue(c)) + " " + std::to_string(GetGValue(c)) + "\t" +
             std::to_string(GetBValue(c)) + "\n";
      // Writing 255 minus each component undoes the conversion on reading: 230 is stored as 25 and
      // comes back as 230.
      cmy += std::to_string(255 - GetRValue(c)) + "," + std::to_string(255 - GetGValue(c)) + ", " +
             std::to_string(255 - GetBValue(c)) + "\n";
    }
    for (const std::string& path : {Write("p.rgb", rgb), Write("p.Cmy", cmy)}) {
      ASSERT_EQ(PalReadFile(&back, path.c_str(), nullptr), 1) << path;
      EXPECT_EQ(back.name, path);
      ASSERT_EQ(back.count, source.count);
      for (int k = 0; k < source.count; ++k) EXPECT_EQ(back.colours[k], source.colours[k]);
    }
  }
}

TEST_F(PaletteFiles, ExcessColoursAreDroppedWithAWarning) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += std::to_string(i % 256) + " 0 0\n";
  std::string path = Write("big.RGB", text);
  ColourPalette palette;
  TestAnswerMessageBox(IDOK, "contains more than 256 colours (excess ignored)");
  EXPECT_EQ(PalReadFile(&palette, path.c_str(), nullptr), 1);
  EXPECT_EQ(palette.count, 256);
  EXPECT_EQ(palette.colours[255], RGB(255, 0, 0));
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, path);
}

TEST_F(PaletteFiles, BadFilesFailAndLeaveThePaletteEmpty) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"empty.rgb", "! only comments\n\n; and blanks\n", "colour table is empty"},
      {"range.rgb", "1 2 3\n0 256 0\n", "invalid (r,g,b) or (c,m,y) value found\n0 256 0"},
      {"short.cmy", "1 2 3\n4 5\n", "invalid (r,g,b) or (c,m,y) value found\n4 5"},
      {"word.rgb", "red\n", "invalid (r,g,b) or (c,m,y) value found\nred"},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.name, c.text);
    ColourPalette palette;
    // A colour put in beforehand makes the zero count below meaningful.
    PalAddRgb(&palette, 9, 9, 9);
    TestAnswerMessageBox(IDOK, std::string(c.message));
    EXPECT_EQ(PalReadFile(&palette, path.c_str(), nullptr), 0) << c.name;
    EXPECT_EQ(palette.count, 0) << c.name;
    EXPECT_EQ(palette.name, "") << c.name;
  }
  ColourPalette palette;
  TestAnswerMessageBox(IDOK, std::string("can't find input palette file"));
  EXPECT_EQ(PalReadFile(&palette, (dir_ / "missing.rgb").c_str(), nullptr), 0);
}

// A relative name is found beside the file that names it.
TEST_F(PaletteFiles, RelativeNamesResolveAgainstTheReference) {
  Write("beside.rgb", "10 20 30\n");
  // This file is never created, since only its folder is used to find the palette.
  std::string reference = (dir_ / "layer.grx").string();
  ColourPalette palette;
  ASSERT_EQ(PalReadFile(&palette, "beside.rgb", reference.c_str()), 1);
  EXPECT_EQ(palette.colours[0], RGB(10, 20, 30));
}

}  // namespace
