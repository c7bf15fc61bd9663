#include "view/dispatch/segment_pick.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/db/read_check.h"
#include "view/dispatch/pick_radius.h"
#include "view/overlay/symbol_scale.h"
#include "netdb/spatial/nearest.h"
#include "view/styles/road_style_table.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

WindowPoint WindowOf(const MapTransform& transform, int32_t lon, int32_t lat) {
  WindowPoint p;
  ClampedWindowPoint(transform, lon, lat, &p);
  return p;
}

void MovePosition(NodeRecord* node, const SegPointRecord& point) {
  node->longitude = point.longitude;
  node->latitude = point.latitude;
}

double Distance(int32_t lon, int32_t lat, const NodeRecord& node) {
  return std::hypot(static_cast<double>(node.longitude) - lon, static_cast<double>(node.latitude) - lat);
}

std::string CodeText(const char (&code)[4]) { return std::string(code, strnlen(code, sizeof code)); }

void Append(std::string* text, const std::string& part) {
  if (part.empty()) return;
  if (!text->empty()) *text += ",";
  *text += part;
}

}  // namespace

int LevelCutAt(const RoadStyleTable& styles, double zoom) { return styles.LevelCut(styles.ScaleClass(zoom)); }

uint32_t SegmentPicker::FindStopSegment(int32_t lon, int32_t lat, uint32_t* point, uint8_t vehicle_class) {
  uint32_t segment = 0;
  ScopedSearchRadius radius(db_, *radii_, radii_->SegmentSearchRadius());
  if (FindNearestSegment(*db_, lon, lat, &segment, point, false, 0, nullptr, cache_, vehicle_class) != 0) return 0;
  return segment;
}

uint32_t SegmentPicker::PickSegment(int32_t lon, int32_t lat, const MapTransform& transform, PickedSegment* out,
                                    bool whole, int level_cut) {
  WaitCursor wait;
  out->info.whole_segment = whole ? 1 : 0;
  uint32_t segment = 0;
  uint32_t point = 0;
  SnapResult snap;
  // A road near the click that could not be read may be the one clicked:
  // nothing is picked rather than the nearest of those that could.
  const NetworkReadCheck reads(*db_);
  {
    ScopedSearchRadius radius(db_, *radii_, radii_->SegmentSearchRadius());
    if (FindNearestSegment(*db_, lon, lat, &segment, &point, false, level_cut, &snap, cache_) != 0 ||
        TellFailedReads(reads))
      return 0;
  }
  if (segment == 0) return 0;
  if (GetSegmentInfo(*db_, segment, &out->info) != 0) {
    TellFailedReads(reads);
    return 0;
  }
  out->info.whole_segment = whole ? 1 : 0;
  out->info.picked_point = point;

  NodeRecord& first = out->info.node1;
  NodeRecord& second = out->info.node2;
  std::vector<SegPointRecord> points;
  db_->GetSegmentPoints(segment, &points);
  if (TellFailedReads(reads)) return 0;
  if (points.empty() || whole) {
    out->piece_start = WindowOf(transform, first.longitude, first.latitude);
    out->piece_end = WindowOf(transform, second.longitude, second.latitude);
  } else if (point != 0) {
    size_t k = 0;
    while (k < points.size() && points[k].id != point) ++k;
    if (k == points.size()) k = 0;  // a chain that changed under us: its first stretch
    MovePosition(&first, points[k]);
    out->piece_start = WindowOf(transform, first.longitude, first.latitude);
    if (k + 1 < points.size()) MovePosition(&second, points[k + 1]);
    out->piece_end = WindowOf(transform, second.longitude, second.latitude);
  } else {
    out->piece_start = WindowOf(transform, first.longitude, first.latitude);
    MovePosition(&second, points.front());
    out->piece_end = WindowOf(transform, second.longitude, second.latitude);
  }
  out->foot_point = GeoPoint{static_cast<int32_t>(snap.lon), static_cast<int32_t>(snap.lat)};
  out->foot_distance = static_cast<int32_t>(snap.distance);
  return segment;
}

std::string SegmentPicker::MapTipText(int32_t lon, int32_t lat, int level_cut) {
  uint32_t segment = 0;
  {
    ScopedSearchRadius radius(db_, *radii_, radii_->SegmentSearchRadius());
    if (FindNearestSegment(*db_, lon, lat, &segment, nullptr, false, level_cut, nullptr, cache_) != 0) return {};
  }
  if (segment == 0) return {};
  SegmentRecord seg;
  NodeRecord node1, node2;
  if (db_->GetSegment(segment, &seg) != 0 || db_->GetNode(seg.node1, &node1) != 0 ||
      db_->GetNode(seg.node2, &node2) != 0)
    return {};

  // A node close to the position names the place better than the segment.
  const double reach = radii_->RadiusAtScale(radii_->ranges().pickRadius, false);
  uint32_t street = 0;
  ZoneRef zone = 0;
  if (Distance(lon, lat, node1) < reach) {
    street = node1.street_id;
    zone = node1.up_zone;
  }
  if (street == 0 && zone == 0 && Distance(lon, lat, node2) < reach) {
    street = node2.street_id;
    zone = node2.up_zone;
  }
  if (street == 0 && zone == 0) {
    street = seg.street_id;
    zone = seg.up_zone;
  }

  std::string text;
  StreetRecord street_record;
  if (street != 0 && db_->GetStreet(street, &street_record) == 0) Append(&text, street_record.name);
  if (ZoneRefType(zone) == ZONE_NONE || ZoneRefType(zone) > ZONE_NATION) return text;

  ZoneChain chain;
  db_->ResolveZones(static_cast<int>(ZoneRefType(zone)), ZoneRefId(zone), 6, &chain);
  if (BoroughRecord r; chain.borough != 0 && db_->GetBorough(chain.borough, &r) == 0) Append(&text, r.name);
  if (TownRecord r; chain.town != 0 && db_->GetTown(chain.town, &r) == 0) Append(&text, r.name);
  if (ShireRecord r; chain.shire != 0 && db_->GetShire(chain.shire, &r) == 0) Append(&text, r.name);
  if (CountyRecord r; chain.county != 0 && db_->GetCounty(chain.county, &r) == 0) Append(&text, r.name);
  if (StateRecord r; chain.state != 0 && db_->GetState(chain.state, &r) == 0) Append(&text, CodeText(r.code));
  if (NationRecord r; chain.nation != 0 && db_->GetNation(chain.nation, &r) == 0) Append(&text, CodeText(r.code));
  return text;
}

}  // namespace tebin
