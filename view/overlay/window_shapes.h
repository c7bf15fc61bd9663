// The window points of the segments a pass drew, kept for the next pass
// under the same transform: a repaint of an unmoved view (an expose, a stop
// marker, the picture after a route search) converts no position again, and
// each leg's line and dot find their pixels from their memos.
// Scrolling or zooming changes the transform's key and starts the list
// again; so does any change of the network.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class WindowShapes {
 public:
  // Points kept before the list stops growing (a whole large network in
  // view at a small scale).
  static constexpr size_t kMaxPoints = 1u << 20;  // with their memos, 56 bytes each

  // Forgets the kept shapes unless they were made under `key` at the same
  // drawing zoom from the same state of the network.
  void Use(const TransformKey& key, double drawing_zoom, uint64_t network_change);
  // Keeps nothing until the next Use.
  void Stop() { active_ = false; }

  // The segment's kept points; empty when none are kept.
  std::span<const WindowPoint> Find(uint32_t segment) const {
    if (!active_ || segment >= spans_.size()) return {};
    const auto [start, count] = spans_[segment];
    return {points_.data() + start, count};
  }
  // Per kept point of the segment: the memos of the line to it (none to
  // the first) and of its dot (at the ends, its node marker).
  struct PointMemos {
    gdi::DeviceContext::StampMemo line, dot;
  };
  // The memos of the segment's kept points; empty when none are kept.
  std::span<PointMemos> Memos(uint32_t segment) {
    if (!active_ || segment >= spans_.size()) return {};
    const auto [start, count] = spans_[segment];
    return {memos_.data() + start, count};
  }
  // Keeps a copy of the segment's points and returns it; empty when nothing
  // is kept (no Use, or past kMaxPoints).
  std::span<const WindowPoint> Keep(uint32_t segment, std::span<const WindowPoint> points);

 private:
  void Clear();

  bool active_ = false;
  bool made_ = false;  // key_, zoom_ and change_ describe the kept shapes
  TransformKey key_;
  double zoom_ = 0;
  uint64_t change_ = 0;
  // Per segment id: where its points start in points_ and how many; a
  // count of 0 when not kept.
  std::vector<std::pair<uint32_t, uint32_t>> spans_;
  std::vector<uint32_t> kept_;  // the ids with a span, to clear them alone
  std::vector<WindowPoint> points_;
  std::vector<PointMemos> memos_;  // one per point
};

}  // namespace tebin
