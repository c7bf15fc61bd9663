#include "netdb/spatial/nearest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "netdb/spatial/spatial_cache.h"

namespace tebin {

namespace {

int64_t Trunc64(double v) {
  if (!(std::fabs(v) < 9.0e18)) return v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

bool Between(double v, double a, double b) {
  const int64_t t = Trunc64(v);
  return t >= Trunc64(std::min(a, b)) && t <= Trunc64(std::max(a, b));
}

}  // namespace

double NearestPointOnLeg(double x, double y, double x1, double y1, double x2, double y2, double* fx, double* fy) {
  if (y1 == y2) {
    *fx = x;
    *fy = y1;
  } else if (x1 == x2) {
    *fx = x1;
    *fy = y;
  } else {
    // Intersection of the leg's line (slope k) with its normal through (x, y).
    const double k = (y1 - y2) / (x1 - x2);
    *fx = ((y1 - k * x1) - (y + x / k)) / (-1.0 / k - k);
    *fy = y1 - k * x1 + k * *fx;
  }
  if (Between(*fx, x1, x2) && Between(*fy, y1, y2)) return std::hypot(x - *fx, y - *fy);
  const double d1 = std::hypot(x - x1, y - y1);
  const double d2 = std::hypot(x - x2, y - y2);
  if (d2 < d1) {
    *fx = x2;
    *fy = y2;
    return d2;
  }
  *fx = x1;
  *fy = y1;
  return d1;
}

int FindNearestSegment(CNetDB& db, int32_t lon, int32_t lat, uint32_t* segment, uint32_t* point, bool inside_towns,
                       int min_level, SnapResult* snap, SpatialCache* cache, uint8_t min_capacity) {
  if (!db.is_open()) return DBERR_NOT_OPEN;
  SpatialCache local;
  if (!cache) cache = &local;
  cache->Begin(db);
  *segment = 0;
  min_level = std::clamp(min_level, 0, kRoadLevels - 1);
  const uint32_t last_segment = db.LastId(kSegmentKind);
  // One bit per segment id: each segment is examined once although both of
  // its end nodes list it.
  std::vector<uint8_t> seen(last_segment / 8 + 1, 0);
  const DBData& header = db.header();
  const double x = lon;
  const double y = lat;
  const int64_t radius = db.search_radius();
  double best = std::numeric_limits<double>::max();
  SnapResult best_snap;
  std::vector<uint16_t> cells;
  db.GetCellsNear(lon, lat, &cells);
  for (uint16_t cell : cells) {
    const SpatialCache::Cell& nodes = cache->CellOf(db, cell);
    const uint32_t listed = static_cast<uint32_t>(nodes.nodes.size());
    const uint32_t count = min_level != 0 ? std::min(nodes.from_level[14 - min_level], listed) : listed;
    for (uint32_t i = 0; i < count; ++i) {
      const SpatialCache::Node& node = nodes.nodes[i];
      if (node.id == 0) continue;
      const int64_t dx = static_cast<int64_t>(node.at.lon) - lon;
      const int64_t dy = static_cast<int64_t>(node.at.lat) - lat;
      if (std::llabs(dx) >= radius || std::llabs(dy) >= radius) continue;
      for (const uint32_t s : node.slots) {
        if (s == 0 || s > last_segment || (seen[s / 8] & (1u << (s % 8)))) continue;
        seen[s / 8] |= static_cast<uint8_t>(1u << (s % 8));
        if (header.Compattato && s > header.LevelLastSeg[min_level]) continue;
        if (inside_towns && db.ResolveZones(0, s, 2) == 0) continue;
        if (min_capacity != 0 && db.segments().GetCapacity(s) < min_capacity) continue;
        const SpatialCache::Shape& shape = cache->ShapeOf(db, s);
        const std::vector<SegPointRecord>& chain = shape.chain;
        const GeoPoint first = shape.first;
        const GeoPoint second = shape.second;
        double px = first.lon;
        double py = first.lat;
        uint32_t leg_start = 0;
        for (size_t k = 0; k <= chain.size(); ++k) {
          const bool last = k == chain.size();
          const double qx = last ? second.lon : chain[k].longitude;
          const double qy = last ? second.lat : chain[k].latitude;
          double fx = 0, fy = 0;
          const double d = NearestPointOnLeg(x, y, px, py, qx, qy, &fx, &fy);
          if (d < best) {
            best = d;
            *segment = s;
            if (point) *point = leg_start;
            best_snap = SnapResult{d, fx, fy};
          }
          px = qx;
          py = qy;
          if (!last) leg_start = chain[k].id;
        }
      }
    }
  }
  if (*segment != 0) {
    db.set_last_snap(best_snap);
    if (snap) *snap = best_snap;
  }
  return DBERR_OK;
}

}  // namespace tebin
