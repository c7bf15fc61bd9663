// The viewport arithmetic of the map view over the real Monaco set:
// rounding, scroll extents and their split, conversions at every scale,
// scrolling to a point, following a position, zooming at a point and to an
// area, and the rectangle a draw pass covers.
#include "view/viewport/viewport.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/view/viewport/monaco_set.h"

namespace tebin {
namespace {

using testing::kMonacoLandmarks;
using testing::MonacoSet;

TEST(ViewportRound, RoundCoordTruncatesNegativesAndRoundsHalfDown) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {{2.5, 2}, {2.51, 3}, {-2.7, -2}, {-2.5, -2}, {0.0, 0}, {0.49, 0}, {-0.9, 0}, {1e6 + 0.75, 1000001}};
  for (const auto& c : cases) EXPECT_EQ(Viewport::RoundCoord(c.in), c.out) << c.in;
}

TEST(ViewportZoom, RefusesZoomsThatCannotBeDividedBy) {
  Viewport v;
  ASSERT_TRUE(v.SetZoom(10000));
  for (double bad : {0.0, -5000.0, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(v.SetZoom(bad));
    EXPECT_EQ(v.zoom(), 10000);
  }
  WindowPoint cursor;
  EXPECT_FALSE(v.ZoomAt(0, 10, 10, &cursor));
  EXPECT_EQ(v.zoom(), 10000);
}

class MonacoViewport : public ::testing::Test {
 protected:
  void SetUp() override {
    map_ = set_.Open();
    ASSERT_NE(map_, nullptr);
    view_.SetMap(map_.get());
  }
  void Size(int w, int h, double zoom) {
    view_.SetClientSize(w, h);
    ASSERT_TRUE(view_.SetZoom(zoom));
    view_.RecalcScrollRanges();
  }

  MonacoSet set_;
  std::unique_ptr<CTebinMap> map_;
  Viewport view_;
};

TEST_F(MonacoViewport, ScrollRangesSplitAbove30000Steps) {
  // The set is 1280 x 1536 units: at zoom 400 it is 32000 document pixels
  // wide, at zoom 128 it is 100000.
  struct Case {
    int client;
    double zoom;
    double extent, range;
  } cases[] = {
      {2000, 400, 30000, 30000},   // exactly 30000 keeps its range
      {25000, 128, 75000, 25000},  // k = 3
      {800, 1e6, 1, 1},            // set narrower than the window
  };
  for (const auto& c : cases) {
    Size(c.client, 100, c.zoom);
    EXPECT_DOUBLE_EQ(view_.extent(Axis::kX), c.extent) << c.zoom;
    EXPECT_DOUBLE_EQ(view_.range(Axis::kX), c.range) << c.zoom;
    view_.SetPosition(Axis::kX, 1e9);
    EXPECT_DOUBLE_EQ(view_.position(Axis::kX), std::max(c.range - 1, 0.0));
    EXPECT_LE(view_.pixel_offset(Axis::kX), c.extent);
  }
  // One step of the split bar is three document pixels.
  Size(25000, 100, 128);
  view_.SetPosition(Axis::kX, 10);
  EXPECT_DOUBLE_EQ(view_.pixel_offset(Axis::kX), 30);
  EXPECT_EQ(view_.map_offset(Axis::kX), 0);  // 30 px x 128 / 10000 units
}

TEST_F(MonacoViewport, RangesRescalePositionsWhenTheZoomChanges) {
  Size(400, 300, 5000);
  view_.SetPosition(Axis::kX, view_.range(Axis::kX) / 2);
  const double fraction = view_.position(Axis::kX) / view_.range(Axis::kX);
  ASSERT_TRUE(view_.SetZoom(10000));
  view_.RecalcScrollRanges();
  EXPECT_NEAR(view_.position(Axis::kX) / view_.range(Axis::kX), fraction, 1e-9);
}

TEST_F(MonacoViewport, ConversionsRoundTripAtEveryScaleOfTheSet) {
  // Scales of the set's [SCALES] list whose window still fits in the set.
  for (double zoom : {2500.0, 5000.0, 10000.0, 20000.0}) {
    Size(400, 300, zoom);
    for (const auto& lm : kMonacoLandmarks) {
      WindowPoint cursor;
      GeoPoint centre;
      MapPoint m;
      view_.ScrollToPoint(lm.geo.lon, lm.geo.lat, -1, -1, true, true, &cursor, &centre, &m);
      EXPECT_EQ(m, lm.map) << lm.name;
      EXPECT_EQ(centre, lm.geo);
      // The point lands where ScrollToPoint says (within the rounding of
      // the scroll position).
      WindowPoint w;
      ASSERT_TRUE(view_.GeoToWindow(lm.geo.lon, lm.geo.lat, &w));
      const double px = 10000.0 / zoom;  // window pixels per map unit
      EXPECT_LE(std::abs(w.x - cursor.x), px + 1) << lm.name << " at " << zoom;
      EXPECT_LE(std::abs(w.y - cursor.y), px + 1) << lm.name << " at " << zoom;
      // Window -> map -> window and map -> window -> map.
      const MapPoint back = view_.WindowToMap(w);
      EXPECT_LE(std::abs(back.x - m.x), std::floor(zoom / 20000)) << lm.name << " at " << zoom;
      EXPECT_LE(std::abs(back.y - m.y), std::floor(zoom / 20000)) << lm.name << " at " << zoom;
      for (WindowPoint p : {WindowPoint{0, 0}, WindowPoint{17, 201}, WindowPoint{399, 299}}) {
        const MapPoint mp = view_.WindowToMap(p);
        const WindowPoint again = view_.MapToWindow(mp.x, mp.y);
        EXPECT_LE(std::abs(again.x - p.x), px / 2 + 1) << zoom;
        EXPECT_LE(std::abs(again.y - p.y), px / 2 + 1) << zoom;
      }
      // Geographic round trip: within one map unit of the set's ratios.
      GeoPoint g;
      ASSERT_TRUE(view_.WindowToGeo(w.x, w.y, &g));
      EXPECT_LE(std::abs(g.lon - lm.geo.lon), 2 * 112 * std::max(1.0, zoom / 10000)) << lm.name;
      EXPECT_LE(std::abs(g.lat - lm.geo.lat), 2 * 81 * std::max(1.0, zoom / 10000)) << lm.name;
    }
  }
}

TEST_F(MonacoViewport, ScrollToPointKeepsTheViewInsideTheSet) {
  Size(400, 300, 10000);  // one window pixel per map unit
  const auto& h = map_->GetSetHeader();
  // A point 50 units left of the right edge cannot sit at the window centre:
  // the view stops at the last offset and the point lands right of centre.
  WindowPoint cursor;
  view_.ScrollToPoint(h.max_right - 50, h.origin_y + 700, -1, -1, false, true, &cursor, nullptr, nullptr);
  EXPECT_NEAR(view_.position(Axis::kX), view_.range(Axis::kX) - 1, 1e-9);
  // Offset 1229 - 200 = 1029 against the last offset 1280 - 400 = 880.
  EXPECT_EQ(cursor.x, 200 + (1029 - 880));
  const WindowPoint w = view_.MapToWindow(h.max_right - 50, h.origin_y + 700);
  EXPECT_LE(std::abs(w.x - cursor.x), 2);
  EXPECT_LE(std::abs(w.y - 150), 2);
  // A point left of the origin gives position 0, without keep-inside too.
  view_.ScrollToPoint(h.origin_x - 500, h.origin_y - 500, 0, 0, false, false, &cursor, nullptr, nullptr);
  EXPECT_EQ(view_.position(Axis::kX), 0);
  EXPECT_EQ(view_.position(Axis::kY), 0);
}

TEST_F(MonacoViewport, LineScrollingStopsAtTheEnds) {
  Size(400, 300, 10000);
  EXPECT_EQ(view_.Scroll(Axis::kX, Viewport::kLineUp), 0);
  EXPECT_EQ(view_.position(Axis::kX), 0);
  EXPECT_NEAR(view_.Scroll(Axis::kX, Viewport::kLineDown), 60, 1e-9);
  EXPECT_NEAR(view_.Scroll(Axis::kY, Viewport::kPageDown), 225, 1e-9);
  view_.Scroll(Axis::kX, Viewport::kThumbPosition, 1000000);
  EXPECT_NEAR(view_.position(Axis::kX), view_.range(Axis::kX) - 1, 1e-9);
  EXPECT_EQ(view_.Scroll(Axis::kX, Viewport::kLineDown), 0);
}

TEST_F(MonacoViewport, TheTransformKeyChangesWithEverythingThatMovesAPosition) {
  // What the overlay keeps of a pass is served again only under an equal
  // key: a scroll or a zoom changes it, and compensation leaves it unknown.
  Size(400, 300, 10000);
  TransformKey before, after;
  ASSERT_TRUE(view_.Key(&before));
  ASSERT_TRUE(view_.Key(&after));
  EXPECT_EQ(before, after);
  view_.Scroll(Axis::kY, Viewport::kLineDown);
  ASSERT_TRUE(view_.Key(&after));
  EXPECT_NE(before, after) << "scrolled";
  view_.Scroll(Axis::kY, Viewport::kLineUp);
  ASSERT_TRUE(view_.Key(&after));
  EXPECT_EQ(before, after) << "scrolled back";
  ASSERT_TRUE(view_.SetZoom(5000));
  ASSERT_TRUE(view_.Key(&after));
  EXPECT_NE(before, after) << "zoomed";
  ASSERT_TRUE(view_.SetZoom(10000));
  map_->SetCompensation(true);
  EXPECT_FALSE(view_.Key(&after)) << "compensated positions are not told by value";
  map_->SetCompensation(false);
  MapConversion conversion;
  ASSERT_TRUE(map_->Conversion(&conversion));
  EXPECT_EQ(before.conversion, conversion);
}

TEST_F(MonacoViewport, ZoomAtKeepsThePointUnderTheCursor) {
  Size(400, 300, 10000);
  const auto& lm = kMonacoLandmarks[0];
  view_.ScrollToPoint(lm.geo.lon, lm.geo.lat, -1, -1, true, true, nullptr, nullptr, nullptr);
  WindowPoint at;
  ASSERT_TRUE(view_.GeoToWindow(lm.geo.lon, lm.geo.lat, &at));
  WindowPoint cursor;
  ASSERT_TRUE(view_.ZoomAt(5000, at.x, at.y, &cursor));
  EXPECT_EQ(view_.zoom(), 5000);
  WindowPoint now;
  ASSERT_TRUE(view_.GeoToWindow(lm.geo.lon, lm.geo.lat, &now));
  EXPECT_LE(std::abs(now.x - at.x), 3);
  EXPECT_LE(std::abs(now.y - at.y), 3);
  EXPECT_LE(std::abs(cursor.x - at.x), 3);
}

TEST_F(MonacoViewport, FollowPositionStepsAtEdgesAndJumpsWhenFar) {
  Size(400, 300, 10000);
  view_.ScrollToPoint(kMonacoLandmarks[0].map.x, kMonacoLandmarks[0].map.y, -1, -1, false, true, nullptr, nullptr,
                      nullptr);
  // 10 pixels from the left edge: one line left, no jump.
  GeoPoint near_left;
  ASSERT_TRUE(view_.WindowToGeo(10, 150, &near_left));
  const double before = view_.position(Axis::kX);
  Viewport::FollowStep step = view_.FollowPosition(near_left.lon, near_left.lat);
  EXPECT_FALSE(step.jumped);
  EXPECT_EQ(step.horizontal, -1);
  EXPECT_EQ(step.vertical, 0);
  EXPECT_EQ(view_.position(Axis::kX), before);
  // Far outside the window: recentred on it.
  const auto& far = kMonacoLandmarks[1];
  step = view_.FollowPosition(far.geo.lon, far.geo.lat);
  EXPECT_TRUE(step.jumped);
  WindowPoint w;
  ASSERT_TRUE(view_.GeoToWindow(far.geo.lon, far.geo.lat, &w));
  EXPECT_LE(std::abs(w.x - 200), 2);
  EXPECT_LE(std::abs(w.y - 150), 2);
}

TEST_F(MonacoViewport, FitAreaUsesTheInnerWindowAndTheWiderAxis) {
  Size(1000, 800, 10000);
  const auto& a = kMonacoLandmarks[0];  // palace
  const auto& b = kMonacoLandmarks[1];  // casino: 274 units east, 333 north
  Viewport::AreaFit fit;
  ASSERT_TRUE(view_.FitArea(a.geo, b.geo, &fit));
  EXPECT_EQ(fit.anchor, (WindowPoint{120, 96}));
  MapPoint ma, mb;
  map_->GeoToMap(a.geo.lon, a.geo.lat, &ma);
  map_->GeoToMap(b.geo.lon, b.geo.lat, &mb);
  EXPECT_DOUBLE_EQ(fit.zoom, std::abs(mb.y - ma.y) * 10000.0 / 320);
  // A rectangle without extent is refused.
  EXPECT_FALSE(view_.FitArea(a.geo, a.geo, &fit));
}

TEST_F(MonacoViewport, DrawAreaStopsAtTheSetEdges) {
  Size(400, 300, 10000);
  DrawArea area = view_.ComputeDrawArea();
  EXPECT_EQ(area.map_left, map_->GetSetHeader().origin_x);
  EXPECT_EQ(area.drawn_width, 400);
  EXPECT_DOUBLE_EQ(area.map_width, 400);
  // Zoomed out so far that the whole set is narrower than the window.
  Size(400, 300, 80000);  // 1280 units = 160 pixels
  area = view_.ComputeDrawArea();
  EXPECT_EQ(area.drawn_width, 160);
  EXPECT_EQ(area.drawn_height, 192);
  EXPECT_DOUBLE_EQ(area.map_width, 1280);
  // The visible map rectangle agrees on the width.
  EXPECT_DOUBLE_EQ(view_.GetVisibleMapRect().width, 1280);
}

}  // namespace
}  // namespace tebin
