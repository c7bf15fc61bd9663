#include "view/ui/view_input_topic.h"

#include "rastermap/map/tebin_map.h"
#include "tebin/res/command_ids.h"
#include "tebin/ui/resources.h"
#include "view/palette/palette_dlg.h"
#include "view/production/map_production.h"
#include "view/ui/field_glass_dlg.h"
#include "view/ui/kestrin_view.h"
#include "view/viewport/view_input.h"

namespace tebin {

namespace {
constexpr int kDoubleClickToolMode = 21;  // the one tool that takes double clicks
}

ViewInputTopic::ViewInputTopic(CKestrinView& view)
    : ViewTopic(view), map_tip_(&view, [&view] { return view.ToolTipText(CKestrinView::kMapTipTool); }) {}

void ViewInputTopic::BindCommands() {
  CKestrinView& v = view_;
  v.OnCommand(res::kCmdNodeMovingA, [this] { node_moving_a_ = !node_moving_a_; });
  v.OnUpdateCommand(res::kCmdNodeMovingA, [this, &v](CommandUi& ui) {
    ui.Enable(v.map_set_open());
    ui.SetCheck(node_moving_a_);
  });
  v.OnCommand(res::kCmdNodeMovingB, [this] { node_moving_b_ = !node_moving_b_; });
  v.OnUpdateCommand(res::kCmdNodeMovingB, [this](CommandUi& ui) { ui.SetCheck(node_moving_b_); });
}

bool ViewInputTopic::zoom_area() const {
  CZoomDlg* zoom = CKestrinView::zoom_dialog();
  return zoom && zoom->zoom_area_mode();
}

std::string ViewInputTopic::MapTipText() const {
  MapViewHost* h = view_.host();
  return h && h->IsNetworkOpen() ? h->GetMapTipText(view_.mouse_position()) : std::string();
}

void ViewInputTopic::SendMouse(MapMouseKind kind, uint32_t flags, QPoint point) {
  if (MapViewHost* h = view_.host())
    h->DispatchMouse(MapMouseEvent{kind, flags, WindowPoint{point.x(), point.y()}, view_.mouse_position(), &view_});
}

// ---- Mouse ----

void ViewInputTopic::OnLButtonDown(uint32_t flags, QPoint point) {
  button_down_ = true;
  last_mouse_ = point;
  if (view_.map_set_open()) {
    view_.TrackMousePosition(point.x(), point.y());
    if (clicks_to_document_ && !zoom_area()) SendMouse(MapMouseKind::kLButtonDown, flags, point);
  }
  view_.measure().OnLButtonDown(point);
  if (view_.selection().mode()) view_.selection().OnButtonDown(point);
  view_.image_edit().OnLButtonDown(point);
}

void ViewInputTopic::OnLButtonUp(uint32_t flags, QPoint point) {
  last_mouse_ = point;
  button_down_ = false;
  const bool selecting = view_.selection().mode();
  const bool open = view_.map_set_open();
  MapProduction& production = view_.production();
  // The two-point calibration takes the clicks while it waits for a point.
  if (production.calibration().active() && open && !selecting &&
      production.OnCalibrationClick(view_.viewport().WindowToMap(WindowPoint{point.x(), point.y()})))
    return;
  // Entering control pairs takes the clicks while it is on.
  if (production.compensation().entry_on() && open && !selecting) {
    view_.TrackMousePosition(point.x(), point.y());
    production.compensation().OnLButtonUp(view_.mouse_position());
    return;
  }
  if (zoom_area() && !selecting) view_.scroll().StepZoom(true, point, true);
  if (view_.lens().on()) view_.lens().OnClick(point);
  if (view_.tools_enabled()) view_.TrackMousePosition(point.x(), point.y());
  view_.measure().OnLButtonUp(point);
  if (clicks_to_document_ && view_.map_set_open()) SendMouse(MapMouseKind::kLButtonUp, flags, point);
  if (view_.selection().mode()) view_.selection().OnButtonUp(point);
}

void ViewInputTopic::OnLButtonDblClk(uint32_t flags, QPoint point) {
  last_mouse_ = point;
  if (view_.map_set_open()) {
    view_.TrackMousePosition(point.x(), point.y());
    if (clicks_to_document_ && !zoom_area() && view_.host()->tool_mode() == kDoubleClickToolMode)
      SendMouse(MapMouseKind::kLButtonDblClk, flags, point);
  }
  // A double click on the ruler hides it: clicks go to the document again
  // unless another view tool holds them.
  if (view_.measure().OnLButtonDblClk(point)) clicks_to_document_ = !view_.lens().on() && !view_.selection().mode();
}

void ViewInputTopic::OnRButtonDown(uint32_t flags, QPoint point) {
  if (view_.map_set_open() && clicks_to_document_) SendMouse(MapMouseKind::kRButtonDown, flags, point);
}

void ViewInputTopic::OnRButtonUp(uint32_t, QPoint point) {
  last_mouse_ = point;
  MapProduction& production = view_.production();
  if (production.converting_tiles() && view_.map_set_open()) {
    production.OnConversionClick(view_.viewport().WindowToMap(WindowPoint{point.x(), point.y()}));
    return;
  }
  if (zoom_area()) view_.scroll().StepZoom(false, point, true);
  view_.measure().OnRButtonUp();
}

void ViewInputTopic::OnMouseMove(uint32_t flags, QPoint point) {
  last_mouse_ = point;
  const bool open = view_.map_set_open();
  if (open) view_.TrackMousePosition(point.x(), point.y());
  if (clicks_to_document_ && open) SendMouse(MapMouseKind::kMouseMove, flags, point);
  view_.measure().DragRuler(point);
  if (view_.selection().mode()) view_.selection().OnMouseMove(point);
  if (CFieldGlassDlg* glass = CFieldGlassDlg::instance(); glass && glass->shown() && open)
    glass->Follow(&view_, WindowPoint{point.x(), point.y()});
  view_.image_edit().OnMouseMove(flags, point);
  CPaletteDlg* palette = CKestrinView::palette_dialog();
  if (palette && palette->isVisible() && view_.BackingImage().rect().contains(point)) {
    const QRgb c = view_.BackingImage().pixel(point);
    palette->MarkColor(static_cast<uint32_t>(qRed(c)) | static_cast<uint32_t>(qGreen(c)) << 8 |
                       static_cast<uint32_t>(qBlue(c)) << 16);
  }
  RelayMapTip(point);
  view_.measure().MeasurerMouseMove(point);
  SetCursorForState();
}

void ViewInputTopic::RelayMapTip(QPoint p) {
  // The measurer's distance tip takes the place of the map tip.
  MapViewHost* h = view_.host();
  if (view_.measurer_on() || !h || !h->IsNetworkOpen() || !h->tool_tips_enabled()) return;
  map_tip_.RelayMouseMove(p);
}

void ViewInputTopic::SetCursorForState() {
  MapViewHost* h = view_.host();
  CursorState s;
  s.inside_client = view_.ClientRect().contains(last_mouse_);
  s.fleet_correction = h && h->position_correction_on();
  s.zoom_area = zoom_area();
  s.region_selection = view_.selection().mode();
  CFieldGlassDlg* glass = CFieldGlassDlg::instance();
  s.lens_or_field_glass = view_.lens().on() || (glass && glass->shown());
  s.measurer = view_.measurer_on();
  s.clicks_to_document = clicks_to_document_;
  s.tool_mode = h ? h->tool_mode() : 0;
  const int cursor = CursorFor(s);
  if (cursor == kToolOwnCursor) {
    if (h && h->SetToolCursor(&view_)) return;
    view_.setCursor(Qt::ArrowCursor);
  } else if (cursor == kArrowCursor) {
    view_.setCursor(Qt::ArrowCursor);
  } else if (cursor == kCrossCursor) {
    view_.setCursor(Qt::CrossCursor);
  } else {
    view_.setCursor(CurrentResources().Cursor(cursor));
  }
}

// ---- Keys ----

bool ViewInputTopic::OnKeyDown(int virtual_key) {
  MapProduction& production = view_.production();
  if (production.moving_maps() && view_.map_set_open()) {
    production.OnMovingKey(virtual_key, view_.viewport().WindowToMap(WindowPoint{last_mouse_.x(), last_mouse_.y()}));
    return true;
  }
  const KeyAction action = KeyActionFor(virtual_key, KeyState{node_moving_a_ || node_moving_b_, repositioning_});
  ViewScrollTopic& scroll = view_.scroll();
  switch (action) {
    case KeyAction::kNone: return false;
    case KeyAction::kRefreshNodes:
      view_.InvalidateMapBitmap();
      view_.Invalidate();
      view_.UpdateWindow();
      return true;
    case KeyAction::kPageUp: scroll.Scroll(Axis::kY, SB_PAGEUP, 0); return true;
    case KeyAction::kPageDown: scroll.Scroll(Axis::kY, SB_PAGEDOWN, 0); return true;
    case KeyAction::kPageLeft: scroll.Scroll(Axis::kX, SB_PAGEUP, 0); return true;
    case KeyAction::kPageRight: scroll.Scroll(Axis::kX, SB_PAGEDOWN, 0); return true;
    case KeyAction::kLineLeft: scroll.Scroll(Axis::kX, SB_LINEUP, 0); return true;
    case KeyAction::kLineRight: scroll.Scroll(Axis::kX, SB_LINEDOWN, 0); return true;
    case KeyAction::kLineUp: scroll.Scroll(Axis::kY, SB_LINEUP, 0); return true;
    case KeyAction::kLineDown: scroll.Scroll(Axis::kY, SB_LINEDOWN, 0); return true;
    default: {
      const MapShift shift = MapShiftFor(action);
      if (CTebinMap* map = view_.raster_map()) map->MoveMaps(shift.lon, shift.lat);
      view_.InvalidateMapBitmap();
      view_.Invalidate();
      return true;
    }
  }
}

bool ViewInputTopic::OnKeyUp(int virtual_key) { return view_.measure().OnKeyUp(virtual_key); }

}  // namespace tebin
