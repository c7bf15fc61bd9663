#include "thematic/ui/edit_view_bridge.h"

namespace tebin {

IntPoint PainterEditView::GeoToWindow(GeoPoint g) {
  const gdi::Point p = view_->GeoToWindow(g);
  return {p.x, p.y};
}

GeoPoint PainterEditView::WindowToGeo(IntPoint p) { return host_.window_to_geo ? host_.window_to_geo(p) : GeoPoint{}; }

IntPoint PainterEditView::WindowToMap(IntPoint p) { return host_.window_to_map ? host_.window_to_map(p) : p; }

IntPoint PainterEditView::MapToWindow(IntPoint p) { return host_.map_to_window ? host_.map_to_window(p) : p; }

void PainterEditView::InvalidateMapBitmap() {
  if (host_.invalidate_map_bitmap) host_.invalidate_map_bitmap();
}

void PainterEditView::InvalidateWindow(const EditRect& r) {
  if (host_.invalidate_window) host_.invalidate_window(r);
}

void PainterEditView::ConfineCursor(bool confine) {
  if (host_.confine_cursor) host_.confine_cursor(confine);
}

void PainterEditView::XorLine(IntPoint from, IntPoint to) {
  if (dc_ == nullptr) return;
  const int old_rop = dc_->SetROP2(gdi::R2_NOT);
  const gdi::Pen old_pen = dc_->SelectObject(gdi::Pen(gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)));
  dc_->MoveTo(from.x, from.y);
  dc_->LineTo(to.x, to.y);
  dc_->SelectObject(old_pen);
  dc_->SetROP2(old_rop);
}

void PainterEditView::DrawPolygon(int index) {
  if (dc_ != nullptr) painter_->DrawOnePolygon(*view_, dc_, index);
}

void PainterEditView::DrawSelectionHandles(int k) {
  if (dc_ != nullptr && k >= 0) painter_->DrawSelectionHandles(*view_, dc_, static_cast<size_t>(k));
}

void PainterEditView::InvalidateSelection(int k) {
  if (k < 0 || static_cast<size_t>(k) >= project_->Selection.size()) return;
  const GeoRect r = project_->GetRect(project_->Selection[static_cast<size_t>(k)]);
  if (r.IsEmpty()) return;
  const gdi::Point a = view_->GeoToWindow({r.west, r.north});
  const gdi::Point b = view_->GeoToWindow({r.east, r.south});
  InvalidateWindow({std::min(a.x, b.x) - 10, std::min(a.y, b.y) - 10, std::max(a.x, b.x) + 10,
                    std::max(a.y, b.y) + 10});
}

void PainterEditView::ShowPopupMenu(IntPoint at) {
  if (host_.show_popup_menu) host_.show_popup_menu(at);
}

}  // namespace tebin
