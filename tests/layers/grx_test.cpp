// The grid layer's description and values: every storage corner, order and byte order against
// GDAL reading the same bytes through a VRT, cells at their edges, the load-error table, the
// size checks, the range written back once and only when whole, the keys written as text that
// reads back exactly, the information box.
#include "layers/grx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/program.h"
#include "layers/fdl.h"
#include "layers/grx_private.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_tree.h"

namespace {

const std::string kData = std::string(KESTROV_TEST_DATA) + "/grx/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// GDAL's values at world points of a raster ("x y" lines), through gdallocationinfo.
std::vector<double> GdalValues(const std::string& folder, const std::string& vrt,
                               const std::vector<std::pair<double, double>>& points) {
  const std::string in = folder + "/points.txt";
  std::ofstream out(in);
  out.precision(12);
  for (auto [x, y] : points) out << x << " " << y << "\n";
  out.close();
  ToolRun run = RunOutsideTool({"gdallocationinfo", "-valonly", "-geoloc", vrt}, in);
  EXPECT_TRUE(run.ok) << vrt;
  std::vector<double> values;
  std::istringstream words(run.out);
  for (double v; words >> v;) values.push_back(v);
  return values;
}

class GrxTest : public TempTreeTest {
 protected:
  GrxTest() : TempTreeTest("grx") {}
  void SetUp() override {
    TempTreeTest::SetUp();
    FdlRemoveAll();
    GrxRegisterLayerType();
    saved_ = Program().projection;
    Program().projection = ProjNew(nullptr);
  }
  void TearDown() override {
    for (FdlEntry& e : entries_) GrxFreeLayer(&e);
    FdlRemoveAll();
    ProjDelete(Program().projection, 1);
    Program().projection = saved_;
    TempTreeTest::TearDown();
  }
  // Loads a description into an entry of the test's own; null when refused.
  GridLayer* Load(const std::string& path) {
    entries_.emplace_back();
    FdlEntry& e = entries_.back();
    e.type = kFileGrx;
    e.path = path;
    return GrxLoadLayer(nullptr, &e, "", FALSE) ? GrxLayerOf(&e) : nullptr;
  }
  // A copy of a fixture in the test's folder.
  std::string Copy(const std::string& name) { return Write(name, ReadAll(kData + name)); }
  // A good one-band description over a 4 x 3 float grid (the band file written too), with the
  // changes given: "Key=" lines replace the key's line, "-Key" drops it.
  std::string Description(const std::vector<std::string>& changes, const std::string& name = "g") {
    std::vector<float> v(12);
    for (int i = 0; i < 12; ++i) v[std::size_t(i)] = float(i) * 1.5f;
    Write(name + ".bin", std::string(reinterpret_cast<const char*>(v.data()), 48));
    Copy("sixteen.rgb");
    std::vector<std::pair<std::string, std::vector<std::string>>> sections = {
        {"GridFile",
         {"FileName=" + name + ".bin", "GridStore=LL, row, 4, F, 0", "GridSize=4, 3",
          "Origin=500000, 5000000", "CellSize=10, 20", "Undefined=-9999", "Range=0, 16.5",
          "UTMZone=18"}},
        {"View", {}},
        {"Description", {"Title=Test grid"}},
        {"Display", {"Palette=sixteen.rgb", "Legend=none"}}};
    auto sectionOf = [&](const std::string& key) -> std::vector<std::string>& {
      for (const char* k : {"Palette", "Levels", "Legend"})
        if (key == k) return sections[3].second;
      for (const char* k : {"Title", "Title2", "Variable", "Parameter", "Units", "CompositeLabels"})
        if (key == k) return sections[2].second;
      return key == "subset" ? sections[1].second : sections[0].second;
    };
    for (const std::string& c : changes) {
      bool drop = c[0] == '-';
      std::string key = drop ? c.substr(1) : c.substr(0, c.find('='));
      std::vector<std::string>& lines = sectionOf(key);
      bool found = false;
      for (std::string& l : lines)
        if (l.rfind(key + "=", 0) == 0) {
          l = drop ? "" : c;
          found = true;
        }
      if (!found && !drop) lines.push_back(c);
    }
    std::string text;
    for (const auto& [section, lines] : sections) {
      text += "[" + section + "]\n";
      for (const std::string& l : lines) text += l + "\n";
    }
    return Write(name + ".grx", text);
  }

  std::vector<FdlEntry> entries_ = std::vector<FdlEntry>();
  Projection* saved_ = nullptr;

 public:
  void Reserve() { entries_.reserve(64); }
};

// Every corner, order and byte order of the fixtures reads the values GDAL reads from the same
// bytes, cell by cell, and names the cell as the map sees it.
TEST_F(GrxTest, EveryStorageFormReadsWhatGdalReads) {
  Reserve();
  std::vector<std::string> names;
  for (const char* corner : {"ll", "lr", "ur", "ul"})
    for (const char* order : {"row", "col"})
      for (const char* bytes : {"lsb", "msb"})
        names.push_back(std::string(corner) + "_" + order + "_" + bytes);
  names.push_back("interleaved");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    GridLayer* g = Load(kData + name + ".grx");
    ASSERT_NE(g, nullptr);
    std::vector<std::pair<double, double>> points;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 5; ++c) points.emplace_back(500000 + 100 * c + 50, 5000000 + 50 * r + 25);
    std::vector<double> expected = GdalValues(root_.string(), kData + name + ".vrt", points);
    ASSERT_EQ(expected.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      int column, row;
      float value;
      BOOL undefined;
      ASSERT_TRUE(GrxGetValueAt(*g, float(points[i].first), float(points[i].second), &column, &row,
                                &value, &undefined));
      EXPECT_EQ(value, expected[i]) << "cell " << i;
      EXPECT_EQ(column, int(i % 5));
      EXPECT_EQ(row, int(i / 5));
      EXPECT_FALSE(undefined);
    }
  }
}

// Cells are half-open: the west and south edges belong to the grid, the east and north edges
// do not; nothing outside is read.
TEST_F(GrxTest, CellsAreHalfOpenAtTheEdges) {
  GridLayer* g = Load(kData + "ll_row_lsb.grx");
  ASSERT_NE(g, nullptr);
  struct Case {
    float x, y;
    int column, row;
    float value;
  } cases[] = {
      {500000, 5000000, 0, 0, -2000},       // the south-west corner
      {500499.9f, 5000149.5f, 4, 2, 2200},  // just inside the north-east corner
      {500500, 5000075, -1, -1, 0},         // on the east edge
      {500250, 5000150, -1, -1, 0},         // on the north edge
      {499999.9f, 5000075, -1, -1, 0},      // just west
      {500250, 4999999.5f, -1, -1, 0},      // just south
      {1e30f, 5000075, -1, -1, 0},          // far away
  };
  for (const Case& c : cases) {
    int column, row;
    float value;
    BOOL undefined;
    GrxGetValueAt(*g, c.x, c.y, &column, &row, &value, &undefined);
    EXPECT_EQ(column, c.column) << c.x << " " << c.y;
    EXPECT_EQ(row, c.row) << c.x << " " << c.y;
    EXPECT_EQ(value, c.value) << c.x << " " << c.y;
  }
  float fc, fr;
  EXPECT_TRUE(GrxWorldToCell(*g, 500250, 5000075, &fc, &fr));
  EXPECT_FLOAT_EQ(fc, 2.5f);
  EXPECT_FLOAT_EQ(fr, 1.5f);
}

// The undefined value is recognised within 2^-23, and a transform leaves it alone.
TEST_F(GrxTest, TheTransformSparesTheUndefinedValue) {
  std::vector<float> v = {1, -9999, -9999.00000001f, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::string path = Description({"Transform=2, 100", "Range=0, 200"});
  Write("g.bin", std::string(reinterpret_cast<const char*>(v.data()), 48));
  GridLayer* g = Load(path);
  ASSERT_NE(g, nullptr);
  int column, row;
  float value;
  BOOL undefined;
  GrxGetValueAt(*g, 500005, 5000010, &column, &row, &value, &undefined);
  EXPECT_EQ(value, 102);
  EXPECT_FALSE(undefined);
  for (float x : {500015.f, 500025.f}) {
    GrxGetValueAt(*g, x, 5000010, &column, &row, &value, &undefined);
    EXPECT_EQ(value, -9999) << x;
    EXPECT_TRUE(undefined) << x;
  }
}

// A damaged description is refused with the box that names the key (or the reason), then
// "Please check the GRX file format"; nothing is written into it.
TEST_F(GrxTest, DamagedDescriptionsAreRefusedWithTheirMessages) {
  Reserve();
  struct Case {
    std::vector<std::string> changes;
    const char* caption;  // of the first box
    const char* text;     // part of its text
  } cases[] = {
      {{"Composite=rgb a.bin b.bin c.bin"},
       "Error Reading File ",
       "entry 'FileName/Composite' of section [GridFile]:\n<<<conflicting entries in file>>>"},
      {{"-FileName"},
       "Error Reading File ",
       "entry 'FileName or Composite' of section [GridFile]:\n<<<entry is missing from file>>>"},
      {{"-FileName", "Composite=rgb g.bin g.bin"}, "Error Reading File ", "rgb g.bin g.bin"},
      {{"-FileName", "Composite=hsv g.bin g.bin g.bin"},
       "Error Reading File ",
       "unrecognized colour model 'hsv'"},
      {{"FileName=missing.bin"}, "", "can't find input grid file"},
      {{"-GridStore"}, "Error Reading File ", "entry 'GridStore'"},
      {{"GridStore=LL, row, 4, F"}, "Error Reading File ", "LL, row, 4, F"},
      {{"GridStore=XX, row, 4, F, 0"},
       "Invalid Value for GridStore",
       "See on-line help for GRX file syntax"},
      {{"GridStore=LL, diagonal, 4, F, 0"}, "Invalid Value for GridStore", ""},
      {{"GridStore=LL, row, -4, F, 0"}, "Invalid Value for GridStore", ""},
      {{"GridStore=LL, row, 2, F, 0"}, "Invalid Value for GridStore", ""},
      {{"GridStore=LL, row, 3, U, 0"}, "Invalid Value for GridStore", ""},
      {{"GridStore=LL, row, 4, F, -2"}, "Invalid Value for GridStore", ""},
      {{"Band=2 1"}, "Error Reading File ", "entry 'Band'"},
      {{"-GridSize"}, "Error Reading File ", "entry 'GridSize'"},
      {{"GridSize=4"}, "Error Reading File ", "entry 'GridSize'"},
      {{"GridSize=0, 3"}, "Invalid grid dimensions", "0 columns X 3 rows"},
      {{"GridSize=40000, 3"}, "Error Reading File ", "entry 'GridSize'"},
      {{"-Origin"}, "", "\"Origin\" and \"CellSize\""},
      {{"Origin=500000, north"}, "Error Reading File ", "entry 'Origin'"},
      {{"CellSize=0, 20"}, "Error Reading File ", "entry 'CellSize'"},
      {{"CellSize=-10, 20"}, "Error Reading File ", "entry 'CellSize'"},
      {{"CellSize=nan, 20"}, "Error Reading File ", "entry 'CellSize'"},
      {{"CellSize=1e40, 20"}, "Error Reading File ", "entry 'CellSize'"},
      {{"-Undefined"}, "Error Reading File ", "entry 'Undefined'"},
      {{"Transform=2"}, "Error Reading File ", "entry 'Transform'"},
      {{"Range=5"}, "Error Reading File ", "entry 'Range'"},
      {{"Range=5, 1"}, "Error Reading File ", "entry 'Range'"},
      {{"UTMZone=61"}, "Error Reading File ", "entry 'UTMZone'"},
      {{"-UTMZone"}, "Error Reading File ", "entry 'Projection'"},
      {{"-UTMZone", "Projection=#LongLat"},
       "Error in projection settings",
       "Geographic co-ordinates are not supported\nin .grx files"},
      {{"-UTMZone", "Projection=geographic"}, "Error in projection settings", ""},
      {{"-UTMZone", "Projection=proj=nonsense"}, "Error Reading File ", "entry 'Projection'"},
      {{"subset=1 2 3"}, "Error Reading File ", "entry 'subset'"},
      {{"-Palette"}, "Error Reading File ", "entry 'Palette'"},
      {{"Palette=nowhere.rgb"}, "", "can't find input palette file"},
      {{"Levels=nowhere.lvl"}, "", "can't find input levels file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes[0]);
    std::string name = "d" + std::to_string(n++);
    std::string path = Description(c.changes, name);
    const std::string before = ReadAll(path);
    TestClearAnswers();
    TestAnswerMessageBox(IDOK);
    TestAnswerMessageBox(IDOK);
    EXPECT_EQ(Load(path), nullptr);
    const auto& boxes = TestLastMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    if (*c.caption) {
      EXPECT_EQ(boxes[0].caption.rfind(c.caption, 0), 0u) << boxes[0].caption;
    }
    EXPECT_NE(boxes[0].text.find(c.text), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].caption, "Error in GRX description file");
    EXPECT_EQ(boxes[1].text, "Please check the GRX file format");
    EXPECT_EQ(ReadAll(path), before);
  }
}

// Every line of a good description dropped, doubled or garbled: the grid loads with cells of a
// size, or is refused with its boxes and the file left as it was (a dropped "Range" is found
// and written).
TEST_F(GrxTest, EveryLineDroppedDoubledOrGarbledLoadsOrIsRefusedCleanly) {
  TestSetFailureHandler([](const std::string&) {});
  Reserve();
  const std::string good = ReadAll(Description({}));
  std::vector<std::string> lines;
  std::istringstream in(good);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  int loaded = 0, refused = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (int how = 0; how < 3; ++how) {
      std::string text;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (j != i) {
          text += lines[j] + "\n";
        } else if (how == 1) {
          text += lines[j] + "\n" + lines[j] + "\n";
        } else if (how == 2) {
          std::size_t eq = lines[j].find('=');
          text += (eq == std::string::npos ? "[G#rb!" : lines[j].substr(0, eq + 1) + "#x!,") +
                  std::string("\n");
        }
      }
      SCOPED_TRACE(text);
      const std::string path = Write("m.grx", text);
      TestClearAnswers();
      GridLayer* g = Load(path);
      if (!g) {
        ++refused;
        EXPECT_EQ(ReadAll(path), text);
        ASSERT_FALSE(TestLastMessageBoxes().empty());
        EXPECT_EQ(TestLastMessageBoxes().back().caption, "Error in GRX description file");
        continue;
      }
      ++loaded;
      EXPECT_GT(g->cellSize[0], 0);
      EXPECT_GT(g->cellSize[1], 0);
      EXPECT_LE(g->range[0], g->range[1]);
      int column, row;
      float value;
      BOOL undefined;
      GrxGetValueAt(*g, 500015, 5000030, &column, &row, &value, &undefined);
    }
  TestSetFailureHandler(nullptr);
  TestClearAnswers();
  EXPECT_GT(loaded, 10);
  EXPECT_GT(refused, 10);
}

// A band file cut at every line loads with a warning; the values of the lines it holds are
// read, the others are not.
TEST_F(GrxTest, ABandFileCutAtEveryLineReadsWhatItHolds) {
  std::string path = Description({});
  const std::string band = ReadAll((root_ / "g.bin").string());
  for (int kept = 0; kept < 3; ++kept) {
    SCOPED_TRACE(kept);
    Write("g.bin", band.substr(0, std::size_t(kept) * 16));
    TestAnswerMessageBox(IDOK, "but actual size=" + std::to_string(kept * 16) + " bytes)");
    GridLayer* g = Load(path);
    ASSERT_NE(g, nullptr);
    for (int r = 0; r < 3; ++r) {
      int column, row;
      float value;
      BOOL undefined;
      EXPECT_EQ(GrxGetValueAt(*g, 500035, 5000010 + 20 * r, &column, &row, &value, &undefined),
                r < kept);
      if (r < kept) {
        EXPECT_EQ(value, (r * 4 + 3) * 1.5f);
      }
    }
  }
}

// A band file larger than said asks (Cancel is the default and refuses); a smaller one only
// warns, and its missing values are not read.
TEST_F(GrxTest, BandFilesOfAnotherSizeAskOrWarn) {
  std::string path = Description({});
  std::string band = ReadAll((root_ / "g.bin").string());
  Write("g.bin", band + std::string(100, '\0'));
  TestAnswerMessageBox(IDCANCEL,
                       "Expected 1 band of 4 columns X 3 rows of 4-byte data\n+ 0 bytes "
                       "of header (48 bytes), but actual size=148 bytes)\nThe file MAY "
                       "include padding in the last block\nContinue anyway ? ");
  TestAnswerMessageBox(IDOK, "Please check the GRX file format");
  EXPECT_EQ(Load(path), nullptr);
  EXPECT_EQ(TestLastMessageBoxes()[0].caption, "Grid dimensions do not match grid size");
  EXPECT_NE(TestLastMessageBoxes()[0].style & MB_DEFBUTTON2, 0u);
  TestAnswerMessageBox(IDOK, "actual size=148 bytes)");
  EXPECT_NE(Load(path), nullptr);

  Write("g.bin", band.substr(0, 40));
  TestAnswerMessageBox(IDOK, "(48 bytes), but actual size=40 bytes)");
  GridLayer* g = Load(path);
  ASSERT_NE(g, nullptr);
  int column, row;
  float value;
  BOOL undefined;
  EXPECT_TRUE(GrxGetValueAt(*g, 500005, 5000045, &column, &row, &value, &undefined));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(GrxGetValueAt(*g, 500035, 5000045, &column, &row, &value, &undefined));
  EXPECT_EQ(column, -1);
}

// A grid without "Range" is scanned once and the range written; the next load reads it. The
// numbers agree with numpy's over the same file.
TEST_F(GrxTest, TheRangeIsScannedOnceAndWrittenWhole) {
  Copy("scan.bin");
  std::string path = Description({"FileName=scan.bin", "GridSize=30, 40", "-Range"}, "s");
  std::istringstream expected(ReadAll(kData + "scan_expected.txt"));
  std::string word;
  double low, high;
  expected >> word >> low >> word >> high;
  GridLayer* g = Load(path);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->range[0], float(low));
  EXPECT_EQ(g->range[1], float(high));
  const std::string written = ReadAll(path);
  EXPECT_NE(written.find("Range="), std::string::npos);
  EXPECT_NE(written.find("Title=Test grid"), std::string::npos);  // the rest is kept
  // Read back to the same floats.
  GridLayer* again = Load(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->range[0], g->range[0]);
  EXPECT_EQ(again->range[1], g->range[1]);
  EXPECT_EQ(ReadAll(path), written);
}

// A band with no defined value has no range: nothing is written, the load fails saying so.
// On a read-only description the range found is kept for the session, and the user told.
TEST_F(GrxTest, ARangeIsNeverWrittenEmptyAndAReadOnlyFileKeepsItInMemory) {
  std::vector<float> v(12, -9999);
  std::string path = Description({"-Range"});
  Write("g.bin", std::string(reinterpret_cast<const char*>(v.data()), 48));
  const std::string before = ReadAll(path);
  TestAnswerMessageBox(IDOK, "couldn't get [min,max] range");
  TestAnswerMessageBox(IDOK, "Please check the GRX file format");
  EXPECT_EQ(Load(path), nullptr);
  EXPECT_EQ(ReadAll(path), before);

  path = Description({"-Range"}, "ro");
  chmod(path.c_str(), 0444);
  TestAnswerMessageBox(IDOK, "kept for this session only");
  GridLayer* g = Load(path);
  chmod(path.c_str(), 0644);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->range[0], 0);
  EXPECT_EQ(g->range[1], 16.5f);
  EXPECT_EQ(ReadAll(path).find("Range="), std::string::npos);
}

// Origin and cell size are written so that they read back to the same floats: a UTM northing
// keeps its metres.
TEST_F(GrxTest, OriginKeysReadBackExactly) {
  std::string path = Description({});
  float origin[2] = {460762.94f, 5010627.02f}, cell[2] = {12.345678f, 0.1f};
  ASSERT_TRUE(GrxOriginKeys(path.c_str(), origin, cell, FALSE));
  float o[2], c[2];
  ASSERT_TRUE(GrxOriginKeys(path.c_str(), o, c, TRUE));
  EXPECT_EQ(o[0], origin[0]);
  EXPECT_EQ(o[1], origin[1]);
  EXPECT_EQ(c[0], cell[0]);
  EXPECT_EQ(c[1], cell[1]);
  float bad[2] = {0, 10};
  EXPECT_FALSE(GrxOriginKeys(path.c_str(), origin, bad, FALSE));
  GridLayer* g = Load(path);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->origin[1], origin[1]);
}

// Composite images: the model, its inversion for the legend, absent bands, labels whose
// outer quotes the profile service took, and the keys that do not apply.
TEST_F(GrxTest, CompositeImagesReadTheirBandsAndLabels) {
  std::string path = Description({"-FileName", "Composite=-rgb g.bin none \"\"",
                                  "CompositeLabels=\"Red band\" \"Green\" \"Blue\"", "-Range"});
  TestAnswerMessageBox(IDOK,
                       "This entry is ignored for composite images\n\n[Display]\nPalette=...");
  GridLayer* g = Load(path);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->fileCount, 3);
  EXPECT_EQ(g->colourModel, 0);
  EXPECT_EQ(g->legendModel, 1);
  EXPECT_EQ(g->colourCount, 0);
  EXPECT_EQ(g->lastBand, 0);
  EXPECT_FALSE(GrxHasThreeBands(*g));
  EXPECT_STREQ(g->compositeLabels[0], "Red band");
  EXPECT_STREQ(g->compositeLabels[1], "Green");
  EXPECT_STREQ(g->compositeLabels[2], "Blue");
  EXPECT_STREQ(g->bandFiles[1], "none");
  EXPECT_STREQ(g->bandFiles[2], "");

  for (const char* labels : {"a b c", "\"a b\" c \"d e\"", "x"}) {
    std::vector<std::string> split = grx::SplitLabels(labels);
    EXPECT_FALSE(split.empty()) << labels;
  }
  EXPECT_EQ(grx::SplitLabels("\"a b\" c \"d e\"")[2], "d e");
  EXPECT_EQ(grx::SplitLabels("a \"b c\" d")[1], "b c");
}

// A value found through an "@" reference names files beside the file that holds it.
TEST_F(GrxTest, NamesFoundThroughReferencesLieBesideTheirFile) {
  Description({});
  std::string band = ReadAll((root_ / "g.bin").string());
  std::filesystem::remove(root_ / "g.bin");
  Write("shared/g.bin", band);
  Write("shared/sixteen.rgb", ReadAll(kData + "sixteen.rgb"));
  std::filesystem::remove(root_ / "sixteen.rgb");
  Write("shared/common.ini", "[GridFile]\nFileName=g.bin\n[Display]\nPalette=sixteen.rgb\n");
  std::string path = Description({"FileName=@shared/common.ini", "Palette=@shared/common.ini"});
  std::filesystem::remove(root_ / "g.bin");
  std::filesystem::remove(root_ / "sixteen.rgb");
  GridLayer* g = Load(path);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(std::string(g->bandFiles[0]), (root_ / "shared/g.bin").string());
  EXPECT_EQ(std::string(g->paletteFile), (root_ / "shared/sixteen.rgb").string());
}

// "Legend" gives the legend's mode, or a picture beside the description; a hidden entry's
// legend starts hidden. A southern UTM zone is taken.
TEST_F(GrxTest, TheLegendKeyAndTheEntrysVisibility) {
  Reserve();
  Write("pic.bmp", ReadAll(std::string(KESTROV_TEST_DATA) + "/bmp/depth24.bmp"));
  struct Case {
    const char* legend;
    BOOL shown;
    int mode;
    bool picture;
  } cases[] = {
      {"Legend=show", TRUE, 1, false},    {"Legend=show", FALSE, 0, false},
      {"Legend=HIDE", TRUE, 0, false},    {"Legend=none", TRUE, -1, false},
      {"Legend=none", FALSE, -1, false},  {"Legend=pic.bmp", TRUE, 1, true},
      {"Legend=pic.bmp", FALSE, 0, true}, {"Legend=missing.bmp", TRUE, 1, false},
      {"-Legend", TRUE, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.legend) + (c.shown ? " shown" : " hidden"));
    std::string path = Description({c.legend, "UTMZone=-20"});
    entries_.emplace_back();
    FdlEntry& e = entries_.back();
    e.type = kFileGrx;
    e.path = path;
    e.shown = std::int16_t(c.shown);
    TestClearAnswers();
    ASSERT_TRUE(GrxLoadLayer(nullptr, &e, "", FALSE));
    const GridLayer* g = GrxLayerOf(&e);
    EXPECT_EQ(g->legendMode, c.mode);
    EXPECT_EQ(g->legendPicture != nullptr, c.picture);
    EXPECT_STREQ(g->projection, "proj=utm,ellps=clrk66,zone=-20");
  }
}

// The information box, extent and title of an "UR" grid.
TEST_F(GrxTest, InformationExtentAndTitle) {
  GridLayer* g = Load(kData + "ur_col_msb.grx");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GrxInfoText(*g),
            "Title: Case UR col -2\nVariable: \nGrid File: " + kData +
                "ur_col_msb.bin\nLevel File: <none>\nPalette File: " + kData +
                "sixteen.rgb\nNo. of Colours: 16\nProjection: proj=utm,ellps=clrk66,zone=18\n"
                "Data type: signed 16-bit integer\nGrid Size: 5 X 3\nCell Size: 100 X 50 (m)\n"
                "Data Undefined: -32768\nData Range: [-2000 , 2200]\nGrid Origin: [500500 , "
                "5000150] (UR)\nBand: 1 of 1\nByte Order: Motorola (must be swapped)");
  WorldRect e;
  GrxGetGridExtent(*g, &e);
  EXPECT_EQ(e.xmin, 500000);
  EXPECT_EQ(e.xmax, 500500);
  EXPECT_EQ(e.ymin, 5000000);
  EXPECT_EQ(e.ymax, 5000150);
  EXPECT_EQ(g->lowerLeft[0], 500000);
  EXPECT_EQ(g->lowerLeft[1], 5000000);
  EXPECT_STREQ(GrxGetTitle(&entries_.back()), "Case UR col -2");
}

// The grid listed through the display list; removing it after the colours changed asks, and
// writes the palette beside the other keys.
TEST_F(GrxTest, ListedThenReleasedWithChangedColours) {
  std::string path = Description({});
  ASSERT_TRUE(FdlAddFile(nullptr, path.c_str(), "", FALSE, 0));
  FdlEntry* e = FdlGetEntry(FdlFindGridLayer());
  ASSERT_NE(e, nullptr);
  WorldRect extent;
  ASSERT_TRUE(FdlGetExtent(e, &extent));
  EXPECT_EQ(extent.xmax, 500040);
  EXPECT_EQ(FdlAskEntry(e, FdlAsk::SingleBand, 0), 1);
  EXPECT_EQ(FdlAskEntry(e, FdlAsk::LegendMode, 0), -1);
  std::snprintf(GrxLayerOf(e)->paletteFile, kGrxPathSize, "%s", (root_ / "other.rgb").c_str());
  e->firstChanged = 1;
  TestAnswerMessageBox(IDYES, "Save changes to g.grx ?");
  RemoveFile(FdlFindGridLayer());
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("Palette=" + (root_ / "other.rgb").string()), std::string::npos) << text;
  EXPECT_NE(text.find("Origin=500000, 5000000"), std::string::npos);
}

}  // namespace
