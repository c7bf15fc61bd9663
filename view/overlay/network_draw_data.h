// What the network overlay reads of a road network, kept in memory: the node
// lists of the grid cells with their level counts, each node's position and
// segment slots, and each segment's ends, class, slope, house numbers and
// shape points with the rectangle they span. Parts are read from the tables
// the first time a pass asks for them; the whole copy is dropped when the
// network changes (CNetDB::change_count) or grows past its budget, so a
// repaint reads records only where no earlier pass has been. A node or
// segment that could not be read whole is handed out as not readable and
// not kept: it is read again when next asked for. So is a segment whose end
// nodes do not list it, which is not drawn.
//
//   NetworkDrawData data;                 // one per document
//   data.Sync(&net);                      // at the start of every pass
//   const NetworkDrawData::Segment& s = data.segment(id);
//
// References handed out stay valid until the next Sync; a shape span until
// the next segment() call.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "netdb/tables/records.h"

namespace tebin {

class CNetDB;

class NetworkDrawData {
 public:
  struct Node {
    GeoPoint position;
    uint32_t segments[kNodeSlots] = {};
    bool dead_end = false;  // exactly one slot used
    bool readable = true;   // else nothing above is the network's
  };

  struct Segment {
    bool readable = true;  // else nothing below is the network's: draw nothing
    bool valid = false;    // a live segment record (else only the ends are known)
    uint32_t node1 = 0;
    uint32_t node2 = 0;
    uint8_t class_byte = 0;
    int8_t slope = 0;
    bool shaped = false;  // the record names shape points
    uint16_t even_first = 0, even_last = 0, odd_first = 0, odd_last = 0;
    uint32_t first_point = 0;  // into the shape-point store
    uint32_t point_count = 0;
    GeoRect bounds{};  // the ends and the shape points
  };

  // The grid cell's node list and its level counters (as the node table
  // gives them).
  struct Cell {
    std::vector<uint32_t> nodes;
    uint32_t count_from_level[14] = {};
  };

  // Entries kept before the copy starts again (nodes, segments and shape
  // points together).
  static constexpr size_t kBudget = 4u << 20;

  // Drops everything read from another network or before a change of this
  // one. REQUIRES: `net` is open and outlives every use until the next Sync.
  void Sync(CNetDB* net);

  const Cell& cell(uint16_t index);
  const Node& node(uint32_t id);
  const Segment& segment(uint32_t id);

  // The segments a pass over `rect` at level cut `cut` visits, in their
  // order, as the last whole pass over the same rectangle found them; null
  // when none is kept for it. A later repaint of part of the view (a stop
  // marker) then walks this list instead of the grid.
  const std::vector<uint32_t>* visits(const GeoRect& rect, int cut) const;
  void KeepVisits(const GeoRect& rect, int cut, std::vector<uint32_t> segments);
  std::span<const GeoPoint> shape(const Segment& s) const {
    return {points_.data() + s.first_point, s.point_count};
  }

 private:
  void Clear();
  // The entry of `id`, read on first use; an id beyond the table's last,
  // and one that could not be read, is read into `spare` at every use.
  template <typename T, typename Read>
  const T& Entry(std::vector<uint32_t>* index, std::deque<T>* entries, T* spare, uint32_t id, Read read);
  void ReadNode(uint32_t id, Node* out);
  void ReadSegment(uint32_t id, Segment* out);
  // Whether both end nodes of segment `id` list it; when not, a node that
  // fits none of its segments is told as damaged.
  bool EndsListIt(uint32_t id, const Segment& s);
  bool NodeFitsItsSegments(uint32_t id);

  CNetDB* net_ = nullptr;
  uint64_t change_count_ = 0;
  // Per id: 1 + the entry's place, 0 when not read yet.
  std::vector<uint32_t> node_index_, segment_index_, cell_index_;
  std::deque<Node> nodes_;
  std::deque<Segment> segments_;
  std::deque<Cell> cells_;
  Node spare_node_;
  Segment spare_segment_;
  struct Visits {
    bool kept = false;
    GeoRect rect;
    int cut = 0;
    std::vector<uint32_t> segments;
  } visits_;
  std::vector<GeoPoint> points_;
  std::vector<SegPointRecord> chain_;  // scratch
};

}  // namespace tebin
