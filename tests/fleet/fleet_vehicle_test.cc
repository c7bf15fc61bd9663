#include <gtest/gtest.h>

#include <cmath>

#include "fleet/engine/fleet_vehicle.h"
#include "tests/fleet/fake_view.h"
#include "foundation/geo/geometry.h"

namespace tebin {
namespace {

using testing::FakeView;

constexpr GeoPoint kStart{45 * kGeoUnitsPerDegree, 45 * kGeoUnitsPerDegree};

class FleetVehicleTest : public ::testing::Test {
 protected:
  FleetVehicleTest() {
    view_.origin = {kStart.lon - 1000000, kStart.lat + 1000000};
    view_.units_per_point = 100;
  }
  FleetVehicle& car() { return table_.vehicle(0); }
  bool Report(GeoPoint p, int16_t vehicle = 0) { return table_.AddPosition({1, vehicle, p.lon, p.lat}, &view_); }

  FakeView view_;
  FleetTable table_ = FleetTable::NewLink();
};

TEST_F(FleetVehicleTest, NewLinkHoldsOneCar) {
  ASSERT_EQ(table_.count(), 1);
  EXPECT_EQ(table_.capacity(), 10);
  EXPECT_EQ(table_.selected(), -1);
  EXPECT_EQ(car().name, "Automobile");
  EXPECT_EQ(car().picture, "car.vec");
  EXPECT_TRUE(car().trail.empty());
}

TEST_F(FleetVehicleTest, LastPositionFollowsUpdateDistanceWhileTrailFollowsPixels) {
  car().update_distance = 500;
  ASSERT_TRUE(Report(kStart));
  EXPECT_EQ(car().last, kStart);
  // About 100 m north at each report.
  GeoPoint p = kStart;
  int moved_at = -1;
  for (int i = 1; i <= 8; ++i) {
    p.lat += 3240;
    Report(p);
    if (car().last == p && moved_at < 0) moved_at = i;
    EXPECT_EQ(car().trail.size(), i + 1) << "report " << i;
  }
  ASSERT_EQ(moved_at, 5);  // the first report 500 m or more from the start
  const GeoPoint at{kStart.lon, kStart.lat + 3240 * moved_at};
  const GeoPoint before{kStart.lon, kStart.lat + 3240 * (moved_at - 1)};
  EXPECT_GE(SphereDistance(at.lon, at.lat, kStart.lon, kStart.lat), 500);
  EXPECT_LT(SphereDistance(before.lon, before.lat, kStart.lon, kStart.lat), 500);
}

TEST_F(FleetVehicleTest, ZeroLatitudeTakesEveryPosition) {
  car().update_distance = 100000;
  car().last = {kStart.lon, 0};
  Report({kStart.lon + 1, kStart.lat});
  EXPECT_EQ(car().last, (GeoPoint{kStart.lon + 1, kStart.lat}));
}

TEST_F(FleetVehicleTest, TrailSkipsMovesUnderTwoPixels) {
  Report(kStart);
  Report({kStart.lon + 150, kStart.lat});  // 1 map point
  EXPECT_EQ(car().trail.size(), 1);
  Report({kStart.lon + 250, kStart.lat});  // 2 map points from the newest
  EXPECT_EQ(car().trail.size(), 2);
}

TEST_F(FleetVehicleTest, VehicleOutsideTableIsIgnored) {
  EXPECT_FALSE(Report(kStart, 12));
  EXPECT_FALSE(Report(kStart, -1));
  EXPECT_TRUE(car().trail.empty());
}

TEST_F(FleetVehicleTest, TrailKeepsLast500PointsOldestAtTail) {
  for (int i = 0; i < 501; ++i) Report({kStart.lon + i * 1000, kStart.lat});
  const FleetTrail& trail = car().trail;
  EXPECT_EQ(trail.tail(), 1);
  EXPECT_EQ(trail.head(), 0);
  EXPECT_EQ(trail.size(), 500);
  std::vector<GeoPoint> seen;
  trail.ForEach([&](GeoPoint g) { seen.push_back(g); });
  ASSERT_EQ(seen.size(), 500u);
  EXPECT_EQ(seen.front().lon, kStart.lon + 1000);
  EXPECT_EQ(seen.back().lon, kStart.lon + 500 * 1000);
  Report({kStart.lon + 501 * 1000, kStart.lat});
  EXPECT_EQ(trail.tail(), 2);
  EXPECT_EQ(trail.head(), 1);
}

TEST_F(FleetVehicleTest, HeadingFollowsTheTrail) {
  Report(kStart);
  EXPECT_DOUBLE_EQ(table_.VehicleHeading(0, view_), 0.0);  // one point
  Report({kStart.lon + 1000, kStart.lat});                 // 10 pixels right
  EXPECT_NEAR(table_.VehicleHeading(0, view_), kPi / 2, 1e-6);
}

TEST(HeadingAngleTest, QuartersOfTheCompass) {
  struct Case {
    IntPoint to;
    double heading;
  } cases[] = {{{0, -10}, 0.0}, {{10, 0}, kPi / 2}, {{0, 10}, kPi}, {{-10, 0}, 3 * kPi / 2}};
  for (const Case& c : cases) {
    const double a = HeadingAngle({0, 0}, c.to);
    EXPECT_NEAR(std::fmod(a, kTwoPi), c.heading, 1e-6) << c.to.x << "," << c.to.y;
  }
}

TEST(ViewDistanceTest, ScalesByZoomAndSurvivesZoomZero) {
  FakeView view;
  view.zoom = 5000;
  EXPECT_EQ(ViewDistance(view, {0, 0}, {30, 40}), 100);
  view.zoom = 0;
  EXPECT_EQ(ViewDistance(view, {0, 0}, {30, 40}), 50);
}

}  // namespace
}  // namespace tebin
