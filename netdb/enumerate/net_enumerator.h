// Walks the segments and nodes of an open network: all of them (optionally
// only those of one street), in id order, or those inside one zone, found
// through the grid cells under the zone's rectangle.
//
//   CNetEnumerator e(db, &names);
//   e.Start(filter);                  // or StartAll()
//   for (auto [kind, id] = e.Next(); kind != 0; std::tie(kind, id) = e.Next()) ...
//
// Kinds: 2 segment, 1 node, 0 end (the walk then stays at its end). A zone
// walk gives each segment at most once, each node after its segments, and
// only elements whose own zone lies within the filter zone.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/naming/point_address.h"

namespace tebin {

class ElementNames;

enum EnumKind : int { ENUM_END = 0, ENUM_NODE = 1, ENUM_SEGMENT = 2 };

class CNetEnumerator {
 public:
  // `db` must outlive the enumerator; `names` (may be null) names the filter
  // zone when deciding whether a street's own rectangle bounds the walk.
  CNetEnumerator(CNetDB& db, ElementNames* names);
  virtual ~CNetEnumerator() = default;
  CNetEnumerator(const CNetEnumerator&) = delete;
  CNetEnumerator& operator=(const CNetEnumerator&) = delete;

  void StartAll() { Start(PointAddress{}); }
  // Uses the filter's street and zone.
  void Start(const PointAddress& filter);
  // (kind, id); (0, 0) at the end.
  std::pair<int, uint32_t> Next();
  void Next(int* kind, uint32_t* id) { std::tie(*kind, *id) = Next(); }

 private:
  enum class Step { kEnd, kSegments, kNodes, kZone };
  std::pair<int, uint32_t> SegmentStep();
  std::pair<int, uint32_t> NodeStep();
  std::pair<int, uint32_t> ZoneStep();
  GeoRect ZoneRect();

  CNetDB& db_;
  ElementNames* names_;
  Step step_ = Step::kEnd;
  std::vector<uint16_t> cells_;
  std::vector<uint8_t> visited_;  // one bit per segment id
  uint32_t street_ = 0;
  ZoneRef zone_ = 0;
  uint32_t node_cursor_ = 0;
  uint32_t segment_cursor_ = 0;
  size_t cell_cursor_ = 0;
  uint32_t list_cursor_ = 0;
  int slot_cursor_ = 0;
};

}  // namespace tebin
