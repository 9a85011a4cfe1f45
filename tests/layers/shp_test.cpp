// The shape-file reader against shapelib's shpdump (doubles), the compact storages against the
// doubles within their step over the header box, the damaged fixtures each refused or skipped
// with a message naming the file and the record, and byte mutations that never crash it.
#include "layers/shp.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/bytes.h"
#include "tests/support/run_tool.h"

namespace {

const std::string kDir = std::string(KESTROV_TEST_DATA) + "/shape/";

struct Record {
  int parts = 0;
  std::vector<int> partStarts;
  std::vector<FloatPoint> points;  // joined, with break points
};

// Every record, joined; damaged ones as empty records and their messages.
std::vector<Record> ReadAll(ShapeReader* r, std::vector<std::string>* messages = nullptr) {
  std::vector<Record> out;
  while (ShpReadNextRecord(r)) {
    if (ShpIsRecordDamaged(r) && messages) messages->push_back(ShpGetError(r));
    Record rec;
    rec.parts = ShpGetPartCount(r);
    rec.partStarts.assign(ShpGetParts(r), ShpGetParts(r) + rec.parts);
    FloatPoint* p = ShpJoinParts(r);
    rec.points.assign(p, p + ShpGetPointCount(r));
    out.push_back(rec);
  }
  if (messages && *ShpGetError(r)) messages->push_back(ShpGetError(r));
  return out;
}

// shpdump's shapes: the vertices of each, with a break point where a part starts.
std::vector<Record> Shpdump(const std::string& path) {
  ToolRun run = RunOutsideTool({"shpdump", "-precision", "17", path});
  EXPECT_TRUE(run.ok) << path;
  std::vector<Record> out;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Shape:", 0) == 0) {
      out.emplace_back();
      out.back().parts = std::stoi(line.substr(line.find("nParts=") + 7));
      continue;
    }
    const std::size_t open = line.find('(');
    if (out.empty() || open == std::string::npos || line.find("Bounds") != std::string::npos ||
        line.find(" to ") != std::string::npos)
      continue;
    if (line.find('+') != std::string::npos && line.find('+') < open)
      out.back().points.push_back(kGeoBreakMax);
    double x = 0, y = 0;
    std::sscanf(line.c_str() + open, "(%lf,%lf", &x, &y);
    out.back().points.push_back({float(x), float(y)});
  }
  return out;
}

TEST(ShapeReader, DoublesAgreeWithShapelib) {
  for (const char* name : {"polys.shp", "arcs.shp"}) {
    SCOPED_TRACE(name);
    ShapeReader r;
    ASSERT_TRUE(ShpOpen(&r, (kDir + name).c_str())) << ShpGetError(&r);
    std::vector<Record> ours = ReadAll(&r);
    std::vector<Record> theirs = Shpdump(kDir + name);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].parts, theirs[i].parts) << "record " << i;
      ASSERT_EQ(ours[i].points.size(), theirs[i].points.size()) << "record " << i;
      for (std::size_t k = 0; k < ours[i].points.size(); ++k) {
        EXPECT_EQ(ours[i].points[k].x, theirs[i].points[k].x) << i << "/" << k;
        EXPECT_EQ(ours[i].points[k].y, theirs[i].points[k].y) << i << "/" << k;
      }
    }
  }
}

// polys: 5/4/4 parts, a null record, a record of 0 points, one part; arcs: one part, two
// parts, a null record, the last. Each compact form gives the doubles' points within its step.
TEST(ShapeReader, CompactStoragesKeepTheRecordsWithinTheirStep) {
  struct Case {
    const char* name;
    SHORT storage;
    double steps;  // the box divided by this is the tolerance; 0: exact to float
  };
  const Case cases[] = {{"polys.sh4", 4, 0}, {"polys.sh2", 2, 65535}, {"polys.sh1", 1, 255},
                        {"arcs.shs", 4, 0},  {"arcs.sh2", 2, 65535},  {"arcs.sh1", 1, 255},
                        {"POLYS.SHP", 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = std::string(c.name).substr(0, 4) == "arcs" ? "arcs.shp" : "polys.shp";
    ShapeReader doubles, compact;
    ASSERT_TRUE(ShpOpen(&doubles, (kDir + base).c_str()));
    ASSERT_TRUE(ShpOpen(&compact, (kDir + c.name).c_str())) << ShpGetError(&compact);
    EXPECT_EQ(ShpGetStorage(&compact), c.storage);
    WorldRect box;
    ShpGetBox(&box, &compact);
    const double tx = c.steps ? (box.xmax - box.xmin) / c.steps : 0;
    const double ty = c.steps ? (box.ymax - box.ymin) / c.steps : 0;
    std::vector<Record> want = ReadAll(&doubles), got = ReadAll(&compact);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].points.size(), want[i].points.size());
      EXPECT_EQ(got[i].partStarts, want[i].partStarts);
      for (std::size_t k = 0; k < got[i].points.size(); ++k) {
        EXPECT_NEAR(got[i].points[k].x, want[i].points[k].x, tx / 2 + 1e-4) << i << "/" << k;
        EXPECT_NEAR(got[i].points[k].y, want[i].points[k].y, ty / 2 + 1e-4) << i << "/" << k;
      }
    }
    EXPECT_EQ(ShpGetRecordsRead(&compact), ShpGetRecordsRead(&doubles));
  }
}

TEST(ShapeReader, JoinsPartsAndKeepsNullAndEmptyRecordsInStep) {
  ShapeReader r;
  ASSERT_TRUE(ShpOpen(&r, (kDir + "polys.shp").c_str()));
  EXPECT_EQ(ShpGetShapeType(&r), kShpPolygon);
  EXPECT_STREQ(ShpGetShapeTypeName(&r), "Polygon");
  ASSERT_TRUE(ShpReadNextRecord(&r));
  ASSERT_EQ(ShpGetPartCount(&r), 3);
  EXPECT_EQ(ShpGetParts(&r)[1], 5);
  EXPECT_EQ(ShpGetParts(&r)[2], 9);
  FloatPoint* p = ShpJoinParts(&r);
  ASSERT_EQ(ShpGetPointCount(&r), 15);
  EXPECT_EQ(p[5].x, FLT_MAX);
  EXPECT_EQ(p[10].y, FLT_MAX);
  EXPECT_EQ(p[6].x, 10.0f);
  EXPECT_EQ(p[14].y, 50.0f);
  ShpJoinParts(&r);  // a second join leaves the list as it is
  EXPECT_EQ(ShpGetPointCount(&r), 15);
  // The null record and the record of 0 points: empty, the count of read records unchanged.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ShpReadNextRecord(&r));
    EXPECT_FALSE(ShpIsRecordDamaged(&r));
    EXPECT_EQ(ShpGetPointCount(&r), 0);
    EXPECT_EQ(ShpGetRecordsRead(&r), 1);
  }
  // The header can be read and the data skipped; the record after still comes right.
  ASSERT_TRUE(ShpReadRecordHeader(&r));
  WorldRect box;
  ShpGetRecordBox(&box, &r);
  EXPECT_EQ(box.xmin, 200.0f);
  EXPECT_EQ(box.xmax, 250.5f);
  ASSERT_TRUE(ShpReadRecordData(&r, FALSE));
  EXPECT_FALSE(ShpReadNextRecord(&r));  // the end
  EXPECT_STREQ(ShpGetError(&r), "");
  EXPECT_EQ(ShpGetMaxPointCount(&r), 13);
  EXPECT_EQ(ShpGetMaxPartCount(&r), 3);
  ShpRewind(&r);
  ASSERT_TRUE(ShpReadNextRecord(&r));
  EXPECT_EQ(ShpGetPointCount(&r), 13);
  // Skipped data are not joined: the part indices in the buffer are another record's.
  ShpRewind(&r);
  ASSERT_TRUE(ShpReadRecordHeader(&r));
  ASSERT_TRUE(ShpReadRecordData(&r, FALSE));
  ShpJoinParts(&r);
  EXPECT_EQ(ShpGetPointCount(&r), 13);
  ShpClose(&r);
  EXPECT_FALSE(ShpIsOpen(&r));
  EXPECT_EQ(ShpGetStorage(&r), 8);
  EXPECT_EQ(ShpGetMaxPointCount(&r), 0);
}

TEST(ShapeReader, ByteStorageOverA255BoxGivesTheBytes) {
  std::vector<std::uint8_t> file(100 + 8 + 44 + 4 + 2 * 3);
  ByteWriter w(file.data(), file.size());
  auto big = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) w.U8(std::uint8_t(v >> s));
  };
  big(9994);
  w.Fill(20, 0);
  big(std::uint32_t(file.size() / 2));
  w.I32(1000).I32(3).F64(0).F64(-10).F64(255).F64(500).Fill(32, 0);
  big(1);
  big((44 + 4 + 6) / 2);
  w.I32(3).F64(0).F64(0).F64(255).F64(0).I32(1).I32(3).I32(0);
  for (std::uint8_t b : {0, 0, 7, 128, 255, 255}) w.U8(b);
  ASSERT_TRUE(w.Ok());
  MemoryByteSource bytes(file.data(), file.size());
  ShapeReader r;
  ASSERT_TRUE(ShpOpenSource(&r, &bytes, "memory.SH1")) << ShpGetError(&r);
  ASSERT_TRUE(ShpReadNextRecord(&r));
  const FloatPoint* p = ShpGetPoints(&r);
  EXPECT_EQ(p[0].x, 0.0f);
  EXPECT_EQ(p[1].x, 7.0f);
  EXPECT_EQ(p[2].x, 255.0f);
  EXPECT_EQ(p[0].y, -10.0f);
  EXPECT_EQ(p[2].y, 500.0f);
  EXPECT_STREQ(ShpGetShapeTypeName(&r), "Arc");
}

// Each damaged fixture: refused at open, or read with one record taken as empty and a message
// naming the file and the record, or stopped at the record that passes the end.
TEST(ShapeReader, DamagedFilesAreRefusedOrTheirRecordSkipped) {
  struct Case {
    const char* name;
    int records;         // -1: refused at open
    int damaged;         // 1-based record taken as empty, 0 none
    const char* reason;  // part of the message
  };
  const Case cases[] = {
      {"wrong_code.shp", -1, 0, "file code 9995 is not 9994"},
      {"wrong_length.shp", -1, 0, "length of 520 bytes, the file has 556"},
      {"short_header.shp", -1, 0, "the header needs 100 bytes"},
      {"nan_header_box.shp", -1, 0, "x minimum is out of range"},
      {"huge_header_box.shp", -1, 0, "x maximum is out of range"},
      {"empty_box.sh1", -1, 0, "header box with an extent"},
      {"record_past_end.shp", 3, 0, "record 4: its content of 312 bytes"},
      {"prefix_past_end.shp", 4, 0, "record 5: its prefix needs 8 bytes"},
      {"points_beyond_content.shp", 4, 1, "record 1: 3 parts and 1000000 points need"},
      {"parts_beyond_content.shp", 4, 1, "record 1: 70000 parts and 13 points need"},
      {"negative_point_count.shp", 4, 1, "record 1: it has 3 parts and -3 points"},
      {"part_index_past_points.shp", 4, 1, "part 2 starts at point 13, past its 13 points"},
      {"part_indices_decreasing.shp", 4, 1, "part 2 starts at point 9, before part 1"},
      {"points_without_parts.shp", 4, 4, "record 4: 4 points stand in no part"},
      {"nan_point.shp", 4, 1, "record 1: point 2 is out of range"},
      {"nan_record_box.shp", 4, 4, "record 4: its box is out of range"},
      {"content_without_type.shp", 4, 2, "record 2: it has no shape type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = kDir + c.name;
    ShapeReader r;
    const BOOL opened = ShpOpen(&r, path.c_str());
    if (c.records < 0) {
      EXPECT_FALSE(opened);
      EXPECT_FALSE(ShpIsOpen(&r));
      EXPECT_NE(std::string(ShpGetError(&r)).find(path + ": "), std::string::npos);
      EXPECT_NE(std::string(ShpGetError(&r)).find(c.reason), std::string::npos) << ShpGetError(&r);
      continue;
    }
    ASSERT_TRUE(opened) << ShpGetError(&r);
    std::vector<std::string> messages;
    std::vector<Record> records = ReadAll(&r, &messages);
    EXPECT_EQ(int(records.size()), c.records);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(path + ": record ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
    if (c.damaged) {
      EXPECT_TRUE(records[std::size_t(c.damaged - 1)].points.empty());
      // The records after it are the sound file's.
      EXPECT_EQ(records.back().points.size(), c.damaged == 4 ? 0u : 4u);
    }
  }
}

std::vector<std::uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Random byte changes and cuts of the sound files: every read ends, points stay inside the
// buffer, and a join never writes past the room made for it.
TEST(ShapeReader, MutatedBytesNeverBreakTheReader) {
  std::mt19937 random(15);
  for (const char* name : {"polys.shp", "arcs.sh2", "polys.sh1", "arcs.shs"}) {
    const std::vector<std::uint8_t> sound = Slurp(kDir + name);
    ASSERT_FALSE(sound.empty());
    for (int round = 0; round < 3000; ++round) {
      std::vector<std::uint8_t> bytes = sound;
      const int changes = 1 + int(random() % 4);
      for (int i = 0; i < changes; ++i) {
        std::size_t at = random() % bytes.size();
        bytes[at] = random() % 3 == 0 ? std::uint8_t(0xFF) : std::uint8_t(random());
      }
      if (round % 7 == 0) bytes.resize(random() % bytes.size());
      // Keep the length field honest half the time, so that the records are reached.
      if (round % 2 == 0 && bytes.size() >= 28) {
        const std::uint32_t words = std::uint32_t(bytes.size() / 2);
        for (int k = 0; k < 4; ++k)
          bytes[24 + std::size_t(k)] = std::uint8_t(words >> (24 - 8 * k));
      }
      MemoryByteSource source(bytes.data(), bytes.size());
      ShapeReader r;
      if (!ShpOpenSource(&r, &source, name)) continue;
      // Read, then skipped, as drawing skips the records out of view.
      for (BOOL read : {TRUE, FALSE}) {
        ShpRewind(&r);
        int guard = 0;
        while (ShpReadRecordHeader(&r) && ShpReadRecordData(&r, read) && ++guard < 1000) {
          ShpJoinParts(&r);
          ASSERT_LE(std::size_t(ShpGetPointCount(&r)), r.points.size());
          ASSERT_LE(ShpGetPointCount(&r), std::int32_t(bytes.size()));
        }
        ASSERT_LT(guard, 1000);
      }
    }
  }
}

}  // namespace
