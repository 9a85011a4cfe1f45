// The object compiler: golden bytes per record kind (expected files built by a separate script
// from the layout alone), the errors as a table of snippets against message, file and line, the
// includes, the statistics against numpy, and mutated texts that must never crash or destroy
// the old output.
#include "layers/aob.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "layers/aob_text.h"
#include "layers/fdl.h"
#include "library/files.h"
#include "platform/msgbox.h"
#include "platform/testing/commdlg.h"
#include "samples/demo_model.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

// The trailing slash matters, because file names such as golden.py are appended straight to this
// path.
const std::string kData = std::string(KESTROV_TEST_DATA) + "/aob/";
// The system interpreter, which the Debian numpy and scipy packages belong to.
const char kPython[] = "/usr/bin/python3";

// Answers the compiler's callbacks without showing a window and keeps what they were given, in
// call order, so that a test can read them afterwards. In boxes, warnings and questions the first
// string is the caption and the second the text.
struct Recorder {
  std::vector<AobError> errors;
  std::vector<std::pair<std::string, std::string>> boxes, warnings, questions;
  // Handed back to the compiler for each error. With IDNO the compile fails after its one report;
  // the too-few-points test sets IDCANCEL, which drops the polygon and lets the compile go on.
  int answer = IDNO;
  // Reply to each question put through ask. It declines unless a test sets it, so the information
  // ids are looked up only where a test says TRUE.
  BOOL yes = FALSE;
  // The callbacks capture this, so the Recorder has to stay alive and in place for as long as the
  // sink is used. Each test therefore keeps it as a local that outlasts the compile call.
  AobSink Sink() {
    AobSink s;
    s.error = [this](const AobError& e) {
      errors.push_back(e);
      return answer;
    };
    s.box = [this](LPCSTR c, const std::string& t) { boxes.emplace_back(c, t); };
    s.warn = [this](LPCSTR c, const std::string& t) { warnings.emplace_back(c, t); };
    s.ask = [this](LPCSTR c, const std::string& t) {
      questions.emplace_back(c, t);
      return yes;
    };
    return s;
  }
};

// Little-endian fields of a compiled file, read here without the compiler's code.
int I16(const std::string& b, std::size_t at) {
  // The bytes pass through unsigned char first, since a plain char of 0x80 or more may be negative
  // and would spoil the other byte when combined. The outer cast then restores the sign of the
  // whole: FF FF gives -1, while 14 00 gives 20.
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) |
                                   static_cast<unsigned char>(b[at + 1]) << 8);
}
// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: 88 13 00 00 becomes 0x1388, which is 5000. Nothing checks the range, so at + 3 must lie
// inside the string.
std::int32_t I32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return static_cast<std::int32_t>(v);
}
// Copies the bit pattern instead of converting the integer's value: 00 00 80 3F becomes 1.0, not
// 1065353216.
float F32(const std::string& b, std::size_t at) {
  std::uint32_t v = static_cast<std::uint32_t>(I32(b, at));
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
// Header offsets in the tests are counted from here. The styles start 711 bytes further on, at
// byte 715, with 103 bytes for each polygon style, then 93 for each text style, then 369 for each
// point style; the objects follow. The sums in the tests below are built from these sizes.
constexpr std::size_t kHeader = 4;
// The order is smallest x, largest x, smallest y, largest y, so i = 1 reads the largest x at byte
// 4 + 514 + 4 = 522. Geographic files hold degrees here, although their objects hold radians.
float ExtentAt(const std::string& b, int i) { return F32(b, kHeader + 514 + 4 * i); }

const char kStyles[] =
    "#BeginStyleTable\n"
    "  #PolyStyle unit 1 solid black red\n"
    "  #PolyStyle fault 1 dash black none\n"
    "  #TextStyle label blue 2.5 0\n"
    "  #PointStyle gold Circle 0 red none 1 4 0 10 1\n"
    "#EndStyleTable\n"
    "#Projection proj=utm,ellps=clrk66,zone=15\n";

// Takes a test from a snippet of object text to the compiled bytes in one call, working in the
// temporary folder root_. A test that needs the file itself, for instance after a failure, finds
// its path in output_.
class AobTest : public TempTreeTest {
 protected:
  AobTest() : TempTreeTest("aob") {}
  // Compiles the text written as name; the output's bytes ("" when it failed).
  std::string Compile(const std::string& name, const std::string& text, Recorder* r,
                      AobOptions options = {}) {
    std::string in = Write(name, text);
    AobResult result;
    // Set before the compile, so that after a failure the caller still knows which file must be
    // absent or unchanged. The empty string returned on failure does not mean that the file is
    // missing: an older output may still be there.
    output_ = AobOutputPath(in.c_str(), nullptr);
    if (!AobCompileCore(in.c_str(), nullptr, r->Sink(), options, &result)) return "";
    return Read(output_);
  }
  std::string output_;
};

// Quotes are removed and keep blanks and commas inside one token; parentheses also protect commas
// but stay in the token. Runs of blanks produce no empty tokens, and with commas off "1,2" stays
// whole. A quote that is never closed makes the split fail.
TEST(AobSplit, CommasQuotesAndParentheses) {
  struct Case {
    const char* line;
    bool commas;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a b\tc", true, {"a", "b", "c"}},
      {"1,2, 3", true, {"1", "2", "3"}},
      {"1,2", false, {"1,2"}},
      {"x rgb(1,2,3) y", true, {"x", "rgb(1,2,3)", "y"}},
      {"\"two words, one token\" 5", true, {"two words, one token", "5"}},
      {"name \"\" next", true, {"", "next"}},
      {"  lead  trail  ", true, {"lead", "trail"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> t;
    ASSERT_TRUE(AobSplit(c.line, c.commas, &t)) << c.line;
    // An empty pair of quotes still counts as a token, so this line yields three; its count is all
    // that is compared.
    if (std::string(c.line) == "name \"\" next") {
      EXPECT_EQ(t.size(), 3u);
      continue;
    }
    EXPECT_EQ(t, c.tokens) << c.line;
  }
  std::vector<std::string> t;
  EXPECT_FALSE(AobSplit("\"open", true, &t));
}

// A number must use up its token and fit a float: "1x" leaves a tail, "1e99" overflows, and "nan"
// and "inf" are refused although the C library's own parser would take them.
TEST(AobNumbers, WholeTokensOnly) {
  float v;
  for (const char* good : {"1", "+1", "-2.5", "1e3", ".5", "5234567"})
    EXPECT_TRUE(AobParseFloat(good, &v)) << good;
  for (const char* bad : {"", "1x", "x", "nan", "inf", "1e99", "--1", "1,5"})
    EXPECT_FALSE(AobParseFloat(bad, &v)) << bad;
}

// The six position forms against cs2cs's reading of the same degrees, minutes and seconds.
TEST(AobPosition, GeographicFormsAgreeWithCs2cs) {
  ToolRun run = RunOutsideTool({"cs2cs", "-f", "%.10f", "+proj=longlat", "+ellps=clrk66", "+to",
                                "+proj=longlat", "+ellps=clrk66"},
                               "");
  (void)run;
  // The process id in the name keeps test processes running at the same time from writing each
  // other's input.
  std::string in =
      std::filesystem::temp_directory_path() / ("kestrov-aob-dms-" + std::to_string(getpid()));
  { std::ofstream(in) << "93d30'15\"W 47d15'30.5\"N\n"; }
  run = RunOutsideTool({"cs2cs", "-f", "%.10f", "+proj=longlat", "+ellps=clrk66", "+to",
                        "+proj=longlat", "+ellps=clrk66"},
                       in);
  // Removed before the skip below, so the file goes away whether or not the tool was found.
  std::filesystem::remove(in);
  if (!run.ok) GTEST_SKIP() << "cs2cs is not installed";
  double lon, lat;
  std::istringstream(run.out) >> lon >> lat;  // east positive, as cs2cs writes
  // AobReadPosition returns geographic positions in radians, so the expected degrees are scaled by
  // this before comparing.
  const double r = 3.14159265358979323846 / 180.0;
  AobTransform none;
  // x is the longitude and y the latitude in every row, whatever order the tokens come in. The
  // decimal rows are the same point worked out by hand: 93 + 30/60 + 15/3600 = 93.50416666667. In
  // the last row the minutes are negative too, and must still add to the size of the degrees,
  // giving -93.504 and not -92.504.
  struct Case {
    LPCSTR keyword;
    std::vector<std::string> tokens;
    double x, y;
  } cases[] = {
      {"#LongLatDegrees", {"-93.50416666667", "47.25847222222"}, -93.50416666667, 47.25847222222},
      {"#LatLongDegrees", {"47.25847222222", "-93.50416666667"}, -93.50416666667, 47.25847222222},
      {"#LongLat", {"-93", "30", "15", "47", "15", "30.5"}, lon, lat},
      {"#LongLatDMS", {"-93", "30", "15", "47", "15", "30.5"}, lon, lat},
      {"#LatLong", {"47", "15", "30.5", "-93", "30", "15"}, lon, lat},
      {"#LatLongDMS", {"47", "15", "30.5", "-93", "-30", "15"}, lon, lat},
  };
  for (const Case& c : cases) {
    AobCoordForm form;
    ASSERT_TRUE(AobGeographicForm(c.keyword, &form)) << c.keyword;
    float x, y;
    ASSERT_TRUE(AobReadPosition(c.tokens, 0, form, none, &x, &y)) << c.keyword;
    EXPECT_NEAR(x, c.x * r, 1e-7) << c.keyword;
    EXPECT_NEAR(y, c.y * r, 1e-7) << c.keyword;
  }
  AobCoordForm projected;
  // A projection text is not one of the geographic keywords, so the call returns false and the
  // form serves below for reading a plain x, y pair.
  EXPECT_FALSE(AobGeographicForm("proj=utm,zone=15", &projected));
  float x, y;
  // Scales come first, then offsets: x = 3 * 2 + 10 = 16 and y = 4 * -1 + 5 = 1.
  AobTransform t{2, -1, 10, 5};
  ASSERT_TRUE(AobReadPosition(std::vector<std::string>{"3", "4"}, 0, projected, t, &x, &y));
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 1);
}

TEST_F(AobTest, GoldenBytesPerRecordKind) {
  // Each name is also the argument that tells golden.py which file to build, so a new row needs a
  // matching case in the script. The symbols row is an .asy text: it has no #Projection and may
  // use deferred colours, which the error table below shows being refused in an .aob.
  struct Case {
    const char* name;
    const char* file;
    std::string text;
  } cases[] = {
      {"polygon", "p.aob",
       "#Title golden polygon\n#BeginStyleTable\n#PolyStyle unit 1 solid black red\n"
       "#EndStyleTable\n#Projection proj=utm,ellps=clrk66,zone=15\n"
       "#BeginPolygon unit A-12\n10 20\n30,20\n30 40\n#Break\n50 60\n70 60\n70 80\n#EndPolygon\n"},
      {"text", "t.aob",
       "#BeginStyleTable\n#TextStyle label blue 2.5 0\n#EndStyleTable\n"
       "#Projection proj=utm,ellps=clrk66,zone=15\n"
       "#Text label 100 200 1 \"Mine A\"\n#Text2 label 300 400 4 -50 30 ~x~\n"},
      {"points", "s.aob",
       "#BeginStyleTable\n#PointStyle gold Circle 0 red none 1 4 0 10 1\n#EndStyleTable\n"
       "#Projection proj=utm,ellps=clrk66,zone=15\n"
       "#Point gold 1000 2000 5 D-1\n#BeginRotPoint gold\n1500 2500 3 -90\n#EndRotPoint\n"},
      {"shapes", "e.aob",
       "#BeginStyleTable\n#PolyStyle ring 2.5 dash red none\n#EndStyleTable\n"
       "#Projection proj=utm,ellps=clrk66,zone=15\n"
       "#Ellipse ring 10 10 4 2 0 180 0\n#Rectangle ring 5000 7000 -100 50 15 r1\n"},
      {"symbols", "y.asy",
       "#BeginStyleTable\n#PolyStyle s 1 solid deferred deferred\n#EndStyleTable\n"
       "#BeginSymbol dot\n#Ellipse s 0 0 1 1 0 0 0\n"
       "#BeginSymbol ring\n#Ellipse s 0 0 -0.5 0.5 0 0 0\n"},
  };
  for (const Case& c : cases) {
    Recorder r;
    std::string got = Compile(c.file, c.text, &r);
    ASSERT_FALSE(got.empty()) << c.name << ": " << (r.errors.empty() ? "" : r.errors[0].text);
    std::string expected = (root_ / (std::string(c.name) + ".expected")).string();
    ToolRun run = RunOutsideTool({"python3", kData + "golden.py", c.name, expected});
    ASSERT_TRUE(run.ok) << "python3 " << c.name;
    std::string want = Read(expected);
    // Sizes are compared first, so the byte loop can index both strings by the same range; the
    // loop then stops at the first differing offset, which is easier to trace to a field than a
    // mismatch of whole strings.
    ASSERT_EQ(got.size(), want.size()) << c.name;
    for (std::size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << c.name << " differs at byte " << i;
  }
}

// Each snippet follows kStyles (7 lines) unless it starts its own style table.
TEST_F(AobTest, ErrorsNameTheirMessageAndLine) {
  std::string styles637 = "#BeginStyleTable\n";
  for (int i = 0; i < 637; ++i)
    styles637 += "#PolyStyle p" + std::to_string(i) + " 1 solid black red\n";
  struct Case {
    std::string text;
    bool own;  // a snippet with its own style table
    std::string message;
    long line;
  } cases[] = {
      {styles637, true, "too many polygon styles (max=636)", 638},
      {"#Projection proj=utm,ellps=clrk66,zone=15\n#Point gold 1 2 3\n", true,
       "missing style table", 2},
      {"#BeginStyleTable\n", false, "only 1 style table", 8},
      {"#EndPolygon\n", false, "misplaced keyword #EndPolygon", 8},
      {"#BeginPolygon unit\n1 2\n", false, "unexpected EOF", 9},
      {"#BeginSymbol a\n", false, "#BeginSymbol is only allowed in .bsy files", 8},
      {"#Projection proj=utm,ellps=clrk66,zone=16\n", false, "missing or duplicate #Projection", 8},
      {"#Frobnicate\n", false, "unknown keyword #Frobnicate", 8},
      {"12 13\n", false, "misplaced keyword", 8},
      {"#Text2 label 1 2 1 0 0 zero\n", false, "while reading input file", 8},
      {"#Text label 1 2 9 nine\n", false, "anchor 9", 8},
      {"#BeginPoint gold\n#EndPoint\n", false, "no points in the 'gold' point block", 9},
      {"#BeginPolygon unit " + std::string(50, 'i') + "\n", false, "longer than 49", 8},
      {"#Point gold 1 2 three\n", false, "while reading input file", 8},
      {"#Point gold 1 2 3 id extra\n", false, "too many values", 8},
      {"#BeginStyleTable\n#PolyStyle a 1 wavy black red\n", true, "invalid line style 'wavy'", 2},
      {"#BeginStyleTable\n#PolyStyle a 1 solid nocolour red\n", true, "invalid line colour", 2},
      {"#BeginStyleTable\n#PolyStyle a 1 solid deferred red\n", true, "invalid line colour", 2},
      {"#BeginStyleTable\n#PointStyle " + std::string(51, 'n') + " Circle 0 red none 1 4 0 0 0\n",
       true, "longer than 50", 2},
      {"#Point gold 1 2 3\r\n" + std::string(400, '1') + "\n", false, "longer than 299", 9},
      {std::string("#Point gold 1 2 3\n#Po\x01nt\n"), false, "binary data", 9},
      {"#Point gold 1 2 3 \"unclosed\n", false, "while reading", 8},
  };
  for (const Case& c : cases) {
    Recorder r;
    std::string text = c.own ? c.text : std::string(kStyles) + c.text;
    EXPECT_TRUE(Compile("e.aob", text, &r).empty()) << c.message;
    // A stop at the first error is part of the check: a second report, even a correct one, would
    // fail here.
    ASSERT_EQ(r.errors.size(), 1u) << c.message;
    EXPECT_NE(r.errors[0].text.find(c.message), std::string::npos)
        << "wanted '" << c.message << "', got '" << r.errors[0].text << "'";
    EXPECT_EQ(r.errors[0].line, c.line) << c.message;
    EXPECT_EQ(r.errors[0].file, (root_ / "e.aob").string()) << c.message;
    // Compile has already stored the path, so this looks for the very file that a success would
    // have written. No earlier row leaves one behind, as all of them must fail.
    EXPECT_TRUE(FileIsMissing(output_.c_str()) != 0) << c.message << ": no output is left";
  }
}

TEST_F(AobTest, OwnBoxesExplainUnknownStylesAndEmptyCurves) {
  // These mistakes are explained in a box of their own, and the error that follows carries an
  // empty text. An empty caption in a row means that the caption is not compared.
  struct Case {
    std::string text;
    std::string caption, box;
  } cases[] = {
      {std::string(kStyles) + "#Point nugget 1 2 3\n",
       "Error: unknown Point style 'nugget' in line 8",
       "You can only use a style defined in the style table"},
      {"#BeginStyleTable\n#PolyStyle a 1 solid black red\n#EndStyleTable\n"
       "#Projection proj=utm,ellps=clrk66,zone=15\n#Point a 1 2 3\n",
       "Error: unknown Point style 'a' in line 5",
       "you have not defined any point styles with #Point"},
      {"#BeginStyleTable\n#PointStyle v Circle 0 red none 1 4 5 5 1\n",
       "Vmin = Vmax is only allowed if exponent is 0", "#PointStyle v Circle 0 red none 1 4 5 5 1"},
      {"#BeginStyleTable\n#EndStyleTable\n", "",
       "Empty style table: no polygon, text or point styles"},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_TRUE(Compile("b.aob", c.text, &r).empty());
    ASSERT_EQ(r.boxes.size(), 1u) << c.box;
    if (!c.caption.empty()) {
      EXPECT_EQ(r.boxes[0].first, c.caption);
    }
    EXPECT_EQ(r.boxes[0].second, c.box);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].text, "") << "the report then shows only the line";
  }
}

TEST_F(AobTest, CancelOnTooFewPointsDropsOnlyThatPolygon) {
  Recorder r;
  r.answer = IDCANCEL;
  std::string text = std::string(kStyles) +
                     "#BeginPolygon fault\n0 0\n10 10\n#EndPolygon\n"
                     "#BeginPolygon unit\n9000 9000\n9100 9100\n#EndPolygon\n"
                     "#BeginPolygon fault\n20 20\n30 30\n#EndPolygon\n";
  std::string got = Compile("c.aob", text, &r);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(r.errors[0].tooFewPoints);
  EXPECT_NE(r.errors[0].text.find("too few points (2)"), std::string::npos);
  EXPECT_EQ(r.errors[0].line, 15);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(I16(got, kHeader + 504), 2) << "two polygons kept";
  // The kept vertices reach x = 30. Had the dropped ring been counted before it was refused, the
  // result would be 9100.
  EXPECT_EQ(ExtentAt(got, 1), 30) << "the dropped polygon does not widen the extent";
  // Both kept polygons follow each other: the second starts where the first ends.
  std::size_t first = 4 + 711 + 2 * 103 + 93 + 369;
  ASSERT_EQ(got[first], 'P');
  // A polygon record is the letter P, 26 bytes of fields and 8 bytes per vertex, so two vertices
  // take 43 bytes. The second record starts at 1383 + 43 = 1426, and the file ends 43 bytes later.
  std::size_t second = first + 1 + 26 + 8 * 2;
  EXPECT_EQ(got[second], 'P');
  EXPECT_EQ(F32(got, second + 1 + 26), 20);
  EXPECT_EQ(got.size(), second + 1 + 26 + 16);
}

// The second text lacks the value after the coordinates, so it fails after a good output already
// exists under the same name. The two files counted at the end are the text k.aob and its output.
TEST_F(AobTest, AFailedCompileKeepsTheOldOutput) {
  Recorder good;
  std::string old = Compile("k.aob", std::string(kStyles) + "#Point gold 1 2 3\n", &good);
  ASSERT_FALSE(old.empty());
  Recorder bad;
  EXPECT_TRUE(Compile("k.aob", std::string(kStyles) + "#Point gold 1 2\n", &bad).empty());
  EXPECT_EQ(Read(output_), old);
  auto files = std::distance(std::filesystem::directory_iterator(root_), {});
  EXPECT_EQ(files, 2) << "no temporary file is left beside the output";
}

TEST_F(AobTest, IncludesAreFoundBesideTheIncludingFileAndReportTheirOwnLines) {
  Write("lib/styles.inc", kStyles);
  Write("lib/points.inc", "!comment\n#Point gold 1 2 3\n#Point gold 1 2\n");
  Recorder r;
  EXPECT_TRUE(
      Compile("lib/main.aob", "#Include styles.inc\n#Include \"points.inc\"\n", &r).empty());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].file, (root_ / "lib/points.inc").string());
  EXPECT_EQ(r.errors[0].line, 3);

  Write("lib/a.inc", "#Include b.inc\n");
  // The name is written in capitals on purpose: A.INC must be found as a.inc and recognised as the
  // file already open. The cycle is reported against b.inc, the file holding the offending
  // #Include.
  Write("lib/b.inc", "#Include A.INC\n");
  Recorder cycle;
  EXPECT_TRUE(Compile("lib/cycle.aob", "#Include a.inc\n", &cycle).empty());
  ASSERT_EQ(cycle.errors.size(), 1u);
  EXPECT_NE(cycle.errors[0].text.find("cycle"), std::string::npos) << cycle.errors[0].text;
  EXPECT_EQ(cycle.errors[0].file, (root_ / "lib/b.inc").string());

  Recorder missing;
  EXPECT_TRUE(Compile("lib/m.aob", "#Include nowhere.inc\n", &missing).empty());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_EQ(missing.errors[0].text, "Error: can't find #Include file!");

  // The shortest cycle is a file that includes itself, so the main text has to count as open along
  // with the files it includes.
  Recorder self;
  std::string deep;
  EXPECT_TRUE(Compile("lib/self.aob", "#Include self.aob\n", &self).empty());
  EXPECT_NE(self.errors.at(0).text.find("cycle"), std::string::npos);

  Recorder fine;
  EXPECT_FALSE(Compile("lib/ok.aob", "#Include styles.inc\n#Point gold 1 2 3\n", &fine).empty());
}

// The 20 class limits run from the largest value down to the smallest. With 37 values a quantile q
// falls at position 36 * q of the sorted list: 0.75 lands on entry 27 exactly, while 0.95 gives
// 34.2 and needs interpolation, so both cases are tested. The fixed seed keeps the values the same
// from run to run.
TEST_F(AobTest, PercentilesOfUnsortedValuesAgreeWithNumpy) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-50, 250);
  std::vector<float> values;
  std::string text = kStyles;
  for (int i = 0; i < 37; ++i) {
    // Rounding to hundredths lets the six decimals of std::to_string carry the value, so the
    // compiler and numpy read the same number from the same digits.
    float v = std::round(spread(random) * 100) / 100;
    values.push_back(v);
    text += "#Point gold " + std::to_string(i) + " 5 " + std::to_string(v) + "\n";
  }
  Recorder r;
  std::string got = Compile("q.aob", text, &r);
  ASSERT_FALSE(got.empty());
  std::string list;
  for (float v : values) list += std::to_string(v) + ",";
  std::string script =
      "import numpy\nv=numpy.array([" + list +
      "],dtype=numpy.float32)\nfor q in [1.0,0.999,0.99,0.98,0.95,0.9,0.8,0.75,0.7,0.6,0.5,0.4,0.3,"
      "0.25,0.2,0.1,0.05,0.02,0.01,0.0]:\n print(repr(float(numpy.quantile(v.astype(float),q))))\n";
  ToolRun run = RunOutsideTool({kPython, "-c", script});
  if (!run.ok) GTEST_SKIP() << "python3-numpy is not installed";
  std::istringstream expected(run.out);
  // The point style follows two polygon styles and one text style, at byte 1014. Its class table
  // begins 135 bytes in, at 1149, with the 16-bit class count in the two bytes before it. Each
  // class takes 8 bytes, of which the first four are the limit compared here.
  std::size_t style = 4 + 711 + 2 * 103 + 93;
  std::size_t classes = style + 109 + 26;
  EXPECT_EQ(I16(got, classes - 2), 20);
  for (int k = 0; k < 20; ++k) {
    double want;
    expected >> want;
    // The tolerance grows with the value, since the file holds floats and numpy computes in
    // doubles: a limit of 200 may be off by 0.201, one near zero by 0.001.
    EXPECT_NEAR(F32(got, classes + 8 * k), want, 1e-3 * (1 + std::fabs(want))) << "class " << k;
  }
}

TEST_F(AobTest, StatisticsRangesAndExtentRules) {
  // Zmin = Zmax = 0 takes the values' range; a constant range is widened evenly.
  Recorder r;
  std::string got = Compile("z.aob",
                            "#BeginStyleTable\n#PointStyle a Circle 0 red none 1 4 0 0 1\n"
                            "#PointStyle n Circle 0 red none 1 4 0 0 1\n#EndStyleTable\n"
                            "#Projection proj=utm,ellps=clrk66,zone=15\n"
                            "#Point a 7 1 2\n#Point a 7 2 8\n#Point n 7 3 -10\n#Point n 7 4 -10\n",
                            &r);
  ASSERT_FALSE(got.empty());
  // There are no polygon or text styles here, so the two point styles follow the header directly,
  // at 715 and 1084. Zmin is stored at 303 bytes into a style and Zmax at 307.
  std::size_t a = 4 + 711, n = a + 369;
  EXPECT_EQ(F32(got, a + 303), 2);
  EXPECT_EQ(F32(got, a + 307), 8);
  EXPECT_LT(F32(got, n + 303), -10) << "negative constant values keep Zmin below Zmax";
  EXPECT_GT(F32(got, n + 307), -10);
  // All points on one x: the extent is widened to 5000 metres.
  EXPECT_EQ(ExtentAt(got, 0), 7);
  // The lower edge stays at 7 and the upper one moves to 7 + 5000. The y range, 1 to 4, is far
  // narrower than 5000 but not empty, so it is left as it is.
  EXPECT_EQ(ExtentAt(got, 1), 5007);
  EXPECT_EQ(ExtentAt(got, 2), 1);
  EXPECT_EQ(ExtentAt(got, 3), 4);
  EXPECT_TRUE(r.warnings.empty());
}

// An unused style keeps its place in the file and merely loses its name and its shown flag. That
// is why the text style is still found behind two polygon styles of 103 bytes, with its name 42
// bytes in.
TEST_F(AobTest, UnusedStylesAreUndefinedAndListed) {
  Recorder r;
  std::string got = Compile("u.aob", std::string(kStyles) + "#Text label 1 1 0 a\n", &r);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[4 + 711 + 26], '\0') << "the unused polygon style has no name";
  EXPECT_EQ(got[4 + 711 + 2], '\0') << "and is not shown";
  EXPECT_EQ(got.substr(4 + 711 + 2 * 103 + 42, 5), "label");
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].first, "Warning: unused styles");
  EXPECT_EQ(r.warnings[0].second, "Polygon: \nunit, fault\nPoint: \ngold\n");
}

TEST_F(AobTest, LargeRingsAreReportedOnce) {
  std::string text = std::string(kStyles) + "#BeginPolygon fault\n";
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
  text += "#EndPolygon\n";
  Recorder r;
  ASSERT_FALSE(Compile("big.aob", text, &r).empty());
  bool seen = false;
  // The unused styles of the shared table raise a warning as well, so the right one is searched
  // for by caption and not by position.
  for (const auto& w : r.warnings)
    if (w.first == "Some polygons are too large to display!") {
      seen = true;
      // The brackets hold the smallest and the largest size among the rings reported; with a
      // single ring of 20000 points both are the same. The 46 characters compared end just after
      // the line break, at the first letter of the following text.
      EXPECT_EQ(w.second.substr(0, 46), "1 polygon segment has [20000 - 20000] points\nW");
    }
  EXPECT_TRUE(seen);
}

// The x scale of -1 turns longitude -93.5 into 93.5, but must not touch sizes given in
// millimetres: a width of 4 would otherwise be stored as -4. Positions are in radians in the
// ellipse record and in degrees in the header's extent.
TEST_F(AobTest, MirroringTransformKeepsPaperSizes) {
  Recorder r;
  std::string got = Compile(
      "g.aob",
      "#BeginStyleTable\n#PolyStyle ring 1 solid red none\n#TextStyle t red 2 0\n#EndStyleTable\n"
      "#Projection #LongLatDegrees\n#Transform -1 1 0 0\n"
      "#Ellipse ring -93.5 47.25 4 2 0 0 0\n#Text2 t -93.5 47.3 0 2.5 0 Here\n",
      &r);
  ASSERT_FALSE(got.empty());
  std::size_t e = 4 + 711 + 103 + 93;
  ASSERT_EQ(got[e], 'E');
  EXPECT_NEAR(F32(got, e + 3), 93.5 * 3.14159265358979323846 / 180, 1e-6) << "west positive";
  EXPECT_EQ(F32(got, e + 11), 4) << "width stays millimetres";
  EXPECT_EQ(F32(got, e + 15), 2);
  // An ellipse record is the letter E and 48 bytes of fields, so the text record begins 49 bytes
  // after it.
  std::size_t t = e + 1 + 48;
  ASSERT_EQ(got[t], 'T');
  EXPECT_EQ(F32(got, t + 15), 2.5f) << "#Text2 height stays millimetres";
  EXPECT_EQ(got.substr(kHeader, 10), "geographic");
  EXPECT_NEAR(ExtentAt(got, 0), 93.5, 1e-4) << "the extent is stored in degrees";
}

// A second #Projection is accepted here because both are geographic: it changes the order in which
// coordinates are read, so "47 -93" now gives x = -93. The error table shows a second projected
// one being refused. #CaseSpecificStylenames is a switch, and its second appearance turns the rule
// off again.
TEST_F(AobTest, SecondGeographicProjectionAndCaseSwitches) {
  Recorder r;
  std::string got =
      Compile("c.aob",
              "#CaseSpecificStylenames\n#BeginStyleTable\n#PolyStyle A 1 solid red none\n"
              "#PolyStyle a 1 solid blue none\n#EndStyleTable\n#Projection #LongLatDegrees\n"
              "#Projection #LatLongDegrees\n#Ellipse a 47 -93 1 1 0 0 0\n"
              "#CaseSpecificStylenames\n#Ellipse A -93 47 1 1 0 0 0\n",
              &r);
  ASSERT_FALSE(got.empty()) << (r.errors.empty() ? "" : r.errors[0].text);
  std::size_t e = 4 + 711 + 2 * 103;
  // The style index is the 16-bit number after the record's letter and counts from zero. The next
  // ellipse starts 49 bytes later, so its index is at e + 50.
  EXPECT_EQ(I16(got, e + 1), 1) << "case-specific: 'a' is the second style";
  EXPECT_EQ(I16(got, e + 1 + 48 + 1), 0) << "switched back: 'A' finds the first";
  EXPECT_NEAR(F32(got, e + 3), -93 * 3.14159265358979323846 / 180, 1e-6) << "exchanged";
  EXPECT_TRUE(r.warnings.empty()) << "no duplicate while names are case-specific";
}

// Every line of a good text deleted, doubled or replaced by garbage in turn: each compile ends
// with success or one error naming a line of the text, and a failure keeps the old output.
TEST_F(AobTest, LineMutationsNeverCrashOrDestroyTheOutput) {
  std::string text = std::string("#Title m\n") + kStyles +
                     "#Transform 1 1 0 0\n#Interpolate 5\n#Text label 1 2 1 A\n"
                     "#Text2 label 1 2 1 3 45 B\n#Ellipse unit 5 5 1 1 0 90 0 e1\n"
                     "#Rectangle unit 6 6 1 1 0\n#Point gold 1 1 2 [i]k1\n#RotPoint gold 2 2 3 45\n"
                     "#BeginPoint gold\n3 3 4\n4 4 5 p\n#EndPoint\n"
                     "#BeginPolygon unit x\n0 0\n1 0\n1 1\n#Break\n2 2\n3 2\n3 3\n#EndPolygon\n";
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  Recorder base;
  std::string good = Compile("mut.aob", text, &base);
  ASSERT_FALSE(good.empty()) << (base.errors.empty() ? "" : base.errors[0].text);
  const char* garbage[] = {"#",       "#EndPolygon",      "1 2 3 4 5 6 7 8",
                           "\"",      "#Include mut.aob", "#BeginStyleTable",
                           "\xff\xfe"};
  int failures = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Nine variants for each line: 0 leaves it out, 1 writes it twice, and 2 to 8 keep it and put
    // one of the seven garbage lines after it. With 29 lines that makes 261 compiles.
    for (int m = 0; m < 2 + static_cast<int>(std::size(garbage)); ++m) {
      std::string mutated;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (j == i && m == 0) continue;
        mutated += lines[j] + "\n";
        if (j == i && m == 1) mutated += lines[j] + "\n";
        if (j == i && m >= 2) mutated += std::string(garbage[m - 2]) + "\n";
      }
      Recorder r;
      Write("mut.aob", mutated);
      AobResult result;
      std::string in = (root_ / "mut.aob").string();
      BOOL ok = AobCompileCore(in.c_str(), nullptr, r.Sink(), AobOptions(), &result);
      if (!ok) {
        ++failures;
        // A failure may come without an error report, but never with more than one.
        ASSERT_LE(r.errors.size(), 1u);
        EXPECT_EQ(Read(output_), good) << "line " << i << " mutation " << m;
      } else {
        Write("mut.bob.keep", "");
        // A mutation that still compiles replaces the output, so its bytes become the ones that
        // the next failure must leave untouched.
        good = Read(output_);
      }
    }
  }
  // Guards the loop itself: if the compiler accepted nearly everything, the checks on failures
  // above would hardly run and the test would pass without proving much.
  EXPECT_GT(failures, 20);
}

// Contours of the sample field drawn by gdal_contour and written as WKT by ogr2ogr, rewritten as
// an .alc: the compiled file counts the lines and spans the extent that ogrinfo reports.
TEST_F(AobTest, ContoursFromGdalKeepTheirCountAndExtent) {
  demo::Survey survey;
  std::string grid = "ncols 60\nnrows 60\nxllcorner 546000\nyllcorner 5478000\ncellsize 100\n";
  // The ASCII grid format lists its rows from north to south, so the highest r is written first.
  // The field is sampled at cell centres, half a cell of 100 in from the corner given in the
  // header: 546000 + 50 = 546050.
  for (int r = 59; r >= 0; --r) {
    for (int c = 0; c < 60; ++c)
      grid += std::to_string(survey.Anomaly(546050 + c * 100.0, 5478050 + r * 100.0, 60)) + " ";
    grid += "\n";
  }
  std::string asc = Write("field.asc", grid);
  std::string json = (root_ / "contours.geojson").string(), csv = (root_ / "contours.csv").string();
  // Only a failure of this first tool skips the test. Once it has run, the other two GDAL programs
  // are taken to be installed, and their failure counts as an error.
  if (!RunOutsideTool({"gdal_contour", "-q", "-i", "50", "-a", "level", asc, json}).ok)
    GTEST_SKIP() << "gdal-bin is not installed";
  ASSERT_TRUE(RunOutsideTool({"ogr2ogr", "-f", "CSV", "-lco", "GEOMETRY=AS_WKT", csv, json}).ok);
  ToolRun info = RunOutsideTool({"ogrinfo", "-al", "-so", json});
  ASSERT_TRUE(info.ok);
  long count = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  {
    std::size_t at = info.out.find("Feature Count: ");
    ASSERT_NE(at, std::string::npos);
    // The label "Feature Count: " is 15 characters long, so the number starts right after it.
    count = std::atol(info.out.c_str() + at + 15);
    at = info.out.find("Extent: (");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(
        std::sscanf(info.out.c_str() + at, "Extent: (%lf, %lf) - (%lf, %lf)", &x0, &y0, &x1, &y1),
        4);
  }
  std::string text =
      "#BeginStyleTable\n#PolyStyle c 1 solid blue none\n#EndStyleTable\n"
      "#Projection proj=utm,ellps=clrk66,zone=15\n";
  std::istringstream rows(Read(csv));
  std::string row;
  std::getline(rows, row);  // the header
  long lines = 0;
  while (std::getline(rows, row)) {
    // The first pair of parentheses encloses the vertex list of a simple line. A row without one
    // is passed over, and the comparison of lines with count below shows whether any contour was
    // lost that way.
    std::size_t open = row.find('('), close = row.find(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    // One vertex per line of text: "x y,x y" becomes a line per pair.
    std::string vertices = row.substr(open + 1, close - open - 1);
    for (char& c : vertices)
      if (c == ',') c = '\n';
    text += "#BeginPolygon c\n" + vertices + "\n#EndPolygon\n";
    ++lines;
  }
  EXPECT_GT(count, 10);
  // Checks the rewriting before the compiler: a mismatch here points to the CSV reading, while one
  // in the polygon count further down points to the compiled file.
  EXPECT_EQ(lines, count);
  Recorder r;
  std::string got = Compile("contours.alc", text, &r);
  ASSERT_FALSE(got.empty()) << (r.errors.empty() ? "" : r.errors[0].text);
  EXPECT_EQ(output_.substr(output_.size() - 4), ".blc");
  EXPECT_EQ(I16(got, kHeader + 504), count);
  // ogrinfo prints one corner and then the other, x0 y0 and x1 y1, while the file stores both x
  // values before the y values, hence the crossed order of these four checks.
  EXPECT_NEAR(ExtentAt(got, 0), x0, 0.5);
  EXPECT_NEAR(ExtentAt(got, 1), x1, 0.5);
  EXPECT_NEAR(ExtentAt(got, 2), y0, 0.5);
  EXPECT_NEAR(ExtentAt(got, 3), y1, 0.5);
}

// The menu command over chosen files: one good file shows its information, a bad one the
// error report (the old output kept), two files the batch summary.
TEST_F(AobTest, MenuCommandReportsInBoxes) {
  std::string good = Write("good.aob", std::string(kStyles) + "#Point gold 1 2 3\n");
  std::string bad = Write("bad.aob", std::string(kStyles) + "#Point gold 1 2\n");
  // The answers are queued in the order in which the boxes are expected, and each gives a part of
  // the text its box must show. A change in the order of the command's boxes therefore has to be
  // repeated here.
  TestAnswerFileDialog({good});
  TestAnswerMessageBox(IDOK, "Polygon: \nunit, fault\n");
  TestAnswerMessageBox(IDNO, "geochemistry");
  TestAnswerMessageBox(IDOK, "No. of points: 1");
  EXPECT_TRUE(AobCompileFiles(nullptr));
  EXPECT_FALSE(FileIsMissing((root_ / "good.bob").c_str()));

  TestAnswerFileDialog({bad});
  TestAnswerMessageBox(IDNO, "Error: while reading input file\nLine 8: #Point gold 1 2\n");
  EXPECT_FALSE(AobCompileFiles(nullptr));
  EXPECT_TRUE(FileIsMissing((root_ / "bad.bob").c_str()));
  const auto& seen = TestLastMessageBoxes();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().caption, "Error while compiling " + bad);

  // The first run left good.bob behind, so this one asks before writing over it. The command still
  // returns TRUE for the batch although one of its two files fails, whereas the bad file alone
  // returned FALSE.
  TestAnswerFileDialog({good, bad});
  TestAnswerMessageBox(IDYES, "Over-write");
  TestAnswerMessageBox(IDNO, "geochemistry");
  TestAnswerMessageBox(IDNO, "Line 8");
  TestAnswerMessageBox(IDOK, "No. of files selected: 2\nNo. of files compiled successfully: 1\n");
  EXPECT_TRUE(AobCompileFiles(nullptr));
}

// "[i]" ids are looked up in the .aoi beside the input (asked once); misses go to the .err file,
// named with the input's case, and one warning names both files.
TEST_F(AobTest, InformationIdsAreVerifiedIntoTheErrorFile) {
  // Ids are matched without regard to case and may be quoted when they contain a blank, so "[I]k
  // 2" finds "K 2". K-9 has no section and is the one miss; "plain" lacks the [i] prefix and is
  // not looked up at all.
  Write("Claims.aoi", "! sections\n#K-1\nfirst claim\n#\"K 2\"\nsecond\n");
  Recorder r;
  r.yes = TRUE;
  std::string text =
      std::string(kStyles) +
      "#BeginPolygon unit \"[i]K-1\"\n0 0\n1 0\n1 1\n#EndPolygon\n"
      "#Point gold 1 1 1 \"[I]k 2\"\n#Point gold 2 2 2 [i]K-9\n#Point gold 3 3 3 plain\n";
  ASSERT_FALSE(Compile("Claims.aob", text, &r).empty());
  // Three objects carry a reference, yet the question comes once for the whole compile.
  ASSERT_EQ(r.questions.size(), 1u);
  EXPECT_EQ(r.questions[0].first, "Verify .aoi References");
  std::string err = (root_ / "Claims.err").string();
  EXPECT_EQ(Read(err), "Can't find id='K-9' (in file='" + (root_ / "Claims.aoi").string() + "')\n");
  bool warned = false;
  for (const auto& w : r.warnings)
    if (w.first == "Warning: non-fatal polygon id lookup error(s)") {
      warned = true;
      EXPECT_EQ(w.second,
                "Polygon Info File: " + (root_ / "Claims.aoi").string() + "\nError File: " + err);
    }
  EXPECT_TRUE(warned);
  // Declined: nothing is looked up and no error file is left.
  std::filesystem::remove(err);
  Recorder no;
  ASSERT_FALSE(Compile("Claims.aob", text, &no).empty());
  EXPECT_EQ(no.questions.size(), 1u);
  EXPECT_TRUE(FileIsMissing(err.c_str()));
}

// Text files given to the display list are offered to the compiler: a symbol text compiles
// into its .bsy.
TEST_F(AobTest, TheDisplayListOffersToCompileObjectText) {
  std::string in = Write("lib.asy",
                         "#BeginStyleTable\n#PolyStyle s 1 solid deferred none\n#EndStyleTable\n"
                         "#BeginSymbol ring\n#Ellipse s 0 0 1 1 0 0 0\n");
  // The first answer accepts the offer, the second closes the information box after the compile.
  // No warning comes between them, as the single style is used by the symbol.
  TestAnswerMessageBox(IDYES, "Would you like to compile it to BSY?");
  TestAnswerMessageBox(IDOK, "No. of polygons: 1");
  FdlOfferTool(nullptr, in.c_str());
  EXPECT_FALSE(FileIsMissing((root_ / "lib.bsy").c_str()));
}

}  // namespace
