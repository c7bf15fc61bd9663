// A town source held in memory: towns with their borders as chains of
// boundary points.
#pragma once

#include <map>
#include <vector>

#include "thematic/engine/town_source.h"

namespace tebin {

class FakeTowns : public TownSource {
 public:
  // Adds a town whose border is `border` (chained boundary points).
  void AddTown(uint32_t id, TownInfo info, const std::vector<GeoPoint>& border) {
    info.first_boundary = 0;
    uint32_t prev = 0;
    for (const GeoPoint& p : border) {
      const uint32_t pid = next_point_id_++;
      points_[pid] = {p, 0};
      if (prev == 0) {
        info.first_boundary = pid;
      } else {
        points_[prev].second = pid;
      }
      prev = pid;
    }
    if (info.rect.IsEmpty()) {
      for (const GeoPoint& p : border) info.rect.Include(p);
    }
    towns_[id] = info;
    last_ = std::max(last_, id);
  }
  // Makes the last point of town `id`'s border point back to its first.
  void MakeLoop(uint32_t id) {
    uint32_t p = towns_[id].first_boundary;
    while (points_[p].second != 0) p = points_[p].second;
    points_[p].second = towns_[id].first_boundary;
  }

  uint32_t LastTownId() override { return last_; }
  bool GetTown(uint32_t id, TownInfo* info) override {
    auto it = towns_.find(id);
    if (it == towns_.end()) return false;
    *info = it->second;
    return true;
  }
  bool GetBoundaryPoint(uint32_t id, GeoPoint* point, uint32_t* next) override {
    auto it = points_.find(id);
    if (it == points_.end()) return false;
    *point = it->second.first;
    *next = it->second.second;
    return true;
  }

 private:
  std::map<uint32_t, TownInfo> towns_;
  std::map<uint32_t, std::pair<GeoPoint, uint32_t>> points_;
  uint32_t next_point_id_ = 1;
  uint32_t last_ = 0;
};

inline std::vector<GeoPoint> Square(int32_t x, int32_t y, int32_t size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

inline TownInfo Town(std::string name, uint32_t population, int16_t height, uint8_t level, GeoPoint position) {
  TownInfo t;
  t.name = std::move(name);
  t.population = population;
  t.height = height;
  t.level = level;
  t.position = position;
  return t;
}

}  // namespace tebin
