// The overlay pass of the document: what is drawn over the raster map in
// one drawing target, in a fixed order:
//
//   thematic layer (phase 1), road network, thematic layer (phase 2),
//   route, catalog elements, annotations, hyperlink marks, picked segment,
//   then, with the town layer, town areas, the whole pass again over them,
//   and the town labels.
//
// The pass owns the order and the switches; each layer is drawn by its own
// subsystem through OverlayLayers, which the document data object
// implements by forwarding to its drawing classes.
//
//   OverlayPass pass(&state, &layers);
//   pass.Run(target, rect, network_switch, signs_switch);
#pragma once

#include <cstdint>

#include "foundation/geo/geo_point.h"
#include "view/overlay/network_overlay.h"
#include "view/overlay/overlay_target.h"
#include "tebin/res/string_ids.h"

namespace tebin {

// Message 63046, shown while the pass draws with the busy status on.

class OverlayLayers {
 public:
  virtual ~OverlayLayers() = default;
  // Rebuilds the pens for the zoom of the pass (before anything is drawn).
  virtual void PreparePens(double zoom) = 0;
  virtual void DrawThematic(const OverlayTarget& target, int phase) = 0;
  // The network part (NetworkOverlay::Draw); Escape ends only this layer.
  virtual void DrawNetwork(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& options) = 0;
  virtual void DrawRoute(const OverlayTarget& target) = 0;
  virtual void DrawCatalogs(const OverlayTarget& target, const GeoRect& rect) = 0;
  virtual void DrawAnnotations(const OverlayTarget& target) = 0;
  virtual void DrawHyperLinks(const OverlayTarget& target) = 0;
  // The segment of the picking tools, a straight line in the route pen.
  virtual void DrawPickedSegment(const OverlayTarget& target) = 0;
  virtual void DrawTownAreas(const OverlayTarget& target) = 0;
  virtual void DrawTownLabels(const OverlayTarget& target) = 0;
};

// A request to leave out the overlays of one map view's next paint (while a
// drag shows the moved segments without them). The request names the view,
// so a pass over another view or an explicit target (printing, field glass)
// cannot use it up; the paint of that view consumes it.
class OverlaySuppression {
 public:
  void Request(const void* view) { view_ = view; }
  // True (and the request is dropped) when the target is the view named.
  bool ConsumeFor(const void* view) {
    if (view_ == nullptr || view != view_) return false;
    view_ = nullptr;
    return true;
  }
  bool pending() const { return view_ != nullptr; }

 private:
  const void* view_ = nullptr;
};

// The document's overlay switches and pass state.
struct OverlayState {
  double drawing_zoom = 0.0;  // the zoom of the pass in progress
  bool zone_display = false;
  bool house_numbers = false;
  bool catalogs = false;
  bool hyperlinks = false;
  bool busy_status = true;
  bool route_text = false;  // the route's chronometer text keeps the status bar
  bool town_layer = false;
  bool last_signs_switch = false;  // read by the mouse handling
  OverlaySuppression suppression;
};

class OverlayPass {
 public:
  // Both must outlive the pass.
  OverlayPass(OverlayState* state, OverlayLayers* layers) : state_(state), layers_(layers) {}

  void Run(const OverlayTarget& target, const GeoRect& rect, bool network_switch, bool signs_switch);

 private:
  void DrawLayers(const OverlayTarget& target, const GeoRect& rect, bool network_switch, bool signs_switch);

  OverlayState* state_;
  OverlayLayers* layers_;
};

}  // namespace tebin
