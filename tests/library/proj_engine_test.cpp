// The projection engine's text grammar, parameter rules, special cases, extents and angle
// helpers (the projections' numbers themselves are checked against PROJ elsewhere).
#include "library/projection/proj_engine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "library/geometry.h"

namespace {

struct TextCase {
  const char* text;
  bool valid;
};

class ProjEngineParse : public testing::TestWithParam<TextCase> {};

TEST_P(ProjEngineParse, AcceptsOrRefuses) {
  ProjEngine eng;
  EXPECT_EQ(ProjEngParse(&eng, GetParam().text), GetParam().valid ? 1 : 0) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProjEngineParse,
    testing::Values(TextCase{"proj=utm,ellps=clrk66,zone=-20", true},
                    TextCase{"+proj=utm,ellps=wgs84,zone=60", true},
                    TextCase{"PROJ=TMERC,ELLPS=INTL,LON_0=75W", true},
                    TextCase{"proj=tmerc,ellps=grs80,lon_0=75w,lat_0=10s", true},
                    TextCase{"proj=lcc,ellps=clrk66,lon_0=-95,lat_1=49,lat_2=77", true},
                    TextCase{"proj=laea,a=6370997,lon_0=-100,lat_1=45", true},
                    TextCase{"proj=aeqd,ellps=clrk66,lon_0=0,lat_0=90S", true},
                    TextCase{"proj=stm,a=6370997,lon_0=0", true},
                    TextCase{"proj=vandg,ellps=wgs84,lon_0=0", true},
                    TextCase{"proj=aea,ellps=intl,lon_0=0,lat_0=0,lat_1=20,lat_2=60", true},
                    TextCase{"proj=tmerc,a=6378137,b=6356752.3,lon_0=0,k_0=0.9996", true},
                    // a=0 without b still means Clarke 1866.
                    TextCase{"proj=tmerc,a=0,b=0,lon_0=0", true},
                    // Refused: the ellipsoid or the keys break the projection's rules.
                    TextCase{"proj=utm,zone=20", false},
                    TextCase{"proj=utm,ellps=wgs84,zone=20,k=1", false},
                    TextCase{"proj=utm,ellps=clrk66,zone=61", false},
                    TextCase{"proj=utm,ellps=clrk66,zone=0", false},
                    TextCase{"proj=tmerc,ellps=clrk66", false},
                    TextCase{"proj=tmerc,a=6378137,lon_0=0", false},
                    TextCase{"proj=tmerc,ellps=clrk66,a=6378137,lon_0=0", false},
                    TextCase{"proj=tmerc,ellps=bessel,lon_0=0", false},
                    TextCase{"proj=tmerc,a=6356752,b=6378137,lon_0=0", false},
                    TextCase{"proj=tmerc,a=-6378137,b=-6356752,lon_0=0", false},
                    TextCase{"proj=tmerc,a=inf,b=6356752,lon_0=0", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=0,k=0", false},
                    TextCase{"proj=stm,ellps=clrk66,lon_0=0,k=-1", false},
                    TextCase{"proj=lcc,ellps=clrk66,lon_0=0,lat_1=30,lat_2=40,k=0", false},
                    TextCase{"proj=laea,a=6370997,lon_0=-100,lat_1=45,ellps=clrk66", false},
                    TextCase{"proj=lcc,ellps=clrk66,lon_0=-95,lat_1=49,lat_2=-49", false},
                    TextCase{"proj=lcc,ellps=clrk66,lon_0=0,lat_1=30", false},
                    TextCase{"proj=lcc,ellps=clrk66,lon_0=0,lat_1=90,lat_2=90", false},
                    TextCase{"proj=aea,ellps=clrk66,lon_0=0,lat_0=0,lat_1=30,lat_2=30", false},
                    TextCase{"proj=aea,ellps=clrk66,lon_0=0,lat_0=0,lat_1=30,lat_2=-30", false},
                    TextCase{"proj=aeqd,ellps=clrk66,lon_0=0,lat_0=45", false},
                    TextCase{"proj=vandg,ellps=clrk66,lon_0=0,x_0=1", false},
                    TextCase{"proj=stm,ellps=clrk66,lon_0=0,lat_0=10", false},
                    // Refused: the grammar.
                    TextCase{"", false}, TextCase{"ellps=clrk66,lon_0=0", false},
                    TextCase{"proj=merc,ellps=clrk66,lon_0=0", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=0,foo=1", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=0,x_0", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=0,x_0=abc", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=10,lon_0=20", false},
                    TextCase{"proj=tmerc,ellps=intl,lon_0=-75W", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=W", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=1e2", false},
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=75N", false},
                    // A token past 30 characters would lose its hemisphere letter.
                    TextCase{"proj=tmerc,ellps=clrk66,lon_0=75.1234567890123456789012W", false}));

// Texts cut short anywhere, as a damaged file may hold them: each is refused or gives a
// usable projection, never one that yields NaN.
TEST(ProjEngine, CutTextsAreRefusedOrUsable) {
  const char* texts[] = {
      "+proj=utm,ellps=clrk66,zone=-20",
      "proj=tmerc,a=6378137,b=6356752.314,lon_0=75.5W,lat_0=10,k=0.9996,x_0=1,y_0=2",
      "proj=lcc,ellps=intl,lon_0=-95,lat_0=40,lat_1=49,lat_2=77",
      "proj=laea,a=6370997,lon_0=-100,lat_1=45",
      "proj=aeqd,ellps=grs80,lon_0=100,lat_0=90",
      "proj=aea,ellps=wgs84,lon_0=-96,lat_0=23,lat_1=29.5,lat_2=45.5",
      "proj=stm,ellps=clrk66,lon_0=10",
      "proj=vandg,a=6370997,lon_0=10"};
  for (const char* text : texts) {
    std::string full(text);
    for (size_t n = 0; n <= full.size(); ++n) {
      std::string cut = full.substr(0, n);
      ProjEngine eng;
      if (!ProjEngParse(&eng, cut.c_str())) continue;
      // A point a degree from the central meridian goes there and back.
      double x, y, lon, lat, lon1 = eng.lon0 * eng.lonSign + 1;
      ProjEngForward(&eng, lon1, 34, &x, &y);
      ProjEngInverse(&eng, x, y, &lon, &lat);
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << cut;
      EXPECT_NEAR(lon, lon1, 1e-6) << cut;
      EXPECT_NEAR(lat, 34, 1e-6) << cut;
    }
  }
}

TEST(ProjEngine, ParseSetsDefaultsAndDerivedValues) {
  ProjEngine eng;
  ASSERT_EQ(ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=-20"), 1);
  EXPECT_EQ(eng.type, kProjUtm);
  EXPECT_EQ(eng.lon0, -63);
  EXPECT_EQ(eng.x0, 500000);
  EXPECT_EQ(eng.y0, 10000000);
  EXPECT_EQ(eng.k, 0.9996);
  EXPECT_EQ(eng.lonSign, 1);

  ASSERT_EQ(ProjEngParse(&eng, "+proj=stm,ellps=clrk66,lon_0=75W"), 1);
  EXPECT_EQ(eng.lonSign, -1);
  EXPECT_EQ(eng.lon0, -75);
  EXPECT_EQ(eng.k, 0.926);
  EXPECT_EQ(eng.x0, 0);
  EXPECT_EQ(eng.R, 6371204.0);

  ASSERT_EQ(ProjEngParse(&eng, "proj=vandg,ellps=wgs84,lon_0=0,k=2,k=3"), 1);
  EXPECT_EQ(eng.k, 3);  // k alone may repeat; the last one holds
  EXPECT_NEAR(eng.R, (6378137.0 + 6356752.314245) / 2, 1e-6);

  ASSERT_EQ(ProjEngParse(&eng, "proj=laea,a=6370997,lon_0=0,lat_1=-90"), 1);
  EXPECT_EQ(eng.b, 6370997);
  EXPECT_EQ(eng.R, 6370997);
  EXPECT_EQ(eng.aspect, kProjSouthPolar);

  ASSERT_EQ(ProjEngParse(&eng, "proj=tmerc,a=0,b=0,lon_0=0"), 1);
  EXPECT_EQ(eng.a, 6378206.4);
  EXPECT_NEAR(eng.e2, 1 - std::pow(6356583.8 / 6378206.4, 2), 1e-15);

  // A refused text leaves no projection behind: every point is undefined.
  EXPECT_EQ(ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=61"), 0);
  double x = 1, y = 1;
  EXPECT_FALSE(ProjEngForward(&eng, 10, 10, &x, &y));
  EXPECT_EQ(x, HUGE_VAL);
  EXPECT_EQ(y, HUGE_VAL);
  EXPECT_FALSE(ProjEngInverse(&eng, 10, 10, &x, &y));
}

TEST(ProjEngine, LeadingPlusTakesLongitudesPositiveWest) {
  ProjEngine eng;
  ASSERT_EQ(ProjEngParse(&eng, "+proj=utm,ellps=clrk66,zone=20"), 1);
  double x, y, lon, lat;
  ProjEngForward(&eng, 63, 45, &x, &y);
  EXPECT_NEAR(x, 500000, 1e-6);
  EXPECT_NEAR(y, 4982733.2092, 1e-3);
  ProjEngInverse(&eng, 400000, 5000000, &lon, &lat);
  EXPECT_GT(lon, 63);  // west of the central meridian is a larger west longitude
  ProjEngForward(&eng, lon, lat, &x, &y);
  EXPECT_NEAR(x, 400000, 1e-3);
}

TEST(ProjEngine, InverseWrapsTheLongitude) {
  ProjEngine eng;
  ASSERT_EQ(ProjEngParse(&eng, "proj=aeqd,ellps=wgs84,lon_0=170,lat_0=90"), 1);
  double x, y, lon, lat;
  ProjEngForward(&eng, -170, 60, &x, &y);
  ProjEngInverse(&eng, x, y, &lon, &lat);
  EXPECT_NEAR(lon, -170, 1e-9);
  EXPECT_NEAR(lat, 60, 1e-8);
}

TEST(ProjEngine, SpecialPoints) {
  ProjEngine eng;
  double x, y, lon, lat;
  // Transverse Mercator at the pole and back.
  ASSERT_EQ(ProjEngParse(&eng, "proj=tmerc,ellps=clrk66,lon_0=-75,k=0.9996"), 1);
  ProjEngForward(&eng, 10, 90, &x, &y);
  EXPECT_EQ(x, 500000);
  EXPECT_NEAR(y, 0.9996 * 10001888.04, 1e-2);  // the quarter meridian
  ProjEngInverse(&eng, 500000, -y, &lon, &lat);
  EXPECT_EQ(lat, -90);
  EXPECT_EQ(lon, -75);
  // Spherical transverse Mercator on the equator 90 degrees out gives x = 0.
  ASSERT_EQ(ProjEngParse(&eng, "proj=stm,a=6370997,lon_0=0"), 1);
  ProjEngForward(&eng, 90, 0, &x, &y);
  EXPECT_EQ(x, 0);
  // Van der Grinten: the equator is linear, the central meridian maps back to lon_0.
  ASSERT_EQ(ProjEngParse(&eng, "proj=vandg,a=6370997,lon_0=30"), 1);
  ProjEngForward(&eng, 120, 0, &x, &y);
  EXPECT_NEAR(x, 6370997 * M_PI / 2, 1e-6);
  EXPECT_EQ(y, 0);
  ProjEngInverse(&eng, x, 0, &lon, &lat);
  EXPECT_NEAR(lon, 120, 1e-12);
  EXPECT_EQ(lat, 0);
  ProjEngInverse(&eng, 0, 2000000, &lon, &lat);
  EXPECT_EQ(lon, 30);
  // Azimuthal equal-area: the centre maps back to (lon_0, lat_1).
  ASSERT_EQ(ProjEngParse(&eng, "proj=laea,a=6370997,lon_0=-100,lat_1=45,x_0=10,y_0=20"), 1);
  ProjEngInverse(&eng, 10, 20, &lon, &lat);
  EXPECT_EQ(lon, -100);
  EXPECT_EQ(lat, 45);
}

// Round trips over the whole globe: every point the forward places comes back through the
// inverse (a point on the wrong side of the map would not), and the points it cannot place
// are reported, never given a place.
TEST(ProjEngine, TransverseMercatorPlacesOnlyWhatItCan) {
  ProjEngine eng;
  ASSERT_EQ(ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=20"), 1);
  const double metresPerDeg = 6371000 * M_PI / 180;
  double worstNear = 0, worstFar = 0;
  int undefined = 0;
  for (int lon = -180; lon <= 180; lon += 3)
    for (int lat = -90; lat <= 90; lat += 3) {
      double x, y, lo, la, dl = std::fabs(ProjWrapLongitude(lon + 63));
      if (!ProjEngForward(&eng, lon, lat, &x, &y)) {
        // Only the band about the equator 80 to 100 degrees out is off the map.
        EXPECT_TRUE(dl > 80 && dl < 100 && std::abs(lat) < 8) << lon << " " << lat;
        EXPECT_EQ(x, HUGE_VAL);
        ++undefined;
        continue;
      }
      ASSERT_TRUE(ProjEngInverse(&eng, x, y, &lo, &la)) << lon << " " << lat;
      double dlon = ProjWrapLongitude(lo - lon);
      if (std::abs(lat) == 90) dlon = 0;  // any longitude is the pole
      double d = std::fmax(std::fabs(dlon) * std::cos(lat * M_PI / 180), std::fabs(la - lat)) *
                 metresPerDeg;
      // The series is exact far from the edge; near the singular point on the equator
      // (82 degrees out) it places points within a few hundred metres of themselves.
      (dl <= 60 || std::abs(lat) >= 30 ? worstNear : worstFar) =
          std::fmax(dl <= 60 || std::abs(lat) >= 30 ? worstNear : worstFar, d);
    }
  EXPECT_LT(worstNear, 1e-4);
  EXPECT_LT(worstFar, 500);
  EXPECT_GT(undefined, 0);

  double x, y, lon, lat;
  // On the equator 90 degrees out the projection is singular.
  EXPECT_FALSE(ProjEngForward(&eng, 27, 0, &x, &y));
  // Latitudes beyond a pole and non-numbers are no place; a rounding past the pole is the
  // pole (a float of pi / 2 radians).
  EXPECT_FALSE(ProjEngForward(&eng, -63, 91, &x, &y));
  EXPECT_FALSE(ProjEngForward(&eng, NAN, 45, &x, &y));
  EXPECT_TRUE(ProjEngForward(&eng, -63, float(M_PI / 2) * 57.29577951308232, &x, &y));
  EXPECT_NEAR(y, 0.9996 * 10001888.04, 1e-2);  // the quarter meridian of Clarke 1866
  // The map ends 2.62 rectifying radii east and west, and half a meridian north and south
  // of the equator: beyond it the inverse would give places that map elsewhere.
  EXPECT_FALSE(ProjEngInverse(&eng, 500000 + 17500000, 0, &lon, &lat));
  EXPECT_FALSE(ProjEngInverse(&eng, 500000, 20100000, &lon, &lat));
  EXPECT_FALSE(ProjEngInverse(&eng, 500000, -20100000, &lon, &lat));
  EXPECT_EQ(lon, HUGE_VAL);
  EXPECT_EQ(lat, HUGE_VAL);
  EXPECT_FALSE(ProjEngInverse(&eng, NAN, 0, &lon, &lat));
  // The equator beyond 90 degrees is the map's northern and southern edge.
  ASSERT_TRUE(ProjEngForward(&eng, 117, 0, &x, &y));
  ASSERT_TRUE(ProjEngInverse(&eng, x, y, &lon, &lat));
  EXPECT_NEAR(lon, 117, 1e-9);
  EXPECT_NEAR(lat, 0, 1e-9);
}

// With a = b the series vanish and the ellipsoidal form is the closed spherical one.
TEST(ProjEngine, TransverseMercatorOnASphereIsTheSphericalOne) {
  ProjEngine tm, sph;
  ASSERT_EQ(ProjEngParse(&tm, "proj=tmerc,a=6371000,b=6371000,lon_0=10,lat_0=20,k=0.9996"), 1);
  ASSERT_EQ(ProjEngParse(&sph, "proj=stm,a=6371000,lon_0=10,k=0.9996,x_0=500000"), 1);
  double y0, unused;
  ProjEngForward(&sph, 10, 20, &unused, &y0);  // stm has no origin latitude
  for (double lon : {-70.0, -30.0, 7.0, 10.0, 40.0, 89.0})
    for (double lat : {-80.0, -30.0, 0.0, 10.0, 60.0, 89.9}) {
      double x1, y1, x2, y2;
      ASSERT_TRUE(ProjEngForward(&tm, lon, lat, &x1, &y1));
      ProjEngForward(&sph, lon, lat, &x2, &y2);
      EXPECT_NEAR(x1, x2, 1e-6) << lon << " " << lat;
      EXPECT_NEAR(y1, y2 - y0, 1e-6) << lon << " " << lat;
    }
}

TEST(ProjEngine, ForwardExtentHoldsEveryPointOfTheBox) {
  // A northern and a southern box: the parallel nearer the equator bulges outwards, most on
  // the central meridian (tens of kilometres for the southern cone).
  const char* texts[] = {"proj=tmerc,ellps=clrk66,lon_0=-63",
                         "proj=lcc,ellps=clrk66,lon_0=135,"
                         "lat_0=-30,lat_1=-18,lat_2=-36"};
  const WorldRect boxes[] = {{-75, -51, 40, 60}, {110, 160, -40, -10}};
  for (int i = 0; i < 2; ++i) {
    ProjEngine eng;
    ASSERT_EQ(ProjEngParse(&eng, texts[i]), 1);
    WorldRect r = boxes[i];
    ProjEngForwardExtent(&eng, &r, FALSE);
    for (int u = 0; u <= 20; ++u)
      for (int v = 0; v <= 20; ++v) {
        double x, y;
        ProjEngForward(&eng, boxes[i].xmin + (boxes[i].xmax - boxes[i].xmin) * u / 20,
                       boxes[i].ymin + (boxes[i].ymax - boxes[i].ymin) * v / 20, &x, &y);
        EXPECT_TRUE(x >= r.xmin - 1 && x <= r.xmax + 1 && y >= r.ymin - 1 && y <= r.ymax + 1)
            << texts[i] << " point " << u << "," << v;
      }
    // The same box in radians gives the same extent.
    const double f = M_PI / 180;
    WorldRect rad = {float(boxes[i].xmin * f), float(boxes[i].xmax * f), float(boxes[i].ymin * f),
                     float(boxes[i].ymax * f)};
    ProjEngForwardExtent(&eng, &rad, TRUE);
    EXPECT_NEAR(rad.xmin, r.xmin, 2);
    EXPECT_NEAR(rad.ymax, r.ymax, 2);
  }
}

TEST(ProjEngine, ExtentsLeaveAnEmptyRectangleAlone) {
  ProjEngine eng;
  ASSERT_EQ(ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=20"), 1);
  WorldRect empty = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
  WorldRect r = empty;
  ProjEngForwardExtent(&eng, &r, FALSE);
  EXPECT_EQ(r.xmin, FLT_MAX);
  EXPECT_EQ(r.ymax, -FLT_MAX);
  ProjEngInverseExtent(&eng, &r);
  EXPECT_EQ(r.xmax, -FLT_MAX);
}

TEST(ProjEngine, InverseExtentHoldsEveryPointOfTheRectangle) {
  // The top edge of a transverse Mercator map reaches farthest north on the central meridian.
  ProjEngine eng;
  ASSERT_EQ(ProjEngParse(&eng, "proj=utm,ellps=clrk66,zone=20"), 1);
  const WorldRect rect = {200000, 800000, 5000000, 7000000};
  WorldRect r = rect;
  ProjEngInverseExtent(&eng, &r);
  for (int u = 0; u <= 20; ++u)
    for (int v = 0; v <= 20; ++v) {
      double lon, lat;
      ProjEngInverse(&eng, rect.xmin + (rect.xmax - rect.xmin) * u / 20,
                     rect.ymin + (rect.ymax - rect.ymin) * v / 20, &lon, &lat);
      EXPECT_TRUE(lon >= r.xmin - 1e-5 && lon <= r.xmax + 1e-5 && lat >= r.ymin - 1e-5 &&
                  lat <= r.ymax + 1e-5)
          << u << "," << v;
    }
  double lon, lat;
  ProjEngInverse(&eng, 500000, 7000000, &lon, &lat);
  EXPECT_NEAR(r.ymax, lat, 1e-5);
}

TEST(ProjEngine, NextToken) {
  const char* cursor = "proj=utm,,zone=20";
  char buf[31];
  EXPECT_EQ(ProjEngNextToken(&cursor, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "proj=utm");
  EXPECT_EQ(ProjEngNextToken(&cursor, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(ProjEngNextToken(&cursor, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "zone=20");
  EXPECT_EQ(ProjEngNextToken(&cursor, buf, sizeof buf), 0);
  cursor = "x_0=1234567890123456789012345678901,y_0=1";
  EXPECT_EQ(ProjEngNextToken(&cursor, buf, sizeof buf), -1);
  EXPECT_EQ(std::strlen(buf), 30u);
  EXPECT_EQ(ProjEngNextToken(&cursor, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "y_0=1");
}

TEST(ProjEngine, SetAspect) {
  ProjEngine eng;
  const std::pair<double, SHORT> cases[] = {{-90, kProjSouthPolar}, {90, kProjNorthPolar},
                                            {0, kProjEquatorial},   {1e-8, kProjEquatorial},
                                            {45, kProjOblique},     {-89.9, kProjOblique}};
  for (auto [lat, aspect] : cases) {
    ProjEngSetAspect(&eng, lat);
    EXPECT_EQ(eng.aspect, aspect) << lat;
  }
}

TEST(ProjAngles, ParseAngle) {
  struct Case {
    const char* text;
    BOOL longitude;
    BOOL ok;
    double value;
  };
  const Case cases[] = {
      {"75W", TRUE, TRUE, -75},   {"75w", TRUE, TRUE, -75},       {"75.5E", TRUE, TRUE, 75.5},
      {"-75", TRUE, TRUE, -75},   {"+12.25", FALSE, TRUE, 12.25}, {"10s", FALSE, TRUE, -10},
      {"10N,x", FALSE, TRUE, 10}, {"7,k=1", TRUE, TRUE, 7},       {"75N", TRUE, FALSE, 0},
      {"75W", FALSE, FALSE, 0},   {"-75W", TRUE, FALSE, 0},       {"", TRUE, FALSE, 0},
      {"W", TRUE, FALSE, 0},      {"-", TRUE, FALSE, 0},          {"1.2.3", TRUE, FALSE, 0},
      {"1e2", TRUE, FALSE, 0},    {"75WX", TRUE, FALSE, 0},       {"75 W", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(ProjParseAngle(c.text, &v, c.longitude), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  const char* end = nullptr;
  EXPECT_EQ(ProjParseNumber("-12.5.3", &end), -12.5);
  EXPECT_STREQ(end, ".3");
  EXPECT_EQ(ProjParseNumber("abc", &end), 0);
}

TEST(ProjAngles, WrapAndUtmZones) {
  EXPECT_EQ(ProjWrapLongitude(190), -170);
  EXPECT_EQ(ProjWrapLongitude(-190), 170);
  EXPECT_EQ(ProjWrapLongitude(180), 180);
  EXPECT_EQ(ProjWrapLongitude(600), 240);  // once only
  double cm = 0;
  EXPECT_EQ(ProjGetUtmZone(180, &cm), 1);
  EXPECT_EQ(cm, -177);
  EXPECT_EQ(ProjGetUtmZone(-180, nullptr), 1);
  EXPECT_EQ(ProjGetUtmZone(-63, &cm), 20);
  EXPECT_EQ(cm, -63);
  EXPECT_EQ(ProjGetUtmZone(179.99, nullptr), 60);
  EXPECT_EQ(ProjGetUtmZone(6, nullptr), 32);  // no exceptions for Norway
  EXPECT_EQ(ProjGetUtmZone(NAN, nullptr), 1);
  EXPECT_EQ(ProjGetUtmCentralMeridian(-33), 15);
}

TEST(ProjAngles, DegreesMinutesSeconds) {
  SHORT d, m, s;
  ProjDegreesToDms(45.99999, &d, &m, &s);
  EXPECT_EQ(d, 46);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, 0);
  ProjDegreesToDms(-63.5125, &d, &m, &s);
  EXPECT_EQ(d, -63);
  EXPECT_EQ(m, 30);
  EXPECT_EQ(s, 45);
  EXPECT_DOUBLE_EQ(ProjDmsToDegrees(d, m, s), -63.5125);
  EXPECT_DOUBLE_EQ(ProjDmsToDegrees(45, -30, 0), -45.5);
  // Between -1 and 0 degrees the sign goes on the minutes (or seconds) and reads back.
  ProjDegreesToDms(-0.5, &d, &m, &s);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(m, -30);
  EXPECT_DOUBLE_EQ(ProjDmsToDegrees(d, m, s), -0.5);
  ProjDegreesToDms(-0.004, &d, &m, &s);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, -14);
}

}  // namespace
