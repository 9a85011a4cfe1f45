// The stacked profiles' line set and scale: profile X against numpy, undefined fixes, the
// fitted scale of normal, one-record and constant lines, the range a drag selects, merged grid
// lines and their title, and the crossing tables of object files, damaged ones included.
#include "survey_lines/stp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "layers/fdl.h"
#include "library/bytes.h"
#include "platform/msgbox.h"
#include "survey_lines/stp_private.h"
#include "tests/support/fake_layers.h"
#include "tests/survey_lines/stp_fixture.h"

namespace {

std::vector<float> Floats(const std::string& line) {
  std::istringstream in(line);
  std::vector<float> v;
  double d;
  while (in >> d) v.push_back(float(d));
  return v;
}

TEST(StpProfileX, MatchesNumpyOnGeneratedLines) {
  std::ifstream in(std::string(KESTROV_TEST_DATA) + "/stp/profile_x.txt");
  ASSERT_TRUE(in);
  std::string head, xs, ys, ps;
  int cases = 0;
  while (std::getline(in, head) && std::getline(in, xs) && std::getline(in, ys) &&
         std::getline(in, ps)) {
    std::istringstream h(head);
    std::string word;
    int azimuth = 0, trueDistance = 0, n = 0;
    h >> word >> azimuth >> trueDistance >> n;
    std::vector<float> x = Floats(xs), y = Floats(ys);
    std::vector<double> expected;
    std::istringstream pe(ps);
    double d;
    while (pe >> d) expected.push_back(d);
    ASSERT_EQ(int(x.size()), n);
    ASSERT_EQ(int(expected.size()), n);
    StpComputeProfileX(n, x.data(), y.data(), float(azimuth), trueDistance);
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(x[size_t(i)], expected[size_t(i)], 1.0) << head << " point " << i;
    ++cases;
  }
  EXPECT_EQ(cases, 9);
}

TEST(StpProfileX, UndefinedFixesAreTakenFromTheirNeighbours) {
  const float u = -99999.99f;
  struct Case {
    std::vector<float> in, out;
  } cases[] = {
      {{0, u, u, 30}, {0, 10, 20, 30}},  // between defined ones
      {{u, 5, 7}, {5, 5, 7}},            // held at the start
      {{5, 7, u, u}, {5, 7, 7, 7}},      // and at the end
      {{u, u}, {0, 0}},                  // nothing defined: one place
  };
  for (Case& c : cases) {
    StpFillUndefined(std::int32_t(c.in.size()), c.in.data(), u);
    for (size_t i = 0; i < c.in.size(); ++i) EXPECT_FLOAT_EQ(c.in[i], c.out[i]);
  }
}

TEST(StpScaleTest, FitsTheRangeToTheWidthAndWidensAZeroWidthOne) {
  struct Case {
    float origin, end, width;
    float scale;  // expected denominator
    float origin2, end2;
  } cases[] = {
      {6000000, 6002000, 200, 10000, 6000000, 6002000},  // 2 km over 200 mm: 1:10 000
      {500, 500, 200, 10, 499, 501},                     // one record: 2 m over 200 mm
      {0, 0, 100, 20, -1, 1},
  };
  for (const Case& c : cases) {
    StpScale s;
    s.xOrigin = c.origin, s.xEnd = c.end;
    StpSetScale(s);
    StpFitScale(c.width);
    EXPECT_NEAR(StpGetScale().scale, c.scale, c.scale * 1e-4);
    EXPECT_FLOAT_EQ(StpGetScale().xOrigin, c.origin2);
    EXPECT_FLOAT_EQ(StpGetScale().xEnd, c.end2);
    float end = StpGetScale().xEnd;
    StpXToPaper(1, &end);  // the paint's next step: no fatal exit
    EXPECT_NEAR(end, c.width, 1e-3);
  }
  // An empty extent (nothing shown) is a defined scale too.
  StpScale empty;
  empty.xOrigin = FLT_MAX, empty.xEnd = -FLT_MAX;
  StpSetScale(empty);
  StpFitScale(100);
  EXPECT_GT(StpGetScale().scale, 0);
}

TEST(StpRange, RecordsUnderADraggedInterval) {
  const std::vector<float> paper = {0, 10, 20, 30, 40, 50, 60};
  struct Case {
    float t1, t2;
    int result, first, last;
  } cases[] = {
      {15, 45, kStpRangeSet, 2, 4},    {45, 15, kStpRangeSet, 2, 4},  // either order
      {0, 60, kStpRangeSet, 0, 6},     {15, 35, kStpRangeTooFew, -1, -1},
      {61, 90, kStpRangeNone, -1, -1}, {1, 9, kStpRangeNone, -1, -1},
  };
  for (const Case& c : cases) {
    std::int16_t first = 99, last = 99;
    EXPECT_EQ(StpRangeFromPaper(7, paper.data(), c.t1, c.t2, &first, &last), c.result);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

class StpLinesTest : public StpSurveyTest {
 protected:
  StpLinesTest() : StpSurveyTest("stplines") {}
};

TEST_F(StpLinesTest, MergedGridLinesAndTheirTitle) {
  // Lines 0 and 2 share grid line 7; lines numbered 0 are never merged.
  Load({StpLineOf("A", 7, 500000, 3000000, 0, 25, 10),
        StpLineOf("Z1", 0, 501000, 3000000, 0, 25, 4), StpLineOf("B", 7, 500000, 3000250, 0, 25, 6),
        StpLineOf("Z2", 0, 502000, 3000000, 0, 25, 5)});
  StpLineSet* set = StpBuildLineList(2);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->nodes.size(), 2u);
  EXPECT_EQ(set->nodes[0].lineIndex, 2);  // the chosen line first
  EXPECT_EQ(set->nodes[1].lineIndex, 0);
  EXPECT_EQ(StpTitleText(*set), "Kestrov: stacked profiles (Line B/A, 16 points)");
  StpFreeLineList(set);

  set = StpBuildLineList(1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->nodes.size(), 1u);
  EXPECT_EQ(StpTitleText(*set), "Kestrov: stacked profiles (Line Z1, 4 points)");
  StpFreeLineList(set);

  MapState().mergeSameGridLine = FALSE;
  set = StpBuildLineList(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->nodes.size(), 1u);
  StpFreeLineList(set);
  EXPECT_EQ(StpBuildLineList(4), nullptr);
  EXPECT_EQ(TestLastMessageBoxes().size(), 0u);
}

TEST_F(StpLinesTest, ADragSelectsRecordsHidesShortRangesAndNeverEmptiesTheWindow) {
  // North lines 25 m a record: at 1:5000 a record is 5 mm of paper.
  Load({StpLineOf("A", 7, 500000, 3000000, 0, 25, 20),
        StpLineOf("B", 7, 500000, 3000200, 0, 25, 4)});
  StpLineSet* set = StpBuildLineList(0);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->nodes.size(), 2u);
  FloatRange extent;
  StpGetRangeExtent(*set, &extent);
  EXPECT_FLOAT_EQ(extent.min, 3000000);
  EXPECT_FLOAT_EQ(extent.max, 3000475);
  StpScale s;
  s.scale = 5000, s.xOrigin = extent.min, s.xEnd = extent.max;
  StpSetScale(s);
  EXPECT_FALSE(StpHasSubRange(*set));

  // 10..30 mm: records 2..6 of A; B (40..55 mm) shows none and is hidden silently.
  int beeps = MessageBeepCount();
  EXPECT_TRUE(StpSelectPaperRange(set, 10, 30));
  EXPECT_EQ(set->nodes[0].firstRecord, 2);
  EXPECT_EQ(set->nodes[0].lastRecord, 6);
  EXPECT_EQ(set->nodes[1].firstRecord, -1);
  EXPECT_EQ(MessageBeepCount(), beeps);
  EXPECT_TRUE(StpHasSubRange(*set));
  StpGetRangeExtent(*set, &extent);
  EXPECT_FLOAT_EQ(extent.min, 3000050);
  EXPECT_FLOAT_EQ(extent.max, 3000150);

  // 40..50 mm: A 8..10 (3 records), B 0..2 (3 records).
  StpResetRange(set);
  EXPECT_TRUE(StpSelectPaperRange(set, 40, 50));
  EXPECT_EQ(set->nodes[0].firstRecord, 8);
  EXPECT_EQ(set->nodes[1].lastRecord, 2);

  // 40..45 mm: two records of each line: both would hide, so nothing changes and it beeps.
  beeps = MessageBeepCount();
  EXPECT_FALSE(StpSelectPaperRange(set, 40, 45));
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  EXPECT_EQ(set->nodes[0].firstRecord, 8);
  EXPECT_EQ(set->nodes[1].lastRecord, 2);
  // The label column, left of every record: no change either.
  EXPECT_FALSE(StpSelectPaperRange(set, -30, -5));
  EXPECT_EQ(set->nodes[0].firstRecord, 8);
  // A range short on one line hides that one, with a beep.
  beeps = MessageBeepCount();
  StpResetRange(set);
  EXPECT_TRUE(StpSelectPaperRange(set, 50, 90));
  EXPECT_EQ(set->nodes[1].firstRecord, -1);  // B 50..55: two records
  EXPECT_EQ(set->nodes[0].firstRecord, 10);
  EXPECT_EQ(MessageBeepCount(), beeps + 1);
  EXPECT_TRUE(StpHasSubRange(*set));
  StpResetRange(set);
  EXPECT_FALSE(StpHasSubRange(*set));
  StpFreeLineList(set);
}

// ---- Crossings.

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROV_TEST_DATA) + "/stp/" + name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t OffsetOf(const std::vector<std::uint8_t>& b) {
  return b.size() < 4 ? 0
                      : std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[3]) << 24;
}

TEST(StpCrossings, TheRecordsOfTheWindowsLinesWithTheirLayer) {
  std::vector<std::uint8_t> bytes = ReadFixture("good.bob");
  ASSERT_FALSE(bytes.empty());
  MemoryByteSource source(bytes.data(), bytes.size());
  std::vector<StpCrossing> out;
  std::string reason;
  ASSERT_TRUE(StpReadCrossings(source, OffsetOf(bytes), 5, {0}, 3, 4, &out, &reason)) << reason;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].layer, 5);  // the file's first word is replaced
  EXPECT_EQ(out[0].style, 1);
  EXPECT_FLOAT_EQ(out[0].firstRecord, 2.0f);
  EXPECT_FLOAT_EQ(out[0].lastRecord, 5.5f);
  EXPECT_EQ(out[1].polygon, 1);
  EXPECT_FLOAT_EQ(out[1].firstRecord, 8.25f);
  out.clear();
  EXPECT_TRUE(StpReadCrossings(source, OffsetOf(bytes), 5, {2}, 3, 4, &out, &reason));
  EXPECT_TRUE(out.empty());  // lines not in the window add nothing
}

TEST(StpCrossings, DamagedTablesGiveNoCrossingsAndSayWhy) {
  struct Case {
    const char* file;
    bool ok;
    const char* reason;
  } cases[] = {
      {"no_table.bob", true, ""},
      {"header_cut_short.bob", false, "intersection table header"},
      {"records_past_end.bob", false, "5 intersections need 80 bytes"},
      {"bad_style.bob", false, "record 2: the polygon style index 40"},
      {"bad_line.bob", false, "record 3: the line index 99"},
      {"offset_beyond.bob", false, "past the end"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = ReadFixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    MemoryByteSource source(bytes.data(), bytes.size());
    std::vector<StpCrossing> out;
    std::string reason;
    EXPECT_EQ(bool(StpReadCrossings(source, OffsetOf(bytes), 1, {0, 1}, 3, 4, &out, &reason)), c.ok)
        << c.file;
    EXPECT_TRUE(out.empty()) << c.file;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.file << ": " << reason;
  }
}

TEST(StpCrossings, MutatedTablesAreRefusedOrReadWithinRange) {
  const std::vector<std::uint8_t> good = ReadFixture("good.bob");
  std::mt19937 random(1227);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes = good;
    const int changes = 1 + int(random() % 4);
    for (int k = 0; k < changes; ++k) bytes[random() % bytes.size()] = std::uint8_t(random());
    if (round % 7 == 0) bytes.resize(random() % bytes.size());
    MemoryByteSource source(bytes.data(), bytes.size());
    std::vector<StpCrossing> out;
    std::string reason;
    if (!StpReadCrossings(source, OffsetOf(bytes), 2, {0, 1, 2}, 3, 4, &out, &reason)) {
      EXPECT_FALSE(reason.empty());
      EXPECT_TRUE(out.empty());
      continue;
    }
    for (const StpCrossing& c : out) {
      EXPECT_GE(c.lineIndex, 0);
      EXPECT_LT(c.lineIndex, 3);
      EXPECT_GE(c.style, 0);
      EXPECT_LT(c.style, 4);
      EXPECT_TRUE(std::isfinite(c.firstRecord) && std::isfinite(c.lastRecord));
    }
  }
}

class StpCrossingsListTest : public StpSurveyTest {
 protected:
  StpCrossingsListTest() : StpSurveyTest("stpcross") {}
  void SetUp() override {
    StpSurveyTest::SetUp();
    FakeLayers::Reset();
    FakeLayers::Register({kFileBob});
  }
  void TearDown() override {
    // As the answers left them, so that removing the layers asks nothing again.
    for (int i = 0; i < FdlGetCount(); ++i)
      if (FdlGetEntry(i)->type == kFileBob) FdlGetEntry(i)->sldIntersection = kSldInvalid;
    StpSurveyTest::TearDown();
    FdlUnregisterLayerType(kFileBob);
    FakeLayers::Reset();
  }
  // An object layer of the fixture's bytes; its intersection status is set once all are listed
  // (a listing asks about every table of another survey again).
  void AddObjects(const char* fixture, const char* name) {
    std::vector<std::uint8_t> bytes = ReadFixture(fixture);
    const std::string path = Write(name, std::string(bytes.begin(), bytes.end()));
    FakeLayers::EndOfRecords()[name] = OffsetOf(bytes);
    // The fixture's table names another survey: the list asks whether to use it.
    TestAnswerMessageBox(IDNO, "intersection table");
    ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  }
  static void SetStatus(const char* name, int status) {
    for (int i = 0; i < FdlGetCount(); ++i)
      if (std::string(PathGetFileName(FdlGetEntry(i)->path.c_str())) == name)
        FdlGetEntry(i)->sldIntersection = std::int16_t(status);
  }
};

TEST_F(StpCrossingsListTest, ObjectLayersOfStatusTwoOrFourAndOneMessageForADamagedTable) {
  Load({StpLineOf("A", 7, 500000, 3000000, 0, 25, 20),
        StpLineOf("B", 8, 501000, 3000000, 0, 25, 20)});
  AddObjects("good.bob", "valid.bob");
  AddObjects("good.bob", "invalid.bob");
  AddObjects("good.bob", "used.bob");
  AddObjects("bad_line.bob", "damaged.bob");
  SetStatus("valid.bob", kSldValid);
  SetStatus("invalid.bob", kSldInvalid);  // ignored
  SetStatus("used.bob", kSldInvalidUsed);
  SetStatus("damaged.bob", kSldValid);
  StpLineSet* set = StpBuildLineList(1);
  ASSERT_NE(set, nullptr);
  TestAnswerMessageBox(IDOK, "line index 99");
  std::vector<StpCrossing>* c = StpBuildCrossings(*set);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->size(), 2u);  // line 1's record, from the valid and the used layer
  EXPECT_EQ(TestLastMessageBoxes().back().caption.find("damaged.bob") != std::string::npos, true);
  EXPECT_EQ(std::string(PathGetFileName(FdlGetEntry((*c)[0].layer)->path.c_str())), "valid.bob");
  EXPECT_EQ(std::string(PathGetFileName(FdlGetEntry((*c)[1].layer)->path.c_str())), "used.bob");
  StpFreeCrossings(c);
  StpFreeLineList(set);
}

TEST_F(StpCrossingsListTest, NoMatchingRecordGivesNoList) {
  Load({StpLineOf("A", 7, 500000, 3000000, 0, 25, 20),
        StpLineOf("B", 8, 501000, 3000000, 0, 25, 20),
        StpLineOf("C", 9, 502000, 3000000, 0, 25, 20)});
  AddObjects("good.bob", "valid.bob");
  SetStatus("valid.bob", kSldValid);
  StpLineSet* set = StpBuildLineList(2);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(StpBuildCrossings(*set), nullptr);
  StpFreeLineList(set);
}

}  // namespace
