// Geographic positions and rectangles, in thousandths of an arc-second
// (1/3,600,000 of a degree), east and north positive. Plain values: the
// network records, the raster maps and the view all store them as they are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <limits>

namespace tebin {

// Units of GeoPoint per degree, minute and second of arc.
inline constexpr int32_t kGeoUnitsPerDegree = 3600000;  // 60 * 60 * 1000
inline constexpr int32_t kGeoUnitsPerMinute = 60000;    // 60 * 1000
inline constexpr int32_t kGeoUnitsPerSecond = 1000;

struct GeoPoint {
  int32_t lon = 0;  // longitude, east positive
  int32_t lat = 0;  // latitude, north positive

  friend constexpr bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// West, north, east, south. A default-constructed rectangle is the empty one:
// the largest value as west and south and the smallest as north and east, so
// that including a point makes it exactly that point's rectangle.
struct GeoRect {
  int32_t west = std::numeric_limits<int32_t>::max();
  int32_t north = std::numeric_limits<int32_t>::min();
  int32_t east = std::numeric_limits<int32_t>::min();
  int32_t south = std::numeric_limits<int32_t>::max();

  static constexpr GeoRect Empty() noexcept { return GeoRect{}; }
  static constexpr GeoRect Of(GeoPoint p) noexcept { return GeoRect{p.lon, p.lat, p.lon, p.lat}; }

  // True when no point has been included (west past east or south past north).
  constexpr bool IsEmpty() const noexcept { return west > east || south > north; }

  constexpr void Include(GeoPoint p) noexcept {
    west = std::min(west, p.lon);
    east = std::max(east, p.lon);
    south = std::min(south, p.lat);
    north = std::max(north, p.lat);
  }
  constexpr void Include(const GeoRect& r) noexcept {
    if (r.IsEmpty()) return;
    west = std::min(west, r.west);
    east = std::max(east, r.east);
    south = std::min(south, r.south);
    north = std::max(north, r.north);
  }

  // Edges belong to the rectangle.
  constexpr bool Contains(GeoPoint p) const noexcept {
    return p.lon >= west && p.lon <= east && p.lat >= south && p.lat <= north;
  }
  constexpr bool Intersects(const GeoRect& r) const noexcept {
    return !IsEmpty() && !r.IsEmpty() && r.west <= east && r.east >= west && r.south <= north &&
           r.north >= south;
  }

  friend constexpr bool operator==(const GeoRect&, const GeoRect&) = default;
};

// Printers, so that test failures read well.
std::ostream& operator<<(std::ostream& os, const GeoPoint& p);
std::ostream& operator<<(std::ostream& os, const GeoRect& r);

}  // namespace tebin
