// The corridor around a stretch on screen: its corners for each direction
// of the line and its half-width at the drawing zoom.
#include "view/interaction/segment_corridor.h"

#include <vector>

#include <gtest/gtest.h>

namespace tebin {
namespace {

std::vector<WindowPoint> Corners(const SegmentCorridor& c) {
  return std::vector<WindowPoint>(c.corners.begin(), c.corners.begin() + c.count);
}

TEST(SegmentCorridorTest, CornersFollowTheDirectionOfTheLine) {
  const int e = 8;
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<WindowPoint> corners;
  } cases[] = {
      {"vertical", 100, 200, 100, 50, {{92, 208}, {92, 42}, {108, 42}, {108, 208}}},
      {"flat", 300, 60, 100, 60, {{92, 68}, {92, 52}, {308, 52}, {308, 68}}},
      {"rising to the right", 100, 200, 300, 50, {{92, 208}, {92, 192}, {292, 42}, {308, 42}, {308, 58}, {108, 208}}},
      {"falling to the right", 100, 50, 300, 200, {{92, 58}, {92, 42}, {108, 42}, {308, 192}, {308, 208}, {292, 208}}},
      // The same lines given from their other end.
      {"rising, from the right", 300, 50, 100, 200, {{92, 208}, {92, 192}, {292, 42}, {308, 42}, {308, 58}, {108, 208}}},
      {"falling, from the right", 300, 200, 100, 50, {{92, 58}, {92, 42}, {108, 42}, {308, 192}, {308, 208}, {292, 208}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Corners(BuildSegmentCorridor(c.x1, c.y1, c.x2, c.y2, e)), c.corners) << c.name;
  }
}

TEST(SegmentCorridorTest, HalfWidthFollowsTheZoomAndTheMapResolution) {
  EXPECT_EQ(CorridorHalfWidth(10000, 10000, 1000000.0f), 8);
  EXPECT_EQ(CorridorHalfWidth(10000, 10000, kWideResolutionA), 16);
  EXPECT_EQ(CorridorHalfWidth(10000, 10000, kWideResolutionB), 24);
  EXPECT_EQ(CorridorHalfWidth(10000, 5000, 1000000.0f), 16);  // zoomed in twice
  EXPECT_EQ(CorridorHalfWidth(10000, 30000, 1000000.0f), 2);  // 2.67 truncated
  EXPECT_EQ(CorridorHalfWidth(10000, 0, 1000000.0f), 8);      // no drawing zoom yet
}

}  // namespace
}  // namespace tebin
