// The style of each record of a shape layer, as a table: fixed or themed settings, arcs or
// polygons, the three conditions, the Fill block's mask and the lookup-failure mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/startup/program.h"
#include "layers/asx.h"
#include "layers/theme.h"
#include "library/dbf.h"
#include "library/projection.h"
#include "tests/layers/asx_fixtures.h"
#include "tests/support/temp_tree.h"

namespace {

// Loads small shape layers from text written to a temporary folder, walks their attribute table
// row by row and compares the style computed for each record with an expected text. The main test
// is driven by a table of cases, each joining a base layer, extra display lines, an optional
// change to the loaded layer and a mode. A second test checks that computing a style also marks
// the theme item it found. The layers load against a program-wide projection that the fixture
// swaps for its own.
const char* const kPolygons =
    "[ShapeFile]\nFileName=units.shp\nProjection=proj=utm,ellps=clrk66,zone=15\n[Display]\n"
    "Attributes=units.dbf\n";
const char* const kArcs =
    "[ShapeFile]\nFileName=arcs.shp\nProjection=proj=utm,ellps=clrk66,zone=15\n[Display]\n"
    "Attributes=arcs.dbf\n";

// What a style holds, in one comparable text: "-" for a record that draws nothing.
std::string Describe(BOOL drawn, const DrawStyle& s) {
  // The style's contents are ignored for a record that is not drawn, so a case cannot depend on
  // what was left in it.
  if (!drawn) return "-";
  // A COLORREF keeps red in its low byte, so the hex text reads blue, green, red: pure red prints
  // as 0000ff and RGB(1, 2, 3) as 030201. The "no colour" value is tested before masking, which
  // could make it look like a real colour.
  auto colour = [](COLORREF c) {
    if (c == kClrNone) return std::string("none");
    char t[8];
    std::snprintf(t, sizeof t, "%06x", unsigned(c & 0xFFFFFF));
    return std::string(t);
  };
  return "pen " + colour(s.penColour) + "/" + std::to_string(s.penStyle) + " fill " +
         colour(s.fillColour) + (s.fillOn ? " on" : " off") + " pattern " +
         colour(s.patternColour) + "/" + std::to_string(s.hatch);
}

// One row of the table. The base pointer also tells which attribute table to read, so it must be
// one of the two constants themselves and not a copy of their text.
struct StyleCase {
  const char* name;
  const char* base;                         // kPolygons or kArcs
  const char* display;                      // more lines of [Display]
  // Null leaves the function empty, and the loop then skips the call.
  std::function<void(ShapeLayer*)> adjust;  // after loading
  BOOL failureMode;
  std::vector<std::string> expected;  // one per attribute row
};

class AsxStyleTest : public TempTreeTest {
 protected:
  AsxStyleTest() : TempTreeTest("asxstyle") {}
  // The base class runs first because the sample files are written under its temporary folder.
  void SetUp() override {
    TempTreeTest::SetUp();
    asxfix::WritePolygons(root_.string());
    asxfix::WriteArcs(root_.string());
    asxfix::WriteThemes((root_ / "themes.dbf").string());
    // The program's projection is saved and replaced, so loading layers here cannot disturb the
    // one other tests may hold.
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
  }
  // Undoes SetUp in reverse: the test's projection is deleted before the saved pointer overwrites
  // the only reference to it, and the folder goes last.
  void TearDown() override {
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  Projection* saved_ = nullptr;
};

// Item rows by key, for hiding one.
int Row(const ThemeTable* t, const char* key) {
  // Returns the first row whose key matches exactly, or -1 when the table has no such key.
  for (int n = 0; n < ThemeGetItemCount(t); ++n)
    if (std::string(ThemeGetItemKey(t, n)) == key) return n;
  return -1;
}

// Pen style 0 is solid and 5 is the null pen, as in Windows, and hatch -1 means no hatch. These
// two texts are what the Qa and Qb records give with a black outline.
const char* const kRed = "pen 000000/0 fill 0000ff on pattern none/-1";
const char* const kGreen = "pen 000000/0 fill 00ff00 on pattern none/-1";

TEST_F(AsxStyleTest, RecordStylesByThemesConditionsMaskAndFailureMode) {
  // The polygon table has four rows: the first is Qa, the second Qb, and the last two find no
  // theme item. The arcs table has two rows. Each expected list follows that row order.
  const std::vector<StyleCase> cases = {
      {"fixed outline, Fill theme: the outline only where a fill is found",
       kPolygons,
       "Line=black Solid\nFill=@UNIT,themes.dbf\n",
       nullptr,
       FALSE,
       {kRed, kGreen, "-", "-"}},
      {"the outline condition off: every record outlined",
       kPolygons,
       "Line=black Solid\nFill=@UNIT,themes.dbf\n",
       [](ShapeLayer* l) { l->outlineOnlyIfFilled = 0; },
       FALSE,
       {kRed, kGreen, "pen 000000/0 fill none off pattern none/-1",
        "pen 000000/0 fill none off pattern none/-1"}},
      {"a hidden item draws nothing",
       kPolygons,
       "Line=black Solid\nFill=@UNIT,themes.dbf\n",
       [](ShapeLayer* l) {
         // With Qb hidden the second record has no fill, and the condition that ties the outline
         // to the fill then removes its outline too, so nothing is left to draw.
         ThemeSetItemShown(l->fillTheme.table, Row(l->fillTheme.table, "Qb"), FALSE);
       },
       FALSE,
       {kRed, "-", "-", "-"}},
      {"mask: matched records in the mask colour without outline",
       kPolygons,
       "Line=black Solid\nFill=@UNIT,themes.dbf\n",
       [](ShapeLayer* l) {
         // The mask replaces both the red and the green fill with one colour and drops the black
         // outline, while the two unmatched records still draw nothing.
         l->fillTheme.maskMode = 1;
         l->fillTheme.maskColour = RGB(1, 2, 3);
       },
       FALSE,
       {"pen none/5 fill 030201 on pattern none/-1", "pen none/5 fill 030201 on pattern none/-1",
        "-", "-"}},
      {"failure mode: only records with nothing to draw, in red",
       kPolygons,
       "Line=black Solid\nFill=@UNIT,themes.dbf\n",
       nullptr,
       TRUE,
       {"-", "-", "pen 000000/0 fill 0000ff on pattern none/-1",
        "pen 000000/0 fill 0000ff on pattern none/-1"}},
      {"Fill and Pattern themes",
       kPolygons,
       "Fill=@UNIT,themes.dbf\nPattern=@UNIT:hatch,themes.dbf\n",
       nullptr,
       FALSE,
       {"pen none/5 fill 0000ff on pattern 000000/0", "pen none/5 fill 00ff00 on pattern 0000ff/5",
        "-", "-"}},
      {"a fill without its pattern is dropped (fill only if pattern)",
       kPolygons,
       "Fill=@UNIT,themes.dbf\nPattern=@UNIT:hatch,themes.dbf\n",
       [](ShapeLayer* l) {
         // Only the pattern theme's item is hidden. The fill theme still finds green for Qb, yet
         // the record draws nothing because its fill depends on a pattern.
         ThemeSetItemShown(l->patternTheme.table, Row(l->patternTheme.table, "Qb"), FALSE);
       },
       FALSE,
       {"pen none/5 fill 0000ff on pattern 000000/0", "-", "-", "-"}},
      {"with that condition off the fill stays",
       kPolygons,
       "Fill=@UNIT,themes.dbf\nPattern=@UNIT:hatch,themes.dbf\n",
       [](ShapeLayer* l) {
         ThemeSetItemShown(l->patternTheme.table, Row(l->patternTheme.table, "Qb"), FALSE);
         // Same hidden item as in the case before, but the fill no longer depends on the pattern,
         // so Qb keeps its green fill with no hatch.
         l->fillOnlyIfPattern = 0;
       },
       FALSE,
       {"pen none/5 fill 0000ff on pattern 000000/0", "pen none/5 fill 00ff00 on pattern none/-1",
        "-", "-"}},
      {"a pattern without its fill is dropped (pattern only if fill)",
       kPolygons,
       "Fill=@UNIT,themes.dbf\nPattern=@UNIT:hatch,themes.dbf\n",
       [](ShapeLayer* l) {
         // The reverse dependence: Qa is hidden in the fill theme only, and its pattern goes with
         // it. Qb, found in both themes, is unaffected.
         ThemeSetItemShown(l->fillTheme.table, Row(l->fillTheme.table, "Qa"), FALSE);
       },
       FALSE,
       {"-", "pen none/5 fill 00ff00 on pattern 0000ff/5", "-", "-"}},
      {"fixed fill and hatch", kPolygons, "Fill=yellow\nPattern=blue #/\n", nullptr, FALSE,
       std::vector<std::string>(4, "pen none/5 fill 00ffff on pattern ff0000/3")},
      {"fixed hatch alone: no fill switch", kPolygons, "Pattern=blue #/\n", nullptr, FALSE,
       std::vector<std::string>(4, "pen none/5 fill none off pattern ff0000/3")},
      {"Line theme on arcs",
       kArcs,
       "Line=@UNIT:line,themes.dbf\n",
       nullptr,
       FALSE,
       {"pen 000000/0 fill none off pattern none/-1",
        "pen ff0000/1 fill none off pattern none/-1"}},
      {"arcs in failure mode",
       kArcs,
       "Line=@UNIT:line,themes.dbf\n",
       [](ShapeLayer* l) {
         // Hiding Qb makes the second arc the one that finds nothing, so failure mode draws it,
         // with a solid black pen rather than the red fill used for polygons. The first arc has a
         // style of its own and is left out.
         ThemeSetItemShown(l->lineTheme.table, Row(l->lineTheme.table, "Qb"), FALSE);
       },
       TRUE,
       {"-", "pen 000000/0 fill none off pattern none/-1"}},
      {"fixed line on arcs", kArcs, "Line=green Dot\n", nullptr, FALSE,
       std::vector<std::string>(2, "pen 00ff00/2 fill none off pattern none/-1")},
  };
  for (const StyleCase& c : cases) {
    // Names the case in any failure message, since all cases share the assertions below.
    SCOPED_TRACE(c.name);
    // Compares pointers, not text.
    const bool arcs = c.base == kArcs;
    // Both base texts end inside [Display], so the extra lines appended here belong to that
    // section. The same file name is rewritten for each case.
    std::string asx = Write("layer.asx", std::string(c.base) + c.display);
    FdlEntry entry;
    entry.type = kFileAsx;
    entry.path = asx;
    ASSERT_TRUE(AsxLoadLayer(nullptr, &entry, "", FALSE));
    ShapeLayer* layer = AsxLayerOf(&entry);
    // The change is made after loading, on the layer itself, so it overrides whatever the file and
    // the loader have set.
    if (c.adjust) c.adjust(layer);
    DbfFile table;
    ASSERT_TRUE(
        DbfOpen(&table, (root_ / (arcs ? "arcs.dbf" : "units.dbf")).c_str(), nullptr, TRUE));
    std::vector<std::string> got;
    while (DbfReadNext(&table, TRUE)) {
      DrawStyle style;
      // The style is set up afresh for each row, so nothing carries over from the record before.
      SymDrawStyleInit(&style);
      // Describe takes the style by reference and reads it only once it runs, after the inner call
      // has filled it in, so the order in which the arguments are evaluated does not matter.
      got.push_back(Describe(AsxGetRecordStyleMode(&table, layer, &style, c.failureMode), style));
    }
    // An EXPECT, so that a mismatch still reaches the closing and unloading below and the
    // remaining cases run.
    EXPECT_EQ(got, c.expected);
    DbfClose(&table);
    AsxUnloadLayer(nullptr, &entry);
    // All cases share one projection object, so its current projection is cleared before the next
    // layer is loaded.
    ProjClearCurrent(Program().projection);
  }
}

TEST_F(AsxStyleTest, FoundItemsAreMarkedUsed) {
  std::string asx = Write("layer.asx", std::string(kPolygons) + "Fill=@UNIT,themes.dbf\n");
  FdlEntry entry;
  entry.type = kFileAsx;
  entry.path = asx;
  ASSERT_TRUE(AsxLoadLayer(nullptr, &entry, "", FALSE));
  ShapeLayer* layer = AsxLayerOf(&entry);
  DbfFile table;
  ASSERT_TRUE(DbfOpen(&table, (root_ / "units.dbf").c_str(), nullptr, TRUE));
  // Only the first row is read, which is what leaves Qb untouched for the last check.
  ASSERT_TRUE(DbfReadNext(&table, TRUE));  // Qa
  DrawStyle style;
  SymDrawStyleInit(&style);
  // Computing the style is what marks the item; nothing else in the test sets the mark.
  EXPECT_TRUE(AsxGetRecordStyle(&table, layer, &style));
  EXPECT_TRUE(ThemeIsItemUsed(layer->fillTheme.table, Row(layer->fillTheme.table, "Qa")));
  // Being in the theme table is not enough: Qb stays unmarked because no record with that key has
  // been styled since the layer was loaded.
  EXPECT_FALSE(ThemeIsItemUsed(layer->fillTheme.table, Row(layer->fillTheme.table, "Qb")));
  DbfClose(&table);
  AsxUnloadLayer(nullptr, &entry);
}

}  // namespace
