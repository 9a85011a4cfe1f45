// Runs the projection engine over the expected-value tables made with PROJ's cs2cs
// (tests/data/proj/*.txt, written by make_tables.py there), forward and inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "library/projection/proj_engine.h"

namespace {

// Largest absolute differences since the last Report, both in metres: inverse results are degrees,
// but Item turns their differences into ground distances before they are compared.
struct Worst {
  double fwd = 0, inv = 0;
};

class OracleTable {
 public:
  explicit OracleTable(const std::string& name) : name_(name) {}

  void Run() {
    std::string path = std::string(KESTROV_TEST_DATA) + "/proj/" + name_ + ".txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      if (line.empty() || line[0] == '#') continue;
      SCOPED_TRACE(name_ + ".txt:" + std::to_string(lineNo) + ": " + line);
      Item(line);
    }
    EXPECT_GT(rows_, 0) << path;
    Report();
  }

 private:
  // Handles one table line. Lines build on those before: "text" sets up the engine and "tolerance"
  // the limits for the rows that follow. A failed ASSERT here leaves this call alone, so Run
  // carries on with the next line.
  void Item(const std::string& line) {
    std::istringstream s(line);
    // The tables write decimals with a point, whatever the global locale is.
    s.imbue(std::locale::classic());
    std::string word;
    s >> word;
    if (word == "text") {
      // Must come before text_ is replaced, because it prints the finished section under its old
      // name; Run reports the last section.
      Report();
      s >> text_;
      ready_ = ProjEngParse(&eng_, text_.c_str()) == 1;
      EXPECT_TRUE(ready_) << text_;
    } else if (word == "tolerance") {
      // Both limits are in metres and stay in force across "text" lines until another tolerance
      // line changes them.
      s >> tolM_ >> tolInv_;
    } else if (word == "fwd" || word == "inv") {
      double in1, in2, out1 = 0, out2 = 0, got1 = 0, got2 = 0;
      std::string e1, e2;
      s >> in1 >> in2 >> e1 >> e2;
      // Rows after a definition that failed to parse fail here, before they are counted or reach
      // the engine.
      ASSERT_TRUE(s && ready_);
      ++rows_;
      bool fwd = word == "fwd";
      BOOL defined = fwd ? ProjEngForward(&eng_, in1, in2, &got1, &got2)
                         : ProjEngInverse(&eng_, in1, in2, &got1, &got2);
      // "*": PROJ reports the point outside the projection, and so must the engine.
      if (e1 == "*") {
        ++undefined_;
        EXPECT_FALSE(defined) << got1 << " " << got2;
        EXPECT_EQ(got1, HUGE_VAL);
        EXPECT_EQ(got2, HUGE_VAL);
        return;
      }
      ASSERT_TRUE(defined);
      out1 = Number(e1), out2 = Number(e2);
      if (fwd) {
        Check(got1, got2, out1, out2, tolM_, &worst_.fwd);
      } else {
        // Longitudes on either side of 180 degrees are the same meridian.
        if (std::fabs(got1 - out1) > 359) got1 += got1 < out1 ? 360 : -360;
        // Differences on the ground: metres along the meridian and the parallel.
        double metresPerDeg = 6371000 * M_PI / 180;
        // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it counts
        // half as much as a degree of latitude. One degree of latitude is about 111195 m, so 0.001
        // m is about 9e-9 degrees.
        double de = (got1 - out1) * metresPerDeg * std::cos(out2 * M_PI / 180);
        double dn = (got2 - out2) * metresPerDeg;
        Check(de, dn, 0, 0, tolInv_, &worst_.inv);
      }
    } else if (word != "oracle") {
      ADD_FAILURE() << "unknown table line";
    }
  }

  static double Number(const std::string& text) {
    std::istringstream s(text);
    s.imbue(std::locale::classic());
    double v = 0;
    s >> v;
    EXPECT_TRUE(s) << text;
    return v;
  }

  // The two axes are held to the tolerance separately. A NaN fails EXPECT_NEAR but leaves no trace
  // in the worst value, as fmax passes over NaN.
  static void Check(double x, double y, double ex, double ey, double tol, double* worst) {
    EXPECT_NEAR(x, ex, tol);
    EXPECT_NEAR(y, ey, tol);
    *worst = std::fmax(*worst, std::fmax(std::fabs(x - ex), std::fabs(y - ey)));
  }

  // The largest differences of the section just read, for the record of the test run.
  void Report() {
    if (!text_.empty())
      std::printf("  %-78s fwd %.2e m  inv %.2e m  undefined %d\n", text_.c_str(), worst_.fwd,
                  worst_.inv, undefined_);
    // The next section starts from zero, while rows_ runs on, since Run checks it for the whole
    // table.
    worst_ = Worst();
    undefined_ = 0;
  }

  std::string name_, text_;
  ProjEngine eng_;
  bool ready_ = false;
  double tolM_ = 0.001, tolInv_ = 0.001;
  int rows_ = 0, undefined_ = 0;
  Worst worst_;
};

class ProjOracle : public testing::TestWithParam<const char*> {};

TEST_P(ProjOracle, AgreesWithProj) { OracleTable(GetParam()).Run(); }

INSTANTIATE_TEST_SUITE_P(Tables, ProjOracle,
                         testing::Values("utm", "tmerc", "stm", "lcc", "laea", "vandg", "aeqd",
                                         "aea"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Becomes part of the test's name, so table names must keep to letters,
                           // digits and underscores.
                           return std::string(info.param);
                         });

}  // namespace
