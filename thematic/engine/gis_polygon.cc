#include "thematic/engine/gis_polygon.h"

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

void CGisPolygon::Offset(int32_t dlon, int32_t dlat) {
  for (GeoPoint& p : Points) {
    if (IsNoPoint(p)) continue;  // separators stay separators
    p.lon = static_cast<int32_t>(static_cast<uint32_t>(p.lon) + static_cast<uint32_t>(dlon));
    p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) + static_cast<uint32_t>(dlat));
  }
}

}  // namespace tebin
