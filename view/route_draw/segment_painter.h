// Drawing of network segments in window coordinates, shared by the route,
// reachability and hyperlink layers: the clamped window point of a position,
// a segment's shape and a segment painter the network overlay can replace.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/geo/geo_point.h"
#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class CNetDB;

// The shape of a segment from its first end node to its second, in chain
// order; false when the segment cannot be read.
bool SegmentShape(CNetDB& db, uint32_t segment, std::vector<GeoPoint>* shape, std::vector<uint32_t>* point_ids);

WindowPoint ClampWindowPoint(WindowPoint p);
// The window point of a position, clamped; false without a projection.
bool ToWindow(const MapTransform& transform, GeoPoint position, WindowPoint* out);

// Draws one segment of the network: the network overlay's segment drawing
// (line, node marks, arrows by the flags, the way override giving the travel
// direction). The plain painter below draws the line only.
class SegmentPainter {
 public:
  enum Flags : int { kLine = 0x01, kNodeMarks = 0x02, kArrows = 0x04 };
  virtual ~SegmentPainter() = default;
  virtual void DrawSegment(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& db, uint32_t segment,
                           int flags, const gdi::Pen& pen, int way_override) = 0;
};

class PlainSegmentPainter : public SegmentPainter {
 public:
  void DrawSegment(gdi::DeviceContext& dc, const MapTransform& transform, CNetDB& db, uint32_t segment, int flags,
                   const gdi::Pen& pen, int way_override) override;
};

// Draws a polyline of positions in the current pen.
void DrawGeoPolyline(gdi::DeviceContext& dc, const MapTransform& transform, const std::vector<GeoPoint>& points);

}  // namespace tebin
