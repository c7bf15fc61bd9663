// RoadGraph: reads the node and segment tables once into flat arrays.
#include "route/engine/road_graph.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "netdb/db/net_db.h"

namespace tebin {

namespace {

// The scale index that stores every cell of the table as a byte, or -1 when
// some cell is not a multiple of that scale (a table the network's own
// encoding could not have produced).
int ByteScaleOf(const uint32_t times[kTimeRows][kTimeColumns], int days, int bands) {
  static constexpr uint32_t kScales[8] = {1, 2, 5, 10, 50, 100, 500, 1000};
  uint32_t largest = 0;
  for (int d = 0; d < days; ++d) {
    for (int b = 0; b < bands; ++b) largest = std::max(largest, times[d][b]);
  }
  for (int s = 0; s < 8; ++s) {
    if (largest > 255u * kScales[s]) continue;
    for (int d = 0; d < days; ++d) {
      for (int b = 0; b < bands; ++b) {
        if (times[d][b] % kScales[s] != 0) return -1;
      }
    }
    return s;
  }
  return -1;
}

}  // namespace

void RoadGraph::Clear() {
  last_node_ = last_segment_ = 0;
  node_slots_ = {};
  node_pos_ = {};
  node_turns_ = {};
  node_signs_ = {};
  turn_pool_ = {};
  seg_nodes_ = {};
  seg_length_ = {};
  seg_class_ = {};
  seg_priority_ = {};
  seg_toll_ = {};
  seg_scale_ = {};
  seg_times_ = {};
  arc_begin_ = {};
  arcs_ = {};
  wide_times_.clear();
}

bool RoadGraph::Reset(uint32_t nodes, uint32_t segments, int days, int bands) {
  Clear();
  values_.days = std::clamp(days, 1, kTimeRows);
  values_.bands = std::clamp(bands, 1, kTimeColumns);
  cells_ = values_.days * values_.bands;
  try {
    const size_t n = static_cast<size_t>(nodes) + 1;
    const size_t m = static_cast<size_t>(segments) + 1;
    node_slots_.assign(n * kNodeSlots, 0);
    arc_begin_.assign(n + 1, 0);  // no arcs until Finish
    node_pos_.assign(2 * n, 0);
    node_turns_.assign(n, 0);
    node_signs_.assign(n, 0);
    turn_pool_.resize(1);  // entry 0: no matrix
    turn_pool_[0].fill(0);
    seg_nodes_.assign(2 * m, 0);
    seg_length_.assign(m, 0);
    seg_class_.assign(m, 0);
    seg_priority_.assign(m, 0);
    seg_toll_.assign(m, 0);
    seg_scale_.assign(m, 0);
    seg_times_.assign(m * cells_, 0);
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  last_node_ = nodes;
  last_segment_ = segments;
  return true;
}

void RoadGraph::SetNode(uint32_t id, int32_t lon, int32_t lat, const uint32_t slots[kNodeSlots]) {
  std::memcpy(&node_slots_[static_cast<size_t>(id) * kNodeSlots], slots, sizeof(uint32_t) * kNodeSlots);
  node_pos_[2 * static_cast<size_t>(id)] = lon;
  node_pos_[2 * static_cast<size_t>(id) + 1] = lat;
}

void RoadGraph::SetNodeTurns(uint32_t id, const uint8_t times[kNodeSlots][kNodeSlots], const uint8_t signs[kNodeSlots]) {
  uint16_t packed = 0;
  for (int k = 0; k < kNodeSlots; ++k) packed |= static_cast<uint16_t>((signs[k] & 3) << (2 * k));
  node_signs_[id] = packed;
  bool any = false;
  std::array<uint8_t, kNodeSlots * kNodeSlots> m{};
  for (int i = 0; i < kNodeSlots; ++i) {
    for (int j = 0; j < kNodeSlots; ++j) {
      m[i * kNodeSlots + j] = times[i][j];
      any = any || times[i][j] != 0;
    }
  }
  if (!any) {
    node_turns_[id] = 0;
    return;
  }
  node_turns_[id] = static_cast<uint32_t>(turn_pool_.size());
  turn_pool_.push_back(m);
}

void RoadGraph::SetSegment(uint32_t id, uint32_t node1, uint32_t node2, uint8_t class_byte, uint32_t length,
                           uint8_t priority, bool toll, const uint32_t times[kTimeRows][kTimeColumns]) {
  seg_nodes_[2 * static_cast<size_t>(id)] = node1;
  seg_nodes_[2 * static_cast<size_t>(id) + 1] = node2;
  seg_length_[id] = length;
  seg_class_[id] = class_byte;
  seg_priority_[id] = priority;
  seg_toll_[id] = toll ? 1 : 0;
  const int scale = ByteScaleOf(times, values_.days, values_.bands);
  if (scale < 0) {
    seg_scale_[id] = kWideTimes;
    std::vector<uint32_t>& wide = wide_times_[id];
    wide.resize(cells_);
    for (int d = 0; d < values_.days; ++d) {
      for (int b = 0; b < values_.bands; ++b) wide[d * values_.bands + b] = times[d][b];
    }
    return;
  }
  seg_scale_[id] = static_cast<uint8_t>(scale);
  wide_times_.erase(id);
  const size_t stride = static_cast<size_t>(last_segment_) + 1;
  for (int d = 0; d < values_.days; ++d) {
    for (int b = 0; b < values_.bands; ++b) {
      seg_times_[Cell(d, b) * stride + id] = static_cast<uint8_t>(times[d][b] / kScales[scale]);
    }
  }
}

bool RoadGraph::Finish() {
  DropContradictions();
  try {
    LayOutArcs();
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return true;
}

// A segment ending past the node table is no segment; a slot naming a
// missing segment, or one that does not end at its node, is no slot. Slot
// numbers stay as they are (arrival slots refer to them).
void RoadGraph::DropContradictions() {
  for (uint32_t s = 1; s <= last_segment_; ++s) {
    if (!IsNode(Node1(s)) || !IsNode(Node2(s))) {
      seg_nodes_[2 * static_cast<size_t>(s)] = 0;
      seg_nodes_[2 * static_cast<size_t>(s) + 1] = 0;
    }
  }
  for (uint32_t n = 1; n <= last_node_; ++n) {
    uint32_t* slots = &node_slots_[static_cast<size_t>(n) * kNodeSlots];
    for (int k = 0; k < kNodeSlots; ++k) {
      const uint32_t s = slots[k];
      if (s != 0 && (!IsSegment(s) || (Node1(s) != n && Node2(s) != n))) slots[k] = 0;
    }
  }
}

void RoadGraph::LayOutArcs() {
  const size_t nodes = static_cast<size_t>(last_node_) + 1;
  size_t count = 0;
  for (uint32_t s : node_slots_) count += s != 0 ? 1 : 0;
  arc_begin_.assign(nodes + 1, 0);
  arcs_.clear();
  arcs_.reserve(count);
  for (uint32_t n = 1; n < nodes; ++n) {
    arc_begin_[n] = static_cast<uint32_t>(arcs_.size());
    const uint32_t* slots = Slots(n);
    for (int k = 0; k < kNodeSlots; ++k) {
      const uint32_t s = slots[k];
      if (s == 0) continue;
      const uint32_t n1 = Node1(s);
      const uint32_t n2 = Node2(s);
      Arc a;
      a.far = n1 == n ? n2 : n1;
      a.seg = s;
      a.cls = seg_class_[s];
      a.scale = seg_scale_[s];
      a.slots = static_cast<uint8_t>(k | (SlotOf(a.far, s) << 3));
      // A loop at the node is usable both ways.
      const uint8_t way = ClassWay(a.cls);
      a.against = (way == WAY_TO_START && n1 == n && n2 != n) || (way == WAY_TO_END && n2 == n && n1 != n) ? 1 : 0;
      arcs_.push_back(a);
    }
  }
  arc_begin_[nodes] = static_cast<uint32_t>(arcs_.size());
}

bool RoadGraph::Build(CNetDB& db) {
  const DBData& h = db.header();
  const uint32_t nodes = h.LastID[kNodeKind];
  const uint32_t segments = h.LastID[kSegmentKind];
  if (!Reset(nodes, segments, db.time_rows(), db.time_columns())) return false;
  const NetParams& timing = db.timing().params;
  values_.kind = h.Scala;
  for (int b = 0; b < kTimeBands; ++b) {
    values_.bandStart[b] = (static_cast<uint32_t>(timing.TimeZoneHour[b]) * 60 + timing.TimeZoneMinute[b]) * 60;
  }
  for (int l = 0; l < kRoadLevels; ++l) {
    values_.midSpeed[l] = timing.MidSpeed[l];
    values_.levelLastSeg[l] = h.LevelLastSeg[l];
  }
  values_.compacted = h.Compattato != 0;
  values_.priorityField = db.segments().IsDefined(segment_field::kPriority);

  try {
    std::vector<uint8_t> street_toll(static_cast<size_t>(h.LastID[kStreetKind]) + 1, 0xFF);
    NodeRecord n;
    for (uint32_t id = 1; id <= nodes; ++id) {
      if (db.nodes().ReadRecord(id, &n) != 0) continue;
      SetNode(id, n.longitude, n.latitude, n.segments);
      SetNodeTurns(id, n.times, n.signs);
    }
    SegmentRecord s;
    for (uint32_t id = 1; id <= segments; ++id) {
      if (db.segments().ReadRecord(id, &s) != 0 || s.node1 == 0) continue;
      bool toll = false;
      if (s.street_id != 0 && s.street_id < street_toll.size()) {
        uint8_t& known = street_toll[s.street_id];
        if (known == 0xFF) known = db.streets().GetType(s.street_id) == kTollStreetType ? 1 : 0;
        toll = known == 1;
      }
      SetSegment(id, s.node1, s.node2, s.class_byte, s.length, s.priority, toll, s.times);
    }
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
  return Finish();
}

size_t RoadGraph::MemoryBytes() const {
  size_t bytes = node_slots_.size() * 4 + node_pos_.size() * 4 + node_turns_.size() * 4 + node_signs_.size() * 2 +
                 turn_pool_.size() * 36 + seg_nodes_.size() * 4 + seg_length_.size() * 4 + seg_class_.size() +
                 seg_priority_.size() + seg_toll_.size() + seg_scale_.size() + seg_times_.size() +
                 arc_begin_.size() * 4 + arcs_.size() * sizeof(Arc);
  for (const auto& [id, v] : wide_times_) bytes += v.size() * 4 + 16;
  return bytes;
}

}  // namespace tebin
