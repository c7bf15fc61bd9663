#include "view/ui/view_lens_topic.h"

#include <algorithm>
#include <cmath>

#include "rastermap/map/tebin_map.h"
#include "rastermap/map_draw/map_drawer.h"
#include "tebin/gdi/device_context.h"
#include "tebin/res/command_ids.h"
#include "view/ui/kestrin_view.h"

namespace tebin {

void ViewLensTopic::BindCommands() {
  CKestrinView& v = view_;
  v.OnCommand(res::kCmdLens, [this] { Toggle(); });
  v.OnUpdateCommand(res::kCmdLens, [this, &v](CommandUi& ui) {
    ui.Enable(v.tools_enabled());
    ui.SetCheck(on_);
  });
}

QRect ViewLensTopic::WindowRect() const {
  const Viewport& viewport = view_.viewport();
  return rect_.translated(-static_cast<int>(viewport.position(Axis::kX)),
                          -static_cast<int>(viewport.position(Axis::kY)));
}

QRect ViewLensTopic::CoveredRect() const {
  const int rim = kRimWidth / 2 + 1;
  return WindowRect().adjusted(-rim, -rim, rim, rim);
}

void ViewLensTopic::Toggle() {
  if (on_) {
    on_ = false;
    if (drawn_) {
      view_.InvalidateRect(CoveredRect());
      drawn_ = false;
    }
    view_.input().SetClicksToDocument(true);
    return;
  }
  on_ = true;
  view_.input().SetClicksToDocument(false);
  if (CZoomDlg* zoom = CKestrinView::zoom_dialog()) zoom->SetZoomAreaMode(false);
}

void ViewLensTopic::EraseBeforeScroll() {
  if (!drawn_) return;
  // The lens goes with the content; the next paint draws it again.
  view_.paint().MarkStale(CoveredRect());
  drawn_ = false;
}

void ViewLensTopic::DrawOverPicture(gdi::DeviceContext* dc) {
  if (!on_) return;
  drawn_ = false;  // the pass drew over it
  Draw(dc, true);
}

void ViewLensTopic::OnClick(QPoint point) {
  const QRect at = WindowRect();
  if (drawn_ && point == QPoint(at.left() + kLensSize / 2, at.top() + kLensSize / 2)) {
    view_.scroll().StepZoom(true, point, true);
  } else if (view_.map_set_open()) {
    auto dc = view_.BeginWindowDrawing();
    Draw(dc.get(), true);
    dc->Flush();
    view_.RefreshScreen();
  }
}

void ViewLensTopic::Draw(gdi::DeviceContext* dc, bool draw) {
  if (busy_ || !view_.map_set_open()) return;
  busy_ = true;
  CTebinMap* map = view_.raster_map();
  MapViewHost* h = view_.host();
  const Viewport& viewport = view_.viewport();
  double lens_zoom = viewport.zoom();
  if (CZoomDlg* zoom = CKestrinView::zoom_dialog()) {
    zoom->SetClient(&view_);
    view_.SyncZoomState();
    lens_zoom = zoom->NextFinerZoom();
  }
  if (!(lens_zoom > 0)) lens_zoom = viewport.zoom();
  const int sx = static_cast<int>(viewport.position(Axis::kX));
  const int sy = static_cast<int>(viewport.position(Axis::kY));
  const QRect old_rect = CoveredRect();
  const QPoint mouse = view_.input().last_mouse();
  const QRect lens(mouse.x() - kLensSize / 2, mouse.y() - kLensSize / 2, kLensSize, kLensSize);
  const MapRectD visible = viewport.GetVisibleMapRect();
  const double zoom = viewport.zoom();
  const double lens_map_x = visible.x + mouse.x() * zoom * kViewUnit - lens_zoom * 0.015;
  const double lens_map_y = visible.y + mouse.y() * zoom * kViewUnit - lens_zoom * 0.015;
  const double lens_map_size = lens_zoom * 0.03;
  if (drawn_ && !view_.paint().painting()) {
    // Repaint what the old lens covered, without a lens in it.
    view_.paint().MarkStale(old_rect);
    const bool was_on = on_;
    on_ = false;
    view_.paint().DrawStale();
    on_ = was_on;
    view_.RefreshScreen(old_rect);
  }
  drawn_ = false;
  if (draw) {
    dc->SaveDC();
    const gdi::Region ellipse =
        gdi::Region::CreateEllipticRgn(lens.left(), lens.top(), lens.right() + 1, lens.bottom() + 1);
    dc->SelectClipRgn(&ellipse);
    DrawMap(map, dc, lens.left(), lens.top(), kLensSize, kLensSize, lens_map_x, lens_map_y, lens_map_size,
            lens_map_size, lens_zoom);
    if (h->IsNetworkOpen()) {
      h->SetDrawingZoom(lens_zoom);
      GeoPoint nw, se;
      map->MapToGeo(static_cast<int32_t>(lens_map_x), static_cast<int32_t>(lens_map_y), &nw);
      map->MapToGeo(static_cast<int32_t>(lens_map_x + lens_map_size),
                    static_cast<int32_t>(lens_map_y + lens_map_size), &se);
      // Offsets that put the lens map rectangle at the lens square.
      const PassTransform transform(map, lens_zoom,
                                    (lens_map_x - viewport.origin_x()) * 10000.0 / lens_zoom - lens.left(),
                                    (lens_map_y - viewport.origin_y()) * 10000.0 / lens_zoom - lens.top(),
                                    lens.right() + 1, lens.bottom() + 1);
      h->DrawOverlays(ViewTarget{dc, &view_, &transform}, nw, se, view_.paint().overlay_flags());
      h->SetDrawingZoom(viewport.zoom());
    }
    dc->RestoreDC(-1);
    const gdi::Pen rim(gdi::PS_SOLID, kRimWidth, gdi::RGB(0, 0, 0));
    const gdi::Pen old_pen = dc->SelectObject(rim);
    const gdi::Brush old_brush = dc->SelectObject(gdi::Brush::Null());
    dc->Ellipse(lens.left(), lens.top(), lens.right() + 1, lens.bottom() + 1);
    dc->SelectObject(old_pen);
    dc->SelectObject(old_brush);
    drawn_ = true;
  }
  rect_ = lens.translated(sx, sy);
  busy_ = false;
}

void ViewLensTopic::DrawFieldGlass(gdi::DeviceContext* dc, const QRect& area, int header, WindowPoint point) {
  if (!view_.map_set_open() || area.isEmpty()) return;
  if (point.x == -100 && point.y == -100) point = field_glass_point_;
  field_glass_point_ = point;
  CTebinMap* map = view_.raster_map();
  MapViewHost* h = view_.host();
  const Viewport& viewport = view_.viewport();
  const double c = field_glass_scale_ > 0 ? field_glass_scale_ : 200000.0;
  const QRect picture = area.adjusted(0, header, 0, -header);
  if (picture.isEmpty()) return;
  const double dw = std::trunc(c * picture.width() * kViewUnit);
  const double dh = std::trunc(c * picture.height() * kViewUnit);
  const MapPoint m = viewport.WindowToMap(point);
  const double left = m.x - std::trunc(dw / 2);
  const double top = m.y - std::trunc(dh / 2);
  const CTebinMap::DrawState saved = map->SaveDrawState();
  // Outside the set stays white: draw the part inside it only.
  dc->FillRect(gdi::Rect{picture.left(), picture.top(), picture.right() + 1, picture.bottom() + 1},
               gdi::Brush::Solid(gdi::RGB(255, 255, 255)));
  const double x0 = std::max(left, static_cast<double>(viewport.origin_x()));
  const double y0 = std::max(top, static_cast<double>(viewport.origin_y()));
  const double x1 = std::min(left + dw, static_cast<double>(viewport.max_x()) + 1);
  const double y1 = std::min(top + dh, static_cast<double>(viewport.max_y()) + 1);
  if (x1 > x0 && y1 > y0) {
    const int px = picture.left() + Viewport::RoundCoord((x0 - left) * 10000.0 / c);
    const int py = picture.top() + Viewport::RoundCoord((y0 - top) * 10000.0 / c);
    DrawMap(map, dc, px, py, Viewport::RoundCoord((x1 - x0) * 10000.0 / c),
            Viewport::RoundCoord((y1 - y0) * 10000.0 / c), x0, y0, x1 - x0, y1 - y0, c);
  }
  if (h->IsNetworkOpen()) {
    h->SetDrawingZoom(c);
    GeoPoint nw, se;
    map->MapToGeo(static_cast<int32_t>(left), static_cast<int32_t>(top), &nw);
    map->MapToGeo(static_cast<int32_t>(left + dw), static_cast<int32_t>(top + dh), &se);
    dc->SaveDC();
    dc->IntersectClipRect(picture.left(), picture.top(), picture.right() + 1, picture.bottom() + 1);
    const PassTransform transform(map, c, (left - viewport.origin_x()) * 10000.0 / c - picture.left(),
                                  (top - viewport.origin_y()) * 10000.0 / c - picture.top(), picture.right() + 1,
                                  picture.bottom() + 1);
    h->DrawOverlays(ViewTarget{dc, nullptr, &transform}, nw, se, view_.paint().overlay_flags());
    dc->RestoreDC(-1);
    h->SetDrawingZoom(viewport.zoom());
  }
  map->RestoreDrawState(saved);
}

}  // namespace tebin
