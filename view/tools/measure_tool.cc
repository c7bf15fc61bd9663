#include "view/tools/measure_tool.h"

#include <cstdio>

#include "foundation/geo/geometry.h"

namespace tebin {

uint32_t MeasureLegLength(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  return static_cast<uint32_t>(GreatCircleDistance(lon1, lat1, lon2, lat2));
}

std::string MeasureLabel(uint32_t leg_metres, uint32_t total_metres) {
  char leg[32], text[96];
  std::snprintf(leg, sizeof leg, "%.1f", leg_metres * 0.001);
  std::snprintf(text, sizeof text, "Km.= %s | %.1f", leg, (static_cast<double>(total_metres)) * 0.001);
  return text;
}

void CMeasureTool::OnLButtonUp(int x, int y, int32_t lon, int32_t lat, MeasureHost* host) {
  if (finished_) {
    finished_ = false;
    points_.clear();
    total_ = 0;
  }
  Point p{0, lon, lat, x, y};
  if (!points_.empty()) {
    p.length = MeasureLegLength(points_.back().lon, points_.back().lat, lon, lat);
    total_ += p.length;
  }
  points_.push_back(p);
  pending_ = p;
  rubber_shown_ = false;
  if (host) host->InvalidateView(false);
}

void CMeasureTool::DrawRubberLine(gdi::DeviceContext& dc) {
  dc.SaveDC();
  dc.SetROP2(gdi::R2_NOT);
  dc.SelectObject(gdi::Pen(gdi::PS_SOLID, kOuterWidth, gdi::RGB(255, 0, 0)));
  dc.MoveTo(points_.back().x, points_.back().y);
  dc.LineTo(pending_.x, pending_.y);
  dc.RestoreDC(-1);
}

void CMeasureTool::EraseRubberLine(gdi::DeviceContext& dc) {
  if (!rubber_shown_ || points_.empty()) return;
  DrawRubberLine(dc);
  rubber_shown_ = false;
}

void CMeasureTool::OnMouseMove(int x, int y, int32_t lon, int32_t lat, gdi::DeviceContext& dc) {
  if (points_.empty() || finished_) return;
  EraseRubberLine(dc);
  pending_ = {0, lon, lat, x, y};
  DrawRubberLine(dc);
  rubber_shown_ = true;
}

void CMeasureTool::OnRButtonUp(gdi::DeviceContext& dc) {
  EraseRubberLine(dc);
  finished_ = true;
}

void CMeasureTool::OnKeyUp(int key, MeasureHost* host) {
  if (key != kEscapeKey || points_.size() < 2) return;
  total_ -= points_.back().length;
  points_.pop_back();
  if (host) host->InvalidateView(true);
}

uint32_t CMeasureTool::GetText(std::string* text) const {
  text->clear();
  if (points_.empty()) return 0;
  const Point& last = points_.back();
  const uint32_t d = MeasureLegLength(last.lon, last.lat, pending_.lon, pending_.lat);
  *text = MeasureLabel(d, d + total_);
  return d;
}

void CMeasureTool::Draw(gdi::DeviceContext& dc, const MapTransform& transform) {
  EraseRubberLine(dc);
  if (points_.size() < 2) return;
  for (Point& p : points_) {
    WindowPoint w;
    if (transform.GeoToWindow(p.lon, p.lat, &w)) {
      p.x = w.x;
      p.y = w.y;
    }
  }
  dc.SaveDC();
  dc.SetROP2(gdi::R2_COPYPEN);
  const gdi::Pen pens[3] = {gdi::Pen(gdi::PS_SOLID, kOuterWidth, gdi::RGB(255, 0, 0)),
                            gdi::Pen(gdi::PS_SOLID, kInnerWidth, gdi::RGB(255, 255, 255)),
                            gdi::Pen(gdi::PS_DOT, 1, gdi::RGB(0, 0, 0))};
  for (size_t i = 1; i < points_.size(); ++i) {
    for (const gdi::Pen& pen : pens) {
      dc.SelectObject(pen);
      dc.MoveTo(points_[i - 1].x, points_[i - 1].y);
      dc.LineTo(points_[i].x, points_[i].y);
    }
  }
  dc.SelectObject(gdi::Pen(gdi::PS_SOLID, 2, gdi::RGB(0, 0, 255)));
  uint32_t running = 0;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Point& p = points_[i];
    running += p.length;
    const std::string text = MeasureLabel(p.length, running);
    const int cx = p.x - 40, cy = p.y - 40;
    dc.MoveTo(p.x, p.y);
    dc.LineTo(cx, cy);
    const gdi::Size extent = dc.GetTextExtent(text);
    const int w = extent.cx + 2, h = extent.cy + 2;
    const int left = cx - w / 2, top = cy - h / 2;
    dc.Rectangle(left, top, left + w, top + h);
    dc.TextOut(left, top, text);
  }
  dc.RestoreDC(-1);
}

}  // namespace tebin
