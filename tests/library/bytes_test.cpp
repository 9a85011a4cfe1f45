// The byte reader and writer (fields, bounds, the failed state), the range check's messages,
// and the file and memory byte sources.
#include "library/bytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The fields follow each other without padding, so the 16-bit value starts at the odd offset 1 and
// the reader cannot rely on alignment. Bytes 00 00 C0 3F, lowest first, are 0x3FC00000, the float
// 1.5.
TEST(ByteReader, ReadsLittleEndianFieldsInOrder) {
  const std::uint8_t bytes[] = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF,
                                0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0,
                                0,    0,    0,    0,    0,    0xF8, 0xBF, 0xAA, 0xBB};
  ByteReader in(bytes, sizeof bytes);
  EXPECT_EQ(in.U8(), 0x7F);
  EXPECT_EQ(in.U16(), 0x1234);
  EXPECT_EQ(in.U32(), 0x12345678u);
  EXPECT_EQ(in.I16(), -2);
  EXPECT_EQ(in.I32(), -2);
  EXPECT_EQ(in.F32(), 1.5f);
  EXPECT_EQ(in.F64(), -1.5);
  // The fields read so far take 1 + 2 + 4 + 2 + 4 + 4 + 8 = 25 bytes, which leaves the last two
  // for Bytes.
  EXPECT_EQ(in.Position(), 25u);
  std::span<const std::uint8_t> rest = in.Bytes(2);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[1], 0xBB);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_TRUE(in.Ok());
}

TEST(ByteReader, AReadPastTheEndFailsOnceAndNothingIsReadAfterIt) {
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  ByteReader in(bytes, sizeof bytes);
  EXPECT_EQ(in.U16(), 0x0201);
  // This read ends exactly at the last byte and must succeed; the failure comes with the next one.
  EXPECT_EQ(in.U32(), 0x06050403u);
  EXPECT_EQ(in.U8(), 0) << "the end";
  // A failed read returns 0, which could also be a real value, so a caller has to ask Ok() to tell
  // the two apart.
  EXPECT_FALSE(in.Ok());
  EXPECT_EQ(in.Error(), "field needs 1 bytes at offset 6, 0 remain");
  EXPECT_EQ(in.Position(), 6u);
  // Every later read gives nothing, even one that would fit after a seek, and the first
  // reason stays.
  EXPECT_FALSE(in.Seek(0));
  EXPECT_EQ(in.U8(), 0);
  EXPECT_TRUE(in.Bytes(1).empty());
  // Even a request for no bytes fails now, so one check at the end of a run of reads is enough to
  // catch a failure in any of them.
  EXPECT_FALSE(in.Need(0, "x"));
  EXPECT_EQ(in.Error(), "field needs 1 bytes at offset 6, 0 remain");
}

TEST(ByteReader, NeedSkipSeekAndCheckNameWhatIsMissing) {
  const std::uint8_t bytes[10] = {};
  struct Case {
    const char* what;
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    bool (*step)(ByteReader&);
    const char* error;  // "" when the step succeeds
  };
  const Case cases[] = {
      {"need all", [](ByteReader& r) { return r.Need(10, "header"); }, ""},
      {"need more", [](ByteReader& r) { return r.Need(11, "header"); },
       "header needs 11 bytes at offset 0, 10 remain"},
      {"skip to end", [](ByteReader& r) { return r.Skip(4) && r.Skip(6); }, ""},
      {"skip past", [](ByteReader& r) { return r.Skip(4) && r.Skip(7, "the rows"); },
       "the rows needs 7 bytes at offset 4, 6 remain"},
      {"bytes past", [](ByteReader& r) { return !r.Bytes(12, "a name").empty(); },
       "a name needs 12 bytes at offset 0, 10 remain"},
      {"seek end", [](ByteReader& r) { return r.Seek(10); }, ""},
      {"seek past", [](ByteReader& r) { return r.Seek(11, "bit offset"); },
       "bit offset 11 is past the end (10 bytes)"},
      {"check in range", [](ByteReader& r) { return r.Check("record count", 65535, 0, 65535); },
       ""},
      {"check over", [](ByteReader& r) { return r.Check("record count", 70000, 0, 65535); },
       "record count 70000 exceeds 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failure sticks to its reader, so each case gets a new one.
    ByteReader in(bytes, sizeof bytes);
    // An empty error text means the step should succeed, and the result, the state and the message
    // must then agree.
    EXPECT_EQ(c.step(in), *c.error == 0);
    EXPECT_EQ(in.Ok(), *c.error == 0);
    EXPECT_EQ(in.Error(), c.error);
  }
}

TEST(ByteReader, AnEmptyOrNullSpanHasNothingToRead) {
  // The stated length of 100 is ignored when the pointer is null: the size becomes 0 and the first
  // read fails instead of following the pointer.
  ByteReader none(nullptr, 100);
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.U32(), 0u);
  EXPECT_FALSE(none.Ok());
  ByteReader empty;
  // Moving by nothing is allowed at the end, so an empty reader does not fail until something is
  // asked of it.
  EXPECT_TRUE(empty.Skip(0));
  EXPECT_TRUE(empty.Ok());
}

// An empty string means the value is in range. Both limits belong to the range, so 32 passes for 1
// to 32.
TEST(RangeCheck, NamesTheFieldTheValueAndTheLimitItBreaks) {
  EXPECT_EQ(RangeCheck("record count", 70000, 0, 65535), "record count 70000 exceeds 65535");
  EXPECT_EQ(RangeCheck("width", 0, 1, 32767), "width 0 is below 1");
  EXPECT_EQ(RangeCheck("offset", -5, 0, 10), "offset -5 is below 0");
  EXPECT_EQ(RangeCheck("depth", 8, 1, 32), "");
  EXPECT_EQ(RangeCheck("depth", 32, 1, 32), "");
}

TEST(ByteWriter, WritesWhatTheReaderReadsAndNeverPassesTheEnd) {
  // The fields below take 1 + 2 + 4 + 2 + 4 + 4 + 3 = 20 bytes. The two left over are too few for
  // the 32-bit write that has to fail.
  std::uint8_t bytes[22];
  ByteWriter w(bytes, sizeof bytes);
  w.U8(0xAB).U16(0xBEEF).U32(0xDEADBEEF).I16(-3).I32(-4).F32(2.25f).Bytes("xyz", 3);
  EXPECT_TRUE(w.Ok());
  EXPECT_EQ(w.Position(), 20u);
  ByteReader in(bytes, sizeof bytes);
  EXPECT_EQ(in.U8(), 0xAB);
  EXPECT_EQ(in.U16(), 0xBEEF);
  EXPECT_EQ(in.U32(), 0xDEADBEEFu);
  EXPECT_EQ(in.I16(), -3);
  EXPECT_EQ(in.I32(), -4);
  EXPECT_EQ(in.F32(), 2.25f);
  // The three characters are written without a terminating zero, so the length has to be given
  // when the string is built.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.Bytes(3).data()), 3), "xyz");
  // A field that does not fit is not written in part, and the writer stays failed.
  bytes[20] = bytes[21] = 0x55;
  w.U32(0x01020304);
  EXPECT_FALSE(w.Ok());
  EXPECT_EQ(bytes[20], 0x55);
  // Seeking back does not clear the failure: the write is dropped and byte 0 keeps its 0xAB.
  w.Seek(0).U8(0);
  EXPECT_EQ(bytes[0], 0xAB);
  std::uint8_t eight[8];
  EXPECT_TRUE(ByteWriter(eight, 8).F64(-0.5).Ok());
  EXPECT_EQ(ByteReader(eight, 8).F64(), -0.5);
  EXPECT_TRUE(ByteWriter(eight, 8).I64(-0x0102030405060708).Ok());
  // The lowest byte comes first. Negating 0x...08 gives a low byte of 0x100 - 0x08 = 0xF8.
  EXPECT_EQ(eight[0], 0xF8);
  EXPECT_EQ(ByteReader(eight, 8).I64(), -0x0102030405060708);
  EXPECT_FALSE(ByteWriter(eight, 8).Seek(9).Ok());
  EXPECT_FALSE(ByteWriter(eight, 8).Fill(9, 0).Ok());
}

class ByteSources : public testing::Test {
 protected:
  void SetUp() override {
    // One file per test: ctest runs the tests of this fixture at the same time.
    path_ = testing::TempDir() + "kestrov-bytes-" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
            std::to_string(getpid()) + ".bin";
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite("0123456789", 1, 10, f);
    std::fclose(f);
  }
  // Google Test runs this after a failed assertion too, so the file does not stay behind.
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

TEST_F(ByteSources, FileAndMemoryGiveTheSameBytesAndTheSameRefusals) {
  FileByteSource file(path_.c_str());
  ASSERT_TRUE(file.IsOpen()) << file.OpenError();
  MemoryByteSource memory("0123456789", 10);
  // Both sources go through the common base class and the same checks, so they cannot drift apart
  // in what they refuse or how they word it.
  for (ByteSource* source : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&memory)}) {
    EXPECT_EQ(source->Size(), 10u);
    std::vector<std::uint8_t> out;
    std::string reason;
    ASSERT_TRUE(source->Read(6, 4, &out, "tail", &reason));
    EXPECT_EQ(std::string(out.begin(), out.end()), "6789");
    // Offset 10 is the end of the data. Reading nothing there is allowed, while a single byte
    // would be refused.
    EXPECT_TRUE(source->Read(10, 0, &out, "nothing", &reason));
    EXPECT_FALSE(source->Read(8, 3, &out, "the rows", &reason));
    EXPECT_EQ(reason, "the rows needs 3 bytes at offset 8, 2 remain");
    // A length from a damaged file is refused before anything is allocated for it.
    EXPECT_FALSE(source->Read(2, std::size_t(1) << 60, &out, "a record", &reason));
    EXPECT_EQ(out.size(), 0u);
    char c;
    EXPECT_FALSE(source->ReadAt(std::uint64_t(1) << 62, &c, 1, "far", &reason));
    // The offset is 2 to the power 62. What remains is given as 0; a plain unsigned 10 minus the
    // offset would wrap to a huge number and make the read look possible.
    EXPECT_EQ(reason, "far needs 1 bytes at offset 4611686018427387904, 0 remain");
  }
}

TEST_F(ByteSources, AFileThatCannotBeOpenedSaysWhy) {
  FileByteSource missing((path_ + ".none").c_str());
  EXPECT_FALSE(missing.IsOpen());
  // This is the system's own text for a missing file, the same one a bitmap load gives as its
  // reason.
  EXPECT_EQ(missing.OpenError(), "No such file or directory");
  EXPECT_EQ(missing.Size(), 0u);
  std::string reason;
  char c;
  // A source that never opened has size 0 and refuses reads, so a caller that skips IsOpen() gets
  // a failure and not a crash.
  EXPECT_FALSE(missing.ReadAt(0, &c, 1, "a byte", &reason));
}

}  // namespace
