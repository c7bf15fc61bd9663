// CPath: the route calculation object of one open network. It holds the
// vehicles, the stops entered by the user, the route type, the label stores
// of the searches, the results of the last calculation and the hyperlink
// endpoints of its own network.
//
//   CPath path;
//   path.SetRegistry(&registry);          // the application's open networks
//   path.AttachNetwork(&net);             // 1 when the network is not open
//   path.vehicles() = DefaultVehicles();
//   path.SetStart(stop); path.SetEnd(stop2);
//   path.SetWeights(1, 0, 0);
//   int r = path.ComputeRoute(params, n, node_counts);   // PathResult
//   std::vector<RouteStep> rows; path.BuildItinerary(&rows, &first_rows);
//
// Stop operations and calculations return PathResult codes. Progress text
// goes to the status callback; cancellation is asked of the ProgressSink
// (the platform's Escape poll by default). Nothing here shows a message.
//
// Other networks. A route whose stops lie in several networks keeps, in
// `networks`, pointers to the other networks' CNetDB and CPath taken from
// the registry, and writes its labels into their route objects (which then
// name this one in `drivenBy`). Every route object tells the others through
// the registry when it drops its results or goes away
// (CNetDBList::ReleaseOtherPaths); a route object told so drops whatever
// names the departing one, so no pointer outlives its object.
//
// One thread calls a CPath; a circuit's searches may run on helper threads
// of its own while the call lasts. A CPath is not copyable.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/arrays/paged_array.h"
#include "netdb/db/net_db_list.h"
#include "netdb/db/read_check.h"
#include "route/engine/doc_settings.h"
#include "route/engine/label_store.h"
#include "route/engine/open_list.h"
#include "route/engine/path_types.h"
#include "route/engine/road_graph.h"
#include "route/engine/route_params.h"
#include "route/engine/route_step.h"
#include "route/engine/route_stop.h"
#include "route/engine/search_lane.h"
#include "netdb/measure/measures.h"

namespace tebin {

class CNetDB;
class ProgressSink;

class CPath final : public HyperLinkRouteClient {
 public:
  using StatusCallback = std::function<void(const std::string&)>;

  CPath();
  ~CPath() override;
  CPath(const CPath&) = delete;
  CPath& operator=(const CPath&) = delete;

  // ---- Network and environment ------------------------------------------
  // 1 (PATH_NOT_OPEN) when the network is not open, else 0.
  int AttachNetwork(CNetDB* network);
  CNetDB* ownNetwork() const { return own_; }
  bool NetworkOpen() const;
  // The registry of open networks (may stay null: stops then must lie in
  // the own network). Must outlive the route object or be reset first.
  void SetRegistry(CNetDBList* registry) { registry_ = registry; }
  // The document's data object of this network, handed to other routes in
  // their network lists.
  void SetDocumentData(HyperLinkBuilder* data) { data_ = data; }
  void SetStatusCallback(StatusCallback callback) { status_ = std::move(callback); }
  // Asked for cancellation during searches and the solver; null: the
  // platform's default sink (Escape).
  void SetProgressSink(ProgressSink* sink) { sink_ = sink; }
  // Called instead of dropping the results when this route is driven by
  // another network's route and must clear it (the document's clear-route
  // command); unset, the driving route object clears its own stops and
  // results.
  void SetClearRouteHandler(std::function<void(CPath* driver)> handler) { clear_route_ = std::move(handler); }
  // Keep the road graph read at a calculation for the next ones, until
  // InvalidateGraph (call it after editing the network).
  void SetKeepGraph(bool keep) { keep_graph_ = keep; }
  void InvalidateGraph() { graph_.reset(); }
  // Selection method of the open list; both settle nodes in the same order.
  void SetOpenListMode(OpenList::Mode mode) { open_mode_ = mode; }

  // ---- Settings read by the calculation ------------------------------------
  std::vector<Vehicle>& vehicles() { return vehicles_; }
  const std::vector<Vehicle>& vehicles() const { return vehicles_; }
  void SetWeights(float time, float length, float toll) {
    weight_time_ = time;
    weight_length_ = length;
    weight_toll_ = toll;
  }
  float weightTime() const { return weight_time_; }
  float weightLength() const { return weight_length_; }
  float weightToll() const { return weight_toll_; }
  std::array<uint32_t, 5>& reachBounds() { return reach_bounds_; }
  void SetPathMemory(const PathMemory& memory) { path_memory_ = memory; }
  const PathMemory& pathMemory() const { return path_memory_; }

  // ---- Stops ------------------------------------------------------------
  int SetStart(const RouteStop& stop, uint16_t* index = nullptr);
  int InsertStop(const RouteStop& stop, uint16_t* index = nullptr);
  int SetEnd(const RouteStop& stop, uint16_t* index = nullptr);
  int AppendStop(const RouteStop& stop);
  int DeleteStop(uint16_t index);
  void ClearStops();
  void SetRouteType(int32_t type);
  bool IsReady() const;
  // Checks and completes a stop: 0, 4 or 5.
  int ValidateStop(RouteStop* stop);
  // Departure and arrival node of a stop on the segment, by its way.
  static void GetElementNodes(CNetDB& network, uint32_t segment, uint32_t* departure, uint32_t* arrival);
  void DeriveStopFlags();
  uint8_t FindMapIndex(uint16_t network_id) const;
  uint8_t GetNetworkAt(uint16_t network_id, CNetDB** network, CPath** path) const;

  // ---- Hyperlinks and release (the registry calls these) ---------------
  void CollectHyperLinks() override;
  int CollectHyperLinksResult();
  void ReleaseIfDrivenBy(HyperLinkRouteClient* other) override;
  // Flag: keep the other networks' routes (do not tell them).
  void DropResults(bool keep_others);

  // ---- Calculation -------------------------------------------------------
  // 2, 7, or Compute's result; `node_counts` (n entries) receives each
  // leg's nodeCount, zeros after the legs.
  int ComputeRoute(const RouteParams& params, size_t n, uint32_t* node_counts);
  // 2, 7, or Compute's result; clears FastAlgorithm in `params`.
  int ComputeReachability(RouteParams* params);
  int Compute(const RouteParams& params, bool reachability);
  // After PATH_READ_ERROR: the file that could not be read.
  const NetworkFileError& readError() const { return read_error_; }

  // ---- Results -------------------------------------------------------------
  const std::vector<RouteStop>& stops() const { return stops_; }
  const std::vector<RouteStop>& workStops() const { return work_stops_; }
  const std::vector<RouteLeg>& legs() const { return legs_; }
  const std::vector<uint16_t>& visitOrder() const { return visit_order_; }
  const std::vector<NetworkRef>& networks() const { return networks_; }
  const std::vector<LinkEnd>& linkEnds() const { return link_ends_; }
  int32_t routeType() const { return route_type_; }
  int32_t computedType() const { return computed_type_; }
  bool hasStart() const { return has_start_; }
  bool hasVia() const { return has_via_; }
  bool hasEnd() const { return has_end_; }
  bool routeDone() const { return route_done_; }
  bool reachDone() const { return reach_done_; }
  uint16_t viaCount() const { return via_count_; }
  uint16_t workCount() const { return work_count_; }
  uint16_t legsBuilt() const { return legs_built_; }
  uint16_t shownAlternative() const { return shown_alternative_; }
  void SetShownAlternative(uint16_t n) { shown_alternative_ = n; }
  const std::string& routeName() const { return route_name_; }
  void SetRouteName(std::string name) { route_name_ = std::move(name); }
  CPath* drivenBy() const { return driven_by_; }
  const RouteParams& params() const { return params_; }
  uint32_t departureTime() const { return departure_time_; }
  uint32_t clockTime() const { return clock_time_; }
  uint32_t routeLength() const { return route_length_; }
  const std::array<uint32_t, kRoadLevels>& lengthByLevel() const { return length_by_level_; }
  const std::array<uint32_t, kRoadLevels>& timeByLevel() const { return time_by_level_; }
  // One byte per node (index node id - 1) after a reachability calculation.
  const std::vector<uint8_t>& bandMap() const { return band_map_; }
  const std::vector<uint32_t>& legNodes(size_t leg) const { return leg_nodes_[leg]; }
  const std::vector<int32_t>& legTimes(size_t leg) const { return leg_times_[leg]; }
  const std::vector<uint8_t>& legSlots(size_t leg) const { return leg_slots_[leg]; }
  // After result 10: whether working stop i was reached (snapping or search).
  bool StopReached(size_t i) const { return i < legs_.size() && legs_[i].reached != 0; }
  // After result 10: the working stop with no road its vehicle can use
  // on it or near it, or kNoStrandedStop when the searches failed instead.
  static constexpr uint16_t kNoStrandedStop = 0xFFFF;
  uint16_t strandedStop() const { return stranded_stop_; }
  // The vehicle of the calculation (a car of the default table when the
  // table is empty; an index past the table takes the last vehicle).
  const Vehicle& CurrentVehicle() const;

  // ---- Itinerary and leg access -----------------------------------------------
  uint16_t GetLegCount() const;
  uint16_t GetStopCount() const;
  void GetLegStops(uint16_t leg, uint16_t* from, uint16_t* to) const;
  uint16_t MapStopIndex(uint16_t n) const;
  uint16_t GetFirstStopIndex() const;
  uint16_t GetLastStopIndex() const;
  uint32_t GetRouteLength() const;
  uint32_t GetArrivalTime() const;
  uint32_t ComputeDepartureTime();
  uint32_t GetPathSegment(uint16_t leg, uint32_t position) const;
  // Fills `rows` and one first-row index per leg; the row count, or -1
  // when memory runs out (what was written stays).
  int BuildItinerary(std::vector<RouteStep>* rows, std::vector<uint32_t>* first_rows);

  // ---- Label access (tests, the reachability summary) -------------------------
  // The label of a node of network index `net` during or after a search of
  // this calculation; LABEL_UNREACHED when out of range.
  uint32_t LabelOf(uint32_t net, uint32_t node);
  uint32_t CostOf(uint32_t net, uint32_t node);
  // Test hook: called with each node key as it is settled.
  void SetSettleObserver(std::function<void(uint32_t key)> observer) { settle_observer_ = std::move(observer); }
  // Runs one search as the driver would (after PrepareCalculation); for
  // tests and benchmarks.
  int PrepareCalculation(const RouteParams& params, bool reachability);
  int RunSearch(uint16_t source, const std::vector<uint16_t>& targets, bool reachability, uint32_t bound);
  void FinishCalculation();
  const RoadGraph* graph() const { return graph_.get(); }

 private:
  friend class PathSearch;
  friend class ItineraryBuilder;

  // Stops.
  int PlaceChecks(RouteStop* stop);
  int GrowStops(size_t size);

  // Calculation pieces.
  int PrepareNetworks();
  int PrepareLabelStores(bool second_store);
  void ResetLabels();
  void FreeLabels();
  int EnsureGraph();
  // The networks a calculation may read (this one and those of the
  // registry) with their failed-read counts now.
  std::vector<std::pair<const CNetDB*, uint64_t>> ReadFailureCounts() const;
  // PATH_READ_ERROR, naming the file in read_error_, when a read of
  // one of those networks failed since `before`; else `result`.
  int ResultAfterReads(int result, const std::vector<std::pair<const CNetDB*, uint64_t>>& before);
  int SnapStops();
  // What a stop's node must let the vehicle do: leave it (a stop some leg
  // starts from), arrive at it (a stop some leg ends at), or both.
  enum StopUse : uint8_t { kUseLeave = 1, kUseArrive = 2 };
  uint8_t StopUses(size_t stop) const;
  bool HasUsableSegment(uint32_t node, uint8_t uses) const;
  bool ShutIn(uint32_t node, uint8_t uses, const std::vector<uint32_t>& others) const;
  uint32_t FindUsableNear(uint32_t node, uint8_t uses, const std::vector<uint32_t>& others, uint32_t* segment,
                          bool* open);
  int SearchDispatch(uint16_t source, const uint32_t* target_nodes, uint16_t target_count, bool reachability,
                     uint32_t bound);
  SearchLane OwnLane();
  int SearchInLane(SearchLane& lane, uint16_t source, const uint32_t* target_nodes, uint16_t target_count,
                   bool reachability, uint32_t bound);
  // The driver's steps, one per kind of calculation.
  int ComputeRouteOfType();
  int ComputePointToPoint();
  int ComputeCircuit();
  int ComputeOneToMany();
  int ComputeManyToOne();
  int ComputeReachBands();
  // The circuit's searches, one per stop, filling the rows of the matrix
  // with the searches' values and saving each stop's label set.
  int RunCircuitSearches(std::vector<uint32_t>* matrix);
  size_t CircuitHelpers() const;
  int RunCircuitSearchesAtOnce(std::vector<uint32_t>* matrix, size_t helpers);
  std::vector<uint32_t> SetCircuitTargets(SearchLane& lane, uint16_t source) const;
  // The value the search in `lane` reached stop `to`'s point with, and
  // whether over the far end of its segment.
  uint32_t SearchedCost(SearchLane& lane, uint16_t to, bool* over_far);
  void FillCircuitRow(SearchLane& lane, uint16_t from, std::vector<uint32_t>* matrix);
  uint32_t CircuitCost(uint16_t from, uint16_t to);
  double AlternativeCost(uint16_t leg, uint16_t from, uint16_t to, bool over_far);
  bool CircuitOverFar(uint16_t from, uint16_t to) const {
    const size_t n = work_stops_.size();
    return static_cast<size_t>(from) * n + to < circuit_far_.size() && circuit_far_[from * n + to] != 0;
  }
  void KeepOutcome(int result, bool reachability);
  void ReleaseCalculation(const std::vector<CPath*>& touched);
  bool TimeIsCriterion() const { return weight_time_ == 1.0f; }

  // Where a stop on a segment meets the road graph, measured once a
  // calculation so that the searches (helper threads among them) never read
  // the network. A route search counts from the source stop's point: its
  // departure node starts at the time (and cost) of the stretch from the
  // point, and the far end of a two-way segment starts at the stretch the
  // other way. A target is reached at the point, over its arrival node or
  // over that far end, whichever is cheaper. Without this, the search ranked
  // paths from the departure node while the leg counted them from the
  // point, and could pick a path hundreds of metres longer.
  struct StopEnds {
    // From the point to the departure node, from the arrival node to the
    // point; 0 for a stop at a node and in reachability searches.
    uint32_t leaveTime = 0, arriveTime = 0;
    FixedCost leaveCost = 0, arriveCost = 0;
    // The far end of the segment when the stop is left and reached at both
    // ends (departure node = arrival node) and the vehicle may use the
    // segment; 0 when none.
    uint32_t far = 0;
    uint32_t farTime = 0;
    FixedCost farCost = 0;
    uint8_t farSlot = 0;   // the segment's slot at the far end
    uint8_t nearSlot = 0;  // and at the departure node
  };
  void MeasureStopEnds(bool reachability);
  // After a search in `lane`: whether stop `stop` is reached more cheaply
  // over the far end of its segment than over its arrival node.
  bool ArrivesOverFarEnd(SearchLane& lane, uint16_t stop);
  // The search value of `stop`'s point over its arrival node or its far
  // end: seconds, or a fixed-point cost; kFixedCostUnreached when unreached.
  uint64_t ArrivalValue(SearchLane& lane, uint16_t stop, bool over_far);

  // The stops a leg joins and their network indexes.
  struct LegStops {
    RouteStop from, to;
    uint8_t fromNet = kNoNetworkIndex, toNet = kNoNetworkIndex;
    StopEnds toEnds;
  };
  // Where the leg's path runs over a stop's point on its own segment, and
  // the time that shifts its labels by.
  struct LegOverlaps {
    bool atStart = false, atEnd = false;
    int64_t startOffset = 0, endOffset = 0;
  };
  // `over_far`: the leg reaches stop t over the far end of its segment.
  int BuildLeg(uint16_t leg, uint16_t s, uint16_t t, uint16_t arrival_entry, bool over_far);
  void BuildLegOnOneSegment(uint16_t index, const LegStops& e, uint16_t arrival_entry);
  int BuildLegAlongPath(uint16_t index, const LegStops& e, uint16_t arrival_entry, bool over_far);
  // `values`: the time value of each path node, counted from the source
  // stop's point.
  LegOverlaps MeasureLegOverlaps(RouteLeg* leg, const LegStops& e, const std::vector<uint32_t>& keys,
                                 const std::vector<int64_t>& values);
  int64_t AddPathSegments(const std::vector<uint32_t>& keys, const std::vector<uint8_t>& key_slots,
                          const std::vector<int64_t>& values, const RouteLeg& leg, const LegOverlaps& o);
  void AddStopApproaches(RouteLeg* leg, const LegStops& e, const LegOverlaps& o);
  void AddApproach(const RouteStop& stop, uint8_t net, uint32_t node, uint32_t* length, uint32_t* time);
  void MarkDrivenNetworks(const std::vector<uint32_t>& keys);
  int LevelOf(uint32_t net, uint32_t seg) const;
  void AdvanceClock(uint16_t leg, uint16_t next_stop);
  bool StopsInOrderOnSegment(const RouteStop& a, const RouteStop& b);
  bool StopOnSegmentAtNode(const RouteStop& stop, uint32_t node);
  double DirectCost(const RouteStop& a, const RouteStop& b);
  double PartialCost(const RouteStop& stop, uint32_t length, uint32_t time);
  // The searched cost of stop t's point, in whole units.
  double LabelCost(uint16_t t, bool over_far);
  bool WalkPath(uint32_t source_key, uint32_t target_key, std::vector<uint32_t>* keys, std::vector<uint8_t>* slots);
  bool FindLinkEnd(uint32_t key, int slot, uint32_t* previous_key);
  int SaveLabelSet(uint16_t stop);
  // Saves the lane's labels as the set of `stop`; touches nothing else of
  // the route object, so a helper thread may call it.
  int SaveLaneLabels(const SearchLane& lane, uint16_t stop) const;
  int LoadLabelSet(uint16_t stop);
  void DeleteLabelSets(uint16_t saved);
  int FinishCircuit(std::vector<uint32_t>& matrix);
  int FinishAlternatives(std::vector<double>& costs);
  int BuildBandMap(uint32_t bound);
  void Status(const std::string& text) const;
  void StatusSearch(uint16_t search, uint32_t settled, uint32_t value) const;
  ProgressSink& Sink() const;
  LevelSpeeds Speeds() const;
  CNetDB& NetOf(uint32_t net) const { return *networks_[net].net; }
  CPath& PathOf(uint32_t net) const { return *networks_[net].path; }
  uint32_t TimeValue(uint32_t key);
  bool IsOwnNetworkId(uint16_t id) const;
  void ForgetNetworks();
  void TellOthersReleasing();

  // Settings.
  std::vector<Vehicle> vehicles_;
  float weight_time_ = 1;
  float weight_length_ = 0;
  float weight_toll_ = 0;
  std::array<uint32_t, 5> reach_bounds_ = {1800, 1800, 1800, 1800, 1800};
  PathMemory path_memory_;
  RouteParams params_;

  // Stops.
  std::vector<RouteStop> stops_;
  std::vector<RouteStop> work_stops_;
  int32_t route_type_ = ROUTE_POINT_TO_POINT;
  int32_t computed_type_ = ROUTE_POINT_TO_POINT;
  std::string route_name_;
  bool has_start_ = false, has_via_ = false, has_end_ = false;
  bool route_done_ = false, reach_done_ = false;
  uint16_t via_count_ = 0;
  uint16_t work_count_ = 0;
  uint16_t legs_built_ = 0;
  uint16_t shown_alternative_ = 0;
  uint16_t stranded_stop_ = kNoStrandedStop;

  // Results.
  std::vector<RouteLeg> legs_;
  std::vector<uint16_t> visit_order_;
  std::vector<std::vector<uint32_t>> leg_nodes_;
  std::vector<std::vector<int32_t>> leg_times_;
  std::vector<std::vector<uint8_t>> leg_slots_;
  std::vector<uint8_t> band_map_;
  uint32_t departure_time_ = 0;
  uint32_t clock_time_ = 0;
  uint32_t route_length_ = 0;
  std::array<uint32_t, kRoadLevels> length_by_level_{};
  std::array<uint32_t, kRoadLevels> time_by_level_{};

  // Networks.
  CNetDB* own_ = nullptr;
  CNetDBList* registry_ = nullptr;
  HyperLinkBuilder* data_ = nullptr;
  CPath* driven_by_ = nullptr;
  std::vector<NetworkRef> networks_;
  std::vector<LinkEnd> link_ends_;

  // Working data of a calculation.
  CLabelStore path_labels_;
  CPagedQWordArray cost_labels_;
  bool cost_store_ready_ = false;
  std::unique_ptr<RoadGraph> graph_;
  bool keep_graph_ = false;
  OpenList open_;
  OpenList::Mode open_mode_ = OpenList::Mode::kIndexedHeap;
  std::vector<uint32_t> heap_where_;  // open-list heap index of each node of this network
  std::vector<uint16_t> saved_sets_;  // label sets written by a circuit
  std::vector<StopEnds> stop_ends_;   // one per working stop
  std::vector<uint8_t> circuit_far_;  // n x n: leg i -> k of a circuit reaches k over its far end
  bool use_fast_ = false;
  uint16_t search_number_ = 0;
  NetworkFileError read_error_;

  // Environment.
  StatusCallback status_;
  ProgressSink* sink_ = nullptr;
  std::function<void(CPath*)> clear_route_;
  std::function<void(uint32_t)> settle_observer_;
};

}  // namespace tebin
