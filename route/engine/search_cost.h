// What the label-setting search reads of one network, and the travel cost
// it minimises. The cost is a template parameter of the search, not a
// virtual call, so that it inlines into the relaxation of every segment.
//
//   TravelCost<false, false> cost(params, clock, factors);
//   cost.LeaveAt(graph, seconds_since_start);      // once per settled node
//   float t = cost.Time(net, node, arriving, arc, level);
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/arrays/paged_array.h"
#include "route/engine/label_store.h"
#include "route/engine/path_types.h"
#include "route/engine/road_graph.h"
#include "route/engine/route_params.h"

namespace tebin {

// Turn times: none for pedestrians, the node's own matrix on networks that
// store one, else by the node's sign.
enum class TurnRule : uint8_t { kNone, kMatrix, kBySign };

// Vehicles carry speeds for the levels below this one; the higher levels
// keep the network's mean speed.
constexpr int kVehicleSpeedLevels = 12;
// Footpaths: closed to every vehicle, open to pedestrians.
constexpr uint8_t kFootpathLevel = 12;
// Arriving slots of a node reached over a hyperlink (after the six segment
// slots): over its first link, or over another one.
constexpr int kFirstLinkSlot = kNodeSlots;
constexpr int kOtherLinkSlot = kNodeSlots + 1;
// What the search needs of one network of the calculation.
struct SearchNet {
  const RoadGraph* g = nullptr;
  CLabelStore* labels = nullptr;
  CPagedQWordArray* costs = nullptr;
  TurnRule turn = TurnRule::kMatrix;
  float levelFactor[kRoadLevels] = {};  // network mean speed / vehicle speed
  bool fastCompacted = false;           // fast algorithm: level limits by the segment order
  bool fastFilter = false;              // fast algorithm: distance filter per segment
  const std::vector<LinkEnd>* links = nullptr;
};

// Per-calculation factors of the weighted cost (money per second and per
// metre) and the week's coefficient of segment times.
struct CostFactors {
  float time = 0;
  float length = 0;
  float toll = 0;
  float week = 1;
  float weightTime = 1;
  float weightLength = 0;
  float weightToll = 0;
};

// kWeighted: minimise the weighted cost instead of the time. kSimple: the
// time-independent rule (first cell of every time table, no turn times, no
// coefficients) of networks without time tables.
template <bool kWeighted, bool kSimple>
class TravelCost {
 public:
  static constexpr bool kWeightedCost = kWeighted;
  static constexpr uint32_t kDaySeconds = 86400;

  TravelCost(const RouteParams& params, uint32_t start_clock, const CostFactors& factors)
      : params_(params), start_clock_(start_clock), f_(factors) {}

  // The clock of the node about to be left: `elapsed` seconds after the
  // start clock of the search.
  void LeaveAt(const RoadGraph& g, uint32_t elapsed) {
    if (kSimple) return;
    const uint64_t clock = static_cast<uint64_t>(start_clock_) + elapsed;
    const uint32_t day_offset = static_cast<uint32_t>(clock / kDaySeconds);
    const uint32_t seconds = static_cast<uint32_t>(clock % kDaySeconds);
    const uint32_t day = params_.Day < 0 ? 0u : static_cast<uint32_t>(params_.Day);
    weekday_ = static_cast<int>((day + day_offset) % static_cast<uint32_t>(g.values().days));
    band_ = BandOf(g, seconds);
    cell_ = g.Cell(weekday_, band_);
    coef_ = params_.Atmospheric[band_] * params_.TimeZoneRow[weekday_][band_];
  }

  // Seconds to cross the arc's segment from `node`, which was reached over
  // slot `arriving` and is left over the arc's slot.
  float Time(const SearchNet& net, uint32_t node, int arriving, const RoadGraph::Arc& arc, uint8_t level) const {
    const float lf = level >= kRoadLevels ? 1.0f : net.levelFactor[level];
    if (kSimple) return static_cast<float>(AtLeastOne(net.g->ArcTime(arc, 0))) * lf;
    const uint32_t t = AtLeastOne(net.g->ArcTime(arc, cell_));
    const float turn = static_cast<float>(TurnTime(net, node, arriving, arc.here()));
    return turn + static_cast<float>(t) * ((coef_ * lf) * f_.week);
  }

  // The weighted cost at the far end of `seg` crossed in `seconds` from a
  // node of cost `from`; never negative.
  FixedCost CostAfter(FixedCost from, const RoadGraph& g, uint32_t seg, float seconds) const {
    const double len = g.Length(seg);
    double c = static_cast<double>(f_.time * seconds) * f_.weightTime +
               static_cast<double>(f_.weightLength * f_.length) * len;
    if (f_.weightToll != 0.0f && g.Toll(seg)) c += static_cast<double>(f_.toll * f_.weightToll) * len;
    if (c >= 0) return AddCosts(from, ToFixedCost(c));
    const FixedCost rebate = ToFixedCost(-c);  // a toll cheaper than the road
    return rebate >= from ? 0 : from - rebate;
  }

 private:
  // A table time of 0 still takes a second, so that no segment is free.
  static uint32_t AtLeastOne(uint32_t t) { return t == 0 ? 1 : t; }

  // The band of a second of the day; seconds before the first band start
  // belong to the last band (the night runs over midnight).
  static int BandOf(const RoadGraph& g, uint32_t seconds) {
    const RoadGraph::NetworkValues& v = g.values();
    const int n = v.bands;
    if (seconds < v.bandStart[0]) return n - 1;
    for (int i = 0; i + 1 < n; ++i) {
      if (v.bandStart[i] <= seconds && seconds < v.bandStart[i + 1]) return i;
    }
    return n - 1;
  }

  uint8_t TurnTime(const SearchNet& net, uint32_t node, int arriving, int leaving) const {
    switch (net.turn) {
      case TurnRule::kNone:
        return 1;
      case TurnRule::kMatrix:
        // An arrival over a hyperlink has no matrix row.
        return arriving < kNodeSlots ? net.g->TurnTime(node, arriving, leaving) : 0;
      case TurnRule::kBySign:
        return arriving < kNodeSlots ? params_.TurnTimes[net.g->Sign(node, arriving)][1] : 0;
    }
    return 0;
  }

  const RouteParams& params_;
  uint32_t start_clock_;
  CostFactors f_;
  int weekday_ = 0;
  int band_ = 0;
  int cell_ = 0;
  float coef_ = 1.0f;
};

}  // namespace tebin
