#include "view/tools/ruler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/geo/geometry.h"

namespace tebin {

namespace {

constexpr double kMetresPerMapUnit = 0.030887479;
constexpr gdi::COLORREF kBodyColor = gdi::RGB(255, 255, 235);

double Normalised(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

}  // namespace

uint32_t RulerTickStep(double metres, double length_px) {
  if (length_px <= 0) return 1;
  const double per_pixel = metres / length_px;
  const double g = std::trunc(4 * per_pixel);
  double best = -1;
  for (double step : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
    if (per_pixel > 0 && step / per_pixel <= 4) continue;
    if (best < 0 || std::fabs(step - g) < std::fabs(best - g)) best = step;
  }
  if (best < 0) best = g;
  return static_cast<uint32_t>(std::max(1.0, best));
}

double RulerTickFraction(int i, double step_arc, double arc) {
  if (arc <= 0) return 0;
  return std::sin(i * step_arc / 2) * std::cos((arc - i * step_arc) / 2) / std::sin(arc / 2);
}

gdi::Point CRuler::Rotate(float x, float y) const {
  const double c = std::cos(angle_), s = std::sin(angle_);
  return {TruncToInt32(c * (x - pivot_x_) - s * (y - pivot_y_) + pivot_x_),
          TruncToInt32(s * (x - pivot_x_) + c * (y - pivot_y_) + pivot_y_)};
}

void CRuler::Unrotate(const WindowPoint& p, double* x, double* y) const {
  const double c = std::cos(-angle_), s = std::sin(-angle_);
  *x = c * (p.x - pivot_x_) - s * (p.y - pivot_y_) + pivot_x_;
  *y = s * (p.x - pivot_x_) + c * (p.y - pivot_y_) + pivot_y_;
}

std::array<gdi::Point, 4> CRuler::Corners() const {
  return {Rotate(left_, top_), Rotate(right_, top_), Rotate(right_, bottom_), Rotate(left_, bottom_)};
}

void CRuler::SetHandles(float width) {
  const float y1 = top_ + 0.3f * height_;
  const float y2 = top_ + 0.8f * height_;
  left_handle_ = {left_, y1, left_ + width, y2};
  right_handle_ = {right_ - width, y1, right_, y2};
}

void CRuler::Place(float x, float y, float length) {
  left_ = x;
  top_ = y;
  length_ = length;
  height_ = kHeight;
  right_ = x + length;
  bottom_ = y + height_;
  SetHandles(0.04f * length);
  pivot_x_ = x;
  pivot_y_ = y + 0.3f * height_;
}

void CRuler::SetScale(double zoom, double units_per_pixel_x, double units_per_pixel_y) {
  zoom_ = zoom;
  metres_per_pixel_x_ = units_per_pixel_x * kMetresPerMapUnit;
  metres_per_pixel_y_ = units_per_pixel_y * kMetresPerMapUnit;
}

void CRuler::ToggleShown(RulerHost* host, double zoom, double units_per_pixel_x, double units_per_pixel_y) {
  if (shown_) {
    shown_ = false;
    if (host) host->InvalidateWindowRect(DirtyArea());
    return;
  }
  angle_ = 0;
  Place(50, 50, 350);
  SetScale(zoom, units_per_pixel_x, units_per_pixel_y);
  shown_ = true;
}

uint32_t CRuler::GroundLength(const MapTransform& transform) const {
  const auto corners = Corners();
  GeoPoint a, b;
  if (!transform.WindowToGeo(corners[0].x, corners[0].y, &a) || !transform.WindowToGeo(corners[1].x, corners[1].y, &b)) {
    return 0;
  }
  return static_cast<uint32_t>(GreatCircleDistance(a.lon, a.lat, b.lon, b.lat));
}

void CRuler::DrawBox(gdi::DeviceContext& dc, const Box& box) {
  const gdi::Point points[4] = {Rotate(box.x1, box.y1), Rotate(box.x2, box.y1), Rotate(box.x2, box.y2),
                                Rotate(box.x1, box.y2)};
  dc.Polygon(points, 4);
}

void CRuler::DrawTicks(gdi::DeviceContext& dc, double metres, double arc) {
  const uint32_t step = RulerTickStep(metres, length_);
  const double step_arc = step / kEarthRadiusInMetres;
  if (step_arc <= 0) return;
  const int last = static_cast<int>(std::min<double>(std::floor(arc / step_arc), kMaxTicks));
  const gdi::Pen thick(gdi::PS_SOLID, 3, gdi::RGB(0, 0, 0));
  const gdi::Pen thin(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0));
  for (int i = 0; i <= last; ++i) {
    const float x = left_ + static_cast<float>(RulerTickFraction(i, step_arc, arc)) * length_;
    const bool tenth = i % 10 == 0;
    dc.SelectObject(tenth ? thick : thin);
    const gdi::Point from = Rotate(x, top_);
    const gdi::Point to = Rotate(x, top_ + (tenth ? 0.4f : 0.2f) * height_);
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
  }
}

void CRuler::Draw(gdi::DeviceContext& dc, const MapTransform& transform) {
  if (!shown_) return;
  dc.SaveDC();
  dc.IntersectClipRect(0, 0, transform.target_width(), transform.target_height());
  dc.SetROP2(gdi::R2_COPYPEN);
  dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 2, gdi::RGB(0, 0, 0)));
  dc.SelectObject(gdi::Brush::Solid(kBodyColor));
  const auto corners = Corners();
  dc.Polygon(corners.data(), 4);
  dc.SelectObject(gdi::Brush::Solid(gdi::RGB(255, 0, 0)));
  DrawBox(dc, left_handle_);
  DrawBox(dc, right_handle_);

  GeoPoint a, b;
  double metres = 0;
  if (transform.WindowToGeo(corners[0].x, corners[0].y, &a) && transform.WindowToGeo(corners[1].x, corners[1].y, &b)) {
    metres = GreatCircleDistance(a.lon, a.lat, b.lon, b.lat);
  }
  DrawTicks(dc, metres, metres / kEarthRadiusInMetres);

  char text[48];
  std::snprintf(text, sizeof text, "Metri:%lu", static_cast<unsigned long>(static_cast<uint32_t>(metres)));
  const gdi::Size extent = dc.GetTextExtent(text);
  const gdi::Point middle = Rotate(left_ + length_ / 2, top_ + height_ / 2);
  const int x = middle.x - extent.cx / 2;
  dc.SetBkMode(gdi::TRANSPARENT);
  dc.SetTextAlign(gdi::TA_TOP | gdi::TA_LEFT);
  dc.TextOut(x, middle.y, text);
  label_ = {x, middle.y, x + extent.cx, middle.y + extent.cy};
  dc.RestoreDC(-1);
}

void CRuler::DrawOutline(gdi::DeviceContext& dc) {
  dc.SaveDC();
  dc.SetROP2(gdi::R2_NOT);
  dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 2, gdi::RGB(0, 0, 0)));
  dc.SelectStockBrush(gdi::NULL_BRUSH);
  const auto corners = Corners();
  dc.Polygon(corners.data(), 4);
  DrawBox(dc, left_handle_);
  DrawBox(dc, right_handle_);
  dc.RestoreDC(-1);
}

bool CRuler::HitTest(const WindowPoint& p) const {
  double x, y;
  Unrotate(p, &x, &y);
  return x >= left_ && x <= right_ && y >= top_ && y <= bottom_;
}

int CRuler::HitHandle(const WindowPoint& p) const {
  double x, y;
  Unrotate(p, &x, &y);
  auto inside = [&](const Box& b) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; };
  if (inside(left_handle_)) return 1;
  if (inside(right_handle_)) return 2;
  return 0;
}

gdi::Rect CRuler::DirtyArea() const {
  const auto corners = Corners();
  gdi::Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const gdi::Point& c : corners) {
    r.left = std::min(r.left, c.x);
    r.top = std::min(r.top, c.y);
    r.right = std::max(r.right, c.x);
    r.bottom = std::max(r.bottom, c.y);
  }
  r = {r.left - 5, r.top - 5, r.right + 6, r.bottom + 6};
  if (label_.right > label_.left) {
    r.left = std::min(r.left, label_.left);
    r.top = std::min(r.top, label_.top);
    r.right = std::max(r.right, label_.right);
    r.bottom = std::max(r.bottom, label_.bottom);
  }
  return r;
}

bool CRuler::OnLButtonDown(const WindowPoint& p, RulerHost* host) {
  if (!shown_ || dragging_ || !HitTest(p)) return false;
  last_ = p;
  handle_ = HitHandle(p);
  dragging_ = true;
  outline_shown_ = false;
  if (handle_ != 0) {
    // Turn about the other end's top corner: redefine the unrotated strip
    // around it so that nothing moves on screen.
    const gdi::Point anchor = handle_ == 2 ? Rotate(left_, top_) : Rotate(right_, top_);
    pivot_x_ = static_cast<float>(anchor.x);
    pivot_y_ = static_cast<float>(anchor.y);
    top_ = pivot_y_;
    bottom_ = top_ + height_;
    if (handle_ == 2) {
      left_ = pivot_x_;
      right_ = left_ + length_;
    } else {
      right_ = pivot_x_;
      left_ = right_ - length_;
    }
    turning_ = true;
    Turn(p);
  }
  if (host) host->InvalidateWindowRect(DirtyArea());
  return true;
}

void CRuler::Turn(const WindowPoint& p) {
  const double dx = p.x - pivot_x_;
  const double dy = p.y - pivot_y_;
  const double distance = std::hypot(dx, dy);
  if (distance > 0) {
    double a = std::acos(std::clamp(dx / distance, -1.0, 1.0));
    if (dy < 0) a = -a;
    if (handle_ == 1) a += kPi;
    a = Normalised(a);
    // The handle's centre lies below the top edge the angle turns.
    const double correction = (height_ / 2) / length_;
    angle_ = Normalised(handle_ == 2 ? a - correction : a + correction);
  }
  double x, y;
  Unrotate(p, &x, &y);
  const float half = kTurningHandleWidth / 2;
  if (handle_ == 2) {
    length_ = std::max(kMinLength, static_cast<float>(x) + half - left_);
    right_ = left_ + length_;
  } else {
    length_ = std::max(kMinLength, right_ - (static_cast<float>(x) - half));
    left_ = right_ - length_;
  }
  SetHandles(kTurningHandleWidth);
}

void CRuler::Move(int dx, int dy) {
  left_ += dx;
  right_ += dx;
  top_ += dy;
  bottom_ += dy;
  pivot_x_ += dx;
  pivot_y_ += dy;
  for (Box* b : {&left_handle_, &right_handle_}) {
    b->x1 += dx;
    b->x2 += dx;
    b->y1 += dy;
    b->y2 += dy;
  }
}

void CRuler::OnMouseMove(const WindowPoint& p, gdi::DeviceContext& dc) {
  if (!dragging_) return;
  if (outline_shown_ && p == last_) return;
  if (outline_shown_) DrawOutline(dc);
  if (turning_) {
    Turn(p);
  } else {
    Move(p.x - last_.x, p.y - last_.y);
  }
  DrawOutline(dc);
  outline_shown_ = true;
  last_ = p;
}

void CRuler::OnLButtonUp(gdi::DeviceContext& dc, const MapTransform& transform) {
  if (dragging_) Draw(dc, transform);
  dragging_ = turning_ = outline_shown_ = false;
  handle_ = 0;
}

bool CRuler::OnLButtonDblClk(const WindowPoint& p, RulerHost* host) {
  if (!shown_ || !HitTest(p)) return false;
  shown_ = false;
  if (host) host->InvalidateWindowRect(DirtyArea());
  return true;
}

}  // namespace tebin
