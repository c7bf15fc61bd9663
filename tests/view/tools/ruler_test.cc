#include "tools/ruler.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "geo/geometry.h"
#include "platform/gdi_test_util.h"
#include "view/overlay/linear_transform.h"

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

TEST(RulerTest, GroundLengthIsTheGreatCircleBetweenTheTopCorners) {
  CRuler ruler;
  RecordingHost host;
  ruler.ToggleShown(&host, 25000, 256, 256);
  ASSERT_TRUE(ruler.shown());
  const auto corners = ruler.Corners();
  EXPECT_EQ(corners[0], (gdi::Point{50, 50}));
  EXPECT_EQ(corners[1], (gdi::Point{400, 50}));
  const uint32_t metres = ruler.GroundLength(kMonaco);
  EXPECT_EQ(metres, GreatCircleBetweenWindowPoints(kMonaco, corners[0], corners[1]));
  EXPECT_NEAR(metres, 2000, 60);
}

TEST(RulerTest, TurningByTheRightHandleKeepsTheLeftCornerAndMeasuresTheNewCorners) {
  CRuler ruler;
  RecordingHost host;
  ruler.ToggleShown(&host, 25000, 256, 256);
  QImage image = gdi::testing::WhiteCanvas(900, 700);
  gdi::DeviceContext dc(&image);
  ASSERT_TRUE(ruler.OnLButtonDown({395, 77}, &host));
  EXPECT_TRUE(ruler.turning());
  ruler.OnMouseMove({300, 300}, dc);
  ruler.OnLButtonUp(dc, kMonaco);
  EXPECT_FALSE(ruler.dragging());
  const auto corners = ruler.Corners();
  EXPECT_EQ(corners[0], (gdi::Point{50, 50}));
  EXPECT_GT(ruler.angle(), 0.5);
  EXPECT_LT(ruler.angle(), 1.0);
  EXPECT_EQ(ruler.GroundLength(kMonaco), GreatCircleBetweenWindowPoints(kMonaco, corners[0], corners[1]));
}

TEST(RulerTest, StretchingStopsAtThirtyPixels) {
  CRuler ruler;
  RecordingHost host;
  ruler.ToggleShown(&host, 25000, 256, 256);
  QImage image = gdi::testing::WhiteCanvas(900, 700);
  gdi::DeviceContext dc(&image);
  ASSERT_TRUE(ruler.OnLButtonDown({395, 77}, &host));
  ruler.OnMouseMove({56, 54}, dc);
  EXPECT_EQ(ruler.length(), CRuler::kMinLength);
}

TEST(RulerTest, MovingShiftsTheStripByTheMouseDelta) {
  CRuler ruler;
  RecordingHost host;
  ruler.ToggleShown(&host, 25000, 256, 256);
  QImage image = gdi::testing::WhiteCanvas(900, 700);
  gdi::DeviceContext dc(&image);
  ASSERT_TRUE(ruler.OnLButtonDown({200, 60}, &host));
  EXPECT_FALSE(ruler.turning());
  ruler.OnMouseMove({210, 80}, dc);
  ruler.OnMouseMove({230, 100}, dc);
  ruler.OnLButtonUp(dc, kMonaco);
  EXPECT_EQ(ruler.Corners()[0], (gdi::Point{80, 90}));
  EXPECT_EQ(ruler.Corners()[2], (gdi::Point{430, 140}));
}

TEST(RulerTest, DoubleClickInsideHidesAndOutsideDoesNothing) {
  CRuler ruler;
  RecordingHost host;
  ruler.ToggleShown(&host, 25000, 256, 256);
  EXPECT_FALSE(ruler.OnLButtonDblClk({500, 500}, &host));
  EXPECT_TRUE(ruler.shown());
  EXPECT_FALSE(ruler.OnLButtonDown({500, 500}, &host));
  EXPECT_TRUE(ruler.OnLButtonDblClk({200, 60}, &host));
  EXPECT_FALSE(ruler.shown());
  ASSERT_FALSE(host.rects.empty());
  const gdi::Rect r = host.rects.back();
  EXPECT_LE(r.left, 45);
  EXPECT_GE(r.right, 405);
}

TEST(RulerTest, DrawsTheBodyAndLongTicksEveryThousandMetres) {
  gdi::testing::EnsureGuiApp();
  CRuler ruler;
  RecordingHost host;
  ruler.ToggleShown(&host, 25000, 256, 256);
  QImage image = gdi::testing::WhiteCanvas(900, 700);
  gdi::DeviceContext dc(&image);
  ruler.Draw(dc, kMonaco);
  dc.Flush();
  EXPECT_EQ(Px(image, 120, 95), gdi::RGB(255, 255, 235));
  // 100 m ticks: the tenth is long (0.4 x 50 px) at 1,000 m, a short one at 100 m.
  const uint32_t metres = ruler.GroundLength(kMonaco);
  const double arc = GreatCircleDistance(26700000 + 50 * 256.0, 157460000 - 50 * 256.0, 26700000 + 400 * 256.0,
                                         157460000 - 50 * 256.0) / kEarthRadiusInMetres;
  const int x1000 = 50 + static_cast<int>(RulerTickFraction(10, 1000 / kEarthRadiusInMetres / 10, arc) * 350);
  const int x100 = 50 + static_cast<int>(RulerTickFraction(1, 100 / kEarthRadiusInMetres, arc) * 350);
  ASSERT_GT(metres, 1000u);
  EXPECT_EQ(Px(image, x1000, 66), gdi::RGB(0, 0, 0));
  EXPECT_EQ(Px(image, x100, 56), gdi::RGB(0, 0, 0));
  EXPECT_EQ(Px(image, x100, 66), gdi::RGB(255, 255, 235));
}

}  // namespace
}  // namespace tebin
