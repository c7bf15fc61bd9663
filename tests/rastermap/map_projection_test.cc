// Conversions between GeoPoint and MapPoint in each projection. Expected
// values were computed separately (a short script applying the same
// formulas and constants in double precision), listed here as a table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "rastermap/map/area_file.h"
#include "rastermap/map/tebin_map.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr int32_t Deg(int d, int m = 0, int s = 0, int t = 0) { return ((d * 60 + m) * 60 + s) * 1000 + t; }

// Central meridian 12 E, parallels 38 and 46 N, 250 m per map unit, the
// reference point (6 E, 47 N) at map (1000, 1000).
ProjectionParams ItalyProjection(int16_t type) {
  ProjectionParams p;
  p.type = type;
  p.central_meridian = proj::GeoToRad(Deg(12));
  p.lower_parallel = proj::GeoToRad(Deg(38));
  p.upper_parallel = proj::GeoToRad(Deg(46));
  p.k = 1.0;
  p.x_ratio = p.y_ratio = 51566201561.77496;
  if (type == kProjLambert) {
    p.x_first = -93907895624417.89;
    p.y_first = 209431868409791.7;
  } else {
    p.x_first = -94020752333565.38;
    p.y_first = 209952511117087.47;
  }
  p.xy_first_x = p.xy_first_y = 1000;
  return p;
}

// The area file is written by hand so that its angles are exactly those of
// the table (the writer truncates radians back to thousandths of a second).
class ProjectedSet {
 public:
  explicit ProjectedSet(int16_t type) {
    const ProjectionParams p = ItalyProjection(type);
    char reals[512];
    std::snprintf(reals, sizeof reals,
                  "sferoid = 1.0\r\nxFirstPoint = %30.30f\r\nyFirstPoint = %30.30f\r\nxyFirst = 1000,1000\r\n"
                  "xLambRation = %30.30f\r\nyLambRation = %30.30f\r\n",
                  p.x_first, p.y_first, p.x_ratio, p.y_ratio);
    const std::string text =
        std::string("[KESTRIN]\r\nVersion = 1.1\r\ntotalMaps = 1\r\ndisk = Disk1\r\nmaxScaleToDraw = 0\r\n"
                    "[MAP1]\r\na.bmp 06.00.00.000 47.00.00.000 19.00.00.000 36.00.00.000 1000 1000 4999 5999 10000 "
                    "4000 5000\r\n") +
        (type == kProjLambert ? "projection = Lambert\r\n" : "projection = SimpleConic\r\n") +
        "centralMeridian = 12.00.00.000\r\ninferiorStandardParallel = 38.00.00.000\r\n"
        "superiorStandardParallel = 46.00.00.000\r\n" +
        reals;
    WriteFile(dir_.File("i.are"), text);
    WriteFile(dir_.File("i.ktr"), "[AREAS]\r\nArea1=i.are\r\n");
    EXPECT_EQ(map_.OpenProject(dir_.File("i.ktr")), kMapOk) << map_.error_text();
    EXPECT_EQ(map_.projections()[0], p);
  }
  CTebinMap& map() { return map_; }

 private:
  TempDir dir_;
  CTebinMap map_;
};

struct Place {
  const char* name;
  GeoPoint geo;
  MapPoint lambert;
  MapPoint conic;
};

const Place kPlaces[] = {
    {"Roma", {Deg(12, 29, 47, 40), Deg(41, 54, 10, 80)}, {2985, 3327}, {2987, 3333}},
    {"Milano", {Deg(9, 11, 24), Deg(45, 27, 51, 12)}, {1945, 1732}, {1946, 1733}},
    {"Palermo", {Deg(13, 21, 41, 40), Deg(38, 6, 56, 52)}, {3297, 5006}, {3300, 5016}},
    {"Trieste", {Deg(13, 46, 12), Deg(45, 38, 58)}, {3371, 1659}, {3373, 1659}},
};

struct Inverse {
  MapPoint map;
  GeoPoint lambert;
  GeoPoint conic;
};

const Inverse kInverse[] = {
    {{2985, 3327}, {44986647, 150856728}, {0, 0}},
    {{1945, 1732}, {33080911, 163677658}, {33067075, 163681742}},
    {{3300, 5016}, {48125829, 137136625}, {48099270, 137218200}},
    {{2987, 3333}, {0, 0}, {0, 0}},
};

TEST(ProjectionTest, ConstantsAreTheMapSetsOwn) {
  EXPECT_EQ(proj::kDegToRad, 0.0174532922519943);
  EXPECT_NE(proj::kDegToRad, 3.14159265358979323846 / 180);
  EXPECT_EQ(proj::kInvConicRadius, 1.5677942451917318e-7);
}

TEST(ProjectionTest, LambertAndConicForwardMatchTheFormulas) {
  for (int16_t type : {kProjLambert, kProjSimpleConic}) {
    ProjectedSet set(type);
    for (const Place& p : kPlaces) {
      SCOPED_TRACE(std::string(p.name) + (type == kProjLambert ? " lambert" : " conic"));
      MapPoint m;
      ASSERT_TRUE(set.map().GeoToMapPoint(p.geo, &m));
      const MapPoint want = type == kProjLambert ? p.lambert : p.conic;
      // The last bit of tan/pow may differ between libraries: one unit of slack.
      EXPECT_LE(std::abs(m.x - want.x), 1);
      EXPECT_LE(std::abs(m.y - want.y), 1);
      EXPECT_EQ(m, want);
    }
  }
}

TEST(ProjectionTest, InverseMatchesTheFormulasAndRoundTripsWithinOneUnit) {
  for (int16_t type : {kProjLambert, kProjSimpleConic}) {
    ProjectedSet set(type);
    for (const Inverse& inv : kInverse) {
      const GeoPoint want = type == kProjLambert ? inv.lambert : inv.conic;
      GeoPoint g;
      ASSERT_TRUE(set.map().MapToGeoPoint(inv.map, &g));
      if (want.lon != 0) {
        EXPECT_LE(std::abs(g.lon - want.lon), 1);
        EXPECT_LE(std::abs(g.lat - want.lat), 1);
      }
      // geo -> pixel -> geo -> pixel lands on the same pixel (or its neighbour
      // through truncation), and the position moves by less than one map unit.
      MapPoint back;
      ASSERT_TRUE(set.map().GeoToMapPoint(g, &back));
      EXPECT_LE(std::abs(back.x - inv.map.x), 1);
      EXPECT_LE(std::abs(back.y - inv.map.y), 1);
    }
    for (const Place& p : kPlaces) {
      MapPoint m;
      GeoPoint g;
      ASSERT_TRUE(set.map().GeoToMapPoint(p.geo, &m));
      ASSERT_TRUE(set.map().MapToGeoPoint(m, &g));
      // One unit is 250 m: about 11700 GeoPoint units of longitude here.
      EXPECT_LT(std::abs(g.lon - p.geo.lon), 16000) << p.name;
      EXPECT_LT(std::abs(g.lat - p.geo.lat), 9000) << p.name;
    }
  }
}

TEST(ProjectionTest, LambertWestOfGreenwichHasNoInverse) {
  // The formula flips Y for negative longitudes and the inverse does not:
  // the stored behaviour, pinned so that a change is noticed.
  ProjectedSet set(kProjLambert);
  MapPoint m;
  ASSERT_TRUE(set.map().GeoToMap(-Deg(1), Deg(44), &m));
  EXPECT_EQ(m, (MapPoint{-1314, 8040}));
  GeoPoint g;
  ASSERT_TRUE(set.map().MapToGeoPoint(m, &g));
  EXPECT_EQ(g, (GeoPoint{4765356, 110778253}));
}

TEST(ProjectionTest, LinearSetRoundTripsWithinOneUnit) {
  testing::TestMapSet set;
  set.Write();
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk);
  for (GeoPoint g : {GeoPoint{testing::kTestWest, testing::kTestNorth}, GeoPoint{36001234, 161995555},
                     GeoPoint{36012799, 161989761}}) {
    MapPoint m;
    GeoPoint back;
    ASSERT_TRUE(map.GeoToMapPoint(g, &m));
    ASSERT_TRUE(map.MapToGeoPoint(m, &back));
    EXPECT_LE(g.lon - back.lon, testing::kTestRatioX);
    EXPECT_LE(back.lat - g.lat, testing::kTestRatioY);
    EXPECT_GE(g.lon - back.lon, 0);
  }
  MapPoint m;
  ASSERT_TRUE(map.GeoToMap(36001234, 161995555, &m));
  EXPECT_EQ(m, (MapPoint{1000 + 12, 2000 + 55}));
}

TEST(ProjectionTest, ConversionsWithoutAProjectionFailClearly) {
  CTebinMap map;
  MapPoint m{7, 7};
  GeoPoint g{7, 7};
  EXPECT_FALSE(map.GeoToMap(1, 2, &m));
  EXPECT_EQ(m, (MapPoint{0, 0}));
  EXPECT_FALSE(map.MapToGeo(1, 2, &g));
  EXPECT_EQ(g, (GeoPoint{0, 0}));
  // After a set closes as well.
  testing::TestMapSet set;
  set.Write();
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk);
  EXPECT_TRUE(map.GeoToMap(testing::kTestWest, testing::kTestNorth, &m));
  map.DeleteContents();
  EXPECT_FALSE(map.GeoToMap(testing::kTestWest, testing::kTestNorth, &m));
}

TEST(ProjectionTest, DegenerateLambertParametersFailInsteadOfGivingGarbage) {
  ProjectionParams p = ItalyProjection(kProjLambert);
  p.upper_parallel = p.lower_parallel;  // n = 0 / 0
  double x = 0, y = 0;
  EXPECT_FALSE(proj::ProjectLambert(p, Deg(12), Deg(42), &x, &y));
}

TEST(ProjectionTest, NationalGridUsesTwoZones) {
  struct Case {
    GeoPoint g;
    proj::GridPoint want;
  };
  const Case cases[] = {
      {{Deg(12, 29, 47, 40), Deg(41, 54, 10, 80)}, {2312122, 4640062}},  // Roma
      {{Deg(13), Deg(42)}, {2354149, 4649752}},                          // 13 E: zone 2
      {{Deg(9, 11, 24), Deg(45, 27, 51, 12)}, {1514640, 5032424}},       // Milano: zone 1
  };
  for (const Case& c : cases) {
    const proj::GridPoint got = proj::GeoToUtm(c.g.lon, c.g.lat);
    EXPECT_NEAR(got.easting, c.want.easting, 1);
    EXPECT_NEAR(got.northing, c.want.northing, 1);
  }
  EXPECT_GT(proj::GeoToUtm(Deg(13), Deg(42)).easting, 2020000);
  EXPECT_LT(proj::GeoToUtm(Deg(9), Deg(42)).easting, 2000000);
}

TEST(ProjectionTest, CalibrationOfALinearSetRewritesTheGeographicBoxes) {
  testing::TestMapSet set;
  set.Write();
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk);
  const MapPoint p1{1000, 2000}, p2{1100, 2100};
  const GeoPoint g1{36100000, 162100000}, g2{36120000, 162090000};
  ASSERT_TRUE(map.CalibrateProjection(p1, p2, g1, g2, kProjLinear));
  EXPECT_DOUBLE_EQ(map.GetSetHeader().ratio_x, 200.0);
  EXPECT_DOUBLE_EQ(map.GetSetHeader().ratio_y, 100.0);
  MapPoint m;
  ASSERT_TRUE(map.GeoToMapPoint(g2, &m));
  EXPECT_EQ(m, p2);
  EXPECT_EQ(map.geo_rect(0).west, 36100000);
  EXPECT_EQ(map.geo_rect(0).east, 36100000 + 63 * 200);
}

TEST(ProjectionTest, CalibrationRefusesCoincidentPoints) {
  testing::TestMapSet set;
  set.Write();
  CTebinMap map;
  ASSERT_EQ(map.OpenProject(set.ktr()), kMapOk);
  const MapSetHeader before = map.GetSetHeader();
  EXPECT_FALSE(map.CalibrateProjection({1000, 2000}, {1000, 2100}, {1, 2}, {3, 4}, kProjLinear));
  EXPECT_FALSE(map.CalibrateProjection({1000, 2000}, {1100, 2100}, {5, 2}, {5, 4}, kProjLinear));
  EXPECT_FALSE(map.error_text().empty());
  EXPECT_EQ(map.GetSetHeader(), before);
}

TEST(ProjectionTest, CalibrationOfAConicMatchesItsTwoPoints) {
  for (int16_t type : {kProjLambert, kProjSimpleConic}) {
    ProjectedSet set(type);
    const MapPoint p1{1500, 2000}, p2{3500, 4500};
    const GeoPoint g1 = kPlaces[1].geo, g2 = kPlaces[2].geo;
    ASSERT_TRUE(set.map().CalibrateProjection(p1, p2, g1, g2, type));
    MapPoint m1, m2;
    ASSERT_TRUE(set.map().GeoToMapPoint(g1, &m1));
    ASSERT_TRUE(set.map().GeoToMapPoint(g2, &m2));
    EXPECT_LE(std::abs(m1.x - p1.x) + std::abs(m1.y - p1.y), 2);
    EXPECT_LE(std::abs(m2.x - p2.x) + std::abs(m2.y - p2.y), 2);
  }
}

}  // namespace
}  // namespace tebin
