#include "view/viewport/viewport.h"

#include <algorithm>
#include <cmath>

#include "rastermap/map/tebin_map.h"

namespace tebin {

namespace {

constexpr double kUnit = 0.0001;  // zoom x kUnit = map units per window pixel

// Window coordinate of a map coordinate for a zoom and a pixel offset.
int32_t ToWindow(int32_t map_coord, int32_t origin, double zoom, double offset) {
  return Viewport::RoundCoord((static_cast<double>(map_coord) - origin) * 10000.0 / zoom - offset);
}

// Map coordinate of a window coordinate; the view never starts left of the
// set origin.
int32_t ToMap(int32_t window_coord, int32_t origin, double zoom, double offset) {
  return Viewport::RoundCoord(std::max(offset * zoom * kUnit, 0.0) + window_coord * zoom * kUnit) + origin;
}

int32_t OriginX(const CTebinMap* map) { return map && map->is_open() ? map->GetSetHeader().origin_x : 0; }
int32_t OriginY(const CTebinMap* map) { return map && map->is_open() ? map->GetSetHeader().origin_y : 0; }

GeoRect CornersToRect(const GeoPoint& a, const GeoPoint& b) {
  GeoRect r = GeoRect::Of(a);
  r.Include(b);
  return r;
}

}  // namespace

// ---- PassTransform ----

PassTransform::PassTransform(const CTebinMap* map, double zoom, double pixel_offset_x, double pixel_offset_y,
                             int width, int height)
    : map_(map), zoom_(zoom), offset_x_(pixel_offset_x), offset_y_(pixel_offset_y), width_(width), height_(height) {}

bool PassTransform::GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const {
  *out = {};
  MapPoint m;
  if (!map_ || zoom_ <= 0 || !map_->GeoToMap(lon, lat, &m)) return false;
  out->x = ToWindow(m.x, OriginX(map_), zoom_, offset_x_);
  out->y = ToWindow(m.y, OriginY(map_), zoom_, offset_y_);
  return true;
}

bool PassTransform::WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const {
  *out = {};
  if (!map_ || zoom_ <= 0) return false;
  return map_->MapToGeo(ToMap(x, OriginX(map_), zoom_, offset_x_), ToMap(y, OriginY(map_), zoom_, offset_y_), out);
}

GeoRect PassTransform::VisibleArea() const {
  GeoPoint a, b;
  WindowToGeo(0, 0, &a);
  WindowToGeo(width_, height_, &b);
  return CornersToRect(a, b);
}

bool PassTransform::Key(TransformKey* key) const {
  *key = {};
  if (!map_ || zoom_ <= 0 || !map_->Conversion(&key->conversion)) return false;
  key->map = map_;
  key->zoom = zoom_;
  key->offset_x = offset_x_;
  key->offset_y = offset_y_;
  return true;
}

// ---- Viewport ----

bool Viewport::has_set() const { return map_ && map_->is_open(); }

int32_t Viewport::RoundCoord(double value) {
  const auto t = static_cast<int32_t>(value);  // toward zero
  return value - t > 0.5 ? t + 1 : t;
}

bool Viewport::SetZoom(double zoom) {
  if (!std::isfinite(zoom) || zoom <= 0) return false;
  zoom_ = zoom;
  return true;
}

void Viewport::SetClientSize(int width, int height) {
  client_width_ = std::max(width, 0);
  client_height_ = std::max(height, 0);
}

int32_t Viewport::origin_x() const { return OriginX(map_); }
int32_t Viewport::origin_y() const { return OriginY(map_); }
int32_t Viewport::set_width() const { return has_set() ? map_->GetSetHeader().pixel_width : 0; }
int32_t Viewport::set_height() const { return has_set() ? map_->GetSetHeader().pixel_height : 0; }
int32_t Viewport::max_x() const { return has_set() ? map_->GetSetHeader().max_right : 0; }
int32_t Viewport::max_y() const { return has_set() ? map_->GetSetHeader().max_bottom : 0; }

void Viewport::UpdateOffsets(int i) {
  pixel_offset_[i] = range_[i] > 0 ? position_[i] * extent_[i] / range_[i] : 0;
  map_offset_[i] = static_cast<int32_t>(pixel_offset_[i] * zoom_ * kUnit);
  if (map_offset_[i] < 0) map_offset_[i] = 0;
}

void Viewport::SetPosition(Axis a, double position) {
  const int i = Index(a);
  position_[i] = std::clamp(position, 0.0, std::max(range_[i] - 1, 0.0));
  UpdateOffsets(i);
}

void Viewport::RecalcScrollRanges() {
  if (!has_set()) return;
  for (int i = 0; i < 2; ++i) {
    const Axis a = static_cast<Axis>(i);
    double extent = set_size(a) * 10000.0 / zoom_ - client_size(a);
    if (extent <= 0) extent = 1;
    const double old_range = range_[i];
    double range = extent;
    if (range > kMaxScrollRange) range = extent / std::ceil(extent / kMaxScrollRange);
    extent_[i] = extent;
    range_[i] = range;
    double pos = (range > 0 && old_range > 0) ? range * position_[i] / old_range : 0;
    position_[i] = std::clamp(pos, 0.0, std::max(range - 1, 0.0));
    UpdateOffsets(i);
  }
}

void Viewport::OffsetToScrollPos(double offset_x, double offset_y, double* pos_x, double* pos_y) const {
  double* out[2] = {pos_x, pos_y};
  const double offset[2] = {offset_x, offset_y};
  for (int i = 0; i < 2; ++i) {
    const double p = offset[i] * 10000.0 / zoom_;
    double pos = p >= extent_[i] ? range_[i] - 1 : p * (range_[i] - 1) / extent_[i];
    *out[i] = std::clamp(pos, 0.0, std::max(range_[i] - 1, 0.0));
  }
}

double Viewport::Scroll(Axis a, int code, int thumb) {
  const int i = Index(a);
  const double before = pixel_offset_[i];
  const double last = std::max(range_[i] - 1, 0.0);
  const double per_pixel = extent_[i] > 0 ? range_[i] / extent_[i] : 0;
  double pos = position_[i];
  switch (code) {
    case kLineUp: pos = std::max(pos - per_pixel * kLinePixels, 0.0); break;
    case kLineDown: pos = std::min(pos + per_pixel * kLinePixels, last); break;
    case kPageUp: pos = std::max(pos - per_pixel * kPageFraction * client_size(a), 0.0); break;
    case kPageDown: pos = std::min(pos + per_pixel * kPageFraction * client_size(a), last); break;
    case kThumbPosition:
    case kThumbTrack: pos = thumb; break;
    default: return 0;
  }
  SetPosition(a, pos);
  return pixel_offset_[i] - before;
}

bool Viewport::ZoomAt(double zoom, int x, int y, WindowPoint* cursor) {
  if (!std::isfinite(zoom) || zoom <= 0) return false;
  const MapPoint m = WindowToMap(WindowPoint{x, y});
  const MapPoint kept{std::clamp(m.x, origin_x(), std::max(origin_x(), max_x())),
                      std::clamp(m.y, origin_y(), std::max(origin_y(), max_y()))};
  zoom_ = zoom;
  RecalcScrollRanges();
  int64_t left = static_cast<int64_t>(m.x) - static_cast<int64_t>(x * zoom_ * kUnit);
  int64_t top = static_cast<int64_t>(m.y) - static_cast<int64_t>(y * zoom_ * kUnit);
  left = std::clamp<int64_t>(left, origin_x(), std::max(origin_x(), max_x())) - origin_x();
  top = std::clamp<int64_t>(top, origin_y(), std::max(origin_y(), max_y())) - origin_y();
  double px = 0, py = 0;
  OffsetToScrollPos(static_cast<double>(left), static_cast<double>(top), &px, &py);
  SetPosition(Axis::kX, px);
  SetPosition(Axis::kY, py);
  if (cursor) *cursor = MapToWindow(kept.x, kept.y);
  return true;
}

double Viewport::LeftOffsetFor(Axis a, int32_t map_coord, int window_coord) const {
  int64_t left = static_cast<int64_t>(map_coord) - static_cast<int64_t>(window_coord * zoom_ * kUnit);
  if (left < 0) left = 0;
  return static_cast<double>(left - (a == Axis::kX ? origin_x() : origin_y()));
}

double Viewport::PositionForOffset(Axis a, double offset) const {
  const int i = Index(a);
  const double span = set_size(a) - client_size(a) * zoom_ * kUnit;
  // A set narrower than the window has only position 0.
  if (span <= 0) return 0;
  const double pos = (range_[i] - 1) * offset / span;
  return pos < 0 ? 0 : pos;
}

void Viewport::ScrollToPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside,
                             WindowPoint* cursor, GeoPoint* centre, MapPoint* map_point) {
  MapPoint m{a, b};
  GeoPoint g{a, b};
  if (geographic) {
    if (map_) map_->GeoToMap(a, b, &m);
  } else if (map_) {
    map_->MapToGeo(a, b, &g);
  }
  if (x == -1 && y == -1) {
    x = client_width_ / 2;
    y = client_height_ / 2;
  }
  double offset[2] = {LeftOffsetFor(Axis::kX, m.x, x), LeftOffsetFor(Axis::kY, m.y, y)};
  int* window[2] = {&x, &y};
  if (keep_inside) {
    for (int i = 0; i < 2; ++i) {
      const Axis ax = static_cast<Axis>(i);
      // A set narrower than the window has only offset 0.
      const double limit = std::max(set_size(ax) - client_size(ax) * zoom_ * kUnit, 0.0);
      if (offset[i] > limit) {
        const double excess = offset[i] - limit;
        offset[i] = std::trunc(limit);
        *window[i] += static_cast<int>(excess * 10000.0 / zoom_);
      } else if (offset[i] < 0) {
        // Before the set origin the view stops at offset 0; the point lands
        // left of (above) the requested window point.
        *window[i] += static_cast<int>(offset[i] * 10000.0 / zoom_);
        offset[i] = 0;
      }
    }
  }
  position_[0] = std::clamp(PositionForOffset(Axis::kX, offset[0]), 0.0, std::max(range_[0] - 1, 0.0));
  position_[1] = std::clamp(PositionForOffset(Axis::kY, offset[1]), 0.0, std::max(range_[1] - 1, 0.0));
  RecalcScrollRanges();
  if (cursor) *cursor = WindowPoint{x, y};
  if (centre) *centre = g;
  if (map_point) *map_point = m;
}

Viewport::FollowStep Viewport::FollowPosition(int32_t lon, int32_t lat) {
  FollowStep step;
  MapPoint m;
  if (map_) map_->GeoToMap(lon, lat, &m);
  step.map_point = m;
  const int cx = client_width_ / 2, cy = client_height_ / 2;
  const double new_x = PositionForOffset(Axis::kX, LeftOffsetFor(Axis::kX, m.x, cx));
  const double new_y = PositionForOffset(Axis::kY, LeftOffsetFor(Axis::kY, m.y, cy));
  const double dx = range_[0] > 0 ? std::fabs(new_x - position_[0]) * extent_[0] / range_[0] : 0;
  const double dy = range_[1] > 0 ? std::fabs(new_y - position_[1]) * extent_[1] / range_[1] : 0;
  const double px = (static_cast<double>(m.x) - origin_x()) * 10000.0 / zoom_ - pixel_offset_[0];
  const double py = (static_cast<double>(m.y) - origin_y()) * 10000.0 / zoom_ - pixel_offset_[1];
  // A position already out of the window is recentred on: the steps below
  // only reach one beyond the right or bottom edge, never the left or top.
  const bool outside = px < 0 || py < 0 || px >= client_width_ || py >= client_height_;
  if (dx >= client_width_ || dy >= client_height_ || outside) {
    if (dx != 0 || dy != 0) {
      position_[0] = std::clamp(new_x, 0.0, std::max(range_[0] - 1, 0.0));
      position_[1] = std::clamp(new_y, 0.0, std::max(range_[1] - 1, 0.0));
      RecalcScrollRanges();
      step.jumped = true;
    }
    return step;
  }
  if (px > 0) {
    if (px <= kLinePixels) step.horizontal = -1;
    else if (client_width_ - px <= kLinePixels) step.horizontal = 1;
  }
  if (py > 0) {
    if (py <= kLinePixels) step.vertical = -1;
    else if (client_height_ - py <= kLinePixels) step.vertical = 1;
  }
  return step;
}

bool Viewport::FitArea(GeoPoint corner1, GeoPoint corner2, AreaFit* fit) const {
  const int w = client_width_ - 2 * static_cast<int>(0.3 * client_width_);
  const int h = client_height_ - 2 * static_cast<int>(0.3 * client_height_);
  if (!map_ || w <= 0 || h <= 0) return false;
  MapPoint m1, m2;
  if (!map_->GeoToMap(corner1.lon, corner1.lat, &m1) || !map_->GeoToMap(corner2.lon, corner2.lat, &m2)) return false;
  const double dx = std::fabs(static_cast<double>(m2.x) - m1.x);
  const double dy = std::fabs(static_cast<double>(m2.y) - m1.y);
  const double zoom = dx > dy ? dx * 10000.0 / w : dy * 10000.0 / h;
  if (!(zoom > 0)) return false;
  fit->zoom = zoom;
  fit->anchor = WindowPoint{static_cast<int32_t>(0.3 * w), static_cast<int32_t>(0.3 * h)};
  return true;
}

// ---- Conversions ----

void Viewport::WindowToMap(int32_t x, int32_t y, int32_t* mx, int32_t* my) const {
  *mx = ToMap(x, origin_x(), zoom_, pixel_offset_[0]);
  *my = ToMap(y, origin_y(), zoom_, pixel_offset_[1]);
}

MapPoint Viewport::WindowToMap(WindowPoint p) const {
  MapPoint m;
  WindowToMap(p.x, p.y, &m.x, &m.y);
  return m;
}

WindowPoint Viewport::MapToWindow(int32_t mx, int32_t my) const {
  return MapToWindowAt(mx, my, zoom_, pixel_offset_[0], pixel_offset_[1]);
}

WindowPoint Viewport::MapToWindowAt(int32_t mx, int32_t my, double zoom, double offset_x, double offset_y) const {
  return WindowPoint{ToWindow(mx, origin_x(), zoom, offset_x), ToWindow(my, origin_y(), zoom, offset_y)};
}

bool Viewport::GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const {
  *out = {};
  MapPoint m;
  if (!map_ || !map_->GeoToMap(lon, lat, &m)) return false;
  *out = MapToWindow(m.x, m.y);
  return true;
}

bool Viewport::Key(TransformKey* key) const {
  *key = {};
  if (!map_ || !map_->Conversion(&key->conversion)) return false;
  key->map = map_;
  key->zoom = zoom_;
  key->offset_x = pixel_offset_[0];
  key->offset_y = pixel_offset_[1];
  return true;
}

bool Viewport::WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const {
  *out = {};
  if (!map_) return false;
  const MapPoint m = WindowToMap(WindowPoint{x, y});
  return map_->MapToGeo(m.x, m.y, out);
}

GeoRect Viewport::VisibleArea() const {
  GeoPoint a, b;
  WindowToGeo(0, 0, &a);
  WindowToGeo(client_width_, client_height_, &b);
  return CornersToRect(a, b);
}

MapRectD Viewport::GetVisibleMapRect() const {
  MapRectD r;
  r.width = RoundCoord(client_width_ * zoom_ * kUnit);
  r.height = RoundCoord(client_height_ * zoom_ * kUnit);
  double x = range_[0] > 0 ? (set_width() - r.width) * position_[0] / range_[0] : 0;
  double y = range_[1] > 0 ? (set_height() - r.height) * position_[1] / range_[1] : 0;
  x = std::clamp(x, 1.0, std::max(1.0, static_cast<double>(set_width())));
  y = std::clamp(y, 1.0, std::max(1.0, static_cast<double>(set_height())));
  r.x = x - 1 + origin_x();
  r.y = y - 1 + origin_y();
  if (r.x + r.width - 1 > max_x()) r.width = max_x() - r.x + 1;
  if (r.y + r.height - 1 > max_y()) r.height = max_y() - r.y + 1;
  return r;
}

DrawArea Viewport::ComputeDrawArea() const {
  // The map rectangle starts at the exact scroll offset, so that the maps
  // and the overlays (drawn through the same offsets) register.
  DrawArea area;
  area.map_left = origin_x() + std::max(pixel_offset_[0] * zoom_ * kUnit, 0.0);
  area.map_top = origin_y() + std::max(pixel_offset_[1] * zoom_ * kUnit, 0.0);
  area.map_width = client_width_ * zoom_ * kUnit;
  area.map_height = client_height_ * zoom_ * kUnit;
  area.drawn_width = client_width_;
  area.drawn_height = client_height_;
  const double right = static_cast<double>(max_x()) + 1;  // exclusive edge of the set
  const double bottom = static_cast<double>(max_y()) + 1;
  if (area.map_left + area.map_width > right) {
    area.map_width = std::max(right - area.map_left, 0.0);
    area.drawn_width = std::min(RoundCoord(area.map_width * 10000.0 / zoom_), client_width_);
  }
  if (area.map_top + area.map_height > bottom) {
    area.map_height = std::max(bottom - area.map_top, 0.0);
    area.drawn_height = std::min(RoundCoord(area.map_height * 10000.0 / zoom_), client_height_);
  }
  return area;
}

}  // namespace tebin
