// The map set's index cache and its position compensation, with their flags
// in the map-set file, on a disk that fails each operation of their write in
// turn.
#include <gtest/gtest.h>

#include "tests/reliability/fault_sweep.h"
#include "rastermap/map/tebin_map.h"
#include "tests/support/temp_dir.h"
#include "tebin/core/env.h"
#include "tests/support/build_paths.h"

namespace tebin::testing {
namespace {

class MapFileSaveFaults : public ::testing::Test {
 protected:
  // The sample set as shipped: its "Modified" flag makes the first open read
  // the area file and write the index cache.
  void WriteShipped() {
    WriteFile(set, ReadFile(sample + "monaco.ktr"));
    WriteFile(area, ReadFile(sample + "monaco.are"));
    Env::Default()->RemoveFile(cache);
    Env::Default()->RemoveFile(compensation);
  }
  bool Reopen() {
    CTebinMap map;
    return map.OpenProject(set) == kMapOk;
  }

  const std::string sample = std::string(TEBIN_SAMPLE_DIR) + "/monaco/";
  TempDir dir;
  const std::string set = dir.File("monaco.ktr");
  const std::string area = dir.File("monaco.are");
  const std::string cache = dir.File("monaco.map");
  const std::string compensation = dir.File("monaco.cmp");
};

// The cache is only a faster way in: whether or not an open whose cache or
// flag cannot be written goes on, each file stays whole and the set reopens.
TEST_F(MapFileSaveFaults, IndexCacheAndItsFlagAreEachOldOrNew) {
  ExpectNoFaults(SweepFaults({
      .files = {set, cache},
      .write_old = [&] { WriteShipped(); },
      .save =
          [&](Env* env) {
            CTebinMap map(env);
            const bool opened = map.OpenProject(set) == kMapOk;
            const auto* faults = dynamic_cast<const FaultEnv*>(env);
            return opened && (faults == nullptr || !faults->failed());
          },
      .reopen = [&] { return Reopen(); },
      .files_independent = true,
  }));
}

// Pairs written without their "Compensation" flag are ignored by the next
// open: a failed flag write fails the save.
TEST_F(MapFileSaveFaults, CompensationAndItsFlagAreEachOldOrNew) {
  ExpectNoFaults(SweepFaults({
      .files = {set, compensation},
      .write_old =
          [&] {
            WriteShipped();
            ASSERT_TRUE(Reopen());
          },
      .save =
          [&](Env* env) {
            CTebinMap map(env);
            if (map.OpenProject(set) != kMapOk) return false;
            map.AddCompensationPair({7 * 3600000, 43 * 3600000}, {7 * 3600000 + 50, 43 * 3600000 - 50});
            return map.WriteCompensation(false) == kMapOk;
          },
      .reopen = [&] { return Reopen(); },
      .files_independent = true,
  }));
}

}  // namespace
}  // namespace tebin::testing
