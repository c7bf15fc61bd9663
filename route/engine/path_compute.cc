// The route calculation driver: prepares the working stops and the label
// stores of every network involved, runs the searches in the pattern of the
// route type, and builds the legs, the circuit's visiting order, the order
// of alternatives or the reachability map from the labels. The legs'
// lengths and times are measured in path_legs.cc.
#include <algorithm>
#include <cstdio>
#include <new>
#include <queue>

#include "netdb/db/net_db.h"
#include "netdb/db/read_check.h"
#include "route/engine/path.h"
#include "route/engine/path_clamp.h"
#include "route/engine/search_cost.h"
#include "route/engine/visit_order.h"
#include "netdb/measure/measures.h"
#include "tebin/core/hooks.h"
#include "tebin/core/string_table.h"
#include "tebin/res/string_ids.h"

namespace tebin {

namespace {

// Snapping explores at most this many nodes around a stop.
constexpr uint32_t kSnapNodeLimit = 20000;

std::string SetName(uint16_t stop, size_t net) {
  char name[32];
  if (net == 0) {
    std::snprintf(name, sizeof name, "l%03u", static_cast<unsigned>(stop));
  } else {
    std::snprintf(name, sizeof name, "l%03un%02u", static_cast<unsigned>(stop), static_cast<unsigned>(net));
  }
  return name;
}

// Zero-filled; false when the memory cannot be had.
template <typename T>
bool TryAssign(std::vector<T>* values, size_t count) {
  try {
    values->assign(count, T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

LevelSpeeds CPath::Speeds() const {
  LevelSpeeds speeds{};
  const Vehicle& v = CurrentVehicle();
  for (int l = 0; l < kRoadLevels; ++l) speeds[l] = v.Speed[l];
  return speeds;
}

uint32_t CPath::ComputeDepartureTime() {
  uint32_t hours = params_.Hour;
  uint32_t minutes = params_.Minute;
  if (!work_stops_.empty()) {
    hours += work_stops_[0].stopHours;
    minutes += work_stops_[0].stopMinutes;
  } else if (!stops_.empty()) {
    hours += stops_[0].stopHours;
    minutes += stops_[0].stopMinutes;
  }
  departure_time_ = clock_time_ = (hours * 60 + minutes) * 60;
  return departure_time_;
}

// ---- Entry points -------------------------------------------------------------

int CPath::ComputeRoute(const RouteParams& params, size_t n, uint32_t* node_counts) {
  if (!NetworkOpen()) return PATH_NO_NETWORK;
  if (!IsReady()) return PATH_NOT_READY;
  const int r = Compute(params, false);
  if (node_counts != nullptr) {
    const size_t legs = r == PATH_OK ? GetLegCount() : 0;
    for (size_t i = 0; i < n; ++i) node_counts[i] = i < legs && i < legs_.size() ? legs_[i].nodeCount : 0;
  }
  return r;
}

int CPath::ComputeReachability(RouteParams* params) {
  if (!NetworkOpen()) return PATH_NO_NETWORK;
  if (!has_start_) return PATH_NOT_READY;
  params->FastAlgorithm = 0;
  return Compute(*params, true);
}

// ---- Preparation ------------------------------------------------------------------

int CPath::EnsureGraph() {
  if (own_ == nullptr) return PATH_NO_NETWORK;
  if (graph_ && keep_graph_) return PATH_OK;
  auto graph = std::make_unique<RoadGraph>();
  const NetworkReadCheck reads(*own_);
  if (!graph->Build(*own_)) return PATH_NO_MEMORY;
  // A graph without the roads of a file that could not be read is neither
  // searched nor kept.
  if (reads.failed()) {
    read_error_ = reads.failure();
    return PATH_READ_ERROR;
  }
  graph_ = std::move(graph);
  return PATH_OK;
}

std::vector<std::pair<const CNetDB*, uint64_t>> CPath::ReadFailureCounts() const {
  std::vector<std::pair<const CNetDB*, uint64_t>> counts;
  if (own_ != nullptr) counts.emplace_back(own_, own_->read_failure_count());
  if (registry_ != nullptr) {
    for (const NetworkEntry& e : registry_->entries()) {
      if (e.net != nullptr && e.net != own_) counts.emplace_back(e.net, e.net->read_failure_count());
    }
  }
  return counts;
}

int CPath::ResultAfterReads(int result, const std::vector<std::pair<const CNetDB*, uint64_t>>& before) {
  if (result == PATH_ABORTED) return result;
  for (const auto& [net, count] : before) {
    if (net->read_failure_count() == count) continue;
    read_error_ = net->file_failures().FileFailedSince(count);
    return PATH_READ_ERROR;
  }
  return result;
}

int CPath::PrepareNetworks() {
  networks_.clear();
  for (const RouteStop& stop : work_stops_) {
    if (FindMapIndex(stop.networkId) != kNoNetworkIndex) continue;
    NetworkRef ref;
    ref.id = stop.networkId;
    if (IsOwnNetworkId(stop.networkId)) {
      ref.data = data_;
      ref.net = own_;
      ref.path = this;
    } else if (registry_ != nullptr) {
      if (NetworkEntry* e = registry_->FindByNetworkId(stop.networkId)) {
        ref.data = e->data;
        ref.net = e->net;
        ref.path = dynamic_cast<CPath*>(e->path);
      }
    }
    if (ref.net == nullptr || ref.path == nullptr || !ref.net->is_open()) return PATH_NO_SUCH_NETWORK;
    // Open-list entries carry the network index in four bits.
    if (networks_.size() >= static_cast<size_t>(kMaxNetworks)) return PATH_NOT_ALLOWED;
    networks_.push_back(ref);
  }
  for (NetworkRef& ref : networks_) {
    if (int r = ref.path->EnsureGraph()) return r;
  }
  for (NetworkRef& ref : networks_) {
    // The other route objects keep their own network lists; only their link
    // table follows the indexes of this calculation.
    for (LinkEnd& e : ref.path->link_ends_) e.otherIndex = FindMapIndex(e.otherNetworkId);
    if (int r = ref.path->PrepareLabelStores(weight_time_ != 1.0f)) return r;
  }
  return PATH_OK;
}

int CPath::PrepareLabelStores(bool second_store) {
  if (own_ == nullptr || !graph_) return PATH_NO_NETWORK;
  const uint32_t count = graph_->last_node() + 1;
  const uint32_t per_page = path_memory_.elementsPerPage > 0 ? static_cast<uint32_t>(path_memory_.elementsPerPage) : 1;
  path_labels_.Configure(own_->temp_folder(), "pth", per_page, path_memory_.firstBudget, path_memory_.memoryBudget,
                         LABEL_UNREACHED);
  if (!path_labels_.SetSize(count)) return PATH_NO_MEMORY;
  cost_store_ready_ = false;
  if (second_store) {
    cost_labels_.Configure(own_->temp_folder(), "gpt", per_page, path_memory_.firstBudget, path_memory_.memoryBudget,
                           kFixedCostUnreached);
    if (!cost_labels_.SetSize(count)) return PATH_NO_MEMORY;
    cost_store_ready_ = true;
  }
  try {
    heap_where_.assign(count, 0);
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  return PATH_OK;
}

void CPath::FreeLabels() {
  path_labels_.FreeAll();
  cost_labels_.FreeAll();
  cost_store_ready_ = false;
  heap_where_ = {};
}

uint8_t CPath::StopUses(size_t stop) const {
  const size_t last = work_stops_.empty() ? 0 : work_stops_.size() - 1;
  switch (computed_type_) {
    case ROUTE_POINT_TO_POINT:
      return stop == 0 ? kUseLeave : stop == last ? kUseArrive : kUseLeave | kUseArrive;
    case ROUTE_ONE_TO_MANY:  // reachability too: its one stop is a start
      return stop == 0 ? kUseLeave : kUseArrive;
    case ROUTE_MANY_TO_ONE:
      return stop == 0 ? kUseArrive : kUseLeave;
    default:
      return kUseLeave | kUseArrive;
  }
}

// Whether the vehicle can leave the node, or arrive at it, over a segment it
// may use: one that admits its class, no footpath for a vehicle, and a
// one-way segment only along its way. A stop at the closed end of a one-way
// street with nothing else but footpaths there could never be left.
bool CPath::HasUsableSegment(uint32_t node, uint8_t uses) const {
  if (!graph_ || !graph_->IsNode(node)) return false;
  const uint8_t cls = CurrentVehicle().Class;
  const bool pedestrian = cls == 0;
  bool leave = (uses & kUseLeave) == 0;
  bool arrive = (uses & kUseArrive) == 0;
  for (const RoadGraph::Arc& a : graph_->Arcs(node)) {
    if (ClassCapacity(a.cls) < cls) continue;
    if (pedestrian) return true;
    if (ClassLevel(a.cls) == kFootpathLevel) continue;
    if (a.against == 0) leave = true;
    // Arriving over the segment runs it from its far end towards the node.
    if (ClassWay(a.cls) == WAY_BOTH || a.against != 0) arrive = true;
  }
  return leave && arrive;
}

// Whether a vehicle at the node is shut in: the nodes it can go on to (for
// kUseLeave; for kUseArrive, those it can come from) over usable segments
// are few, and hold neither one of `others` (the other stops' nodes) nor a
// hyperlink's end. A one-way street that ends where only footpaths go on
// is such a place: its nodes look usable one by one, yet no route leaves it.
bool CPath::ShutIn(uint32_t node, uint8_t uses, const std::vector<uint32_t>& others) const {
  constexpr size_t kOpenCount = 8;  // a closure this large is open enough
  if (!graph_ || !graph_->IsNode(node)) return false;
  const uint8_t cls = CurrentVehicle().Class;
  for (const uint8_t use : {kUseLeave, kUseArrive}) {
    if ((uses & use) == 0) continue;
    std::vector<uint32_t> reached{node};
    bool open = false;
    for (size_t next = 0; next < reached.size() && !open; ++next) {
      const uint32_t n = reached[next];
      if (std::find(others.begin(), others.end(), n) != others.end() ||
          std::any_of(link_ends_.begin(), link_ends_.end(), [n](const LinkEnd& e) { return e.node == n; })) {
        open = true;
        break;
      }
      for (const RoadGraph::Arc& a : graph_->Arcs(n)) {
        if (ClassCapacity(a.cls) < cls || !graph_->IsNode(a.far)) continue;
        if (cls != 0) {
          if (ClassLevel(a.cls) == kFootpathLevel) continue;
          // Leaving runs the segment from here; arriving runs it towards here.
          if (use == kUseLeave ? a.against != 0 : ClassWay(a.cls) != WAY_BOTH && a.against == 0) continue;
        }
        if (std::find(reached.begin(), reached.end(), a.far) != reached.end()) continue;
        reached.push_back(a.far);
        if (reached.size() >= kOpenCount) open = true;
      }
    }
    if (!open) return true;
  }
  return false;
}

// The nearest node that serves the stop's uses, by the segments' first
// travel time, exploring at most kSnapNodeLimit nodes; 0 when none is that
// near. `segment` gets a usable segment of that node. A node that is not
// shut in (`open` true) is preferred; the nearest usable one otherwise.
uint32_t CPath::FindUsableNear(uint32_t start, uint8_t uses, const std::vector<uint32_t>& others,
                               uint32_t* segment, bool* open) {
  const RoadGraph& g = *graph_;
  const uint8_t cls = CurrentVehicle().Class;
  using Item = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  std::unordered_map<uint32_t, uint64_t> best;
  queue.push({0, start});
  best[start] = 0;
  uint32_t explored = 0;
  uint32_t fallback = 0, fallback_segment = 0;
  // Usable nodes tested for being shut in before the nearest usable one is
  // taken as it is.
  constexpr int kShutInTries = 64;
  int tries = 0;
  *open = false;
  while (!queue.empty() && explored < kSnapNodeLimit) {
    const auto [dist, node] = queue.top();
    queue.pop();
    if (best[node] != dist) continue;
    ++explored;
    if (HasUsableSegment(node, uses)) {
      for (const RoadGraph::Arc& a : g.Arcs(node)) {
        if (ClassCapacity(a.cls) >= cls && (cls == 0 || ClassLevel(a.cls) != kFootpathLevel)) {
          if (tries < kShutInTries && ++tries && !ShutIn(node, uses, others)) {
            *segment = a.seg;
            *open = true;
            return node;
          }
          if (fallback == 0) {
            fallback = node;
            fallback_segment = a.seg;
          }
          if (tries >= kShutInTries) {
            *segment = fallback_segment;
            return fallback;
          }
          break;
        }
      }
    }
    const uint32_t* slots = g.Slots(node);
    for (int k = 0; k < kNodeSlots; ++k) {
      const uint32_t s = slots[k];
      if (s == 0 || !g.IsSegment(s)) continue;
      const uint32_t next = g.OtherNode(s, node);
      if (!g.IsNode(next)) continue;
      const uint64_t nd = dist + g.Time(s, 0, 0);
      auto it = best.find(next);
      if (it == best.end() || nd < it->second) {
        best[next] = nd;
        queue.push({nd, next});
      }
    }
  }
  *segment = fallback_segment;
  return fallback;
}

int CPath::SnapStops() {
  stranded_stop_ = kNoStrandedStop;
  const bool pedestrian = CurrentVehicle().Class == 0;
  for (size_t i = 0; i < work_stops_.size(); ++i) {
    RouteStop& stop = work_stops_[i];
    if (pedestrian) stop.arrivalNode = stop.departureNode;
  }
  for (size_t i = 0; i < work_stops_.size(); ++i) {
    RouteStop& stop = work_stops_[i];
    CPath& p = PathOf(FindMapIndex(stop.networkId));
    const uint8_t uses = StopUses(i);
    // The nodes of the other stops in the stop's network that it goes to
    // or comes from.
    std::vector<uint32_t> others;
    for (size_t j = 0; j < work_stops_.size(); ++j) {
      if (j == i || work_stops_[j].networkId != stop.networkId) continue;
      if (uses & kUseLeave) others.push_back(work_stops_[j].arrivalNode);
      if (uses & kUseArrive) others.push_back(work_stops_[j].departureNode);
    }
    uint32_t failing = 0;
    bool unusable = true;
    if ((uses & kUseArrive) && !p.HasUsableSegment(stop.arrivalNode, kUseArrive)) {
      failing = stop.arrivalNode;
    } else if ((uses & kUseLeave) && !p.HasUsableSegment(stop.departureNode, kUseLeave)) {
      failing = stop.departureNode;
    } else {
      unusable = false;
      if ((uses & kUseArrive) && p.ShutIn(stop.arrivalNode, kUseArrive, others)) {
        failing = stop.arrivalNode;
      } else if ((uses & kUseLeave) && p.ShutIn(stop.departureNode, kUseLeave, others)) {
        failing = stop.departureNode;
      }
    }
    if (failing == 0) continue;
    uint32_t segment = 0;
    bool open = false;
    const uint32_t node = p.graph_->IsNode(failing) ? p.FindUsableNear(failing, uses, others, &segment, &open) : 0;
    // A stop that is only shut in moves to a place that is not; with none
    // near, the search shows which stop it cannot reach.
    if (!unusable && !open) continue;
    if (node == 0) {
      // Nothing usable near: the stop counts as unreached, so that the
      // caller can drop it like a stop no search could reach.
      for (RouteLeg& leg : legs_) leg.reached = 1;
      legs_[i].reached = 0;
      stranded_stop_ = static_cast<uint16_t>(i);
      return PATH_NO_PATH;
    }
    // The stop moves to that node; its old point belonged to another segment.
    stop.segmentId = segment;
    stop.nodeId = node;
    stop.pointId = 0;
    stop.departureNode = stop.arrivalNode = node;
  }
  return PATH_OK;
}

int CPath::PrepareCalculation(const RouteParams& params, bool reachability) {
  params_ = params;
  if (params_.Week == 0 || params_.Week > kWeeksPerYear) params_.Week = 1;
  params_.Hour %= 24;
  params_.Minute %= 60;
  route_length_ = 0;
  shown_alternative_ = 0;
  stranded_stop_ = kNoStrandedStop;
  length_by_level_.fill(0);
  time_by_level_.fill(0);
  DropResults(false);
  // A route driven by another network loses its stops when that one lets go.
  if (!IsReady()) return PATH_NOT_READY;
  if (reachability) {
    computed_type_ = ROUTE_ONE_TO_MANY;
    work_count_ = 0;
  } else {
    computed_type_ = route_type_;
    work_count_ = via_count_;
  }
  try {
    work_stops_ = stops_;
    if (reachability) work_stops_.resize(1);
    const size_t n = work_stops_.size();
    legs_.assign(n, RouteLeg{});
    visit_order_.assign(n, 0);
    leg_nodes_.assign(n, {});
    leg_times_.assign(n, {});
    leg_slots_.assign(n, {});
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  if (int r = PrepareNetworks()) return r;
  use_fast_ = params_.FastAlgorithm != 0;
  if (int r = SnapStops()) return r;
  try {
    MeasureStopEnds(reachability);
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  ComputeDepartureTime();
  return PATH_OK;
}

void CPath::MeasureStopEnds(bool reachability) {
  stop_ends_.assign(work_stops_.size(), StopEnds{});
  // Reachability bands count from the start's node.
  if (reachability) return;
  const LevelSpeeds speeds = Speeds();
  const uint8_t cls = CurrentVehicle().Class;
  for (size_t i = 0; i < work_stops_.size(); ++i) {
    const RouteStop& s = work_stops_[i];
    const uint8_t net = FindMapIndex(s.networkId);
    if (s.nodeId != 0 || net == kNoNetworkIndex) continue;
    CNetDB& db = NetOf(net);
    const RoadGraph& g = *PathOf(net).graph_;
    const uint32_t seg = s.segmentId;
    if (!g.IsSegment(seg)) continue;
    StopEnds& e = stop_ends_[i];
    uint32_t length = 0;
    MeasureNodeToPoint(db, seg, s.pointId, s.departureNode, &length, &e.leaveTime, speeds);
    e.leaveCost = ToFixedCost(PartialCost(s, length, e.leaveTime));
    if (s.arrivalNode != s.departureNode) {
      MeasureNodeToPoint(db, seg, s.pointId, s.arrivalNode, &length, &e.arriveTime, speeds);
      e.arriveCost = ToFixedCost(PartialCost(s, length, e.arriveTime));
      continue;  // a one-way stretch is left and reached at one end each
    }
    e.arriveTime = e.leaveTime;
    e.arriveCost = e.leaveCost;
    const uint8_t cls_byte = g.ClassByte(seg);
    if (ClassCapacity(cls_byte) < cls || (cls != 0 && ClassLevel(cls_byte) == kFootpathLevel)) continue;
    const uint32_t far = g.OtherNode(seg, s.departureNode);
    const int far_slot = g.IsNode(far) ? g.SlotOf(far, seg) : kNodeSlots;
    const int near_slot = g.SlotOf(s.departureNode, seg);
    if (far == s.departureNode || far_slot == kNodeSlots || near_slot == kNodeSlots) continue;
    e.far = far;
    e.farSlot = static_cast<uint8_t>(far_slot);
    e.nearSlot = static_cast<uint8_t>(near_slot);
    MeasureNodeToPoint(db, seg, s.pointId, far, &length, &e.farTime, speeds);
    e.farCost = ToFixedCost(PartialCost(s, length, e.farTime));
  }
}

uint64_t CPath::ArrivalValue(SearchLane& lane, uint16_t stop, bool over_far) {
  const RouteStop& s = work_stops_[stop];
  const StopEnds& e = stop_ends_[stop];
  const uint8_t net = FindMapIndex(s.networkId);
  const uint32_t node = over_far ? e.far : s.arrivalNode;
  if (net >= networks_.size() || !PathOf(net).graph_ || !PathOf(net).graph_->IsNode(node)) return kFixedCostUnreached;
  const uint32_t label = lane.labels[net]->GetAt(node);
  if (TimeIsCriterion()) {
    if (LabelValue(label) == LABEL_UNREACHED) return kFixedCostUnreached;
    return static_cast<uint64_t>(LabelValue(label)) + (over_far ? e.farTime : e.arriveTime);
  }
  const FixedCost cost = lane.costs[net]->GetAt(node);
  if (cost == kFixedCostUnreached) return kFixedCostUnreached;
  return AddCosts(cost, over_far ? e.farCost : e.arriveCost);
}

bool CPath::ArrivesOverFarEnd(SearchLane& lane, uint16_t stop) {
  if (stop >= stop_ends_.size() || stop_ends_[stop].far == 0) return false;
  const uint8_t net = FindMapIndex(work_stops_[stop].networkId);
  if (net >= networks_.size() || !LabelSettled(lane.labels[net]->GetAt(stop_ends_[stop].far))) return false;
  // The search went on until the cheaper end was known (or settled one).
  return ArrivalValue(lane, stop, true) < ArrivalValue(lane, stop, false);
}

void CPath::FinishCalculation() {
  for (const NetworkRef& ref : networks_) ref.path->FreeLabels();
  FreeLabels();
  open_.Release();
}

int CPath::RunSearch(uint16_t source, const std::vector<uint16_t>& targets, bool reachability, uint32_t bound) {
  std::vector<uint32_t> nodes;
  for (size_t j = 0; j < targets.size(); ++j) {
    const RouteStop& t = work_stops_[targets[j]];
    nodes.push_back(t.arrivalNode);
    legs_[j].targetStop = targets[j];
    legs_[j].targetNetwork = FindMapIndex(t.networkId);
  }
  ++search_number_;
  StatusSearch(search_number_, 0, 0);
  return SearchDispatch(source, nodes.data(), static_cast<uint16_t>(nodes.size()), reachability, bound);
}

// ---- The calculation ---------------------------------------------------------------

int CPath::Compute(const RouteParams& params, bool reachability) {
  search_number_ = 0;
  saved_sets_.clear();
  read_error_ = {};
  const auto reads_before = ReadFailureCounts();
  int r = PrepareCalculation(params, reachability);
  // Every route object whose stores this calculation prepared.
  std::vector<CPath*> touched;
  for (const NetworkRef& ref : networks_) touched.push_back(ref.path);

  if (r == PATH_OK) r = reachability ? ComputeReachBands() : ComputeRouteOfType();
  // Whatever the searches made of a network with roads left out (no path,
  // or a longer way round) is not the answer.
  r = ResultAfterReads(r, reads_before);
  KeepOutcome(r, reachability);
  ReleaseCalculation(touched);
  if (reachability) computed_type_ = route_type_;
  return r;
}

int CPath::ComputeRouteOfType() {
  switch (computed_type_) {
    case ROUTE_POINT_TO_POINT:
      return ComputePointToPoint();
    case ROUTE_CIRCUIT:
      return ComputeCircuit();
    case ROUTE_ONE_TO_MANY:
      return ComputeOneToMany();
    case ROUTE_MANY_TO_ONE:
      return ComputeManyToOne();
    default:
      return PATH_NOT_ALLOWED;
  }
}

int CPath::ComputePointToPoint() {
  for (uint16_t i = 0; i <= work_count_; ++i) {
    const uint16_t next = static_cast<uint16_t>(i + 1);
    if (int r = RunSearch(i, {next}, false, 0)) return r;
    SearchLane own = OwnLane();
    if (int r = BuildLeg(i, i, next, 0, ArrivesOverFarEnd(own, next))) return r;
    AdvanceClock(i, next);
  }
  ComputeDepartureTime();
  return PATH_OK;
}

int CPath::ComputeCircuit() {
  const uint16_t w = work_count_;
  const size_t n = work_stops_.size();
  std::vector<uint32_t> matrix;
  if (!TryAssign(&matrix, n * n)) return PATH_NO_MEMORY;
  if (int r = RunCircuitSearches(&matrix)) return r;
  // Measuring reads the network, which only this thread does.
  for (uint16_t i = 0; i <= w; ++i) {
    for (uint16_t k = 0; k <= w; ++k) {
      if (k != i && StopsInOrderOnSegment(work_stops_[i], work_stops_[k])) {
        matrix[static_cast<size_t>(i) * n + k] = CircuitCost(i, k);
      }
    }
  }
  ComputeDepartureTime();
  return FinishCircuit(matrix);
}

// The matrix entry of two stops on one segment in driving order: travel
// time or cost measured along the segment.
uint32_t CPath::CircuitCost(uint16_t from, uint16_t to) {
  const RouteStop& a = work_stops_[from];
  const RouteStop& b = work_stops_[to];
  if (!TimeIsCriterion()) return ClampU32(static_cast<int64_t>(DirectCost(a, b)));
  uint32_t len = 0, time = 0;
  MeasureBetweenPoints(NetOf(FindMapIndex(b.networkId)), a.segmentId, a.pointId, b.pointId, &len, &time, Speeds());
  return time;
}

int CPath::ComputeOneToMany() {
  const uint16_t w = work_count_;
  std::vector<double> costs;
  if (!TryAssign(&costs, work_stops_.size())) return PATH_NO_MEMORY;
  std::vector<uint16_t> targets;
  for (uint16_t k = 1; k <= w; ++k) targets.push_back(k);
  if (int r = RunSearch(0, targets, false, 0)) return r;
  SearchLane own = OwnLane();
  for (uint16_t d = 0; d < w; ++d) {
    const uint16_t target = static_cast<uint16_t>(d + 1);
    visit_order_[d] = d;
    const bool over_far = ArrivesOverFarEnd(own, target);
    if (int r = BuildLeg(d, 0, target, d, over_far)) return r;
    costs[d] = AlternativeCost(d, 0, target, over_far);
  }
  ComputeDepartureTime();
  return FinishAlternatives(costs);
}

int CPath::ComputeManyToOne() {
  const uint16_t w = work_count_;
  std::vector<double> costs;
  if (!TryAssign(&costs, work_stops_.size())) return PATH_NO_MEMORY;
  for (uint16_t i = 1; i <= w; ++i) {
    const uint16_t leg = static_cast<uint16_t>(i - 1);
    visit_order_[leg] = leg;
    if (int r = RunSearch(i, {0}, false, 0)) return r;
    SearchLane own = OwnLane();
    const bool over_far = ArrivesOverFarEnd(own, 0);
    if (int r = BuildLeg(leg, i, 0, leg, over_far)) return r;
    costs[leg] = AlternativeCost(leg, i, 0, over_far);
  }
  ComputeDepartureTime();
  return FinishAlternatives(costs);
}

// What orders the alternatives: the arrival time, or the cost of the leg
// from stop `from` to stop `to`.
double CPath::AlternativeCost(uint16_t leg, uint16_t from, uint16_t to, bool over_far) {
  if (TimeIsCriterion()) return legs_[leg].arrivalClock;
  const RouteStop& a = work_stops_[from];
  const RouteStop& b = work_stops_[to];
  if (StopsInOrderOnSegment(a, b)) return DirectCost(a, b);
  return LabelCost(to, over_far);
}

int CPath::ComputeReachBands() {
  // The widest band that has a limit bounds the search.
  uint32_t bound = 0;
  for (int m = 4; m >= 1; --m) {
    if (reach_bounds_[m] != 0) {
      bound = reach_bounds_[m];
      break;
    }
  }
  if (int r = RunSearch(0, {}, true, bound)) return r;
  ComputeDepartureTime();
  return BuildBandMap(bound);
}

void CPath::KeepOutcome(int result, bool reachability) {
  if (result == PATH_OK) {
    if (reachability) {
      reach_done_ = true;
    } else {
      route_done_ = true;
    }
  } else if (result == PATH_NO_PATH) {
    // The working stops and which of them were reached stay readable, so
    // that the caller can offer to drop the unreached ones.
    std::vector<RouteStop> kept_stops = work_stops_;
    std::vector<uint8_t> reached;
    for (const RouteLeg& leg : legs_) reached.push_back(leg.reached);
    DropResults(false);
    work_stops_ = std::move(kept_stops);
    legs_.assign(reached.size(), RouteLeg{});
    for (size_t i = 0; i < reached.size(); ++i) legs_[i].reached = reached[i];
  } else {
    DropResults(false);
  }
}

void CPath::ReleaseCalculation(const std::vector<CPath*>& touched) {
  DeleteLabelSets(static_cast<uint16_t>(saved_sets_.size()));
  for (CPath* p : touched) p->FreeLabels();
  FreeLabels();
  open_.Release();
}

// ---- Circuits -------------------------------------------------------------------------

int CPath::SaveLabelSet(uint16_t stop) {
  if (int r = SaveLaneLabels(OwnLane(), stop)) return r;
  saved_sets_.push_back(stop);
  return PATH_OK;
}

int CPath::SaveLaneLabels(const SearchLane& lane, uint16_t stop) const {
  for (size_t k = 0; k < networks_.size(); ++k) {
    if (lane.labels[k]->SaveSet(SetName(stop, k)) == 0) return PATH_FILE_ERROR;
  }
  return PATH_OK;
}

int CPath::LoadLabelSet(uint16_t stop) {
  for (size_t k = 0; k < networks_.size(); ++k) {
    CPath& p = PathOf(static_cast<uint32_t>(k));
    if (p.path_labels_.LoadSet(SetName(stop, k), p.graph_->last_node() + 1) == 0) return PATH_FILE_ERROR;
  }
  return PATH_OK;
}

void CPath::DeleteLabelSets(uint16_t saved) {
  for (uint16_t i = 0; i < saved && i < saved_sets_.size(); ++i) {
    for (size_t k = 0; k < networks_.size(); ++k) {
      CNetDB& net = NetOf(static_cast<uint32_t>(k));
      CLabelStore::DeleteSetFiles(net.temp_folder(), SetName(saved_sets_[i], k));
    }
  }
  saved_sets_.clear();
}

int CPath::FinishCircuit(std::vector<uint32_t>& matrix) {
  const uint16_t w = work_count_;
  const size_t n = static_cast<size_t>(w) + 1;
  for (size_t i = 0; i < n; ++i) matrix[i * n + i] = kNoArc;
  Status(LoadResString(res::kStrFinalOptimisation, "Ottimizzazione finale"));
  std::vector<uint16_t> tour(n);
  const int solved = SolveVisitOrder(matrix, n, tour.data(), Sink(), status_);
  if (solved != PATH_OK) return solved;
  // Rotate so that the tour begins at stop 0.
  const auto zero = std::find(tour.begin(), tour.end(), 0);
  std::rotate(tour.begin(), zero, tour.end());
  for (size_t i = 0; i < n; ++i) visit_order_[i] = tour[i];
  Status(LoadResString(res::kStrStoringResult, "Memorizzazione del risultato"));
  for (uint16_t k = 0; k < w; ++k) {
    if (int r = LoadLabelSet(visit_order_[k])) return r;
    const uint16_t from = visit_order_[k], to = visit_order_[k + 1];
    if (int r = BuildLeg(k, from, to, 0, CircuitOverFar(from, to))) return r;
    AdvanceClock(k, visit_order_[k + 1]);
  }
  if (int r = LoadLabelSet(visit_order_[w])) return r;
  return BuildLeg(w, visit_order_[w], visit_order_[0], 0, CircuitOverFar(visit_order_[w], visit_order_[0]));
}

// ---- One to many, many to one -------------------------------------------------------

int CPath::FinishAlternatives(std::vector<double>& costs) {
  const uint16_t w = work_count_;
  if (w < 2) return PATH_OK;
  for (int s = 0; s <= w - 2; ++s) {
    for (int i = 0; i <= w - 2 - s; ++i) {
      if (costs[i] > costs[i + 1]) {
        std::swap(visit_order_[i], visit_order_[i + 1]);
        std::swap(legs_[i].nodeCount, legs_[i + 1].nodeCount);
        std::swap(legs_[i].legLength, legs_[i + 1].legLength);
        std::swap(legs_[i].arrivalClock, legs_[i + 1].arrivalClock);
        std::swap(costs[i], costs[i + 1]);
      }
    }
  }
  return PATH_OK;
}

// ---- Reachability ----------------------------------------------------------------------

int CPath::BuildBandMap(uint32_t bound) {
  computed_type_ = ROUTE_REACHABILITY;
  const uint32_t nodes = graph_ ? graph_->last_node() : 0;
  try {
    band_map_.assign(nodes, 15);
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  const uint8_t own = own_ ? FindMapIndex(own_->network_id()) : kNoNetworkIndex;
  if (own == kNoNetworkIndex) return PATH_OK;
  const bool time_criterion = TimeIsCriterion();
  for (uint32_t id = 1; id <= nodes; ++id) {
    const uint32_t label = path_labels_.GetAt(id);
    const uint32_t v = time_criterion ? LabelValue(label) : WholeCost(cost_labels_.GetAt(id));
    if (!LabelSettled(label) || v == 0 || v > bound) continue;
    for (int b = 0; b < 5; ++b) {
      if (v <= reach_bounds_[b]) {
        band_map_[id - 1] = static_cast<uint8_t>(b | ((LabelSlot(label) & 7) << 5));
        break;
      }
    }
  }
  if (int r = path_labels_.result()) return r;
  return PATH_OK;
}

// ---- Legs ----------------------------------------------------------------------------------

void CPath::AdvanceClock(uint16_t leg, uint16_t next_stop) {
  const std::vector<int32_t>& times = leg_times_[leg];
  const int64_t last = times.empty() ? 0 : times.back();
  const RouteLeg& l = legs_[leg];
  const RouteStop& next = work_stops_[next_stop];
  clock_time_ = ClampU32(static_cast<int64_t>(clock_time_) + last + l.startApproachTime + l.endApproachTime +
                         next.stopMinutes * 60 + next.stopHours * 3600);
}

bool CPath::StopsInOrderOnSegment(const RouteStop& a, const RouteStop& b) {
  if (a.networkId != b.networkId || a.segmentId != b.segmentId || a.pointId == b.pointId) return false;
  const uint8_t net = FindMapIndex(a.networkId);
  if (net == kNoNetworkIndex) return false;
  CNetDB& db = NetOf(net);
  const uint8_t way = db.segments().GetWay(a.segmentId);
  if (way == WAY_BOTH) return true;
  // Positions along the segment: 0 for the stretch from Node1, then the
  // shape points in chain order.
  std::vector<SegPointRecord> points;
  db.GetSegmentPoints(a.segmentId, &points);
  const auto position = [&points](uint32_t point) -> int64_t {
    if (point == 0) return 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (points[i].id == point) return static_cast<int64_t>(i) + 1;
    }
    return -1;
  };
  const int64_t pa = position(a.pointId);
  const int64_t pb = position(b.pointId);
  if (pa < 0 || pb < 0) return false;
  if (pa < pb) return way == WAY_TO_END;
  return way == WAY_TO_START;
}

bool CPath::StopOnSegmentAtNode(const RouteStop& stop, uint32_t node) {
  if (stop.nodeId != 0 || stop.departureNode != stop.arrivalNode) return false;
  const uint8_t net = FindMapIndex(stop.networkId);
  if (net == kNoNetworkIndex) return false;
  uint32_t between[kNodeSlots] = {};
  const int count = GetSegmentsBetween(NetOf(net), stop.departureNode, node, between);
  for (int i = 0; i < count && i < kNodeSlots; ++i) {
    if (between[i] == stop.segmentId) return true;
  }
  return false;
}

double CPath::PartialCost(const RouteStop& stop, uint32_t length, uint32_t time) {
  const Vehicle& v = CurrentVehicle();
  double cost = (static_cast<float>(v.CostPerKm) * 0.001f * weight_length_) * static_cast<double>(length) +
                (static_cast<float>(v.DriverCostPerHour) * 0.00027777778f * weight_time_) * static_cast<double>(time);
  const uint8_t net = FindMapIndex(stop.networkId);
  if (weight_toll_ != 0.0f && net != kNoNetworkIndex) {
    CNetDB& db = NetOf(net);
    const uint32_t street = db.segments().GetStreetId(stop.segmentId);
    if (street != 0 && db.streets().GetType(street) == kTollStreetType) {
      cost += static_cast<double>(length) *
              (static_cast<double>(static_cast<int64_t>(v.TollCostPerKm) - static_cast<int64_t>(v.CostPerKm)) * 0.001 *
               weight_toll_);
    }
  }
  return cost;
}

double CPath::DirectCost(const RouteStop& a, const RouteStop& b) {
  const uint8_t net = FindMapIndex(a.networkId);
  if (net == kNoNetworkIndex) return 0;
  uint32_t length = 0, time = 0;
  MeasureBetweenPoints(NetOf(net), a.segmentId, a.pointId, b.pointId, &length, &time, Speeds());
  return PartialCost(a, length, time);
}

// The search counted from the source stop's point, and the target's point
// is reached over the end chosen: the cost labels hold the whole leg.
double CPath::LabelCost(uint16_t ti, bool over_far) {
  SearchLane own = OwnLane();
  return static_cast<double>(WholeCost(ArrivalValue(own, ti, over_far)));
}

uint32_t CPath::TimeValue(uint32_t key) { return LabelValue(LabelOf(KeyNet(key), KeyNode(key))); }

bool CPath::FindLinkEnd(uint32_t key, int slot, uint32_t* previous_key) {
  const uint32_t net = KeyNet(key);
  if (net >= networks_.size()) return false;
  const std::vector<LinkEnd>& links = PathOf(net).link_ends_;
  bool first_seen = false;
  for (const LinkEnd& e : links) {
    if (e.node != KeyNode(key)) continue;
    if (slot == 6 || first_seen) {
      if (e.otherIndex >= networks_.size()) return false;
      *previous_key = NodeKey(e.otherNode, e.otherIndex);
      return true;
    }
    first_seen = true;
  }
  return false;
}

bool CPath::WalkPath(uint32_t source_key, uint32_t target_key, std::vector<uint32_t>* keys,
                     std::vector<uint8_t>* slots) {
  keys->clear();
  slots->clear();
  uint64_t limit = 1;
  for (const NetworkRef& ref : networks_) limit += ref.path->graph_ ? ref.path->graph_->last_node() : 0;
  uint32_t key = target_key;
  for (uint64_t steps = 0;; ++steps) {
    if (steps > limit) return false;  // labels that loop: never trust them
    const uint32_t label = LabelOf(KeyNet(key), KeyNode(key));
    if (LabelValue(label) == LABEL_UNREACHED) return false;
    keys->push_back(key);
    slots->push_back(static_cast<uint8_t>(LabelSlot(label)));
    if (key == source_key) break;
    const int slot = LabelSlot(label);
    uint32_t previous = 0;
    if (slot < kNodeSlots) {
      const RoadGraph& g = *PathOf(KeyNet(key)).graph_;
      const uint32_t seg = g.Slots(KeyNode(key))[slot];
      if (seg == 0 || !g.IsSegment(seg)) return false;
      previous = NodeKey(g.OtherNode(seg, KeyNode(key)), KeyNet(key));
    } else if (!FindLinkEnd(key, slot, &previous)) {
      return false;
    }
    key = previous;
  }
  std::reverse(keys->begin(), keys->end());
  std::reverse(slots->begin(), slots->end());
  return true;
}

int CPath::LevelOf(uint32_t net, uint32_t seg) const {
  const RoadGraph& g = *PathOf(net).graph_;
  return g.IsSegment(seg) ? static_cast<int>(ClassLevel(g.ClassByte(seg))) % kRoadLevels : 0;
}

// The other route objects whose labels this leg used are driven by this one.
void CPath::MarkDrivenNetworks(const std::vector<uint32_t>& keys) {
  for (uint32_t key : keys) {
    CPath& p = PathOf(KeyNet(key));
    if (&p != this) p.driven_by_ = this;
  }
}

}  // namespace tebin
