// The search against a plain Dijkstra on random networks, the two open-list
// selection methods against each other, and the visiting-order solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <queue>
#include <random>
#include <tuple>

#include "route/engine/road_graph.h"
#include "route/engine/visit_order.h"
#include "tests/route/engine_route_fixture.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

using testing::MakePath;
using testing::PlainParams;
using testing::RouteNet;
using testing::RoutePointToPoint;
using testing::TempDir;

// A random grid network: most grid edges present, random times (some 0),
// some one-way, some closed to lorries, some pedestrian-only.
struct RandomNet {
  RandomNet(const std::string& root, uint16_t id, int side, uint32_t seed, std::vector<uint32_t> times)
      : net(root, id) {
    std::mt19937 rng(seed);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) nodes.push_back(net.Node(x, y));
    }
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_int_distribution<size_t> pick(0, times.size() - 1);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        for (int dir = 0; dir < 2; ++dir) {
          const int nx = x + (dir == 0), ny = y + (dir == 1);
          if (nx >= side || ny >= side || pct(rng) < 15) continue;
          RouteNet::Seg s;
          s.seconds = times[pick(rng)];
          const int w = pct(rng);
          s.way = w < 10 ? WAY_TO_END : (w < 20 ? WAY_TO_START : WAY_BOTH);
          s.capacity = pct(rng) < 10 ? 2 : 3;
          s.level = static_cast<uint8_t>(pct(rng) < 5 ? 12 : pct(rng) % 12);
          s.length = 100 + pct(rng) * 10;
          net.Segment(nodes[y * side + x], nodes[ny * side + nx], s);
        }
      }
    }
  }
  RouteNet net;
  std::vector<uint32_t> nodes;
};

// Shortest times from `source` for a car over the network's own records:
// the time-independent rule with the table's first cell (0 counts as 1).
std::map<uint32_t, uint64_t> PlainDijkstra(CNetDB& db, uint32_t source, uint8_t vehicle_class) {
  std::map<uint32_t, uint64_t> dist;
  using Item = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  dist[source] = 0;
  queue.push({0, source});
  while (!queue.empty()) {
    const auto [d, n] = queue.top();
    queue.pop();
    if (d != dist[n]) continue;
    NodeRecord node;
    EXPECT_EQ(db.GetNode(n, &node), 0);
    for (uint32_t seg : node.segments) {
      if (seg == 0) continue;
      SegmentRecord s;
      EXPECT_EQ(db.GetSegment(seg, &s), 0);
      const uint32_t next = s.node1 == n ? s.node2 : s.node1;
      const uint8_t way = ClassWay(s.class_byte);
      if (vehicle_class != 0) {
        if (ClassLevel(s.class_byte) == 12) continue;
        if (way == WAY_TO_START && s.node1 == n) continue;
        if (way == WAY_TO_END && s.node2 == n) continue;
      }
      if (ClassCapacity(s.class_byte) < vehicle_class) continue;
      const uint64_t nd = d + std::max<uint32_t>(s.times[0][0], 1) + (vehicle_class == 0 ? 1 : 0);
      auto it = dist.find(next);
      if (it == dist.end() || nd < it->second) {
        dist[next] = nd;
        queue.push({nd, next});
      }
    }
  }
  return dist;
}

TEST(SearchTest, RouteTimesMatchAPlainDijkstraOnRandomNetworks) {
  TempDir dir;
  // Pairs searched and checked, and of those the ones with a route: a
  // fixture change that makes the loop skip pairs must not quietly leave
  // the comparison empty.
  constexpr int kNetworks = 3;
  constexpr int kTrials = 12;
  int compared = 0;
  int routed = 0;
  for (uint32_t seed = 1; seed <= kNetworks; ++seed) {
    RandomNet r(dir.path(), static_cast<uint16_t>(40 + seed), 7, seed, {0, 5, 17, 30, 31, 60, 120});
    auto path = MakePath(r.net);
    std::mt19937 rng(seed * 77);
    std::uniform_int_distribution<size_t> pick(0, r.nodes.size() - 1);
    for (int trial = 0; trial < kTrials; ++trial) {
      const uint32_t a = r.nodes[pick(rng)];
      const uint32_t b = r.nodes[pick(rng)];
      if (a == b) continue;
      const uint8_t cls = static_cast<uint8_t>(trial % 4 == 0 ? 0 : (trial % 4 == 1 ? 3 : 2));
      RouteStop sa = r.net.NodeStop(a), sb = r.net.NodeStop(b);
      if (sa.segmentId == 0 || sb.segmentId == 0) continue;  // isolated node
      // Stops must not need snapping for the comparison.
      const auto usable = [&](uint32_t n) {
        for (int k = 0; k < kNodeSlots; ++k) {
          const uint32_t s = r.net.db().nodes().GetSegment(n, k);
          if (s != 0 && r.net.db().segments().GetCapacity(s) >= cls) return true;
        }
        return false;
      };
      if (!usable(a) || !usable(b)) continue;
      RouteParams p = PlainParams();
      p.Vehicle = cls;
      const int result = RoutePointToPoint(*path, {sa, sb}, p);
      ++compared;
      // A start the vehicle can leave only into a dead end moves to the
      // nearest node it gets out of: the route is compared from there.
      const uint32_t from = path->workStops()[0].nodeId;
      const std::map<uint32_t, uint64_t> dist = PlainDijkstra(r.net.db(), from, cls);
      auto it = dist.find(b);
      if (it == dist.end()) {
        EXPECT_EQ(result, PATH_NO_PATH) << seed << " " << a << "->" << b;
        continue;
      }
      ASSERT_EQ(result, PATH_OK) << seed << " " << a << "->" << b;
      EXPECT_EQ(path->GetArrivalTime() - path->departureTime(), it->second) << seed << " " << a << "->" << b;
      ++routed;
    }
  }
  // The seeds draw distinct stops on usable segments every time; one of
  // the pairs has no route between them (and another one a start shut in
  // by one-ways, which moves).
  EXPECT_EQ(compared, kNetworks * kTrials);
  EXPECT_EQ(routed, kNetworks * kTrials - 1);
}

// The order in which one search settles the nodes.
std::vector<uint32_t> SettleOrder(RouteNet& net, uint32_t source, OpenList::Mode mode, float time, float length) {
  auto path = MakePath(net);
  path->SetRouteType(ROUTE_REACHABILITY);
  EXPECT_EQ(path->SetStart(net.NodeStop(source)), PATH_OK);
  path->SetWeights(time, length, 0);
  path->SetOpenListMode(mode);
  std::vector<uint32_t> order;
  path->SetSettleObserver([&order](uint32_t key) { order.push_back(key); });
  EXPECT_EQ(path->PrepareCalculation(PlainParams(), true), PATH_OK);
  EXPECT_EQ(path->RunSearch(0, {}, true, kMaxLabelValue), PATH_OK);
  path->FinishCalculation();
  return order;
}

TEST(SearchTest, HeapAndLinearScanSettleInTheSameOrder) {
  TempDir dir;
  for (uint32_t seed = 5; seed <= 7; ++seed) {
    // Few distinct times: many equal labels, so the tie rule decides.
    RandomNet r(dir.path(), static_cast<uint16_t>(50 + seed), 9, seed, {10, 20});
    const uint32_t source = r.nodes[r.nodes.size() / 2];
    if (r.net.NodeStop(source).segmentId == 0) continue;
    for (int weighted = 0; weighted < 2; ++weighted) {
      const float t = weighted ? 0.0f : 1.0f;
      const float l = weighted ? 1.0f : 0.0f;
      const std::vector<uint32_t> linear = SettleOrder(r.net, source, OpenList::Mode::kLinearScan, t, l);
      const std::vector<uint32_t> heap = SettleOrder(r.net, source, OpenList::Mode::kIndexedHeap, t, l);
      EXPECT_GT(linear.size(), 20u);
      EXPECT_EQ(heap, linear) << "seed " << seed << " weighted " << weighted;
    }
  }
}

TEST(SearchTest, EqualValuesSettleInOpenListOrder) {
  // A star: the centre reaches four leaves at the same time; they are
  // settled in the order they entered the open list, except that removing
  // an entry moves the last one into its place.
  TempDir dir;
  RouteNet net(dir.path(), 60);
  const uint32_t c = net.Node(1, 1);
  const uint32_t leaves[4] = {net.Node(0, 1), net.Node(2, 1), net.Node(1, 0), net.Node(1, 2)};
  for (uint32_t leaf : leaves) net.Segment(c, leaf, 10);
  for (OpenList::Mode mode : {OpenList::Mode::kLinearScan, OpenList::Mode::kIndexedHeap}) {
    const std::vector<uint32_t> order = SettleOrder(net, c, mode, 1, 0);
    ASSERT_EQ(order.size(), 4u);
    // Open list a b c d: a settles and d moves to its place (d b c); d
    // settles and c moves to the front (c b); then c, then b.
    const std::vector<uint32_t> expected = {leaves[0], leaves[3], leaves[2], leaves[1]};
    std::vector<uint32_t> nodes;
    for (uint32_t key : order) nodes.push_back(KeyNode(key));
    EXPECT_EQ(nodes, expected);
  }
}

TEST(SearchTest, SlotsAndEndsPastTheTablesAreNotFollowed) {
  // A line a - b - c whose middle node also names a segment past the
  // segment table, and a fourth segment at c whose far end lies past the
  // node table: the search keeps to the real segments.
  TempDir dir;
  RouteNet net(dir.path(), 61);
  const uint32_t a = net.Node(0, 0), b = net.Node(1, 0), c = net.Node(2, 0), d = net.Node(3, 0);
  net.Segment(a, b, 30);
  net.Segment(b, c, 40);
  const uint32_t stray = net.Segment(c, d, 50);
  NodeRecord node;
  ASSERT_EQ(net.db().GetNode(b, &node), 0);
  for (uint32_t& seg : node.segments) {
    if (seg == 0) {
      seg = 999;
      break;
    }
  }
  ASSERT_EQ(net.db().nodes().WriteRecord(b, &node), 0);
  SegmentRecord s;
  ASSERT_EQ(net.db().GetSegment(stray, &s), 0);
  s.node2 = 9999;
  ASSERT_EQ(net.db().segments().WriteRecord(stray, &s), 0);

  auto path = MakePath(net);
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(a), net.NodeStop(c)}, PlainParams()), PATH_OK);
  EXPECT_EQ(path->GetArrivalTime() - path->departureTime(), 70u);
  const std::vector<uint32_t> settled = SettleOrder(net, a, OpenList::Mode::kIndexedHeap, 1, 0);
  std::vector<uint32_t> nodes;
  for (uint32_t key : settled) nodes.push_back(KeyNode(key));
  EXPECT_EQ(nodes, (std::vector<uint32_t>{b, c}));
}

TEST(SearchTest, GraphDropsWhatTheTablesContradict) {
  // b names a segment past the segment table; the segment c-d ends past the
  // node table; e names the segment b-c, which does not end at e. The graph
  // keeps none of them, and each node's arcs are its real slots in order.
  TempDir dir;
  RouteNet net(dir.path(), 62);
  const uint32_t a = net.Node(0, 0), b = net.Node(1, 0), c = net.Node(2, 0), d = net.Node(3, 0);
  const uint32_t e = net.Node(5, 0);
  const uint32_t ab = net.Segment(a, b, 30);
  const uint32_t bc = net.Segment(b, c, 40);
  const uint32_t stray = net.Segment(c, d, 50);
  auto add_slot = [&](uint32_t node_id, uint32_t seg) {
    NodeRecord node;
    ASSERT_EQ(net.db().GetNode(node_id, &node), 0);
    *std::find(std::begin(node.segments), std::end(node.segments), 0u) = seg;
    ASSERT_EQ(net.db().nodes().WriteRecord(node_id, &node), 0);
  };
  add_slot(b, 999);
  add_slot(e, bc);
  SegmentRecord s;
  ASSERT_EQ(net.db().GetSegment(stray, &s), 0);
  s.node2 = 9999;
  ASSERT_EQ(net.db().segments().WriteRecord(stray, &s), 0);

  RoadGraph g;
  ASSERT_TRUE(g.Build(net.db()));
  EXPECT_TRUE(g.IsSegment(ab));
  EXPECT_FALSE(g.IsSegment(stray));
  for (uint32_t n : {a, b, c, d, e}) {
    for (int k = 0; k < kNodeSlots; ++k) {
      const uint32_t seg = g.Slots(n)[k];
      if (seg == 0) continue;
      EXPECT_TRUE(g.IsSegment(seg)) << "node " << n << " slot " << k;
      EXPECT_TRUE(g.Node1(seg) == n || g.Node2(seg) == n) << "node " << n << " slot " << k;
    }
  }
  EXPECT_EQ(g.Arcs(e).begin(), g.Arcs(e).end());
  EXPECT_EQ(g.Arcs(d).begin(), g.Arcs(d).end());
  std::vector<std::tuple<uint32_t, uint32_t, int, int>> arcs;  // far, segment, slot here, slot there
  for (const RoadGraph::Arc& arc : g.Arcs(b)) arcs.emplace_back(arc.far, arc.seg, arc.here(), arc.there());
  EXPECT_EQ(arcs, (std::vector<std::tuple<uint32_t, uint32_t, int, int>>{
                      {a, ab, g.SlotOf(b, ab), g.SlotOf(a, ab)}, {c, bc, g.SlotOf(b, bc), g.SlotOf(c, bc)}}));
  // e no longer leads anywhere: a search from it has no segment to leave by.
  auto path = MakePath(net);
  path->SetRouteType(ROUTE_REACHABILITY);
  path->SetStart(net.NodeStop(e));
  EXPECT_EQ(path->PrepareCalculation(PlainParams(), true), PATH_NO_PATH);
}

TEST(SearchTest, GraphReadsEveryCellOfTheTimeTables) {
  // Cell-by-cell storage: each segment's own cells come back, byte-scaled
  // and wide ones alike.
  TempDir dir;
  RouteNet net(dir.path(), 63);
  const uint32_t a = net.Node(0, 0), b = net.Node(1, 0), c = net.Node(2, 0);
  const uint32_t s1 = net.Segment(a, b, 30);
  const uint32_t s2 = net.Segment(b, c, 40);
  net.SetTime(s1, 3, 2, 70);
  net.SetTime(s2, 6, 4, 100003);  // fits no byte scale
  RoadGraph g;
  ASSERT_TRUE(g.Build(net.db()));
  for (uint32_t seg : {s1, s2}) {
    SegmentRecord r;
    ASSERT_EQ(net.db().GetSegment(seg, &r), 0);
    for (int day = 0; day < g.values().days; ++day) {
      for (int band = 0; band < g.values().bands; ++band) {
        EXPECT_EQ(g.Time(seg, day, band), r.times[day][band]) << seg << " " << day << " " << band;
      }
    }
  }
  EXPECT_EQ(g.Time(s1, 3, 2), 70u);
  EXPECT_EQ(g.Time(s1, 3, 1), 30u);
  for (const RoadGraph::Arc& arc : g.Arcs(b)) {
    EXPECT_EQ(g.ArcTime(arc, g.Cell(3, 2)), g.Time(arc.seg, 3, 2));
    EXPECT_EQ(g.ArcTime(arc, g.Cell(6, 4)), g.Time(arc.seg, 6, 4));
  }
}

// ---- Visiting-order solver ---------------------------------------------------------

class CancelAfter : public ProgressSink {
 public:
  explicit CancelAfter(int polls) : left_(polls) {}
  bool Cancelled() override { return left_-- <= 0; }

 private:
  int left_;
};

uint64_t BruteForce(const std::vector<uint32_t>& m, size_t n) {
  std::vector<uint16_t> perm(n);
  std::iota(perm.begin(), perm.end(), 0);
  uint64_t best = UINT64_MAX;
  do {
    best = std::min(best, TourCost(m, n, perm.data()));
  } while (std::next_permutation(perm.begin() + 1, perm.end()));
  return best;
}

TEST(SolverTest, FindsTheOptimalTourOfRandomAsymmetricMatrices) {
  std::mt19937 rng(3);
  for (size_t n : {2u, 3u, 5u, 7u, 8u}) {
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<uint32_t> m(n * n);
      std::uniform_int_distribution<uint32_t> cost(1, trial % 2 ? 20 : 1000);
      for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < n; ++k) m[i * n + k] = i == k ? kNoArc : cost(rng);
      }
      std::vector<uint16_t> order(n);
      ASSERT_EQ(SolveVisitOrder(m, n, order.data(), NullProgress(), {}), PATH_OK);
      EXPECT_EQ(order[0], 0);
      std::vector<uint16_t> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      for (size_t i = 0; i < n; ++i) EXPECT_EQ(sorted[i], i);
      EXPECT_EQ(TourCost(m, n, order.data()), BruteForce(m, n)) << n << " " << trial;
    }
  }
}

TEST(SolverTest, TwoSubtoursAreBrokenAndImprovementsReported) {
  // The assignment relaxation pairs 0<->1 and 2<->3.
  const uint32_t X = kNoArc;
  const std::vector<uint32_t> m = {X, 1, 50, 60,  //
                                   1, X, 70, 40,  //
                                   45, 80, X, 1,  //
                                   65, 55, 1, X};
  std::vector<uint16_t> order(4);
  std::vector<std::string> texts;
  ASSERT_EQ(SolveVisitOrder(m, 4, order.data(), NullProgress(), [&](const std::string& t) { texts.push_back(t); }),
            PATH_OK);
  EXPECT_EQ(TourCost(m, 4, order.data()), BruteForce(m, 4));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Ottimizzazione finale: soluzione n. 1");
}

TEST(SolverTest, CancelledBeforeAnyTourLeavesTheEnteredOrder) {
  const uint32_t X = kNoArc;
  const std::vector<uint32_t> m = {X, 1, 50, 60, 1, X, 70, 40, 45, 80, X, 1, 65, 55, 1, X};
  std::vector<uint16_t> order(4, 9);
  CancelAfter now(0);
  EXPECT_EQ(SolveVisitOrder(m, 4, order.data(), now, {}), PATH_ABORTED);
  EXPECT_EQ(order, (std::vector<uint16_t>{0, 1, 2, 3}));
  // Three stops: every assignment is a tour; the cheaper direction wins.
  const std::vector<uint32_t> three = {X, 10, 1, 1, X, 10, 10, 1, X};
  std::vector<uint16_t> o3(3);
  ASSERT_EQ(SolveVisitOrder(three, 3, o3.data(), NullProgress(), {}), PATH_OK);
  EXPECT_EQ(o3, (std::vector<uint16_t>{0, 2, 1}));
}

}  // namespace
}  // namespace tebin
