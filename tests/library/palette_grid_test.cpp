// The grid's palette and level files: each line of a good file dropped, doubled and garbled,
// the CMY conversion, the excess rule, and levels written then read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/palette.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/temp_tree.h"

namespace {

// Runs the palette and level readers over small files written into a temporary tree, then reads
// the palettes kept in the source tree. Good files are changed one line at a time, so that a
// comment, a blank and a data line each show their effect on the result. Where a message box is
// expected, its answer is queued before the call that raises it. Palettes are limited to 256
// colours, and a palette of n colours needs n - 1 levels, which ties the two kinds of file
// together.
class GridPaletteFiles : public TempTreeTest {
 protected:
  GridPaletteFiles() : TempTreeTest("gridpal") {}
};

// Every line gets a newline, the last one too, so an empty string in the list becomes a blank line
// in the file.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The file with line i dropped (0), doubled (1) or garbled (2).
std::vector<std::string> Mutate(std::vector<std::string> lines, size_t i, int how,
                                const std::string& garbage) {
  if (how == 0) lines.erase(lines.begin() + long(i));
  // Inserting an element of the vector into itself is allowed: std::vector must handle a source
  // that its own insertion moves.
  if (how == 1) lines.insert(lines.begin() + long(i), lines[i]);
  if (how == 2) lines[i] = garbage;
  return lines;
}

TEST_F(GridPaletteFiles, EachLineDroppedDoubledGarbled) {
  const std::vector<std::string> good = {"! three colours", "255 0 0", "",
                                         "0 128 0",         "; blue",  "0 0 255"};
  const bool isColour[] = {false, true, false, true, false, true};
  // Six lines in three forms give 18 files. The garbage has 256 in it, one above the largest
  // colour value, so it spoils the file even in place of a comment or blank line.
  for (size_t i = 0; i < good.size(); ++i) {
    for (int how = 0; how < 3; ++how) {
      SCOPED_TRACE("line " + std::to_string(i) + " how " + std::to_string(how));
      std::string path = Write("p.rgb", Join(Mutate(good, i, how, "12 256 7")));
      COLORREF colours[256];
      // The impossible start value shows that the reader sets the count to 0 itself when it fails.
      LONG count = -1;
      if (how == 2) {
        TestAnswerMessageBox(IDOK, "Invalid (r,g,b) or (c,m,y) value found\n12 256 7");
        EXPECT_FALSE(PalReadPaletteFile(path.c_str(), &count, colours));
        EXPECT_EQ(count, 0);
        EXPECT_EQ(TestLastMessageBoxes().back().caption, path);
        TestClearAnswers();
        continue;
      }
      ASSERT_TRUE(PalReadPaletteFile(path.c_str(), &count, colours));
      // Only colour lines alter the count: dropping one leaves 2, doubling one gives 4, and
      // changing a comment or blank leaves 3.
      int expected = 3 + (isColour[i] ? (how == 0 ? -1 : 1) : 0);
      EXPECT_EQ(count, expected);
      EXPECT_EQ(colours[count - 1], i == 5 && how == 0 ? RGB(0, 128, 0) : RGB(0, 0, 255));
    }
  }
}

TEST_F(GridPaletteFiles, CmyInAnyCaseAndTheLimits) {
  COLORREF colours[256];
  LONG count = 0;
  std::string cmy = Write("white.Cmy", "0 0 0\n255 0 0\n");
  ASSERT_TRUE(PalReadPaletteFile(cmy.c_str(), &count, colours));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(colours[0], RGB(255, 255, 255));
  // Each CMY value is taken from 255, so "255 0 0" becomes (0, 255, 255).
  EXPECT_EQ(colours[1], RGB(0, 255, 255));

  std::string big;
  // The remainder keeps each value within 0 to 255, so the 44 surplus lines are the only thing
  // unusual about the file.
  for (int i = 0; i < 300; ++i) big += std::to_string(i % 256) + " 1 2\n";
  std::string many = Write("many.rgb", big);
  // Read with a table (loading a grid): no box; counted without one (choosing): a box.
  ASSERT_TRUE(PalReadPaletteFile(many.c_str(), &count, colours));
  EXPECT_EQ(count, 256);
  TestAnswerMessageBox(IDOK, "contains more than 256 colours (excess ignored)");
  ASSERT_TRUE(PalReadPaletteFile(many.c_str(), &count, nullptr));
  EXPECT_EQ(count, 256);

  struct Bad {
    const char* text;
    const char* message;
  };
  // In turn: no colour line at all, a line one value short, and a value below zero.
  for (const Bad& b : {Bad{"! nothing\n\n", "palette file is empty"},
                       Bad{"1 2\n", "Invalid (r,g,b) or (c,m,y) value found"},
                       Bad{"-1 2 3\n", "Invalid (r,g,b) or (c,m,y) value found"}}) {
    SCOPED_TRACE(b.text);
    std::string path = Write("bad.rgb", b.text);
    TestAnswerMessageBox(IDOK, std::string(b.message));
    EXPECT_FALSE(PalReadPaletteFile(path.c_str(), &count, colours));
    EXPECT_EQ(count, 0);
  }
  TestAnswerMessageBox(IDOK, std::string("Can't open palette file"));
  EXPECT_FALSE(PalReadPaletteFile((root_ / "none.rgb").c_str(), &count, colours));
}

TEST_F(GridPaletteFiles, LevelsEachLineDroppedDoubledGarbled) {
  // Four colours want three levels.
  const std::vector<std::string> good = {"!3 data levels for 4 colours for g.flt", "", "1", "2.5",
                                         "7"};
  const bool isValue[] = {false, false, true, true, true};
  for (size_t i = 0; i < good.size(); ++i) {
    for (int how = 0; how < 3; ++how) {
      SCOPED_TRACE("line " + std::to_string(i) + " how " + std::to_string(how));
      std::string path = Write("g.lvl", Join(Mutate(good, i, how, "x 9")));
      // Zeros let the refused cases prove that the caller's table was not touched.
      float levels[3] = {};
      // Doubling a value breaks both the count and the rising order, for example 1, 1, 2.5, 7. The
      // box expected is the one about the count.
      if (isValue[i]) {
        // A garbled line loses its value (the reader skips the rest of a line at a text that
        // is no number, which also makes a garbled comment harmless).
        TestAnswerMessageBox(IDOK,
                             std::string(how == 1 ? "contains 4 levels" : "contains 2 levels"));
        EXPECT_FALSE(PalReadLevelsFile(path.c_str(), 4, levels));
        EXPECT_EQ(levels[0], 0.0f);  // nothing stored
        continue;
      }
      ASSERT_TRUE(PalReadLevelsFile(path.c_str(), 4, levels));
      EXPECT_EQ(levels[0], 1.0f);
      EXPECT_EQ(levels[1], 2.5f);
      EXPECT_EQ(levels[2], 7.0f);
    }
  }
}

TEST_F(GridPaletteFiles, LevelsOutOfOrderOrNotFiniteAreRefused) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The first three levels are numbered from 1 in the message. Equal neighbours are refused as
  // well as falling ones, and 1e39 is too large for a float, whose limit is about 3.4e38.
  const Case cases[] = {
      {"1 5 5\n", "Levels not monotonically increasing\n5 (#3)  <=  5 (#2)"},
      {"1 5 3\n", "Levels not monotonically increasing\n3 (#3)  <=  5 (#2)"},
      {"1 inf 9\n", "Invalid level value found"},
      {"1 nan 9\n", "Invalid level value found"},
      {"1 2 1e39\n", "Invalid level value found"},
      {"1 2 3 4\n", "contains 4 levels (3 required for 4-colour palette)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = Write("bad.lvl", c.text);
    TestAnswerMessageBox(IDOK, std::string(c.message));
    // Without a table to fill, the file is still checked in full.
    EXPECT_FALSE(PalReadLevelsFile(path.c_str(), 4, nullptr));
  }
  // Several values on a line, and a comment after them.
  float levels[3];
  std::string path = Write("ok.lvl", "1, 2 ! the first two\n3\n");
  ASSERT_TRUE(PalReadLevelsFile(path.c_str(), 4, levels));
  EXPECT_EQ(levels[2], 3.0f);
}

TEST_F(GridPaletteFiles, LevelsWrittenReadBackExactly) {
  // Close levels that "%g" would merge into one, and ordinary ones "%g" keeps as they are.
  float levels[15];
  // The first twelve levels are 0 to 110 in tens. The last three are 5010627 to 5010629, which
  // "%g" would print alike as 5.01063e+06, though a float holds each exactly.
  for (int i = 0; i < 15; ++i) levels[i] = i < 12 ? float(i * 10) : 5010627.0f + (i - 12);
  std::string path = (root_ / "out.lvl").string();
  ASSERT_TRUE(PalWriteLevelsFile(path.c_str(), 16, levels, "C:\\data\\mag.flt"));
  std::string text = Read(path);
  // The heading gives the grid's file name without its folder, and a blank line separates it from
  // the first level.
  EXPECT_EQ(text.substr(0, 45), "!15 data levels for 16 colours for mag.flt\n\n0");
  // The levels come in groups of ten: 0 to 90 fill the first, then a blank line precedes 100.
  EXPECT_NE(text.find("\n90\n\n100\n"), std::string::npos) << text;
  EXPECT_NE(text.find("5010628\n"), std::string::npos) << text;
  float back[15];
  ASSERT_TRUE(PalReadLevelsFile(path.c_str(), 16, back));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(back[i], levels[i]) << i;
}

TEST_F(GridPaletteFiles, ThePalettesBesideTheProgramRead) {
  struct Shipped {
    const char* name;
    LONG count;
    COLORREF first, last;
  };
  // First and last colours reveal a reversed file or a missed conversion. The yellow at the end of
  // the CMY palette must be stored as 0 0 255.
  for (const Shipped& p : {Shipped{"RAINBOW16.RGB", 16, RGB(0, 0, 255), RGB(255, 0, 0)},
                           Shipped{"RAINBOW32.RGB", 32, RGB(0, 0, 255), RGB(255, 0, 0)},
                           Shipped{"GREY16.RGB", 16, RGB(0, 0, 0), RGB(255, 255, 255)},
                           Shipped{"YELLOWS16.CMY", 16, RGB(255, 255, 255), RGB(255, 255, 0)}}) {
    SCOPED_TRACE(p.name);
    std::string path = std::string(KESTROV_SOURCE_DIR) + "/resources/palettes/" + p.name;
    COLORREF colours[256];
    LONG count = 0;
    ASSERT_TRUE(PalReadPaletteFile(path.c_str(), &count, colours));
    EXPECT_EQ(count, p.count);
    EXPECT_EQ(colours[0], p.first);
    EXPECT_EQ(colours[count - 1], p.last);
  }
}

}  // namespace
