// The calculation driver: circuits against brute force, one to many and
// many to one, reachability bands with their summary and outlines, and the
// failures (no path, cancellation, snapping) with what they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "route/engine/reach_outlines.h"
#include "route/engine/reach_summary.h"
#include "route/engine/route_statistics.h"
#include "tests/route/engine_route_fixture.h"
#include "tebin/core/env.h"
#include "tebin/core/hooks.h"

namespace tebin {
namespace {

using testing::LegNodeIds;
using testing::NetworkBuilder;
using testing::MakePath;
using testing::PlainParams;
using testing::RouteNet;
using testing::RoutePointToPoint;
using testing::TempDir;

// Cancels at the n-th poll.
class CancelAt : public ProgressSink {
 public:
  explicit CancelAt(int n) : n_(n) {}
  bool Cancelled() override { return ++polls_ >= n_; }
  int polls() const { return polls_; }

 private:
  int n_;
  int polls_ = 0;
};

// A 4 x 3 grid with uneven times, so that the visiting order matters.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<RouteNet>(dir_.path(), 31);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) grid_[y][x] = net_->Node(x, y);
    }
    uint32_t t = 40;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        if (x + 1 < 4) net_->Segment(grid_[y][x], grid_[y][x + 1], t = t * 37 % 211 + 30);
        if (y + 1 < 3) net_->Segment(grid_[y][x], grid_[y + 1][x], t = t * 37 % 211 + 30);
      }
    }
    path_ = MakePath(*net_);
  }
  uint32_t PairTime(uint32_t a, uint32_t b) {
    CPath p;
    EXPECT_EQ(p.AttachNetwork(&net_->db()), 0);
    p.vehicles() = path_->vehicles();
    EXPECT_EQ(RoutePointToPoint(p, {net_->NodeStop(a), net_->NodeStop(b)}, PlainParams()), PATH_OK);
    return p.GetArrivalTime() - p.departureTime();
  }

  TempDir dir_;
  std::unique_ptr<RouteNet> net_;
  std::unique_ptr<CPath> path_;
  uint32_t grid_[3][4];
};

TEST_F(GridTest, CircuitOfSixStopsMatchesBruteForce) {
  const std::vector<uint32_t> stops = {grid_[0][0], grid_[2][3], grid_[0][3], grid_[1][1], grid_[2][0], grid_[1][2]};
  const size_t n = stops.size();
  std::vector<std::vector<uint32_t>> m(n, std::vector<uint32_t>(n, 0));
  for (size_t i = 0; i < n; ++i) {
    for (size_t k = 0; k < n; ++k) {
      if (i != k) m[i][k] = PairTime(stops[i], stops[k]);
    }
  }
  std::vector<int> perm(n - 1);
  std::iota(perm.begin(), perm.end(), 1);
  uint64_t best = UINT64_MAX;
  do {
    uint64_t cost = m[0][perm[0]] + m[perm.back()][0];
    for (size_t i = 0; i + 1 < perm.size(); ++i) cost += m[perm[i]][perm[i + 1]];
    best = std::min(best, cost);
  } while (std::next_permutation(perm.begin(), perm.end()));

  path_->SetRouteType(ROUTE_CIRCUIT);
  for (uint32_t s : stops) ASSERT_EQ(path_->AppendStop(net_->NodeStop(s)), PATH_OK);
  std::vector<std::string> texts;
  path_->SetStatusCallback([&texts](const std::string& t) { texts.push_back(t); });
  std::vector<uint32_t> counts(n);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), n, counts.data()), PATH_OK);
  EXPECT_EQ(path_->GetLegCount(), n);  // the closing leg included
  EXPECT_EQ(path_->GetArrivalTime() - path_->departureTime(), best);
  std::vector<uint16_t> order(path_->visitOrder().begin(), path_->visitOrder().begin() + n);
  EXPECT_EQ(order[0], 0);
  std::vector<uint16_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
  uint64_t tour = 0;
  for (size_t i = 0; i < n; ++i) tour += m[order[i]][order[(i + 1) % n]];
  EXPECT_EQ(tour, best);
  // Each leg joins consecutive stops of the order and ends where the next begins.
  for (uint16_t leg = 0; leg < n; ++leg) {
    uint16_t from = 0, to = 0;
    path_->GetLegStops(leg, &from, &to);
    EXPECT_EQ(from, order[leg]);
    EXPECT_EQ(to, order[(leg + 1) % n]);
    EXPECT_EQ(LegNodeIds(*path_, leg).front(), stops[from]);
    EXPECT_EQ(LegNodeIds(*path_, leg).back(), stops[to]);
    EXPECT_EQ(counts[leg], path_->legs()[leg].nodeCount);
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Ottimizzazione finale"), texts.end());
  // The label sets of the stops are gone from the temporary folder.
  std::vector<std::string> names;
  ASSERT_TRUE(Env::Default()->ListDir(net_->db().temp_folder(), &names));
  for (const std::string& name : names) EXPECT_NE(name.rfind("l0", 0), 0u) << name;
  // The itinerary has one first row per leg and ends where it started.
  std::vector<RouteStep> rows;
  std::vector<uint32_t> first;
  ASSERT_GT(path_->BuildItinerary(&rows, &first), 0);
  EXPECT_EQ(first.size(), n);
  EXPECT_EQ(rows.back().stepTime, best);
  EXPECT_EQ(rows.back().stepLength, path_->GetRouteLength());
  const auto stats = RouteStatistics(*path_);
  EXPECT_EQ(stats[5].seconds, best);
  EXPECT_EQ(stats[5].metres, path_->GetRouteLength());
}

TEST_F(GridTest, OneToManyAndManyToOneSortTheAlternatives) {
  const uint32_t center = grid_[1][1];
  const std::vector<uint32_t> others = {grid_[0][3], grid_[2][2], grid_[0][0]};
  std::vector<uint32_t> there, back;
  for (uint32_t o : others) {
    there.push_back(PairTime(center, o));
    back.push_back(PairTime(o, center));
  }
  const auto expected_order = [](const std::vector<uint32_t>& t) {
    std::vector<uint16_t> order = {0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&t](uint16_t a, uint16_t b) { return t[a] < t[b]; });
    return order;
  };

  path_->SetRouteType(ROUTE_ONE_TO_MANY);
  ASSERT_EQ(path_->SetStart(net_->NodeStop(center)), PATH_OK);
  for (uint32_t o : others) ASSERT_EQ(path_->SetEnd(net_->NodeStop(o)), PATH_OK);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK);
  EXPECT_EQ(path_->GetLegCount(), 3);
  const std::vector<uint16_t> order = expected_order(there);
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(path_->visitOrder()[i], order[i]);
    EXPECT_EQ(path_->legs()[i].arrivalClock - path_->departureTime(), there[order[i]]);
    path_->SetShownAlternative(i);
    EXPECT_EQ(path_->GetLastStopIndex(), order[i] + 1);
    std::vector<RouteStep> rows;
    std::vector<uint32_t> first;
    ASSERT_GT(path_->BuildItinerary(&rows, &first), 0);
    EXPECT_EQ(first.size(), 1u);  // only the shown alternative
    EXPECT_EQ(rows.back().stepTime, there[order[i]]);
    EXPECT_EQ(rows.back().stepLength, path_->GetRouteLength());
  }

  path_->ClearStops();
  path_->SetRouteType(ROUTE_MANY_TO_ONE);
  ASSERT_EQ(path_->SetEnd(net_->NodeStop(center)), PATH_OK);
  for (uint32_t o : others) ASSERT_EQ(path_->SetStart(net_->NodeStop(o)), PATH_OK);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK);
  const std::vector<uint16_t> order_back = expected_order(back);
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(path_->visitOrder()[i], order_back[i]);
    path_->SetShownAlternative(i);
    EXPECT_EQ(path_->GetFirstStopIndex(), order_back[i] + 1);
    EXPECT_EQ(GetRoutePointStop(*path_, 0), order_back[i] + 1);
    EXPECT_EQ(GetRoutePointStop(*path_, 5), 0);
  }
}

TEST_F(GridTest, NoPathKeepsTheWorkingStopsAndTheirReachedFlags) {
  const uint32_t island = net_->Node(6, 6);
  const uint32_t island2 = net_->Node(7, 6);
  net_->Segment(island, island2, 50);
  path_->SetRouteType(ROUTE_POINT_TO_POINT);
  ASSERT_EQ(path_->AppendStop(net_->NodeStop(grid_[0][0])), PATH_OK);
  ASSERT_EQ(path_->AppendStop(net_->NodeStop(grid_[2][3])), PATH_OK);
  ASSERT_EQ(path_->AppendStop(net_->NodeStop(island)), PATH_OK);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_NO_PATH);
  EXPECT_FALSE(path_->routeDone());
  ASSERT_EQ(path_->workStops().size(), 3u);
  EXPECT_TRUE(path_->StopReached(0));
  EXPECT_TRUE(path_->StopReached(1));
  EXPECT_FALSE(path_->StopReached(2));
  // The caller drops the unreached stop and searches again.
  ASSERT_EQ(path_->DeleteStop(2), PATH_OK);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK);
  EXPECT_TRUE(path_->routeDone());
}

TEST_F(GridTest, CancelledSearchLeavesNoResultAndNoReachedFlags) {
  CancelAt cancel(1);
  path_->SetProgressSink(&cancel);
  path_->SetRouteType(ROUTE_CIRCUIT);
  for (uint32_t s : {grid_[0][0], grid_[2][3], grid_[1][2]}) ASSERT_EQ(path_->AppendStop(net_->NodeStop(s)), PATH_OK);
  EXPECT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_ABORTED);
  EXPECT_FALSE(path_->routeDone());
  EXPECT_TRUE(path_->legs().empty());
  EXPECT_GE(cancel.polls(), 1);
  // Cancelled during the solver, after the searches, a tour found still stands.
  CancelAt later(1000000);
  path_->SetProgressSink(&later);
  EXPECT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK);
}

TEST_F(GridTest, FastAlgorithmLimitsAndRetryWithRaisedLimits) {
  // From (0,0) to (3,0) the grid's bottom row is the only way; a limit of
  // 100 m for level 5 refuses every segment whose far node is more than
  // 100 m from both ends.
  RouteParams p = PlainParams();
  p.FastAlgorithm = 1;
  p.MaxDistancePerLevel.fill(100);
  EXPECT_EQ(RoutePointToPoint(*path_, {net_->NodeStop(grid_[0][0]), net_->NodeStop(grid_[0][3])}, p), PATH_NO_PATH);
  EXPECT_FALSE(path_->StopReached(1));
  // The caller raises the limits and searches again.
  for (int attempt = 0; attempt < 40; ++attempt) {
    for (uint32_t& d : p.MaxDistancePerLevel) d += d / 3;
    if (RoutePointToPoint(*path_, {net_->NodeStop(grid_[0][0]), net_->NodeStop(grid_[0][3])}, p) == PATH_OK) break;
  }
  EXPECT_TRUE(path_->routeDone());
  p.FastAlgorithm = 0;
  ASSERT_EQ(RoutePointToPoint(*path_, {net_->NodeStop(grid_[0][0]), net_->NodeStop(grid_[0][3])}, p), PATH_OK);
}

TEST(SnapTest, StopsMoveToTheNearestUsableNodeOrReportNone) {
  TempDir dir;
  RouteNet net(dir.path(), 32);
  const uint32_t p = net.Node(0, 0), q = net.Node(1, 0), r = net.Node(2, 0), far = net.Node(5, 5), far2 = net.Node(6, 5);
  RouteNet::Seg footpath;
  footpath.capacity = 0;
  net.Segment(p, q, footpath);
  net.Segment(q, r, 100);
  net.Segment(far, far2, footpath);
  auto path = MakePath(net);
  RouteParams params = PlainParams();
  params.Vehicle = 3;  // lorry
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(p), net.NodeStop(r)}, params), PATH_OK);
  EXPECT_EQ(path->workStops()[0].nodeId, q);
  EXPECT_EQ(path->stops()[0].nodeId, p);  // the entered stops never change
  EXPECT_EQ(LegNodeIds(*path, 0), (std::vector<uint32_t>{q, r}));
  // Nothing usable anywhere near the far footpath.
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(p), net.NodeStop(far)}, params), PATH_NO_PATH);
  EXPECT_TRUE(path->StopReached(0));
  EXPECT_FALSE(path->StopReached(1));
  EXPECT_EQ(path->strandedStop(), 1) << "no road near it, rather than no search reaching it";
}

// A start on a one-way street whose closed end leads on only into
// footpaths (the Monaco sample has one): the car could never leave it, so
// the start moves to the nearest node the car can leave; the same street
// as the end of a route is fine and stays where it is.
TEST(SnapTest, AStartTheCarCannotLeaveMovesToTheNearestNodeItCan) {
  TempDir dir;
  RouteNet net(dir.path(), 34);
  const uint32_t a = net.Node(0, 0), b = net.Node(1, 0), c = net.Node(2, 0), d = net.Node(0, 1), e = net.Node(0, 3);
  RouteNet::Seg one_way;
  one_way.way = WAY_TO_END;
  const uint32_t street = net.Segment(a, b, one_way);  // into b only
  RouteNet::Seg footpath;
  footpath.capacity = 0;
  net.Segment(b, c, footpath);
  net.Segment(a, d, 100);
  net.Segment(d, e, 100);
  auto path = MakePath(net);
  RouteStop on_street = net.NodeStop(a);
  on_street.nodeId = 0;
  on_street.segmentId = street;

  ASSERT_EQ(RoutePointToPoint(*path, {on_street, net.NodeStop(e)}, PlainParams()), PATH_OK);
  EXPECT_EQ(path->workStops()[0].nodeId, a);
  EXPECT_EQ(path->stops()[0].segmentId, street);  // the entered stops never change

  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(e), on_street}, PlainParams()), PATH_OK);
  EXPECT_EQ(path->workStops()[1].segmentId, street);
  EXPECT_EQ(path->workStops()[1].nodeId, 0u);
}

// The Monaco sample's trap: a one-way street reached only by one-way
// streets, whose far end leads on only into footpaths. Its near node lets
// the car leave, but only into the dead end, so the start moves on to the
// nearest node from which the car gets out; a stop inside the trap that
// the route does not need to leave stays where it is.
TEST(SnapTest, AStartShutInByOneWayStreetsMovesToANodeTheCarGetsOutOf) {
  TempDir dir;
  RouteNet net(dir.path(), 35);
  const uint32_t x = net.Node(0, 0), a = net.Node(1, 0), b = net.Node(2, 0), c = net.Node(3, 0);
  const uint32_t y = net.Node(0, 1), e = net.Node(0, 3);
  RouteNet::Seg one_way;
  one_way.way = WAY_TO_END;
  net.Segment(x, a, one_way);
  const uint32_t street = net.Segment(a, b, one_way);
  RouteNet::Seg footpath;
  footpath.capacity = 0;
  net.Segment(b, c, footpath);
  net.Segment(x, y, 100);
  net.Segment(y, e, 100);
  auto path = MakePath(net);
  RouteStop on_street = net.NodeStop(a);
  on_street.nodeId = 0;
  on_street.segmentId = street;

  ASSERT_EQ(RoutePointToPoint(*path, {on_street, net.NodeStop(e)}, PlainParams()), PATH_OK);
  EXPECT_EQ(path->workStops()[0].nodeId, x);
  EXPECT_EQ(LegNodeIds(*path, 0), (std::vector<uint32_t>{x, y, e}));
  // Both stops in the trap: the car can go from one to the other.
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(a), net.NodeStop(b)}, PlainParams()), PATH_OK);
  EXPECT_EQ(path->workStops()[0].nodeId, a);
  // The same street as an end is reached as it is.
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(e), on_street}, PlainParams()), PATH_OK);
  EXPECT_EQ(path->workStops()[1].segmentId, street);
  EXPECT_EQ(path->workStops()[1].nodeId, 0u);
}

// Reachability on a zig-zag line of towns: 300 s between nodes.
class ReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net_ = std::make_unique<RouteNet>(dir_.path(), 33);
    NetworkBuilder& b = net_->builder();
    const uint16_t nation = b.Nation("Italia", "I");
    const uint16_t state = b.State("Italia", nation);
    const uint16_t county = b.County("Lombardia", MakeZoneRef(state, ZONE_STATE));
    const uint16_t shire = b.Shire("Milano", MakeZoneRef(county, ZONE_COUNTY), "MI");
    for (int i = 0; i < 6; ++i) nodes_.push_back(net_->Node(i, i % 2));
    near_ = b.Town("Vicino", shire, RouteNet::Lon(1), RouteNet::Lat(1), 2, 500);
    mid_ = b.Town("Medio", shire, RouteNet::Lon(4), RouteNet::Lat(0), 2, 700);
    far_ = b.Town("Lontano", shire, RouteNet::Lon(5), RouteNet::Lat(1), 2, 900);
    quarter_ = b.Borough("Quartiere", mid_, RouteNet::Lon(3), RouteNet::Lat(1));
    const ZoneRef zones[5] = {MakeZoneRef(near_, ZONE_TOWN), MakeZoneRef(near_, ZONE_TOWN),
                              MakeZoneRef(quarter_, ZONE_BOROUGH), MakeZoneRef(mid_, ZONE_TOWN),
                              MakeZoneRef(far_, ZONE_TOWN)};
    for (int i = 0; i < 5; ++i) {
      NetworkBuilder::SegmentOptions o;
      o.zone = zones[i];
      o.length = 1000;
      o.seconds = 300;
      segs_.push_back(b.Segment(nodes_[i], nodes_[i + 1], o));
      net_->SetTimes(segs_.back(), 300);
    }
    path_ = MakePath(*net_);
    path_->SetRouteType(ROUTE_REACHABILITY);
    EXPECT_EQ(path_->SetStart(net_->NodeStop(nodes_[0])), PATH_OK);
  }

  TempDir dir_;
  std::unique_ptr<RouteNet> net_;
  std::unique_ptr<CPath> path_;
  std::vector<uint32_t> nodes_, segs_;
  uint32_t near_, mid_, far_, quarter_;
};

TEST_F(ReachTest, BandsSummaryAndOutlines) {
  path_->reachBounds() = {600, 1200, 0, 0, 0};
  RouteParams p = PlainParams();
  p.FastAlgorithm = 1;
  ASSERT_EQ(path_->ComputeReachability(&p), PATH_OK);
  EXPECT_EQ(p.FastAlgorithm, 0);
  EXPECT_TRUE(path_->reachDone());
  EXPECT_EQ(path_->computedType(), ROUTE_REACHABILITY);
  const std::vector<uint8_t>& bands = path_->bandMap();
  ASSERT_EQ(bands.size(), net_->db().LastId(kNodeKind));
  const uint8_t expected[6] = {15, 0, 0, 1, 1, 15};  // start, 300, 600, 900, 1200, beyond
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bands[nodes_[i] - 1] & 0x0F, expected[i]) << i;

  std::array<std::array<uint32_t, 2>, kReachBands> limits{};
  limits[0] = {10, 0};
  limits[1] = {20, 0};
  std::vector<ReachSummaryRow> rows;
  ASSERT_EQ(BuildReachSummary(*path_, limits, &rows), 0);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].first, "Vicino");
  EXPECT_EQ(rows[0].band, 1);
  EXPECT_EQ(rows[0].third, "Milano");
  EXPECT_EQ(rows[0].distance, 10u);  // node 1: one segment of 1000 m
  EXPECT_EQ(rows[1].kind, 1);
  EXPECT_EQ(rows[1].first, "Totale parziale fino a 10 minuti");
  EXPECT_EQ(rows[2].kind, 2);
  EXPECT_EQ(rows[3].first, "Medio");
  EXPECT_EQ(rows[4].second, "Quartiere");
  EXPECT_EQ(rows[6].first, "Totale fino a 20 minuti");
  EXPECT_EQ(rows[6].inhabitants, rows[0].inhabitants + rows[3].inhabitants + rows[4].inhabitants);
  std::string encoded;
  rows[0].EncodeTo(&encoded);
  EXPECT_EQ(encoded.size(), ReachSummaryRow::kSize);

  // The locality cache was written, and is read back the next time.
  const std::string cache = net_->db().main_folder() + kLocalityCacheFile;
  ASSERT_TRUE(Env::Default()->FileExists(cache));
  std::vector<ReachSummaryRow> again;
  ASSERT_EQ(BuildReachSummary(*path_, limits, &again), 0);
  EXPECT_EQ(again, rows);

  ReachOutlines outlines;
  ASSERT_EQ(BuildReachOutlines(*path_, 8, &outlines), 0);
  for (int b = 0; b < 5; ++b) {
    GeoRect box;
    for (int i = 0; i < 6; ++i) {
      if (expected[i] <= b || i == 0) box.Include(GeoPoint{RouteNet::Lon(i), RouteNet::Lat(i % 2)});
    }
    ASSERT_FALSE(outlines[b].empty()) << b;
    for (const GeoPoint& pt : outlines[b]) EXPECT_TRUE(box.Contains(pt)) << b;
  }
}

TEST_F(ReachTest, DamagedLocalityCacheIsRebuiltAndBoundsOfZeroMarkNothing) {
  const std::string cache = net_->db().main_folder() + kLocalityCacheFile;
  // A count far beyond the file's bytes.
  testing::WriteFile(cache, std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6));
  LocalityLists lists;
  EXPECT_FALSE(ReadLocalityCache(cache, net_->db(), net_->db().LastId(kTownKind), &lists));
  EXPECT_TRUE(lists.empty());
  path_->reachBounds() = {600, 1200, 0, 0, 0};
  RouteParams p = PlainParams();
  ASSERT_EQ(path_->ComputeReachability(&p), PATH_OK);
  std::array<std::array<uint32_t, 2>, kReachBands> limits{};
  limits[0] = {10, 0};
  std::vector<ReachSummaryRow> rows;
  ASSERT_EQ(BuildReachSummary(*path_, limits, &rows), 0);
  ASSERT_TRUE(ReadLocalityCache(cache, net_->db(), net_->db().LastId(kTownKind), &lists));
  EXPECT_EQ(lists[mid_].size(), 1u);

  path_->reachBounds() = {0, 0, 0, 0, 0};
  ASSERT_EQ(path_->ComputeReachability(&p), PATH_OK);
  for (uint8_t b : path_->bandMap()) EXPECT_EQ(b & 0x0F, 15);
}

TEST(OutlineTest, BandOnOneParallelHasNoOutline) {
  TempDir dir;
  RouteNet net(dir.path(), 34);
  std::vector<uint32_t> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back(net.Node(i, 0));
  for (int i = 0; i < 3; ++i) net.Segment(nodes[i], nodes[i + 1], 100);
  auto path = MakePath(net);
  path->SetRouteType(ROUTE_REACHABILITY);
  ASSERT_EQ(path->SetStart(net.NodeStop(nodes[0])), PATH_OK);
  path->reachBounds() = {1000, 0, 0, 0, 0};
  RouteParams p = PlainParams();
  ASSERT_EQ(path->ComputeReachability(&p), PATH_OK);
  ReachOutlines outlines;
  ASSERT_EQ(BuildReachOutlines(*path, 200, &outlines), 0);
  for (const auto& o : outlines) EXPECT_TRUE(o.empty());
}

}  // namespace
}  // namespace tebin
