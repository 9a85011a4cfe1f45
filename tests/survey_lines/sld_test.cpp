// Survey line data: files of the three generations written by an independent struct-based
// writer read field by field, written back byte for byte, the program's own writer read by
// the independent reader, damaged files refused with the file named, and the line filter,
// information text and line list.
#include "survey_lines/sld.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "layers/fdl.h"
#include "library/bytes.h"
#include "library/files.h"
#include "library/msg.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/control_parent.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

// Checks a binary survey line format from both sides, as fixtures to be read and as files to be
// written. Tests that may write to a fixture first copy it into a temporary tree; the others read
// the data directory directly. A file goes through a fixed order of calls: open, which loads the
// description, then open for reading, then line records, then values into buffers sized from the
// header. Expected gives the values the fixtures hold, and StructRead gives a second opinion from
// a Python script that shares no code with the program. Answers to message boxes are queued before
// the call that raises them.
extern char** environ;

namespace {

// Ends in a slash so that a bare fixture name can be appended to it.
const std::string kData = std::string(KESTROV_TEST_DATA) + "/sld/";

// Opened in binary mode so that no line-end translation disturbs the byte-for-byte comparisons. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The independent reader's "name=value" lines of a file.
std::map<std::string, std::string> StructRead(const std::string& path) {
  // The script runs as a separate process, so a mistake in the program's own reader cannot hide
  // itself here. Its output also serves as the failure message.
  ToolRun run = RunOutsideTool({"python3", kData + "sld_struct.py", "read", path});
  EXPECT_TRUE(run.ok) << run.out;
  const std::string& out = run.out;
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first equals sign only, so a value that has its own, such as a projection
    // "proj=utm,...", stays whole. A line without one is skipped.
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

// Gives each test a temporary tree and a way to place fixtures in it. Tests that save attributes
// or replace a file work on such copies, which keeps the shared data directory unchanged.
class SldTest : public TempTreeTest {
 protected:
  SldTest() : TempTreeTest("sld") {}

  // Opens a fixture (copied, so that saving touches only the copy).
  std::string Copy(const std::string& name) { return Write(name, ReadAll(kData + name)); }
};

// Value j (sub-samples counted) of variable var on line index line, as the fixtures hold.
float Expected(int line, int var, int j) {
  if (var == 0) return 500000.0f + 10.0f * float(j);
  if (var == 1) return 6000000.0f + 100.0f * float(line) + float(j);
  return 1000.0f * float(line) + 100.0f * float(var) + float(j);
}

TEST_F(SldTest, ReadsEveryGenerationFieldByField) {
  for (int major : {1, 2, 3}) {
    SCOPED_TRACE(major);
    std::string path = Copy("good_v" + std::to_string(major) + ".sld");
    SldFile file;
    ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
    EXPECT_EQ(file.version[0], major);
    const SldHeader& h = *SldFileGetHeader(&file);
    EXPECT_EQ(h.lines, 2);
    // Counts the channels besides X and Y, so the variable table has two more entries than this
    // and its valid indexes here are 0 to 3.
    EXPECT_EQ(h.variables, 2);
    EXPECT_STREQ(h.projection, "proj=utm,ellps=clrk66,zone=20");  // version 1: from its zone
    EXPECT_EQ(h.lineSpacing, 200);
    EXPECT_EQ(h.longestLine, 4);
    EXPECT_EQ(h.totalRecords, 7);
    EXPECT_EQ(h.created.time.hundredths, 3000);
    EXPECT_STREQ(h.title, "Kestrov test survey");
    EXPECT_STREQ(h.comments[0], "made by sld_struct.py");
    EXPECT_FALSE(SldFileIsGeographic(&file));

    const int fastRate = major == 1 ? 1 : 3;  // version 1 knows no sample rates
    EXPECT_EQ(SldFileGetMaxChannels(&file), fastRate);
    const int slots[] = {0, 1, 2, 3};
    // A slot is one float per record, and a variable takes as many slots as its sample rate. Only
    // the last variable has a rate above 1, so the first slots still run 0, 1, 2, 3 in every
    // generation.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(SldFileGetVariable(&file, k)->firstSlot, slots[k]);
    EXPECT_EQ(SldFileGetVariable(&file, 4), nullptr);
    EXPECT_EQ(SldFileGetVariable(&file, -1), nullptr);
    EXPECT_STREQ(SldFileGetVariable(&file, 2)->shortName, "MAG");
    EXPECT_STREQ(SldFileGetVariable(&file, 3)->units, "cps");
    EXPECT_EQ(SldFileGetVariable(&file, 3)->dataClass, kSldClassR);

    ASSERT_TRUE(SldFileOpenRead(&file));
    float *x = nullptr, *y = nullptr, *v = nullptr;
    // The three buffers are sized from the header and belong to the caller, who releases them with
    // MemFree below.
    ASSERT_TRUE(SldFileAllocLineBuffers(&file, &x, &y, &v));
    for (int i = 0; i < 2; ++i) {
      SldLine line;
      ASSERT_TRUE(SldFileReadLine(&file, i, &line));
      EXPECT_EQ(line.startRecord, major == 1 ? 1 : 7);
      EXPECT_STREQ(line.name, i == 0 ? "L10" : "T21");  // version 2: moved from its 9 bytes
      EXPECT_STREQ(line.text, i == 0 ? "first" : "tie");
      EXPECT_EQ(line.number, i == 0 ? 10 : 21);
      EXPECT_EQ(line.direction, i == 0 ? 1 : -1);
      ASSERT_TRUE(SldFileReadLineXY(&file, line, x, y, nullptr));
      for (int j = 0; j < line.records; ++j) {
        EXPECT_EQ(x[j], Expected(i, 0, j));
        EXPECT_EQ(y[j], Expected(i, 1, j));
      }
      for (int var = 2; var < 4; ++var) {
        ASSERT_TRUE(SldFileSeekValue(&file, line, var, 0));
        ASSERT_TRUE(SldFileReadValues(&file, var, line.records, v));
        const int rate = var == 3 ? fastRate : 1;
        for (int j = 0; j < line.records * rate; ++j) EXPECT_EQ(v[j], Expected(i, var, j)) << var;
      }
      float ends[4];
      ASSERT_TRUE(SldFileReadLineEnds(&file, line, ends, nullptr));
      EXPECT_EQ(ends[2], Expected(i, 0, line.records - 1));
      EXPECT_EQ(ends[3], Expected(i, 1, line.records - 1));
    }
    MemFree(x), MemFree(y), MemFree(v);
    // The cache starts empty and one call fills it for the whole file, so the same query must
    // change from false to true around that call.
    EXPECT_FALSE(SldFileHasLineExtent(&file, 1));
    EXPECT_TRUE(SldFileCacheLineExtents(&file, nullptr));
    EXPECT_TRUE(SldFileHasLineExtent(&file, 1));
    EXPECT_EQ(file.lineExtents[4 + 1], Expected(1, 1, 0));
  }
}

TEST_F(SldTest, DefaultsApplyUntilAttributesAreSaved) {
  std::string path = Copy("good_v3.sld");
  SldFile file;
  ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
  const SldVariable& x = *SldFileGetVariable(&file, 0);
  EXPECT_EQ(x.drawn, 1);
  EXPECT_EQ(x.profilePens[0].colour, 255u);
  EXPECT_EQ(x.stacked, 0);
  const SldVariable& mag = *SldFileGetVariable(&file, 2);
  EXPECT_EQ(mag.drawn, 0);
  EXPECT_EQ(mag.stacked, 1);
  EXPECT_EQ(mag.order, 2);
  EXPECT_EQ(mag.number, 0);
  // The span is 40 + 12.5 = 52.5; half of it over 4 gives 6.5625. The other channel below is not
  // halved: 2200 / 4 = 550.
  EXPECT_FLOAT_EQ(mag.profileScale, (40.0f + 12.5f) * 0.5f / 4.0f);  // range across 0
  EXPECT_EQ(mag.profileLevel, 0.0f);
  EXPECT_EQ(mag.stackFilter.plotMode, 0);
  const SldVariable& fast = *SldFileGetVariable(&file, 3);
  EXPECT_FLOAT_EQ(fast.profileScale, 2200.0f / 4.0f);
  // Negative and positive zero compare equal, so either sign passes.
  EXPECT_EQ(fast.profileLevel, -0.0f);
  EXPECT_EQ(fast.stackFilter.plotMode, 1);  // class R: steps
}

TEST_F(SldTest, AttributesAreSavedInTheFilesOwnLayoutAndOnlyIntoTheSameFile) {
  for (int major : {1, 3}) {
    SCOPED_TRACE(major);
    std::string path = Copy("good_v" + std::to_string(major) + ".sld");
    // Kept so that the bytes before and after the saved block can be compared with the original.
    const std::string before = ReadAll(path);
    SldFile file;
    ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
    SldFileGetVariable(&file, 2)->drawn = 1;
    SldFileGetVariable(&file, 2)->profileScale = 7.25f;
    file.attributesChanged = 1;
    ASSERT_TRUE(SldFileSaveAttributes(&file));
    const std::string after = ReadAll(path);
    ASSERT_EQ(after.size(), before.size());
    // Offsets of the attribute flag and of the variable table, which follows the two-byte flag.
    // The table has four records, X and Y included, so it ends at 684 + 4 * 612 = 3132 in version
    // 1 and at 1282 + 4 * 634 = 3818 in version 3. Bytes outside the flag and the table must not
    // change.
    const std::size_t flag = major == 1 ? 682 : 1280, vars = flag + 2;
    const std::size_t size = major == 1 ? 612 : 634, end = vars + 4 * size;
    EXPECT_EQ(after.substr(0, flag), before.substr(0, flag));
    EXPECT_EQ(after.substr(end), before.substr(end));
    // The flag is stored low byte first, so its first byte alone shows the 1.
    EXPECT_EQ(after[flag], 1);
    auto fields = StructRead(path);
    EXPECT_EQ(fields["flag"], "1");
    EXPECT_EQ(fields["variables.2.drawn"], "1");
    // Read by the script from the file itself, which proves the edit reached the disk in that
    // generation's layout and not just the structures in memory.
    EXPECT_EQ(fields["variables.2.scale"], "7.25");
    EXPECT_EQ(fields["variables.0.pen.0"], "255");
    SldFileClose(&file);

    // Reopened, the stored attributes hold; no defaults.
    ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
    EXPECT_EQ(SldFileGetVariable(&file, 2)->drawn, 1);
    EXPECT_EQ(SldFileGetVariable(&file, 2)->profileScale, 7.25f);
    // Recompiled meanwhile (another size): nothing is written into the new file.
    std::string other = ReadAll(kData + "good_v2.sld") + "extra";
    Write("good_v" + std::to_string(major) + ".sld", other);
    // Marks the attributes as changed again so that closing has something to offer to save.
    file.attributesChanged = 1;
    // The two answers are used in this order: Yes to the offer to save, then OK to the notice that
    // the file is no longer the one opened. The replacement has a different length, and it must
    // come through the close byte for byte.
    TestAnswerMessageBox(IDYES, "Save changes");
    TestAnswerMessageBox(IDOK, "has changed since it was opened");
    SldFileClose(&file);
    EXPECT_EQ(ReadAll(path), other);
  }
}

// Every record read and written back in its own layout gives the same bytes.
TEST_F(SldTest, EveryGenerationIsWrittenBackByteForByte) {
  for (int major : {1, 2, 3}) {
    SCOPED_TRACE(major);
    const std::string path = kData + "good_v" + std::to_string(major) + ".sld";
    const std::string bytes = ReadAll(path);
    MemoryByteSource source(bytes.data(), bytes.size());
    SldDescription d;
    std::string reason;
    ASSERT_TRUE(SldReadDescription(source, &d, &reason)) << reason;
    // The size is worked out from the description alone, before any line is read, and must match
    // the real length.
    EXPECT_EQ(SldFileSizeFor(d.version[0], d.header, d.variables.data(), int(d.variables.size())),
              std::int64_t(bytes.size()));
    std::string out = Write("back.sld", "");
    FILE* stream = std::fopen(out.c_str(), "wb");
    // The pieces go out in file order, since the stream is only ever appended to: version, header,
    // flag, variable table, all line records, then all values.
    ASSERT_TRUE(SldWriteVersion(stream, d.version[0], d.version[1]));
    ASSERT_TRUE(SldWriteHeader(stream, d.version[0], d.header));
    ASSERT_TRUE(SldWriteFlag(stream, d.attributesPresent));
    ASSERT_TRUE(
        SldWriteVariables(stream, d.version[0], d.variables.data(), int(d.variables.size())));
    SldFile file;
    ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
    ASSERT_TRUE(SldFileOpenRead(&file));
    std::vector<SldLine> lines(2);
    for (int i = 0; i < 2; ++i) {
      // Index 0 positions at the first record and -1 continues with the one after it, so both ways
      // of reading are exercised. No value may be read in between, as that would move the
      // position.
      ASSERT_TRUE(SldFileReadLine(&file, i ? -1 : 0, &lines[std::size_t(i)]));
      ASSERT_TRUE(SldWriteLine(stream, d.version[0], lines[std::size_t(i)]));
    }
    // Room for the largest block: 4 records of 6 slots are 24 floats.
    std::vector<float> values(64);
    for (const SldLine& line : lines) {
      // One seek to the start of the block is enough. The channels lie one after another, so each
      // read below leaves the position at the start of the next.
      ASSERT_TRUE(SldFileSeekValue(&file, line, 0, 0));
      // The sum over all channels of records times sample rate, which is also where the running
      // index ends after the loop.
      const std::size_t n = std::size_t(line.records * d.slotsPerRecord);
      for (std::size_t var = 0, at = 0; var < d.variables.size(); ++var) {
        ASSERT_TRUE(SldFileReadValues(&file, int(var), line.records, values.data() + at));
        at += std::size_t(line.records * d.variables[var].sampleRate);
      }
      ASSERT_TRUE(SldWriteFloats(stream, values.data(), n));
    }
    // Closed before the comparison, because buffered bytes may not have reached the file until
    // then.
    std::fclose(stream);
    EXPECT_EQ(ReadAll(out), bytes);
  }
}

// The program's writer, read back by the independent reader.
TEST_F(SldTest, TheWritersFileReadsBackThroughTheStructReader) {
  SldHeader h;
  h.lines = 1;
  // One channel besides X and Y, which is why the table below has three entries.
  h.variables = 1;
  std::strcpy(h.projection, "geographic");
  h.azimuth = 45;
  h.longestLine = 100;
  h.totalRecords = 100;
  std::strcpy(h.title, "written");
  std::vector<SldVariable> vars(3);
  vars[0].dataClass = kSldClassX;
  vars[1].dataClass = kSldClassY;
  vars[2].sampleRate = 3;
  vars[2].dataClass = kSldClassM;
  std::strcpy(vars[2].shortName, "MAG");
  vars[2].dummy = -99999.99f;
  // Assigns each variable its first slot and returns the slots of a record: 1 for X, 1 for Y and 3
  // for the channel make 5.
  const std::int32_t slots = SldSetFirstSlots(vars.data(), 3);
  EXPECT_EQ(slots, 5);
  SldLine line;
  line.records = 100;
  line.number = -3;
  // Exactly 20 characters, a long name that must come back without losing its end.
  std::strcpy(line.name, "a twenty-char name..");
  // The values start behind the 1282 bytes up to the variable table, three variable records of 634
  // bytes and one line record of 184, that is at 3368.
  line.dataOffset = 1282 + 3 * 634 + 184;
  // 100 records of 5 slots. Each value is half its index, so a value read back tells where it was
  // stored.
  std::vector<float> values(500);
  for (std::size_t j = 0; j < values.size(); ++j) values[j] = float(j) * 0.5f;

  std::string path = Write("w.sld", "");
  FILE* stream = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(SldWriteVersion(stream, kSldMajorWritten, kSldMinorWritten));
  ASSERT_TRUE(SldWriteHeader(stream, 3, h));
  ASSERT_TRUE(SldWriteFlag(stream, 0));
  ASSERT_TRUE(SldWriteVariables(stream, 3, vars.data(), 3));
  ASSERT_TRUE(SldWriteLine(stream, 3, line));
  ASSERT_TRUE(SldWriteFloats(stream, values.data(), values.size()));
  std::fclose(stream);
  // 3368 bytes of description and 500 floats of 4 bytes make 5368.
  EXPECT_EQ(FileGetSize(path.c_str()), SldFileSizeFor(3, h, vars.data(), 3));

  auto f = StructRead(path);
  EXPECT_EQ(f["version.0"], "3");
  EXPECT_EQ(f["header.projection"], "geographic");
  EXPECT_EQ(f["header.azimuth"], "45");
  EXPECT_EQ(f["header.title"], "written");
  EXPECT_EQ(f["variables.2.rate"], "3");
  EXPECT_EQ(f["variables.2.name"], "MAG");
  // The nearest float to -99999.99, printed with four decimals.
  EXPECT_EQ(f["variables.2.dummy"], "-99999.9922");
  EXPECT_EQ(f["lines.0.number"], "-3");
  EXPECT_EQ(f["lines.0.name"], "a twenty-char name..");
  // Sample rate 3 on 100 records: the variable's values start 1200 bytes after Y's end.
  EXPECT_EQ(f["lines.0.values.2.0"], "100");
  // The channel begins at index 200, behind 100 X and 100 Y values, which gives 200 * 0.5 = 100.
  // Its last value is at index 200 + 299 = 499, which gives 249.5.
  EXPECT_EQ(f["lines.0.values.2.299"], "249.5");

  SldFile file;
  ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
  EXPECT_TRUE(SldFileIsGeographic(&file));
  ASSERT_TRUE(SldFileOpenRead(&file));
  SldLine back;
  ASSERT_TRUE(SldFileReadLine(&file, 0, &back));
  ASSERT_TRUE(SldFileSeekValue(&file, back, 2, 1));
  // X and Y take 200 floats, or 800 bytes, and sub-sample 1 lies one float further. The float
  // there has index 201, hence the 100.5 below.
  EXPECT_EQ(file.position, std::uint64_t(line.dataOffset) + 800 + 4);
  float value = 0;
  ASSERT_TRUE(SldFileReadFloat(&file, &value));
  EXPECT_EQ(value, 100.5f);
}

TEST_F(SldTest, DamagedFilesAreRefusedNamingTheFile) {
  // Each damaged fixture with a piece of the message it must produce; a piece is enough, as the
  // box holds more text around it. Where a message gives sizes they follow from the layout: 4186
  // for short_v2 is 1282 + 4 * 634 + 2 * 184.
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"cut_version.sld", "version"},
      {"cut_header_lines.sld", "header"},
      {"cut_header_variables.sld", "header"},
      {"cut_header_projection.sld", "header"},
      {"cut_header_azimuth.sld", "header"},
      {"cut_header_spacing.sld", "header"},
      {"cut_header_sample_time.sld", "header"},
      {"cut_header_longest.sld", "header"},
      {"cut_header_total.sld", "header"},
      {"cut_header_created.sld", "header"},
      {"cut_header_title.sld", "header"},
      {"cut_header_source.sld", "header"},
      {"cut_header_flown_by.sld", "header"},
      {"cut_header_comments.sld", "header"},
      {"cut_header_reserved.sld", "header"},
      {"cut_header_flag.sld", "header"},
      {"negative_lines.sld", "number of lines -1 is below 0"},
      {"negative_variables.sld", "number of variables -3 is below 0"},
      {"negative_total.sld", "total number of records -7 is below 0"},
      {"negative_line_records.sld", "line 1: number of records -2 is below 1"},
      {"rate0_x.sld", "sample rate of variable 0 0 is below 1"},
      {"rate2_x.sld", "sample rate of variable 0 2 exceeds 1"},
      {"rate0_variable.sld", "sample rate of variable 2 0 is below 1"},
      {"line_over_longest.sld", "line 1: number of records 5 exceeds 4"},
      {"block_beyond_file.sld", "line 2: the data block"},
      {"block_in_records.sld", "line 1: the data block"},
      {"total_beyond_file.sld", "the values of 1000 records"},
      {"longest_over_total.sld", "longest line 8 exceeds 7"},
      {"unterminated_title.sld", "the title is not terminated"},
      {"unterminated_line_name.sld", "line 1: the line name is not terminated"},
      {"version_7.sld", "file version 7.0"},
      {"short_v1.sld", "the variable and line records need 3396 bytes, the file has 2620"},
      {"short_v2.sld", "the variable and line records need 4186 bytes, the file has 4052"},
      {"short_values.sld", "the values of 7 records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Copy(c.name);
    const std::string before = ReadAll(path);
    // Queued before the open, which raises the box.
    TestAnswerMessageBox(IDOK, std::string("Open/read error\n\n"));
    SldFile file;
    EXPECT_FALSE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
    // An assertion and not an expectation, since taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(TestLastMessageBoxes().empty());
    const TestMessageBoxSeen& box = TestLastMessageBoxes().back();
    EXPECT_EQ(box.caption, path);
    EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
    // After a refusal there is no header to be had, so a caller can tell a failed open from the
    // file object too.
    EXPECT_EQ(SldFileGetHeader(&file), nullptr);
    EXPECT_EQ(ReadAll(path), before);  // nothing lost
  }
}

// Bytes changed at random over the description and the values: every open ends in a
// refusal or a file whose every line and value can be read into the arrays it sizes.
TEST_F(SldTest, MutatedFilesAreRefusedOrReadWithinTheirArrays) {
  std::vector<std::string> boxes;
  // With no answer queued, the text of a message box arrives here and is collected, so the loop
  // can count boxes without knowing their wording in advance.
  TestSetFailureHandler([&](const std::string& message) { boxes.push_back(message); });
  // A fixed seed repeats the same mutations from run to run, so a failure can be reproduced.
  std::mt19937 random(20261227);
  int opened = 0, refused = 0;
  for (int major : {1, 2, 3}) {
    const std::string good = ReadAll(kData + "good_v" + std::to_string(major) + ".sld");
    for (int round = 0; round < 700; ++round) {
      std::string bytes = good;
      // One to four bytes are changed in each round.
      const int changes = 1 + int(random() % 4);
      for (int k = 0; k < changes; ++k) {
        // Mostly the counts and records at the start, sometimes anywhere.
        const std::size_t at =
            random() % 2 ? random() % 40 + (random() % 2 ? 1280 : 0) : random() % bytes.size();
        // Three times in four a random byte, otherwise 0xFF or 0. Those extremes matter in counts:
        // 0xFF in the top byte of a signed number makes it negative. The remainder keeps the index
        // inside the string.
        bytes[at % bytes.size()] = char(random() % 4 ? random() : (random() % 2 ? 0xFF : 0));
      }
      // About one file in eight is also cut short, possibly to nothing.
      if (random() % 8 == 0) bytes.resize(random() % bytes.size());
      std::string path = Write("m.sld", bytes);
      SldFile file;
      // Emptied in each round so that the count below belongs to this open alone.
      boxes.clear();
      TestClearAnswers();
      if (!SldFileOpen(&file, nullptr, path.c_str(), nullptr)) {
        ++refused;
        // A refusal must speak exactly once: neither silently nor with a second box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Open/read error"), std::string::npos) << boxes[0];
        continue;
      }
      ++opened;
      ASSERT_TRUE(SldFileOpenRead(&file));
      float *x = nullptr, *y = nullptr, *v = nullptr;
      ASSERT_TRUE(SldFileAllocLineBuffers(&file, &x, &y, &v));
      for (int i = 0; i < file.header->lines; ++i) {
        SldLine line;
        // An opened file may still have a line record that is refused. The line is skipped,
        // because its record count must not be used to fill the buffers.
        if (!SldFileReadLine(&file, i, &line)) continue;
        // The result is ignored on purpose: a failed read is acceptable here, and what matters is
        // that none goes past the arrays.
        SldFileReadLineXY(&file, line, x, y, nullptr);
        // Indexes 0 and 1 are X and Y, already read above, so the channels run from 2 to variables
        // + 1.
        for (int var = 2; var < file.header->variables + 2; ++var)
          if (SldFileSeekValue(&file, line, var, 0)) SldFileReadValues(&file, var, line.records, v);
      }
      MemFree(x), MemFree(y), MemFree(v);
    }
  }
  // Taken off because the handler refers to the local list of boxes.
  TestSetFailureHandler(nullptr);
  // Out of 2100 files more than 100 must go each way. Otherwise the loop could pass while testing
  // only refusals or only reads.
  EXPECT_GT(opened, 100);
  EXPECT_GT(refused, 100);
}

// The layer routines over an entry of the display list, the file in memory.
TEST(SldLayerRoutines, LinesValuesAndTheLineEndCache) {
  std::string bytes = ReadAll(kData + "good_v3.sld");
  MemoryByteSource source(bytes.data(), bytes.size());
  SldDescription d;
  std::string reason;
  ASSERT_TRUE(SldReadDescription(source, &d, &reason)) << reason;
  // The entry points at the description and at the array of line ends instead of copying them, so
  // what the routines store through it can be checked directly in that array.
  FdlEntry entry;
  entry.version[0] = d.version[0];
  entry.state = &d.header;
  entry.firstTable = d.variables.data();
  entry.dataOffset = d.lineRecordsOffset;
  // Four floats for each of the two lines. Zeros mean that nothing is cached yet.
  std::vector<float> ends(8, 0.0f);
  entry.secondTable = ends.data();

  // Starts at byte 4, behind the version, where the header begins.
  SldStream stream{&source, 4, {}};
  SldHeader h;
  ASSERT_TRUE(SldReadHeader(stream, 3, &h));
  EXPECT_EQ(stream.position, 1280u);
  // Steps over the two-byte flag between the header and the variable table.
  stream.position = 1282;
  std::vector<SldVariable> vars(4);
  ASSERT_TRUE(SldReadVariables(stream, 3, vars.data(), 4));
  EXPECT_EQ(vars[3].firstSlot, 3);
  // Reading the four variable records ends exactly where the line records start, at 1282 + 4 * 634
  // = 3818.
  EXPECT_EQ(stream.position, std::uint64_t(d.lineRecordsOffset));

  SldLine first, second;
  ASSERT_TRUE(SldReadLine(stream, &entry, 0, &first));
  ASSERT_TRUE(SldReadLine(stream, &entry, -1, &second));  // in sequence
  EXPECT_STREQ(second.name, "T21");
  EXPECT_FALSE(SldReadLine(stream, &entry, -1, &second));  // no third record
  // Asked for by index, a record past the last is refused as well; valid indexes are 0 and 1.
  EXPECT_FALSE(SldReadLine(stream, &entry, 2, &second));

  float *x = nullptr, *y = nullptr, *v = nullptr;
  // The 3 is the highest sample rate. With a longest line of 4 records the value array must hold
  // 12 floats, and index 11, checked below, is the last of them.
  ASSERT_TRUE(SldAllocArrays(d.header, 3, &x, &y, &v));
  ASSERT_TRUE(SldReadLineXY(stream, FALSE, first, x, y));
  EXPECT_EQ(y[3], 6000003.0f);
  ASSERT_TRUE(SldSeekLineValue(stream, first, d.variables[3].firstSlot, 0));
  // Three slots come before this variable, each with 4 records of 4 bytes, so its values start 48
  // bytes into the block.
  EXPECT_EQ(stream.position, std::uint64_t(first.dataOffset) + 4 * 4 * 3);
  ASSERT_TRUE(SldReadFloats(stream, v, first.records, 3));
  EXPECT_EQ(v[11], 311.0f);
  MemFree(x), MemFree(y), MemFree(v);

  EXPECT_FALSE(SldHasLineEnds(&entry, 1));
  ASSERT_TRUE(SldReadLineEnds(stream, &entry, FALSE));
  // The second line's four floats start at index 4; its last point is record 2, at 500000 + 20 and
  // 6000100 + 2.
  EXPECT_EQ(ends[4 + 2], 500020.0f);
  EXPECT_EQ(ends[4 + 3], 6000102.0f);
  EXPECT_TRUE(SldHasLineEnds(&entry, 1));
  SldClearLineEnds(&entry);
  EXPECT_FALSE(SldHasLineEnds(&entry, 0));
  const float zero[1] = {0.0f};
  SldSetLineEnds(&entry, 0, zero, zero, 1);  // a line at (0, 0) counts as not cached
  EXPECT_FALSE(SldHasLineEnds(&entry, 0));

  // The file changed under the entry: its line now claims more records than the arrays hold.
  bytes[std::size_t(d.lineRecordsOffset) + 4] = 9;
  // The changed byte is the low byte of the record count. The text keeps its length and place, so
  // the source sees the new value. The header still says 4, the size the arrays were made for, so
  // reading must refuse the line before its values are touched.
  EXPECT_FALSE(SldReadLine(stream, &entry, 0, &first));
  EXPECT_NE(stream.error.find("number of records 9 exceeds 4"), std::string::npos) << stream.error;
}

TEST(SldLineFilter, DirectionParityAndType) {
  SldLineSwitches all;
  SldLine line;
  line.direction = 1;
  line.type = 1;
  line.number = -3;
  EXPECT_TRUE(SldIsLineSelected(line, all));
  SldLineSwitches noOdd = all;
  noOdd.odd = FALSE;
  // In C++ the remainder of -3 by 2 is -1, so a parity test that looks for 1 would miss negative
  // odd numbers.
  EXPECT_FALSE(SldIsLineSelected(line, noOdd));  // -3 is odd
  line.number = 4;
  EXPECT_TRUE(SldIsLineSelected(line, noOdd));
  line.direction = 0;
  EXPECT_FALSE(SldIsLineSelected(line, all));  // direction 0: never
  // Each case pairs a line with the one switch that must hide it. Type 2 is governed by tie, 1 by
  // traverse, and both 0 and -1 by other. The line number stays 4, so parity plays no part.
  const struct {
    std::int16_t direction, type;
    BOOL SldLineSwitches::*off;
  } cases[] = {{1, 1, &SldLineSwitches::forward}, {-1, 1, &SldLineSwitches::reverse},
               {1, 2, &SldLineSwitches::tie},     {1, 1, &SldLineSwitches::traverse},
               {1, 0, &SldLineSwitches::other},   {1, -1, &SldLineSwitches::other}};
  for (const auto& c : cases) {
    line.direction = c.direction;
    line.type = c.type;
    // A fresh copy with every switch on, so that only the one turned off below can cause the
    // refusal.
    SldLineSwitches s = all;
    EXPECT_TRUE(SldIsLineSelected(line, s));
    s.*c.off = FALSE;
    EXPECT_FALSE(SldIsLineSelected(line, s));
  }
}

TEST_F(SldTest, InformationTextAndLineList) {
  std::string path = Copy("good_v3.sld");
  SldFile file;
  ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr));
  const std::string expected =
      std::string("File Version: 3.0\nFile created: ") + TimeFormatDateTime(file.header->created) +
      "\nTitle: Kestrov test survey\nSource:  struct writer\nFlown by: nobody\nNo. of lines: 2\n"
      "No. of variables: 2 (+X & Y)\nTotal no. of points: 7\nLongest line: 4\n"
      "Projection: proj=utm,ellps=clrk66,zone=20\nEasting Extent: [500000, 500030] m\n"
      "Northing Extent: [6000000, 6000103] m\nFlight line azimuth: 0\n"
      "Flight line spacing: 200 (m)\nSample time: 100 (ms)\n";
  TestAnswerMessageBox(IDOK);
  SldFileInfoText(&file, nullptr, nullptr);
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  EXPECT_EQ(TestLastMessageBoxes()[0].text, expected);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, path);

  // A changed copy of the header is formatted without any file behind it. A title of a single
  // semicolon counts as no title.
  SldHeader geo = *file.header;
  std::strcpy(geo.projection, "geographic");
  geo.title[0] = ';';
  geo.title[1] = 0;
  // West, east, south, north, as the two extent lines of the text show.
  const WorldRect degrees{60.5f, 61.25f, 45.0f, 45.5f};
  // The TRUE selects the geographic form: longitude and latitude in degrees, and the projection in
  // use named in brackets.
  std::string text = SldFormatInfoText(file.version, geo, TRUE, degrees, "proj=tmerc");
  EXPECT_NE(text.find("Title: <untitled>\n"), std::string::npos);
  EXPECT_NE(text.find("Projection: geographic (uses proj=tmerc)\n"), std::string::npos);
  EXPECT_NE(text.find("Longitude Extent: [60.5, 61.25] deg\nLatitude Extent: [45, 45.5] deg\n"),
            std::string::npos);

  ControlParent parent;
  HWND combo = parent.Child("COMBOBOX", CBS_DROPDOWNLIST, 100, 0, 0, 300, 200);
  ASSERT_TRUE(SldFileFillLineList(&file, combo));
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  // CB_GETLBTEXT copies the whole row without being told the buffer's size, so the buffer must be
  // larger than any row.
  char row[200];
  SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ(row, "L10                     4    1994.07.12    9:30:1250");
  SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ(row, "T21                     3         \"       11:05:0000");  // the same date
  // The first line is already selected once the list is filled.
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  // The columns are lined up with spaces, which works only in a fixed-width font.
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessage(combo, WM_GETFONT, 0, 0)),
            GetStockObject(SYSTEM_FIXED_FONT));
}

}  // namespace
