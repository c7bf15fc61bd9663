// The geometry of one map view: the zoom (scale denominator), the scrolling
// model over the whole map set and the conversions between window points,
// map points and geographic points. No window here: the map view keeps one
// Viewport and mirrors it into its scroll bars; tests drive it directly.
//
// Units: one window pixel covers zoom / 10000 map units; document pixels
// are map units times 10000 / zoom from the set origin; the scroll offset is
// kept in document pixels. Scroll-bar ranges never exceed 30000 steps, so a
// large extent is split: range = extent / ceil(extent / 30000).
#pragma once

#include <cstdint>

#include "foundation/geo/geo_point.h"
#include "rastermap/map/map_types.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class CTebinMap;

enum class Axis { kX = 0, kY = 1 };

// A rectangle in map units (doubles).
struct MapRectD {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// What a draw pass covers: the map rectangle (map units, exact) and the
// window area it fills from (0, 0).
struct DrawArea {
  double map_left = 0;
  double map_top = 0;
  double map_width = 0;
  double map_height = 0;
  int32_t drawn_width = 0;
  int32_t drawn_height = 0;
};

// The window transform of an explicit target (the lens, the field glass,
// printing): a zoom, pixel offsets from the set origin and a target size.
class PassTransform final : public MapTransform {
 public:
  PassTransform(const CTebinMap* map, double zoom, double pixel_offset_x, double pixel_offset_y, int width,
                int height);
  double zoom() const override { return zoom_; }
  int target_width() const override { return width_; }
  int target_height() const override { return height_; }
  bool GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const override;
  bool WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const override;
  GeoRect VisibleArea() const override;
  bool Key(TransformKey* key) const override;

 private:
  const CTebinMap* map_;
  double zoom_;
  double offset_x_;
  double offset_y_;
  int width_;
  int height_;
};

class Viewport final : public MapTransform {
 public:
  static constexpr int kMaxScrollRange = 30000;
  static constexpr double kLinePixels = 60.0;
  static constexpr double kPageFraction = 0.75;

  // Scroll-bar codes (SB_LINEUP ... SB_THUMBTRACK).
  enum ScrollCode { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5 };

  // `map` (not owned) may be null until a set opens; it must outlive the
  // viewport while set.
  explicit Viewport(const CTebinMap* map = nullptr) : map_(map) {}

  void SetMap(const CTebinMap* map) { map_ = map; }
  const CTebinMap* map() const { return map_; }
  bool has_set() const;

  // Rounds a window coordinate: truncates toward zero, then adds one when
  // the dropped part exceeds one half (so negative values always truncate).
  static int32_t RoundCoord(double value);

  // ---- State ---------------------------------------------------------------
  double zoom() const override { return zoom_; }
  // Refuses (false, zoom kept) a zoom that is not a finite positive number:
  // every conversion divides by it.
  bool SetZoom(double zoom);
  void SetClientSize(int width, int height);
  int client_width() const { return client_width_; }
  int client_height() const { return client_height_; }
  double extent(Axis a) const { return extent_[Index(a)]; }
  double range(Axis a) const { return range_[Index(a)]; }
  double position(Axis a) const { return position_[Index(a)]; }
  double pixel_offset(Axis a) const { return pixel_offset_[Index(a)]; }
  int32_t map_offset(Axis a) const { return map_offset_[Index(a)]; }
  // Sets one axis' position (clamped to [0, range - 1]) and its offsets.
  void SetPosition(Axis a, double position);

  // Set geometry from the header (0 without a set).
  int32_t origin_x() const;
  int32_t origin_y() const;
  int32_t set_width() const;
  int32_t set_height() const;
  int32_t max_x() const;
  int32_t max_y() const;

  // ---- Scrolling and zoom ----------------------------------------------------
  // Extents, ranges, positions and offsets after a change of zoom or size.
  // Nothing without a set.
  void RecalcScrollRanges();
  // Positions for a map offset from the origin (map units).
  void OffsetToScrollPos(double offset_x, double offset_y, double* pos_x, double* pos_y) const;

  // One scroll message on an axis. Returns the change of pixel offset
  // (document pixels; 0 when the position did not move).
  double Scroll(Axis a, int code, int thumb = 0);

  // New zoom keeping the map point under (x, y). Returns the window point
  // where that map point (clamped into the set) ends up. False (nothing
  // changed) when the zoom is refused.
  bool ZoomAt(double zoom, int x, int y, WindowPoint* cursor);

  // Puts a point on window point (x, y); (-1, -1) is the client centre.
  // With keep_inside the view stops at the set's right and bottom edges and
  // the point moves right / down on the window by the excess: `*cursor`
  // receives where it lands. `*centre` receives the geographic point.
  void ScrollToPoint(int32_t a, int32_t b, int x, int y, bool geographic, bool keep_inside, WindowPoint* cursor,
                     GeoPoint* centre, MapPoint* map_point);

  // What FollowPosition decided.
  struct FollowStep {
    bool jumped = false;
    int horizontal = 0;  // -1 line left, +1 line right, 0 none
    int vertical = 0;    // -1 line up, +1 line down
    MapPoint map_point;
  };
  // Keeps a moving position visible: a jump when it is a window or more
  // away, else one line towards an edge it comes within a line of.
  FollowStep FollowPosition(int32_t lon, int32_t lat);

  // The zoom and anchor that fit a geographic rectangle with a margin.
  struct AreaFit {
    double zoom = 0;
    WindowPoint anchor;
  };
  // False when the rectangle has no extent or the client is empty.
  bool FitArea(GeoPoint corner1, GeoPoint corner2, AreaFit* fit) const;

  // ---- Conversions -----------------------------------------------------------
  void WindowToMap(int32_t x, int32_t y, int32_t* mx, int32_t* my) const;
  MapPoint WindowToMap(WindowPoint p) const;
  WindowPoint MapToWindow(int32_t mx, int32_t my) const;
  WindowPoint MapToWindowAt(int32_t mx, int32_t my, double zoom, double offset_x, double offset_y) const;
  bool GeoToWindow(int32_t lon, int32_t lat, WindowPoint* out) const override;
  bool WindowToGeo(int32_t x, int32_t y, GeoPoint* out) const override;
  int target_width() const override { return client_width_; }
  int target_height() const override { return client_height_; }
  // Geographic points of the client corners.
  GeoRect VisibleArea() const override;
  bool Key(TransformKey* key) const override;
  // The map rectangle shown (map units).
  MapRectD GetVisibleMapRect() const;
  // The map rectangle and window area of a draw pass.
  DrawArea ComputeDrawArea() const;

 private:
  static constexpr int Index(Axis a) { return static_cast<int>(a); }
  int client_size(Axis a) const { return a == Axis::kX ? client_width_ : client_height_; }
  double set_size(Axis a) const { return a == Axis::kX ? set_width() : set_height(); }
  void UpdateOffsets(int i);
  // Scroll position that puts a map offset at the window's left (top),
  // without keep-inside; 0 when negative.
  double PositionForOffset(Axis a, double offset) const;
  double LeftOffsetFor(Axis a, int32_t map_coord, int window_coord) const;

  const CTebinMap* map_;
  double zoom_ = 250000.0;
  int client_width_ = 0;
  int client_height_ = 0;
  double extent_[2] = {0, 0};
  double range_[2] = {1000.0, 1000.0};
  double position_[2] = {0, 0};
  double pixel_offset_[2] = {0, 0};
  int32_t map_offset_[2] = {0, 0};
};

}  // namespace tebin
