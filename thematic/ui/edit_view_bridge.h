// PolygonEditView over a real map view: the drawing goes through the
// project's painter and the view's device context, the rest (coordinate
// conversions, invalidation, cursor confinement, the popup menu) through the
// callbacks of EditViewHost that the map view fills in.
#pragma once

#include <functional>

#include "thematic/draw/thematic_painter.h"
#include "thematic/engine/polygon_edit.h"
#include "tebin/gdi/device_context.h"

namespace tebin {

struct EditViewHost {
  std::function<GeoPoint(IntPoint)> window_to_geo;
  std::function<IntPoint(IntPoint)> window_to_map;
  std::function<IntPoint(IntPoint)> map_to_window;
  std::function<void()> invalidate_map_bitmap;
  std::function<void(const EditRect&)> invalidate_window;  // without erasing
  std::function<void(bool)> confine_cursor;
  // The polygon menu (menu 2123 without "Aggiungi poligono") at a window point.
  std::function<void(IntPoint)> show_popup_menu;
};

class PainterEditView : public PolygonEditView {
 public:
  // `view`, `painter`, `project` and `dc` must outlive this object; `dc`
  // draws on the view's window.
  PainterEditView(CGisProject* project, const ThematicView* view, ThematicPainter* painter, gdi::DeviceContext* dc,
                  EditViewHost host)
      : project_(project), view_(view), painter_(painter), dc_(dc), host_(std::move(host)) {}

  IntPoint GeoToWindow(GeoPoint g) override;
  GeoPoint WindowToGeo(IntPoint p) override;
  IntPoint WindowToMap(IntPoint p) override;
  IntPoint MapToWindow(IntPoint p) override;
  GeoRect VisibleArea() override { return view_->GetVisibleArea(); }
  void InvalidateMapBitmap() override;
  void InvalidateWindow(const EditRect& r) override;
  void ConfineCursor(bool confine) override;
  void XorLine(IntPoint from, IntPoint to) override;
  void DrawPolygon(int index) override;
  void DrawSelectionHandles(int k) override;
  void InvalidateSelection(int k) override;
  void ShowPopupMenu(IntPoint at) override;

 private:
  CGisProject* project_;
  const ThematicView* view_;
  ThematicPainter* painter_;
  gdi::DeviceContext* dc_;
  EditViewHost host_;
};

}  // namespace tebin
