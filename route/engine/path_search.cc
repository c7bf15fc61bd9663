// The label-setting search of one leg: from the departure node of a source
// stop, settle nodes in increasing order of their label (travel time, or
// weighted cost) until every target is settled; across hyperlinks when the
// targets lie in other networks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "route/engine/search_cost.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {

constexpr uint32_t kPollEvery = 256;      // settled nodes between cancel polls (the first polls too)
constexpr uint32_t kProgressEvery = 500;  // settled nodes between progress texts
// Levels below this one are dropped by the fast algorithm's distance
// filter; the highest levels stay usable at any distance.
constexpr int kFilteredLevels = 11;
// Distance group of the fast algorithm for a node farther than every
// group's limit: every segment level stays open.
constexpr int kFarthestGroup = kDistanceGroups;
constexpr uint32_t kNoLevelLimit = 0xFFFFFFFFu;

// Metres between two positions, the fast algorithm's Manhattan measure
// (latitude units x 1/32.4, longitude units x 8/369).
inline double FastDistance(double lon1, double lat1, double lon2, double lat2) {
  return std::fabs(lat1 - lat2) * 0.0308641975308642 + std::fabs(lon1 - lon2) * 0.02168021680216802;
}

}  // namespace

// The search proper, a friend of CPath.
class PathSearch {
 public:
  PathSearch(CPath& driver, SearchLane& lane, uint16_t source, const uint32_t* targets, uint16_t count, bool reach,
             uint32_t bound, bool multi)
      : d_(driver),
        lane_(lane),
        legs_(*lane.legs),
        source_(source),
        targets_(targets),
        count_(count),
        reach_(reach),
        bound_(bound),
        multi_(multi) {}

  int Run(bool simple) {
    const CostFactors factors = SetUp();
    const bool weighted = d_.weight_time_ != 1.0f;
    if (weighted) return simple ? Search(Cost<true, true>(factors)) : Search(Cost<true, false>(factors));
    return simple ? Search(Cost<false, true>(factors)) : Search(Cost<false, false>(factors));
  }

 private:
  // The node being settled, as its relaxations read it.
  struct Current {
    uint32_t node = 0;
    uint32_t net = 0;
    uint32_t time = 0;   // seconds since the start clock
    FixedCost cost = 0;  // weighted searches
    uint64_t value = 0;  // what the search orders by: time or cost
    int arriving = 0;    // slot the node was reached over
  };

  template <bool kWeighted, bool kSimple>
  TravelCost<kWeighted, kSimple> Cost(const CostFactors& factors) const {
    return TravelCost<kWeighted, kSimple>(d_.params_, d_.clock_time_, factors);
  }

  // Steps of the search, in the order they run.
  CostFactors SetUp();
  template <class CostFn>
  int Search(CostFn cost);
  template <bool kWeighted>
  bool StartAtSource(Current* cur);
  template <bool kWeighted>
  bool SeedFarEnd(const CPath::StopEnds& ends, uint32_t net);
  void LocateTargets(uint32_t source_net);
  template <class CostFn>
  bool RelaxSegments(const Current& cur, CostFn& cost);
  template <bool kWeighted>
  bool RelaxHyperlink(const Current& cur);
  template <bool kWeighted>
  bool SelectNext(uint32_t* key);
  template <bool kWeighted>
  Current Settle(uint32_t key);
  template <bool kWeighted>
  Current Read(uint32_t key);
  bool AllTargetsSettled(uint64_t settled_value);
  bool TargetDecided(uint16_t j, uint64_t settled_value);
  bool TargetReached(uint16_t j);
  const CPath::StopEnds* EndsOf(uint16_t j) const;
  bool CountAndPollCancel(const Current& cur);
  template <bool kWeighted>
  int Finish(int failure, bool aborted);

  // Pieces of the steps.
  uint32_t LevelLimit(const SearchNet& net, uint32_t node) const;
  bool OutsideFastCorridor(const SearchNet& net, uint32_t seg, uint8_t level, uint32_t nb) const;
  bool Enqueue(uint32_t key, uint64_t value, bool was_unreached, bool improved);
  int LinkSlotAt(const SearchNet& net, uint32_t node, const Current& from) const;
  int MarkUnreachedTargets();
  double NearestDistance(double lon, double lat) const {
    double best = FastDistance(lon, lat, source_lon_, source_lat_);
    for (uint16_t j = 0; j < count_; ++j) {
      const double dj = FastDistance(lon, lat, legs_[j].targetLon, legs_[j].targetLat);
      if (dj < best) best = dj;
    }
    return best;
  }
  uint64_t ValueOf(uint32_t key, bool weighted) { return ValueAt(KeyNet(key), KeyNode(key), weighted); }
  uint64_t ValueAt(uint32_t net, uint32_t node, bool weighted) {
    SearchNet& n = nets_[net];
    return weighted ? n.costs->GetAt(node) : LabelValue(n.labels->GetAt(node));
  }
  bool Settled(uint32_t net, uint32_t node) { return LabelSettled(nets_[net].labels->GetAt(node)); }
  static uint32_t ClampLabel(float seconds) {
    return seconds >= static_cast<float>(kMaxLabelValue) ? kMaxLabelValue : static_cast<uint32_t>(seconds);
  }
  static uint32_t Label(uint32_t keep, uint32_t value, int slot) {
    return (keep & LABEL_SETTLED) | value | (static_cast<uint32_t>(slot & 7) << kLabelSlotShift);
  }

  CPath& d_;
  SearchLane& lane_;
  std::vector<RouteLeg>& legs_;
  uint16_t source_;
  const uint32_t* targets_;
  uint16_t count_;
  bool reach_;
  uint32_t bound_;
  uint64_t bound_value_ = 0;  // the bound in the units the search orders by
  bool weighted_ = false;
  bool multi_;
  SearchNet nets_[kMaxNetworks];
  size_t net_count_ = 0;
  double source_lon_ = 0, source_lat_ = 0;
  uint8_t vehicle_class_ = 2;
  bool heap_ = true;
  uint16_t first_open_target_ = 0;
  uint32_t settled_ = 0;
};

CostFactors PathSearch::SetUp() {
  const Vehicle& vehicle = d_.CurrentVehicle();
  vehicle_class_ = vehicle.Class;
  const bool fast = d_.use_fast_;
  net_count_ = d_.networks_.size();
  for (size_t k = 0; k < net_count_; ++k) {
    CPath& p = d_.PathOf(static_cast<uint32_t>(k));
    SearchNet& n = nets_[k];
    n.g = p.graph_.get();
    n.labels = lane_.labels[k];
    n.costs = lane_.costs[k];
    n.links = &p.link_ends_;
    const RoadGraph::NetworkValues& v = n.g->values();
    n.turn = vehicle.Class == 0 ? TurnRule::kNone : (v.kind == 0 ? TurnRule::kMatrix : TurnRule::kBySign);
    for (int l = 0; l < kRoadLevels; ++l) {
      if (l >= kVehicleSpeedLevels || vehicle.Speed[l] == 0) {
        n.levelFactor[l] = 1.0f;  // a vehicle without a speed for the level keeps its mean speed
      } else {
        n.levelFactor[l] = static_cast<float>(v.midSpeed[l]) / static_cast<float>(vehicle.Speed[l]);
      }
    }
    n.fastCompacted = fast && v.compacted;
    n.fastFilter = fast && !v.compacted;
    // Every label reads its fill value again.
    n.labels->Reset();
    if (d_.weight_time_ != 1.0f) n.costs->Reset();
  }
  // Weighted costs carry a fraction: 64-bit values.
  lane_.open->Start(d_.open_mode_, lane_.where, d_.weight_time_ != 1.0f);
  heap_ = lane_.open->mode() == OpenList::Mode::kIndexedHeap;

  CostFactors f;
  f.weightTime = d_.weight_time_;
  f.weightLength = d_.weight_length_;
  f.weightToll = d_.weight_toll_;
  const bool distance_criterion =
      d_.weight_time_ == 0.0f && d_.weight_length_ == 1.0f && d_.weight_toll_ == 0.0f;
  if (reach_ && distance_criterion) {
    f.time = f.length = f.toll = 1.0f;
  } else {
    f.time = static_cast<float>(vehicle.DriverCostPerHour) * 0.00027777778f;
    f.length = static_cast<float>(vehicle.CostPerKm) * 0.001f;
    f.toll = static_cast<float>(static_cast<int64_t>(vehicle.TollCostPerKm) - static_cast<int64_t>(vehicle.CostPerKm)) *
             0.001f;
  }
  f.week = 1.0f;
  if (vehicle.Class != 0) {
    const int week = d_.params_.Week >= 1 && d_.params_.Week <= kWeeksPerYear ? d_.params_.Week : 1;
    f.week = d_.params_.WeekCoef[week - 1];
  }
  return f;
}

template <class CostFn>
int PathSearch::Search(CostFn cost) {
  constexpr bool kWeighted = CostFn::kWeightedCost;
  weighted_ = kWeighted;
  bound_value_ = kWeighted ? static_cast<uint64_t>(bound_) << kCostFractionBits : bound_;
  Current cur;
  if (!StartAtSource<kWeighted>(&cur)) return PATH_NO_PATH;
  LocateTargets(cur.net);
  int failure = PATH_OK;
  bool aborted = false;
  for (;;) {
    if (!(reach_ && cur.value >= bound_value_)) {
      if (!RelaxSegments(cur, cost) || (multi_ && !RelaxHyperlink<kWeighted>(cur))) {
        failure = PATH_NO_MEMORY;
        break;
      }
    }
    uint32_t key = 0;
    if (!SelectNext<kWeighted>(&key)) break;
    cur = Settle<kWeighted>(key);
    if (AllTargetsSettled(cur.value)) break;
    if (CountAndPollCancel(cur)) {
      aborted = true;
      break;
    }
  }
  return Finish<kWeighted>(failure, aborted);
}

// Settles the departure node of the source stop with the value of the
// stretch from the stop's point (0 for a stop at a node, and in
// reachability searches). Its arriving slot is the first slot whose segment
// ends at the stop's arrival node, so that turn times at the source count.
template <bool kWeighted>
bool PathSearch::StartAtSource(Current* cur) {
  const RouteStop& src = d_.work_stops_[source_];
  const uint32_t node = src.departureNode;
  const uint32_t net = d_.FindMapIndex(src.networkId);
  if (net >= net_count_) return false;
  SearchNet& sn = nets_[net];
  if (!sn.g->IsNode(node)) return false;
  int slot0 = 0;
  const uint32_t* slots = sn.g->Slots(node);
  for (int k = 0; k < kNodeSlots; ++k) {
    const uint32_t s = slots[k];
    if (sn.g->IsSegment(s) && (sn.g->Node1(s) == src.arrivalNode || sn.g->Node2(s) == src.arrivalNode)) {
      slot0 = k;
      break;
    }
  }
  const CPath::StopEnds* ends = reach_ || source_ >= d_.stop_ends_.size() ? nullptr : &d_.stop_ends_[source_];
  const uint32_t start = ends ? std::min(ends->leaveTime, kMaxLabelValue) : 0;
  *sn.labels->GetPtrForWrite(node) = LABEL_SETTLED | start | (static_cast<uint32_t>(slot0) << kLabelSlotShift);
  if (kWeighted) *sn.costs->GetPtrForWrite(node) = ends ? ends->leaveCost : 0;
  source_lon_ = sn.g->Lon(node);
  source_lat_ = sn.g->Lat(node);
  if (ends && ends->far != 0 && ends->far != node && !SeedFarEnd<kWeighted>(*ends, net)) return false;
  *cur = Read<kWeighted>(NodeKey(node, net));
  return true;
}

// The far end of the source stop's segment is open from the start, at the
// value of the stretch from the point to it, reached over the segment.
template <bool kWeighted>
bool PathSearch::SeedFarEnd(const CPath::StopEnds& ends, uint32_t net) {
  SearchNet& sn = nets_[net];
  if (!sn.g->IsNode(ends.far)) return true;
  const uint32_t time = std::min(ends.farTime, kMaxLabelValue);
  *sn.labels->GetPtrForWrite(ends.far) = time | (static_cast<uint32_t>(ends.farSlot) << kLabelSlotShift);
  if (kWeighted) *sn.costs->GetPtrForWrite(ends.far) = ends.farCost;
  return Enqueue(NodeKey(ends.far, net), kWeighted ? ends.farCost : time, true, true);
}

// Target positions for the fast algorithm, each from its own network.
void PathSearch::LocateTargets(uint32_t source_net) {
  for (uint16_t j = 0; j < count_; ++j) {
    RouteLeg& leg = legs_[j];
    const SearchNet& tn = nets_[leg.targetNetwork < net_count_ ? leg.targetNetwork : source_net];
    if (tn.g->IsNode(targets_[j])) {
      leg.targetLon = tn.g->Lon(targets_[j]);
      leg.targetLat = tn.g->Lat(targets_[j]);
    }
  }
}

// Offers every usable segment of the current node to its far node. False
// when the open list runs out of memory.
template <class CostFn>
bool PathSearch::RelaxSegments(const Current& cur, CostFn& cost) {
  constexpr bool kWeighted = CostFn::kWeightedCost;
  const SearchNet& sn = nets_[cur.net];
  const RoadGraph& g = *sn.g;
  const bool pedestrian = vehicle_class_ == 0;
  cost.LeaveAt(g, cur.time);
  const uint32_t level_limit = LevelLimit(sn, cur.node);
  // The graph's arcs name only segments and nodes of its tables.
  for (const RoadGraph::Arc& arc : g.Arcs(cur.node)) {
    const uint32_t seg = arc.seg;
    if (seg > level_limit) continue;
    const uint32_t nb = arc.far;
    const uint8_t cls = arc.cls;
    const uint8_t level = ClassLevel(cls);
    if (!pedestrian && (arc.against || level == kFootpathLevel)) continue;
    if (ClassCapacity(cls) < vehicle_class_) continue;
    const uint32_t nb_label = sn.labels->GetAt(nb);
    if (LabelSettled(nb_label)) continue;
    if (sn.fastFilter && OutsideFastCorridor(sn, seg, level, nb)) continue;
    const bool was_unreached = LabelValue(nb_label) == LABEL_UNREACHED;
    const float seg_time = cost.Time(sn, cur.node, cur.arriving, arc, level);
    const float time = static_cast<float>(cur.time) + seg_time;
    bool improved = false;
    uint64_t key_value;
    if (!kWeighted) {
      const uint32_t old = LabelValue(nb_label);
      key_value = old;
      if (static_cast<float>(old) > time) {
        const uint32_t value = ClampLabel(time);
        key_value = value;
        uint32_t* p = sn.labels->GetPtrForWrite(nb);
        *p = Label(*p, value, arc.there());
        improved = true;
      }
    } else {
      const FixedCost c = cost.CostAfter(cur.cost, g, seg, seg_time);
      key_value = sn.costs->GetAt(nb);
      if (key_value > c) {
        key_value = c;
        *sn.costs->GetPtrForWrite(nb) = c;
        uint32_t* p = sn.labels->GetPtrForWrite(nb);
        *p = Label(*p, ClampLabel(time), arc.there());
        improved = true;
      }
    }
    if (!Enqueue(NodeKey(nb, cur.net), key_value, was_unreached, improved)) return false;
  }
  return true;
}

// Fast algorithm on a compacted network: segments are ordered by level, so
// the usable ones are a prefix whose end depends on the node's distance
// from the source and the targets.
uint32_t PathSearch::LevelLimit(const SearchNet& net, uint32_t node) const {
  if (!net.fastCompacted) return kNoLevelLimit;
  const uint32_t dist = static_cast<uint32_t>(NearestDistance(net.g->Lon(node), net.g->Lat(node)));
  const RouteParams& prm = d_.params_;
  int group = kFarthestGroup;
  for (int i = 0; i < kDistanceGroups; ++i) {
    if (prm.MaxDistancePerLevel[i] >= dist) {
      group = i;
      break;
    }
  }
  return net.g->values().levelLastSeg[group];
}

// Fast algorithm elsewhere: a low-level segment whose far node lies farther
// from the source and every target than its level allows is not used.
bool PathSearch::OutsideFastCorridor(const SearchNet& net, uint32_t seg, uint8_t level, uint32_t nb) const {
  const RoadGraph& g = *net.g;
  const int lv = g.values().priorityField ? g.Priority(seg) : level;
  if (lv >= kFilteredLevels) return false;
  const double dist = NearestDistance(g.Lon(nb), g.Lat(nb));
  return dist != 0 && static_cast<uint32_t>(dist) > d_.params_.MaxDistancePerLevel[lv];
}

// A node first reached joins the open list; a node whose value fell moves
// up in the heap (the linear scan reads the labels). False when memory runs
// out.
bool PathSearch::Enqueue(uint32_t key, uint64_t value, bool was_unreached, bool improved) {
  OpenList& open = *lane_.open;
  if (was_unreached) return open.Append(key, value);
  if (improved && heap_) open.Lower(key, value);
  return true;
}

// Hyperlinks: the first link of the node only; crossing costs nothing.
template <bool kWeighted>
bool PathSearch::RelaxHyperlink(const Current& cur) {
  const LinkEnd* link = nullptr;
  for (const LinkEnd& e : *nets_[cur.net].links) {
    if (e.node == cur.node) {
      link = &e;
      break;
    }
  }
  if (link == nullptr || link->otherIndex >= net_count_) return true;
  SearchNet& on = nets_[link->otherIndex];
  const uint32_t other = link->otherNode;
  if (!on.g->IsNode(other)) return true;
  const uint32_t label = on.labels->GetAt(other);
  if (LabelSettled(label)) return true;
  const bool was_unreached = LabelValue(label) == LABEL_UNREACHED;
  const uint64_t old_value = kWeighted ? on.costs->GetAt(other) : LabelValue(label);
  if (!was_unreached && cur.value > old_value) return true;
  const int slot = LinkSlotAt(on, other, cur);
  *on.labels->GetPtrForWrite(other) = cur.time | (static_cast<uint32_t>(slot) << kLabelSlotShift);
  if (kWeighted) *on.costs->GetPtrForWrite(other) = cur.cost;
  return Enqueue(NodeKey(other, link->otherIndex), cur.value, was_unreached, true);
}

// The arriving slot of `node` reached over a hyperlink from `from`: the
// first-link slot when the node's own first link leads back to it.
int PathSearch::LinkSlotAt(const SearchNet& net, uint32_t node, const Current& from) const {
  for (const LinkEnd& back : *net.links) {
    if (back.node == node) {
      return back.otherNode == from.node && back.otherIndex == from.net ? kFirstLinkSlot : kOtherLinkSlot;
    }
  }
  return kFirstLinkSlot;
}

// Takes the open node of the smallest value out of the open list; false
// when no reached node is left.
template <bool kWeighted>
bool PathSearch::SelectNext(uint32_t* key) {
  OpenList& open = *lane_.open;
  const uint64_t unreached = kWeighted ? kFixedCostUnreached : LABEL_UNREACHED;
  if (heap_) {
    if (!open.PopMin(unreached, key)) return false;
    // The node settled after this one is most often the heap's new top:
    // what settling it reads loads while this one's segments are relaxed.
    // The one after that is most often among the top's children: the index
    // of their arcs loads now, so that the next prefetch does not wait.
    if (!open.empty()) {
      const uint32_t next = open.TopKey();
      nets_[KeyNet(next)].g->PrefetchNode(KeyNode(next));
      uint32_t later[OpenList::kArity];
      const size_t n = open.TopChildKeys(later);
      for (size_t k = 0; k < n; ++k) nets_[KeyNet(later[k])].g->PrefetchArcIndex(KeyNode(later[k]));
    }
    return true;
  }
  uint64_t best = unreached;
  size_t best_pos = 0;
  for (size_t pos = 0; pos < open.size(); ++pos) {
    const uint64_t v = ValueOf(open.entry(pos), kWeighted);
    if (v < best) {
      best = v;
      best_pos = pos;
    }
  }
  if (best == unreached) return false;
  *key = open.entry(best_pos);
  open.RemoveAt(best_pos);
  return true;
}

// Marks the node settled and reads what its relaxations need.
template <bool kWeighted>
PathSearch::Current PathSearch::Settle(uint32_t key) {
  *nets_[KeyNet(key)].labels->GetPtrForWrite(KeyNode(key)) |= LABEL_SETTLED;
  if (d_.settle_observer_) d_.settle_observer_(key);
  return Read<kWeighted>(key);
}

template <bool kWeighted>
PathSearch::Current PathSearch::Read(uint32_t key) {
  Current c;
  c.node = KeyNode(key);
  c.net = KeyNet(key);
  SearchNet& sn = nets_[c.net];
  const uint32_t label = sn.labels->GetAt(c.node);
  c.time = LabelValue(label);
  c.arriving = LabelSlot(label);
  c.cost = kWeighted ? sn.costs->GetAt(c.node) : 0;
  c.value = kWeighted ? c.cost : c.time;
  return c;
}

// Targets are decided in any order; the first still open is remembered so
// that each is asked about until it is decided only. `settled_value` is the
// value of the node just settled: no node still open ends below it.
bool PathSearch::AllTargetsSettled(uint64_t settled_value) {
  while (first_open_target_ < count_ && TargetDecided(first_open_target_, settled_value)) ++first_open_target_;
  return count_ > 0 && first_open_target_ == count_;
}

const CPath::StopEnds* PathSearch::EndsOf(uint16_t j) const {
  const uint16_t stop = legs_[j].targetStop;
  if (reach_ || stop >= d_.stop_ends_.size() || d_.stop_ends_[stop].far == 0) return nullptr;
  return &d_.stop_ends_[stop];
}

// A target at a node, or on a one-way stretch, is decided once its node
// settles. One that can also be reached over the far end of its segment is
// decided once the cheaper of its two ends is known: both settled, or one
// settled and the other, still open, unable to end cheaper.
bool PathSearch::TargetDecided(uint16_t j, uint64_t settled_value) {
  const uint32_t net = legs_[j].targetNetwork;
  const bool near_settled = Settled(net, targets_[j]);
  const CPath::StopEnds* ends = EndsOf(j);
  if (ends == nullptr) return near_settled;
  const bool far_settled = Settled(net, ends->far);
  if (near_settled == far_settled) return near_settled;
  const uint64_t near_part = weighted_ ? ends->arriveCost : ends->arriveTime;
  const uint64_t far_part = weighted_ ? ends->farCost : ends->farTime;
  if (near_settled) return AddCosts(settled_value, far_part) >= AddCosts(ValueAt(net, targets_[j], weighted_), near_part);
  return AddCosts(settled_value, near_part) >= AddCosts(ValueAt(net, ends->far, weighted_), far_part);
}

bool PathSearch::TargetReached(uint16_t j) {
  const uint32_t net = legs_[j].targetNetwork;
  if (Settled(net, targets_[j])) return true;
  const CPath::StopEnds* ends = EndsOf(j);
  return ends != nullptr && Settled(net, ends->far);
}

// Counts the settled node, shows progress now and then and asks the sink
// whether to stop; true when cancelled.
bool PathSearch::CountAndPollCancel(const Current& cur) {
  ++settled_;
  if (!lane_.reports) return settled_ % kPollEvery == 1 && lane_.cancel->load(std::memory_order_relaxed);
  if (d_.status_ && settled_ % kProgressEvery == 0) {
    d_.StatusSearch(static_cast<uint16_t>(source_ + 1), settled_, cur.time);
  }
  if (settled_ % kPollEvery != 1 || !d_.Sink().Cancelled()) return false;
  if (lane_.cancel != nullptr) *lane_.cancel = true;
  return true;
}

template <bool kWeighted>
int PathSearch::Finish(int failure, bool aborted) {
  for (size_t k = 0; k < net_count_; ++k) {
    if (int r = nets_[k].labels->result()) return r;
    if (kWeighted && !nets_[k].costs->ok()) return PATH_NO_MEMORY;
  }
  if (failure != PATH_OK) return failure;
  if (aborted) return PATH_ABORTED;
  if (reach_) return PATH_OK;
  for (uint16_t j = 0; j < count_; ++j) {
    if (!TargetReached(j)) return MarkUnreachedTargets();
  }
  return PATH_OK;
}

// Which working stops were reached: every one but the targets left open.
int PathSearch::MarkUnreachedTargets() {
  std::vector<std::pair<uint16_t, uint8_t>> flags;
  for (uint16_t j = 0; j < count_; ++j) {
    flags.emplace_back(legs_[j].targetStop, TargetReached(j) ? 1 : 0);
  }
  for (RouteLeg& leg : legs_) leg.reached = 1;
  for (const auto& [stop, reached] : flags) {
    if (stop < legs_.size()) legs_[stop].reached = reached;
  }
  return PATH_NO_PATH;
}

// ---- CPath side ------------------------------------------------------------------

ProgressSink& CPath::Sink() const {
  static ProgressSink default_sink;
  return sink_ != nullptr ? *sink_ : default_sink;
}

void CPath::Status(const std::string& text) const {
  if (status_) status_(text);
}

void CPath::StatusSearch(uint16_t search, uint32_t settled, uint32_t value) const {
  if (!status_) return;
  const std::string format = LoadResString(res::kStrRouteSearchStatus,
                                           "Calcolo del percorso n. %3d | Incroci: %6lu | Cronometro: %dh%02dm");
  char text[160];
  std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(search), static_cast<unsigned long>(settled),
                static_cast<int>(value / 3600), static_cast<int>(value / 60 % 60));
  status_(text);
}

SearchLane CPath::OwnLane() {
  SearchLane lane;
  for (size_t k = 0; k < networks_.size(); ++k) {
    CPath& p = PathOf(static_cast<uint32_t>(k));
    lane.labels[k] = &p.path_labels_;
    lane.costs[k] = &p.cost_labels_;
    lane.where[k] = p.heap_where_.data();
  }
  lane.open = &open_;
  lane.legs = &legs_;
  return lane;
}

int CPath::SearchDispatch(uint16_t source, const uint32_t* target_nodes, uint16_t target_count, bool reachability,
                          uint32_t bound) {
  SearchLane lane = OwnLane();
  return SearchInLane(lane, source, target_nodes, target_count, reachability, bound);
}

int CPath::SearchInLane(SearchLane& lane, uint16_t source, const uint32_t* target_nodes, uint16_t target_count,
                        bool reachability, uint32_t bound) {
  const uint8_t source_net = FindMapIndex(work_stops_[source].networkId);
  bool multi = false;
  for (uint16_t j = 0; j < target_count; ++j) {
    if ((*lane.legs)[j].targetNetwork != source_net) multi = true;
  }
  PathSearch search(*this, lane, source, target_nodes, target_count, reachability, bound, multi);
  const bool simple = !multi && source_net < networks_.size() && PathOf(source_net).graph_->values().kind == 2;
  return search.Run(simple);
}

uint32_t CPath::LabelOf(uint32_t net, uint32_t node) {
  if (net >= networks_.size()) return LABEL_UNREACHED;
  CPath& p = PathOf(net);
  if (!p.graph_ || !p.graph_->IsNode(node)) return LABEL_UNREACHED;
  return p.path_labels_.GetAt(node);
}

uint32_t CPath::CostOf(uint32_t net, uint32_t node) {
  if (net >= networks_.size()) return kCostUnreached;
  CPath& p = PathOf(net);
  if (!p.cost_store_ready_ || !p.graph_ || !p.graph_->IsNode(node)) return kCostUnreached;
  return WholeCost(p.cost_labels_.GetAt(node));
}

}  // namespace tebin
