#include "tools/coord_supplier/route_track.h"

#include <algorithm>
#include <cmath>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "route/engine/path_types.h"
#include "route/engine/route_params.h"

namespace tebin {

namespace {

RouteParams CarAtNoon() {
  RouteParams p;
  p.Vehicle = 2;  // the car of the default table
  p.Day = 2;
  p.Hour = 12;
  p.Week = 10;
  p.FastAlgorithm = 0;
  for (auto& row : p.TimeZoneRow) row.fill(1.0f);
  p.Atmospheric.fill(1.0f);
  p.WeekCoef.fill(1.0f);
  for (auto& row : p.TurnTimes) row.fill(0);
  return p;
}

RouteStop NodeStop(CNetDB* db, uint32_t node) {
  RouteStop s;
  s.networkId = db->network_id();
  s.nodeId = node;
  s.segmentId = db->nodes().GetSegment(node, 0);
  return s;
}

double Metres(GeoPoint a, GeoPoint b) {
  // Flat-earth metres at the latitude of `a`: enough to share a segment's
  // time among its shape points.
  constexpr double kUnitsPerDegree = 3600000.0;
  const double lat = a.lat / kUnitsPerDegree * M_PI / 180.0;
  const double dx = (b.lon - a.lon) / kUnitsPerDegree * 111320.0 * std::cos(lat);
  const double dy = (b.lat - a.lat) / kUnitsPerDegree * 110540.0;
  return std::sqrt(dx * dx + dy * dy);
}

// The points of the segment between two route nodes, from `first` to the
// other end, the end nodes included.
std::vector<GeoPoint> SegmentPolyline(CNetDB* db, uint32_t segment, uint32_t first, GeoPoint from, GeoPoint to) {
  std::vector<GeoPoint> line{from};
  std::vector<SegPointRecord> shape;
  if (db->GetSegmentPoints(segment, &shape)) {
    const bool forward = db->segments().GetNode1(segment) == first;
    if (!forward) std::reverse(shape.begin(), shape.end());
    for (const SegPointRecord& p : shape) line.push_back({p.longitude, p.latitude});
  }
  line.push_back(to);
  return line;
}

}  // namespace

std::vector<TrackPoint> SampleEverySecond(const std::vector<GeoPoint>& points, const std::vector<double>& times) {
  std::vector<TrackPoint> out;
  if (points.empty() || points.size() != times.size()) return out;
  size_t i = 0;
  const double end = times.back();
  for (double t = times.front(); t <= end; t += 1.0) {
    while (i + 1 < points.size() && times[i + 1] < t) ++i;
    GeoPoint p = points[i];
    if (i + 1 < points.size() && times[i + 1] > times[i]) {
      const double f = (t - times[i]) / (times[i + 1] - times[i]);
      p.lon = static_cast<int32_t>(std::lround(points[i].lon + f * (points[i + 1].lon - points[i].lon)));
      p.lat = static_cast<int32_t>(std::lround(points[i].lat + f * (points[i + 1].lat - points[i].lat)));
    }
    out.push_back({p.lon, p.lat, 0.0f, static_cast<int32_t>(t - times.front())});
  }
  for (size_t k = 1; k < out.size(); ++k) {
    out[k].speed = static_cast<float>(Metres({out[k - 1].lon, out[k - 1].lat}, {out[k].lon, out[k].lat}) * 3.6);
  }
  return out;
}

std::vector<TrackPoint> RouteTrack(CNetDB* db, uint32_t from, uint32_t to, std::string* error) {
  CPath path;
  if (path.AttachNetwork(db) != 0) {
    *error = "the network is not open";
    return {};
  }
  // The ends are node ids: one the network lacks is named with the ids it has.
  for (const uint32_t node : {from, to}) {
    NodeRecord record;
    if (node == 0 || node > db->LastId(kNodeKind) || db->GetNode(node, &record) != 0) {
      *error = "the network has no node " + std::to_string(node) + ": its nodes are numbered 1 to " +
               std::to_string(db->LastId(kNodeKind));
      return {};
    }
  }
  path.vehicles() = DefaultVehicles();
  path.SetRouteType(ROUTE_POINT_TO_POINT);
  const std::string ends = "from node " + std::to_string(from) + " to node " + std::to_string(to);
  if (path.AppendStop(NodeStop(db, from)) != 0 || path.AppendStop(NodeStop(db, to)) != 0) {
    *error = "a route cannot start or end at the nodes given (" + ends + ")";
    return {};
  }
  std::vector<uint32_t> counts(3);
  if (const int r = path.ComputeRoute(CarAtNoon(), counts.size(), counts.data()); r != PATH_OK) {
    *error = "a car finds no route " + ends + " (route result " + std::to_string(r) +
             "): choose two nodes on roads cars can drive between";
    return {};
  }
  const std::vector<uint32_t>& keys = path.legNodes(0);
  const std::vector<int32_t>& node_times = path.legTimes(0);
  std::vector<GeoPoint> points;
  std::vector<double> times;
  NodeRecord node;
  GeoPoint previous{};
  for (size_t i = 0; i < keys.size() && i < node_times.size(); ++i) {
    if (db->GetNode(KeyNode(keys[i]), &node) != 0) continue;
    const GeoPoint here{node.longitude, node.latitude};
    if (i == 0 || points.empty()) {
      points.push_back(here);
      times.push_back(node_times[i]);
      previous = here;
      continue;
    }
    const uint32_t segment = path.GetPathSegment(0, static_cast<uint32_t>(i - 1));
    const std::vector<GeoPoint> line = SegmentPolyline(db, segment, KeyNode(keys[i - 1]), previous, here);
    // Share the segment's time among its stretches by their lengths.
    double total = 0;
    for (size_t k = 1; k < line.size(); ++k) total += Metres(line[k - 1], line[k]);
    const double t0 = times.back();
    const double dt = static_cast<double>(node_times[i]) - t0;
    double walked = 0;
    for (size_t k = 1; k < line.size(); ++k) {
      walked += Metres(line[k - 1], line[k]);
      points.push_back(line[k]);
      times.push_back(total > 0 ? t0 + dt * walked / total : t0 + dt);
    }
    previous = here;
  }
  if (points.size() < 2) {
    *error = "the route has no stretch to drive";
    return {};
  }
  return SampleEverySecond(points, times);
}

}  // namespace tebin
