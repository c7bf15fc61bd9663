#include "tests/route/engine_route_fixture.h"

#include "tebin/core/env.h"

namespace tebin::testing {

Vehicle PlainVehicle(uint8_t vehicle_class, uint32_t cost_per_km, uint32_t toll_per_km, uint32_t driver_per_hour) {
  Vehicle v = Vehicle::Default(vehicle_class, 'v' + std::to_string(vehicle_class));
  v.Speed = MeanSpeeds();
  v.CostPerKm = cost_per_km;
  v.TollCostPerKm = toll_per_km;
  v.DriverCostPerHour = driver_per_hour;
  return v;
}

RouteParams PlainParams() {
  RouteParams p;
  p.Vehicle = 2;
  p.Day = 2;
  p.Hour = 12;
  p.Minute = 0;
  p.Week = 10;
  p.FastAlgorithm = 0;
  for (auto& row : p.TimeZoneRow) row.fill(1.0f);
  p.Atmospheric.fill(1.0f);
  p.WeekCoef.fill(1.0f);
  for (auto& row : p.TurnTimes) row.fill(0);
  return p;
}

RouteNet::RouteNet(const std::string& root, uint16_t id, uint8_t scala) : id_(id) {
  const std::string base = root + "n" + std::to_string(id) + "/";
  main_ = base + "net/";
  temp_ = base + "tmp/";
  backup_ = base + "bak/";
  Env::Default()->CreateDir(base);
  Env::Default()->CreateDir(backup_);
  EXPECT_EQ(CreateEmptyNetwork(main_, id, 3, 1, scala), 0);
  EXPECT_EQ(db_.Open(main_, temp_, backup_, DefaultStartBudgets(), DefaultMaxBudgets()), 0);
}

RouteNet::~RouteNet() {
  if (db_.is_open()) db_.Close();
}

uint32_t RouteNet::Node(int x, int y) { return builder_.Node(Lon(x), Lat(y)); }

uint32_t RouteNet::Segment(uint32_t a, uint32_t b, const Seg& seg) {
  NetworkBuilder::SegmentOptions o;
  o.street = seg.street;
  o.level = seg.level;
  o.way = seg.way;
  o.capacity = seg.capacity;
  o.length = seg.length;
  o.seconds = seg.seconds == 0 ? 1 : seg.seconds;
  o.shape = seg.shape;
  const uint32_t id = builder_.Segment(a, b, o);
  SetTimes(id, seg.seconds);
  return id;
}

void RouteNet::SetTimes(uint32_t segment, uint32_t seconds) {
  uint32_t times[kTimeRows][kTimeColumns] = {};
  for (int d = 0; d < db_.time_rows(); ++d) {
    for (int b = 0; b < db_.time_columns(); ++b) times[d][b] = seconds;
  }
  db_.segments().SetTimes(segment, times);
}

void RouteNet::SetTime(uint32_t segment, int day, int band, uint32_t seconds) {
  SegmentRecord r;
  ASSERT_EQ(db_.GetSegment(segment, &r), 0);
  r.times[day][band] = seconds;
  db_.segments().SetTimes(segment, r.times);
}

RouteStop RouteNet::NodeStop(uint32_t node) {
  RouteStop s;
  s.networkId = id_;
  s.nodeId = node;
  s.segmentId = db_.nodes().GetSegment(node, 0);
  for (int k = 0; s.segmentId == 0 && k < kNodeSlots; ++k) s.segmentId = db_.nodes().GetSegment(node, k);
  return s;
}

RouteStop RouteNet::SegmentStop(uint32_t segment, uint32_t point) {
  RouteStop s;
  s.networkId = id_;
  s.segmentId = segment;
  s.pointId = point;
  s.streetId = db_.segments().GetStreetId(segment);
  return s;
}

std::unique_ptr<CPath> MakePath(RouteNet& net, CNetDBList* registry) {
  auto path = std::make_unique<CPath>();
  path->SetRegistry(registry);
  EXPECT_EQ(path->AttachNetwork(&net.db()), 0);
  path->vehicles() = {PlainVehicle(0), PlainVehicle(1), PlainVehicle(2), PlainVehicle(3)};
  return path;
}

int RoutePointToPoint(CPath& path, const std::vector<RouteStop>& stops, const RouteParams& params) {
  path.ClearStops();
  path.SetRouteType(ROUTE_POINT_TO_POINT);
  for (const RouteStop& s : stops) {
    const int r = path.AppendStop(s);
    if (r != 0) return 100 + r;
  }
  std::vector<uint32_t> counts(stops.size() + 1);
  return path.ComputeRoute(params, counts.size(), counts.data());
}

std::vector<uint32_t> LegNodeIds(const CPath& path, size_t leg) {
  std::vector<uint32_t> ids;
  for (uint32_t key : path.legNodes(leg)) ids.push_back(KeyNode(key));
  return ids;
}

}  // namespace tebin::testing
