// The distance measurer: each left click fixes a point of a polyline on the
// map, an inverted rubber line follows the mouse from the last point, every
// leg is labelled with its length and the running total in kilometres, and
// the distance to the mouse is offered as a tool-tip text.
//
// The view creates one CMeasureTool when the command turns the tool on and
// destroys it when it is turned off, and calls it (window pixels, GeoPoint
// units):
//   left button up      tool.OnLButtonUp(x, y, lon, lat, host)
//   mouse move          tool.OnMouseMove(x, y, lon, lat, dc)   then, for the tip, tool.GetText(&text)
//   right button up     tool.OnRButtonUp(dc)
//   key up              tool.OnKeyUp(key, host)                (Escape: 27)
//   every paint         tool.Draw(dc, transform)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class MeasureHost {
 public:
  virtual ~MeasureHost() = default;
  // Repaint the whole view, erasing its background first or not.
  virtual void InvalidateView(bool erase) = 0;
};

// Leg length: great-circle metres, truncated.
uint32_t MeasureLegLength(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
// "Km.= <leg> | <total>", each in kilometres with one decimal.
std::string MeasureLabel(uint32_t leg_metres, uint32_t total_metres);

class CMeasureTool {
 public:
  static constexpr int kEscapeKey = 27;
  static constexpr int kOuterWidth = 8;  // outer line and rubber line
  static constexpr int kInnerWidth = 4;

  struct Point {
    uint32_t length = 0;  // metres of the leg ending here (0 for the first)
    int32_t lon = 0, lat = 0;
    int32_t x = 0, y = 0;  // window
  };

  const std::vector<Point>& points() const { return points_; }
  uint32_t total() const { return total_; }
  bool finished() const { return finished_; }
  bool rubber_shown() const { return rubber_shown_; }

  void OnLButtonUp(int x, int y, int32_t lon, int32_t lat, MeasureHost* host);
  void OnMouseMove(int x, int y, int32_t lon, int32_t lat, gdi::DeviceContext& dc);
  void OnRButtonUp(gdi::DeviceContext& dc);
  void OnKeyUp(int key, MeasureHost* host);
  // The tool-tip text; returns the metres from the last point to the mouse
  // (0, and an empty text, without points).
  uint32_t GetText(std::string* text) const;
  void Draw(gdi::DeviceContext& dc, const MapTransform& transform);
  void EraseRubberLine(gdi::DeviceContext& dc);

 private:
  void DrawRubberLine(gdi::DeviceContext& dc);

  std::vector<Point> points_;
  Point pending_;  // the mouse point
  uint32_t total_ = 0;
  bool finished_ = true;
  bool rubber_shown_ = false;
};

}  // namespace tebin
