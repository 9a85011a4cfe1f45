// The de-compiler: compile, de-compile and compile again gives the same bytes (projected
// northings and geographic radians included), the line forms of single records, what the
// grammar cannot hold, and damaged files stopped at their record.
#include "layers/bob_decompile.h"

#include <gtest/gtest.h>

#include <sstream>

#include "layers/aob.h"
#include "layers/bob.h"
#include "layers/fdl.h"
#include "library/files.h"
#include "platform/msgbox.h"
#include "tests/support/temp_tree.h"

namespace {

// Collects errors and boxes as strings and drops warnings, so a failing compile reports through
// the test instead of opening a window. The lambdas keep the pointer they are given, so the vector
// must outlive the sink; Compile holds it in its own frame for the length of the call.
AobSink QuietSink(std::vector<std::string>* errors) {
  AobSink s;
  s.error = [errors](const AobError& e) {
    errors->push_back(e.text + " @" + std::to_string(e.line));
    return IDNO;
  };
  s.box = [errors](LPCSTR c, const std::string& t) {
    errors->push_back(std::string(c) + ": " + t);
  };
  s.warn = [](LPCSTR, const std::string&) {};
  return s;
}

class BobDecompileTest : public TempTreeTest {
 protected:
  BobDecompileTest() : TempTreeTest("bobdec") {}

  // Compiles name's text; the output path ("" on failure).
  std::string Compile(const std::string& name, const std::string& text) {
    std::string in = Write(name, text);
    std::vector<std::string> errors;
    // The report is switched off because the tests look only at the output file and the collected
    // errors.
    AobOptions options;
    options.report = FALSE;
    if (!AobCompileCore(in.c_str(), nullptr, QuietSink(&errors), options, nullptr)) {
      ADD_FAILURE() << name << ": " << (errors.empty() ? "?" : errors[0]);
      return "";
    }
    return AobOutputPath(in.c_str(), nullptr);
  }
  // The text of a compiled file ("" on failure, reason set).
  std::string Decompile(const std::string& path, std::string* reason) {
    // Only the type and path are filled in; BobOpenHeader then loads the header and style tables
    // that BobWriteAobText works from.
    FdlEntry entry;
    FdlInitEntry(&entry);
    entry.type = kFileBob;
    entry.path = path;
    if (!BobOpenHeader(nullptr, &entry, FALSE)) return "";
    FILE* out = std::tmpfile();
    BOOL ok = BobWriteAobText(&entry, out, reason);
    // The result is kept in ok, so the entry and the temporary file are released on success and
    // failure alike.
    BobFreeEntry(&entry);
    std::string text;
    std::rewind(out);
    // An int holds each character so that a byte of 0xFF is not taken for EOF.
    for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
    std::fclose(out);
    // Text written before a failure is dropped, which lets the damage tests check for an empty
    // result.
    return ok ? text : "";
  }
};

// Covers each drawing record with its awkward inputs: two styles that differ only in case, a
// polygon with a break, quoted and unquoted ids, leading and trailing tildes, negative sizes, and
// points both single and in a block.
const char kProjected[] =
    "#Title \"Round trip\"\n#BeginStyleTable\n"
    "#PolyStyle unit 2.5 dash-dot black rgb(10,20,30)\n#PolyStyle Fault 1 solid red none\n"
    "#PolyStyle fault 1 dot blue none\n#TextStyle label blue -25 12.5\n"
    "#PointStyle gold Triangle 15 red green 1 4 0 0 0.5\n"
    "#PointStyle ext lib.bsy:drill 0 black none -20 -80 1 9 1\n#EndStyleTable\n"
    "#CaseSpecificStylenames\n"
    "#Projection proj=utm,ellps=clrk66,zone=15\n#Interpolate 12.5\n"
    "#BeginPolygon unit \"[i]A 12\"\n512345.67 5432123.4\n512400.1 5432123.4\n512400.1 5432200.9\n"
    "#Break\n512350 5432150\n512360 5432150\n512360 5432160\n#EndPolygon\n"
    "#Interpolate 0\n#BeginPolygon Fault\n512000 5432000\n512100 5432050.25\n#EndPolygon\n"
    "#BeginPolygon fault\n512000 5432000\n512100 5432050.25\n#EndPolygon\n"
    "#Text label 512300.5 5432100.5 4 \"~~lead and trail~\"\n"
    "#Text2 label 512301 5432101 0 3.5 45 Second\n"
    "#Ellipse unit 512500 5432500 4 2 0 180 30 e-1\n#Rectangle fault 512600 5432600 -100 -50 15\n"
    "#Point gold 512700.25 5432700.75 3.25 p1\n#RotPoint gold 512701 5432701 7 300\n"
    "#BeginPoint ext\n512800 5432800 2\n512801 5432801 5 \"id two\"\n#EndPoint\n";

// Longitudes are written negative under a transform whose first factor is -1, so the round trip
// also has to keep the sign through the text.
const char kGeographic[] =
    "#BeginStyleTable\n#PolyStyle coast 1 solid blue none\n"
    "#PointStyle town Circle 0 black red 2 2 0 0 0\n#EndStyleTable\n"
    "#Projection #LongLatDegrees\n#Transform -1 1 0 0\n#Interpolate 0.25\n"
    "#BeginPolygon coast\n-93.123456789 47.987654321\n-93.2 47.9\n-93.3 48.05\n#EndPolygon\n"
    "#Point town -93.2011 47.9133 1 Hibbing\n";

TEST_F(BobDecompileTest, CompileDecompileCompileGivesTheSameFile) {
  for (const char* source : {kProjected, kGeographic}) {
    std::string first = Compile("first.aob", source);
    ASSERT_FALSE(first.empty());
    std::string reason;
    std::string text = Decompile(first, &reason);
    ASSERT_FALSE(text.empty()) << reason;
    // A second name gives a second output path; reusing the first would overwrite the file to be
    // compared.
    std::string second = Compile("second.aob", text);
    ASSERT_FALSE(second.empty()) << text;
    std::string a = Read(first), b = Read(second);
    // Equal sizes are required first so that the loop can index both strings by the same i and
    // name the first differing byte.
    ASSERT_EQ(a.size(), b.size()) << text;
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(a[i], b[i]) << "byte " << i << " of\n" << text;
  }
}

TEST_F(BobDecompileTest, LineForms) {
  std::string path = Compile("forms.aob", kProjected);
  std::string reason;
  std::string text = Decompile(path, &reason);
  ASSERT_FALSE(text.empty()) << reason;
  // Coordinates come back as the stored floats. Near 512345 floats lie 1/32 apart, so 512345.67 is
  // held as 512345.65625 and printed as 512345.66; near 5432123 they lie 0.5 apart, so 5432123.4
  // becomes 5432123.5.
  for (const char* line : {
           "#CaseSpecificStylenames\n",
           "#Title \"Round trip\"\n",
           "  #PolyStyle \"unit\" 2.5 Dash-Dot Black RGB(10,20,30)\n",
           "  #PointStyle \"ext\" \"lib.bsy:drill\" 0 ",
           "\n#Projection proj=utm,ellps=clrk66,zone=15\n",
           "\n#Interpolate 12.5\n\n#BeginPolygon \"unit\" \"[i]A 12\"\n\t512345.66 5432123.5\n",
           "\n\t#Break\n\n",
           "\n#BeginPolygon \"Fault\"\n\t512000 5432000\n",
           "#Text \"label\" 512300.5 5432100.5 4 \"~~lead and trail~\"\n",
           "#Text2 \"label\" 512301 5432101 0 3.5 45 \"Second\"\n",
           "#Ellipse \"unit\" 512500 5432500   4 2   0 180   30 \"e-1\"\n",
           "#Rectangle \"fault\" 512600 5432600   -100 -50   15\n",
           "#RotPoint \"gold\" 512701 5432701 7 300\n",
           "#Point \"ext\" 512801 5432801 5 \"id two\"\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin\n" << text;
  // Six significant digits would turn 5432123.5 into 5.43212e+06 and lose the last metres.
  EXPECT_EQ(text.find("e+06"), std::string::npos) << "northings keep their metres";
}

TEST_F(BobDecompileTest, DamagedFilesStopAtTheirRecord) {
  std::string path = Compile("d.aob", kProjected);
  std::string good = Read(path);
  // A record tag overwritten: the text stops there with the offset named.
  FdlEntry entry;
  // The header is opened only to learn where the first record starts; the damage below is placed
  // relative to that offset, past the header and style tables.
  FdlInitEntry(&entry);
  entry.type = kFileBob;
  entry.path = path;
  ASSERT_TRUE(BobOpenHeader(nullptr, &entry, FALSE));
  std::size_t data = static_cast<std::size_t>(entry.dataOffset);
  BobFreeEntry(&entry);
  std::string bad = good;
  bad[data] = 'Q';
  Write("d.bob", bad);
  std::string reason;
  EXPECT_TRUE(Decompile(path, &reason).empty());
  EXPECT_NE(reason.find("offset " + std::to_string(data)), std::string::npos) << reason;
  // A polygon claiming more points than the file holds.
  bad = good;
  // A record opens with a one-byte tag and a two-byte style word, so these bytes fall in the point
  // count and raise it above eight million.
  bad[data + 3] = '\x7f';
  bad[data + 5] = '\x7f';
  Write("d.bob", bad);
  EXPECT_TRUE(Decompile(path, &reason).empty());
  // Every truncation is refused or de-compiled up to its cut, never crashing.
  for (std::size_t n = data; n < good.size(); n += 7) {
    Write("d.bob", good.substr(0, n));
    Decompile(path, &reason);
  }
}

}  // namespace
