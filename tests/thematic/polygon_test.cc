#include "thematic/engine/polygon.h"

#include <gtest/gtest.h>

namespace tebin {
namespace {

CPolygon Make(std::initializer_list<GeoPoint> pts) {
  CPolygon p;
  p.SetPoints(std::vector<GeoPoint>(pts));
  return p;
}

TEST(PolygonTest, EmptyPolygonContainsNothingAndHasEmptyBox) {
  CPolygon p;
  EXPECT_TRUE(p.box().IsEmpty());
  EXPECT_FALSE(p.Contains(0, 0));
  EXPECT_FALSE(p.Contains(-2147483647 - 1, 2147483647));
}

TEST(PolygonTest, AddPointWidensTheBox) {
  CPolygon p;
  EXPECT_EQ(p.AddPoint(5, -3), 1);
  EXPECT_EQ(p.AddPoint(-2, 7), 1);
  EXPECT_EQ(p.box(), (GeoRect{-2, 7, 5, -3}));
  p.SetPoints({});
  EXPECT_TRUE(p.box().IsEmpty());
}

struct Case {
  const char* name;
  int32_t x, y;
  bool inside;
};

TEST(PolygonTest, SquareCountsItsBoundaryAsInside) {
  const CPolygon square = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const Case cases[] = {
      {"centre", 5, 5, true},        {"west edge", 0, 5, true},   {"east edge", 10, 5, true},
      {"right of it", 11, 5, false}, {"top edge", 5, 10, true},   {"bottom edge", 5, 0, true},
      {"corner", 10, 10, true},      {"below", 5, -1, false},     {"left", -1, 5, false},
  };
  for (const Case& c : cases) EXPECT_EQ(square.Contains(c.x, c.y), c.inside) << c.name;
}

// A corner on the test latitude is counted once for a ring passing through
// it, so the centre of a diamond (on the latitude of two corners) is inside.
TEST(PolygonTest, DiamondCentreOnCornerLatitudeIsInside) {
  const CPolygon diamond = Make({{0, 10}, {10, 0}, {0, -10}, {-10, 0}});
  const Case cases[] = {
      {"centre on corner latitude", 0, 0, true},
      {"just above", 0, 1, true},
      {"east corner", 10, 0, true},
      {"past east corner", 11, 0, false},
      {"past west corner", -11, 0, false},
      {"outside near edge", 6, 6, false},
      {"top corner", 0, 10, true},
  };
  for (const Case& c : cases) EXPECT_EQ(diamond.Contains(c.x, c.y), c.inside) << c.name;
}

// A ring touching the test latitude only at one corner (a V shape's bottom)
// adds no crossing there.
TEST(PolygonTest, CornerTouchingTheLatitudeAddsNoCrossing) {
  // A "W": the middle corner (10, 0) touches y = 0 from above, lying in a notch.
  const CPolygon w = Make({{0, 10}, {5, -10}, {10, 0}, {15, -10}, {20, 10}});
  EXPECT_TRUE(w.Contains(5, 0));
  EXPECT_TRUE(w.Contains(15, 0));
  EXPECT_TRUE(w.Contains(10, 0));   // the corner itself: boundary
  EXPECT_TRUE(w.Contains(10, 5));   // above the notch
  EXPECT_FALSE(w.Contains(10, -5)); // in the notch
}

TEST(PolygonTest, SlantedCrossingIsTruncatedTowardZero) {
  // Edge from (0, 0) to (37, 10): at y = 1 it crosses x = 3.7, taken as 3.
  const CPolygon right = Make({{0, 0}, {37, 10}, {50, 10}, {50, 0}});
  EXPECT_TRUE(right.Contains(3, 1));
  EXPECT_FALSE(right.Contains(2, 1));
  // Mirrored: the crossing -3.7 is taken as -3.
  const CPolygon left = Make({{0, 0}, {-37, 10}, {-50, 10}, {-50, 0}});
  EXPECT_TRUE(left.Contains(-3, 1));
  EXPECT_FALSE(left.Contains(-2, 1));
}

TEST(PolygonTest, ExtremeCoordinatesDoNotOverflow) {
  const int32_t lo = -2147483647, hi = 2147483647;
  const CPolygon big = Make({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
  EXPECT_TRUE(big.Contains(0, 0));
  EXPECT_TRUE(big.Contains(hi, 0));
  const CPolygon tri = Make({{lo, lo}, {hi, lo}, {0, hi}});
  EXPECT_TRUE(tri.Contains(0, 0));
  EXPECT_FALSE(tri.Contains(hi - 10, hi - 10));
}

TEST(PolygonTest, DegenerateRingsContainOnlyTheirEdges) {
  const CPolygon line = Make({{0, 0}, {10, 10}});
  EXPECT_TRUE(line.Contains(5, 5));
  EXPECT_FALSE(line.Contains(5, 4));
  const CPolygon dot = Make({{3, 3}});
  EXPECT_TRUE(dot.Contains(3, 3));
  EXPECT_FALSE(dot.Contains(3, 4));
}

}  // namespace
}  // namespace tebin
