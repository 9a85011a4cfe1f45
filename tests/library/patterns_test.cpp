// PatternTable: the default table, the text and binary forms, look-up by name, and pattern
// brushes drawn through a DrawStyle.
#include "library/patterns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/colour.h"
#include "library/drawstyle.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace {

namespace fs = std::filesystem;

// These tests check a table of 8 x 8 monochrome patterns by sending it through its text form,
// binary form, resource and files, then by drawing with it. The helpers turn strings into
// temporary streams and tables into byte vectors or row pictures, so that two tables can be
// compared record by record. One named sample text feeds most of the format tests, and a later
// read must give back the same records. The drawing tests load the default table, fill a memory
// bitmap through a style, and compare the pixels with the record bits.
std::vector<BYTE> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Copies the records out, so the result stays valid after the table is moved, cleared or read
// again.
std::vector<BYTE> Records(const PatternTable& t) {
  return std::vector<BYTE>(t.records, t.records + t.count * kPatRecordSize);
}

// The eight pixel rows of pattern i in the text notation: X a pattern pixel, '.' background.
std::vector<std::string> Picture(const PatternTable& t, int i) {
  std::vector<std::string> rows;
  for (int r = 0; r < kPatRows; ++r) {
    // Each row takes two bytes and its pixels are in the first, hence the step of 2 * r.
    BYTE bits = t.records[i * kPatRecordSize + 2 * r];
    std::string row;
    // The highest bit is the leftmost pixel, and a set bit means background: 0x55 is 01010101 and
    // gives X.X.X.X.
    for (int x = 0; x < 8; ++x) row += (bits & (0x80 >> x)) ? '.' : 'X';
    rows.push_back(row);
  }
  return rows;
}

// A stream over a text, positioned at its start.
FILE* TextStream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return f;
}

// Without markers the whole text is read. The stream is closed here, so a test that looks at the
// stream position afterwards has to call the reader itself.
int ReadText(PatternTable* t, const std::string& text, LPCSTR start = nullptr,
             LPCSTR stop = nullptr) {
  FILE* f = TextStream(text);
  int n = SymPatternTableReadText(t, f, start, stop);
  std::fclose(f);
  return n;
}

std::string WriteText(const PatternTable& t, LPCSTR header = nullptr, LPCSTR trailer = nullptr) {
  FILE* f = std::tmpfile();
  EXPECT_TRUE(SymPatternTableWriteText(&t, f, header, trailer));
  std::rewind(f);
  std::string text;
  // The character is kept in an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
  std::fclose(f);
  return text;
}

// Holds three patterns that differ in what the reader must accept: indented and quoted rows,
// keywords in mixed case, a comment line, 0 as a background pixel, spaces around a name, and a
// last pattern with no end line.
const char kNamedPatterns[] =
    "#BeginPattern Sand\n"
    "  X.X.X.X.\n .X.X.X.X\n\"X.X.X.X.\"\n.X.X.X.X\nX.X.X.X.\n.X.X.X.X\nX.X.X.X.\n.X.X.X.X\n"
    "#endpattern\n"
    "! an unnamed one follows\n"
    "XXXXXXXX\n00000000\nXXXXXXXX\n........\nXXXXXXXX\n........\nXXXXXXXX\n........\n"
    "#BEGINPATTERN   Clay Bed  \n"
    "X.......\n.X......\n..X.....\n...X....\n....X...\n.....X..\n......X.\n.......X\n";

// Each character shifts the row left by one bit; X brings in 0, while '.' and 0 bring in 1. Short
// rows are therefore right-aligned, and leading X's leave no trace: ".." and "X.." both give 0x03.
// In the 20-character case the first four fall out, leaving eight dots, seven X's and a dot, which
// is 0xFF01.
TEST(PatternText, ParseRow) {
  struct Case {
    const char* text;
    WORD row;
  } cases[] = {
      {"X.X.X.X.", 0x55},    {"........", 0xFF},
      {"0000XXXX", 0xF0},    {"", 0},
      {"..", 0x03},          {"X..", 0x03},
      {"..........", 0x3FF}, {"XX..........XXXXXXX.", 0xFF01},  // only the last 16 characters stay
  };
  for (const Case& c : cases) {
    // A non-zero start value shows that the parser sets the whole word, even for an empty text.
    WORD row = 0xABCD;
    SymPatternParseRow(c.text, &row);
    EXPECT_EQ(row, c.row) << c.text;
  }
}

TEST(PatternText, ReadsNamesRowsAndComments) {
  PatternTable t;
  ASSERT_EQ(ReadText(&t, kNamedPatterns), 3);
  EXPECT_STREQ(SymPatternTableGetName(&t, 0), "Sand");
  EXPECT_STREQ(SymPatternTableGetName(&t, 1), "");
  EXPECT_STREQ(SymPatternTableGetName(&t, 2), "Clay Bed");
  // An index past the last pattern gives an empty string, the same as an unnamed pattern, so the
  // name alone can't tell the two apart.
  EXPECT_STREQ(SymPatternTableGetName(&t, 3), "");
  EXPECT_EQ(Picture(t, 0)[0], "X.X.X.X.");
  EXPECT_EQ(Picture(t, 0)[2], "X.X.X.X.");
  EXPECT_EQ(Picture(t, 1)[1], "........");
  EXPECT_EQ(Picture(t, 2)[7], ".......X");
  EXPECT_EQ(t.records[kPatRecordSize + 1], 0);   // high byte of a row
  EXPECT_EQ(t.records[kPatRecordSize + 16], 0);  // padding
  // Starts as TRUE so that the first look-up has to reset it.
  BOOL inverted = TRUE;
  EXPECT_EQ(SymPatternTableFind(&t, "sand", &inverted), 0);
  EXPECT_FALSE(inverted);
  // A leading '!' asks for the inverted pattern and isn't part of the name compared. Case is
  // ignored.
  EXPECT_EQ(SymPatternTableFind(&t, "!CLAY BED", &inverted), 2);
  EXPECT_TRUE(inverted);
  // An empty name matches the unnamed pattern at index 1, while "Clay" finds nothing because a
  // name has to match in full.
  EXPECT_EQ(SymPatternTableFind(&t, "", &inverted), 1);
  EXPECT_EQ(SymPatternTableFind(&t, "Clay", &inverted), -1);
  // The same from a DOS text with CR LF line ends.
  std::string dos;
  for (const char* p = kNamedPatterns; *p; ++p) {
    if (*p == '\n') dos += '\r';
    dos += *p;
  }
  PatternTable fromDos;
  ASSERT_EQ(ReadText(&fromDos, dos), 3);
  EXPECT_EQ(Records(fromDos), Records(t));
  EXPECT_STREQ(SymPatternTableGetName(&fromDos, 2), "Clay Bed");
  SymPatternTableClear(&t);
  EXPECT_EQ(SymPatternTableCount(&t), 0);
}

TEST(PatternText, IncompletePatternsEndTheReading) {
  std::string eight =
      "X.......\n.X......\n..X.....\n...X....\n....X...\n.....X..\n......X.\n.......X\n";
  PatternTable t;
  // Pattern b has only five rows when its end line comes. Reading stops there, so the eight good
  // rows after it aren't counted and only a remains.
  EXPECT_EQ(ReadText(&t, "#BeginPattern a\n" + eight +
                             "#BeginPattern b\nXXXXXXXX\nXXXXXXXX\nXXXXXXXX\nXXXXXXXX\nXXXXXXXX\n"
                             "#EndPattern\n" +
                             eight),
            1);
  EXPECT_STREQ(SymPatternTableGetName(&t, 0), "a");
  // A begin line after a single loose row also ends the reading, so c is never reached.
  EXPECT_EQ(ReadText(&t, eight + "XXXXXXXX\n#BeginPattern c\n" + eight), 1);
  EXPECT_EQ(ReadText(&t, eight + "XXXXXXXX\n"), 1);  // a trailing partial pattern is dropped
  EXPECT_EQ(ReadText(&t, ""), 0);
}

TEST(PatternText, StartAndStopMarkers) {
  // The eight rows before the start marker would make a fourth pattern if the reader didn't skip
  // them. The markers passed below differ in case from those in the text.
  std::string text = std::string(
                         "XXXXXXXX\n........\nXXXXXXXX\n........\nXXXXXXXX\n........\n"
                         "XXXXXXXX\n........\n#PatternTable\n") +
                     kNamedPatterns + "#EndPatternTable\nnot a pattern row\n";
  PatternTable t;
  FILE* f = TextStream(text);
  EXPECT_EQ(SymPatternTableReadText(&t, f, "#patterntable", "#ENDPATTERNTABLE"), 3);
  char rest[64] = {};
  ASSERT_TRUE(std::fgets(rest, sizeof rest, f));  // the caller goes on after the stop line
  EXPECT_STREQ(rest, "not a pattern row\n");
  std::fclose(f);
  // When the start marker never turns up, nothing is read, although the text holds complete
  // patterns.
  EXPECT_EQ(ReadText(&t, text, "#NoSuchMarker"), 0);
}

TEST(PatternText, WriteAndReadBack) {
  PatternTable t;
  ReadText(&t, kNamedPatterns);
  std::string text = WriteText(t, "#PatternTable", "#EndPatternTable");
  // rfind with position 0 matches only at the start of the text, so this is a prefix test.
  EXPECT_EQ(text.rfind("\n#PatternTable\n\n#BeginPattern Sand\n\tX.X.X.X.\n", 0), 0u) << text;
  // Unnamed patterns are numbered from 1 in the comment line, so index 1 is written as pattern 2.
  // Its row of zeros comes back as dots.
  EXPECT_NE(text.find("#EndPattern\n\n\t!pattern 2\n\tXXXXXXXX\n\t........\n"), std::string::npos);
  EXPECT_NE(text.find("\n#BeginPattern Clay Bed\n"), std::string::npos);
  // The two closing lines have 12 and 17 characters with their line ends, 29 together.
  EXPECT_EQ(text.substr(text.size() - 29), "#EndPattern\n#EndPatternTable\n");
  PatternTable back;
  ASSERT_EQ(ReadText(&back, text, "#PatternTable", "#EndPatternTable"), 3);
  EXPECT_EQ(Records(back), Records(t));
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(SymPatternTableGetName(&back, i), SymPatternTableGetName(&t, i));
}

TEST(PatternBinary, ReadWriteAndShortReads) {
  PatternTable t;
  ReadText(&t, kNamedPatterns);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(SymPatternTableWriteBinary(&t, f));
  // Four extra bytes after three records of 32 bytes make a file of 100 bytes, too short for a
  // fourth record.
  std::fputs("tail", f);
  std::rewind(f);
  PatternTable back;
  EXPECT_EQ(SymPatternTableReadBinary(&back, f, 3), 3);
  EXPECT_EQ(Records(back), Records(t));
  EXPECT_EQ(SymPatternTableGetName(&back, 0)[0], '\0');  // names are not stored
  std::rewind(f);
  // A short read is all or nothing: the table still holds three records from the read above, and
  // they are dropped, not kept as a partial result.
  EXPECT_EQ(SymPatternTableReadBinary(&back, f, 4), 0);  // 100 bytes hold 3 records only
  EXPECT_EQ(back.count, 0);
  EXPECT_EQ(back.records, nullptr);
  std::rewind(f);
  EXPECT_EQ(SymPatternTableReadBinary(&back, f, -2), 0);
  std::fclose(f);
}

// The default table: 52 records from the resource, and the same bytes in default.pat.
TEST(PatternDefault, ResourceHoldsTheDefaultTable) {
  PatternTable t;
  ASSERT_EQ(SymPatternTableLoadResource(&t, nullptr, kPatResourceId, kPatResourceType), 52);
  EXPECT_NE(t.resource, nullptr);
  EXPECT_EQ(Records(t), ReadBytes(KESTROV_SOURCE_DIR "/resources/patterns/default.pat"));
  const std::vector<std::string> plus = {"........", "...X....", "...X....", ".XXXXX..",
                                         "...X....", "...X....", "........", "........"};
  const std::vector<std::string> checks = {"X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X",
                                           "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X"};
  EXPECT_EQ(Picture(t, 1), plus);
  EXPECT_EQ(Picture(t, 39), checks);
  for (int i = 0; i < t.count; ++i) {
    for (int k = 0; k < kPatRecordSize; ++k) {
      // Bytes 0, 2, ... 14 hold the pixels; the high bytes and the 16 bytes of padding must be
      // zero. The text form carries only the pixels, so the byte comparison after reading it back
      // depends on this.
      if (k >= 16 || k % 2 == 1) {
        ASSERT_EQ(t.records[i * kPatRecordSize + k], 0) << i << " " << k;
      }
    }
  }

  // Written as text: 52 unnamed patterns as comment lines and rows, read back the same.
  std::string text = WriteText(t);
  EXPECT_NE(text.find("\t!pattern 52\n"), std::string::npos);
  EXPECT_EQ(text.find("#BeginPattern"), std::string::npos);
  PatternTable back;
  ASSERT_EQ(ReadText(&back, text), 52);
  EXPECT_EQ(Records(back), Records(t));
  // The numbered comment lines are not taken for names.
  EXPECT_TRUE(back.names.empty());
  // Moving keeps the records valid and leaves the source empty, for both kinds of table.
  std::vector<BYTE> bytes = Records(t);
  PatternTable fromResource = std::move(t), fromText = std::move(back);
  EXPECT_EQ(Records(fromResource), bytes);
  EXPECT_EQ(Records(fromText), bytes);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.resource, nullptr);
  EXPECT_EQ(back.records, nullptr);
  // Assigning to a table that was moved from makes it usable again.
  t = std::move(fromResource);
  EXPECT_EQ(Records(t), bytes);
  SymPatternTableClear(&t);
  EXPECT_EQ(t.resource, nullptr);
  EXPECT_EQ(SymPatternTableLoadResource(&t, nullptr, 999, kPatResourceType), 0);
}

class PatternFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests in one process
    // share the name, so each must remove the directory when it ends.
    dir_ = fs::temp_directory_path() / ("kestrov_patterns_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PatternFiles, FilesRoundTrip) {
  PatternTable t, back;
  ReadText(&t, kNamedPatterns);
  std::string bin = (dir_ / "p.bin").string(), txt = (dir_ / "p.pat").string();
  ASSERT_TRUE(SymPatternTableWriteBinaryFile(&t, bin.c_str()));
  EXPECT_EQ(fs::file_size(bin), 3u * kPatRecordSize);
  ASSERT_TRUE(SymPatternTableWriteTextFile(&t, txt.c_str(), nullptr, nullptr));
  ASSERT_EQ(SymPatternTableReadTextFile(&back, txt.c_str(), nullptr, nullptr), 3);
  EXPECT_EQ(Records(back), ReadBytes(bin));
  EXPECT_STREQ(SymPatternTableGetName(&back, 2), "Clay Bed");
  // A file that can't be opened gives -1, unlike the 0 for a text without patterns.
  EXPECT_EQ(SymPatternTableReadTextFile(&back, (dir_ / "none.pat").c_str(), nullptr, nullptr), -1);
  PatternTable empty;
  // Writing an empty table fails, and the binary writer leaves no file behind.
  EXPECT_FALSE(SymPatternTableWriteBinaryFile(&empty, (dir_ / "e.bin").c_str()));
  EXPECT_FALSE(SymPatternTableWriteTextFile(&empty, (dir_ / "e.pat").c_str(), nullptr, nullptr));
  EXPECT_FALSE(fs::exists(dir_ / "e.bin"));
}

// An existing file is replaced only when the user agrees.
TEST_F(PatternFiles, ExistingFilesAreReplacedOnlyOnYes) {
  PatternTable t;
  ReadText(&t, kNamedPatterns);
  std::string path = (dir_ / "old.pat").string();
  // The temporary stream closes at the end of this statement, so the three bytes are on disk
  // before the writer looks at the file.
  std::ofstream(path) << "old";
  TestClearAnswers();
  TestAnswerMessageBox(IDNO, std::string("Output resource file"));
  EXPECT_FALSE(SymPatternTableWriteTextFile(&t, path.c_str(), nullptr, nullptr));
  EXPECT_EQ(fs::file_size(path), 3u);
  TestAnswerMessageBox(IDNO);
  EXPECT_EQ(SymPatternOpenOutput(path.c_str(), TRUE), nullptr);
  TestAnswerMessageBox(IDYES);
  EXPECT_TRUE(SymPatternTableWriteBinaryFile(&t, path.c_str()));
  EXPECT_EQ(fs::file_size(path), 3u * kPatRecordSize);
  // Every queued answer was used, so none of the prompts was skipped.
  EXPECT_EQ(TestPendingAnswers(), 0);
  TestClearAnswers();
}

// Pattern fills drawn through a DrawStyle into a memory bitmap.
class PatternPixels : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SymPatternTableLoadResource(&table_, nullptr, kPatResourceId, kPatResourceType), 52);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(32, 32, 1, 32, nullptr);
    old_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, 32, 32, WHITENESS);
  }
  void TearDown() override {
    // The bitmap has to be out of the DC before it is deleted, since GDI doesn't delete a bitmap
    // that is still selected.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // Masks off the top byte so that the value compares equal to an RGB() colour.
  COLORREF Pixel(int x, int y) { return GetPixel(dc_, x, y) & 0xFFFFFFu; }
  // Fills the bitmap with the style and checks a 16 x 16 area against pattern i, aligned with
  // the DC's origin: set bits in `background`, clear bits in `pattern`.
  void ExpectTiles(DrawStyle* style, const PatternTable* table, int i, COLORREF background,
                   COLORREF pattern) {
    SymDrawStyleSelect(style, dc_, table);
    // Right and bottom are exclusive, so those edges fall at 32, just outside the bitmap. The left
    // and top outline stays inside, which is why the check starts at 2.
    Rectangle(dc_, 0, 0, 33, 33);
    SymDrawStyleRestore(style);
    for (int y = 2; y < 18; ++y) {
      BYTE bits = table->records[i * kPatRecordSize + 2 * (y % 8)];
      for (int x = 2; x < 18; ++x) {
        // The pattern repeats every 8 pixels from the origin: x = 10 tests bit 0x80 >> 2, the
        // third pixel of the row.
        COLORREF expected = (bits & (0x80 >> (x % 8))) ? background : pattern;
        ASSERT_EQ(Pixel(x, y), expected) << "pattern " << i << " at " << x << "," << y;
      }
    }
  }
  PatternTable table_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(PatternPixels, NegativeCodeSwapsFillAndPatternColours) {
  DrawStyle style;
  style.penStyle = 5;
  style.fillColour = kClrNone;
  style.patternColour = RGB(255, 0, 0);
  // The pattern index is the size of the code less 100, so -105 is pattern 5 with its colours
  // swapped. The missing fill colour counts as white and becomes the pattern colour; the swapped
  // pair stays in the style after the restore.
  style.hatch = -105;
  ExpectTiles(&style, &table_, 5, RGB(255, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(style.fillColour, RGB(255, 0, 0));
  EXPECT_EQ(style.patternColour, RGB(255, 255, 255));
}

// A pattern fill is opaque even when a dashed pen made the background mode transparent.
TEST_F(PatternPixels, PatternFillIsOpaque) {
  DrawStyle style;
  style.penStyle = 1;
  style.penColour = RGB(0, 0, 0);
  style.fillColour = RGB(0, 255, 0);
  style.patternColour = RGB(0, 0, 255);
  style.hatch = 128;
  ExpectTiles(&style, &table_, 28, RGB(0, 255, 0), RGB(0, 0, 255));
  EXPECT_EQ(style.fillColour, RGB(0, 255, 0));
}

TEST_F(PatternPixels, PatternsWithoutATableAreBlack) {
  DrawStyle style;
  style.penStyle = 5;
  style.fillColour = RGB(0, 255, 0);
  style.patternColour = RGB(0, 0, 255);
  // Pattern 39 is the checkerboard, so the neighbours at x = 10 and 11 would differ if the pattern
  // were drawn. Both being black shows a solid fill.
  style.hatch = 139;
  SymDrawStyleSelect(&style, dc_, nullptr);
  Rectangle(dc_, 0, 0, 33, 33);
  SymDrawStyleRestore(&style);
  EXPECT_EQ(Pixel(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(11, 10), RGB(0, 0, 0));
  // Valid indexes run from 0 to 51; those on either side give no brush.
  EXPECT_EQ(SymPatternTableCreateBrush(&table_, 52), nullptr);
  EXPECT_EQ(SymPatternTableCreateBrush(&table_, -1), nullptr);
  HBRUSH brush = SymPatternTableCreateBrush(&table_, 51);
  EXPECT_NE(brush, nullptr);
  // The caller owns the brush and has to delete it.
  DeleteObject(brush);
}

}  // namespace
