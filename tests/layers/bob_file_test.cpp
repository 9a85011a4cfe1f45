// Object files read from fixtures written by tests/data/bob/make_fixtures.py (struct, from the
// layout alone): every record kind, version 1, older style layouts, patterns stored or shared,
// an appended intersection table, the information text, damaged files and byte mutations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/program.h"
#include "layers/bob.h"
#include "layers/bob_draw.h"
#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/colour.h"
#include "library/patterns.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// The fixtures stay unchanged in the source tree; tests that need a path or write to a file work
// on a copy in the temporary tree.
const std::string kData = std::string(KESTROV_TEST_DATA) + "/bob/";

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string,
// which then shows up as a failed load.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An entry loaded from bytes in memory; the reason when refused.
struct Loaded {
  FdlEntry entry;
  // The source is given a pointer into this string, so the string has to live as long as the entry
  // is read. The unique_ptr member and the declared destructor leave Loaded neither copyable nor
  // movable, so that pointer cannot go stale.
  std::string bytes;
  std::unique_ptr<MemoryByteSource> source;
  BOOL ok = FALSE;
  std::string reason;
  explicit Loaded(std::string data) : bytes(std::move(data)) {
    entry.type = kFileBob;
    source = std::make_unique<MemoryByteSource>(bytes.data(), bytes.size());
    // Loading through a byte source hands the reason back as text, so a refusal can be checked
    // without answering a message box.
    ok = BobLoadHeader(&entry, source.get(), &reason);
  }
  // Runs after a refused load too. The body frees the entry while source and bytes still exist, as
  // members are destroyed afterwards.
  ~Loaded() { BobFreeEntry(&entry); }
  // Each call starts again at the first record after the style tables, so a test can scan the same
  // file several times. The stream borrows the source and must not outlive this object.
  BobStream Stream() {
    BobStream s;
    s.source = source.get();
    s.position = std::uint64_t(entry.dataOffset);
    return s;
  }
};

// Loading and formatting consult the program-wide pattern table and projection, so each test gets
// an empty table pointer and a new projection, and the previous ones are put back afterwards.
class BobFileTest : public TempTreeTest {
 protected:
  BobFileTest() : TempTreeTest("bobfile") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    savedPatterns_ = Program().patterns;
    Program().patterns = nullptr;
    savedProjection_ = Program().projection;
    Program().projection = ProjNew(nullptr);
  }
  void TearDown() override {
    // The test's projection is deleted before the saved pointer returns; the other order would
    // delete the program's own and leak this one.
    ProjDelete(Program().projection, 1);
    Program().projection = savedProjection_;
    Program().patterns = savedPatterns_;
    TempTreeTest::TearDown();
  }
  // Gives the path of a private copy, so tests that rewrite headers or styles leave the fixture as
  // it was.
  std::string Copy(const std::string& name) { return Write(name, ReadAll(kData + name)); }

  PatternTable* savedPatterns_ = nullptr;
  Projection* savedProjection_ = nullptr;
};

TEST_F(BobFileTest, EveryFieldOfTheHeaderAndTablesIsRead) {
  Loaded f(ReadAll(kData + "objects.bob"));
  ASSERT_TRUE(f.ok) << f.reason;
  const BobHeader* h = BobHeaderOf(&f.entry);
  EXPECT_EQ(f.entry.version[0], 2);
  EXPECT_EQ(f.entry.version[1], 0);
  EXPECT_STREQ(h->projection, "proj=utm,ellps=clrk66,zone=15");
  EXPECT_STREQ(h->title, "Objects fixture");
  EXPECT_EQ(h->polyStyles, 3);
  EXPECT_EQ(h->textStyles, 1);
  EXPECT_EQ(h->pointStyles, 2);
  EXPECT_EQ(h->polygons, 4);
  EXPECT_EQ(h->texts, 2);
  EXPECT_EQ(h->points, 3);
  EXPECT_EQ(h->polygonsWithId, 1);
  EXPECT_EQ(h->longestPolygon, 5);
  EXPECT_EQ(h->longestString, 6);
  EXPECT_EQ(h->extent.xmin, 500.0f);
  EXPECT_EQ(h->extent.ymax, 4500.0f);
  // No offset stored: the records run to the end of the file.
  EXPECT_EQ(h->endOfRecords, std::int32_t(f.bytes.size()));
  // The tables follow the version bytes and header without gaps: 4 + 711 + 309 for three polygon
  // styles + 93 for one text style + 738 for two point styles = 1855.
  EXPECT_EQ(f.entry.dataOffset, 4 + 711 + 3 * 103 + 93 + 2 * 369);

  const PolyStyle* polys = BobPolyStyles(&f.entry);
  EXPECT_STREQ(polys[0].name, "road");
  EXPECT_EQ(polys[0].filled, 0);
  EXPECT_EQ(polys[0].lineColour, 0x0000FFu);
  EXPECT_EQ(polys[1].filled, 1);
  EXPECT_EQ(polys[1].fillOn, 1);
  EXPECT_EQ(polys[1].fillColour, 0xFFFF00u);
  EXPECT_EQ(polys[1].patternColour, 0xFF0000u);
  EXPECT_EQ(polys[2].name[0], 0);  // an unused style
  const TextStyle& text = BobTextStyles(&f.entry)[0];
  EXPECT_STREQ(text.name, "names");
  EXPECT_EQ(text.height, 2.5f);
  EXPECT_EQ(text.angle, 10.0f);
  EXPECT_EQ(text.reserved, -1);
  const PointStyle* points = BobPointStyles(&f.entry);
  EXPECT_EQ(points[0].symbol, 0);
  EXPECT_EQ(points[0].stats.count, 2);
  EXPECT_EQ(points[0].sizeMax, 5.0f);
  // The external code means that the symbol is named by symbolRef, here the symbol ring of the
  // file sym, rather than by a built-in number.
  EXPECT_EQ(points[1].symbol, kBobExternalSymbol);
  EXPECT_STREQ(points[1].symbolRef, "sym:ring");
  EXPECT_EQ(points[1].fillColour, 0x445566u);
}

// Each record kind in file order, through the readers a scan uses; complemented style words
// carry an id block (polygons) or an own height and angle (texts).
TEST_F(BobFileTest, RecordsOfEveryKindInFileOrder) {
  Loaded f(ReadAll(kData + "objects.bob"));
  ASSERT_TRUE(f.ok) << f.reason;
  BobStream s = f.Stream();
  std::string kinds;
  std::vector<std::string> strings;
  std::uint8_t tag;
  // Testing the position first ends the loop exactly at the last byte, so a failed tag read inside
  // it is a real error and not the normal end.
  while (s.position < f.bytes.size()) {
    ASSERT_TRUE(BobReadTag(s, &tag));
    kinds += char(tag);
    std::string str;
    if (tag == kBobTagPolygon) {
      BobPolygonHeader ph;
      BobPolygonId id;
      // The version is passed because version 1 polygon headers are 22 bytes and the current ones
      // 26; the wrong one would shift every later read.
      ASSERT_TRUE(BobReadPolygonHeader(s, 2, &ph, &id)) << s.error;
      std::vector<FloatPoint> pts(std::size_t(ph.n));
      ASSERT_TRUE(BobReadPoints(s, pts.data(), ph.n));
      str = std::to_string(ph.style) + ":" + std::to_string(ph.n) + ":" + id.text;
      if (ph.n == 5) {
        EXPECT_EQ(pts[2].x, 2000.0f);
      }
    } else if (tag == kBobTagText) {
      BobTextRecord t;
      BobTextBlock b;
      ASSERT_TRUE(BobReadText(s, &t, &b, &str));
      EXPECT_EQ(t.style, 0);
      str += ":" + std::to_string(int(b.height)) + ":" + std::to_string(t.anchor);
    } else if (tag == kBobTagPoint) {
      BobPointRecord p;
      ASSERT_TRUE(BobReadPoint(s, &p, &str));
      str += ":" + std::to_string(int(p.value)) + ":" + std::to_string(p.angleWord);
    } else if (tag == kBobTagEllipse) {
      BobEllipseRecord e;
      ASSERT_TRUE(BobReadEllipse(s, &e, &str));
      EXPECT_EQ(e.end, 180.0f);
      EXPECT_EQ(e.rotation, 5.0f);
    } else {
      // The rectangle takes this branch, so skipping is tested between reads. It still adds an
      // empty string, which keeps strings in step with kinds.
      ASSERT_TRUE(BobSkipRecord(s, 2, tag)) << s.error;
    }
    strings.push_back(str);
  }
  // The scan finds two P records, one E and one R, which together equal the header's count of 4
  // polygons.
  EXPECT_EQ(kinds, "PPTTSSSER");
  // Style indices are compared after decoding: the polygon with an id reports style 1, not the
  // complemented word that marked its id block.
  EXPECT_EQ(strings[0], "1:5:[i]claim 1");
  EXPECT_EQ(strings[1], "0:3:");
  // A height of 0 shows that Alpha has no block of its own, while Beta's -100 is its own height in
  // ground metres.
  EXPECT_EQ(strings[2], "Alpha:0:4");
  EXPECT_EQ(strings[3], "Beta:-100:1");
  EXPECT_EQ(strings[4], "DH-1:50:0");
  // The top bit marks an angle of the point's own and the low bits hold the degrees, so 45 degrees
  // reads as 32768 + 45 = 32813.
  EXPECT_EQ(strings[5], ":10:" + std::to_string(0x8000 | 45));

  // Scans by kind: points of one style skip the others.
  s = f.Stream();
  BobPointRecord p;
  std::vector<int> values;
  while (BobReadNextPoint(s, 2, 0, 0, &p, nullptr) == 1) values.push_back(int(p.value));
  // The third point, of value 10, belongs to the other style and is passed over.
  EXPECT_EQ(values, (std::vector<int>{50, 200}));
  s = f.Stream();
  BobPolygonHeader ph;
  int polygons = 0;
  while (BobReadNextPolygon(s, 2, 0, &ph, nullptr) == 1) {
    ++polygons;
    // A successful call leaves the stream at the polygon's points. They must be read or skipped
    // before the next call, or coordinates would be taken for a tag.
    ASSERT_TRUE(BobSkipPolygonPoints(s, ph.n));
  }
  // Ellipses and rectangles are not returned by this scan, so it counts 2 where the header says 4.
  EXPECT_EQ(polygons, 2);
}

// Written back field by field, the tables and records give the same bytes.
TEST_F(BobFileTest, WritersGiveTheFixturesBytes) {
  const std::string bytes = ReadAll(kData + "objects.bob");
  Loaded f(bytes);
  ASSERT_TRUE(f.ok);
  const std::string out = Write("out.bob", "");
  FILE* stream = std::fopen(out.c_str(), "wb");
  BobHeader h = *BobHeaderOf(&f.entry);
  // The fixture stores 0 here, and loading replaced it with the file size. Writing the loaded
  // value would change the header's bytes.
  h.endOfRecords = 0;
  // The calls follow the file's own order: version, header, polygon, text and point styles, then
  // the records. Nothing seeks, so swapping two of them would move the bytes.
  ASSERT_TRUE(BobWriteVersion(stream));
  ASSERT_TRUE(BobWriteHeader(stream, h));
  ASSERT_TRUE(BobWritePolyStyles(stream, h.polyStyles, BobPolyStyles(&f.entry)));
  ASSERT_TRUE(BobWriteTextStyles(stream, h.textStyles, BobTextStyles(&f.entry)));
  ASSERT_TRUE(BobWritePointStyles(stream, h.pointStyles, BobPointStyles(&f.entry)));
  BobStream s = f.Stream();
  std::uint8_t tag;
  while (s.position < bytes.size() && BobReadTag(s, &tag)) {
    std::string str;
    if (tag == kBobTagPolygon) {
      BobPolygonHeader ph;
      BobPolygonId id;
      ASSERT_TRUE(BobReadPolygonHeader(s, 2, &ph, &id));
      std::vector<FloatPoint> pts(std::size_t(ph.n));
      ASSERT_TRUE(BobReadPoints(s, pts.data(), ph.n));
      // The id is passed even when its text is empty; the bytes match only if the writer then
      // leaves the id block out and does not complement the style word.
      ASSERT_TRUE(BobWritePolygon(stream, ph, &id, pts.data()));
    } else if (tag == kBobTagText) {
      BobTextRecord t;
      BobTextBlock b;
      ASSERT_TRUE(BobReadText(s, &t, &b, &str));
      // The block is passed only for a text that had one. The test is for a height other than 0,
      // not above it, because Beta's own height is -100.
      ASSERT_TRUE(BobWriteText(stream, t, b.height != 0 ? &b : nullptr, str.c_str()));
    } else if (tag == kBobTagPoint) {
      BobPointRecord p;
      ASSERT_TRUE(BobReadPoint(s, &p, &str));
      ASSERT_TRUE(BobWritePoint(stream, p, str.c_str()));
    } else if (tag == kBobTagEllipse) {
      BobEllipseRecord e;
      ASSERT_TRUE(BobReadEllipse(s, &e, &str));
      ASSERT_TRUE(BobWriteEllipse(stream, e, str.c_str()));
    } else if (tag == kBobTagRectangle) {
      BobRectangleRecord r;
      ASSERT_TRUE(BobReadRectangle(s, &r, &str));
      ASSERT_TRUE(BobWriteRectangle(stream, r, str.c_str()));
    }
  }
  // Closing flushes the buffered writes; reading the file before this could miss its tail.
  std::fclose(stream);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files.
  EXPECT_TRUE(Read(out) == bytes);
}

TEST_F(BobFileTest, VersionOneHeaderAndPolygonsAreConverted) {
  const std::string path = Copy("v1.bob");
  FdlEntry e;
  e.type = kFileBob;
  e.path = path;
  ASSERT_TRUE(BobOpenHeader(nullptr, &e, FALSE));
  const BobHeader* h = BobHeaderOf(&e);
  EXPECT_EQ(e.version[0], 1);
  EXPECT_STREQ(h->projection, "proj=utm,ellps=clrk66,zone=15");
  EXPECT_STREQ(h->title, "Version one");
  EXPECT_EQ(h->polygons, 1);
  EXPECT_EQ(h->longestPolygon, 4);
  EXPECT_EQ(h->extent.ymax, 400.0f);
  // The version 1 header takes 113 bytes in place of 711, so with one polygon style the records
  // start at 4 + 113 + 103 = 220.
  EXPECT_EQ(e.dataOffset, 4 + 113 + 103);
  EXPECT_STREQ(BobPolyStyles(&e)[0].name, "old line");
  FileByteSource file(path.c_str());
  BobStream s;
  s.source = &file;
  s.position = std::uint64_t(e.dataOffset);
  BobPolygonHeader ph;
  // Version 1 polygon headers carry no interpolation step, so the reader has to supply 0 for it.
  ASSERT_EQ(BobReadNextPolygon(s, 1, 0, &ph, nullptr), 1) << s.error;
  EXPECT_EQ(ph.n, 4);
  EXPECT_EQ(ph.step, 0.0f);
  EXPECT_EQ(ph.extent.xmax, 200.0f);
  // Its header cannot be rewritten in place: refused, the file as it was.
  const std::string before = Read(path);
  // A current header of 711 bytes written over one of 113 would run across the style table and the
  // records behind it.
  EXPECT_FALSE(BobRewriteHeader(&e));
  EXPECT_TRUE(Read(path) == before);
  BobFreeEntry(&e);
}

// Styles whose first word is below 1000 are converted; writing adds 1000 and reads back.
TEST_F(BobFileTest, OlderStyleLayoutsAreConvertedAndWrittenInTheCurrentOne) {
  Loaded f(ReadAll(kData + "old_styles.bob"));
  ASSERT_TRUE(f.ok) << f.reason;
  // Expected values after conversion, in the order of the file's styles. The last two rows are
  // already in the current layout and must come through unchanged.
  struct Row {
    const char* name;
    int filled, shown, fillOn, lineStyle, pattern;
  } rows[] = {
      {"old0", 1, 0, 1, 2, -1},    {"old1", 1, 1, 1, 2, -1},  {"old2", 1, 1, 1, 5, -1},
      {"old3", 1, 1, 1, 2, 4},     {"old4", 1, 1, 0, 2, 4},   {"old5", 1, 1, 1, 2, 100},
      {"old6", 1, 1, 1, 2, -100},  {"old7", 1, 1, 1, 2, 150}, {"old8", 1, 1, 1, 2, -150},
      {"unfilled", 0, 1, 0, 2, 4}, {"new0", 0, 1, 0, 0, -1},  {"new1", 1, 1, 1, 0, 3},
  };
  const PolyStyle* polys = BobPolyStyles(&f.entry);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const PolyStyle& s = polys[i];
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(s.name, r.name);
    EXPECT_EQ(s.filled, r.filled);
    EXPECT_EQ(s.shown, r.shown);
    EXPECT_EQ(s.fillOn, r.fillOn);
    EXPECT_EQ(s.lineStyle, r.lineStyle);
    EXPECT_EQ(s.pattern, r.pattern);
    // The first nine styles share their colours and width. The pattern colour expected for them
    // equals the line colour.
    if (i < 9) {
      EXPECT_EQ(s.lineColour, 0x0000FFu);
      EXPECT_EQ(s.fillColour, 0x00FF00u);
      EXPECT_EQ(s.patternColour, 0x0000FFu);
      EXPECT_EQ(s.lineWidth, 2.0f);
    }
    // The buffer is exactly one record long, so the round trip also checks that encoder and
    // decoder agree on the record size.
    std::uint8_t rec[kBobPolyStyleSize];
    ByteWriter w(rec, sizeof rec);
    BobEncodePolyStyle(s, w);
    // The first word is little-endian and holds 1000 plus the filled flag: 1001 for a filled
    // style, 1000 for an unfilled one. Values from 1000 up tell the decoder that the layout is the
    // current one.
    EXPECT_EQ(rec[0] | (rec[1] << 8), 1000 + r.filled);
    ByteReader in(rec, sizeof rec);
    PolyStyle back = BobDecodePolyStyle(in);
    // Ok stays true only if decoding kept within the record's bytes.
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(back.pattern, s.pattern);
    EXPECT_EQ(back.fillOn, s.fillOn);
    EXPECT_STREQ(back.name, s.name);
  }
  // An old style without a fill gets 0 for both the fill and the pattern colour, not whatever its
  // line colour is.
  EXPECT_EQ(polys[9].fillColour, 0u);
  EXPECT_EQ(polys[9].patternColour, 0u);
  EXPECT_EQ(polys[11].fillColour, 0x654321u);

  const PointStyle* pts = BobPointStyles(&f.entry);
  EXPECT_STREQ(pts[0].name, "oldpt0");
  EXPECT_EQ(pts[0].filled, 1);
  EXPECT_EQ(pts[0].shown, 0);
  EXPECT_EQ(pts[0].fillOn, 1);
  EXPECT_EQ(pts[0].lineColour, 0x00FF00u);
  // As with the old polygon styles, the pattern takes the line colour, while the fill keeps a
  // colour of its own.
  EXPECT_EQ(pts[0].patternColour, 0x00FF00u);
  EXPECT_EQ(pts[0].fillColour, 0x0000FFu);
  EXPECT_EQ(pts[0].lineStyle, 1);
  EXPECT_EQ(pts[0].lineWidth, 3.0f);
  EXPECT_EQ(pts[0].symbol, 3);
  EXPECT_EQ(pts[0].angle, 15.0f);
  EXPECT_EQ(pts[0].stats.count, 7);
  EXPECT_EQ(pts[0].sizeMin, 0.5f);
  EXPECT_EQ(pts[0].sizeMax, 4.0f);
  EXPECT_EQ(pts[0].valueMin, 1.0f);
  EXPECT_EQ(pts[0].valueMax, 9.0f);
  EXPECT_EQ(pts[0].exponent, 2.0f);
  // This tells the fast drawing path where the style's points begin, so the conversion and the
  // rewrite below must both carry it over exactly.
  EXPECT_EQ(pts[0].firstPoint, 1234);
  EXPECT_EQ(pts[1].shown, 1);
  EXPECT_EQ(pts[1].lineStyle, 5);
  EXPECT_EQ(pts[1].pattern, 4);
  EXPECT_EQ(pts[1].fillOn, 0);
  EXPECT_STREQ(pts[1].symbolRef, "lib:star");
  std::uint8_t rec[kBobPointStyleSize];
  ByteWriter w(rec, sizeof rec);
  BobEncodePointStyle(pts[1], w);
  ByteReader in(rec, sizeof rec);
  PointStyle back = BobDecodePointStyle(in);
  // A point style is marked like a polygon style: 1000 plus its filled flag of 1.
  EXPECT_EQ(rec[0] | (rec[1] << 8), 1001);
  EXPECT_EQ(back.firstPoint, 1234);
  EXPECT_STREQ(back.symbolRef, "lib:star");
  EXPECT_EQ(back.stats.count, 7);
}

TEST_F(BobFileTest, OldPatternCodes) {
  // Below 100 in size, the code is the absolute value less one, and a negative sign turns the fill
  // off: 5 and -5 both give 4, and 0 gives -1. From 100 up the value, sign included, passes
  // through and the fill stays on, so 99 gives 98 but 100 gives 100.
  struct Row {
    int h, code;
    bool fillOff;
  } rows[] = {{0, -1, false},      {5, 4, false},     {-5, 4, true},       {100, 100, false},
              {-100, -100, false}, {150, 150, false}, {-150, -150, false}, {99, 98, false},
              {-99, 98, true},     {1, 0, false}};
  for (const Row& r : rows) {
    BOOL off = FALSE;
    EXPECT_EQ(BobOldPatternCode(std::int16_t(r.h), &off), r.code) << r.h;
    EXPECT_EQ(bool(off), r.fillOff) << r.h;
  }
}

// Without stored patterns the program's table serves, is never freed by the layer, shows 0 in
// the information text and is written back as 0; a table of the file's own is its own.
TEST_F(BobFileTest, StoredAndSharedPatterns) {
  PatternTable shared;
  shared.storage.assign(3 * kPatRecordSize, 0);
  shared.records = shared.storage.data();
  shared.count = 3;
  // The table has to be in place before the file is opened, because loading is where an entry
  // without patterns takes the program's.
  Program().patterns = &shared;

  const std::string path = Copy("appended.bob");
  FdlEntry e;
  e.type = kFileBob;
  e.path = path;
  ASSERT_TRUE(BobOpenHeader(nullptr, &e, FALSE));
  EXPECT_EQ(e.patterns, &shared);
  EXPECT_EQ(e.sharedPatterns, 1);
  // In memory the header counts the shared table's 3 patterns although the file stores none, so
  // the information text and the rewrite must go by sharedPatterns and not by this count.
  EXPECT_EQ(BobHeaderOf(&e)->patterns, 3);
  EXPECT_NE(BobFormatFileInfo(&e).find("No. of patterns: 0\n"), std::string::npos);
  ASSERT_TRUE(BobRewriteHeader(&e));
  const std::string bytes = Read(path);
  // The 16-bit pattern count sits 611 bytes into the header, after the 4 version bytes. A 3 left
  // here would make the next load expect pattern records that the file does not hold.
  EXPECT_EQ(bytes[4 + 611], 0);
  EXPECT_EQ(bytes[4 + 612], 0);
  // The end-of-records offset written is the table's, and the file still loads.
  BobFreeEntry(&e);
  // The shared table is a local variable that the layer only borrowed, so releasing the entry must
  // leave it whole.
  EXPECT_EQ(shared.count, 3);
  ASSERT_TRUE(BobOpenHeader(nullptr, &e, FALSE));
  // The offset stays below the file size because the intersection table still follows the records.
  EXPECT_LT(BobHeaderOf(&e)->endOfRecords, std::int32_t(bytes.size()));
  BobFreeEntry(&e);

  Loaded own(ReadAll(kData + "patterns.bob"));
  ASSERT_TRUE(own.ok) << own.reason;
  // The program's table is still set at this point, so this shows that a file's own patterns are
  // used in preference to it.
  EXPECT_EQ(own.entry.sharedPatterns, 0);
  ASSERT_NE(own.entry.patterns, nullptr);
  EXPECT_EQ(own.entry.patterns->count, 2);
  EXPECT_EQ(own.entry.patterns->records[0], 0xAA);
  EXPECT_EQ(own.entry.patterns->records[32], 0xF0);
  EXPECT_EQ(BobPolyStyles(&own.entry)[1].pattern, -101);
  // Cleared before the local table goes out of scope, so the program does not point at a dead
  // object until TearDown runs.
  Program().patterns = nullptr;
}

// An intersection table after the records: the scan stops at its offset, and the information
// text names its survey.
TEST_F(BobFileTest, AppendedIntersectionTableEndsTheRecords) {
  const std::string path = Copy("appended.bob");
  FdlEntry e;
  e.type = kFileBob;
  e.path = path;
  ASSERT_TRUE(BobOpenHeader(nullptr, &e, FALSE));
  const BobHeader* h = BobHeaderOf(&e);
  // One style and one polygon of two points: 4 + 711 + 103, then 1 byte of tag, 26 of header and 2
  // x 8 of points, 861 in all.
  EXPECT_EQ(h->endOfRecords, 4 + 711 + 103 + 1 + 26 + 16);
  FileByteSource file(path.c_str());
  BobStream s;
  s.source = &file;
  s.position = std::uint64_t(e.dataOffset);
  BobPolygonHeader ph;
  EXPECT_EQ(BobReadNextPolygon(s, 2, std::uint64_t(h->endOfRecords), &ph, nullptr), 1);
  ASSERT_TRUE(BobSkipPolygonPoints(s, ph.n));
  // The result 0 is the plain end of the records. Without the limit the scan would go on into the
  // intersection table and take its first byte for a tag.
  EXPECT_EQ(BobReadNextPolygon(s, 2, std::uint64_t(h->endOfRecords), &ph, nullptr), 0);
  const std::string info = BobFormatFileInfo(&e);
  EXPECT_NE(info.find("SLD Intersections: demo.sld (2)"), std::string::npos) << info;
  BobFreeEntry(&e);
}

TEST_F(BobFileTest, InformationTextFieldByField) {
  Loaded f(ReadAll(kData + "objects.bob"));
  ASSERT_TRUE(f.ok);
  // Loaded reads from memory and leaves the path empty, so a copy on disk is named before the text
  // is formatted.
  f.entry.path = Copy("objects.bob");
  EXPECT_EQ(BobFormatFileInfo(&f.entry),
            "Title: Objects fixture\nFile Version: 2.0\nProjection: "
            "proj=utm,ellps=clrk66,zone=15\nNo. of polygons: 4 (longest=5, 3 styles)\n"
            "Polygons with id: 1\nNo. of text strings: 2 (longest=6, 1 styles)\n"
            "No. of points: 3 (2 styles)\nNo. of patterns: 0\nEasting Extent: [500, 4500] m\n"
            "Northing Extent: [500, 4500] m\nSLD Intersections: none");

  // A geographic file names the map's projection it is drawn in; an empty one has no extent.
  char utm[] = "proj=utm,ellps=clrk66,zone=15";
  // Setting the projection is enough here, as the text only names it; no coordinates are
  // converted, so it is not started.
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  Loaded g(ReadAll(kData + "geographic.bob"));
  ASSERT_TRUE(g.ok);
  g.entry.path = Copy("geographic.bob");
  const std::string geo = BobFormatFileInfo(&g.entry);
  EXPECT_NE(geo.find("Projection: geographic (uses proj=utm,ellps=clrk66,zone=15)\n"),
            std::string::npos)
      << geo;
  // Western longitudes are stored as positive numbers, so the range reads 93 to 94.5 without a
  // sign.
  EXPECT_NE(geo.find("Longitude Extent: [93, 94.5] deg\nLatitude Extent: [45, 46.25] deg\n"),
            std::string::npos)
      << geo;
  // With no objects there is no meaningful range, and the text must say so instead of printing the
  // header's numbers.
  Loaded empty(ReadAll(kData + "geographic_empty.bob"));
  ASSERT_TRUE(empty.ok);
  empty.entry.path = Copy("geographic_empty.bob");
  const std::string none = BobFormatFileInfo(&empty.entry);
  EXPECT_NE(none.find("Title: <untitled>\n"), std::string::npos) << none;
  EXPECT_NE(none.find("Longitude Extent: [n/a] deg\nLatitude Extent: [n/a] deg\n"),
            std::string::npos)
      << none;
}

// A geographic file's extent on a UTM map is the box cs2cs gives for the sampled edges.
TEST_F(BobFileTest, GeographicExtentAgreesWithCs2cs) {
  char utm[] = "proj=utm,ellps=clrk66,zone=15";
  ASSERT_TRUE(ProjSetCurrent(Program().projection, utm));
  Program().projection->automatic = 0;
  // Unlike the information text, the extent needs real conversions, so the projection is started
  // as well as set.
  ASSERT_TRUE(StartProjection(Program().projection));
  Loaded g(ReadAll(kData + "geographic.bob"));
  ASSERT_TRUE(g.ok);
  WorldRect extent;
  // The extent is held in floats. At a northing near 5,000,000 these lie 0.5 m apart, so the
  // comparison at the end allows 0.25 m plus 1 mm there, and much less for the eastings.
  ASSERT_TRUE(BobGetExtent(&g.entry, &extent));
  std::ostringstream points;
  // The default of six digits would round -93.1666667 to -93.1667, an error of a few metres on the
  // ground and more than the comparison allows.
  points.precision(12);
  // Ten points along each of the south and north edges, 1/6 degree apart: i = 0 gives 93 and i = 9
  // gives 94.5. The sign is turned because cs2cs counts east as positive.
  for (double lat : {45.0, 46.25})
    for (int i = 0; i < 10; ++i) points << -(93.0 + 1.5 * i / 9) << " " << lat << "\n";
  const std::string in = (root_ / "cs2cs.in").string();
  // The temporary stream closes at the end of this statement, so the input is complete on disk
  // before the tool starts.
  std::ofstream(in) << points.str();
  ToolRun run = RunOutsideTool({"cs2cs", "-f", "%.4f", "+proj=longlat", "+ellps=clrk66", "+to",
                                "+proj=utm", "+ellps=clrk66", "+zone=15"},
                               in);
  ASSERT_TRUE(run.ok);
  std::istringstream out(run.out);
  // The starting limits lie far outside any projected coordinate, so the first point replaces all
  // four.
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30, x, y, z;
  int n = 0;
  // The tool prints a height after each pair although none was given; it must be read too, or it
  // would be taken for the next easting.
  while (out >> x >> y >> z) {
    ++n;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  // Reading stops at the first output that is not a number, so the count proves that all twenty
  // points went into the box.
  ASSERT_EQ(n, 20);
  // To the float's own rounding (half a unit in the last place at these magnitudes).
  for (auto [got, want] : {std::pair{extent.xmin, xmin},
                           {extent.xmax, xmax},
                           {extent.ymin, ymin},
                           {extent.ymax, ymax}})
    EXPECT_NEAR(got, want, 0.5 * (std::nextafter(float(want), FLT_MAX) - float(want)) + 1e-3);
}

// Damaged files: refused at loading with one box naming the file and the reason, or loaded
// and drawn up to the bad record.
TEST_F(BobFileTest, DamagedFilesAreRefusedWithTheReason) {
  // The sizes follow from the record lengths: 309 is 3 polygon styles of 103 bytes, 11070000 is
  // 30000 point styles of 369, and 715 is a file of just the 4 version bytes and the 711-byte
  // header.
  struct Row {
    const char* file;
    const char* reason;
  } rows[] = {
      {"short_header.bob", "the header needs 711 bytes"},
      {"negative_count.bob", "polygon styles -1 is below 0"},
      {"huge_count.bob", "a point style needs 11070000 bytes"},
      {"short_table.bob", "a polygon style needs 309 bytes"},
      {"unterminated_title.bob", "the title is not terminated"},
      {"eor_past_end.bob", "end-of-records offset 100000 exceeds 715"},
      {"unterminated_style_name.bob", "name is not terminated"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string path = Copy(r.file);
    FdlEntry e;
    e.type = kFileBob;
    e.path = path;
    // Cleared for each file so that the count of one box below refers to this load alone.
    TestClearAnswers();
    TestAnswerMessageBox(IDOK, r.reason);
    EXPECT_FALSE(BobOpenHeader(nullptr, &e, FALSE));
    ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
    EXPECT_EQ(TestLastMessageBoxes()[0].caption, path);
    EXPECT_NE(TestLastMessageBoxes()[0].text.find("Open/read error"), std::string::npos);
    // A refused load leaves nothing attached to the entry, which is why the loop goes on without
    // BobFreeEntry.
    EXPECT_EQ(e.state, nullptr);
    EXPECT_EQ(e.firstTable, nullptr);
  }
}

// Every byte of small files set to 0x00, 0x7F and 0xFF, and every truncation: loading and a
// scan of all records either succeed or fail cleanly, never reading past what is there.
TEST_F(BobFileTest, ByteMutationsNeverCrashTheReaders) {
  for (const char* name : {"objects.bob", "sym.bsy", "v1.bob", "appended.bob", "old_styles.bob"}) {
    SCOPED_TRACE(name);
    const std::string good = ReadAll(kData + name);
    // Each variant is loaded afresh, so damage in one cannot carry over into the next. A refusal
    // counts as a pass; what loads is scanned and formatted.
    auto exercise = [](const std::string& bytes) {
      Loaded f(bytes);
      if (!f.ok) return;
      BobStream s = f.Stream();
      const BobHeader* h = BobHeaderOf(&f.entry);
      std::uint8_t tag;
      int records = 0;
      // The scan ends at the stored offset, at a failed tag read or at a record that cannot be
      // skipped, whichever comes first. A skip that moved on without checking the length would
      // show in the position tested below.
      while (s.position < std::uint64_t(h->endOfRecords) && BobReadTag(s, &tag) &&
             BobSkipRecord(s, f.entry.version[0], tag))
        ++records;
      BobFormatFileInfo(&f.entry);
      EXPECT_LE(s.position, bytes.size());
    };
    // In the high byte of a signed count or offset, 0x7F makes a huge positive number and 0xFF a
    // negative one, while 0x00 clears lengths and terminates strings early.
    for (std::size_t i = 0; i < good.size(); ++i)
      for (char v : {'\x00', '\x7F', '\xFF'}) {
        std::string bytes = good;
        bytes[i] = v;
        exercise(bytes);
      }
    // Every shorter length is tried, from the empty file up to one byte less than the whole.
    for (std::size_t n = 0; n < good.size(); ++n) exercise(good.substr(0, n));
  }
}

TEST_F(BobFileTest, SymbolReferencesSplitAtTheLastColon) {
  // Only the last colon separates, so the one after a drive letter stays in the file part. A
  // reference without a colon is refused, but an empty file part, as in \":x\", is accepted.
  struct Row {
    const char* reference;
    BOOL ok;
    const char* file;
    const char* name;
  } rows[] = {{"lib:star", TRUE, "lib", "star"},
              {"c:\\lib\\a.bsy:fault", TRUE, "c:\\lib\\a.bsy", "fault"},
              {"nocolon", FALSE, "", ""},
              {":x", TRUE, "", "x"}};
  for (const Row& r : rows) {
    // Declared inside the loop so that the refused row is compared with strings that hold nothing
    // from an earlier row.
    std::string file, name;
    EXPECT_EQ(SplitSymbolSpec(r.reference, &file, &name), r.ok) << r.reference;
    EXPECT_EQ(file, r.file);
    EXPECT_EQ(name, r.name);
  }
  EXPECT_EQ(BobMakeAoiName("/data/Survey/Claims.BOB"), "/data/Survey/Claims.aoi");
  // The dot in the directory name v1.2 is not an extension: the new one is appended to the file
  // name instead of replacing everything after that dot.
  EXPECT_EQ(BobMakeAoiName("/data/v1.2/claims"), "/data/v1.2/claims.aoi");
}

// Through the display list: the three kinds are listed, described and released; changed styles
// are offered for saving and written into the file in place.
TEST_F(BobFileTest, ListedReleasedAndStylesSaved) {
  // The display list is shared by the whole program, so it is emptied before the entries and
  // counts are looked at.
  FdlRemoveAll();
  // The types must be registered before FdlAddFile, since the list reaches the object layer's
  // loading and questions through them.
  BobRegisterLayerTypes();
  const std::string path = Copy("objects.bob");
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  FdlEntry* e = FdlGetEntry(FdlFindType(kFileBob));
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(FdlGetTitle(e), "Objects fixture");
  EXPECT_EQ(FdlAskEntry(e, FdlAsk::FilledStyles, 0), 1);
  EXPECT_EQ(FdlAskEntry(e, FdlAsk::PointStyles, 0), 2);
  EXPECT_TRUE(FdlHasNamedPointStyle());
  PickableCounts counts = FdlCountPickable();
  EXPECT_EQ(counts.objectPointLayers, 1);
  // Of the three polygon styles one is filled and one is a line; the third has no name and is left
  // out of both counts.
  EXPECT_EQ(counts.objectPolygonStyles, 1);
  EXPECT_EQ(counts.objectLineStyles, 1);
  BobPolyStyles(e)[0].lineColour = 0x00ABCDEF;
  BobTextStyles(e)[0].shown = 0;
  // Editing the styles in memory is not enough: this mark is what makes removal offer to save
  // them.
  e->firstChanged = 1;
  // The answer is queued first because the question comes up inside FdlRemoveAll.
  TestAnswerMessageBox(IDYES, "Save changes");
  FdlRemoveAll();
  EXPECT_EQ(TestLastMessageBoxes().back().caption, "Object drawing attributes have changed");
  // The entry is gone once the list is emptied, so the result is read back from the file.
  Loaded back(Read(path));
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(BobPolyStyles(&back.entry)[0].lineColour, 0x00ABCDEFu);
  EXPECT_EQ(BobTextStyles(&back.entry)[0].shown, 0);
  // The styles are written over their old records, so the file keeps its length and the objects
  // behind them stay where they were.
  EXPECT_EQ(Read(path).size(), ReadAll(kData + "objects.bob").size());

  // Contours are the same format under their own type.
  const std::string contours = Write("contours.blc", ReadAll(kData + "objects.bob"));
  ASSERT_TRUE(FdlAddFile(nullptr, contours.c_str(), "", FALSE, 0));
  FdlEntry* c = FdlGetEntry(FdlFindType(kFileBlc));
  ASSERT_NE(c, nullptr);
  WorldRect extent;
  ASSERT_TRUE(FdlGetExtent(c, &extent));
  EXPECT_EQ(extent.xmax, 4500.0f);
  EXPECT_EQ(FdlCountPickable().objectPointLayers, 0);  // points of contour files are not picked
  FdlRemoveAll();

  // A symbol file is information only: its row loads it for the box.
  FdlEntry symbols;
  // This entry stays outside the display list, so the test loads it through GetHeader and frees it
  // itself.
  symbols.type = kFileBsy;
  symbols.path = Copy("sym.bsy");
  ASSERT_TRUE(GetHeader(nullptr, &symbols, "", TRUE));
  EXPECT_EQ(BobHeaderOf(&symbols)->symbols, 2);
  EXPECT_STREQ(BobSymbols(&symbols)[1].name, "tri");
  TestAnswerMessageBox(IDOK, "No. of polygons: 3");
  ShowFileInfo(nullptr, &symbols, TRUE);
  FdlFreeEntry(&symbols);
  EXPECT_EQ(symbols.state, nullptr);
  // The registrations are program-wide and would outlast the test, so they are taken back once no
  // entry needs them.
  for (FileType t : {kFileBob, kFileBlc, kFileBsy}) FdlUnregisterLayerType(t);
}

}  // namespace
