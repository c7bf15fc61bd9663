#include "view/tools/measure_tool.h"

#include <gtest/gtest.h>

#include <QImage>

#include "foundation/geo/geometry.h"
#include "tests/platform/gdi_test_util.h"
#include "tests/view/overlay/linear_transform.h"

namespace tebin {
namespace {

using gdi::testing::Px;

class CountingHost : public MeasureHost {
 public:
  void InvalidateView(bool erase) override { (erase ? erased : kept) += 1; }
  int erased = 0, kept = 0;
};

class MeasureToolTest : public ::testing::Test {
 protected:
  MeasureToolTest() : image_(gdi::testing::WhiteCanvas(600, 500)), dc_(&image_) {}

  // Clicks at a window point, with its position through the transform.
  void Click(int x, int y) {
    GeoPoint g;
    transform_.WindowToGeo(x, y, &g);
    tool_.OnLButtonUp(x, y, g.lon, g.lat, &host_);
  }
  void Move(int x, int y) {
    GeoPoint g;
    transform_.WindowToGeo(x, y, &g);
    tool_.OnMouseMove(x, y, g.lon, g.lat, dc_);
  }
  uint32_t Metres(int x1, int y1, int x2, int y2) {
    GeoPoint a, b;
    transform_.WindowToGeo(x1, y1, &a);
    transform_.WindowToGeo(x2, y2, &b);
    return static_cast<uint32_t>(GreatCircleDistance(a.lon, a.lat, b.lon, b.lat));
  }

  const testing::LinearTransform transform_{26700000, 157460000, 256.0, 600, 500, 25000};
  QImage image_;
  gdi::DeviceContext dc_;
  CountingHost host_;
  CMeasureTool tool_;
};

TEST_F(MeasureToolTest, LegsAndTotalAreGreatCircleDistancesOfTheClickedPoints) {
  Click(50, 50);
  Click(350, 50);
  Click(350, 400);
  ASSERT_EQ(tool_.points().size(), 3u);
  const uint32_t first = Metres(50, 50, 350, 50);
  const uint32_t second = Metres(350, 50, 350, 400);
  EXPECT_EQ(tool_.points()[1].length, first);
  EXPECT_EQ(tool_.points()[2].length, second);
  EXPECT_EQ(tool_.total(), first + second);
  EXPECT_EQ(host_.kept, 3);
}

TEST_F(MeasureToolTest, ToolTipGivesTheLegToTheMouseAndTheRunningTotal) {
  Click(50, 50);
  Move(350, 50);
  std::string text;
  const uint32_t d = tool_.GetText(&text);
  EXPECT_EQ(d, Metres(50, 50, 350, 50));
  EXPECT_EQ(text, MeasureLabel(d, d));
  EXPECT_EQ(MeasureLabel(1234, 15734), "Km.= 1.2 | 15.7");
}

TEST_F(MeasureToolTest, EscapeRemovesTheLastPointButNeverTheFirst) {
  Click(50, 50);
  Click(350, 50);
  Click(350, 400);
  tool_.OnKeyUp(CMeasureTool::kEscapeKey, &host_);
  EXPECT_EQ(tool_.points().size(), 2u);
  EXPECT_EQ(tool_.total(), Metres(50, 50, 350, 50));
  EXPECT_EQ(host_.erased, 1);
  tool_.OnKeyUp(CMeasureTool::kEscapeKey, &host_);
  tool_.OnKeyUp(CMeasureTool::kEscapeKey, &host_);
  EXPECT_EQ(tool_.points().size(), 1u);
  EXPECT_EQ(tool_.total(), 0u);
}

TEST_F(MeasureToolTest, SixthPointKeepsTheFirstFiveAndRightClickStartsANewMeasurement) {
  for (int i = 0; i < 6; ++i) Click(50 + 80 * i, 100 + 20 * (i % 2));
  ASSERT_EQ(tool_.points().size(), 6u);
  EXPECT_EQ(tool_.points()[0].x, 50);
  EXPECT_EQ(tool_.points()[4].x, 370);
  uint32_t sum = 0;
  for (int i = 1; i < 6; ++i) sum += Metres(50 + 80 * (i - 1), 100 + 20 * ((i - 1) % 2), 50 + 80 * i, 100 + 20 * (i % 2));
  EXPECT_EQ(tool_.total(), sum);

  tool_.OnRButtonUp(dc_);
  EXPECT_TRUE(tool_.finished());
  Click(200, 200);
  EXPECT_EQ(tool_.points().size(), 1u);
  EXPECT_EQ(tool_.total(), 0u);
}

TEST_F(MeasureToolTest, RubberLineInvertsAndErasesItselfAndDrawShowsTheLegs) {
  tebin::testing::EnsureTestGuiApplication();
  Click(50, 250);
  const QImage before = image_.copy();
  Move(300, 250);
  dc_.Flush();
  EXPECT_NE(image_, before);
  EXPECT_EQ(Px(image_, 150, 250), gdi::RGB(0, 0, 0));  // white inverted
  tool_.OnRButtonUp(dc_);
  dc_.Flush();
  EXPECT_EQ(image_, before);

  CMeasureTool tool;
  GeoPoint a, b;
  transform_.WindowToGeo(50, 250, &a);
  transform_.WindowToGeo(500, 250, &b);
  tool.OnLButtonUp(50, 250, a.lon, a.lat, nullptr);
  tool.OnLButtonUp(500, 250, b.lon, b.lat, nullptr);
  tool.Draw(dc_, transform_);
  dc_.Flush();
  // Outer red, inner white with a dotted black centre.
  EXPECT_EQ(Px(image_, 300, 247), gdi::RGB(255, 0, 0));
  EXPECT_EQ(Px(image_, 300, 253), gdi::RGB(255, 0, 0));
  EXPECT_EQ(Px(image_, 300, 249), gdi::RGB(255, 255, 255));
}

}  // namespace
}  // namespace tebin
