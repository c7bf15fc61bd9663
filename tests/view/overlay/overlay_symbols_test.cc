#include "view/overlay/overlay_symbols.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/platform/gdi_test_util.h"

namespace tebin {
namespace {

using gdi::testing::kBlack;
using gdi::testing::kWhite;
using gdi::testing::Px;

class OverlaySymbolsTest : public ::testing::Test {
 protected:
  OverlaySymbolsTest() : image_(gdi::testing::WhiteCanvas(600, 800)), dc_(&image_) {}

  // Bounding box of the pixels of one colour.
  QRect BoxOf(gdi::COLORREF color) {
    dc_.Flush();
    QRect box;
    for (int y = 0; y < image_.height(); ++y) {
      for (int x = 0; x < image_.width(); ++x) {
        if (Px(image_, x, y) == color) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  }

  QImage image_;
  gdi::DeviceContext dc_;
  const gdi::Pen pen_{gdi::PS_SOLID, 1, kBlack};
};

TEST_F(OverlaySymbolsTest, ArrowHeadSitsAheadOfTheLegMiddleWithBackCornersAt25Degrees) {
  OverlaySymbols symbols(&dc_, {10000, 10000, 1});
  symbols.DrawArrowHead(10, 50, 110, 50, pen_);
  dc_.Flush();
  // Middle 60; tip 7 pixels ahead; corners 15 pixels back at +-25 degrees.
  EXPECT_EQ(Px(image_, 66, 50), kBlack);
  EXPECT_EQ(Px(image_, 54, 56), kBlack);
  EXPECT_EQ(Px(image_, 54, 44), kBlack);
  EXPECT_EQ(Px(image_, 70, 50), kWhite);
  // Lines leave out their last pixel, the tip itself.
  EXPECT_EQ(BoxOf(kBlack), QRect(QPoint(54, 44), QPoint(66, 56)));
}

TEST_F(OverlaySymbolsTest, SymbolsGrowWithTheScaleRatioAndFactor) {
  // Reference zoom twice the drawing zoom, factor 3: half-size 3 becomes 18.
  OverlaySymbols symbols(&dc_, {20000, 10000, 3});
  symbols.DrawNodeMarker(100, 100, pen_, true, false);
  EXPECT_EQ(BoxOf(kBlack), QRect(QPoint(82, 82), QPoint(117, 117)));
}

TEST_F(OverlaySymbolsTest, SlopeChevronCountFollowsTheGrade) {
  struct Case {
    int8_t slope;
    int chevrons;
  } cases[] = {{7, 1}, {8, 2}, {12, 2}, {13, 3}, {-9, 2}};
  for (const Case& c : cases) {
    image_.fill(Qt::white);
    OverlaySymbols symbols(&dc_, {10000, 10000, 1});
    symbols.DrawSlopeMarks(100, 300, 500, 300, c.slope, pen_);
    dc_.Flush();
    // Runs of ink along a line parallel to the leg, 3 pixels above it.
    int runs = 0;
    bool in = false;
    for (int x = 0; x < image_.width(); ++x) {
      const bool ink = Px(image_, x, 297) == kBlack;
      runs += ink && !in;
      in = ink;
    }
    EXPECT_EQ(runs, c.chevrons) << int(c.slope);
  }
}

TEST_F(OverlaySymbolsTest, SignsStandOnTheAxisOfOneWayRoadsBesideTwoWayOnesAndLightsOnTheNode) {
  SignPictures pictures;
  const gdi::COLORREF colors[3] = {gdi::RGB(255, 0, 0), gdi::RGB(0, 0, 255), gdi::RGB(0, 160, 0)};
  for (int i = 0; i < 3; ++i) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(gdi::ToQRgb(colors[i]));
    pictures[i] = gdi::Bitmap::FromImage(picture);
  }
  struct Case {
    int sign;
    int other_x;
    bool two_way;
    QPoint centre;
  } cases[] = {
      {1, 300, false, {125, 100}},  // 25 pixels towards the other node
      {2, 300, true, {122, 90}},    // turned 25.7 degrees off the road
      {1, 140, false, {110, 100}},  // at most a quarter of the way
      {3, 300, true, {100, 100}},   // traffic lights on the node
  };
  for (const Case& c : cases) {
    image_.fill(Qt::white);
    OverlaySymbols symbols(&dc_, {10000, 10000, 1});
    symbols.DrawSign(c.sign, 100, 100, c.other_x, 100, 0.0, c.two_way, pictures);
    EXPECT_EQ(BoxOf(colors[c.sign - 1]), QRect(c.centre - QPoint(2, 2), QSize(4, 4))) << c.sign << " " << c.other_x;
  }
}

TEST_F(OverlaySymbolsTest, HouseNumberRangesReadLikeTheOriginal) {
  EXPECT_EQ(HouseRangeText(0, 9), "");
  EXPECT_EQ(HouseRangeText(5, 5), "5");
  EXPECT_EQ(HouseRangeText(1, 31), "1 \xF7 31");
}

TEST_F(OverlaySymbolsTest, HouseNumberFontsStayLargeAtStrongZoom) {
  tebin::testing::EnsureTestGuiApplication();
  const HouseNumberStyle style;
  // 20 x |(100 + 16000) / 200| = 1610: more than a byte holds; wrapping
  // would give 74 pixels, clamping keeps 255.
  OverlaySymbols symbols(&dc_, {16000, 100, 1});
  // The offset (7 x 160) clamps to 255 as well.
  symbols.DrawHouseNumbers(0, 700, 600, 700, 1, 9, 0, 0, 0, style);
  const QRect box = BoxOf(style.background);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_GT(box.height(), 200);
  EXPECT_LE(box.bottom(), 700 - 255);  // the odd range stands above the road
}

TEST_F(OverlaySymbolsTest, OddRangeAboveAndEvenRangeBelowAlsoOnAReversedLeg) {
  tebin::testing::EnsureTestGuiApplication();
  const HouseNumberStyle style;
  OverlaySymbols symbols(&dc_, {10000, 10000, 1});
  // Drawn right to left: the leg is turned so the text does not read upside down.
  symbols.DrawHouseNumbers(500, 300, 100, 300, 1, 9, 2, 10, 0, style);
  const QRect box = BoxOf(style.background);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_LT(box.top(), 300 - 7);
  EXPECT_GT(box.bottom(), 300 + 7);
  EXPECT_GT(box.left(), 200);
  EXPECT_LT(box.right(), 400);
}

}  // namespace
}  // namespace tebin
