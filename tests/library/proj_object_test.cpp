// The projection object: texts and their normalisation, the automatic choice, agreement of
// a new file's projection with the map's (with the user's answer), and the transforms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "library/geometry.h"
#include "library/projection.h"
#include "platform/msgbox.h"
#include "platform/testing/answers.h"

namespace {

class ProjObject : public testing::Test {
 protected:
  void SetUp() override {
    TestClearAnswers();
    ProjNew(&proj_);
  }
  void TearDown() override {
    EXPECT_EQ(TestPendingAnswers(), 0);
    ProjDelete(&proj_, 0);
  }
  void SetCurrent(const char* text) {
    char buf[kProjTextSize];
    std::strcpy(buf, text);
    ASSERT_EQ(ProjSetCurrent(&proj_, buf), 1) << text;
  }
  Projection proj_;
};

struct AutoCase {
  WorldRect box;
  const char* text;
};

TEST_F(ProjObject, MakeAutomatic) {
  const AutoCase cases[] = {
      {{60, 70, 45, 50}, "proj=tmerc,ellps=clrk66,lon_0=65W,lat_0=0"},
      {{60, 80, 40, 70}, "proj=lcc,ellps=clrk66,lon_0=70W,lat_0=0,lat_1=45N,lat_2=65N"},
      // Rounded parallels of equal size: lat_2 becomes lat_1 + 1.
      {{0, 20, -10, 10}, "proj=lcc,ellps=clrk66,lon_0=10W,lat_0=0,lat_1=7S,lat_2=6S"},
      {{-20, -10, 0, 10}, "proj=tmerc,ellps=clrk66,lon_0=15E,lat_0=0"},
      {{-170, 170, 0, 10}, "proj=lcc,ellps=clrk66,lon_0=180W,lat_0=0,lat_1=2N,lat_2=8N"},
      {{-1, 1.2f, 0, 1}, "proj=tmerc,ellps=clrk66,lon_0=0,lat_0=0"},
      // Parallels that round to the same degree are kept as they are.
      {{0, 13, 40, 40.5f}, "proj=lcc,ellps=clrk66,lon_0=7W,lat_0=0,lat_1=40.0833N,lat_2=40.4167N"},
      // No cone at a pole, and nothing to go by in an empty box: transverse Mercator.
      {{0, 20, 90, 90}, "proj=tmerc,ellps=clrk66,lon_0=10W,lat_0=0"},
      {{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX}, "proj=tmerc,ellps=clrk66,lon_0=0,lat_0=0"},
  };
  for (const AutoCase& c : cases) {
    ProjClearChanged(&proj_);
    ProjMakeAutomatic(&proj_, c.box);
    EXPECT_STREQ(ProjGetCurrent(&proj_), c.text);
    EXPECT_TRUE(proj_.automatic);
    EXPECT_TRUE(ProjIsChanged(&proj_));
    EXPECT_TRUE(StartProjection(&proj_)) << c.text;
  }
}

TEST_F(ProjObject, GeographicTextsAlwaysAgree) {
  EXPECT_EQ(ProjCheckMismatch(&proj_, "GEOGRAPHIC"), 0);
  EXPECT_EQ(ProjCheckMismatch(&proj_, " #LongLatDegrees "), 0);
  EXPECT_TRUE(ProjIsCurrentBlank(&proj_));
  SetCurrent("proj=utm,ellps=clrk66,zone=20");
  EXPECT_EQ(ProjCheckMismatch(&proj_, "geographic"), 0);
  EXPECT_STREQ(ProjGetCurrent(&proj_), "proj=utm,ellps=clrk66,zone=20");
}

TEST_F(ProjObject, FirstProjectionBecomesCurrent) {
  const char* given = "PROJ=UTM, ELLPS=CLRK66,  ZONE=20 ";
  EXPECT_EQ(ProjCheckMismatch(&proj_, given), 0);
  EXPECT_STREQ(ProjGetCurrent(&proj_), "proj=utm,ellps=clrk66,zone=20");
  EXPECT_STREQ(given, "PROJ=UTM, ELLPS=CLRK66,  ZONE=20 ");  // the caller's text is kept
  EXPECT_TRUE(ProjIsChanged(&proj_));
  // The same projection written differently raises no question.
  EXPECT_EQ(ProjCheckMismatch(&proj_, "proj=UTM ellps=clrk66 zone=20"), 0);

  ProjClearCurrent(&proj_);
  EXPECT_EQ(ProjCheckMismatch(&proj_, "proj=utm,zone=20"), 1);
  EXPECT_TRUE(ProjIsCurrentBlank(&proj_));
}

TEST_F(ProjObject, AutomaticProjectionGivesWay) {
  ProjMakeAutomatic(&proj_, WorldRect{60, 70, 45, 50});
  EXPECT_EQ(ProjCheckMismatch(&proj_, "proj=lcc,ellps=clrk66,lon_0=-95,lat_1=49,lat_2=-49"), 1);
  EXPECT_TRUE(proj_.automatic);  // an invalid text leaves the automatic one in place
  EXPECT_EQ(ProjCheckMismatch(&proj_, "proj=utm,ellps=clrk66,zone=20"), 0);
  EXPECT_STREQ(ProjGetCurrent(&proj_), "proj=utm,ellps=clrk66,zone=20");
  EXPECT_FALSE(proj_.automatic);
}

TEST_F(ProjObject, DifferentProjectionAsksTheUser) {
  SetCurrent("proj=utm,ellps=clrk66,zone=20");
  TestAnswerMessageBox(IDNO, "is not same as");
  EXPECT_EQ(ProjCheckMismatch(&proj_, "proj=utm,ellps=clrk66,zone=21"), 1);
  ASSERT_EQ(TestLastMessageBoxes().size(), 1u);
  const TestMessageBoxSeen& box = TestLastMessageBoxes()[0];
  EXPECT_EQ(box.text,
            "New: (proj=utm,ellps=clrk66,zone=21)\nis not same as\n"
            "Current: (proj=utm,ellps=clrk66,zone=20)");
  EXPECT_EQ(box.caption, "Warning: possible projection mismatch.  Continue anyway?");
  EXPECT_EQ(box.style & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(box.style & MB_DEFMASK, MB_DEFBUTTON2);
  EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONWARNING);
  TestAnswerMessageBox(IDYES);
  EXPECT_EQ(ProjCheckMismatch(&proj_, "proj=utm,ellps=clrk66,zone=21"), 0);
  EXPECT_STREQ(ProjGetCurrent(&proj_), "proj=utm,ellps=clrk66,zone=20");
}

TEST_F(ProjObject, SetCurrentNormalisesAndRefuses) {
  char text[kProjTextSize] = " proj=TMERC,ellps=intl, lon_0=75W ";
  EXPECT_EQ(ProjSetCurrent(&proj_, text), 1);
  EXPECT_STREQ(text, "proj=tmerc,ellps=intl,lon_0=75w");
  EXPECT_STREQ(ProjGetCurrent(&proj_), text);
  EXPECT_TRUE(StartProjection(&proj_));  // the lower-cased hemisphere letter still reads
  EXPECT_EQ(proj_.engine->lon0, -75);
  ProjClearChanged(&proj_);
  for (const char* bad : {"proj=utm,zone=20", "#LatLong", "geographic"}) {
    char buf[kProjTextSize];
    std::strcpy(buf, bad);
    EXPECT_EQ(ProjSetCurrent(&proj_, buf), 0) << bad;
  }
  EXPECT_FALSE(ProjIsChanged(&proj_));
  EXPECT_STREQ(ProjGetCurrent(&proj_), "proj=tmerc,ellps=intl,lon_0=75w");
}

TEST_F(ProjObject, PendingText) {
  EXPECT_EQ(ProjApplyPending(&proj_), 1);
  // Only a projection the engine can start on may wait to become current.
  EXPECT_EQ(ProjSetPending(&proj_, "geographic"), 0);
  EXPECT_EQ(ProjSetPending(&proj_, "#LongLat"), 0);
  EXPECT_EQ(ProjSetPending(&proj_, "proj=utm,zone=20"), 0);
  EXPECT_TRUE(ProjIsPendingBlank(&proj_));
  EXPECT_EQ(ProjSetPending(&proj_, "proj=utm,ellps=clrk66,zone=20"), 1);
  EXPECT_EQ(ProjSetPending(&proj_, "PROJ=UTM,ELLPS=CLRK66,ZONE=20"), 1);
  EXPECT_EQ(ProjSetPending(&proj_, "proj=utm,ellps=clrk66,zone=21"), 0);
  EXPECT_TRUE(ProjIsCurrentBlank(&proj_));
  ProjMakeAutomatic(&proj_, WorldRect{60, 70, 45, 50});
  ProjClearChanged(&proj_);
  EXPECT_EQ(ProjApplyPending(&proj_), 0);
  EXPECT_FALSE(proj_.automatic);
  EXPECT_STREQ(ProjGetCurrent(&proj_), "proj=utm,ellps=clrk66,zone=20");
  EXPECT_TRUE(ProjIsPendingBlank(&proj_));
  EXPECT_TRUE(ProjIsChanged(&proj_));
  // With a current text the user may refuse a different pending one.
  TestAnswerMessageBox(IDNO, "is not same as");
  EXPECT_EQ(ProjSetPending(&proj_, "proj=utm,ellps=clrk66,zone=22"), 0);
  EXPECT_TRUE(ProjIsPendingBlank(&proj_));
  ProjClearPending(&proj_);
}

TEST_F(ProjObject, StartFailsWithoutAProjection) {
  TestAnswerMessageBox(IDOK, "failed");
  EXPECT_FALSE(StartProjection(&proj_));
  float pairs[] = {63, 45};
  ProjTransformPairs(&proj_, kProjForward, 1, pairs);
  EXPECT_EQ(pairs[0], 63);
  EXPECT_EQ(pairs[1], 45);
}

TEST_F(ProjObject, TransformsPointsAndSkipsBreaks) {
  SetCurrent("proj=utm,ellps=clrk66,zone=20");
  ASSERT_TRUE(StartProjection(&proj_));
  const float kBreaks[][2] = {{FLT_MAX, FLT_MAX}, {FLT_MIN, FLT_MIN}, {0.2f * FLT_MAX, FLT_MAX}};
  for (int mode : {kProjForward, kProjForwardRadians, kProjInverse}) {
    // (63 W, 45 N), then the three kinds of break, then the same point again.
    float pairs[10] = {63, 45};
    for (int i = 0; i < 3; ++i) pairs[2 + 2 * i] = kBreaks[i][0], pairs[3 + 2 * i] = kBreaks[i][1];
    if (mode == kProjForwardRadians) pairs[0] = float(63 * M_PI / 180), pairs[1] = float(M_PI / 4);
    if (mode == kProjInverse) pairs[0] = 500000, pairs[1] = 4982733.2092f;
    pairs[8] = pairs[0], pairs[9] = pairs[1];
    float x[5], y[5];
    for (int i = 0; i < 5; ++i) x[i] = pairs[2 * i], y[i] = pairs[2 * i + 1];
    ProjTransformPairs(&proj_, mode, 5, pairs);
    ProjTransformXY(&proj_, mode, 5, x, y);
    for (int i = 1; i < 4; ++i) {
      EXPECT_EQ(pairs[2 * i], kBreaks[i - 1][0]);
      EXPECT_EQ(pairs[2 * i + 1], kBreaks[i - 1][1]);
      EXPECT_EQ(x[i], kBreaks[i - 1][0]);
    }
    for (int i : {0, 4}) {
      // PROJ: 63 W 45 N in UTM zone 20 on Clarke 1866 is (500000, 4982733.2092).
      float ex = mode == kProjInverse ? 63 : 500000, ey = mode == kProjInverse ? 45 : 4982733.2f;
      float tol = mode == kProjInverse ? 1e-5f : 1;
      EXPECT_NEAR(pairs[2 * i], ex, tol) << mode;
      EXPECT_NEAR(pairs[2 * i + 1], ey, tol) << mode;
      EXPECT_EQ(x[i], pairs[2 * i]);
      EXPECT_EQ(y[i], pairs[2 * i + 1]);
    }
  }
}

// A point the projection cannot place becomes the undefined pair, which every later step
// skips like a break; the points around it are transformed as usual.
TEST_F(ProjObject, UndefinedPointsAreMarkedNotMisplaced) {
  SetCurrent("proj=utm,ellps=clrk66,zone=20");
  ASSERT_TRUE(StartProjection(&proj_));
  // 63 W 45 N, then the equator 90 degrees east of the zone, a break, and 63 W 45 N again.
  float pairs[] = {63, 45, -27, 0, FLT_MAX, FLT_MAX, 63, 45};
  EXPECT_EQ(ProjTransformPairs(&proj_, kProjForward, 4, pairs), 1);
  EXPECT_NEAR(pairs[1], 4982733.2f, 1);
  EXPECT_TRUE(ProjIsUndefined(pairs[2], pairs[3]));
  EXPECT_TRUE(GeoIsBreak(pairs[2], pairs[3]));
  EXPECT_FALSE(ProjIsUndefined(pairs[4], pairs[5]));  // a real break stays one
  EXPECT_EQ(pairs[4], FLT_MAX);
  EXPECT_NEAR(pairs[7], 4982733.2f, 1);
  // Back to degrees: the undefined pair stays undefined, the others come back.
  EXPECT_EQ(ProjTransformPairs(&proj_, kProjInverse, 4, pairs), 0);
  EXPECT_TRUE(ProjIsUndefined(pairs[2], pairs[3]));
  EXPECT_NEAR(pairs[0], 63, 1e-5);
  EXPECT_NEAR(pairs[7], 45, 1e-5);
  // Map points off the map have no place either, in both array forms; so has a latitude
  // beyond the pole.
  float x[] = {500000, 500000 + 18000000.f, 400000}, y[] = {5000000, 0, 21000000};
  EXPECT_EQ(ProjTransformXY(&proj_, kProjInverse, 3, x, y), 2);
  EXPECT_FALSE(ProjIsUndefined(x[0], y[0]));
  EXPECT_TRUE(ProjIsUndefined(x[1], y[1]));
  EXPECT_TRUE(ProjIsUndefined(x[2], y[2]));
  float beyond[] = {63, 91};
  EXPECT_EQ(ProjTransformPairs(&proj_, kProjForward, 1, beyond), 1);
  EXPECT_TRUE(ProjIsUndefined(beyond[0], beyond[1]));
  // A box is bounded by the points that have a place; one with none becomes empty.
  WorldRect wide = {-30, 150, -60, 60};
  ProjForwardBox(&proj_, &wide, FALSE);
  EXPECT_TRUE(std::isfinite(wide.xmin) && std::isfinite(wide.xmax) && std::isfinite(wide.ymin) &&
              std::isfinite(wide.ymax));
  EXPECT_LT(wide.xmin, wide.xmax);
  WorldRect off = {30000000, 31000000, 0, 1000};
  ProjInverseBox(&proj_, &off);
  EXPECT_EQ(off.xmin, FLT_MAX);
  EXPECT_EQ(off.xmax, -FLT_MAX);
}

TEST_F(ProjObject, BoxesBothWays) {
  SetCurrent("proj=utm,ellps=clrk66,zone=20");
  ASSERT_TRUE(StartProjection(&proj_));
  WorldRect box = {62, 64, 45, 46};
  ProjForwardBox(&proj_, &box, FALSE);
  EXPECT_NEAR(box.xmin, 421000, 1000);  // 64 W on the southern edge
  EXPECT_NEAR(box.xmax, 579000, 1000);
  EXPECT_NEAR(box.ymin, 4982733, 1);  // the central meridian on the southern edge
  ProjInverseBox(&proj_, &box);
  EXPECT_NEAR(box.xmin, 62, 0.05);
  EXPECT_NEAR(box.xmax, 64, 0.05);
  EXPECT_NEAR(box.ymin, 45, 0.01);
}

TEST(ProjTexts, Helpers) {
  char buf[kProjTextSize];
  EXPECT_EQ(ProjFormatUtm(-20, buf), 30);
  EXPECT_STREQ(buf, "proj=utm,ellps=clrk66,zone=-20");
  std::strcpy(buf, " #latlongdms ");
  EXPECT_TRUE(ProjNormalizeText(buf));
  EXPECT_STREQ(buf, "geographic");
  EXPECT_TRUE(ProjIsGeographic("Geographic"));
  EXPECT_TRUE(ProjIsLongLatKeyword("#LONGLATDEGREES"));
  EXPECT_FALSE(ProjIsLongLatKeyword("#LongLatitude"));
  EXPECT_TRUE(ProjIsTextBlank(" \t"));
  EXPECT_FALSE(ProjIsTextBlank(nullptr));
  EXPECT_TRUE(ProjCheckText("proj=vandg,ellps=clrk66,lon_0=0"));
  EXPECT_FALSE(ProjCheckText("proj=vandg"));
}

}  // namespace
