#include "view/route_draw/segment_painter.h"

#include <algorithm>

#include "netdb/db/net_db.h"
#include "view/overlay/symbol_scale.h"

namespace tebin {

bool SegmentShape(CNetDB& db, uint32_t segment, std::vector<GeoPoint>* shape, std::vector<uint32_t>* point_ids) {
  shape->clear();
  if (point_ids) point_ids->clear();
  if (!db.IsValidSegmentId(segment)) return false;
  const uint32_t n1 = db.segments().GetNode1(segment);
  const uint32_t n2 = db.segments().GetNode2(segment);
  std::vector<SegPointRecord> points;
  if (!db.GetSegmentPoints(segment, &points)) return false;
  shape->push_back({db.nodes().GetLongitude(n1), db.nodes().GetLatitude(n1)});
  if (point_ids) point_ids->push_back(0);
  for (const SegPointRecord& p : points) {
    shape->push_back({p.longitude, p.latitude});
    if (point_ids) point_ids->push_back(p.id);
  }
  shape->push_back({db.nodes().GetLongitude(n2), db.nodes().GetLatitude(n2)});
  if (point_ids) point_ids->push_back(0);
  return true;
}

WindowPoint ClampWindowPoint(WindowPoint p) {
  p.x = std::clamp(p.x, -kWindowClamp, kWindowClamp);
  p.y = std::clamp(p.y, -kWindowClamp, kWindowClamp);
  return p;
}

bool ToWindow(const MapTransform& transform, GeoPoint position, WindowPoint* out) {
  if (!transform.GeoToWindow(position.lon, position.lat, out)) return false;
  *out = ClampWindowPoint(*out);
  return true;
}

void DrawGeoPolyline(gdi::DeviceContext& dc, const MapTransform& transform, const std::vector<GeoPoint>& points) {
  std::vector<gdi::Point> window;
  window.reserve(points.size());
  for (const GeoPoint& p : points) {
    WindowPoint w;
    if (ToWindow(transform, p, &w)) window.push_back({w.x, w.y});
  }
  if (window.size() >= 2) dc.Polyline(window.data(), static_cast<int>(window.size()));
}

void PlainSegmentPainter::DrawSegment(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& db,
                                      uint32_t segment, int flags, const gdi::Pen& pen, int /*way_override*/) {
  if ((flags & kLine) == 0) return;
  std::vector<GeoPoint> shape;
  if (!SegmentShape(db, segment, &shape, nullptr)) return;
  const gdi::Pen old = dc.SelectObject(pen);
  DrawGeoPolyline(dc, transform, shape);
  dc.SelectObject(old);
}

}  // namespace tebin
