#include "view/tools/ruler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "foundation/geo/geometry.h"
#include "tests/platform/gdi_test_util.h"
#include "tests/view/overlay/linear_transform.h"

namespace tebin {
namespace {

using gdi::testing::Px;

class RecordingHost : public RulerHost {
 public:
  void InvalidateWindowRect(const gdi::Rect& rect) override { rects.push_back(rect); }
  std::vector<gdi::Rect> rects;
};

// Monaco's latitude; 256 units per pixel makes a 350-pixel ruler about
// 2,000 m long.
const testing::LinearTransform kMonaco(26700000, 157460000, 256.0, 900, 700, 25000);

uint32_t GreatCircleBetweenWindowPoints(const MapTransform& t, gdi::Point a, gdi::Point b) {
  GeoPoint ga, gb;
  t.WindowToGeo(a.x, a.y, &ga);
  t.WindowToGeo(b.x, b.y, &gb);
  return static_cast<uint32_t>(GreatCircleDistance(ga.lon, ga.lat, gb.lon, gb.lat));
}

TEST(RulerTickStepTest, PicksThePowerOfTenClosestToFourMetresPerPixelWithTicksApart) {
  struct Case {
    double metres, pixels;
    uint32_t step;
  } cases[] = {
      {2000, 350, 100},         // 5.7 m/px: 1 and 10 too dense, 100 closest to 22
      {35, 350, 1},             // 0.1 m/px
      {10000, 350, 1000},       // 28.6 m/px: 100 m would be 3.5 px apart
      {1000000, 350, 11428},    // 2857 m/px: none qualifies, 4 x m/px itself
      {0, 350, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RulerTickStep(c.metres, c.pixels), c.step) << c.metres;
}

TEST(RulerTickStepTest, TickFractionsRunFromZeroToOneAlongTheArc) {
  const double arc = 2000 / kEarthRadiusInMetres;
  const double step = 100 / kEarthRadiusInMetres;
  EXPECT_DOUBLE_EQ(RulerTickFraction(0, step, arc), 0.0);
  EXPECT_NEAR(RulerTickFraction(20, step, arc), 1.0, 1e-9);
  EXPECT_NEAR(RulerTickFraction(10, step, arc), 0.5, 1e-6);
}

// A ruler shown over Monaco, as the command leaves it, and an image to drag over.
class RulerTest : public ::testing::Test {
 protected:
  RulerTest() : image_(gdi::testing::WhiteCanvas(900, 700)), dc_(&image_) {
    ruler_.ToggleShown(&host_, 25000, 256, 256);
  }

  CRuler ruler_;
  RecordingHost host_;
  QImage image_;
  gdi::DeviceContext dc_;
};

TEST_F(RulerTest, GroundLengthIsTheGreatCircleBetweenTheTopCorners) {
  ASSERT_TRUE(ruler_.shown());
  const auto corners = ruler_.Corners();
  EXPECT_EQ(corners[0], (gdi::Point{50, 50}));
  EXPECT_EQ(corners[1], (gdi::Point{400, 50}));
  const uint32_t metres = ruler_.GroundLength(kMonaco);
  EXPECT_EQ(metres, GreatCircleBetweenWindowPoints(kMonaco, corners[0], corners[1]));
  EXPECT_NEAR(metres, 2000, 60);
}

TEST_F(RulerTest, TurningByTheRightHandleKeepsTheLeftCornerAndMeasuresTheNewCorners) {
  ASSERT_TRUE(ruler_.OnLButtonDown({395, 77}, &host_));
  EXPECT_TRUE(ruler_.turning());
  ruler_.OnMouseMove({300, 300}, dc_);
  ruler_.OnLButtonUp(dc_, kMonaco);
  EXPECT_FALSE(ruler_.dragging());
  const auto corners = ruler_.Corners();
  EXPECT_EQ(corners[0], (gdi::Point{50, 50}));
  EXPECT_GT(ruler_.angle(), 0.5);
  EXPECT_LT(ruler_.angle(), 1.0);
  EXPECT_EQ(ruler_.GroundLength(kMonaco), GreatCircleBetweenWindowPoints(kMonaco, corners[0], corners[1]));
}

TEST_F(RulerTest, StretchingStopsAtThirtyPixels) {
  ASSERT_TRUE(ruler_.OnLButtonDown({395, 77}, &host_));
  ruler_.OnMouseMove({56, 54}, dc_);
  EXPECT_EQ(ruler_.length(), CRuler::kMinLength);
}

TEST_F(RulerTest, MovingShiftsTheStripByTheMouseDelta) {
  ASSERT_TRUE(ruler_.OnLButtonDown({200, 60}, &host_));
  EXPECT_FALSE(ruler_.turning());
  ruler_.OnMouseMove({210, 80}, dc_);
  ruler_.OnMouseMove({230, 100}, dc_);
  ruler_.OnLButtonUp(dc_, kMonaco);
  EXPECT_EQ(ruler_.Corners()[0], (gdi::Point{80, 90}));
  EXPECT_EQ(ruler_.Corners()[2], (gdi::Point{430, 140}));
}

TEST_F(RulerTest, DoubleClickInsideHidesAndOutsideDoesNothing) {
  EXPECT_FALSE(ruler_.OnLButtonDblClk({500, 500}, &host_));
  EXPECT_TRUE(ruler_.shown());
  EXPECT_FALSE(ruler_.OnLButtonDown({500, 500}, &host_));
  EXPECT_TRUE(ruler_.OnLButtonDblClk({200, 60}, &host_));
  EXPECT_FALSE(ruler_.shown());
  ASSERT_FALSE(host_.rects.empty());
  const gdi::Rect r = host_.rects.back();
  EXPECT_LE(r.left, 45);
  EXPECT_GE(r.right, 405);
}

TEST_F(RulerTest, DrawsTheBodyAndLongTicksEveryThousandMetres) {
  tebin::testing::EnsureTestGuiApplication();
  ruler_.Draw(dc_, kMonaco);
  dc_.Flush();
  EXPECT_EQ(Px(image_, 120, 95), gdi::RGB(255, 255, 235));
  // 100 m ticks: the tenth is long (0.4 x 50 px) at 1,000 m, a short one at 100 m.
  const uint32_t metres = ruler_.GroundLength(kMonaco);
  const double arc = GreatCircleDistance(26700000 + 50 * 256.0, 157460000 - 50 * 256.0, 26700000 + 400 * 256.0,
                                         157460000 - 50 * 256.0) / kEarthRadiusInMetres;
  const int x1000 = 50 + static_cast<int>(RulerTickFraction(10, 1000 / kEarthRadiusInMetres / 10, arc) * 350);
  const int x100 = 50 + static_cast<int>(RulerTickFraction(1, 100 / kEarthRadiusInMetres, arc) * 350);
  ASSERT_GT(metres, 1000u);
  EXPECT_EQ(Px(image_, x1000, 66), gdi::RGB(0, 0, 0));
  EXPECT_EQ(Px(image_, x100, 56), gdi::RGB(0, 0, 0));
  EXPECT_EQ(Px(image_, x100, 66), gdi::RGB(255, 255, 235));
}

}  // namespace
}  // namespace tebin
