/*
 * Draws a computed route on the map of one network: its legs segment by segment, the part
 * stretches to stops lying inside a segment, and the numbered stop markers. DrawRoute decides from
 * the view state and the path what appears: stop markers alone while the route is not shown, the
 * reachability layer, or the legs with the markers above them. DrawRouteLeg gets the two stops of
 * a leg from LegStops and leaves the stretches within their segments to DrawStopToNode and
 * DrawStopToStop. Node keys carry a network as well as a node, and only segments and stops of this
 * drawer's network are painted.
 */
#include "route/draw/route_drawer.h"

#include <algorithm>
#include <cstdio>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "rastermap/image_draw/dib_draw.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

constexpr int kTutorialRouteShown = 11;
constexpr int kStopMarkHalf = 3;

bool Contains(const GeoRect& area, GeoPoint p) {
  return p.lon >= area.west && p.lon <= area.east && p.lat >= area.south && p.lat <= area.north;
}

bool HasPicture(const CTransparentPicture* picture) { return picture != nullptr && !picture->dib.empty(); }

}  // namespace

RouteDrawer::RouteDrawer(CPath* path, CNetDB* network, RouteViewState* state)
    : path_(path), db_(network), state_(state) {}

bool RouteDrawer::OwnStop(const RouteStop& stop) const { return stop.networkId == db_->network_id(); }

// Returns false in one case, a route not yet shown on a path whose drivenBy is set, and then draws
// nothing. True does not promise a painted route: it is also the answer when none has been
// computed.
bool RouteDrawer::DrawRoute(gdi::DeviceContext& dc, const MapTransform& transform, bool show) {
  bool first_showing = false;
  if (show) {
    // Read before the flag is set, so that the tutorial hook at the end runs only on the call that
    // switches the display on.
    first_showing = !state_->routeText;
    state_->routeText = true;
  }
  if (!state_->routeText) {
    if (path_->drivenBy() != nullptr) return false;
    RedrawRoute(dc, transform);
    return true;
  }
  // A finished reachability calculation takes the place of the route, so neither legs nor markers
  // nor the status text follow.
  if (path_->reachDone()) {
    if (draw_reachability_) draw_reachability_(dc, transform);
    return true;
  }
  if (!path_->routeDone()) return true;

  const int32_t type = path_->computedType();
  // In these two modes the legs are alternatives and only the chosen one is drawn; otherwise they
  // follow one another and all are drawn.
  if (type == ROUTE_ONE_TO_MANY || type == ROUTE_MANY_TO_ONE) {
    DrawRouteLeg(dc, transform, path_->shownAlternative(), route_pen_);
  } else {
    for (uint16_t leg = 0; leg < path_->GetLegCount(); ++leg) DrawRouteLeg(dc, transform, leg, route_pen_);
  }
  DrawMarkers(dc, transform, PlanRouteMarkers(*path_));

  const uint32_t departure = path_->ComputeDepartureTime();
  if (state_->highlightedLeg == RouteViewState::kNoLeg) {
    const uint32_t arrival = path_->GetArrivalTime();
    // The times are unsigned: without the comparison an arrival before the departure would wrap to
    // a huge duration.
    state_->chronometer = FormatChronometer(arrival > departure ? arrival - departure : 0, path_->GetRouteLength());
    if (writes_status_) PostStatusText(state_->chronometer);
  } else if (show_leg_) {
    show_leg_(state_->highlightedLeg, state_->chronometer);
  }
  if (first_showing && tutorial_) tutorial_(kTutorialRouteShown);
  return true;
}

void RouteDrawer::RedrawRoute(gdi::DeviceContext& dc, const MapTransform& transform) {
  DrawMarkers(dc, transform, PlanStopMarkers(*path_));
}

void RouteDrawer::DrawMarkers(gdi::DeviceContext& dc, const MapTransform& transform,
                              const std::vector<StopMarker>& markers) {
  for (const StopMarker& m : markers) {
    // The position is looked up in this network's tables, where the ids of another network's stop
    // would mean something else.
    if (!OwnStop(m.stop)) continue;
    GeoPoint position;
    if (StopPosition(*db_, m.stop, &position)) DrawStopMarker(dc, transform, m.index, m.type, position);
  }
}

void RouteDrawer::DrawStopMarker(gdi::DeviceContext& dc, const MapTransform& transform, uint16_t index,
                                 uint8_t type, GeoPoint position) {
  if (!Contains(transform.VisibleArea(), position)) return;
  WindowPoint w;
  if (!ToWindow(transform, position, &w)) return;
  int x = w.x;
  const int y = w.y;
  const CTransparentPicture* picture =
      type == kMarkerStart ? pictures_.start : type == kMarkerVia ? pictures_.via : pictures_.end;
  const int width = kStopWidth;
  const int height = kStopHeight;
  // The end picture begins at the stop and extends to the right, the others are centred on it. A
  // start and an end on the same spot thus overlap by half a picture.
  const int left = type == kMarkerEnd ? x : x - width / 2;
  if (HasPicture(picture)) {
    gdi::DibView view;
    if (gdi::DibView::Parse(picture->dib, &view)) {
      CDibDraw::DrawPicture(&dc, *picture, left, y - height, width, height, 0, 0, view.width(), view.height());
    }
  }
  // Moves the number over the middle of the shifted end picture.
  if (type == kMarkerEnd) x += width / 2;

  char label[8];
  std::snprintf(label, sizeof label, "%hu", static_cast<unsigned short>(index + 1));
  const gdi::Size extent = dc.GetTextExtent(label);
  // The circle is sized to the longer side of the text. A 12 by 16 label gives r = 10: the circle
  // spans y - 28 to y - 8 and the text starts at y - 26, leaving 2 pixels above and below.
  const int r = std::max(extent.cx, extent.cy) / 2 + 2;
  const gdi::Pen old_pen = dc.SelectStockPen(gdi::BLACK_PEN);
  const gdi::Brush old_brush = dc.SelectObject(gdi::Brush::Solid(gdi::RGB(255, 255, 0)));
  const int old_mode = dc.SetBkMode(gdi::TRANSPARENT);
  dc.Ellipse(x - r, y - 2 * r - 8, x + r, y - 8);
  dc.TextOut(x - extent.cx / 2, y - 2 * r - 6, label);
  dc.SetBkMode(old_mode);
  dc.SelectObject(old_brush);
  dc.SelectObject(old_pen);
}

// Alternatives share the path's first and last stop, so `leg` counts only in the other modes. An
// index outside the work stops yields null, which callers must test; the pointers refer to the
// path's own list and hold only while it is unchanged.
void RouteDrawer::LegStops(uint16_t leg, const RouteStop** from, const RouteStop** to) const {
  const std::vector<RouteStop>& work = path_->workStops();
  uint16_t a = 0, b = 0;
  const int32_t type = path_->computedType();
  if (type == ROUTE_ONE_TO_MANY || type == ROUTE_MANY_TO_ONE) {
    a = path_->GetFirstStopIndex();
    b = path_->GetLastStopIndex();
  } else {
    path_->GetLegStops(leg, &a, &b);
  }
  *from = a < work.size() ? &work[a] : nullptr;
  *to = b < work.size() ? &work[b] : nullptr;
}

// `first_segment` and `last_segment` narrow the drawing to a part of the leg; 0 leaves that side
// open.
void RouteDrawer::DrawRouteLeg(gdi::DeviceContext& dc, const MapTransform& transform, uint16_t leg,
                               const gdi::Pen& pen, uint32_t first_segment, uint32_t last_segment) {
  if (leg >= path_->legs().size() && leg >= path_->GetLegCount()) return;
  const std::vector<uint32_t>& keys = path_->legNodes(leg);
  const RouteStop* from = nullptr;
  const RouteStop* to = nullptr;
  LegStops(leg, &from, &to);
  const uint8_t own = path_->FindMapIndex(db_->network_id());
  size_t n = keys.size();
  // A nonzero count in the view state cuts the leg to its first nodes; 0 or no entry means the
  // full leg.
  if (leg < state_->legNodeCounts.size() && state_->legNodeCounts[leg] != 0) {
    n = std::min<size_t>(n, state_->legNodeCounts[leg]);
  }

  // Both stops inside one segment, nothing between them.
  if (from && to && n < 2 && from->nodeId == 0 && to->nodeId == 0 && from->segmentId == to->segmentId) {
    if (OwnStop(*from)) DrawStopToStop(dc, transform, *from, *to, pen);
    return;
  }
  // The code below reads the first and the last key, so one must exist.
  if (n == 0) return;
  // A stop inside the segment that joins the first (last) two nodes runs
  // straight to the second (second last) node.
  const auto runs_along = [this](const RouteStop* stop, uint32_t a, uint32_t b) {
    if (stop == nullptr || stop->nodeId != 0 || !db_->IsValidSegmentId(stop->segmentId)) return false;
    const uint32_t n1 = db_->segments().GetNode1(stop->segmentId);
    const uint32_t n2 = db_->segments().GetNode2(stop->segmentId);
    return (n1 == a && n2 == b) || (n1 == b && n2 == a);
  };
  // With nodes 5, 8, 9 and the stop inside segment 5-8, s is 1: the stop is joined to 8 and the
  // loop begins with 8-9. With s = 0 the line would run back to 5 and then over the whole segment.
  // `e` does the same at the far end.
  const size_t s = n >= 2 && runs_along(from, KeyNode(keys[0]), KeyNode(keys[1])) ? 1 : 0;
  const size_t e = n >= 2 && runs_along(to, KeyNode(keys[n - 2]), KeyNode(keys[n - 1])) ? 1 : 0;

  if (from && from->nodeId == 0 && OwnStop(*from) && (first_segment == 0 || first_segment == from->segmentId)) {
    DrawStopToNode(dc, transform, *from, KeyNode(keys[s]), pen);
    // The wanted part lies wholly in the start stop's segment, so it is finished.
    if (first_segment != 0 && first_segment == last_segment) return;
  }
  bool drawing = first_segment == 0;
  // Step i covers the segment between keys i - 1 and i. With five keys and s = e = 1 it takes i =
  // 2 and 3, leaving the first and last segment to the stop stretches.
  for (size_t i = s + 1; i + e < n; ++i) {
    if (KeyNet(keys[i]) != KeyNet(keys[i - 1])) continue;  // a hyperlink jump
    if (KeyNet(keys[i]) != own) continue;                  // drawn by that network's document
    const uint32_t segment = path_->GetPathSegment(leg, static_cast<uint32_t>(i - 1));
    // Tested before drawing, while the last segment is tested after it, so both limits are
    // themselves drawn.
    if (segment == first_segment) drawing = true;
    if (drawing && segment != 0) {
      // Tells the painter the direction of travel for the arrows: 1 from the segment's first node
      // to its second, 2 the other way.
      const int way = db_->segments().GetNode1(segment) == KeyNode(keys[i - 1]) ? 1 : 2;
      painter_->DrawSegment(dc, transform, *db_, segment,
                            SegmentPainter::kLine | SegmentPainter::kNodeMarks | SegmentPainter::kArrows, pen, way);
    }
    if (last_segment != 0 && segment == last_segment) return;
    if (GetUiHooks().PollCancel()) return;
  }
  if (to && to->nodeId == 0 && OwnStop(*to) && (last_segment == 0 || last_segment == to->segmentId)) {
    DrawStopToNode(dc, transform, *to, KeyNode(keys[n - e - 1]), pen);
  }
}

namespace {

// Chain index of a stop on its segment's shape: 0 for the stretch from the
// first end node, else the position of its shape point.
size_t ChainIndex(const std::vector<uint32_t>& ids, uint32_t point) {
  if (point == 0) return 0;
  // The two ends are left out of the search, as only inner shape points can match; a point not
  // found counts as 0.
  for (size_t i = 1; i + 1 < ids.size(); ++i) {
    if (ids[i] == point) return i;
  }
  return 0;
}

}  // namespace

// `node` must be an end of the stop's segment: whatever is not its first node is taken for the
// second.
void RouteDrawer::DrawStopToNode(gdi::DeviceContext& dc, const MapTransform& transform, const RouteStop& stop,
                                 uint32_t node, const gdi::Pen& pen) {
  std::vector<GeoPoint> shape;
  std::vector<uint32_t> ids;
  if (!SegmentShape(*db_, stop.segmentId, &shape, &ids)) return;
  const size_t at = ChainIndex(ids, stop.pointId);
  std::vector<GeoPoint> part;
  // Both parts include the stop's own point. With five shape points and the stop at 2, the first
  // node gets points 0 to 2 and the second 2 to 4.
  if (node == db_->segments().GetNode1(stop.segmentId)) {
    part.assign(shape.begin(), shape.begin() + static_cast<std::ptrdiff_t>(at) + 1);
  } else {
    part.assign(shape.begin() + static_cast<std::ptrdiff_t>(at), shape.end());
  }
  const gdi::Pen old = dc.SelectObject(pen);
  DrawGeoPolyline(dc, transform, part);
  dc.SelectObject(old);
  DrawStopMark(dc, transform, shape[at]);
}

void RouteDrawer::DrawStopToStop(gdi::DeviceContext& dc, const MapTransform& transform, const RouteStop& a,
                                 const RouteStop& b, const gdi::Pen& pen) {
  std::vector<GeoPoint> shape;
  std::vector<uint32_t> ids;
  if (!SegmentShape(*db_, a.segmentId, &shape, &ids)) return;
  const size_t ia = ChainIndex(ids, a.pointId);
  const size_t ib = ChainIndex(ids, b.pointId);
  // The stops may lie in either order along the shape, but the range must ascend: indexes 4 and 2
  // give points 2 to 4.
  const size_t lo = std::min(ia, ib);
  const size_t hi = std::max(ia, ib);
  // Both marks are drawn outside the pen selection, so their outline has the pen the caller left
  // in the device context, not the route's.
  DrawStopMark(dc, transform, shape[ia]);
  const gdi::Pen old = dc.SelectObject(pen);
  DrawGeoPolyline(dc, transform, std::vector<GeoPoint>(shape.begin() + static_cast<std::ptrdiff_t>(lo),
                                                       shape.begin() + static_cast<std::ptrdiff_t>(hi) + 1));
  dc.SelectObject(old);
  DrawStopMark(dc, transform, shape[ib]);
}

void RouteDrawer::DrawStopMark(gdi::DeviceContext& dc, const MapTransform& transform, GeoPoint position) {
  WindowPoint w;
  if (!ToWindow(transform, position, &w)) return;
  // The null brush keeps the square hollow, so the line and map under it stay visible. The + 1
  // makes up for the right and bottom edges that GDI leaves out, giving 7 pixels centred on the
  // stop.
  const gdi::Brush old = dc.SelectStockBrush(gdi::NULL_BRUSH);
  dc.Rectangle(w.x - kStopMarkHalf, w.y - kStopMarkHalf, w.x + kStopMarkHalf + 1, w.y + kStopMarkHalf + 1);
  dc.SelectObject(old);
}

}  // namespace tebin
