// The legs of a computed route, built from the labels: each leg's nodes,
// slots and times along its path, its length with the approaches from and
// to the stops' points, and the lengths and times by road level.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "netdb/db/net_db.h"
#include "netdb/measure/measures.h"
#include "route/engine/path.h"
#include "route/engine/path_clamp.h"

namespace tebin {

int CPath::BuildLeg(uint16_t index, uint16_t si, uint16_t ti, uint16_t arrival_entry, bool over_far) {
  LegStops ends;
  ends.from = work_stops_[si];
  ends.to = work_stops_[ti];
  if (ti < stop_ends_.size()) ends.toEnds = stop_ends_[ti];
  ends.fromNet = FindMapIndex(ends.from.networkId);
  ends.toNet = FindMapIndex(ends.to.networkId);
  if (ends.fromNet == kNoNetworkIndex || ends.toNet == kNoNetworkIndex) return PATH_NO_NETWORK;
  RouteLeg& leg = legs_[index];
  leg.nodeCount = leg.legLength = 0;
  leg.startApproachLength = leg.endApproachLength = leg.startApproachTime = leg.endApproachTime = 0;
  leg.startOverlap = leg.endOverlap = 0;
  legs_built_ = std::max<uint16_t>(legs_built_, static_cast<uint16_t>(index + 1));
  try {
    if (StopsInOrderOnSegment(ends.from, ends.to)) {
      BuildLegOnOneSegment(index, ends, arrival_entry);
      return PATH_OK;
    }
    return BuildLegAlongPath(index, ends, arrival_entry, over_far);
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
}

// Both stops on one segment in driving order: the leg is the stretch
// between their points, with no node of the search in between.
void CPath::BuildLegOnOneSegment(uint16_t index, const LegStops& e, uint16_t arrival_entry) {
  const RouteStop& s = e.from;
  const RouteStop& t = e.to;
  RouteLeg& leg = legs_[index];
  uint32_t length = 0, time = 0;
  MeasureBetweenPoints(NetOf(e.fromNet), s.segmentId, s.pointId, t.pointId, &length, &time, Speeds());
  leg.nodeCount = 1;
  leg.legLength = length;
  leg_nodes_[index].assign(1, NodeKey(t.arrivalNode, e.toNet));
  leg_slots_[index].assign(1, static_cast<uint8_t>(LabelSlot(LabelOf(e.toNet, t.arrivalNode))));
  leg_times_[index].assign(1, static_cast<int32_t>(time));
  legs_[arrival_entry].arrivalClock = clock_time_ + time;
  const int level = LevelOf(e.fromNet, s.segmentId);
  length_by_level_[level] += length;
  time_by_level_[level] += time;
  route_length_ += leg.legLength;
}

int CPath::BuildLegAlongPath(uint16_t index, const LegStops& e, uint16_t arrival_entry, bool over_far) {
  const uint32_t target_key = NodeKey(e.to.arrivalNode, e.toNet);
  const uint32_t walk_to = over_far ? NodeKey(e.toEnds.far, e.toNet) : target_key;
  std::vector<uint32_t> keys;
  std::vector<uint8_t> key_slots;
  if (!WalkPath(NodeKey(e.from.departureNode, e.fromNet), walk_to, &keys, &key_slots)) return PATH_NO_PATH;
  std::vector<int64_t> values(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) values[i] = TimeValue(keys[i]);
  if (over_far) {
    // The path ends over the target's segment from its far end, at the
    // stop's point: nothing runs on beyond it.
    keys.push_back(target_key);
    key_slots.push_back(e.toEnds.nearSlot);
    values.push_back(values.back() + e.toEnds.farTime);
  }
  RouteLeg& leg = legs_[index];
  leg.nodeCount = static_cast<uint32_t>(keys.size());
  const LegOverlaps o = MeasureLegOverlaps(&leg, e, keys, values);
  const int64_t target_time = values.back() - o.startOffset - o.endOffset;
  legs_[arrival_entry].arrivalClock = ClampU32(static_cast<int64_t>(clock_time_) + target_time);

  leg_nodes_[index] = keys;
  leg_slots_[index] = key_slots;
  std::vector<int32_t>& times = leg_times_[index];
  times.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) times[i] = static_cast<int32_t>(values[i] - o.startOffset);

  leg.legLength = ClampU32(AddPathSegments(keys, key_slots, values, leg, o));
  AddStopApproaches(&leg, e, o);
  leg.legLength += leg.startApproachLength + leg.endApproachLength;
  legs_[arrival_entry].arrivalClock += leg.startApproachTime + leg.endApproachTime;
  route_length_ += leg.legLength;
  MarkDrivenNetworks(keys);
  return PATH_OK;
}

// A path whose second node (or last but one) lies on the stop's own
// segment runs over the stop's point: the leg starts (or ends) at the point
// instead, and the part of the segment the path covered is the overlap.
// Otherwise the leg's times count from the departure node, which the search
// reached from the point (the start approach is added on its own).
CPath::LegOverlaps CPath::MeasureLegOverlaps(RouteLeg* leg, const LegStops& e, const std::vector<uint32_t>& keys,
                                             const std::vector<int64_t>& values) {
  const RouteStop& s = e.from;
  const RouteStop& t = e.to;
  const LevelSpeeds speeds = Speeds();
  const size_t k = keys.size();
  const uint32_t before = k >= 2 ? keys[k - 2] : keys[0];
  LegOverlaps o;
  o.atStart = k >= 2 && KeyNet(keys[1]) == e.fromNet && StopOnSegmentAtNode(s, KeyNode(keys[1]));
  if (o.atStart) {
    uint32_t pl = 0, pt = 0;
    MeasureNodeToPoint(NetOf(e.fromNet), s.segmentId, s.pointId, KeyNode(keys[1]), &pl, &pt, speeds);
    o.startOffset = values[1] - pt;
    leg->startOverlap = ClampU32(static_cast<int64_t>(PathOf(e.fromNet).graph_->Length(s.segmentId)) - pl);
  } else {
    o.startOffset = values[0];
  }
  o.atEnd = k >= 2 && KeyNet(before) == e.toNet && StopOnSegmentAtNode(t, KeyNode(before));
  if (o.atEnd) {
    uint32_t pl = 0, pt = 0;
    MeasureNodeToPoint(NetOf(e.toNet), t.segmentId, t.pointId, KeyNode(before), &pl, &pt, speeds);
    o.endOffset = values[k - 1] - values[k - 2] - pt;
    leg->endOverlap = ClampU32(static_cast<int64_t>(PathOf(e.toNet).graph_->Length(t.segmentId)) - pl);
  }
  return o;
}

// Adds the path's segments to the lengths and times by road level; the
// leg's length without the approaches. The times are those of the leg's
// rows: the first and last segments lose what the path spent beyond the
// stops' points (a whole segment's time made Statistiche's total differ from
// the itinerary's).
int64_t CPath::AddPathSegments(const std::vector<uint32_t>& keys, const std::vector<uint8_t>& key_slots,
                               const std::vector<int64_t>& values, const RouteLeg& leg, const LegOverlaps& o) {
  const size_t k = keys.size();
  int64_t length = 0;
  int last_level = -1;
  for (size_t i = k - 1; i >= 1; --i) {
    const int slot = key_slots[i];
    if (slot >= kNodeSlots) continue;  // a hyperlink adds nothing
    const uint32_t net = KeyNet(keys[i]);
    const RoadGraph& g = *PathOf(net).graph_;
    const uint32_t seg = g.Slots(KeyNode(keys[i]))[slot];
    int64_t seg_length = g.Length(seg);
    if (i == k - 1) seg_length -= leg.endOverlap;
    const int level = LevelOf(net, seg);
    length += seg_length;
    length_by_level_[level] = ClampU32(static_cast<int64_t>(length_by_level_[level]) + seg_length);
    int64_t dt = values[i] - values[i - 1];
    if (i == 1) dt -= o.startOffset - values[0];
    if (i == k - 1) dt -= o.endOffset;
    time_by_level_[level] = ClampU32(static_cast<int64_t>(time_by_level_[level]) + dt);
    last_level = level;
  }
  length -= leg.startOverlap;
  if (last_level >= 0) {
    length_by_level_[last_level] =
        ClampU32(static_cast<int64_t>(length_by_level_[last_level]) - static_cast<int64_t>(leg.startOverlap));
  }
  return length;
}

// Approaches from and to the stops' points, where the path does not
// already run over them.
void CPath::AddStopApproaches(RouteLeg* leg, const LegStops& e, const LegOverlaps& o) {
  if (e.from.nodeId == 0 && !o.atStart) {
    AddApproach(e.from, e.fromNet, e.from.departureNode, &leg->startApproachLength, &leg->startApproachTime);
  }
  if (e.to.nodeId == 0 && !o.atEnd) {
    AddApproach(e.to, e.toNet, e.to.arrivalNode, &leg->endApproachLength, &leg->endApproachTime);
  }
}

// The stretch between a stop's point and `node` on the stop's segment,
// added to its road level.
void CPath::AddApproach(const RouteStop& stop, uint8_t net, uint32_t node, uint32_t* length, uint32_t* time) {
  MeasureNodeToPoint(NetOf(net), stop.segmentId, stop.pointId, node, length, time, Speeds());
  const int level = LevelOf(net, stop.segmentId);
  length_by_level_[level] += *length;
  time_by_level_[level] += *time;
}

}  // namespace tebin
