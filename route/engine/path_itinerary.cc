// The read side of a calculated route: which stops a leg joins, the length
// and arrival of the displayed route, and the itinerary rows.
#include <new>

#include "db/net_db.h"
#include "engine/path.h"
#include "geo/geometry.h"
#include "measure/measures.h"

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

int CPath::BuildItinerary(std::vector<RouteStep>* rows, std::vector<uint32_t>* first_rows) {
  rows->clear();
  first_rows->clear();
  if (!route_done_ || networks_.empty()) return 0;
  const Vehicle& vehicle = CurrentVehicle();
  const bool alternatives = computed_type_ == ROUTE_ONE_TO_MANY || computed_type_ == ROUTE_MANY_TO_ONE;
  const uint16_t leg_count = alternatives ? 1 : GetLegCount();
  uint32_t h = 0;
  uint32_t l = 0;
  float c = 0;

  // Distance cost rate of a segment, per kilometre.
  const auto rate = [&vehicle](CNetDB& db, uint32_t seg) -> float {
    const uint32_t street = db.segments().GetStreetId(seg);
    const bool toll = street != 0 && db.streets().GetType(street) == kTollStreetType;
    return static_cast<float>(toll ? vehicle.TollCostPerKm : vehicle.CostPerKm);
  };
  const auto stop_row = [&](const RouteStop& stop, uint32_t node, uint8_t net) {
    CNetDB& db = NetOf(net);
    RouteStep row;
    row.stepTime = h;
    row.stepSegment = stop.segmentId;
    row.stepLength = l;
    row.stepCost = c;
    row.stepZone = db.nodes().GetUpZone(node);
    row.stepStreet = db.nodes().GetStreetId(node);
    row.stepNetwork = net;
    rows->push_back(row);
  };

  try {
    rows->reserve(100);
    for (uint16_t n = 0; n < leg_count; ++n) {
      const uint16_t index = alternatives ? shown_alternative_ : n;
      uint16_t from_i = 0, to_i = 0;
      GetLegStops(index, &from_i, &to_i);
      const uint16_t P = MapStopIndex(index);
      const uint16_t C = index;
      if (from_i >= work_stops_.size() || to_i >= work_stops_.size() || P >= leg_nodes_.size() || C >= legs_.size()) {
        break;
      }
      const RouteStop& from = work_stops_[from_i];
      const RouteStop& to = work_stops_[to_i];
      const uint8_t from_net = FindMapIndex(from.networkId);
      const uint8_t to_net = FindMapIndex(to.networkId);
      if (from_net == kNoNetworkIndex || to_net == kNoNetworkIndex) break;
      first_rows->push_back(static_cast<uint32_t>(rows->size()));
      uint8_t net = from_net;

      // Start row, with the stop time of the working stop numbered as the leg.
      if (P < work_stops_.size()) h += work_stops_[P].stopHours * 3600u + work_stops_[P].stopMinutes * 60u;
      stop_row(from, from.departureNode, from_net);

      const std::vector<uint32_t>& nodes = leg_nodes_[P];
      const std::vector<int32_t>& times = leg_times_[P];
      const std::vector<uint8_t>& slots = leg_slots_[P];
      const RouteLeg& legP = legs_[P];
      if (StopsInOrderOnSegment(from, to)) {
        h += times.empty() ? 0 : static_cast<uint32_t>(times[0]);
        l += legs_[C].legLength;
        c += rate(NetOf(from_net), from.segmentId) * static_cast<float>(legs_[C].legLength) * 0.001f;
        stop_row(to, to.arrivalNode, to_net);
        continue;
      }

      const uint32_t count = legs_[C].nodeCount < nodes.size() ? legs_[C].nodeCount : static_cast<uint32_t>(nodes.size());
      size_t first = 0;
      uint32_t start_stretch;
      if (count >= 2 && KeyNet(nodes[1]) == from_net && StopOnSegmentAtNode(from, KeyNode(nodes[1]))) {
        first = 1;
        const uint32_t seg_length = NetOf(from_net).segments().GetLength(from.segmentId);
        start_stretch = seg_length > legP.startOverlap ? seg_length - legP.startOverlap : 0;
      } else {
        h += legP.startApproachTime;
        start_stretch = legP.startApproachLength;
      }
      l += start_stretch;
      c += rate(NetOf(from_net), from.segmentId) * static_cast<float>(start_stretch) * 0.001f;
      double arriving_heading = 0;
      if (count > 0) {
        const uint32_t first_key = nodes[first];
        arriving_heading = GetSegmentHeading(NetOf(KeyNet(first_key)), KeyNode(first_key), from.segmentId,
                                             kHeadingArriving);
      }
      const bool end_joined = count >= 2 && KeyNet(nodes[count - 2]) == to_net &&
                              StopOnSegmentAtNode(to, KeyNode(nodes[count - 2]));
      const size_t last = end_joined ? count - 1 : count;
      uint32_t arriving_segment = from.segmentId;
      uint32_t time_at_last = 0;
      for (size_t j = first; j < last; ++j) {
        if (j + 1 < count && slots[j + 1] >= kNodeSlots) {
          net = static_cast<uint8_t>(KeyNet(nodes[j + 1]));
          continue;
        }
        net = static_cast<uint8_t>(KeyNet(nodes[j]));
        CNetDB& db = NetOf(net);
        const RoadGraph& g = *PathOf(net).graph_;
        const uint32_t node = KeyNode(nodes[j]);
        const uint32_t y = j == count - 1 ? to.segmentId : GetPathSegment(P, static_cast<uint32_t>(j));
        const double heading = GetSegmentHeading(db, node, y, kHeadingLeaving);
        RouteStep row;
        row.stepTime = static_cast<uint32_t>(times[j] + static_cast<int64_t>(h));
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
        row.stepLength = l;
        row.stepCost = c;
        row.stepZone = db.nodes().GetUpZone(node);
        row.stepStreet = db.nodes().GetStreetId(node);
        row.stepNetwork = net;
        rows->push_back(row);
        arriving_heading = heading;
        arriving_segment = y;
        // The stretch onto the target stop is counted by the end below: the
        // approach after the last node, or the target's own segment.
        if (j == count - 1 || (end_joined && j + 1 == last)) {
          time_at_last = static_cast<uint32_t>(times[j] < 0 ? 0 : times[j]);
        } else {
          const uint32_t len = db.segments().GetLength(y);
          l += len;
          c += rate(db, y) * static_cast<float>(len) * 0.001f;
        }
      }
      uint32_t end_stretch;
      if (end_joined) {
        h += static_cast<uint32_t>(times[last] < 0 ? 0 : times[last]);
        const uint32_t seg_length = NetOf(to_net).segments().GetLength(to.segmentId);
        end_stretch = seg_length > legP.endOverlap ? seg_length - legP.endOverlap : 0;
      } else {
        h += time_at_last + legP.endApproachTime;
        end_stretch = legP.endApproachLength;
      }
      l += end_stretch;
      c += rate(NetOf(to_net), to.segmentId) * static_cast<float>(end_stretch) * 0.001f;
      stop_row(to, to.arrivalNode, to_net);
    }
    rows->shrink_to_fit();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(rows->size());
}

}  // namespace tebin
