// What the overlay drawers ask of the view they draw into: the window
// transform of the current pass. The map view implements it over its own
// state; map printing implements it over a page.
#pragma once

#include <cstdint>

#include "foundation/geo/geo_point.h"
#include "rastermap/map/map_types.h"

namespace tebin {

// A point of the view's client area, in pixels. Kept apart from MapPoint:
// the viewport converts between the two.
struct WindowPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

// What fixes where a position lands in the window: two transforms with
// equal keys convert every position to the same point.
struct TransformKey {
  const void* map = nullptr;
  MapConversion conversion;
  double zoom = 0;
  double offset_x = 0, offset_y = 0;
  friend bool operator==(const TransformKey&, const TransformKey&) = default;
};

class MapTransform {
 public:
  virtual ~MapTransform() = default;

  // Scale denominator of the pass (1:25000 -> 25000).
  virtual double zoom() const = 0;
  // Size of the target in window pixels.
  virtual int target_width() const = 0;
  virtual int target_height() const = 0;
  // False when the position cannot be converted (no projection).
  virtual bool GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const = 0;
  virtual bool WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const = 0;
  // Geographic rectangle of the whole target.
  virtual GeoRect VisibleArea() const = 0;
  // False when the transform cannot tell: nothing converted through it may
  // be kept for another pass then.
  virtual bool Key(TransformKey*) const { return false; }
};

}  // namespace tebin
