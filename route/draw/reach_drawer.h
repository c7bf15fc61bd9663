// The reachability layer, drawn in place of a route after a reachability
// calculation: the reached segments coloured by time band, the band
// polygons (band 0 last, above the others) and the start picture.
#pragma once

#include <array>
#include <cstdint>

#include "route/engine/reach_outlines.h"
#include "route/engine/route_params.h"
#include "tebin/gdi/device_context.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class CNetDB;
class CPath;
class CTransparentPicture;
class OverlayMessages;
class SegmentPainter;

class ReachDrawer {
 public:
  static constexpr int kPictureSize = 40;
  // A band polygon with more points is not drawn (message 63402).
  static constexpr size_t kMaxPolygonPoints = 1u << 20;

  // All must outlive the drawer; `messages` receives what is to be shown
  // after the pass.
  ReachDrawer(CPath* path, CNetDB* network, const RouteSettings* settings, const ReachOutlines* outlines,
              OverlayMessages* messages);

  void SetPicture(const CTransparentPicture* picture) { picture_ = picture; }
  void SetSegmentPainter(SegmentPainter* painter) { painter_ = painter; }

  void Draw(gdi::DeviceContext& dc, const MapTransform& transform);

  // The colour set of the bands: 0 for a pure time criterion, else 1.
  int ColourSet() const;

 private:
  void DrawSegments(gdi::DeviceContext& dc, const MapTransform& transform, const std::array<gdi::Pen, 5>& pens);
  void DrawPolygons(gdi::DeviceContext& dc, const MapTransform& transform, const std::array<gdi::Pen, 5>& pens);
  void DrawStartPicture(gdi::DeviceContext& dc, const MapTransform& transform);

  CPath* path_;
  CNetDB* db_;
  const RouteSettings* settings_;
  const ReachOutlines* outlines_;
  OverlayMessages* messages_;
  const CTransparentPicture* picture_ = nullptr;
  SegmentPainter* painter_ = nullptr;
};

}  // namespace tebin
