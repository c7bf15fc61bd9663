// Segment drawing on a small network laid out in window pixels: arrows,
// the zone filter, the thresholds and loop segments.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <set>

#include "view/overlay/network_overlay.h"
#include "tests/platform/gdi_test_util.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"
#include "tests/view/overlay/linear_transform.h"

namespace tebin {
namespace {

using gdi::testing::kWhite;
using gdi::testing::Px;

constexpr int32_t kWest = 33000000;
constexpr int32_t kNorth = 163800000;
constexpr double kUnitsPerPixel = 100.0;
constexpr gdi::COLORREF kLevelColor = gdi::RGB(200, 0, 100);
constexpr gdi::COLORREF kFilterColor = gdi::RGB(0, 200, 0);

GeoPoint At(int x, int y) { return {kWest + static_cast<int32_t>(x * kUnitsPerPixel), kNorth - static_cast<int32_t>(y * kUnitsPerPixel)}; }

class ZoneList : public ZoneFilter {
 public:
  bool empty() const override { return segments.empty(); }
  bool SegmentMatches(uint32_t segment) override { return segments.count(segment) != 0; }
  bool NodeMatches(uint32_t node) override { return nodes.count(node) != 0; }
  std::set<uint32_t> segments;
  std::set<uint32_t> nodes;
};

class SegmentDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::OpenEmptyNetwork(&db_, dir_.path(), 7), 0);
    testing::NetworkBuilder b(&db_);
    const uint32_t street = b.Street("Via Roma", 5);
    auto node = [&](int x, int y) {
      const GeoPoint g = At(x, y);
      return b.Node(g.lon, g.lat);
    };
    testing::NetworkBuilder::SegmentOptions one_way;
    one_way.street = street;
    one_way.level = 4;
    one_way.way = WAY_TO_END;
    straight_ = b.Segment(node(100, 100), node(300, 100), one_way);
    one_way.shape = {At(200, 200), At(300, 200)};
    shaped_ = b.Segment(node(100, 200), node(400, 200), one_way);
    testing::NetworkBuilder::SegmentOptions both = one_way;
    both.way = WAY_BOTH;
    both.shape.clear();
    both.odd_first = 1;
    both.odd_last = 9;
    zone_node_ = node(100, 300);
    two_way_ = b.Segment(zone_node_, node(300, 300), both);
    // Thin pens of one colour for every level; no node marks.
    for (int c = 0; c < RoadStyleTable::kColumns; ++c) {
      for (int r = 0; r < RoadStyleTable::kLevelRows; ++r) styles_.set_cell(r, c, {kLevelColor, 1});
      styles_.set_cell(RoadStyleTable::kFilterRow, c, {kFilterColor, 1});
    }
    styles_.set_thresholds(0, 50000, 50000);
  }

  // Runs `draw` with an overlay for the zoom on a white 500 x 400 image.
  QImage DrawWith(double zoom, ZoneFilter* zones,
                  const std::function<void(NetworkOverlay&, const OverlayTarget&, const MapTransform&)>& draw,
                  bool zone_nodes = false) {
    const testing::LinearTransform transform(kWest, kNorth, kUnitsPerPixel, 500, 400, zoom);
    QImage image = gdi::testing::WhiteCanvas(500, 400);
    gdi::DeviceContext dc(&image);
    pens_ = ScalePens::Build(styles_, zoom);
    NetworkOverlay::Setup setup;
    setup.net = &db_;
    setup.styles = &styles_;
    setup.pens = &pens_;
    setup.scale = {zoom, zoom, 1};
    setup.zones = zones;
    setup.zone_nodes = zone_nodes;
    NetworkOverlay overlay(setup);
    draw(overlay, {&dc, &transform, nullptr, nullptr}, transform);
    dc.Flush();
    return image;
  }
  QImage Draw(double zoom, const NetworkOverlayOptions& options, ZoneFilter* zones = nullptr,
              bool zone_nodes = false) {
    return DrawWith(
        zoom, zones,
        [&](NetworkOverlay& overlay, const OverlayTarget& target, const MapTransform& t) {
          EXPECT_TRUE(overlay.Draw(target, t.VisibleArea(), options));
        },
        zone_nodes);
  }

  testing::TempDir dir_;
  CNetDB db_;
  RoadStyleTable styles_;
  ScalePens pens_;
  uint32_t straight_ = 0, shaped_ = 0, two_way_ = 0;
  uint32_t zone_node_ = 0;
};

TEST_F(SegmentDrawingTest, StraightOneWayCarriesItsArrowAndAShapedOneStartsOnItsSecondLeg) {
  const QImage image = Draw(50000, {});
  // Straight (100,100)-(300,100): arrow at the middle, back corners 15 px behind the tip.
  EXPECT_EQ(Px(image, 194, 106), kLevelColor);
  EXPECT_EQ(Px(image, 194, 94), kLevelColor);
  // Shaped: legs (100,200)-(200,200)-(300,200)-(400,200); the first leg has
  // no arrow, the second has one.
  EXPECT_EQ(Px(image, 144, 206), kWhite);
  EXPECT_EQ(Px(image, 244, 206), kLevelColor);
  EXPECT_EQ(Px(image, 344, 206), kWhite);
  // Two-way: the line only.
  EXPECT_EQ(Px(image, 200, 300), kLevelColor);
  EXPECT_EQ(Px(image, 194, 306), kWhite);
}

TEST_F(SegmentDrawingTest, ArrowsAppearUpToTheArrowsThresholdInclusive) {
  EXPECT_EQ(Px(Draw(50000, {}), 194, 106), kLevelColor);
  const QImage above = Draw(50001, {});
  EXPECT_EQ(Px(above, 200, 100), kLevelColor);
  EXPECT_EQ(Px(above, 194, 106), kWhite);
}

TEST_F(SegmentDrawingTest, ZoneDisplayAloneDrawsTheMatchingSegmentsInTheFilterPen) {
  ZoneList zones;
  zones.segments = {two_way_};
  NetworkOverlayOptions options;
  options.network = false;
  options.zone_display = true;
  QImage image = Draw(60000, options, &zones);
  EXPECT_EQ(Px(image, 200, 300), kFilterColor);
  EXPECT_EQ(Px(image, 200, 100), kWhite);

  // With the network switch on the same conditions keep the level pen.
  options.network = true;
  image = Draw(60000, options, &zones);
  EXPECT_EQ(Px(image, 200, 300), kLevelColor);
  EXPECT_EQ(Px(image, 200, 100), kWhite);
}

TEST_F(SegmentDrawingTest, ZoneNodesAreFilledSquaresOfTheFilterPenInZoneModeTwo) {
  ZoneList zones;
  zones.segments = {two_way_};
  zones.nodes = {zone_node_};
  NetworkOverlayOptions options;
  options.network = false;
  options.zone_display = true;
  // Half-size 20 at this zoom's size ratio of 1, around (100, 300).
  const QImage marked = Draw(60000, options, &zones, true);
  for (const QPoint corner : {QPoint(82, 282), QPoint(117, 282), QPoint(82, 317), QPoint(117, 317)})
    EXPECT_EQ(Px(marked, corner.x(), corner.y()), kFilterColor) << corner.x() << "," << corner.y();
  EXPECT_EQ(Px(marked, 123, 282), kWhite);
  // Not in other zone modes, and not for a node outside the zone.
  EXPECT_EQ(Px(Draw(60000, options, &zones, false), 82, 282), kWhite);
  zones.nodes.clear();
  EXPECT_EQ(Px(Draw(60000, options, &zones, true), 82, 282), kWhite);
}

TEST_F(SegmentDrawingTest, HiddenLevelDrawsNothingAndHouseNumbersAloneDrawNoLines) {
  styles_.set_cell(4, styles_.ScaleClass(60000), {0, -1});
  EXPECT_EQ(Draw(60000, {}), gdi::testing::WhiteCanvas(500, 400));

  tebin::testing::EnsureTestGuiApplication();
  NetworkOverlayOptions options;
  options.network = false;
  options.house_numbers = true;
  const QImage image = Draw(30000, options);  // a zoom class where level 4 is drawn
  EXPECT_EQ(Px(image, 150, 300), kWhite);
  const gdi::COLORREF background = HouseNumberStyle().background;
  int labelled = 0;
  for (int y = 250; y < 300; ++y) labelled += Px(image, 200, y) == background;
  EXPECT_GT(labelled, 5);
}

TEST_F(SegmentDrawingTest, PickedSegmentIsAStraightLineInTheRoutePen) {
  const QImage image = DrawWith(50000, nullptr, [&](NetworkOverlay& overlay, const OverlayTarget& target,
                                                     const MapTransform&) {
    overlay.DrawPickedSegment(target, shaped_);
    overlay.DrawPickedSegment(target, 0);
  });
  const gdi::COLORREF route = styles_.cell(RoadStyleTable::kRouteRow, 0).color;
  EXPECT_EQ(Px(image, 250, 200), route);
  EXPECT_EQ(Px(image, 250, 100), kWhite);
}

}  // namespace
}  // namespace tebin
