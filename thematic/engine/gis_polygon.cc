#include "thematic/engine/gis_polygon.h"

#include <algorithm>
#include <cmath>

#include "thematic/engine/polygon.h"

namespace tebin {

std::vector<std::vector<GeoPoint>> SplitRings(const std::vector<GeoPoint>& outline) {
  std::vector<std::vector<GeoPoint>> rings(1);
  for (const GeoPoint& p : outline) {
    if (IsNoPoint(p)) {
      if (!rings.back().empty()) rings.emplace_back();
    } else {
      rings.back().push_back(p);
    }
  }
  if (rings.back().empty()) rings.pop_back();
  return rings;
}

std::optional<GeoPoint> PointInsideRing(const std::vector<GeoPoint>& ring) {
  GeoRect box;
  for (const GeoPoint& p : ring) box.Include(p);
  if (box.IsEmpty()) return std::nullopt;
  // Half a unit off the grid, so that no vertex lies on the line.
  const double y = (static_cast<double>(box.north) + box.south) / 2 + 0.5;
  std::vector<double> crossings;
  for (size_t i = 0; i < ring.size(); ++i) {
    const GeoPoint& a = ring[i];
    const GeoPoint& b = ring[(i + 1) % ring.size()];
    if ((a.lat < y) == (b.lat < y)) continue;
    crossings.push_back(a.lon + (y - a.lat) * (static_cast<double>(b.lon) - a.lon) / (b.lat - a.lat));
  }
  if (crossings.size() < 2) return std::nullopt;
  std::sort(crossings.begin(), crossings.end());
  return GeoPoint{static_cast<int32_t>(std::lround((crossings[0] + crossings[1]) / 2)), static_cast<int32_t>(y)};
}

CGisPolygon::CGisPolygon(uint8_t kind, int32_t town_id, std::string name)
    : Name(std::move(name)), TownId(town_id), Kind(kind) {}

CGisPolygon::CGisPolygon(std::vector<GeoPoint> points, std::string name)
    : Name(std::move(name)), Points(std::move(points)) {}

std::string CGisPolygon::GetValue(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= Values.size()) return {};
  return Values[static_cast<size_t>(i)];
}

GeoRect CGisPolygon::GetBoundingRect() const {
  GeoRect r;
  for (const GeoPoint& p : Points) {
    if (!IsNoPoint(p)) r.Include(p);
  }
  return r;
}

GeoPoint CGisPolygon::GetCentre() const {
  const GeoRect r = GetBoundingRect();
  if (r.IsEmpty()) return GeoPoint{};
  // In 64 bits: the sum of two 32-bit values may not fit in 32.
  return GeoPoint{static_cast<int32_t>((static_cast<int64_t>(r.west) + r.east) / 2),
                  static_cast<int32_t>((static_cast<int64_t>(r.north) + r.south) / 2)};
}

namespace {

// Twice a ring's signed area and its centroid, by the shoelace formula.
double TwiceArea(const std::vector<GeoPoint>& ring, GeoPoint* centroid) {
  double twice = 0, x = 0, y = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const GeoPoint& a = ring[i];
    const GeoPoint& b = ring[(i + 1) % ring.size()];
    const double cross = static_cast<double>(a.lon) * b.lat - static_cast<double>(b.lon) * a.lat;
    twice += cross;
    x += (static_cast<double>(a.lon) + b.lon) * cross;
    y += (static_cast<double>(a.lat) + b.lat) * cross;
  }
  if (centroid && twice != 0)
    *centroid = GeoPoint{static_cast<int32_t>(std::lround(x / (3 * twice))), static_cast<int32_t>(std::lround(y / (3 * twice)))};
  return twice;
}

// The distance from (x, y) to the nearest edge of `ring`.
double EdgeDistance(const std::vector<GeoPoint>& ring, double x, double y) {
  double best = INFINITY;
  for (size_t i = 0; i < ring.size(); ++i) {
    const GeoPoint& a = ring[i];
    const GeoPoint& b = ring[(i + 1) % ring.size()];
    const double dx = static_cast<double>(b.lon) - a.lon, dy = static_cast<double>(b.lat) - a.lat;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.lon) * dx + (y - a.lat) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x - (a.lon + t * dx), y - (a.lat + t * dy)));
  }
  return best;
}

// A name placed at a point near the part's edge spills into its neighbour.
// `chosen` stays where it lies at least an eighth of the part's narrower
// side from every edge (a quarter of the deepest any point can lie), which
// costs one pass over the ring on every draw; only a point nearer the edge
// gives way to the deepest point of a grid over the part, when that lies
// more than twice as deep.
GeoPoint DeepEnough(const std::vector<GeoPoint>& ring, const CPolygon& part, GeoPoint chosen) {
  GeoRect box;
  for (const GeoPoint& p : ring) box.Include(p);
  const double width = static_cast<double>(box.east) - box.west;
  const double height = static_cast<double>(box.north) - box.south;
  const double depth = EdgeDistance(ring, chosen.lon, chosen.lat);
  if (depth >= std::min(width, height) / 8) return chosen;
  constexpr int kCells = 16;
  double deepest = -1;
  GeoPoint best = chosen;
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      const GeoPoint p{static_cast<int32_t>(std::lround(box.west + (i + 0.5) * width / kCells)),
                       static_cast<int32_t>(std::lround(box.south + (j + 0.5) * height / kCells))};
      if (!part.Contains(p.lon, p.lat)) continue;
      if (const double d = EdgeDistance(ring, p.lon, p.lat); d > deepest) {
        deepest = d;
        best = p;
      }
    }
  }
  return deepest > 2 * depth ? best : chosen;
}

}  // namespace

GeoPoint CGisPolygon::GetPartCentre() const {
  uint64_t digest = 14695981039346656037ull;  // FNV-1a over the coordinates
  for (const GeoPoint& p : Points)
    for (const int32_t v : {p.lon, p.lat}) digest = (digest ^ static_cast<uint32_t>(v)) * 1099511628211ull;
  PartCentreMemo& memo = centre_memo_;
  if (!memo.valid || memo.digest != digest || memo.count != Points.size()) {
    memo.centre = FindPartCentre();
    memo.digest = digest;
    memo.count = Points.size();
    memo.valid = true;
  }
  return memo.centre;
}

GeoPoint CGisPolygon::FindPartCentre() const {
  const GeoPoint middle = GetCentre();
  if (Points.empty()) return middle;
  const std::vector<std::vector<GeoPoint>> rings = SplitRings(Points);
  const std::vector<GeoPoint>* largest = nullptr;
  double largest_area = -1;
  for (const std::vector<GeoPoint>& ring : rings) {
    if (const double a = std::abs(TwiceArea(ring, nullptr)); a > largest_area) {
      largest = &ring;
      largest_area = a;
    }
  }
  if (!largest) return middle;
  CPolygon part;
  part.SetPoints(*largest);
  // One part: the middle of its rectangle, where it lies inside it.
  if (rings.size() == 1 && part.Contains(middle.lon, middle.lat)) return DeepEnough(*largest, part, middle);
  // Else the centre of mass of the largest part, or a point inside it when
  // that falls outside (a bent part).
  GeoPoint centroid = middle;
  if (TwiceArea(*largest, &centroid) != 0 && part.Contains(centroid.lon, centroid.lat))
    return DeepEnough(*largest, part, centroid);
  if (const std::optional<GeoPoint> inside = PointInsideRing(*largest)) return DeepEnough(*largest, part, *inside);
  return middle;
}

void CGisPolygon::Offset(int32_t dlon, int32_t dlat) {
  for (GeoPoint& p : Points) {
    if (IsNoPoint(p)) continue;  // separators stay separators
    p.lon = static_cast<int32_t>(static_cast<uint32_t>(p.lon) + static_cast<uint32_t>(dlon));
    p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) + static_cast<uint32_t>(dlat));
  }
}

}  // namespace tebin
