// The flight-line text compiler: a small survey compiled and read back field by field with the
// survey line data reader, the stops as a table of fixtures, the output put in place only when
// complete, the dialog wrapper's boxes, and mutated texts.
#include "survey_lines/lxf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "app/map/mapwnd.h"
#include "layers/fdl.h"
#include "library/files.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "platform/testing/commdlg.h"
#include "resources/map_ids.h"
#include "survey_lines/sld.h"
#include "tests/support/temp_tree.h"

namespace {

// KESTROV_TEST_DATA is joined as a string literal, so the build has to define it as a quoted path
// without a trailing slash.
const std::string kData = std::string(KESTROV_TEST_DATA) + "/lxf/";

// Until the survey line data module is merged its writers are stand-ins that fail; the tests
// that need a written file say so and are skipped.
bool SldWritersPresent() {
  // The probe writes to a temporary file that the C library removes on fclose, so it leaves
  // nothing in a test's folder. If tmpfile fails, the && stops before the write and the answer is
  // false.
  FILE* f = std::tmpfile();
  bool ok = f && SldWriteVersion(f, 3, 0);
  if (f) std::fclose(f);
  return ok;
}
// GTEST_SKIP returns from the function it stands in, so the macro has to be used directly in a
// test body; inside a helper it would end only the helper and the test would run on.
#define NEEDS_SLD_MODULE() \
  if (!SldWritersPresent()) GTEST_SKIP() << "needs the survey line data module's writers"

// Keeps what a compilation reports, for checking afterwards. The callbacks made by Sink() hold a
// pointer to this object, so it must outlive the sink and must not be moved while one is in use.
// Used for several compilations, it goes on adding to the same lists and the same poll count.
struct Recorded {
  std::vector<std::pair<std::string, std::string>> stops, warnings;
  int polls = 0;
  // polls is raised before the comparison, so the first poll is number 1 and -1 matches none: by
  // default nothing is cancelled.
  int cancelAt = -1;  // the poll that answers Cancel
  LxfSink Sink() {
    LxfSink sink;
    sink.stop = [this](LPCSTR caption, const std::string& text) {
      stops.emplace_back(caption, text);
    };
    sink.warn = [this](LPCSTR caption, const std::string& text) {
      warnings.emplace_back(caption, text);
    };
    // False means Cancel. With cancelAt = 30 the first 29 polls return true and the 30th returns
    // false.
    sink.poll = [this](long long) { return ++polls != cancelAt; };
    return sink;
  }
};

// Gives each test a temporary folder to work in. The output path differs from the input's only in
// its extension, so compiling a fixture where it is stored would put the .sld among the test data;
// hence the copies.
class LxfTest : public TempTreeTest {
 protected:
  LxfTest() : TempTreeTest("lxf") {}
  // The fixture copied into the folder; its path.
  std::string Fixture(const std::string& name) {
    return Write(name + ".lxf", Read(kData + name + ".lxf"));
  }
};

// The new extension follows the case of the old one, .LXF giving .SLD. With no extension, .sld is
// appended, and the dot in the folder name a.b must not be taken for the start of one.
TEST(LxfOutputPath, KeepsTheFoldersAndChangesOnlyTheExtension) {
  EXPECT_EQ(LxfOutputPath("/tmp/Mixed/Case dir/Survey.lxf"), "/tmp/Mixed/Case dir/Survey.sld");
  EXPECT_EQ(LxfOutputPath("/tmp/Mixed/SURVEY.LXF"), "/tmp/Mixed/SURVEY.SLD");
  EXPECT_EQ(LxfOutputPath("/tmp/a.b/survey"), "/tmp/a.b/survey.sld");
}

// The function returns true for an invalid azimuth, not for a valid one, and corrects the value in
// place. The accepted range is 0 to 180, with 180 folded onto 0 as the same line direction.
TEST(LxfAzimuth, HundredEightyIsZeroAndOutsideIsInvalid) {
  long a = 180;
  EXPECT_FALSE(LxfFixAzimuth(&a));
  EXPECT_EQ(a, 0);
  // The loop variable is a copy of each list element, so the function may write through the
  // pointer.
  for (long bad : {-1L, 181L, 200L}) EXPECT_TRUE(LxfFixAzimuth(&bad));
}

// At azimuth 0 the direction is judged by variable 1 (y), at 90 by variable 0 (x); the other
// variable leaves it at 0. Rising values give 1 and falling ones -1, but geographic x turns the
// sign round: 10 to 20 at azimuth 90 gives 1 on a projected grid and -1 in longitudes.
TEST(LxfDirection, TheAzimuthChoosesTheVariableAndGeographicEastingsRunWest) {
  struct Case {
    int azimuth, variable;
    float first, last;
    BOOL geographic;
    int direction;
  };
  const Case cases[] = {
      {0, 1, 10, 20, FALSE, 1},  {0, 1, 20, 10, FALSE, -1}, {0, 0, 10, 20, FALSE, 0},
      {90, 0, 10, 20, FALSE, 1}, {90, 0, 10, 20, TRUE, -1}, {90, 0, 20, 10, TRUE, 1},
      {90, 1, 10, 20, FALSE, 0},
  };
  for (const Case& c : cases) {
    // A new line for each case, because a direction that is already set is kept and would carry
    // over into the next one.
    SldLine line;
    line.azimuth = std::int16_t(c.azimuth);
    LxfSetDirection(&line, c.variable, c.first, c.last, c.geographic);
    EXPECT_EQ(line.direction, c.direction) << c.azimuth << " " << c.variable << " " << c.first;
  }
  SldLine given;
  // A direction set beforehand wins over the one the values suggest: y rising from 0 to 10 must
  // leave the -1 alone.
  given.direction = -1;
  LxfSetDirection(&given, 1, 0, 10, FALSE);
  EXPECT_EQ(given.direction, -1);
}

// Reads all of one variable's values for a line. The buffer needs records x sampleRate floats,
// while the read is asked for records: 3 records at rate 2 fill 6 floats. The checks are EXPECTs
// because an ASSERT cannot be used in a function that returns a value.
std::vector<float> Values(SldFile* file, const SldLine& line, int variable) {
  const SldVariable* v = SldFileGetVariable(file, variable);
  std::vector<float> values(std::size_t(line.records) * v->sampleRate);
  EXPECT_TRUE(SldFileSeekValue(file, line, variable, 0));
  EXPECT_TRUE(SldFileReadValues(file, variable, line.records, values.data()));
  return values;
}

// Follows the file in its own order: total size, header, variable records, line records, values.
// The expected numbers come from good.lxf, so a change to that fixture has to be matched here and
// in the tests that edit its text.
TEST_F(LxfTest, ASmallSurveyReadsBackFieldByField) {
  NEEDS_SLD_MODULE();
  std::string input = Fixture("good");
  std::string output = LxfOutputPath(input.c_str());
  Recorded r;
  LxfResult result;
  ASSERT_TRUE(LxfCompileCore(input.c_str(), output.c_str(), r.Sink(), &result));
  EXPECT_TRUE(r.stops.empty());
  EXPECT_TRUE(r.warnings.empty());
  // 1282 bytes come before the variable records, then 634 for each of 4 variables and 184 for each
  // of 2 lines. The values are 4-byte floats, 6 records of 5 each, since the rates are 1 + 1 + 1 +
  // 2. In all 1282 + 2536 + 368 + 120 = 4306.
  EXPECT_EQ(FileGetSize(output.c_str()), 1282 + 634 * 4 + 184 * 2 + 4 * 6 * 5);

  SldFile* file = SldFileCreate(nullptr);
  ASSERT_TRUE(SldFileOpen(file, nullptr, output.c_str(), nullptr));
  EXPECT_EQ(file->version[0], 3);
  EXPECT_EQ(file->version[1], 0);
  const SldHeader& h = *SldFileGetHeader(file);
  EXPECT_EQ(h.lines, 2);
  // Two fewer than the four variable records in the file, which also include x and y.
  EXPECT_EQ(h.variables, 2);
  char projection[kSldProjectionSize] = "proj=utm ellps=clrk66 zone=14";
  // The expected text goes through the same normalising as the compiled one, so the comparison
  // does not depend on the order or spelling that the projection library prefers. It is rewritten
  // in place, hence a buffer of the full field size.
  ASSERT_TRUE(ProjNormalizeText(projection));
  EXPECT_STREQ(h.projection, projection);
  EXPECT_EQ(h.azimuth, 0);  // 180
  EXPECT_EQ(h.lineSpacing, 200);
  EXPECT_EQ(h.sampleTime, 100);
  EXPECT_EQ(h.longestLine, 3);
  EXPECT_EQ(h.totalRecords, 6);
  EXPECT_EQ(h.created.date.year, 2024);
  EXPECT_EQ(h.created.date.month, 5);
  EXPECT_EQ(h.created.date.day, 17);
  EXPECT_EQ(h.created.time.hour, 13);
  EXPECT_EQ(h.created.time.minute, 45);
  EXPECT_EQ(h.created.time.hundredths, 3000);  // seconds x 100
  EXPECT_STREQ(h.title, "Test survey");
  EXPECT_STREQ(h.source, "tests");
  EXPECT_STREQ(h.flownBy, "nobody");
  EXPECT_STREQ(h.comments[0], "two lines");
  EXPECT_FALSE(SldFileIsGeographic(file));
  EXPECT_TRUE(LxfCheckSize(output.c_str(), h, file->variables.data(), 4));

  struct Var {
    std::int16_t rate, dataClass;
    float dummy, min, max;
    const char *ident, *shortName, *longName, *units;
  };
  // The ranges leave out dummies and are taken after scaling: count has the dummy -1 yet its
  // minimum is 3, and its values 1 to 9 in the text become 3 to 19 by 2 x value + 1.
  const Var vars[] = {
      {1, kSldClassX, -99999.99f, 500000, 500300, "x", "Easting", "Easting (m)", "m"},
      {1, kSldClassY, -99999.99f, 6000000, 6000250, "y", "Northing", "Northing (m)", "m"},
      {1, kSldClassM, -99999.99f, 55000.5f, 55030, "mag", "Field", "Total field", "nT"},
      {2, kSldClassR, -1, 3, 19, "count", "Count", "Counts", "counts"},
  };
  const std::string bytes = Read(output);
  for (int i = 0; i < 4; ++i) {
    const SldVariable& v = *SldFileGetVariable(file, i);
    SCOPED_TRACE(vars[i].ident);
    EXPECT_EQ(v.sampleRate, vars[i].rate);
    EXPECT_EQ(v.dataClass, vars[i].dataClass);
    EXPECT_EQ(v.dummy, vars[i].dummy);
    EXPECT_EQ(v.range.min, vars[i].min);
    EXPECT_EQ(v.range.max, vars[i].max);
    // The number as written (opening a file without attributes applies defaults over it).
    std::int16_t number = 0;
    // The number sits 18 bytes into each 634-byte variable record, so for the last variable at
    // 1282 + 1902 + 18 = 3202. memcpy avoids reading a 16-bit integer through a char pointer.
    std::memcpy(&number, bytes.data() + 1282 + 634 * i + 18, 2);
    EXPECT_EQ(number, i + 1);
    EXPECT_STREQ(v.identifier, vars[i].ident);
    EXPECT_STREQ(v.shortName, vars[i].shortName);
    EXPECT_STREQ(v.longName, vars[i].longName);
    EXPECT_STREQ(v.units, vars[i].units);
  }
  // Class M gets the fixed stack limits 2000 and 2000 whatever its values, while the class R
  // variable below takes its own range, 3 to 19.
  EXPECT_EQ(SldFileGetVariable(file, 2)->stackMin, 2000.0f);  // class M
  EXPECT_EQ(SldFileGetVariable(file, 2)->stackMax, 2000.0f);
  EXPECT_EQ(SldFileGetVariable(file, 3)->stackMin, 3.0f);
  EXPECT_EQ(SldFileGetVariable(file, 3)->stackMax, 19.0f);
  float scale = 0, level = 0;
  SldVarScaleFromRange(&scale, &level, SldFileGetVariable(file, 3)->range);
  // The expected scale is worked out from the stored range by the library's own function, so this
  // checks that the compiler used that range, not the formula itself.
  EXPECT_EQ(SldFileGetVariable(file, 3)->profileScale, scale);

  ASSERT_TRUE(SldFileOpenRead(file));
  SldLine first, second;
  ASSERT_TRUE(SldFileReadLine(file, 0, &first));
  ASSERT_TRUE(SldFileReadLine(file, 1, &second));
  EXPECT_STREQ(first.name, "7");  // digits only: as a number
  EXPECT_STREQ(second.name, "T20");
  EXPECT_EQ(first.records, 3);
  // Records are counted from 1 in this field.
  EXPECT_EQ(first.startRecord, 1);
  EXPECT_EQ(first.number, 10);
  EXPECT_EQ(second.number, 1020);  // with the grid-line offset
  EXPECT_EQ(first.type, 1);
  EXPECT_EQ(second.type, 2);
  EXPECT_EQ(first.azimuth, 0);
  EXPECT_EQ(second.azimuth, 0);  // 200: the survey's
  EXPECT_EQ(first.direction, 1);
  EXPECT_EQ(second.direction, -1);  // from its defined ends, not 0 for the undefined first
  EXPECT_EQ(first.dataOffset, 1282 + 634 * 4 + 184 * 2);
  // The first line's data takes 3 records x 5 floats x 4 bytes = 60 bytes, and the second follows
  // directly.
  EXPECT_EQ(second.dataOffset, first.dataOffset + 4 * 3 * 5);
  EXPECT_EQ(first.start.time.hundredths, 1234);  // as given
  EXPECT_EQ(second.start.time.hour, 15);
  EXPECT_EQ(first.extent.xmin, 500000);
  EXPECT_EQ(first.extent.ymax, 6000200);
  // The second line's first x is a dummy; had it been counted, xmin would be -99999.99.
  EXPECT_EQ(second.extent.xmin, 500300);
  EXPECT_EQ(second.extent.ymin, 6000100);
  EXPECT_EQ(second.extent.ymax, 6000250);

  EXPECT_EQ(Values(file, first, 2), (std::vector<float>{55000.5f, -99999.99f, 55010.25f}));
  // At rate 2 the values lie two to a record: 3 and 5 belong to the first, 7 and 9 to the second,
  // 11 and 13 to the third.
  EXPECT_EQ(Values(file, first, 3), (std::vector<float>{3, 5, 7, 9, 11, 13}));  // 2 x value + 1
  EXPECT_EQ(Values(file, second, 0), (std::vector<float>{-99999.99f, 500300, 500300}));
  EXPECT_EQ(Values(file, second, 3),
            (std::vector<float>{-1, 15, 17, 19, 11, 13}));  // the dummy untouched
  SldFileDelete(file, 1);
}

// Keyword lines are at most 300 characters; the values may run on in lines of any length.
TEST_F(LxfTest, CrLfTextAndLongValueLinesCompileAsTheSameFile) {
  NEEDS_SLD_MODULE();
  std::string text = Read(kData + "good.lxf");
  // 20 is the length of the text replaced. The new line has 419 characters, past the keyword
  // limit, and mixes spaces with a tab. If the fixture no longer holds the text, find returns npos
  // and replace throws, so the test cannot pass unnoticed on an unedited copy.
  text.replace(text.find("500000 500000 500000"), 20,
               "500000" + std::string(400, ' ') + "500000\t500000");
  std::string paths[] = {Fixture("good"), Fixture("crlf"), Write("long.lxf", text)};
  Recorded r;
  for (const std::string& p : paths)
    ASSERT_TRUE(LxfCompileCore(p.c_str(), (p + ".sld").c_str(), r.Sink(), nullptr)) << p;
  std::string a = Read(paths[0] + ".sld");
  // Comparing inside EXPECT_TRUE keeps two binary files out of a failure's message. The inputs
  // have different names, so equal bytes also require that the output holds nothing taken from the
  // name.
  EXPECT_TRUE(a == Read(paths[1] + ".sld"));
  EXPECT_TRUE(a == Read(paths[2] + ".sld"));
}

// Edits the good survey into a geographic one by replacing the projection, the first line's
// eastings and that line's azimuth.
TEST_F(LxfTest, GeographicPositionsBecomeRadians) {
  NEEDS_SLD_MODULE();
  std::string text = Read(kData + "good.lxf");
  text.replace(text.find("proj=utm ellps=clrk66 zone=14"), 29, "\"#longlatdegrees\"");
  text.replace(text.find("500000 500000 500000"), 20, "100.5 100.25 -99999.99");
  // A replacement of length 0 is an insertion. Azimuth 90 makes x decide the first line's
  // direction; with the survey's own azimuth of 0 it would be judged by y and the longitude rule
  // would not be reached.
  text.replace(text.find("#line_Npt\n3\n#line_GridLine\n10"), 0, "#line_Azimuth\n90\n");
  std::string input = Write("geo.lxf", text);
  Recorded r;
  ASSERT_TRUE(LxfCompileCore(input.c_str(), (input + ".sld").c_str(), r.Sink(), nullptr));
  SldFile* file = SldFileCreate(nullptr);
  ASSERT_TRUE(SldFileOpen(file, nullptr, (input + ".sld").c_str(), nullptr));
  EXPECT_TRUE(SldFileIsGeographic(file));
  ASSERT_TRUE(SldFileOpenRead(file));
  SldLine line;
  ASSERT_TRUE(SldFileReadLine(file, 0, &line));
  // The product is formed in double and rounded once to float, and these exact comparisons rely on
  // the compiler doing the same. The dummy must come through unconverted, or readers would no
  // longer recognise it.
  EXPECT_EQ(Values(file, line, 0),
            (std::vector<float>{float(100.5f * 0.017453292519943295),
                                float(100.25f * 0.017453292519943295), -99999.99f}));
  EXPECT_EQ(line.direction, 1);  // westward longitudes fall: forward
  SldFileDelete(file, 1);
}

// Each fixture is the good survey with one fault: the stop it makes, in its words.
struct StopCase {
  // Name of the fixture without its folder and extension; each row needs a different one, as the
  // test counts the files at the end.
  const char* fixture;
  const char* caption;
  const char* text;  // contained in the box's text
  bool needsWriter;  // the stop comes after the output was begun
};
// Panic is the caption for a keyword that is missing or has a bad value, Error for text that
// cannot be read on, and an Error also names the input file. In not_a_number the fault is a letter
// O in 55O10.25, where the good survey has 55010.25.
const StopCase kStops[] = {
    {"missing_azimuth", "Panic", "missing #Azimuth", false},
    {"missing_sample_time", "Panic", "missing #SampleTime", false},
    {"missing_line_spacing", "Panic", "missing #LineSpacing", false},
    {"missing_nline", "Panic", "missing #NLine", false},
    {"missing_nvariable", "Panic", "missing #NVariable", false},
    {"missing_projection", "Panic", "missing #Projection", false},
    {"invalid_azimuth", "Panic", "invalid #Azimuth", false},
    {"nvariable_1", "Panic", "invalid #NVariable value: must be at least 2 (x & y)", false},
    {"geographic_projection", "Panic",
     "Invalid projection: 'longlat'. If geographic, only #LongLatDegrees is permitted", false},
    {"nline_32768", "Panic", "invalid #NLine value: must be 1 to 32767", false},
    {"nvariable_32768", "Panic", "invalid #NVariable value: must be at most 32767", false},
    {"missing_var_undefined", "Panic", "missing #var_Undefined", false},
    {"missing_var_ident", "Panic", "missing #var_Ident", false},
    {"missing_var_short_name", "Panic", "missing #var_ShortName", false},
    {"missing_var_long_name", "Panic", "missing #var_LongName", false},
    {"missing_var_units", "Panic", "missing #var_Units", false},
    {"feet", "Panic", "feet are not allowed", false},
    {"rate_32768", "Panic", "invalid #var_SampleRate value: must be 1 to 32767", false},
    {"rate_0", "Panic", "invalid #var_SampleRate value: must be 1 to 32767", false},
    {"rate_2_x", "Panic", "invalid #var_SampleRate value: must be 1 for x & y", false},
    {"variables_cut_short", "Error", "NEAR line 48 of file ", false},
    {"long_line", "Error", "NEAR line 11 of file ", false},
    {"missing_line_name", "Panic", "missing #line_Name", true},
    {"missing_line_npt", "Panic", "missing #line_Npt", true},
    {"missing_line_time", "Panic", "missing or invalid #line_TimeStart", true},
    {"invalid_line_time", "Panic", "missing or invalid #line_TimeStart", true},
    {"npt_0", "Panic", "invalid #line_Npt value: must be 1 to 32767", true},
    {"npt_32768", "Panic", "invalid #line_Npt value: must be 1 to 32767", true},
    {"not_a_number", "Error", ":\n55O10.25", true},
    {"values_cut_short", "Error", "unexpected end of file", true},
};

// What must hold for every row is checked first: failure, no output, input unchanged. The message
// is checked after that, where it can be reached.
TEST_F(LxfTest, EachFaultStopsWithItsMessageAndLeavesNoOutputAndTheInputAsItWas) {
  const bool writers = SldWritersPresent();
  for (const StopCase& c : kStops) {
    SCOPED_TRACE(c.fixture);
    std::string input = Fixture(c.fixture);
    std::string before = Read(input);
    std::string output = LxfOutputPath(input.c_str());
    Recorded r;
    EXPECT_FALSE(LxfCompileCore(input.c_str(), output.c_str(), r.Sink(), nullptr));
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(Read(input), before);
    // Without working writers these rows fail as soon as the output is begun, before their own
    // fault is met, so the message would be a different one.
    if (c.needsWriter && !writers) continue;
    // One fault must give exactly one box. The ASSERT also guards the index below, and when it
    // fails it ends the whole test, not just this row.
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].first, c.caption);
    EXPECT_NE(r.stops[0].second.find(c.text), std::string::npos) << r.stops[0].second;
    if (std::string(c.caption) == "Error") {
      EXPECT_NE(r.stops[0].second.find(input), std::string::npos);
    }
  }
  // Nothing beside the inputs is left behind (no half-written file under another name).
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(root_)) files += entry.is_regular_file();
  // Each row put one input in the folder, so any surplus is a file that a failed compilation left
  // behind.
  EXPECT_EQ(files, int(std::size(kStops)));
}

// An earlier output has to survive both a cancelled and a failed compilation and be replaced only
// by a successful one.
TEST_F(LxfTest, AFailedOrCancelledCompilationKeepsTheOldOutput) {
  NEEDS_SLD_MODULE();
  std::string input = Fixture("good");
  std::string output = LxfOutputPath(input.c_str());
  Write("good.sld", "the old file");
  Recorded cancel;
  cancel.cancelAt = 30;  // among the values
  EXPECT_FALSE(LxfCompileCore(input.c_str(), output.c_str(), cancel.Sink(), nullptr));
  EXPECT_TRUE(cancel.stops.empty());  // Cancel says nothing
  EXPECT_EQ(Read(output), "the old file");
  std::string broken = Fixture("values_cut_short");
  Recorded r;
  // The broken input is sent to the good survey's output path on purpose. Its fault lies among the
  // values, after writing has begun, so this shows that unfinished output does not go straight
  // into the old file.
  EXPECT_FALSE(LxfCompileCore(broken.c_str(), output.c_str(), r.Sink(), nullptr));
  EXPECT_EQ(Read(output), "the old file");
  EXPECT_TRUE(LxfCompileCore(input.c_str(), output.c_str(), r.Sink(), nullptr));
  EXPECT_NE(Read(output), "the old file");
}

// Two faults that do not stop the compilation: it still returns true, and the warnings arrive in
// the order of the text, with #Colour ahead of the variable's class.
TEST_F(LxfTest, UnknownKeywordsAndClassesOnlyWarn) {
  NEEDS_SLD_MODULE();
  std::string text = Read(kData + "good.lxf");
  text.replace(text.find("#Azimuth"), 0, "#Colour\n");
  text.replace(text.find("\nR\n"), 3, "\nq\n");
  std::string input = Write("warn.lxf", text);
  Recorded r;
  ASSERT_TRUE(LxfCompileCore(input.c_str(), (input + ".sld").c_str(), r.Sink(), nullptr));
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0].first, "Warning: unknown LXF keyword");
  EXPECT_EQ(r.warnings[0].second, "#Colour is not a valid LXF keyword & will be ignored");
  EXPECT_EQ(r.warnings[1].first, "Warning: unknown data class");
  EXPECT_EQ(r.warnings[1].second,
            "q\n'q' is an unknown value for keyword #var_DataClass\nIt will be ignored.  Valid "
            "values are X,Y,Z,R,M,V,E,G");
}

// Answers are set up before the call because the boxes come up inside it. Each answer carries a
// piece of the text expected in its box.
TEST_F(LxfTest, TheDialogShowsTheStopOrTheNewFilesInformation) {
  std::string bad = Fixture("missing_azimuth");
  TestAnswerMessageBox(IDOK, "missing #Azimuth");
  EXPECT_FALSE(LxfCompile(nullptr, bad.c_str()));
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, "Panic");
  // The style also holds the button bits, so the icon is masked out before comparing.
  EXPECT_EQ(TestLastMessageBoxes()[0].style & MB_ICONMASK, MB_ICONSTOP);
  // A plain return rather than a skip, so that the half already checked still counts as a pass.
  if (!SldWritersPresent()) return;
  std::string input = Fixture("good");
  std::string output = LxfOutputPath(input.c_str());
  Write("good.sld", "old");
  // The box from the first half must not count among the two expected below.
  TestClearAnswers();
  // The question appears because good.sld was put there just before; the information box follows
  // once the compilation has succeeded.
  TestAnswerMessageBox(IDYES, "Over-write");
  TestAnswerMessageBox(IDOK, "Total no. of points: 6");
  EXPECT_TRUE(LxfCompile(nullptr, input.c_str()));
  ASSERT_EQ(TestLastMessageBoxes().size(), 2u);
  // The information box has the new file's path as its caption.
  EXPECT_EQ(TestLastMessageBoxes()[1].caption, output);
  EXPECT_EQ(TestLastMessageBoxes()[1].style & MB_ICONMASK, MB_ICONINFORMATION);
}

// Tools > Compile LXF and the display list's offer for an .lxf file both run the compiler.
TEST_F(LxfTest, TheMapCommandAndTheListsOfferRunTheCompiler) {
  std::string bad = Fixture("missing_azimuth");
  const MapCommand* row = MapFindCommand(IDM_COMPILE_FLIGHT_LINES);
  ASSERT_NE(row, nullptr);
  // The command is called through this pointer, so an unset one has to end the test here.
  ASSERT_NE(row->run, nullptr);
  TestClearCommonDialogAnswers();
  TestAnswerFileDialog({bad});
  TestAnswerMessageBox(IDOK, "missing #Azimuth");
  row->run(nullptr, IDM_COMPILE_FLIGHT_LINES);
  ASSERT_FALSE(TestFileDialogsSeen().empty());
  EXPECT_EQ(TestFileDialogsSeen().back().title,
            "Select Input .lxf File to Compile to Create .sld File");
  EXPECT_FALSE(TestFileDialogsSeen().back().save);

  // An empty list stands for Cancel. No message box answer is set up, as none should be asked for.
  TestAnswerFileDialog({});  // Cancel: nothing is compiled, nothing said
  row->run(nullptr, IDM_COMPILE_FLIGHT_LINES);

  TestAnswerMessageBox(IDYES, "Would you like to compile it to SLD?");
  TestAnswerMessageBox(IDOK, "missing #Azimuth");
  FdlOfferTool(nullptr, bad.c_str());
  // Each file dialog answer must have been used up; one left over would mean a command did not
  // open its dialog.
  EXPECT_EQ(TestPendingCommonDialogAnswers(), 0);
}

// Damaged texts: never a crash, and an output only from a compilation that succeeded, of the
// size its description requires.
TEST_F(LxfTest, MutatedTextsMakeAGoodFileOrNone) {
  const std::string good = Read(kData + "good.lxf");
  // The seed is fixed and the standard defines this generator's sequence, so every run makes the
  // same mutants and a failing round can be repeated.
  std::mt19937 random(20240517);
  int made = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
      // The size must not be 0 here. Three edits remove at most 24 characters, far fewer than the
      // survey's text has.
      std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = char(random() % 256); break;
        // Removes 1 to 8 characters; erase stops by itself at the end of the text.
        case 1: text.erase(at, 1 + random() % 8); break;
        // The 16 characters are those that numbers, keywords and line ends are made of, so that
        // many mutants get past the first checks.
        default: text.insert(at, 1, "0123456789 -.#\n\r"[random() % 16]); break;
      }
    }
    std::string input = Write("mutant.lxf", text);
    std::string output = input + ".sld";
    // A failed compilation keeps an old output, so the file of an earlier round would make the
    // check below fail.
    std::filesystem::remove(output);
    LxfResult result;
    // No callbacks are assigned to this sink, so the compiler also has to manage without anyone to
    // report to or poll.
    BOOL ok = LxfCompileCore(input.c_str(), output.c_str(), LxfSink(), &result);
    ASSERT_EQ(bool(ok), std::filesystem::exists(output)) << text;
    if (ok) {
      ++made;
      EXPECT_EQ(FileGetSize(output.c_str()), result.size);
    }
  }
  if (SldWritersPresent()) {
    // If no mutant compiled, the size check above would not have run at all.
    EXPECT_GT(made, 0);
  }
}

}  // namespace
