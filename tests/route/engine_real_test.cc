// Routes on real data: the road network of Liechtenstein, built by applying
// its update file to an empty extra-urban network, and the sample routes
// between towns listed beside the file.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/route/engine_route_fixture.h"
#include "tests/route/liechtenstein_net.h"
#include "foundation/geo/geometry.h"
#include "netdb/db/network_create.h"
#include "netdb/db/network_ini.h"
#include "netdb/db/network_seed.h"
#include "netdb/update/update_file.h"
#include "tebin/core/env.h"
#include "tests/support/build_paths.h"
#include "tests/support/temp_dir.h"

namespace tebin {
namespace {

using testing::MakePath;
using testing::PlainParams;
using testing::RoutePointToPoint;

class LiechtensteinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = testing::LiechtensteinNetwork();
    ASSERT_NE(db_, nullptr);
    path_ = std::make_unique<CPath>();
    ASSERT_EQ(path_->AttachNetwork(db_), 0);
    path_->vehicles() = {testing::PlainVehicle(0), testing::PlainVehicle(1), testing::PlainVehicle(2),
                         testing::PlainVehicle(3)};
  }
  RouteStop Stop(uint32_t node) { return testing::LiechtensteinStop(node); }

  CNetDB* db_ = nullptr;
  std::unique_ptr<CPath> path_;
};

using SampleRoute = testing::LiechtensteinRoute;
// The sample routes of the data's README.
const auto& kRoutes = testing::kLiechtensteinRoutes;

TEST_F(LiechtensteinTest, ShortestCarRoutesBetweenTownsHaveTheShortestPathLength) {
  path_->SetWeights(0, 1, 0);
  for (const SampleRoute& r : kRoutes) {
    ASSERT_EQ(RoutePointToPoint(*path_, {Stop(r.from), Stop(r.to)}, PlainParams()), PATH_OK) << r.from;
    EXPECT_EQ(path_->GetRouteLength(), r.path_length) << r.from << "->" << r.to;
    EXPECT_EQ(KeyNode(path_->legNodes(0).front()), r.from);
    EXPECT_EQ(KeyNode(path_->legNodes(0).back()), r.to);
  }
}

TEST_F(LiechtensteinTest, FastestCarRoutesAndTheirItineraries) {
  for (const SampleRoute& r : kRoutes) {
    ASSERT_EQ(RoutePointToPoint(*path_, {Stop(r.from), Stop(r.to)}, PlainParams()), PATH_OK) << r.from;
    const uint32_t seconds = path_->GetArrivalTime() - path_->departureTime();
    EXPECT_GE(path_->GetRouteLength(), r.path_length);
    EXPECT_GE(path_->GetRouteLength(), r.distance);
    // Mean speed between 10 and 130 km/h.
    EXPECT_GT(seconds, path_->GetRouteLength() * 36 / 1300) << r.from;
    EXPECT_LT(seconds, path_->GetRouteLength() * 36 / 100) << r.from;
    std::vector<RouteStep> rows;
    std::vector<uint32_t> first;
    ASSERT_EQ(path_->BuildItinerary(&rows, &first), static_cast<int>(path_->legs()[0].nodeCount + 2));
    EXPECT_EQ(rows.back().stepLength, path_->GetRouteLength());
    EXPECT_EQ(rows.back().stepTime, seconds);
  }
  // A circuit through four towns comes back to its start.
  path_->ClearStops();
  path_->SetRouteType(ROUTE_CIRCUIT);
  for (uint32_t n : {527u, 1269u, 3134u, 2321u, 1947u}) ASSERT_EQ(path_->AppendStop(Stop(n)), PATH_OK);
  ASSERT_EQ(path_->ComputeRoute(PlainParams(), 0, nullptr), PATH_OK);
  EXPECT_EQ(path_->visitOrder()[0], 0);
  EXPECT_EQ(KeyNode(path_->legNodes(path_->GetLegCount() - 1).back()), 527u);
}

// Any network made with the default layout from an update file (the
// benchmarks' among them), not only the samples, ranks its segments by road
// level: the fast search routes the long pairs as it does on the sample.
TEST_F(LiechtensteinTest, ADefaultLayoutNetworkRoutesLongPairsWithTheFastSearch) {
  const std::string sample = std::string(TEBIN_SOURCE_DIR) + "/samples/liechtenstein/";
  NetworkIni plan;
  std::string error;
  ASSERT_TRUE(ReadNetworkIni(sample + "network.ini", &plan, &error)) << error;
  testing::TempDir dir;
  NetworkFolders folders{dir.path() + "net/", dir.path() + "tmp/", dir.path() + "bak/"};
  ASSERT_TRUE(Env::Default()->CreateDir(folders.temp));
  ASSERT_TRUE(Env::Default()->CreateDir(folders.backup));
  CNetDB fresh;
  ASSERT_EQ(CreateSeededNetwork(Env::Default(), fresh, folders, plan.header, DefaultNetworkLayout(plan.header.Scala),
                                plan.zones, plan.zone_code),
            0);
  ASSERT_EQ(ImportUpdateFile(fresh, sample + "liechtenstein.upd"), 0);
  CPath on_fresh;
  ASSERT_EQ(on_fresh.AttachNetwork(&fresh), 0);
  on_fresh.vehicles() = path_->vehicles();
  RouteParams fast = PlainParams();
  fast.FastAlgorithm = 1;
  for (const SampleRoute& r : kRoutes) {
    SCOPED_TRACE(std::to_string(r.from) + "->" + std::to_string(r.to));
    ASSERT_EQ(RoutePointToPoint(*path_, {Stop(r.from), Stop(r.to)}, fast), PATH_OK);
    RouteStop from = Stop(r.from), to = Stop(r.to);
    from.networkId = to.networkId = fresh.network_id();
    ASSERT_EQ(RoutePointToPoint(on_fresh, {from, to}, fast), PATH_OK);
    EXPECT_EQ(on_fresh.GetRouteLength(), path_->GetRouteLength());
  }
  fresh.Close();
}

TEST_F(LiechtensteinTest, LorriesCannotReachBalzers) {
  RouteParams p = PlainParams();
  p.Vehicle = 3;
  EXPECT_EQ(RoutePointToPoint(*path_, {Stop(527), Stop(718)}, p), PATH_NO_PATH);
  EXPECT_TRUE(path_->StopReached(0));
  EXPECT_FALSE(path_->StopReached(1));
}

struct Circuit {
  int result = -1;
  std::vector<uint16_t> order;
  std::vector<std::vector<uint32_t>> nodes;
  std::vector<std::vector<int32_t>> times;
  std::vector<bool> reached;
  uint32_t seconds = 0;
  uint32_t metres = 0;
  uint64_t settled = 0;
};

// A circuit's searches run at once on helper threads; a settle observer
// keeps them one after another. Both must give the same circuit.
class CircuitLanesTest : public LiechtensteinTest {
 protected:
  // The towns of the sample routes, each once.
  std::vector<uint32_t> Towns() const {
    std::set<uint32_t> towns;
    for (const SampleRoute& r : kRoutes) {
      towns.insert(r.from);
      towns.insert(r.to);
    }
    return {towns.begin(), towns.end()};
  }

  Circuit Compute(const std::vector<uint32_t>& stops, const RouteParams& params, bool one_after_another) {
    Circuit c;
    path_->ClearStops();
    path_->SetRouteType(ROUTE_CIRCUIT);
    for (uint32_t node : stops) EXPECT_EQ(path_->AppendStop(Stop(node)), PATH_OK);
    if (one_after_another) {
      path_->SetSettleObserver([&c](uint32_t) { ++c.settled; });
    } else {
      path_->SetSettleObserver(nullptr);
    }
    c.result = path_->ComputeRoute(params, 0, nullptr);
    path_->SetSettleObserver(nullptr);
    for (size_t i = 0; i < stops.size(); ++i) c.reached.push_back(path_->StopReached(static_cast<uint16_t>(i)));
    if (c.result != PATH_OK) return c;
    c.order.assign(path_->visitOrder().begin(), path_->visitOrder().begin() + stops.size());
    for (uint16_t leg = 0; leg < path_->GetLegCount(); ++leg) {
      c.nodes.push_back(path_->legNodes(leg));
      c.times.push_back(path_->legTimes(leg));
    }
    c.seconds = path_->GetArrivalTime() - path_->departureTime();
    c.metres = path_->GetRouteLength();
    return c;
  }

  static void ExpectSame(const Circuit& at_once, const Circuit& alone) {
    EXPECT_EQ(at_once.result, alone.result);
    EXPECT_EQ(at_once.order, alone.order);
    EXPECT_EQ(at_once.nodes, alone.nodes);
    EXPECT_EQ(at_once.times, alone.times);
    EXPECT_EQ(at_once.reached, alone.reached);
    EXPECT_EQ(at_once.seconds, alone.seconds);
    EXPECT_EQ(at_once.metres, alone.metres);
  }
};

TEST_F(CircuitLanesTest, SearchesAtOnceGiveTheCircuitOfSearchesOneAfterAnother) {
  const std::vector<uint32_t> towns = Towns();
  ASSERT_GE(towns.size(), 6u);
  struct Case {
    const char* criterion;
    float time, length;
  };
  for (const Case& k : {Case{"fastest", 1, 0}, Case{"shortest", 0, 1}}) {
    SCOPED_TRACE(k.criterion);
    path_->SetWeights(k.time, k.length, 0);
    const Circuit alone = Compute(towns, PlainParams(), true);
    ASSERT_EQ(alone.result, PATH_OK);
    EXPECT_GT(alone.settled, 0u);  // the observer saw every search
    const Circuit at_once = Compute(towns, PlainParams(), false);
    ExpectSame(at_once, alone);
    EXPECT_EQ(at_once.nodes.size(), towns.size());
  }
  // No stop's label set stays behind in the network's temporary folder.
  std::vector<std::string> names;
  ASSERT_TRUE(Env::Default()->ListDir(db_->temp_folder(), &names));
  for (const std::string& name : names) EXPECT_NE(name.rfind("l0", 0), 0u) << name;
}

TEST_F(CircuitLanesTest, AStopNoSearchReachesIsReportedAsAlone) {
  // Lorries cannot reach Balzers: every search fails, and the one
  // from the first stop names which stops it missed, even when a later
  // search (from Balzers, missing the others) ended last.
  std::vector<uint32_t> stops = {527, 1269, 3134, 2321, testing::kBalzersNode};
  RouteParams p = PlainParams();
  p.Vehicle = 3;
  const Circuit alone = Compute(stops, p, true);
  ASSERT_EQ(alone.result, PATH_NO_PATH);
  EXPECT_EQ(alone.reached, (std::vector<bool>{true, true, true, true, false}));
  for (int round = 0; round < 3; ++round) ExpectSame(Compute(stops, p, false), alone);
}

}  // namespace
}  // namespace tebin
