// The build's sample grid: the sample list opens it under the survey without a question, it
// holds the field of the survey's sources where the survey flew and nothing elsewhere, and
// opening it writes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/startup/program.h"
#include "layers/fdl.h"
#include "layers/grx.h"
#include "library/projection.h"
#include "platform/testing/answers.h"
#include "samples/demo_model.h"
#include "survey_lines/sld_layer_type.h"

namespace {

const std::string kSamples = KESTROV_SAMPLES_DIR;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GridSample, TheSampleListOpensTheGridUnderTheSurvey) {
  TestClearAnswers();
  FdlRemoveAll();
  GrxRegisterLayerType();
  SldRegisterLayerType();
  Projection* saved = Program().projection;
  Program().projection = ProjNew(nullptr);
  const std::string grx = kSamples + "/demo_grid.grx";
  const std::string before = ReadAll(grx);
  ASSERT_EQ(FdlReadListFile(nullptr, (kSamples + "/demo.fdl").c_str()), 1);
  EXPECT_TRUE(TestLastMessageBoxes().empty());
  ASSERT_EQ(FdlGetCount(), 3);
  EXPECT_EQ(FdlGetEntry(1)->type, kFileGrx);  // first, so drawn under the lines
  EXPECT_EQ(FdlGetEntry(2)->type, kFileSld);
  const GridLayer* g = GrxListedLayer();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->columns, 300);
  EXPECT_EQ(g->rows, 250);
  EXPECT_EQ(g->colourCount, 32);
  for (int i = 1; i < 31; ++i) EXPECT_LT(g->levels[i - 1], g->levels[i]);
  EXPECT_LT(g->range[0], g->levels[0]);
  EXPECT_GT(g->range[1], g->levels[30]);

  // Over the strongest source the field is its anomaly on the regional; outside the flown
  // area there is nothing.
  const demo::Survey survey;
  const demo::Source& s = survey.sources[1];
  int column, row;
  float value;
  BOOL undefined;
  ASSERT_TRUE(GrxGetValueAt(*g, float(s.east), float(s.north), &column, &row, &value, &undefined));
  EXPECT_FALSE(undefined);
  const double e = g->origin[0] + (column + 0.5) * 50, n = g->origin[1] + (row + 0.5) * 50;
  EXPECT_NEAR(
      value,
      57230 + 0.0021 * (n - demo::kNorth0) - 0.0008 * (e - demo::kEast0) + survey.Anomaly(e, n, 80),
      0.01);
  ASSERT_TRUE(GrxGetValueAt(*g, float(demo::kEast0 - 1000), float(demo::kNorth0), &column, &row,
                            &value, &undefined));
  EXPECT_TRUE(undefined);
  FdlRemoveAll();
  EXPECT_EQ(ReadAll(grx), before);
  EXPECT_EQ(TestPendingAnswers(), 0);
  ProjDelete(Program().projection, 1);
  Program().projection = saved;
}

}  // namespace
