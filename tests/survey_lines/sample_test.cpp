// The build's sample survey: demo.sld opens with the format's reader and holds the survey the
// generator describes (traverses both ways, ties, one number flown in two parts, a navigation
// gap, undefined values, a variable at 4 per record); profiles.sld is the same data with the
// field's profile map stored on; the generator writes the same text at every run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "library/projection.h"
#include "survey_lines/sld.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kSamples = KESTROV_SAMPLES_DIR;

// Binary mode keeps the bytes as stored, so sizes and offsets taken from the string match the
// file's. A file that can't be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tolerance is about 1.2e-7, so against a dummy of large magnitude, where neighbouring floats
// lie further apart than that, this amounts to exact equality.
bool Undefined(float value, float dummy) { return std::fabs(value - dummy) <= FLT_EPSILON; }

// Keeps one survey open for the whole test, with its line records read up front in file order; the
// values themselves are read on demand by Values.
struct Sample : ::testing::Test {
  SldFile file;
  std::vector<SldLine> lines;
  void SetUp() override { Open(kSamples + "/demo.sld"); }
  void TearDown() override { SldFileClose(&file); }
  // Returns void because ASSERT_* needs it. A failure here ends only this call, though from SetUp
  // it also keeps the test body from running.
  void Open(const std::string& path) {
    ASSERT_TRUE(SldFileOpen(&file, nullptr, path.c_str(), nullptr)) << path;
    ASSERT_TRUE(SldFileOpenRead(&file));
    // The line count comes from the header, so this has to follow SldFileOpenRead. Resizing also
    // invalidates pointers that Named gave out earlier.
    lines.resize(std::size_t(file.header->lines));
    for (int i = 0; i < file.header->lines; ++i)
      ASSERT_TRUE(SldFileReadLine(&file, i, &lines[std::size_t(i)])) << i;
  }
  std::vector<float> Values(const SldLine& line, int variable) {
    // One float per sample, not per record: 100 records of a variable at rate 4 give 400 values.
    // The read below is still asked for in records, and starts where the seek left the file.
    std::vector<float> values(std::size_t(line.records) * file.variables[variable].sampleRate);
    EXPECT_TRUE(SldFileSeekValue(&file, line, variable, 0));
    EXPECT_TRUE(SldFileReadValues(&file, variable, line.records, values.data()));
    return values;
  }
  // The first line with exactly this name, or null. The pointer leads into lines, so it lasts only
  // until the next Open.
  const SldLine* Named(const char* name) {
    for (const SldLine& line : lines)
      if (std::strcmp(line.name, name) == 0) return &line;
    return nullptr;
  }
};

TEST_F(Sample, TheHeaderAndTheVariablesAreTheSurveysDescribed) {
  const SldHeader& h = *file.header;
  char projection[kSldProjectionSize] = "proj=utm,ellps=clrk66,zone=15";
  // Normalized in place, in a buffer of the format's own size, so the comparison doesn't depend on
  // how the text above is spelled.
  ASSERT_TRUE(ProjNormalizeText(projection));
  EXPECT_STREQ(h.projection, projection);
  EXPECT_FALSE(SldFileIsGeographic(&file));
  EXPECT_EQ(h.azimuth, 0);
  EXPECT_EQ(h.lineSpacing, 250);
  EXPECT_EQ(h.sampleTime, 200);
  EXPECT_EQ(h.lines, 38);
  EXPECT_STREQ(h.title, "Sample magnetic survey, Orvin Lake block");
  struct Var {
    const char* ident;
    std::int16_t dataClass, rate;
    const char* units;
  };
  const Var vars[] = {{"x", kSldClassX, 1, "m"},
                      {"y", kSldClassY, 1, "m"},
                      {"mag", kSldClassM, 1, "nT"},
                      {"alt", kSldClassZ, 1, "m"},
                      {"count", kSldClassR, 1, "counts/s"},
                      {"vlf", kSldClassV, 4, "%"}};
  // The header says 4 while the table holds 6, since the table also has the positions x and y at
  // its head.
  ASSERT_EQ(h.variables, 4);
  ASSERT_EQ(file.variables.size(), std::size(vars));
  for (std::size_t k = 0; k < std::size(vars); ++k) {
    SCOPED_TRACE(vars[k].ident);
    const SldVariable& v = file.variables[k];
    EXPECT_STREQ(v.identifier, vars[k].ident);
    EXPECT_EQ(v.dataClass, vars[k].dataClass);
    EXPECT_EQ(v.sampleRate, vars[k].rate);
    EXPECT_STREQ(v.units, vars[k].units);
    EXPECT_LT(v.range.min, v.range.max);
  }
  // The sum of the sample rates: five variables at 1 and vlf at 4 make 9.
  EXPECT_EQ(file.slotsPerRecord, 9);
  EXPECT_EQ(file.largestSampleRate, 4);
  // A magnetic survey: the Earth's field, with anomalies of tens to hundreds of nT.
  EXPECT_GT(file.variables[2].range.min, 56000);
  EXPECT_LT(file.variables[2].range.max, 59000);
  EXPECT_GT(file.variables[2].range.max - file.variables[2].range.min, 100);
  EXPECT_GE(file.variables[4].range.min, 0);  // counts
  // A modest sample: the build stays quick.
  EXPECT_LT(std::filesystem::file_size(kSamples + "/demo.sld"), 4u << 20);
  EXPECT_LT(std::filesystem::file_size(kSamples + "/demo.lxf"), 4u << 20);
}

TEST_F(Sample, TraversesBothWaysTiesAndOneNumberFlownInTwoParts) {
  // Parts of one number are kept in file order, which is what lets the checks below take [0] as
  // the first part and [1] as the second.
  std::map<long, std::vector<const SldLine*>> traverses;
  std::set<int> traverseDirections, tieDirections;
  int ties = 0;
  long total = 0, longest = 0;
  for (const SldLine& line : lines) {
    total += line.records;
    longest = std::max<long>(longest, line.records);
    if (line.type == 1) {
      traverses[line.number].push_back(&line);
      traverseDirections.insert(line.direction);
      // The azimuth is the same whichever way the line was flown; only direction changes sign.
      EXPECT_EQ(line.azimuth, 0) << line.name;
      // North-south: kilometres along northing, tens of metres across.
      EXPECT_GT(line.extent.ymax - line.extent.ymin, 3000) << line.name;
      EXPECT_LT(line.extent.xmax - line.extent.xmin, 60) << line.name;
    } else {
      ASSERT_EQ(line.type, 2) << line.name;
      ++ties;
      tieDirections.insert(line.direction);
      EXPECT_EQ(line.azimuth, 90) << line.name;
      EXPECT_GT(line.extent.xmax - line.extent.xmin, 7000) << line.name;
      EXPECT_LT(line.extent.ymax - line.extent.ymin, 60) << line.name;
    }
  }
  // The header's totals are recomputed from the line records and must agree with them.
  EXPECT_EQ(total, file.header->totalRecords);
  EXPECT_EQ(longest, file.header->longestLine);
  EXPECT_GE(traverses.size(), 30u);
  EXPECT_EQ(ties, 5);
  EXPECT_EQ(traverseDirections, (std::set<int>{-1, 1}));
  EXPECT_EQ(tieDirections, (std::set<int>{-1, 1}));
  std::vector<long> split;
  for (const auto& [number, parts] : traverses)
    if (parts.size() > 1) split.push_back(number);
  // Comparing the whole list also proves that no other traverse number is repeated.
  ASSERT_EQ(split, std::vector<long>{1120});
  const SldLine& first = *traverses[1120][0];
  const SldLine& second = *traverses[1120][1];
  EXPECT_STREQ(first.name, "1120.1");
  EXPECT_STREQ(second.name, "1120.2");
  // The second part goes on where the first stopped, a little overlapped, on a later day.
  EXPECT_LT(first.extent.ymax, second.extent.ymax);
  EXPECT_LT(second.extent.ymin, first.extent.ymax);
  EXPECT_GT(second.extent.ymin, first.extent.ymin);
  // Compares the day of the month alone, which works while both parts fall in the same month.
  EXPECT_GT(second.start.date.day, first.start.date.day);
}

TEST_F(Sample, UndefinedValuesAndANavigationGap) {
  const SldLine* gap = Named("1210");
  ASSERT_TRUE(gap);
  const std::vector<float> x = Values(*gap, 0), y = Values(*gap, 1), mag = Values(*gap, 2);
  // The dummy of x serves for y too, so the two variables must share one.
  const float dummy = file.variables[0].dummy;
  // With both ends defined, the undefined positions must lie inside the line.
  EXPECT_FALSE(Undefined(x.front(), dummy));
  EXPECT_FALSE(Undefined(x.back(), dummy));
  std::size_t undefined = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // A position is lost as a whole: x and y are undefined at the same records.
    EXPECT_EQ(Undefined(x[i], dummy), Undefined(y[i], dummy)) << i;
    if (Undefined(x[i], dummy)) {
      ++undefined;
      EXPECT_FALSE(Undefined(mag[i], file.variables[2].dummy)) << "the field goes on, " << i;
    }
  }
  EXPECT_GT(undefined, 20u);
  // Every measured variable has undefined values somewhere.
  for (int k = 2; k < int(file.variables.size()); ++k) {
    std::size_t count = 0;
    // Counts single values, so a record of vlf can add up to 4.
    for (const SldLine& line : lines)
      for (float value : Values(line, k)) count += Undefined(value, file.variables[k].dummy);
    EXPECT_GT(count, 0u) << file.variables[k].identifier;
  }
}

TEST_F(Sample, ProfilesHoldTheSameDataWithTheFieldsProfileMapOn) {
  EXPECT_EQ(file.variables[2].drawn, 0);  // defaults: no attributes stored
  const std::string demo = ReadAll(kSamples + "/demo.sld");
  const std::string profiles = ReadAll(kSamples + "/profiles.sld");
  ASSERT_EQ(demo.size(), profiles.size());
  // Where the variable records end: 1282 + 634 * 6 = 5086. Bytes 0 to 1279 and everything from
  // 5086 on must match, so the files may differ only in the flag and the variables' attributes
  // between.
  const std::size_t records = 1282 + 634 * file.variables.size();
  EXPECT_EQ(demo.compare(0, 1280, profiles, 0, 1280), 0);
  EXPECT_EQ(demo.compare(records, std::string::npos, profiles, records, std::string::npos), 0);
  EXPECT_EQ(profiles[1280], 1);  // the attributes-present flag

  // The same SldFile is used again, so the first survey is closed before Open; TearDown then
  // closes the second.
  SldFileClose(&file);
  Open(kSamples + "/profiles.sld");
  for (std::size_t k = 2; k < file.variables.size(); ++k)
    EXPECT_EQ(file.variables[k].drawn, k == 2 ? 1 : 0) << file.variables[k].identifier;
  EXPECT_EQ(file.variables[2].profileLevel, -12345.0f);  // each line's mean
  EXPECT_GT(file.variables[2].profileScale, 0);
  EXPECT_EQ(file.variables[0].drawn, 1);  // flight lines

  for (const char* list : {"demo", "profiles"}) {
    const std::string text = ReadAll(kSamples + "/" + list + ".fdl");
    // The leading newline makes the name match only at the start of a line, after at least one
    // other line.
    EXPECT_NE(text.find(std::string("\n") + list + ".sld"), std::string::npos) << text;
  }
}

// Separate from Sample because it needs a scratch directory and no open survey.
class SampleGenerator : public TempTreeTest {
 protected:
  SampleGenerator() : TempTreeTest("sample") {}
};

TEST_F(SampleGenerator, WritesTheSameTextAtEveryRun) {
  const std::string output = (root_ / "again.lxf").string();
  pid_t child = fork();
  // execv returns only if it fails. _exit then leaves without running the test program's exit
  // handlers or flushing its copied buffers, and 127 fails the parent's status check.
  if (child == 0) {
    char program[] = KESTROV_DEMO_SURVEY;
    char* argv[] = {program, const_cast<char*>(output.c_str()), nullptr};
    execv(program, argv);
    _exit(127);
  }
  int status = 0;
  // The output is complete only once the child has ended, so the wait comes before the comparison.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // A plain bool keeps a mismatch from printing both files in full.
  EXPECT_TRUE(ReadAll(output) == ReadAll(kSamples + "/demo.lxf"));
}

}  // namespace
