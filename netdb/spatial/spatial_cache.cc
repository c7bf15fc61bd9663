#include "netdb/spatial/spatial_cache.h"

#include <algorithm>

#include "netdb/db/net_db.h"

namespace tebin {

void SpatialCache::Begin(CNetDB& db) {
  const uint64_t count = db.change_count();
  if (&db != db_ || count != change_count_ || node_count_ > kMaxNodes || shapes_.size() > kMaxShapes) {
    cells_.clear();
    shapes_.clear();
    node_count_ = 0;
    db_ = &db;
    change_count_ = count;
  }
}

const SpatialCache::Cell& SpatialCache::CellOf(CNetDB& db, uint16_t cell) {
  auto [it, added] = cells_.try_emplace(cell);
  Cell& c = it->second;
  if (!added) return c;
  CNodeTable& nodes = db.nodes();
  for (int k = 0; k < CNodeTable::kLevelCounters; ++k) c.from_level[k] = nodes.GetCellCountFromLevel(cell, k);
  // Position and slots with one record lookup.
  uint16_t fields[2 + kNodeSlots] = {node_field::kLongitude, node_field::kLatitude};
  for (int s = 0; s < kNodeSlots; ++s) fields[2 + s] = node_field::SegmentField(s);
  // A cell lists each node once: a damaged list claiming more entries than
  // the network has nodes is read no further than that.
  const uint32_t count = std::min(nodes.ListCount(cell), db.LastId(kNodeKind));
  c.nodes.resize(count);
  node_count_ += count;
  for (uint32_t i = 0; i < count; ++i) {
    Node& n = c.nodes[i];
    n.id = nodes.GetListEntry(cell, i);
    if (n.id == 0) continue;
    uint32_t v[2 + kNodeSlots];
    nodes.GetU32s(n.id, fields, 2 + kNodeSlots, v);
    n.at = {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
    for (int s = 0; s < kNodeSlots; ++s) n.slots[s] = v[2 + s];
  }
  return c;
}

const SpatialCache::Shape& SpatialCache::ShapeOf(CNetDB& db, uint32_t segment) {
  auto [it, added] = shapes_.try_emplace(segment);
  Shape& shape = it->second;
  if (!added) return shape;
  // The legs run from the first end node through the points to the second.
  db.GetSegmentPoints(segment, &shape.chain);
  static constexpr uint16_t kEnds[2] = {segment_field::kNode1, segment_field::kNode2};
  uint32_t ends[2];
  db.segments().GetU32s(segment, kEnds, 2, ends);
  shape.first = db.nodes().GetPosition(ends[0]);
  shape.second = db.nodes().GetPosition(ends[1]);
  return shape;
}

}  // namespace tebin
