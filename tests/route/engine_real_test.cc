// Routes on real data: the road network of Liechtenstein, built by applying
// its update file to an empty extra-urban network, and the sample routes
// between towns listed beside the file.
#include <gtest/gtest.h>

#include <memory>

#include "db/network_create.h"
#include "engine_route_fixture.h"
#include "geo/geometry.h"
#include "tebin/core/env.h"
#include "update/update_file.h"

namespace tebin {
namespace {

using testing::MakePath;
using testing::PlainParams;
using testing::RoutePointToPoint;
using testing::TempDir;

const std::string kData = std::string(TEBIN_SHARED_DATA_DIR) + "/liechtenstein/";

class LiechtensteinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Env::Default()->FileExists(kData + "liechtenstein.upd")) return;
    dir_ = new TempDir();
    const std::string main = dir_->path() + "net/";
    DBData h;
    h.MajorVersion = 3;
    h.MinorVersion = 0;
    h.ID = 2;
    h.Nome = "";
    h.Scala = 1;
    h.X1 = 34105000;
    h.Y1 = 170168000;
    h.X2 = 34695000;
    h.Y2 = 169365000;
    h.Larghezza = 10000;
    h.Altezza = 10000;
    h.StandardZoneType = ZONE_TOWN;
    ASSERT_EQ(CreateNetworkFolder(Env::Default(), main, h, DefaultNetworkLayout(1)), 0);
    Env::Default()->CreateDir(dir_->path() + "bak/");
    db_ = new CNetDB();
    ASSERT_EQ(db_->Open(main, dir_->path() + "tmp/", dir_->path() + "bak/", testing::DefaultStartBudgets(),
                        testing::DefaultMaxBudgets()),
              0);
    testing::NetworkBuilder b(db_);
    const uint16_t nation = b.Nation("Liechtenstein", "FL");
    const uint16_t state = b.State("Liechtenstein", nation);
    const uint16_t county = b.County("Liechtenstein", MakeZoneRef(state, ZONE_STATE));
    b.Shire("Liechtenstein", MakeZoneRef(county, ZONE_COUNTY), "FL");
    UpdateReport report;
    ASSERT_EQ(ImportUpdateFile(*db_, kData + "liechtenstein.upd", &report), 0);
    ASSERT_EQ(report.refused, 0u);
    ASSERT_EQ(db_->LiveCount(kNodeKind), 4708u);
    ASSERT_EQ(db_->LiveCount(kSegmentKind), 5415u);
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (db_ == nullptr || !db_->is_open()) GTEST_SKIP() << "Liechtenstein data not available";
    path_ = std::make_unique<CPath>();
    ASSERT_EQ(path_->AttachNetwork(db_), 0);
    path_->vehicles() = {testing::PlainVehicle(0), testing::PlainVehicle(1), testing::PlainVehicle(2),
                         testing::PlainVehicle(3)};
  }
  RouteStop Stop(uint32_t node) {
    RouteStop s;
    s.networkId = db_->network_id();
    s.nodeId = node;
    s.segmentId = db_->nodes().GetSegment(node, 0);
    return s;
  }

  static TempDir* dir_;
  static CNetDB* db_;
  std::unique_ptr<CPath> path_;
};

TempDir* LiechtensteinTest::dir_ = nullptr;
CNetDB* LiechtensteinTest::db_ = nullptr;

struct SampleRoute {
  uint32_t from, to;
  uint32_t distance;     // great-circle metres between the nodes
  uint32_t path_length;  // metres of the shortest car path
};
// The sample routes of the data's README.
const SampleRoute kRoutes[] = {
    {718, 2333, 19359, 21654}, {527, 2596, 2746, 5074},  {1269, 26, 8825, 11451}, {3134, 1259, 1595, 2004},
    {2321, 2512, 3050, 3269},  {527, 1947, 7598, 12579}, {1259, 527, 9044, 11161}, {3078, 527, 3232, 3732},
};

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
