// The shared palette's object-style colours: the named polygon and point styles of every listed
// object file, never those of unnamed styles nor of contour files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/program.h"
#include "app/view/shared_palette.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/colour.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/testing/answers.h"
#include "tests/support/temp_tree.h"

namespace {

// Puts marker colours into the styles of loaded copies of one object file, builds the shared
// palette and looks for those colours in it. Add loads the same data under different names, so
// only the extension tells the .blc copy from the others. Each round of style changes is followed
// by MapBuildPalette before Has reads the palette again. The fixture puts its own projection in
// Program() for the test and gives the old one back at the end.
class SharedPaletteObjects : public TempTreeTest {
 protected:
  SharedPaletteObjects() : TempTreeTest("palobjects") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestClearAnswers();
    FdlRemoveAll();
    BobRegisterLayerTypes();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
  }
  void TearDown() override {
    // The layers go before the projection is freed, and the pointer in Program() is replaced right
    // after.
    FdlRemoveAll();
    MapDeletePalette();
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  FdlEntry* Add(const char* name) {
    const std::string path = (root_ / name).string();
    // copy_file throws when the target exists, so a name can be added only once in a test.
    std::filesystem::copy_file(std::string(KESTROV_TEST_DATA) + "/bob/objects.bob", path);
    EXPECT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    return FdlGetEntry(FdlGetCount() - 1);
  }
  static std::vector<COLORREF> Colours() {
    std::vector<COLORREF> out;
    HPALETTE p = MapGetSharedPalette();
    // Without a palette the list is empty and an EXPECT_FALSE on Has would pass, so the test first
    // asserts that the build succeeded.
    if (!p) return out;
    std::vector<PALETTEENTRY> e(static_cast<std::size_t>(MapSharedPaletteCount()));
    GetPaletteEntries(p, 0, UINT(e.size()), e.data());
    for (const PALETTEENTRY& x : e) out.push_back(RGB(x.peRed, x.peGreen, x.peBlue));
    return out;
  }
  static bool Has(COLORREF c) {
    const std::vector<COLORREF> v = Colours();
    return std::find(v.begin(), v.end(), c) != v.end();
  }
  Projection* saved_ = nullptr;
};

TEST_F(SharedPaletteObjects, NamedStylesOfEveryObjectFileButNotContours) {
  FdlEntry* first = Add("a.bob");
  FdlEntry* second = Add("b.bob");
  FdlEntry* contours = Add("c.blc");
  ASSERT_TRUE(first && second && contours);
  ASSERT_GT(BobHeaderOf(second)->polyStyles, 0);
  ASSERT_GT(BobHeaderOf(second)->pointStyles, 0);
  // Colours found nowhere else, in the second file's first named polygon and point styles.
  PolyStyle& poly = BobPolyStyles(second)[0];
  PointStyle& point = BobPointStyles(second)[0];
  // Unnamed styles are skipped, so without names the checks below would fail because of the data,
  // not the palette.
  ASSERT_TRUE(poly.name[0] && point.name[0]);
  poly.lineColour = RGB(1, 2, 3), poly.fillColour = RGB(4, 5, 6), poly.patternColour = RGB(7, 8, 9);
  point.lineColour = RGB(10, 11, 12), point.fillColour = RGB(13, 14, 15);
  point.patternColour = RGB(16, 17, 18);
  BobPolyStyles(contours)[0].lineColour = RGB(19, 20, 21);
  ASSERT_TRUE(MapBuildPalette(nullptr));
  for (COLORREF c : {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12), RGB(13, 14, 15),
                     RGB(16, 17, 18)})
    EXPECT_TRUE(Has(c)) << std::hex << c;
  EXPECT_FALSE(Has(RGB(19, 20, 21)));  // contour files are left out

  poly.name[0] = 0;  // an unnamed style is unused
  point.name[0] = 0;
  ASSERT_TRUE(MapBuildPalette(nullptr));
  EXPECT_FALSE(Has(RGB(1, 2, 3)));
  EXPECT_FALSE(Has(RGB(10, 11, 12)));
}

}  // namespace
