// Pick radii: a distance in window pixels turned into a distance on the
// ground at the current drawing zoom, and the network search radius each
// kind of pick uses.
//
// Two conversions. The linear one grows with the zoom:
//   z * r / 800 in urban networks (scale class 0), z * r / 1100 otherwise;
// the logarithmic one, used for segment picks, grows more slowly once the
// view is zoomed out:
//   log10(10 * z / R) * r * R * 0.004      (R: the reference zoom)
// which reaches 0 at z = R / 10 and turns negative beyond. There it would
// make every segment pick fail, so the logarithmic radius never falls
// below the linear radius of the standing pick radius: a click within that
// many pixels of a road still finds it at any zoom.
#pragma once

#include <cstdint>

namespace tebin {

class CNetDB;

// The "Ranges" setting: the standing pick radius and the snap reach in
// pixels, and the radius figure of the logarithmic segment picks.
struct PickRanges {
  uint32_t pickRadius = 20;
  uint32_t routePickRadius = 900;
  uint32_t snapRadius = 20;
};

class PickRadii {
 public:
  PickRadii() = default;
  PickRadii(const PickRanges& ranges, double drawing_zoom, double reference_zoom, uint8_t scale_class)
      : ranges_(ranges), zoom_(drawing_zoom), reference_(reference_zoom), scale_class_(scale_class) {}

  const PickRanges& ranges() const { return ranges_; }
  void set_ranges(const PickRanges& ranges) { ranges_ = ranges; }
  double drawing_zoom() const { return zoom_; }
  void set_drawing_zoom(double zoom) { zoom_ = zoom; }
  double reference_zoom() const { return reference_; }
  void set_reference_zoom(double zoom) { reference_ = zoom; }
  // The network header's scale class (0 urban).
  uint8_t scale_class() const { return scale_class_; }
  void set_scale_class(uint8_t scale_class) { scale_class_ = scale_class; }

  // The ground distance (GeoPoint units) of `radius`, logarithmic or linear.
  double RadiusAtScale(double radius, bool logarithmic) const;
  // The logarithmic formula alone, which may be 0 or negative.
  double LogarithmicRadius(double radius) const;
  double LinearRadius(double radius) const;

  // Search radii for the network, truncated, at least 1.
  uint32_t StandingSearchRadius() const { return SearchRadius(ranges_.pickRadius, false); }
  uint32_t SegmentSearchRadius() const { return SearchRadius(ranges_.routePickRadius, true); }
  uint32_t SearchRadius(double radius, bool logarithmic) const;

 private:
  PickRanges ranges_;
  double zoom_ = 0;
  double reference_ = 0;
  uint8_t scale_class_ = 1;
};

// Sets the network's search radius for the life of the scope and restores
// the standing one afterwards, so that between picks the network searches
// with the linear radius of the standing pick radius.
class ScopedSearchRadius {
 public:
  ScopedSearchRadius(CNetDB* db, const PickRadii& radii, uint32_t radius);
  ~ScopedSearchRadius();
  ScopedSearchRadius(const ScopedSearchRadius&) = delete;
  ScopedSearchRadius& operator=(const ScopedSearchRadius&) = delete;

 private:
  CNetDB* db_;
  uint32_t standing_;
};

}  // namespace tebin
