#include "doc_overlays.h"

#include "doc_data.h"
#include "doc_route_topic.h"
#include "doc_tool_topic.h"
#include "overlay/network_overlay.h"

namespace tebin {

DocOverlays::DocOverlays(CDocData* data) : data_(data) { pens_ = ScalePens::Build(styles_, 10000.0); }

void DocOverlays::LoadStyles(const std::string& net_folder) {
  styles_ = RoadStyleTable();
  styles_.Load(net_folder);
  pens_zoom_ = -1;
}

void DocOverlays::Run(const OverlayTarget& target, const GeoRect& rect, bool network_switch, bool signs_switch) {
  OverlayPass pass(&state_, this);
  pass.Run(target, rect, network_switch, signs_switch);
}

void DocOverlays::PreparePens(double zoom) {
  if (zoom == pens_zoom_) return;
  pens_ = ScalePens::Build(styles_, zoom);
  pens_zoom_ = zoom;
}

void DocOverlays::DrawNetwork(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& options) {
  CNetDB* net = data_->net();
  if (!net) return;
  NetworkOverlay::Setup setup;
  setup.net = net;
  setup.styles = &styles_;
  setup.pens = &pens_;
  setup.scale.reference_zoom = data_->reference_scale() > 0 ? data_->reference_scale() : target.transform->zoom();
  setup.scale.drawing_zoom = target.transform->zoom();
  NetworkOverlay overlay(setup);
  overlay.Draw(target, rect, options);
}

void DocOverlays::DrawPickedSegment(const OverlayTarget& target) {
  const PickedSegment& current = data_->tools().current_segment();
  if (current.segment_id() != 0) data_->tools().helpers().DrawPickedPiece(current.info, target);
}

void DocOverlays::DrawAnnotations(const OverlayTarget& target) { data_->tools().helpers().RedrawAnnotations(target); }

void DocOverlays::DrawRoute(const OverlayTarget& target) {
  if (DocRouteTopic* route = data_->route()) route->Draw(*target.dc, *target.transform, false);
}

}  // namespace tebin
