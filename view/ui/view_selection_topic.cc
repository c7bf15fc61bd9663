/*
 * Lets the user drag a rectangle on the map, keeps it as two geographic corners and draws it as a
 * dashed frame. A press sets the first corner, moves redraw an inverted frame, and the release
 * orders the corners and lets a timer redraw the frame with shifting dashes. Frames are held in
 * document pixels worked out from the corners, and the viewport's pixel offset is taken off just
 * before drawing. The dragging flag also chooses the drawing style, so its changes must stay in
 * order with the calls that draw and erase.
 */
#include "view/ui/view_selection_topic.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "rastermap/map/tebin_map.h"
#include "tebin/gdi/device_context.h"
#include "tebin/res/command_ids.h"
#include "view/print/map_printer.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

void ViewSelectionTopic::BindCommands() {
  CKestrinView& v = view_;
  v.OnCommand(res::kCmdSelection, [this] { Toggle(); });
  v.OnUpdateCommand(res::kCmdSelection, [this, &v](CommandUi& ui) {
    ui.Enable(v.tools_enabled());
    ui.SetCheck(mode_);
  });
}

// The corners may come in any order, since min and max sort the pixels afterwards. The result
// depends on the zoom and origin in force, so it has to be worked out again after a zoom.
QRectF ViewSelectionTopic::DocumentRect(GeoPoint a, GeoPoint b) const {
  CTebinMap* map = view_.raster_map();
  const Viewport& viewport = view_.viewport();
  MapPoint ma, mb;
  map->GeoToMap(a.lon, a.lat, &ma);
  map->GeoToMap(b.lon, b.lat, &mb);
  const double z = viewport.zoom();
  // At zoom 250000 a point 1000 map units from the origin falls on pixel 1000 * 10000 / 250000 =
  // 40. The subtraction is done in double, so two distant 32-bit values cannot overflow.
  auto doc = [&](int32_t v, int32_t origin) { return std::trunc((static_cast<double>(v) - origin) * 10000.0 / z); };
  const double x1 = doc(ma.x, viewport.origin_x()), x2 = doc(mb.x, viewport.origin_x());
  const double y1 = doc(ma.y, viewport.origin_y()), y2 = doc(mb.y, viewport.origin_y());
  return QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
}

QRectF ViewSelectionTopic::ToWindow(const QRectF& document_rect) const {
  const Viewport& viewport = view_.viewport();
  return document_rect.translated(-viewport.pixel_offset(Axis::kX), -viewport.pixel_offset(Axis::kY));
}

void ViewSelectionTopic::EraseShownRegion(int margin_left_top, int margin_right_bottom) {
  if (!shown_) return;
  const QRect r = ToWindow(frame_).toAlignedRect();
  view_.InvalidateRect(r.adjusted(-margin_left_top, -margin_left_top, margin_right_bottom, margin_right_bottom));
  view_.UpdateWindow();
  shown_ = false;
}

// Leaving the mode kills the timer before the region is erased, so no later tick draws it again.
void ViewSelectionTopic::Toggle() {
  mode_ = !mode_;
  view_.input().SetClicksToDocument(!mode_);
  if (mode_) return;
  if (timer_started_) view_.KillTimer(kTimerId);
  timer_started_ = false;
  EraseShownRegion(2, 2);
}

// An inverted frame disappears when it is drawn a second time on the same pixels. This must happen
// while the old pixel offset still holds, and clearing the flag keeps the next mouse move from
// inverting it again.
void ViewSelectionTopic::EraseBeforeScroll() {
  if (!dragging_ || !frame_drawn_ || previous_.isNull()) return;
  DrawFrame(ToWindow(previous_), false);
  frame_drawn_ = false;
}

void ViewSelectionTopic::OnButtonDown(QPoint p) {
  dragging_ = true;
  frame_drawn_ = false;
  EraseShownRegion(0, 1);
  anchor_ = view_.mouse_position();
  previous_ = QRectF();
  const Viewport& viewport = view_.viewport();
  frame_ = QRectF(p.x() + viewport.pixel_offset(Axis::kX), p.y() + viewport.pixel_offset(Axis::kY), 0, 0);
  if (timer_started_) {
    view_.KillTimer(kTimerId);
    timer_started_ = false;
  }
}

void ViewSelectionTopic::OnMouseMove(QPoint p) {
  if (!dragging_ || !view_.map_set_open()) return;
  corner_ = view_.mouse_position();
  frame_ = DocumentRect(anchor_, corner_);
  // The old frame is inverted away before the new one is drawn. The dash phase does not change
  // during a drag, so both passes hit the same pixels.
  if (frame_drawn_ && !previous_.isNull()) DrawFrame(ToWindow(previous_), false);
  DrawFrame(ToWindow(frame_), false);
  previous_ = frame_;
  frame_drawn_ = true;
  const QRect client = view_.ClientRect();
  ViewScrollTopic& scroll = view_.scroll();
  // In a client 800 pixels wide, x from 794 up scrolls right and x up to 5 scrolls left. The
  // scroll is posted, so this move finishes its frame first.
  if (p.x() >= client.width() - 6) scroll.PostScroll(Axis::kX, SB_LINEDOWN);
  if (p.y() >= client.height() - 6) scroll.PostScroll(Axis::kY, SB_LINEDOWN);
  if (p.x() <= 5) scroll.PostScroll(Axis::kX, SB_LINEUP);
  if (p.y() <= 5) scroll.PostScroll(Axis::kY, SB_LINEUP);
}

void ViewSelectionTopic::OnButtonUp(QPoint p) {
  if (!dragging_ || !view_.map_set_open()) return;
  corner_ = view_.mouse_position();
  // The anchor becomes the north-west corner, the corner the south-east.
  if (anchor_.lon > corner_.lon) std::swap(anchor_.lon, corner_.lon);
  // Longitude and latitude are swapped independently, so any drag direction works: anchor (12, 40)
  // and corner (10, 44) become anchor (10, 44) and corner (12, 40).
  if (anchor_.lat < corner_.lat) std::swap(anchor_.lat, corner_.lat);
  frame_ = DocumentRect(anchor_, corner_);
  // The last drag frame has to go while dragging_ is still true, because DrawFrame inverts pixels
  // only in that state.
  if (frame_drawn_ && !previous_.isNull()) DrawFrame(ToWindow(previous_), false);
  previous_ = frame_;
  dragging_ = false;
  frame_drawn_ = false;
  shown_ = true;
  // A timer already running under this id is not marked as started here, so Toggle and
  // OnButtonDown leave it alone.
  if (!view_.HasTimer(kTimerId)) {
    view_.SetTimer(kTimerId, kTimerPeriod);
    timer_started_ = true;
  } else {
    timer_started_ = false;
  }
  DrawFrame(QRectF(), true);
  // "Definisci Area" of the print parameters waits for this region.
  MapPrinter& printer = view_.map_printer();
  if (printer.area_requested()) printer.OnRegionSelected(anchor_, corner_);
}

void ViewSelectionTopic::DrawFrame(const QRectF& window_rect, bool stored) {
  if (!view_.map_set_open()) return;
  QRectF r = window_rect;
  if (stored) {
    // The finished frame is rebuilt from the geographic corners on each draw, so it fits the
    // present zoom and scroll position.
    frame_ = DocumentRect(anchor_, corner_);
    r = ToWindow(frame_);
  }
  const int left = static_cast<int>(r.left()), top = static_cast<int>(r.top());
  const int right = static_cast<int>(r.right()), bottom = static_cast<int>(r.bottom());
  const int p = dash_phase_;
  auto dc = view_.BeginWindowDrawing();
  const gdi::Pen black(gdi::PS_DASH, 1, gdi::RGB(0, 0, 0));
  const gdi::Pen old = dc->SelectObject(black);
  // A black pen with R2_NOTCOPYPEN draws white. The finished region thus gets white dashes, with
  // red ones one pixel further inside.
  dc->SetROP2(dragging_ ? gdi::R2_NOT : gdi::R2_NOTCOPYPEN);
  auto line = [&](int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  };
  // The four sides run clockwise, each starting p pixels late, so a change of p moves the dashes
  // round the frame.
  line(left + p, top, right, top);
  line(right, top + p, right, bottom);
  line(right - p, bottom, left, bottom);
  line(left, bottom - p, left, top);
  if (!dragging_) {
    dc->SelectObject(gdi::Pen(gdi::PS_DASH, 1, gdi::RGB(255, 0, 0)));
    dc->SetROP2(gdi::R2_COPYPEN);
    line(left + p, top + 1, right, top + 1);
    line(right - 1, top + p, right - 1, bottom);
    line(right - p, bottom - 1, left, bottom - 1);
    line(left + 1, bottom - p, left + 1, top);
    // The phase runs 0, 5, 10 and back to 0.
    dash_phase_ = p < 7 ? p + 5 : 0;
  }
  dc->SelectObject(old);
  dc->Flush();
  view_.RefreshScreen(QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-2, -2, 2, 2));
}

void ViewSelectionTopic::OnTimer() {
  if (timer_busy_) return;
  timer_busy_ = true;
  if (mode_ && shown_ && !dragging_ && view_.hasFocus()) DrawFrame(QRectF(), true);
  timer_busy_ = false;
}

}  // namespace tebin
