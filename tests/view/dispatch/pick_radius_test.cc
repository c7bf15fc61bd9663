#include "view/dispatch/pick_radius.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tebin {
namespace {

constexpr double R = 50000;  // reference zoom

TEST(PickRadius, LogarithmicSegmentRadiusAcrossZooms) {
  struct Case {
    double zoom;
    double expected;
  };
  // 900 * 0.004 = 3.6: 3.6 R log10(10 z / R); at R / 10 and finer the
  // linear radius of the 20-pixel standing radius takes over (z * 20 / 1100).
  const Case cases[] = {
      {R, 3.6 * R},
      {10 * R, 7.2 * R},
      {100 * R, 10.8 * R},
      {R / 2, 3.6 * R * std::log10(5.0)},
      {R / 10, R / 10 * 20 / 1100},
      {R / 100, R / 100 * 20 / 1100},
  };
  for (const Case& c : cases) {
    const PickRadii radii(PickRanges{}, c.zoom, R, 1);
    EXPECT_NEAR(radii.RadiusAtScale(900, true), c.expected, 1e-6 * c.expected) << c.zoom;
    EXPECT_GT(radii.SegmentSearchRadius(), 0u) << c.zoom;
  }
}

TEST(PickRadius, LinearRadiusByScaleClass) {
  struct Case {
    uint8_t scale_class;
    double zoom;
    double expected;
  };
  const Case cases[] = {{0, 40000, 1000}, {1, 55000, 1000}, {2, 55000, 1000}, {0, 8000, 200}};
  for (const Case& c : cases) {
    const PickRadii radii(PickRanges{}, c.zoom, R, c.scale_class);
    EXPECT_NEAR(radii.RadiusAtScale(20, false), c.expected, 1e-9) << int(c.scale_class);
    EXPECT_EQ(radii.StandingSearchRadius(), static_cast<uint32_t>(c.expected)) << int(c.scale_class);
  }
}

TEST(PickRadius, SearchRadiusNeverFallsToZero) {
  const PickRadii radii(PickRanges{}, 1, R, 1);  // a radius far below one unit
  EXPECT_EQ(radii.StandingSearchRadius(), 1u);
  EXPECT_EQ(radii.SegmentSearchRadius(), 1u);
  const PickRadii unset;  // no zoom yet
  EXPECT_EQ(unset.SegmentSearchRadius(), 1u);
}

}  // namespace
}  // namespace tebin
