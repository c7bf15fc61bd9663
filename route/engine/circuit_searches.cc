// The circuit's searches: one from every stop to all the others, each
// followed by saving the stop's label set. They do not depend on one
// another, so on one network whose labels fit in memory they run on helper
// threads at once, each in a lane of its own; every search settles exactly
// what it would settle alone. This thread alone shows progress, asks the
// progress sink and reads the network.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "tebin/core/hooks.h"

namespace tebin {

namespace {

// More lanes gain little on a dozen stops and cost each a label range.
constexpr size_t kMaxHelpers = 5;
// How often this thread asks the progress sink while only helpers search.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

// A helper thread's own stores, sized like the route object's.
struct HelperLane {
  CLabelStore labels;
  CPagedQWordArray costs;
  OpenList open;
  std::vector<uint32_t> where;
  std::vector<RouteLeg> legs;
  SearchLane lane;
};

template <typename Store>
bool FitsInMemory(const Store& store) {
  return store.page_count() <= store.pages_kept();
}

}  // namespace

std::vector<uint32_t> CPath::SetCircuitTargets(SearchLane& lane, uint16_t source) const {
  std::vector<uint32_t> nodes;
  std::vector<RouteLeg>& legs = *lane.legs;
  for (uint16_t k = 0; k <= work_count_; ++k) {
    if (k == source) continue;
    const RouteStop& t = work_stops_[k];
    RouteLeg& leg = legs[nodes.size()];
    leg.targetStop = k;
    leg.targetNetwork = FindMapIndex(t.networkId);
    nodes.push_back(t.arrivalNode);
  }
  return nodes;
}

// The value the search just run in `lane` reached stop `to`'s point with:
// seconds, or whole cost units.
uint32_t CPath::SearchedCost(SearchLane& lane, uint16_t to, bool* over_far) {
  *over_far = ArrivesOverFarEnd(lane, to);
  const uint64_t value = ArrivalValue(lane, to, *over_far);
  if (TimeIsCriterion()) return value >= LABEL_UNREACHED ? LABEL_UNREACHED : static_cast<uint32_t>(value);
  return WholeCost(value);
}

// A row of the matrix and of the ends its legs arrive over, from the
// search of stop `from` just run in `lane`.
void CPath::FillCircuitRow(SearchLane& lane, uint16_t from, std::vector<uint32_t>* matrix) {
  const size_t n = work_stops_.size();
  for (uint16_t k = 0; k < n; ++k) {
    bool over_far = false;
    (*matrix)[from * n + k] = SearchedCost(lane, k, &over_far);
    circuit_far_[from * n + k] = over_far ? 1 : 0;
  }
}

// Helpers only where they cannot change a result or share a file: one
// network (the searches write no other route object), no settle observer,
// and label ranges that stay in memory (no page files).
size_t CPath::CircuitHelpers() const {
  const size_t searches = static_cast<size_t>(work_count_) + 1;
  if (networks_.size() != 1 || settle_observer_ || searches < 3) return 0;
  // The network's route object holds the stores: this one, or the one of
  // another open network that all the stops lie in.
  const CPath& p = PathOf(0);
  if (!FitsInMemory(p.path_labels_) || (p.cost_store_ready_ && !FitsInMemory(p.cost_labels_))) return 0;
  const size_t cores = std::thread::hardware_concurrency();
  if (cores < 2) return 0;
  return std::min({kMaxHelpers, cores - 1, searches - 1});
}

int CPath::RunCircuitSearches(std::vector<uint32_t>* matrix) {
  const size_t n = work_stops_.size();
  try {
    circuit_far_.assign(n * n, 0);
  } catch (const std::bad_alloc&) {
    return PATH_NO_MEMORY;
  }
  if (const size_t helpers = CircuitHelpers(); helpers > 0) return RunCircuitSearchesAtOnce(matrix, helpers);
  SearchLane own = OwnLane();
  for (uint16_t i = 0; i <= work_count_; ++i) {
    std::vector<uint16_t> targets;
    for (uint16_t k = 0; k <= work_count_; ++k) {
      if (k != i) targets.push_back(k);
    }
    if (int r = RunSearch(i, targets, false, 0)) return r;
    FillCircuitRow(own, i, matrix);
    if (int r = SaveLabelSet(i)) return r;
  }
  return PATH_OK;
}

int CPath::RunCircuitSearchesAtOnce(std::vector<uint32_t>* matrix, size_t helpers) {
  const size_t n = work_stops_.size();
  // Sized and placed like the stores of the network's route object, whose
  // store later loads the label sets the helpers save.
  const CPath& p = PathOf(0);
  const PathMemory& memory = p.path_memory_;
  const std::string& folder = NetOf(0).temp_folder();
  const uint32_t count = p.graph_->last_node() + 1;
  const uint32_t per_page = memory.elementsPerPage > 0 ? static_cast<uint32_t>(memory.elementsPerPage) : 1;
  std::atomic<bool> cancel{false};
  std::vector<std::unique_ptr<HelperLane>> lanes;
  try {
    for (size_t h = 0; h < helpers; ++h) {
      auto l = std::make_unique<HelperLane>();
      const std::string digit = std::to_string(h + 1);
      l->labels.Configure(folder, "pt" + digit, per_page, memory.firstBudget, memory.memoryBudget, LABEL_UNREACHED);
      if (!l->labels.SetSize(count)) break;
      if (p.cost_store_ready_) {
        l->costs.Configure(folder, "gp" + digit, per_page, memory.firstBudget, memory.memoryBudget, kFixedCostUnreached);
        if (!l->costs.SetSize(count)) break;
      }
      l->where.assign(count, 0);
      l->legs.assign(n, RouteLeg{});
      l->lane.labels[0] = &l->labels;
      l->lane.costs[0] = &l->costs;
      l->lane.where[0] = l->where.data();
      l->lane.open = &l->open;
      l->lane.legs = &l->legs;
      l->lane.reports = false;
      l->lane.cancel = &cancel;
      lanes.push_back(std::move(l));
    }
  } catch (const std::bad_alloc&) {
    // Fewer helpers, or none: this thread searches what they leave.
  }

  // Searches are taken in stop order; after a failure no new one starts,
  // and the failure of the lowest stop is the result, as if they had run
  // one after another.
  std::vector<int> results(n, PATH_OK);
  std::vector<uint8_t> saved(n, 0);
  std::vector<std::vector<RouteLeg>> missed(n);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::condition_variable finished;
  size_t running = 0;
  auto search = [&](SearchLane& lane, size_t i) {
    const uint16_t source = static_cast<uint16_t>(i);
    const std::vector<uint32_t> targets = SetCircuitTargets(lane, source);
    if (lane.reports) StatusSearch(static_cast<uint16_t>(source + 1), 0, 0);
    int r = SearchInLane(lane, source, targets.data(), static_cast<uint16_t>(targets.size()), false, 0);
    if (r == PATH_OK) {
      FillCircuitRow(lane, source, matrix);
      r = SaveLaneLabels(lane, source);
      saved[i] = r == PATH_OK;
    } else if (r == PATH_NO_PATH) {
      missed[i] = *lane.legs;
    }
    results[i] = r;
    if (r != PATH_OK) failed = true;
  };
  auto take = [&](SearchLane& lane) {
    for (size_t i; !failed && (i = next++) < n;) search(lane, i);
  };

  std::vector<std::thread> threads;
  for (auto& l : lanes) {
    try {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++running;
      }
      threads.emplace_back([&, lane = &l->lane] {
        take(*lane);
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_all();
      });
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(mutex);
      --running;
      break;
    }
  }
  // This thread's lane keeps its targets apart too: the flags of the
  // failure reported are copied whichever lane found it.
  std::vector<RouteLeg> own_legs(n);
  SearchLane own = OwnLane();
  own.legs = &own_legs;
  own.cancel = &cancel;
  take(own);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      if (finished.wait_for(lock, kCancelPoll, [&] { return running == 0; })) break;
      lock.unlock();
      if (Sink().Cancelled()) cancel = true;
      lock.lock();
    }
  }
  for (std::thread& t : threads) t.join();

  for (size_t i = 0; i < n; ++i) {
    if (saved[i]) saved_sets_.push_back(static_cast<uint16_t>(i));
  }
  for (size_t i = 0; i < n; ++i) {
    if (results[i] == PATH_OK) continue;
    if (!missed[i].empty()) {
      for (size_t k = 0; k < n; ++k) legs_[k].reached = missed[i][k].reached;
    }
    return results[i];
  }
  return PATH_OK;
}

}  // namespace tebin
