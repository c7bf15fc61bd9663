#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "foundation/geo/geometry.h"
#include "foundation/geo/line_stepper.h"

namespace tebin {
namespace {

TEST(GeoRect, EmptyRectangleBecomesThePointsRectangle) {
  GeoRect r;
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(r.west, 2147483647);
  EXPECT_EQ(r.south, 2147483647);
  EXPECT_EQ(r.north, -2147483647 - 1);
  EXPECT_EQ(r.east, -2147483647 - 1);
  r.Include(GeoPoint{100, -5});
  EXPECT_EQ(r, GeoRect::Of(GeoPoint{100, -5}));
  r.Include(GeoPoint{-20, 40});
  EXPECT_EQ(r, (GeoRect{-20, 40, 100, -5}));
  EXPECT_TRUE(r.Contains(GeoPoint{0, 0}));
  EXPECT_FALSE(r.Contains(GeoPoint{0, 41}));
  EXPECT_FALSE(GeoRect::Empty().Intersects(r));
}

TEST(GreatCircleDistance, UsesPiAsThreePointOneFourOneFive) {
  // One degree of latitude on a meridian: 6,371,000 * 3,600,000 * 4.847993827160494e-9.
  const double one_degree = 6371000.0 * 3600000.0 * 4.847993827160494e-9;
  EXPECT_NEAR(GreatCircleDistance(0, 0, 0, 3600000), one_degree, 1e-6);
  EXPECT_NEAR(GreatCircleDistance(0, 0, 0, 3600000), 111192.0, 1.0);
  EXPECT_NEAR(GreatCircleDistance(45000000, 150000000, 45000000, 153600000), one_degree, 1e-6);
  EXPECT_EQ(GreatCircleDistance(1000, 2000, 1000, 2000), 0.0);
  // Symmetric, and defined for antipodes (no NaN from asin).
  EXPECT_DOUBLE_EQ(GreatCircleDistance(1, 2, 3600000, 1800000), GreatCircleDistance(3600000, 1800000, 1, 2));
  EXPECT_FALSE(std::isnan(GreatCircleDistance(0, 0, 648000000, 0)));
  EXPECT_EQ(SphereDistance(0, 0, 0, 3600000), 111191);  // 111191.6 truncated toward zero
}

TEST(VectorAngle, CoversTheFourQuadrantsInZeroToTwoPi) {
  EXPECT_DOUBLE_EQ(VectorAngle(0, 0, 1, 0), 0.0);
  EXPECT_DOUBLE_EQ(VectorAngle(0, 0, 0, 1), kPi / 2);
  EXPECT_DOUBLE_EQ(VectorAngle(0, 0, -1, 0), kPi);
  EXPECT_DOUBLE_EQ(VectorAngle(0, 0, 0, -1), 3 * kPi / 2);
  EXPECT_NEAR(VectorAngle(0, 0, 1, 1), kPi / 4, 1e-12);
  EXPECT_EQ(VectorAngle(5, 5, 5, 5), 0.0);  // equal points do not divide by zero
  // Window coordinates: y grows downwards.
  EXPECT_DOUBLE_EQ(ScreenVectorAngle(0, 0, 0, -1), kPi / 2);
  EXPECT_DOUBLE_EQ(ScreenVectorAngle(0, 0, 0, 1), 3 * kPi / 2);
  for (double a = -0.5; a <= 7.0; a += 0.01) {
    const double v = VectorAngle(0, 0, std::cos(a), std::sin(a));
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, kTwoPi);
  }
}

TEST(RotatePoint, TurnsAboutTheCentreAndTruncates) {
  EXPECT_EQ(RotatePoint(10, 10, 20, 10, kPi / 2), (IntPoint{10, 0}));
  EXPECT_EQ(RotatePoint(10, 10, 20, 10, 0.0), (IntPoint{20, 10}));
  EXPECT_EQ(RotatePoint(0, 0, 10, 0, kPi / 4), (IntPoint{7, -7}));  // +-7.07 truncate toward zero
}

TEST(CompassOctant, SplitsTheCircleIntoEightCentredSectors) {
  const std::pair<double, int> cases[] = {
      {0.0, 0},          {kPi / 8 - 1e-9, 0}, {kPi / 8, 1},    {kPi / 4, 1},     {kPi / 2, 2},
      {kPi, 4},          {3 * kPi / 2, 6},     {-kPi / 4, 7},   {15 * kPi / 8 + 1e-9, 0}, {kTwoPi - 1e-9, 0},
      {-0.1, 0},         {-kTwoPi - kPi / 4, 7}, {4 * kPi + kPi / 2, 2}, {NAN, 0},
  };
  for (const auto& [angle, octant] : cases) EXPECT_EQ(CompassOctant(angle), octant) << angle;
}

TEST(FindAngleSector, FoldsIntoPlusMinusPiAndFallsBackToTheLast) {
  const std::array<AngleBounds, 4> sectors = {{{-0.5, 0.5}, {0.5, 2.0}, {-2.0, -0.5}, {0.0, 0.0}}};
  EXPECT_EQ(FindAngleSector(0.0, sectors), 0);
  EXPECT_EQ(FindAngleSector(0.5, sectors), 1);  // low bound belongs, high does not
  EXPECT_EQ(FindAngleSector(kTwoPi - 1.0, sectors), 2);  // folded to -1
  EXPECT_EQ(FindAngleSector(3.0, sectors), 3);
  EXPECT_EQ(FindAngleSector(-kTwoPi + 1.0, sectors), 1);
}

TEST(RoundHalfUp, RoundsPositiveHalvesUpAndTruncatesNegatives) {
  EXPECT_EQ(RoundHalfUp(2.5), 3.0);
  EXPECT_EQ(RoundHalfUp(2.49), 2.0);
  EXPECT_EQ(RoundHalfUp(0.0), 0.0);
  EXPECT_EQ(RoundHalfUp(-2.7), -2.0);
  EXPECT_EQ(RoundHalfUp(-2.5), -2.0);
}

std::vector<IntPoint> Walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double xs, double ys) {
  CLineStepper stepper;
  stepper.Start(x1, y1, x2, y2, xs, ys);
  std::vector<IntPoint> points;
  int32_t x, y;
  while (stepper.Next(&x, &y)) {
    points.push_back({x, y});
    if (points.size() > 1000) break;  // a runaway walk fails below instead of hanging
  }
  return points;
}

TEST(CLineStepper, StepsAlongXThenAgainFromTheStartAlongY) {
  EXPECT_EQ(Walk(0, 0, 10, 5, 4, 2), (std::vector<IntPoint>{{4, 2}, {8, 4}, {4, 2}, {8, 4}}));
  // Towards smaller values the steps are negated.
  EXPECT_EQ(Walk(10, 5, 0, 0, 4, 2), (std::vector<IntPoint>{{6, 3}, {2, 1}, {6, 3}, {2, 1}}));
}

TEST(CLineStepper, VerticalWalkKeepsXAndHorizontalWalkEndsAfterX) {
  EXPECT_EQ(Walk(3, 0, 3, 7, 2, 3), (std::vector<IntPoint>{{3, 3}, {3, 6}}));
  EXPECT_EQ(Walk(0, 4, 5, 4, 2, 2), (std::vector<IntPoint>{{2, 4}, {4, 4}}));
  EXPECT_TRUE(Walk(1, 1, 1, 1, 1, 1).empty());
}

TEST(CLineStepper, StepsThatCannotAdvanceEndTheirPassAtOnce) {
  EXPECT_EQ(Walk(0, 0, 10, 5, 0, 2), (std::vector<IntPoint>{{4, 2}, {8, 4}}));
  EXPECT_EQ(Walk(0, 0, 10, 5, 4, 0.5), (std::vector<IntPoint>{{4, 2}, {8, 4}}));
  EXPECT_TRUE(Walk(0, 0, 10, 5, 0, 0).empty());
  EXPECT_TRUE(Walk(0, 0, 10, 5, NAN, NAN).empty());
  CLineStepper unstarted;
  int32_t x, y;
  EXPECT_FALSE(unstarted.Next(&x, &y));
}

}  // namespace
}  // namespace tebin
