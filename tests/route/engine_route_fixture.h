// Small road networks for the route engine tests, built through the shared
// network fixture's NetworkBuilder and kept open (the route object reads the
// open tables; nothing needs saving).
//
// Positions are given on a grid: cell (x, y) lies 20,000 units (about 400 m
// east-west, 600 m north-south) from its neighbours. Segment times are the
// same in every cell of the time table unless a test sets them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/db/net_db_list.h"
#include "route/engine/path.h"
#include "route/engine/route_params.h"
#include "tests/support/network/test_network.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {

// The network's mean speeds: a vehicle with these speeds has level factor 1.
inline std::array<uint16_t, kRoadLevels> MeanSpeeds() {
  return {10, 30, 30, 35, 40, 50, 55, 60, 72, 85, 110, 120, 30, 30};
}

// A vehicle of the class whose travel times equal the tables.
Vehicle PlainVehicle(uint8_t vehicle_class, uint32_t cost_per_km = 1000, uint32_t toll_per_km = 1000,
                     uint32_t driver_per_hour = 3600);

// Route parameters without coefficients, fast algorithm off, Wednesday noon.
RouteParams PlainParams();

class RouteNet {
 public:
  // Creates an empty network `id` under root/<name>/ and opens it.
  RouteNet(const std::string& root, uint16_t id, uint8_t scala = 0);
  ~RouteNet();

  CNetDB& db() { return db_; }
  uint16_t id() const { return id_; }
  NetworkBuilder& builder() { return builder_; }

  static int32_t Lon(int x) { return 33020000 + 20000 * x; }
  static int32_t Lat(int y) { return 163600000 + 20000 * y; }
  uint32_t Node(int x, int y);

  struct Seg {
    uint32_t seconds = 60;
    uint32_t length = 1000;
    uint8_t level = 5;
    uint8_t way = WAY_BOTH;
    uint8_t capacity = 3;
    uint32_t street = 0;
    std::vector<GeoPoint> shape;
  };
  uint32_t Segment(uint32_t a, uint32_t b, const Seg& seg);
  uint32_t Segment(uint32_t a, uint32_t b, uint32_t seconds, uint32_t length = 1000) {
    Seg s;
    s.seconds = seconds;
    s.length = length;
    return Segment(a, b, s);
  }
  // Every cell of the segment's time table.
  void SetTimes(uint32_t segment, uint32_t seconds);
  void SetTime(uint32_t segment, int day, int band, uint32_t seconds);

  // A stop at a node (on the node's first segment).
  RouteStop NodeStop(uint32_t node);
  // A stop on a segment, on the stretch starting at `point` (0: at Node1).
  RouteStop SegmentStop(uint32_t segment, uint32_t point = 0);

 private:
  std::string main_, temp_, backup_;
  uint16_t id_;
  CNetDB db_;
  NetworkBuilder builder_{&db_};
};

// A route object attached to the network, with the plain vehicles
// (pedestrian, public transport, car, lorry) and the car chosen.
std::unique_ptr<CPath> MakePath(RouteNet& net, CNetDBList* registry = nullptr);

// Runs a point-to-point route through `stops`; the ComputeRoute result.
int RoutePointToPoint(CPath& path, const std::vector<RouteStop>& stops, const RouteParams& params);

// The path nodes of leg `leg` (node ids only).
std::vector<uint32_t> LegNodeIds(const CPath& path, size_t leg);

}  // namespace tebin::testing
