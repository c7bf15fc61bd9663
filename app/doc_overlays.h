// The overlays of the document data object: the road styles and pens of the
// map set, and the layers of each drawing pass (network, route, hyperlink
// marks), drawn by their subsystems' drawing classes.
#pragma once

#include <memory>

#include "overlay/overlay_pass.h"
#include "styles/road_style_table.h"
#include "styles/scale_pens.h"

namespace tebin {

class CDocData;

class DocOverlays final : public OverlayLayers {
 public:
  explicit DocOverlays(CDocData* data);

  OverlayState& state() { return state_; }
  RoadStyleTable& styles() { return styles_; }
  const ScalePens& pens() const { return pens_; }
  // Reads "dispparm.dat" of the network folder (defaults when missing).
  void LoadStyles(const std::string& net_folder);
  // The styles changed: the next pass builds its pens again.
  void InvalidatePens() { pens_zoom_ = -1; }
  // The overlays of one pass over a geographic rectangle.
  void Run(const OverlayTarget& target, const GeoRect& rect, bool network_switch, bool signs_switch);

  // OverlayLayers
  void PreparePens(double zoom) override;
  void DrawThematic(const OverlayTarget& target, int phase) override {}
  void DrawNetwork(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& options) override;
  void DrawRoute(const OverlayTarget& target) override;
  void DrawCatalogs(const OverlayTarget& target, const GeoRect& rect) override {}
  void DrawAnnotations(const OverlayTarget& target) override;
  void DrawHyperLinks(const OverlayTarget& target) override {}
  void DrawPickedSegment(const OverlayTarget& target) override;
  void DrawTownAreas(const OverlayTarget& target) override {}
  void DrawTownLabels(const OverlayTarget& target) override {}

 private:
  CDocData* data_;
  OverlayState state_;
  RoadStyleTable styles_;
  ScalePens pens_;
  double pens_zoom_ = -1;
};

}  // namespace tebin
