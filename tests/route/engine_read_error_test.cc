// A calculation over a network one of whose files cannot be read: the
// searches would run over the rest of the roads and answer as if the
// missing ones were not there (no path, or a longer way round), so the
// calculation fails with the read error, naming the file, and keeps
// nothing it built from the part it read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netdb/db/net_db.h"
#include "route/engine/path.h"
#include "tests/route/engine_route_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/network/sample_network_copy.h"
#include "tests/support/recording_hooks.h"

namespace tebin {
namespace {

// A stop at the start node of segment `id`.
RouteStop StopOnSegment(CNetDB& db, uint32_t id) {
  RouteStop s;
  s.networkId = db.network_id();
  s.segmentId = id;
  s.nodeId = db.segments().GetNode1(id);
  return s;
}

TEST(RouteReadError, ACalculationThatCannotReadAFileFailsNamingItAndSucceedsOnceItCanBeRead) {
  testing::RecordingHooks hooks;  // every ReadError! question answered Annulla
  testing::SampleNetworkCopy copy("monaco");
  testing::FaultEnv env;
  CNetDB db(&env);
  ASSERT_EQ(copy.Open(&db), DBERR_OK);
  CPath path;
  ASSERT_EQ(path.AttachNetwork(&db), PATH_OK);
  path.vehicles() = {testing::PlainVehicle(0), testing::PlainVehicle(1), testing::PlainVehicle(2),
                     testing::PlainVehicle(3)};
  path.SetKeepGraph(true);
  // The stops lie in the first block; the last segment block is not read yet.
  ASSERT_EQ(path.AppendStop(StopOnSegment(db, 1)), PATH_OK);
  ASSERT_EQ(path.AppendStop(StopOnSegment(db, 9)), PATH_OK);
  const std::string damaged = copy.folders().main + "SEG00002.sgm";
  env.FailReadsOf("SEG00002.sgm");

  const struct {
    const char* name;
    bool reachability;
  } kinds[] = {{"route", false}, {"reachability", true}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    RouteParams params = testing::PlainParams();
    path.reachBounds() = {600, 1200, 0, 0, 0};
    const int r = kind.reachability ? path.ComputeReachability(&params) : path.ComputeRoute(params, 0, nullptr);
    EXPECT_EQ(r, PATH_READ_ERROR);
    EXPECT_EQ(path.readError().path, damaged);
    EXPECT_FALSE(path.readError().write);
    EXPECT_FALSE(path.routeDone());
    EXPECT_FALSE(path.reachDone());
    EXPECT_EQ(path.graph(), nullptr);  // not kept for the next calculation
  }
  // The file reads again (Annulla gave up asking, not reading).
  env.Heal();
  RouteParams params = testing::PlainParams();
  EXPECT_EQ(path.ComputeRoute(params, 0, nullptr), PATH_OK);
  EXPECT_TRUE(path.routeDone());
  EXPECT_EQ(path.readError().path, "");
  EXPECT_EQ(hooks.boxes().size(), 1u);
}

}  // namespace
}  // namespace tebin
