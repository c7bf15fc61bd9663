// The route and network parameters of "pathparm.dat" and the locality cache
// on a disk that fails each operation of their write in turn.
#include <gtest/gtest.h>

#include "route/engine/net_params.h"
#include "route/engine/reach_summary.h"
#include "route/engine/route_params.h"
#include "tests/reliability/fault_sweep.h"
#include "tests/support/temp_dir.h"

namespace tebin::testing {
namespace {

constexpr char kOldParams[] = "; keep\r\n[START]\r\nWeek=3\r\n[NET_PARMS]\r\nTimeZone1=7,0\r\n";

TEST(RouteSettingsSaveFaults, RouteParamsAreOldOrNew) {
  TempDir dir;
  RouteSettings settings;
  settings.vehicles = DefaultVehicles();
  settings.vehicles[1].Speed[13] = 99;
  settings.ZoneLimit[0] = {10, 1000};
  ExpectNoFaults(SweepFaults({
      .files = {dir.File("pathparm.dat")},
      .write_old = [&] { WriteFile(dir.File("pathparm.dat"), kOldParams); },
      .save = [&](Env* env) { return SaveRouteParams(dir.path(), settings, env); },
  }));
}

TEST(RouteSettingsSaveFaults, NetParamsAreOldOrNew) {
  TempDir dir;
  NetTiming timing = NetTiming::Defaults();
  timing.params.TimeZoneHour[0] = 6;
  timing.params.TownMul = 3.5f;
  ExpectNoFaults(SweepFaults({
      .files = {dir.File("pathparm.dat")},
      .write_old = [&] { WriteFile(dir.File("pathparm.dat"), kOldParams); },
      .save = [&](Env* env) { return SaveNetParams(dir.path(), timing, env); },
  }));
}

TEST(RouteSettingsSaveFaults, LocalityCacheIsOldOrNew) {
  TempDir dir;
  const std::string cache = dir.File(kLocalityCacheFile);
  auto lists = [](uint32_t towns) {
    LocalityLists out(towns + 1);
    for (uint32_t t = 1; t <= towns; ++t) out[t].push_back({.locality = 10 * t, .lon = 7, .lat = 43});
    return out;
  };
  ExpectNoFaults(SweepFaults({
      .files = {cache},
      .write_old = [&] { ASSERT_TRUE(WriteLocalityCache(cache, lists(1))); },
      .save = [&](Env* env) { return WriteLocalityCache(cache, lists(3), env); },
  }));
}

}  // namespace
}  // namespace tebin::testing
