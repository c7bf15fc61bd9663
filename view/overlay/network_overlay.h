// The road network drawn over the map: the segments of a geographic
// rectangle found through the node grid, each once per pass, in the pen of
// its road level (or the zone filter pen), with node marks, one-way arrows,
// slope chevrons, road signs and house numbers as the zoom thresholds of the
// road styles allow.
//
//   NetworkOverlay::Setup setup{&net, &styles, &pens, scale};
//   NetworkOverlay overlay(setup);
//   overlay.Draw(target, rect, {.network = true});
//
// Escape (the cancel hook) ends the network part at once; Draw then returns
// false and the caller goes on with the other layers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "netdb/db/net_db.h"
#include "foundation/geo/geo_point.h"
#include "view/overlay/network_draw_data.h"
#include "view/overlay/overlay_symbols.h"
#include "view/overlay/overlay_target.h"
#include "view/overlay/window_shapes.h"
#include "view/styles/road_style_table.h"
#include "view/styles/scale_pens.h"

namespace tebin {

// The document's zone conditions (an empty list accepts everything).
class ZoneFilter {
 public:
  virtual ~ZoneFilter() = default;
  virtual bool empty() const = 0;
  virtual bool SegmentMatches(uint32_t segment) = 0;
  virtual bool NodeMatches(uint32_t node) = 0;
};

// Receives, for the town layer, each drawn segment's end-to-end leg in
// window coordinates with the segment's town (0 when none).
class TownLegSink {
 public:
  virtual ~TownLegSink() = default;
  virtual void AddTownLeg(int x1, int y1, int x2, int y2, uint32_t segment, uint32_t town) = 0;
};

// What a segment drawing shows.
enum SegmentDrawFlag : unsigned {
  kDrawLine = 0x01,
  kDrawNodeMarks = 0x02,
  kDrawArrows = 0x04,
  kDrawSlopes = 0x08,
  kDrawSigns = 0x10,
  kDrawHouseNumbers = 0x20,
};

struct NetworkOverlayOptions {
  bool network = true;        // the network switch
  bool signs = false;         // the signs switch of the caller
  bool house_numbers = false;
  bool zone_display = false;
};

class NetworkOverlay {
 public:
  // Shape points are dropped (one straight leg) from this zoom on, except on
  // level 13.
  static constexpr double kStraightZoom = 16000000.0;
  // Segments between two looks at the cancel hook; after the first poll the
  // hook is polled again only when kCancelPollMs have passed, as a poll
  // runs the event loop, which costs more than drawing the segments.
  static constexpr uint32_t kCancelPollEvery = 32;
  static constexpr int kCancelPollMs = 30;

  struct Setup {
    CNetDB* net = nullptr;
    const RoadStyleTable* styles = nullptr;
    const ScalePens* pens = nullptr;
    SymbolScale scale;
    const SignPictures* sign_pictures = nullptr;  // null: no sign pictures
    HouseNumberStyle house_numbers;
    ZoneFilter* zones = nullptr;       // null: no zone conditions
    TownLegSink* towns = nullptr;      // null: the town layer is off
    bool zone_nodes = false;           // the network's zone mode is 2: mark matching nodes
    // What earlier passes read of the network (kept by the document);
    // null: this object reads what it draws.
    NetworkDrawData* data = nullptr;
    // The window points and line memos of earlier passes (kept by the
    // document); null: nothing is kept.
    WindowShapes* shapes = nullptr;
  };

  // Everything in `setup` must outlive this object.
  explicit NetworkOverlay(const Setup& setup) : s_(setup), data_(setup.data ? setup.data : &own_data_) {}

  // The network part of a pass over the rectangle. False when Escape ended it.
  bool Draw(const OverlayTarget& target, const GeoRect& rect, const NetworkOverlayOptions& options);

  // One segment. `pen` null means the pen of its road level; `way_override`
  // 1 or 2 forces the arrow direction (start to end, end to start) and
  // always draws arrows.
  void DrawSegment(const OverlayTarget& target, uint32_t segment, unsigned flags, const gdi::Pen* pen,
                   int way_override);

  // The segment of the picking tools: a straight line in the route pen
  // from its first end node to its second (nothing for 0 or a missing one).
  void DrawPickedSegment(const OverlayTarget& target, uint32_t segment);

  // The flags of a network part with these options at the setup's zoom.
  unsigned SegmentFlags(const NetworkOverlayOptions& options) const;

 private:
  struct Leg {
    WindowPoint from, to;
  };

  class ClipArea;

  bool Inside(const GeoRect& rect, uint32_t node);
  bool ShowsSigns(const NetworkOverlayOptions& options) const;
  void DrawSegmentSigns(const OverlayTarget& target, uint32_t segment, uint32_t node1, uint32_t node2, bool two_way);
  void DrawZoneNode(const OverlayTarget& target, uint32_t node);
  // How far from its legs a segment drawn with `pen` and `flags` may reach,
  // in pixels; -1 when it may reach anywhere (house numbers).
  int Reach(const gdi::Pen& pen, unsigned flags) const;
  // The window points the segment is drawn through: its first node, the
  // shape points that convert (none when zoomed far out, but for level 13),
  // its last node. Empty when an end does not convert. Valid until the
  // next call.
  std::span<const WindowPoint> WindowShape(const MapTransform& transform, uint32_t segment,
                                           const NetworkDrawData::Segment& record);
  bool ShapeShown(const NetworkDrawData::Segment& record) const;
  // Whether setup's shapes are kept for what is drawn through `transform`.
  bool KeepsShapesFor(const MapTransform& transform) const {
    return pass_transform_ != nullptr && &transform == pass_transform_;
  }

  Setup s_;
  NetworkDrawData own_data_;
  NetworkDrawData* data_;
  // Set while Draw runs: its segments' drawing must not drop the copy that
  // Draw holds references into.
  bool in_pass_ = false;
  // During a pass whose transform has a key: that transform, under which
  // setup's shapes are kept. Null otherwise.
  const MapTransform* pass_transform_ = nullptr;
  std::vector<WindowPoint> window_points_;  // scratch
};

}  // namespace tebin
