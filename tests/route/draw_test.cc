// Route drawing on a small grid network: which markers a route shows and
// how they are numbered, the chronometer text, and the pixels of the legs,
// the markers and the hyperlink marks in an image drawn without a window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include "tests/route/engine_route_fixture.h"
#include "route/commands/route_view_state.h"
#include "view/route_draw/link_marks.h"
#include "route/draw/route_drawer.h"
#include "route/draw/route_markers.h"
#include "tests/support/qt_gui_app.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {
namespace {

// 100 window pixels per grid cell, cell (-1, 4) at the top left.
class GridTransform : public MapTransform {
 public:
  double zoom() const override { return 20000; }
  int target_width() const override { return 600; }
  int target_height() const override { return 600; }
  bool GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const override {
    out->x = (lon - RouteNet::Lon(-1)) / 200;
    out->y = (RouteNet::Lat(4) - lat) / 200;
    return true;
  }
  bool WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const override {
    *out = {RouteNet::Lon(-1) + x * 200, RouteNet::Lat(4) - y * 200};
    return true;
  }
  GeoRect VisibleArea() const override {
    return {RouteNet::Lon(-1), RouteNet::Lat(4), RouteNet::Lon(-1) + 600 * 200, RouteNet::Lat(4) - 600 * 200};
  }
};

class RouteDrawTest : public ::testing::Test {
 protected:
  RouteDrawTest() {
    EXPECT_TRUE(strings_.LoadFile(std::string(TEBIN_SOURCE_DIR) + "/res/strings/italian.txt"));
    previous_ = CurrentStringTable();
    SetCurrentStringTable(&strings_);
    // A row of four nodes at y = 0 and one above the second.
    for (int x = 0; x < 4; ++x) nodes_[x] = net_.Node(x, 0);
    up_ = net_.Node(1, 1);
    for (int x = 0; x < 3; ++x) segments_[x] = net_.Segment(nodes_[x], nodes_[x + 1], 60);
    net_.Segment(nodes_[1], up_, 60);
    path_ = MakePath(net_);
    image_.fill(Qt::white);
  }
  ~RouteDrawTest() override { SetCurrentStringTable(previous_); }

  QRgb Pixel(GeoPoint p) const {
    WindowPoint w;
    transform_.GeoToWindow(p.lon, p.lat, &w);
    return image_.pixel(w.x, w.y) & 0xFFFFFF;
  }
  static GeoPoint Cell(double x, double y) {
    return {static_cast<int32_t>(RouteNet::Lon(0) + x * 20000), static_cast<int32_t>(RouteNet::Lat(0) + y * 20000)};
  }

  QGuiApplication* app_ = EnsureTestGuiApplication();  // text needs fonts
  RecordingHooks hooks_;
  StringTable strings_;
  const StringTable* previous_ = nullptr;
  TempDir dir_;
  RouteNet net_{dir_.path(), 7};
  uint32_t nodes_[4] = {};
  uint32_t segments_[3] = {};
  uint32_t up_ = 0;
  std::unique_ptr<CPath> path_;
  RouteViewState state_;
  GridTransform transform_;
  QImage image_{600, 600, QImage::Format_RGB32};
};

TEST_F(RouteDrawTest, ChronometerTextDropsTheHoursWhenThereAreNone) {
  struct Case {
    uint32_t seconds, metres;
    const char* text;
  };
  const Case cases[] = {
      {9 * 60 + 5, 2345, "Cronometro: 09m05s, Distanza: 2.345 Km"},
      {5 * 60 + 12, 800, "Cronometro: 05m12s, Distanza: 0.800 Km"},
      {3600 + 2 * 60, 12000, "Cronometro: 1h02m, Distanza: 13 Km"},
      {25 * 60, 20500, "Cronometro: 25m, Distanza: 21 Km"},
      {3600 + 5 * 60 + 30, 999, "Cronometro: 1h05m, Distanza: 1 Km"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatChronometer(c.seconds, c.metres), c.text) << c.seconds;
  // A template with fewer texts than conversions reads nothing past them.
  EXPECT_EQ(FillConversions("%d-%s-%%", {"1"}), "1--%");
}

TEST_F(RouteDrawTest, StopMarkersAreNumberedByRouteType) {
  struct Case {
    int32_t type;
    bool with_end;
    std::vector<std::pair<uint16_t, uint8_t>> markers;  // number, type
  };
  const Case cases[] = {
      {ROUTE_POINT_TO_POINT, true, {{1, kMarkerStart}, {2, kMarkerVia}, {3, kMarkerVia}, {4, kMarkerEnd}}},
      {ROUTE_POINT_TO_POINT, false, {{1, kMarkerStart}, {2, kMarkerVia}, {3, kMarkerVia}}},
      {ROUTE_CIRCUIT, false, {{1, kMarkerStart}, {2, kMarkerVia}, {3, kMarkerVia}}},
      {ROUTE_ONE_TO_MANY, false, {{1, kMarkerStart}, {2, kMarkerEnd}, {3, kMarkerEnd}}},
      {ROUTE_MANY_TO_ONE, true, {{1, kMarkerEnd}, {2, kMarkerStart}, {3, kMarkerStart}}},
      {ROUTE_REACHABILITY, false, {{1, kMarkerStart}}},
  };
  for (const Case& c : cases) {
    path_->ClearStops();
    path_->SetRouteType(c.type);
    if (c.type == ROUTE_POINT_TO_POINT) {
      ASSERT_EQ(path_->SetStart(net_.NodeStop(nodes_[0])), PATH_OK);
      ASSERT_EQ(path_->InsertStop(net_.NodeStop(nodes_[1])), PATH_OK);
      ASSERT_EQ(path_->InsertStop(net_.NodeStop(nodes_[2])), PATH_OK);
      if (c.with_end) {
        ASSERT_EQ(path_->SetEnd(net_.NodeStop(nodes_[3])), PATH_OK);
      }
    } else {
      const int stops = c.type == ROUTE_REACHABILITY ? 1 : 3;
      for (int i = 0; i < stops; ++i) ASSERT_EQ(path_->AppendStop(net_.NodeStop(nodes_[i])), PATH_OK) << c.type;
    }
    std::vector<std::pair<uint16_t, uint8_t>> got;
    for (const StopMarker& m : PlanStopMarkers(*path_)) got.push_back({static_cast<uint16_t>(m.index + 1), m.type});
    EXPECT_EQ(got, c.markers) << "type " << c.type << (c.with_end ? " with end" : "");
  }
}

TEST_F(RouteDrawTest, CircuitMarkersFollowTheSolvedOrder) {
  path_->SetRouteType(ROUTE_CIRCUIT);
  // Entered out of their order along the row.
  for (int x : {0, 3, 1, 2}) ASSERT_EQ(path_->AppendStop(net_.NodeStop(nodes_[x])), PATH_OK);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK);
  const std::vector<StopMarker> markers = PlanRouteMarkers(*path_);
  ASSERT_EQ(markers.size(), 4u);
  const std::vector<uint16_t>& order = path_->visitOrder();
  for (const StopMarker& m : markers) EXPECT_EQ(m.stop, path_->workStops()[order[m.index]]);
  // Along the row one way or the other, not in the entered order (3, 1, 2).
  std::vector<uint32_t> by_number(4);
  for (const StopMarker& m : markers) by_number[m.index] = m.stop.nodeId;
  const std::vector<uint32_t> forward{nodes_[0], nodes_[1], nodes_[2], nodes_[3]};
  const std::vector<uint32_t> backward{nodes_[0], nodes_[3], nodes_[2], nodes_[1]};
  EXPECT_TRUE(by_number == forward || by_number == backward);
}

TEST_F(RouteDrawTest, ShownRouteDrawsTheLegsInTheRoutePenAndNumberedMarkers) {
  ASSERT_EQ(RoutePointToPoint(*path_, {net_.NodeStop(nodes_[0]), net_.NodeStop(nodes_[3])}, PlainParams()), PATH_OK);
  RouteDrawer drawer(path_.get(), &net_.db(), &state_);
  drawer.SetRoutePen(gdi::Pen(gdi::PS_SOLID, 3, gdi::RGB(200, 0, 0)));
  {
    gdi::DeviceContext dc(&image_);
    ASSERT_TRUE(drawer.DrawRoute(dc, transform_, true));
  }
  EXPECT_TRUE(state_.routeText);
  // Every segment of the leg, at its midpoint, in the route pen.
  for (double x : {0.5, 1.5, 2.5}) EXPECT_EQ(Pixel(Cell(x, 0)), 0xC80000u) << x;
  // The side road is no part of the route.
  EXPECT_EQ(Pixel(Cell(1, 0.5)), 0xFFFFFFu);
  // The markers' yellow labels stand above their stops.
  for (int x : {0, 3}) {
    WindowPoint w;
    transform_.GeoToWindow(RouteNet::Lon(x), RouteNet::Lat(0), &w);
    if (x == 3) w.x += RouteDrawer::kStopWidth / 2;  // the end picture stands right of its point
    bool yellow = false;
    for (int dy = 9; dy < 30 && !yellow; ++dy) yellow = (image_.pixel(w.x, w.y - dy) & 0xFFFFFF) == 0xFFFF00u;
    EXPECT_TRUE(yellow) << "marker at " << x;
  }
  ASSERT_FALSE(hooks_.status_texts().empty());
  EXPECT_EQ(hooks_.status_texts().back(), state_.chronometer);
  EXPECT_EQ(state_.chronometer.rfind("Cronometro: 03m", 0), 0u) << state_.chronometer;
}

TEST_F(RouteDrawTest, HighlightedLegKeepsTheStatusText) {
  ASSERT_EQ(RoutePointToPoint(*path_, {net_.NodeStop(nodes_[0]), net_.NodeStop(nodes_[2])}, PlainParams()), PATH_OK);
  state_.highlightedLeg = 0;
  state_.chronometer = "kept";
  int shown = -1;
  RouteDrawer drawer(path_.get(), &net_.db(), &state_);
  drawer.SetShowLeg([&](int leg, const std::string& caption) {
    shown = leg;
    EXPECT_EQ(caption, "kept");
  });
  gdi::DeviceContext dc(&image_);
  drawer.DrawRoute(dc, transform_, true);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(hooks_.status_texts().empty());
}

TEST_F(RouteDrawTest, StopOutsideTheVisibleAreaDrawsNoMarker) {
  RouteDrawer drawer(path_.get(), &net_.db(), &state_);
  gdi::DeviceContext dc(&image_);
  drawer.DrawStopMarker(dc, transform_, 0, kMarkerStart, {RouteNet::Lon(20), RouteNet::Lat(0)});
  dc.Flush();
  EXPECT_EQ(image_.pixel(599, 300) & 0xFFFFFF, 0xFFFFFFu);
  for (int y = 0; y < 600; y += 7) {
    for (int x = 0; x < 600; x += 7) ASSERT_EQ(image_.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
  }
}

TEST_F(RouteDrawTest, HyperlinkMarksGoIntoThePassTarget) {
  HyperLink link;
  link.first = {7, RouteNet::Lon(2), RouteNet::Lat(1), 0};
  link.second = {9, RouteNet::Lon(2), RouteNet::Lat(1), 1};
  net_.db().hyperlinks().push_back(link);
  const HyperLinkEnd pending{7, RouteNet::Lon(0), RouteNet::Lat(1), 0};
  {
    gdi::DeviceContext dc(&image_);
    DrawHyperLinks(dc, transform_, net_.db(), pending);
  }
  EXPECT_EQ(Pixel(Cell(2, 1)), 0x00FF00u) << "stored: green";
  EXPECT_EQ(Pixel(Cell(0, 1)), 0xFFFF00u) << "pending: yellow";
  net_.db().hyperlinks().clear();
}

}  // namespace
}  // namespace tebin::testing
