#include "view/overlay/overlay_pass.h"

#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {

// The drawing zoom of the pass, given back on every way out.
class ZoomScope {
 public:
  ZoomScope(double* zoom, double pass_zoom) : zoom_(zoom), saved_(*zoom) { *zoom = pass_zoom; }
  ~ZoomScope() { *zoom_ = saved_; }
  ZoomScope(const ZoomScope&) = delete;
  ZoomScope& operator=(const ZoomScope&) = delete;

 private:
  double* zoom_;
  double saved_;
};

// Status text and wait cursor while the layers draw. With the route text on
// only the cursor comes back, so the route's chronometer text stays shown.
class DrawingStatus {
 public:
  DrawingStatus(bool on, bool keep_text) : on_(on), keep_text_(keep_text) {
    if (!on_) return;
    PostStatusText(LoadResString(res::kStrDrawingNetwork));
    GetUiHooks().BeginWaitCursor();
  }
  ~DrawingStatus() {
    if (!on_) return;
    GetUiHooks().EndWaitCursor();
    if (!keep_text_) PostStatusText(LoadResString(res::kStrReady));
  }
  DrawingStatus(const DrawingStatus&) = delete;
  DrawingStatus& operator=(const DrawingStatus&) = delete;

 private:
  bool on_;
  bool keep_text_;
};

}  // namespace

void OverlayPass::Run(const OverlayTarget& target, const GeoRect& rect, bool network_switch, bool signs_switch) {
  ZoomScope zoom(&state_->drawing_zoom, target.transform->zoom());
  layers_->PreparePens(state_->drawing_zoom);
  state_->last_signs_switch = signs_switch;
  if (!state_->suppression.ConsumeFor(target.view)) DrawLayers(target, rect, network_switch, signs_switch);
  if (state_->town_layer) {
    layers_->DrawTownAreas(target);
    state_->town_layer = false;
    Run(target, rect, network_switch, signs_switch);
    state_->town_layer = true;
    layers_->DrawTownLabels(target);
  }
}

void OverlayPass::DrawLayers(const OverlayTarget& target, const GeoRect& rect, bool network_switch,
                             bool signs_switch) {
  DrawingStatus status(state_->busy_status, state_->route_text);
  layers_->DrawThematic(target, 1);
  if (network_switch || signs_switch || state_->house_numbers || state_->zone_display) {
    NetworkOverlayOptions options;
    options.network = network_switch;
    options.signs = signs_switch;
    options.house_numbers = state_->house_numbers;
    options.zone_display = state_->zone_display;
    layers_->DrawNetwork(target, rect, options);
  }
  layers_->DrawThematic(target, 2);
  layers_->DrawRoute(target);
  if (state_->catalogs) layers_->DrawCatalogs(target, rect);
  layers_->DrawAnnotations(target);
  if (state_->hyperlinks) layers_->DrawHyperLinks(target);
  layers_->DrawPickedSegment(target);
}

}  // namespace tebin
