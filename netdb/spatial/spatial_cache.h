// What the nearest-segment search reads from the node grid and the tables,
// kept between searches: a pick repeated near the same place (a stop
// clicked again, the map tip following the pointer) then reads no cell
// list and no record. Everything kept is dropped as soon as the network's
// change count moves (an edit, a save, a close), so an answer never comes
// from stale data.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "netdb/tables/graph_tables.h"
#include "netdb/tables/records.h"

namespace tebin {

class CNetDB;

class SpatialCache {
 public:
  struct Node {
    uint32_t id = 0;  // 0 for an empty list entry
    GeoPoint at;
    uint32_t slots[kNodeSlots] = {};
  };
  struct Cell {
    std::vector<Node> nodes;  // in list order (highest level first)
    // GetCellCountFromLevel(cell, k) for every k.
    uint32_t from_level[CNodeTable::kLevelCounters] = {};
  };
  struct Shape {
    GeoPoint first, second;  // the end nodes' positions
    std::vector<SegPointRecord> chain;
  };

  // Called once at the start of a search: drops what an edit made stale,
  // what another network filled in, and everything when the cache has
  // grown past its bounds. The network must outlive the cache (or the
  // cache be given no other network at its address). References
  // from CellOf and ShapeOf stay valid until the next Begin.
  void Begin(CNetDB& db);
  const Cell& CellOf(CNetDB& db, uint16_t cell);
  const Shape& ShapeOf(CNetDB& db, uint32_t segment);

 private:
  // Bounds a long session of picks all over a large network (some 10 MB);
  // one search on a fine grid may read hundreds of cells.
  static constexpr size_t kMaxNodes = 1u << 18;
  static constexpr size_t kMaxShapes = 1u << 16;

  const CNetDB* db_ = nullptr;
  uint64_t change_count_ = 0;
  size_t node_count_ = 0;
  std::unordered_map<uint16_t, Cell> cells_;
  std::unordered_map<uint32_t, Shape> shapes_;
};

}  // namespace tebin
