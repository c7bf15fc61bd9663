// Routes on real data: the road network of Liechtenstein, built by applying
// its update file to an empty extra-urban network, and the sample routes
// between towns listed beside the file.
#include <gtest/gtest.h>

#include <memory>

#include "tests/route/engine_route_fixture.h"
#include "tests/route/liechtenstein_net.h"
#include "foundation/geo/geometry.h"
#include "tebin/core/env.h"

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

TEST_F(LiechtensteinTest, LorriesCannotReachBalzers) {
  RouteParams p = PlainParams();
  p.Vehicle = 3;
  EXPECT_EQ(RoutePointToPoint(*path_, {Stop(527), Stop(718)}, p), PATH_NO_PATH);
  EXPECT_TRUE(path_->StopReached(0));
  EXPECT_FALSE(path_->StopReached(1));
}

}  // namespace
}  // namespace tebin
