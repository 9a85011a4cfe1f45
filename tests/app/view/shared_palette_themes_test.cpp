// The shared palette's shape-theme colours: every item colour of a theme before any drawing,
// only the used and shown ones after one, and the fixed colour of a setting without a theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/map/mapscale.h"
#include "app/startup/config.h"
#include "app/startup/program.h"
#include "app/view/shared_palette.h"
#include "layers/asx.h"
#include "layers/fdl.h"
#include "layers/theme.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "tests/layers/asx_fixtures.h"
#include "tests/support/memory_dc.h"
#include "tests/support/temp_tree.h"

namespace {

// Reads the shared palette at three moments: after loading, after drawing one layer, and after
// hiding an item of its theme. SetUp writes the shape and theme files into the temporary folder,
// and Add writes layer files there that name them without a path. Once AsxDrawLayer has run,
// MapBuildPalette takes only the theme items that the drawing used, so the first palette has to be
// read before anything is drawn.
class SharedPaletteThemes : public TempTreeTest {
 protected:
  SharedPaletteThemes() : TempTreeTest("palthemes") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    AsxRegisterLayerType();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
    asxfix::WritePolygons(root_.string());
    asxfix::WriteThemes((root_ / "themes.dbf").string());
  }
  void TearDown() override {
    FdlRemoveAll();
    MapDeletePalette();
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  std::string Add(const std::string& display) {
    // The counter gives each layer its own file; the display text comes last, so its lines fall
    // under [Display].
    std::string path = Write("layer" + std::to_string(++n_) + ".asx",
                             "[ShapeFile]\nFileName=units.shp\n"
                             "Projection=proj=utm,ellps=clrk66,zone=15\n[Display]\n" +
                                 display);
    EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    return path;
  }
  static std::vector<COLORREF> Colours() {
    std::vector<COLORREF> out;
    HPALETTE p = MapGetSharedPalette();
    if (!p) return out;
    std::vector<PALETTEENTRY> e(static_cast<std::size_t>(MapSharedPaletteCount()));
    GetPaletteEntries(p, 0, UINT(e.size()), e.data());
    for (const PALETTEENTRY& x : e) out.push_back(RGB(x.peRed, x.peGreen, x.peBlue));
    return out;
  }
  static bool Has(const std::vector<COLORREF>& v, COLORREF c) {
    return std::find(v.begin(), v.end(), c) != v.end();
  }
  Projection* saved_ = nullptr;
  int n_ = 0;
};

TEST_F(SharedPaletteThemes, AllItemsBeforeADrawingThenTheUsedAndShownOnes) {
  Add("Fill=@UNIT,themes.dbf\nAttributes=units.dbf\n");
  Add("Line=rgb(1,2,3) Solid\nFill=rgb(4,5,6)\n");
  ASSERT_TRUE(MapBuildPalette(nullptr));
  std::vector<COLORREF> before = Colours();
  EXPECT_TRUE(Has(before, RGB(255, 0, 0)));
  EXPECT_TRUE(Has(before, RGB(0, 255, 0)));
  // These two come from the second layer, which has no theme, so they do not depend on any item
  // being used.
  EXPECT_TRUE(Has(before, RGB(1, 2, 3)));
  EXPECT_TRUE(Has(before, RGB(4, 5, 6)));
  // A view of the first square only: Qa is used, Qb is not.
  MemoryDc dc(20, 20);
  MapScale s;
  s.scale = 10000;
  s.clipXmin = 0, s.clipXmax = 12, s.clipYmin = 0, s.clipYmax = 12;
  MapSetScale(&s);
  FdlEntry* themed = FdlGetEntry(1);
  ASSERT_EQ(AsxDrawLayer(dc.dc, nullptr, themed), 0);
  ASSERT_TRUE(MapBuildPalette(nullptr));
  std::vector<COLORREF> after = Colours();
  EXPECT_TRUE(Has(after, RGB(255, 0, 0)));
  // Green belongs to Qb, whose square lies outside the clip of 0 to 12.
  EXPECT_FALSE(Has(after, RGB(0, 255, 0)));
  // A used item hidden in the legend leaves too.
  ThemeTable* t = AsxLayerOf(themed)->fillTheme.table;
  // Items are found by key, so their order in the table does not matter. Were there no Qa, red
  // would stay and the last check would fail.
  for (int n = 0; n < ThemeGetItemCount(t); ++n)
    if (std::string(ThemeGetItemKey(t, n)) == "Qa") ThemeSetItemShown(t, n, FALSE);
  // No second drawing is needed: hiding an item takes effect at the next build.
  ASSERT_TRUE(MapBuildPalette(nullptr));
  EXPECT_FALSE(Has(Colours(), RGB(255, 0, 0)));
}

}  // namespace
