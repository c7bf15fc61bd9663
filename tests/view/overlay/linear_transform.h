// A plain linear window transform, for drawing without a map set.
#pragma once

#include <cmath>

#include "view/viewport/map_transform.h"

namespace tebin::testing {

// Window = (lon - west, north - lat) / units per pixel; zoom as given.
class LinearTransform : public MapTransform {
 public:
  LinearTransform(int32_t west, int32_t north, double units_per_pixel, int width, int height, double zoom)
      : west_(west), north_(north), upp_(units_per_pixel), width_(width), height_(height), zoom_(zoom) {}

  double zoom() const override { return zoom_; }
  int target_width() const override { return width_; }
  int target_height() const override { return height_; }
  bool GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const override {
    out->x = static_cast<int32_t>(std::lround((lon - west_) / upp_));
    out->y = static_cast<int32_t>(std::lround((north_ - lat) / upp_));
    return true;
  }
  bool WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const override {
    out->lon = static_cast<int32_t>(std::lround(west_ + x * upp_));
    out->lat = static_cast<int32_t>(std::lround(north_ - y * upp_));
    return true;
  }
  // Keyed, the overlay may keep what it converted through this transform
  // for the next pass under an equal one.
  void set_keyed(bool keyed) { keyed_ = keyed; }
  bool Key(TransformKey* key) const override {
    if (!keyed_) return false;
    static const int source = 0;
    *key = {};
    key->map = &source;
    key->zoom = upp_;
    key->offset_x = west_;
    key->offset_y = north_;
    return true;
  }
  GeoRect VisibleArea() const override {
    GeoPoint br;
    WindowToGeo(width_, height_, &br);
    return GeoRect{west_, north_, br.lon, br.lat};
  }

 private:
  int32_t west_, north_;
  double upp_;
  int width_, height_;
  double zoom_;
  bool keyed_ = false;
};

}  // namespace tebin::testing
