// What the map views ask of their document: the overlays of a pass, the
// overview picture, tool dispatch and the route's end positions.
#include <QImage>

#include "app/child_frame.h"
#include "app/current_objects.h"
#include "app/doc_fleet_topic.h"
#include "app/frame_lateral_topic.h"
#include "app/lateral_overview.h"
#include "app/doc_names_topic.h"
#include "app/doc_netedit_topic.h"
#include "app/doc_overlays.h"
#include "app/doc_fleet_topic.h"
#include "app/frame_fleet_topic.h"
#include "fleet/ui/traffic_layer.h"
#include "view/dispatch/tool_modes.h"
#include "app/main_frame.h"
#include "app/doc_route_topic.h"
#include "app/doc_tool_topic.h"
#include "app/kestrin_app.h"
#include "app/kestrin_doc.h"
#include "view/overlay/overlay_target.h"
#include "route/draw/route_markers.h"
#include "view/ui/kestrin_view.h"
#include "tebin/gdi/device_context.h"
#include "tebin/ui/drawing_pass.h"

namespace tebin {

QImage& CKestrinDoc::overview_picture() {
  if (!overview_) overview_ = new QImage;
  return *overview_;
}

void CKestrinDoc::DrawOverlays(const ViewTarget& target, GeoPoint north_west, GeoPoint south_east,
                               const OverlayFlags& flags) {
  if (!network_open_ || !target.dc || !target.transform) return;
  GeoRect rect = GeoRect::Of(north_west);
  rect.Include(south_east);
  DrawnArea area;
  OverlayTarget overlay{target.dc, target.transform, target.view, target.view ? &area : nullptr};
  data_.overlays().Run(overlay, rect, flags.network_shown, flags.signs_shown);
  if (target.view && !area.empty)
    target.view->ExtendDrawnArea(WindowPoint{area.left, area.top}, WindowPoint{area.right, area.bottom});
  // What went wrong in the pass is told once, after it, never while painting.
  if (!data_.route()->messages().empty() && target.view)
    RunAfterDrawing(target.view, [this] { data_.route()->messages().Flush(); });
}

void CKestrinDoc::OnViewActivated(CKestrinView* view) {
  SetLastView(view);
  SetLastDocument(this);
  UpdateCurrentObjects();
  // Once the view is current: the lateral bar shows only the current view's
  // scale, and after a close the closed view was the current one.
  ShowViewOnLateralBar(view);
  if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) {
    // The view's own tool-bar set, and the scales of its set in the bar.
    if (auto* child = dynamic_cast<CChildFrame*>(view->parent_frame())) frame->SyncToolbarWithView(child->toolbar_set_ptr());
    frame->lateral().FillScales(map_set_path_);
    frame->OnViewActivated(view);
  }
  data_.OnViewActivated(view);
}

std::optional<int> CKestrinDoc::GpsSpeed(const CKestrinView* view) const {
  const GpsUi* gps = const_cast<CDocData&>(data_).fleet_topic().FindGps(view);
  if (!gps || !gps->live()) return std::nullopt;
  return static_cast<int>(gps->speed());
}

void CKestrinDoc::DrawCoverPicture(gdi::DeviceContext* dc, int left, int top, int right, int bottom) {
  CKestrinApp* app = CKestrinApp::instance();
  QImage cover = app ? app->CoverImage(QSize(right, bottom)) : QImage();
  if (cover.isNull()) {
    MapViewHost::DrawCoverPicture(dc, left, top, right, bottom);
    return;
  }
  // The picture starts at 0,0 and stretches to the rectangle's right and
  // bottom; the context's clipping keeps the drawn map.
  gdi::DeviceContext picture(&cover);
  dc->BitBlt(0, 0, right, bottom, &picture, 0, 0, gdi::SRCCOPY);
}

bool CKestrinDoc::DispatchMouse(const MapMouseEvent& event) {
  // A release on the map applies a fleet position correction while the
  // fleet bar's correction mode is on.
  if (event.kind == MapMouseKind::kLButtonUp && event.view != nullptr) {
    if (auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame))) {
      int32_t x = 0, y = 0;
      event.view->viewport().WindowToMap(event.point.x, event.point.y, &x, &y);
      frame->fleet().OnMapClick(event.view, IntPoint{x, y});
    }
  }
  if (!network_open_) return false;
  // The traffic tool's double click opens the selected message.
  if (event.kind == MapMouseKind::kLButtonDblClk && data_.tool_mode() == TOOL_TRAFFIC_SELECT) {
    if (CTrafficLayer* layer = data_.fleet_topic().traffic_layer()) layer->OnMapDoubleClick();
    return true;
  }
  const bool used = data_.tools().dispatcher().Dispatch(event);
  // A painter left open on the view's picture would hold back its repaints.
  data_.tools().EndFeedback();
  return used;
}

std::string CKestrinDoc::GetMapTipText(GeoPoint position) {
  return network_open_ ? data_.tools().MapTipText(position) : std::string();
}

void CKestrinDoc::ResetTool() { data_.tools().switcher().ResetTool(); }

bool CKestrinDoc::position_correction_on() const {
  auto* frame = static_cast<CMainFrame*>(GetGlobalObject(kSlotMainFrame));
  return frame && frame->fleet().fleet() && frame->fleet().fleet()->correction_mode();
}

void CKestrinDoc::SetImageDiskFolder(const std::string& folder) {
  SetDiskFolder(folder);
  map_.ReloadTileFolders();
}

bool CKestrinDoc::house_numbers_shown() const {
  return const_cast<CDocData&>(data_).overlays().state().house_numbers;
}

void CKestrinDoc::SetHouseNumbersShown(bool on) { data_.overlays().state().house_numbers = on; }

bool CKestrinDoc::GetRouteStartPosition(GeoPoint* out) { return data_.names_topic().GetRouteStopPosition(true, out); }
bool CKestrinDoc::GetRouteEndPosition(GeoPoint* out) { return data_.names_topic().GetRouteStopPosition(false, out); }

void CKestrinDoc::DrawVehicles(const ViewTarget& target) {
  if (!target.dc || !target.transform || !target.view) return;
  data_.fleet_topic().DrawMovingLayer(OverlayTarget{target.dc, target.transform, target.view, nullptr});
}

bool CKestrinDoc::SelectAreaByConditions(GeoPoint* north_west, GeoPoint* south_east) {
  return data_.netedit_topic().SelectAreaByConditions(north_west, south_east);
}

int CKestrinDoc::coordinate_format() const {
  const CKestrinApp* app = CKestrinApp::instance();
  return app ? app->coordinate_display() : 1;
}

}  // namespace tebin
