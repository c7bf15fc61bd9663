// The graduated ruler laid over a map view: a light-yellow strip the user
// moves, turns and stretches with the mouse, graduated in metres of ground
// distance along the great circle between its top corners and labelled with
// that length ("Metri:%lu").
//
// The view owns one CRuler and calls it (window pixels throughout):
//   command "Strumenti > Righello"   ruler.ToggleShown(host, zoom, upp_x, upp_y);
//                                    then, when shown(), Draw into the view's image
//   every paint, while shown()       ruler.Draw(dc, transform)
//   left button down                 if (ruler.shown() && ruler.OnLButtonDown(p, dc, host)) -> taken
//   mouse move                       if (ruler.dragging()) ruler.OnMouseMove(p, dc)
//   left button up                   if (ruler.dragging()) ruler.OnLButtonUp(dc, transform, host)
//   left double click                if (ruler.shown() && ruler.OnLButtonDblClk(p, host)) -> taken
//   view rescaled                    ruler.SetScale(zoom, upp_x, upp_y)
// While dragging() the view confines the cursor to its client area.
#pragma once

#include <array>
#include <cstdint>

#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

// What the ruler asks of its view.
class RulerHost {
 public:
  virtual ~RulerHost() = default;
  // Repaint this window rectangle (right and bottom exclusive) later.
  virtual void InvalidateWindowRect(const gdi::Rect& rect) = 0;
};

// The graduation step in metres for a ruler `length_px` long over `metres`
// of ground: among 1, 10, 100, 1000 and 10000 the one whose ticks are more
// than 4 pixels apart that is closest to trunc(4 x metres per pixel) (the
// first of equals); that figure itself when none qualifies; at least 1.
uint32_t RulerTickStep(double metres, double length_px);
// Where tick i of a ruler whose ends are `arc` radians apart stands, as a
// fraction of its length: the point at ground distance i x step along the
// great circle, projected on the straight ruler.
double RulerTickFraction(int i, double step_arc, double arc);

class CRuler {
 public:
  static constexpr float kHeight = 50.0f;
  static constexpr float kMinLength = 30.0f;
  static constexpr float kTurningHandleWidth = 15.0f;
  static constexpr int kMaxTicks = 1000;

  CRuler() { Place(0, 0, 60); }

  bool shown() const { return shown_; }
  bool dragging() const { return dragging_; }
  bool turning() const { return turning_; }
  float length() const { return length_; }
  double angle() const { return angle_; }
  // The four corners as drawn: top-left, top-right, bottom-right, bottom-left.
  std::array<gdi::Point, 4> Corners() const;

  // The command: hides a shown ruler (repainting its area); otherwise places
  // it anew at (50, 50), 350 pixels long, records the scale and shows it.
  void ToggleShown(RulerHost* host, double zoom, double units_per_pixel_x, double units_per_pixel_y);
  // An unrotated strip from (x, y), `length` long, 50 high.
  void Place(float x, float y, float length);
  // Recorded when placed and when the view is rescaled; the graduation does
  // not use it.
  void SetScale(double zoom, double units_per_pixel_x, double units_per_pixel_y);

  // Ground length in metres between the top corners (truncated), 0 when
  // the transform cannot convert them.
  uint32_t GroundLength(const MapTransform& transform) const;

  void Draw(gdi::DeviceContext& dc, const MapTransform& transform);
  // The inverted outline of body and handles; drawn twice it erases itself.
  void DrawOutline(gdi::DeviceContext& dc);

  bool HitTest(const WindowPoint& p) const;
  // 1 inside the left handle, 2 inside the right one, else 0.
  int HitHandle(const WindowPoint& p) const;

  // Each returns whether the ruler took the event.
  bool OnLButtonDown(const WindowPoint& p, RulerHost* host);
  void OnMouseMove(const WindowPoint& p, gdi::DeviceContext& dc);
  void OnLButtonUp(gdi::DeviceContext& dc, const MapTransform& transform);
  bool OnLButtonDblClk(const WindowPoint& p, RulerHost* host);

  // The bounding box of the corners widened by 5 pixels and the label.
  gdi::Rect DirtyArea() const;

 private:
  struct Box {
    float x1, y1, x2, y2;
  };

  gdi::Point Rotate(float x, float y) const;
  void Unrotate(const WindowPoint& p, double* x, double* y) const;
  void SetHandles(float width);
  void Turn(const WindowPoint& p);
  void Move(int dx, int dy);
  void DrawBox(gdi::DeviceContext& dc, const Box& box);
  void DrawTicks(gdi::DeviceContext& dc, double metres, double arc);

  bool shown_ = false;
  float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, height_ = kHeight, length_ = 60;
  Box left_handle_{}, right_handle_{};
  double angle_ = 0.0;
  float pivot_x_ = 0, pivot_y_ = 0;
  gdi::Rect label_{};
  bool dragging_ = false, turning_ = false, outline_shown_ = false;
  int handle_ = 0;
  WindowPoint last_{};
  double zoom_ = 0, metres_per_pixel_x_ = 0, metres_per_pixel_y_ = 0;
};

}  // namespace tebin
