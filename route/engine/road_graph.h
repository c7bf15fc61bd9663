// RoadGraph: the road graph of one network as flat arrays, read once from
// the network's node and segment tables so that the searches never decode
// a record. Arrays are indexed by node or segment id (index 0 unused); a
// missing record reads as a node without segments or a segment without
// ends.
//
// Time tables keep the bytes the network itself stores: a scale index and
// one byte per cell (cells = days x bands of the network's form), with a
// side table for a segment whose times do not fit that form. The bytes are
// stored cell by cell (all segments' first cell, then the second...), so
// that the segments of one node, whose ids lie close together, share cache
// lines for the cell a search reads. Turn-time matrices are kept only for
// nodes that have a non-zero turn time.
//
// Each node's arcs (its slots' segments with what the search reads of them)
// are stored together in slot order, so that settling a node reads one
// contiguous run instead of the segment ends, classes and the far node's
// slots. The graph drops what the tables contradict: a segment whose end is
// not a node of the table, and a node slot naming a segment that is missing
// or does not end at the node; the searches rely on that.
//
// The graph is a snapshot: it does not follow later edits of the network.
// The route object rebuilds it at each calculation unless told to keep it.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "netdb/tables/records.h"

namespace tebin {

class CNetDB;

class RoadGraph {
 public:
  RoadGraph() = default;
  RoadGraph(const RoadGraph&) = delete;
  RoadGraph& operator=(const RoadGraph&) = delete;

  // One way out of a node over the segment in one of its slots.
  struct Arc {
    uint32_t far = 0;  // the node at the other end
    uint32_t seg = 0;
    uint8_t cls = 0;    // the segment's class byte
    uint8_t scale = 0;  // the segment's time scale index
    uint8_t slots = 0;  // bits 0-2: slot here; bits 3-5: slot at the far node, kNodeSlots when it lists none
    uint8_t against = 0;  // 1: a one-way segment left against its way
    int here() const { return slots & 7; }
    int there() const { return slots >> 3; }
  };
  struct ArcRange {
    const Arc* first;
    const Arc* last;
    const Arc* begin() const { return first; }
    const Arc* end() const { return last; }
  };

  // Reads the open network. False when memory runs out (the graph is then
  // empty).
  bool Build(CNetDB& db);

  // ---- Building by hand (generated networks of the benchmarks) ----------
  // Sizes the graph for ids 1..nodes and 1..segments with the time-table
  // shape days x bands (7 x 5, 1 x 3 or 1 x 1); everything reads empty.
  bool Reset(uint32_t nodes, uint32_t segments, int days, int bands);
  void SetNode(uint32_t id, int32_t lon, int32_t lat, const uint32_t slots[kNodeSlots]);
  void SetNodeTurns(uint32_t id, const uint8_t times[kNodeSlots][kNodeSlots], const uint8_t signs[kNodeSlots]);
  void SetSegment(uint32_t id, uint32_t node1, uint32_t node2, uint8_t class_byte, uint32_t length, uint8_t priority,
                  bool toll, const uint32_t times[kTimeRows][kTimeColumns]);
  // Drops the references the tables contradict and lays out the arcs; the
  // last step of every build. False when memory runs out (the graph is then
  // empty).
  bool Finish();
  // Network-wide values (the network's kind byte, band starts...).
  struct NetworkValues {
    uint8_t kind = 0;  // header scale class: 0, 1 or 2
    int days = 7;      // days in the weekly cycle of the time tables
    int bands = 5;     // time bands a day
    std::array<uint32_t, 5> bandStart = {25200, 28800, 34200, 61200, 72000};  // seconds of day
    std::array<uint16_t, kRoadLevels> midSpeed = {10, 30, 30, 35, 40, 50, 55, 60, 72, 85, 110, 120, 30, 30};
    bool compacted = false;
    bool priorityField = false;  // the segment table carries Priority
    std::array<uint32_t, kRoadLevels> levelLastSeg{};
  };
  NetworkValues& values() { return values_; }
  const NetworkValues& values() const { return values_; }

  // ---- Reading -------------------------------------------------------------
  bool empty() const { return node_slots_.empty(); }
  uint32_t last_node() const { return last_node_; }
  uint32_t last_segment() const { return last_segment_; }
  bool IsNode(uint32_t n) const { return n >= 1 && n <= last_node_; }
  bool IsSegment(uint32_t s) const { return s >= 1 && s <= last_segment_ && seg_nodes_[2 * s] != 0; }

  const uint32_t* Slots(uint32_t n) const { return &node_slots_[static_cast<size_t>(n) * kNodeSlots]; }
  int32_t Lon(uint32_t n) const { return node_pos_[2 * static_cast<size_t>(n)]; }
  int32_t Lat(uint32_t n) const { return node_pos_[2 * static_cast<size_t>(n) + 1]; }
  uint8_t TurnTime(uint32_t n, int from, int to) const {
    const uint32_t t = node_turns_[n];
    return t == 0 ? 0 : turn_pool_[t][from * kNodeSlots + to];
  }
  uint8_t Sign(uint32_t n, int slot) const { return (node_signs_[n] >> (2 * slot)) & 3; }

  uint32_t Node1(uint32_t s) const { return seg_nodes_[2 * static_cast<size_t>(s)]; }
  uint32_t Node2(uint32_t s) const { return seg_nodes_[2 * static_cast<size_t>(s) + 1]; }
  uint32_t OtherNode(uint32_t s, uint32_t n) const { return Node1(s) == n ? Node2(s) : Node1(s); }
  uint32_t Length(uint32_t s) const { return seg_length_[s]; }
  uint8_t ClassByte(uint32_t s) const { return seg_class_[s]; }
  uint8_t Priority(uint32_t s) const { return seg_priority_[s]; }
  bool Toll(uint32_t s) const { return seg_toll_[s] != 0; }
  // Time of the cell (day, band) in seconds; day < days, band < bands.
  uint32_t Time(uint32_t s, int day, int band) const { return CellTime(s, seg_scale_[s], Cell(day, band)); }
  int Cell(int day, int band) const { return day * values_.bands + band; }
  // The node's arcs in slot order (empty before Finish).
  ArcRange Arcs(uint32_t n) const {
    const Arc* base = arcs_.data();
    return {base + arc_begin_[n], base + arc_begin_[n + 1]};
  }
  // Starts loading what settling the node reads: its arcs and its turn
  // matrix index.
  void PrefetchNode(uint32_t n) const {
    __builtin_prefetch(arcs_.data() + arc_begin_[n]);
    __builtin_prefetch(node_turns_.data() + n);
  }
  // One step earlier: where the node's arcs start, which PrefetchNode
  // reads, so that it finds that index in the cache instead of waiting.
  void PrefetchArcIndex(uint32_t n) const { __builtin_prefetch(arc_begin_.data() + n); }
  uint32_t ArcTime(const Arc& a, int cell) const { return CellTime(a.seg, a.scale, cell); }
  // The slot of segment s at node n (lowest), kNodeSlots when absent.
  int SlotOf(uint32_t n, uint32_t s) const {
    const uint32_t* slots = Slots(n);
    for (int k = 0; k < kNodeSlots; ++k) {
      if (slots[k] == s) return k;
    }
    return kNodeSlots;
  }
  size_t MemoryBytes() const;

 private:
  static constexpr uint8_t kWideTimes = 0xFF;
  static constexpr uint32_t kScales[8] = {1, 2, 5, 10, 50, 100, 500, 1000};

  void Clear();
  void DropContradictions();
  void LayOutArcs();
  uint32_t CellTime(uint32_t s, uint8_t scale, int cell) const {
    if (scale == kWideTimes) return wide_times_.at(s)[cell];
    return static_cast<uint32_t>(seg_times_[static_cast<size_t>(cell) * (last_segment_ + 1) + s]) * kScales[scale];
  }

  NetworkValues values_;
  uint32_t last_node_ = 0;
  uint32_t last_segment_ = 0;
  int cells_ = 35;
  std::vector<uint32_t> node_slots_;  // 6 per node
  std::vector<int32_t> node_pos_;     // lon, lat
  std::vector<uint32_t> node_turns_;  // index in turn_pool_, 0 none
  std::vector<uint16_t> node_signs_;  // 2 bits per slot
  std::vector<std::array<uint8_t, kNodeSlots * kNodeSlots>> turn_pool_;
  std::vector<uint32_t> seg_nodes_;  // node1, node2
  std::vector<uint32_t> seg_length_;
  std::vector<uint8_t> seg_class_;
  std::vector<uint8_t> seg_priority_;
  std::vector<uint8_t> seg_toll_;
  std::vector<uint8_t> seg_scale_;
  std::vector<uint8_t> seg_times_;  // cell-major: cells_ rows of (last_segment_ + 1) bytes
  std::vector<uint32_t> arc_begin_;  // per node, and one past the last node
  std::vector<Arc> arcs_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> wide_times_;
};

// Street type of a toll road.
constexpr uint8_t kTollStreetType = 29;

}  // namespace tebin
