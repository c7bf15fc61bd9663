// Control pairs of compensation: the moves, the list, the files.
#include <gtest/gtest.h>

#include "rastermap/map/tebin_map.h"
#include "tests/rastermap/map_fixture.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tebin/core/ini_file.h"

namespace tebin {
namespace {

using testing::kTestNorth;
using testing::kTestWest;

class CompensationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_.Write();
    ASSERT_EQ(map_.OpenProject(set_.ktr()), kMapOk);
  }
  testing::TestMapSet set_;
  CTebinMap map_;
};

TEST_F(CompensationTest, AnchorsAloneChangeNothing) {
  map_.StartCompensation();
  map_.SetCompensation(true);
  ASSERT_EQ(map_.compensation_pairs().size(), 2u);
  EXPECT_EQ(map_.compensation_pairs()[0].real, (GeoPoint{kTestWest, kTestNorth}));
  for (GeoPoint g : {GeoPoint{kTestWest + 5000, kTestNorth - 3000}, GeoPoint{kTestWest + 12000, kTestNorth - 9000}}) {
    MapPoint with, without;
    ASSERT_TRUE(map_.GeoToMapPoint(g, &with));
    map_.SetCompensation(false);
    ASSERT_TRUE(map_.GeoToMapPoint(g, &without));
    map_.SetCompensation(true);
    EXPECT_EQ(with, without);
  }
}

TEST_F(CompensationTest, APairMovesNearbyPointsBothWays) {
  const GeoPoint t{kTestWest + 6000, kTestNorth - 5000};
  const GeoPoint r{kTestWest + 6400, kTestNorth - 5800};
  map_.AddCompensationPair(t, r);
  EXPECT_TRUE(map_.compensation_on());
  EXPECT_TRUE(map_.compensation_changed());
  GeoPoint p{r.lon + 10, r.lat - 10};
  map_.CompensatePoint(&p);
  EXPECT_EQ(p, (GeoPoint{t.lon + 10, t.lat - 10}));
  GeoPoint q{t.lon + 10, t.lat - 10};
  map_.UncompensatePoint(&q);
  EXPECT_EQ(q, (GeoPoint{r.lon + 10, r.lat - 10}));
  // The forward conversion of a point near r lands where t would without
  // compensation, and the inverse conversion gives back a point near r.
  MapPoint m, plain;
  ASSERT_TRUE(map_.GeoToMapPoint(r, &m));
  map_.SetCompensation(false);
  ASSERT_TRUE(map_.GeoToMapPoint(t, &plain));
  map_.SetCompensation(true);
  EXPECT_EQ(m, plain);
  GeoPoint back;
  ASSERT_TRUE(map_.MapToGeoPoint(m, &back));
  EXPECT_LE(std::abs(back.lon - r.lon), testing::kTestRatioX);
  EXPECT_LE(std::abs(back.lat - r.lat), testing::kTestRatioY);
}

TEST_F(CompensationTest, PointsFartherThanTheSetWidthDoNotMove) {
  map_.AddCompensationPair({kTestWest + 6000, kTestNorth - 5000}, {kTestWest + 6400, kTestNorth - 5800});
  GeoPoint far{kTestWest + 10000000, kTestNorth + 10000000};
  const GeoPoint before = far;
  map_.CompensatePoint(&far);
  EXPECT_EQ(far, before);
}

TEST_F(CompensationTest, ListGrowsByAHundredAndClearsToTheAnchors) {
  map_.StartCompensation();
  map_.SetCompensation(true);
  EXPECT_EQ(map_.compensation_capacity(), 500u);
  for (int i = 0; i < 499; ++i) map_.AddCompensationPair({i, i}, {i + 1, i + 1});
  EXPECT_EQ(map_.compensation_pairs().size(), 501u);
  EXPECT_EQ(map_.compensation_capacity(), 600u);
  EXPECT_EQ(map_.compensation_pairs()[500].real, (GeoPoint{499, 499}));
  map_.ClearCompensationPairs();
  EXPECT_EQ(map_.compensation_pairs().size(), 2u);
}

TEST_F(CompensationTest, FilesRoundTripAndTheSetReopensWithThem) {
  map_.AddCompensationPair({kTestWest + 6000, kTestNorth - 5000}, {kTestWest + 6400, kTestNorth - 5800});
  ASSERT_EQ(map_.WriteCompensation(false), kMapOk);
  const std::string bytes = testing::ReadFile(set_.folder() + "test.cmp");
  ASSERT_EQ(bytes.size(), 8u + 3 * 32);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\0\0\0\xf4\x01\0\0", 8));
  EXPECT_EQ(bytes.substr(8 + 2 * 32 + 16, 16), std::string(16, '\0'));
  EXPECT_EQ(ReadProfileString(set_.ktr(), "FLAGS", "Compensation"), "1");

  CTebinMap again;
  ASSERT_EQ(again.OpenProject(set_.ktr()), kMapOk);
  EXPECT_TRUE(again.compensation_on());
  EXPECT_EQ(again.compensation_pairs(), map_.compensation_pairs());
  EXPECT_EQ(again.compensation_capacity(), 500u);

  ASSERT_EQ(map_.WriteCompensation(true), kMapOk);
  ASSERT_EQ(again.ReadOldCompensation(), kMapOk);
  EXPECT_EQ(again.previous_pairs(), map_.compensation_pairs());
  GeoPoint p{kTestWest + 6400, kTestNorth - 5800};
  again.CompensateWithOld(&p);
  EXPECT_EQ(p, (GeoPoint{kTestWest + 6000, kTestNorth - 5000}));
}

TEST_F(CompensationTest, MissingOrDamagedFilesAreReportedAndTheSetStillOpens) {
  EXPECT_EQ(map_.ReadCompensation(), kMapFileNotFound);
  EXPECT_EQ(map_.error_text(), "File non trovato");
  testing::WriteFile(set_.folder() + "test.cmp", std::string("\xff\xff\0\0\0\0\0\0", 8));
  EXPECT_EQ(map_.ReadCompensation(), kMapBadData);
  ASSERT_TRUE(WriteProfileString(set_.ktr(), "FLAGS", "Compensation", "1"));
  CTebinMap again;
  EXPECT_EQ(again.OpenProject(set_.ktr()), kMapOk);
  EXPECT_TRUE(again.compensation_pairs().empty());
}

TEST_F(CompensationTest, WithoutPreviousPairsTheOldMoveIsNil) {
  GeoPoint p{kTestWest + 1, kTestNorth - 1};
  map_.CompensateWithOld(&p);
  EXPECT_EQ(p, (GeoPoint{kTestWest + 1, kTestNorth - 1}));
}

}  // namespace
}  // namespace tebin
