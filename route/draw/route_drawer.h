// Route drawing of one network's document into the target of a drawing
// pass: the stop markers while stops are being set; once a calculated route
// is on show, its legs in the route pen, its markers and the chronometer
// text. Items of other networks are left to their own documents' drawers
// (a route crossing a hyperlink is drawn piece by piece).
//
//   RouteDrawer drawer(&path, &net, &route_commands.state());
//   drawer.SetPictures(pictures);           // may stay empty: labels only
//   drawer.DrawRoute(dc, view_transform, /*show=*/false);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "route/commands/route_view_state.h"
#include "view/overlay/symbol_scale.h"
#include "route/draw/route_markers.h"
#include "view/route_draw/segment_painter.h"
#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class CNetDB;
class CPath;
class CTransparentPicture;

// Pictures of the stop markers, drawn 30 x 64; null ones are left out and
// only the number is drawn.
struct StopPictures {
  const CTransparentPicture* start = nullptr;
  const CTransparentPicture* via = nullptr;
  const CTransparentPicture* end = nullptr;
};

class RouteDrawer {
 public:
  static constexpr int kStopWidth = 30;
  static constexpr int kStopHeight = 64;

  // All three must outlive the drawer.
  RouteDrawer(CPath* path, CNetDB* network, RouteViewState* state);

  void SetPictures(const StopPictures& pictures) { pictures_ = pictures; }
  void SetRoutePen(const gdi::Pen& pen) { route_pen_ = pen; }
  // Not owned; null restores the plain painter.
  void SetSegmentPainter(SegmentPainter* painter) { painter_ = painter ? painter : &plain_; }
  // The reachability layer drawn in place of a calculated reachability.
  void SetReachabilityDrawer(std::function<void(gdi::DeviceContext&, const MapTransform&)> draw) {
    draw_reachability_ = std::move(draw);
  }
  // Redraws a highlighted leg with the kept chronometer text (route statistics).
  void SetShowLeg(std::function<void(int leg, const std::string& caption)> show) { show_leg_ = std::move(show); }
  // Tutorial message 11 on the first showing.
  void SetTutorial(std::function<void(int message)> tutorial) { tutorial_ = std::move(tutorial); }
  // Whether the chronometer text goes to the status bar: only the window
  // in front speaks there, not one drawn behind it.
  void SetWritesStatus(bool on) { writes_status_ = on; }

  // The route or, when none is on show, the stop markers. False when this
  // route is driven by another network's route: that network's document
  // draws it (nothing was drawn here).
  bool DrawRoute(gdi::DeviceContext& dc, const MapTransform& transform, bool show);
  // Stop markers by the route type being prepared.
  void RedrawRoute(gdi::DeviceContext& dc, const MapTransform& transform);
  void DrawStopMarker(gdi::DeviceContext& dc, const MapTransform& transform, uint16_t index, uint8_t type,
                      GeoPoint position);
  // One leg; `first_segment` and `last_segment` (0: whole leg) limit it.
  void DrawRouteLeg(gdi::DeviceContext& dc, const MapTransform& transform, uint16_t leg, const gdi::Pen& pen,
                    uint32_t first_segment = 0, uint32_t last_segment = 0);

 private:
  bool OwnStop(const RouteStop& stop) const;
  void DrawMarkers(gdi::DeviceContext& dc, const MapTransform& transform, const std::vector<StopMarker>& markers);
  void DrawStopToNode(gdi::DeviceContext& dc, const MapTransform& transform, const RouteStop& stop, uint32_t node,
                      const gdi::Pen& pen);
  void DrawStopToStop(gdi::DeviceContext& dc, const MapTransform& transform, const RouteStop& a, const RouteStop& b,
                      const gdi::Pen& pen);
  void DrawStopMark(gdi::DeviceContext& dc, const MapTransform& transform, GeoPoint position);
  void LegStops(uint16_t leg, const RouteStop** from, const RouteStop** to) const;

  CPath* path_;
  CNetDB* db_;
  RouteViewState* state_;
  StopPictures pictures_;
  gdi::Pen route_pen_{gdi::PS_SOLID, 3, gdi::RGB(255, 0, 0)};
  PlainSegmentPainter plain_;
  SegmentPainter* painter_ = &plain_;
  std::function<void(gdi::DeviceContext&, const MapTransform&)> draw_reachability_;
  std::function<void(int, const std::string&)> show_leg_;
  std::function<void(int)> tutorial_;
  bool writes_status_ = true;
};

}  // namespace tebin
