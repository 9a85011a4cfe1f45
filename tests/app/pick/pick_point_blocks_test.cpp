// The point pick over point lists longer than the blocks it reads them in: records straddling
// a block's end (in their fixed part and in their id), one ending exactly there, the last one
// ending the file, points of other styles and another kind of record inside a list, damage
// found between blocks, and a geographic layer projected point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/startup/program.h"
#include "app/view/mapview.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/projection.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/map_window.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

const char kUtm[] = "proj=utm,ellps=clrk66,zone=15";

// The pick reads point lists in blocks of this many bytes from a style's first point on.
constexpr long kReaderBlock = 1 << 16;
constexpr long kFixedPart = 1 + kBobPointRecordSize;  // tag and record before the id

// A point near the click: its id, style and distance in metres.
struct Near {
  std::string id;
  int style;
  double radius;
};

// Writes the point records of an object file and keeps where they went; filler points lie
// far from the click with ids of changing lengths.
class PointWriter {
 public:
  PointWriter(FILE* f, FloatPoint click) : f_(f), click_(click) {}
  long Here() const { return std::ftell(f_); }
  void Point(int style, float x, float y, const std::string& id) {
    BobPointRecord r;
    r.style = std::int16_t(style);
    r.x = x, r.y = y, r.value = 1;
    ASSERT_TRUE(BobWritePoint(f_, r, id.c_str()));
    ++counts_[size_t(style)];
  }
  void NearPoint(const Near& n) {
    const double a = 0.7 * double(near_.size());  // around the click, each at its own radius
    Point(n.style, float(click_.x + n.radius * std::cos(a)),
          float(click_.y + n.radius * std::sin(a)), n.id);
    near_.push_back(n);
  }
  // Far points of style 0 up to offset `to` exactly.
  void FillTo(long to) {
    for (long left = to - Here(); left > 0; left = to - Here()) {
      ASSERT_GE(left, kFixedPart);
      ASSERT_NE(left, kFixedPart + 1);  // no record is 34 bytes long
      long size = left;  // the last one fits what is left; a 1-byte id cannot be written
      if (left > kFixedPart + 41 || left == kFixedPart + 1)
        size = std::min(left - kFixedPart - 2, kFixedPart + 2 + (++filler_ % 40));
      Point(0, click_.x + 500 + float(filler_ % 97), click_.y - 400, Id(size));
    }
  }
  const std::vector<Near>& near() const { return near_; }
  std::int32_t Count(int style) const { return counts_[size_t(style)]; }

 private:
  // The id that makes a point record `size` bytes long.
  static std::string Id(long size) {
    const long length = size - kFixedPart;  // terminator included
    return length == 0 ? "" : std::string(size_t(length - 1), char('a' + length % 26));
  }
  FILE* f_;
  FloatPoint click_;
  std::vector<Near> near_;
  std::int32_t counts_[3] = {};
  long filler_ = 0;
};

class PickPointBlocksTest : public TempTreeTest {
 protected:
  PickPointBlocksTest() : TempTreeTest("pickblocks") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    MapState() = MapWindowState{};
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
  }
  void TearDown() override {
    FdlRemoveAll();
    TestResetWindows();
    TempTreeTest::TearDown();
  }
  // 1:100 from (x0, y0), point tolerance 10 m.
  void View(float x0, float y0, float scale = 100) { TestSetPickView(x0, y0, scale); }
  POINT Client(float x, float y) { return TestMapClientPoint(map_, x, y); }
  // Styles "holes" (0), "wells" (1) and "hidden" (2, not shown); `records` writes the record
  // stream and sets each style's first point. The path.
  std::string WriteFile(const char* projection, const WorldRect& extent,
                        const std::function<void(FILE*, PointStyle*)>& records) {
    const std::string path = (root_ / "points.bob").string();
    BobHeader h;
    std::snprintf(h.projection, sizeof h.projection, "%s", projection);
    h.extent = extent;
    h.longestString = 50;
    h.pointStyles = 3;
    h.points = 32767;
    PointStyle styles[3];
    const char* names[3] = {"holes", "wells", "hidden"};
    for (int s = 0; s < 3; ++s) {
      styles[s].filled = 1;
      styles[s].sizeMin = styles[s].sizeMax = 2;
      styles[s].valueMax = 1;
      std::snprintf(styles[s].name, sizeof styles[s].name, "%s", names[s]);
    }
    styles[2].shown = 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(f && BobWriteVersion(f) && BobWriteHeader(f, h));
    const long stylesAt = std::ftell(f);
    EXPECT_TRUE(BobWritePointStyles(f, 3, styles));
    records(f, styles);
    EXPECT_EQ(std::fseek(f, stylesAt, SEEK_SET), 0);
    EXPECT_TRUE(BobWritePointStyles(f, 3, styles));
    EXPECT_EQ(std::fclose(f), 0);
    return path;
  }
  HWND map_ = nullptr;
};

constexpr FloatPoint kClick{1000, 1000};

// Style 0's list crosses several blocks. Near points: N1 straddles the first block's end in
// its id, N2 ends exactly at the second block's end, N3 straddles the third block's end in its
// fixed part; a polygon inside the list, a "wells" list starting inside it and near points of
// the hidden style; the last record ends the file. More than twenty are near: the twenty
// nearest of the shown styles are offered, nearest first, with their ids.
TEST_F(PickPointBlocksTest, PointListsAcrossBlocksOfferTheTwentyNearest) {
  View(950, 950);
  const POINT click = Client(kClick.x, kClick.y);
  POINT device = click;
  FloatPoint p;
  MapDeviceToWorld(map_, &device, &p);  // where the click lands, for the expected order
  std::vector<Near> near;
  const std::string path = WriteFile(kUtm, {0, 5000, 0, 5000}, [&](FILE* f, PointStyle* styles) {
    PointWriter w(f, kClick);
    const long first = w.Here();
    styles[0].firstPoint = std::int32_t(first);
    w.NearPoint({"start", 0, 9.9});  // east of the click: dx alone is near the tolerance
    for (int i = 0; i < 11; ++i) {   // spread over the first block
      w.FillTo(w.Here() + 4000);
      w.NearPoint({"a" + std::to_string(i), 0, 2.0 + 0.5 * i});
    }
    w.NearPoint({"ghost", 2, 0.05});  // nearest of all, but its style is hidden
    w.FillTo(first + kReaderBlock - 40);
    const long n1 = w.Here();
    w.NearPoint({"N1-straddles-the-first-block-end-in-its-id", 0, 0.5});
    // The second block starts at N1.
    w.FillTo(n1 + kReaderBlock - (kFixedPart + 3));
    w.NearPoint({"N2", 0, 0.8});
    ASSERT_EQ(w.Here(), n1 + kReaderBlock);  // N2 ends the block; the third starts here
    const long third = w.Here();
    styles[1].firstPoint = std::int32_t(w.Here());
    w.NearPoint({"w1", 1, 0.2});
    for (int i = 0; i < 6; ++i) {
      w.FillTo(w.Here() + 5000);
      w.NearPoint({"w" + std::to_string(i + 2), 1, 9.954 + 0.008 * i});  // the farthest
      w.NearPoint({"b" + std::to_string(i), 0, 9.95 + 0.008 * i});
    }
    w.FillTo(third + kReaderBlock - 10);
    w.NearPoint({"N3", 0, 1.1});  // its length field lies past the block's end
    const long n3 = w.Here() - (kFixedPart + 3);
    w.FillTo(w.Here() + 3000);
    BobPolygonHeader polygon;  // the general reader passes over it
    polygon.n = 2;
    polygon.extent = {0, 10, 0, 10};
    const FloatPoint ring[2] = {{0, 0}, {10, 10}};
    ASSERT_TRUE(BobWritePolygon(f, polygon, nullptr, ring));
    w.NearPoint({"after-polygon", 0, 1.4});
    w.NearPoint({"w-after-polygon", 1, 1.45});
    w.FillTo(w.Here() + 2000);
    w.NearPoint({"hidden-2", 2, 0.15});
    // The fourth block starts at N3; N4's last 3 bytes lie past its end.
    const std::string n4 = "N4-three-bytes-past";
    w.FillTo(n3 + kReaderBlock + 3 - (kFixedPart + long(n4.size()) + 1));
    w.NearPoint({n4, 0, 1.9});
    w.FillTo(w.Here() + 70000);  // a block with nothing near
    w.NearPoint({"last", 0, 1.7});
    for (int s = 0; s < 3; ++s) styles[s].stats.count = w.Count(s);
    styles[2].firstPoint = std::int32_t(first);  // hidden: never read
    near = w.near();
  });
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));

  std::vector<std::pair<double, std::string>> expected;
  for (const Near& n : near) {
    if (n.style == 2) continue;
    const double a = 0.7 * double(&n - near.data());
    const float x = float(kClick.x + n.radius * std::cos(a)),
                y = float(kClick.y + n.radius * std::sin(a));
    const double dx = double(p.x) - x, dy = double(p.y) - y;
    if (dx * dx + dy * dy <= 100)  // within the tolerance
      expected.emplace_back(dx * dx + dy * dy, "id=" + n.id + (n.style ? " (wells)" : " (holes)"));
  }
  ASSERT_GT(expected.size(), 20u);
  std::sort(expected.begin(), expected.end());
  ASSERT_LT(expected[19].first, expected[20].first);
  TestAnswerPopupMenu(0);
  EXPECT_EQ(PickPoint(map_, click), 0);
  ASSERT_EQ(TestLastPopupMenus().size(), 1u);
  const std::vector<std::string>& items = TestLastPopupMenus()[0].items;
  ASSERT_EQ(items.size(), 22u);
  for (size_t i = 0; i < 20; ++i) {
    const std::string line = "  " + std::to_string(i + 1) + ": " + expected[i].second;
    EXPECT_EQ(items[i + 2].rfind(line, 0), 0u) << items[i + 2] << " for " << line;
  }
  // The straddling and block-ending records were all read whole.
  for (const char* id :
       {"N1-straddles", "N2 ", "N3 ", "N4-three", "w1 ", "after-polygon", "last", "start"})
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const std::string& s) {
      return s.find(id) != std::string::npos;
    })) << id;
}

// Damage after the first block, in a point far from the click: the pick stops with one box
// naming the file, as when the records were read one by one.
TEST_F(PickPointBlocksTest, DamageBetweenBlocksIsNamed) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;  // the record's bytes
  };
  const Case cases[] = {
      {"id without its terminator", [](std::string& r) { r.back() = 'x'; }},
      {"negative id length", [](std::string& r) { r[15] = char(0xF0), r[16] = char(0xFF); }},
  };
  View(950, 950);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClearAnswers();
    long damagedAt = 0;
    const std::string path = WriteFile(kUtm, {0, 5000, 0, 5000}, [&](FILE* f, PointStyle* styles) {
      PointWriter w(f, kClick);
      styles[0].firstPoint = std::int32_t(w.Here());
      w.FillTo(w.Here() + kReaderBlock + 5000);
      damagedAt = w.Here();
      w.Point(0, 4000, 4000, "damaged");
      w.FillTo(w.Here() + 1000);
      w.NearPoint({"never-offered", 0, 1});
      styles[0].stats.count = w.Count(0);
    });
    {
      FILE* f = std::fopen(path.c_str(), "r+b");
      std::string record(size_t(kFixedPart + 8), 0);
      ASSERT_EQ(std::fseek(f, damagedAt, SEEK_SET), 0);
      ASSERT_EQ(std::fread(record.data(), 1, record.size(), f), record.size());
      c.damage(record);
      ASSERT_EQ(std::fseek(f, damagedAt, SEEK_SET), 0);
      ASSERT_EQ(std::fwrite(record.data(), 1, record.size(), f), record.size());
      std::fclose(f);
    }
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    TestAnswerMessageBox(IDOK, path);
    EXPECT_EQ(PickPoint(map_, Client(kClick.x, kClick.y)), 0);
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    EXPECT_TRUE(TestLastPopupMenus().empty());
    FdlRemoveAll();
  }
}

// A geographic layer: radians, longitude west positive, projected point by point. The clicks
// are placed by cs2cs; a point 0.002 degrees of latitude away (about 220 m) is not near.
TEST_F(PickPointBlocksTest, GeographicPointsAreProjectedBeforeTheTest) {
  char utm[] = "proj=utm,ellps=clrk66,zone=15";
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  Program().projection->automatic = 0;
  ASSERT_TRUE(StartProjection(Program().projection));
  constexpr double kRadians = 3.141592653589793 / 180;
  const std::string path =
      WriteFile("geographic", {93.4, 93.5, 44.99, 45.01}, [&](FILE* f, PointStyle* styles) {
        PointWriter w(f, kClick);
        styles[0].firstPoint = std::int32_t(w.Here());
        w.Point(0, float(93.45 * kRadians), float(45.0025 * kRadians), "north");
        w.Point(0, float(93.45 * kRadians), float(45.0005 * kRadians), "south");
        styles[0].stats.count = w.Count(0);
      });
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  ToolRun run = RunOutsideTool({"cs2cs", "-f", "%.3f", "+proj=longlat", "+ellps=clrk66", "+to",
                                "+proj=utm", "+zone=15", "+ellps=clrk66"},
                               Write("clicks.txt", "-93.45 45.0005\n"));
  ASSERT_TRUE(run.ok);
  std::istringstream out(run.out);
  double x, y;
  ASSERT_TRUE(out >> x >> y);
  View(float(x) - 50, float(y) - 50);
  TestAnswerMessageBox(IDOK, "id=\"south\"");
  EXPECT_EQ(PickPoint(map_, Client(float(x), float(y))), 1);
  EXPECT_TRUE(TestLastPopupMenus().empty());  // the one near point, chosen without a menu
}

}  // namespace
