// Picking on the road network at a map position: the segment under a
// route-tool click, the segment with its picked stretch for the segment
// tools, the level cut of the drawing zoom and the map tool tip.
//
//   SegmentPicker picker(&net, &radii);
//   PickedSegment picked;
//   if (picker.PickSegment(lon, lat, view_transform, &picked, shift, 0) != 0) ...
//
// Every pick searches with its own radius and leaves the network with the
// standing radius (pick_radius.h). A pick that finds nothing returns 0 and
// changes nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/geo/geo_point.h"
#include "netdb/spatial/segment_info.h"
#include "view/viewport/map_transform.h"

namespace tebin {

class CNetDB;
class PickRadii;
class SpatialCache;
class RoadStyleTable;

// A segment read by a pick with the stretch it stands for. After a
// stretch pick the two node records of `info` carry the stretch's ends.
struct PickedSegment {
  SegmentInfo info;
  WindowPoint piece_start;  // window points of the stretch's ends (clamped)
  WindowPoint piece_end;
  GeoPoint foot_point;  // the point of the segment nearest to the pick
  int32_t foot_distance = 0;

  uint32_t segment_id() const { return info.segment.id; }
  uint32_t picked_point() const { return info.picked_point; }
  bool whole() const { return info.whole_segment != 0; }
  // Same segment and same stretch.
  bool SameStretch(const PickedSegment& other) const {
    return segment_id() == other.segment_id() && picked_point() == other.picked_point();
  }
};

// The level cut of a drawing zoom: the lowest road level drawn at that
// zoom's scale class (0: all levels).
int LevelCutAt(const RoadStyleTable& styles, double zoom);

class SegmentPicker {
 public:
  // `db` and `radii` must outlive the picker; `cache` (may be null) keeps
  // what a pick read for the next one.
  SegmentPicker(CNetDB* db, const PickRadii* radii, SpatialCache* cache = nullptr)
      : db_(db), radii_(radii), cache_(cache) {}

  // The segment nearest to a route-tool click over every road level among
  // those that admit the route's vehicle class, with the shape point that
  // starts its nearest stretch; 0 when none is in reach of the segment
  // search radius.
  uint32_t FindStopSegment(int32_t lon, int32_t lat, uint32_t* point, uint8_t vehicle_class = 0);

  // Fills `out` with the nearest segment above `level_cut`, its stretch
  // (the whole segment with `whole`) and the foot point; returns the
  // segment id, 0 when none is in reach (then `out` keeps only `whole`).
  uint32_t PickSegment(int32_t lon, int32_t lat, const MapTransform& transform, PickedSegment* out, bool whole,
                       int level_cut);

  // "street,locality,town,province,region,state code,nation code" of the
  // road under a position, parts absent left out; empty when no road is
  // in reach.
  std::string MapTipText(int32_t lon, int32_t lat, int level_cut);

 private:
  CNetDB* db_;
  const PickRadii* radii_;
  SpatialCache* cache_;
};

}  // namespace tebin
