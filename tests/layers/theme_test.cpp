// Theme tables made by shapelib's dbfcreate/dbfadd: every refusal with its box captioned with
// the table, themes whose rows are apart, the byte-wise lookups with hidden and unused items,
// pattern codes from a pattern table, and a saved theme read back by python3-dbfread and by us.
#include "layers/theme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/colour.h"
#include "library/drawstyle.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// Checks reading, choosing, looking up and saving map themes held in DBF tables. ThemeReadTable
// fills a ThemeTable, ThemeSelect then makes one of its themes current, and the getters, the brush
// and pen lookups and ThemeWriteDbf work on that current theme, so a test has to read and select
// first. Lookups also leave used marks, which a later save consults. Answers to message boxes and
// file dialogs are queued before the call that raises them. Expected names, counts and colours
// come from the fixture tables, so editing a fixture means editing the tests that read it.
const std::string kDir = std::string(KESTROV_TEST_DATA) + "/theme/";

// Googletest builds a new fixture object for each test, so the table member starts fresh there.
// Within one test, repeated reads go into the same object.
class ThemeTest : public TempTreeTest {
 protected:
  ThemeTest() : TempTreeTest("theme") {}
  // geology.dbf and the files it names, copied into the test's folder.
  std::string CopyGeology() {
    // copy_file throws if the target already exists, so a test may call this once for its folder.
    // Tests that save work on these copies and leave the shared test data alone.
    for (const char* f : {"geology.dbf", "four.rgb", "three.pat"})
      std::filesystem::copy_file(kDir + f, root_ / f);
    return (root_ / "geology.dbf").string();
  }
  ThemeTable table;
};

TEST_F(ThemeTest, EveryFaultIsRefusedInABoxCaptionedWithTheTable) {
  struct Case {
    const char* file;
    const char* text;  // the box's text; null: refused without a box of ours
    bool select = false;
  };
  const Case cases[] = {
      {"no_themes", "This table does not contain any themes"},
      {"no_title", "Theme 'T' does not have a title"},
      {"no_type", "'Type' not specified for theme 'T'"},
      {"no_items", "Theme 'T' does not contain any items"},
      {"blank_type", "Theme 'T' has a blank 'Type' entry"},
      {"blank_title", "Theme 'T' has a blank 'Title' entry"},
      {"blank_colour_table", "Theme 'T' has a blank 'ColourTable' entry"},
      {"bad_type", "Invalid theme Type, must be Line, Fill or Pattern"},
      {"duplicate_colour_table", "duplicate 'ColourTable'"},
      {"colour_number_without_table",
       "Colour number (3) (row 4) in theme requires 'ColourTable' entry"},
      {"colour_reference_past_table", "Invalid colour reference '3' in row 5"},
      {"blank_pattern", "Invalid pattern 'a' for 'PatternTable'"},
      {"bad_pattern_name",
       "Invalid pattern name '#Q', must be one of #-, #|, #\\, #/, #+, #X\nor a an external "
       "pattern name"},
      {"missing_pattern_table", "Cannot find PatternTable 'absent.pat'"},
      {"missing_style_column", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Every row expects an exact number of boxes, so what the row before left behind has to go
    // first.
    TestClearAnswers();
    const std::string path = kDir + c.file + ".dbf";
    // The row with a null text queues no answer, since its refusal must raise no box at all.
    if (c.text) TestAnswerMessageBox(IDOK, c.text);
    EXPECT_FALSE(ThemeReadTable(&table, "layer.asx", path.c_str()));
    // The same table object serves every row; a count of 0 shows that a refused read leaves no
    // half-loaded themes in it.
    EXPECT_EQ(ThemeGetCount(&table), 0);
    // Stops the test on a wrong count, because the checks below index the first box.
    ASSERT_EQ(TestLastMessageBoxes().size(), c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(TestLastMessageBoxes()[0].text, c.text);
      EXPECT_EQ(TestLastMessageBoxes()[0].caption, path);
    }
  }
}

// The colour and line-style readers report their own faults; a line may not be "None".
TEST_F(ThemeTest, ColourAndStyleTextsAreCheckedByTheirReaders) {
  for (const char* file : {"bad_colour_name", "none_for_line", "bad_line_style"}) {
    SCOPED_TRACE(file);
    TestClearAnswers();
    // No text is given here, as the wording belongs to the colour and style readers. Only the
    // caption is checked, and it holds "invalid" where the theme reader's own boxes carry the
    // table's path.
    TestAnswerMessageBox(IDOK);
    EXPECT_FALSE(ThemeReadTable(&table, "layer.asx", (kDir + file + ".dbf").c_str()));
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    EXPECT_NE(TestLastMessageBoxes()[0].caption.find("invalid"), std::string::npos);
  }
}

TEST_F(ThemeTest, ThemesLoadWhereverTheirRowsStand) {
  const std::string path = kDir + "geology.dbf";
  ASSERT_TRUE(ThemeReadTable(&table, "layer.asx", path.c_str()));
  // The loop below indexes all four themes, so a wrong count ends the test here.
  ASSERT_EQ(ThemeGetCount(&table), 4);
  struct Want {
    const char* name;
    int kind, items;
  };
  const Want want[] = {{"UNIT", kThemeFill, 5},
                       {"UNIT:origin", kThemeFill, 2},
                       {"ROCK", kThemePattern, 2},
                       {"STREAM", kThemeLine, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(ThemeGetNameAt(&table, i), want[i].name);
    EXPECT_EQ(ThemeGetTypeAt(&table, i), want[i].kind);
    EXPECT_EQ(ThemeGetItemCountAt(&table, i), want[i].items);
  }
  // Theme names are found without regard to case, unlike the item keys, which are compared byte by
  // byte.
  EXPECT_EQ(ThemeFind(&table, "unit:ORIGIN"), 1);
  // The key field is the part before the colon, so "UNIT" and "UNIT:origin" are two themes over
  // one field.
  EXPECT_EQ(ThemeKeyFieldName("UNIT:origin"), "UNIT");
  EXPECT_TRUE(ThemeHasDesc2(&table));
  EXPECT_TRUE(ThemeHasColour2(&table));
  // Its rows are split by another theme's, and its colours come from its own table.
  ASSERT_TRUE(ThemeSelect(&table, "UNIT:origin", FALSE));
  // The arguments are the item's row and the colour slot: 0 for Colour, 1 for Colour2.
  EXPECT_EQ(ThemeGetItemColour(&table, 0, 0), RGB(128, 64, 32));
  EXPECT_EQ(ThemeGetItemColour(&table, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(ThemeGetItemColour(&table, 1, 1), RGB(0, 0, 255));  // a blank Colour2 takes Colour
  ASSERT_TRUE(ThemeSelect(&table, "UNIT", FALSE));
  EXPECT_STREQ(ThemeGetTitle(&table, 1), "Geologie de surface");
  EXPECT_EQ(ThemeGetTitleColour(&table, 1), RGB(0, 0, 127));
  EXPECT_STREQ(ThemeGetBTitle(&table, 0), "After the 1990 mapping");
  EXPECT_EQ(ThemeGetBTitleColour(&table, 1), RGB(127, 127, 127));
  // Items by row order, although they are kept sorted.
  EXPECT_STREQ(ThemeGetItemKey(&table, 0), "Qal");
  EXPECT_STREQ(ThemeGetItemKey(&table, 3), "AB");
  // UNIT has five items, rows 0 to 4; row 5 is one past them and gives an empty string.
  EXPECT_STREQ(ThemeGetItemKey(&table, 5), "");
  // Here 2 asks for the Desc2 text, while the colour and title getters above take 1 for their
  // second value.
  EXPECT_STREQ(ThemeGetItemDesc(&table, 2, 2), "bas de casse");
  EXPECT_EQ(ThemeGetItemColour(&table, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(ThemeGetItemColour(&table, 0, 1), RGB(0, 255, 0));
}

// The count includes the descriptor the directory iterator itself holds, so only the difference
// between two calls means anything. It reads /proc and therefore needs Linux.
int OpenFiles() {
  int n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
       it != std::filesystem::directory_iterator(); ++it)
    ++n;
  return n;
}

// Reading, selecting and refusing close every table they open.
TEST_F(ThemeTest, NoTableIsLeftOpen) {
  const int before = OpenFiles();
  // Repeating the round makes a descriptor lost in each one add up. Each round covers a full read,
  // a selection with a pattern table and a read that is refused.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ThemeReadTable(&table, "layer.asx", (kDir + "geology.dbf").c_str()));
    ASSERT_TRUE(ThemeSelect(&table, "ROCK", TRUE));
    TestAnswerMessageBox(IDOK, "does not have a title");
    EXPECT_FALSE(ThemeReadTable(&table, "layer.asx", (kDir + "no_title.dbf").c_str()));
  }
  EXPECT_EQ(OpenFiles(), before);
}

TEST_F(ThemeTest, LookupsAreByteWiseAndFollowShownAndUsedFlags) {
  ASSERT_TRUE(ThemeReadTable(&table, "layer.asx", (kDir + "geology.dbf").c_str()));
  ASSERT_TRUE(ThemeSelect(&table, "UNIT", FALSE));
  struct Look {
    const char* key;
    BOOL found;
    COLORREF fill;
  };
  const Look looks[] = {{"ab", TRUE, RGB(255, 0, 0)}, {"AB", TRUE, RGB(0, 0, 255)},
                        {"Ab", FALSE, kClrNone},      {"Tv", TRUE, RGB(0, 128, 0)},
                        {"ice", TRUE, kClrNone},  // a "None" fill: found, nothing drawn
                        {"", FALSE, kClrNone}};
  for (const Look& l : looks) {
    SCOPED_TRACE(l.key);
    DrawStyle style;
    // 7 is a value no row expects, so each match shows that the lookup wrote the colour, even when
    // it found nothing.
    style.fillColour = 7;
    EXPECT_EQ(ThemeLookupBrush(&table, l.key, &style), l.found);
    EXPECT_EQ(style.fillColour, l.fill);
    EXPECT_EQ(style.hatch, kDrawHatchPlain);
  }
  // The brush lookup finds nothing for "Ab", yet ThemeItemListFind gives it the same result that
  // ThemeItemListSearch gives "AB". A result from ThemeItemListFind is therefore no proof that the
  // exact key is in the list.
  EXPECT_EQ(ThemeItemListFind(table.items, "Ab"), ThemeItemListSearch(table.items, "AB"));
  // ab, AB and Tv gave colours; ice did not.
  EXPECT_EQ(ThemeCountUsedItems(&table), 3);
  // Row 4 is "ice": it was found, but a "None" fill does not mark it as used.
  EXPECT_FALSE(ThemeIsItemUsed(&table, 4));
  // A hidden item is found but draws nothing, and is not counted as used again.
  ThemeClearUsed(&table);
  // The marks are cleared beforehand because the loop above left "ab" used; otherwise the count of
  // 0 below could not show that a hidden item stays unmarked.
  ThemeSetItemShown(&table, 2, FALSE);  // "ab"
  DrawStyle style;
  EXPECT_TRUE(ThemeLookupBrush(&table, "ab", &style));
  EXPECT_EQ(style.fillColour, kClrNone);
  EXPECT_EQ(ThemeCountUsedItems(&table), 0);
  // The colour slot picks the second colour.
  ThemeSetColourSlot(&table, TRUE);
  EXPECT_TRUE(ThemeLookupBrush(&table, "Qal", &style));
  EXPECT_EQ(style.fillColour, RGB(0, 255, 0));
}

TEST_F(ThemeTest, PatternAndLineThemesGiveCodesStylesAndActions) {
  ASSERT_TRUE(ThemeReadTable(&table, "layer.asx", (kDir + "geology.dbf").c_str()));
  TestAnswerMessageBox(IDOK, "UNIT is not a PATTERN theme");
  // TRUE demands a pattern theme, so UNIT, a fill theme, is refused although its name is valid.
  EXPECT_FALSE(ThemeSelect(&table, "UNIT", TRUE));
  EXPECT_EQ(ThemeGetSelected(&table), -1);
  TestAnswerMessageBox(IDOK, "SOIL is not a valid theme");
  EXPECT_FALSE(ThemeSelect(&table, "SOIL", FALSE));
  ASSERT_TRUE(ThemeSelect(&table, "ROCK", TRUE));
  ASSERT_NE(ThemeGetPatternTable(&table), nullptr);
  DrawStyle style;
  ASSERT_TRUE(ThemeLookupBrush(&table, "Qal", &style));
  // The code fits a base of 100 plus the pattern's index from 0: the third pattern gives 100 + 2 =
  // 102, and the leading "!" makes it negative.
  EXPECT_EQ(style.hatch, -102);  // "!dots", the third pattern, inverted
  ASSERT_TRUE(ThemeLookupBrush(&table, "Tv", &style));
  // Built-in patterns are numbered from 0 in the order the refusal message lists them: #-, #|, #\,
  // #/, so "#/" is 3.
  EXPECT_EQ(style.hatch, 3);  // "#/"
  ASSERT_TRUE(ThemeSelect(&table, "STREAM", FALSE));
  // Selecting a line theme lets go of the pattern table that ROCK had brought in.
  EXPECT_EQ(ThemeGetPatternTable(&table), nullptr);
  ASSERT_TRUE(ThemeLookupPen(&table, "1", &style));
  EXPECT_EQ(style.penColour, RGB(0, 0, 255));
  EXPECT_EQ(style.penStyle, 1);  // Dash
  ASSERT_TRUE(ThemeLookupPen(&table, "2", &style));
  EXPECT_EQ(style.penStyle, 0);
  // The style still holds the pen of "2". A key that is not found overwrites it with no colour and
  // style -1, so a caller reusing one style does not draw with the previous pen.
  EXPECT_FALSE(ThemeLookupPen(&table, "3", &style));
  EXPECT_EQ(style.penColour, kClrNone);
  EXPECT_EQ(style.penStyle, -1);
  EXPECT_STREQ(ThemeGetItemPickAction(&table, 0), "[r]notes.txt");
  EXPECT_STREQ(ThemeGetItemPickAction(&table, 1), "");
  // Row 9 is past the two items and gives "notfound", which keeps it apart from an item without an
  // action, whose text is empty.
  EXPECT_STREQ(ThemeGetItemPickAction(&table, 9), "notfound");
}

// python3-dbfread's records of a table: "field width|..." then one line a record.
std::string DbfRead(const std::string& path) {
  // Undecodable bytes are replaced instead of raising an error, and values are stripped, so the
  // output does not depend on field padding.
  const char* script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], char_decode_errors='replace')\n"
      "print('|'.join('%s %d' % (f.name, f.length) for f in t.fields))\n"
      "for r in t: print('|'.join(str(v).strip() for v in r.values()))\n";
  // The path travels as an argument and is not pasted into the script, so it needs no quoting.
  ToolRun run = RunOutsideTool({"/usr/bin/python3", "-c", script, path});
  EXPECT_TRUE(run.ok) << path;
  return run.out;
}

TEST_F(ThemeTest, ASavedThemeReadsBackWithItsUsedAndShownItems) {
  const std::string source = CopyGeology();
  ASSERT_TRUE(ThemeReadTable(&table, "layer.asx", source.c_str()));
  ASSERT_TRUE(ThemeSelect(&table, "UNIT", FALSE));
  DrawStyle style;
  // Marks Qal, ab and AB as used. Looking up "ice" leaves no mark because it has no colour, and Tv
  // is not looked up.
  for (const char* key : {"Qal", "ab", "AB", "ice"}) ThemeLookupBrush(&table, key, &style);
  ThemeSetItemShown(&table, 3, FALSE);  // AB: used but hidden
  const std::string saved = (root_ / "saved.dbf").string();
  // FALSE writes just the items that are both used and shown: of the five, AB is hidden and Tv and
  // ice are unused, which leaves Qal and ab. The Type, Title and BTitle rows are written as well.
  ASSERT_TRUE(ThemeWriteDbf(&table, saved.c_str(), FALSE));
  EXPECT_EQ(DbfRead(saved),
            "Key 6|Item 6|Desc 27|Desc2 27|Colour 22|Colour2 22|Style 20\n"
            "UNIT|Type|Fill||||\n"
            "UNIT|Title|Surficial geology|Geologie de surface|Black|DBlue|\n"
            "UNIT|BTitle|After the 1990 mapping||DGray|DGray|\n"
            "UNIT|Qal|Alluvium|Alluvions|Red|Green|\n"
            "UNIT|ab|Lower case|bas de casse|Red|Yellow|\n");
  // All items, and read again by us: the same colours by row.
  ASSERT_TRUE(ThemeWriteDbf(&table, saved.c_str(), TRUE));
  // A second table keeps the first one intact for the comparison by row.
  ThemeTable again;
  ASSERT_TRUE(ThemeReadTable(&again, "layer.asx", saved.c_str()));
  ASSERT_TRUE(ThemeSelect(&again, "UNIT", FALSE));
  // TRUE wrote the unused items and the hidden AB too, so all five come back.
  ASSERT_EQ(ThemeGetItemCount(&again), 5);
  for (int n = 0; n < 5; ++n)
    for (int slot = 0; slot < 2; ++slot)
      EXPECT_EQ(ThemeGetItemColour(&again, n, slot), ThemeGetItemColour(&table, n, slot)) << n;
  EXPECT_STREQ(ThemeGetBTitle(&again, 0), "After the 1990 mapping");
}

TEST_F(ThemeTest, ALongDescriptionIsHeldAt255AndSaid) {
  CopyGeology();
  ASSERT_TRUE(ThemeReadTable(&table, "layer.asx", (root_ / "geology.dbf").c_str()));
  ASSERT_TRUE(ThemeSelect(&table, "UNIT", FALSE));
  // This reaches into the sorted list directly, so index 0 is the first item in key order and not
  // row 0. Any item would do, since the width belongs to the whole column.
  table.items->items[0].desc = std::string(300, 'x');
  const std::string saved = (root_ / "long.dbf").string();
  // The box only informs: the write still succeeds with the text cut.
  TestAnswerMessageBox(IDOK, "cut to fit");
  ASSERT_TRUE(ThemeWriteDbf(&table, saved.c_str(), TRUE));
  // Desc2 gets the width of Desc, although only the first description was long.
  EXPECT_NE(DbfRead(saved).find("Desc 255|Desc2 255|"), std::string::npos);
}

BOOL g_fill = FALSE;
std::string g_written[3];
// Stands in for the function that rewrites the layer description. It is passed as a plain function
// pointer and can capture nothing, so it copies its arguments into globals for the test to read.
BOOL FakeRefWriter(BOOL fill, LPCSTR theme, LPCSTR table, LPCSTR asx) {
  g_fill = fill;
  g_written[0] = theme, g_written[1] = table, g_written[2] = asx;
  return TRUE;
}

TEST_F(ThemeTest, SavingRefusesTheOriginalAndPointsTheLayerAtTheNewTable) {
  const std::string source = CopyGeology();
  // The description file is never created; its path is enough, because the fake writer takes the
  // update.
  const std::string asx = (root_ / "Maps" / "Geology.asx").string();
  ASSERT_TRUE(ThemeReadTable(&table, asx.c_str(), source.c_str()));
  ASSERT_TRUE(ThemeSelect(&table, "UNIT", FALSE));
  ThemeSetRefWriter(FakeRefWriter);
  const std::string saved = (root_ / "Maps" / "Themes" / "MyUnits.dbf").string();
  std::filesystem::create_directories(root_ / "Maps" / "Themes");
  // The dialog answers are used in order: the first names the table the theme was read from and is
  // refused with a box, then the dialog comes again and takes the second.
  TestAnswerFileDialog({source});
  TestAnswerMessageBox(
      IDOK, "You may not over-write the original DBF file from which the theme was read.");
  TestAnswerFileDialog({saved});
  TestAnswerMessageBox(IDYES, "Colour table saved in " + saved + "\nShall I update " + asx +
                                  " to use " + saved + " now?");
  EXPECT_TRUE(ThemeSaveAsDbf(nullptr, &table, TRUE));
  // The writer outlives the test object, so it is reset before the checks to keep the fake away
  // from later tests.
  ThemeSetRefWriter(nullptr);
  EXPECT_EQ(TestFileDialogsSeen().back().title,
            "Specify .dbf File in Which to Save the Current Theme");
  EXPECT_TRUE(g_fill);
  EXPECT_EQ(g_written[0], "UNIT");
  // The reference is relative to the folder of the description: Maps/Themes/MyUnits.dbf seen from
  // Maps/Geology.asx.
  EXPECT_EQ(g_written[1], "Themes/MyUnits.dbf");
  EXPECT_EQ(g_written[2], asx);
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_FALSE(std::filesystem::exists(saved + ".part"));
}

TEST(ThemeReference, RelativeToTheDescriptionWhereItCanBe) {
  struct Case {
    const char* asx;
    const char* table;
    const char* reference;
  };
  // A table in the description's folder or below it loses that folder from its path; any other
  // keeps its full path. Folders are compared with case, so /data/MAPS is not /data/Maps, and a
  // description without a folder gives nothing to be relative to.
  const Case cases[] = {{"/data/Maps/geo.asx", "/data/Maps/Units.dbf", "Units.dbf"},
                        {"/data/Maps/geo.asx", "/data/Maps/sub/Units.dbf", "sub/Units.dbf"},
                        {"/data/Maps/geo.asx", "/data/Other/Units.dbf", "/data/Other/Units.dbf"},
                        {"/data/Maps/geo.asx", "/data/MAPS/Units.dbf", "/data/MAPS/Units.dbf"},
                        {"geo.asx", "/data/Units.dbf", "/data/Units.dbf"}};
  for (const Case& c : cases) EXPECT_EQ(ThemeReferencePath(c.asx, c.table), c.reference) << c.table;
}

}  // namespace
