// The point pick's walk over long point lists written record by record: runs of records of one
// length broken by another length, another style, a hidden style's point or an id whose
// terminator is not its last byte, with the near points anywhere in the list (so anywhere
// against the blocks the list is read in). Every near point of the shown styles is offered,
// nearest first, with its id as far as its terminator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/map/mapscale.h"
#include "app/map/mapwnd.h"
#include "app/pick/pick.h"
#include "app/view/mapview.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/driver.h"
#include "platform/user.h"
#include "tests/support/map_window.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr FloatPoint kClick{1000, 1000};

// A point record as the file holds it: the id field of `length` bytes is given whole, so that
// its terminator can lie anywhere in it.
std::string Record(int style, float x, float y, const std::string& field) {
  std::vector<std::uint8_t> bytes(1 + kBobPointRecordSize);
  ByteWriter out(bytes.data(), bytes.size());
  out.U8(kBobTagPoint).I16(std::int16_t(style)).F32(x).F32(y).F32(1);
  out.I16(std::int16_t(field.size())).U16(0).Fill(14, 0);
  std::string r(bytes.begin(), bytes.end());
  return r + field;
}

class PickPointWalkTest : public TempTreeTest {
 protected:
  PickPointWalkTest() : TempTreeTest("pickwalk") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    TestResetWindows();
    MapState() = MapWindowState{};
    map_ = TestMakeMapWindow();
    ASSERT_NE(map_, nullptr);
    TestSetPickView(950, 950);  // 1:100, point tolerance 10 m
  }
  void TearDown() override {
    FdlRemoveAll();
    TestResetWindows();
    TempTreeTest::TearDown();
  }
  POINT Client(float x, float y) { return TestMapClientPoint(map_, x, y); }
  HWND map_ = nullptr;
};

TEST_F(PickPointWalkTest, RunsOfOneLengthAndTheirBreaksOfferEveryNearPoint) {
  for (unsigned seed : {1u, 7u, 2026u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto below = [&](unsigned n) { return unsigned(random() % n); };
    const POINT click = Client(kClick.x, kClick.y);
    POINT device = click;
    FloatPoint p;
    MapDeviceToWorld(map_, &device, &p);

    // Records of style 0 in runs of one length; breaks by style and by the id's terminator.
    std::string records;
    std::vector<std::pair<double, std::string>> expected;  // distance, menu line
    std::int32_t counts[3] = {};
    const int kRecords = 30000;
    std::vector<int> nearAt;
    for (int i = 0; i < 18; ++i) nearAt.push_back(int(below(kRecords)));
    std::sort(nearAt.begin(), nearAt.end());
    std::size_t nextNear = 0;
    int nearCount = 0;
    unsigned runLeft = 0, length = 0;
    for (int i = 0; i < kRecords; ++i) {
      if (runLeft == 0) runLeft = 1 + below(300), length = below(61);
      --runLeft;
      int style = below(40) == 0 ? 1 : below(60) == 0 ? 2 : 0;
      std::string field(length, char('a' + length % 26)), id;
      if (length > 0) field.back() = 0, id = field.substr(0, length - 1);
      if (length >= 3 && below(50) == 0) {  // terminated early, junk after
        field[length / 2] = 0;
        field.back() = 'z';
        id = field.substr(0, length / 2);
      }
      float x = kClick.x + 500 + float(i % 97), y = kClick.y - 400;
      const bool near = nextNear < nearAt.size() && nearAt[nextNear] == i;
      if (near) {
        while (nextNear < nearAt.size() && nearAt[nextNear] == i) ++nextNear;
        const double r = 0.3 + 0.5 * double(nearCount++), a = 0.9 * i;  // within 10 m
        x = float(kClick.x + r * std::cos(a)), y = float(kClick.y + r * std::sin(a));
        if (style != 2) {
          const double dx = double(p.x) - x, dy = double(p.y) - y;
          std::string line = id.empty() ? "" : " id=" + id;
          line += style ? " (wells)" : " (holes)";
          expected.emplace_back(dx * dx + dy * dy, line);
        }
      }
      records += Record(style, x, y, field);
      ++counts[style];
    }
    ASSERT_GT(expected.size(), 10u);
    ASSERT_LE(expected.size(), 20u);
    std::sort(expected.begin(), expected.end());

    // Each style's list starts at the first record, so styles 1 and 2 are found among those
    // of style 0 and their lists end at their last point.
    const std::string path = (root_ / "walk.bob").string();
    BobHeader h;
    std::snprintf(h.projection, sizeof h.projection, "proj=utm,ellps=clrk66,zone=15");
    h.extent = {0, 5000, 0, 5000};
    h.longestString = 60;
    h.pointStyles = 3;
    h.points = 32767;
    PointStyle styles[3];
    const char* names[3] = {"holes", "wells", "hidden"};
    for (int s = 0; s < 3; ++s) {
      styles[s].filled = 1;
      styles[s].sizeMin = styles[s].sizeMax = 2;
      styles[s].valueMax = 1;
      styles[s].stats.count = counts[s];
      std::snprintf(styles[s].name, sizeof styles[s].name, "%s", names[s]);
    }
    styles[2].shown = 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f && BobWriteVersion(f) && BobWriteHeader(f, h));
    const long stylesAt = std::ftell(f);
    ASSERT_TRUE(BobWritePointStyles(f, 3, styles));
    for (PointStyle& s : styles) s.firstPoint = std::int32_t(std::ftell(f));
    ASSERT_EQ(std::fwrite(records.data(), 1, records.size(), f), records.size());
    ASSERT_EQ(std::fseek(f, stylesAt, SEEK_SET), 0);
    ASSERT_TRUE(BobWritePointStyles(f, 3, styles));
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));

    TestClearAnswers();
    TestAnswerPopupMenu(0);
    EXPECT_EQ(PickPoint(map_, click), 0);
    ASSERT_EQ(TestLastPopupMenus().size(), 1u);
    const std::vector<std::string>& items = TestLastPopupMenus()[0].items;
    ASSERT_EQ(items.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
      const std::string line = "  " + std::to_string(i + 1) + ":" + expected[i].second;
      EXPECT_EQ(items[i + 2].rfind(line, 0), 0u) << items[i + 2] << " for " << line;
    }
    FdlRemoveAll();
  }
}

// An id without its terminator inside a run of records of its length, or as the first of a
// run: the pick stops with one box naming the file, as when records were read one by one.
TEST_F(PickPointWalkTest, AnUnterminatedIdInARunIsNamed) {
  for (int damaged : {0, 2500}) {
    SCOPED_TRACE("damaged record " + std::to_string(damaged));
    std::string records;
    for (int i = 0; i < 600; ++i) records += Record(0, 4000, 4000, std::string("short", 6));
    for (int i = 0; i < 5000; ++i) {  // a run of 41-byte records, the damaged one far inside
      std::string field = "id" + std::to_string(1000000 + i);
      field.push_back(i == damaged ? 'x' : '\0');
      records += Record(0, kClick.x + 500 + float(i % 97), kClick.y - 400, field);
    }
    records += Record(0, kClick.x + 1, kClick.y, std::string("never-offered") + '\0');
    const std::string path = (root_ / "damaged.bob").string();
    BobHeader h;
    std::snprintf(h.projection, sizeof h.projection, "proj=utm,ellps=clrk66,zone=15");
    h.extent = {0, 5000, 0, 5000};
    h.longestString = 20;
    h.pointStyles = 1;
    h.points = 32767;
    PointStyle style;
    style.filled = 1;
    style.sizeMin = style.sizeMax = 2;
    style.valueMax = 1;
    style.stats.count = 5601;
    std::snprintf(style.name, sizeof style.name, "holes");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f && BobWriteVersion(f) && BobWriteHeader(f, h));
    style.firstPoint = std::int32_t(std::ftell(f) + long(kBobPointStyleSize));
    ASSERT_TRUE(BobWritePointStyles(f, 1, &style));
    ASSERT_EQ(std::fwrite(records.data(), 1, records.size(), f), records.size());
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
    TestClearAnswers();
    TestAnswerMessageBox(IDOK, path);
    EXPECT_EQ(PickPoint(map_, Client(kClick.x, kClick.y)), 0);
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    EXPECT_NE(TestLastMessageBoxes()[0].text.find("is not terminated"), std::string::npos);
    EXPECT_TRUE(TestLastPopupMenus().empty());
    FdlRemoveAll();
  }
}

}  // namespace
