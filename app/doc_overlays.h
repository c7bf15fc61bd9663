// The overlays of the document data object: the road styles and pens of the
// map set, and the layers of each drawing pass (network, route, hyperlink
// marks), drawn by their subsystems' drawing classes.
#pragma once

#include <memory>

#include "view/overlay/network_overlay.h"
#include "view/overlay/overlay_pass.h"
#include "view/route_draw/segment_painter.h"
#include "view/styles/road_style_table.h"
#include "view/styles/scale_pens.h"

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
  // The route's segments drawn as the network draws them (arrows, node
  // marks), at the zoom of a pass.
  SegmentPainter* segment_painter(double zoom);
  // The overlays of one pass over a geographic rectangle.
  void Run(const OverlayTarget& target, const GeoRect& rect, bool network_switch, bool signs_switch);

  // OverlayLayers
  void PreparePens(double zoom) override;
  void DrawThematic(const OverlayTarget& target, int phase) override;
  void DrawNetwork(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& options) override;
  void DrawRoute(const OverlayTarget& target) override;
  void DrawCatalogs(const OverlayTarget& target, const GeoRect& rect) override;
  void DrawAnnotations(const OverlayTarget& target) override;
  void DrawHyperLinks(const OverlayTarget& target) override;
  void DrawPickedSegment(const OverlayTarget& target) override;
  void DrawTownAreas(const OverlayTarget& target) override {}
  void DrawTownLabels(const OverlayTarget& target) override {}

 private:
  // The network overlay's segment drawing behind the route drawer.
  class NetworkSegmentPainter final : public SegmentPainter {
   public:
    explicit NetworkSegmentPainter(DocOverlays* owner) : owner_(owner) {}
    void DrawSegment(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& db, uint32_t segment, int flags,
                     const gdi::Pen& pen, int way_override) override;
    double zoom = 10000.0;

   private:
    DocOverlays* owner_;
  };
  NetworkOverlay::Setup SetupFor(CNetDB* net, double zoom);

  CDocData* data_;
  NetworkDrawData network_data_;
  WindowShapes window_shapes_;
  NetworkSegmentPainter painter_{this};
  OverlayState state_;
  RoadStyleTable styles_;
  ScalePens pens_;
  double pens_zoom_ = -1;
  GeoRect pass_rect_{};
};

}  // namespace tebin
