// Route statistics, the itinerary row record, and the recalculation and
// rescaling of turn times.
#include <gtest/gtest.h>

#include "route/engine/route_statistics.h"
#include "tests/route/engine_route_fixture.h"
#include "netdb/measure/measures.h"

namespace tebin {
namespace {

using testing::MakePath;
using testing::PlainParams;
using testing::RouteNet;
using testing::RoutePointToPoint;
using testing::TempDir;

TEST(RouteStatisticsTest, CostPerLevelOfAMotorwayStretch) {
  TempDir dir;
  RouteNet net(dir.path(), 81);
  const uint32_t a = net.Node(0, 0), b = net.Node(5, 0);
  RouteNet::Seg motorway;
  motorway.level = 11;
  motorway.length = 12000;
  motorway.seconds = 600;
  net.Segment(a, b, motorway);
  auto path = MakePath(net);
  path->vehicles()[2] = testing::PlainVehicle(2, 300, 300, 30000);
  ASSERT_EQ(RoutePointToPoint(*path, {net.NodeStop(a), net.NodeStop(b)}, PlainParams()), PATH_OK);
  const auto rows = RouteStatistics(*path);
  EXPECT_EQ(rows[11].metres, 12000u);
  EXPECT_EQ(rows[11].seconds, 600u);
  EXPECT_EQ(rows[11].cost, 8600u);  // 3600 + 5000
  EXPECT_EQ(rows[5].cost, 0u);
  // Route points: 0 the start, anything past the last leg the end.
  EXPECT_EQ(GetRoutePointStop(*path, 0), 0);
  EXPECT_EQ(GetRoutePointStop(*path, 7), 1);
  uint16_t catalog = 0;
  uint32_t element = 0;
  EXPECT_FALSE(GetRoutePointElement(*path, 0, &catalog, &element));
}

TEST(RouteStepTest, ThirtyBytesRoundTrip) {
  RouteStep s;
  s.stepTime = 3600;
  s.stepSegment = 0x01020304;
  s.stepTurn = 7;
  s.stepLength = 12345;
  s.stepCost = 1.5f;
  s.stepZone = MakeZoneRef(3, ZONE_TOWN);
  s.stepStreet = 99;
  s.stepFlags = 0x35;
  s.stepNetwork = 2;
  std::string bytes;
  s.EncodeTo(&bytes);
  ASSERT_EQ(bytes.size(), RouteStep::kSize);
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 0x04);  // little-endian segment
  EXPECT_EQ(RouteStep::DecodeFrom(bytes.data()), s);
  EXPECT_EQ(s.Octant(), 5);
  EXPECT_EQ(s.Sign(), 3);
}

TEST(TurnTimesTest, RescaleGuardsZeroTimesAndClampsToAByte) {
  std::array<TurnSector, kTurnSectors> sectors = NetTiming::Defaults().sectors;
  const int32_t lon = 33020000, lat = 163650000;
  uint8_t times[10] = {4, 1, 3, 8, 8, 200, 0, 6, 16, 16};
  // Start: no sign -> stop; end: give way -> traffic lights, far apart.
  RescaleTurnTimes(sectors, lon, lat, lon + 100000, lat, SIGN_STOP, SIGN_TRAFFIC_LIGHTS, SIGN_NONE, SIGN_GIVE_WAY,
                   times);
  EXPECT_EQ(times[0], 20);   // 4 / 4 x 20
  EXPECT_EQ(times[1], 17);   // 1 / 1 x 17
  EXPECT_EQ(times[3], 27);   // 8 / 8 x 27
  EXPECT_EQ(times[4], 27);   // the fifth row scales by the fallback sector
  EXPECT_EQ(times[5], 255);  // 200 / 15 x 60 = 800, clamped
  EXPECT_EQ(times[6], 0);
  EXPECT_EQ(times[7], 26);   // 6 / 12 x 52

  // Lights 59 m apart take the no-sign time at both ends.
  uint8_t close[10] = {20, 17, 17, 27, 27, 60, 44, 52, 70, 70};
  const int32_t step = 59 * 3600000 / 111195 / 1;  // about 59 m of latitude in GeoPoint units
  RescaleTurnTimes(sectors, lon, lat, lon, lat + step, SIGN_TRAFFIC_LIGHTS, SIGN_TRAFFIC_LIGHTS, SIGN_STOP,
                   SIGN_TRAFFIC_LIGHTS, close);
  EXPECT_EQ(close[0], 4);  // 20 / 20 x 4
  EXPECT_EQ(close[5], 4);  // 60 / 60 x 4

  // An old time of 0 cannot be scaled: the new sign's time is taken.
  sectors[0].TurnTime[SIGN_GIVE_WAY] = 0;
  uint8_t zero[10] = {9, 0, 0, 0, 0, 9, 0, 0, 0, 0};
  RescaleTurnTimes(sectors, lon, lat, lon + 100000, lat, SIGN_STOP, SIGN_STOP, SIGN_GIVE_WAY, SIGN_GIVE_WAY, zero);
  EXPECT_EQ(zero[0], 20);
  EXPECT_EQ(zero[5], 20);
}

TEST(TurnTimesTest, SegmentTurnTimesFollowSignsAndSectors) {
  TempDir dir;
  RouteNet net(dir.path(), 82);
  const uint32_t c = net.Node(1, 1), w = net.Node(0, 1), e = net.Node(2, 1), n = net.Node(1, 2);
  const uint32_t cw = net.Segment(w, c, 60);
  net.Segment(c, e, 60);
  net.Segment(c, n, 60);
  net.builder().Sign(c, cw, SIGN_STOP);
  int order[5], sectors[5];
  const int r = OrderTurnsAtNode(net.db(), c, cw, order, sectors);
  ASSERT_LT(r, kNodeSlots);
  const auto& table = net.db().timing().sectors;
  // The segment alone, then every segment of the network: the turns out of
  // the stop-signed arrival take the stop time of their sector.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      SetSegmentTurnTimes(net.db(), cw);
    } else {
      RecomputeTurnTimes(net.db());
    }
    int set = 0;
    for (int i = 0; i < 5; ++i) {
      const int k = order[i];
      if (k < 0 || k >= kNodeSlots || k == r) continue;
      const bool exists = net.db().nodes().GetSegment(c, k) != 0;
      const uint8_t expected = exists ? table[sectors[i]].TurnTime[SIGN_STOP] : 0;
      EXPECT_EQ(net.db().nodes().GetTurnTime(c, r, k), expected) << k;
      set += exists ? 1 : 0;
    }
    EXPECT_EQ(set, 2);
  }
}

}  // namespace
}  // namespace tebin
