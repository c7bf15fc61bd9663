#include "foundation/geo/geo_point.h"

#include <ostream>

namespace tebin {

std::ostream& operator<<(std::ostream& os, const GeoPoint& p) {
  return os << "GeoPoint(" << p.lon << ", " << p.lat << ")";
}

std::ostream& operator<<(std::ostream& os, const GeoRect& r) {
  if (r.IsEmpty()) return os << "GeoRect(empty)";
  return os << "GeoRect(w " << r.west << ", n " << r.north << ", e " << r.east << ", s " << r.south << ")";
}

}  // namespace tebin
