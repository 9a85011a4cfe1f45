// Loading shape layers from ".asx" descriptions: every refusal with its exact boxes and nothing
// left loaded, the settings a good description gives, the option text of a list line, the
// geographic box, the information box, and theme choices written back and loaded again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup/options.h"
#include "app/startup/program.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "layers/theme.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/testing/answers.h"
#include "tests/layers/asx_fixtures.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Loads descriptions into one entry and checks the settings, the message boxes and the text
// written back. SetUp fills a temporary folder with the stored descriptions and freshly written
// shape files and tables, then swaps the program-wide projection for an empty one. Load resets the
// entry and reads a description, Layer looks at the result, and Release closes it, which is also
// when changed themes are offered for saving. TearDown does not unload, so a test that loads a
// layer has to release it before loading again or ending. Message box answers are queued before
// the call that shows the box.
class AsxLoadTest : public TempTreeTest {
 protected:
  AsxLoadTest() : TempTreeTest("asxload") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    dir_ = root_.string();
    // The tests work on copies, so those that write into a description leave the stored test data
    // as it was.
    for (const auto& f : fs::directory_iterator(KESTROV_TEST_DATA "/asx"))
      fs::copy_file(f.path(), root_ / f.path().filename());
    asxfix::WritePolygons(dir_);
    asxfix::WriteArcs(dir_);
    asxfix::WriteThemes(dir_ + "/themes.dbf");
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
  }
  void TearDown() override {
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Loads into the test's entry; the entry holds the layer on success.
  BOOL Load(const std::string& name, const char* options = "") {
    // Starting from a new entry keeps settings of an earlier load out of this one. It also drops
    // the pointer to a layer still loaded, so Release comes first.
    entry_ = FdlEntry();
    entry_.type = kFileAsx;
    entry_.path = Path(name);
    return AsxLoadLayer(nullptr, &entry_, options, FALSE);
  }
  ShapeLayer* Layer() { return AsxLayerOf(&entry_); }
  void Release() { AsxUnloadLayer(nullptr, &entry_); }
  // Fills the test's folder into an expected text, since its path is known only at run time. The 5
  // is the length of the mark, and the search repeats until none is left, as a text may name the
  // folder more than once.
  std::string Replace(std::string s) const {
    for (std::size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir_);
    return s;
  }

  std::string dir_;
  FdlEntry entry_;
  Projection* saved_ = nullptr;
};

// One expected message box. Both strings may hold the {dir} mark that Replace fills in.
struct Box {
  const char* text;     // the whole text, or with a trailing "..." its start
  const char* caption;  // null: not checked
};

// A description that must be refused, with its boxes in the order they appear.
struct RefusedCase {
  const char* file;
  std::vector<Box> boxes;
};

// The same words serve in two places: as the text of the box that follows a missing or unreadable
// entry, and, in kValueCaption, as the caption of the box that quotes a bad value.
const char* const kKeyBox = "Error in ASX description file";
const char* const kKeyCaption = "Please check the ASX file format";
const char* const kValueCaption = "Error in ASX description file";

TEST_F(AsxLoadTest, EveryRefusalShowsItsBoxesAndLeavesNothingLoaded) {
  // 120 bytes are more than the 100-byte header of the format, so this file is not simply too
  // short to have one.
  std::ofstream(Path("junk.shp"), std::ios::binary) << std::string(120, 'x');
  // Shape type 1 is a point: a well-formed file that is still refused, because only lines and
  // polygons make a layer.
  asxfix::Record point{{{{1, 1}}}};
  ASSERT_TRUE(shapewrite::Write(Path("points.shp"), 1, {point}));

  // Many refusals show two boxes, first the particular error, then a general one that either asks
  // to check the format or quotes the file, section and entry. Others stop after a single box. The
  // table fixes both the number and the order.
  const std::vector<RefusedCase> cases = {
      {"missing_filename.asx",
       {{"error occurred on entry 'FileName' of section [ShapeFile]:\n<<<entry is missing from "
         "file>>>",
         "Error Reading File {dir}/missing_filename.asx"},
        {kKeyBox, kKeyCaption}}},
      {"missing_shape_file.asx", {{"can't find input shape file '{dir}/nothere.shp'!\n", nullptr}}},
      {"not_a_shape_file.asx", {{"Open/read error...", "{dir}/junk.shp"}}},
      {"point_shapes.asx", {{"file type is not LINE or POLYGON", "{dir}/points.shp"}}},
      {"missing_projection.asx",
       {{"error occurred on entry 'Projection' of section [ShapeFile]:\n<<<entry is missing "
         "from file>>>",
         nullptr},
        {kKeyBox, kKeyCaption}}},
      {"longlat_not_degrees.asx",
       {{"Invalid geographic projection type", "only #LongLatDegrees is allowed for shape files"}}},
      {"bad_interpolate.asx",
       {{"error occurred on entry 'Interpolate' of section [ShapeFile]:...", nullptr},
        {kKeyBox, kKeyCaption}}},
      {"arc_without_line.asx",
       {{"error occurred on entry 'Line' of section [Display]:\n<<<entry is missing from file>>>",
         nullptr},
        {kKeyBox, kKeyCaption}}},
      {"line_colour_without_style.asx", {{"missing style/pattern name for Line", nullptr}}},
      {"line_none_with_style.asx", {{"style/pattern not allowed for Line", nullptr}}},
      {"line_bad_style.asx",
       {{"...", nullptr},  // the line-style box lists the names
        {"File={dir}/line_bad_style.asx\n  [Display]\n  Line=red Wiggly", kValueCaption}}},
      {"theme_table_missing.asx", {{"can't find input DBF file '{dir}/nothere.dbf'!\n", nullptr}}},
      {"theme_not_in_table.asx",
       {{"NOPE is not a valid theme", "{dir}/themes.dbf"},
        {"File={dir}/theme_not_in_table.asx\n  [Display]\n  Fill=@NOPE,themes.dbf",
         kValueCaption}}},
      {"fill_theme_as_line.asx",
       {{"UNIT is not a LINE theme", nullptr},
        {"File={dir}/fill_theme_as_line.asx\n  [Display]\n  Line=@UNIT,themes.dbf",
         kValueCaption}}},
      {"fill_theme_as_pattern.asx",
       {{"UNIT is not a PATTERN theme", "{dir}/themes.dbf"},
        {"File={dir}/fill_theme_as_pattern.asx\n  [Display]\n  Pattern=@UNIT,themes.dbf",
         kValueCaption}}},
      {"bad_legend_word.asx",
       {{"File={dir}/bad_legend_word.asx\n  [Display]\n  Fill=@UNIT,themes.dbf,sometimes",
         kValueCaption}}},
      {"theme_without_attributes.asx",
       {{"error occurred on entry 'Attributes' of section [Display]:\n<<<entry is missing from "
         "file>>>",
         nullptr},
        {kKeyBox, kKeyCaption}}},
      {"pick_viewer_without_attributes.asx",
       {{"error occurred on entry 'Attributes' of section [Display]:...", nullptr},
        {kKeyBox, kKeyCaption}}},
      {"pick_bad_reference.asx",
       {{"invalid PickAction reference", "{dir}/pick_bad_reference.asx"}}},
      {"pick_field_missing.asx", {{"Invalid field 'NOPE'\nfor {dir}/units.dbf", nullptr}}},
      {"theme_key_field_missing.asx", {{"Invalid field 'ROCK'\nfor {dir}/units.dbf", nullptr}}},
      {"arrow_too_few_items.asx",
       {{"File={dir}/arrow_too_few_items.asx\n  [Display]\n  Arrow=mid red", kValueCaption}}},
      {"arrow_zero_length.asx",
       {{"File={dir}/arrow_zero_length.asx\n  [Display]\n  Arrow=mid red same 30 10 0",
         kValueCaption}}},
      {"zfiles_missing.asx", {{"can't find input ZFiles file '{dir}/zfiles.dbf'!\n", nullptr}}},
      {"pattern_colour_without_name.asx", {{"missing style/pattern name for Pattern", nullptr}}},
      {"pattern_bad_name.asx",
       {{"Invalid pattern name '#Q'...", nullptr},
        {"File={dir}/pattern_bad_name.asx\n  [Display]\n  Pattern=black #Q", kValueCaption}}},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.file);
    // What an earlier case queued or showed must not count here, as the number of boxes is
    // compared with this case alone. One answer is then queued for each box expected.
    TestClearAnswers();
    for (std::size_t i = 0; i < c.boxes.size(); ++i) TestAnswerMessageBox(IDOK);
    EXPECT_FALSE(Load(c.file));
    EXPECT_EQ(entry_.state, nullptr);
    const auto& seen = TestLastMessageBoxes();
    // This has to be an ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(seen.size(), c.boxes.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      std::string want = Replace(c.boxes[i].text);
      // A trailing "..." limits the comparison to the text before it. For "..." alone that is zero
      // characters, so any text passes and only the presence of the box is checked.
      if (want.size() >= 3 && want.compare(want.size() - 3, 3, "...") == 0) {
        EXPECT_EQ(seen[i].text.substr(0, want.size() - 3), want.substr(0, want.size() - 3));
      } else {
        EXPECT_EQ(seen[i].text, want);
      }
      if (c.boxes[i].caption) {
        EXPECT_EQ(seen[i].caption, Replace(c.boxes[i].caption));
      }
    }
    // A description can be refused after its projection was read. Clearing it gives the next case
    // the same start as the first.
    ProjClearCurrent(Program().projection);
  }
}

// One description that uses nearly every setting, checked field by field. The themes are written
// as "UNIT", "UNIT:line" and "UNIT:hatch", and all three are keyed on the attribute field UNIT.
TEST_F(AsxLoadTest, ThreeThemesTheirLegendsConditionsAndPickSettings) {
  ASSERT_TRUE(Load("all_three_themes.asx"));
  ShapeLayer* l = Layer();
  EXPECT_EQ(l->shapeType, kShapePolygon);
  EXPECT_STREQ(l->shapeTypeName, "Polygon");
  EXPECT_STREQ(l->title, "Surficial units");
  EXPECT_FLOAT_EQ(l->interpolateStep, 2.5f);
  EXPECT_TRUE(l->lineSet && l->fillSet && l->patternSet);
  EXPECT_STREQ(ThemeGetName(l->lineTheme.table), "UNIT:line");
  EXPECT_STREQ(ThemeGetName(l->patternTheme.table), "UNIT:hatch");
  // The key field: the theme's name up to ":", field 0 of the attributes.
  for (const ThemeBlock* b : {&l->lineTheme, &l->fillTheme, &l->patternTheme}) {
    EXPECT_EQ(b->keyField, 0);
    // NCellPerColumn 6 serves the first layout, capped by the theme's 2 items, then is spent.
    EXPECT_EQ(b->legendLayout.itemsPerColumn, 2);
    EXPECT_EQ(b->legendLayout.cellsPerColumn, -1);
    EXPECT_EQ(b->layerId, entry_.id);
  }
  // The table also holds the theme ROCK, but units.dbf has only UNIT, NAME and LINK, so its key
  // index is -1. The load still succeeds because ROCK is not the theme selected.
  EXPECT_EQ(ThemeGetKeyFieldIndexAt(l->fillTheme.table, ThemeFind(l->fillTheme.table, "ROCK")), -1);
  // Mode 1 is a shown legend and 0 a hidden one. Each block keeps its own, so the pattern's legend
  // can be hidden beside two that are shown.
  EXPECT_EQ(l->fillTheme.legendMode, 1);
  EXPECT_EQ(l->fillTheme.legendLayout.showAllItems, 1);
  EXPECT_EQ(l->patternTheme.legendMode, 0);
  EXPECT_EQ(l->lineTheme.legendMode, 1);
  EXPECT_EQ(l->lineTheme.legendLayout.showAllItems, 0);
  EXPECT_EQ(l->pickField, 2);  // LINK
  EXPECT_STREQ(l->actionCaption, "Open the note");
  EXPECT_EQ(l->actionMenu, 0);
  EXPECT_EQ(l->hasAttributes, 1);
  EXPECT_EQ(l->attributeFile, Path("units.dbf"));
  EXPECT_EQ(l->outlineOnlyIfFilled, 1);
  EXPECT_EQ(l->outlineConditionUsable, 1);
  EXPECT_EQ(l->fillOnlyIfPattern, 1);
  EXPECT_EQ(l->patternOnlyIfFill, 1);
  // Counted at load, so that the information box has its figures at once.
  EXPECT_EQ(l->itemCount, 4);
  EXPECT_EQ(l->longestPoints, 5);
  EXPECT_EQ(l->longestParts, 1);
  Release();
  EXPECT_EQ(entry_.state, nullptr);
}

// A description, the option text laid over it, and the values the loaded layer must hold. In
// legendMode 1 is shown, 0 hidden and -1 no legend, as for a fixed colour or a theme marked
// "none".
struct SettingsCase {
  const char* file;
  const char* options;
  int lineSet, fillSet, patternSet;
  int outlineOnlyIfFilled, fillOnlyIfPattern, patternOnlyIfFill;
  int legendMode;  // of the Fill block
};

TEST_F(AsxLoadTest, FixedSettingsOptionTextAndConditions) {
  // The same file appears with and without options, so each pair shows what the option text alone
  // changes. The last row also shows that option names may be in lower case and that a comma may
  // stand between the pattern's colour and its name.
  const SettingsCase cases[] = {
      // "Fill" none and no "Pattern": outlines only, no condition applies.
      {"outline_only.asx", "", 1, 0, 0, 0, 0, 0, -1},
      // No "Line" on polygons: no fixed outline.
      {"fill_only.asx", "", 0, 1, 0, 1, 0, 1, 1},
      {"fixed_fill_hatch.asx", "", 0, 1, 1, 1, 0, 0, -1},
      // The list line's "-LEG=" hides every legend; its "-Fill=" replaces the file's value.
      {"fill_only.asx", "-LEG=hide", 0, 1, 0, 1, 0, 1, 0},
      {"outline_only.asx", "-fill=@UNIT,themes.dbf,none -Pattern=black,#| ", 1, 1, 1, 1, 0, 1, -1},
  };
  // The case with options on outline_only.asx adds an Attributes entry to the copied file itself.
  // The change stays for the rest of the test, so the plain case of that file comes earlier in the
  // list.
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.options);
    // The replaced Fill needs the table the file does not name.
    if (std::string(c.file) == "outline_only.asx" && *c.options)
      WritePrivateProfileString("Display", "Attributes", "units.dbf", Path(c.file).c_str());
    ASSERT_TRUE(Load(c.file, c.options));
    ShapeLayer* l = Layer();
    EXPECT_EQ(l->lineSet, c.lineSet);
    EXPECT_EQ(l->fillSet, c.fillSet);
    EXPECT_EQ(l->patternSet, c.patternSet);
    EXPECT_EQ(l->outlineOnlyIfFilled, c.outlineOnlyIfFilled);
    EXPECT_EQ(l->fillOnlyIfPattern, c.fillOnlyIfPattern);
    EXPECT_EQ(l->patternOnlyIfFill, c.patternOnlyIfFill);
    EXPECT_EQ(l->fillTheme.legendMode, c.legendMode);
    Release();
  }
  // Loaded once more to check the fixed values themselves, which the table above does not hold:
  // yellow fill, blue pattern colour and pattern number 3.
  ASSERT_TRUE(Load("fixed_fill_hatch.asx"));
  EXPECT_EQ(Layer()->fillColour, std::int32_t(RGB(255, 255, 0)));
  EXPECT_EQ(Layer()->patternColour, std::int32_t(RGB(0, 0, 255)));
  EXPECT_EQ(Layer()->pattern, 3);
  Release();
}

// Load would reset the entry and lose shown = 0, so the steps are written out here. The same file
// gives legend mode 1 when the entry is shown, which makes the 0 the effect of the entry alone.
TEST_F(AsxLoadTest, HiddenEntryLoadsItsLegendsHidden) {
  entry_ = FdlEntry();
  entry_.type = kFileAsx;
  entry_.path = Path("fill_only.asx");
  entry_.shown = 0;
  ASSERT_TRUE(AsxLoadLayer(nullptr, &entry_, "", FALSE));
  EXPECT_EQ(Layer()->fillTheme.legendMode, 0);
  Release();
}

// Calls the parser directly, without a file. An arrow value is a position, two colours and three
// numbers, separated by blanks or commas.
TEST_F(AsxLoadTest, ArrowValues) {
  struct Row {
    const char* text;
    int position, reversed;  // position -1: refused
    std::int32_t pen, fill;
    float numbers[3];
  };
  const std::int32_t same = std::int32_t(kClrDeferred), none = std::int32_t(kClrNone);
  // Position is 0 for none, 1 for end and 2 for mid, in either case of letters, and a leading "-"
  // sets reversed. The refused rows cover an unknown position word, one item too few, one too
  // many, a length that is practically zero and a number that is not one. A negative length such
  // as -40 is accepted.
  const Row rows[] = {
      {"mid same same 30 10 2", 2, 0, same, same, {30, 10, 2}},
      {"-end,red,blue,25,15,-40",
       1,
       1,
       std::int32_t(RGB(255, 0, 0)),
       std::int32_t(RGB(0, 0, 255)),
       {25, 15, -40}},
      {"none x y 1 2 3", 0, 0, 0, 0, {0, 0, 0}},
      // A colour's own commas do not split it.
      {"end rgb(10,20,30) same 30 90 2", 1, 0, std::int32_t(RGB(10, 20, 30)), same, {30, 90, 2}},
      {"MID red None 30 10 2", 2, 0, std::int32_t(RGB(255, 0, 0)), none, {30, 10, 2}},
      {"middle red red 30 10 2", -1, 0, 0, 0, {}},
      {"mid red red 30 10", -1, 0, 0, 0, {}},
      {"mid red red 30 10 2 9", -1, 0, 0, 0, {}},
      {"mid red red 30 10 0.0000001", -1, 0, 0, 0, {}},
      {"mid red red 30 ten 2", -1, 0, 0, 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    ArrowSpec a;
    ASSERT_EQ(AsxParseArrow(r.text, &a), r.position >= 0 ? TRUE : FALSE);
    // For a refused value only the return value counts; the contents of the arrow are not looked
    // at.
    if (r.position < 0) continue;
    EXPECT_EQ(a.position, r.position);
    EXPECT_EQ(a.reversed, r.reversed);
    // After "none" the other items need not make sense: "x" and "y" are no colours, yet the row is
    // accepted. The remaining fields are therefore not compared.
    if (r.position == 0) continue;
    EXPECT_EQ(a.penColour, r.pen);
    EXPECT_EQ(a.fillColour, r.fill);
    EXPECT_FLOAT_EQ(a.headHalfAngle, r.numbers[0]);
    EXPECT_FLOAT_EQ(a.backAngle, r.numbers[1]);
    EXPECT_FLOAT_EQ(a.headLength, r.numbers[2]);
  }
}

// The layer keeps its box in degrees, while its extent is asked for in metres of the map's
// projection. Both are checked, the second against cs2cs.
TEST_F(AsxLoadTest, GeographicLayerTakesTheProjectedBoxAsItsExtent) {
  // Two degrees of the survey's country, longitudes east positive as the file holds them.
  asxfix::Record r{{{{-94.0, 49.4}, {-94.0, 49.6}, {-93.4, 49.6}, {-93.4, 49.4}, {-94.0, 49.4}}}};
  ASSERT_TRUE(shapewrite::Write(Path("geo.shp"), 5, {r}));
  Write("geo.asx",
        "[ShapeFile]\nFileName=geo.shp\nProjection=#longlatdegrees\n[Display]\nFill=red\n");
  char utm[] = "proj=utm,ellps=clrk66,zone=15";
  // The description names no projected system of its own, so the map's projection is set and
  // started before the layer is loaded and its extent asked for.
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  ASSERT_TRUE(StartProjection(Program().projection));
  ASSERT_TRUE(Load("geo.asx"));
  EXPECT_EQ(Layer()->geographic, 1);
  // Turning the sign also swaps the sides: the file's eastern edge, -93.4, becomes xmin 93.4, and
  // its western edge, -94, becomes xmax 94.
  EXPECT_FLOAT_EQ(Layer()->box.xmin, 93.4f);  // longitude positive west
  EXPECT_FLOAT_EQ(Layer()->box.xmax, 94.0f);
  WorldRect e;
  EXPECT_TRUE(AsxGetExtent(&entry_, &e));
  // The corners through cs2cs: the box of the projected corners holds them all.
  ToolRun run =
      RunOutsideTool({"cs2cs", "-f", "%.3f", "+proj=lonlat", "+ellps=clrk66", "+to", "+proj=utm",
                      "+zone=15", "+ellps=clrk66"},
                     Write("corners.txt", "-94 49.4\n-94 49.6\n-93.4 49.6\n-93.4 49.4\n"));
  ASSERT_TRUE(run.ok);
  std::istringstream out(run.out);
  double x, y, z;
  // Reads one corner at a time until the output ends. Each must lie inside the extent, with 1 m of
  // slack for rounding in the float box.
  while (out >> x >> y >> z) {
    EXPECT_LE(e.xmin, x + 1);
    EXPECT_GE(e.xmax, x - 1);
    EXPECT_LE(e.ymin, y + 1);
    EXPECT_GE(e.ymax, y - 1);
  }
  // The loop only asks that the corners are inside, which a far too large extent would satisfy as
  // well. This holds the western side to within 2 km.
  EXPECT_NEAR(e.xmin, 426900, 2000);  // west corner near 94 W
  Release();
}

// The figures follow from the fixture: the last of the four squares starts at x 60 and is 10 m
// wide, so the eastings run from 0 to 70 and the northings from 0 to 10.
TEST_F(AsxLoadTest, InformationBoxShowsTheCountsOfTheFile) {
  ASSERT_TRUE(Load("all_three_themes.asx"));
  TestAnswerMessageBox(IDOK);
  AsxShowInfo(nullptr, &entry_, FALSE);
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, Path("all_three_themes.asx"));
  EXPECT_EQ(TestLastMessageBoxes()[0].text,
            "Title: Surficial units\nProjection: proj=utm,ellps=clrk66,zone=15\n"
            "Shape Type: Polygon\nNo. of Items: 4\nLongest Arc/Polygon: 5 (1 parts)\n"
            "Easting Extent: 0, 70 m\nNorthing Extent: 0, 10 m\n");
  Release();
}

TEST_F(AsxLoadTest, TitleFollowsTheLanguage) {
  ASSERT_TRUE(Load("all_three_themes.asx"));
  EXPECT_STREQ(AsxGetTitle(&entry_), "Surficial units");
  // The title is asked for again without reloading, so the language is looked up at each call.
  // Options() is shared by the whole program, hence the switch back before the test ends.
  Options().altLanguage = TRUE;
  EXPECT_STREQ(AsxGetTitle(&entry_), "Unites");
  Options().altLanguage = FALSE;
  Release();
}

// No answer is queued, and both the empty list of boxes and the unchanged text are checked.
// Changing a fixed colour in memory does not mark the layer as changed.
TEST_F(AsxLoadTest, ClosingAfterNoChangeAsksNothing) {
  ASSERT_TRUE(Load("all_three_themes.asx"));
  const std::string before = Read(Path("all_three_themes.asx"));
  Layer()->fillColour = 0;  // fixed attributes are not written back
  Release();
  EXPECT_TRUE(TestLastMessageBoxes().empty());
  EXPECT_EQ(Read(Path("all_three_themes.asx")), before);
}

// Follows a theme change through the whole round: choose, close, answer Yes, compare the text,
// load again. Only the Fill entry may differ afterwards; the comment and the Pattern entry have to
// come through untouched.
TEST_F(AsxLoadTest, AnotherThemeChosenIsWrittenBackAndLoadsAgainIntact) {
  // The table in a folder of its own, its name in capitals, a hidden legend: all kept.
  fs::create_directories(root_ / "Themes");
  asxfix::WriteThemes(dir_ + "/Themes/Geology.dbf");
  Write("change.asx",
        "[ShapeFile]\nFileName=units.shp\nProjection=proj=utm,ellps=clrk66,zone=15\n"
        "; the user's comment stays\n[Display]\nFill=@UNIT,themes.dbf,hide\n"
        "Pattern=@UNIT:hatch,themes.dbf\nAttributes=units.dbf\n");
  ASSERT_TRUE(Load("change.asx"));
  ShapeLayer* l = Layer();
  // The legend's choice: the theme of another table, in a folder below the description.
  ASSERT_TRUE(ThemeReadTable(l->fillTheme.table, Path("change.asx").c_str(),
                             (dir_ + "/Themes/Geology.dbf").c_str()));
  // The other table has to be read before the theme is selected, because the name is looked up in
  // the table now held.
  ASSERT_TRUE(ThemeSelect(l->fillTheme.table, "UNIT", FALSE));
  // This mark is what makes closing ask. Without it Release would drop the new choice silently,
  // and the queued answer would go unused.
  l->fillChanged = 1;
  TestAnswerMessageBox(IDYES, "Save changes to change.asx ?");
  Release();
  const std::string text = Read(Path("change.asx"));
  // The table is written relative to the description's folder with its capitals kept, and the
  // ",hide" of the old value is carried over to the new one.
  EXPECT_NE(text.find("Fill=@UNIT,Themes/Geology.dbf,hide"), std::string::npos) << text;
  EXPECT_NE(text.find("; the user's comment stays"), std::string::npos);
  EXPECT_NE(text.find("Pattern=@UNIT:hatch,themes.dbf"), std::string::npos);
  ASSERT_TRUE(Load("change.asx"));
  // Loading again shows that the written text means the same as before: the legend is still hidden
  // and the relative name leads back to the full path of the new table.
  EXPECT_EQ(Layer()->fillTheme.legendMode, 0);
  EXPECT_EQ(Layer()->fillTheme.table->dbfPath, dir_ + "/Themes/Geology.dbf");
  Release();
}

TEST_F(AsxLoadTest, WrittenReferenceKeepsAVariantAndTheTablesFolder) {
  fs::create_directories(root_ / "Sub");
  asxfix::WriteThemes(dir_ + "/Sub/Lines.DBF");
  // Writes the reference without a loaded layer. The part after the colon belongs to the theme's
  // name and must stay, or the reference would point to the Fill theme "UNIT" in place of the line
  // theme.
  ASSERT_TRUE(AsxWriteThemeRef(FALSE, "UNIT:line", (dir_ + "/Sub/Lines.DBF").c_str(),
                               Path("arcs_arrow.asx").c_str()));
  char value[256];
  // Read back through the profile call with an empty default, so a missing entry would show up as
  // an empty string in the comparison.
  GetPrivateProfileString("Display", "Line", "", value, sizeof value,
                          Path("arcs_arrow.asx").c_str());
  EXPECT_STREQ(value, "@UNIT:line,Sub/Lines.DBF");
  ASSERT_TRUE(Load("arcs_arrow.asx"));
  EXPECT_STREQ(ThemeGetName(Layer()->lineTheme.table), "UNIT:line");
  // Position 2 is "mid": the description's Arrow entry is still there after the Line entry was
  // rewritten.
  EXPECT_EQ(Layer()->arrow.position, 2);
  Release();
}

}  // namespace
