// The map view's region selection: the frame dragged with the left button,
// scrolling at the window's edges while dragging, and the finished region
// shown with a moving dashed frame until the mode ends. The print
// parameters' "Definisci Area" waits for the region.
#pragma once

#include <QPoint>
#include <QRectF>

#include "foundation/geo/geo_point.h"
#include "view/ui/view_topic.h"

namespace tebin {

class ViewSelectionTopic final : public ViewTopic {
 public:
  static constexpr int kTimerId = 1;
  static constexpr int kTimerPeriod = 25;

  explicit ViewSelectionTopic(CKestrinView& view) : ViewTopic(view) {}

  void BindCommands() override;
  void EraseBeforeScroll() override;

  void Toggle();
  bool mode() const { return mode_; }
  bool dragging() const { return dragging_; }
  bool shown() const { return shown_; }
  // The finished selection: north-west and south-east corners.
  GeoPoint north_west() const { return anchor_; }
  GeoPoint south_east() const { return corner_; }
  // The zoom changed: the last frame drawn no longer matches the window.
  void ForgetPrevious() { previous_ = QRectF(); }

  void OnButtonDown(QPoint p);
  void OnMouseMove(QPoint p);
  void OnButtonUp(QPoint p);
  // The frame's dashes move on each tick while the view has the focus.
  void OnTimer();

 private:
  // Document pixels of the rectangle between two geographic points.
  QRectF DocumentRect(GeoPoint a, GeoPoint b) const;
  QRectF ToWindow(const QRectF& document_rect) const;
  // Draws a frame at a window rectangle; `stored` draws the finished region.
  void DrawFrame(const QRectF& window_rect, bool stored);
  void EraseShownRegion(int margin_left_top, int margin_right_bottom);

  bool mode_ = false;
  bool dragging_ = false;
  bool shown_ = false;
  bool frame_drawn_ = false;
  bool timer_started_ = false;
  bool timer_busy_ = false;
  int dash_phase_ = 0;
  GeoPoint anchor_;
  GeoPoint corner_;
  QRectF frame_;     // document pixels
  QRectF previous_;  // document pixels; null: none
};

}  // namespace tebin
