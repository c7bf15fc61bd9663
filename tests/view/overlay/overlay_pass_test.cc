#include "view/overlay/overlay_pass.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "tests/view/overlay/monaco_network.h"
#include "tests/support/recording_hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {
namespace {

// Records each layer call, with the drawing zoom the state held then.
class RecordingLayers : public OverlayLayers {
 public:
  explicit RecordingLayers(const OverlayState* state) : state_(state) {}

  void PreparePens(double zoom) override { Add("pens " + std::to_string(static_cast<int>(zoom))); }
  void DrawThematic(const OverlayTarget&, int phase) override { Add("thematic " + std::to_string(phase)); }
  void DrawNetwork(const OverlayTarget&, const GeoRect&, const NetworkOverlayOptions& o) override {
    Add(std::string("network") + (o.network ? " net" : "") + (o.signs ? " signs" : "") +
        (o.house_numbers ? " houses" : "") + (o.zone_display ? " zones" : ""));
  }
  void DrawRoute(const OverlayTarget&) override { Add("route"); }
  void DrawCatalogs(const OverlayTarget&, const GeoRect&) override { Add("catalogs"); }
  void DrawAnnotations(const OverlayTarget&) override { Add("annotations"); }
  void DrawHyperLinks(const OverlayTarget&) override { Add("hyperlinks"); }
  void DrawPickedSegment(const OverlayTarget&) override { Add("picked"); }
  void DrawTownAreas(const OverlayTarget&) override { Add("town areas"); }
  void DrawTownLabels(const OverlayTarget&) override { Add("town labels"); }

  std::vector<std::string> calls;
  std::vector<double> zooms;

 private:
  void Add(std::string call) {
    calls.push_back(std::move(call));
    zooms.push_back(state_->drawing_zoom);
  }
  const OverlayState* state_;
};

class OverlayPassTest : public ::testing::Test {
 protected:
  OverlayPassTest() : image_(40, 30, QImage::Format_RGB32), dc_(&image_), layers_(&state_) {
    state_.drawing_zoom = 5000;
  }

  OverlayTarget Target(const void* view) { return {&dc_, &transform_, view, nullptr}; }
  void Run(const OverlayTarget& target, bool network = true, bool signs = false) {
    OverlayPass(&state_, &layers_).Run(target, transform_.VisibleArea(), network, signs);
  }

  testing::RecordingHooks hooks_;
  testing::LinearTransform transform_{0, 0, 10.0, 40, 30, 25000};
  QImage image_;
  gdi::DeviceContext dc_;
  OverlayState state_;
  RecordingLayers layers_;
};

using Calls = std::vector<std::string>;

TEST_F(OverlayPassTest, DrawsTheLayersInOrderAtTheTargetZoomAndRestoresTheZoom) {
  state_.catalogs = true;
  state_.hyperlinks = true;
  Run(Target(nullptr), true, true);
  EXPECT_EQ(layers_.calls, (Calls{"pens 25000", "thematic 1", "network net signs", "thematic 2", "route", "catalogs",
                                  "annotations", "hyperlinks", "picked"}));
  for (double z : layers_.zooms) EXPECT_EQ(z, 25000);
  EXPECT_EQ(state_.drawing_zoom, 5000);
  EXPECT_TRUE(state_.last_signs_switch);
}

TEST_F(OverlayPassTest, SwitchesDecideWhichOptionalLayersRun) {
  struct Case {
    bool network, signs, houses, zones;
    const char* network_call;  // nullptr: no network part
  } cases[] = {
      {false, false, false, false, nullptr},
      {false, false, true, false, "network houses"},
      {false, false, false, true, "network zones"},
      {true, false, false, false, "network net"},
  };
  for (const Case& c : cases) {
    layers_.calls.clear();
    state_.house_numbers = c.houses;
    state_.zone_display = c.zones;
    Run(Target(nullptr), c.network, c.signs);
    Calls expected{"pens 25000", "thematic 1"};
    if (c.network_call) expected.push_back(c.network_call);
    for (const char* call : {"thematic 2", "route", "annotations", "picked"}) expected.push_back(call);
    EXPECT_EQ(layers_.calls, expected) << (c.network_call ? c.network_call : "none");
  }
}

TEST_F(OverlayPassTest, BusyStatusShowsTheDrawingTextAndKeepsTheRouteTextWhenAsked) {
  Run(Target(nullptr));
  EXPECT_EQ(hooks_.status_texts(), (Calls{LoadResString(res::kStrDrawingNetwork), LoadResString(res::kStrReady)}));
  EXPECT_EQ(hooks_.wait_depth(), 0);

  state_.route_text = true;
  Run(Target(nullptr));
  EXPECT_EQ(hooks_.status_texts().size(), 3u);
  EXPECT_EQ(hooks_.wait_depth(), 0);

  state_.busy_status = false;
  Run(Target(nullptr));
  EXPECT_EQ(hooks_.status_texts().size(), 3u);
}

TEST_F(OverlayPassTest, SuppressionIsUsedOnlyByThePaintOfTheViewThatAskedForIt) {
  const int view_a = 0, view_b = 0;
  state_.suppression.Request(&view_a);
  Run(Target(nullptr));  // a printed page
  Run(Target(&view_b));  // another view
  EXPECT_EQ(std::count(layers_.calls.begin(), layers_.calls.end(), "route"), 2);
  EXPECT_TRUE(state_.suppression.pending());

  layers_.calls.clear();
  Run(Target(&view_a));
  EXPECT_EQ(layers_.calls, (Calls{"pens 25000"}));
  EXPECT_FALSE(state_.suppression.pending());
  Run(Target(&view_a));
  EXPECT_EQ(std::count(layers_.calls.begin(), layers_.calls.end(), "route"), 1);
}

TEST_F(OverlayPassTest, TownLayerFillsAreasDrawsThePassOverThemThenWritesLabels) {
  state_.town_layer = true;
  Run(Target(nullptr), false, false);
  const Calls pass{"pens 25000", "thematic 1", "thematic 2", "route", "annotations", "picked"};
  Calls expected = pass;
  expected.push_back("town areas");
  expected.insert(expected.end(), pass.begin(), pass.end());
  expected.push_back("town labels");
  EXPECT_EQ(layers_.calls, expected);
  EXPECT_TRUE(state_.town_layer);
  EXPECT_EQ(state_.drawing_zoom, 5000);
}

// Escape ends the network part; the layers after it are still drawn.
class CancellingNetwork : public RecordingLayers {
 public:
  using RecordingLayers::RecordingLayers;
  void DrawNetwork(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& o) override {
    RecordingLayers::DrawNetwork(target, rect, o);
    NetworkOverlay::Setup setup;
    setup.net = net;
    setup.styles = &styles;
    setup.pens = &pens;
    setup.scale = {target.transform->zoom(), target.transform->zoom(), 1};
    finished = NetworkOverlay(setup).Draw(target, rect, o);
  }
  CNetDB* net = nullptr;
  RoadStyleTable styles;
  ScalePens pens = ScalePens::Build(styles, 25000);
  bool finished = true;
};

TEST_F(OverlayPassTest, EscapeDuringTheNetworkLeavesTheOtherLayersDrawn) {
  testing::MonacoNetwork monaco;
  CancellingNetwork layers(&state_);
  layers.net = &monaco.db();
  const testing::LinearTransform transform(testing::kMonacoRect.west, testing::kMonacoRect.north, 110.0, 1200, 1100,
                                           25000);
  QImage image(1200, 1100, QImage::Format_RGB32);
  gdi::DeviceContext dc(&image);
  hooks_.CancelAfter(0);
  OverlayPass(&state_, &layers).Run({&dc, &transform, nullptr, nullptr}, transform.VisibleArea(), true, false);
  EXPECT_FALSE(layers.finished);
  EXPECT_EQ(layers.calls, (Calls{"pens 25000", "thematic 1", "network net", "thematic 2", "route", "annotations",
                                 "picked"}));
}

}  // namespace
}  // namespace tebin
