// The read side of a calculated route: which stops a leg joins, the length
// and arrival of the displayed route, and the itinerary rows.
#include <new>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "foundation/geo/geometry.h"
#include "netdb/measure/measures.h"

namespace tebin {

uint16_t CPath::GetLegCount() const {
  switch (computed_type_) {
    case ROUTE_POINT_TO_POINT:
    case ROUTE_CIRCUIT:
      return static_cast<uint16_t>(work_count_ + 1);
    case ROUTE_ONE_TO_MANY:
    case ROUTE_MANY_TO_ONE:
      return work_count_;
    default:
      return 0;
  }
}

uint16_t CPath::GetStopCount() const {
  return static_cast<uint16_t>(computed_type_ == ROUTE_POINT_TO_POINT ? work_count_ + 2 : work_count_ + 1);
}

void CPath::GetLegStops(uint16_t n, uint16_t* from, uint16_t* to) const {
  const auto order = [this](size_t i) -> uint16_t { return i < visit_order_.size() ? visit_order_[i] : 0; };
  switch (computed_type_) {
    case ROUTE_POINT_TO_POINT:
      *from = n;
      *to = static_cast<uint16_t>(n + 1);
      break;
    case ROUTE_CIRCUIT:
      *from = order(n);
      *to = n >= work_count_ ? order(0) : order(n + 1);
      break;
    case ROUTE_ONE_TO_MANY:
      *from = 0;
      *to = static_cast<uint16_t>(order(n) + 1);
      break;
    case ROUTE_MANY_TO_ONE:
      *from = static_cast<uint16_t>(order(n) + 1);
      *to = 0;
      break;
    default:
      break;
  }
}

uint16_t CPath::MapStopIndex(uint16_t n) const {
  if (computed_type_ == ROUTE_ONE_TO_MANY || computed_type_ == ROUTE_MANY_TO_ONE) {
    return n < visit_order_.size() ? visit_order_[n] : 0;
  }
  return n;
}

uint16_t CPath::GetFirstStopIndex() const {
  const auto order = [this](size_t i) -> uint16_t { return i < visit_order_.size() ? visit_order_[i] : 0; };
  switch (computed_type_) {
    case ROUTE_CIRCUIT:
      return order(0);
    case ROUTE_MANY_TO_ONE:
      return static_cast<uint16_t>(order(shown_alternative_) + 1);
    default:
      return 0;
  }
}

uint16_t CPath::GetLastStopIndex() const {
  const auto order = [this](size_t i) -> uint16_t { return i < visit_order_.size() ? visit_order_[i] : 0; };
  switch (computed_type_) {
    case ROUTE_CIRCUIT:
      return order(0);
    case ROUTE_ONE_TO_MANY:
      return static_cast<uint16_t>(order(shown_alternative_) + 1);
    case ROUTE_MANY_TO_ONE:
      return 0;
    default:
      return static_cast<uint16_t>(work_count_ + 1);
  }
}

uint32_t CPath::GetRouteLength() const {
  if (computed_type_ == ROUTE_ONE_TO_MANY || computed_type_ == ROUTE_MANY_TO_ONE) {
    return shown_alternative_ < legs_.size() ? legs_[shown_alternative_].legLength : 0;
  }
  return route_length_;
}

uint32_t CPath::GetArrivalTime() const {
  if (legs_.empty()) return 0;
  if (computed_type_ == ROUTE_ONE_TO_MANY || computed_type_ == ROUTE_MANY_TO_ONE) {
    return shown_alternative_ < legs_.size() ? legs_[shown_alternative_].arrivalClock : 0;
  }
  return legs_[0].arrivalClock;
}

uint32_t CPath::GetPathSegment(uint16_t leg, uint32_t i) const {
  if (leg >= leg_nodes_.size() || i + 1 >= leg_nodes_[leg].size()) return 0;
  const uint32_t key = leg_nodes_[leg][i + 1];
  const int slot = leg_slots_[leg][i + 1];
  if (slot >= kNodeSlots || KeyNet(key) >= networks_.size()) return 0;
  const RoadGraph* g = networks_[KeyNet(key)].path->graph_.get();
  if (g == nullptr || !g->IsNode(KeyNode(key))) return 0;
  return g->Slots(KeyNode(key))[slot];
}

// Lists the rows of a calculated route leg by leg, keeping the running
// time (seconds), length (metres) and cost of the rows.
class ItineraryBuilder {
 public:
  ItineraryBuilder(CPath& path, std::vector<RouteStep>* rows)
      : path_(path), vehicle_(path.CurrentVehicle()), rows_(rows) {}

  // False when the leg's stops or lists are missing: the listing ends there.
  bool AddLeg(uint16_t index, std::vector<uint32_t>* first_rows);

 private:
  // The node lists of one leg and the part of them that gets rows.
  struct LegWalk {
    CPath::LegStops stops;
    uint16_t lists = 0;  // index of the leg's node, time and slot lists
    uint32_t count = 0;  // nodes of the path
    size_t first = 0;    // 1 when the path runs over the start stop's point
    size_t last = 0;     // count - 1 when it runs over the target stop's point
    bool endJoined = false;
  };

  void AddStopRow(const RouteStop& stop, uint32_t node, uint8_t net);
  void AddRow(RouteStep* row, CNetDB& db, uint32_t node, uint8_t net);
  void AddCost(CNetDB& db, uint32_t seg, uint32_t length);
  void AddOneSegmentLeg(const CPath::LegStops& e, uint16_t lists, uint16_t index);
  void AddPathLeg(const CPath::LegStops& e, uint16_t lists, uint16_t index);
  double AddStartStretch(LegWalk* walk);
  uint32_t AddNodeRows(const LegWalk& walk, double arriving_heading);
  void AddEndStretch(const LegWalk& walk, uint32_t time_at_last);

  CPath& path_;
  const Vehicle& vehicle_;
  std::vector<RouteStep>* rows_;
  uint32_t h_ = 0;
  uint32_t l_ = 0;
  float c_ = 0;
};

bool ItineraryBuilder::AddLeg(uint16_t index, std::vector<uint32_t>* first_rows) {
  const std::vector<RouteStop>& stops = path_.work_stops_;
  uint16_t from_i = 0, to_i = 0;
  path_.GetLegStops(index, &from_i, &to_i);
  const uint16_t lists = path_.MapStopIndex(index);
  if (from_i >= stops.size() || to_i >= stops.size() || lists >= path_.leg_nodes_.size() ||
      index >= path_.legs_.size()) {
    return false;
  }
  CPath::LegStops e;
  e.from = stops[from_i];
  e.to = stops[to_i];
  e.fromNet = path_.FindMapIndex(e.from.networkId);
  e.toNet = path_.FindMapIndex(e.to.networkId);
  if (e.fromNet == kNoNetworkIndex || e.toNet == kNoNetworkIndex) return false;
  first_rows->push_back(static_cast<uint32_t>(rows_->size()));

  // Start row, with the stop time of the working stop numbered as the leg.
  if (lists < stops.size()) h_ += stops[lists].stopHours * 3600u + stops[lists].stopMinutes * 60u;
  AddStopRow(e.from, e.from.departureNode, e.fromNet);
  if (path_.StopsInOrderOnSegment(e.from, e.to)) {
    AddOneSegmentLeg(e, lists, index);
  } else {
    AddPathLeg(e, lists, index);
  }
  AddStopRow(e.to, e.to.arrivalNode, e.toNet);
  return true;
}

void ItineraryBuilder::AddStopRow(const RouteStop& stop, uint32_t node, uint8_t net) {
  RouteStep row;
  row.stepTime = h_;
  row.stepSegment = stop.segmentId;
  AddRow(&row, path_.NetOf(net), node, net);
}

// Completes a row at `node` with the running length and cost and lists it.
void ItineraryBuilder::AddRow(RouteStep* row, CNetDB& db, uint32_t node, uint8_t net) {
  row->stepLength = l_;
  row->stepCost = c_;
  row->stepZone = db.nodes().GetUpZone(node);
  row->stepStreet = db.nodes().GetStreetId(node);
  row->stepNetwork = net;
  rows_->push_back(*row);
}

// The cost of `length` metres of the segment, at the toll rate on a toll
// street.
void ItineraryBuilder::AddCost(CNetDB& db, uint32_t seg, uint32_t length) {
  const uint32_t street = db.segments().GetStreetId(seg);
  const bool toll = street != 0 && db.streets().GetType(street) == kTollStreetType;
  const float rate = static_cast<float>(toll ? vehicle_.TollCostPerKm : vehicle_.CostPerKm);
  c_ += rate * static_cast<float>(length) * 0.001f;
}

void ItineraryBuilder::AddOneSegmentLeg(const CPath::LegStops& e, uint16_t lists, uint16_t index) {
  const std::vector<int32_t>& times = path_.leg_times_[lists];
  const uint32_t length = path_.legs_[index].legLength;
  h_ += times.empty() ? 0 : static_cast<uint32_t>(times[0]);
  l_ += length;
  AddCost(path_.NetOf(e.fromNet), e.from.segmentId, length);
}

void ItineraryBuilder::AddPathLeg(const CPath::LegStops& e, uint16_t lists, uint16_t index) {
  const std::vector<uint32_t>& nodes = path_.leg_nodes_[lists];
  LegWalk walk;
  walk.stops = e;
  walk.lists = lists;
  const uint32_t node_count = path_.legs_[index].nodeCount;
  walk.count = node_count < nodes.size() ? node_count : static_cast<uint32_t>(nodes.size());
  const double arriving_heading = AddStartStretch(&walk);
  walk.endJoined = walk.count >= 2 && KeyNet(nodes[walk.count - 2]) == e.toNet &&
                   path_.StopOnSegmentAtNode(e.to, KeyNode(nodes[walk.count - 2]));
  walk.last = walk.endJoined ? walk.count - 1 : walk.count;
  const uint32_t time_at_last = AddNodeRows(walk, arriving_heading);
  AddEndStretch(walk, time_at_last);
}

// The stretch from the start stop's point: the rest of its segment when the
// path runs over the point, else the approach. The heading arriving at the
// first listed node.
double ItineraryBuilder::AddStartStretch(LegWalk* walk) {
  const CPath::LegStops& e = walk->stops;
  const std::vector<uint32_t>& nodes = path_.leg_nodes_[walk->lists];
  const RouteLeg& leg = path_.legs_[walk->lists];
  uint32_t stretch;
  if (walk->count >= 2 && KeyNet(nodes[1]) == e.fromNet && path_.StopOnSegmentAtNode(e.from, KeyNode(nodes[1]))) {
    walk->first = 1;
    const uint32_t seg_length = path_.NetOf(e.fromNet).segments().GetLength(e.from.segmentId);
    stretch = seg_length > leg.startOverlap ? seg_length - leg.startOverlap : 0;
  } else {
    h_ += leg.startApproachTime;
    stretch = leg.startApproachLength;
  }
  l_ += stretch;
  AddCost(path_.NetOf(e.fromNet), e.from.segmentId, stretch);
  if (walk->count == 0) return 0;
  const uint32_t first_key = nodes[walk->first];
  return GetSegmentHeading(path_.NetOf(KeyNet(first_key)), KeyNode(first_key), e.from.segmentId, kHeadingArriving);
}

// One row per node of the path, with the turn and direction taken there;
// the time of the last listed node.
uint32_t ItineraryBuilder::AddNodeRows(const LegWalk& walk, double arriving_heading) {
  const std::vector<uint32_t>& nodes = path_.leg_nodes_[walk.lists];
  const std::vector<int32_t>& times = path_.leg_times_[walk.lists];
  const std::vector<uint8_t>& slots = path_.leg_slots_[walk.lists];
  const size_t count = walk.count;
  uint32_t arriving_segment = walk.stops.from.segmentId;
  uint32_t time_at_last = 0;
  for (size_t j = walk.first; j < walk.last; ++j) {
    if (j + 1 < count && slots[j + 1] >= kNodeSlots) continue;  // the link's far node gets the row
    const uint8_t net = static_cast<uint8_t>(KeyNet(nodes[j]));
    CNetDB& db = path_.NetOf(net);
    const RoadGraph& g = *path_.PathOf(net).graph_;
    const uint32_t node = KeyNode(nodes[j]);
    const uint32_t y =
        j == count - 1 ? walk.stops.to.segmentId : path_.GetPathSegment(walk.lists, static_cast<uint32_t>(j));
    const double heading = GetSegmentHeading(db, node, y, kHeadingLeaving);
    RouteStep row;
    row.stepTime = static_cast<uint32_t>(times[j] + static_cast<int64_t>(h_));
    row.stepSegment = y;
    const bool via_link = slots[j] >= kNodeSlots;
    if (!via_link && g.values().kind != 2 && arriving_segment != 0) {
      const uint32_t street = db.segments().GetStreetId(arriving_segment);
      row.stepTurn = FindNextTurn(db, node, arriving_segment, street);
      const int arriving_slot = g.SlotOf(node, arriving_segment);
      const uint8_t sign = arriving_slot < kNodeSlots ? g.Sign(node, arriving_slot) : 0;
      row.stepFlags = static_cast<uint8_t>((CompassOctant(heading - arriving_heading) & 0x0F) | ((sign & 7) << 4));
    } else if (!via_link) {
      row.stepFlags = static_cast<uint8_t>(CompassOctant(heading - arriving_heading) & 0x0F);
    }
    AddRow(&row, db, node, net);
    arriving_heading = heading;
    arriving_segment = y;
    // The stretch onto the target stop is counted by the end: the approach
    // after the last node, or the target's own segment.
    if (j == count - 1 || (walk.endJoined && j + 1 == walk.last)) {
      time_at_last = static_cast<uint32_t>(times[j] < 0 ? 0 : times[j]);
    } else {
      const uint32_t len = db.segments().GetLength(y);
      l_ += len;
      AddCost(db, y, len);
    }
  }
  return time_at_last;
}

// The stretch onto the target stop's point: the part of its segment before
// the point when the path runs over it, else the approach.
void ItineraryBuilder::AddEndStretch(const LegWalk& walk, uint32_t time_at_last) {
  const CPath::LegStops& e = walk.stops;
  const std::vector<int32_t>& times = path_.leg_times_[walk.lists];
  const RouteLeg& leg = path_.legs_[walk.lists];
  uint32_t stretch;
  if (walk.endJoined) {
    // The path ran on past the stop's point to the segment's far node: the
    // stop is reached at the node before it plus the stretch up to the
    // point, as the route's arrival clock (and the status bar) counts it,
    // not at the far node.
    const uint32_t before = KeyNode(path_.leg_nodes_[walk.lists][walk.last - 1]);
    uint32_t point_length = 0, point_time = 0;
    MeasureNodeToPoint(path_.NetOf(e.toNet), e.to.segmentId, e.to.pointId, before, &point_length, &point_time,
                       path_.Speeds());
    const int32_t at_before = times[walk.last - 1];
    h_ += static_cast<uint32_t>(at_before < 0 ? 0 : at_before) + point_time;
    const uint32_t seg_length = path_.NetOf(e.toNet).segments().GetLength(e.to.segmentId);
    stretch = seg_length > leg.endOverlap ? seg_length - leg.endOverlap : 0;
  } else {
    h_ += time_at_last + leg.endApproachTime;
    stretch = leg.endApproachLength;
  }
  l_ += stretch;
  AddCost(path_.NetOf(e.toNet), e.to.segmentId, stretch);
}

int CPath::BuildItinerary(std::vector<RouteStep>* rows, std::vector<uint32_t>* first_rows) {
  rows->clear();
  first_rows->clear();
  if (!route_done_ || networks_.empty()) return 0;
  const bool alternatives = computed_type_ == ROUTE_ONE_TO_MANY || computed_type_ == ROUTE_MANY_TO_ONE;
  const uint16_t leg_count = alternatives ? 1 : GetLegCount();
  ItineraryBuilder builder(*this, rows);
  try {
    rows->reserve(100);
    for (uint16_t n = 0; n < leg_count; ++n) {
      if (!builder.AddLeg(alternatives ? shown_alternative_ : n, first_rows)) break;
    }
    rows->shrink_to_fit();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(rows->size());
}

}  // namespace tebin
