// What the thematic project reads of the road network for town polygons:
// the town records and the chained boundary points of their borders.
// NetDbTownSource serves it from an open CNetDB; tests use a fake.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/geo/geo_point.h"

namespace tebin {

class CNetDB;

struct TownInfo {
  std::string name;
  uint32_t population = 0;
  int16_t height = 0;
  uint8_t level = 0;
  GeoRect rect;
  GeoPoint position;            // the town's own position
  uint32_t first_boundary = 0;  // first point of its border, 0 for none
};

class TownSource {
 public:
  virtual ~TownSource() = default;
  // Highest town id handed out (0 when none).
  virtual uint32_t LastTownId() = 0;
  // False when the town does not exist.
  virtual bool GetTown(uint32_t id, TownInfo* info) = 0;
  // A boundary point and the id of the next one (0 ends the border).
  virtual bool GetBoundaryPoint(uint32_t id, GeoPoint* point, uint32_t* next) = 0;
};

// Reads an open network. The network must outlive this object.
class NetDbTownSource : public TownSource {
 public:
  explicit NetDbTownSource(CNetDB* net) : net_(net) {}
  uint32_t LastTownId() override;
  bool GetTown(uint32_t id, TownInfo* info) override;
  bool GetBoundaryPoint(uint32_t id, GeoPoint* point, uint32_t* next) override;

 private:
  CNetDB* net_;
};

}  // namespace tebin
