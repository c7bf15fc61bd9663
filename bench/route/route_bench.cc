// Route search on generated grid networks of 10,000, 100,000 and 1,000,000
// nodes, against Boost Graph Library's dijkstra_shortest_paths on the same
// graph with the same segment times.
//
//   route_bench --benchmark_filter=FullSearch
//   route_bench --benchmark_filter=Circuit12
//
// Each grid node joins its right and upper neighbours by two-way segments
// of 10..100 s (the same in every cell of the time table); the vehicle's
// speeds equal the network's mean speeds and every coefficient is 1, so the
// route engine's times are the table times and the two searches settle the
// same distances. Networks are written once per size into a temporary
// folder through the network database, then kept open.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/alternating.h"
#include "netdb/db/net_db.h"
#include "netdb/db/network_create.h"
#include "route/engine/path.h"
#include "route/engine/road_graph.h"
#include "tebin/core/env.h"

namespace tebin {
namespace {

constexpr int32_t kSpacing = 2000;  // GeoPoint units between grid nodes (about 40 m)

struct Edge {
  uint32_t a, b, seconds;
};

class GridNetwork {
 public:
  explicit GridNetwork(int side) : side_(side) {
    root_ = (std::filesystem::temp_directory_path() / ("tebin_route_bench_" + std::to_string(side) + "_" +
                                                       std::to_string(::getpid())))
                .string() +
            "/";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "bak");
    DBData h;
    h.MajorVersion = 3;
    h.MinorVersion = 1;
    h.ID = 1;
    h.Scala = 0;
    h.X1 = 33000000;
    h.Y1 = 163000000 + side * kSpacing + 1000;
    h.X2 = 33000000 + side * kSpacing + 1000;
    h.Y2 = 163000000;
    h.Larghezza = h.Altezza = std::max<uint32_t>(50000, static_cast<uint32_t>(side) * kSpacing / 200 + 1);
    if (CreateNetworkFolder(Env::Default(), root_ + "net/", h, DefaultNetworkLayout(0)) != 0) std::abort();
    std::array<uint32_t, kNetKinds> start, max;
    start.fill(64u << 20);
    max.fill(1024u << 20);
    if (db_.Open(root_ + "net/", root_ + "tmp/", root_ + "bak/", start, max) != 0) std::abort();

    std::mt19937 rng(side);
    std::uniform_int_distribution<uint32_t> seconds(10, 100);
    const uint32_t n = static_cast<uint32_t>(side) * side;
    std::vector<std::array<uint32_t, kNodeSlots>> slots(n + 1);
    std::vector<int> used(n + 1, 0);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const uint32_t id = Id(x, y);
        if (x + 1 < side) edges_.push_back({id, Id(x + 1, y), seconds(rng)});
        if (y + 1 < side) edges_.push_back({id, Id(x, y + 1), seconds(rng)});
      }
    }
    for (size_t i = 0; i < edges_.size(); ++i) {
      const uint32_t seg = static_cast<uint32_t>(i + 1);
      slots[edges_[i].a][used[edges_[i].a]++] = seg;
      slots[edges_[i].b][used[edges_[i].b]++] = seg;
    }
    NodeRecord node;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        node = NodeRecord{};
        node.id = db_.NewNodeId();
        node.longitude = h.X1 + x * kSpacing;
        node.latitude = h.Y2 + y * kSpacing;
        for (int k = 0; k < kNodeSlots; ++k) node.segments[k] = slots[node.id][k];
        if (db_.nodes().WriteRecord(node.id, &node) != 0) std::abort();
      }
    }
    SegmentRecord s;
    for (const Edge& e : edges_) {
      s = SegmentRecord{};
      s.id = db_.NewSegmentId();
      s.node1 = e.a;
      s.node2 = e.b;
      s.class_byte = MakeClassByte(3, WAY_BOTH, 5);
      s.length = 40;
      for (auto& row : s.times) {
        for (uint32_t& t : row) t = e.seconds;
      }
      if (db_.segments().WriteRecord(s.id, &s) != 0) std::abort();
    }
  }
  ~GridNetwork() {
    db_.Close();
    std::filesystem::remove_all(root_);
  }

  uint32_t Id(int x, int y) const { return static_cast<uint32_t>(y) * side_ + x + 1; }
  uint32_t nodes() const { return static_cast<uint32_t>(side_) * side_; }
  CNetDB& db() { return db_; }
  const std::vector<Edge>& edges() const { return edges_; }
  RouteStop Stop(uint32_t node) {
    RouteStop s;
    s.networkId = db_.network_id();
    s.nodeId = node;
    s.segmentId = db_.nodes().GetSegment(node, 0);
    return s;
  }

 private:
  int side_;
  std::string root_;
  CNetDB db_;
  std::vector<Edge> edges_;
};

GridNetwork& Network(int side) {
  static std::map<int, std::unique_ptr<GridNetwork>> networks;
  auto& slot = networks[side];
  if (!slot) slot = std::make_unique<GridNetwork>(side);
  return *slot;
}

Vehicle BenchVehicle() {
  Vehicle v = Vehicle::Default(2, "car");
  v.Speed = {10, 30, 30, 35, 40, 50, 55, 60, 72, 85, 110, 120, 30, 30};  // the network's mean speeds
  return v;
}

RouteParams BenchParams() {
  RouteParams p;
  p.Vehicle = 0;
  p.Day = 2;
  p.Hour = 12;
  p.FastAlgorithm = 0;
  return p;
}

std::unique_ptr<CPath> MakePath(GridNetwork& net) {
  auto path = std::make_unique<CPath>();
  if (path->AttachNetwork(&net.db()) != 0) std::abort();
  path->vehicles() = {BenchVehicle()};
  path->SetKeepGraph(true);
  PathMemory memory;
  memory.elementsPerPage = 65536;
  memory.memoryBudget = 4 * (net.nodes() + 2 * 65536);
  path->SetPathMemory(memory);
  return path;
}

// One route first, so that the timed ones reuse the graph read by it
// (BM_GraphBuild measures that read).
void WarmUp(CPath& path, GridNetwork& net) {
  path.SetRouteType(ROUTE_POINT_TO_POINT);
  path.AppendStop(net.Stop(1));
  path.AppendStop(net.Stop(2));
  if (path.ComputeRoute(BenchParams(), 0, nullptr) != PATH_OK) std::abort();
}

int SideFor(int64_t nodes) { return nodes == 10000 ? 100 : nodes == 100000 ? 317 : 1000; }

// ---- Full search ----------------------------------------------------------------

void BM_EngineFullSearch(benchmark::State& state) {
  GridNetwork& net = Network(SideFor(state.range(0)));
  auto path = MakePath(net);
  path->SetRouteType(ROUTE_REACHABILITY);
  path->SetStart(net.Stop(net.nodes() / 2));
  if (path->PrepareCalculation(BenchParams(), true) != PATH_OK) std::abort();
  for (auto _ : state) {
    if (path->RunSearch(0, {}, true, kMaxLabelValue) != PATH_OK) std::abort();
  }
  path->FinishCalculation();
  state.counters["nodes"] = net.nodes();
}

// Boost Graph's Dijkstra over the same grid from the same source.
class BoostSearch {
 public:
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                      boost::property<boost::edge_weight_t, uint32_t>>;
  explicit BoostSearch(GridNetwork& net)
      : g_(MakeGraph(net)), source_(boost::vertex(net.nodes() / 2 - 1, g_)), dist_(net.nodes()), pred_(net.nodes()) {}
  void Run() {
    using boost::get;
    using boost::make_iterator_property_map;
    boost::dijkstra_shortest_paths(
        g_, source_,
        boost::predecessor_map(make_iterator_property_map(pred_.begin(), get(boost::vertex_index, g_)))
            .distance_map(make_iterator_property_map(dist_.begin(), get(boost::vertex_index, g_))));
    benchmark::DoNotOptimize(dist_.data());
  }

 private:
  // Built in place: the graph has no move assignment, and a copy of a
  // million nodes is time the setup need not spend.
  static Graph MakeGraph(GridNetwork& net) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::vector<uint32_t> weights;
    for (const Edge& e : net.edges()) {
      pairs.push_back({e.a - 1, e.b - 1});
      weights.push_back(e.seconds);
      pairs.push_back({e.b - 1, e.a - 1});
      weights.push_back(e.seconds);
    }
    return Graph(pairs.begin(), pairs.end(), weights.begin(), net.nodes());
  }

  Graph g_;
  Graph::vertex_descriptor source_{};
  std::vector<uint32_t> dist_;
  std::vector<Graph::vertex_descriptor> pred_;
};

void BM_BoostFullSearch(benchmark::State& state) {
  GridNetwork& net = Network(SideFor(state.range(0)));
  BoostSearch boost_search(net);
  for (auto _ : state) boost_search.Run();
  state.counters["nodes"] = net.nodes();
}

// The target's ratio: the engine's full search and Boost's in turns, in
// processor time of this thread; ratio = engine / Boost.
void BM_FullSearchToBoost(benchmark::State& state) {
  GridNetwork& net = Network(SideFor(state.range(0)));
  BoostSearch boost_search(net);
  auto path = MakePath(net);
  path->SetRouteType(ROUTE_REACHABILITY);
  path->SetStart(net.Stop(net.nodes() / 2));
  if (path->PrepareCalculation(BenchParams(), true) != PATH_OK) std::abort();
  bench::AlternatingTimer timer;
  for (auto _ : state) {
    timer.Ours([&] {
      if (path->RunSearch(0, {}, true, kMaxLabelValue) != PATH_OK) std::abort();
    });
    timer.Reference([&] { boost_search.Run(); });
  }
  path->FinishCalculation();
  timer.Report(state, "engine_ms", "boost_ms");
}

// ---- Routes -------------------------------------------------------------------

void BM_EnginePointToPoint(benchmark::State& state) {
  GridNetwork& net = Network(SideFor(state.range(0)));
  auto path = MakePath(net);
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> pick(1, net.nodes());
  WarmUp(*path, net);
  for (auto _ : state) {
    state.PauseTiming();
    path->ClearStops();
    path->SetRouteType(ROUTE_POINT_TO_POINT);
    path->AppendStop(net.Stop(pick(rng)));
    path->AppendStop(net.Stop(pick(rng)));
    state.ResumeTiming();
    if (path->ComputeRoute(BenchParams(), 0, nullptr) != PATH_OK) std::abort();
  }
  state.counters["nodes"] = net.nodes();
}

void BM_EngineCircuit12(benchmark::State& state) {
  GridNetwork& net = Network(SideFor(state.range(0)));
  auto path = MakePath(net);
  std::mt19937 rng(11);
  std::uniform_int_distribution<uint32_t> pick(1, net.nodes());
  WarmUp(*path, net);
  for (auto _ : state) {
    state.PauseTiming();
    path->ClearStops();
    path->SetRouteType(ROUTE_CIRCUIT);
    for (int i = 0; i < 12; ++i) path->AppendStop(net.Stop(pick(rng)));
    state.ResumeTiming();
    if (path->ComputeRoute(BenchParams(), 0, nullptr) != PATH_OK) std::abort();
  }
  state.counters["nodes"] = net.nodes();
}

// The circuit's searches at once (helper threads) against one after
// another (a settle observer keeps them so), the same 12 stops in turns, in
// wall time; ratio = at once / one after another.
void BM_Circuit12AtOnceToAlone(benchmark::State& state) {
  GridNetwork& net = Network(SideFor(state.range(0)));
  auto path = MakePath(net);
  std::mt19937 rng(11);
  std::uniform_int_distribution<uint32_t> pick(1, net.nodes());
  WarmUp(*path, net);
  double at_once_ms = 0, alone_ms = 0;
  for (auto _ : state) {
    path->ClearStops();
    path->SetRouteType(ROUTE_CIRCUIT);
    for (int i = 0; i < 12; ++i) path->AppendStop(net.Stop(pick(rng)));
    for (const bool alone : {false, true}) {
      path->SetSettleObserver(alone ? std::function<void(uint32_t)>([](uint32_t) {}) : nullptr);
      const auto t0 = std::chrono::steady_clock::now();
      if (path->ComputeRoute(BenchParams(), 0, nullptr) != PATH_OK) std::abort();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      (alone ? alone_ms : at_once_ms) += ms;
    }
  }
  path->SetSettleObserver(nullptr);
  const double n = std::max<double>(1, static_cast<double>(state.iterations()));
  state.counters["at_once_ms"] = at_once_ms / n;
  state.counters["alone_ms"] = alone_ms / n;
  state.counters["ratio"] = alone_ms > 0 ? at_once_ms / alone_ms : 0;
}

// Reading the network into the search's flat arrays (once per calculation
// unless the route object keeps its graph).
void BM_GraphBuild(benchmark::State& state) {
  GridNetwork& net = Network(SideFor(state.range(0)));
  for (auto _ : state) {
    RoadGraph g;
    if (!g.Build(net.db())) std::abort();
    benchmark::DoNotOptimize(g.last_node());
  }
}

BENCHMARK(BM_EngineFullSearch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostFullSearch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSearchToBoost)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Apply(bench::RatioRepetitions);
BENCHMARK(BM_EnginePointToPoint)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// The circuit's searches run on helper threads: what the person waits is
// the wall time.
BENCHMARK(BM_EngineCircuit12)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Circuit12AtOnceToAlone)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_GraphBuild)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tebin

BENCHMARK_MAIN();
